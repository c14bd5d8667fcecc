// Boxes, fill patterns and 3-D borders.
#include "raster/box.h"
#include "raster/line.h"
#include "test_screen_util.h"

#include <random>
#include <string>

using Box = MemoryScreen;

// Pattern_byte is checked over 32 x 32 positions against a hand-drawn cell repeated in both
// directions, so a cell needs just its smallest repeating unit. The rows of a cell may be shorter
// than 32 but must be written from position (0, 0).
TEST(FillPatterns, CellsRepeatOverTheTile) {
    struct CASE {
        int n;
        std::vector<std::string> rows;  // the cell, X = 15
    } cases[] = {
        {0, {"."}},
        {1, {"X"}},
        {2, {".X", "X."}},
        {3, {"X..X", "X..X", ".XX.", ".XX."}},
        {4, {"..XX", "XX.."}},
        {7, {"X.", "XX"}},
        {10, {"X.......", ".X......", "..X.....", "...X....", "....X...", ".....X..", "......X.", ".......X"}},
        {12, {"XXXXXXXX", "X......X", "XXXXXXXX", "...XX..."}},
        {13,
         {"XXXXXXXXX.......", "X.......X.......", "X.......X.......", "X.......XXXXXXXX", "X.......XXXXXXXX",
          "X.......X.......", "X.......X.......", "XXXXXXXXX......."}},
        {15, {"X.......", ".X.....X", "..X...X.", "...X.X..", "....X...", "...X.X..", "..X...X.", ".X.....X"}},
    };
    for (auto &c : cases)
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                // For pattern 3 at x 7, y 5 the row is 5 % 4 = 1, "X..X", and the column 7 % 4 =
                // 3, an X, so 15 is expected.
                const std::string &row = c.rows[y % c.rows.size()];
                ASSERT_EQ(pattern_byte(c.n, x, y), row[x % row.size()] == 'X' ? 15 : 0)
                    << "pattern " << c.n << " at " << x << "," << y;
            }
    for (int n = 0; n < 16; n++)
        for (int i = 0; i < 1024; i++)
            ASSERT_TRUE(fill_arr[n][i] == 0 || fill_arr[n][i] == 15);
}

// Colour 256 + n selects pattern n. The pattern follows screen coordinates, not the corner of the
// box, so neighbouring boxes join without a seam.
TEST_F(Box, SolidBoxPatternsAnchoredToTheTarget) {
    draw_solid_box(10, 10, 0, 0, 256 + 2);
    auto swapped = snapshot();
    SetUp();
    draw_solid_box(0, 0, 10, 10, 256 + 2);
    EXPECT_EQ(snapshot(), swapped);
    // The loops run one past the inclusive corner (10, 10), so a box drawn a row or column too
    // large fails.
    for (int y = 0; y <= 11; y++)
        for (int x = 0; x <= 11; x++)
            EXPECT_EQ(pix(x, y), (x <= 10 && y <= 10 && (x + y) % 2) ? 15 : 0) << x << "," << y;
    // Any pattern number above 15 draws pattern 15.
    for (int colour : {256 + 16, 256 + 200, 0x7FFF}) {
        SetUp();
        // The corner (33, 40) is no multiple of the 8 x 8 cell: 33 % 8 = 1 falls on a dot of row
        // 0, while a pattern counted from the box would start with an X there.
        draw_solid_box(33, 40, 170, 90, colour);
        for (int y = 40; y <= 90; y++)
            for (int x = 33; x <= 170; x++)
                ASSERT_EQ(pix(x, y), pattern_byte(15, x, y)) << colour;
    }
}

// 0x8000 in a colour asks for exclusive-or, with plain and patterned colours alike. The solid
// boxes go in first and are also undone first among equals in colour order, which works because
// exclusive-or does not depend on order. Their undoing swaps the corners, and y 300 lies off the
// screen, so both passes must clip alike.
TEST_F(Box, XorTwiceRestores) {
    // A fixed seed keeps failures repeatable, and a varied background exposes a draw that
    // overwrites bytes instead of combining them.
    std::mt19937 rng(2);
    for (int i = 0; i < W * H; i++)
        screen_base[i] = (unsigned char)rng();
    auto before = snapshot();
    int colours[] = {0x8000 | (256 + 3), 0x8000 | (256 + 13), 0x8000 | 0x2A, XOR_WHITE};
    for (int c : colours)
        draw_solid_box(-5, 7, 120, 300, c);
    for (int c : colours)
        draw_box(3, 4, 150, 100, c);
    // Without this check, draws that did nothing would pass the final comparison.
    EXPECT_NE(snapshot(), before);
    for (int c : colours)
        draw_box(3, 4, 150, 100, c);
    for (int c : colours)
        draw_solid_box(120, 300, -5, 7, c);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Box, OutlineEdgesAndClipping) {
    draw_box(5, 5, 9, 8, 3);
    for (int x = 5; x <= 9; x++) {
        EXPECT_EQ(pix(x, 5), 3);
        EXPECT_EQ(pix(x, 8), 3);
    }
    EXPECT_EQ(pix(5, 6), 3);
    EXPECT_EQ(pix(9, 7), 3);
    EXPECT_EQ(pix(7, 6), 0);
    // Exclusive-or corners are drawn twice and keep their value.
    SetUp();
    xor_box(20, 20, 30, 30);
    EXPECT_EQ(pix(20, 20), 0);
    EXPECT_EQ(pix(30, 30), 0);
    EXPECT_EQ(pix(25, 20), 15);
    EXPECT_EQ(pix(20, 25), 15);
    // A box whose left edge lies outside the region: no left edge, top and
    // bottom stop at the boundary.
    SetUp();
    push_clip_region(50, 0, 199, 149);
    draw_box(40, 60, 80, 70, 4);
    pop_clip_region();
    EXPECT_EQ(pix(49, 60), 0);
    EXPECT_EQ(pix(50, 60), 4);
    // Row 60 sets x 50 as part of the top edge. Row 65 must stay 0 there, since clipping does not
    // move the left edge from x 40 to the boundary.
    EXPECT_EQ(pix(50, 65), 0);
    EXPECT_EQ(pix(80, 65), 4);
    EXPECT_EQ(pix(80, 70), 4);
    // Wholly outside: nothing.
    SetUp();
    push_clip_region(0, 0, 10, 10);
    draw_box(20, 20, 40, 40, 4);
    draw_solid_box(20, 20, 40, 40, 4);
    pop_clip_region();
    EXPECT_TRUE(pixels_not(0).empty());
}

TEST_F(Box, FillLines) {
    draw_fill_line(3, 2, 3, 40, 256 + 2);
    for (int y = 2; y <= 40; y++)
        EXPECT_EQ(pix(3, y), pattern_byte(2, 3, y));
    draw_fill_line(50, 9, 10, 9, 7);
    EXPECT_EQ(pix(10, 9), 7);
    EXPECT_EQ(pix(50, 9), 7);
    // The line already holds 7, and 7 ^ 7 = 0.
    draw_fill_line(10, 9, 50, 9, 0x8007);
    EXPECT_EQ(pix(30, 9), 0);
    push_clip_region(0, 0, 20, 20);
    draw_fill_line(5, 15, 100, 15, 256 + 1);
    pop_clip_region();
    EXPECT_EQ(pix(20, 15), 15);
    EXPECT_EQ(pix(21, 15), 0);
    // The ends must share an x or a y; a slanted line ends the process with code 1. The death test
    // runs the call in a child process, so the later checks still run.
    EXPECT_EXIT(draw_fill_line(0, 0, 5, 5, 3), ::testing::ExitedWithCode(1), "invalid call of draw_fill_line");
    // Unlike draw_fill_line, which took 50 to 10 above, this call does not swap its ends.
    draw_quick_fill_hline(9, 3, 100, 1);  // x2 < x1: nothing
    EXPECT_EQ(pix(5, 100), 0);
}

// The pixel values of a rectangle as rows of hex digits.
namespace {
// Both corners are inclusive and 200 is the row stride of the screen. Just the low four bits are
// shown, so a pixel of 16 would read as 0.
std::vector<std::string> rows_of(int x1, int y1, int x2, int y2) {
    std::vector<std::string> r;
    for (int y = y1; y <= y2; y++) {
        std::string s;
        for (int x = x1; x <= x2; x++)
            s += "0123456789ABCDEF"[screen_base[y * 200 + x] & 15];
        r.push_back(s);
    }
    return r;
}
}  // namespace

TEST_F(Box, ThreeDBorderStyles) {
    struct CASE {
        int style, width, c1, c2, c3;
        std::vector<std::string> want;  // the rectangle (10, 10)-(16, 15)
    } cases[] = {
        // Single style, two rings: top/right in c1, bottom/left in c2, drawn
        // after them (corners top-left and bottom-right take c2).
        {1, 2, 7, 8, 9, {"8777777", "8877777", "8800077", "8800077", "8888887", "8888888"}},
        // Inverted edges.
        {3, 1, 7, 8, 9, {"7888888", "7000008", "7000008", "7000008", "7000008", "7777777"}},
        // Outline in black when the colours differ; rings start one inside.
        {5, 2, 7, 8, 9, {"0000000", "0877770", "0800070", "0800070", "0888880", "0000000"}},
        // Outline in the common colour.
        {4, 1, 5, 5, 5, {"5555555", "5000005", "5000005", "5000005", "5000005", "5555555"}},
        // Double style, width 2.
        {16, 2, 7, 8, 9, {"0000000", "0000000", "8777700", "8000700", "8000700", "8888800"}},
    };
    for (auto &c : cases) {
        SetUp();
        draw_3d_border(10, 10, 16, 15, c.style, c.width, c.c1, c.c2, c.c3);
        EXPECT_EQ(rows_of(10, 10, 16, 15), c.want) << "style " << c.style;
        // Erasing leaves only the face colour.
        draw_3d_border(10, 10, 16, 15, c.style, c.width, c.c3, c.c3, c.c3);
        // Redrawing with the face colour in all three places gives the reference that
        // erase_3d_border must match from a fresh start.
        auto after_erase = snapshot();
        SetUp();
        draw_3d_border(10, 10, 16, 15, c.style, c.width, c.c1, c.c2, c.c3);
        erase_3d_border(10, 10, 16, 15, c.style, c.width, c.c1, c.c2, c.c3);
        EXPECT_EQ(snapshot(), after_erase);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                ASSERT_TRUE(pix(x, y) == 0 || pix(x, y) == c.c3);
    }
    SetUp();
    draw_3d_border(10, 10, 16, 15, 0, 3, 7, 8, 9);
    EXPECT_TRUE(pixels_not(0).empty());
    // 0x09 is style 1, which draws above, with 0x08 added; that combination ends the process.
    EXPECT_EXIT(draw_3d_border(10, 10, 30, 30, 0x09, 1, 1, 2, 3), ::testing::ExitedWithCode(1), "_3D_SHADOW not defined");
}

TEST_F(Box, ActiveBorderAndBox) {
    draw_3d_box(0, 0, 40, 40, 0x40, 9, 1, 2, 3);
    EXPECT_EQ(pix(0, 20), 2);   // ring 0 left in c2
    EXPECT_EQ(pix(40, 20), 1);  // ring 0 right in c1
    EXPECT_EQ(pix(2, 20), 3);   // rings 2 and 3 in c3
    EXPECT_EQ(pix(4, 20), 1);   // rings 4 and 5: left in c1
    EXPECT_EQ(pix(20, 4), 2);   // top in c2
    EXPECT_EQ(pix(20, 20), 3);  // face
    // The notches of the top-left corner: vsplit at y 10 across x 0..5.
    EXPECT_EQ(pix(2, 10), 2);
    EXPECT_EQ(pix(2, 11), 1);
    SetUp();
    // A width of 0 does not suppress this border: (2, 10) becomes 3 on a cleared screen.
    draw_3d_active_border(0, 0, 40, 40, 0x20, 0, 1, 2, 3);
    EXPECT_EQ(pix(2, 10), 3);  // no notches without 0x40
    SetUp();
    // The upper half, rows 20 and 19, takes the last colour and the lower half, rows 21 and 22,
    // the one before it. Rows further from the seam start further in, so (10, 19) stays 0 while
    // (11, 19) is drawn.
    draw_3d_vsplit(10, 20, 30, 2, 5, 6);
    EXPECT_EQ(pix(10, 20), 6);
    EXPECT_EQ(pix(11, 19), 6);
    EXPECT_EQ(pix(10, 19), 0);
    EXPECT_EQ(pix(10, 21), 5);
    EXPECT_EQ(pix(11, 22), 5);
    // The same slanted ends turned upright: columns 50 and 49 take the first colour, 51 and 52 the
    // second. Column 52 starts one row lower, which leaves (52, 10) at 0.
    draw_3d_hsplit(50, 10, 30, 2, 5, 6);
    EXPECT_EQ(pix(50, 10), 5);
    EXPECT_EQ(pix(49, 11), 5);
    EXPECT_EQ(pix(51, 10), 6);
    EXPECT_EQ(pix(52, 11), 6);
    EXPECT_EQ(pix(52, 10), 0);
}

TEST_F(Box, Wrappers) {
    set_solid_box(0, 0, 3, 3);
    EXPECT_EQ(pix(2, 2), 15);
    xor_solid_box(1, 1, 3, 3);
    EXPECT_EQ(pix(2, 2), 0);
    EXPECT_EQ(pix(0, 0), 15);
    // Equal corners still cover one pixel, as both ends are inclusive.
    reset_solid_box(0, 0, 0, 0);
    EXPECT_EQ(pix(0, 0), 0);
    set_box(10, 10, 12, 12);
    EXPECT_EQ(pix(11, 10), 15);
    EXPECT_EQ(pix(11, 11), 0);
    reset_box(10, 10, 12, 12);
    // The reset brings the outline back to 0 first, so edges flip to 15 and the twice-drawn corner
    // returns to 0.
    xor_box(10, 10, 12, 12);
    EXPECT_EQ(pix(11, 10), 15);
    EXPECT_EQ(pix(10, 10), 0);
}
