// LINE_OBJECT: geometry, drawing, printing, the "line" record, the hit
// test, grabbing in sevenths, its part in other objects' drags and the
// touch relation.
#include "shapes/line.h"

#include <cmath>
#include <cstdlib>

#include "objects/glue_object.h"
#include "objects/glue_point_list.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "printing/prt_param.h"
#include "raster/geometry.h"
#include "raster/line.h"
#include "raster/thick_line.h"
#include "settings/err_log.h"
#include "shapes/line_edit.h"
#include "shapes/shape_common.h"

// Keeps a straight line in two forms, float ends (sx1 to sy2) in the units of its frame and pixel
// ends (x1 to y2), and lets a user draw, save, grab and drag it. scale_object goes from floats to
// pixels and reregister_object from pixels to floats; both finish in derive, which renews the
// differences, the squared length and the bounding box. A press is sorted by sevenths of the line
// into an edit object, and p1_used and p2_used record which ends the current drag has claimed, so
// that neighbours calling back through connect_from do not claim an end twice.
const char LINE_OBJECT::LINE_OBJECT_GUARD[] = "Line Object Valiation";

namespace {
const SHAPE_KIND &line_kind() { return *shape_kind(GRAPHIC_OBJECT_LINE); }
}  // namespace

// Writes the squared distance to *d2 and returns 1 only when the point is strictly nearer than
// limit; otherwise *d2 is left untouched. For the segment (0,0)-(10,0), the point (5,3) and limit
// 5, l2 is 100, along is 50 and c is -30, so d is 900 / 100 = 9, which is below 25.
int segment_squared_distance(int x1, int y1, int x2, int y2, int x, int y, int limit, wide_t *d2) {
    if (limit <= 0) return 0;
    int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
    wide_t l2 = (wide_t)dx * dx + (wide_t)dy * dy;
    wide_t ex = x - (int64_t)x1, ey = y - (int64_t)y1;
    // along is the dot product that places the foot of the perpendicular: 0 at the first end, l2
    // at the second.
    wide_t along = ex * dx + ey * dy, d;
    // Where the point's foot falls outside the segment the nearer end is
    // the nearest point: a press beyond an end is as far as it looks.
    if (l2 == 0 || along <= 0) {
        d = ex * ex + ey * ey;
    } else if (along >= l2) {
        wide_t fx = x - (int64_t)x2, fy = y - (int64_t)y2;
        d = fx * fx + fy * fy;
    } else {
        wide_t c = ex * dy - ey * dx;
        // c^2 can pass 2^126 only far outside any limit: decide early.
        wide_t ac = c < 0 ? -c : c;
        // If |c| reaches limit * l2, then c^2 / l2 is at least limit^2 * l2, and l2 is at least 1
        // here, so the point would fail the last test anyway. Leaving now keeps the square below
        // from overflowing.
        if (ac / limit >= l2) return 0;
        d = c * c / l2;
    }
    if (d >= (wide_t)limit * limit) return 0;
    *d2 = d;
    return 1;
}

// Returns -1 for a miss. With zero_length_is_point at 0, a segment whose ends coincide is a miss
// for every point; otherwise it is measured as a single point.
int segment_distance(int x1, int y1, int x2, int y2, int x, int y, int limit, int zero_length_is_point) {
    if (!zero_length_is_point && x1 == x2 && y1 == y2) return -1;
    wide_t d2;
    return segment_squared_distance(x1, y1, x2, y2, x, y, limit, &d2) ? wide_distance_result(d2, limit) : -1;
}

// Sorts a point by where its foot falls along the segment: 1 is the first end, 2 the second end, 0
// the middle seventh, which moves the whole line, 3 the stretches between, and -1 too far beyond
// either end. A segment without length answers 0, which also avoids the division by zero.
int segment_edge(int x1, int y1, int x2, int y2, int x, int y) {
    int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
    wide_t l2 = (wide_t)dx * dx + (wide_t)dy * dy;
    if (l2 == 0) return 0;
    // q counts sevenths back from the second end. On (0,0)-(70,0), x = 65 gives 0 and so edge 2, x
    // = 50 gives 2 and edge 3, x = 35 gives 3 and edge 0, and x = 5 gives 6 and edge 1. Division
    // cuts toward zero, so a foot less than a seventh beyond the second end still gives 0, just as
    // 7 covers the same stretch beyond the first.
    wide_t q = (((wide_t)x2 - x) * dx + ((wide_t)y2 - y) * dy) * 7 / l2;
    // The value is held to -1..8 while still wide, because a far point could give a quotient that
    // does not fit an int. Both bounds land in the default case.
    switch ((int)(q < -1 ? -1 : q > 8 ? 8 : q)) {
    case 0: return 2;
    case 1:
    case 2:
    case 4:
    case 5: return 3;
    case 3: return 0;
    case 6:
    case 7: return 1;
    default: return -1;
    }
}

// Copies the derived values along with the ends, so derive need not run. The guard is checked
// inside the base initialiser, before any part of the object is built. The glue ids are still
// those of the source until xlat_cloned_glue_point runs.
LINE_OBJECT::LINE_OBJECT(const char *guard, LINE_OBJECT *s)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, LINE_OBJECT_GUARD, line_kind().object_message),
                           graphic_object_core_guard),
                          s),
      x1(s->x1), y1(s->y1), x2(s->x2), y2(s->y2), sx1(s->sx1), sy1(s->sy1), sx2(s->sx2), sy2(s->sy2),
      length2(s->length2), dx(s->dx), dy(s->dy), p1_used(s->p1_used), p2_used(s->p2_used),
      p1_glued_to(s->p1_glued_to), p2_glued_to(s->p2_glued_to) {
    tag = LINE_OBJECT_TAG;
}

// Takes pixel ends and sets neither the float ends nor the derived values; reregister_object must
// follow, as create_new_object does.
LINE_OBJECT::LINE_OBJECT(const char *guard, DDEV *d, int ax, int ay, int bx, int by, OBJ_ID id, PROPERTY *p,
                         int visible, int connected)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, LINE_OBJECT_GUARD, line_kind().object_message),
                           graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_LINE, id, p, visible, connected, nullptr),
      x1(clamp_pixel(ax)), y1(clamp_pixel(ay)), x2(clamp_pixel(bx)), y2(clamp_pixel(by)) {
    tag = LINE_OBJECT_TAG;
}

// Takes float ends, as read from a record. The fix_line hook is called with them before
// scale_object works out the pixels and the derived values.
LINE_OBJECT::LINE_OBJECT(const char *guard, DDEV *d, float a, float b, float c, float e, PROPERTY *p,
                         GLUE_POINT_LIST *glue_points)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, LINE_OBJECT_GUARD, line_kind().object_message),
                           graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_LINE, -1, p, 1, 0, glue_points),
      sx1(a), sy1(b), sx2(c), sy2(e) {
    tag = LINE_OBJECT_TAG;
    if (shape_glue.fix_line) shape_glue.fix_line(this, sx1, sy1, sx2, sy2);
    scale_object();
}

LINE_OBJECT *LINE_OBJECT::create_new_object(DDEV *d, int ax, int ay, int bx, int by, int colour) {
    LINE_PROPERTY p;
    p.set_colour(colour);
    LINE_OBJECT *l = new LINE_OBJECT(LINE_OBJECT_GUARD, d, ax, ay, bx, by, -1, &p, 1, 0);
    // Fills in the float ends, the squared length and the bounding box, which the pixel
    // constructor leaves out.
    l->reregister_object();
    return l;
}

// Accepts a core pointer that may belong to a wrapping object: get_derived_object yields the
// actual object, which the overload below then checks for its kind. A null or invalid pointer is
// fatal.
LINE_OBJECT *get_line_object(GRAPHIC_OBJECT_CORE *o) {
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    o = static_cast<GRAPHIC_OBJECT_CORE *>(o->get_derived_object());
    return get_line_object(static_cast<void *>(o));
}
LINE_OBJECT *get_line_object(void *p) {
    GRAPHIC_OBJECT_CORE *o = get_graphic_object_core(p);
    // The tag is read only once the type says line, since the cast would otherwise read a field of
    // some other class. Any other type passes 0 on to the check.
    uint32_t tag = o->get_type() == GRAPHIC_OBJECT_LINE ? static_cast<LINE_OBJECT *>(o)->get_tag() : 0;
    check_shape_kind(o, GRAPHIC_OBJECT_LINE, tag);
    return static_cast<LINE_OBJECT *>(o);
}

// Must run after every change to the pixel ends. Ends (10,20) and (4,50) give dx -6, dy 30,
// length2 936 and the box 4,20 to 10,50. dx and dy are clamped to the pixel range, while length2
// is taken from the unclamped differences.
void LINE_OBJECT::derive() {
    dx = clamp_pixel((int64_t)x2 - x1);
    dy = clamp_pixel((int64_t)y2 - y1);
    // Ends 2^31 apart on both axes square past 2^63: held at the largest.
    wide_t ex = (wide_t)x2 - x1, ey = (wide_t)y2 - y1, l2 = ex * ex + ey * ey;
    length2 = l2 > (wide_t)INT64_MAX ? INT64_MAX : (int64_t)l2;
    set_bounding_rectangle(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
}

// Makes the pixel ends follow the float ends, with scale 1 when there is no device. The glue
// points are scaled last, once the line's own pixels and derived values are current.
void LINE_OBJECT::scale_object() {
    int s = get_ddev() ? get_ddev()->scale : 1;
    x1 = to_pixel(sx1, s);
    y1 = to_pixel(sy1, s);
    x2 = to_pixel(sx2, s);
    y2 = to_pixel(sy2, s);
    derive();
    glue_scale(this);
}

// The reverse of scale_object: the pixel ends are the source and the float ends are worked out
// from them. Dividing by a float scale keeps fractions, so pixel 10 at scale 4 becomes 2.5.
void LINE_OBJECT::reregister_object() {
    float s = (float)frame_scale(get_ddev());
    GLUE_OBJECT *g1 = p1_glued_to.valid() ? p1_glued_to.get_glue_point() : nullptr;
    GLUE_OBJECT *g2 = p2_glued_to.valid() ? p2_glued_to.get_glue_point() : nullptr;
    // A glued end lies where its glue point lies, and shows on its pixel.
    if (g1 && shape_glue.sx1 && shape_glue.sy1) {
        sx1 = shape_glue.sx1(g1);
        sy1 = shape_glue.sy1(g1);
        x1 = g1->get_x1();
        y1 = g1->get_y1();
    } else {
        sx1 = x1 / s;
        sy1 = y1 / s;
    }
    if (g2 && shape_glue.sx1 && shape_glue.sy1) {
        sx2 = shape_glue.sx1(g2);
        sy2 = shape_glue.sy1(g2);
        x2 = g2->get_x1();
        y2 = g2->get_y1();
    } else {
        sx2 = x2 / s;
        sy2 = y2 / s;
    }
    reregister_object_view();
}

void LINE_OBJECT::reregister_object_view() { derive(); }

void LINE_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    glue_set_ddev(this, d);
}

// Re-expresses the float ends so that the line stays at the same place on the screen. With scale 2
// and origin 100 in the old frame and scale 4 and origin 20 in the new, 10 becomes (20 + 100 - 20)
// / 4 = 25.
void LINE_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    float fs = (float)frame_scale(from), ts = (float)frame_scale(to);
    auto mx = [&](float v) { return (v * fs + frame_x_origin(from) - frame_x_origin(to)) / ts; };
    auto my = [&](float v) { return (v * fs + frame_y_origin(from) - frame_y_origin(to)) / ts; };
    sx1 = mx(sx1);
    sy1 = my(sy1);
    sx2 = mx(sx2);
    sy2 = my(sy2);
    // The new frame has to be in place before scale_object, which takes its scale from get_ddev().
    set_frame(to);
    glue_transform_between_groups(this, from, to);
    scale_object();
}

// Changes the float ends only. The pixel ends, length2 and the bounding box keep their old values
// until scale_object runs.
void LINE_OBJECT::transform_object(T_MATRIX *m) {
    m->apply(sx1, sy1);
    m->apply(sx2, sy2);
    glue_transform(this, m);
}

// Shifts both ends by one offset, so that the smallest x and y land on the given point and length
// and direction are kept. The offset is taken before any end moves. The pixel ends are not renewed
// here.
void LINE_OBJECT::set_group_relative_placement(float x, float y) {
    float ox = x - get_min_sx(), oy = y - get_min_sy();
    sx1 += ox;
    sx2 += ox;
    sy1 += oy;
    sy2 += oy;
    if (shape_glue.fix_line) shape_glue.fix_line(this, sx1, sy1, sx2, sy2);
}

// Gives the position along the line as a fraction, 0 at the first end and 1 at the second, and
// below 0 or above 1 beyond them. On (0,0)-(100,0), x = 25 gives 1 - 7500 / 10000 = 0.25. A line
// without length answers 1.
float LINE_OBJECT::calc_param(int x, int y) {
    double ex = (double)x2 - x1, ey = (double)y2 - y1;
    double l = ex * ex + ey * ey;
    if (l == 0) return 1;
    return (float)(1 - (((double)x2 - x) * ex + ((double)y2 - y) * ey) / l);
}

// Projects a point onto the line through calc_param. The position is filled in even when the foot
// lies beyond an end; valid then is 0, so callers must look at it.
GLUE_POINT_POSITION LINE_OBJECT::map_glue_points(int x, int y) {
    float t = calc_param(x, y);
    GLUE_POINT_POSITION p;
    // A point far off a short line has a parameter of billions.
    p.x = clamp_pixel(x1 + whole_offset(t * (double)dx + 0.5));
    p.y = clamp_pixel(y1 + whole_offset(t * (double)dy + 0.5));
    p.valid = t >= 0 && t <= 1;
    return p;
}

// Stores the glue point's fraction along the line before attaching it. The attach hook, when set,
// replaces the plain append to the list.
void LINE_OBJECT::attach_glue_point(GLUE_OBJECT *g) {
    GRAPHIC_OBJECT_CORE *gc = glue_core(g);
    if (shape_glue.set_param1 && edit_object_services.glue_x1 && edit_object_services.glue_y1)
        shape_glue.set_param1(g, calc_param(edit_object_services.glue_x1(g), edit_object_services.glue_y1(g)));
    (void)gc;
    if (shape_glue.attach) shape_glue.attach(this, g);
    else attach_glue_point_to_list(g);
}

// Hands the glue point the ends worked out from the current pixels, whereas refix_object_from
// hands it the stored float ends. The two can differ by the rounding to pixels.
void LINE_OBJECT::fix_object_from(GLUE_OBJECT *g) {
    float s = (float)frame_scale(get_ddev());
    if (shape_glue.fix_to_line) shape_glue.fix_to_line(g, x1 / s, y1 / s, x2 / s, y2 / s);
}
void LINE_OBJECT::refix_object_from(GLUE_OBJECT *g) {
    if (shape_glue.fix_to_line) shape_glue.fix_to_line(g, sx1, sy1, sx2, sy2);
}

void LINE_OBJECT::fix_loaded_glue_point_id() {
    p1_glued_to.xlat_id();
    p2_glued_to.xlat_id();
}
// The two end ids belong to this class, so they are translated here before the base class does its
// own part.
void LINE_OBJECT::xlat_cloned_glue_point() {
    p1_glued_to.xlat_id();
    p2_glued_to.xlat_id();
    GRAPHIC_OBJECT_CORE::xlat_cloned_glue_point();
}

// Compares the box around the line with the rectangle, edges included, so the order of the ends
// does not matter. It does not follow the slope of the segment itself.
int LINE_OBJECT::cuts_rectangle(int left, int top, int right, int bottom) {
    return (x1 < x2 ? x1 : x2) <= right && (x1 > x2 ? x1 : x2) >= left && (y1 < y2 ? y1 : y2) <= bottom &&
           (y1 > y2 ? y1 : y2) >= top;
}

// Drawing.
void LINE_OBJECT::x_draw_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_LINE);
    // Pixel ends include the frame's origin and the drawing calls want them without it. The
    // subtraction is done in 64 bits and then clamped, so that extreme ends do not wrap.
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    int ax = clamp_pixel((int64_t)x1 - ox), ay = clamp_pixel((int64_t)y1 - oy);
    int bx = clamp_pixel((int64_t)x2 - ox), by = clamp_pixel((int64_t)y2 - oy);
    const PROPERTY *p = read_property();
    int thickness = p ? p->get_line_thickness() : 1;
    draw_line(ax, ay, bx, by, colour, thickness);
    if (thickness > 0 && p) {
        LINE_END_PROPERTY *e = p->get_line_end_property();
        // The start shape gets the ends in reverse order, so each shape receives the end it sits
        // on as its second point. A thickness of 0 or less draws neither.
        if (LINE_END_OBJECT *s = LINE_END_PROPERTY::get_line_start(e)) s->draw_object(bx, by, ax, ay, colour);
        if (LINE_END_OBJECT *t = LINE_END_PROPERTY::get_line_end(e)) t->draw_object(ax, ay, bx, by, colour);
    }
}

// Unlike x_draw_object, this ignores the thickness, so the end shapes are drawn whenever the
// property has them.
void LINE_OBJECT::x_draw_dither_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_LINE);
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    int ax = clamp_pixel((int64_t)x1 - ox), ay = clamp_pixel((int64_t)y1 - oy);
    int bx = clamp_pixel((int64_t)x2 - ox), by = clamp_pixel((int64_t)y2 - oy);
    draw_dither_line(ax, ay, bx, by, colour, 31, 7);
    if (const PROPERTY *p = read_property()) {
        LINE_END_PROPERTY *e = p->get_line_end_property();
        if (LINE_END_OBJECT *s = LINE_END_PROPERTY::get_line_start(e)) s->draw_object(bx, by, ax, ay, colour);
        if (LINE_END_OBJECT *t = LINE_END_PROPERTY::get_line_end(e)) t->draw_object(ax, ay, bx, by, colour);
    }
}

void LINE_OBJECT::draw_object(int colour) {
    x_draw_object(colour);
    glue_draw(this, colour);
}
// Works in the reverse order of draw_object: the glue points, drawn last, are erased first.
void LINE_OBJECT::erase_object(int colour) {
    glue_erase(this, colour);
    x_draw_object(colour);
}
void LINE_OBJECT::draw_dither_object(int colour) {
    x_draw_dither_object(colour);
    glue_draw(this, colour);
}
void LINE_OBJECT::erase_dither_object(int colour) {
    glue_erase(this, colour);
    x_draw_dither_object(colour);
}

// Prints from the float ends, so the result does not carry the rounding to screen pixels.
void LINE_OBJECT::pdraw_object(PRT_PARAM *p) {
    const PROPERTY *pr = read_property();
    p->draw_line(sx1, sy1, sx2, sy2, get_colour(), pr ? pr->get_line_thickness() : 1);
}
// Places a line stored relative to its group: with s = 2 and xo = 10, an sx1 of 3 prints at 16.
// The thickness is passed on unscaled.
void LINE_OBJECT::pdraw_group_relative_object(PRT_PARAM *p, float s, float xo, float yo) {
    const PROPERTY *pr = read_property();
    p->draw_line(xo + s * sx1, yo + s * sy1, xo + s * sx2, yo + s * sy2, get_colour(),
                 pr ? pr->get_line_thickness() : 1);
}

// The record.
void LINE_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    w->write_func_start("line");
    w->write(sx1);
    w->write(sy1);
    w->write(sx2);
    w->write(sy2);
    if (const PROPERTY *p = read_property()) p->save_record(w);
    p1_glued_to.save(w);
    p2_glued_to.save(w);
    glue_save(this, w);
    w->write_func_end(0);
}

// Records newer than version 2.1 carry the two glue ids; older ones do not.
void *LINE_OBJECT::load_object(READ_OBJECT_LIST *r) {
    return r->check_version(2, 1) > 0 ? load_object_v2_2(r) : load_object_v2_1(r);
}

namespace {
// Takes the parameters off in the reverse of the order save_object wrote them: glue list, second
// id, first id, property, then y2, x2, y1, x1. Without ids both ends stay at the default id.
void *load_line(READ_OBJECT_LIST *r, int with_ids) {
    GLUE_POINT_LIST *glue = glue_optional_param(r, 1);
    GLUE_POINT_ID id1, id2;
    if (with_ids) {
        GLUE_POINT_ID *b = static_cast<GLUE_POINT_ID *>(r->pop_param("glue_point_id"));
        GLUE_POINT_ID *a = static_cast<GLUE_POINT_ID *>(r->pop_param("glue_point_id"));
        // The popped ids are heap objects owned here: their values are copied out and both are
        // deleted, also when only one was present. A missing one marks the record as bad.
        if (a) id1 = *a;
        if (b) id2 = *b;
        delete a;
        delete b;
        if (!r->param_error() && (!a || !b)) r->set_param_error();
    }
    PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("line_property"));
    float y2 = checked_document_value(r, r->pop_param_float());
    float x2 = checked_document_value(r, r->pop_param_float());
    float y1 = checked_document_value(r, r->pop_param_float());
    float x1 = checked_document_value(r, r->pop_param_float());
    // No line exists yet on a bad record, so the property and the glue list must be given up here.
    if (r->param_error()) {
        PROPERTY::release(p);
        glue_delete_list(glue);
        return nullptr;
    }
    // Tracks whether the constructor took over the property; if it did not, the property is still
    // ours to release. It has to be set up before the line is built.
    PROPERTY_HANDOVER handover(p);
    LINE_OBJECT *l = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, r->get_ddev(), x1, y1, x2, y2, p, glue);
    if (!handover.taken()) PROPERTY::release(p);
    glue_delete_list(glue);
    l->set_p1_glued_to(id1);
    l->set_p2_glued_to(id2);
    return l;
}
}  // namespace

void *LINE_OBJECT::load_object_v2_1(READ_OBJECT_LIST *r) { return load_line(r, 0); }
void *LINE_OBJECT::load_object_v2_2(READ_OBJECT_LIST *r) { return load_line(r, 1); }

// Hit testing.
int LINE_OBJECT::distance_to_object(int x, int y, int limit) { return segment_distance(x1, y1, x2, y2, x, y, limit, 1); }

// True only near an end, within a radius of 2 pixels; the body of the line does not count. An
// offset of (1,1) passes with 2, while (2,1) fails with 5. The llabs tests come first so that only
// small numbers are squared.
int LINE_OBJECT::has_point(int x, int y) {
    int64_t ax = (int64_t)x - x1, ay = (int64_t)y - y1, bx = (int64_t)x - x2, by = (int64_t)y - y2;
    return (std::llabs(ax) <= 2 && std::llabs(ay) <= 2 && ax * ax + ay * ay <= 4) ||
           (std::llabs(bx) <= 2 && std::llabs(by) <= 2 && bx * bx + by * by <= 4);
}

int LINE_OBJECT::xget_line_edge(int x, int y, int) { return segment_edge(x1, y1, x2, y2, x, y); }

// Building the edit objects of a press.
void LINE_OBJECT::build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    int c = get_line_edge(x, y);
    if (c < 0 || c > 3) return;
    int g = glue_find(this, x, y, 0);
    if (g >= 0) {
        build_line_edx_item(ctx, g, x, y);
        return;
    }
    switch (c) {
    case 0: build_line_item(ctx, x, y); break;
    case 1:
        build_p1_edge_item(ctx, x, y);
        hand_on_press(ctx, x, y);
        break;
    case 2:
        build_p2_edge_item(ctx, x, y);
        hand_on_press(ctx, x, y);
        break;
    case 3: build_broken_line_item(ctx, x, y); break;
    }
}

void LINE_OBJECT::build_line_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y) {
    if (p1_used || p2_used) {
        // The line was drawn into this drag by a neighbour already.
        X_REPORT("invalid use of method, cannot cope with 'p1_used==TRUE or p2_used==TRUE'\n");
        return;
    }
    // A glue point drag claims both ends, which keeps neighbours from starting a second drag of
    // this line.
    p1_used = p2_used = 1;
    LINE_EDIT_OBJECT_EDX *e = new LINE_EDIT_OBJECT_EDX(LINE_EDIT_OBJECT_GUARD, this, glue, x, y);
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this);
}

// Makes the whole line move. With both ends claimed there is nothing to do; with one claimed, the
// earlier edit object is either replaced or, if it lives in another list, supplemented for the
// free end.
void LINE_OBJECT::build_line_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (p1_used && p2_used) return;
    if (p1_used || p2_used) {
        EDIT_OBJECT_LIST *own = ctx->get_edit_object_list();
        EDIT_OBJECT *e = own->find_item(get_id());
        if (!e) X_FATAL("could not find object edit param for line %d\n", (int)get_id());
        // An edit object in this same list moved one end only, so it is removed and the code below
        // puts a whole-line move in its place.
        if (e->get_parent_edit_object_list() == own) {
            delete e;
        } else {
            EDIT_OBJECT *parent = own->get_parent();
            int t = parent ? parent->get_edit_object_type() : -1;
            // The earlier object belongs to another list and stays there. The free end is claimed
            // only when the parent's type is 50 to 69; with another type, or no parent, nothing is
            // added and the end stays free.
            if (t >= 50 && t <= 69) {
                if (!p1_used) {
                    p1_used = 1;
                    own->append(new LINE_EDIT_OBJECT_ADJA(LINE_EDIT_OBJECT_GUARD, this, e));
                } else {
                    p2_used = 1;
                    own->append(new LINE_EDIT_OBJECT_ADJB(LINE_EDIT_OBJECT_GUARD, this, e));
                }
            }
            return;
        }
    }
    // Both flags are set before the neighbours are asked at the end, so a chain of touching
    // objects that leads back to this line stops here instead of looping.
    p1_used = p2_used = 1;
    LINE_EDIT_OBJECT_MAMB *e = new LINE_EDIT_OBJECT_MAMB(LINE_EDIT_OBJECT_GUARD, this, x, y);
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this);
    build_line_edge_list(this, ctx, x, y);
}

void LINE_OBJECT::build_line_edge_list(LINE_OBJECT *line, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    ask_neighbours(line, ctx, x, y);
}

// Moves the first end alone. If the line is connected, or its second end is already claimed,
// moving one end is not enough and the request becomes a whole-line move.
void LINE_OBJECT::build_p1_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (p1_used) return;
    if (is_connected() || p2_used) {
        build_line_item(ctx, x, y);
        return;
    }
    p1_used = 1;
    // The drag starts from the end itself, not from the press. build_p1_connected_edge_item
    // differs only in passing on the x and y it was given.
    LINE_EDIT_OBJECT_MASB *e = new LINE_EDIT_OBJECT_MASB(LINE_EDIT_OBJECT_GUARD, this, x1, y1);
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this);
}

void LINE_OBJECT::build_p2_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (p2_used) return;
    if (is_connected() || p1_used) {
        build_line_item(ctx, x, y);
        return;
    }
    p2_used = 1;
    LINE_EDIT_OBJECT_SAMB *e = new LINE_EDIT_OBJECT_SAMB(LINE_EDIT_OBJECT_GUARD, this, x2, y2);
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this);
}

void LINE_OBJECT::build_p1_connected_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (p1_used) return;
    if (is_connected() || p2_used) {
        build_line_item(ctx, x, y);
        return;
    }
    p1_used = 1;
    LINE_EDIT_OBJECT_MASB *e = new LINE_EDIT_OBJECT_MASB(LINE_EDIT_OBJECT_GUARD, this, x, y);
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this);
}

void LINE_OBJECT::build_p2_connected_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (p2_used) return;
    if (is_connected() || p1_used) {
        build_line_item(ctx, x, y);
        return;
    }
    p2_used = 1;
    LINE_EDIT_OBJECT_SAMB *e = new LINE_EDIT_OBJECT_SAMB(LINE_EDIT_OBJECT_GUARD, this, x, y);
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this);
}

// A connected line is moved whole instead of being broken. Otherwise p1_used alone marks the line
// as taken, so a second call adds nothing.
void LINE_OBJECT::build_broken_line_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (is_connected()) {
        build_line_item(ctx, x, y);
        return;
    }
    if (p1_used) return;
    p1_used = 1;
    LINE_EDIT_OBJECT_SASBMC *e = new LINE_EDIT_OBJECT_SASBMC(LINE_EDIT_OBJECT_GUARD, this, x, y);
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this);
}

// The caller receives the edit object: it is put in no list and the used flags are left alone.
EDIT_OBJECT *LINE_OBJECT::make_edit_obj(int x, int y) {
    return new LINE_EDIT_OBJECT_MAMB(LINE_EDIT_OBJECT_GUARD, this, x, y);
}

// Connections.
int LINE_OBJECT::connect_ends_from(GRAPHIC_OBJECT_CORE *e, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (!p1_used && e->has_point(x1, y1)) build_p1_connected_edge_item(ctx, x, y);
    if (!p2_used && e->has_point(x2, y2)) build_p2_connected_edge_item(ctx, x, y);
    return 0;
}

void LINE_OBJECT::connect_from(CIRCLE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void LINE_OBJECT::connect_from(LINE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(e, c, x, y); }
void LINE_OBJECT::connect_from(CURVE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void LINE_OBJECT::connect_from(ELIPSE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void LINE_OBJECT::connect_from(RECTANGLE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void LINE_OBJECT::connect_from(GROUP_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void LINE_OBJECT::connect_from(TEXTBOX_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void LINE_OBJECT::connect_from(ARC_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void LINE_OBJECT::connect_from(CODE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void LINE_OBJECT::connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void LINE_OBJECT::connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void LINE_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
// Glue points are matched by id where the end has one, not by position alone as in
// connect_ends_from.
void LINE_OBJECT::connect_from(GLUE_OBJECT *g, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!p1_used && p1_connected_to_glue_point(g)) build_p1_edge_item(c, x, y);
    if (!p2_used && p2_connected_to_glue_point(g)) build_p2_edge_item(c, x, y);
}

namespace {
// A valid id settles the matter: another glue point at the same pixel does not count. A matching
// glue point that does not lie on the end is reported and treated as not connected. Only an end
// without an id is decided by position.
int end_connected_to_glue_point(GLUE_POINT_ID id, GLUE_OBJECT *g, int x, int y, const char *which) {
    GRAPHIC_OBJECT_CORE *gc = glue_core(g);
    if (id.valid()) {
        if (id.match(g)) {
            if (gc->has_point(x, y)) return 1;
            X_REPORT("problem with %s, GLUE_OBJECT = 0x%08X, GLUE_POINT_ID = %d\n", which,
                     (unsigned)(uintptr_t)g, id.as_int());
            return 0;
        }
        return 0;
    }
    return gc->has_point(x, y);
}
}  // namespace

int LINE_OBJECT::p1_connected_to_glue_point(GLUE_OBJECT *g) {
    return end_connected_to_glue_point(p1_glued_to, g, x1, y1, "p1_glued_to");
}
int LINE_OBJECT::p2_connected_to_glue_point(GLUE_OBJECT *g) {
    return end_connected_to_glue_point(p2_glued_to, g, x2, y2, "p2_glued_to");
}

namespace {
// A glued end is touched by an object only if that object holds its glue point and the point lies
// on the end. Without the find hook the answer is no.
int end_touched_by(GLUE_POINT_ID id, GRAPHIC_OBJECT_CORE *o, int x, int y, const char *which) {
    if (id.valid()) {
        GLUE_OBJECT *g = id.get_glue_point();
        int found = shape_glue.find_glue_object ? shape_glue.find_glue_object(o, g) : -1;
        if (found == -1) return 0;
        if (glue_core(g)->has_point(x, y)) return 1;
        X_REPORT("problem with %s, GLUE_OBJECT = 0x%08X, GLUE_POINT_ID = %d\n", which, (unsigned)(uintptr_t)g,
                 id.as_int());
        return 0;
    }
    const PROPERTY *p = o->read_property();
    // For a free end, an object with neither an outline nor a fill has nothing to touch, even if
    // its geometry passes through the end.
    int drawn = p && (p->get_line_thickness() > 0 || p->is_filled());
    return drawn && o->has_point(x, y);
}
}  // namespace

int LINE_OBJECT::p1_is_touched_by(GRAPHIC_OBJECT_CORE *o) { return end_touched_by(p1_glued_to, o, x1, y1, "p1_glued_to"); }
int LINE_OBJECT::p2_is_touched_by(GRAPHIC_OBJECT_CORE *o) { return end_touched_by(p2_glued_to, o, x2, y2, "p2_glued_to"); }
int LINE_OBJECT::xis_touched_by(GRAPHIC_OBJECT_CORE *o) { return p1_is_touched_by(o) || p2_is_touched_by(o); }

// This and the tests below go by position alone and ignore the glue ids of the ends.
int LINE_OBJECT::test_glue(GLUE_OBJECT *g) {
    GRAPHIC_OBJECT_CORE *gc = glue_core(g);
    return gc->has_point(x1, y1) || gc->has_point(x2, y2);
}
int LINE_OBJECT::test_circle(CIRCLE_OBJECT *c) {
    GRAPHIC_OBJECT_CORE *o = as_core(c);
    return o->has_point(x1, y1) || o->has_point(x2, y2);
}
int LINE_OBJECT::test_elipse(ELIPSE_OBJECT *e) {
    GRAPHIC_OBJECT_CORE *o = as_core(e);
    return o->has_point(x1, y1) || o->has_point(x2, y2);
}
int LINE_OBJECT::test_rectangle(RECTANGLE_OBJECT *r) {
    GRAPHIC_OBJECT_CORE *o = as_core(r);
    return o->has_point(x1, y1) || o->has_point(x2, y2);
}

// The kind of o is not known here, so the call is turned round: o's own overload for LINE_OBJECT
// runs and answers whether o is touched by this line.
int LINE_OBJECT::is_touched_by(GRAPHIC_OBJECT_CORE *o) { return o->is_touched_by(this); }
int LINE_OBJECT::is_touched_by(CIRCLE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int LINE_OBJECT::is_touched_by(LINE_OBJECT *o) { return xis_touched_by(o); }
int LINE_OBJECT::is_touched_by(CURVE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int LINE_OBJECT::is_touched_by(ELIPSE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int LINE_OBJECT::is_touched_by(RECTANGLE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int LINE_OBJECT::is_touched_by(GROUP_OBJECT *o) { return xis_touched_by(as_core(o)); }
int LINE_OBJECT::is_touched_by(TEXTBOX_OBJECT *o) { return xis_touched_by(as_core(o)); }
int LINE_OBJECT::is_touched_by(ARC_OBJECT *o) { return xis_touched_by(as_core(o)); }
int LINE_OBJECT::is_touched_by(CODE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int LINE_OBJECT::is_touched_by(GLUE_OBJECT *g) { return p1_connected_to_glue_point(g) || p2_connected_to_glue_point(g); }
int LINE_OBJECT::is_touched_by(POLYGON_OBJECT *) { return 0; }
int LINE_OBJECT::is_touched_by(IMAGE_OBJECT *) { return 0; }
int LINE_OBJECT::is_touched_by(GLUEPOINT_OBJECT *) { return 0; }

// Menu operations.
MENU_OPT *LINE_OBJECT::get_object_menu() { return build_shape_menu(this); }
void LINE_OBJECT::change_properties(int x, int y) { change_shape_properties(this, x, y); }
void LINE_OBJECT::change_catagory_list(int, int) { change_shape_catagory_list(this); }
void LINE_OBJECT::add_to_group(int x, int y) { shape_add_to_group(this, x, y); }
void LINE_OBJECT::gather_to_group(int x, int y) { shape_gather_to_group(this, x, y); }
void LINE_OBJECT::distribute_glue_points(int, int) {
    GLUE_POINT_LIST *l = get_glue_point_list();
    if (!l) return;
    // Erasing has to happen while the glue points are still at their old places; drawing follows
    // once they have moved.
    dwin_erase();
    l->distribute_glue_points(this);
    dwin_draw();
}
void LINE_OBJECT::send_connect_signal() { shape_send_connect_signal(this); }
