// The band rasterisers: one-dot and thick lines, outlines, colours per
// kind, halftone cells and pens, images upright and turned, band buffers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

#include "print_test_util.h"
#include "raster/block.h"
#include "raster/box.h"

namespace {

std::set<std::pair<int, int>> inked8(RASTERISER &r) {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < r.get_ylen(); y++)
        for (int x = 0; x < r.get_xlen(); x++)
            if (r.get_line8(y)[x]) s.insert({x + r.get_x0(), y + r.get_y0()});
    return s;
}

using Dots = std::set<std::pair<int, int>>;

TEST(OneDotLine, DotsFollowTheFixedPointSteps) {
    struct {
        int x1, y1, x2, y2;
        Dots dots;
    } cases[] = {
        {0, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {5, 0, 0, 0, {{5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}}},
        {0, 0, 0, 3, {{0, 0}, {0, 1}, {0, 2}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {0, 4, 4, 2, {{0, 4}, {1, 3}, {2, 3}, {3, 2}}},
        {3, 3, 3, 3, {}},
        // Dots outside the band are dropped.
        {-3, 1, 2, 1, {{0, 1}, {1, 1}}},
        // Far ends: 16.16 positions beyond 32 bits.
        {-1000000000, 5, 3, 5, {{0, 5}, {1, 5}, {2, 5}}},
        {2, -2000000000, 2, 2, {{2, 0}, {2, 1}}},
    };
    for (const auto &c : cases) {
        RASTER_C8 r;
        ASSERT_EQ(r.init_band(0, 0, 20, 10), 0);
        r.draw_line(c.x1, c.y1, c.x2, c.y2, 7, 1);
        EXPECT_EQ(inked8(r), c.dots) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(ThickLine, ThicknessSpreadsTheLineOverASquareOfOffsets) {
    struct {
        int thickness;
        Dots dots;
    } cases[] = {
        {0, {}},
        {-2, {}},
        {1, {{5, 5}}},
        {2, {{5, 5}, {6, 5}, {5, 6}, {6, 6}}},
        {3, {{4, 4}, {5, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}}},
    };
    for (const auto &c : cases) {
        RASTER_C8 r;
        r.init_band(0, 0, 20, 20);
        r.draw_line(5, 5, 6, 5, 3, c.thickness);
        EXPECT_EQ(inked8(r), c.dots) << c.thickness;
    }
}

TEST(Outlines, CirclesEllipsesArcsAndCurvesLieOnTheirShapes) {
    set_test_system_palette();
    RASTER_C8 r;
    r.init_band(0, 0, 64, 64);
    r.draw_circle(20, 20, 10, 4, 1);
    Dots d = inked8(r);
    EXPECT_TRUE(d.count({30, 20}) && d.count({10, 20}) && d.count({20, 30}) && d.count({20, 10}));
    for (auto &p : d) EXPECT_NEAR(std::hypot(p.first - 20, p.second - 20), 10.0, 1.0);

    // Ellipse: larger half axis along x (the corner's larger offset).
    RASTER_C8 e;
    e.init_band(0, 0, 64, 64);
    e.draw_elipse(30, 30, 42, 39, 4, 1);  // offsets 12, 9: g = 15
    Dots de = inked8(e);
    EXPECT_TRUE(de.count({45, 30}) && de.count({15, 30}));
    int top = 64;
    for (auto &p : de) top = std::min(top, p.second);
    EXPECT_NEAR(30 - top, 15 * 9 / 12, 1);
    // A flat ellipse draws nothing.
    RASTER_C8 f;
    f.init_band(0, 0, 64, 64);
    f.draw_elipse(30, 30, 40, 30, 4, 1);
    EXPECT_TRUE(inked8(f).empty());

    // A quarter arc clockwise from 12 to 3 o'clock.
    RASTER_C8 a;
    a.init_band(0, 0, 64, 64);
    a.draw_arc(20, 20, 20, 10, 30, 20, 4, 1);
    for (auto &p : inked8(a)) {
        EXPECT_GE(p.first, 20);
        EXPECT_LE(p.second, 20);
        EXPECT_NEAR(std::hypot(p.first - 20, p.second - 20), 10.0, 1.0);
    }
    EXPECT_FALSE(inked8(a).empty());

    // A straight curve is its chord, end points included.
    RASTER_C8 c;
    c.init_band(0, 0, 64, 64);
    c.draw_curve(2, 5, 12, 5, 22, 5, 32, 5, 4, 1);
    Dots dc = inked8(c);
    EXPECT_TRUE(dc.count({2, 5}) && dc.count({32, 5}));
    for (auto &p : dc) EXPECT_EQ(p.second, 5);
    EXPECT_EQ(dc.size(), 31u);
}

// A document's thickness bounds the work of every band: beyond the widest
// brush of the screen (10) it prints as that.
TEST(ThickLine, ThicknessIsHeldAtTen) {
    Dots ten;
    for (int y = 1; y <= 10; y++)
        for (int x = 1; x <= 10; x++) ten.insert({x, y});  // offsets -4 to 5 around (5, 5)
    for (int t : {10, 11, 50, 1 << 30}) {
        RASTER_C8 r;
        r.init_band(0, 0, 20, 20);
        r.draw_line(5, 5, 6, 5, 3, t);
        EXPECT_EQ(inked8(r), ten) << t;
        RASTER_C8 c;
        c.init_band(0, 0, 20, 20);
        POINT p = {5, 5};
        c.draw_fill_pixel_list(&p, 1, 0, 0, 3, t);
        EXPECT_EQ(inked8(c), ten) << t;
    }
    // The same for an outline: its pen offsets are those of 10.
    RASTER_C8 wide, held;
    wide.init_band(0, 0, 64, 64);
    held.init_band(0, 0, 64, 64);
    wide.draw_curve(10, 10, 20, 40, 40, 40, 50, 10, 3, INT_MAX);
    held.draw_curve(10, 10, 20, 40, 40, 40, 50, 10, 3, 10);
    EXPECT_EQ(inked8(wide), inked8(held));
    EXPECT_FALSE(inked8(held).empty());
}

// Outlines far larger than the sheet (radii to a billion dots) print the
// part that crosses the band, within a dot of the shape, and take no
// memory or time in proportion to their size.
TEST(Outlines, HugeOutlinesPrintThePartInTheBand) {
    const double R = 1e9;
    // A circle whose rightmost point is (10, 20).
    RASTER_C8 r;
    r.init_band(0, 0, 64, 64);
    r.draw_circle(10 - int(R), 20, int(R), 4, 1);
    Dots d = inked8(r);
    EXPECT_TRUE(d.count({10, 20}) || d.count({9, 20}) || d.count({11, 20}));
    for (auto &p : d) EXPECT_NEAR(std::hypot(p.first - (10 - R), p.second - 20.0), R, 1.5) << p.first << "," << p.second;
    EXPECT_GE(d.size(), 60u);  // it crosses the whole band

    // An ellipse whose corner lies R / 2 right of and R below its centre:
    // the larger half axis, the distance to the corner, runs along y, so
    // its lowest point lies that far below the centre, here at (30, 40).
    RASTER_C8 e;
    e.init_band(0, 0, 64, 64);
    int g = int(std::hypot(R / 2, R)), yc = 40 - g;
    e.draw_elipse(30, yc, 30 + int(R / 2), yc + int(R), 4, 1);
    Dots de = inked8(e);
    EXPECT_TRUE(de.count({30, 40}) || de.count({30, 39}));
    for (auto &p : de) EXPECT_NEAR(p.second, 40, 1.5) << p.first << "," << p.second;

    // A quarter arc clockwise from 12 to 3 o'clock, seen near its top.
    RASTER_C8 a;
    a.init_band(0, 0, 64, 64);
    a.draw_arc(30, 20 + int(R), 30, 20, 30 + int(R), 20 + int(R), 4, 1);
    Dots da = inked8(a);
    EXPECT_TRUE(da.count({30, 20}) || da.count({30, 21}));
    for (auto &p : da) {
        EXPECT_GE(p.first, 29);  // only the part right of the top
        EXPECT_NEAR(std::hypot(p.first - 30.0, p.second - (20 + R)), R, 1.5);
    }

    // A straight curve from far left to far right is the row it lies on.
    RASTER_C8 c;
    c.init_band(0, 0, 64, 64);
    c.draw_curve(-(1 << 29), 5, -(1 << 28), 5, 1 << 28, 5, 1 << 29, 5, 4, 2);
    Dots want;
    for (int x = 0; x < 64; x++) want.insert({x, 5}), want.insert({x, 6});
    EXPECT_EQ(inked8(c), want);
}

TEST(Outlines, ShapesOfLaterBandsLandAtTheirSheetRows) {
    RASTER_C8 r;
    r.init_band(0, 192, 64, 192);
    r.draw_circle(20, 200, 5, 4, 1);
    EXPECT_TRUE(inked8(r).count({20, 205}));
    EXPECT_TRUE(inked8(r).count({20, 195}));
    r.init_band(0, 384, 64, 192);
    r.draw_circle(20, 200, 5, 4, 1);
    EXPECT_TRUE(inked8(r).empty());
}

TEST(BandBuffer, ASameSizedBandIsClearedAndANewSizeGetsItsOwn) {
    RASTER_C8 r;
    r.init_band(0, 0, 10, 4);
    r.draw_line(0, 0, 10, 0, 5, 1);
    r.init_band(0, 4, 10, 4);
    EXPECT_EQ(r.get_y0(), 4);
    EXPECT_TRUE(inked8(r).empty());
    r.draw_line(0, 7, 10, 7, 5, 1);
    r.init_band(0, 0, 16, 4);
    EXPECT_EQ(r.get_xlen(), 16);
    EXPECT_TRUE(inked8(r).empty());
}

TEST(PaletteColours, XorAndFillPatternsUseTheColourWord) {
    RASTER_C8 r;
    r.init_band(0, 192, 40, 40);
    r.draw_line(0, 192, 4, 192, 0x8000 | 6, 1);
    r.draw_line(0, 192, 2, 192, 0x8000 | 3, 1);
    EXPECT_EQ(r.get_line8(0)[0], 6 ^ 3);
    EXPECT_EQ(r.get_line8(0)[3], 6);
    // Fill pattern 2 in a point list, read at the absolute sheet position.
    POINT pts[] = {{0, 0}, {1, 0}, {0, 1}, {5, 3}};
    r.draw_fill_pixel_list(pts, 4, 10, 200, 258);
    for (auto &p : pts) EXPECT_EQ(r.get_line8(200 - 192 + p.y)[10 + p.x], pattern_byte(2, 10 + p.x, 200 + p.y));
    EXPECT_FALSE(r.has_failed());
    LogCapture log;
    r.draw_line(0, 193, 5, 193, 258, 1);
    EXPECT_TRUE(r.has_failed());
    EXPECT_TRUE(log.has("this section of code is currently under review\n"));
}

TEST(TrueColours, APaperBandTakesSystemColoursWithBlackAndWhiteExchanged) {
    set_test_system_palette();
    RASTER_C24 r;
    r.init_band(0, 0, 40, 4);
    // Every dot starts as paper: screen black prints as colour 15, white.
    for (int y = 0; y < 4; y++)
        for (int i = 0; i < 40 * 4; i++) {
            if (i % 4 == 3) continue;
            EXPECT_EQ(r.get_line24(y)[i], 255) << y << " " << i;
        }
    r.draw_line(0, 0, 3, 0, 1, 1);
    const unsigned char *d = r.get_line24(0);
    EXPECT_EQ(d[0], 255);
    EXPECT_EQ(d[1], 0);
    EXPECT_EQ(d[2], 0);
    EXPECT_EQ(d[12], 255);
    r.draw_line(0, 0, 3, 0, 0x8001, 1);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 0);
    // Screen white prints black, screen black white.
    r.draw_line(0, 2, 2, 2, 15, 1);
    r.draw_line(0, 3, 2, 3, 0, 1);
    EXPECT_EQ(r.get_line24(2)[0] | r.get_line24(2)[1] | r.get_line24(2)[2], 0);
    EXPECT_EQ(r.get_line24(3)[0] & r.get_line24(3)[1] & r.get_line24(3)[2], 255);
    POINT pts[32];
    for (int i = 0; i < 32; i++) pts[i] = {i, 0};
    r.draw_fill_pixel_list(pts, 32, 0, 1, 256 + 5);
    for (int i = 0; i < 32; i++) {
        int expect = pattern_byte(5, i, 1) ? 0 : 255;  // the pattern's ink black on white
        EXPECT_EQ(r.get_line24(1)[i * 4], expect) << i;
    }
}

TEST(Halftone, ShadeNInksNDotsOfTheCell) {
    for (int levels : {2, 5, 10, 17}) {
        int w = RASTERISER::halftone_cell_width(levels);
        for (int s = 0; s < levels; s++) {
            HALFTONE_COLOUR_SWATCH cell(levels, s);
            int n = 0;
            for (int y = 0; y < w; y++)
                for (int x = 0; x < w; x++) n += cell.get(x, y);
            EXPECT_EQ(n, s) << levels << " " << s;
        }
        // Each table lists every cell of its square once.
        std::set<std::pair<int, int>> seen;
        const POINT *t = RASTERISER::halftone_table(levels);
        for (int i = 0; i < levels - 1; i++) seen.insert({t[i].x, t[i].y});
        EXPECT_EQ(int(seen.size()), levels - 1);
    }
    HALFTONE_COLOUR_SWATCH five(5, 1);
    EXPECT_EQ(five.get(0, 0), 1);
    EXPECT_EQ(five.get(1, 1), 0);
}

TEST(Halftone, BadLevelsAndShadesStopTheProgram) {
    EXPECT_DEATH(HALFTONE_COLOUR_SWATCH(3, 0), "cannot cope with halftone 3");
    EXPECT_DEATH(HALFTONE_COLOUR_SWATCH(5, 5), "shade does not fit in halftone range");
    EXPECT_DEATH(RASTER_GREY(4, 1.0f, 1.0f), "invalid halftone");
}

TEST(Halftone, PensAreAnchoredToTheSheet) {
    PEN_INK_SHADE pens(RASTERISER::pen_nib_shape(17), 17);
    for (int s = 0; s < 17; s += 4) {
        EXPECT_EQ(pens.get_pen_nib(5, 2, s), pens.get_pen_nib(1, 6, s));
        EXPECT_EQ(pens.get_pen_nib(-1, 0, s), pens.get_pen_nib(1, 0, s));
        EXPECT_EQ(pens.get_pen_nib(0, 0, s)->count, 12);
    }
    // The nib's ink is the cell of the shade at the sheet position.
    HALFTONE_COLOUR_SWATCH cell(17, 7);
    const PEN_NIB *nib = pens.get_pen_nib(2, 1, 7);
    for (int i = 0; i < nib->count; i++)
        EXPECT_EQ(nib->dots[i].ink, cell.get((nib->dots[i].dx + 2) % 4, (nib->dots[i].dy + 1) % 4));
}

TEST(GreyRaster, TheDarkestShadeInksTheWholeNibAndShadeZeroClearsIt) {
    set_test_system_palette();
    RASTER_GREY r(5, 1.0f, 1.0f);
    // On paper colour 15 (screen white) is black: the darkest shade.
    EXPECT_EQ(r.get_grey_map()[0], 4);
    EXPECT_EQ(r.get_grey_map()[15], 0);
    r.init_band(0, 0, 16, 16);
    r.draw_line(4, 4, 5, 4, 15, 1);
    EXPECT_EQ(inked8(r), (Dots{{4, 4}, {5, 4}, {4, 5}, {5, 5}}));
    r.draw_line(4, 4, 5, 4, 0, 1);
    EXPECT_TRUE(inked8(r).empty());
    EXPECT_FALSE(r.has_failed());
    LogCapture log;
    r.draw_line(0, 0, 3, 0, 0x800f, 1);
    EXPECT_TRUE(r.has_failed());
    EXPECT_TRUE(log.has("this section of code is currently under review\n"));
}

TEST(CmyRaster, ColoursBecomeShadesOfTheThreeInks) {
    struct {
        PIXEL_C24 rgb;
        int levels;
        float brightness;
        int c, m, y;
    } cases[] = {
        {{255, 255, 255, 0}, 5, 1.0f, 0, 0, 0},
        {{0, 0, 0, 0}, 5, 1.0f, 4, 4, 4},
        {{255, 0, 0, 0}, 17, 1.0f, 0, 16, 16},
        {{128, 128, 128, 0}, 17, 1.0f, 8, 8, 8},
        {{255, 255, 255, 0}, 5, 2.0f, 0, 0, 0},
        // A negative brightness asks for the darkest shade, no more.
        {{255, 255, 255, 0}, 5, -0.5f, 4, 4, 4},
    };
    for (const auto &c : cases) {
        int s[3];
        cvrt_RGB_to_CMY(c.rgb, c.levels, c.brightness, s);
        EXPECT_EQ(s[0], c.c);
        EXPECT_EQ(s[1], c.m);
        EXPECT_EQ(s[2], c.y);
    }
    set_test_system_palette();
    RASTER_CMY r(2, -0.5f, 1.0f);
    r.init_band(0, 0, 8, 2);
    r.draw_line(0, 0, 2, 0, 1, 1);
    const unsigned char *d = r.get_line24(0);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 1);
    EXPECT_EQ(d[2], 1);
    RASTER_CMY red(2, 1.0f, 1.0f);
    red.init_band(0, 0, 8, 2);
    red.draw_line(0, 0, 2, 0, 1, 1);
    const unsigned char *e = red.get_line24(0);
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[1], 1);
    EXPECT_EQ(e[2], 1);
    EXPECT_EQ(e[8], 0);
    // Exclusive or inverts the inked cells.
    red.draw_line(0, 0, 1, 0, 0x8001, 1);
    EXPECT_EQ(e[1], 0);
    EXPECT_EQ(e[5], 1);
    LogCapture log;
    red.draw_line(0, 1, 1, 1, 300, 1);
    EXPECT_TRUE(red.has_failed());
    EXPECT_TRUE(log.has("this section of code is currently under review\n"));
}

TEST(CmyRaster, MediansAndMeans) {
    int v[] = {5, 1, 9, 3, 7};
    EXPECT_EQ(RASTER_CMY::find_median_component(5, v), 5);
    int w[] = {4, 2, 8, 6};
    EXPECT_EQ(RASTER_CMY::find_median_component(4, w), 4);
    int s[] = {3, 1, 2, 5, 4};
    RASTER_CMY::sort_colour_component(5, s);
    EXPECT_EQ(std::vector<int>(s, s + 5), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_DEATH(RASTER_CMY::find_median_component(0, v), "cannot find median");

    // Inking cells through the offsets of the halftone table, then the
    // mean and median of a block of band pixels.
    RASTER_CMY r(5, 1.0f, 1.0f);
    r.init_band(0, 0, 8, 4);
    r.set_red_pixel_fast(2, 1, 2);   // table (0,0) (1,1)
    r.set_blue_pixel_fast(4, 0, 4);  // the whole 2 x 2 cell
    auto plane = [&](int x, int y, int p) { return int(r.get_line24(y)[x * 4 + p]); };
    EXPECT_EQ(plane(2, 1, 0), 1);
    EXPECT_EQ(plane(3, 2, 0), 1);
    EXPECT_EQ(plane(3, 1, 0), 0);
    EXPECT_EQ(plane(2, 2, 0), 0);
    for (int y = 0; y < 2; y++)
        for (int x = 4; x < 6; x++) EXPECT_EQ(plane(x, y, 2), 1);
    EXPECT_EQ(plane(4, 0, 1), 0);
    // Block (2, 1) 2 x 2: cyan 1, 0, 0, 1 -> mean (2 * 2 / 4 + 1) / 2 = 1.
    PIXEL_C24 mean = r.find_medium(2, 1, 2, 2);
    EXPECT_EQ(mean.red, 1);
    EXPECT_EQ(mean.blue, 0);
    PIXEL_C24 median = r.find_median(4, 0, 2, 2);
    EXPECT_EQ(median.blue, 1);
    EXPECT_EQ(median.red, 0);
    EXPECT_DEATH(r.find_median(0, 0, 6, 3), "too many colours 18");
    EXPECT_EQ(r.map_pixel(5), 3);  // (2 * 5 / 2 + 1) / 2
    EXPECT_EQ(r.scale(6), 3);
}

SCRN_BLK *numbered_block(int w, int h) {
    SCRN_BLK *b = mak_scrn_blk(w, h);
    for (int i = 0; i < w * h; i++) blk_pixels(b)[i] = (unsigned char)(40 + i);
    return b;
}

TEST(Images, UprightAndTurnedPicturesLandWhereTheRulesSay) {
    SCRN_BLK *img = numbered_block(3, 2);
    for (int rotation : {0, 1}) {
        RASTER_C8 r;
        r.init_band(0, 0, 20, 20);
        PREPARED_IMAGE *p = r.prepare_image(img, nullptr, 3, 2);
        ASSERT_TRUE(p);
        r.draw_image(5, 10, p, nullptr, rotation);
        for (int row = 0; row < 2; row++)
            for (int col = 0; col < 3; col++) {
                int x = rotation ? 5 + row : 5 + col, y = rotation ? 10 - col : 10 + row;
                EXPECT_EQ(r.get_line8(y)[x], 40 + row * 3 + col) << rotation << " " << col << "," << row;
            }
        EXPECT_EQ(inked8(r).size(), 6u);
        if (rotation) {
            // Rows 10 - (3 - 1) to 10.
            for (auto &d : inked8(r)) EXPECT_TRUE(d.second >= 8 && d.second <= 10);
        }
        free_prepared_image(p);
    }
    free(img);
}

TEST(Images, TwoLevelHalftonesInkOneDotPerPixel) {
    set_test_system_palette();
    SCREEN_PALETTE pal;
    pal.generate_greyscale();
    SCRN_BLK *img = mak_scrn_blk(2, 1);
    blk_pixels(img)[0] = 0;   // system black: halftone 1
    blk_pixels(img)[1] = 15;  // system white: halftone 0
    ASSERT_EQ(pal.get_halftone2_xlat()[0], 1);
    ASSERT_EQ(pal.get_halftone2_xlat()[15], 0);
    RASTER_MONO mono(2);
    mono.init_band(0, 0, 4, 4);
    PREPARED_IMAGE *pm = mono.prepare_image(img, &pal, 2, 1);
    mono.draw_image(1, 1, pm, &pal, 0);
    EXPECT_EQ(mono.get_line8(1)[1], 15);
    EXPECT_EQ(mono.get_line8(1)[2], 0);
    RASTER_GREY grey(2, 1.0f, 1.0f);
    grey.init_band(0, 0, 4, 4);
    PREPARED_IMAGE *pg = grey.prepare_image(img, &pal, 2, 1);
    grey.draw_image(1, 1, pg, &pal, 0);
    EXPECT_EQ(grey.get_line8(1)[1], 1);
    EXPECT_EQ(grey.get_line8(1)[2], 0);
    free_prepared_image(pm);
    free_prepared_image(pg);
    free(img);
}

TEST(Images, HalftonedKindsScaleByTheCellWidth) {
    set_test_system_palette();
    SCREEN_PALETTE pal;
    pal.generate_greyscale();
    SCRN_BLK *img = mak_scrn_blk(1, 1);
    blk_pixels(img)[0] = 0;
    RASTER_GREY grey(17, 1.0f, 1.0f);
    grey.init_band(0, 0, 16, 16);
    PREPARED_IMAGE *p = grey.prepare_image(img, &pal, 8, 9);
    EXPECT_EQ(p->full_xlen, 2);
    EXPECT_EQ(p->full_ylen, 2);
    grey.draw_image(0, 0, p, &pal, 0);
    // Black: every dot of the four 4 x 4 cells.
    EXPECT_EQ(inked8(grey).size(), 64u);
    free_prepared_image(p);
    RASTER_CMY cmy(5, 1.0f, 1.0f);
    cmy.init_band(0, 0, 8, 8);
    PREPARED_IMAGE *q = cmy.prepare_image(img, nullptr, 4, 4);
    cmy.draw_image(0, 0, q, nullptr, 0);
    int inked = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) inked += cmy.get_line24(y)[x * 4];
    EXPECT_EQ(inked, 16);  // system colour 0 is black: full cyan
    free_prepared_image(q);
    free(img);
}

}  // namespace
