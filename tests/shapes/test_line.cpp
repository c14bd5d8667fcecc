// The line: pixels from document values, its parameter along the line,
// its distance from a press against a double-precision reference, grabbing
// by sevenths, and its drawing on a memory screen against the bare
// primitives.
#include <cmath>
#include <random>

#include "raster/line.h"
#include "raster/thick_line.h"
#include "shape_support.h"

namespace {

// Builds lines in two ways, then checks what they answer and what they draw. doc_line passes float
// document values, which the frame's scale turns into pixels, and returns a heap object that the
// test deletes. The other tests hand integer pixels to the constructor and mostly reregister the
// line before asking for a parameter, a grab class or a distance. The drawing tests share one
// memory screen, so they clear or scramble it before drawing and then compare snapshots or count
// pixels. Expected ends and distances are worked out in the tests, apart from LINE_OBJECT.
LINE_OBJECT *doc_line(DDEV *d, float a, float b, float c, float e, int colour = 5, int thickness = 1) {
    LINE_PROPERTY p;
    style(p, colour, thickness);
    return new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, d, a, b, c, e, &p, nullptr);
}

}  // namespace

TEST_F(ShapeTest, DocumentValuesBecomePixelsByTheWholePartOfValueTimesScalePlusAHalf) {
    // The cast truncates toward zero and does not floor, which shows on negative values: -1.3 +
    // 0.5 = -0.8 gives 0, while -1.6 + 0.5 = -1.1 gives -1. With a scale, 10.25 x 4 + 0.5 = 41.5
    // gives 41.
    struct Case {
        float v;
        int scale;
        int pixel;
    } cases[] = {
        {-1.3f, 1, 0},   {-1.6f, 1, -1}, {2.5f, 1, 3},   {2.49f, 1, 2},  {10.25f, 4, 41},
        {-0.5f, 1, 0},   {3.0f, 0, 0},   // scale 0 multiplies to 0 (nothing divides by it)
        {1e20f, 1, 1 << 30},  {-1e20f, 64, -(1 << 30)},  // held within 2^30
    };
    for (const Case &c : cases) {
        DDEV d;
        d.scale = c.scale;
        // The value goes in as the first x and the last y, so one line checks the conversion on
        // both axes.
        LINE_OBJECT *l = doc_line(&d, c.v, 0, 0, c.v);
        EXPECT_EQ(l->get_x1(), c.pixel) << c.v << " at scale " << c.scale;
        EXPECT_EQ(l->get_y2(), c.pixel) << c.v << " at scale " << c.scale;
        delete l;
    }
}

TEST_F(ShapeTest, ReregisteringWithoutAFrameOrAtScaleZeroNeverDivides) {
    DDEV zero;  // scale 0
    LINE_PROPERTY p;
    style(p, 3, 1);
    // Both frames lack a usable scale, so the document values are expected to equal the pixel
    // values. A float division by zero would not trap but leave an infinity or NaN, hence the
    // isfinite check.
    for (DDEV *d : {(DDEV *)nullptr, &zero}) {
        LINE_OBJECT l(LINE_OBJECT::LINE_OBJECT_GUARD, d, 10, 20, 30, 40, -1, &p, 1, 0);
        l.reregister_object();
        EXPECT_FLOAT_EQ(l.get_sx1(), 10);
        EXPECT_FLOAT_EQ(l.get_sy2(), 40);
        EXPECT_TRUE(std::isfinite(l.get_sx2()));
    }
}

TEST_F(ShapeTest, ParameterAlongTheLineAndTheGluePointPosition) {
    LINE_PROPERTY p;
    style(p, 3, 1);
    LINE_OBJECT l(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 10, 10, 30, 10, -1, &p, 1, 0);
    l.reregister_object();
    // t is the projection of the point on p1 to p2 over the squared length: (20, 15) gives 10 x 20
    // / 400 = 0.5. For (0, 0) t is -0.5, and the expected x is 1 rather than 0 because -10 + 0.5 =
    // -9.5 truncates to -9, and 10 - 9 = 1. The position counts as valid only for t from 0 to 1.
    struct Case {
        int x, y;
        float t;
        int mx, my, valid;
    } cases[] = {{10, 10, 0, 10, 10, 1}, {30, 10, 1, 30, 10, 1}, {20, 15, 0.5f, 20, 10, 1},
                 {0, 0, -0.5f, 1, 10, 0}, {40, 3, 1.5f, 40, 10, 0}};
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(l.calc_param(c.x, c.y), c.t) << c.x << "," << c.y;
        GLUE_POINT_POSITION m = l.map_glue_points(c.x, c.y);
        EXPECT_EQ(m.x, c.mx);
        EXPECT_EQ(m.y, c.my);
        EXPECT_EQ(m.valid, c.valid);
    }
    // Both ends on one pixel make the squared length 0, which the projection would divide by. The
    // expected answer is the fixed parameter 1, and the line's own pixel as a valid position
    // wherever the point lies.
    LINE_OBJECT dot(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 7, 8, 7, 8, -1, &p, 1, 0);
    dot.reregister_object();
    EXPECT_EQ(dot.get_squared_length(), 0);
    EXPECT_FLOAT_EQ(dot.calc_param(100, -4), 1);
    GLUE_POINT_POSITION m = dot.map_glue_points(100, -4);
    EXPECT_EQ(m.x, 7);
    EXPECT_EQ(m.y, 8);
    EXPECT_EQ(m.valid, 1);
}

TEST_F(ShapeTest, GrabClassesAlongAHorizontalLineInSevenths) {
    LINE_PROPERTY p;
    style(p, 3, 1);
    LINE_OBJECT l(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 0, 0, 70, 0, -1, &p, 1, 0);
    l.reregister_object();
    // q = (70 - x) / 10 truncated toward zero: 0 the p2 end, 1, 2, 4, 5
    // break, 3 whole, 6 and 7 the p1 end, anything else nothing.
    struct Case {
        // The classes are 1 for the p1 end, 2 for the p2 end, 3 for a break, 0 for the whole line
        // and -1 for nothing. Truncation stretches the p2 end past the line: x = 79 gives -9 / 10
        // = 0, still class 2, while x = 80 gives -1 and no grab.
        int x, cls;
    } cases[] = {{-10, -1}, {-9, 1}, {0, 1}, {10, 1}, {11, 3}, {30, 3}, {31, 0}, {40, 0},
                 {41, 3},   {60, 3}, {61, 2}, {70, 2}, {79, 2}, {80, -1}};
    for (const Case &c : cases) EXPECT_EQ(l.get_line_edge(c.x, 0), c.cls) << "x = " << c.x;
    LINE_OBJECT dot(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 5, 5, 5, 5, -1, &p, 1, 0);
    dot.reregister_object();
    EXPECT_EQ(dot.get_line_edge(9, 9), 0) << "a line of one pixel moves whole";
}

TEST_F(ShapeTest, EndsAreWithinTwoPixels) {
    LINE_PROPERTY p;
    style(p, 3, 1);
    LINE_OBJECT l(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 0, 0, 50, 0, -1, &p, 1, 0);
    // The reach is a straight distance of at most 2, not a box: (1, 1) is 1.41 away and counts,
    // (2, 1) is 2.24 away and does not. (25, 0) lies on the line but near neither end, so it is
    // refused.
    struct Case {
        int x, y, in;
    } cases[] = {{0, 0, 1}, {2, 0, 1}, {0, -2, 1}, {1, 1, 1}, {2, 1, 0}, {3, 0, 0}, {25, 0, 0}, {52, 0, 1}, {51, 2, 0}};
    for (const Case &c : cases) EXPECT_EQ(l.has_point(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST_F(ShapeTest, DistanceNearAxisLinesAndOfAOnePixelLine) {
    LINE_PROPERTY p;
    style(p, 3, 1);
    LINE_OBJECT h(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 10, 10, 40, 10, -1, &p, 1, 0);
    LINE_OBJECT v(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 10, 10, 10, 40, -1, &p, 1, 0);
    LINE_OBJECT dot(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 20, 20, 20, 20, -1, &p, 1, 0);
    for (LINE_OBJECT *l : {&h, &v, &dot}) l->reregister_object();
    // The answer is the whole part of the distance, or -1 once the distance reaches the limit. For
    // h, (47, 11) is sqrt(49 + 1) = 7.07 from the end and gives 7, while (48, 11) is sqrt(65) =
    // 8.06 away and gives -1.
    struct Case {
        LINE_OBJECT *l;
        int x, y, limit, d;
    } cases[] = {
        {&h, 25, 10, 8, 0},  {&h, 25, 11, 8, 1},  {&h, 25, 3, 8, 7},  {&h, 25, 2, 8, -1},
        {&v, 9, 25, 8, 1},   {&v, 3, 25, 8, 7},
        // beyond an end: as far as the end is, on the line's axis too
        {&h, 44, 10, 8, 4},  {&h, 47, 11, 8, 7},  {&h, 48, 11, 8, -1}, {&h, 45, 14, 8, 6},
        {&h, 3, 10, 8, 7},   {&h, 2, 10, 8, -1},  {&v, 10, 47, 8, 7},  {&v, 10, 2, 8, -1},
        {&dot, 20, 20, 8, 0}, {&dot, 23, 24, 8, 5}, {&dot, 28, 20, 8, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.l->distance_to_object(c.x, c.y, c.limit), c.d) << c.x << "," << c.y;
}

// The reference: the distance from the nearest point of the segment, in
// long double.
static int reference_distance(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x, int64_t y, int limit,
                              long double *exact) {
    // The subtraction is done in 64 bits, since ends at -2^30 and 2^30 lie 2^31 apart, one more
    // than a 32-bit int holds.
    long double dx = (long double)(x2 - x1), dy = (long double)(y2 - y1);
    // Divides by the squared length, so the caller must not pass a segment of one point.
    long double t = ((long double)(x - x1) * dx + (long double)(y - y1) * dy) / (dx * dx + dy * dy);
    // Holding t within 0 to 1 moves a foot beyond an end back to that end, so the distance there
    // is measured to the end point and not to the endless line.
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    long double d = std::hypot((long double)x - (x1 + t * dx), (long double)y - (y1 + t * dy));
    *exact = d;
    return d < limit ? (int)d : -1;
}

TEST_F(ShapeTest, DistanceAgreesWithADoubleReferenceOnRandomSegmentsUpToTwoToTheThirty) {
    std::mt19937_64 rng(20261219);
    const int64_t big = int64_t(1) << 30;
    std::uniform_int_distribution<int64_t> coord(-big, big);
    // Feet beyond either end as well as on the segment.
    std::uniform_real_distribution<double> along(-0.05, 1.05), off(-12, 12);
    LINE_PROPERTY p;
    style(p, 3, 1);
    int near = 0, near_an_end = 0;
    for (int i = 0; i < 20000; i++) {
        int64_t x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
        if (i % 4 == 0) y2 = y1;  // axis lines too
        if (i % 4 == 1) x2 = x1;
        double t = along(rng), o = off(rng);
        double len = std::hypot(double(x2 - x1), double(y2 - y1));
        // A segment of one point has no direction: the offset below and the reference would both
        // divide by zero.
        if (len == 0) continue;
        // Goes the fraction t along the segment, then o pixels along its unit normal. On (0, 0) to
        // (10, 0), t = 0.5 and o = 3 give (5, 3).
        double px = x1 + t * (x2 - x1) - o * (y2 - y1) / len, py = y1 + t * (y2 - y1) + o * (x2 - x1) / len;
        if (i % 5 == 0) px += (double)coord(rng), py += (double)coord(rng);  // far off as well
        // These two lines replace whatever point was chosen above. Segments here are mostly
        // hundreds of millions of pixels long, so even a t slightly past 0 or 1 lands far from the
        // end, and points round the ends need a choice of their own.
        if (i % 7 == 3) px = (double)x1 + off(rng), py = (double)y1 + off(rng);  // round either end
        if (i % 7 == 4) px = (double)x2 + off(rng), py = (double)y2 + off(rng);
        int64_t x = std::llround(px), y = std::llround(py);
        // Rounding or the far offset can push the point out of the tested range. Skipping it also
        // keeps the casts to int below within range.
        if (x < -big || x > big || y < -big || y > big) continue;
        LINE_OBJECT l(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, (int)x1, (int)y1, (int)x2, (int)y2, -1, &p, 1, 0);
        l.reregister_object_view();
        long double exact;
        int want = reference_distance(x1, y1, x2, y2, x, y, 8, &exact);
        int got = l.distance_to_object((int)x, (int)y, 8);
        // The integer rule may differ from the real one only where the
        // real distance lies within a hair of a whole number.
        long double frac = exact - std::floor(exact);
        if (frac < 1e-6L || frac > 1 - 1e-6L) continue;
        EXPECT_EQ(got, want) << x1 << "," << y1 << " " << x2 << "," << y2 << " at " << x << "," << y;
        // These counts keep the test from passing emptily, as it would if nearly all points were
        // far off and both sides answered -1.
        if (want >= 0) near++;
        if (want >= 0 && (i % 7 == 3 || i % 7 == 4)) near_an_end++;
        // Stops at the first mismatch, so one fault does not print thousands of failures.
        if (HasFailure()) break;
    }
    EXPECT_GT(near, 1000) << "the points must exercise the near case";
    EXPECT_GT(near_an_end, 500) << "and points round the ends";
}

// ---------------------------------------------------------------- drawing

class LineDrawing : public ShapeTest {
  protected:
    // Draws with fn, returns the picture and clears the screen again.
    template <class F> std::vector<unsigned char> picture(F fn) {
        memset(screen_base, 0, size_t(W) * H);
        // Dithered drawing depends on state kept outside the line, so both pictures in a
        // comparison must start from the same one.
        reset_dither_line();
        fn();
        std::vector<unsigned char> s = snapshot();
        memset(screen_base, 0, size_t(W) * H);
        return s;
    }
};

TEST_F(LineDrawing, PlainAndDitheredDrawingAreThePrimitivesAtTheShiftedEnds) {
    DDEV d;
    d.scale = 2;
    d.x_origin = 30;
    d.y_origin = -12;
    struct Case {
        float x1, y1, x2, y2;
        int thickness;
    } cases[] = {{20.2f, 10.0f, 90.7f, 40.4f, 1}, {60, 5, 20, 70, 3}, {30, 30, 30, 30, 1}, {100, 20, 40, 20, 0}};
    for (const Case &c : cases) {
        LINE_OBJECT *l = doc_line(&d, c.x1, c.y1, c.x2, c.y2, 9, c.thickness);
        // The test's own pixels: whole part of value x scale + 0.5, less the origin.
        int ax = int(c.x1 * 2 + 0.5f) - 30, ay = int(c.y1 * 2 + 0.5f) + 12;
        // The whole part is taken before the origin comes off. In the first case x2 is 90.7 x 2 +
        // 0.5 = 181.9, so 181 - 30 = 151, and y2 is 40.4 x 2 + 0.5 = 81.3, so 81 + 12 = 93.
        int bx = int(c.x2 * 2 + 0.5f) - 30, by = int(c.y2 * 2 + 0.5f) + 12;
        EXPECT_EQ(picture([&] { l->draw_object(9); }), picture([&] { draw_line(ax, ay, bx, by, 9, c.thickness); }));
        // No thickness goes to the dithered primitive, so the lines of thickness 0 and 3 must
        // dither just like those of thickness 1.
        EXPECT_EQ(picture([&] { l->draw_dither_object(9); }),
                  picture([&] { draw_dither_line(ax, ay, bx, by, 9, 31, 7); }));
        delete l;
    }
}

TEST_F(LineDrawing, DitheredLineDrawsFiveAndLeavesTwoFromP1) {
    LINE_OBJECT *l = doc_line(&ddev, 10, 20, 40, 20, 6, 1);
    memset(screen_base, 0, size_t(W) * H);
    reset_dither_line();
    l->draw_dither_object(6);
    // Pixels 10 to 14 are drawn, 15 and 16 left, and 17 starts the next run. Comparing the two
    // truth values checks the gaps as well as the dashes.
    for (int x = 10; x <= 40; x++) EXPECT_EQ(pix(x, 20) == 6, (x - 10) % 7 < 5) << "x = " << x;
    delete l;
}

TEST_F(LineDrawing, ThicknessNDrawsABandNWide) {
    LINE_OBJECT *l = doc_line(&ddev, 20, 50, 120, 50, 4, 5);
    memset(screen_base, 0, size_t(W) * H);
    l->draw_object(4);
    int rows = 0;
    // Counts the band in one column far from both ends. Only its width is checked, not which rows
    // it covers.
    for (int y = 40; y < 60; y++) rows += pix(70, y) == 4;
    EXPECT_EQ(rows, 5);
    delete l;
}

TEST_F(LineDrawing, XorTwiceRestoresAndEraseLeavesTheBackgroundWhereItDrew) {
    LINE_OBJECT *l = doc_line(&ddev, 15, 25, 200, 150, 12, 2);
    scramble_screen();
    std::vector<unsigned char> before = snapshot();
    l->draw_object(12 | 0x8000);
    EXPECT_NE(snapshot(), before);
    l->draw_object(12 | 0x8000);
    EXPECT_EQ(snapshot(), before) << "exclusive or twice";
    // The dither state is not reset between the two draws, so they cancel only if each puts its
    // pattern on the same pixels.
    l->draw_dither_object(12 | 0x8000);
    l->draw_dither_object(12 | 0x8000);
    EXPECT_EQ(snapshot(), before) << "patterned exclusive or twice";

    memset(screen_base, 0, size_t(W) * H);
    l->draw_object(12);
    std::set<std::pair<int, int>> drawn = pixels_not(0);
    // Without a drawn pixel the erase check below would pass without testing anything.
    ASSERT_FALSE(drawn.empty());
    memset(screen_base, 3, size_t(W) * H);
    l->draw_object(12);
    l->erase_object(3);
    EXPECT_TRUE(pixels_not(3).empty()) << "erasing draws the background wherever the line drew";
    delete l;
}

TEST_F(LineDrawing, LineEndsShowInPlainDrawingOnlyAboveThicknessZero) {
    LINE_OBJECT *thin = doc_line(&ddev, 40, 90, 160, 90, 7, 0);
    LINE_OBJECT *thick = doc_line(&ddev, 40, 90, 160, 90, 7, 1);
    for (LINE_OBJECT *l : {thin, thick}) {
        l->get_property()->get_line_end_property()->set_line_end(2);  // an arrow head at p2
        l->get_property()->get_line_end_property()->set_line_start(4);  // a ball at p1
    }
    // Leaves out row 90, the line's own, so that only pixels belonging to an end's shape are
    // counted.
    auto count_near = [&](int cx) {
        int n = 0;
        for (int y = 80; y <= 100; y++)
            for (int x = cx - 10; x <= cx + 10; x++) n += pix(x, y) == 7 && y != 90;
        return n;
    };
    memset(screen_base, 0, size_t(W) * H);
    thin->draw_object(7);
    EXPECT_TRUE(pixels_not(0).empty()) << "thickness 0: neither the line nor its ends";
    thin->draw_dither_object(7);
    EXPECT_GT(count_near(160), 0) << "the dithered drawing shows the ends whatever the thickness";
    EXPECT_GT(count_near(40), 0);
    // The dithered ends of the thin line are still on the screen at the same places and would be
    // counted for the thick one.
    memset(screen_base, 0, size_t(W) * H);
    thick->draw_object(7);
    EXPECT_GT(count_near(160), 0);
    EXPECT_GT(count_near(40), 0);
    delete thin;
    delete thick;
}

TEST_F(ShapeTest, CastsCompareTheKindTagAndGuardsAreExact) {
    RECTANGLE_PROPERTY rp;
    RECTANGLE_OBJECT r(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &ddev, 1, 1, 5, 5, -1, &rp, 1, 0);
    EXPECT_EQ(get_rectangle_object(static_cast<GRAPHIC_OBJECT_CORE *>(&r)), &r);
    // EXPECT_EXIT runs the statement in a child process, so the exit with status 1 does not end
    // the test program.
    EXPECT_EXIT(get_line_object(static_cast<GRAPHIC_OBJECT_CORE *>(&r)), ::testing::ExitedWithCode(1),
                "invalid LINE_OBJECT");
    EXPECT_EXIT(get_polygon_object(static_cast<void *>(&r)), ::testing::ExitedWithCode(1), "invalid POLYGON_OBJECT");
    LINE_PROPERTY lp;
    EXPECT_EXIT(LINE_OBJECT("Line Object Validation", &ddev, 0, 0, 1, 1, -1, &lp, 1, 0), ::testing::ExitedWithCode(1),
                "invalid call to line object contructor");
    // An all-zero block is no graphic object at all, so the base check must refuse it before the
    // line's kind is looked at, as the message shows.
    int junk[64] = {};
    EXPECT_EXIT(get_line_object(static_cast<void *>(junk)), ::testing::ExitedWithCode(1),
                "invalid GRAPHIC_OBJECT_CORE");
}
