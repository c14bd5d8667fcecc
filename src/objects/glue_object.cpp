// Glue objects: glue points on the outlines of their hosts.
#include "objects/glue_object.h"

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

#include "objects/edit_object.h"
#include "objects/glue_point_list.h"
#include "objects/line_end.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/geometry.h"
#include "raster/glue_mark.h"
#include "settings/err_log.h"
#include "toolkit/menu.h"

// Holds a glue point as parameters relative to its host, as an unscaled position (sx1, sy1) and as
// a pixel position (x1, y1), and keeps the three in step. A host calls one of the fix_to methods
// to turn parameters into the unscaled position, and scale_object then derives pixels and bounding
// box; reregister_object goes the other way. The same code draws, saves, loads and clones the
// point. In a drag, connect_from tests for a touch and build_glue_item_move adds an edit object,
// then spreads the drag to further objects. Work on other object kinds goes through hooks, which
// are tested before use.
const char glue_object_guard[] = "Glue Object Valiation";
GLUE_CONNECTION_HOOKS glue_connection_hooks;
int show_invalid_connections_flg = 0;

// Keeps a position near the int limits from wrapping round when a margin is added or an origin
// subtracted.
static int clamp_int(int64_t v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v; }

// Points near 2^32 apart on both axes square past 64 bits: held at the
// largest, which is near nothing.
static uint64_t squared_distance(int ax, int ay, int bx, int by) {
    int64_t dx = (int64_t)ax - bx, dy = (int64_t)ay - by;
    // A difference of two ints is below 2^32 in size, so its square fits in 64 unsigned bits. Only
    // the sum of the two squares can overflow, which the last line tests without adding.
    uint64_t ux = (uint64_t)(dx < 0 ? -dx : dx), uy = (uint64_t)(dy < 0 ? -dy : dy);
    uint64_t a = ux * ux, b = uy * uy;
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// ---------------------------------------------------------------- construction

void GLUE_OBJECT::check_own_guard(const char *guard) {
    // The address is compared first, which settles the usual call without reading the text.
    if (guard != glue_object_guard && (!guard || strcmp(guard, glue_object_guard) != 0)) X_FATAL("invalid call to glue object contructor\n");
}

// Copies position, parameters and the used mark, but the copy has its own glue_id, which is
// pointed at the copy and not at the source.
GLUE_OBJECT::GLUE_OBJECT(const char *guard, GLUE_OBJECT *s) : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, s) {
    check_own_guard(guard);
    glue_id.set_glue_point(this);
    x1 = s->x1;
    y1 = s->y1;
    sx1 = s->sx1;
    sy1 = s->sy1;
    param1 = s->param1;
    param1_valid = s->param1_valid;
    param2 = s->param2;
    param2_valid = s->param2_valid;
    used = s->used;
    glue_validity = GLUE_OBJECT_VALID;
}

// Made at a pixel position, as at the end of a drag. No parameter is valid yet, and sx1 and sy1
// are not derived from x and y here; reregister_object does that.
GLUE_OBJECT::GLUE_OBJECT(const char *guard, DDEV *frame, int x, int y, OBJ_ID oid, PROPERTY *p, int visible,
                         int connected)
    : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, frame, GRAPHIC_OBJECT_GLUE, oid, p, visible, connected, nullptr) {
    check_own_guard(guard);
    glue_id.set_glue_point(this);
    x1 = x;
    y1 = y;
    glue_validity = GLUE_OBJECT_VALID;
}

GLUE_OBJECT::GLUE_OBJECT(const char *guard, DDEV *frame, PROPERTY *p, float p1, GLUE_POINT_LIST *list)
    : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, frame, GRAPHIC_OBJECT_GLUE, -1, p, 1, 0, list) {
    check_own_guard(guard);
    glue_id.set_glue_point(this);
    param1 = p1;
    param1_valid = 1;
    glue_validity = GLUE_OBJECT_VALID;
    // Comes last because it reads the frame given to the base constructor and also scales the
    // points held in the list.
    scale_object();
}

GLUE_OBJECT::GLUE_OBJECT(const char *guard, DDEV *frame, PROPERTY *p, float p1, float p2, GLUE_POINT_LIST *list)
    : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, frame, GRAPHIC_OBJECT_GLUE, -1, p, 1, 0, list) {
    check_own_guard(guard);
    glue_id.set_glue_point(this);
    param1 = p1;
    param1_valid = 1;
    param2 = p2;
    param2_valid = 1;
    glue_validity = GLUE_OBJECT_VALID;
    scale_object();
}

GLUE_OBJECT::~GLUE_OBJECT() {
    // The id may be looked up elsewhere, so it must stop naming this object.
    if (glue_id.as_int() != 0) glue_id.set_glue_point(nullptr);
    // Any value other than GLUE_OBJECT_VALID makes validate_glue_pointer report the pointer as
    // bad.
    glue_validity = GLUE_OBJECT_VALID + 1;
}

GLUE_OBJECT *get_glue_object(GRAPHIC_OBJECT_CORE *o) {
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return get_glue_object(o->get_derived_object());
}

// The void pointer must have been made from a GRAPHIC_OBJECT_CORE pointer. The cast comes before
// the checks, since the stamps can only be read through the typed pointer; the sanitizer's own
// type check is turned off for that reason.
__attribute__((no_sanitize("vptr"))) GLUE_OBJECT *get_glue_object(void *p) {
    GLUE_OBJECT *g = static_cast<GLUE_OBJECT *>(static_cast<GRAPHIC_OBJECT_CORE *>(p));
    if (!g || GRAPHIC_OBJECT_CORE::validate_core_pointer(g)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    if (GLUE_OBJECT::validate_glue_pointer(g)) X_FATAL("invalid GLUE_OBJECT\n");
    return g;
}

// Returns nonzero for a bad pointer, the same sense as validate_core_pointer.
__attribute__((no_sanitize("vptr"))) int GLUE_OBJECT::validate_glue_pointer(const void *p) {
    const GLUE_OBJECT *g = static_cast<const GLUE_OBJECT *>(static_cast<const GRAPHIC_OBJECT_CORE *>(p));
    return g->glue_validity != GLUE_OBJECT_VALID;
}

// Reading a parameter that was never set is fatal, so code that is not sure must ask
// is_param1_valid first.
float GLUE_OBJECT::get_param1() const {
    if (!param1_valid) X_FATAL("trying to use invalid param1\n");
    return param1;
}

float GLUE_OBJECT::get_param2() const {
    if (!param2_valid) X_FATAL("trying to use invalid param2\n");
    return param2;
}

// Setting a value also makes it valid; there is no separate step.
void GLUE_OBJECT::set_param1(float v) {
    param1 = v;
    param1_valid = 1;
}

void GLUE_OBJECT::set_param2(float v) {
    param2 = v;
    param2_valid = 1;
}

// ---------------------------------------------------------------- placement

void GLUE_OBJECT::fix_to_line(float ax, float ay, float bx, float by) {
    // 0 is A and 1 is B: from 10 to 50, t 0.25 gives 20. As in the other fix_to methods, only sx1
    // and sy1 change, and x1 and y1 are old until scale_object runs.
    float t = get_param1();
    sx1 = ax + t * (bx - ax);
    sy1 = ay + t * (by - ay);
}

void GLUE_OBJECT::fix_to_curve(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
    FPOINT p = fcalc_curv_point(ax, ay, bx, by, cx, cy, dx, dy, get_param1());
    sx1 = p.x;
    sy1 = p.y;
}

void GLUE_OBJECT::fix_to_arc(float cx, float cy, float r, float start, float span) {
    // The share of the span is added to the start angle, the same formula the arc's edit object
    // uses, so a dragged point does not jump when it is fixed.
    double a = abs_angle(start + span * get_param1());
    sx1 = (float)(cx + r * cos(a));
    sy1 = (float)(cy + r * sin(a));
}

// Measured from the first corner given: 0 and 0 is A, 1 and 1 is B. The edit objects store
// parameters for A at the left and top.
void GLUE_OBJECT::fix_to_rectangle(float ax, float ay, float bx, float by) {
    sx1 = ax + get_param1() * (bx - ax);
    sy1 = ay + get_param2() * (by - ay);
}

// The parameters are offsets in radii, not angles: with r 10, parameters 1 and 0 give a point 10
// to the right of the centre.
void GLUE_OBJECT::fix_to_circle(float cx, float cy, float r) {
    sx1 = cx + r * get_param1();
    sy1 = cy + r * get_param2();
}

void GLUE_OBJECT::fix_to_elipse(float cx, float cy, float r) { fix_to_circle(cx, cy, r); }
// Nothing is turned here, so a polygon's rotation must already be in the parameters, which is what
// its edit object sees to.
void GLUE_OBJECT::fix_to_polygon(float cx, float cy, float r) { fix_to_circle(cx, cy, r); }

// ---------------------------------------------------------------- geometry

int GLUE_OBJECT::cuts_rectangle(int ax, int ay, int bx, int by) {
    // The 3 pixels are the same margin as in the bounding box. ax and ay must be the smaller
    // corner. The sums are made in 64 bits because the corners may lie at the int limits.
    return (int64_t)ax - 3 <= x1 && x1 <= (int64_t)bx + 3 && (int64_t)ay - 3 <= y1 && y1 <= (int64_t)by + 3;
}

// Only the frame changes, here and in the glued points; positions keep their numbers.
void GLUE_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    if (get_glue_point_list()) get_glue_point_list()->set_glue_points_ddev(d);
}

void GLUE_OBJECT::scale_object() {
    DDEV *d = get_ddev();
    // Without a frame the scale is 1. With sx1 12.5 and scale 2, x1 is 25.
    double scale = d ? d->scale : 1;
    x1 = float_to_pixel(sx1 * scale);
    y1 = float_to_pixel(sy1 * scale);
    reregister_object_view();
    if (get_glue_point_list()) get_glue_point_list()->scale();
}

// Both directions are the same work, since the source is simply the frame the object is in now.
void GLUE_OBJECT::transform_object(DDEV *to) { transform_object_between_groups(get_ddev(), to); }
void GLUE_OBJECT::transform_object_back(DDEV *to) { transform_object_between_groups(get_ddev(), to); }

void GLUE_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    if (from && to) {
        // A frame of scale 0 leaves nothing to divide by: the position
        // saturates when scaled.
        double x = (double)sx1 * from->scale + from->x_origin, y = (double)sy1 * from->scale + from->y_origin;
        // The position goes to pixels through the old frame and back through the new one. From
        // scale 2 and origin 100, sx1 10 is pixel 120; in a frame of scale 4 and origin 20 that is
        // 25.
        sx1 = (float)((x - to->x_origin) / to->scale);
        sy1 = (float)((y - to->y_origin) / to->scale);
    }
    // The new frame must be in place before scale_object below, which takes its scale from
    // get_ddev. If from is null, the frame changes but the numbers stay.
    if (to) set_frame(to);
    if (get_glue_point_list()) get_glue_point_list()->transform_glue_points_between_groups(from, to);
    scale_object();
}

// Pixels and bounding box are not touched, so scale_object has to follow before the object is
// drawn or tested.
void GLUE_OBJECT::transform_object(T_MATRIX *m) {
    m->apply(sx1, sy1);
    if (get_glue_point_list()) get_glue_point_list()->transform_glue_points(m);
}

void GLUE_OBJECT::set_group_relative_placement(float x, float y) {
    sx1 = x;
    sy1 = y;
}

void GLUE_OBJECT::fix_object_from(GLUE_OBJECT *) { X_FATAL("this section of code is currently under review\n"); }

void GLUE_OBJECT::reregister_object() {
    DDEV *d = get_ddev();
    // A frame of scale 0 has no document position to go back to.
    if (d && d->scale != 0) {
        // The reverse of scale_object: x1 25 at scale 2 gives 12.5. Without a frame the old sx1
        // and sy1 are kept.
        sx1 = (float)x1 / d->scale;
        sy1 = (float)y1 / d->scale;
    }
    reregister_object_view();
}

void GLUE_OBJECT::reregister_object_view() {
    // The box is the pixel and 3 more on each side, 7 by 7, cut off at the int limits.
    int ax = clamp_int((int64_t)x1 - 3), ay = clamp_int((int64_t)y1 - 3);
    int bx = clamp_int((int64_t)x1 + 3), by = clamp_int((int64_t)y1 + 3);
    set_bounding_rectangle(ax, ay, bx, by);
    set_visible_bounding_rectangle(ax, ay, bx, by);
}

// Within 5 pixels of the centre, since 25 is 5 squared: a point 3 across and 4 down still hits.
int GLUE_OBJECT::has_point(int x, int y) { return squared_distance(x, y, x1, y1) <= 25; }

int GLUE_OBJECT::distance_to_object(int x, int y, int limit) {
    // Measured to a ring of radius 3 round the centre, from inside or outside. A point 10 away is
    // at distance 7, the centre itself at 3, and -1 is returned when the distance is not below
    // limit.
    int64_t d = 3 - (int64_t)isqrt((unsigned long)squared_distance(x, y, x1, y1));
    if (d < 0) d = -d;
    return d < limit ? (int)d : -1;
}

int GLUE_OBJECT::test_glue(GLUE_OBJECT *o) {
    unsigned long d = isqrt((unsigned long)squared_distance(o->x1, o->y1, x1, y1));
    // Two glue points touch when their centres are 4 to 8 pixels apart, so a point never touches
    // itself or another in the same place.
    return d >= 4 && d <= 8;
}

// ---------------------------------------------------------------- drawing

static int origin_x(GRAPHIC_OBJECT_CORE *o) { return o->get_ddev() ? o->get_ddev()->x_origin : 0; }
static int origin_y(GRAPHIC_OBJECT_CORE *o) { return o->get_ddev() ? o->get_ddev()->y_origin : 0; }

void GLUE_OBJECT::x_draw_object(int colour) {
    if (get_type() != GRAPHIC_OBJECT_GLUE) X_FATAL("graphic object is not glue\n");
    const PROPERTY *p = read_property();
    // Without a property, or with a line thickness of 0 or less, nothing is drawn. The dither
    // version below has no such test.
    if (p && p->get_line_thickness() > 0)
        draw_glue_point(clamp_int((int64_t)x1 - origin_x(this)), clamp_int((int64_t)y1 - origin_y(this)), colour);
}

void GLUE_OBJECT::x_draw_dither_object(int colour) {
    if (get_type() != GRAPHIC_OBJECT_GLUE) X_FATAL("graphic object is not glue\n");
    draw_glue_point(clamp_int((int64_t)x1 - origin_x(this)), clamp_int((int64_t)y1 - origin_y(this)), colour);
}

void GLUE_OBJECT::draw_object(int c) {
    x_draw_object(c);
    if (get_glue_point_list()) get_glue_point_list()->draw(c);
}

// Takes things away in the reverse order of draw_object: glued points first, then the mark itself.
void GLUE_OBJECT::erase_object(int c) {
    if (get_glue_point_list()) get_glue_point_list()->erase(c);
    x_draw_object(c);
}

void GLUE_OBJECT::draw_fill_object(int c) {
    x_draw_dither_object(c);
    if (get_glue_point_list()) get_glue_point_list()->draw(c);
}

void GLUE_OBJECT::draw_dither_object(int c) {
    x_draw_dither_object(c);
    if (get_glue_point_list()) get_glue_point_list()->draw(c);
}

void GLUE_OBJECT::erase_dither_object(int c) {
    if (get_glue_point_list()) get_glue_point_list()->erase(c);
    x_draw_dither_object(c);
}

void GLUE_OBJECT::draw_highlighted(int c) {
    draw_highlight_glue_point(clamp_int((int64_t)x1 - origin_x(this)), clamp_int((int64_t)y1 - origin_y(this)), c);
    if (get_glue_point_list()) get_glue_point_list()->draw(c);
}

// Drawing a second time takes the mark away, which relies on exclusive or and on c being the
// colour it was drawn with.
void GLUE_OBJECT::erase_highlighted(int c) { draw_highlighted(c); }

// ---------------------------------------------------------------- records

void GLUE_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    w->write_func_start("glue");
    // Reported only; the record is still written, with whatever param1 holds.
    if (!param1_valid) X_REPORT("invalid use of GLUE_OBJECT\n");
    w->write(param1);
    // The second number appears only when set, and load tells the two forms apart by counting what
    // is left.
    if (param2_valid) w->write(param2);
    glue_id.save(w);
    if (const PROPERTY *p = read_property()) p->save_record(w);
    if (get_glue_point_list()) get_glue_point_list()->save(w);
    w->write_func_end(0);
}

void *GLUE_OBJECT::load(READ_OBJECT_LIST *r) {
    // Parameters are popped from the end, so the order is the reverse of save_object: glued
    // points, property, id, then the numbers. Changing one method means changing the other.
    GLUE_POINT_LIST *list = GLUE_POINT_LIST::optional_param(r);
    PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("glue_property"));
    GLUE_POINT_ID *file_id = nullptr;
    // An id is taken only from records whose version passes this check; popping one from an older
    // record would take the wrong item.
    int has_id = r->check_version(2, 1) > 0;
    if (has_id) file_id = static_cast<GLUE_POINT_ID *>(r->pop_param("glue_point_id"));
    // The last number written comes off first. A record with 0.25 and 0.75 gives later 0.75 and
    // earlier 0.25, so param1 is 0.25; with a single number, later is param1.
    double later = r->pop_param_float();
    int two = !r->param_error() && r->get_param_cnt() > 0;
    double earlier = two ? r->pop_param_float() : 0;
    GLUE_OBJECT *g = nullptr;
    // Tells at the end whether the new object took the property over; if not, for instance after
    // an error, load has to release it.
    PROPERTY_HANDOVER handover(p);
    // A parameter past the float range would be saved as a word no reader takes.
    if (!r->param_error() && (!std::isfinite((float)later) || !std::isfinite((float)earlier))) {
        r->set_param_error("'%s' value is not a finite number\n", r->record_name());
    }
    if (!r->param_error()) {
        if (GLUE_POINT_ID::ids_left() <= 0) {
            // More glue points than ids: the document cannot be held.
            r->set_param_error("could not allocate GLUE_POINT_ID\n");
        } else {
            // Without a window the glue point is placed in a frame of its own.
            static DDEV plain_frame = {1, 0, 0, nullptr};
            DDEV *frame = r->get_ddev() ? r->get_ddev() : &plain_frame;
            g = two ? new GLUE_OBJECT(glue_object_guard, frame, p, (float)earlier, (float)later, list)
                    : new GLUE_OBJECT(glue_object_guard, frame, p, (float)later, list);
            // Links the id read from the file with the new object's id, so that references to the
            // old one can be translated.
            if (file_id) file_id->set_xlat(g->get_glue_point_id());
        }
    }
    // The popped list and id belong to load and are deleted on success and on failure alike.
    delete list;
    if (!handover.taken()) PROPERTY::release(p);
    delete file_id;
    return g;
}

GRAPHIC_OBJECT_CORE *GLUE_OBJECT::clone_object() {
    GLUE_OBJECT *c = new GLUE_OBJECT(glue_object_guard, this);
    // Records which object replaces this one, so that whatever refers to the old id can be moved
    // to the clone.
    glue_id.set_xlat(c->get_glue_point_id());
    return c;
}

void GLUE_OBJECT::send_connect_signal() {
    // Erased while still in the old state, changed, then drawn in the new one; changing it first
    // could make the erase miss what is on the screen.
    dwin_erase();
    make_connected(!is_connected());
    dwin_draw();
}

void GLUE_OBJECT::attach_glue_point(GLUE_OBJECT *g) {
    // A point glued to another glue point has no outline to be measured along, so both parameters
    // are made valid at 0.
    g->set_param1(0);
    g->set_param2(0);
    if (get_own_glue_point_list()) get_own_glue_point_list()->append(g);
}

EDIT_OBJECT *GLUE_OBJECT::make_edit_obj(int x, int y) {
    if (!glue_connection_hooks.make_move_edit_object) {
        X_REPORT("glue edit objects are not available\n");
        return nullptr;
    }
    return glue_connection_hooks.make_move_edit_object(this, x, y);
}

// ---------------------------------------------------------------- menu

MENU_OPT *GLUE_OBJECT::get_object_menu() {
    std::vector<MENU_OPT *> opts;
    // The edit entry is left out when there is none to offer; the other three are always there.
    if (MENU_OPT *edit = make_edit_object_option()) opts.push_back(edit);
    opts.push_back(new EXEC_FLOAT_FUNC("properties", task_func(&GLUE_OBJECT::change_properties), this));
    opts.push_back(new EXEC_POSITIONAL_FUNC("category", task_func(&GLUE_OBJECT::change_catagory_list), this));
    opts.push_back(new EXEC_FUNC("delete object", task_func(&GLUE_OBJECT::delete_object), this));
    return new FAST_NEXT_MENU("Glue Point Menu", static_cast<MENU_OPT *const *>(opts.data()), (int)opts.size());
}

void GLUE_OBJECT::change_properties(int x, int y) {
    PROPERTY *p = get_property();
    if (!p) return;
    CONTROL_FRAME *f = p->invoke_property_dialog(
        x - 8, y - 8, task_func(&GRAPHIC_OBJECT_CORE::notify_property_change_and_refresh), this, nullptr);
    if (f && property_dialog_hooks.draw_dialog) property_dialog_hooks.draw_dialog(f);
}

void GLUE_OBJECT::change_catagory_list(int, int) {
    PROPERTY *p = get_property();
    if (p) p->invoke_catagory_dialog(task_func(&GRAPHIC_OBJECT_CORE::notify_catagory_list_change), this);
}

void GLUE_OBJECT::delete_object() {
    // Copied to a local because the object is destroyed inside fn, after which its members must
    // not be read.
    GRAPHIC_OBJECT_CORE *host = menu_host;
    if (!host) {
        // Without a host list to be taken from, the ordinary deletion does the work.
        GRAPHIC_OBJECT_CORE::delete_object();
        return;
    }
    struct Ctx {
        GLUE_OBJECT *g;
    } ctx{this};
    // The lambda captures nothing, so it can be passed as a plain function pointer; the glue point
    // travels through the void pointer instead.
    auto fn = [](GRAPHIC_OBJECT_CORE *h, void *c) {
        GLUE_OBJECT *g = static_cast<Ctx *>(c)->g;
        // Must come before delete_item, as the position and property are needed to erase the mark.
        g->dwin_erase();
        if (h->get_glue_point_list()) h->get_glue_point_list()->delete_item(g);  // destroys g
        // The host lost a glue point: the drawing has a change to save.
        if (object_core_services.dwin_drawing_changed) object_core_services.dwin_drawing_changed(h);
    };
    // With the service present fn runs under the host's clipping, otherwise directly. The glue
    // point may be gone after either call, so nothing may follow that uses it.
    if (object_core_services.with_dwin_clip)
        object_core_services.with_dwin_clip(host, fn, &ctx);
    else
        fn(host, &ctx);
}

// ---------------------------------------------------------------- drags

void GLUE_OBJECT::build_glue_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // A glue point joins a drag once. Without this, two points that touch would call each other
    // without end.
    if (used) return;
    // Set before the search below, because that search can come back to this same point.
    used = 1;
    if (!glue_connection_hooks.make_move_edit_object) {
        X_REPORT("glue edit objects are not available\n");
        return;
    }
    if (EDIT_OBJECT *e = glue_connection_hooks.make_move_edit_object(this, x, y))
        ctx->get_edit_object_list()->append(e);
    // This point moves too, so what touches it must be gathered in turn; it serves as its own host
    // here and is skipped.
    build_glue_edge_list(this, ctx, x, y);
}

void GLUE_OBJECT::build_glue_edge_list(GRAPHIC_OBJECT_CORE *host, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // Without the hook or an object list, no further objects are sought and the drag stays with
    // those already gathered.
    if (!glue_connection_hooks.for_each_object || !ctx->get_object_list()) return;
    struct Ctx {
        GLUE_OBJECT *g;
        GRAPHIC_OBJECT_CORE *host;
        EDIT_OBJECT_CONTEXT *ctx;
        int x, y;
    } c{this, host, ctx, x, y};
    glue_connection_hooks.for_each_object(
        ctx->get_object_list(),
        [](GRAPHIC_OBJECT_CORE *o, void *p) {
            Ctx *c = static_cast<Ctx *>(p);
            // Each object decides for itself through its own connect_from whether it touches. The
            // host is left out, as it is already part of the drag.
            if (!o->same_object(c->host)) o->connect_from(c->g, c->ctx, c->x, c->y);
        },
        &c);
}

// The hook sees only a void pointer, so kind must name the true type of k. Without a hook nothing
// counts as touching.
int GLUE_OBJECT::touched_by_kind(GRAPHIC_OBJECT_TYPE kind, void *k) {
    if (!glue_connection_hooks.kind_touches) return 0;
    return glue_connection_hooks.kind_touches(kind, k, this);
}

void GLUE_OBJECT::connect_touching(GRAPHIC_OBJECT_TYPE kind, void *k, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    // The used test comes first, which saves the geometry for points already in the drag.
    if (!used && touched_by_kind(kind, k)) build_glue_item_move(c, x, y);
}

// Called for kinds that cannot be joined to a glue point; silent unless
// show_invalid_connections_flg is set.
static void invalid_connection() {
    if (show_invalid_connections_flg) X_REPORT("invalid connection\n");
}

// This overload and its like pair a pointer type with its kind code. The two must match, since the
// type is lost when k becomes a void pointer.
void GLUE_OBJECT::connect_from(CIRCLE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    connect_touching(GRAPHIC_OBJECT_CIRCLE, k, c, x, y);
}
void GLUE_OBJECT::connect_from(LINE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    connect_touching(GRAPHIC_OBJECT_LINE, k, c, x, y);
}
void GLUE_OBJECT::connect_from(CURVE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    connect_touching(GRAPHIC_OBJECT_CURVE, k, c, x, y);
}
void GLUE_OBJECT::connect_from(ELIPSE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    connect_touching(GRAPHIC_OBJECT_ELIPSE, k, c, x, y);
}
void GLUE_OBJECT::connect_from(RECTANGLE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    connect_touching(GRAPHIC_OBJECT_RECTANGLE, k, c, x, y);
}
void GLUE_OBJECT::connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}  // a group never touches
void GLUE_OBJECT::connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { invalid_connection(); }
void GLUE_OBJECT::connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { invalid_connection(); }
void GLUE_OBJECT::connect_from(ARC_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    connect_touching(GRAPHIC_OBJECT_ARC, k, c, x, y);
}
void GLUE_OBJECT::connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { invalid_connection(); }
void GLUE_OBJECT::connect_from(GLUE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    // Two glue points are compared by distance alone, so no hook is needed.
    if (!used && k->test_glue(this)) build_glue_item_move(c, x, y);
}
void GLUE_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { invalid_connection(); }
void GLUE_OBJECT::connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { invalid_connection(); }

// The question is handed to the other object with this as a GLUE_OBJECT, so that object's own type
// selects the test.
int GLUE_OBJECT::is_touched_by(GRAPHIC_OBJECT_CORE *o) { return o->is_touched_by(this); }
int GLUE_OBJECT::is_touched_by(CIRCLE_OBJECT *k) { return touched_by_kind(GRAPHIC_OBJECT_CIRCLE, k); }
int GLUE_OBJECT::is_touched_by(LINE_OBJECT *k) { return touched_by_kind(GRAPHIC_OBJECT_LINE, k); }
int GLUE_OBJECT::is_touched_by(CURVE_OBJECT *k) { return touched_by_kind(GRAPHIC_OBJECT_CURVE, k); }
int GLUE_OBJECT::is_touched_by(ELIPSE_OBJECT *k) { return touched_by_kind(GRAPHIC_OBJECT_ELIPSE, k); }
int GLUE_OBJECT::is_touched_by(RECTANGLE_OBJECT *k) { return touched_by_kind(GRAPHIC_OBJECT_RECTANGLE, k); }
int GLUE_OBJECT::is_touched_by(ARC_OBJECT *k) { return touched_by_kind(GRAPHIC_OBJECT_ARC, k); }
