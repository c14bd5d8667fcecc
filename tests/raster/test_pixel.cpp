// Single pixels, fill-pixel lists and brushes.
#include "raster/box.h"
#include "raster/pixel.h"
#include "test_screen_util.h"

#include <climits>
#include <random>

using Pixel = MemoryScreen;

// Rebuilds each step list by set difference from the full brush and compares it with what
// get_brush_step returns, for all nine moves of at most one pixel.
TEST(Brushes, SizesAndStepLists) {
    // Indexed by thickness; slot 0 is never read because the loop starts at 1.
    const int sizes[] = {0, 1, 4, 5, 12, 13, 24, 37, 40, 57, 60};
    for (int t = 1; t <= 10; t++) {
        ASSERT_EQ(get_brush_size(t), sizes[t]) << t;
        std::set<std::pair<int, int>> brush;
        for (int i = 0; i < get_brush_size(t); i++)
            brush.insert({get_brush(t)[i].x, get_brush(t)[i].y});
        // The set drops repeats, so equal counts prove that no offset is listed twice.
        EXPECT_EQ(brush.size(), size_t(sizes[t]));
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                // Exactly the pixels the moved brush covers and the old does not.
                std::set<std::pair<int, int>> want;
                // Offsets are relative to the new centre, so p lies at p + (dx, dy) seen from the
                // old one. With the one-pixel brush and a step of (1, 0) that sum is not in the
                // brush, so the pixel is wanted.
                for (auto &p : brush)
                    if (!brush.count({p.first + dx, p.second + dy}))
                        want.insert(p);
                std::set<std::pair<int, int>> got;
                for (int i = 0; i < get_brush_step_size(t, dx, dy); i++)
                    got.insert({get_brush_step(t, dx, dy)[i].x, get_brush_step(t, dx, dy)[i].y});
                EXPECT_EQ(got, want) << t << " " << dx << "," << dy;
            }
        EXPECT_EQ(get_brush_step_size(t, 0, 0), 0);
    }
    EXPECT_EQ(get_brush_size(11), 0);
}

TEST_F(Pixel, FillPixel) {
    fill_pixel(3, 4, 9);
    EXPECT_EQ(pix(3, 4), 9);
    // Bit 0x8000 selects XOR with the low bits: 9 ^ 1 = 8.
    fill_pixel(3, 4, 0x8001);
    EXPECT_EQ(pix(3, 4), 8);
    // Pattern index 20 is clamped to 15; masking it to four bits would give 4.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            fill_pixel(40 + x, 40 + y, 256 + 20);  // pattern 15
    // The pattern is anchored to screen coordinates, not to the block's corner, so separately
    // drawn areas line up.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++)
            ASSERT_EQ(pix(40 + x, 40 + y), pattern_byte(15, 40 + x, 40 + y));
    push_clip_region(0, 0, 10, 10);
    fill_pixel(11, 5, 9);
    fill_pixel(-1, 5, 9);
    pop_clip_region();
    EXPECT_EQ(pix(11, 5), 0);
    EXPECT_EQ(get_pixel(3, 4), 8);
    EXPECT_EQ(get_pixel(W, 0), -1);
}

namespace {
// Steps of (1, 0) and (1, 1) give neighbouring points, where a step list is enough. The repeat is
// a (0, 0) step that adds nothing, and the jump needs a whole brush again.
std::vector<POINT> path() {
    std::vector<POINT> p;
    for (int i = 0; i < 60; i++)
        p.push_back(POINT{i, i / 3});
    p.push_back(POINT{59, 19});  // repeated point
    p.push_back(POINT{90, 40});  // jump
    p.push_back(POINT{91, 41});
    return p;
}
}  // namespace

TEST_F(Pixel, BrushListsCoverTheUnionOfBrushes) {
    auto pts = path();
    // Thickness below 1 must draw nothing, and 11 and 25 must draw the same as 10.
    for (int t : {0, -3, 1, 2, 3, 6, 10, 11, 25}) {
        // Starts each thickness on a blank screen, since pixels_not(0) would also collect earlier
        // drawing.
        SetUp();
        draw_fill_pixel_list(pts.data(), int(pts.size()), 20, 30, 5, t);
        std::set<std::pair<int, int>> want;
        int b = t > 10 ? 10 : t;
        if (t >= 1)
            for (auto &p : pts)
                for (int i = 0; i < get_brush_size(b); i++)
                    want.insert({p.x + 20 + get_brush(b)[i].x, p.y + 30 + get_brush(b)[i].y});
        EXPECT_EQ(pixels_not(0), want) << "thickness " << t;
    }
}

TEST_F(Pixel, ListsAreClipped) {
    auto pts = path();
    push_clip_region(30, 0, 60, 40);
    draw_fill_pixel_list(pts.data(), int(pts.size()), 0, 0, 5, 4);
    // The offset puts every point at row 100 or lower, outside the region, so this call must leave
    // no pixel.
    draw_fill_pixel_list(pts.data(), int(pts.size()), 0, 100, 256 + 1);
    pop_clip_region();
    for (auto &p : pixels_not(0))
        EXPECT_TRUE(p.first >= 30 && p.first <= 60 && p.second >= 0 && p.second <= 40) << p.first << "," << p.second;
    // The path has (30, 10) but not (30, 9), so only a brush's spread can reach this pixel.
    // Clipping must therefore work per pixel, not per list point.
    EXPECT_EQ(pix(30, 9), 5);  // brush pixel of the point (29, 9) inside
}

TEST_F(Pixel, XorListTwiceRestoresAndThickRefusesXor) {
    std::mt19937 rng(4);
    // Random background bytes make the restore check cover more than an all-zero screen.
    for (int i = 0; i < W * H; i++)
        screen_base[i] = (unsigned char)rng();
    auto before = snapshot();
    auto pts = path();
    draw_fill_pixel_list(pts.data(), int(pts.size()), 3, 3, 0x800F);
    draw_fill_pixel_list(pts.data(), int(pts.size()), 3, 3, 0x8000 | (256 + 4));
    EXPECT_NE(snapshot(), before);
    // The two lists are undone in reverse order.
    draw_fill_pixel_list(pts.data(), int(pts.size()), 3, 3, 0x8000 | (256 + 4));
    draw_fill_pixel_list(pts.data(), int(pts.size()), 3, 3, 0x800F);
    EXPECT_EQ(snapshot(), before);
    // The refusal exits the process, so it runs in a child. Thickness above 1 is refused for XOR
    // here and for patterns below.
    EXPECT_EXIT(draw_fill_pixel_list(pts.data(), 3, 0, 0, 0x800F, 2), ::testing::ExitedWithCode(1),
                "cannot cope with this requirement");
    EXPECT_EXIT(draw_fill_pixel_list(pts.data(), 3, 0, 0, 256 + 1, 3), ::testing::ExitedWithCode(1),
                "cannot cope with this requirement");
}

// A list point plus the offset it is drawn at: the sum is taken whole, so
// a point beyond the int range is off every screen, and one that comes
// back from near the limits lands where the sum says.
TEST_F(Pixel, OffsetsNearTheIntLimitsDrawOnlyWhatLandsOnTheScreen) {
    // INT_MIN + INT_MIN would wrap to 0 and INT_MAX + INT_MAX to -2. The shown cases give
    // -2147483000 + 2147483010 = 10 and -2147483000 + 2147483007 = 7.
    struct CASE {
        POINT p;
        int dx, dy;
        bool shown;  // the whole sum is the screen point (10, 7)
    } cases[] = {
        {{INT_MIN, 7}, INT_MIN, 0, false},     // wraps to 0 in 32 bits
        {{INT_MAX, 7}, INT_MAX, 0, false},
        {{10, INT_MIN}, 0, INT_MIN, false},
        {{-2147483000, 7}, 2147483010, 0, true},
        {{2147483000, -2147483000}, -2147482990, 2147483007, true},
    };
    for (const CASE &c : cases)
        for (int t : {1, 3}) {
            SetUp();
            POINT p = c.p;
            draw_fill_pixel_list(&p, 1, c.dx, c.dy, 5, t);
            draw_fill_pixel_list(&p, 1, c.dx, c.dy, 256 + 1);
            if (!c.shown) {
                EXPECT_TRUE(pixels_not(0).empty()) << c.p.x << " + " << c.dx << ", thickness " << t;
                continue;
            }
            EXPECT_NE(pix(10, 7), 0) << c.p.x << " + " << c.dx << ", thickness " << t;
            // The pattern call redraws a pixel already inside the brush, so the count stays at 1
            // or 5.
            EXPECT_EQ(pixels_not(0).size(), size_t(get_brush_size(t))) << c.p.x << " + " << c.dx;
        }
}
