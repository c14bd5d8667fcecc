// The curve object: its segment cache and parameter, hit distances, the
// box that holds the whole curve, drawing against the bare path with the
// outline kept or rebuilt, the packed path, line ends, selection, extreme
// sizes and its records by version.
#include <chrono>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>

#include "objects/line_end.h"
#include "printing/prt_param.h"
#include "printing/rasteriser.h"
#include "raster/curve.h"
#include "raster/geometry.h"
#include "shape_support.h"
#include "shapes/curve.h"
#include "shapes/group.h"
#include "shapes/line.h"

namespace {
// The object returned belongs to the caller, and the tests delete it themselves. The coordinates
// go in as P0 to P3, where P1 and P2 are control points and the curve ends at P0 and P3.
CURVE_OBJECT *curve(DDEV *d, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                    int colour = 5, int thickness = 1) {
    CURVE_PROPERTY p;
    style(p, colour, thickness);
    return new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, d, x0, y0, x1, y1, x2, y2, x3, y3, &p, nullptr);
}
// Runs fn on a screen cleared to 0 and returns what it left there. The screen is cleared again
// afterwards, so the order in which two pictures are taken does not matter, but whatever stood on
// the screen before the call is lost.
template <class F> std::vector<unsigned char> picture(F fn) {
    memset(screen_base, 0, size_t(get_screen_xlen()) * get_screen_ylen());
    fn();
    std::vector<unsigned char> s = snapshot();
    memset(screen_base, 0, size_t(get_screen_xlen()) * get_screen_ylen());
    return s;
}
// The curve's point at t from its formula, written out here.
void formula(const double p[8], double t, double *x, double *y) {
    // The four weights sum to 1 at every t, so moving all the points moves the curve by the same
    // amount. At t = 0.5 they are 0, 0.5, 0.5 and 0: the curve passes midway between P1 and P2
    // whatever the ends are. w3 is negative below t = 0.5 and w0 above it, so the curve can leave
    // the hull of its points.
    double u = 1 - t, w0 = u * u * (1 - 2 * t), w1 = 4 * t * u * u, w2 = 4 * t * t * u, w3 = t * t * (2 * t - 1);
    *x = w0 * p[0] + w1 * p[2] + w2 * p[4] + w3 * p[6];
    *y = w0 * p[1] + w1 * p[3] + w2 * p[5] + w3 * p[7];
}
}  // namespace

// Here x(t) = 40 t - 30 t^2 + 20 t^3, which is 15 at t = 0.5, so the expected parameter and the
// distances can be worked out by hand. Twelve samples at t = i/11 give the eleven pieces.
TEST_F(ShapeTest, AStraightCurveHasElevenPiecesAndFindsItsParameter) {
    CURVE_OBJECT *c = curve(&ddev, 0, 0, 10, 0, 20, 0, 30, 0);
    const CURVE_SEG &s = c->get_curve_seg();
    EXPECT_EQ(s.len, 11);
    for (int i = 0; i < s.len; i++) {
        EXPECT_EQ(s.seg[i].ys, 0);
        EXPECT_EQ(s.seg[i].ye, 0);
        if (i) {
            EXPECT_EQ(s.seg[i].xs, s.seg[i - 1].xe) << "pieces join";
        }
    }
    EXPECT_EQ(s.seg[0].xs, 0);
    EXPECT_EQ(s.seg[10].xe, 30);
    EXPECT_NEAR(c->calc_param(15, 0), 0.5, 1e-6);
    EXPECT_NEAR(c->calc_param(15, 3), 0.5, 1e-6) << "beside a piece along the axis: its foot";
    // The limit of 8 is exclusive: 7 away is reported as 7, while 8 away gives -1, meaning no hit.
    // Past an end the distance is taken to that end, so (-5, 0) is 5 from (0, 0).
    struct {
        int x, y, d;
    } cases[] = {{15, 0, 0}, {-5, 0, 5}, {15, 3, 3}, {15, -7, 7}, {15, 8, -1}, {35, 0, 5}, {30, 7, 7}, {30, 8, -1}};
    for (auto k : cases) EXPECT_EQ(c->distance_to_object(k.x, k.y, 8), k.d) << k.x << "," << k.y;
    EXPECT_EQ(c->get_bx1(), 0);
    EXPECT_EQ(c->get_bx2(), 30);
    EXPECT_EQ(c->get_by1(), 0);
    EXPECT_EQ(c->get_by2(), 0);
    GLUE_POINT_POSITION g = c->map_glue_points(15, 0);
    EXPECT_TRUE(g.valid);
    EXPECT_EQ(g.x, 15);
    g = c->map_glue_points(15, 3);
    EXPECT_TRUE(g.valid);
    EXPECT_EQ(g.x, 15);
    EXPECT_EQ(g.y, 0) << "onto the curve";
    EXPECT_FALSE(c->map_glue_points(15, 8).valid) << "as far as the pick distance";
    // The first rectangle straddles the line y = 0, and the second starts one pixel below it. A
    // rectangle that only comes close must not count as cut.
    EXPECT_TRUE(c->cuts_rectangle(14, -2, 16, 2));
    EXPECT_FALSE(c->cuts_rectangle(14, 1, 16, 4));
    delete c;
}

TEST_F(ShapeTest, TheParameterOfPointsOnABentCurve) {
    const double p[8] = {10, 100, 40, 10, 140, 10, 180, 120};
    CURVE_OBJECT *c = curve(&ddev, 10, 100, 40, 10, 140, 10, 180, 120);
    // The point asked for is rounded to whole pixels, so it lies slightly off the curve and its
    // parameter can only come back near t, which is why 0.02 is allowed.
    for (double t : {0.1, 0.27, 0.5, 0.73, 0.9}) {
        double x, y;
        formula(p, t, &x, &y);
        float got = c->calc_param((int)std::lround(x), (int)std::lround(y));
        // -1 is the answer for a point with no parameter within reach, so it has to be ruled out
        // before the value is compared with t.
        ASSERT_NE(got, -1) << t;
        EXPECT_NEAR(got, t, 0.02) << "at " << x << "," << y;
    }
    delete c;
}

// The parameter of the point of the curve nearest to (x, y), from the
// formula sampled finely.
double nearest_t(const double p[8], double x, double y) {
    double best = 1e300, bt = 0;
    // Tries t from 0 to 1 in steps of 0.00001, both ends included, so the result is never outside
    // that range. The comparison is strict, so of two equally near points the one with the smaller
    // t wins.
    for (int k = 0; k <= 100000; k++) {
        double t = k / 100000.0, cx, cy;
        formula(p, t, &cx, &cy);
        double d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
        if (d < best) best = d, bt = t;
    }
    return bt;
}

TEST_F(ShapeTest, GluePointsGoOnTheApexTheLevelPiecesAndBothEndsWithinThePickDistance) {
    // A symmetric arch through (200, 200) at t = 0.5; its samples at t = 5/11
    // and 6/11 round to (195, 201) and (205, 201), so the chord across the
    // top lies one pixel below the apex.  Its first sample after the start
    // rounds to (132, 267).
    const double arch[8] = {100, 300, 200, 200, 200, 200, 300, 300};
    const double level_x[8] = {100, 100, 110, 100, 120, 100, 130, 100};
    const double level_y[8] = {50, 20, 50, 40, 50, 60, 50, 80};
    // The limit is measured from the chord between samples, not from the curve itself. Over the
    // apex the chord lies at y = 201, so y = 194 is 7 away and accepted, while y = 193 is 8 away
    // and refused, though it is only 7 from the apex at y = 200.
    struct Case {
        const char *what;
        const double *p;
        int x, y;
        double t;  // -1: no glue point; otherwise the parameter, or -2 for the nearest point's
    } cases[] = {
        {"the apex", arch, 200, 200, 0.5},
        {"7 above the chord over the apex", arch, 200, 194, 0.5},
        {"8 above the chord: beyond the limit", arch, 200, 193, -1},
        {"beside the chord over the apex", arch, 197, 199, -2},
        {"the start", arch, 100, 300, 0},
        {"the end", arch, 300, 300, 1},
        {"6 before the start", arch, 94, 300, 0},
        {"8 before the start: beyond the limit", arch, 92, 300, -1},
        {"7 past the end", arch, 307, 300, 1},
        {"beside a level curve along x", level_x, 115, 101, 0.5},
        {"7 beside it", level_x, 121, 93, -2},
        {"8 beside it: beyond the limit", level_x, 115, 108, -1},
        {"beside a level curve along y", level_y, 53, 35, -2},
        {"on it, near its end", level_y, 50, 77, -2},
    };
    for (const Case &k : cases) {
        const double *p = k.p;
        CURVE_OBJECT *c = curve(&ddev, (float)p[0], (float)p[1], (float)p[2], (float)p[3], (float)p[4], (float)p[5],
                                (float)p[6], (float)p[7]);
        float got = c->calc_param(k.x, k.y);
        GLUE_POINT_POSITION g = c->map_glue_points(k.x, k.y);
        // calc_param and map_glue_points have to agree: where one finds no parameter the other
        // must offer no glue point, and the reverse.
        if (k.t == -1) {
            EXPECT_EQ(got, -1) << k.what;
            EXPECT_FALSE(g.valid) << k.what;
        } else {
            // A parameter written in the table is exact by symmetry or because it is an end, and
            // is held to 0.00001. One searched for with nearest_t is held to 0.01 only.
            double want = k.t == -2 ? nearest_t(p, k.x, k.y) : k.t;
            EXPECT_NEAR(got, want, k.t == -2 ? 0.01 : 1e-5) << k.what;
            EXPECT_TRUE(g.valid) << k.what;
            double wx, wy;
            formula(p, want, &wx, &wy);
            EXPECT_LE(std::hypot(g.x - wx, g.y - wy), 1.0) << k.what << ": the glue point lies on the curve";
        }
        delete c;
    }
}

TEST_F(ShapeTest, ACurvesExtentIsItsEndsWhenItTurnsNowhereAndSkipsACoordinateThatIsNoNumber) {
    // x runs 0, 10, 20, 30: its derivative 40 - 60 t + 60 t^2 has no root,
    // so the box is the ends'.  A NaN among the x coordinates gives what
    // std::fmin and std::fmax give: the other end, and no turning point.
    const double nan = std::nan("");
    struct {
        const char *what;
        double x0, x1, x2, x3;
        double lo, hi;
    } cases[] = {
        {"no turning point", 0, 10, 20, 30, 0, 30},
        {"the ends the other way round", 30, 20, 10, 0, 0, 30},
        {"the first end no number", nan, 10, 20, 30, 30, 30},
        {"the last end no number", 0, 10, 20, nan, 0, 0},
        {"a control point no number", 0, nan, 20, 30, 0, 30},
    };
    // The y coordinates are all 0, which checks in passing that an axis with no extent gives a box
    // from 0 to 0. With the first x no number, fmin and fmax both return the remaining end, so
    // that box runs from 30 to 30.
    for (const auto &k : cases) {
        CURVE_BOX b = curve_extent(k.x0, 0, k.x1, 0, k.x2, 0, k.x3, 0);
        EXPECT_EQ(b.x1, k.lo) << k.what;
        EXPECT_EQ(b.x2, k.hi) << k.what;
        EXPECT_EQ(b.y1, 0) << k.what;
        EXPECT_EQ(b.y2, 0) << k.what;
    }
}

TEST_F(ShapeTest, TheCurvesBoxHoldsEveryPixelItDraws) {
    // Negative weights carry this one to x = -3.7 at t = 1/3.
    CURVE_OBJECT *c = curve(&ddev, 0, 0, 0, 0, 0, 0, 100, 0);
    // All the weight but that of P3 falls on 0, so x = 100 t^2 (2 t - 1), lowest at t = 1/3 with
    // -100/27, or about -3.7. The box has to reach out to -4 and may have one pixel of margin, but
    // no more.
    EXPECT_LE(c->get_bx1(), -4);
    EXPECT_GE(c->get_bx1(), -5);
    delete c;
    // The fixed seed repeats the same series of curves on each run, so the curve number in a
    // failure message can be looked up again.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> u(20, 230), v(20, 170);
    DDEV d;
    d.scale = 1;
    for (int n = 0; n < 200; n++) {
        float q[8];
        for (int k = 0; k < 8; k++) q[k] = (float)(k % 2 ? v(rng) : u(rng));
        // Control points far out push the curve past its ends.
        q[2] = 2 * q[2] - 128, q[5] = 2 * q[5] - 96;
        // q[2] is the x of P1 and q[5] the y of P2. The stretching above spreads them over -88 to
        // 332 and -56 to 244, well beyond the ranges the ends are drawn from.
        CURVE_OBJECT *o = curve(&d, q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
        // Puts the top left corner of the box at screen position (10, 10). The box does not depend
        // on the origin, so the origin can be set after the object is built, and a pixel drawn
        // just outside the box still falls on the screen where the check can see it.
        d.x_origin = o->get_bx1() - 10;
        d.y_origin = o->get_by1() - 10;
        // A larger curve would be cut off by the screen and its missing pixels would go unchecked.
        // Those that pass end at W - 20 and H - 20 at the latest, which leaves room to see a pixel
        // drawn too far right or down.
        if (o->get_bx2() - o->get_bx1() > W - 30 || o->get_by2() - o->get_by1() > H - 30) {
            delete o;
            continue;
        }
        memset(screen_base, 0, size_t(W) * H);
        o->x_draw_object(9);
        for (auto px : pixels_not(0)) {
            // Adding the origin turns a screen position back into the coordinates in which the box
            // is given.
            int x = px.first + d.x_origin, y = px.second + d.y_origin;
            ASSERT_TRUE(x >= o->get_bx1() && x <= o->get_bx2() && y >= o->get_by1() && y <= o->get_by2())
                << "pixel " << x << "," << y << " outside the box of curve " << n;
        }
        delete o;
    }
}

TEST_F(ShapeTest, CurveDrawsThePathAndKeepsItWhileMoved) {
    DDEV d;
    d.scale = 1;
    d.x_origin = 20;
    d.y_origin = -10;
    CURVE_OBJECT *c = curve(&d, 40, 100, 60, 20, 160, 20, 200, 120);
    // Draws the same path without an object, as the reference. The offsets -20 and 10 are the
    // window's origin negated, and ox and oy are how far the object has been moved by then. The
    // path is a plain allocation and is released with free.
    auto bare = [](float ox, float oy, int dither) {
        return picture([&] {
            CURVE *p = (dither ? describe_dither_curve : describe_curve)(40 + ox, 100 + oy, 60 + ox, 20 + oy, 160 + ox,
                                                                        20 + oy, 200 + ox, 120 + oy, -20, 10, 1);
            xdraw_curve(p, 9, 1);
            free(p);
        });
    };
    EXPECT_EQ(picture([&] { c->x_draw_object(9); }), bare(0, 0, 0));
    // Kind 1 is the solid path and kind 2 the patterned one. Only one is kept at a time, so
    // drawing in the other style replaces it.
    EXPECT_EQ(c->get_outline_kind(), 1);
    const CURVE_PATH *first = c->get_outline_cache();
    // A move takes two steps: the placement is changed, then scale_object brings the screen
    // coordinates up to date. All four points shift by (7, -3) together, which is what allows the
    // kept path to be relocated.
    c->set_group_relative_placement(c->get_group_relative_placement_x() + 7, c->get_group_relative_placement_y() - 3);
    c->scale_object();
    EXPECT_EQ(picture([&] { c->x_draw_object(9); }), bare(7, -3, 0));
    EXPECT_EQ(c->get_outline_cache(), first) << "moved whole: relocated, not sampled again";
    EXPECT_EQ(picture([&] { c->x_draw_dither_object(9); }), bare(7, -3, 1));
    EXPECT_EQ(c->get_outline_kind(), 2);
    const CURVE_PATH *dithered = c->get_outline_cache();
    // Only x is moved back here, so the curve ends up at (0, -3) from where it began and not at
    // its first position.
    c->set_group_relative_placement(c->get_group_relative_placement_x() - 7, c->get_group_relative_placement_y());
    c->scale_object();
    EXPECT_EQ(picture([&] { c->x_draw_dither_object(9); }), bare(0, -3, 1));
    EXPECT_EQ(c->get_outline_cache(), dithered) << "the patterned path is relocated too";
    // A change of scale alters the distances between the points, so no common offset exists and
    // the path has to be sampled anew. P3 is back at x = 200, so its screen position becomes 2 *
    // 200 - 20 = 380.
    d.scale = 2;
    c->scale_object();
    c->x_draw_object(9);
    EXPECT_EQ(c->get_outline_cache()->ctl[3].x, 2 * 200 - 20) << "a zoom rebuilds it";
    d.scale = 1;
    c->scale_object();
    // A background of mixed pixels is needed here: on a blank screen, a drawing that overwrote
    // pixels in place of combining them with what was there could go unnoticed.
    scramble_screen();
    std::vector<unsigned char> before = snapshot();
    // With the 0x8000 bit the pixels are combined by exclusive or, so a second identical drawing
    // restores the screen. This holds only if both passes touch exactly the same pixels, so each
    // style is drawn in a pair.
    c->draw_object(9 | 0x8000);
    c->draw_object(9 | 0x8000);
    c->draw_dither_object(9 | 0x8000);
    c->draw_dither_object(9 | 0x8000);
    EXPECT_EQ(snapshot(), before) << "exclusive or twice";
    c->erase_object(0);
    delete c;
}

// A path packed and unpacked gives back each pixel of the joined curve, and
// a packed path moved gives the pixels of the joined curve moved: paths as
// drawn (solid and patterned, at a zoom, clamped at the edge of the int
// range) and made-up ones with every kind of step, wrapping ones included.
TEST(CurvePathPacking, EveryPixelComesBackAndMovesAsTheJoinedCurveWould) {
    // Builds a path from the pixels listed, with no curve behind them. The four control points are
    // all set to the first pixel, or to (0, 0) for an empty list, so that there is something to
    // measure a move against.
    auto joined = [](std::initializer_list<POINT> pts) {
        CURVE *c = create_curve(int(pts.size()));
        for (POINT p : pts) c->points[c->count++] = p;
        c->ctl[0] = c->ctl[1] = c->ctl[2] = c->ctl[3] = c->count ? c->points[0] : POINT{0, 0};
        return c;
    };
    // The made-up paths aim at the limits of the packed steps. In the one with jumps at the byte
    // edges, the steps include 127, 128, -128 and -129, on both sides of what a signed byte holds.
    // The one with INT_MIN and INT_MAX has differences that do not fit in an int at all.
    struct CASE {
        const char *what;
        CURVE *c;
        // The move is held in 64 bits because the last case shifts by 3000000000, which is more
        // than an int can hold.
        int64_t dx, dy;  // a move of the whole curve
    } cases[] = {
        {"bent", describe_curve(40, 100, 60, 20, 160, 20, 200, 120, -20, 10, 1), 7, -3},
        {"patterned", describe_dither_curve(40, 100, 60, 20, 160, 20, 200, 120, -20, 10, 1), -7, 0},
        {"zoomed in", describe_curve(0, 0, 20, 80, 80, 80, 100, 0, 10, 10, 16), 1000, 2000},
        {"patterned, zoomed in", describe_dither_curve(0, 0, 20, 80, 80, 80, 100, 0, 10, 10, 16), 0, -1},
        {"clamped at the int edge", describe_curve(0, 0, 10, 40, 40, 40, 50, 0, INT_MAX, 0, 10), -5, 5},
        {"no pixels", describe_curve(3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 1), 1, 1},
        {"one pixel", joined({{5, 5}}), 2, 2},
        {"stays and every neighbour",
         joined({{0, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 0}, {3, -1}, {2, -2}, {1, -2}, {0, -1}, {1, 0}}), 3, 4},
        {"jumps at the byte edges",
         joined({{0, 0}, {127, -128}, {-1, 0}, {-129, 0}, {-129, 128}, {-1, -1}, {1, 1}}), -9, 9},
        {"long jumps and wrapping",
         joined({{INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {0, 0}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}}), 1, -1},
        {"moved past the int edge", describe_curve(0, 0, 10, 40, 40, 40, 50, 0, 10, 10, 1), INT64_C(3000000000),
         -INT64_C(3000000000)},
    };
    for (CASE &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NE(k.c, nullptr);
        CURVE_PATH *p = pack_curve_path(k.c);
        ASSERT_NE(p, nullptr);
        // Compares the packed path with the joined one as both stand at the time of the call,
        // since p and k are captured by reference. A failed ASSERT in here leaves only the lambda,
        // and the test goes on.
        auto same = [&](const char *when) {
            // Starting from -1 means that an unpacking that never sets the count fails the
            // comparison, even for the path with no pixels.
            int n = -1;
            POINT *px = unpack_curve_path(p, &n);
            ASSERT_EQ(n, k.c->count) << when;
            for (int i = 0; i < n; i++)
                ASSERT_TRUE(px[i].x == k.c->points[i].x && px[i].y == k.c->points[i].y)
                    << when << ": pixel " << i << " is " << px[i].x << "," << px[i].y << " for "
                    << k.c->points[i].x << "," << k.c->points[i].y;
            for (int j = 0; j < 4; j++)
                EXPECT_TRUE(p->ctl[j].x == k.c->ctl[j].x && p->ctl[j].y == k.c->ctl[j].y) << when;
        };
        same("packed");
        POINT to[4];
        // The sum is formed in 64 bits and then cut down to int, so a large move wraps round: 10 +
        // 3000000000 becomes -1294967286. Both forms of the path are given the same wrapped
        // targets.
        for (int j = 0; j < 4; j++)
            to[j] = POINT{int(k.c->ctl[j].x + k.dx), int(k.c->ctl[j].y + k.dy)};
        // Both calls change their path in place and must give the same answer. Since k.c has been
        // through the same call, it serves as the expected result for the comparison that follows.
        EXPECT_EQ(relocate_curve_path(p, to[0], to[1], to[2], to[3]),
                  relocate_curve(k.c, to[0], to[1], to[2], to[3]));
        same("moved");
        // One control point is put a pixel off the common offset, which must be refused with 0.
        // The path is then compared once more, because a refusal must not leave it half moved.
        // Paths of no pixels or one are left out of this check.
        if (k.c->count > 1) {
            POINT bent = to[2];
            bent.x++;
            EXPECT_EQ(relocate_curve_path(p, to[0], to[1], bent, to[3]), 0) << "not one common offset";
            same("a bent move refused");
        }
        free(p);
        free(k.c);
    }
}

// What the packing is for: a drawn curve's path takes about half a byte a
// pixel (a patterned one a little more for its gaps), and a curve object
// draws the same pixels from it as the joined curve does.
TEST_F(ShapeTest, ADrawnCurveKeepsItsPathInAboutHalfAByteAPixel) {
    struct {
        float p[8];
        int scale;
        bool dithered;
    } cases[] = {
        {{40, 100, 60, 20, 160, 20, 200, 120}, 1, false},
        {{40, 100, 60, 20, 160, 20, 200, 120}, 1, true},
        {{10, 10, 30, 5, 5, 30, 25, 25}, 4, false},
        {{0, 0, 3, 1, 5, 2, 6, 2}, 8, false},
    };
    for (auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.p[0] << "," << k.p[1] << " scale " << k.scale << (k.dithered ? " patterned" : ""));
        DDEV d;
        d.scale = k.scale;
        CURVE_OBJECT *c = curve(&d, k.p[0], k.p[1], k.p[2], k.p[3], k.p[4], k.p[5], k.p[6], k.p[7]);
        CURVE *bare = (k.dithered ? describe_dither_curve : describe_curve)(k.p[0], k.p[1], k.p[2], k.p[3], k.p[4],
                                                                            k.p[5], k.p[6], k.p[7], 0, 0, k.scale);
        ASSERT_NE(bare, nullptr);
        // The limits on the codes are relative to the pixel count, so a path of a few pixels would
        // prove little.
        ASSERT_GT(bare->count, 20);
        EXPECT_EQ(picture([&] { k.dithered ? c->x_draw_dither_object(9) : c->x_draw_object(9); }),
                  picture([&] { xdraw_curve(bare, 9, 1); }));
        // This is the path that the drawing above left in the object, so it has to be fetched
        // after the picture is taken.
        const CURVE_PATH *p = c->get_outline_cache();
        ASSERT_NE(p, nullptr);
        // For a patterned path, six steps with one gap among them take 5 + 5 = 10 codes, about
        // 1.67 a pixel, which stays under the limit of two. A solid path has one step fewer than
        // it has pixels, hence count - 1.
        EXPECT_EQ(p->count, bare->count);
        // Steps between neighbours take one code each; a patterned path's
        // gaps (about one step in six) take five.
        EXPECT_LE(p->codes, k.dithered ? bare->count * 2 : bare->count - 1);
        free(bare);
        delete c;
    }
}

TEST_F(ShapeTest, ChangingAControlPointSamplesTheCurveAgain) {
    CURVE_OBJECT *c = curve(&ddev, 40, 100, 60, 20, 160, 20, 200, 120);
    // This first drawing fills the cache. Without it the later picture would be sampled afresh in
    // any case, and the test would not show that an outdated path is dropped.
    c->x_draw_object(9);
    LINE_OBJECT *l = c->get_ctl_line1();
    // The first control line runs from P0 to P1, so its second end is P1, which goes from x = 60
    // to 90. The curve takes up the change only when reregister_object is called.
    l->set_x2(l->get_x2() + 30);
    c->reregister_object();
    EXPECT_EQ(picture([&] { c->x_draw_object(9); }), picture([&] {
                  CURVE *p = describe_curve(40, 100, 90, 20, 160, 20, 200, 120, 0, 0, 1);
                  xdraw_curve(p, 9, 1);
                  free(p);
              }));
    EXPECT_FLOAT_EQ(c->get_ctl_line1()->get_sx2(), 90);
    delete c;
}

// The pieces are those of the points at the last rebuild, however late
// they are first asked for: moving a control point changes nothing until
// the curve is registered again, and a copy has its source's pieces.
TEST_F(ShapeTest, ThePiecesAreThoseOfTheLastRebuildWhenFirstAskedFor) {
    // The comparison is exact, over the ends, parameters, box and squared length of each piece:
    // the same points must give the same values however the pieces came to be built.
    auto same = [](const CURVE_SEG &a, const CURVE_SEG &b) {
        if (a.len != b.len) return false;
        for (int i = 0; i < a.len; i++) {
            const CURVE_SEG_ELEMENT &p = a.seg[i], &q = b.seg[i];
            if (p.xs != q.xs || p.ys != q.ys || p.xe != q.xe || p.ye != q.ye || p.ts != q.ts || p.te != q.te ||
                p.x1 != q.x1 || p.y1 != q.y1 || p.x2 != q.x2 || p.y2 != q.y2 || p.squared_length != q.squared_length)
                return false;
        }
        return true;
    };
    // True while the pieces are those of the unbent curve on y = 0. The length is checked as well,
    // as an empty list would otherwise pass.
    auto level = [](const CURVE_SEG &s) {
        for (int i = 0; i < s.len; i++)
            if (s.seg[i].ys != 0 || s.seg[i].ye != 0) return false;
        return s.len == 11;
    };
    // Two equal curves differ only in when their pieces are first asked for: one before the
    // control point moves, the other after. The copy is taken from the second before the move and
    // before its pieces have been asked for.
    CURVE_OBJECT *asked = curve(&ddev, 0, 0, 10, 0, 20, 0, 30, 0);
    CURVE_OBJECT *unasked = curve(&ddev, 0, 0, 10, 0, 20, 0, 30, 0);
    std::unique_ptr<CURVE_OBJECT> copy(get_curve_object(unasked->clone_object()));
    EXPECT_TRUE(level(asked->get_curve_seg()));
    // Only the control line is changed here. The curve must go on answering from its old points,
    // in its pieces and in the distance below, until it is registered again.
    for (CURVE_OBJECT *c : {asked, unasked}) c->get_ctl_line1()->set_y2(40);
    EXPECT_TRUE(level(asked->get_curve_seg())) << "moved, not registered again";
    EXPECT_TRUE(level(unasked->get_curve_seg())) << "first asked for after the move";
    EXPECT_TRUE(level(copy->get_curve_seg()));
    EXPECT_EQ(asked->distance_to_object(15, 0, 8), 0);
    for (CURVE_OBJECT *c : {asked, unasked}) c->reregister_object();
    EXPECT_FALSE(level(asked->get_curve_seg()));
    EXPECT_TRUE(same(asked->get_curve_seg(), unasked->get_curve_seg()));
    // Builds the pieces directly from the four new points, as a reference that owes nothing to
    // what either object did before.
    CURVE_SEG fresh;
    reregister_curve_seg(&fresh, POINT{0, 0}, POINT{10, 40}, POINT{20, 0}, POINT{30, 0});
    EXPECT_TRUE(same(asked->get_curve_seg(), fresh));
    // With P1 at y = 40 the curve stands at y = 20 where x = 15, that is at t = 0.5, so (15, 0) no
    // longer lies on it.
    EXPECT_NE(asked->distance_to_object(15, 0, 8), 0) << "the pick follows the bent curve";
    EXPECT_TRUE(level(copy->get_curve_seg())) << "the copy keeps its own points";
    delete asked;
    delete unasked;
}

TEST_F(ShapeTest, CurveLineEndsAtThicknessZeroAndSelectionShowsTheControlLines) {
    CURVE_PROPERTY p;
    // Thickness 0 leaves the curve itself undrawn while its line ends still appear, so the arrow
    // can be compared on its own.
    style(p, 5, 0);
    LINE_END_PROPERTY *e = p.get_line_end_property();
    ASSERT_NE(e, nullptr);
    e->set_line_end(2);  // an arrow head at the end
    CURVE_OBJECT c(CURVE_OBJECT::CURVE_OBJECT_GUARD, &ddev, 20, 100, 60, 20, 160, 20, 200, 100, &p, nullptr);
    std::vector<unsigned char> drawn = picture([&] { c.x_draw_object(9); });
    EXPECT_EQ(drawn, picture([&] { LINE_END_PROPERTY::get_line_end(e)->draw_object(160, 20, 200, 100, 9); }))
        << "only the end's arrow, along P2 to P3";
    // Guards the comparison above, which two blank pictures would also satisfy.
    EXPECT_NE(drawn, std::vector<unsigned char>(drawn.size(), 0));

    EXPECT_FALSE(c.get_ctl_line1()->is_visible());
    EXPECT_EQ(c.distance_to_object(60, 20, 8), -1) << "hidden control points are not hit";
    // The signal works as a switch: the first call selects the curve and shows its control lines,
    // and the second undoes both. While it is selected, P1 at (60, 20) can be hit although the
    // curve does not pass there.
    c.send_connect_signal();
    EXPECT_TRUE(c.is_connected());
    EXPECT_TRUE(c.get_ctl_line1()->is_visible());
    EXPECT_TRUE(c.get_ctl_line2()->is_visible());
    EXPECT_EQ(c.distance_to_object(60, 20, 8), 0);
    c.send_connect_signal();
    EXPECT_FALSE(c.is_connected());
    EXPECT_FALSE(c.get_ctl_line2()->is_visible());
}

TEST_F(ShapeTest, CurvesOfExtremeSizeDrawInBoundedTime) {
    auto t0 = std::chrono::steady_clock::now();
    // This is 2 to the power 30, so the distance from -big to big is 2 to the power 31, one more
    // than an int can hold. The second curve has ends of ordinary size and only its control points
    // far out.
    const float big = 1073741824.f;
    CURVE_OBJECT *a = curve(&ddev, -big, -big, big, -big, -big, big, big, big);
    CURVE_OBJECT *b = curve(&ddev, 0, 50, 100000, -50, -100000, 150, 250, 50);
    for (CURVE_OBJECT *c : {a, b}) {
        c->draw_object(9);
        c->draw_dither_object(9);
        c->draw_object(9 | 0x8000);
        // Drawing must still work without a kept path, and the object must leave the cache empty
        // and not hold a huge allocation.
        EXPECT_EQ(c->get_outline_cache(), nullptr) << "too large to keep";
        EXPECT_LE(c->get_bx1(), c->get_bx2());
        (void)c->distance_to_object(10, 10, 8);
        (void)c->calc_param(10, 10);
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
    delete a;
    delete b;
    // All twelve samples on one pixel: the curve is that pixel.
    CURVE_OBJECT *dot = curve(&ddev, 5, 5, 5.2f, 5, 5, 5.2f, 5, 5);
    // With no pieces the object has to fall back on the pixel itself. From (8, 9) to (5, 5) is 3
    // across and 4 down, hence 5, and the parameter is 0. The rectangle touches the pixel only
    // with its corner, which counts as cutting it.
    EXPECT_EQ(dot->get_curve_seg().len, 0);
    EXPECT_EQ(dot->distance_to_object(8, 9, 8), 5);
    EXPECT_EQ(dot->calc_param(5, 5), 0);
    EXPECT_TRUE(dot->cuts_rectangle(0, 0, 5, 5));
    delete dot;
}

TEST_F(ShapeTest, CurveRecordsByVersionAndDamagedOnes) {
    CURVE_PROPERTY p;
    p.set_colour(7);
    // Both forms must give back the same values. The fractions 1.5 and 8.25 are exact in binary,
    // so any difference comes from the writing or reading and not from rounding.
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        CURVE_OBJECT c(CURVE_OBJECT::CURVE_OBJECT_GUARD, &ddev, 1.5f, 2, 3, 4, 5, 6, 7, 8.25f, &p, nullptr);
        c.set_p1_glued_to(GLUE_POINT_ID(5));
        c.set_p2_glued_to(GLUE_POINT_ID(9));
        OBJECT_LIST *back = read_objects(save_objects({&c}, form));
        ASSERT_NE(back, nullptr);
        CURVE_OBJECT *b = get_curve_object(back->get(0));
        EXPECT_FLOAT_EQ(b->get_ctl_line1()->get_sx1(), 1.5f);
        EXPECT_FLOAT_EQ(b->get_ctl_line1()->get_sy1(), 2);
        EXPECT_FLOAT_EQ(b->get_ctl_line1()->get_sx2(), 3);
        EXPECT_FLOAT_EQ(b->get_ctl_line1()->get_sy2(), 4);
        EXPECT_FLOAT_EQ(b->get_ctl_line2()->get_sx1(), 5);
        EXPECT_FLOAT_EQ(b->get_ctl_line2()->get_sy1(), 6);
        EXPECT_FLOAT_EQ(b->get_ctl_line2()->get_sx2(), 7);
        EXPECT_FLOAT_EQ(b->get_ctl_line2()->get_sy2(), 8.25f);
        EXPECT_EQ(b->get_p1_glued_to().as_int(), 5);
        EXPECT_EQ(b->get_p2_glued_to().as_int(), 9);
        EXPECT_EQ(b->get_colour(), 7);
        // A curve that has been read is not selected, so its control lines start out hidden.
        EXPECT_FALSE(b->get_ctl_line1()->is_visible());
        delete back;
    }
    CURVE_OBJECT c(CURVE_OBJECT::CURVE_OBJECT_GUARD, &ddev, 1, 2, 3, 4, 5, 6, 7, 8, &p, nullptr);
    std::string text = save_objects({&c}, DATA_FILE_EXPORT);
    // Cuts the property section out of a record just written, from its opening bracket up to the
    // first glue id. The hand-made records below can then use a valid property without spelling
    // out its layout.
    size_t start = text.find("[curve_property"), ids = text.find("[glue_point_id");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(ids, std::string::npos);
    std::string prop = text.substr(start, ids - start);
    OBJECT_LIST *old = read_objects(document("2.1", "[curve 1 2 3 4 5 6 7 8 " + prop + " ]"));
    ASSERT_NE(old, nullptr) << "2.1 curves carry no glue ids";
    EXPECT_FALSE(get_curve_object(old->get(0))->get_p1_glued_to().valid());
    EXPECT_FALSE(get_curve_object(old->get(0))->get_p2_glued_to().valid());
    delete old;
    const std::string ids2 = " [glue_point_id 0 ] [glue_point_id 0 ] ]";
    // Each record has one thing wrong: no glue ids, seven coordinates in place of eight, a
    // coordinate that is no number, no property, and a property of another kind. The first has the
    // same text that was accepted as version 2.1, so it is the version that makes the ids
    // compulsory.
    for (std::string bad : {"[curve 1 2 3 4 5 6 7 8 " + prop + " ]", "[curve 1 2 3 4 5 6 7 " + prop + ids2,
                            "[curve 1 2 3 4 5 nan 7 8 " + prop + ids2, "[curve 1 2 3 4 5 6 7 8" + ids2,
                            "[curve 1 2 3 4 5 6 7 8 [line_property 0 0 0 ]" + ids2}) {
        // The whole document must be refused with a null list. Deleting null does nothing, so the
        // delete matters only when a bad record was accepted after all.
        OBJECT_LIST *l = read_objects(document("2.4", bad));
        EXPECT_EQ(l, nullptr) << bad;
        delete l;
    }
}

TEST_F(ShapeTest, TheReaderSeedsOfCurvesRead) {
    for (const char *name : {"export_curve.vlm", "export_curve_2_1.vlm", "native_curve.vlm"}) {
        std::string here = __FILE__;
        // Finds the corpus from the path this source was compiled under:
        // tests/shapes/test_curve.cpp leads to tests/objects/corpus/. If the compiler was given a
        // relative path, the test has to run from the directory that path starts at.
        std::string doc = slurp(here.substr(0, here.rfind("/shapes/")) + "/objects/corpus/" + name);
        ASSERT_FALSE(doc.empty()) << name;
        OBJECT_LIST *l = read_objects(doc);
        ASSERT_NE(l, nullptr) << name;
        CURVE_OBJECT *c = get_curve_object(l->get(0));
        EXPECT_FLOAT_EQ(c->get_ctl_line2()->get_sx2(), 140) << name;
        EXPECT_EQ(c->get_colour(), 9);
        // A 2.1 record has no glue ids, so the curve read from it must have none set. The other
        // two seeds carry one glue point on the curve, and its position is checked.
        if (std::string(name) == "export_curve_2_1.vlm") {
            EXPECT_FALSE(c->get_p1_glued_to().valid());
        } else {
            ASSERT_EQ(c->get_glue_point_cnt(), 1) << name;
            // At t = 0.5 the curve passes the middle of its control points.
            EXPECT_NEAR(c->get_glue_point(0)->get_x1(), 80, 1);
            EXPECT_NEAR(c->get_glue_point(0)->get_y1(), 10, 1);
        }
        delete l;
    }
}

namespace {
// Records the curves a page would print.
class CURVE_PRINTS : public NULL_PRT_PARAM {
  public:
    explicit CURVE_PRINTS(RASTERISER *r) : NULL_PRT_PARAM(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 1, 8.0f, 10.0f, 1) {}
    // Stores a call as ten floats, the four points followed by the colour and the thickness, so
    // that a test can compare the whole call with one list.
    void draw_curve(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int colour,
                    int thickness) override {
        calls.push_back({x1, y1, x2, y2, x3, y3, x4, y4, (float)colour, (float)thickness});
    }
    // Only counts: a line end drawn out of lines would raise this above 0.
    void draw_line(float, float, float, float, int, int) override { lines++; }
    std::vector<std::vector<float>> calls;
    int lines = 0;
};
}  // namespace

TEST_F(ShapeTest, CurvesPrintTheirFourPointsWithoutLineEnds) {
    CURVE_PROPERTY p;
    style(p, 6, 3);
    // A line start is set on purpose, so that the check for no line ends on paper has something to
    // leave out.
    p.get_line_end_property()->set_line_start(2);
    CURVE_OBJECT c(CURVE_OBJECT::CURVE_OBJECT_GUARD, &ddev, 1, 2, 3, 4, 5, 6, 7, 8, &p, nullptr);
    RASTER_C8 r;
    CURVE_PRINTS page(&r);
    c.pdraw_object(&page);
    // Each coordinate is multiplied by 2 and then shifted by (10, 20): P0 at (1, 2) becomes (12,
    // 24) and P3 at (7, 8) becomes (24, 36). The thickness stays 3 and is not scaled.
    c.pdraw_group_relative_object(&page, 2, 10, 20);
    ASSERT_EQ(page.calls.size(), 2u);
    EXPECT_EQ(page.calls[0], (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 6, 3}));
    EXPECT_EQ(page.calls[1], (std::vector<float>{12, 24, 16, 28, 20, 32, 24, 36, 6, 3}));
    EXPECT_EQ(page.lines, 0) << "no line ends on paper";
}

// The hit test squares small cross products in 64 bits and large ones in
// 128: both give the truncated distance from the piece's line.
TEST_F(ShapeTest, CurveDistancesNearAndFarOffLongPieces) {
    // The points lie on a diagonal with steps of about a million, so the middle piece alone is
    // roughly 239000 wide and high. That makes the cross products large enough for the wide path.
    const float L = 1 << 20;
    CURVE_OBJECT *c = curve(&ddev, 0, 0, L, L, 2 * L, 2 * L, 3 * L, 3 * L);
    const CURVE_SEG &s = c->get_curve_seg();
    ASSERT_EQ(s.len, 11);
    const CURVE_SEG_ELEMENT &e = s.seg[5];
    // Inside the piece's box: beside its line by a few pixels, and at the
    // box's far corners.
    struct {
        int x, y;
    } points[] = {{e.xs + 100, e.ys + 103}, {e.xs + 1000, e.ys + 990}, {e.xs, e.ye}, {e.xe, e.ys}};
    // For the first point the cross product is 3 times the piece's width, about 716000, whose
    // square fits easily in 64 bits, and the distance is 3 / sqrt(2), cut to 2. At a far corner it
    // is width times height, about 5.7e10, and the square, about 3.2e21, needs 128 bits.
    for (auto p : points) {
        __int128 cross = (__int128)(p.x - e.xs) * (e.ye - e.ys) - (__int128)(p.y - e.ys) * (e.xe - e.xs);
        __int128 l2 = (__int128)(e.xe - e.xs) * (e.xe - e.xs) + (__int128)(e.ye - e.ys) * (e.ye - e.ys);
        // Dividing before taking the root loses nothing: the whole part of the root is the same
        // whether or not the fraction of the quotient was dropped first.
        unsigned long want = isqrt((unsigned long)(cross * cross / l2));
        // The limit is set far above any distance here, so that no result is turned into -1.
        EXPECT_EQ(distance_to_curve_seg(&s, p.x, p.y, 1 << 30), (int)want) << p.x << "," << p.y;
    }
    delete c;
}

TEST_F(ShapeTest, APressOnASharpTurnGetsAParameterOnTheCurve) {
    // Both points lie on their curve, where it turns sharply against the
    // piece that holds them; refining along that piece once ran off to
    // t = 11173 and t = -4.9e34.
    struct Case {
        double p[8];
        int x, y;
    } cases[] = {{{175, 31, 137, 236, 332, 82, 181, 216}, 259, 149}, {{155, 79, 9, 64, 108, 46, 28, 173}, 57, 54}};
    for (const Case &k : cases) {
        const double *p = k.p;
        CURVE_OBJECT *c = curve(&ddev, (float)p[0], (float)p[1], (float)p[2], (float)p[3], (float)p[4], (float)p[5],
                                (float)p[6], (float)p[7]);
        float t = c->calc_param(k.x, k.y);
        // nearest_t stays within 0 to 1, so a parameter that has run off the curve fails here by a
        // wide margin.
        EXPECT_NEAR(t, nearest_t(p, k.x, k.y), 0.02) << k.x << "," << k.y;
        GLUE_POINT_POSITION g = c->map_glue_points(k.x, k.y);
        EXPECT_TRUE(g.valid);
        EXPECT_LE(std::hypot(g.x - k.x, g.y - k.y), 1.5) << "the glue point goes where the press was";
        delete c;
    }
}

// A curve read, alone or in a group, stands on the screen as it does once
// scaled again in its frame, at any zoom and origin of the window: its
// control lines, its box and its path drawn.
TEST_F(ShapeTest, ACurveReadIsScaledAsItsFrameWouldScaleIt) {
    // The fractions make rounding visible, should reading and scaling round in different ways. The
    // third curve has all its points in one place and so covers the case without pieces.
    std::vector<GRAPHIC_OBJECT_CORE *> made = {curve(&ddev, 10.3f, 20.7f, 40.5f, 5.2f, 70.9f, 60.1f, 100.4f, 30.6f),
                                               curve(&ddev, 120.5f, 150.5f, 121.5f, 100.25f, 180.75f, 170.5f,
                                                     130.2f, 110.9f, 7, 3),
                                               curve(&ddev, 50, 50, 50, 50, 50, 50, 50, 50)};
    for (GRAPHIC_OBJECT_CORE *o : made) o->scale_object();
    OBJECT_LIST *members = new OBJECT_LIST();
    CURVE_OBJECT *member = curve(&ddev, 150.4f, 20.6f, 170.1f, 60.8f, 200.3f, 10.2f, 230.7f, 55.5f, 9);
    member->scale_object();
    members->append(member);
    // The fourth object is a group holding one more curve, so that a curve read as a member is
    // checked as well. The member is not in the list itself and is reached through its group.
    made.push_back(new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, &ddev, 145, 5, 235, 65, members, -1));
    std::string doc = save_objects(made, DATA_FILE_EXPORT);
    for (GRAPHIC_OBJECT_CORE *o : made) delete o;

    // Gathers what the frame determines: the curve's box, the whole-number ends and boxes of both
    // control lines, and the picture drawn. Two views are equal only if all of these are.
    auto view = [](CURVE_OBJECT *c) {
        std::vector<int> v = {c->get_bx1(), c->get_by1(), c->get_bx2(), c->get_by2()};
        for (LINE_OBJECT *l : {c->get_ctl_line1(), c->get_ctl_line2()})
            for (int n : {l->get_x1(), l->get_y1(), l->get_x2(), l->get_y2(), l->get_bx1(), l->get_by1(),
                          l->get_bx2(), l->get_by2()})
                v.push_back(n);
        std::vector<unsigned char> drawn = picture([&] { c->draw_object(6); });
        return std::make_pair(v, drawn);
    };
    // The frame is a copy that lives for one pass of the loop. The objects read are tied to it by
    // its address, so the list is deleted before the pass ends.
    for (DDEV frame : reading_frames()) {
        OBJECT_LIST *back = read_objects_in(doc, &frame);
        ASSERT_NE(back, nullptr) << frame.scale;
        ASSERT_EQ(back->get_len(), 4) << frame.scale;
        std::vector<CURVE_OBJECT *> read;
        for (int i = 0; i < 3; i++) read.push_back(get_curve_object(back->get(i)));
        GROUP_OBJECT *g = get_group_object(back->get(3));
        ASSERT_EQ(g->get_members()->get_len(), 1);
        read.push_back(get_curve_object(g->get_members()->get(0)));
        for (size_t i = 0; i < read.size(); i++) {
            auto as_read = view(read[i]);
            // At scale 1 the first curve must leave something on the screen, otherwise the
            // comparison of pictures could succeed on blank ones. Other frames may well place a
            // curve out of sight, so nothing is demanded of them.
            if (frame.scale == 1 && i == 0) {
                EXPECT_NE(as_read.second, std::vector<unsigned char>(as_read.second.size(), 0));
            }
            // The first view has to be taken before this call, because scaling overwrites the
            // coordinates that reading set. A difference afterwards means the reader left a curve
            // in a state its frame would not give it.
            read[i]->scale_object();
            EXPECT_TRUE(as_read == view(read[i])) << "scale " << frame.scale << ", curve " << i;
        }
        delete back;
    }
}
