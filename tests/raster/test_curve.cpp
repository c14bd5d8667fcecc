// Curve paths.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_screen_util.h"
#include "raster/curve.h"
#include "raster/geometry.h"
#include "raster/line.h"

namespace {

// A curve's four control points (x, y pairs), its origin and its zoom.
struct CURVE_CASE {
    float p[8];
    int ox, oy, scale;
};

TEST(CurvePath, ConnectedWithoutRepeatsFromEndToEnd) {
    const CURVE_CASE cases[] = {
        {{0, 0, 10, 40, 40, 40, 50, 0}, 5, 5, 1},
        {{0, 0, 3, 1, 5, 2, 6, 2}, 10, 10, 4},  // samples on neighbouring pixels
        {{40, 40, 0, 0, 0, 40, 40, 0}, 0, 0, 1},
        {{1.2f, 3.7f, 9.9f, 0.1f, 2.5f, 8.8f, 7.0f, 7.0f}, 3, 2, 5},
    };
    for (auto &c : cases) {
        CURVE *k = describe_curve(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], c.ox, c.oy,
                                  c.scale);
        ASSERT_NE(k, nullptr);
        ASSERT_GT(k->count, 1);
        EXPECT_EQ(k->points[0].x, c.ox + int(c.scale * c.p[0] + 0.5f));
        EXPECT_EQ(k->points[0].y, c.oy + int(c.scale * c.p[1] + 0.5f));
        EXPECT_EQ(k->points[k->count - 1].x, c.ox + int(c.scale * c.p[6] + 0.5f));
        EXPECT_EQ(k->points[k->count - 1].y, c.oy + int(c.scale * c.p[7] + 0.5f));
        for (int i = 1; i < k->count; i++) {
            int dx = std::abs(k->points[i].x - k->points[i - 1].x), dy = std::abs(k->points[i].y - k->points[i - 1].y);
            EXPECT_LE(dx, 1);
            EXPECT_LE(dy, 1);
            EXPECT_GT(dx + dy, 0) << "repeated point " << i;
        }
        EXPECT_EQ(k->ctl[0].x, c.ox + int(c.scale * c.p[0] + 0.5f));
        EXPECT_EQ(k->ctl[3].y, c.oy + int(c.scale * c.p[7] + 0.5f));
        free(k);
    }
}

TEST(CurvePath, CoincidentControlPointsGiveAnEmptyPath) {
    CURVE *k = describe_curve(3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 1);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->count, 0);
    memory_screen(16, 16);
    xdraw_curve(k, 5, 1);
    draw_dither_curve(3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 1, 5);
    EXPECT_TRUE(pixels_not(0).empty());
    free(k);
}

TEST(CurvePath, DashedPathIsPartOfThePlainOne) {
    CURVE *k = describe_curve(0, 0, 20, 80, 80, 80, 100, 0, 10, 10, 1);
    CURVE *d = describe_dither_curve(0, 0, 20, 80, 80, 80, 100, 0, 10, 10, 1);
    std::set<std::pair<int, int>> plain;
    for (int i = 0; i < k->count; i++) plain.insert({k->points[i].x, k->points[i].y});
    EXPECT_GT(d->count, k->count / 3);
    EXPECT_LT(d->count, k->count);
    for (int i = 0; i < d->count; i++) EXPECT_TRUE(plain.count({d->points[i].x, d->points[i].y}));
    // Drawn: the plain path sets exactly its points.
    memory_screen(128, 128);
    xdraw_curve(k, 5, 1);
    EXPECT_EQ(pixels_not(0), plain);
    memory_screen(128, 128);
    draw_dither_curve(0, 0, 20, 80, 80, 80, 100, 0, 10, 10, 1, 5);
    EXPECT_EQ(pixels_not(0).size(), size_t(d->count));
    free(k);
    free(d);
}

TEST(CurvePath, OutlineJoin) {
    POINT ctl[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    CURVE_OUTLINE *o = cubicfit(5, ctl);
    ASSERT_NE(o, nullptr);
    CURVE *k = fill_curve_outline(o);
    // Every sample is on the path.
    std::set<std::pair<int, int>> path;
    for (int i = 0; i < k->count; i++) path.insert({k->points[i].x, k->points[i].y});
    for (int i = 0; i < o->count; i++) EXPECT_TRUE(path.count({o->samples[i].x, o->samples[i].y}));
    free(k);
    k = fill_dither_curve_outline(o);
    EXPECT_LT(k->count, int(path.size()));
    free(k);
    free(o);
    EXPECT_EQ(fill_curve_outline(nullptr), nullptr);
}

// A path, plain or patterned, is the line of each pair of neighbouring
// samples one after another, the pattern going on from chord to chord, a
// chord's first point left out where it repeats the point before: loops
// that cross themselves, a cusp, samples on neighbouring pixels, zooms.
TEST(CurvePath, EveryPathIsItsChordsLinesJoined) {
    const CURVE_CASE cases[] = {
        {{0, 0, 20, 80, 80, 80, 100, 0}, 10, 10, 1},
        {{40, 40, 0, 0, 0, 40, 40, 0}, 0, 0, 1},          // crosses itself
        {{10, 10, 90, 60, 90, 10, 10, 60}, -5, 7, 1},      // a loop
        {{0, 0, 3, 1, 5, 2, 6, 2}, 10, 10, 4},            // zoomed, short chords
        {{0, 0, 20, 80, 80, 80, 100, 0}, 10, 10, 16},     // long chords
        {{5, 5, 60, 5, 5, 5, 60, 5}, 0, 0, 1},            // a cusp on a row
        {{7, 3, 7, 30, 7, 3, 7, 30}, 0, 0, 2},            // a column back and forth
        {{1.2f, 3.7f, 9.9f, 0.1f, 2.5f, 8.8f, 7.0f, 7.0f}, 3, 2, 5},
        {{-30, 20, 10, -40, 50, 90, 20, -10}, -100, 300, 3},
        {{3, 3, 3, 3, 3, 3, 3, 3}, 0, 0, 1},              // a single sample
    };
    for (auto &c : cases)
        for (int dashed : {0, 1}) {
            SCOPED_TRACE(std::to_string(c.p[0]) + "," + std::to_string(c.p[1]) + " scale " + std::to_string(c.scale) +
                         (dashed ? " patterned" : " plain"));
            FPOINT ctl[4] = {{c.p[0], c.p[1]}, {c.p[2], c.p[3]}, {c.p[4], c.p[5]}, {c.p[6], c.p[7]}};
            CURVE_OUTLINE *o = cubicfit(23, ctl, c.ox, c.oy, c.scale);
            ASSERT_NE(o, nullptr);
            std::vector<std::pair<int, int>> want;
            reset_dither_line();
            for (int i = 0; i + 1 < o->count; i++) {
                const CURVE_SAMPLE &a = o->samples[i], &b = o->samples[i + 1];
                line_struct l = dashed ? describe_dither_line(a.x, a.y, b.x, b.y, 1) : describe_line(a.x, a.y, b.x, b.y);
                for (int k = 0; k < l.count; k++) {
                    std::pair<int, int> q{l.points[k].x, l.points[k].y};
                    if (k == 0 && !want.empty() && want.back() == q)
                        continue;
                    want.push_back(q);
                }
                free(l.points);
            }
            CURVE *k = (dashed ? describe_dither_curve : describe_curve)(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5],
                                                                           c.p[6], c.p[7], c.ox, c.oy, c.scale);
            ASSERT_NE(k, nullptr);
            std::vector<std::pair<int, int>> got;
            for (int i = 0; i < k->count; i++) got.push_back({k->points[i].x, k->points[i].y});
            EXPECT_EQ(got, want);
            for (int i = 0; i < 4; i++) EXPECT_TRUE(k->ctl[i].x == o->ctl[i].x && k->ctl[i].y == o->ctl[i].y);
            free(k);
            free(o);
        }
}

// A patterned curve drawn is the path it describes, drawn: in exclusive-or
// a point the path holds twice (where it crosses itself) is turned over
// twice; the region cuts it point by point, at every zoom.
TEST(CurvePath, ADrawnPatternedCurveIsItsPathDrawn) {
    const CURVE_CASE curves[] = {
        {{0, 0, 20, 80, 80, 80, 100, 0}, 10, 10, 1},
        {{40, 40, 0, 0, 0, 40, 40, 0}, 20, 20, 2},     // crosses itself
        {{10, 10, 90, 60, 90, 10, 10, 60}, -5, 7, 1},  // a loop
        {{5, 5, 60, 5, 5, 5, 60, 5}, 10, 30, 1},       // back over itself on a row
        {{0, 0, 3, 1, 5, 2, 6, 2}, 10, 10, 16},
        {{-30, 20, 10, -40, 50, 90, 20, -10}, 40, 30, 1},  // partly off the screen
    };
    const CLIP_RECT regions[] = {{0, 0, 119, 99}, {25, 18, 80, 61}};
    for (auto &c : curves)
        for (const CLIP_RECT &r : regions)
            for (int colour : {0x8000 | 0x5A, 0x37}) {
                SCOPED_TRACE(std::to_string(c.p[0]) + "," + std::to_string(c.p[1]) + " scale " +
                             std::to_string(c.scale) + " region " + std::to_string(r.x1) + " colour " +
                             std::to_string(colour));
                memory_screen(120, 100);
                scramble_screen();
                push_clip_region(r.x1, r.y1, r.x2, r.y2);
                CURVE *k = describe_dither_curve(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], c.ox,
                                                 c.oy, c.scale);
                xdraw_curve(k, colour, 1);
                free(k);
                std::vector<unsigned char> want = snapshot();
                scramble_screen();
                draw_dither_curve(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], c.ox, c.oy, c.scale,
                                  colour);
                pop_clip_region();
                EXPECT_EQ(snapshot(), want);
            }
}

// A window origin at the end of the int range moves the whole path past
// it: its control points are held at the limit and its points stay by it
// (the float samples there are 256 apart), off every screen.
TEST(CurvePath, OriginAtTheIntLimit) {
    CURVE *k = describe_curve(0, 0, 10, 40, 40, 40, 50, 0, INT_MAX, 0, 10);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->ctl[0].x, INT_MAX);
    EXPECT_EQ(k->ctl[3].x, INT_MAX);
    for (int i = 0; i < k->count; i++) EXPECT_GE(k->points[i].x, INT_MAX - 1024) << i;
    memory_screen(32, 32);
    xdraw_curve(k, 5, 3);
    EXPECT_TRUE(pixels_not(0).empty());
    free(k);
}

}  // namespace
