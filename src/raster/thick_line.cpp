// Lines of a given width: bands of one-pixel runs for horizontal and
// vertical lines, a filled quadrilateral for the others.
#include "raster/thick_line.h"

#include <climits>
#include <cmath>

#include "raster/clip.h"
#include "raster/line.h"
#include "raster/polygon.h"

namespace {
// A position moved by part of a line's width, held to the int range: a
// line far out stays off the clip region instead of wrapping round.
int shifted(int v, long long d) {
    long long m = v + d;
    return m > INT_MAX ? INT_MAX : m < INT_MIN ? INT_MIN : int(m);
}
}  // namespace

void draw_line(int x1, int y1, int x2, int y2, int colour, int width) {
    if (width <= 0) return;
    if (width == 1) {
        draw_line(x1, y1, x2, y2, colour);
        return;
    }
    if (x1 == x2) {
        int cx1 = shifted(x1, -(width / 2)), cx2 = shifted(x1, (width - 1) / 2), cy1 = y1, cy2 = y2;
        if (!clip_xy(cx1, cy1, cx2, cy2)) return;
        int lo = cx1 < cx2 ? cx1 : cx2, hi = cx1 < cx2 ? cx2 : cx1;
        for (int x = lo; x <= hi; x++) draw_vline(x, cy1, x, cy2, colour);
    } else if (y1 == y2) {
        int cy1 = shifted(y1, -(width / 2)), cy2 = shifted(y1, (width - 1) / 2), cx1 = x1, cx2 = x2;
        if (!clip_xy(cx1, cy1, cx2, cy2)) return;
        int lo = cy1 < cy2 ? cy1 : cy2, hi = cy1 < cy2 ? cy2 : cy1;
        for (int y = lo; y <= hi; y++) draw_hline(cx1, y, cx2, y, colour);
    } else {
        draw_thick_line(x1, y1, x2, y2, width, colour);
    }
}

void draw_thick_line(int x1, int y1, int x2, int y2, int width, int colour) {
    if (width < 1 || x1 == x2 || y1 == y2) return;
    POINT a, b;
    if (y1 < y2) {
        a.x = x1, a.y = y1, b.x = x2, b.y = y2;
    } else {
        a.x = x2, a.y = y2, b.x = x1, b.y = y1;
    }
    double dx = double(a.x) - b.x, dy = double(a.y) - b.y;
    int h1 = width / 2, h2 = width / 2 + width % 2;  // (width + 1) / 2 without passing INT_MAX
    double len = sqrt(dx * dx + dy * dy);
    // Each quotient is held in single precision and rounded half away
    // from zero.
    long r1 = lroundf(float(h1 * dy / len)), r2 = lroundf(float(h1 * dx / len));
    long r3 = lroundf(float(h2 * dy / len)), r4 = lroundf(float(h2 * dx / len));
    POINT c[4];
    c[0].x = shifted(b.x, -r1), c[0].y = shifted(b.y, r2);
    c[1].x = shifted(b.x, r3), c[1].y = shifted(b.y, -r4);
    c[2].x = shifted(a.x, r3), c[2].y = shifted(a.y, -r4);
    c[3].x = shifted(a.x, -r1), c[3].y = shifted(a.y, r2);
    draw_fill_poly(4, c, colour);
}
