// Circular arcs: octet records filtered at the start and end points, and
// the dotted form sampled at equal angles.
#include "raster/arc.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "raster/circle.h"
#include "raster/geometry.h"
#include "raster/pixel.h"
#include "settings/err_log.h"

namespace {

// Maps a point of a reference frame back into octet k.
POINT from_reference(POINT p, int octet) {
    // Octets pair up by quarter turn, and 2 and 3 are the unturned pair. Reference point (3, 10)
    // becomes (10, -3) in octet 0, (-10, 3) in octet 4 and (-3, -10) in octet 6.
    POINT r;
    switch (octet) {
    case 0:
    case 1:
        r.x = p.y;
        r.y = -p.x;
        break;
    case 2:
    case 3:
        r = p;
        break;
    case 4:
    case 5:
        r.x = -p.y;
        r.y = p.x;
        break;
    case 6:
    case 7:
        r.x = -p.x;
        r.y = -p.y;
        break;
    default:
        X_FATAL("Octet id not in range 0-7\n");
    }
    return r;
}

// b - a held to the int range.
int difference(int b, int a) {
    // Subtracts in 64 bits because two far-apart ints can differ by more than an int holds.
    long long d = (long long)b - a;
    return d > INT_MAX ? INT_MAX : d < INT_MIN ? INT_MIN : int(d);
}

POINT *alloc_octet(int n) {
    // Asks for at least one point, as malloc(0) may return null and would look like a failure.
    size_t bytes = size_t(n > 0 ? n : 1) * sizeof(POINT);
    POINT *p = static_cast<POINT *>(malloc(bytes));
    if (!p) X_FATAL("Allocating %d bytes for octet\n", int(bytes));
    return p;
}

// The reference list of an octet: list b for even octets, list a for odd.
void reference_list(const OCT01 *o, int octet, const POINT **list, int *n) {
    if (octet & 1) {
        *list = o->list_a;
        *n = o->cnt_a;
    } else {
        *list = o->list_b;
        *n = o->cnt_b;
    }
}

// Stores every point of an octet the arc crosses from end to end. The arc owns the new list until
// free_arc; an octet must be filled only once, or its earlier list would leak.
void full_octet(ARC *arc, const OCT01 *o, int octet) {
    const POINT *ref;
    int n;
    reference_list(o, octet, &ref, &n);
    POINT *p = alloc_octet(n);
    for (int i = 0; i < n; i++) p[i] = from_reference(ref[i], octet);
    arc->list[octet] = p;
    arc->count[octet] = n;
}

// which: 1 start filter, 2 end filter, 3 both, 4 either.
void filtered_octet(ARC *arc, const OCT01 *o, int octet, int which, POINT b, POINT e) {
    // In the reference frame the arc runs towards smaller x and larger y. s keeps points from the
    // start b onwards and t those up to the end e, both inclusive.
    const POINT *ref;
    int n;
    reference_list(o, octet, &ref, &n);
    POINT *p = alloc_octet(n);
    int k = 0;
    for (int i = 0; i < n; i++) {
        int s = ref[i].x <= b.x && ref[i].y >= b.y;
        int t = ref[i].x >= e.x && ref[i].y <= e.y;
        int keep = which == 1 ? s : which == 2 ? t : which == 3 ? (s && t) : (s || t);
        if (keep) p[k++] = from_reference(ref[i], octet);
    }
    // An octet with no points left holds a null list and count 0, which xdraw_arc skips.
    if (k == 0) {
        free(p);
        p = nullptr;
    }
    arc->list[octet] = p;
    arc->count[octet] = k;
}

// Zeroed memory gives all eight octets null lists and zero counts, so octets never filled can
// still be drawn and freed. The radius comes from the start point alone; the end point only
// settles where the arc stops.
ARC *new_arc(int xc, int yc, int xs, int ys, int xe, int ye, int dotted) {
    ARC *arc = static_cast<ARC *>(calloc(1, sizeof(ARC)));
    if (!arc && dotted) X_FATAL("allocating memory for arc\n");
    if (!arc) X_FATAL("allocating %d bytes for arc\n", int(sizeof(ARC)));
    arc->xc = xc;
    arc->yc = yc;
    arc->xs = xs;
    arc->ys = ys;
    arc->xe = xe;
    arc->ye = ye;
    float d = calc_dist(float(xc), float(yc), float(xs), float(ys));
    // The distance is cut to a whole number, and one that is not finite or would not fit an int
    // becomes 0.
    arc->radius = std::isfinite(d) && d < 2e9f ? int(d) : 0;
    arc->start_octet = get_octet_cb(float(xc), float(yc), float(xs), float(ys));
    arc->end_octet = get_octet_ab(float(xc), float(yc), float(xe), float(ye));
    return arc;
}

}  // namespace

// Picks the number of equal steps from the arc length, sweep in radians times radius, with wider
// gaps on larger arcs. Radius 100 over a quarter turn is about 157 long, and 157 / 12 gives 13
// steps.
int dither_arc_steps(int radius, double sweep) {
    double l = sweep * radius;
    double n;
    if (radius < 50)
        n = l / 8;
    else if (radius < 150)
        n = l / 12;
    else
        n = l / 16;
    // The range is settled before the conversion, since turning a NaN or an oversized double into
    // an int is undefined.
    if (!std::isfinite(n) || n < 0) n = 0;
    if (n > 1e6) n = 1e6;
    int steps = int(n);
    // From radius 450 the gaps widen instead: a full turn at radius 1000 would need 392 steps and
    // gets 178.
    if (radius >= 450 && steps > 178) steps = 178;
    // At least one step, because callers divide the sweep by the result.
    if (steps == 0) steps = 1;
    return steps;
}

// Builds the point lists by octet from one reference calculation for the radius. Octets strictly
// between start and end are copied whole, and the end octets are filtered. The caller releases the
// result with free_arc.
ARC *describe_arc(int xc, int yc, int xs, int ys, int xe, int ye) {
    ARC *arc = new_arc(xc, yc, xs, ys, xe, ye, 0);
    OCT01 *o = calc_octet01(arc->radius);
    int so = arc->start_octet, eo = arc->end_octet;
    POINT b = rotate_bounds(difference(xs, xc), difference(ys, yc), so);
    POINT e = rotate_bounds(difference(xe, xc), difference(ye, yc), eo);
    if (so != eo) {
        // The mask wraps 7 to 0: from octet 6 to octet 1 this fills 7 and 0. Neighbouring octets
        // leave nothing to fill.
        for (int k = (so + 1) & 7; k != eo; k = (k + 1) & 7) full_octet(arc, o, k);
        filtered_octet(arc, o, so, 1, b, e);
        filtered_octet(arc, o, eo, 2, b, e);
    } else if (b.x >= e.x && b.y <= e.y) {
        // Start and end share an octet with the start first, as with b (30, 40) and e (14, 48), so
        // only points between them stay. If b equals e, only that one point can pass.
        filtered_octet(arc, o, so, 3, b, e);
    } else {
        // The end lies before the start in the same octet, so the arc goes round through the other
        // seven and this octet keeps two pieces, one at each end.
        for (int k = (so + 1) & 7; k != so; k = (k + 1) & 7) full_octet(arc, o, k);
        filtered_octet(arc, o, so, 4, b, e);
    }
    return arc;
}

// Samples the arc at equal angles into list 0 alone, whichever octets it crosses. A zero radius
// returns an arc with no points.
ARC *describe_dither_arc(int xc, int yc, int xs, int ys, int xe, int ye) {
    ARC *arc = new_arc(xc, yc, xs, ys, xe, ye, 1);
    if (arc->radius == 0) return arc;
    double a = calc_angle(float(xc), float(yc), float(xs), float(ys));
    double b = calc_angle(float(xc), float(yc), float(xe), float(ye));
    double sweep = abs_angle(b - a);
    int n = dither_arc_steps(arc->radius, sweep);
    POINT *p = static_cast<POINT *>(malloc(size_t(n + 1) * sizeof(POINT)));
    if (!p) X_FATAL("allocating memory for arc\n");
    double angle = a, step = sweep / n;
    // n steps need n + 1 points, so both ends are included. Points are relative to the centre, as
    // xdraw_arc passes the centre separately.
    for (int k = 0; k <= n; k++) {
        p[k].x = int(arc->radius * cos(angle));
        p[k].y = int(arc->radius * sin(angle));
        angle += step;
    }
    arc->list[0] = p;
    arc->count[0] = n + 1;
    return arc;
}

void xdraw_arc(ARC *arc, int colour, int width) {
    if (!arc) return;
    for (int i = 0; i < 8; i++)
        if (arc->count[i] > 0 && arc->list[i])
            draw_fill_pixel_list(arc->list[i], arc->count[i], arc->xc, arc->yc, colour, width);
}

// Only the centre and the two end points change, held to the int range. The lists are relative to
// the centre and follow without being rebuilt.
void relocate_arc(ARC *arc, int x, int y) {
    if (!arc) return;
    long long dx = (long long)x - arc->xc, dy = (long long)y - arc->yc;
    auto moved = [](int v, long long d) {
        long long m = v + d;
        return m > INT_MAX ? INT_MAX : m < INT_MIN ? INT_MIN : int(m);
    };
    arc->xc = x;
    arc->yc = y;
    arc->xs = moved(arc->xs, dx);
    arc->ys = moved(arc->ys, dy);
    arc->xe = moved(arc->xe, dx);
    arc->ye = moved(arc->ye, dy);
}

void free_arc(ARC *arc) {
    if (!arc) return;
    for (int i = 0; i < 8; i++) free(arc->list[i]);
    free(arc);
}

void draw_arc(int xc, int yc, int xs, int ys, int xe, int ye, int colour) {
    ARC *arc = describe_arc(xc, yc, xs, ys, xe, ye);
    xdraw_arc(arc, colour, 1);
    free_arc(arc);
}

// Draws straight to the raster from two end points and a sweep, building no ARC. The centre is
// returned even when nothing was drawn, so it may not be finite.
DPOINT draw_dither_arc(float x1, float y1, float x2, float y2, double sweep, int colour) {
    DPOINT c = calc_arc_centre(x1, y1, x2, y2, sweep);
    // A degenerate chord or sweep gives no usable centre: draw nothing.
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(sweep)) return c;
    double r = calc_dist(float(c.x), float(c.y), x1, y1);
    if (!std::isfinite(r) || r == 0 || r > 1e9) return c;
    double angle = calc_angle(float(c.x), float(c.y), x1, y1);
    // The whole-number radius only sets the step count; the dots are placed with the exact r.
    int n = dither_arc_steps(int(r), sweep);
    double step = sweep / n;
    for (int k = 0; k <= n; k++) {
        double px = c.x + r * cos(angle), py = c.y + r * sin(angle);
        // Skips dots too far out to convert to int.
        if (fabs(px) < 1e9 && fabs(py) < 1e9) fill_pixel(int(px), int(py), colour);
        angle += step;
    }
    return c;
}
