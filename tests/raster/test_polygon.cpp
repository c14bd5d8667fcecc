// Polygon and triangle fills.
#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <vector>

#include "test_screen_util.h"
#include "raster/box.h"
#include "raster/polygon.h"

namespace {

std::vector<POINT> pts(std::initializer_list<std::pair<int, int>> l) {
    std::vector<POINT> v;
    for (auto &p : l) v.push_back(POINT{p.first, p.second});
    return v;
}

void fill(std::vector<POINT> v, int colour) { draw_fill_poly(int(v.size()), v.data(), colour); }

TEST(PolygonFill, TriangleRowsInBothWindings) {
    for (auto poly : {pts({{0, 0}, {10, 0}, {5, 10}}), pts({{5, 10}, {10, 0}, {0, 0}})}) {
        memory_screen(32, 32);
        fill(poly, 7);
        struct {
            int y, l, r;
        } rows[] = {{0, 0, 10}, {5, 3, 8}, {10, 5, 5}};
        for (auto &c : rows) {
            auto s = row_span(c.y, 7);
            EXPECT_EQ(s.first, c.l) << "row " << c.y;
            EXPECT_EQ(s.second, c.r) << "row " << c.y;
        }
        EXPECT_EQ(row_span(11, 7).first, -1);
        // Every row between is one run.
        for (int y = 0; y <= 10; y++) {
            auto s = row_span(y, 7);
            for (int x = s.first; x <= s.second; x++) EXPECT_EQ(pix(x, y), 7);
        }
    }
}

TEST(PolygonFill, BothWindingsOfAQuadrilateralGiveTheSamePixels) {
    auto a = pts({{3, 2}, {20, 6}, {17, 25}, {1, 15}});
    auto b = pts({{1, 15}, {17, 25}, {20, 6}, {3, 2}});
    memory_screen(32, 32);
    fill(a, 9);
    auto pa = pixels_not(0);
    memory_screen(32, 32);
    fill(b, 9);
    EXPECT_EQ(pixels_not(0), pa);
    EXPECT_GT(pa.size(), 200u);
}

TEST(PolygonFill, Clipping) {
    memory_screen(40, 40);
    push_clip_region(50, 50, 60, 60);  // outside the screen: empty region
    fill(pts({{0, 0}, {30, 0}, {30, 30}, {0, 30}}), 5);
    pop_clip_region();
    EXPECT_TRUE(pixels_not(0).empty());

    memory_screen(40, 40);
    push_clip_region(20, 20, 39, 39);
    fill(pts({{0, 0}, {10, 0}, {10, 10}}), 5);  // wholly outside the region
    EXPECT_TRUE(pixels_not(0).empty());
    pop_clip_region();

    // Crossing the left edge of the region: filled from that edge.
    memory_screen(40, 40);
    push_clip_region(10, 0, 39, 39);
    fill(pts({{0, 5}, {30, 5}, {30, 20}, {0, 20}}), 5);
    pop_clip_region();
    for (int y = 5; y <= 20; y++) {
        auto s = row_span(y, 5);
        EXPECT_EQ(s.first, 10);
        EXPECT_EQ(s.second, 30);
    }
    EXPECT_EQ(row_span(4, 5).first, -1);
    EXPECT_EQ(row_span(21, 5).first, -1);
}

TEST(PolygonFill, PatternsJoinAcrossSharedEdgesAndXorRestores) {
    memory_screen(64, 64);
    fill(pts({{0, 0}, {40, 0}, {0, 40}}), 256 + 3);
    fill(pts({{40, 0}, {40, 40}, {0, 40}}), 256 + 3);
    for (int y = 0; y <= 40; y++)
        for (int x = 0; x <= 40; x++) ASSERT_EQ(pix(x, y), pattern_byte(3, x, y)) << x << "," << y;

    for (int colour : {0x8000 | 0x2A, 0x8000 | (256 + 5)}) {
        memory_screen(64, 64);
        scramble_screen();
        auto before = snapshot();
        auto poly = pts({{5, 3}, {50, 10}, {40, 60}, {2, 30}});
        fill(poly, colour);
        EXPECT_NE(snapshot(), before);
        fill(poly, colour);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST(PolygonFill, RunsOfVerticesOnOneRowAreReduced) {
    memory_screen(32, 32);
    fill(pts({{0, 0}, {10, 10}, {0, 10}}), 3);
    auto plain = pixels_not(0);
    memory_screen(32, 32);
    fill(pts({{0, 0}, {10, 10}, {6, 10}, {3, 10}, {0, 10}}), 3);
    EXPECT_EQ(pixels_not(0), plain);
    memory_screen(32, 32);
    fill(pts({{0, 2}, {4, 2}, {8, 2}, {12, 2}, {12, 12}, {0, 12}}), 3);
    for (int y = 2; y <= 12; y++) EXPECT_EQ(row_span(y, 3), std::make_pair(0, 12));
}

TEST(PolygonFill, DegenerateInputsDrawLittleOrNothingAndDoNotStop) {
    memory_screen(32, 32);
    fill(pts({{1, 5}, {9, 5}, {20, 5}}), 3);  // all on one row
    EXPECT_TRUE(pixels_not(0).empty());
    draw_fill_poly(0, nullptr, 3);
    fill(pts({{4, 4}}), 3);
    EXPECT_TRUE(pixels_not(0).empty());
    // The top vertex's neighbours at the same x (a vertical sliver).
    fill(pts({{5, 0}, {5, 10}, {5, 20}}), 3);
    for (auto &p : pixels_not(0)) EXPECT_EQ(p.first, 5);
    // Two points: the segment between them.
    memory_screen(32, 32);
    fill(pts({{2, 2}, {12, 7}}), 3);
    EXPECT_EQ(pix(2, 2), 3);
    EXPECT_EQ(pix(12, 7), 3);
}

// Regular polygons have up to 255 sides, more than 100 edges per chain.
TEST(PolygonFill, ManySidedPolygonsAreFilled) {
    for (int sides : {3, 100, 255, 600}) {
        memory_screen(256, 256);
        std::vector<POINT> v;
        for (int i = 0; i < sides; i++) {
            double a = 2 * M_PI * i / sides;
            v.push_back(POINT{int(lround(128 + 100 * cos(a))), int(lround(128 + 100 * sin(a)))});
        }
        fill(v, 11);
        EXPECT_EQ(pix(128, 128), 11) << sides;
        auto set = pixels_not(0);
        for (auto &p : set) {
            double dx = p.first - 128, dy = p.second - 128;
            ASSERT_LE(dx * dx + dy * dy, 101.5 * 101.5) << sides;
        }
        if (sides >= 100) {
            double area = M_PI * 100 * 100;
            EXPECT_NEAR(double(set.size()), area, area * 0.03) << sides;
        }
    }
}

TEST(PolygonFill, TriangleForwardsTheCornersInOrder) {
    memory_screen(32, 32);
    draw_fill_triangle(0, 0, 10, 0, 5, 10, 4);
    auto a = pixels_not(0);
    memory_screen(32, 32);
    fill(pts({{0, 0}, {10, 0}, {5, 10}}), 4);
    EXPECT_EQ(pixels_not(0), a);
}

// A triangle with corners at the ends of the int range, its right side
// upright at INT_MAX: both neighbours of the top share an x, so the
// winding decides the sides, and its cross products fill 64 bits.  On the
// screen it is the half below the diagonal from its top to its lowest
// corner, in either winding.
TEST(PolygonFill, CornersAtTheIntLimits) {
    for (auto poly : {pts({{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN + 1}, {INT_MAX, INT_MAX}}),
                      pts({{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MAX, INT_MIN + 1}})}) {
        memory_screen(64, 48);
        fill(poly, 7);
        EXPECT_EQ(pix(60, 2), 7);
        EXPECT_EQ(pix(40, 30), 7);
        EXPECT_EQ(pix(2, 40), 0);
        EXPECT_EQ(pix(10, 30), 0);
    }
}

}  // namespace
