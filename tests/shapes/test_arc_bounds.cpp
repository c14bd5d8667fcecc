// Arc boxes: quarter and near-full arcs, boundary directions, degenerate
// radii, and random arcs against a reference that adds every axis point
// whose direction lies inside the arc's angular range.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "shapes/arc_bounds.h"

namespace {
struct Box {
    double x1, y1, x2, y2;
};

// Clockwise on the screen from 12 o'clock, in 0..2pi.
double screen_angle(double dx, double dy) {
    double a = std::atan2(dx, -dy);
    return a < 0 ? a + 2 * M_PI : a;
}

Box reference(double xc, double yc, double xs, double ys, double xe, double ye, bool segment) {
    double r = std::hypot(xs - xc, ys - yc);
    Box b{std::min(xs, xe), std::min(ys, ye), std::max(xs, xe), std::max(ys, ye)};
    double a0 = screen_angle(xs - xc, ys - yc), a1 = screen_angle(xe - xc, ye - yc);
    double span = a1 - a0;
    if (span < 0) span += 2 * M_PI;
    const double axis[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int k = 0; k < 4; k++) {
        double d = k * M_PI / 2 - a0;
        if (d < 0) d += 2 * M_PI;
        if (d < span) {
            double x = xc + r * axis[k][0], y = yc + r * axis[k][1];
            b = Box{std::min(b.x1, x), std::min(b.y1, y), std::max(b.x2, x), std::max(b.y2, y)};
        }
    }
    if (segment) b = Box{std::min(b.x1, xc), std::min(b.y1, yc), std::max(b.x2, xc), std::max(b.y2, yc)};
    return b;
}

void expect_box(ARC_BOUNDS a, Box b, double tol, const char *what) {
    EXPECT_NEAR(a.x1, b.x1, tol) << what;
    EXPECT_NEAR(a.y1, b.y1, tol) << what;
    EXPECT_NEAR(a.x2, b.x2, tol) << what;
    EXPECT_NEAR(a.y2, b.y2, tol) << what;
}
}  // namespace

TEST(ArcBounds, NamedArcs) {
    struct Case {
        const char *what;
        float xs, ys, xe, ye;  // relative to the centre (100, 50), radius 10
        Box box;               // relative to the centre
    } cases[] = {
        {"3 to 6 o'clock: the two ends only", 10, 0, 0, 10, {0, 0, 10, 10}},
        {"12 to 3 o'clock: the upper-right quadrant", 0, -10, 10, 0, {0, -10, 10, 0}},
        {"within one octet, end after start", 10, 0.5f, 8, 6, {8, 0.5, 10, 6}},
        {"within one octet, end before start: the whole circle", 8, 6, 10, 0.5f, {-10, -10, 10, 10}},
        {"zero span inside an octet: the point", 8, 6, 8, 6, {8, 6, 8, 6}},
        {"zero span at 3 o'clock: the whole circle", 10, 0, 10, 0, {-10, -10, 10, 10}},
        {"zero span at 12 o'clock: the whole circle", 0, -10, 0, -10, {-10, -10, 10, 10}},
        {"9 o'clock to 3 o'clock over the top", -10, 0, 10, 0, {-10, -10, 10, 0}},
        {"3 o'clock to 9 o'clock under the bottom", 10, 0, -10, 0, {-10, 0, 10, 10}},
        {"a far end is a point; axis points at the start's radius", 0, -10, 30, 0, {0, -10, 30, 0}},
    };
    for (const Case &c : cases) {
        ARC_BOUNDS a = calc_arc_bounds(100, 50, 100 + c.xs, 50 + c.ys, 100 + c.xe, 50 + c.ye);
        expect_box(a, Box{100 + c.box.x1, 50 + c.box.y1, 100 + c.box.x2, 50 + c.box.y2}, 1e-4, c.what);
    }
}

TEST(ArcBounds, SegmentHoldsTheCentreAndZeroRadiusIsTheCentre) {
    ARC_BOUNDS s = calc_arc_segment_bounds(100, 50, 108, 56, 106, 58);
    expect_box(s, Box{100, 50, 108, 58}, 1e-4, "short arc's segment");
    ARC_BOUNDS a = calc_arc_bounds(100, 50, 108, 56, 106, 58);
    expect_box(a, Box{106, 56, 108, 58}, 1e-4, "the same arc alone");
    ARC_BOUNDS z = calc_arc_bounds(20, 30, 20, 30, 20, 30);
    expect_box(z, Box{20, 30, 20, 30}, 0, "start on the centre");
}

TEST(ArcBounds, RandomArcsMatchTheReference) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> pos(-500, 500), rad(0.5, 300), ang(0, 2 * M_PI);
    for (int i = 0; i < 20000; i++) {
        double xc = pos(rng), yc = pos(rng), r = rad(rng), a0 = ang(rng), a1 = ang(rng);
        float xs = float(xc + r * std::sin(a0)), ys = float(yc - r * std::cos(a0));
        float xe = float(xc + r * std::sin(a1)), ye = float(yc - r * std::cos(a1));
        // Stay clear of directions where float rounding decides the octet.
        double d0 = std::fmod(a0, M_PI / 4), d1 = std::fmod(a1, M_PI / 4);
        if (d0 < 1e-3 || d0 > M_PI / 4 - 1e-3 || d1 < 1e-3 || d1 > M_PI / 4 - 1e-3 ||
            std::fabs(a1 - a0) < 1e-3)
            continue;
        double tol = 1e-3 * (1 + r + std::fabs(xc) + std::fabs(yc)) * 1e-2;
        bool seg = i & 1;
        ARC_BOUNDS got = seg ? calc_arc_segment_bounds(float(xc), float(yc), xs, ys, xe, ye)
                             : calc_arc_bounds(float(xc), float(yc), xs, ys, xe, ye);
        Box want = reference(float(xc), float(yc), xs, ys, xe, ye, seg);
        ASSERT_NEAR(got.x1, want.x1, tol) << i;
        ASSERT_NEAR(got.y1, want.y1, tol) << i;
        ASSERT_NEAR(got.x2, want.x2, tol) << i;
        ASSERT_NEAR(got.y2, want.y2, tol) << i;
        ASSERT_LE(got.x1, got.x2);
        ASSERT_LE(got.y1, got.y2);
    }
}

TEST(ArcBoundsDeath, OctetOutOfRangeStopsTheProgram) {
    EXPECT_EXIT(gen_octet(8, 1), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(rotate_octet(POINT02{0, 0, 0, 0}, -1), ::testing::ExitedWithCode(1), "");
}

TEST(ArcBounds, GenOctetTable) {
    const float want[8][2] = {{0, -4}, {4, 0}, {4, 0}, {0, 4}, {0, 4}, {-4, 0}, {-4, 0}, {0, -4}};
    for (int k = 0; k < 8; k++) {
        FPOINT p = gen_octet(k, 4);
        EXPECT_EQ(p.x, want[k][0]) << k;
        EXPECT_EQ(p.y, want[k][1]) << k;
    }
}
