// Circles and ellipses: octet lists, records, outlines and fills.
#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "test_screen_util.h"
#include "raster/box.h"
#include "raster/circle.h"

namespace {

// Copies n points into pairs, so whole lists are compared and printed at once and the order of the
// points counts too.
std::vector<std::pair<int, int>> list_of(const POINT *p, int n) {
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < n; i++) v.push_back({p[i].x, p[i].y});
    return v;
}

using PL = std::vector<std::pair<int, int>>;

TEST(Octets, RadiusFive) {
    OCT01 *o = calc_octet01(5);
    // List b climbs from the x axis to the diagonal, one point per y, with x rounded to the
    // nearest: y 2 gives sqrt(21) = 4.58, so 5, and y 3 gives exactly 4. It stops there because
    // the next point, (3, 4), is past the diagonal and belongs to list a, which is list b with x
    // and y swapped.
    EXPECT_EQ(list_of(o->list_b, o->cnt_b), (PL{{5, 0}, {5, 1}, {5, 2}, {4, 3}}));
    EXPECT_EQ(list_of(o->list_a, o->cnt_a), (PL{{0, 5}, {1, 5}, {2, 5}, {3, 4}}));
    ELIPSE *e = describe_circle(0, 0, 5);
    // Octet 1 is list b read backwards and octet 2 is list b read forwards with y negated, so both
    // hold the point (5, 0) where they meet. Octets 0 and 7 treat list a the same way, with x
    // negated.
    EXPECT_EQ(list_of(e->list[1], e->count[1]), (PL{{4, 3}, {5, 2}, {5, 1}, {5, 0}}));
    EXPECT_EQ(list_of(e->list[2], e->count[2]), (PL{{5, 0}, {5, -1}, {5, -2}, {4, -3}}));
    EXPECT_EQ(list_of(e->list[0], e->count[0]), (PL{{3, 4}, {2, 5}, {1, 5}, {0, 5}}));
    EXPECT_EQ(list_of(e->list[7], e->count[7]), (PL{{0, 5}, {-1, 5}, {-2, 5}, {-3, 4}}));
    EXPECT_EQ(e->size, 5);
    free(e);
}

// Octets 0/7, 1/6, 2/5 and 3/4 mirror each other across the vertical, point
// for point when one of the pair is read backwards; and every outline point
// lies on the circle.
TEST(Octets, MirrorsAndDistanceForManyRadii) {
    for (int r : {1, 2, 3, 7, 10, 31, 100, 333}) {
        ELIPSE *e = describe_circle(0, 0, r);
        for (int o = 0; o < 4; o++) {
            int m = 7 - o;
            // This must stop the test on failure, because one count indexes both lists below.
            ASSERT_EQ(e->count[o], e->count[m]);
            int n = e->count[o];
            for (int i = 0; i < n; i++) {
                // For radius 5, octet 0 starts at (3, 4) and octet 7 ends at (-3, 4), hence the
                // index n - 1 - i.
                const POINT &a = e->list[o][i], &b = e->list[m][n - 1 - i];
                EXPECT_EQ(a.x, -b.x);
                EXPECT_EQ(a.y, b.y);
            }
        }
        for (int o = 0; o < 8; o++)
            for (int i = 0; i < e->count[o]; i++) {
                double d = std::hypot(e->list[o][i].x, e->list[o][i].y);
                EXPECT_LE(std::fabs(d - r), 0.75) << r;
            }
        free(e);
    }
}

TEST(Circle, RadiusZeroAndNegative) {
    ELIPSE *e = describe_circle(5, 5, 0);
    // The lists hold offsets from the centre, so (0, 0) is expected although the centre is (5, 5).
    for (int o = 0; o < 8; o++) EXPECT_EQ(list_of(e->list[o], e->count[o]), (PL{{0, 0}}));
    free(e);
    memory_screen(16, 16);
    draw_circle(5, 5, 0, 3, 1);
    EXPECT_EQ(pixels_not(0), (std::set<std::pair<int, int>>{{5, 5}}));
    // The xor needs a new screen: over the 3 just drawn, 3 ^ 3 would clear the pixel.
    memory_screen(16, 16);
    draw_solid_circle(5, 5, 0, 0x8003);  // one run of one pixel: xor leaves it set
    EXPECT_EQ(pixels_not(0), (std::set<std::pair<int, int>>{{5, 5}}));

    e = describe_circle(5, 5, -4);
    // A negative radius still yields a record to free, but all eight lists are empty.
    for (int o = 0; o < 8; o++) EXPECT_EQ(e->count[o], 0);
    free(e);
    memory_screen(16, 16);
    draw_circle(5, 5, -4, 3, 1);
    draw_solid_circle(5, 5, -4, 3);
    EXPECT_TRUE(pixels_not(0).empty());
}

TEST(Ellipse, Axes) {
    // The last two arguments are a point, not radii: dx 30 and dy 40 give the size hypot(30, 40) =
    // 50. The longer side takes the full size and the other is squeezed to 50 * 30 / 40 = 37.5,
    // cut to 37.
    ELIPSE *e = describe_elipse(100, 100, 130, 140);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, 50);
    int maxx = 0, maxy = 0;
    for (int o = 0; o < 8; o++)
        for (int i = 0; i < e->count[o]; i++) {
            maxx = std::max(maxx, std::abs(e->list[o][i].x));
            maxy = std::max(maxy, std::abs(e->list[o][i].y));
        }
    EXPECT_EQ(maxy, 50);
    EXPECT_EQ(maxx, 37);
    free(e);
    // The wide form: dx > dy squeezes y.
    e = describe_elipse(0, 0, -40, 30);
    maxx = maxy = 0;
    for (int o = 0; o < 8; o++)
        for (int i = 0; i < e->count[o]; i++) {
            maxx = std::max(maxx, std::abs(e->list[o][i].x));
            maxy = std::max(maxy, std::abs(e->list[o][i].y));
        }
    EXPECT_EQ(maxx, 50);
    EXPECT_EQ(maxy, 37);
    free(e);
    // With dx or dy zero there is no record at all, so a caller must test for null; the drawing
    // functions below get such arguments and must draw nothing.
    EXPECT_EQ(describe_elipse(100, 100, 100, 140), nullptr);
    EXPECT_EQ(describe_elipse(100, 100, 130, 100), nullptr);
    EXPECT_EQ(describe_dither_elipse(100, 100, 100, 140), nullptr);
    memory_screen(16, 16);
    draw_elipse(5, 5, 5, 9, 3, 1);
    draw_solid_elipse(5, 5, 9, 5, 3);
    draw_dither_elipse(5, 5, 5, 5, 3);
    EXPECT_TRUE(pixels_not(0).empty());
}

TEST(Ellipse, SqueezedPointsAreNotRepeated) {
    // Here x shrinks by a factor of 12, so neighbours on the circle such as (0, 60) and (1, 60)
    // both fall on x 0 and must be merged into one point.
    ELIPSE *e = describe_elipse(0, 0, 5, 60);
    for (int o = 0; o < 8; o++)
        for (int i = 1; i < e->count[o]; i++)
            EXPECT_FALSE(e->list[o][i].x == e->list[o][i - 1].x && e->list[o][i].y == e->list[o][i - 1].y);
    free(e);
}

TEST(DashedCircle, DashesPerOctet) {
    ELIPSE *e = describe_dither_circle(0, 0, 100);
    OCT01 *o = calc_octet01(100);
    int n = o->cnt_b;
    // The dashes need room: with n 31 their middles are 3, 7, 11 and so on up to 27, so the first
    // dash (2 to 4) and the last (26 to 28) stay clear of the end pairs 0, 1 and 29, 30.
    ASSERT_GE(n, 31);
    for (int k = 0; k < 8; k++) EXPECT_EQ(e->count[k], 25);
    // Octet 2 holds list b in order: two points, seven dashes of three and
    // the last two points.
    std::vector<int> idx = {0, 1};
    for (int j = 1; j <= 7; j++) {
        int m = j * n / 8;
        idx.insert(idx.end(), {m - 1, m, m + 1});
    }
    idx.insert(idx.end(), {n - 2, n - 1});
    o = calc_octet01(100);
    for (int i = 0; i < 25; i++) {
        EXPECT_EQ(e->list[2][i].x, o->list_b[idx[i]].x);
        EXPECT_EQ(e->list[2][i].y, -o->list_b[idx[i]].y);
    }
    free(e);
    // Short lists keep every other point.
    e = describe_dither_circle(0, 0, 10);
    o = calc_octet01(10);
    // The half is rounded up because the first point is kept: five points would keep 0, 2 and 4.
    EXPECT_EQ(e->count[2], (o->cnt_b + 1) / 2);
    free(e);
}

TEST(SolidCircle, ExclusiveOrRowsDrawnTwiceAtTheDiagonals) {
    // Radius 10 has points on the diagonal (7, 7): rows 7 below and above
    // the centre are drawn twice and so keep their old pixels.
    memory_screen(64, 64);
    draw_solid_circle(30, 30, 10, 0x800F);
    for (int dy = -10; dy <= 10; dy++) {
        // The first value is -1 when the row has no pixel of the colour. One xor of 15 over 0
        // leaves 15, a second leaves 0.
        auto s = row_span(30 + dy, 15);
        if (std::abs(dy) == 7)
            EXPECT_EQ(s.first, -1) << dy;
        else
            EXPECT_NE(s.first, -1) << dy;
    }
    // Radius 5 has none: every row changes.
    memory_screen(64, 64);
    draw_solid_circle(30, 30, 5, 0x800F);
    for (int dy = -5; dy <= 5; dy++) EXPECT_NE(row_span(30 + dy, 15).first, -1) << dy;
}

TEST(SolidCircle, FillCoversTheOutlineWithOneRunPerRow) {
    for (int r : {1, 4, 9, 20, 45}) {
        memory_screen(128, 128);
        draw_circle(64, 64, r, 5, 1);
        auto outline = pixels_not(0);
        memory_screen(128, 128);
        draw_solid_circle(64, 64, r, 5);
        auto filled = pixels_not(0);
        for (auto &p : outline) EXPECT_TRUE(filled.count(p)) << r;
        for (int y = 64 - r; y <= 64 + r; y++) {
            auto s = row_span(y, 5);
            ASSERT_NE(s.first, -1);
            for (int x = s.first; x <= s.second; x++) EXPECT_EQ(pix(x, y), 5);
            // The ends of a row lie at 64 - w and 64 + w, so their sum is 128 whatever the width.
            EXPECT_EQ(s.first + s.second, 128) << "row " << y << " symmetric";
        }
    }
    // An ellipse likewise, and a pattern fill uses the pattern bytes.
    memory_screen(128, 128);
    draw_solid_elipse(64, 64, 100, 80, 256 + 2);
    EXPECT_EQ(pix(64, 64), pattern_byte(2, 64, 64));
    EXPECT_EQ(pix(65, 64), pattern_byte(2, 65, 64));
}

TEST(Circle, RelocatedRecordDrawsShifted) {
    memory_screen(64, 64);
    ELIPSE *e = describe_circle(20, 20, 8);
    xdraw_elipse(e, 4, 1);
    auto a = pixels_not(0);
    memory_screen(64, 64);
    // The lists hold offsets, so moving the centre from (20, 20) to (30, 25) shifts each pixel by
    // (10, 5).
    relocate_circle(e, 30, 25);
    xdraw_elipse(e, 4, 1);
    auto b = pixels_not(0);
    free(e);
    ASSERT_EQ(a.size(), b.size());
    for (auto &p : a) EXPECT_TRUE(b.count({p.first + 10, p.second + 5}));
}

TEST(Circle, ThickOutlineAndClipping) {
    memory_screen(64, 64);
    draw_circle(32, 32, 20, 4, 3);
    EXPECT_EQ(pix(52, 32), 4);
    EXPECT_EQ(pix(53, 32), 4);
    EXPECT_EQ(pix(51, 32), 4);
    EXPECT_EQ(pix(32, 32), 0);
    memory_screen(64, 64);
    push_clip_region(0, 0, 31, 63);
    draw_solid_circle(32, 32, 20, 4);
    pop_clip_region();
    for (auto &p : pixels_not(0)) EXPECT_LE(p.first, 31);
    EXPECT_EQ(pix(31, 32), 4);
    // A circle far larger than the screen only touches the clip region.
    memory_screen(64, 64);
    // The top of the circle is at 100000 - 99970 = 30, so (32, 30) is its highest point, though
    // centre and radius are both beyond 16 bits.
    draw_circle(32, 100000, 100000 - 30, 4, 1);
    EXPECT_EQ(pix(32, 30), 4);
}

TEST(CircleWrappers, SetResetXor) {
    memory_screen(64, 64);
    set_circle(32, 32, 10);
    EXPECT_EQ(pix(42, 32), 15);
    reset_circle(32, 32, 10);
    EXPECT_TRUE(pixels_not(0).empty());
    xor_solid_elipse(32, 32, 40, 50);
    // The second xor undoes the first; leftovers are looked for in the empty screen expected at
    // the end.
    xor_solid_elipse(32, 32, 40, 50);
    set_dither_circle(32, 32, 20);
    EXPECT_EQ(pix(52, 32), 15);
    reset_dither_circle(32, 32, 20);
    EXPECT_TRUE(pixels_not(0).empty());
}

// A record moved to the ends of the int range: its outline and its runs
// lie off the screen, whatever wraps in 32 bits; one moved back near the
// screen draws the same pixels, shifted.
TEST(SolidCircle, RecordsAtTheEndsOfTheIntRangeDrawNothing) {
    ELIPSE *e = describe_circle(0, 0, 6);
    // With the centre at x INT_MAX, the right end of a run wraps to a large negative number while
    // row 20 is on the screen. If the ends were then taken as swapped, the run would cross the
    // whole row.
    const POINT at[] = {{INT_MAX, 20}, {INT_MIN, 20}, {20, INT_MAX}, {20, INT_MIN}, {INT_MAX - 3, INT_MIN + 2}};
    for (POINT p : at) {
        memory_screen(64, 64);
        relocate_circle(e, p.x, p.y);
        xdraw_solid_elipse(e, 7);
        xdraw_elipse(e, 5, 3);
        EXPECT_TRUE(pixels_not(0).empty()) << p.x << "," << p.y;
    }
    memory_screen(64, 64);
    relocate_circle(e, 20, 20);
    xdraw_solid_elipse(e, 7);
    auto near = pixels_not(0);
    memory_screen(64, 64);
    relocate_circle(e, 30, 25);
    xdraw_solid_elipse(e, 7);
    auto moved = pixels_not(0);
    ASSERT_EQ(near.size(), moved.size());
    for (auto &p : near) EXPECT_TRUE(moved.count({p.first + 10, p.second + 5}));
    free(e);
}

}  // namespace
