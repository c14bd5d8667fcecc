// Glue-point marks.
#include <gtest/gtest.h>

#include <climits>

#include "test_screen_util.h"
#include "raster/glue_mark.h"

namespace {

std::vector<std::string> rows_around(int cx, int cy, int n, int colour) {
    std::vector<std::string> rows;
    for (int y = cy - n / 2; y <= cy + n / 2; y++) {
        std::string r;
        for (int x = cx - n / 2; x <= cx + n / 2; x++) r += pix(x, y) == colour ? 'X' : '.';
        rows.push_back(r);
    }
    return rows;
}

TEST(GlueMark, Shapes) {
    memory_screen(32, 32);
    draw_glue_point(10, 10, 12);
    EXPECT_EQ(rows_around(10, 10, 5, 12), (std::vector<std::string>{"..X..", ".XXX.", "XXXXX", ".XXX.", "..X.."}));
    EXPECT_EQ(pixels_not(0).size(), 13u);

    memory_screen(32, 32);
    draw_highlight_glue_point(15, 15, 12);
    EXPECT_EQ(rows_around(15, 15, 9, 12),
              (std::vector<std::string>{"...XXX...", "..XXXXX..", ".XX...XX.", "XX.....XX", "XX.....XX",
                                        "XX.....XX", ".XX...XX.", "..XXXXX..", "...XXX..."}));
    EXPECT_EQ(pixels_not(0).size(), 36u);
}

TEST(GlueMark, ClippedAndExclusiveOr) {
    memory_screen(32, 32);
    draw_glue_point(0, 0, 12);  // half off the screen
    EXPECT_EQ(pixels_not(0).size(), 6u);
    memory_screen(32, 32);
    push_clip_region(10, 0, 31, 31);
    draw_highlight_glue_point(10, 10, 12);
    pop_clip_region();
    for (auto &p : pixels_not(0)) EXPECT_GE(p.first, 10);
    EXPECT_EQ(pixels_not(0).size(), 36u / 2 + 2);  // the centre column holds 4 pixels

    memory_screen(32, 32);
    scramble_screen();
    auto before = snapshot();
    draw_highlight_glue_point(16, 16, 0x800F);
    EXPECT_NE(snapshot(), before);
    draw_highlight_glue_point(16, 16, 0x800F);
    EXPECT_EQ(snapshot(), before);
}

// A glue point far out is saturated to the ends of the int range where it
// is scaled; its mark around it is off the screen, not wrapped onto it.
TEST(GlueMark, MarksAtTheEndsOfTheIntRangeDrawNothing) {
    const POINT at[] = {{INT_MAX, 10}, {INT_MIN, 10}, {10, INT_MAX}, {10, INT_MIN}, {INT_MIN, INT_MIN}};
    for (POINT p : at) {
        memory_screen(32, 32);
        draw_glue_point(p.x, p.y, 12);
        draw_highlight_glue_point(p.x, p.y, 0x800F);
        EXPECT_TRUE(pixels_not(0).empty()) << p.x << "," << p.y;
    }
}

}  // namespace
