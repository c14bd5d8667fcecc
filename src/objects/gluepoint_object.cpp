// Free glue points and their edit objects.
#include "objects/gluepoint_object.h"

#include <cstring>
#include <vector>

#include "objects/glue_edit_object.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/glue_mark.h"
#include "settings/err_log.h"
#include "toolkit/menu.h"

// Lets a single glue object stand in a drawing as an object of its own. Changes of place or scale
// go to the owned glue object first, and the wrapper then copies back its bounding rectangle so
// that the two agree. Dragging goes through an edit object that wraps the glue object's own one
// and turns its first result into a new free point. The used flag keeps a point from joining an
// edit list twice, and not_used clears it. Groups and touching lines are reached through hook
// tables whose entries may be null.
const char gluepoint_object_guard[] = "GluePoint Object Valiation";
const char gluepoint_edit_object_guard[] = "GluePoint Edit Object Valiation";
GLUEPOINT_GROUP_HOOKS gluepoint_group_hooks;

// A glue property as the default property gives it.
static PROPERTY *default_glue_property() {
    // Each call allocates a new property. Without a default property the plain constructor
    // supplies the values.
    return DEFAULT_PROPERTY::default_property ? new GLUE_PROPERTY(DEFAULT_PROPERTY::default_property)
                                              : new GLUE_PROPERTY();
}

void GLUEPOINT_OBJECT::check_own_guard(const char *guard) {
    // Comparing pointers settles the usual case without reading the text. A different pointer
    // still passes when its characters match, and null fails.
    if (guard != gluepoint_object_guard && (!guard || strcmp(guard, gluepoint_object_guard) != 0))
        X_FATAL("invalid call to glue_point object contructor\n");
}

GLUEPOINT_OBJECT::GLUEPOINT_OBJECT(const char *guard, GLUEPOINT_OBJECT *s)
    : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, s) {
    check_own_guard(guard);
    // The copy needs a glue object of its own, because each wrapper deletes the one it holds.
    glue = get_glue_object(s->glue->clone_object());
    // A copy taken from a point that is on an edit list starts out as used, and
    // build_glue_item_move passes it over until not_used is called.
    used = s->used;
    copy_bounding_rectangle(glue);
    gluepoint_validity = GLUEPOINT_OBJECT_VALID;
}

GLUEPOINT_OBJECT::GLUEPOINT_OBJECT(const char *guard, DDEV *frame, int x, int y, OBJ_ID oid, PROPERTY *p,
                                   int visible, int connected)
    : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, frame, GRAPHIC_OBJECT_GLUEPOINT, oid, p, visible, connected,
                          nullptr) {
    check_own_guard(guard);
    // The caller's property p goes to the wrapper alone. The glue object starts from the default
    // one, so the two can differ until save_object brings them together.
    PROPERTY *gp = default_glue_property();
    glue = new GLUE_OBJECT(glue_object_guard, frame, x, y, oid, gp, visible, connected);
    delete gp;
    copy_bounding_rectangle(glue);
    gluepoint_validity = GLUEPOINT_OBJECT_VALID;
}

GLUEPOINT_OBJECT::GLUEPOINT_OBJECT(const char *guard, DDEV *frame, GLUE_OBJECT *g, OBJ_ID oid, PROPERTY *p,
                                   int visible, int connected)
    : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, frame, GRAPHIC_OBJECT_GLUEPOINT, oid, p, visible, connected,
                          nullptr),
      glue(g) {
    check_own_guard(guard);
    copy_bounding_rectangle(glue);
    gluepoint_validity = GLUEPOINT_OBJECT_VALID;
}

GLUEPOINT_OBJECT::GLUEPOINT_OBJECT(const char *guard, DDEV *frame, GLUE_OBJECT *g)
    : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, frame, GRAPHIC_OBJECT_GLUEPOINT, -1,
                          const_cast<PROPERTY *>(g->read_property()), 1, 0,
                          nullptr),
      glue(g) {
    check_own_guard(guard);
    copy_bounding_rectangle(glue);
    gluepoint_validity = GLUEPOINT_OBJECT_VALID;
    // The rectangle copied above predates this scaling, and scale_object copies it again
    // afterwards.
    scale_object();
}

GLUEPOINT_OBJECT::~GLUEPOINT_OBJECT() {
    delete glue;
    glue = nullptr;
    gluepoint_validity = GLUEPOINT_OBJECT_VALID + 1;
}

// p must be the address of the GRAPHIC_OBJECT_CORE part, since a void pointer gives the compiler
// nothing to adjust from. The vptr sanitizer is switched off because the downcast is made before
// the object is known to be of this kind.
__attribute__((no_sanitize("vptr"))) int GLUEPOINT_OBJECT::validate_gluepoint_pointer(const void *p) {
    const GLUEPOINT_OBJECT *g = static_cast<const GLUEPOINT_OBJECT *>(static_cast<const GRAPHIC_OBJECT_CORE *>(p));
    return g->gluepoint_validity != GLUEPOINT_OBJECT_VALID;
}

// The core is checked before get_derived_object, which is a virtual call and needs a real object.
// Its void pointer result selects the other overload, where the check for a glue point is made.
GLUEPOINT_OBJECT *get_gluepoint_object(GRAPHIC_OBJECT_CORE *o) {
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return get_gluepoint_object(o->get_derived_object());
}

GLUEPOINT_OBJECT *get_gluepoint_object(void *p) {
    GRAPHIC_OBJECT_CORE *o = static_cast<GRAPHIC_OBJECT_CORE *>(p);
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    if (GLUEPOINT_OBJECT::validate_gluepoint_pointer(o)) X_FATAL("invalid GLUEPOINT_OBJECT\n");
    return static_cast<GLUEPOINT_OBJECT *>(o);
}

void GLUEPOINT_OBJECT::check_kind() {
    if (get_type() != GRAPHIC_OBJECT_GLUEPOINT) X_FATAL("graphic object is not gluepoint\n");
}

// The wrapper and its glue object each hold a frame, and both must change together.
void GLUEPOINT_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    glue->set_ddev(d);
}

void GLUEPOINT_OBJECT::not_used() {
    glue->not_used();
    // From here on build_glue_item_move accepts the point again.
    used = 0;
}

// The glue object has to be scaled first, as the wrapper's rectangle is only a copy of its result.
void GLUEPOINT_OBJECT::scale_object() {
    glue->scale_object();
    copy_bounding_rectangle(glue);
}

void GLUEPOINT_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    glue->transform_object_between_groups(from, to);
    // With a null target the wrapper stays in its present frame, while the scaling below still
    // takes place.
    if (to) set_frame(to);
    scale_object();
}

void GLUEPOINT_OBJECT::transform_object(T_MATRIX *m) {
    glue->transform_object(m);
    copy_bounding_rectangle(glue);
}

void GLUEPOINT_OBJECT::fix_object_from(GLUE_OBJECT *) { X_FATAL("this section of code is currently under review\n"); }

void GLUEPOINT_OBJECT::reregister_object() {
    glue->reregister_object();
    // The two parameters hold a free point's position, so they are set again once the glue object
    // has been reregistered. A later load places the point from them.
    glue->set_param1(glue->get_sx1());
    glue->set_param2(glue->get_sy1());
    reregister_object_view();
}

void GLUEPOINT_OBJECT::draw_object(int c) {
    check_kind();
    glue->draw_object(c);
}
void GLUEPOINT_OBJECT::erase_object(int c) {
    check_kind();
    glue->erase_object(c);
}
void GLUEPOINT_OBJECT::draw_dither_object(int c) {
    check_kind();
    glue->draw_dither_object(c);
}
void GLUEPOINT_OBJECT::erase_dither_object(int c) {
    check_kind();
    glue->erase_dither_object(c);
}
// Printing draws nothing for a free glue point; only the kind is checked.
void GLUEPOINT_OBJECT::pdraw_object(PRT_PARAM *) { check_kind(); }

void GLUEPOINT_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    // The record is the glue object's, and a loaded point takes its
    // property from it: it carries the point's own property, which its
    // colour and category changes went to.
    const PROPERTY *own = read_property(), *kept = glue->read_property();
    // The type test keeps copy between properties of one kind. Nothing is copied when either is
    // missing, when both are the same object or when the values already agree.
    if (own && kept && own != kept && own->get_type() == kept->get_type() && !kept->same_as(own))
        glue->get_property()->copy(const_cast<PROPERTY *>(own));
    // The glue object's record is nested inside this one, and load takes it out again as the
    // "glue" parameter.
    w->write_func_start("glue_point");
    glue->save_object(w);
    w->write_func_end(0);
}

void *GLUEPOINT_OBJECT::load(READ_OBJECT_LIST *r) {
    GRAPHIC_OBJECT_CORE *g = static_cast<GRAPHIC_OBJECT_CORE *>(r->pop_param("glue"));
    // An object may have been popped even though param_error reports trouble, so it is deleted
    // here; deleting null does nothing.
    if (r->param_error() || !g) {
        delete g;
        return nullptr;
    }
    // Static, so that a point built without a frame from the reader can go on pointing to this one
    // after load returns.
    static DDEV plain_frame = {1, 0, 0, nullptr};
    GLUE_OBJECT *glue = get_glue_object(g);
    // A free glue point keeps its real position in its two parameters,
    // which is all its record holds: it stands there again.
    if (glue->is_param1_valid() && glue->is_param2_valid())
        glue->set_group_relative_placement(glue->get_param1(), glue->get_param2());
    return new GLUEPOINT_OBJECT(gluepoint_object_guard, r->get_ddev() ? r->get_ddev() : &plain_frame, glue);
}

GRAPHIC_OBJECT_CORE *GLUEPOINT_OBJECT::clone_object() { return new GLUEPOINT_OBJECT(gluepoint_object_guard, this); }

void GLUEPOINT_OBJECT::send_connect_signal() {
    // The erase runs while the connected flag still has the value the point was drawn with;
    // flipping it first could leave the old picture behind.
    dwin_erase();
    make_connected(!is_connected());
    dwin_draw();
}

void GLUEPOINT_OBJECT::add_to_group(int x, int y) {
    if (!gluepoint_group_hooks.common_add_to_group) {
        X_REPORT("groups are not available\n");
        return;
    }
    gluepoint_group_hooks.common_add_to_group(this, x, y);
}

void GLUEPOINT_OBJECT::gather_to_group(int x, int y) {
    if (!gluepoint_group_hooks.common_gather_to_group) {
        X_REPORT("groups are not available\n");
        return;
    }
    gluepoint_group_hooks.common_gather_to_group(this, x, y);
}

MENU_OPT *GLUEPOINT_OBJECT::get_object_menu() {
    // The edit, level and delete options can be null and are then left out, so the number of
    // entries varies.
    std::vector<MENU_OPT *> opts;
    if (MENU_OPT *o = make_edit_object_option()) opts.push_back(o);
    opts.push_back(new EXEC_FLOAT_FUNC("properties", task_func(&GLUEPOINT_OBJECT::change_properties), this));
    if (MENU_OPT *o = make_change_level_option()) opts.push_back(o);
    opts.push_back(new EXEC_POSITIONAL_FUNC("category", task_func(&GLUEPOINT_OBJECT::change_catagory_list), this));
    opts.push_back(new EXEC_POSITIONAL_FUNC("add to group", task_func(&GLUEPOINT_OBJECT::add_to_group), this));
    opts.push_back(new EXEC_POSITIONAL_FUNC("gather", task_func(&GLUEPOINT_OBJECT::gather_to_group), this));
    if (MENU_OPT *o = make_delete_object_option()) opts.push_back(o);
    return new FAST_NEXT_MENU("Glue Point Menu", static_cast<MENU_OPT *const *>(opts.data()), (int)opts.size());
}

void GLUEPOINT_OBJECT::build_glue_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (used) return;
    // Set before the neighbours are visited below. A line reached there may call connect_from on
    // this point, and without the flag the point would be added again and the walk would not end.
    used = 1;
    EDIT_OBJECT *inner = new GLUE_EDIT_OBJECT_MCSR(glue_edit_object_guard, glue, x, y);
    ctx->get_edit_object_list()->append(new GLUEPOINT_EDIT_OBJECT(gluepoint_edit_object_guard, this, inner));
    build_glue_edge_list(this, ctx, x, y);
}

void GLUEPOINT_OBJECT::build_glue_edge_list(GRAPHIC_OBJECT_CORE *host, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // Without the hook or an object list the neighbours are not visited, and the edit list keeps
    // just what it already holds.
    if (!glue_connection_hooks.for_each_object || !ctx->get_object_list()) return;
    struct Ctx {
        // The callback is a plain function pointer, so the lambda can capture nothing and receives
        // its values through this struct. It lives on the stack, which is enough only while the
        // walk runs inside this call.
        GLUEPOINT_OBJECT *gp;
        GRAPHIC_OBJECT_CORE *host;
        EDIT_OBJECT_CONTEXT *ctx;
        int x, y;
    } c{this, host, ctx, x, y};
    glue_connection_hooks.for_each_object(
        ctx->get_object_list(),
        [](GRAPHIC_OBJECT_CORE *o, void *p) {
            Ctx *c = static_cast<Ctx *>(p);
            // The host is skipped so that it is not connected to itself.
            if (!o->same_object(c->host)) o->connect_from(c->gp, c->ctx, c->x, c->y);
        },
        &c);
}

// A moving line takes this point along only if it touches it. The point then offers itself to its
// own neighbours, so a move spreads along connected objects.
void GLUEPOINT_OBJECT::connect_from(LINE_OBJECT *l, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used && is_touched_by(l)) build_glue_item_move(c, x, y);
}

void GLUEPOINT_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {
    if (show_invalid_connections_flg) X_REPORT("invalid connection\n");
}

int GLUEPOINT_OBJECT::is_touched_by(LINE_OBJECT *l) {
    // The line is tested against the glue object, which holds the position. With no hook
    // installed, no line counts as touching.
    if (!glue_connection_hooks.kind_touches) return 0;
    return glue_connection_hooks.kind_touches(GRAPHIC_OBJECT_LINE, l, glue);
}

EDIT_OBJECT *GLUEPOINT_OBJECT::make_edit_obj(int x, int y) {
    EDIT_OBJECT *inner = glue->make_edit_obj(x, y);
    if (!inner) return nullptr;
    // The new edit object takes over inner and deletes it in its destructor.
    return new GLUEPOINT_EDIT_OBJECT(gluepoint_edit_object_guard, this, inner);
}

// ---------------------------------------------------------------- edit objects

static void check_edit_guard(const char *guard) {
    if (!guard || strcmp(guard, gluepoint_edit_object_guard) != 0)
        X_FATAL("invalid call to glue point edit object contructor\n");
}

GLUEPOINT_EDIT_OBJECT::GLUEPOINT_EDIT_OBJECT(const char *guard, GLUEPOINT_OBJECT *gp, EDIT_OBJECT *in)
    : EDIT_OBJECT(gp), inner(in) {
    check_edit_guard(guard);
}

GLUEPOINT_EDIT_OBJECT::~GLUEPOINT_EDIT_OBJECT() { delete inner; }

void GLUEPOINT_EDIT_OBJECT::reset_object(int x, int y) {
    // Clearing the count lets the next fix_object wrap its result in a free glue point again.
    fix_cnt = 0;
    inner->reset_object(x, y);
}

GRAPHIC_OBJECT_CORE *GLUEPOINT_EDIT_OBJECT::fix_object(int x, int y, DDEV *d) {
    // Only the first result after a reset is wrapped; later calls hand on whatever the inner edit
    // object returns.
    if (fix_cnt != 0) return inner->fix_object(x, y, d);
    GRAPHIC_OBJECT_CORE *o = inner->fix_object(x, y, d);
    if (!o) return nullptr;
    GLUE_OBJECT *g = get_glue_object(o);
    PROPERTY *p = default_glue_property();
    // The new point takes over g and carries this edit object's id. It starts visible and not
    // connected.
    GLUEPOINT_OBJECT *n = new GLUEPOINT_OBJECT(gluepoint_object_guard, d, g, get_id(), p, 1, 0);
    delete p;
    // Counted only on success, so a call that got null from the inner object can be tried again.
    fix_cnt++;
    return n;
}

GLUEPOINT_EDIT_OBJECT_NEW_OBJ::GLUEPOINT_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int, int, int c)
    : EDIT_OBJECT(d, default_glue_property()), colour(c) {
    check_edit_guard(guard);
}

void GLUEPOINT_EDIT_OBJECT_NEW_OBJ::draw_alpha_object(int x, int y) {
    draw_glue_point(x + ox, y + oy, colour | 0x8000);
}

GRAPHIC_OBJECT_CORE *GLUEPOINT_EDIT_OBJECT_NEW_OBJ::fix_object(int x, int y, DDEV *d) {
    // One edit object yields one point, and further calls return null.
    if (fix_cnt != 0) return nullptr;
    int dx = d ? d->x_origin : 0, dy = d ? d->y_origin : 0;
    PROPERTY *p = default_glue_property();
    // The frame's origin is added to the pointer position: x 30 with ox 0 and an x_origin of 100
    // gives 130, and with no frame it stays 30. Adding in 64 bits keeps the sum from overflowing
    // before the cast to int.
    GLUEPOINT_OBJECT *n = new GLUEPOINT_OBJECT(gluepoint_object_guard, d, (int)((int64_t)x + ox + dx),
                                               (int)((int64_t)y + oy + dy), -1, p, 1, 0);
    delete p;
    // The colour goes to the wrapper's property only, and save_object later copies that property
    // to the glue object.
    n->get_property()->set_colour(colour);
    fix_cnt++;
    return n;
}
