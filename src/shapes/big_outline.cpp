// Chords and spans of very large round shapes, bounded by the clip region:
// the octet lists of such a shape would take memory in proportion to the
// radius, which a bent arc or a scaled document can make millions.
#include "shapes/big_outline.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "raster/clip.h"
#include "raster/line.h"
#include "shapes/kinds.h"

namespace {
int px(double v) {
    if (!(v == v)) return 0;
    return clamp_pixel((int64_t)std::llround(std::max(-(double)PIXEL_LIMIT, std::min((double)PIXEL_LIMIT, v))));
}
}  // namespace

bool box_meets_clip(double x1, double y1, double x2, double y2) {
    if (clip_region_is_empty()) return false;
    CLIP_RECT c = get_clip_region();
    return x2 >= c.x1 - 1 && x1 <= c.x2 + 1 && y2 >= c.y1 - 1 && y1 <= c.y2 + 1;
}

namespace {
// The clip region grown by two pixels, so that chords ending just outside
// it still reach its edge.
struct REGION {
    double x1, y1, x2, y2;
};
REGION clip_grown() {
    CLIP_RECT c = get_clip_region();
    return REGION{c.x1 - 2.0, c.y1 - 2.0, c.x2 + 2.0, c.y2 + 2.0};
}
// Of the ring with radii ax, ay around (cx, cy), in units of those radii:
// the nearest and farthest point of the region.
void ring_reach(const REGION &g, double cx, double cy, double ax, double ay, double *near, double *far) {
    auto sq = [](double v) { return v * v; };
    double nx = std::min(std::max(cx, g.x1), g.x2) - cx, ny = std::min(std::max(cy, g.y1), g.y2) - cy;
    *near = sq(nx / ax) + sq(ny / ay);
    double fx = std::max(std::fabs(g.x1 - cx), std::fabs(g.x2 - cx)), fy = std::max(std::fabs(g.y1 - cy), std::fabs(g.y2 - cy));
    *far = sq(fx / ax) + sq(fy / ay);
}
// The parameter interval of the ring that can fall in the region, when
// the centre lies outside it (then under half a turn wide); false when the
// whole ring may show.
bool ring_window(const REGION &g, double cx, double cy, double ax, double ay, double *lo, double *hi) {
    if (cx >= g.x1 && cx <= g.x2 && cy >= g.y1 && cy <= g.y2) return false;
    auto param = [&](double x, double y) { return std::atan2((x - cx) / ax, -(y - cy) / ay); };
    double ref = param((g.x1 + g.x2) / 2, (g.y1 + g.y2) / 2);
    *lo = M_PI, *hi = -M_PI;
    for (double x : {g.x1, g.x2})
        for (double y : {g.y1, g.y2}) {
            double a = std::remainder(param(x, y) - ref, 2 * M_PI);
            *lo = std::min(*lo, a), *hi = std::max(*hi, a);
        }
    *lo += ref, *hi += ref;
    return true;
}
// At most this many chords in one call: past it the positions themselves
// (radii near the float range) are no finer than the chords.
constexpr double MAX_CHORDS = 1 << 20;
void chords(double cx, double cy, double ax, double ay, double from, double to, double step, int colour,
            bool dithered) {
    double steps = std::ceil((to - from) / step);
    long n = steps >= 1 ? (long)std::min(steps, MAX_CHORDS) : 1;
    double d = (to - from) / n;
    double x0 = cx + ax * std::sin(from), y0 = cy - ay * std::cos(from);
    for (long i = 1; i <= n; i++) {
        double a = from + d * i;
        double x1 = cx + ax * std::sin(a), y1 = cy - ay * std::cos(a);
        if (box_meets_clip(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1))) {
            if (dithered) draw_dither_line(px(x0), px(y0), px(x1), px(y1), colour, 31, 7);
            else draw_line(px(x0), px(y0), px(x1), px(y1), colour);
        }
        x0 = x1;
        y0 = y1;
    }
}
}  // namespace

// Work stays in proportion to what shows: only the rings of a thick
// outline that pass through the clip region are drawn, and of each only
// the part that can fall in it.
void draw_big_arc(double cx, double cy, double rx, double ry, double a0, double span, int colour, int thickness,
                  bool dithered) {
    if (thickness < 1) thickness = 1;
    if (clip_region_is_empty() || !(rx >= 0 && ry >= 0) || !std::isfinite(cx) || !std::isfinite(cy)) return;
    REGION g = clip_grown();
    long last = (long)std::min<double>(thickness - 1, std::floor(std::min(rx, ry)));
    // A ring k meets the region when its nearest point is inside it and
    // its farthest outside; both only grow with k, so the rings that meet
    // it are one run of k, found by halving.
    auto reach = [&](long k, double *n, double *f) { ring_reach(g, cx, cy, rx - k, ry - k, n, f); };
    long first = 0, hi = last;
    while (first < hi) {
        long m = first + (hi - first) / 2;
        double n, f;
        reach(m, &n, &f);
        if (f >= 1) hi = m;
        else first = m + 1;
    }
    long lo = first;
    hi = last;
    while (lo < hi) {
        long m = lo + (hi - lo + 1) / 2;
        double n, f;
        reach(m, &n, &f);
        if (n <= 1) lo = m;
        else hi = m - 1;
    }
    for (long k = first; k <= lo; k++) {
        double ax = rx - k, ay = ry - k;
        if (ax <= 0 || ay <= 0) {
            // The centre itself.
            if (box_meets_clip(cx, cy, cx, cy)) draw_line(px(cx), px(cy), px(cx), px(cy), colour);
            break;
        }
        double n, f;
        reach(k, &n, &f);
        if (n > 1 || f < 1) continue;
        double r = std::max(ax, ay);
        // A chord of angle d stays within r (1 - cos(d / 2)) of the curve;
        // for radii where 1 - 0.5 / r rounds to 1, 2 / sqrt(r) is that angle.
        double step = r > 2 ? 2 * std::acos(1 - 0.5 / r) : M_PI / 8;
        if (!(step > 0)) step = 2 / std::sqrt(r);
        double wlo, whi;
        if (!ring_window(g, cx, cy, ax, ay, &wlo, &whi)) {
            chords(cx, cy, ax, ay, a0, a0 + span, step, colour, dithered);
            continue;
        }
        // The shown part is the overlap of the window and the arc, a turn
        // either way.
        for (int t = -2; t <= 2; t++) {
            double s = std::max(a0, wlo + 2 * M_PI * t), e = std::min(a0 + span, whi + 2 * M_PI * t);
            if (s < e) chords(cx, cy, ax, ay, s, e, step, colour, dithered);
        }
    }
}

void fill_big_elipse(double cx, double cy, double rx, double ry, int colour) {
    if (rx <= 0 || ry <= 0 || !box_meets_clip(cx - rx, cy - ry, cx + rx, cy + ry)) return;
    CLIP_RECT c = get_clip_region();
    int top = (int)std::max<double>(c.y1, std::ceil(cy - ry)), bottom = (int)std::min<double>(c.y2, std::floor(cy + ry));
    for (int y = top; y <= bottom; y++) {
        double v = (y - cy) / ry;
        double h = rx * std::sqrt(std::max(0.0, 1 - v * v));
        double l = std::max<double>(c.x1, cx - h), r = std::min<double>(c.x2, cx + h);
        if (l <= r) draw_line(px(l), y, px(r), y, colour);
    }
}
