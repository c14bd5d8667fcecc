// Arcs: octet records, filters and the dotted form.
#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <vector>

#include "test_screen_util.h"
#include "raster/arc.h"
#include "raster/circle.h"

namespace {

struct ArcCase {
    const char *what;
    int sx, sy, ex, ey;  // relative to the centre
    int start_octet, end_octet;
    std::vector<int> full;   // octets with their whole list
    std::vector<int> empty;  // octets without points
};

int full_count(int r) { return calc_octet01(r)->cnt_b; }

TEST(Arc, OctetsCovered) {
    const int r = 20;
    int n = full_count(r);
    ArcCase cases[] = {
        {"quarter right to down", r, 0, 0, r, 2, 3, {2, 3}, {0, 1, 4, 5, 6, 7}},
        {"down to right", 0, r, r, 0, 4, 1, {4, 5, 6, 7, 0, 1}, {2, 3}},
        {"start equal to end on an axis", r, 0, r, 0, 2, 1, {0, 1, 2, 3, 4, 5, 6, 7}, {}},
        {"up to left, clockwise", 0, -r, -r, 0, 0, 5, {0, 1, 2, 3, 4, 5}, {6, 7}},
    };
    for (auto &c : cases) {
        ARC *a = describe_arc(100, 100, 100 + c.sx, 100 + c.sy, 100 + c.ex, 100 + c.ey);
        EXPECT_EQ(a->radius, r) << c.what;
        EXPECT_EQ(a->start_octet, c.start_octet) << c.what;
        EXPECT_EQ(a->end_octet, c.end_octet) << c.what;
        for (int o : c.full) EXPECT_EQ(a->count[o], n) << c.what << " octet " << o;
        for (int o : c.empty) {
            EXPECT_EQ(a->count[o], 0) << c.what << " octet " << o;
            EXPECT_EQ(a->list[o], nullptr);
        }
        free_arc(a);
    }
}

// A full octet of the arc holds the circle's pixels of that eighth.
TEST(Arc, FullArcDrawsTheCircle) {
    memory_screen(64, 64);
    draw_arc(32, 32, 52, 32, 52, 32, 7);
    auto arc = pixels_not(0);
    memory_screen(64, 64);
    draw_circle(32, 32, 20, 7, 1);
    EXPECT_EQ(pixels_not(0), arc);
}

TEST(Arc, EndBeforeStartInOneOctetGoesAlmostAllTheWay) {
    const int r = 40;
    // Octet 2 (right to lower-right): start lower, end higher.
    int sx = int(r * cos(0.6)), sy = int(r * sin(0.6));
    int ex = int(r * cos(0.2)), ey = int(r * sin(0.2));
    ARC *a = describe_arc(0, 0, sx, sy, ex, ey);
    ASSERT_EQ(a->start_octet, 2);
    ASSERT_EQ(a->end_octet, 2);
    int n = full_count(a->radius);
    for (int o = 0; o < 8; o++)
        if (o != 2) {
            EXPECT_EQ(a->count[o], n) << o;
        }
    EXPECT_GT(a->count[2], 0);
    EXPECT_LT(a->count[2], n);
    // The gap between end and start is left out.
    for (int i = 0; i < a->count[2]; i++) {
        double ang = atan2(a->list[2][i].y, a->list[2][i].x);
        EXPECT_FALSE(ang > 0.25 && ang < 0.55) << ang;
    }
    free_arc(a);

    // End after start in the same octet: only the piece between.
    a = describe_arc(0, 0, ex, ey, sx, sy);
    for (int o = 0; o < 8; o++)
        if (o != 2) {
            EXPECT_EQ(a->count[o], 0) << o;
        }
    ASSERT_GT(a->count[2], 0);
    for (int i = 0; i < a->count[2]; i++) {
        double ang = atan2(a->list[2][i].y, a->list[2][i].x);
        EXPECT_GE(ang, 0.15);
        EXPECT_LE(ang, 0.65);
    }
    free_arc(a);
}

TEST(Arc, StartEqualToEndOffTheAxes) {
    OCT01 *o = calc_octet01(30);
    POINT p = o->list_b[5];  // a point of the outline in octet 2
    ARC *a = describe_arc(0, 0, p.x, p.y, p.x, p.y);
    EXPECT_EQ(a->start_octet, 2);
    EXPECT_EQ(a->count[2], 1);
    EXPECT_EQ(a->list[2][0].x, p.x);
    EXPECT_EQ(a->list[2][0].y, p.y);
    for (int k = 0; k < 8; k++)
        if (k != 2) {
            EXPECT_EQ(a->count[k], 0);
        }
    free_arc(a);
}

TEST(Arc, RelocateMovesEverything) {
    memory_screen(128, 128);
    ARC *a = describe_arc(40, 40, 60, 40, 40, 20);
    xdraw_arc(a, 3, 1);
    auto before = pixels_not(0);
    relocate_arc(a, 70, 50);
    EXPECT_EQ(a->xs, 90);
    EXPECT_EQ(a->ys, 50);
    EXPECT_EQ(a->xe, 70);
    EXPECT_EQ(a->ye, 30);
    memory_screen(128, 128);
    xdraw_arc(a, 3, 1);
    auto after = pixels_not(0);
    free_arc(a);
    ASSERT_EQ(before.size(), after.size());
    for (auto &p : before) EXPECT_TRUE(after.count({p.first + 30, p.second + 10}));
}

TEST(Arc, DegenerateRecords) {
    // Radius 0: the centre counts as straight down.
    ARC *a = describe_arc(5, 5, 5, 5, 5, 5);
    EXPECT_EQ(a->radius, 0);
    EXPECT_EQ(a->start_octet, 4);
    EXPECT_EQ(a->end_octet, 3);
    free_arc(a);
    a = describe_dither_arc(5, 5, 5, 5, 9, 9);
    for (int k = 0; k < 8; k++) EXPECT_EQ(a->count[k], 0);
    free_arc(a);
    free_arc(nullptr);
    xdraw_arc(nullptr, 3, 1);
}

TEST(DottedArc, StepCounts) {
    struct {
        int r;
        double sweep;
        int steps;
    } cases[] = {
        {100, M_PI, 26}, {500, 2 * M_PI - 0.01, 178}, {20, M_PI / 2, 3}, {30, 0.0, 1}, {200, M_PI, 39},
    };
    for (auto &c : cases) EXPECT_EQ(dither_arc_steps(c.r, c.sweep), c.steps) << c.r << " " << c.sweep;

    // Half circle of radius 100 from the right, clockwise to the left.
    ARC *a = describe_dither_arc(0, 0, 100, 0, -100, 0);
    EXPECT_EQ(a->count[0], 27);
    EXPECT_EQ(a->list[0][0].x, 100);
    EXPECT_EQ(a->list[0][0].y, 0);
    for (int i = 1; i < 8; i++) EXPECT_EQ(a->count[i], 0);
    for (int i = 0; i < a->count[0]; i++) EXPECT_GE(a->list[0][i].y, 0);  // through the bottom
    free_arc(a);
    // Radius 500, end just before the start: the cap.
    a = describe_dither_arc(0, 0, 500, 0, 500, -3);
    EXPECT_EQ(a->count[0], 179);
    free_arc(a);
}

TEST(DottedArc, DrawReturnsTheCentre) {
    memory_screen(128, 128);
    DPOINT c = draw_dither_arc(84, 64, 44, 64, M_PI, 9);
    EXPECT_NEAR(c.x, 64, 0.01);
    EXPECT_NEAR(c.y, 64, 0.01);
    auto s = pixels_not(0);
    EXPECT_GT(s.size(), 5u);
    for (auto &p : s) EXPECT_NEAR(std::hypot(p.first - 64, p.second - 64), 20, 1.5);
}

TEST(DottedArc, DegenerateChordOrSweepDrawsNothing) {
    memory_screen(64, 64);
    draw_dither_arc(10, 10, 10, 10, M_PI, 9);  // no chord
    draw_dither_arc(10, 10, 30, 10, 0, 9);     // no sweep
    draw_dither_arc(10, 10, 30, 10, 2 * M_PI, 9);
    draw_dither_arc(10, 10, 30, 10, NAN, 9);
    EXPECT_TRUE(pixels_not(0).empty());
    // The same arc with a usable sweep does draw.
    draw_dither_arc(10, 10, 30, 10, M_PI, 9);
    EXPECT_FALSE(pixels_not(0).empty());
}

// Offsets between points at the two ends of the int range do not fit in
// an int: a record made there has no radius to draw (its distance is past
// the pixel range), and a move across the range holds the ends at the
// limits instead of wrapping them round.
TEST(Arc, PointsAtTheEndsOfTheIntRange) {
    ARC *a = describe_arc(INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MIN);
    EXPECT_EQ(a->radius, 0);
    memory_screen(32, 32);
    xdraw_arc(a, 3, 1);
    EXPECT_TRUE(pixels_not(0).empty());
    free_arc(a);

    a = describe_arc(10, 10, 20, 10, 10, 0);
    relocate_arc(a, INT_MAX, INT_MIN);
    EXPECT_EQ(a->xc, INT_MAX);
    EXPECT_EQ(a->yc, INT_MIN);
    EXPECT_EQ(a->xs, INT_MAX);  // 20 + (INT_MAX - 10), held
    EXPECT_EQ(a->ys, INT_MIN);
    EXPECT_EQ(a->xe, INT_MAX);
    EXPECT_EQ(a->ye, INT_MIN);  // 0 + (INT_MIN - 10), held
    memory_screen(32, 32);
    xdraw_arc(a, 3, 2);
    EXPECT_TRUE(pixels_not(0).empty());
    free_arc(a);
}

}  // namespace
