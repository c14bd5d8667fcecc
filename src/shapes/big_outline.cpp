// Chords and spans of very large round shapes, bounded by the clip region:
// the octet lists of such a shape would take memory in proportion to the
// radius, which a bent arc or a scaled document can make millions.
#include "shapes/big_outline.h"

#include <algorithm>
#include <cmath>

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

void draw_big_arc(double cx, double cy, double rx, double ry, double a0, double span, int colour, int thickness,
                  bool dithered) {
    if (thickness < 1) thickness = 1;
    for (int k = 0; k < thickness; k++) {
        double ax = rx - k, ay = ry - k;
        if (ax < 0 || ay < 0) break;
        if (!box_meets_clip(cx - ax, cy - ay, cx + ax, cy + ay)) continue;
        double r = std::max(ax, ay);
        // A chord of angle d stays within r (1 - cos(d / 2)) of the curve.
        double step = r > 2 ? 2 * std::acos(1 - 0.5 / r) : M_PI / 8;
        long n = (long)std::ceil(std::fabs(span) / step);
        if (n < 1) n = 1;
        double d = span / n;
        double x0 = cx + ax * std::sin(a0), y0 = cy - ay * std::cos(a0);
        for (long i = 1; i <= n; i++) {
            double a = a0 + d * i;
            double x1 = cx + ax * std::sin(a), y1 = cy - ay * std::cos(a);
            if (box_meets_clip(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1))) {
                if (dithered) draw_dither_line(px(x0), px(y0), px(x1), px(y1), colour, 31, 7);
                else draw_line(px(x0), px(y0), px(x1), px(y1), colour);
            }
            x0 = x1;
            y0 = y1;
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
