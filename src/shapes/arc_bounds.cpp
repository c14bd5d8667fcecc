// Arc boxes by octets: the end points, the axis points of every octet the
// arc crosses whole, and the boundary points of the two partial octets.
#include "shapes/arc_bounds.h"

#include <cmath>

#include "raster/geometry.h"
#include "settings/err_log.h"

// Whether an octet's axis point is on the vertical (0) or horizontal (1)
// axis, and whether the octet is even (1: its far end in the turned frame
// is the diagonal point).
const int octet_lookup[8] = {0, 1, 1, 0, 0, 1, 1, 0};
const int octet_rotate_lookup[8] = {1, 0, 1, 0, 1, 0, 1, 0};

namespace {
const double diagonal_cos = std::cos(M_PI / 4);
const double diagonal_sin = std::sin(M_PI / 4);

struct BOX {
    float x1, y1, x2, y2;
    void add(float x, float y) {
        if (x < x1) x1 = x;
        if (x > x2) x2 = x;
        if (y < y1) y1 = y;
        if (y > y2) y2 = y;
    }
    void add(POINT02 p) {
        add(p.x1, p.y1);
        add(p.x2, p.y2);
    }
};

FPOINT diagonal(float r) { return FPOINT{float(r * diagonal_cos), float(r * diagonal_sin)}; }

BOX calc_relative_arc_bounds(float xc, float yc, float xs, float ys, float xe, float ye) {
    FPOINT s{xs - xc, ys - yc}, e{xe - xc, ye - yc};
    float r = calc_dist(xc, yc, xs, ys);
    int os = get_octet_cb(xc, yc, xs, ys);
    int oe = get_octet_ab(xc, yc, xe, ye);
    FPOINT sr = rotate_bounds(s.x, s.y, os), er = rotate_bounds(e.x, e.y, oe);
    BOX b{s.x, s.y, s.x, s.y};
    b.add(e.x, e.y);
    if (os == oe) {
        if (sr.x >= er.x && sr.y <= er.y) return b;
        for (int k = (os + 1) & 7; k != oe; k = (k + 1) & 7) {
            FPOINT p = gen_octet(k, r);
            b.add(p.x, p.y);
        }
        return b;
    }
    for (int k = (os + 1) & 7; k != oe; k = (k + 1) & 7) {
        FPOINT p = gen_octet(k, r);
        b.add(p.x, p.y);
    }
    FPOINT far = octet_rotate_lookup[os] ? diagonal(r) : FPOINT{0, r};
    b.add(rotate_octet(POINT02{far.x, far.y, sr.x, sr.y}, os));
    FPOINT near = octet_rotate_lookup[oe] ? FPOINT{r, 0} : diagonal(r);
    b.add(rotate_octet(POINT02{near.x, near.y, er.x, er.y}, oe));
    return b;
}
}  // namespace

FPOINT gen_octet(int octet, float r) {
    if (octet < 0 || octet > 7) X_FATAL("Octet id not in range 0-7\n");
    // The quadrant's sign: octets 1-4 lie right of or below the centre.
    float sgn = (octet >= 1 && octet <= 4) ? r : -r;
    return octet_lookup[octet] ? FPOINT{sgn, 0} : FPOINT{0, sgn};
}

POINT02 rotate_octet(POINT02 p, int octet) {
    switch (octet) {
    case 0:
    case 1:
        return POINT02{p.y1, -p.x1, p.y2, -p.x2};
    case 2:
    case 3:
        return p;
    case 4:
    case 5:
        return POINT02{-p.y1, p.x1, -p.y2, p.x2};
    case 6:
    case 7:
        return POINT02{-p.x1, -p.y1, -p.x2, -p.y2};
    default:
        X_FATAL("Octet id not in range 0-7\n");
    }
}

ARC_BOUNDS calc_arc_bounds(float xc, float yc, float xs, float ys, float xe, float ye) {
    BOX b = calc_relative_arc_bounds(xc, yc, xs, ys, xe, ye);
    return ARC_BOUNDS{b.x1 + xc, b.y1 + yc, b.x2 + xc, b.y2 + yc};
}

ARC_BOUNDS calc_arc_segment_bounds(float xc, float yc, float xs, float ys, float xe, float ye) {
    BOX b = calc_relative_arc_bounds(xc, yc, xs, ys, xe, ye);
    b.add(0, 0);
    return ARC_BOUNDS{b.x1 + xc, b.y1 + yc, b.x2 + xc, b.y2 + yc};
}
