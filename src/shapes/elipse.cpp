// ELIPSE_OBJECT: geometry, drawing, printing, the "elipse" record, glue
// parameters, the thousandths hit tests, grabs and connections.
#include "shapes/elipse.h"

#include <cmath>
#include <cstdlib>

#include "objects/glue_object.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "printing/prt_param.h"
#include "raster/circle.h"
#include "raster/geometry.h"
#include "settings/err_log.h"
#include "shapes/arc.h"
#include "shapes/big_outline.h"
#include "shapes/curve.h"
#include "shapes/elipse_edit.h"
#include "shapes/line.h"
#include "shapes/shape_common.h"

// Keeps an elipse in two forms: integer pixels for drawing and hit tests, and floats free of the
// frame's scale for saving, printing and transforming. scale_object derives the pixels from the
// floats, reregister_object the floats from the pixels, and both pass through radii, which
// refreshes rx, ry and the bounding rectangle. Drawing first asks window_elipse, which drops
// shapes off the clip region and chooses between the raster and the big outline routines. A press
// enters at build_object_list, which creates the fitting edit object and sets used, so that
// connections leading back here do not add the elipse twice.
const char ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD[] = "Elipse Object Valiation";

namespace {
const char *object_message() { return shape_kind(GRAPHIC_OBJECT_ELIPSE)->object_message; }
int thickness_of(GRAPHIC_OBJECT_CORE *o) {
    const PROPERTY *p = o->read_property();
    return p ? p->get_line_thickness() : 1;
}
// A thickness of 5 stays 5 in a plain colour and becomes 1 in an exclusive-or or pattern colour; 1
// and below pass through unchanged.
int outline_width(GRAPHIC_OBJECT_CORE *o, int colour) {
    int t = thickness_of(o);
    return t > 1 && (is_xor_colour(colour) || is_pattern_colour(colour)) ? 1 : t;
}
// Takes 64-bit offsets because the difference of two ints can need 33 bits; the root is brought
// back into pixel range afterwards.
int32_t whole_root(int64_t dx, int64_t dy) {
    return clamp_pixel((int64_t)isqrt(squared_offset(dx, dy)));
}
}  // namespace

wide_t thousandths_sum(int64_t u, int64_t v, int64_t a, int64_t b) {
    if (a == 0 || b == 0) return -1;
    // Truncation comes before squaring: 10 pixels out on a radius of 30 gives 10000 / 30 = 333 and
    // so 110889, not 111111. A point exactly on an axis end gives 1000 squared, which is why the
    // callers compare with a million. The sum of squares cannot be negative, so -1 stays free as
    // the mark for a zero radius.
    wide_t p = u / a, q = v / b;
    return p * p + q * q;
}

// ---------------------------------------------------------------- constructors
ELIPSE_OBJECT::ELIPSE_OBJECT(const char *guard, ELIPSE_OBJECT *s)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, ELIPSE_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          s),
      x1(s->x1), y1(s->y1), x2(s->x2), y2(s->y2), major(s->major), sx1(s->sx1), sy1(s->sy1), sx2(s->sx2),
      sy2(s->sy2), distance(s->distance), used(s->used), rx(s->rx), ry(s->ry) {
    // get_elipse_object passes this field to check_shape_kind, so each constructor has to set it.
    // The copy has also taken over used: a clone made in the middle of a drag counts as used until
    // not_used is called.
    tag = ELIPSE_OBJECT_TAG;
}

// The comma expression checks the elipse guard before the base constructor receives its own. The
// floats, distance, rx and ry are still 0 when this returns, so reregister_object has to run
// before the elipse is saved, printed or hit tested.
ELIPSE_OBJECT::ELIPSE_OBJECT(const char *guard, DDEV *d, int ax, int ay, int bx, int by, OBJ_ID id, PROPERTY *p,
                             int visible, int connected)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, ELIPSE_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_ELIPSE, id, p, visible, connected, nullptr),
      x1(clamp_pixel(ax)), y1(clamp_pixel(ay)), x2(clamp_pixel(bx)), y2(clamp_pixel(by)) {
    // The 1 counts both end pixels: centre (0, 0) and corner (29, 39) measure 30 by 40 and give a
    // radius of 50. reregister_object measures the same way, so the two agree.
    major = whole_root((int64_t)x2 - x1 + 1, (int64_t)y2 - y1 + 1);
    tag = ELIPSE_OBJECT_TAG;
}

ELIPSE_OBJECT::ELIPSE_OBJECT(const char *guard, DDEV *d, float a, float b, float c, float e, PROPERTY *p,
                             GLUE_POINT_LIST *glue_points)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, ELIPSE_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_ELIPSE, -1, p, 1, 0, glue_points),
      sx1(a), sy1(b), sx2(c), sy2(e) {
    // Has to come before the two calls below: fix_elipse_glue_points takes the distance as an
    // argument and scale_object turns it into major.
    distance = (float)std::hypot((double)sx2 - sx1, (double)sy2 - sy1);
    tag = ELIPSE_OBJECT_TAG;
    fix_elipse_glue_points(sx1, sy1, distance);
    // A virtual call from a constructor runs this class's own version, and it needs the floats and
    // the frame, which are set by now.
    scale_object();
}

ELIPSE_OBJECT *get_elipse_object(GRAPHIC_OBJECT_CORE *o) {
    // Null is tested first, so validate_core_pointer is not asked about it; a nonzero answer from
    // that function means a bad pointer.
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return get_elipse_object(o->get_derived_object());
}
ELIPSE_OBJECT *get_elipse_object(void *p) {
    GRAPHIC_OBJECT_CORE *o = get_graphic_object_core(p);
    // The tag is read just when the type already says elipse, because in an object of another kind
    // the same offset holds something else. Other kinds pass 0 and leave the refusal to
    // check_shape_kind, which has to run before the cast below.
    uint32_t tag = o->get_type() == GRAPHIC_OBJECT_ELIPSE ? static_cast<ELIPSE_OBJECT *>(o)->get_tag() : 0;
    check_shape_kind(o, GRAPHIC_OBJECT_ELIPSE, tag);
    return static_cast<ELIPSE_OBJECT *>(o);
}

// ---------------------------------------------------------------- geometry
void ELIPSE_OBJECT::radii(int64_t dx, int64_t dy) {
    // Signs are dropped first, so the corner may lie in any quarter around the centre.
    if (dx < 0) dx = -dx;
    if (dy < 0) dy = -dy;
    // Also takes the case where both offsets are 0. In the branches below the divisor is the
    // larger offset, so it cannot be zero.
    if (dx == dy) rx = ry = major;
    else if (dx < dy) {
        // The longer side gets major and the shorter keeps its proportion: offsets 30 and 40 with
        // major 50 give rx = 30 * 50 / 40 = 37 and ry = 50.
        rx = clamp_pixel(dx * major / dy);
        ry = major;
    } else {
        ry = clamp_pixel(dy * major / dx);
        rx = major;
    }
    // The box is the centre plus and minus the radii; line thickness is not added.
    set_bounding_rectangle(clamp_pixel((int64_t)x1 - rx), clamp_pixel((int64_t)y1 - ry), clamp_pixel((int64_t)x1 + rx),
                           clamp_pixel((int64_t)y1 + ry));
}

void ELIPSE_OBJECT::scale_object() {
    int s = get_ddev() ? get_ddev()->scale : 1;
    x1 = to_pixel(sx1, s);
    y1 = to_pixel(sy1, s);
    x2 = to_pixel(sx2, s);
    y2 = to_pixel(sy2, s);
    major = to_pixel(distance, s);
    // radii multiplies by major, and a negative value would turn the bounding rectangle inside
    // out.
    if (major < 0) major = -major;
    radii((int64_t)x2 - x1, (int64_t)y2 - y1);
    glue_scale(this);
}

void ELIPSE_OBJECT::reregister_object() {
    float s = (float)frame_scale(get_ddev());
    // Centre (100, 100) and corner (129, 139) at scale 2 give hypot(30, 40) / 2 = 25. The call at
    // the end multiplies by the scale again and gets major back as 50, so distance has to be
    // written before it.
    distance = (float)(std::hypot((double)x2 - x1 + 1, (double)y2 - y1 + 1) / s);
    sx1 = x1 / s;
    sy1 = y1 / s;
    sx2 = x2 / s;
    sy2 = y2 / s;
    reregister_object_view();
}

// Refreshes major, the radii and the bounding rectangle from distance and the pixel points,
// leaving the floats as they are.
void ELIPSE_OBJECT::reregister_object_view() {
    double m = (double)distance * frame_scale(get_ddev());
    // m == m fails just for a value that is not a number, which becomes 0. The limit is applied
    // while the value is still a double, because converting one too large for 64 bits is
    // undefined.
    major = clamp_pixel(m == m ? (int64_t)std::fmin(m, (double)PIXEL_LIMIT) : 0);
    radii((int64_t)x2 - x1 + 1, (int64_t)y2 - y1 + 1);
}

// Moves the float points and the glue points; the pixel fields keep their old values until
// scale_object runs.
void ELIPSE_OBJECT::transform_object(T_MATRIX *m) {
    m->apply(sx1, sy1);
    m->apply(sx2, sy2);
    glue_transform(this, m);
}

void ELIPSE_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    float fs = (float)frame_scale(from), ts = (float)frame_scale(to);
    // Goes to pixels in the old frame, shifts by the difference of the origins, then divides by
    // the new scale: v = 10 at scale 2, origins 50 and 10, new scale 4 gives (20 + 50 - 10) / 4 =
    // 15.
    auto mx = [&](float v) { return (v * fs + frame_x_origin(from) - frame_x_origin(to)) / ts; };
    auto my = [&](float v) { return (v * fs + frame_y_origin(from) - frame_y_origin(to)) / ts; };
    sx1 = mx(sx1);
    sy1 = my(sy1);
    sx2 = mx(sx2);
    sy2 = my(sy2);
    // A length has no position, so the scales apply to it and the origins do not.
    distance = distance * fs / ts;
    // scale_object at the end reads the scale from the frame, so the new one has to be in place
    // before that call.
    set_frame(to);
    glue_transform_between_groups(this, from, to);
    scale_object();
}

// The placement box is measured by the corner offset, not by rx: centre 100 and corner 130 give x
// = 70 and a width of 60.
float ELIPSE_OBJECT::get_group_relative_placement_x() { return sx1 - std::fabs(sx2 - sx1); }
float ELIPSE_OBJECT::get_group_relative_placement_y() { return sy1 - std::fabs(sy2 - sy1); }
float ELIPSE_OBJECT::get_group_relative_placement_width() { return 2 * std::fabs(sx2 - sx1); }
float ELIPSE_OBJECT::get_group_relative_placement_height() { return 2 * std::fabs(sy2 - sy1); }
void ELIPSE_OBJECT::set_group_relative_placement(float x, float y) {
    // Both shifts are worked out before any field changes, because the getters read the very
    // fields moved below. Centre and corner move together, so distance stays valid for the glue
    // points. The pixels wait for scale_object.
    float ox = x - get_group_relative_placement_x(), oy = y - get_group_relative_placement_y();
    sx1 += ox;
    sx2 += ox;
    sy1 += oy;
    sy2 += oy;
    fix_elipse_glue_points(sx1, sy1, distance);
}

void ELIPSE_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    glue_set_ddev(this, d);
}

int ELIPSE_OBJECT::cuts_rectangle(int left, int top, int right, int bottom) {
    int64_t dx = std::llabs((int64_t)x2 - x1), dy = std::llabs((int64_t)y2 - y1);
    // A flat elipse draws nothing, so it cuts nothing; leaving here also keeps zero divisors out
    // of the lines below.
    if (dx == 0 || dy == 0) return 0;
    int64_t g = (int64_t)isqrt(squared_offset(dx, dy));
    int64_t gx = dx < dy ? dx * g / dy : g, gy = dx < dy ? g : dy * g / dx;
    // Grows the rectangle by the radii and asks whether it holds the centre, which is the same as
    // two boxes overlapping. With offsets 30 and 40, gx is 37, so a centre at x = 100 still meets
    // a left edge at 137. The empty corners of the elipse's own box count as a hit.
    return left - gx <= x1 && x1 <= right + gx && top - gy <= y1 && y1 <= bottom + gy;
}

// Glue parameters are offsets from the centre in parts of the distance from
// the centre to the corner, the distance a document read back measures.
static double glue_reach(int x1, int y1, int x2, int y2) { return std::hypot((double)x2 - x1, (double)y2 - y1); }
// Depends on x alone, as calc_param2 does on y: centre 100 and reach 50 turn x = 130 into 0.6. A
// corner lying on the centre gives 0 in place of a division by zero.
float ELIPSE_OBJECT::calc_param1(int x, int) {
    double r = glue_reach(x1, y1, x2, y2);
    return r == 0 ? 0 : (float)(((double)x - x1) / r);
}
float ELIPSE_OBJECT::calc_param2(int, int y) {
    double r = glue_reach(x1, y1, x2, y2);
    return r == 0 ? 0 : (float)(((double)y - y1) / r);
}

void ELIPSE_OBJECT::attach_glue_point(GLUE_OBJECT *g) {
    g->set_param1(calc_param1(g->get_x1(), g->get_y1()));
    g->set_param2(calc_param2(g->get_x1(), g->get_y1()));
    // The hook, when installed, replaces the plain list insert. Either way the glue point arrives
    // with its parameters already measured against this elipse.
    if (shape_glue.attach) shape_glue.attach(this, g);
    else attach_glue_point_to_list(g);
}

void ELIPSE_OBJECT::fix_object_from(GLUE_OBJECT *g) {
    float s = (float)frame_scale(get_ddev());
    // Works from the pixels, so it does not depend on the floats having been refreshed by
    // reregister_object.
    g->fix_to_elipse(x1 / s, y1 / s, (float)(glue_reach(x1, y1, x2, y2) / s));
}

// ---------------------------------------------------------------- drawing
namespace {
// The window centre and corner; false when the shape lies off the clip
// region or is flat (the raster draws nothing for a zero offset).
struct WINDOW_ELIPSE {
    // Wide, since taking the frame origin from an int coordinate can leave the int range; the
    // drawing calls narrow them to int just when big is false.
    int64_t cx, cy, kx, ky;
    double rx, ry;
    bool big;
};
bool window_elipse(ELIPSE_OBJECT *e, WINDOW_ELIPSE *w) {
    DDEV *d = e->get_ddev();
    w->cx = (int64_t)e->get_x1() - frame_x_origin(d);
    w->cy = (int64_t)e->get_y1() - frame_y_origin(d);
    w->kx = (int64_t)e->get_x2() - frame_x_origin(d);
    w->ky = (int64_t)e->get_y2() - frame_y_origin(d);
    double dx = std::fabs((double)(w->kx - w->cx)), dy = std::fabs((double)(w->ky - w->cy));
    // rx, ry and big are not filled in on this path, so a caller may use the struct after a true
    // answer alone.
    if (dx == 0 || dy == 0) return false;
    double r = std::hypot(dx, dy);
    // The same proportion as in radii but in doubles and without the extra pixel: offsets 30 and
    // 40 give r = 50, rx = 37.5 and ry = 50.
    w->rx = dx >= dy ? r : r * dx / dy;
    w->ry = dy >= dx ? r : r * dy / dx;
    w->big = r > OUTLINE_LIMIT;
    return box_meets_clip(w->cx - w->rx, w->cy - w->ry, w->cx + w->rx, w->cy + w->ry);
}
}  // namespace

void ELIPSE_OBJECT::x_draw_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_ELIPSE);
    WINDOW_ELIPSE w;
    if (!window_elipse(this, &w)) return;
    if (w.big) draw_big_arc(w.cx, w.cy, w.rx, w.ry, 0, 2 * M_PI, colour, thickness_of(this), false);
    else draw_elipse((int)w.cx, (int)w.cy, (int)w.kx, (int)w.ky, colour, outline_width(this, colour));
}
void ELIPSE_OBJECT::draw_fill_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_ELIPSE);
    WINDOW_ELIPSE w;
    // No early return here: the glue points below are drawn even when the body is flat or off the
    // clip region.
    if (window_elipse(this, &w)) {
        if (w.big) fill_big_elipse(w.cx, w.cy, w.rx, w.ry, colour);
        else draw_solid_elipse((int)w.cx, (int)w.cy, (int)w.kx, (int)w.ky, colour);
    }
    glue_draw(this, colour);
}
void ELIPSE_OBJECT::x_draw_dither_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_ELIPSE);
    WINDOW_ELIPSE w;
    if (!window_elipse(this, &w)) return;
    if (w.big) draw_big_arc(w.cx, w.cy, w.rx, w.ry, 0, 2 * M_PI, colour, 1, true);
    else draw_dither_elipse((int)w.cx, (int)w.cy, (int)w.kx, (int)w.ky, colour);
}
void ELIPSE_OBJECT::draw_object(int colour) {
    x_draw_object(colour);
    glue_draw(this, colour);
}
void ELIPSE_OBJECT::erase_object(int colour) {
    // Undoes draw_object in reverse: the glue points went on over the outline, so they come off
    // before it. The outline is removed by the routine that drew it, the colour deciding the
    // effect.
    glue_erase(this, colour);
    x_draw_object(colour);
}
void ELIPSE_OBJECT::draw_dither_object(int colour) {
    x_draw_dither_object(colour);
    glue_draw(this, colour);
}
void ELIPSE_OBJECT::erase_dither_object(int colour) {
    glue_erase(this, colour);
    x_draw_dither_object(colour);
}

// Prints from the floats, so the result does not depend on the pixel rounding of the screen.
void ELIPSE_OBJECT::pdraw_object(PRT_PARAM *p) { p->draw_elipse(sx1, sy1, sx2, sy2, get_colour(), thickness_of(this)); }
void ELIPSE_OBJECT::pdraw_group_relative_object(PRT_PARAM *p, float s, float xo, float yo) {
    // Centre and corner take the same scale and offset, which keeps the proportions: s = 2 and xo
    // = 10 put sx1 = 5 at 20.
    p->draw_elipse(xo + s * sx1, yo + s * sy1, xo + s * sx2, yo + s * sy2, get_colour(), thickness_of(this));
}

// ---------------------------------------------------------------- record
void ELIPSE_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    // The order of the writes is a contract with load_object, which pops from the far end.
    // distance is left out because the constructor used for loading measures it again from the two
    // points.
    w->write_func_start("elipse");
    w->write(sx1);
    w->write(sy1);
    w->write(sx2);
    w->write(sy2);
    if (const PROPERTY *p = read_property()) p->save_record(w);
    glue_save(this, w);
    w->write_func_end(0);
}

void *ELIPSE_OBJECT::load_object(READ_OBJECT_LIST *r) {
    // Parameters come off last first: glue list, property, then corner y and x, then centre y and
    // x. Another order would swap values without an error.
    GLUE_POINT_LIST *glue = glue_optional_param(r, 2);
    PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("elipse_property"));
    float b2 = checked_document_value(r, r->pop_param_float());
    float a2 = checked_document_value(r, r->pop_param_float());
    float b1 = checked_document_value(r, r->pop_param_float());
    float a1 = checked_document_value(r, r->pop_param_float());
    ELIPSE_OBJECT *o = nullptr;
    PROPERTY_HANDOVER handover(p);
    // Tested once after the pops, so one test covers the whole record; on an error the function
    // returns null. The handover object has to exist before the constructor runs, as it is asked
    // afterwards whether p was taken, and p is released here if not.
    if (!r->param_error()) o = new ELIPSE_OBJECT(ELIPSE_OBJECT_GUARD, r->get_ddev(), a1, b1, a2, b2, p, glue);
    if (!handover.taken()) PROPERTY::release(p);
    // Runs whether or not an elipse was built, so the elipse must not go on using the list pointer
    // it was given.
    glue_delete_list(glue);
    return o;
}

// ---------------------------------------------------------------- hit testing
// The sums reach past 32 bits beyond some 46 pixels, so they are wide; a
// point well beyond the grown box (twice its size, where the sum is past
// four million whatever the rounding) is out before any division.
int ELIPSE_OBJECT::in_band(int x, int y, int64_t in, int64_t out) const {
    int64_t dx = (int64_t)x - x1, dy = (int64_t)y - y1;
    if (std::llabs(dx) > 2 * (rx + out) + 2 || std::llabs(dy) > 2 * (ry + out) + 2) return 0;
    // Shrunk and grown radii each get their own sum: the point has to be outside the first elipse
    // and inside the second.
    wide_t inner = thousandths_sum(dx * 1000, dy * 1000, rx - in, ry - in);
    wide_t outer = thousandths_sum(dx * 1000, dy * 1000, rx + out, ry + out);
    // A radius equal to `in` leaves no inner elipse to divide by, and the answer is then 0.
    if (inner < 0 || outer < 0) return 0;
    // With both radii 50 and 2 pixels each way, points 48 to 52 pixels out along an axis hit:
    // 48000 / 48 and 52000 / 52 both give 1000, whose square passes both tests, while 47 gives 979
    // and 53 gives 1019. The two limits differ by one so that both edges belong to the band.
    return inner > 999999 && outer <= 1000000;
}

int ELIPSE_OBJECT::has_point(int x, int y) { return in_band(x, y, 2, 2); }

int ELIPSE_OBJECT::test_glue(GLUE_OBJECT *g) {
    // A larger glue point reaches the outline from further off: radius 4 makes the band 6 pixels
    // each way.
    int64_t k = (int64_t)g->get_radius() + 2;
    return in_band(g->get_x1(), g->get_y1(), k, k);
}

int ELIPSE_OBJECT::inside_resize_zone(int x, int y) const {
    int64_t dx = (int64_t)x - x1, dy = (int64_t)y - y1;
    wide_t s = thousandths_sum(dx * 1000, dy * 1000, (int64_t)rx - 4, (int64_t)ry - 4);
    // The lower test sorts out the -1 of a radius of exactly 4. On a radius of 50 a press 45
    // pixels out counts (978 squared) and one 46 pixels out does not.
    return s >= 0 && s <= 999999;
}

int ELIPSE_OBJECT::distance_to_object(int x, int y, int limit) {
    int64_t dx = (int64_t)x - x1, dy = (int64_t)y - y1;
    // Searches for m, the pixels by which both radii must grow, or shrink when negative, to reach
    // the point. A limit of 5 searches from -6 to 5 and tries m = 0 first.
    int64_t lo = -(int64_t)limit - 1, hi = limit, m = 0;
    unsigned best = (unsigned)-1;
    bool zero = false;
    while (hi > lo) {
        // Rounded up, so it is at least 1 while hi is above lo. Both branches below shrink the
        // range by this amount, which is what ends the loop.
        int64_t half = (hi - lo + 1) / 2;
        m = lo + half;
        int64_t a = (int64_t)rx + m, b = (int64_t)ry + m;
        // A radius shrunk to nothing cannot be divided by. The outline then yields no distance,
        // though a glue point still may.
        if (a == 0 || b == 0) {
            zero = true;
            break;
        }
        wide_t u = (wide_t)dx * 1000 / a, v = (wide_t)dy * 1000 / b;
        if (u * u + v * v > 999999) lo = m;
        else hi -= half;
    }
    if (!zero) {
        int64_t d = m < 0 ? -m : m;
        // Strictly below the limit: a distance equal to it leaves best at its starting value.
        if (d < limit) best = (unsigned)d;
    }
    if (best != 0) {
        // The glue points need to beat the outline's distance, or the limit when the outline gave
        // none; a distance of 0 cannot be beaten and skips them.
        int bound = best != (unsigned)-1 ? (int)best : limit;
        int g = glue_nearest_distance(this, x, y, bound);
        // Compared as unsigned, so a negative answer turns into a huge number and cannot win. If
        // nothing is found, best comes out of the return as -1.
        if ((unsigned)g < best) best = (unsigned)g;
    }
    return (int)best;
}

void ELIPSE_OBJECT::build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // A glue point under the press comes first. Otherwise a press well inside an unconnected
    // elipse resizes it, and a press near the edge, or anywhere on a connected one, moves it.
    int g = glue_find(this, x, y, 0);
    if (g >= 0) build_elipse_edx_item(ctx, g, x, y);
    else if (!is_connected() && inside_resize_zone(x, y)) build_elipse_item_resize(ctx, x, y);
    else build_elipse_item_move(ctx, x, y);
}

namespace {
void append_and_connect(EDIT_OBJECT_CONTEXT *ctx, EDIT_OBJECT *e, GRAPHIC_OBJECT_CORE *o) {
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(o);
}
}  // namespace

void ELIPSE_OBJECT::build_elipse_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (used) return;
    // Set before the neighbours are asked: one that holds this elipse can lead back through
    // connect_from, and this mark stops the second entry.
    used = 1;
    append_and_connect(ctx, new ELIPSE_EDIT_OBJECT_MCSR(ELIPSE_EDIT_OBJECT_GUARD, this, x, y), this);
    build_elipse_edge_list(this, ctx, x, y);
}
void ELIPSE_OBJECT::build_elipse_item_resize(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (used) return;
    used = 1;
    // Asks no neighbours, unlike the move, which fits build_object_list offering a resize just for
    // an unconnected elipse.
    append_and_connect(ctx, new ELIPSE_EDIT_OBJECT_SCCR(ELIPSE_EDIT_OBJECT_GUARD, this, x, y), this);
}
void ELIPSE_OBJECT::build_elipse_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y) {
    // The other two builders return silently here; for a glue point a second entry is reported, as
    // the slide starts from the press and not from a neighbour.
    if (used) {
        X_REPORT("invalid use of method, cannot cope with 'used==TRUE'\n");
        return;
    }
    used = 1;
    append_and_connect(ctx, new ELIPSE_EDIT_OBJECT_EDX(ELIPSE_EDIT_OBJECT_GUARD, this, glue, x, y), this);
}
void ELIPSE_OBJECT::build_elipse_edge_list(GRAPHIC_OBJECT_CORE *self, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    ask_neighbours(get_elipse_object(self), ctx, x, y);
}

EDIT_OBJECT *ELIPSE_OBJECT::make_edit_obj(int x, int y) {
    // Neither put in a list nor marked as used, so both are left to the caller.
    return new ELIPSE_EDIT_OBJECT_MCSR(ELIPSE_EDIT_OBJECT_GUARD, this, x, y);
}

// ---------------------------------------------------------------- connections
void ELIPSE_OBJECT::move_if(int holds, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (!used && holds) build_elipse_item_move(ctx, x, y);
}

namespace {
int later_ends(GRAPHIC_OBJECT_CORE *ends, GRAPHIC_OBJECT_CORE *other) {
    // With no hook installed the answer is "not touching", after a note about the missing hook.
    if (!shape_hooks.ends_touch) {
        note_missing_hook("the end test of this kind");
        return 0;
    }
    return shape_hooks.ends_touch(ends, other);
}
}  // namespace

void ELIPSE_OBJECT::connect_from(CIRCLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void ELIPSE_OBJECT::connect_from(LINE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    // used is tested here as well as in move_if, because the argument would otherwise run the
    // geometry test for an elipse already taken.
    if (!used) move_if(e->test_elipse(this), c, x, y);
}
void ELIPSE_OBJECT::connect_from(CURVE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(get_curve_object(as_core(e))->test_elipse(this), c, x, y);
}
void ELIPSE_OBJECT::connect_from(ARC_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(e->test_elipse(this), c, x, y);
}
void ELIPSE_OBJECT::connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void ELIPSE_OBJECT::connect_from(GLUE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(test_glue(e), c, x, y);
}
void ELIPSE_OBJECT::connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
// This and the kinds below go through SHAPE_REFUSED_CONNECTION, where circles, elipses and groups
// are passed over in silence. is_touched_by answers 0 for both sorts.
void ELIPSE_OBJECT::connect_from(RECTANGLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void ELIPSE_OBJECT::connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void ELIPSE_OBJECT::connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void ELIPSE_OBJECT::connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void ELIPSE_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void ELIPSE_OBJECT::connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }

// Double dispatch: the virtual call picks the class of o, and the static type of this picks its
// overload for elipses. The typed overloads below must therefore not call back with a plain core
// pointer.
int ELIPSE_OBJECT::is_touched_by(GRAPHIC_OBJECT_CORE *o) { return o->is_touched_by(this); }
int ELIPSE_OBJECT::is_touched_by(CIRCLE_OBJECT *) { return 0; }
int ELIPSE_OBJECT::is_touched_by(LINE_OBJECT *a) { return a->xis_touched_by(this); }
int ELIPSE_OBJECT::is_touched_by(CURVE_OBJECT *a) { return later_ends(as_core(a), this); }
int ELIPSE_OBJECT::is_touched_by(ELIPSE_OBJECT *) { return 0; }
int ELIPSE_OBJECT::is_touched_by(ARC_OBJECT *a) { return a->xis_touched_by(this); }
int ELIPSE_OBJECT::is_touched_by(GLUE_OBJECT *a) { return test_glue(a); }
int ELIPSE_OBJECT::is_touched_by(RECTANGLE_OBJECT *) { return 0; }
int ELIPSE_OBJECT::is_touched_by(GROUP_OBJECT *) { return 0; }
int ELIPSE_OBJECT::is_touched_by(TEXTBOX_OBJECT *) { return 0; }
int ELIPSE_OBJECT::is_touched_by(POLYGON_OBJECT *) { return 0; }
int ELIPSE_OBJECT::is_touched_by(IMAGE_OBJECT *) { return 0; }
int ELIPSE_OBJECT::is_touched_by(GLUEPOINT_OBJECT *) { return 0; }
int ELIPSE_OBJECT::is_touched_by(CODE_OBJECT *) { return 0; }

// ---------------------------------------------------------------- menu
MENU_OPT *ELIPSE_OBJECT::get_object_menu() { return build_shape_menu(this); }
void ELIPSE_OBJECT::send_connect_signal() { shape_send_connect_signal(this); }
void ELIPSE_OBJECT::change_properties(int x, int y) { change_shape_properties(this, x, y); }
// The position is dropped; the other menu actions that receive one pass it on.
void ELIPSE_OBJECT::change_catagory_list(int, int) { change_shape_catagory_list(this); }
void ELIPSE_OBJECT::add_to_group(int x, int y) { shape_add_to_group(this, x, y); }
void ELIPSE_OBJECT::gather_to_group(int x, int y) { shape_gather_to_group(this, x, y); }
