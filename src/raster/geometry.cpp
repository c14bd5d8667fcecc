// Geometry maths and the affine transform.
#include "raster/geometry.h"

#include "settings/err_log.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
// Does the plane geometry for drawing: angles and octets of arc directions, arc radii and centres,
// sampling and inverting a cubic curve, and composing affine transforms. Results are mostly worked
// out in float or double and become pixels only through whole_int and round_half, which hold them
// to the int range. Curve sampling, single curve points and the parameter search share one weight
// formula, curve_point, so they agree on where the curve runs. The free functions keep nothing
// between calls; the curve builders return a block the caller must free, and a T_MATRIX
// accumulates its steps in call order.
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// The whole part of v toward zero, held to the int range (NaN gives 0).
int whole_int(double v) {
    // NaN is the one value unequal to itself.
    if (!(v == v))
        return 0;
    // Both limits are tested before the cast, because converting a double outside the int range is
    // undefined behaviour.
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return int(v);
}

// The whole part of v + 0.5, the fraction dropped toward zero, held to the
// int range: a curve point far outside any window still has a pixel.
int round_half(double v) { return whole_int(v + 0.5); }

// -v, the negation of the lowest int held at the highest.
int negated(int v) { return v == INT_MIN ? INT_MAX : -v; }
}  // namespace

// Brings an angle into the range from 0 up to, but not including, a full turn; infinities and NaN
// give 0.
double abs_angle(double a) {
    if (!std::isfinite(a))
        return 0;
    if (a < 0 || a >= kTwoPi)
        a = std::fmod(a, kTwoPi);  // same result as repeated steps, without looping on huge angles
    while (a < 0)
        a += kTwoPi;
    // Adding a full turn to a tiny negative angle such as -1e-20 rounds to exactly kTwoPi, which
    // this loop takes back to 0.
    while (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

// Direction from point 1 to point 2 in radians. The arctangent is taken against |dx|, so it covers
// only the right half; a leftward direction is mirrored and an upward one moved past zero. For
// (-1, -1), a is -pi/4 and the result 5 pi/4; for (1, -1) it is 7 pi/4.
double calc_angle(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1, dy = y2 - y1;
    // Avoids dividing by zero; two equal points count as pointing down, pi/2.
    if (dx == 0)
        return dy < 0 ? 3 * kPi / 2 : kPi / 2;
    double a = atan(dy / fabs(dx));
    if (dx < 0)
        return kPi - a;
    if (dy < 0)
        return a + kTwoPi;
    return a;
}

namespace {

// Octet of a point strictly inside one, or -1 on a border direction.
int octet_of(float dx, float dy) {
    float ax = fabsf(dx), ay = fabsf(dy);
    if (dx == 0 || dy == 0 || ax == ay)
        return -1;
    if (dx > 0 && dy < 0)
        return ax < ay ? 0 : 1;
    if (dx > 0 && dy > 0)
        return ax > ay ? 2 : 3;
    if (dx < 0 && dy > 0)
        return ax < ay ? 4 : 5;
    return ax > ay ? 6 : 7;
}

}  // namespace

// A direction on a border goes to the octet that begins there, counted clockwise: straight up
// gives 0, right gives 2, the up-right diagonal gives 1. A point equal to the centre gives 4.
int get_octet_cb(float xc, float yc, float x, float y) {
    float dx = x - xc, dy = y - yc;
    int o = octet_of(dx, dy);
    if (o >= 0)
        return o;
    if (dx == 0)
        return dy < 0 ? 0 : 4;
    if (dy == 0)
        return dx > 0 ? 2 : 6;
    if (dx > 0)
        return dy < 0 ? 1 : 3;
    return dy > 0 ? 5 : 7;
}

// Differs from get_octet_cb only on the axes, where the direction goes to the octet that ends
// there: straight up gives 7, right gives 1. Diagonals are settled the same way in both, and a
// point equal to the centre gives 3.
int get_octet_ab(float xc, float yc, float x, float y) {
    float dx = x - xc, dy = y - yc;
    int o = octet_of(dx, dy);
    if (o >= 0)
        return o;
    if (dx == 0)
        return dy < 0 ? 7 : 3;
    if (dy == 0)
        return dx > 0 ? 1 : 5;
    if (dx > 0)
        return dy < 0 ? 1 : 3;
    return dy > 0 ? 5 : 7;
}

// Turns an offset by quarter turns so that its octet's quadrant lands on the one where x and y are
// both positive or zero. The offset (3, -5) lies in octet 0 and becomes (5, 3).
FPOINT rotate_bounds(float x, float y, int octet) {
    switch (octet) {
    case 0:
    case 1:
        return FPOINT{-y, x};
    case 2:
    case 3:
        return FPOINT{x, y};
    case 4:
    case 5:
        return FPOINT{y, -x};
    case 6:
    case 7:
        return FPOINT{-x, -y};
    default:
        X_FATAL("Octet id not in range 0-7\n");
    }
}

POINT rotate_bounds(int x, int y, int octet) {
    switch (octet) {
    case 0:
    case 1:
        return POINT{negated(y), x};
    case 2:
    case 3:
        return POINT{x, y};
    case 4:
    case 5:
        return POINT{y, negated(x)};
    case 6:
    case 7:
        return POINT{negated(x), negated(y)};
    default:
        X_FATAL("Octet id not in range 0-7\n");
    }
}

int sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Differences and squares are taken in double, so large float coordinates do not overflow before
// the root.
float calc_dist(float x1, float y1, float x2, float y2) {
    double dx = double(x2) - x1, dy = double(y2) - y1;
    return float(sqrt(dx * dx + dy * dy));
}

// Half the chord equals radius times sin(angle / 2), solved for the radius. A chord of 10 with
// angle pi gives 5; a negative angle down to a full turn gives a negative radius. An angle of zero
// has no finite radius and returns 0.
float calc_arc_radius(float x1, float y1, float x2, float y2, double angle) {
    double s = sin(angle / 2);
    if (s == 0)
        return 0;
    return float(calc_dist(x1, y1, x2, y2) / 2 / s);
}

// Steps from point 1 by the radius, in a direction found by turning the chord's own. For (0, 0),
// (10, 0) and angle pi/2, the radius is about 7.07 and the centre (5, 5).
DPOINT calc_arc_centre(float x1, float y1, float x2, float y2, double angle) {
    double r = calc_arc_radius(x1, y1, x2, y2, angle);
    double e = (angle + kPi) / 2;
    double t = calc_angle(x1, y1, x2, y2);
    float dx = float(cos(t - e) * -r), dy = float(sin(t - e) * -r);
    debug("calc_arc_centre: dx = %f, x1 = %f, dy = %f, y1 = %f\n", double(dx), double(x1), double(dy), double(y1));
    return DPOINT{double(x1) + dx, double(y1) + dy};
}

// Keeps the start point's direction from the centre but moves it to the end point's distance, so
// both lie on one circle. With centre (0, 0), start (3, 4) and end (10, 0), the start becomes (6,
// 8). A start on the centre has no direction, so the end point is returned.
DPOINT recalc_arc_start_point(float xc, float yc, float xs, float ys, float xe, float ye) {
    double ds = calc_dist(xc, yc, xs, ys);
    if (ds == 0)
        return DPOINT{xe, ye};
    double de = calc_dist(xc, yc, xe, ye);
    return DPOINT{xc + (double(xs) - xc) * de / ds, yc + (double(ys) - yc) * de / ds};
}

DPOINT recalc_arc_end_point(float xc, float yc, float xs, float ys, float xe, float ye) {
    return recalc_arc_start_point(xc, yc, xe, ye, xs, ys);
}

DPOINT recalc_arc_centre_point(float xc, float yc, float x1, float y1, float x2, float y2) {
    if (x1 == x2) {
        // Ends above each other: the bisector is the row halfway between
        // them, reached by a vertical move.
        return DPOINT{xc, (double(y1) + y2) / 2};
    }
    // The perpendicular bisector of the ends is written as x = o * y + g, and u is the centre's
    // horizontal distance from it. For ends (0, 0) and (4, 2), o is -0.5 and g is 2.5; a centre at
    // (3, 3) has u = 2.
    float o = -(y2 - y1) / (x2 - x1);
    float g = (x1 + x2) / 2 - o * (y1 + y2) / 2;
    float u = fabsf(g + o * yc - xc);
    if (o == 0)
        return DPOINT{g, yc};
    float v = (xc - g) / o;
    // The centre takes the shorter of the horizontal and vertical moves onto the bisector. In the
    // example v is -1, a move of 4, so the horizontal one wins and gives (1, 3).
    if (fabsf(v - yc) > u)
        return DPOINT{g + o * yc, yc};
    return DPOINT{xc, v};
}

namespace {
// The ratio dx / dy, a zero dx counting as 0 and a zero dy as infinite.
double ratio(float dx, float dy) {
    if (dx == 0)
        return 0;
    if (dy == 0)
        return HUGE_VAL;
    return double(dx) / double(dy);
}
}  // namespace

// Compares the slopes from point 1 exactly, with no tolerance. Opposite directions have the same
// ratio, so point 1 may lie between the others.
int colinear(float x1, float y1, float x2, float y2, float x3, float y3) {
    return ratio(x2 - x1, y2 - y1) == ratio(x3 - x1, y3 - y1);
}

DPOINT calc_3_point_circle(float x1, float y1, float x2, float y2, float x3, float y3) {
    bool eq12 = x1 == x2 && y1 == y2, eq13 = x1 == x3 && y1 == y3, eq23 = x2 == x3 && y2 == y3;
    // These cases return point 2 in place of a centre; x1 == x2 is among them because a is a
    // divisor below.
    if (eq12 || eq13 || eq23 || colinear(x1, y1, x2, y2, x3, y3) || x1 == x2)
        return DPOINT{x2, y2};
    // Equal distance to points 1 and 2 gives a * xc + b * yc = -c, and points 2 and 3 give a like
    // equation with d; eliminating xc leaves yc. For (0, 0), (2, 0), (0, 2): c = 2, d = 0, den =
    // 4, and the centre is (1, 1).
    float a = x1 - x2, b = y1 - y2;
    float c = (x2 * x2 - x1 * x1 + y2 * y2 - y1 * y1) / 2;
    float d = (x2 * x2 - x3 * x3 + y2 * y2 - y3 * y3) / 2;
    float den = (x3 - x2) * b - a * (y3 - y2);
    if (den == 0)
        return DPOINT{x2, y2};
    float yc = (a * d - (x3 - x2) * c) / den;
    float xc = -(b * yc + c) / a;
    return DPOINT{xc, yc};
}

namespace {
// Inline where a curve is sampled: its samples are most of the work.
inline FPOINT curve_point(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float t) {
    // The four weights add up to 1 for every t. The curve starts at point 0, ends at point 3 and
    // at t = 0.5 passes midway between points 1 and 2, which it need not touch.
    float u = 1 - t;
    float w0 = u * u * (1 - 2 * t), w1 = 4 * t * u * u, w2 = 4 * t * t * u, w3 = t * t * (2 * t - 1);
    return FPOINT{w0 * x0 + w1 * x1 + w2 * x2 + w3 * x3, w0 * y0 + w1 * y1 + w2 * y2 + w3 * y3};
}
}  // namespace

FPOINT fcalc_curv_point(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float t) {
    return curve_point(x0, y0, x1, y1, x2, y2, x3, y3, t);
}

POINT calc_curv_point(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, float t) {
    FPOINT p = fcalc_curv_point(float(x0), float(y0), float(x1), float(y1), float(x2), float(y2), float(x3),
                                float(y3), t);
    return POINT{round_half(p.x), round_half(p.y)};
}

// The points lie directly behind the header in the same block, so they must not be freed on their
// own. The capacity n is not stored: whoever fills the curve must keep count within it.
CURVE *create_curve(int n) {
    if (n < 0)
        n = 0;
    size_t bytes = sizeof(CURVE) + size_t(n) * sizeof(POINT);
    CURVE *c = static_cast<CURVE *>(calloc(1, bytes));
    if (!c)
        X_FATAL("could not allocate %d bytes for CURVE\n", int(bytes));
    c->count = 0;
    c->points = reinterpret_cast<POINT *>(c + 1);
    return c;
}

CURVE_OUTLINE *create_curve_outline(int n) {
    if (n < 0)
        n = 0;
    size_t bytes = sizeof(CURVE_OUTLINE) + size_t(n) * sizeof(CURVE_SAMPLE);
    CURVE_OUTLINE *c = static_cast<CURVE_OUTLINE *>(calloc(1, bytes));
    if (!c)
        X_FATAL("could not allocate %d bytes for CURVE_OUTLINE\n", int(bytes));
    c->count = 0;
    c->samples = reinterpret_cast<CURVE_SAMPLE *>(c + 1);
    return c;
}

namespace {

// Samples n + 1 evenly spaced parameters after map has converted the control points.
template <class PT>
CURVE_OUTLINE *fit(int n, const PT ctl[4], float (*map)(float, int, int), int ox, int oy, int scale) {
    if (n < 1)
        n = 1;
    CURVE_OUTLINE *o = create_curve_outline(n + 1);
    float c[4][2];
    for (int i = 0; i < 4; i++) {
        c[i][0] = map(float(ctl[i].x), ox, scale);
        c[i][1] = map(float(ctl[i].y), oy, scale);
        o->ctl[i].x = whole_int(c[i][0]);
        o->ctl[i].y = whole_int(c[i][1]);
    }
    double step = 1.0 / n;
    for (int i = 0; i <= n; i++) {
        // Computed from i each time, so rounding errors do not build up along the curve.
        float t = float(i * step);
        FPOINT p = curve_point(c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1], c[3][0], c[3][1], t);
        int x = round_half(p.x), y = round_half(p.y);
        // Consecutive samples on one pixel are merged and the first one's t is kept, so count may
        // be below n + 1 and the last t below 1.
        if (o->count && o->samples[o->count - 1].x == x && o->samples[o->count - 1].y == y)
            continue;
        o->samples[o->count++] = CURVE_SAMPLE{x, y, t};
    }
    return o;
}

float keep_value(float v, int, int) { return v; }
// Scales, rounds to a whole pixel, then shifts: v = 2.5, scale 3 and origin 100 give 108.
float to_screen(float v, int origin, int scale) { return float(double(origin) + round_half(double(scale) * v)); }

}  // namespace

CURVE_OUTLINE *cubicfit(int n, POINT ctl[4]) { return fit(n, ctl, keep_value, 0, 0, 1); }

CURVE_OUTLINE *cubicfit(int n, FPOINT ctl[4], int ox, int oy, int scale) { return fit(n, ctl, to_screen, ox, oy, scale); }

// Estimates the parameter of the curve near (px, py), or -1 when no chord qualifies. It picks the
// nearest of ten chords, then refines within that chord's parameter span.
float calc_curve_param(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float px,
                       float py) {
    auto at = [&](float t) { return fcalc_curv_point(x0, y0, x1, y1, x2, y2, x3, y3, t); };
    double best = 2147483648.0;
    int win = -1;
    FPOINT wa = {0, 0}, wb = {0, 0};
    FPOINT prev = FPOINT{x0, y0};
    for (int i = 1; i <= 10; i++) {
        FPOINT b = at(float(i) / 11);
        FPOINT a = prev;
        prev = b;
        double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        double len2 = dx * dx + dy * dy;
        // A chord shorter than rounding noise counts as no chord.
        if (len2 < 1e-9)
            continue;
        // cross squared over len2 is the squared distance to the endless line through the chord,
        // not to the segment. On a tie the earlier chord stays.
        double cross = dx * (double(py) - a.y) - dy * (double(px) - a.x);
        double d2 = cross * cross / len2;
        if (d2 < best) {
            best = d2;
            win = i;
            wa = a;
            wb = b;
        }
    }
    if (win < 0)
        return -1;
    float ta = float(win - 1) / 11, tb = float(win) / 11;
    double Dx = double(wb.x) - wa.x, Dy = double(wb.y) - wa.y, G = Dx * Dx + Dy * Dy;
    // Position along the winning chord: 0 at wa, 1 at wb, and outside that range beyond its ends.
    auto proj = [&](double qx, double qy) {
        return G == 0 ? 0.5 : 1 - ((double(wb.x) - qx) * Dx + (double(wb.y) - qy) * Dy) / G;
    };
    double h = proj(px, py);
    float t = float(ta + h * (tb - ta));
    FPOINT q = at(t);
    double k0 = 0;
    for (int round = 0; round < 20; round++) {
        // k is half the gap between where the curve point projects and the chord fraction that
        // produced it. The loop ends once k settles, or after 20 rounds.
        double k = (proj(q.x, q.y) - (h - k0)) / 2;
        if (fabs(k0 - k) < 1e-6)
            break;
        t = float(ta + (tb - ta) * (h - k));
        q = at(t);
        k0 = k;
    }
    return std::isfinite(t) ? t : -1;
}

// Square root rounded down, built bit by bit from the top. For 10 the highest bit is 3, so a
// starts at 2; trying 3 passes since 3 <= 10 / 3, and the result is 3. Zero returns early because
// __builtin_clzl is undefined for it.
unsigned long isqrt(unsigned long n) {
    if (n == 0)
        return 0;
    // The highest bit set, from the instruction: with no table filled on
    // the first call, any thread may make that call.
    int log2 = int(sizeof(unsigned long) * 8) - 1 - __builtin_clzl(n);
    unsigned long a = 1UL << (log2 / 2);
    for (unsigned long b = a >> 1; b; b >>= 1) {
        unsigned long c = a | b;
        // c * c <= n without overflowing: c <= n / c.
        if (c <= n / c) {
            a = c;
            if (c * c == n)
                break;
        }
    }
    return a;
}

// ---------------------------------------------------------------------------

T_MATRIX::T_MATRIX() {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

T_MATRIX::T_MATRIX(float f0, float f1, float f2, float f3, float f4, float f5, float f6, float f7, float f8) {
    m[0][0] = f0;
    m[1][0] = f1;
    m[2][0] = f2;
    m[0][1] = f3;
    m[1][1] = f4;
    m[2][1] = f5;
    m[0][2] = f6;
    m[1][2] = f7;
    m[2][2] = f8;
}

// Both results are computed before either is stored, as ny still needs the old x. The bottom row
// is not used.
void T_MATRIX::apply(float &x, float &y) const {
    float nx = m[0][0] * x + m[0][1] * y + m[0][2];
    float ny = m[1][0] * x + m[1][1] * y + m[1][2];
    x = nx;
    y = ny;
}

void T_MATRIX::concat(const T_MATRIX *o) {
    // The product is built aside because each entry needs old values of m, which also lets a
    // matrix be concatenated with itself.
    float r[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[i][j] = o->m[i][0] * m[0][j] + o->m[i][1] * m[1][j] + o->m[i][2] * m[2][j];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            m[i][j] = r[i][j];
}

void T_MATRIX::concat(float f0, float f1, float f2, float f3, float f4, float f5, float f6, float f7, float f8) {
    T_MATRIX o(f0, f1, f2, f3, f4, f5, f6, f7, f8);
    concat(&o);
}

// Order matters: translate(10, 0) then scale(2, 2) takes (1, 0) to (22, 0), while the reverse
// order gives (12, 0).
void T_MATRIX::translate(float dx, float dy) { concat(1, 0, 0, 0, 1, 0, dx, dy, 1); }
void T_MATRIX::scale(float sx, float sy) { concat(sx, 0, 0, 0, sy, 0, 0, 0, 1); }
void T_MATRIX::rotate_RAD(float a) {
    float c = float(cos(a)), s = float(sin(a));
    // Column by column: m00 = c, m10 = s, m01 = -s, m11 = c.
    concat(c, s, 0, -s, c, 0, 0, 0, 1);
}
// A turn of 90 degrees takes (1, 0) to (0, 1), clockwise on screen.
void T_MATRIX::rotate(float degrees) { rotate_RAD(float(degrees * kPi / 180)); }
void T_MATRIX::reflect_x() { concat(1, 0, 0, 0, -1, 0, 0, 0, 1); }
void T_MATRIX::reflect_y() { concat(-1, 0, 0, 0, 1, 0, 0, 0, 1); }
