// The rectangle: grab classes, the outline band, the shared-side test,
// sizes and parameters, and its drawing against the bare primitives.
#include <array>
#include <climits>
#include <memory>

#include "raster/box.h"
#include "raster/line.h"
#include "shape_support.h"
#include "shapes/rectangle_edit.h"

namespace {
RECTANGLE_OBJECT *rect(DDEV *d, int x1, int y1, int x2, int y2, int colour = 5, int thickness = 1, int filled = 0) {
    RECTANGLE_PROPERTY p;
    style(p, colour, thickness, filled);
    RECTANGLE_OBJECT *r = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, d, x1, y1, x2, y2, -1, &p, 1, 0);
    r->reregister_object();
    return r;
}
}  // namespace

TEST_F(ShapeTest, RectangleCornersAreOrderedWhateverTheirOrder) {
    for (auto c : {std::array<int, 4>{80, 50, 10, 10}, {80, 10, 10, 50}, {10, 50, 80, 10}}) {
        RECTANGLE_OBJECT *r = rect(&ddev, c[0], c[1], c[2], c[3]);
        EXPECT_EQ(r->get_x1(), 10);
        EXPECT_EQ(r->get_y1(), 10);
        EXPECT_EQ(r->get_x2(), 80);
        EXPECT_EQ(r->get_y2(), 50);
        EXPECT_FLOAT_EQ(r->get_sx1(), 10);
        EXPECT_FLOAT_EQ(r->get_sy2(), 50);
        delete r;
    }
    RECTANGLE_PROPERTY p;
    RECTANGLE_OBJECT d(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &ddev, 9.5f, 30.f, 2.f, -4.f, &p, nullptr);
    EXPECT_FLOAT_EQ(d.get_sx1(), 2);
    EXPECT_FLOAT_EQ(d.get_sy1(), -4);
    EXPECT_FLOAT_EQ(d.get_sx2(), 9.5f);
}

TEST_F(ShapeTest, RectangleGrabClasses) {
    RECTANGLE_OBJECT *r = rect(&ddev, 10, 10, 80, 50);
    struct Case {
        int x, y, cls;
    } cases[] = {
        {10, 10, 1}, {15, 12, 1}, {80, 10, 2}, {80, 50, 3}, {10, 50, 4},  // corners
        {45, 12, 5}, {80, 30, 6}, {20, 48, 7}, {12, 30, 8},               // sides
        {75, 5, 0},  {85, 30, 0},                                           // outside: move
        {45, 30, -1},                                                       // inside, far from the sides
    };
    for (const Case &c : cases) EXPECT_EQ(r->get_rectangle_edge(c.x, c.y), c.cls) << c.x << "," << c.y;
    delete r;
}

// Picks go by the sides of the last registration: corners moved but not
// registered again still pick where the sides were, and a copy picks as
// its source did.
TEST_F(ShapeTest, RectanglePicksFollowTheLastRegisteredSides) {
    RECTANGLE_OBJECT *r = rect(&ddev, 10, 10, 80, 50);
    r->set_x2(120);
    r->set_y2(90);
    std::unique_ptr<RECTANGLE_OBJECT> copy(get_rectangle_object(r->clone_object()));
    struct Case {
        int x, y, before, after;  // distances within 8 (-1: none), before and after registering
    } cases[] = {
        {45, 10, 0, 0},   {45, 13, 3, 3},  {80, 30, 0, -1}, {83, 30, 3, -1},
        {120, 70, -1, 0}, {60, 90, -1, 0}, {60, 87, -1, 3}, {100, 50, -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(r->distance_to_object(c.x, c.y, 8), c.before) << c.x << "," << c.y;
        EXPECT_EQ(copy->distance_to_object(c.x, c.y, 8), c.before) << "copy " << c.x << "," << c.y;
    }
    EXPECT_EQ(r->get_rectangle_edge(80, 30), 6) << "the right side as registered";
    r->reregister_object_view();
    for (const Case &c : cases) EXPECT_EQ(r->distance_to_object(c.x, c.y, 8), c.after) << c.x << "," << c.y;
    EXPECT_EQ(r->get_rectangle_edge(120, 30), 6);
    EXPECT_EQ(r->get_rectangle_edge(120, 90), 3);
    EXPECT_EQ(copy->distance_to_object(120, 70, 8), -1) << "the copy keeps its own sides";
    delete r;
}

TEST_F(ShapeTest, RectangleOutlineBandSizesAndParameters) {
    RECTANGLE_OBJECT *r = rect(&ddev, 10, 10, 80, 50);
    struct Case {
        int x, y, in;
    } cases[] = {{8, 30, 1}, {11, 30, 1}, {12, 30, 0}, {45, 10, 1}, {45, 52, 1}, {45, 53, 0}, {7, 30, 0}, {79, 49, 1}, {78, 48, 0}};
    for (const Case &c : cases) EXPECT_EQ(r->has_point(c.x, c.y), c.in) << c.x << "," << c.y;
    EXPECT_EQ(r->get_width(), 71);
    EXPECT_EQ(r->get_height(), 41);
    EXPECT_FLOAT_EQ(r->calc_param1(80), 1) << "the right edge";
    EXPECT_FLOAT_EQ(r->calc_param1(45), 0.5f);
    EXPECT_FLOAT_EQ(r->calc_param2(0, 50), 1) << "the bottom edge";
    EXPECT_FLOAT_EQ(r->calc_param2(0, 10), 0);
    RECTANGLE_OBJECT *thin = rect(&ddev, 10, 5, 10, 9);
    EXPECT_EQ(thin->get_width(), 1);
    delete thin;
    RECTANGLE_OBJECT *dot = rect(&ddev, 30, 30, 30, 30);
    EXPECT_EQ(dot->distance_to_object(31, 30, 8), -1) << "sides of no length are never near";
    delete dot;
    EXPECT_EQ(r->distance_to_object(45, 13, 8), 3);
    EXPECT_EQ(r->distance_to_object(85, 30, 8), 5) << "5 pixels outside the right side";
    EXPECT_EQ(r->distance_to_object(45, 30, 8), -1);
    delete r;
}

TEST_F(ShapeTest, RectanglesShareASideOnlyOnExactlyEqualEdgesThatOverlap) {
    RECTANGLE_OBJECT *a = rect(&ddev, 0, 0, 50, 20);
    struct Case {
        int x1, y1, x2, y2, shares;
    } cases[] = {
        {10, 20, 40, 60, 1},  // stacked below
        {10, 21, 40, 60, 0},  // one pixel apart
        {60, 20, 90, 40, 0},  // on the line of the edge but beside it
        {50, 5, 70, 15, 1},   // to the right, sharing x = 50
        {51, 5, 70, 15, 0},
        {10, 5, 20, 15, 0},   // inside
        {-30, -40, 80, 0, 1}, // above, wider than a
    };
    for (const Case &c : cases) {
        RECTANGLE_OBJECT *b = rect(&ddev, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(a->test_rectangle(b), c.shares) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(b->test_rectangle(a), c.shares);
        delete b;
    }
    delete a;
}

class RectangleDrawing : public ShapeTest {};

TEST_F(RectangleDrawing, ThicknessNDrawsNBoxesInward) {
    DDEV d;
    d.scale = 1;
    d.x_origin = 5;
    d.y_origin = 7;
    for (int n : {0, 1, 3}) {
        RECTANGLE_OBJECT *r = rect(&d, 30, 40, 130, 100, 8, n);
        memset(screen_base, 0, size_t(W) * H);
        r->draw_object(8);
        std::vector<unsigned char> got = snapshot();
        memset(screen_base, 0, size_t(W) * H);
        for (int k = 0; k < n; k++) draw_box(25 + k, 33 + k, 125 - k, 93 - k, 8);
        EXPECT_EQ(got, snapshot()) << "thickness " << n;
        delete r;
    }
}

// A one-pixel border against a clip region, the rectangle placed all
// round it: exactly the box primitive's pixels, whichever sides show.
TEST_F(RectangleDrawing, AThinBorderDrawsWhatTheBoxDrawsWhereverTheRegionCutsIt) {
    const std::array<int, 4> region = {50, 40, 120, 100};
    struct CASE {
        const char *what;
        int x1, y1, x2, y2;
    } cases[] = {
        {"inside", 60, 50, 110, 90},          {"on the region's edges", 50, 40, 120, 100},
        {"around the region", 30, 20, 150, 130}, {"left side in, rest out", 100, 20, 150, 130},
        {"right side in", 10, 20, 60, 130},    {"top side in", 30, 90, 150, 130},
        {"bottom side in", 30, 10, 150, 45},   {"left of the region", 10, 50, 49, 90},
        {"below the region", 60, 101, 110, 140}, {"one pixel", 70, 70, 70, 70},
        {"one column across", 80, 10, 80, 130},
    };
    for (const CASE &c : cases) {
        RECTANGLE_OBJECT *r = rect(&ddev, c.x1, c.y1, c.x2, c.y2, 8, 1);
        for (int colour : {8, 0x8000 | 0x0F}) {
            scramble_screen();
            std::vector<unsigned char> before = snapshot();
            push_clip_region(region[0], region[1], region[2], region[3]);
            r->draw_object(colour);
            std::vector<unsigned char> got = snapshot();
            memcpy(screen_base, before.data(), before.size());
            draw_box(c.x1, c.y1, c.x2, c.y2, colour);
            pop_clip_region();
            EXPECT_EQ(got, snapshot()) << c.what << ", colour " << colour;
        }
        delete r;
    }
}

TEST_F(RectangleDrawing, ThickBordersStopWhereTheBoxesMeet) {
    RECTANGLE_OBJECT *r = rect(&ddev, 40, 40, 45, 90, 9, 12);
    memset(screen_base, 0, size_t(W) * H);
    r->draw_object(9);
    for (auto p : pixels_not(0)) {
        EXPECT_GE(p.first, 40);
        EXPECT_LE(p.first, 45);
        EXPECT_GE(p.second, 40);
        EXPECT_LE(p.second, 90);
    }
    // Erasing removes everything drawn: no trail.
    r->erase_object(0);
    EXPECT_TRUE(pixels_not(0).empty());
    delete r;
}

// A border as thick as the int range around a rectangle far larger than
// the screen: the rings whose sides pass the screen fill it, and no more
// rings than can show are drawn (it would take billions of boxes).  A
// border that ends within the screen leaves the inside clear.
TEST_F(RectangleDrawing, ThickBordersOfHugeRectanglesDrawWhatShows) {
    const int big = 1000000000;
    RECTANGLE_OBJECT *r = rect(&ddev, -big, -big, big, big, 6, INT_MAX);
    memset(screen_base, 0, size_t(W) * H);
    r->draw_object(6);
    EXPECT_TRUE(pixels_not(6).empty());
    r->erase_object(0);
    EXPECT_TRUE(pixels_not(0).empty());
    delete r;
    // Left side 100 pixels off the screen, 150 thick: columns 0 to 49 are
    // border, the other sides lie far off.
    RECTANGLE_OBJECT *s = rect(&ddev, -100, -big, big, big, 6, 150);
    memset(screen_base, 0, size_t(W) * H);
    s->draw_object(6);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) ASSERT_EQ(pix(x, y), x < 50 ? 6 : 0) << x << "," << y;
    delete s;
}

TEST_F(RectangleDrawing, FillDitherAndXor) {
    RECTANGLE_OBJECT *r = rect(&ddev, 20, 30, 90, 70, 4, 2, 1);
    memset(screen_base, 0, size_t(W) * H);
    r->draw_fill_object(4);
    std::vector<unsigned char> got = snapshot();
    memset(screen_base, 0, size_t(W) * H);
    draw_solid_box(20, 30, 90, 70, 4);
    EXPECT_EQ(got, snapshot());

    memset(screen_base, 0, size_t(W) * H);
    reset_dither_line();
    r->draw_dither_object(4);
    got = snapshot();
    memset(screen_base, 0, size_t(W) * H);
    reset_dither_line();
    draw_dither_line(20, 30, 90, 30, 4, 31, 7);
    draw_dither_line(90, 30, 90, 70, 4, 31, 7);
    draw_dither_line(90, 70, 20, 70, 4, 31, 7);
    draw_dither_line(20, 70, 20, 30, 4, 31, 7);
    EXPECT_EQ(got, snapshot());

    scramble_screen();
    std::vector<unsigned char> before = snapshot();
    r->draw_object(4 | 0x8000);
    r->draw_object(4 | 0x8000);
    EXPECT_EQ(snapshot(), before);
    r->draw_dither_object(4 | 0x8000);
    r->draw_dither_object(4 | 0x8000);
    EXPECT_EQ(snapshot(), before);
    delete r;
}
