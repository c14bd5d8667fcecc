// CURVE_OBJECT: control lines, the segment cache and the curve parameter,
// bounds, transforms, drawing, printing and the "curve" record.
#include "shapes/curve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "objects/glue_object.h"
#include "objects/glue_point_list.h"
#include "objects/line_end.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "printing/prt_param.h"
#include "raster/clip.h"
#include "raster/curve.h"
#include "raster/line.h"
#include "raster/pixel.h"
#include "raster/thick_line.h"
#include "settings/err_log.h"
#include "shapes/big_outline.h"
#include "shapes/curve_edit.h"
#include "shapes/line.h"
#include "shapes/shape_common.h"

const char CURVE_OBJECT::CURVE_OBJECT_GUARD[] = "Curve Object Valiation";

namespace {
const char *object_message() { return shape_kind(GRAPHIC_OBJECT_CURVE)->object_message; }
int thickness_of(GRAPHIC_OBJECT_CORE *o) {
    const PROPERTY *p = o->read_property();
    return p ? p->get_line_thickness() : 1;
}
// The raster stops the program for an exclusive-or or patterned path
// wider than one pixel.
int outline_width(GRAPHIC_OBJECT_CORE *o, int colour) {
    int t = thickness_of(o);
    return t > 1 && (is_xor_colour(colour) || is_pattern_colour(colour)) ? 1 : t;
}
int floor_pixel(double v) { return clamp_pixel((int64_t)std::floor(std::fmax(-2.0 * PIXEL_LIMIT, v))); }
int ceil_pixel(double v) { return clamp_pixel((int64_t)std::ceil(std::fmin(2.0 * PIXEL_LIMIT, v))); }
wide_t square(wide_t v) { return v * v; }
// std::fmin and std::fmax as the bounds use them (a NaN gives the other
// value), without a call into the maths library: every curve read or
// moved takes some twenty of them.  Only the sign of a zero may differ,
// which no bound keeps (a pixel, a comparison).
inline double lower(double a, double b) { return b < a || a != a ? b : a; }
inline double higher(double a, double b) { return b > a || a != a ? b : a; }
}  // namespace

// ---------------------------------------------------------------- segment cache
void CURVE_SEG_ELEMENT::set_bounding_rectangle() {
    x1 = xs < xe ? xs : xe;
    x2 = xs < xe ? xe : xs;
    y1 = ys < ye ? ys : ye;
    y2 = ys < ye ? ye : ys;
}

int CURVE_SEG_ELEMENT::inside_bounding_rectangle(int x, int y, int margin) const {
    return (int64_t)x1 - margin <= x && x <= (int64_t)x2 + margin && (int64_t)y1 - margin <= y &&
           y <= (int64_t)y2 + margin;
}

void reregister_curve_seg(CURVE_SEG *s, POINT p0, POINT p1, POINT p2, POINT p3) {
    POINT ctl[4] = {p0, p1, p2, p3};
    CURVE_OUTLINE *o = cubicfit(11, ctl);
    if (!o) X_FATAL("could not prepare segmented curve\n");
    int len = o->count - 1;
    if (len > CURVE_SEG::ROOM || len < -1) X_FATAL("cound not build curve_seg, curve too big\n");
    s->len = len < 0 ? 0 : len;
    for (int i = 0; i < s->len; i++) {
        CURVE_SEG_ELEMENT &e = s->seg[i];
        const CURVE_SAMPLE &a = o->samples[i], &b = o->samples[i + 1];
        e.xs = a.x, e.ys = a.y, e.ts = a.t;
        e.xe = b.x, e.ye = b.y, e.te = b.t;
        int64_t dx = (int64_t)e.xe - e.xs, dy = (int64_t)e.ye - e.ys;
        e.dx = clamp_pixel(dx);
        e.dy = clamp_pixel(dy);
        // Samples of a curve's basis reach past its control points: two of
        // them far out on either side square past 63 bits, held there.
        uint64_t ux = (uint64_t)std::llabs(dx), uy = (uint64_t)std::llabs(dy), sx = ux * ux, sy = uy * uy;
        e.squared_length = sx > (uint64_t)INT64_MAX - sy ? INT64_MAX : (int64_t)(sx + sy);
        e.set_bounding_rectangle();
    }
    free(o);
}

namespace {
// The nearest piece whose box holds (x, y), -1 when none: the squared
// distance from its line goes to *d2.  Inside a piece's box the foot of
// the point lies on the piece, so that is its distance from the piece.
int nearest_piece(const CURVE_SEG *s, int x, int y, wide_t *d2) {
    int best = -1;
    for (int i = 0; i < s->len; i++) {
        const CURVE_SEG_ELEMENT &e = s->seg[i];
        if (!e.inside_bounding_rectangle(x, y, 0) || e.squared_length == 0) continue;
        // The pieces' offsets lie within 2^30 but the point may lie
        // anywhere, so the cross product is taken in 128 bits; its square
        // fits 64 unless the point is far off a long piece.
        wide_t c = (wide_t)((int64_t)x - e.xs) * e.dy - (wide_t)((int64_t)y - e.ys) * e.dx;
        wide_t a = c < 0 ? -c : c;
        wide_t d = a < 3037000499 ? (wide_t)((uint64_t)a * (uint64_t)a / (uint64_t)e.squared_length)
                                  : square(c) / e.squared_length;
        if (best < 0 || d < *d2) {
            best = i;
            *d2 = d;
        }
    }
    return best;
}

// The piece nearest to (x, y) by its true distance, the ends of the piece
// included, when below limit; -1 when none.  Beside a piece that runs
// along an axis, and beyond a turn of the curve, where no box holds the
// point, this is what finds it.
int nearest_chord(const CURVE_SEG *s, int x, int y, int limit, wide_t *d2) {
    int best = -1;
    for (int i = 0; i < s->len; i++) {
        const CURVE_SEG_ELEMENT &e = s->seg[i];
        wide_t d;
        if (e.squared_length == 0 || !segment_squared_distance(e.xs, e.ys, e.xe, e.ye, x, y, limit, &d)) continue;
        if (best < 0 || d < *d2) {
            best = i;
            *d2 = d;
        }
    }
    return best;
}
}  // namespace

float get_curve_point(const CURVE_SEG *s, const POINT p[4], int x, int y) {
    // The nearest piece within the pick distance.  Among pieces as near as
    // that, one whose box holds the point goes first, so a point that the
    // boxes found on its nearest piece keeps the parameter it always had.
    wide_t d2 = 0, box2 = 0;
    int i = nearest_chord(s, x, y, CURVE_PICK_LIMIT, &d2);
    if (i < 0) return -1;
    int b = nearest_piece(s, x, y, &box2);
    if (b >= 0 && box2 <= d2) i = b;
    const CURVE_SEG_ELEMENT &e = s->seg[i];
    double l = (double)e.squared_length;
    auto along = [&](double qx, double qy) {
        return l == 0 ? 0.5 : ((double)(e.xe - (double)e.xs) * (e.xe - qx) + ((double)e.ye - e.ys) * (e.ye - qy)) / l;
    };
    // The foot of the point on the piece: within it for a point in its box,
    // held to its ends for one beyond them.
    double I = 1 - std::fmin(1.0, std::fmax(0.0, along(x, y)));
    double ts = e.ts, te = e.te;
    double first = ts + I * (te - ts), t = first;
    double O = 0;
    for (int round = 0; round < 20; round++) {
        FPOINT c = fcalc_curv_point((float)p[0].x, (float)p[0].y, (float)p[1].x, (float)p[1].y, (float)p[2].x,
                                    (float)p[2].y, (float)p[3].x, (float)p[3].y, (float)t);
        double w = along(c.x, c.y);
        double O2 = ((1 - w) - (I - O)) / 2;
        if (std::fabs(O - O2) < 0.000001) break;
        t = ts + (te - ts) * (I - O2);
        O = O2;
    }
    // Where the curve turns sharply against its piece the refinement can
    // run away from the curve altogether; the piece's own estimate stands
    // then.
    return (float)(std::isfinite(t) && t >= 0 && t <= 1 ? t : first);
}

int distance_to_curve_seg(const CURVE_SEG *s, int x, int y, int limit) {
    wide_t d2 = 0;
    if (nearest_chord(s, x, y, limit, &d2) < 0) return -1;
    return (int)isqrt((unsigned long)d2);
}

namespace {
// Moves the four control points ctl to p0..p3 when one offset takes them all
// there, and gives that offset: -1 when no one offset does, 0 when they are
// where they were, 1 when they were moved.
int shift_controls(POINT ctl[4], POINT p0, POINT p1, POINT p2, POINT p3, int64_t *dx, int64_t *dy) {
    POINT n[4] = {p0, p1, p2, p3};
    *dx = (int64_t)n[0].x - ctl[0].x, *dy = (int64_t)n[0].y - ctl[0].y;
    for (int k = 1; k < 4; k++)
        if ((int64_t)n[k].x - ctl[k].x != *dx || (int64_t)n[k].y - ctl[k].y != *dy) return -1;
    if (*dx == 0 && *dy == 0) return 0;
    for (int k = 0; k < 4; k++) ctl[k] = n[k];
    return 1;
}
}  // namespace

int relocate_curve(CURVE *c, POINT p0, POINT p1, POINT p2, POINT p3) {
    if (!c) return 0;
    int64_t dx, dy;
    int moved = shift_controls(c->ctl, p0, p1, p2, p3, &dx, &dy);
    if (moved <= 0) return moved + 1;
    for (int i = 0; i < c->count; i++) {
        c->points[i].x = (int)(c->points[i].x + dx);
        c->points[i].y = (int)(c->points[i].y + dy);
    }
    return 1;
}

// ---------------------------------------------------------------- packed path
namespace {
// The codes: a step to a neighbour (or none) is dx + 1 in the low two bits
// and dy + 1 in the high two, so a byte of two such steps decodes without
// a table; a low field of 3 never is a step and marks the jumps.
enum : unsigned { SHORT_JUMP = 3, LONG_JUMP = 7 };

// Calls put(code) for each four-bit code of the steps of c's pixels.
template <class PUT>
void path_codes(const CURVE *c, PUT put) {
    for (int i = 1; i < c->count; i++) {
        const POINT &a = c->points[i - 1], &b = c->points[i];
        int64_t sx = (int64_t)b.x - a.x, sy = (int64_t)b.y - a.y;
        if (sx >= -1 && sx <= 1 && sy >= -1 && sy <= 1) {
            put(unsigned(sx + 1) | unsigned(sy + 1) << 2);
        } else if (sx >= -128 && sx <= 127 && sy >= -128 && sy <= 127) {
            put(SHORT_JUMP);
            for (int64_t v : {sx, sy}) {
                unsigned byte = unsigned(v) & 0xff;
                put(byte & 15), put(byte >> 4);
            }
        } else {
            put(LONG_JUMP);
            for (uint32_t v : {uint32_t(b.x) - uint32_t(a.x), uint32_t(b.y) - uint32_t(a.y)})
                for (int k = 0; k < 8; k++) put(unsigned(v >> (4 * k)) & 15);
        }
    }
}
// Two pixels as x, y, x, y, wrapping like the 32-bit sums they stand for.
typedef uint32_t PIXEL_PAIR __attribute__((vector_size(16)));
// For each byte of two steps: the offsets of its two pixels from the one
// before them, and of the second alone.
struct BYTE_STEPS {
    PIXEL_PAIR pixels[256], advance[256];
};
const BYTE_STEPS &byte_steps() {
    static const BYTE_STEPS steps = [] {
        BYTE_STEPS s;
        for (unsigned b = 0; b < 256; b++) {
            uint32_t dx0 = (b & 3) - 1, dy0 = ((b >> 2) & 3) - 1;
            uint32_t dx = dx0 + ((b >> 4) & 3) - 1, dy = dy0 + (b >> 6) - 1;
            s.pixels[b] = PIXEL_PAIR{dx0, dy0, dx, dy};
            s.advance[b] = PIXEL_PAIR{dx, dy, dx, dy};
        }
        return s;
    }();
    return steps;
}
std::vector<POINT> &path_pixels() {
    static std::vector<POINT> pixels;
    return pixels;
}
}  // namespace

CURVE_PATH *pack_curve_path(const CURVE *c) {
    if (!c) return nullptr;
    size_t codes = 0;
    path_codes(c, [&](unsigned) { codes++; });
    if (codes > INT32_MAX) X_FATAL("curve path of %zu steps\n", codes);
    CURVE_PATH *p = static_cast<CURVE_PATH *>(calloc(1, sizeof(CURVE_PATH) + (codes + 1) / 2));
    if (!p) X_FATAL("could not allocate %zu bytes for a curve path\n", sizeof(CURVE_PATH) + (codes + 1) / 2);
    for (int k = 0; k < 4; k++) p->ctl[k] = c->ctl[k];
    p->count = c->count > 0 ? c->count : 0;
    if (p->count > 0) p->first = c->points[0];
    p->codes = int32_t(codes);
    uint8_t *bytes = reinterpret_cast<uint8_t *>(p + 1);
    size_t n = 0;
    path_codes(c, [&](unsigned code) {
        bytes[n / 2] |= uint8_t(n % 2 ? code << 4 : code);
        n++;
    });
    return p;
}

POINT *unpack_curve_path(const CURVE_PATH *p, int *count) {
    std::vector<POINT> &out = path_pixels();
    *count = 0;
    if (!p || p->count <= 0) return out.data();
    if (out.size() < size_t(p->count)) out.resize(size_t(p->count));
    const uint8_t *bytes = p->code_bytes();
    uint32_t at = 0, codes = uint32_t(p->codes);
    auto next = [&]() -> unsigned {
        unsigned code = at < codes ? (bytes[at / 2] >> (at % 2 ? 4 : 0)) & 15 : 0;
        at++;
        return code;
    };
    POINT *o = out.data();
    uint32_t x = uint32_t(p->first.x), y = uint32_t(p->first.y);
    o[0] = p->first;
    int i = 1, n = p->count;
    const BYTE_STEPS &steps = byte_steps();
    while (i < n) {
        // Two pixels a byte while neither code is a jump (two steps left
        // need at least two codes, so the byte is whole).
        if (at % 2 == 0) {
            PIXEL_PAIR at_pixel = {x, y, x, y};
            while (i + 1 < n) {
                unsigned b = bytes[at / 2];
                if (b & (b >> 1) & 0x11) break;
                PIXEL_PAIR two = at_pixel + steps.pixels[b];
                memcpy(o + i, &two, sizeof two);
                at_pixel += steps.advance[b];
                i += 2, at += 2;
            }
            x = at_pixel[0], y = at_pixel[1];
            if (i >= n) break;
        }
        unsigned code = next();
        if (code == SHORT_JUMP) {
            unsigned bx = next(), by;
            bx |= next() << 4;
            by = next();
            by |= next() << 4;
            x += uint32_t(int32_t(int8_t(bx))), y += uint32_t(int32_t(int8_t(by)));
        } else if (code == LONG_JUMP) {
            uint32_t dx = 0, dy = 0;
            for (int k = 0; k < 8; k++) dx |= uint32_t(next()) << (4 * k);
            for (int k = 0; k < 8; k++) dy |= uint32_t(next()) << (4 * k);
            x += dx, y += dy;
        } else {
            x += (code & 3) - 1, y += (code >> 2) - 1;
        }
        o[i++] = POINT{int32_t(x), int32_t(y)};
    }
    *count = n;
    return o;
}

int relocate_curve_path(CURVE_PATH *p, POINT p0, POINT p1, POINT p2, POINT p3) {
    if (!p) return 0;
    int64_t dx, dy;
    int moved = shift_controls(p->ctl, p0, p1, p2, p3, &dx, &dy);
    if (moved <= 0) return moved + 1;
    // The steps are differences: moving the first pixel moves them all, with
    // the same wrapping as moving each.
    p->first.x = int32_t(uint32_t(p->first.x) + uint32_t(dx));
    p->first.y = int32_t(uint32_t(p->first.y) + uint32_t(dy));
    return 1;
}

void draw_curve_path(const CURVE_PATH *p, int colour, int width) {
    int count = 0;
    POINT *pixels = unpack_curve_path(p, &count);
    if (count > 0) draw_fill_pixel_list(pixels, count, 0, 0, colour, width);
}

// The weights expand to P0 + (4 P1 - 4 P0) t + (5 P0 - 8 P1 + 4 P2 - P3) t^2
// + (-2 P0 + 4 P1 - 4 P2 + 2 P3) t^3; the turning points are the roots of
// its derivative.  Negative weights carry the curve outside the box of its
// four points.
CURVE_BOX curve_extent(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    CURVE_BOX b{lower(x0, x3), lower(y0, y3), higher(x0, x3), higher(y0, y3)};
    auto axis = [](double a, double p, double q, double d, double &lo, double &hi) {
        double c1 = 4 * (p - a), c2 = 5 * a - 8 * p + 4 * q - d, c3 = -2 * a + 4 * p - 4 * q + 2 * d;
        auto at = [&](double t) { return a + t * (c1 + t * (c2 + t * c3)); };
        double A = 3 * c3, B = 2 * c2, C = c1;
        double roots[2];
        int n = 0;
        if (std::fabs(A) < 1e-12 * (std::fabs(B) + std::fabs(C) + 1)) {
            if (B != 0) roots[n++] = -C / B;
        } else {
            double disc = B * B - 4 * A * C;
            if (disc >= 0) {
                double r = std::sqrt(disc);
                roots[n++] = (-B + r) / (2 * A);
                roots[n++] = (-B - r) / (2 * A);
            }
        }
        for (int i = 0; i < n; i++)
            if (roots[i] > 0 && roots[i] < 1) {
                double v = at(roots[i]);
                lo = lower(lo, v);
                hi = higher(hi, v);
            }
    };
    axis(x0, x1, x2, x3, b.x1, b.x2);
    axis(y0, y1, y2, y3, b.y1, b.y2);
    return b;
}

// ---------------------------------------------------------------- constructors
CURVE_OBJECT::CURVE_OBJECT(const char *guard, DDEV *d, LINE_OBJECT *l1, LINE_OBJECT *l2, OBJ_ID id, PROPERTY *p,
                           int visible, int connected)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, CURVE_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_CURVE, id, p, visible, connected, nullptr),
      ctl_line1(l1), ctl_line2(l2) {
    tag = CURVE_OBJECT_TAG;
    // Filled now as well, so that the glue points placed before the
    // window's reregister_object already find the curve.
    rebuild_curve_seg();
    set_bound();
}

CURVE_OBJECT::CURVE_OBJECT(const char *guard, DDEV *d, float x1, float y1, float x2, float y2, float x3, float y3,
                           float x4, float y4, PROPERTY *p, GLUE_POINT_LIST *glue_points)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, CURVE_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_CURVE, -1, p, 1, 0, glue_points) {
    // The control lines hold properties equal to the curve's.
    PROPERTY *own = const_cast<PROPERTY *>(read_property());
    ctl_line1 = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, d, x1, y1, x2, y2, own, nullptr);
    ctl_line2 = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, d, x3, y3, x4, y4, own, nullptr);
    for (LINE_OBJECT *l : {ctl_line1, ctl_line2}) {
        l->make_visible(0);
        l->make_connected(1);
    }
    tag = CURVE_OBJECT_TAG;
    fix_curve_glue_points(x1, y1, x2, y2, x3, y3, x4, y4);
    // As scale_object, but the control lines were scaled as they were made.
    rebuild_curve_seg();
    set_bound();
    glue_scale(this);
}

CURVE_OBJECT::CURVE_OBJECT(const char *guard, CURVE_OBJECT *s)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, CURVE_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          s),
      p1_used(s->p1_used), p2_used(s->p2_used), p1_glued_to(s->p1_glued_to), p2_glued_to(s->p2_glued_to) {
    std::copy(s->seg_points, s->seg_points + 4, seg_points);
    ctl_line1 = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, s->ctl_line1);
    ctl_line2 = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, s->ctl_line2);
    copy_bounding_rectangle(s);
    tag = CURVE_OBJECT_TAG;
}

CURVE_OBJECT::~CURVE_OBJECT() {
    if (tag != CURVE_OBJECT_TAG) X_FATAL("CURVE_OBJECT::~CURVE_OBJECT(): filed object validation\n");
    delete ctl_line1;
    delete ctl_line2;
    free(outline);
    delete curve_seg;
    tag = 0;
}

CURVE_OBJECT *get_curve_object(GRAPHIC_OBJECT_CORE *o) {
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return get_curve_object(o->get_derived_object());
}
CURVE_OBJECT *get_curve_object(void *p) {
    GRAPHIC_OBJECT_CORE *o = get_graphic_object_core(p);
    uint32_t tag = o->get_type() == GRAPHIC_OBJECT_CURVE ? static_cast<CURVE_OBJECT *>(o)->get_tag() : 0;
    check_shape_kind(o, GRAPHIC_OBJECT_CURVE, tag);
    return static_cast<CURVE_OBJECT *>(o);
}

int CURVE_OBJECT::get_x1() const { return ctl_line1->get_x1(); }
int CURVE_OBJECT::get_y1() const { return ctl_line1->get_y1(); }
int CURVE_OBJECT::get_x2() const { return ctl_line2->get_x2(); }
int CURVE_OBJECT::get_y2() const { return ctl_line2->get_y2(); }
void CURVE_OBJECT::get_points(POINT p[4]) const {
    p[0] = POINT{ctl_line1->get_x1(), ctl_line1->get_y1()};
    p[1] = POINT{ctl_line1->get_x2(), ctl_line1->get_y2()};
    p[2] = POINT{ctl_line2->get_x1(), ctl_line2->get_y1()};
    p[3] = POINT{ctl_line2->get_x2(), ctl_line2->get_y2()};
}

// ---------------------------------------------------------------- geometry
void CURVE_OBJECT::rebuild_curve_seg() {
    get_points(seg_points);
    curve_seg_stale = true;
}

const CURVE_SEG &CURVE_OBJECT::get_curve_seg() const {
    if (curve_seg_stale) {
        if (!curve_seg) curve_seg = new CURVE_SEG;
        reregister_curve_seg(curve_seg, seg_points[0], seg_points[1], seg_points[2], seg_points[3]);
        curve_seg_stale = false;
    }
    return *curve_seg;
}

// The box of the four points, widened to the curve's own turning points
// so that redraws and erasing cover all of it.
void CURVE_OBJECT::set_bound() {
    POINT p[4];
    get_points(p);
    CURVE_BOX b = curve_extent(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
    for (const POINT &q : p) {
        b.x1 = lower(b.x1, q.x), b.x2 = higher(b.x2, q.x);
        b.y1 = lower(b.y1, q.y), b.y2 = higher(b.y2, q.y);
    }
    set_bounding_rectangle(floor_pixel(b.x1), floor_pixel(b.y1), ceil_pixel(b.x2), ceil_pixel(b.y2));
}

void CURVE_OBJECT::drop_outline() {
    if (outline)
        shape_outline_changes++;
    free(outline);
    outline = nullptr;
    outline_kind = 0;
}

int CURVE_OBJECT::same_object(GRAPHIC_OBJECT_CORE *o) { return o == this || o == ctl_line1 || o == ctl_line2; }

void CURVE_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    ctl_line1->set_ddev(d);
    ctl_line2->set_ddev(d);
    glue_set_ddev(this, d);
}

void CURVE_OBJECT::scale_object() {
    ctl_line1->scale_object();
    ctl_line2->scale_object();
    rebuild_curve_seg();
    set_bound();
    glue_scale(this);
}

void CURVE_OBJECT::reregister_object() {
    ctl_line1->set_p1_glued_to(p1_glued_to);
    ctl_line2->set_p2_glued_to(p2_glued_to);
    ctl_line1->reregister_object();
    ctl_line2->reregister_object();
    rebuild_curve_seg();
    reregister_object_view();
}

void CURVE_OBJECT::reregister_object_view() { set_bound(); }

void CURVE_OBJECT::transform_object(T_MATRIX *m) {
    ctl_line1->transform_object(m);
    ctl_line2->transform_object(m);
    glue_transform(this, m);
}

void CURVE_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    ctl_line1->transform_object_between_groups(from, to);
    ctl_line2->transform_object_between_groups(from, to);
    set_frame(to);
    glue_transform_between_groups(this, from, to);
    scale_object();
}

float CURVE_OBJECT::get_group_relative_placement_x() {
    return std::fmin(ctl_line1->get_min_sx(), ctl_line2->get_min_sx());
}
float CURVE_OBJECT::get_group_relative_placement_y() {
    return std::fmin(ctl_line1->get_min_sy(), ctl_line2->get_min_sy());
}
float CURVE_OBJECT::get_group_relative_placement_width() {
    return std::fmax(ctl_line1->get_max_sx(), ctl_line2->get_max_sx()) - get_group_relative_placement_x();
}
float CURVE_OBJECT::get_group_relative_placement_height() {
    return std::fmax(ctl_line1->get_max_sy(), ctl_line2->get_max_sy()) - get_group_relative_placement_y();
}

void CURVE_OBJECT::set_group_relative_placement(float x, float y) {
    float dx = x - get_group_relative_placement_x(), dy = y - get_group_relative_placement_y();
    for (LINE_OBJECT *l : {ctl_line1, ctl_line2})
        l->set_group_relative_placement(l->get_group_relative_placement_x() + dx,
                                        l->get_group_relative_placement_y() + dy);
    fix_curve_glue_points(ctl_line1->get_sx1(), ctl_line1->get_sy1(), ctl_line1->get_sx2(), ctl_line1->get_sy2(),
                          ctl_line2->get_sx1(), ctl_line2->get_sy1(), ctl_line2->get_sx2(), ctl_line2->get_sy2());
}

int CURVE_OBJECT::cuts_rectangle(int left, int top, int right, int bottom) {
    // A curve on one pixel is that pixel.
    const CURVE_SEG &s = get_curve_seg();
    if (s.len == 0) {
        int x = get_x1(), y = get_y1();
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    for (int i = 0; i < s.len; i++) {
        const CURVE_SEG_ELEMENT &e = s.seg[i];
        if (e.x1 <= right && e.x2 >= left && e.y1 <= bottom && e.y2 >= top) return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- glue points
float CURVE_OBJECT::calc_param(int x, int y) {
    const CURVE_SEG &s = get_curve_seg();
    if (s.len == 0) return x == get_x1() && y == get_y1() ? 0.f : -1.f;
    POINT p[4];
    get_points(p);
    return get_curve_point(&s, p, x, y);
}

void CURVE_OBJECT::attach_glue_point(GLUE_OBJECT *g) {
    g->set_param1(calc_param(g->get_x1(), g->get_y1()));
    if (shape_glue.attach) shape_glue.attach(this, g);
    else attach_glue_point_to_list(g);
}

GLUE_POINT_POSITION CURVE_OBJECT::map_glue_points(int x, int y) {
    float t = calc_param(x, y);
    if (t == -1) return GLUE_POINT_POSITION{0, 0, 0};
    POINT p[4];
    get_points(p);
    POINT q = calc_curv_point(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, t);
    return GLUE_POINT_POSITION{q.x, q.y, 1};
}

void CURVE_OBJECT::fix_object_from(GLUE_OBJECT *g) {
    float s = (float)frame_scale(get_ddev());
    POINT p[4];
    get_points(p);
    g->fix_to_curve(p[0].x / s, p[0].y / s, p[1].x / s, p[1].y / s, p[2].x / s, p[2].y / s, p[3].x / s, p[3].y / s);
}
void CURVE_OBJECT::refix_object_from(GLUE_OBJECT *g) {
    g->fix_to_curve(ctl_line1->get_sx1(), ctl_line1->get_sy1(), ctl_line1->get_sx2(), ctl_line1->get_sy2(),
                    ctl_line2->get_sx1(), ctl_line2->get_sy1(), ctl_line2->get_sx2(), ctl_line2->get_sy2());
}

void CURVE_OBJECT::fix_loaded_glue_point_id() {
    p1_glued_to.xlat_id();
    p2_glued_to.xlat_id();
}
void CURVE_OBJECT::xlat_cloned_glue_point() {
    p1_glued_to.xlat_id();
    p2_glued_to.xlat_id();
    GRAPHIC_OBJECT_CORE::xlat_cloned_glue_point();
}

// ---------------------------------------------------------------- drawing
namespace {
// The window positions of the four points.
void window_points(const POINT p[4], DDEV *d, POINT w[4]) {
    int ox = frame_x_origin(d), oy = frame_y_origin(d);
    for (int k = 0; k < 4; k++)
        w[k] = POINT{clamp_pixel((int64_t)p[k].x - ox), clamp_pixel((int64_t)p[k].y - oy)};
}
// A curve wider than the raster's paths are built for: the same chords
// the raster would join, each clipped by the line drawing itself.
void draw_big_curve(const POINT w[4], int colour, int width, bool dithered) {
    POINT prev = w[0];
    for (int i = 1; i <= 23; i++) {
        FPOINT q = fcalc_curv_point((float)w[0].x, (float)w[0].y, (float)w[1].x, (float)w[1].y, (float)w[2].x,
                                    (float)w[2].y, (float)w[3].x, (float)w[3].y, (float)i / 23);
        POINT n{to_pixel(q.x, 1), to_pixel(q.y, 1)};
        if (dithered) draw_dither_line(prev.x, prev.y, n.x, n.y, colour, 31, 7);
        else draw_line(prev.x, prev.y, n.x, n.y, colour, width);
        prev = n;
    }
}
// A path just joined for this view: packed for the views to come, and
// drawn now from the joined pixels themselves, which are exactly what
// unpacking gives back.  The joined curve is freed.
// An outline whose made-for points are the view's points but for a shift
// is moved, not built again, at the next draw, and drawn from its packed
// path then instead of the joined pixels it was drawn from now.
void count_settling_outline(const CURVE_PATH *p, const POINT w[4]) {
    if (!p) return;
    for (int k = 1; k < 4; k++)
        if ((int64_t)w[k].x - p->ctl[k].x != (int64_t)w[0].x - p->ctl[0].x ||
            (int64_t)w[k].y - p->ctl[k].y != (int64_t)w[0].y - p->ctl[0].y)
            return;
    shape_settling_outlines++;
}
CURVE_PATH *pack_and_draw(CURVE *joined, int colour, int width) {
    CURVE_PATH *p = pack_curve_path(joined);
    if (p && joined->count > 0) draw_fill_pixel_list(joined->points, joined->count, 0, 0, colour, width);
    free(joined);
    return p;
}
}  // namespace

void CURVE_OBJECT::draw_line_ends(const POINT w[4], int colour) {
    const PROPERTY *p = read_property();
    if (!p) return;
    LINE_END_PROPERTY *e = p->get_line_end_property();
    if (!LINE_END_PROPERTY::has_drawn_ends(e)) return;
    if (LINE_END_OBJECT *s = drawn_line_end(LINE_END_PROPERTY::get_line_start(e))) s->draw_object(w[1].x, w[1].y, w[0].x, w[0].y, colour);
    if (LINE_END_OBJECT *t = drawn_line_end(LINE_END_PROPERTY::get_line_end(e))) t->draw_object(w[2].x, w[2].y, w[3].x, w[3].y, colour);
}

void CURVE_OBJECT::x_draw_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_CURVE);
    DDEV *d = get_ddev();
    int ox = frame_x_origin(d), oy = frame_y_origin(d);
    POINT p[4], w[4];
    get_points(p);
    window_points(p, d, w);
    int width = outline_width(this, colour);
    if (box_meets_clip((double)get_bx1() - ox, (double)get_by1() - oy, (double)get_bx2() - ox,
                       (double)get_by2() - oy)) {
        if ((int64_t)get_bx2() - get_bx1() > OUTLINE_LIMIT || (int64_t)get_by2() - get_by1() > OUTLINE_LIMIT) {
            drop_outline();
            draw_big_curve(w, colour, width, false);
        } else {
            if (outline && (outline_kind != 1 || !relocate_curve_path(outline, w[0], w[1], w[2], w[3])))
                drop_outline();
            if (!outline) {
                CURVE *joined = describe_curve(ctl_line1->get_sx1(), ctl_line1->get_sy1(), ctl_line1->get_sx2(),
                                               ctl_line1->get_sy2(), ctl_line2->get_sx1(), ctl_line2->get_sy1(),
                                               ctl_line2->get_sx2(), ctl_line2->get_sy2(), -ox, -oy, frame_scale(d));
                shape_outline_changes++;
                outline = pack_and_draw(joined, colour, width);
                outline_kind = outline ? 1 : 0;
                count_settling_outline(outline, w);
            } else
                draw_curve_path(outline, colour, width);
        }
    }
    if (ctl_line1->is_visible()) ctl_line1->draw_object(colour);
    if (ctl_line2->is_visible()) ctl_line2->draw_object(colour);
    draw_line_ends(w, colour);
}

void CURVE_OBJECT::x_draw_dither_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_CURVE);
    DDEV *d = get_ddev();
    int ox = frame_x_origin(d), oy = frame_y_origin(d);
    POINT p[4], w[4];
    get_points(p);
    window_points(p, d, w);
    if (box_meets_clip((double)get_bx1() - ox, (double)get_by1() - oy, (double)get_bx2() - ox,
                       (double)get_by2() - oy)) {
        if ((int64_t)get_bx2() - get_bx1() > OUTLINE_LIMIT || (int64_t)get_by2() - get_by1() > OUTLINE_LIMIT) {
            drop_outline();
            draw_big_curve(w, colour, 1, true);
        } else {
            if (outline && (outline_kind != 2 || !relocate_curve_path(outline, w[0], w[1], w[2], w[3])))
                drop_outline();
            if (!outline) {
                CURVE *joined = describe_dither_curve(
                    ctl_line1->get_sx1(), ctl_line1->get_sy1(), ctl_line1->get_sx2(), ctl_line1->get_sy2(),
                    ctl_line2->get_sx1(), ctl_line2->get_sy1(), ctl_line2->get_sx2(), ctl_line2->get_sy2(), -ox, -oy,
                    frame_scale(d));
                shape_outline_changes++;
                outline = pack_and_draw(joined, colour, 1);
                outline_kind = outline ? 2 : 0;
                count_settling_outline(outline, w);
            } else
                draw_curve_path(outline, colour, 1);
        }
    }
    if (ctl_line1->is_visible()) ctl_line1->draw_dither_object(colour);
    if (ctl_line2->is_visible()) ctl_line2->draw_dither_object(colour);
    draw_line_ends(w, colour);
}

void CURVE_OBJECT::draw_object(int colour) {
    x_draw_object(colour);
    glue_draw(this, colour);
}
void CURVE_OBJECT::erase_object(int colour) {
    glue_erase(this, colour);
    x_draw_object(colour);
}
void CURVE_OBJECT::draw_dither_object(int colour) {
    x_draw_dither_object(colour);
    glue_draw(this, colour);
}
void CURVE_OBJECT::erase_dither_object(int colour) {
    glue_erase(this, colour);
    x_draw_dither_object(colour);
}

void CURVE_OBJECT::pdraw_object(PRT_PARAM *p) {
    p->draw_curve(ctl_line1->get_sx1(), ctl_line1->get_sy1(), ctl_line1->get_sx2(), ctl_line1->get_sy2(),
                  ctl_line2->get_sx1(), ctl_line2->get_sy1(), ctl_line2->get_sx2(), ctl_line2->get_sy2(),
                  get_colour(), thickness_of(this));
}
void CURVE_OBJECT::pdraw_group_relative_object(PRT_PARAM *p, float s, float dx, float dy) {
    p->draw_curve(dx + s * ctl_line1->get_sx1(), dy + s * ctl_line1->get_sy1(), dx + s * ctl_line1->get_sx2(),
                  dy + s * ctl_line1->get_sy2(), dx + s * ctl_line2->get_sx1(), dy + s * ctl_line2->get_sy1(),
                  dx + s * ctl_line2->get_sx2(), dy + s * ctl_line2->get_sy2(), get_colour(), thickness_of(this));
}

// Selecting shows the control lines, deselecting hides them again.
void CURVE_OBJECT::send_connect_signal() {
    dwin_erase();
    int c = is_connected();
    for (LINE_OBJECT *l : {ctl_line1, ctl_line2}) {
        l->make_visible(!c);
        l->make_connected(c);
    }
    make_connected(!c);
    dwin_draw();
}

// ---------------------------------------------------------------- record
void CURVE_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    w->write_func_start("curve");
    w->write(ctl_line1->get_sx1());
    w->write(ctl_line1->get_sy1());
    w->write(ctl_line1->get_sx2());
    w->write(ctl_line1->get_sy2());
    w->write(ctl_line2->get_sx1());
    w->write(ctl_line2->get_sy1());
    w->write(ctl_line2->get_sx2());
    w->write(ctl_line2->get_sy2());
    if (const PROPERTY *p = read_property()) p->save_record(w);
    p1_glued_to.save(w);
    p2_glued_to.save(w);
    glue_save(this, w);
    w->write_func_end(0);
}

namespace {
void *load_curve(READ_OBJECT_LIST *r, int with_ids) {
    GLUE_POINT_LIST *glue = glue_optional_param(r, 1);
    GLUE_POINT_ID id1, id2;
    if (with_ids) {
        GLUE_POINT_ID *b = static_cast<GLUE_POINT_ID *>(r->pop_param("glue_point_id"));
        GLUE_POINT_ID *a = static_cast<GLUE_POINT_ID *>(r->pop_param("glue_point_id"));
        if (a) id1 = *a;
        if (b) id2 = *b;
        delete a;
        delete b;
        if (!r->param_error() && (!a || !b)) r->set_param_error();
    }
    PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("curve_property"));
    float v[8];
    for (int i = 7; i >= 0; i--) v[i] = checked_document_value(r, r->pop_param_float());
    CURVE_OBJECT *o = nullptr;
    PROPERTY_HANDOVER handover(p);
    if (!r->param_error()) {
        o = new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, r->get_ddev(), v[0], v[1], v[2], v[3], v[4], v[5],
                             v[6], v[7], p, glue);
        o->set_p1_glued_to(id1);
        o->set_p2_glued_to(id2);
    }
    if (!handover.taken()) PROPERTY::release(p);
    glue_delete_list(glue);
    return o;
}
}  // namespace

void *CURVE_OBJECT::load_object(READ_OBJECT_LIST *r) {
    return r->check_version(2, 1) > 0 ? load_object_v2_2(r) : load_object_v2_1(r);
}
void *CURVE_OBJECT::load_object_v2_1(READ_OBJECT_LIST *r) { return load_curve(r, 0); }
void *CURVE_OBJECT::load_object_v2_2(READ_OBJECT_LIST *r) { return load_curve(r, 1); }

// ---------------------------------------------------------------- menu
MENU_OPT *CURVE_OBJECT::get_object_menu() { return build_shape_menu(this); }
void CURVE_OBJECT::change_properties(int x, int y) { change_shape_properties(this, x, y); }
void CURVE_OBJECT::change_catagory_list(int, int) { change_shape_catagory_list(this); }
void CURVE_OBJECT::add_to_group(int x, int y) { shape_add_to_group(this, x, y); }
void CURVE_OBJECT::gather_to_group(int x, int y) { shape_gather_to_group(this, x, y); }
void CURVE_OBJECT::distribute_glue_points(int, int) {
    if (!get_glue_point_list()) return;
    dwin_erase();
    get_glue_point_list()->distribute_glue_points(this);
    dwin_draw();
}
