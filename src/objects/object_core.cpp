// The abstract graphic object.
#include "objects/object_core.h"

#include <climits>
#include <cstring>

#include "settings/err_log.h"

// Gives graphic objects their common behaviour: identity, property ownership, rectangles, glue
// points, menus and the choice of drawing routine. Work that belongs to other parts goes through
// the pointers in object_core_services, and each call first tests that its entry is installed.
// Drawing runs from dwin_draw or dwin_erase past the connected and visible flags to the virtual
// methods of the kind. The constructors write the validity word last and the destructor spoils it,
// and the checking casts at the end rely on it. A change that affects how an object looks must
// erase it first, because erasing reads the same flags and property as drawing.
const char graphic_object_core_guard[] = "Graphic Object Core Object Valiation";
OBJECT_CORE_SERVICES object_core_services;

// A null guard or any other text stops the program; equal text at another address still passes.
static void check_guard(const char *guard) {
    // Callers pass the guard itself: its address settles it before any compare.
    if (guard != graphic_object_core_guard && (!guard || strcmp(guard, graphic_object_core_guard) != 0))
        X_FATAL("invalid call to graphic object core object contructor\n");
}

// Marked noreturn so that the defaults returning a float can end here without a value.
[[noreturn]] static void not_overloaded() { X_FATAL("object does not have overloaded virtual function\n"); }
[[noreturn]] static void not_redefined() { X_FATAL("virtual function not re-defined by derived class\n"); }

// Without the service both holders carry the same pointer, so a delete_property service needs a
// clone_property beside it.
static PROPERTY *clone_property(PROPERTY *p) {
    if (!p) return nullptr;
    return object_core_services.clone_property ? object_core_services.clone_property(p) : p;
}

static void delete_property(PROPERTY *p) {
    if (p && object_core_services.delete_property) object_core_services.delete_property(p);
}

// The service may answer with a shared equal in place of p, so callers must keep the returned
// pointer and drop the one they passed.
static PROPERTY *share_property(PROPERTY *p) {
    return p && object_core_services.share_property ? object_core_services.share_property(p) : p;
}

// Head of the chain of open handovers, innermost first, linked through outer.
PROPERTY_HANDOVER *PROPERTY_HANDOVER::open = nullptr;

// outer takes the old head in the initialiser list, before the body makes this handover the new
// head.
PROPERTY_HANDOVER::PROPERTY_HANDOVER(PROPERTY *p) : offered(p), outer(open) { open = this; }

// Restoring outer is right only if handovers end in the reverse order of their making, as nested
// scopes do.
PROPERTY_HANDOVER::~PROPERTY_HANDOVER() { open = outer; }

// Searches from the innermost handover outwards. With A offered outside and B inside, take(A)
// passes over B and finds A; a null p finds nothing.
PROPERTY *PROPERTY_HANDOVER::take(PROPERTY *p) {
    for (PROPERTY_HANDOVER *h = open; p && h; h = h->outer)
        if (h->offered == p && !h->is_taken) {
            // One offer serves one object: a second core made with the same pointer gets null here
            // and clones the property.
            h->is_taken = 1;
            return p;
        }
    return nullptr;
}

GRAPHIC_OBJECT_CORE::GRAPHIC_OBJECT_CORE(const char *guard, DDEV *f, GRAPHIC_OBJECT_TYPE t, OBJ_ID i, PROPERTY *p,
                                         int vis, int conn, GLUE_POINT_LIST *glue_points)
    : id(i), type(uint8_t(t)), visible(vis != 0), connected(conn != 0), frame(f) {
    check_guard(guard);
    // The offer must be tried before cloning. A taken property passes to this object, while one
    // that was not offered stays with the caller and is copied. A null p ends as null either way.
    property = PROPERTY_HANDOVER::take(p);
    property = property ? share_property(property) : clone_property(p);
    property_shared = 0;
    // get_own_glue_point_list creates the list, so it stands last: an object given no glue points,
    // or an empty list, does not get one made here. The points are moved, not copied, out of the
    // caller's list.
    if (glue_points && object_core_services.take_glue_points && object_core_services.glue_point_cnt &&
        object_core_services.glue_point_cnt(glue_points) > 0 && get_own_glue_point_list())
        object_core_services.take_glue_points(own_glue_points, glue_points);
    // Until this point the word is 0 and the checking casts refuse the object.
    validity = GRAPHIC_OBJECT_CORE_VALID;
}

// The copy keeps the source's id. Since set_id refuses to replace an id of 0 or more, a copy that
// needs another must go through reset_id first.
GRAPHIC_OBJECT_CORE::GRAPHIC_OBJECT_CORE(const char *guard, GRAPHIC_OBJECT_CORE *s) : type(s->type), frame(s->frame) {
    check_guard(guard);
    id = s->id;
    bx1 = s->bx1, by1 = s->by1, bx2 = s->bx2, by2 = s->by2;
    vx1 = s->vx1, vy1 = s->vy1, vx2 = s->vx2, vy2 = s->vy2;
    visible = s->visible;
    connected = s->connected;
    being_edited = s->being_edited;
    property_shared = s->property_shared;
    // A shared property is only borrowed, so the copy borrows the same pointer; an owned one is
    // cloned so that each object can let go of its own.
    property = property_shared ? s->property : clone_property(s->property);
    // A source without glue points gives a copy whose list is yet to be made.
    if (s->current_glue_points && object_core_services.copy_glue_point_list && object_core_services.glue_point_cnt &&
        object_core_services.glue_point_cnt(s->current_glue_points) > 0)
        own_glue_points = object_core_services.copy_glue_point_list(s->current_glue_points);
    // If the source was redirected to another list, the copy still gets the points shown there,
    // but in a list of its own.
    current_glue_points = own_glue_points;
    validity = GRAPHIC_OBJECT_CORE_VALID;
}

GRAPHIC_OBJECT_CORE::~GRAPHIC_OBJECT_CORE() {
    // Runs first, while the id and property are still in place. The derived parts are already
    // destroyed, so the service must not call the kind's virtual methods.
    if (object_core_services.object_deleted) object_core_services.object_deleted(this);
    // A shared property belongs to whoever lent it and is left alone.
    if (!property_shared) delete_property(property);
    property = nullptr;
    // Only the own list is deleted; a list set by set_glue_point_list is not this object's to
    // free.
    if (own_glue_points && object_core_services.delete_glue_point_list)
        object_core_services.delete_glue_point_list(own_glue_points);
    own_glue_points = current_glue_points = nullptr;
    current_is_own = true;
    validity = GRAPHIC_OBJECT_CORE_VALID + 1;
}

// The caller names the type it believes the object has, and a mismatch is fatal. Only the tag
// changes, not the C++ class behind it.
void GRAPHIC_OBJECT_CORE::change_object_type(GRAPHIC_OBJECT_TYPE from, GRAPHIC_OBJECT_TYPE to) {
    if (type != from)
        X_FATAL("trying to change type from 0x%08X to 0x%08X, but original type 0x%08X\n", (unsigned)from,
                (unsigned)to, (unsigned)type);
    type = uint8_t(to);
}

void GRAPHIC_OBJECT_CORE::set_id(OBJ_ID new_id) {
    // Any negative id counts as unset; 0 is already a real id and cannot be replaced.
    if (id >= 0) X_FATAL("trying to change id of graphic core object\n");
    id = new_id;
}

// The service may return a different pointer, so one obtained earlier should not be kept across
// this call. A property marked shared is returned as it is, and a change through it reaches every
// object that was lent it.
PROPERTY *GRAPHIC_OBJECT_CORE::get_property() {
    if (property && !property_shared && object_core_services.own_property)
        property = object_core_services.own_property(property);
    return property;
}

// Reads the property directly, so asking for the colour never forces a private copy.
int GRAPHIC_OBJECT_CORE::get_colour() const {
    if (!property) return 15;
    return object_core_services.property_colour ? object_core_services.property_colour(property) : 15;
}

// Takes ownership of p. The old property is let go only if this object owned it, and passing the
// current pointer again just turns a borrowed property into an owned one.
void GRAPHIC_OBJECT_CORE::set_uniq_property(PROPERTY *p) {
    if (!property_shared && p != property) delete_property(property);
    property = p;
    property_shared = 0;
}

const char *GRAPHIC_OBJECT_CORE::get_cat() const {
    if (!property || !object_core_services.first_catagory) return nullptr;
    return object_core_services.first_catagory(property);
}

// The visible rectangle's margin saturates at the ends of the int range, where
// a shape far out at a large zoom lies.
static int widened(int v, int d) {
    // The sum is formed in 64 bits and then clamped: INT_MAX - 3 with a margin of 10 gives INT_MAX
    // instead of wrapping.
    long long r = (long long)v + d;
    return r > INT_MAX ? INT_MAX : r < INT_MIN ? INT_MIN : (int)r;
}

// Also resets the visible rectangle to 10 pixels beyond each side: x from 100 to 200 gives 90 to
// 210. Expects x1 <= x2 and y1 <= y2.
void GRAPHIC_OBJECT_CORE::set_bounding_rectangle(int x1, int y1, int x2, int y2) {
    bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
    vx1 = widened(x1, -10), vy1 = widened(y1, -10), vx2 = widened(x2, 10), vy2 = widened(y2, 10);
}

// For kinds whose drawing reaches further than the default margin. Call it after
// set_bounding_rectangle, which overwrites these values.
void GRAPHIC_OBJECT_CORE::set_visible_bounding_rectangle(int x1, int y1, int x2, int y2) {
    vx1 = x1, vy1 = y1, vx2 = x2, vy2 = y2;
}

void GRAPHIC_OBJECT_CORE::copy_bounding_rectangle(GRAPHIC_OBJECT_CORE *o) {
    bx1 = o->bx1, by1 = o->by1, bx2 = o->bx2, by2 = o->by2;
    vx1 = o->vx1, vy1 = o->vy1, vx2 = o->vx2, vy2 = o->vy2;
}

// Edges count as inside. With bx1 = 10, bx2 = 20 and a margin of 3, x passes from 7 to 23.
int GRAPHIC_OBJECT_CORE::inside_bounding_rectangle(int x, int y, int margin) const {
    long m = margin;
    return (long)bx1 - m <= x && x <= (long)bx2 + m && (long)by1 - m <= y && y <= (long)by2 + m;
}

// True only when the whole bounding rectangle lies within the given one, touching edges included;
// the visible margin plays no part.
int GRAPHIC_OBJECT_CORE::bound_by_rectangle(int x1, int y1, int x2, int y2) const {
    return bx1 >= x1 && bx2 <= x2 && by1 >= y1 && by2 <= y2;
}

void GRAPHIC_OBJECT_CORE::clip_to_object() {
    if (!object_core_services.push_clip) return;
    // The rectangle is in frame pixels and the clip in window pixels: bx1 = 120 with an origin of
    // 100 clips from 20. Without a frame the origin counts as 0.
    int ox = frame ? frame->x_origin : 0, oy = frame ? frame->y_origin : 0;
    object_core_services.push_clip(bx1 - ox, by1 - oy, bx2 - ox, by2 - oy);
}

GLUE_POINT_LIST *GRAPHIC_OBJECT_CORE::get_own_glue_point_list() const {
    if (!own_glue_points && object_core_services.new_glue_point_list) {
        own_glue_points = object_core_services.new_glue_point_list();
        // A redirected object keeps showing its other list while its own is being made.
        if (current_is_own) current_glue_points = own_glue_points;
    }
    return own_glue_points;
}

// The own list is made only when it is the current one. The result is null without the list
// service, or after a redirection to null.
GLUE_POINT_LIST *GRAPHIC_OBJECT_CORE::get_glue_point_list() const {
    if (current_is_own) get_own_glue_point_list();
    return current_glue_points;
}

void GRAPHIC_OBJECT_CORE::set_glue_point_list(GLUE_POINT_LIST *list) {
    if (current_is_own && own_glue_points && object_core_services.glue_point_cnt &&
        object_core_services.glue_point_cnt(own_glue_points) > 0)
        X_REPORT("WARNING: redirection to glue_point_list hides glue points\n");
    current_glue_points = list;
    // Passing the own list ends a redirection. Null does the same while no own list exists yet,
    // because both sides are then null; once one exists, null leaves the object without a current
    // list.
    current_is_own = list == own_glue_points;
}

void GRAPHIC_OBJECT_CORE::attach_glue_point_to_list(GLUE_OBJECT *g) {
    // The call tests for a list and also creates a missing one, so current_glue_points is set by
    // the time it is used below.
    if (get_glue_point_list() && object_core_services.append_glue_point)
        object_core_services.append_glue_point(current_glue_points, g);
}

// ---------------------------------------------------------------- menus

static MENU_OPT *make_option(GRAPHIC_OBJECT_CORE *o, int which) {
    return object_core_services.make_object_menu_option ? object_core_services.make_object_menu_option(o, which)
                                                        : nullptr;
}

// The five option makers differ only in the constant passed on; each returns null when no menu
// service is installed.
MENU_OPT *GRAPHIC_OBJECT_CORE::make_edit_object_option() { return make_option(this, OBJECT_OPTION_EDIT); }
MENU_OPT *GRAPHIC_OBJECT_CORE::make_select_object_option() { return make_option(this, OBJECT_OPTION_SELECT); }
MENU_OPT *GRAPHIC_OBJECT_CORE::make_delete_object_option() { return make_option(this, OBJECT_OPTION_DELETE); }
MENU_OPT *GRAPHIC_OBJECT_CORE::make_change_object_colour_option() { return make_option(this, OBJECT_OPTION_COLOUR); }
MENU_OPT *GRAPHIC_OBJECT_CORE::make_change_level_option() { return make_option(this, OBJECT_OPTION_LEVEL); }

void GRAPHIC_OBJECT_CORE::activate_menu(MOUSE *now, MOUSE *) {
    // The menu comes from a virtual call, so a kind can supply its own; a null menu shows nothing.
    MENU_OPT *m = get_object_menu();
    if (m && object_core_services.activate_menu) object_core_services.activate_menu(this, m, now);
}

void GRAPHIC_OBJECT_CORE::select_object() {
    if (validate_core_object()) X_FATAL("invalid core object\n");
    send_connect_signal();
}

static void erase_and_remove(GRAPHIC_OBJECT_CORE *o, void *) {
    // Erasing comes first, while the object still exists. An id of -1 skips the removal from the
    // window's list.
    o->dwin_erase();
    if (o->get_id() != -1 && object_core_services.dwin_delete_item) object_core_services.dwin_delete_item(o);
}

static void in_dwin_clip(GRAPHIC_OBJECT_CORE *o, OBJECT_CORE_SERVICES::CORE_FN fn, void *context = nullptr) {
    if (object_core_services.with_dwin_clip)
        object_core_services.with_dwin_clip(o, fn, context);
    else
        fn(o, context);
}

void GRAPHIC_OBJECT_CORE::delete_object() {
    if (validate_core_object()) X_FATAL("invalid core object\n");
    in_dwin_clip(this, erase_and_remove);  // the object may be gone afterwards
}

void GRAPHIC_OBJECT_CORE::change_object_colour(int x, int y) {
    if (validate_core_object()) X_FATAL("invalid core object\n");
    // The position is moved 8 pixels left and up: (100, 60) is passed on as (92, 52).
    if (object_core_services.change_object_colour) object_core_services.change_object_colour(this, x - 8, y - 8);
}

static void recolour(GRAPHIC_OBJECT_CORE *o, void *context) {
    o->dwin_erase();
    // get_property gives the object its own copy first, so other holders of an equal property keep
    // their colour.
    if (o->get_property() && object_core_services.set_property_colour)
        object_core_services.set_property_colour(o->get_property(), *static_cast<int *>(context));
    o->dwin_draw();
}

void GRAPHIC_OBJECT_CORE::change_object_colour_confirm(int colour) {
    // The address of a local is passed, so the clip service must run recolour before it returns.
    in_dwin_clip(this, recolour, &colour);
    if (object_core_services.dwin_drawing_changed) object_core_services.dwin_drawing_changed(this);
}

void GRAPHIC_OBJECT_CORE::change_level(int x, int y) {
    if (object_core_services.change_level) object_core_services.change_level(this, x - 8, y - 8);
}

// ---------------------------------------------------------------- drawing

static int is_filled(PROPERTY *p) {
    // A missing property or service counts as not filled, which selects the plain outline
    // routines.
    return p && object_core_services.property_filled && object_core_services.property_filled(p);
}

void GRAPHIC_OBJECT_CORE::dwin_xdraw(int colour) {
    if (!visible) return;
    if (is_filled(property))
        draw_fill_object(colour);
    else
        draw_object(colour);
}

// Makes the same filled test as dwin_xdraw. If the fill setting changed between drawing and
// erasing, the wrong routine would run, so erase before changing the property.
void GRAPHIC_OBJECT_CORE::dwin_xerase() {
    if (!visible) return;
    if (is_filled(property))
        erase_fill_object(0);
    else
        erase_object(0);
}

void GRAPHIC_OBJECT_CORE::dwin_xdraw_dither(int colour) {
    if (visible) draw_dither_object(colour);
}

void GRAPHIC_OBJECT_CORE::dwin_xerase_dither() {
    if (visible) erase_dither_object(0);
}

// Connected objects are drawn dithered, with no regard to fill. Erase before calling
// make_connected, since dwin_erase picks its routine by the same flag.
void GRAPHIC_OBJECT_CORE::dwin_draw() {
    if (connected)
        dwin_xdraw_dither(get_colour());
    else
        dwin_xdraw(get_colour());
}

void GRAPHIC_OBJECT_CORE::dwin_erase() {
    if (connected)
        dwin_xerase_dither();
    else
        dwin_xerase();
}

void GRAPHIC_OBJECT_CORE::dwin_draw_xor() {
    // Bit 0x8000 asks for exclusive-or drawing: colour 15 becomes 0x800F, and a second identical
    // draw removes the first.
    if (connected)
        dwin_xdraw_dither(get_colour() | 0x8000);
    else
        dwin_xdraw(get_colour() | 0x8000);
}

// This and the next two use the dithered form whether or not the object is connected.
void GRAPHIC_OBJECT_CORE::dwin_draw_dither_xor() { dwin_xdraw_dither(get_colour() | 0x8000); }
void GRAPHIC_OBJECT_CORE::dwin_draw_dither() { dwin_xdraw_dither(get_colour()); }
void GRAPHIC_OBJECT_CORE::dwin_erase_dither() { dwin_xerase_dither(); }

// These two adapt the member functions to the CORE_FN signature that the services take.
static void draw_it(GRAPHIC_OBJECT_CORE *o, void *) { o->dwin_draw(); }
static void erase_it(GRAPHIC_OBJECT_CORE *o, void *) { o->dwin_erase(); }

// The service repeats the drawing for the exposed rectangles of the window; without it the object
// is drawn once.
void GRAPHIC_OBJECT_CORE::dwin_draw_safe() {
    if (object_core_services.for_each_exposed)
        object_core_services.for_each_exposed(this, draw_it, nullptr);
    else
        dwin_draw();
}

void GRAPHIC_OBJECT_CORE::dwin_erase_safe() {
    if (object_core_services.for_each_exposed)
        object_core_services.for_each_exposed(this, erase_it, nullptr);
    else
        dwin_erase();
}

void GRAPHIC_OBJECT_CORE::dwin_draw_extern_safe() {
    if (!frame || !frame->dwin) X_FATAL("should never get here\n");
    // The last argument selects the action: 0 draws, 1 erases.
    if (object_core_services.dwin_draw_extern) object_core_services.dwin_draw_extern(this, 0);
}

void GRAPHIC_OBJECT_CORE::dwin_erase_extern_safe() {
    if (!frame || !frame->dwin) X_FATAL("should never get here\n");
    if (object_core_services.dwin_draw_extern) object_core_services.dwin_draw_extern(this, 1);
}

// ---------------------------------------------------------------- virtual operations with a body

int GRAPHIC_OBJECT_CORE::same_object(GRAPHIC_OBJECT_CORE *other) { return other == this; }

// Borrows p: this object will not delete it, so the lender must keep it alive for as long as the
// object refers to it. A property owned until now is let go.
void GRAPHIC_OBJECT_CORE::set_shared_property(PROPERTY *p) {
    if (!property_shared && p != property) delete_property(property);
    property = p;
    property_shared = 1;
}

int GRAPHIC_OBJECT_CORE::cuts_rectangle(int, int, int, int) { return 0; }

MENU_OPT *GRAPHIC_OBJECT_CORE::get_object_menu() {
    return object_core_services.make_object_menu ? object_core_services.make_object_menu(this) : nullptr;
}

void GRAPHIC_OBJECT_CORE::notify_replace(GRAPHIC_OBJECT_CORE *) {}
// Fatal by default, like the placement methods and refix_object_from below, so callers must know
// that the kind overrides it.
void GRAPHIC_OBJECT_CORE::transform_object_between_groups(DDEV *, DDEV *) { not_overloaded(); }
// The angle is dropped because the matrix carries the whole rotation; a kind that needs the angle
// itself overrides this.
void GRAPHIC_OBJECT_CORE::rotate_object(T_MATRIX *m, float) { transform_object(m); }
void GRAPHIC_OBJECT_CORE::transform_group_relative_object(T_MATRIX *m1, T_MATRIX *, float, float, float, float, float,
                                                          float) {
    transform_object(m1);
}
float GRAPHIC_OBJECT_CORE::get_group_relative_placement_x() { not_overloaded(); }
float GRAPHIC_OBJECT_CORE::get_group_relative_placement_y() { not_overloaded(); }
float GRAPHIC_OBJECT_CORE::get_group_relative_placement_width() { not_overloaded(); }
float GRAPHIC_OBJECT_CORE::get_group_relative_placement_height() { not_overloaded(); }
void GRAPHIC_OBJECT_CORE::set_group_relative_placement(float, float) { not_overloaded(); }
void GRAPHIC_OBJECT_CORE::refix_object_from(GLUE_OBJECT *) { not_overloaded(); }
void GRAPHIC_OBJECT_CORE::draw_fill_object(int colour) { draw_object(colour); }

// Erasing is drawing again: 0x800F is passed on unchanged, whereas a plain 15 becomes 0.
void GRAPHIC_OBJECT_CORE::erase_fill_object(int colour) {
    // An exclusive-or fill erases itself when drawn again.
    draw_fill_object((colour & 0x8000) ? colour : 0);
}

void GRAPHIC_OBJECT_CORE::draw_highlighted(int colour) { draw_dither_object(colour); }
void GRAPHIC_OBJECT_CORE::erase_highlighted(int mode) { erase_dither_object(mode); }
// Accepts any position unchanged; a kind that restricts its glue points overrides this.
GLUE_POINT_POSITION GRAPHIC_OBJECT_CORE::map_glue_points(int x, int y) { return GLUE_POINT_POSITION{x, y, 1}; }
void GRAPHIC_OBJECT_CORE::fix_loaded_glue_point_id() {}

void GRAPHIC_OBJECT_CORE::xlat_cloned_glue_point() {
    // Reads the field and not the getter, so that an object without glue points does not get a
    // list made for it.
    if (current_glue_points && object_core_services.xlat_cloned_glue_point)
        object_core_services.xlat_cloned_glue_point(current_glue_points);
}

void GRAPHIC_OBJECT_CORE::map_palette_to_system_palette() {}
void GRAPHIC_OBJECT_CORE::pdraw_prepare_colour_map(PRT_PARAM *) {}

void GRAPHIC_OBJECT_CORE::notify_property_change(PROPERTY *p) {
    // Copies the contents of p into the object's own property, so p stays with the caller and
    // other holders see no change.
    if (property && p && object_core_services.copy_property) object_core_services.copy_property(get_property(), p);
}

void GRAPHIC_OBJECT_CORE::notify_property_change_and_refresh(PROPERTY *p) {
    if (!frame || !frame->dwin) X_FATAL("should never get here\n");
    // Erasing must come before the property changes, while the old fill setting still picks the
    // right routine. The area is redrawn afterwards because erasing may have damaged neighbouring
    // objects.
    in_dwin_clip(this, [](GRAPHIC_OBJECT_CORE *o, void *) { o->dwin_erase_safe(); });
    notify_property_change(p);
    if (object_core_services.dwin_redraw_area) object_core_services.dwin_redraw_area(this);
    if (object_core_services.dwin_drawing_changed) object_core_services.dwin_drawing_changed(this);
}

// The object's own part of a category change: its property and its glue
// points take the list.
static void take_catagory_list(GRAPHIC_OBJECT_CORE *o, void *context) {
    CATAGORY_LIST *list = static_cast<CATAGORY_LIST *>(context);
    if (o->get_property() && object_core_services.change_property_catagory_list)
        object_core_services.change_property_catagory_list(o->get_property(), list);
    if (o->get_glue_point_list() && object_core_services.change_glue_catagory_list)
        object_core_services.change_glue_catagory_list(o->get_glue_point_list(), list);
}

void GRAPHIC_OBJECT_CORE::notify_catagory_list_change(CATAGORY_LIST *list) {
    if (object_core_services.dwin_catagory_list_change) {
        object_core_services.dwin_catagory_list_change(this, take_catagory_list, list);
    } else {
        // The list must be taken before the refresh, which works out the effective property from
        // the object's categories.
        take_catagory_list(this, list);
        refresh_catagory_list();
    }
}

void GRAPHIC_OBJECT_CORE::refresh_catagory_list() {
    if (object_core_services.effective_property) {
        PROPERTY *p = object_core_services.effective_property(this);
        if (p) {
            notify_property_change(p);
            // The service returned a new property and only its contents were copied, so it is let
            // go here.
            delete_property(p);
        }
    }
    if (current_glue_points && object_core_services.refresh_glue_catagory_list)
        object_core_services.refresh_glue_catagory_list(current_glue_points);
}

void GRAPHIC_OBJECT_CORE::send_change_font_signal(int) {}
EDIT_OBJECT *GRAPHIC_OBJECT_CORE::make_edit_obj(int, int) { not_redefined(); }
void GRAPHIC_OBJECT_CORE::ungroup_object(int) {}
void GRAPHIC_OBJECT_CORE::execute_object(char *) {}

// ---------------------------------------------------------------- checking casts

__attribute__((no_sanitize("vptr"))) int GRAPHIC_OBJECT_CORE::validate_core_pointer(const void *p) {
    // Reads just the validity word. A null pointer must be ruled out by the caller, as both checks
    // below do.
    const GRAPHIC_OBJECT_CORE *o = static_cast<const GRAPHIC_OBJECT_CORE *>(p);
    return o->validity != GRAPHIC_OBJECT_CORE_VALID;
}

GRAPHIC_OBJECT_CORE *get_graphic_object_core(void *p) {
    // No pointer adjustment happens in a cast from void, so p must have been made from a
    // GRAPHIC_OBJECT_CORE pointer and not from a pointer to a derived kind.
    GRAPHIC_OBJECT_CORE *o = static_cast<GRAPHIC_OBJECT_CORE *>(p);
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return o;
}

void *check_graphic_object_kind(GRAPHIC_OBJECT_CORE *o, GRAPHIC_OBJECT_TYPE type, const char *kind_message) {
    // Validity is tested first, because the type and the virtual call further down mean something
    // only in a valid object.
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    // The message goes through "%s" so that a percent sign in it is printed and not read as a
    // format.
    if (o->get_type() != type) X_FATAL("%s", kind_message);
    return o->get_derived_object();
}
