// Lines of a given width.
#include <gtest/gtest.h>

#include <climits>

#include <array>

#include "test_screen_util.h"
#include "raster/line.h"
#include "raster/polygon.h"
#include "raster/thick_line.h"

namespace {

std::set<int> columns_of(const std::set<std::pair<int, int>> &s) {
    std::set<int> c;
    for (auto &p : s) c.insert(p.first);
    return c;
}

std::set<int> rows_of(const std::set<std::pair<int, int>> &s) {
    std::set<int> r;
    for (auto &p : s) r.insert(p.second);
    return r;
}

TEST(WideLine, VerticalAndHorizontalBands) {
    struct {
        int x1, y1, x2, y2, width;
        std::set<int> cols, rows;
    } cases[] = {
        {10, 0, 10, 20, 4, {8, 9, 10, 11}, {}},
        {10, 0, 10, 20, 3, {9, 10, 11}, {}},
        {10, 20, 10, 0, 2, {9, 10}, {}},
        {0, 5, 20, 5, 2, {}, {4, 5}},
        {20, 5, 0, 5, 5, {}, {3, 4, 5, 6, 7}},
    };
    for (auto &c : cases) {
        memory_screen(32, 32);
        draw_line(c.x1, c.y1, c.x2, c.y2, 6, c.width);
        auto s = pixels_not(0);
        if (!c.cols.empty()) {
            EXPECT_EQ(columns_of(s), c.cols) << "width " << c.width;
            EXPECT_EQ(s.size(), c.cols.size() * 21);
        } else {
            EXPECT_EQ(rows_of(s), c.rows) << "width " << c.width;
            EXPECT_EQ(s.size(), c.rows.size() * 21);
        }
    }
}

TEST(WideLine, WidthOneIsTheOnePixelLineAndZeroDrawsNothing) {
    memory_screen(32, 32);
    draw_line(1, 2, 25, 17, 6, 1);
    auto wide = pixels_not(0);
    memory_screen(32, 32);
    draw_line(1, 2, 25, 17, 6);
    EXPECT_EQ(pixels_not(0), wide);
    memory_screen(32, 32);
    draw_line(1, 2, 25, 17, 6, 0);
    draw_line(1, 2, 1, 17, 6, -3);
    draw_thick_line(1, 2, 25, 17, 0, 6);
    draw_thick_line(1, 2, 1, 17, 4, 6);  // vertical: not a thick line
    draw_thick_line(1, 2, 25, 2, 4, 6);  // horizontal likewise
    EXPECT_TRUE(pixels_not(0).empty());
}

TEST(WideLine, BandsAreClipped) {
    memory_screen(32, 32);
    push_clip_region(10, 0, 31, 10);
    draw_line(10, 0, 10, 20, 6, 4);
    pop_clip_region();
    auto s = pixels_not(0);
    EXPECT_EQ(columns_of(s), (std::set<int>{10, 11}));
    EXPECT_EQ(rows_of(s).size(), 11u);
}

TEST(WideLine, DiagonalIsTheQuadrilateralAroundTheLine) {
    // (0, 0)-(10, 10), width 4: corners (11, 9), (9, 11), (-1, 1), (1, -1).
    for (auto ends : {std::array<int, 4>{0, 0, 10, 10}, std::array<int, 4>{10, 10, 0, 0}}) {
        memory_screen(32, 32);
        push_clip_region(0, 0, 31, 31);
        draw_line(ends[0] + 5, ends[1] + 5, ends[2] + 5, ends[3] + 5, 6, 4);
        pop_clip_region();
        auto wide = pixels_not(0);
        memory_screen(32, 32);
        POINT q[4] = {{16, 14}, {14, 16}, {4, 6}, {6, 4}};
        draw_fill_poly(4, q, 6);
        EXPECT_EQ(pixels_not(0), wide);
    }
    // A steep line keeps its width across the line.
    memory_screen(64, 64);
    draw_line(10, 5, 20, 55, 9, 6);
    for (int y = 15; y <= 45; y++) {
        auto s = row_span(y, 9);
        EXPECT_GE(s.second - s.first + 1, 5) << y;
        EXPECT_LE(s.second - s.first + 1, 8) << y;
    }
}

// Lines whose bands reach past the ends of the int range draw nothing
// there; a wide diagonal from far outside crosses the screen along the
// line itself.
TEST(WideLine, EndsAtTheIntLimits) {
    struct {
        int x1, y1, x2, y2, width;
    } off[] = {
        {INT_MAX, 5, INT_MAX, 20, 4},
        {INT_MIN, 5, INT_MIN, 20, 5},
        {5, INT_MIN, 20, INT_MIN, 6},
        {5, INT_MAX, 20, INT_MAX, 3},
        {INT_MAX - 1, INT_MAX - 3, INT_MAX, INT_MAX, 9},
        {INT_MIN, INT_MIN + 2, INT_MIN + 1, INT_MIN, 9},
    };
    for (auto &c : off) {
        memory_screen(32, 32);
        draw_line(c.x1, c.y1, c.x2, c.y2, 7, c.width);
        EXPECT_TRUE(pixels_not(0).empty()) << c.x1 << "," << c.y1 << " width " << c.width;
    }
    // A line as wide as the int range: its corners lie a billion pixels
    // out; nothing before its start or past its end is drawn.
    memory_screen(32, 32);
    draw_line(5, 5, 20, 30, 7, INT_MAX);
    EXPECT_EQ(pix(0, 0), 0);    // 7 before its start along (15, 25)
    EXPECT_EQ(pix(31, 31), 0);  // 6 past its end
    memory_screen(32, 32);
    draw_line(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30, 7, 3);
    for (int i = 0; i < 32; i++) EXPECT_EQ(pix(i, i), 7) << i;
    EXPECT_EQ(pix(30, 2), 0);
    EXPECT_EQ(pix(2, 30), 0);
}

}  // namespace
