// Geometry maths and T_MATRIX.
#include "raster/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// abs_angle brings an angle into the range from 0 up to, but not including, a full turn: -90
// degrees becomes 270, and 360 becomes 0.
TEST(Geometry, Angles) {
    EXPECT_NEAR(abs_angle(-kPi / 2), 3 * kPi / 2, 1e-12);
    EXPECT_EQ(abs_angle(2 * kPi), 0);
    EXPECT_NEAR(abs_angle(9 * kPi), kPi, 1e-9);
    // Taking off one turn at a time would need about 1.6e11 steps here.
    EXPECT_NEAR(abs_angle(-1e12), abs_angle(std::fmod(-1e12, 2 * kPi) + 2 * kPi), 1e-6);  // no endless loop
    // y counts upward in the sense of the angle, so (0, -5) is 270 degrees. A vector of no length
    // gives a quarter turn.
    struct CASE {
        float x2, y2;
        double want;
    } cases[] = {{0, -5, 3 * kPi / 2}, {0, 0, kPi / 2}, {-1, 0, kPi}, {3, 0, 0},
                 {1, 1, kPi / 4},      {1, -1, 7 * kPi / 4}, {-1, 1, 3 * kPi / 4}};
    for (auto &c : cases)
        EXPECT_NEAR(calc_angle(0, 0, c.x2, c.y2), c.want, 1e-6) << c.x2 << "," << c.y2;
}

// Octets are 45 degrees wide and run clockwise on a screen with y downward, from 0 just right of
// straight up. On an axis the two functions differ: (5, 0) starts octet 2 but ends octet 1. On a
// diagonal they agree, and no length counts as straight down.
TEST(Geometry, Octets) {
    struct CASE {
        float dx, dy;
        int start, end;
    } cases[] = {
        {0, -5, 0, 7},  {3, -3, 1, 1}, {5, 0, 2, 1},  {3, 3, 3, 3},  {0, 5, 4, 3}, {0, 0, 4, 3},
        {-3, 3, 5, 5},  {-5, 0, 6, 5}, {-3, -3, 7, 7}, {1, -5, 0, 0}, {5, -1, 1, 1}, {5, 1, 2, 2},
        {1, 5, 3, 3},   {-1, 5, 4, 4}, {-5, 1, 5, 5}, {-5, -1, 6, 6}, {-1, -5, 7, 7},
    };
    for (auto &c : cases) {
        EXPECT_EQ(get_octet_cb(10, 10, 10 + c.dx, 10 + c.dy), c.start) << c.dx << "," << c.dy;
        EXPECT_EQ(get_octet_ab(10, 10, 10 + c.dx, 10 + c.dy), c.end) << c.dx << "," << c.dy;
    }
    // Octets share a rotation in pairs: (-y, x) for 0 and 1, (x, y) for 2 and 3, (y, -x) for 4 and
    // 5, (-x, -y) for 6 and 7. The int and float overloads must agree.
    int want[8][2] = {{-2, 1}, {-2, 1}, {1, 2}, {1, 2}, {2, -1}, {2, -1}, {-1, -2}, {-1, -2}};
    for (int o = 0; o < 8; o++) {
        POINT p = rotate_bounds(1, 2, o);
        FPOINT f = rotate_bounds(1.0f, 2.0f, o);
        EXPECT_EQ(p.x, want[o][0]);
        EXPECT_EQ(p.y, want[o][1]);
        EXPECT_EQ(f.x, want[o][0]);
        EXPECT_EQ(f.y, want[o][1]);
    }
    EXPECT_EXIT(rotate_bounds(1, 2, 8), ::testing::ExitedWithCode(1), "Octet id not in range 0-7");
    EXPECT_EQ(sign(-7), -1);
    EXPECT_EQ(sign(0), 0);
    EXPECT_EQ(sign(3), 1);
}

TEST(Geometry, ArcsAndCircles) {
    EXPECT_FLOAT_EQ(calc_dist(0, 0, 3, 4), 5);
    // The radius is half the chord over the sine of half the angle: 5 / sin(90 degrees) = 5. An
    // angle of 0 gives 0 instead of a division by zero.
    EXPECT_NEAR(calc_arc_radius(0, 0, 10, 0, kPi), 5, 1e-5);
    EXPECT_EQ(calc_arc_radius(0, 0, 10, 0, 0), 0);
    DPOINT c = calc_arc_centre(0, 0, 10, 0, kPi);
    EXPECT_NEAR(c.x, 5, 1e-4);
    EXPECT_NEAR(c.y, 0, 1e-4);
    DPOINT q = calc_arc_centre(0, 0, 10, 0, kPi / 2);  // quarter circle: centre off the chord
    EXPECT_NEAR(std::hypot(q.x - 0, q.y - 0), std::hypot(q.x - 10, q.y), 1e-3);
    EXPECT_NEAR(std::hypot(q.x, q.y), 5 * std::sqrt(2.0), 1e-3);

    // The point is moved along its direction from the centre until it is as far out as (10, 0): 10
    // * (3/5, 4/5) = (6, 8).
    DPOINT s = recalc_arc_start_point(0, 0, 3, 4, 10, 0);
    EXPECT_NEAR(s.x, 6, 1e-6);
    EXPECT_NEAR(s.y, 8, 1e-6);
    // With the point on the centre there is no direction, and the last point comes back.
    DPOINT same = recalc_arc_start_point(1, 1, 1, 1, 7, 9);
    EXPECT_EQ(same.x, 7);
    EXPECT_EQ(same.y, 9);
    // Here the point that sets the radius comes before the one that sets the direction, the
    // reverse of the start point call.
    DPOINT e = recalc_arc_end_point(0, 0, 10, 0, 0, 2);
    EXPECT_NEAR(e.y, 10, 1e-6);

    DPOINT m = recalc_arc_centre_point(5, 3, 0, 0, 10, 0);  // bisector x = 5
    EXPECT_NEAR(m.x, 5, 1e-6);
    DPOINT v = recalc_arc_centre_point(2, 3, 0, 0, 0, 10);  // ends above each other
    EXPECT_NEAR(v.y, 5, 1e-6);
    EXPECT_NEAR(v.x, 2, 1e-6);

    EXPECT_EQ(colinear(0, 0, 1, 1, 2, 2), 1);
    EXPECT_EQ(colinear(0, 0, 0, 5, 0, 9), 1);
    EXPECT_EQ(colinear(0, 0, 1, 0, 5, 0), 1);
    EXPECT_EQ(colinear(0, 0, 1, 1, 2, 3), 0);
    // The angle at (0, 0) is a right angle, so the centre is the middle of the opposite side.
    // Points on one line have no circle, and the second of them is returned.
    DPOINT c3 = calc_3_point_circle(0, 0, 10, 0, 0, 10);
    EXPECT_NEAR(c3.x, 5, 1e-4);
    EXPECT_NEAR(c3.y, 5, 1e-4);
    DPOINT line = calc_3_point_circle(0, 0, 5, 5, 9, 9);
    EXPECT_EQ(line.x, 5);
    EXPECT_EQ(line.y, 5);
    DPOINT dup = calc_3_point_circle(1, 2, 1, 2, 7, 7);
    EXPECT_EQ(dup.x, 1);
}

TEST(Geometry, Curves) {
    // This is not a cubic Bezier curve, which would give y = (0 + 60 + 60 + 0) / 8 = 15 here.
    FPOINT mid = fcalc_curv_point(0, 0, 10, 20, 30, 20, 40, 0, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 20);  // the midpoint of P1 and P2
    EXPECT_FLOAT_EQ(mid.y, 20);
    POINT end = calc_curv_point(0, 0, 10, 20, 30, 20, 41, 3, 1.0f);
    EXPECT_EQ(end.x, 41);
    EXPECT_EQ(end.y, 3);

    // Equal control points collapse to one sample whatever number of steps is asked for. The
    // caller releases an outline with free.
    POINT same[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    CURVE_OUTLINE *one = cubicfit(23, same);
    EXPECT_EQ(one->count, 1);
    free(one);
    POINT ctl[4] = {{0, 0}, {10, 30}, {40, 30}, {50, 0}};
    // Ten steps give eleven samples, both ends included, so sample 5 has t = 5 / 10.
    CURVE_OUTLINE *o = cubicfit(10, ctl);
    EXPECT_EQ(o->count, 11);
    EXPECT_EQ(o->samples[0].x, 0);
    EXPECT_EQ(o->samples[10].x, 50);
    EXPECT_FLOAT_EQ(o->samples[5].t, 0.5f);
    free(o);
    FPOINT fctl[4] = {{0, 0}, {1, 3}, {4, 3}, {5, 0}};
    // This overload places the control points at an origin with a scale: 100 + 5 * 10 = 150.
    CURVE_OUTLINE *s = cubicfit(4, fctl, 100, 200, 10);
    EXPECT_EQ(s->ctl[3].x, 150);
    EXPECT_EQ(s->samples[0].y, 200);
    EXPECT_EQ(s->samples[s->count - 1].x, 150);
    free(s);

    // The parameter of a point on the curve comes back.
    for (float t : {0.1f, 0.3f, 0.5f, 0.8f}) {
        FPOINT p = fcalc_curv_point(0, 0, 10, 30, 40, 30, 50, 0, t);
        EXPECT_NEAR(calc_curve_param(0, 0, 10, 30, 40, 30, 50, 0, p.x, p.y), t, 0.01) << t;
    }
    // -1 lies outside the parameter range 0 to 1, so it can stand for no answer on a curve without
    // extent.
    EXPECT_EQ(calc_curve_param(3, 3, 3, 3, 3, 3, 3, 3, 0, 0), -1);
    CURVE *cv = create_curve(5);
    EXPECT_EQ(cv->count, 0);
    cv->points[4] = POINT{1, 2};
    free(cv);
}

// The root is rounded down. The large cases sit on both sides of 65536 squared and at the top of
// the 64-bit range.
TEST(Geometry, IntegerSquareRoot) {
    struct CASE {
        unsigned long n, want;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {15, 3}, {16, 4}, {17, 4}, {4294967295UL, 65535},
                 {4294967296UL, 65536}, {18446744073709551615UL, 4294967295UL}};
    for (auto &c : cases)
        EXPECT_EQ(isqrt(c.n), c.want) << c.n;
    for (unsigned long n = 0; n < 100000; n += 7) {
        unsigned long r = isqrt(n);
        ASSERT_TRUE(r * r <= n && (r + 1) * (r + 1) > n) << n;
    }
}

TEST(Geometry, TransformActsInOrderOfComposition) {
    T_MATRIX m;
    m.translate(1, 0);
    m.rotate(90);
    float x = 0, y = 0;
    m.apply(x, y);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);  // rotation after the translation

    // The constructor's first three values are the factors of x, then those of y, then the offset,
    // so x becomes 1 * 1 + 3 * 1 + 5 = 9.
    T_MATRIX cols(1, 2, 0, 3, 4, 0, 5, 6, 1);  // column by column
    EXPECT_EQ(cols.m[0][1], 3);
    EXPECT_EQ(cols.m[1][2], 6);
    float a = 1, b = 1;
    cols.apply(a, b);
    EXPECT_EQ(a, 1 + 3 + 5);
    EXPECT_EQ(b, 2 + 4 + 6);

    T_MATRIX r;
    r.scale(2, 3);
    r.reflect_x();
    r.reflect_y();
    float p = 1, q = 1;
    r.apply(p, q);
    EXPECT_EQ(p, -2);
    EXPECT_EQ(q, -3);

    T_MATRIX t1, t2;
    t1.translate(5, 0);
    t2.scale(2, 2);
    // (1 + 5) * 2 = 12; the other order would give 1 * 2 + 5 = 7.
    t1.concat(&t2);  // scale after the translation
    float u = 1, w = 1;
    t1.apply(u, w);
    EXPECT_EQ(u, 12);
    EXPECT_EQ(w, 2);
    T_MATRIX rad;
    rad.rotate_RAD(float(kPi));
    float g = 1, h = 0;
    rad.apply(g, h);
    EXPECT_NEAR(g, -1, 1e-6);
}

// Values at the ends of the int range: a negation of the lowest int is
// held at the highest, and a curve point past the range at its end.
TEST(Geometry, IntLimits) {
    POINT p = rotate_bounds(5, INT_MIN, 0);  // (-y, x)
    EXPECT_EQ(p.x, INT_MAX);
    EXPECT_EQ(p.y, 5);
    p = rotate_bounds(INT_MIN, INT_MIN, 6);  // (-x, -y)
    EXPECT_EQ(p.x, INT_MAX);
    EXPECT_EQ(p.y, INT_MAX);
    p = rotate_bounds(INT_MIN, 7, 4);  // (y, -x)
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, INT_MAX);
    // Four equal control points: every curve point is that point; INT_MAX
    // as a float rounds up past the range and is held, INT_MIN + 0.5 has
    // its fraction dropped toward zero.
    POINT c = calc_curv_point(INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN, 0.5f);
    EXPECT_EQ(c.x, INT_MAX);
    EXPECT_EQ(c.y, INT_MIN + 1);
}
