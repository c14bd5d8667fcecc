// CIRCLE_OBJECT: geometry, the outline cache, drawing, printing, the
// "circle" record, glue parameters, hit testing, grabs and connections.
#include "shapes/circle.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "objects/glue_object.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "printing/prt_param.h"
#include "raster/geometry.h"
#include "settings/err_log.h"
#include "shapes/arc.h"
#include "shapes/big_outline.h"
#include "shapes/circle_edit.h"
#include "shapes/curve.h"
#include "shapes/line.h"
#include "shapes/rectangle.h"
#include "shapes/shape_common.h"

// Keeps a circle in two forms, float units scaled by the frame and whole pixels, and carries it
// through drawing, saving, hit tests and drags. scale_object goes from the floats to pixels and
// reregister_object goes back; both refresh the squared radius and the bounding rectangle. Drawing
// turns the centre into window pixels, tests it against the clip region, then uses a shared
// outline record or, for a large radius, chords. A press on the circle adds an edit object to the
// context, and the used flag keeps the circle from joining one drag twice.
const char CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD[] = "Circle Object Valiation";

namespace {
const char *object_message() { return shape_kind(GRAPHIC_OBJECT_CIRCLE)->object_message; }
// A circle without a property counts as one pixel thick.
int thickness_of(GRAPHIC_OBJECT_CORE *o) {
    const PROPERTY *p = o->read_property();
    return p ? p->get_line_thickness() : 1;
}
// The raster's wide outlines take plain colours only and stop the program
// on any other: an exclusive-or or patterned outline is drawn one pixel wide.
int outline_width(GRAPHIC_OBJECT_CORE *o, int colour) {
    int t = thickness_of(o);
    return t > 1 && (is_xor_colour(colour) || is_pattern_colour(colour)) ? 1 : t;
}
uint64_t square_distance(int64_t dx, int64_t dy) { return squared_offset(dx, dy); }

// The outline records of one kind and radius are the same points about the
// centre, so circles share one: each draw places it at its own centre and
// uses it at once.  A record goes with its last holder.
struct SHARED_OUTLINE {
    // Allocated by the describe functions and released with free() in give_back_outline. Its
    // centre is whatever the last draw set, so nobody may rely on it between draws.
    ELIPSE *record;
    int holders;
};
// The map is allocated once and never deleted, so circles destroyed while the program ends still
// find it, whatever the order of static destruction.
std::map<std::pair<int, int>, SHARED_OUTLINE> &shared_outlines() {
    static auto *outlines = new std::map<std::pair<int, int>, SHARED_OUTLINE>;
    return *outlines;
}
// Returns the record for this kind and radius and counts the caller as a holder; the caller owes
// one give_back_outline. Three plain circles of radius 40 share the entry {1, 40} with holders at
// 3.
ELIPSE *take_outline(int kind, int radius) {
    auto &m = shared_outlines();
    auto it = m.find({kind, radius});
    if (it != m.end()) {
        it->second.holders++;
        return it->second.record;
    }
    ELIPSE *e = kind == 2 ? describe_dither_circle(0, 0, radius) : describe_circle(0, 0, radius);
    // A failed description is not stored, so the table never holds a null record and the next draw
    // tries again.
    if (e) m[{kind, radius}] = SHARED_OUTLINE{e, 1};
    return e;
}
// Drops one holder; null is ignored. The key is rebuilt from the record's own size, so kind must
// be the one it was taken with and size must not change while it is held. A record that doesn't
// match its entry is fatal, because the count would then belong to another outline.
void give_back_outline(int kind, ELIPSE *e) {
    if (!e) return;
    auto &m = shared_outlines();
    auto it = m.find({kind, e->size});
    if (it == m.end() || it->second.record != e) X_FATAL("outline record held by no table entry\n");
    if (--it->second.holders == 0) {
        // The record goes before its entry; after the erase, the iterator may not be used.
        free(e);
        m.erase(it);
    }
}
}  // namespace

int CIRCLE_OBJECT::shared_outline_count() { return (int)shared_outlines().size(); }

// ---------------------------------------------------------------- constructors
CIRCLE_OBJECT::CIRCLE_OBJECT(const char *guard, CIRCLE_OBJECT *s)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, CIRCLE_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          s),
      x1(s->x1), y1(s->y1), radius(s->radius), sx(s->sx), sy(s->sy), sr(s->sr), used(s->used), radius2(s->radius2) {
    tag = CIRCLE_OBJECT_TAG;
}

// Builds from pixels. The float fields, radius2 and the bounding rectangle are not set here;
// reregister_object derives them from the pixel values. The radius is widened before llabs, since
// the smallest int has no positive counterpart in 32 bits.
CIRCLE_OBJECT::CIRCLE_OBJECT(const char *guard, DDEV *d, int x, int y, int r, OBJ_ID id, PROPERTY *p, int visible,
                             int connected)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, CIRCLE_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_CIRCLE, id, p, visible, connected, nullptr),
      x1(clamp_pixel(x)), y1(clamp_pixel(y)), radius(clamp_pixel(std::llabs((int64_t)r))) {
    tag = CIRCLE_OBJECT_TAG;
}

// Builds from float units, as load_object does, with id -1, visible and not connected.
CIRCLE_OBJECT::CIRCLE_OBJECT(const char *guard, DDEV *d, float x, float y, float r, PROPERTY *p,
                             GLUE_POINT_LIST *glue_points)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, CIRCLE_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_CIRCLE, -1, p, 1, 0, glue_points),
      sx(x), sy(y), sr(r) {
    tag = CIRCLE_OBJECT_TAG;
    // Glue points are placed from the float circle first, because scale_object ends by scaling the
    // glue as well.
    fix_circle_glue_points(sx, sy, sr);
    scale_object();
}

CIRCLE_OBJECT::~CIRCLE_OBJECT() { give_back_outline(cache_kind, cache); }

// Checks the core pointer, then goes through get_derived_object to the overload below for the kind
// check. Null is fatal here, so callers get a circle or nothing at all.
CIRCLE_OBJECT *get_circle_object(GRAPHIC_OBJECT_CORE *o) {
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return get_circle_object(o->get_derived_object());
}
CIRCLE_OBJECT *get_circle_object(void *p) {
    GRAPHIC_OBJECT_CORE *o = get_graphic_object_core(p);
    // The tag is read only once the type says circle; on another kind the cast would read a field
    // that isn't there. Such an object passes 0 to the check instead.
    uint32_t tag = o->get_type() == GRAPHIC_OBJECT_CIRCLE ? static_cast<CIRCLE_OBJECT *>(o)->get_tag() : 0;
    check_shape_kind(o, GRAPHIC_OBJECT_CIRCLE, tag);
    return static_cast<CIRCLE_OBJECT *>(o);
}

// ---------------------------------------------------------------- geometry
void CIRCLE_OBJECT::scale_object() {
    // An object without a frame is scaled by 1.
    int s = get_ddev() ? get_ddev()->scale : 1;
    x1 = to_pixel(sx, s);
    y1 = to_pixel(sy, s);
    radius = to_pixel(sr, s);
    // A negative radius read from a file draws as its size.
    if (radius < 0) radius = -radius;
    // Must follow the sign change above, as the rectangle's edges are the centre minus and plus
    // the radius.
    reregister_object_view();
    glue_scale(this);
}

// The way back from scale_object: after a change to the pixel fields, the float fields are
// recomputed from them. With scale 4, a pixel radius of 50 becomes 12.5.
void CIRCLE_OBJECT::reregister_object() {
    float s = (float)frame_scale(get_ddev());
    sx = x1 / s;
    sy = y1 / s;
    sr = radius / s;
    reregister_object_view();
}

void CIRCLE_OBJECT::reregister_object_view() {
    // Widened before multiplying, because the square of a radius above 46340 doesn't fit in 32
    // bits. build_object_list relies on this value being current.
    radius2 = (int64_t)radius * radius;
    set_bounding_rectangle(clamp_pixel((int64_t)x1 - radius), clamp_pixel((int64_t)y1 - radius),
                           clamp_pixel((int64_t)x1 + radius), clamp_pixel((int64_t)y1 + radius));
}

// Moves the float centre and the glue. The radius keeps its value, and the pixel fields follow at
// the next scale_object.
void CIRCLE_OBJECT::transform_object(T_MATRIX *m) {
    m->apply(sx, sy);
    glue_transform(this, m);
}

// Keeps the circle at the same pixel place while its frame changes. With scales 2 and 4 and x
// origins 100 and 20, sx 10 becomes (10 * 2 + 100 - 20) / 4 = 25, and a radius of 6 becomes 3.
void CIRCLE_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    float fs = (float)frame_scale(from), ts = (float)frame_scale(to);
    sx = (sx * fs + frame_x_origin(from) - frame_x_origin(to)) / ts;
    sy = (sy * fs + frame_y_origin(from) - frame_y_origin(to)) / ts;
    sr = sr * fs / ts;
    // The new frame must be set before scale_object, which reads its scale from get_ddev().
    set_frame(to);
    glue_transform_between_groups(this, from, to);
    scale_object();
}

// Takes the upper left corner of the circle's box, the counterpart of the placement getters, so
// the centre lies one radius further in. The pixel fields are not touched here.
void CIRCLE_OBJECT::set_group_relative_placement(float x, float y) {
    sx = x + sr;
    sy = y + sr;
    fix_circle_glue_points(sx, sy, sr);
}

void CIRCLE_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    glue_set_ddev(this, d);
}

// Tests the centre against the rectangle widened by the radius, which treats the circle as its
// bounding square: near a corner it can answer yes although the curve passes outside.
int CIRCLE_OBJECT::cuts_rectangle(int left, int top, int right, int bottom) {
    int64_t r = radius;
    return (int64_t)left - r <= x1 && x1 <= (int64_t)right + r && (int64_t)top - r <= y1 && y1 <= (int64_t)bottom + r;
}

// The parameters are offsets from the centre in radii, so they survive a change of size. With
// centre 100 and radius 50, x 125 gives 0.5. A zero radius gives 0 rather than a division by zero.
float CIRCLE_OBJECT::calc_param1(int x, int) { return radius == 0 ? 0 : (float)(((double)x - x1) / radius); }
float CIRCLE_OBJECT::calc_param2(int, int y) { return radius == 0 ? 0 : (float)(((double)y - y1) / radius); }

void CIRCLE_OBJECT::attach_glue_point(GLUE_OBJECT *g) {
    // Both parameters are set before the glue is handed on, so the hook and the plain list receive
    // it complete.
    g->set_param1(calc_param1(g->get_x1(), g->get_y1()));
    g->set_param2(calc_param2(g->get_x1(), g->get_y1()));
    if (shape_glue.attach) shape_glue.attach(this, g);
    else attach_glue_point_to_list(g);
}

void CIRCLE_OBJECT::fix_object_from(GLUE_OBJECT *g) {
    float s = (float)frame_scale(get_ddev());
    g->fix_to_circle(x1 / s, y1 / s, radius / s);
}

// ---------------------------------------------------------------- drawing
ELIPSE *CIRCLE_OBJECT::outline(int kind, int cx, int cy) {
    // A held record of another kind or radius goes back first. Plain and dithered drawing in turn
    // therefore swap records, and a circle that has grown too large stops holding one.
    if (cache && (cache_kind != kind || cache->size != radius)) {
        give_back_outline(cache_kind, cache);
        cache = nullptr;
    }
    if (too_large()) return nullptr;
    if (!cache) {
        cache = take_outline(kind, radius);
        cache_kind = kind;
        if (!cache) return nullptr;
    }
    // Other circles move the same record, so it is placed again on every call, and the result is
    // good only until the next outline() of that kind and radius.
    relocate_circle(cache, cx, cy);
    return cache;
}

void CIRCLE_OBJECT::x_draw_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_CIRCLE);
    // Page pixels less the frame origin give window pixels. The subtraction is done in 64 bits so
    // that far coordinates cannot overflow before they are clamped.
    int64_t cx = (int64_t)x1 - frame_x_origin(get_ddev()), cy = (int64_t)y1 - frame_y_origin(get_ddev());
    // Tested before outline(), so a circle outside the clip region never builds a record.
    if (!box_meets_clip((double)cx - radius, (double)cy - radius, (double)cx + radius, (double)cy + radius)) return;
    if (too_large()) {
        draw_big_arc((double)cx, (double)cy, radius, radius, 0, 2 * M_PI, colour, thickness_of(this), false);
        return;
    }
    if (ELIPSE *e = outline(1, clamp_pixel(cx), clamp_pixel(cy))) xdraw_elipse(e, colour, outline_width(this, colour));
}

void CIRCLE_OBJECT::draw_fill_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_CIRCLE);
    int64_t cx = (int64_t)x1 - frame_x_origin(get_ddev()), cy = (int64_t)y1 - frame_y_origin(get_ddev());
    // No early return here, unlike the outline draws: the glue must be drawn even when the circle
    // itself is outside the clip region.
    if (box_meets_clip((double)cx - radius, (double)cy - radius, (double)cx + radius, (double)cy + radius)) {
        if (too_large()) fill_big_elipse((double)cx, (double)cy, radius, radius, colour);
        else if (ELIPSE *e = outline(1, clamp_pixel(cx), clamp_pixel(cy))) xdraw_solid_elipse(e, colour);
    }
    glue_draw(this, colour);
}

void CIRCLE_OBJECT::x_draw_dither_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_CIRCLE);
    int64_t cx = (int64_t)x1 - frame_x_origin(get_ddev()), cy = (int64_t)y1 - frame_y_origin(get_ddev());
    if (!box_meets_clip((double)cx - radius, (double)cy - radius, (double)cx + radius, (double)cy + radius)) return;
    if (too_large()) {
        draw_big_arc((double)cx, (double)cy, radius, radius, 0, 2 * M_PI, colour, 1, true);
        return;
    }
    // Kind 2 has its own table entry, so a dithered circle never shares points with a plain one.
    // The width is fixed at one pixel whatever the property says.
    if (ELIPSE *e = outline(2, clamp_pixel(cx), clamp_pixel(cy))) xdraw_elipse(e, colour, 1);
}

void CIRCLE_OBJECT::draw_object(int colour) {
    x_draw_object(colour);
    glue_draw(this, colour);
}
// The reverse order of draw_object: glue was drawn last, so it is taken off first.
void CIRCLE_OBJECT::erase_object(int colour) {
    glue_erase(this, colour);
    x_draw_object(colour);
}
void CIRCLE_OBJECT::draw_dither_object(int colour) {
    x_draw_dither_object(colour);
    glue_draw(this, colour);
}
void CIRCLE_OBJECT::erase_dither_object(int colour) {
    glue_erase(this, colour);
    x_draw_dither_object(colour);
}

void CIRCLE_OBJECT::pdraw_object(PRT_PARAM *p) { p->draw_circle(sx, sy, sr, get_colour(), thickness_of(this)); }
// Prints with the group's scale and offset applied to the float fields: s 2, xo 10 and sx 5 give a
// centre x of 20.
void CIRCLE_OBJECT::pdraw_group_relative_object(PRT_PARAM *p, float s, float xo, float yo) {
    p->draw_circle(s * sx + xo, s * sy + yo, s * sr, get_colour(), thickness_of(this));
}

// ---------------------------------------------------------------- record
void CIRCLE_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    w->write_func_start("circle");
    w->write(sx);
    w->write(sy);
    w->write(sr);
    if (const PROPERTY *p = read_property()) p->save_record(w);
    glue_save(this, w);
    w->write_func_end(0);
}

void *CIRCLE_OBJECT::load_object(READ_OBJECT_LIST *r) {
    // The glue was written last and so comes off first, then the property, the radius, y and x.
    GLUE_POINT_LIST *glue = glue_optional_param(r, 2);
    PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("circle_property"));
    float cr = checked_document_value(r, r->pop_param_float());
    float cy = checked_document_value(r, r->pop_param_float());
    float cx = checked_document_value(r, r->pop_param_float());
    CIRCLE_OBJECT *o = nullptr;
    // Watches whether the property is taken over during construction. If it isn't, as when a
    // parameter error leaves no circle, it is released below.
    PROPERTY_HANDOVER handover(p);
    if (!r->param_error()) o = new CIRCLE_OBJECT(CIRCLE_OBJECT_GUARD, r->get_ddev(), cx, cy, cr, p, glue);
    if (!handover.taken()) PROPERTY::release(p);
    // The list is deleted whether or not a circle was made, and null is returned after a parameter
    // error.
    glue_delete_list(glue);
    return o;
}

// ---------------------------------------------------------------- hit testing
int CIRCLE_OBJECT::distance_to_object(int x, int y, int limit) {
    int64_t d = (int64_t)radius - (int64_t)isqrt(square_distance((int64_t)x - x1, (int64_t)y - y1));
    if (d < 0) d = -d;
    unsigned best = d < limit ? (unsigned)d : (unsigned)-1;
    if (best != 0) {
        // The glue search needs to beat what the curve already gave, so its bound shrinks from
        // limit to that distance.
        int bound = best != (unsigned)-1 && (int)best < limit ? (int)best : limit;
        int g = glue_nearest_distance(this, x, y, bound);
        // Compared as unsigned, so a -1 from the glue search becomes the largest value and never
        // wins.
        if ((unsigned)g < best) best = (unsigned)g;
    }
    return (int)best;
}

// True within two pixels of the curve. Squares are compared to avoid a root: for radius 10 the
// squared distance must lie from 64 to 144.
int CIRCLE_OBJECT::has_point(int x, int y) {
    uint64_t d2 = square_distance((int64_t)x - x1, (int64_t)y - y1);
    int64_t in = (int64_t)radius - 2, out = (int64_t)radius + 2;
    return (uint64_t)(in * in) <= d2 && d2 <= (uint64_t)(out * out);
}

// Chooses the drag by what was pressed. Glue comes first; then the inside of an unconnected circle
// resizes it; the curve, the outside or a connected circle moves it. A point exactly on the radius
// counts as a move, since the test is strict.
void CIRCLE_OBJECT::build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    int g = glue_find(this, x, y, 0);
    if (g >= 0) build_circle_edx_item(ctx, g, x, y);
    else if (!is_connected() && square_distance((int64_t)x - x1, (int64_t)y - y1) < (uint64_t)radius2)
        build_circle_item_resize(ctx, x, y);
    else build_circle_item_move(ctx, x, y);
}

namespace {
void append_and_connect(EDIT_OBJECT_CONTEXT *ctx, EDIT_OBJECT *e, GRAPHIC_OBJECT_CORE *o) {
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(o);
}
}  // namespace

void CIRCLE_OBJECT::build_circle_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (used) return;
    // Set before the neighbours are asked. A neighbour that asks back reaches connect_from, finds
    // the flag and stops; otherwise two touching circles would call each other without end.
    used = 1;
    append_and_connect(ctx, new CIRCLE_EDIT_OBJECT_MCSR(CIRCLE_EDIT_OBJECT_GUARD, this, x, y), this);
    build_circle_edge_list(this, ctx, x, y);
}
// Neighbours are not asked here, so nothing else is pulled along by a resize.
void CIRCLE_OBJECT::build_circle_item_resize(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (used) return;
    used = 1;
    append_and_connect(ctx, new CIRCLE_EDIT_OBJECT_SCCR(CIRCLE_EDIT_OBJECT_GUARD, this, x, y), this);
}
void CIRCLE_OBJECT::build_circle_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y) {
    if (used) {
        // Drawn into this drag by a neighbour already.
        X_REPORT("invalid use of method, cannot cope with 'used==TRUE'\n");
        return;
    }
    used = 1;
    append_and_connect(ctx, new CIRCLE_EDIT_OBJECT_EDX(CIRCLE_EDIT_OBJECT_GUARD, this, glue_get(this, glue), x, y),
                       this);
}
void CIRCLE_OBJECT::build_circle_edge_list(GRAPHIC_OBJECT_CORE *self, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    ask_neighbours(get_circle_object(self), ctx, x, y);
}

EDIT_OBJECT *CIRCLE_OBJECT::make_edit_obj(int x, int y) {
    return new CIRCLE_EDIT_OBJECT_MCSR(CIRCLE_EDIT_OBJECT_GUARD, this, x, y);
}

// ---------------------------------------------------------------- contact
int CIRCLE_OBJECT::test_glue(GLUE_OBJECT *g) {
    int64_t d = (int64_t)isqrt(square_distance((int64_t)g->get_x1() - x1, (int64_t)g->get_y1() - y1));
    return std::llabs((int64_t)radius - d) <= 5;
}
// Outside contact within two pixels: radii 30 and 20 touch at centre distances 48 to 52. One
// circle lying inside another, touching or not, normally has a far larger gap and fails.
int CIRCLE_OBJECT::test_circle(CIRCLE_OBJECT *c) {
    int64_t d = (int64_t)isqrt(square_distance((int64_t)c->x1 - x1, (int64_t)c->y1 - y1));
    int64_t gap = (int64_t)radius + c->radius - d;
    return gap >= -2 && gap <= 2;
}
int CIRCLE_OBJECT::test_rectangle(RECTANGLE_OBJECT *r) {
    // The centre must lie in the rectangle widened by radius + 2 but not in the one widened by
    // radius - 2. For radius 10 beside a left edge at 100, x from 88 to 91 touches, while 92
    // already overlaps too deeply.
    int64_t g = (int64_t)radius + 2, h = (int64_t)radius - 2;
    int64_t X = x1, Y = y1;
    if (!(r->get_x1() - g <= X && X <= r->get_x2() + g && r->get_y1() - g <= Y && Y <= r->get_y2() + g)) return 0;
    return X < r->get_x1() - h || X > r->get_x2() + h || Y < r->get_y1() - h || Y > r->get_y2() + h;
}

// Joins this circle to the drag when the contact test held; the move then goes on to its own
// neighbours.
void CIRCLE_OBJECT::move_if(int holds, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (!used && holds) build_circle_item_move(ctx, x, y);
}

namespace {
int later_ends(GRAPHIC_OBJECT_CORE *ends, GRAPHIC_OBJECT_CORE *other) {
    if (!shape_hooks.ends_touch) {
        note_missing_hook("the end test of this kind");
        return 0;
    }
    return shape_hooks.ends_touch(ends, other);
}
}  // namespace

// The callers' element e is already in the drag. The used test comes first to spare the geometry
// for a circle that has joined.
void CIRCLE_OBJECT::connect_from(CIRCLE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(e->test_circle(this), c, x, y);
}
void CIRCLE_OBJECT::connect_from(LINE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(e->test_circle(this), c, x, y);
}
void CIRCLE_OBJECT::connect_from(CURVE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(get_curve_object(as_core(e))->test_circle(this), c, x, y);
}
void CIRCLE_OBJECT::connect_from(ARC_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(e->test_circle(this), c, x, y);
}
// An ellipse never pulls a circle along, which agrees with the 0 from is_touched_by below.
void CIRCLE_OBJECT::connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void CIRCLE_OBJECT::connect_from(RECTANGLE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(e->test_circle(this), c, x, y);
}
void CIRCLE_OBJECT::connect_from(GLUE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(test_glue(e), c, x, y);
}
void CIRCLE_OBJECT::connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void CIRCLE_OBJECT::connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void CIRCLE_OBJECT::connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void CIRCLE_OBJECT::connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void CIRCLE_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void CIRCLE_OBJECT::connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }

// Second half of a double dispatch: here `this` has the static type CIRCLE_OBJECT, so the other
// object's overload for circles is chosen.
int CIRCLE_OBJECT::is_touched_by(GRAPHIC_OBJECT_CORE *o) { return o->is_touched_by(this); }
int CIRCLE_OBJECT::is_touched_by(CIRCLE_OBJECT *a) { return a->test_circle(this); }
int CIRCLE_OBJECT::is_touched_by(LINE_OBJECT *a) { return a->xis_touched_by(this); }
// The curve is passed as the object whose ends are tested. Without the hook the answer is 0 and
// the absence is noted.
int CIRCLE_OBJECT::is_touched_by(CURVE_OBJECT *a) { return later_ends(as_core(a), this); }
int CIRCLE_OBJECT::is_touched_by(ELIPSE_OBJECT *) { return 0; }
int CIRCLE_OBJECT::is_touched_by(RECTANGLE_OBJECT *a) { return a->test_circle(this); }
int CIRCLE_OBJECT::is_touched_by(ARC_OBJECT *a) { return a->xis_touched_by(this); }
int CIRCLE_OBJECT::is_touched_by(GLUE_OBJECT *a) { return test_glue(a); }
int CIRCLE_OBJECT::is_touched_by(GROUP_OBJECT *) { return 0; }
int CIRCLE_OBJECT::is_touched_by(TEXTBOX_OBJECT *) { return 0; }
int CIRCLE_OBJECT::is_touched_by(POLYGON_OBJECT *) { return 0; }
int CIRCLE_OBJECT::is_touched_by(IMAGE_OBJECT *) { return 0; }
int CIRCLE_OBJECT::is_touched_by(GLUEPOINT_OBJECT *) { return 0; }
int CIRCLE_OBJECT::is_touched_by(CODE_OBJECT *) { return 0; }

// ---------------------------------------------------------------- menu
MENU_OPT *CIRCLE_OBJECT::get_object_menu() { return build_shape_menu(this); }
void CIRCLE_OBJECT::send_connect_signal() { shape_send_connect_signal(this); }
void CIRCLE_OBJECT::change_properties(int x, int y) { change_shape_properties(this, x, y); }
void CIRCLE_OBJECT::change_catagory_list(int, int) { change_shape_catagory_list(this); }
void CIRCLE_OBJECT::add_to_group(int x, int y) { shape_add_to_group(this, x, y); }
void CIRCLE_OBJECT::gather_to_group(int x, int y) { shape_gather_to_group(this, x, y); }
