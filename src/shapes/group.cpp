// GROUP_OBJECT: construction, the member frame, geometry, drawing,
// printing, membership, alignment, the "group" record and its loaders.
#include "shapes/group.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "objects/catagory.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/geometry.h"
#include "settings/err_log.h"
#include "toolkit/message_field.h"
#include "shapes/shape_common.h"

// Implements a drawing object that owns a rectangle, its frame, and a list of member objects whose
// positions are kept relative to that frame. One member unit is the frame's width on both axes,
// and the shared member_frame carries the scale, origin and window through which the members turn
// into pixels. Moves, scaling and drawing go to the frame first and then to the members, because
// the members' scale and origin come from the frame. The origin in member_frame changes with the
// job: code that converts objects or draws them sets the one it needs beforehand. Loading, adding,
// removing and ungrouping also pass ownership of members between the group and the window's object
// list.
const char GROUP_OBJECT::GROUP_OBJECT_GUARD[] = "Group Object Valiation";

namespace {
const char *object_message() { return shape_kind(GRAPHIC_OBJECT_GROUP)->object_message; }
// Runs inside the constructors' initializer lists, so a wrong guard is caught before the base
// class is built. What it returns is the guard the base constructor expects, not the one that was
// passed in.
const char *checked(const char *guard) {
    check_shape_guard(guard, GROUP_OBJECT::GROUP_OBJECT_GUARD, object_message());
    return graphic_object_core_guard;
}
// Swaps only when b is less than a, so corners dragged from any direction come out as low and
// high: 300 and 100 become 100 and 300, and equal values stay put.
template <class T> void order_pair(T &a, T &b) {
    if (b < a) {
        T t = a;
        a = b;
        b = t;
    }
}
// Gives null, after noting the missing hook, when no window list is available; callers have to
// give up in that case before they touch the object.
GPH_OBJ *window_list_of(GRAPHIC_OBJECT_CORE *o) {
    if (!shape_hooks.window_list) {
        note_missing_hook("the drawing window's object list");
        return nullptr;
    }
    return shape_hooks.window_list(o->get_ddev());
}
}  // namespace

// ---------------------------------------------------------------- constructors
GROUP_OBJECT::GROUP_OBJECT(const char *guard, GROUP_OBJECT *s)
    : GRAPHIC_OBJECT_CORE(checked(guard), s), glued_to(s->glued_to), member_frame(s->member_frame) {
    // A copy gets its own frame and its own member list, since the destructor deletes both. The
    // new list is tied to this group's member_frame, not to the source's.
    frame = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, s->frame);
    // From here the group and its frame use one and the same glue point list. The destructor has
    // to undo this before it deletes the frame.
    set_glue_point_list(frame->get_glue_point_list());
    members = new OBJECT_LIST(&member_frame, s->members);
    tag = GROUP_OBJECT_TAG;
}

// Takes over both the frame and the member list: they are stored as passed and deleted with the
// group. The list is pointed at this group's member_frame, so the members measure themselves
// against the group and not the window.
GROUP_OBJECT::GROUP_OBJECT(const char *guard, DDEV *d, RECTANGLE_OBJECT *f, PROPERTY *p, OBJECT_LIST *l, OBJ_ID id)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_GROUP, id, p, 1, 0, nullptr), frame(f), members(l) {
    members->set_ddev(&member_frame);
    member_frame.dwin = d ? d->dwin : nullptr;
    set_glue_point_list(frame->get_glue_point_list());
    tag = GROUP_OBJECT_TAG;
    copy_bounding_rectangle(frame);
}

GROUP_OBJECT::GROUP_OBJECT(const char *guard, DDEV *d, OBJECT_LIST *l, OBJ_ID id)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_GROUP, id, use_own_group_property(), 1, 0, nullptr) {
    // The first object of the list is the frame, not a member, so an empty list is fatal. It must
    // be a rectangle, as get_rectangle_object is applied to it below.
    GRAPHIC_OBJECT_CORE *first = l->get_len() > 0 ? l->extract(0) : nullptr;
    if (!first) X_FATAL("rectangle == NULL\n");
    // Taking out the first object leaves its slot behind; closing it makes the remaining objects
    // the members, counted from 0.
    l->squeeze();
    frame = get_rectangle_object(first);
    members = l;
    members->set_ddev(&member_frame);
    member_frame.dwin = d ? d->dwin : nullptr;
    set_glue_point_list(frame->get_glue_point_list());
    tag = GROUP_OBJECT_TAG;
    copy_bounding_rectangle(frame);
}

// Builds a group round objects that still have the parent's coordinates. The corners are pixels in
// either order, and the list passes into the group's ownership.
GROUP_OBJECT::GROUP_OBJECT(const char *guard, DDEV *d, int x1, int y1, int x2, int y2, OBJECT_LIST *l, OBJ_ID id)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_GROUP, id, use_own_group_property(), 1, 0, nullptr),
      members(l) {
    order_pair(x1, x2);
    order_pair(y1, y2);
    frame = RECTANGLE_OBJECT::create_new_object(d, x1, y1, x2, y2, 10);
    if (PROPERTY *fp = frame->get_property()) fp->set_line_thickness(1);
    set_glue_point_list(frame->get_glue_point_list());
    // Both edge pixels count, so corners 100 and 299 give a scale of 200. The sums are done in 64
    // bits and then clamped, as extreme corners would overflow an int.
    member_frame.scale = clamp_pixel((int64_t)x2 - x1 + 1);
    member_frame.x_origin = clamp_pixel((int64_t)x1 + frame_x_origin(d));
    member_frame.y_origin = clamp_pixel((int64_t)y1 + frame_y_origin(d));
    member_frame.dwin = d ? d->dwin : nullptr;
    // The members change from the parent's coordinates to the group's here, which needs the scale
    // and origin set just above.
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) m->transform_object(&member_frame);
    tag = GROUP_OBJECT_TAG;
    // The group's own categories start as the union of its members'. The list is only lent to
    // change_catagory_list and is deleted here.
    CATAGORY_LIST *u = generate_group_catagory_list();
    if (PROPERTY *p = get_property()) p->change_catagory_list(u);
    delete u;
    copy_bounding_rectangle(frame);
}

// Builds a group from relative corner positions and a plain property. The frame gets a property
// made here on the stack, while the group's own property has its colour overridden.
GROUP_OBJECT::GROUP_OBJECT(const char *guard, DDEV *d, float x1, float y1, float x2, float y2, PROPERTY *p,
                           OBJECT_LIST *l, GLUE_POINT_LIST *glue_points)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_GROUP, -1, p, 1, 0, nullptr), members(l) {
    if (PROPERTY *own = get_property()) own->set_colour(15);
    RECTANGLE_PROPERTY rp;
    rp.set_colour(10);
    rp.set_line_thickness(1);
    frame = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, d, x1, y1, x2, y2, &rp, glue_points);
    set_glue_point_list(frame->get_glue_point_list());
    members->set_ddev(&member_frame);
    member_frame.dwin = d ? d->dwin : nullptr;
    tag = GROUP_OBJECT_TAG;
    // The frame was scaled as it was made: only the members follow it.
    scale_members();
}

// Differs from the constructor above in that the frame takes its look from the background property
// passed in, and the group's own property keeps its colour.
GROUP_OBJECT::GROUP_OBJECT(const char *guard, DDEV *d, float x1, float y1, float x2, float y2, GROUP_PROPERTY *p,
                           GROUP_BACKGROUND_PROPERTY *background, OBJECT_LIST *l, GLUE_POINT_LIST *glue_points)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_GROUP, -1, p, 1, 0, nullptr), members(l) {
    frame = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, d, x1, y1, x2, y2, background,
                                 glue_points);
    set_glue_point_list(frame->get_glue_point_list());
    members->set_ddev(&member_frame);
    member_frame.dwin = d ? d->dwin : nullptr;
    tag = GROUP_OBJECT_TAG;
    // The frame was scaled as it was made: only the members follow it.
    scale_members();
}

// Order matters here: the open window is detached first, the glue point list is swapped back next,
// and only then are the members and the frame deleted.
GROUP_OBJECT::~GROUP_OBJECT() {
    if (tag != GROUP_OBJECT_TAG) X_FATAL("failed object Validation\n");
    // The window open on the members must not call back into a freed group.
    if (editing_window && shape_hooks.clear_window_context) shape_hooks.clear_window_context(editing_window);
    delete file_selector;
    // The list in use so far belongs to the frame. Putting the group's own list back keeps the
    // base destructor, which runs after this body, from reaching into the deleted frame.
    set_glue_point_list(get_own_glue_point_list());
    delete members;
    delete frame;
}

// A single instance is made on the first call and handed out again on later ones. Colour and
// thickness are set on each call, so a change made to them on that instance in between does not
// carry over to the next group.
PROPERTY *GROUP_OBJECT::use_own_group_property() {
    static GROUP_PROPERTY *own = new GROUP_PROPERTY();
    own->set_colour(15);
    own->set_line_thickness(1);
    return own;
}

// Null and pointers that fail the core validation are fatal. The pointer then goes through
// get_derived_object, so the check below works on the derived object's address.
GROUP_OBJECT *get_group_object(GRAPHIC_OBJECT_CORE *o) {
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return get_group_object(o->get_derived_object());
}
GROUP_OBJECT *get_group_object(void *p) {
    GRAPHIC_OBJECT_CORE *o = get_graphic_object_core(p);
    // The tag can be read only once the type says this is a group, as the cast would be invalid
    // for other objects; they present 0 to the check instead.
    uint32_t tag = o->get_type() == GRAPHIC_OBJECT_GROUP ? static_cast<GROUP_OBJECT *>(o)->get_tag() : 0;
    check_shape_kind(o, GRAPHIC_OBJECT_GROUP, tag);
    return static_cast<GROUP_OBJECT *>(o);
}

// Gathers the visible objects that lie within the rectangle into a new group and appends it to the
// window's list. Returns what append_object gives, or -1 when a needed hook is missing. A
// rectangle that catches nothing still makes a group, with no members.
int GROUP_OBJECT::register_group(GPH_OBJ *g, DDEV *d, int x1, int y1, int x2, int y2, int) {
    order_pair(x1, x2);
    order_pair(y1, y2);
    if (!shape_hooks.take_object || !shape_hooks.append_object || !shape_hooks.object_count) {
        note_missing_hook("the drawing window's object list");
        return -1;
    }
    OBJECT_LIST *l = new OBJECT_LIST();
    // The index moves on only past objects that stay. Taking one out brings the next into the same
    // slot, so stepping there would skip it.
    for (int i = 0; i < shape_hooks.object_count(g);) {
        GRAPHIC_OBJECT_CORE *o = shape_hooks.object_at(g, i);
        if (o && o->is_visible() && o->bound_by_rectangle(x1, y1, x2, y2)) {
            // The new group adds one level round whatever it takes in. A group already at the
            // limit is therefore left in the window, and the gathering goes on with the next
            // object.
            if (o->get_type() == GRAPHIC_OBJECT_GROUP &&
                get_group_object(o)->nesting_depth() + 1 > GROUP_NESTING_LIMIT) {
                X_REPORT("groups nest no deeper than %d: object %d left out\n", GROUP_NESTING_LIMIT, i);
                i++;
                continue;
            }
            if (shape_hooks.end_window_links) shape_hooks.end_window_links(o);
            // Erasing has to come before the object is taken and converted, while it still has the
            // window position at which it was drawn.
            o->dwin_erase();
            shape_hooks.take_object(g, i);
            o->reset_id();
            l->append(o);
            continue;
        }
        i++;
    }
    GROUP_OBJECT *grp = new GROUP_OBJECT(GROUP_OBJECT_GUARD, d, x1, y1, x2, y2, l, -1);
    grp->dwin_draw();
    return shape_hooks.append_object(g, grp);
}

// ---------------------------------------------------------------- member frame
void GROUP_OBJECT::set_origin_for_conversion() {
    member_frame.x_origin = clamp_pixel((int64_t)frame->get_x1() + frame_x_origin(get_ddev()));
    member_frame.y_origin = clamp_pixel((int64_t)frame->get_y1() + frame_y_origin(get_ddev()));
}
// The origin for drawing members whose pixels count from the frame's corner. With a parent origin
// of 30 and the frame at 100 it is -70, so member pixel 5 falls at 5 + 70 = 75 in the window, the
// same as parent pixel 105 less 30.
void GROUP_OBJECT::set_origin_for_drawing() {
    member_frame.x_origin = clamp_pixel((int64_t)frame_x_origin(get_ddev()) - frame->get_x1());
    member_frame.y_origin = clamp_pixel((int64_t)frame_y_origin(get_ddev()) - frame->get_y1());
}

// Out-of-range indexes give null. The drawing origin is set as a side effect, so the caller can
// draw the member straight away; the member still belongs to the group.
GRAPHIC_OBJECT_CORE *GROUP_OBJECT::get_item(int i) {
    if (i < 0 || i >= members->get_len()) return nullptr;
    set_origin_for_drawing();
    return members->get(i);
}

// A group without inner groups has depth 1, and one that holds such a group has depth 2. The
// checks against GROUP_NESTING_LIMIT build on this count, and the limit also bounds this recursion
// for groups formed through them.
int GROUP_OBJECT::nesting_depth() {
    int deepest = 0;
    for (int i = 0; i < members->get_len(); i++) {
        GRAPHIC_OBJECT_CORE *m = members->get(i);
        if (m && m->get_type() == GRAPHIC_OBJECT_GROUP) {
            int d = get_group_object(m)->nesting_depth();
            if (d > deepest) deepest = d;
        }
    }
    return deepest + 1;
}

// The size of one pixel in the parent's relative units: 0.005 at a parent scale of 200. Widths and
// heights add it because the far edge's pixel belongs to the frame.
float GROUP_OBJECT::parent_unit() const { return 1.0f / (float)frame_scale(frame->get_ddev()); }

// The bottom edge in member units, where the width is 1. With a parent unit of 0.01, a frame from
// 0.10 to 0.49 across and 0.10 to 0.29 down measures 0.40 by 0.20 and gives 0.5. Zero width gives
// 0 instead of a division by zero.
float GROUP_OBJECT::height_in_member_units() const {
    float p = parent_unit();
    float w = frame->get_sx2() - frame->get_sx1() + p;
    return w == 0 ? 0 : (frame->get_sy2() - frame->get_sy1() + p) / w;
}

// A frame without a property counts as thickness 0, which the hit tests treat as hidden.
int GROUP_OBJECT::frame_thickness() const {
    const PROPERTY *p = frame->read_property();
    return p ? p->get_line_thickness() : 0;
}

void GROUP_OBJECT::hide_bounding_rectangle() {
    // A shared property must be replaced before the thickness is changed, or the other objects
    // using it would lose their outlines too. The same step supplies a property when the frame has
    // none.
    if (frame->is_property_shared() || !frame->get_property()) frame->set_uniq_property(new RECTANGLE_PROPERTY());
    frame->get_property()->set_line_thickness(0);
}

// A hidden frame still counts as an outline while something is connected to the group;
// distance_to_object relies on this.
int GROUP_OBJECT::is_group_outline_active() { return is_connected() || frame_thickness() > 0; }

void GROUP_OBJECT::adopt_bounds() { copy_bounding_rectangle(frame); }

void GROUP_OBJECT::not_used() {
    frame->not_used();
    used = 0;
}

// The members need no call of their own: their list is bound to member_frame, whose address stays
// the same, so updating its window is enough.
void GROUP_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    frame->set_ddev(d);
    member_frame.dwin = d ? d->dwin : nullptr;
}

void GROUP_OBJECT::set_shared_property(PROPERTY *p) {
    frame->set_shared_property(p);
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) m->set_shared_property(p);
}

int GROUP_OBJECT::cuts_rectangle(int x1, int y1, int x2, int y2) { return frame->cuts_rectangle(x1, y1, x2, y2); }

// The point is attached to the frame, whose glue point list is also the group's. Recolouring it
// depends on the hook being installed, but the attachment does not.
void GROUP_OBJECT::attach_glue_point(GLUE_OBJECT *g) {
    if (g && shape_glue.core) {
        if (GRAPHIC_OBJECT_CORE *c = shape_glue.core(g))
            if (PROPERTY *p = c->get_property()) p->set_colour(10);
    }
    frame->attach_glue_point(g);
}

// The members' own glued ends are translated too: a group read from a
// document would otherwise leave them naming the file's ids.
void GROUP_OBJECT::fix_loaded_glue_point_id() {
    glued_to.xlat_id();
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) m->fix_loaded_glue_point_id();
}

void GROUP_OBJECT::xlat_cloned_glue_point() {
    glued_to.xlat_id();
    GRAPHIC_OBJECT_CORE::xlat_cloned_glue_point();
}

// ---------------------------------------------------------------- geometry
void GROUP_OBJECT::scale_object() {
    frame->scale_object();
    scale_members();
}

// Recomputes the members' pixels from their relative placement. The scale is the group's current
// width, and the origin goes back to 0 so that the results count from the group's corner; drawing
// sets its own origin later. Inner groups repeat this for their own members.
void GROUP_OBJECT::scale_members() {
    adopt_bounds();
    member_frame.scale = get_width();
    member_frame.x_origin = member_frame.y_origin = 0;
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) m->scale_object();
}

// Only the frame goes through the full reregister_object. The members get the view variant, which
// needs the bounds and scale the frame has by then.
void GROUP_OBJECT::reregister_object() {
    frame->reregister_object();
    reregister_object_view();
}

void GROUP_OBJECT::reregister_object_view() {
    adopt_bounds();
    member_frame.scale = get_width();
    member_frame.x_origin = member_frame.y_origin = 0;
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) m->reregister_object_view();
}

// Only the frame is converted between the two spaces. The members stay relative to the frame, so
// they need no conversion, just new pixels from scale_object once the group is in its new
// surroundings.
void GROUP_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    frame->transform_object_between_groups(from, to);
    set_frame(to);
    member_frame.dwin = to ? to->dwin : nullptr;
    scale_object();
}

// The change is in the parent's units: the group stands in a space of
// scale 1 at 0, 0, so its members are carried through their own frame
// before and after rather than handed the parent's matrix as it is.
void GROUP_OBJECT::transform_object(T_MATRIX *m) { transform_group_relative_object(m, m, 1, 0, 0, 1, 0, 0); }

// s1, x1, y1 place the enclosing space within the outer one before the change, and s2, x2, y2 do
// so after it. The frame is changed between the two sets of readings, so X0, Y0, W0 must be taken
// before that call and X1, Y1, W1 after it.
void GROUP_OBJECT::transform_group_relative_object(T_MATRIX *m, T_MATRIX *outer, float s1, float x1, float y1,
                                                   float s2, float x2, float y2) {
    float p = parent_unit();
    float X0 = frame->get_sx1() * s1 + x1, Y0 = frame->get_sy1() * s1 + y1;
    float W0 = (frame->get_sx2() - frame->get_sx1() + p) * s1;
    frame->transform_group_relative_object(m, outer, s1, x1, y1, s2, x2, y2);
    float X1 = frame->get_sx1() * s2 + x2, Y1 = frame->get_sy1() * s2 + y2;
    float W1 = (frame->get_sx2() - frame->get_sx1() + p) * s2;
    // Member units of before, out to the outer space, through the change,
    // and back into the member units of after.
    T_MATRIX mm;
    // For a frame at x 0.2 of width 0.4 and a move by 0.1, member x 0.5 goes to 0.2, 0.4, 0.5,
    // then 0.2 and back to 0.5: a plain move leaves the members' relative places alone. What
    // remains in the matrix is the part the frame cannot express, such as a turn.
    mm.scale(W0, W0);
    mm.translate(X0, Y0);
    mm.concat(outer);
    mm.translate(-X1, -Y1);
    // A frame of zero width would divide by zero, so the scale falls back to 1.
    mm.scale(W1 == 0 ? 1 : 1 / W1, W1 == 0 ? 1 : 1 / W1);
    // The members receive the outer matrix and the group's own place in the outer space as well,
    // so that an inner group can do the same sum one level further down.
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *o = members->get(i)) o->transform_group_relative_object(&mm, outer, W0, X0, Y0, W1, X1, Y1);
}

// Applies a matrix already written in member units, hence scale 1 at 0, 0. The frame is left as it
// is, and callers follow with scale_object to bring the pixels up to date.
void GROUP_OBJECT::transform_members(T_MATRIX *m) {
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *o = members->get(i)) o->transform_group_relative_object(m, m, 1, 0, 0, 1, 0, 0);
}

// Turns the members about the group's centre while the frame itself keeps its shape. The centre is
// (0.5, k) in member units: a group 200 wide and 100 high has k 0.25. The matrix moves the centre
// to the origin, turns, and moves it back.
void GROUP_OBJECT::rotate_object(T_MATRIX *, float angle) {
    float k = (float)get_height() / (float)get_width() / 2;
    T_MATRIX m;
    m.translate(-0.5f, -k);
    m.rotate(angle);
    m.translate(0.5f, k);
    transform_members(&m);
    scale_object();
}

// Erasing must come before the members change, since it has to cover their old places. The matrix
// argument can be null because rotate_object does not use it.
void GROUP_OBJECT::launch_rotate(float degrees) {
    dwin_erase();
    rotate_object(nullptr, degrees);
    dwin_draw();
}

void GROUP_OBJECT::launch_mirror_x() {
    dwin_erase();
    T_MATRIX m;
    // Reflecting turns y into -y, which lies above the group, and adding the height in member
    // units brings it back inside: in a group 200 by 100, 0.1 becomes -0.1 and then 0.4.
    m.reflect_x();
    m.translate(0, (float)get_height() / (float)get_width());
    transform_members(&m);
    scale_object();
    dwin_draw();
}

void GROUP_OBJECT::launch_mirror_y() {
    dwin_erase();
    T_MATRIX m;
    // The width is 1 in member units, so x ends up as 1 - x: a point at 0.2 lands at 0.8.
    m.reflect_y();
    m.translate(1, 0);
    transform_members(&m);
    scale_object();
    dwin_draw();
}

// ---------------------------------------------------------------- drawing
void GROUP_OBJECT::draw_object(int c) {
    check_shape_type(this, GRAPHIC_OBJECT_GROUP);
    set_origin_for_drawing();
    void (GRAPHIC_OBJECT_CORE::*op)() = c == 0 ? &GRAPHIC_OBJECT_CORE::dwin_erase
                                        : (c & 0x8000) ? &GRAPHIC_OBJECT_CORE::dwin_draw_xor
                                                       : &GRAPHIC_OBJECT_CORE::dwin_draw;
    (frame->*op)();
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) (m->*op)();
}

// An exclusive-or drawing is removed by drawing it once more, so a colour with bit 0x8000 repeats
// the draw instead of erasing.
void GROUP_OBJECT::erase_object(int c) {
    check_shape_type(this, GRAPHIC_OBJECT_GROUP);
    set_origin_for_drawing();
    void (GRAPHIC_OBJECT_CORE::*op)() =
        (c & 0x8000) ? &GRAPHIC_OBJECT_CORE::dwin_draw_xor : &GRAPHIC_OBJECT_CORE::dwin_erase;
    (frame->*op)();
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) (m->*op)();
}

void GROUP_OBJECT::draw_dither_object(int c) {
    check_shape_type(this, GRAPHIC_OBJECT_GROUP);
    set_origin_for_drawing();
    void (GRAPHIC_OBJECT_CORE::*op)() = c == 0 ? &GRAPHIC_OBJECT_CORE::dwin_erase_dither
                                        : (c & 0x8000) ? &GRAPHIC_OBJECT_CORE::dwin_draw_dither_xor
                                                       : &GRAPHIC_OBJECT_CORE::dwin_draw_dither;
    (frame->*op)();
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) (m->*op)();
}

void GROUP_OBJECT::erase_dither_object(int c) {
    check_shape_type(this, GRAPHIC_OBJECT_GROUP);
    set_origin_for_drawing();
    void (GRAPHIC_OBJECT_CORE::*op)() =
        (c & 0x8000) ? &GRAPHIC_OBJECT_CORE::dwin_draw_dither_xor : &GRAPHIC_OBJECT_CORE::dwin_erase_dither;
    (frame->*op)();
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) (m->*op)();
}

// ---------------------------------------------------------------- printing
void GROUP_OBJECT::pdraw_prepare_colour_map(PRT_PARAM *p) {
    // The members print in their own colours, so each prepares its map.
    GRAPHIC_OBJECT_CORE::pdraw_prepare_colour_map(p);
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) m->pdraw_prepare_colour_map(p);
}

// Hands the members the group's width and corner in the parent's relative units, from which they
// work out their place on the page. The parent unit is added so that the width includes the far
// edge.
void GROUP_OBJECT::pdraw_object(PRT_PARAM *p) {
    float x = frame->get_sx1(), y = frame->get_sy1();
    float s = frame->get_sx2() - x + parent_unit();
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) m->pdraw_group_relative_object(p, s, x, y);
}

void GROUP_OBJECT::pdraw_group_relative_object(PRT_PARAM *p, float s, float x, float y) {
    float X = frame->get_sx1() * s + x, Y = frame->get_sy1() * s + y;
    float S = (frame->get_sx2() - frame->get_sx1() + parent_unit()) * s;
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) m->pdraw_group_relative_object(p, S, X, Y);
}

// ---------------------------------------------------------------- properties
void GROUP_OBJECT::notify_property_change(PROPERTY *p) {
    // A background property concerns the frame alone and stops there. Other changes go to the
    // members, and so through inner groups, before the group takes them itself.
    if (p && p->get_type() == GROUP_BACKGROUND_PROPERTY_TYPE) {
        frame->notify_property_change(p);
        return;
    }
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) m->notify_property_change(p);
    GRAPHIC_OBJECT_CORE::notify_property_change(p);
}

// The dialog is given the frame's property next to the group's, so both can be edited together. A
// group without a property gets no dialog.
void GROUP_OBJECT::change_properties(int x, int y) {
    PROPERTY *p = get_property();
    if (!p) return;
    CONTROL_FRAME *f = p->invoke_property_dialog(
        x - 8, y - 8, task_func(&GRAPHIC_OBJECT_CORE::notify_property_change_and_refresh), this, frame->get_property());
    if (f && property_dialog_hooks.draw_dialog) property_dialog_hooks.draw_dialog(f);
}

void GROUP_OBJECT::change_catagory_list(int, int) { change_shape_catagory_list(this); }

// Returns a new list that the caller must delete. It joins the categories of the members and of
// their glue points; a member without a property is passed over, glue points included.
CATAGORY_LIST *GROUP_OBJECT::generate_group_catagory_list() {
    CATAGORY_LIST *u = new CATAGORY_LIST();
    for (int i = 0; i < members->get_len(); i++) {
        GRAPHIC_OBJECT_CORE *m = members->get(i);
        if (!m || !m->get_property()) continue;
        u->cat_union(m->get_property()->get_catagory_list());
        m->update_with_glue_point_list(u);
    }
    return u;
}

void GROUP_OBJECT::refresh_catagory_list_of_bounding_rectangle() {
    if (!object_core_services.effective_property) return;
    // The returned property belongs to this method and is deleted below, so the frame is only lent
    // it for the call.
    PROPERTY *e = object_core_services.effective_property(this);
    if (!e) return;
    if (e->get_type() == GROUP_BACKGROUND_PROPERTY_TYPE) frame->notify_property_change(e);
    delete e;
}

// Brings the members into line with the group's category list. The differences between that list
// and the members' union are taken both ways before any member changes, so they all get the same
// adjustment. A member that is itself a group passes the change on through its own refresh.
void GROUP_OBJECT::refresh_catagory_list() {
    refresh_catagory_list_of_bounding_rectangle();
    PROPERTY *own = get_property();
    if (!own) return;
    CATAGORY_LIST *old = own->get_catagory_list();
    CATAGORY_LIST *u = generate_group_catagory_list();
    CATAGORY_LIST *added = old->cat_diff(u);
    CATAGORY_LIST *removed = u->cat_diff(old);
    set_origin_for_drawing();
    for (int i = 0; i < members->get_len(); i++) {
        GRAPHIC_OBJECT_CORE *m = members->get(i);
        if (!m) continue;
        if (PROPERTY *mp = m->get_property()) mp->get_catagory_list()->modify(added, removed, old);
        m->modify_glue_point_list_catagory_list(added, removed, old);
        m->refresh_catagory_list();
    }
    delete added;
    delete removed;
    delete u;
}

void GROUP_OBJECT::send_connect_signal() { shape_send_connect_signal(this); }

// ---------------------------------------------------------------- membership
void GROUP_OBJECT::common_add_to_group(GRAPHIC_OBJECT_CORE *o, int x, int y) {
    GPH_OBJ *g = window_list_of(o);
    if (!g) return;
    if (!shape_hooks.find_bounding_group) {
        note_missing_hook("finding the group under a point");
        return;
    }
    int i = shape_hooks.find_bounding_group(g, x, y, o);
    if (i < 0) return;
    get_group_object(shape_hooks.object_at(g, i))->add_to_group(o);
}

// Moves an object from the window's list into the group and returns 1, or 0 when it cannot. The
// refusals all come before the first change, so a refused object stays in the window as it was.
int GROUP_OBJECT::add_to_group(GRAPHIC_OBJECT_CORE *o) {
    GPH_OBJ *g = window_list_of(o);
    if (!g || !shape_hooks.take_object) return 0;
    int incoming = o->get_type() == GRAPHIC_OBJECT_GROUP ? get_group_object(o)->nesting_depth() : 0;
    if (incoming + 1 > GROUP_NESTING_LIMIT) {
        X_REPORT("groups nest no deeper than %d: nothing added\n", GROUP_NESTING_LIMIT);
        return 0;
    }
    int id = o->get_id();
    // The id has to be the object's actual slot in this list; otherwise take_object would remove
    // some other object.
    if (id < 0 || id >= shape_hooks.object_count(g) || shape_hooks.object_at(g, id) != o) return 0;
    // The window must not keep pointing into an object the group now owns.
    if (shape_hooks.end_window_links) shape_hooks.end_window_links(o);
    o->dwin_erase();
    shape_hooks.take_object(g, id);
    o->reset_id();
    // The conversion origin is needed for the change of coordinates and the drawing origin for the
    // redraw, so the two are set on either side of transform_object.
    set_origin_for_conversion();
    o->transform_object(&member_frame);
    set_origin_for_drawing();
    members->append(o);
    o->dwin_draw();
    // The newcomer may bring categories of its own, so the group's list is rebuilt from all
    // members.
    CATAGORY_LIST *u = generate_group_catagory_list();
    if (PROPERTY *p = get_property()) p->change_catagory_list(u);
    delete u;
    return 1;
}

// Moves the visible objects that share this object's category and touch the group under the point
// into that group. The given object can be among them.
void GROUP_OBJECT::common_gather_to_group(GRAPHIC_OBJECT_CORE *o, int x, int y) {
    const char *c = o->get_cat();
    if (!c) return;
    // The name is copied because the loop calls get_cat on other objects and may move this one
    // into the group, while the comparison needs the same text throughout.
    std::string cat = c;
    GPH_OBJ *g = window_list_of(o);
    if (!g || !shape_hooks.find_bounding_group) return;
    int gi = shape_hooks.find_bounding_group(g, x, y, o);
    if (gi < 0) return;
    // The group is held by pointer because its index can shift as objects before it are taken from
    // the list.
    GROUP_OBJECT *grp = get_group_object(shape_hooks.object_at(g, gi));
    int x1 = grp->get_x1(), y1 = grp->get_y1(), x2 = grp->get_x2(), y2 = grp->get_y2();
    for (int i = 0; i < shape_hooks.object_count(g);) {
        GRAPHIC_OBJECT_CORE *e = shape_hooks.object_at(g, i);
        const char *ec = e ? e->get_cat() : nullptr;
        // add_to_group comes last in the test, as it changes the list. When it refuses, the index
        // steps on, so an object that cannot be added does not hold up the loop.
        if (e && e != grp && e->is_visible() && ec && cat == ec && e->cuts_rectangle(x1, y1, x2, y2) &&
            grp->add_to_group(e))
            continue;  // the next object moved into this slot
        i++;
    }
}

// Picks the member for removal only when the choice is clear. A member must be nearer than 12 to
// count: distances 5, 5 give -1 for the tie, while 5, 5, 3 give the third, since a nearer member
// clears the ties.
int GROUP_OBJECT::get_id_of_closest_object_in_group(int x, int y) {
    // Turns the window position into the group's pixels: with a parent origin of 30 and the frame
    // at 100, window x 75 is member x 5.
    int px = clamp_pixel((int64_t)x + frame_x_origin(get_ddev()) - frame->get_x1());
    int py = clamp_pixel((int64_t)y + frame_y_origin(get_ddev()) - frame->get_y1());
    int limit = 12, candidate = -1, ties = 0;
    set_origin_for_drawing();
    for (int i = 0; i < members->get_len(); i++) {
        GRAPHIC_OBJECT_CORE *m = members->get(i);
        if (!m) continue;
        // One past the limit, so that a member exactly as near shows as a tie.
        int d = m->distance_to_object(px, py, limit + 1);
        if (d < 0) continue;
        if (d < limit) {
            limit = d;
            candidate = i;
            ties = 0;
        } else if (d == limit && candidate >= 0) {
            ties++;
        }
    }
    return candidate >= 0 && ties == 0 ? candidate : -1;
}

void GROUP_OBJECT::remove_from_group(int x, int y) {
    int i = get_id_of_closest_object_in_group(x, y);
    if (i >= 0) remove_from_group_at(i);
}

// Gives one member back to the window's list, which owns it from then on. The group is erased as a
// whole first, while the member is still in it and in its old coordinates.
void GROUP_OBJECT::remove_from_group_at(int i) {
    GPH_OBJ *g = window_list_of(this);
    if (!g || !shape_hooks.append_object || i < 0 || i >= members->get_len()) return;
    dwin_erase();
    // transform_object_back reverses the conversion made when the member was added, so it needs
    // the same kind of origin.
    set_origin_for_conversion();
    GRAPHIC_OBJECT_CORE *m = members->extract(i);
    members->squeeze();
    m->reset_id();
    m->transform_object_back(get_ddev());
    m->dwin_draw();
    shape_hooks.append_object(g, m);
    dwin_draw();
}

// Replaces the group by its members in the window's list. The group is deleted on the way, so
// callers must not use it after this returns.
void GROUP_OBJECT::ungroup_object(int) {
    GPH_OBJ *g = window_list_of(this);
    if (!g || !shape_hooks.insert_object || !shape_hooks.delete_object) return;
    dwin_erase();
    frame->dwin_erase();
    set_origin_for_conversion();
    int at = get_id();
    int n = members->get_len();
    for (int i = 0; i < n; i++) {
        GRAPHIC_OBJECT_CORE *m = members->extract(i);
        if (!m) continue;
        m->reset_id();
        m->transform_object_back(get_ddev());
        // The members go in right behind the group and keep their order: with the group at 4,
        // three members take 5, 6 and 7, then 4, 5 and 6 once the group is gone.
        shape_hooks.insert_object(g, m, at + 1 + i);
    }
    // The window's list owns the members now. Emptying this list keeps the group's destructor,
    // which deletes the list, from finding them there.
    members->reset_len();
    // Read beforehand because the group no longer exists when the window is redrawn.
    DWIN *w = get_ddev() ? get_ddev()->dwin : nullptr;
    shape_hooks.delete_object(g, at);  // deletes this group
    if (w && shape_hooks.draw_all_dwin_objects_safe) shape_hooks.draw_all_dwin_objects_safe(w);
}

namespace {
void ungroup_it(GRAPHIC_OBJECT_CORE *o, void *) { o->ungroup_object(0); }
}  // namespace
void GROUP_OBJECT::launch_ungroup_object() {
    if (object_core_services.with_dwin_clip) object_core_services.with_dwin_clip(this, ungroup_it, nullptr);
    else ungroup_object(0);
}

// ---------------------------------------------------------------- alignment
void GROUP_OBJECT::place_members(float (*nx)(GRAPHIC_OBJECT_CORE *, float), float (*ny)(GRAPHIC_OBJECT_CORE *, float)) {
    dwin_erase();
    float H = height_in_member_units();
    for (int i = 0; i < members->get_len(); i++) {
        GRAPHIC_OBJECT_CORE *m = members->get(i);
        if (!m) continue;
        float x = nx(m, H), y = ny(m, H);
        m->set_group_relative_placement(x, y);
        m->scale_object();
    }
    dwin_draw();
}

namespace {
float keep_x(GRAPHIC_OBJECT_CORE *m, float) { return m->get_group_relative_placement_x(); }
float keep_y(GRAPHIC_OBJECT_CORE *m, float) { return m->get_group_relative_placement_y(); }
float zero(GRAPHIC_OBJECT_CORE *, float) { return 0; }
}  // namespace

void GROUP_OBJECT::launch_align_left() { place_members(zero, keep_y); }
// The right edge is at 1 in member units, so a member 0.3 wide goes to 0.7; centring puts the same
// member at 0.35.
void GROUP_OBJECT::launch_align_right() {
    place_members([](GRAPHIC_OBJECT_CORE *m, float) { return 1 - m->get_group_relative_placement_width(); }, keep_y);
}
void GROUP_OBJECT::launch_align_top() { place_members(keep_x, zero); }
// The bottom edge is at H, not 1, because both axes are measured by the group's width: with H 0.5,
// a member 0.2 high goes to 0.3.
void GROUP_OBJECT::launch_align_bottom() {
    place_members(keep_x, [](GRAPHIC_OBJECT_CORE *m, float H) { return H - m->get_group_relative_placement_height(); });
}
void GROUP_OBJECT::launch_align_centreX() {
    place_members([](GRAPHIC_OBJECT_CORE *m, float) { return (1 - m->get_group_relative_placement_width()) / 2; },
                  keep_y);
}
void GROUP_OBJECT::launch_align_centreY() {
    place_members(keep_x,
                  [](GRAPHIC_OBJECT_CORE *m, float H) { return (H - m->get_group_relative_placement_height()) / 2; });
}
void GROUP_OBJECT::launch_align_distributeX() { distribute(0); }
void GROUP_OBJECT::launch_align_distributeY() { distribute(1); }

// Spaces the members along one axis in the order of their present positions, leaving the other
// coordinate alone. An empty group is left untouched.
void GROUP_OBJECT::distribute(int vertical) {
    int n = members->get_len();
    if (n <= 0) return;
    struct ITEM {
        int index;
        float key;
    };
    ITEM *a = new (std::nothrow) ITEM[n];
    if (!a) X_FATAL("could not allocate %d items for sort array\n", n);
    double sum = 0;
    for (int i = 0; i < n; i++) {
        GRAPHIC_OBJECT_CORE *m = members->get(i);
        // Sorting moves these index and key pairs only, so the member list keeps its order, and
        // with it the order of drawing.
        a[i].index = i;
        a[i].key = vertical ? m->get_group_relative_placement_y() : m->get_group_relative_placement_x();
        sum += vertical ? m->get_group_relative_placement_height() : m->get_group_relative_placement_width();
    }
    // Only a strictly smaller key moves forward: equal keys keep list order.
    for (int pass = n - 1; pass >= 1; pass--)
        for (int j = 0; j < pass; j++)
            if (a[j + 1].key < a[j].key) {
                ITEM t = a[j];
                a[j] = a[j + 1];
                a[j + 1] = t;
            }
    double room = (vertical ? height_in_member_units() : 1.0) - sum;
    // n members have n + 1 gaps, counting the two at the edges. Widths 0.2, 0.2 and 0.3 leave 0.3
    // of room, so the gap is 0.075 and the members start at 0.075, 0.35 and 0.625. Without room to
    // spare the first one starts at 0.
    double gap = room / (n + 1);
    double pos = gap > 0 ? gap : 0;
    double step_extra = gap > 0 ? gap : room / n;
    dwin_erase();
    for (int k = 0; k < n; k++) {
        GRAPHIC_OBJECT_CORE *m = members->get(a[k].index);
        float w = vertical ? m->get_group_relative_placement_height() : m->get_group_relative_placement_width();
        if (vertical) m->set_group_relative_placement(m->get_group_relative_placement_x(), (float)pos);
        else m->set_group_relative_placement((float)pos, m->get_group_relative_placement_y());
        m->scale_object();
        pos += w + step_extra;
    }
    delete[] a;
    dwin_draw();
}

// ---------------------------------------------------------------- hit testing
int GROUP_OBJECT::has_point(int x, int y) { return frame_thickness() > 0 ? frame->has_point(x, y) : 0; }

// Returns the smallest distance among the members and, when the outline is active, the frame.
// Distances are compared as unsigned so that -1, meaning none, becomes the largest value: -1, 7
// and 3 give 3, and if nothing is near the result converts back to -1. A distance of 0 ends the
// search.
int GROUP_OBJECT::distance_to_object(int x, int y, int limit) {
    unsigned best = (unsigned)-1;
    if (is_group_outline_active()) best = (unsigned)frame->distance_to_object(x, y, limit);
    int px = clamp_pixel((int64_t)x - frame->get_x1()), py = clamp_pixel((int64_t)y - frame->get_y1());
    for (int i = 0; i < members->get_len() && best != 0; i++) {
        GRAPHIC_OBJECT_CORE *m = members->get(i);
        if (!m) continue;
        unsigned d = (unsigned)m->distance_to_object(px, py, limit);
        if (d < best) best = d;
    }
    return (int)best;
}

// A group already glued to this point counts as joined as long as the point lies on its frame. One
// that is not glued anywhere is joined by any point on the frame, and one glued to a different
// point is not. A hidden frame cannot be joined.
int GROUP_OBJECT::connected_to_glue_point(GLUE_OBJECT *g) {
    if (frame_thickness() <= 0 || !g) return 0;
    int on_frame = shape_glue.test_rectangle ? shape_glue.test_rectangle(g, frame) : 0;
    GLUE_POINT_ID gid = shape_glue.id ? shape_glue.id(g) : GLUE_POINT_ID();
    if (glued_to.as_int() != 0 && glued_to == gid) {
        if (!on_frame) {
            // A hand-edited document can glue a group to a point off its
            // frame: said, and the point is taken as not joined.
            X_REPORT("problem with glued_to, GLUE_OBJECT = %p, GLUE_POINT_ID = %d\n", (void *)g, gid.as_int());
            return 0;
        }
        return 1;
    }
    return !glued_to.valid() && on_frame ? 1 : 0;
}

// ---------------------------------------------------------------- record
void GROUP_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    w->write_func_start("group");
    w->write(frame->get_sx1());
    w->write(frame->get_sy1());
    w->write(frame->get_sx2());
    w->write(frame->get_sy2());
    if (const PROPERTY *p = read_property()) p->save_record(w);
    else {
        // A missing property is written as a default one, because the loader goes by the number
        // and position of the parameters.
        GROUP_PROPERTY gp;
        gp.save(w);
    }
    if (const PROPERTY *fp = frame->read_property()) {
        GROUP_BACKGROUND_PROPERTY b(const_cast<PROPERTY *>(fp));  // a copy only reads its source
        b.save(w);
    } else {
        GROUP_BACKGROUND_PROPERTY b;
        b.save(w);
    }
    glued_to.save(w);
    glue_save(frame, w);
    for (int i = 0; i < members->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = members->get(i)) m->save_object(w);
    w->write_func_end(0);
}

namespace {
// Reads the three forms of the record. Form 0 has four corners and a group property, form 1 adds
// the background, and form 2 the glued id, which makes 5, 6 or 7 fixed parameters. Returns null on
// an error.
void *load_group(READ_OBJECT_LIST *r, int form) {
    int fixed = form == 0 ? 5 : form == 1 ? 6 : 7;
    int n = r->get_param_cnt();
    if (n < fixed) {
        r->set_param_error("'%s' has %d parameters, at least %d wanted\n", r->record_name(), n, fixed);
        return nullptr;
    }
    // The members start right after the fixed parameters, or one further when an optional glue
    // point list stands between. A 7-parameter form with glue points has its members from index 8.
    int start = fixed;
    if (n > fixed) {
        const char *t = r->get_param_type(fixed);
        if (t && std::strcmp(t, "glue_point_list") == 0) start++;
    }
    OBJECT_LIST *l = r->load_object_list(start);
    if (!l) return nullptr;
    // Parameters come off in the reverse of their written order, so these pops must keep their
    // sequence, down to y2 before x1.
    GLUE_POINT_LIST *glue = glue_optional_param(r, 2);
    GLUE_POINT_ID *gid = nullptr;
    if (form == 2) gid = static_cast<GLUE_POINT_ID *>(r->pop_param("glue_point_id"));
    PROPERTY *bg = nullptr;
    if (form >= 1) bg = static_cast<PROPERTY *>(r->pop_param("group_background_property"));
    PROPERTY *gp = static_cast<PROPERTY *>(r->pop_param("group_property"));
    float y2 = checked_document_value(r, r->pop_param_float());
    float x2 = checked_document_value(r, r->pop_param_float());
    float y1 = checked_document_value(r, r->pop_param_float());
    float x1 = checked_document_value(r, r->pop_param_float());
    GROUP_OBJECT *g = nullptr;
    PROPERTY_HANDOVER group_handover(gp), background_handover(bg);
    // Checked once after all the pops: whatever was read before an error is held in locals and
    // released at the end.
    if (!r->param_error()) {
        if (form == 0)
            g = new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, r->get_ddev(), x1, y1, x2, y2, gp, l, glue);
        else
            g = new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, r->get_ddev(), x1, y1, x2, y2,
                                 static_cast<GROUP_PROPERTY *>(gp), static_cast<GROUP_BACKGROUND_PROPERTY *>(bg), l,
                                 glue);
        if (gid) g->set_glued_to(*gid);
        // The group owns the member list now. Clearing the pointer turns the delete below into a
        // no-op, while after an error it frees the list.
        l = nullptr;
    }
    delete l;
    delete gid;
    // A property is released here only if the group did not take it over, which the handover
    // objects keep track of; otherwise it would be freed while in use.
    if (!background_handover.taken()) PROPERTY::release(bg);
    if (!group_handover.taken()) PROPERTY::release(gp);
    glue_delete_list(glue);
    return g;
}
}  // namespace

void *GROUP_OBJECT::load_object_v2_0(READ_OBJECT_LIST *r) { return load_group(r, 0); }
void *GROUP_OBJECT::load_object_v2_1(READ_OBJECT_LIST *r) { return load_group(r, 1); }
void *GROUP_OBJECT::load_object_v2_3(READ_OBJECT_LIST *r) { return load_group(r, 2); }
// Records up to version 2.0 have no background, and those before 2.3 have no glued id, so the
// tests must run from the oldest form upwards.
void *GROUP_OBJECT::load_object(READ_OBJECT_LIST *r) {
    if (r->check_version(2, 0) <= 0) return load_object_v2_0(r);
    if (r->check_version(2, 3) < 0) return load_object_v2_1(r);
    return load_object_v2_3(r);
}

// ---------------------------------------------------------------- window and files
void GROUP_OBJECT::notify_replace(GRAPHIC_OBJECT_CORE *n) {
    if (!editing_window) return;
    GROUP_OBJECT *g = get_group_object(n);
    g->editing_window = editing_window;
    editing_window = nullptr;
    if (shape_hooks.clear_window_context) shape_hooks.clear_window_context(g->editing_window);
}

// Opens a window for editing the members, or raises the one already open. If the hook returns
// null, editing_window stays empty and the next call tries again.
void GROUP_OBJECT::open_dwin() {
    if (editing_window) {
        if (shape_hooks.raise_window) shape_hooks.raise_window(editing_window);
        return;
    }
    if (!shape_hooks.open_group_window) {
        note_missing_hook("a drawing window on a group's members");
        return;
    }
    set_origin_for_conversion();
    // The window gets a copy, so the group's own members stay unchanged until open_dwin_complete.
    // The copy is deleted on return, so the hook must not hold on to the list itself.
    OBJECT_LIST *copy = new OBJECT_LIST(members);
    member_frame.x_origin = member_frame.y_origin = 0;
    editing_window = shape_hooks.open_group_window(this, copy, get_width(), get_height());
    set_origin_for_drawing();
    delete copy;
}

// Takes ownership of the edited list and drops the old members. The erase must come first, while
// the old members still exist. The list is then bound to member_frame and scaled to the group's
// present size.
void GROUP_OBJECT::open_dwin_complete(OBJECT_LIST *l) {
    dwin_erase();
    delete members;
    members = l;
    members->set_ddev(&member_frame);
    // The editing is over, so a later open_dwin starts a new window and the destructor has none
    // left to detach.
    editing_window = nullptr;
    scale_object();
    dwin_draw();
}

int GROUP_OBJECT::save_to_file(const char *path, int native, char *message, int size) {
    return save_shape_alone(this, path, native, message, size);
}

// Saving and exporting share one file_selector, so while either dialog is open a request for the
// other does nothing.
void GROUP_OBJECT::save_dialog_launch() {
    if (file_selector) return;
    file_selector = new FILE_SELECTOR("file_selector", 50, 50, "save group", "",
                                      task_func(&GROUP_OBJECT::save_dialog_completed),
                                      task_func(&GROUP_OBJECT::save_dialog_aborted), this);
    file_selector->draw();
}
void GROUP_OBJECT::export_dialog_launch() {
    if (file_selector) return;
    file_selector = new FILE_SELECTOR("file_selector", 50, 50, "export group", "",
                                      task_func(&GROUP_OBJECT::export_dialog_completed),
                                      task_func(&GROUP_OBJECT::export_dialog_aborted), this);
    file_selector->draw();
}
// save_to_file returns nonzero on failure and leaves the reason in message. Success closes the
// selector the same way as a cancel does.
void GROUP_OBJECT::file_dialog_completed(FILE_SELECTOR *f, int native) {
    char message[4200];
    if (save_to_file(f->get_filename(), native, message, sizeof message)) {
        // The selector stays open with the reason; the old file is intact.
        if (MESSAGE_FIELD *m = f->get_message_field()) m->set_control_text(message);
        return;
    }
    file_dialog_aborted(f);
}
void GROUP_OBJECT::file_dialog_aborted(FILE_SELECTOR *f) {
    // The pointer is cleared before the delete, so a new dialog can be opened and the destructor
    // does not free the selector a second time.
    if (f == file_selector) file_selector = nullptr;
    delete f;
}
