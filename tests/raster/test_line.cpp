// One-pixel lines, straight runs, patterned lines and line point lists.
#include "raster/line.h"
#include "test_screen_util.h"

#include <cstdlib>
#include <random>

using Line = MemoryScreen;

namespace {
std::set<std::pair<int, int>> as_set(const PIXELS &p) {
    std::set<std::pair<int, int>> s;
    for (auto &q : p)
        s.insert({int(q.first), int(q.second)});
    return s;
}
}  // namespace

TEST_F(Line, DrawsExactlyTheClippedLinePixels) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> c(-300, 500);
    for (int i = 0; i < 400; i++) {
        SetUp();
        int x1 = c(rng), y1 = c(rng), x2 = c(rng), y2 = c(rng);
        if (i % 4 == 0)
            y2 = y1;
        if (i % 6 == 0)
            x2 = x1;
        draw_line(x1, y1, x2, y2, 9);
        EXPECT_EQ(pixels_not(0), as_set(unclipped_inside(x1, y1, x2, y2, clip_region))) << x1 << "," << y1 << "-" << x2 << ","
                                                                                  << y2;
    }
}

// Lines worked out by hand from the stepping rule: the shorter axis moves by
// its difference times 65536 over the longer one (truncated toward zero) and
// each pixel is rounded by adding 0x8000 and shifting down 16 bits (a floor).
TEST_F(Line, HandWorkedLines) {
    struct CASE {
        int x1, y1, x2, y2;
        std::set<std::pair<int, int>> want;
    } cases[] = {
        // ystep 26214: y = 0, 0.4, 0.8, 1.2, 1.6, 2.0 before rounding.
        {10, 10, 15, 12, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}, {15, 12}}},
        // A step of exactly half a pixel rounds up, from either given end.
        {10, 20, 12, 21, {{10, 20}, {11, 21}, {12, 21}}},
        {12, 21, 10, 20, {{10, 20}, {11, 21}, {12, 21}}},
        // Drawn from the smaller x, so the half step rounds the other way.
        {10, 31, 12, 30, {{10, 31}, {11, 31}, {12, 30}}},
        // ystep -65536 / 6 truncated toward zero is -10922: pixel 3 sits at
        // 40 - 32766 / 65536 and stays on row 40 (a step of -10923 would
        // reach 39.49998 and drop to 39).
        {20, 40, 26, 39, {{20, 40}, {21, 40}, {22, 40}, {23, 40}, {24, 39}, {25, 39}, {26, 39}}},
        // y is the longer axis: xstep 21845, x = 30, 30.33, 30.67, 31.
        {30, 50, 31, 53, {{30, 50}, {30, 51}, {31, 52}, {31, 53}}},
        {31, 63, 30, 60, {{30, 60}, {30, 61}, {31, 62}, {31, 63}}},
        // ystep 7 * 65536 / 22 = 20852, a little short of 20852.36: pixel 11
        // sits at 73.4999 and rounds to 73, where the exact line's 73.5 would
        // give 74.
        {30, 70, 52, 77, {{30, 70}, {31, 70}, {32, 71}, {33, 71}, {34, 71}, {35, 72}, {36, 72}, {37, 72},
                          {38, 73}, {39, 73}, {40, 73}, {41, 73}, {42, 74}, {43, 74}, {44, 74}, {45, 75},
                          {46, 75}, {47, 75}, {48, 76}, {49, 76}, {50, 76}, {51, 77}, {52, 77}}},
    };
    for (auto &c : cases) {
        SetUp();
        draw_line(c.x1, c.y1, c.x2, c.y2, 9);
        EXPECT_EQ(pixels_not(0), c.want) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

TEST_F(Line, PointLineAndPiecesThroughRegions) {
    draw_line(7, 8, 7, 8, 3);
    EXPECT_EQ(pixels_not(0).size(), 1u);
    EXPECT_EQ(pix(7, 8), 3);
    // A line drawn in pieces through several clip regions equals the line
    // drawn at once.
    SetUp();
    draw_line(-20, 3, 230, 141, 5);
    auto whole = snapshot();
    SetUp();
    int cuts[] = {0, 37, 38, 90, 150, W - 1};
    for (int i = 0; i + 1 < 6; i++) {
        push_clip_region(cuts[i] + (i ? 1 : 0), 0, cuts[i + 1], H - 1);
        draw_line(-20, 3, 230, 141, 5);
        pop_clip_region();
    }
    EXPECT_EQ(snapshot(), whole);
}

TEST_F(Line, NothingOutsideTheRegion) {
    push_clip_region(50, 50, 60, 60);
    draw_line(0, 0, 40, 45, 4);
    draw_line(70, 0, 70, 100, 4);
    draw_line(0, 49, 199, 49, 4);
    EXPECT_TRUE(pixels_not(0).empty());
    draw_line(0, 55, 199, 55, 4);
    EXPECT_EQ(pixels_not(0).size(), 11u);
    pop_clip_region();
    push_clip_region(100, 100, 120, 120);
    push_clip_region(0, 0, 10, 10);  // empty region
    draw_line(0, 0, 199, 149, 4);
    draw_line(0, 0, 0, 5, 4);
    draw_line(0, 1, 1, 1, 4);
    pop_clip_region();
    pop_clip_region();
    EXPECT_EQ(pixels_not(0).size(), 11u);
}

TEST_F(Line, XorTwiceRestores) {
    std::mt19937 rng(5);
    for (int i = 0; i < W * H; i++)
        screen_base[i] = (unsigned char)rng();
    auto before = snapshot();
    int lines[][4] = {{0, 0, 199, 149}, {10, 140, 190, 5}, {30, 0, 30, 149}, {0, 70, 199, 70}, {-50, 20, 250, 90}};
    for (auto &l : lines)
        xor_line(l[0], l[1], l[2], l[3]);
    EXPECT_NE(snapshot(), before);
    for (auto &l : lines)
        xor_line(l[0], l[1], l[2], l[3]);
    EXPECT_EQ(snapshot(), before);
    draw_quick_xor_hline(3, 100, 7, 0x8033);
    draw_quick_xor_hline(3, 100, 7, 0x8033);
    draw_pvline(5, 9, 60, 2, 0x8011);
    draw_pvline(60, 2, 5, 9, 0x8011);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Line, RunsAndWrappers) {
    draw_vline(4, 9, 0, 2, 6);  // either order, x2 unused
    for (int y = 2; y <= 9; y++)
        EXPECT_EQ(pix(4, y), 6);
    draw_hline(9, 20, 1, 0, 7);
    for (int x = 1; x <= 9; x++)
        EXPECT_EQ(pix(x, 20), 7);
    draw_pvline(30, 5, 20, 7, 8);
    EXPECT_EQ(pix(20, 6), 8);
    EXPECT_EQ(pix(30, 6), 8);
    EXPECT_EQ(pix(25, 6), 0);
    set_line(0, 40, 3, 40);
    EXPECT_EQ(pix(2, 40), 15);
    reset_line(0, 40, 1, 40);
    EXPECT_EQ(pix(1, 40), 0);
    EXPECT_EQ(pix(2, 40), 15);
    xor_line(2, 40, 2, 40);
    EXPECT_EQ(pix(2, 40), 0);
    draw_line(0, 50, 5, 50, 0x1234);  // only the low byte is drawn
    EXPECT_EQ(pix(3, 50), 0x34);
}

TEST_F(Line, DitherPatterns) {
    struct CASE {
        long pattern;
        int length;
        const char *want;  // first 24 pixels of a horizontal line
    } cases[] = {
        {0x1F, 7, "XXXXX..XXXXX..XXXXX..XXX"},
        {0x855, 16, "X.X.X.X....X....X.X.X.X."},
        {0x1F, 40, "XXXXX..................."},  // length capped at 32
        {0x3, 0, "XXXXXXXXXXXXXXXXXXXXXXXX"},   // length 0 keeps position 0
    };
    for (auto &c : cases) {
        SetUp();
        draw_dither_line(0, 0, 23, 0, 1, c.pattern, c.length);
        std::string got;
        for (int x = 0; x < 24; x++)
            got += pix(x, 0) ? 'X' : '.';
        EXPECT_EQ(got, c.want) << c.pattern << "/" << c.length;
    }
    // The same pixels drawn from either end.
    SetUp();
    set_dither_line(3, 4, 150, 97);
    auto a = snapshot();
    SetUp();
    set_dither_line(150, 97, 3, 4);
    EXPECT_EQ(snapshot(), a);
    // Cut on the left: the pattern starts at the first visible pixel.
    SetUp();
    push_clip_region(10, 0, W - 1, H - 1);
    set_dither_line(0, 0, 30, 0);
    pop_clip_region();
    for (int x = 10; x < 15; x++)
        EXPECT_EQ(pix(x, 0), 15);
    EXPECT_EQ(pix(15, 0), 0);
    EXPECT_EQ(pix(16, 0), 0);
    EXPECT_EQ(pix(17, 0), 15);
    // Exclusive-or dashes cancel.
    SetUp();
    xor_guide_line(0, 0, 199, 149);
    xor_guide_line(0, 0, 199, 149);
    EXPECT_TRUE(pixels_not(0).empty());
}

// A dotted line draws the dots of its pattern on the pixels of the line
// inside the region, the pattern starting at the first of them from the
// left (from the top for a column): rows, columns and slopes, drawn either
// way, cut on every side, over a picture of every colour.
TEST_F(Line, DottedLinesDotThePixelsOfTheLineInsideTheRegion) {
    struct CASE {
        int x1, y1, x2, y2;
    } lines[] = {{5, 40, 190, 40},  {190, 41, 5, 41},  {-20, 60, 90, 60},  {30, 7, 30, 140}, {31, 140, 31, 7},
                 {60, -30, 60, 70}, {10, 10, 10, 10},  {12, 100, 170, 30}, {170, 31, 12, 101}, {40, 5, 47, 140},
                 {0, 149, 199, 149}, {199, 0, 199, 149}};
    const CLIP_RECT regions[] = {{0, 0, W - 1, H - 1}, {23, 17, 151, 118}};
    // Among the patterns, one after the other: the same one at two lengths,
    // two at one length.
    struct PATTERN {
        long bits;
        int length;
    } patterns[] = {{0x1F, 5}, {0x1F, 7}, {0x855, 16}, {0x2, 40}, {0x3, 0}, {0x1E, 5}, {0x1E, 7}, {0x1F, 7}};
    for (const CLIP_RECT &r : regions)
        for (const CASE &c : lines)
            for (const PATTERN &pt : patterns)
                for (int colour : {9, 0x8000 | 0x5A}) {
                    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " + std::to_string(c.x2) +
                                 "," + std::to_string(c.y2) + " region " + std::to_string(r.x1) + " pattern " +
                                 std::to_string(pt.bits));
                    scramble_screen();
                    std::vector<unsigned char> want = snapshot();
                    int pos = 0, length = pt.length > 32 ? 32 : pt.length;
                    for (const auto &q : unclipped_inside(c.x1, c.y1, c.x2, c.y2, r)) {
                        unsigned char &p = want[size_t(q.second) * W + size_t(q.first)];
                        if ((pt.bits >> pos) & 1)
                            p = is_xor_colour(colour) ? (unsigned char)(p ^ colour) : (unsigned char)colour;
                        if (length > 0 && ++pos >= length)
                            pos = 0;
                    }
                    push_clip_region(r.x1, r.y1, r.x2, r.y2);
                    draw_dither_line(c.x1, c.y1, c.x2, c.y2, colour, pt.bits, pt.length);
                    pop_clip_region();
                    ASSERT_EQ(snapshot(), want);
                }
}

TEST(DescribeLine, PointsInGivenDirection) {
    struct CASE {
        int x1, y1, x2, y2;
        std::vector<std::pair<int, int>> want;
    } cases[] = {
        {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {0, 0, 0, -3, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
        {2, 2, 2, 2, {{2, 2}}},
        {0, 0, -2, 2, {{0, 0}, {-1, 1}, {-2, 2}}},
    };
    for (auto &c : cases) {
        line_struct l = describe_line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(l.x1, c.x1);
        EXPECT_EQ(l.y2, c.y2);
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < l.count; i++)
            got.push_back({l.points[i].x, l.points[i].y});
        EXPECT_EQ(got, c.want) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
        free(l.points);
    }
    // Far beyond 16 bits the steps do not overflow: the longer axis ends
    // exactly, the other within the drift of the 16.16 step.
    line_struct big = describe_line(-100000, 7, 100000, 300007);
    EXPECT_EQ(big.count, 300001);
    EXPECT_EQ(big.points[big.count - 1].y, 300007);
    EXPECT_NEAR(big.points[big.count - 1].x, 100000, 4);
    for (int i = 1; i < big.count; i++)
        ASSERT_LE(big.points[i].x - big.points[i - 1].x, 1);
    free(big.points);
}

TEST(DescribeLine, DitherPhase) {
    line_struct l = describe_dither_line(0, 0, 20, 0, 0);
    std::vector<int> xs;
    for (int i = 0; i < l.count; i++)
        xs.push_back(l.points[i].x);
    free(l.points);
    EXPECT_EQ(xs, (std::vector<int>{0, 1, 2, 3, 9, 10, 11, 12, 13, 19, 20}));
    // Kept phase: the next segment continues the dashes (after 21 points
    // the counter is at 1 with the pen on: 3 more on, 5 off, then on).
    line_struct m = describe_dither_line(20, 0, 30, 0, 1);
    std::vector<int> ms;
    for (int i = 0; i < m.count; i++)
        ms.push_back(m.points[i].x);
    free(m.points);
    EXPECT_EQ(ms, (std::vector<int>{20, 21, 22, 28, 29, 30}));
    reset_dither_line();
    line_struct n = describe_dither_line(0, 0, 5, 0, 1);
    EXPECT_EQ(n.count, 4);
    free(n.points);
}

TEST_F(Line, MemoryTargetSendsNothingAndDrawsIntoTheBlock) {
    unsigned char pix[20 * 10] = {0};
    SCREEN_MAP saved = get_screen_map();
    SCREEN_MAP m = gen_screen_map(pix, 20, 10);
    EXPECT_EQ(m.is_screen, 0);
    set_screen_map(m);
    EXPECT_EQ(SCREEN_MAP::current_svga_page, 0xFFFF);
    push_clip_region(0, 0, 19, 9);
    draw_line(0, 0, 19, 9, 12);
    pop_clip_region();
    set_screen_map(saved);
    free(m.alloc);
    EXPECT_EQ(pix[0], 12);
    EXPECT_EQ(pix[9 * 20 + 19], 12);
    EXPECT_TRUE(pixels_not(0).empty());  // the screen is untouched
}
