// Cubic curves: the sampled outline of a curve joined into a connected
// pixel path of line segments.
#include "raster/curve.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "raster/line.h"
#include "raster/pixel.h"
#include "settings/err_log.h"

namespace {

// The chords' points one after another, reused from curve to curve; a
// chord's first point is left out where it repeats the last one kept.
std::vector<POINT> joined;

// Joins the outline's chords into joined; the count of points is returned.
size_t join_chords(const CURVE_OUTLINE *outline, int dashed) {
    int segs = outline->count - 1;
    long long room = 0;
    bool fits = true;
    for (int i = 0; i < segs; i++) {
        const CURVE_SAMPLE &a = outline->samples[i], &b = outline->samples[i + 1];
        long long r = line_point_room(a.x, a.y, b.x, b.y);
        fits = fits && r <= 0x7fffffffLL / 8;
        room += r;
    }
    if (dashed) reset_dither_line();
    size_t len = 0;
    if (fits) {
        // Room for every chord at once, so that each is written in place.
        if (joined.size() < size_t(room)) joined.resize(size_t(room));
        POINT *p = joined.data();
        for (int i = 0; i < segs; i++) {
            const CURVE_SAMPLE &a = outline->samples[i], &b = outline->samples[i + 1];
            size_t at = len;
            int n = put_line_points(p + at, a.x, a.y, b.x, b.y, dashed != 0);
            len += size_t(n);
            if (n > 0 && at > 0 && p[at].x == p[at - 1].x && p[at].y == p[at - 1].y) {
                memmove(p + at, p + at + 1, size_t(n - 1) * sizeof(POINT));
                len--;
            }
        }
    } else {
        // A chord too long to be held: the line's own check stops there.
        joined.clear();
        for (int i = 0; i < segs; i++) {
            const CURVE_SAMPLE &a = outline->samples[i], &b = outline->samples[i + 1];
            size_t at = joined.size();
            int n = append_line_points(joined, a.x, a.y, b.x, b.y, dashed != 0);
            if (n > 0 && at > 0 && joined[at].x == joined[at - 1].x && joined[at].y == joined[at - 1].y)
                joined.erase(joined.begin() + long(at));
        }
        len = joined.size();
    }
    return len;
}

CURVE *join_outline(CURVE_OUTLINE *outline, int dashed) {
    if (!outline) return nullptr;
    size_t len = join_chords(outline, dashed);
    CURVE *c = create_curve(int(len));
    for (int k = 0; k < 4; k++) c->ctl[k] = outline->ctl[k];
    if (len > 0) memcpy(c->points, joined.data(), len * sizeof(POINT));
    c->count = int(len);
    return c;
}

// The samples of the curve through the four points, in view pixels.
CURVE_OUTLINE *fit_points(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int ox,
                          int oy, int scale) {
    FPOINT ctl[4];
    ctl[0].x = x0, ctl[0].y = y0;
    ctl[1].x = x1, ctl[1].y = y1;
    ctl[2].x = x2, ctl[2].y = y2;
    ctl[3].x = x3, ctl[3].y = y3;
    return cubicfit(23, ctl, ox, oy, scale);
}

CURVE *describe_common(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int ox,
                       int oy, int scale, int dashed) {
    CURVE_OUTLINE *o = fit_points(x0, y0, x1, y1, x2, y2, x3, y3, ox, oy, scale);
    if (!o) return nullptr;
    CURVE *c = join_outline(o, dashed);
    free(o);
    return c;
}

}  // namespace

CURVE *fill_curve_outline(CURVE_OUTLINE *outline) { return join_outline(outline, 0); }
CURVE *fill_dither_curve_outline(CURVE_OUTLINE *outline) { return join_outline(outline, 1); }

CURVE *describe_curve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int ox,
                      int oy, int scale) {
    return describe_common(x0, y0, x1, y1, x2, y2, x3, y3, ox, oy, scale, 0);
}

CURVE *describe_dither_curve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                             int ox, int oy, int scale) {
    return describe_common(x0, y0, x1, y1, x2, y2, x3, y3, ox, oy, scale, 1);
}

void xdraw_curve(CURVE *curve, int colour, int width) {
    if (!curve || curve->count <= 0) return;
    draw_fill_pixel_list(curve->points, curve->count, 0, 0, colour, width);
}

// The path is drawn from where it was joined: it is not kept.
void draw_dither_curve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int ox,
                       int oy, int scale, int colour) {
    CURVE_OUTLINE *o = fit_points(x0, y0, x1, y1, x2, y2, x3, y3, ox, oy, scale);
    if (!o) return;
    size_t len = join_chords(o, 1);
    free(o);
    if (len > 0) draw_fill_pixel_list(joined.data(), int(len), 0, 0, colour, 1);
}
