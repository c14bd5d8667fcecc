// The group's drag states, the choice between them, its menu and the
// rules by which other objects join a group's drag.
#include "shapes/group_edit.h"

#include "objects/glue_edit_object.h"
#include "objects/glue_object.h"
#include "settings/err_log.h"
#include "shapes/line.h"
#include "shapes/shape_common.h"
#include "toolkit/menu.h"

const char GROUP_EDIT_OBJECT_GUARD[] = "Group Edit Object Valiation";

namespace {
// Called from the base-class initialiser of both edit objects, so the guard text is tested before
// the base is built and before the group's member frame and frame are read.
GRAPHIC_OBJECT_CORE *checked(const char *guard, GROUP_OBJECT *g) {
    check_shape_guard(guard, GROUP_EDIT_OBJECT_GUARD, shape_kind(GRAPHIC_OBJECT_GROUP)->edit_message);
    return g;
}
// Leaves a <= b, so 80 and 30 become 30 and 80; equal values stay as they are.
template <class T> void order_pair(T &a, T &b) {
    if (b < a) {
        T t = a;
        a = b;
        b = t;
    }
}
}  // namespace

// Set from command-line flag v: the glue points a group drag takes along
// are reported.
int dump_group_glue_points_flag = 0;

// ---------------------------------------------------------------- corner or move
GROUP_EDIT_OBJECT::GROUP_EDIT_OBJECT(const char *guard, GROUP_OBJECT *g, int x, int y, EDIT_OBJECT *fe,
                                     OBJECT_LIST *members)
    : EDIT_OBJECT(checked(guard, g)), frame_edit(fe), member_frame(*g->get_member_frame()), frame(g->get_frame()) {
    // The copies are built on this drag's member_frame, so the scale and origins that show writes
    // there are what they are scaled and drawn with.
    member_copies = new OBJECT_LIST(&member_frame, members);
    int l, t, r, b;
    band(x, y, &l, &t, &r, &b);
    // Both end pixels count, so a band from 10 to 19 is 10 wide. The subtraction is done in 64
    // bits so that extreme coordinates cannot overflow before they are clamped. This size is the
    // baseline show and fix_object compare against to decide whether the members need scaling
    // again.
    width = clamp_pixel((int64_t)r - l + 1);
    height = clamp_pixel((int64_t)b - t + 1);
    glue_copies = new OBJECT_LIST();
    // Objects glued to members follow the group: a glue object in window
    // pixels stands for each member glue point during the drag.
    for (int i = 0; i < members->get_len(); i++) {
        GRAPHIC_OBJECT_CORE *m = members->get(i);
        if (!m) continue;
        for (int k = 0; k < m->get_glue_point_cnt(); k++) {
            GLUE_OBJECT *gp = m->get_glue_point(k);
            // A nonzero result from the validation means a bad pointer. The edit list is dumped
            // before the fatal report, as the drag cannot go on with a member whose glue points
            // are broken.
            if (!gp || GLUE_OBJECT::validate_glue_pointer(gp)) {
                X_REPORT("graphic object is not glue object\n");
                if (get_parent_edit_object_list()) get_parent_edit_object_list()->dump();
                X_FATAL("graphic object is not glue object\n");
            }
            // A member's glue point is placed relative to the frame's corner: with the frame at x
            // 100 and the glue point at 25, the copy goes to window pixel 125.
            int gx = clamp_pixel((int64_t)frame->get_x1() + gp->get_x1());
            int gy = clamp_pixel((int64_t)frame->get_y1() + gp->get_y1());
            if (dump_group_glue_points_flag) X_REPORT("glue point found at %d,%d\n", gx, gy);
            GLUE_OBJECT *copy = new GLUE_OBJECT(glue_object_guard, get_ddev(), gx, gy, -1, gp->get_property(), 1, 0);
            copy->set_param1(gp->get_sx1());
            copy->set_param2(gp->get_sy1());
            glue_copies->append(copy);
            // The glue edit object is given the same frame edit as the group, so whatever is glued
            // to a member follows the band the frame itself follows.
            get_edit_object_list()->append(new GLUE_EDIT_OBJECT_GRCSR(glue_edit_object_guard, copy, fe, x, y));
        }
    }
}

// The frame edit handed to the constructor belongs to this object. It is taken off its parent list
// before it is deleted, and the two copy lists go with it.
GROUP_EDIT_OBJECT::~GROUP_EDIT_OBJECT() {
    frame_edit->set_parent_edit_object_list(nullptr);
    delete frame_edit;
    delete member_copies;
    delete glue_copies;
}

// Gives the frame's corners at pointer x, y in window pixels, with the drawing origin taken off. A
// corner dragged past the opposite one swaps the edges, so the pairs are ordered afterwards: x1 80
// and x2 30 give l 30 and r 80, and the width worked out from them stays positive.
void GROUP_EDIT_OBJECT::band(int x, int y, int *l, int *t, int *r, int *b) {
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    *l = clamp_pixel((int64_t)frame_edit->get_x1(x, y) - ox);
    *t = clamp_pixel((int64_t)frame_edit->get_y1(x, y) - oy);
    *r = clamp_pixel((int64_t)frame_edit->get_x2(x, y) - ox);
    *b = clamp_pixel((int64_t)frame_edit->get_y2(x, y) - oy);
    order_pair(*l, *r);
    order_pair(*t, *b);
}

// Drawing and erasing share this path because both must work out the same band: an erase at the x,
// y of the last draw finds the members at the same place and size.
void GROUP_EDIT_OBJECT::show(int x, int y, int erase) {
    if (erase) frame_edit->erase_alpha_object(x, y);
    else frame_edit->draw_alpha_object(x, y);
    int l, t, r, b;
    band(x, y, &l, &t, &r, &b);
    int w = clamp_pixel((int64_t)r - l + 1), h = clamp_pixel((int64_t)b - t + 1);
    // The members are scaled again only when the band's size changes.
    if (w != width || h != height) {
        // One scale serves both axes, as members are kept in units of the frame's width. A member
        // half a width from the left edge sits about 100 pixels in at width 200 and about 150 at
        // width 300. The scale must be set before the loop, since scale_object works from it.
        member_frame.scale = w;
        for (int i = 0; i < member_copies->get_len(); i++)
            if (GRAPHIC_OBJECT_CORE *m = member_copies->get(i)) m->scale_object();
        width = w;
        height = h;
    }
    // The origins are set on every call, because a plain move shifts the band without changing its
    // size. They hold the negated corner: an origin is subtracted when drawing, so l 40 gives -40
    // and a member 25 pixels into the frame appears at 65.
    member_frame.x_origin = -l;
    member_frame.y_origin = -t;
    for (int i = 0; i < member_copies->get_len(); i++) {
        GRAPHIC_OBJECT_CORE *m = member_copies->get(i);
        if (!m) continue;
        if (erase) m->erase_dither_object(m->get_colour() | 0x8000);
        else m->draw_dither_object(m->get_colour() | 0x8000);
    }
}

void GROUP_EDIT_OBJECT::draw_alpha_object(int x, int y) { show(x, y, 0); }
void GROUP_EDIT_OBJECT::erase_alpha_object(int x, int y) { show(x, y, 1); }

// Clearing fixed lets the next fix_object build a group again.
void GROUP_EDIT_OBJECT::reset_object(int x, int y) {
    fixed = 0;
    frame_edit->reset_object(x, y);
}

// The first call builds the new group. Until reset_object is called, later calls return only the
// fixed frame, so one drag does not produce a second group.
GRAPHIC_OBJECT_CORE *GROUP_EDIT_OBJECT::fix_object(int x, int y, DDEV *d) {
    if (fixed) return frame_edit->fix_object(x, y, d);
    // The new group takes over a list of its own; member_copies stays with this object and is
    // deleted by the destructor.
    OBJECT_LIST *clones = new OBJECT_LIST(member_copies);
    RECTANGLE_OBJECT *nf = get_rectangle_object(frame_edit->fix_object(x, y, d));
    int w = nf->get_width(), h = nf->get_height();
    // width and height are those show last used, so the clones are scaled here only if the drag is
    // fixed at a size other than the one last drawn.
    if (w != width || h != height) {
        member_frame.scale = w;
        for (int i = 0; i < clones->get_len(); i++)
            if (GRAPHIC_OBJECT_CORE *m = clones->get(i)) m->scale_object();
    }
    // A drag without a property of its own falls back on the group kind's property, so the
    // constructor is not left with a null one from here.
    PROPERTY *p = get_property() ? get_property() : GROUP_OBJECT::use_own_group_property();
    GROUP_OBJECT *g = new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, d, nf, p, clones, get_id());
    // The constructor takes the old id but no glue point, so the link to the parent's glue point
    // is set separately.
    g->set_glued_to(get_parent_glue_point_id());
    fixed++;
    return g;
}

// ---------------------------------------------------------------- one edge
GROUP_EDIT_OBJECT_SC::GROUP_EDIT_OBJECT_SC(const char *guard, GROUP_OBJECT *g, int, int, EDIT_OBJECT *fe,
                                           OBJECT_LIST *members)
    : EDIT_OBJECT(checked(guard, g)), frame_edit(fe), member_frame(*g->get_member_frame()), frame(g->get_frame()) {
    // No glue copies are made here, unlike in the corner or move drag: the members stay where they
    // are while one edge moves, so what is glued to them need not follow.
    member_copies = new OBJECT_LIST(&member_frame, members);
    width = g->get_width();
    height = g->get_height();
    // Set once, because the members do not move during this drag. The value is the one show would
    // reach for an unmoved frame: with a window origin of 0 and the frame at x 100, it is -100.
    member_frame.x_origin = clamp_pixel((int64_t)frame_x_origin(get_ddev()) - frame->get_x1());
    member_frame.y_origin = clamp_pixel((int64_t)frame_y_origin(get_ddev()) - frame->get_y1());
}

GROUP_EDIT_OBJECT_SC::~GROUP_EDIT_OBJECT_SC() {
    frame_edit->set_parent_edit_object_list(nullptr);
    delete frame_edit;
    delete member_copies;
}

// The pointer position reaches only the frame edit; the members are redrawn at the same place and
// size whatever x and y are.
void GROUP_EDIT_OBJECT_SC::draw_alpha_object(int x, int y) {
    frame_edit->draw_alpha_object(x, y);
    for (int i = 0; i < member_copies->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = member_copies->get(i)) m->draw_dither_object(m->get_colour() | 0x8000);
}
void GROUP_EDIT_OBJECT_SC::erase_alpha_object(int x, int y) {
    frame_edit->erase_alpha_object(x, y);
    for (int i = 0; i < member_copies->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *m = member_copies->get(i)) m->erase_dither_object(m->get_colour() | 0x8000);
}
void GROUP_EDIT_OBJECT_SC::reset_object(int x, int y) {
    fixed = 0;
    frame_edit->reset_object(x, y);
}

// As in the corner or move drag, the first call builds the group and later ones return only the
// fixed frame until reset_object.
GRAPHIC_OBJECT_CORE *GROUP_EDIT_OBJECT_SC::fix_object(int x, int y, DDEV *d) {
    if (fixed) return frame_edit->fix_object(x, y, d);
    OBJECT_LIST *clones = new OBJECT_LIST(member_copies);
    // The old corner is read before the frame edit is fixed, so the conversion below starts from
    // where the members stood.
    int ox1 = frame->get_x1(), oy1 = frame->get_y1();
    RECTANGLE_OBJECT *nf = get_rectangle_object(frame_edit->fix_object(x, y, d));
    int w = nf->get_width(), h = nf->get_height();
    // Height is tested as well as width: dragging the top edge leaves the width alone but moves
    // the corner, and the members must then be converted too.
    if (w != width || h != height) {
        // Each member keeps its place on the window: re-expressed from the
        // old frame's corner and width to the new one's.
        DDEV a, b;
        // For conversion the origins hold the plain corner, not the negated one used for drawing.
        // With the old frame at x 100 and 200 wide, a member at 0.25 stands on pixel 150; if the
        // left edge moves to 50 the width becomes 250 and the member must be stored as 0.4 to stay
        // there.
        a.scale = width;
        a.x_origin = ox1;
        a.y_origin = oy1;
        b.scale = w;
        b.x_origin = nf->get_x1();
        b.y_origin = nf->get_y1();
        for (int i = 0; i < clones->get_len(); i++)
            if (GRAPHIC_OBJECT_CORE *m = clones->get(i)) m->transform_object_between_groups(&a, &b);
    }
    PROPERTY *p = get_property() ? get_property() : GROUP_OBJECT::use_own_group_property();
    GROUP_OBJECT *g = new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, d, nf, p, clones, get_id());
    fixed++;
    return g;
}

// ---------------------------------------------------------------- choice of drag
EDIT_OBJECT *GROUP_OBJECT::build_edit_object(EDIT_OBJECT_CONTEXT *c, int x, int y) {
    // A group joins a drag at most once while used is set; a caller gets null for a group already
    // taken.
    if (used) return nullptr;
    // Marked before any connection is made, because a connected object can lead back to this group
    // through connect_from, and the flag is what ends that loop.
    used = 1;
    // With an active outline the frame chooses the kind of drag from the pointer position;
    // otherwise the group can only be moved.
    EDIT_OBJECT *fe = is_group_outline_active() ? get_frame()->build_edit_object(x, y)
                                                : get_frame()->build_move_edit_object(x, y);
    int type = fe->get_edit_object_type();
    EDIT_OBJECT *e;
    // For these two types only the edge moves and the members hold their place on the window; for
    // the others they move and stretch with the band.
    if (type == rectangle_edit_object_maxsb_edit_object_type || type == rectangle_edit_object_maysb_edit_object_type)
        e = new GROUP_EDIT_OBJECT_SC(GROUP_EDIT_OBJECT_GUARD, this, x, y, fe, get_members());
    else
        e = new GROUP_EDIT_OBJECT(GROUP_EDIT_OBJECT_GUARD, this, x, y, fe, get_members());
    c->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this, e->get_edit_object_list());
    e->connect_all_group_glue_points();
    // Only this type of frame drag goes on to ask the neighbours whether they join in.
    if (type == rectangle_edit_object_mamb_edit_object_type) build_group_edge_list(this, c, x, y);
    return e;
}

// A frame without thickness has no outline for others to touch, so nobody is asked; the line,
// curve and arc forms of connect_from apply the same rule from the other side.
void GROUP_OBJECT::build_group_edge_list(GRAPHIC_OBJECT_CORE *me, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (frame_thickness() <= 0) return;
    ask_neighbours(this, me, c, x, y);
}

// Builds the corner or move form whatever type the frame returns, and does not itself set used or
// connect neighbours as build_edit_object does.
EDIT_OBJECT *GROUP_OBJECT::make_edit_obj(int x, int y) {
    return new GROUP_EDIT_OBJECT(GROUP_EDIT_OBJECT_GUARD, this, x, y, get_frame()->make_edit_obj(x, y), get_members());
}

// ---------------------------------------------------------------- connections
namespace {
// Curves and arcs are tested through a hook, whereas lines are asked directly. With no hook
// installed the lack is noted and the answer is no contact, so the group stays out of the drag.
int later_kind_test(GRAPHIC_OBJECT_CORE *dragged, RECTANGLE_OBJECT *r) {
    if (!shape_hooks.test_rectangle) {
        note_missing_hook("the contact test of this kind");
        return 0;
    }
    return shape_hooks.test_rectangle(dragged, r);
}
int later_touch(GRAPHIC_OBJECT_CORE *dragged, GRAPHIC_OBJECT_CORE *r) {
    if (!shape_hooks.ends_touch) {
        note_missing_hook("the end test of this kind");
        return 0;
    }
    return shape_hooks.ends_touch(dragged, r);
}
}  // namespace

// The cheap tests come first, so the contact test is skipped for a group without an outline or one
// already in the drag.
void GROUP_OBJECT::connect_from(LINE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (frame_thickness() > 0 && !used && e->test_rectangle(get_frame())) build_edit_object(c, x, y);
}
void GROUP_OBJECT::connect_from(CURVE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (frame_thickness() > 0 && !used && later_kind_test(as_core(e), get_frame())) build_edit_object(c, x, y);
}
void GROUP_OBJECT::connect_from(ARC_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (frame_thickness() > 0 && !used && later_kind_test(as_core(e), get_frame())) build_edit_object(c, x, y);
}
// Frame thickness plays no part here: a glue connection holds even when the group has no visible
// outline.
void GROUP_OBJECT::connect_from(GLUE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used && connected_to_glue_point(e)) build_edit_object(c, x, y);
}
void GROUP_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
// Dragging an object of one of these kinds does not bring the group along.
void GROUP_OBJECT::connect_from(CIRCLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void GROUP_OBJECT::connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void GROUP_OBJECT::connect_from(RECTANGLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void GROUP_OBJECT::connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void GROUP_OBJECT::connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void GROUP_OBJECT::connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void GROUP_OBJECT::connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void GROUP_OBJECT::connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}

// Calls back with the group's own type known, so that the overload for a group in the other
// object's class answers. When both are groups, the answer is 0.
int GROUP_OBJECT::is_touched_by(GRAPHIC_OBJECT_CORE *o) { return o->is_touched_by(this); }
// Contact is judged against the frame, not the members, and unlike connect_from it does not depend
// on the frame's thickness.
int GROUP_OBJECT::is_touched_by(LINE_OBJECT *a) { return a->xis_touched_by(get_frame()); }
int GROUP_OBJECT::is_touched_by(CURVE_OBJECT *a) { return later_touch(as_core(a), get_frame()); }
int GROUP_OBJECT::is_touched_by(ARC_OBJECT *a) { return later_touch(as_core(a), get_frame()); }
int GROUP_OBJECT::is_touched_by(GLUE_OBJECT *g) { return connected_to_glue_point(g); }
int GROUP_OBJECT::is_touched_by(CIRCLE_OBJECT *) { return 0; }
int GROUP_OBJECT::is_touched_by(ELIPSE_OBJECT *) { return 0; }
int GROUP_OBJECT::is_touched_by(RECTANGLE_OBJECT *) { return 0; }
int GROUP_OBJECT::is_touched_by(GROUP_OBJECT *) { return 0; }
int GROUP_OBJECT::is_touched_by(TEXTBOX_OBJECT *) { return 0; }
int GROUP_OBJECT::is_touched_by(POLYGON_OBJECT *) { return 0; }
int GROUP_OBJECT::is_touched_by(IMAGE_OBJECT *) { return 0; }
int GROUP_OBJECT::is_touched_by(GLUEPOINT_OBJECT *) { return 0; }
int GROUP_OBJECT::is_touched_by(CODE_OBJECT *) { return 0; }

// ---------------------------------------------------------------- menu
namespace {
// Menu callbacks receive the object as a bare pointer; it is turned back into a group here before
// any group method is called.
GROUP_OBJECT *group_of(void *o) { return get_group_object(as_core(o)); }
MENU_OPT *exec(const char *label, void (*fn)(void *), GROUP_OBJECT *g) { return new EXEC_FUNC(label, fn, g); }
MENU_OPT *positional(const char *label, void (*fn)(int, int, void *), GROUP_OBJECT *g) {
    return new EXEC_POSITIONAL_FUNC(label, fn, g);
}
// The drawing window's edit mode is reached through a hook; if none is installed, choosing the
// entry only leaves a note.
void edit_it(void *o) {
    if (shape_hooks.install_dwin_edit_obj) shape_hooks.install_dwin_edit_obj(as_core(o));
    else note_missing_hook("the drawing window's edit mode");
}
}  // namespace

MENU_OPT *GROUP_OBJECT::get_object_menu() {
    // The lambdas capture nothing, so they convert to the plain function pointers the menu classes
    // take; the group reaches them only through the pointer given as the last argument.
    MENU_OPT *transform[] = {
        exec("mirror x", [](void *o) { group_of(o)->launch_mirror_x(); }, this),
        exec("mirror y", [](void *o) { group_of(o)->launch_mirror_y(); }, this),
        exec("rotate  90 Deg", [](void *o) { group_of(o)->launch_rotate_90(); }, this),
        exec("rotate 180 Deg", [](void *o) { group_of(o)->launch_rotate_180(); }, this),
        exec("rotate 270 Deg", [](void *o) { group_of(o)->launch_rotate_270(); }, this),
    };
    MENU_OPT *align[] = {
        exec("left", [](void *o) { group_of(o)->launch_align_left(); }, this),
        exec("right", [](void *o) { group_of(o)->launch_align_right(); }, this),
        exec("top", [](void *o) { group_of(o)->launch_align_top(); }, this),
        exec("bottom", [](void *o) { group_of(o)->launch_align_bottom(); }, this),
        exec("centre X", [](void *o) { group_of(o)->launch_align_centreX(); }, this),
        exec("centre Y", [](void *o) { group_of(o)->launch_align_centreY(); }, this),
        exec("distribute X", [](void *o) { group_of(o)->launch_align_distributeX(); }, this),
        exec("distribute Y", [](void *o) { group_of(o)->launch_align_distributeY(); }, this),
    };
    MENU_OPT *const *tl = transform;
    MENU_OPT *const *al = align;
    // Entries that need a pointer position, such as those that look for a group to join or a
    // category to place, use the forms whose callback takes x and y. Actions common to all objects
    // go through as_core, the group's own through group_of.
    MENU_OPT *opts[] = {
        exec("edit object", edit_it, this),
        exec("select object", [](void *o) { as_core(o)->select_object(); }, this),
        new EXEC_FLOAT_FUNC("change colour", [](int x, int y, void *o) { as_core(o)->change_object_colour(x, y); }, this),
        new EXEC_FLOAT_FUNC("properties", [](int x, int y, void *o) { group_of(o)->change_properties(x, y); }, this),
        new EXEC_FLOAT_FUNC("level", [](int x, int y, void *o) { as_core(o)->change_level(x, y); }, this),
        positional("category", [](int x, int y, void *o) { group_of(o)->change_catagory_list(x, y); }, this),
        positional("add to group", [](int x, int y, void *o) { group_of(o)->ind_add_to_group(x, y); }, this),
        positional("gather", [](int x, int y, void *o) { group_of(o)->gather_to_group(x, y); }, this),
        positional("remove from group", [](int x, int y, void *o) { group_of(o)->ind_remove_from_group(x, y); }, this),
        exec("delete object", [](void *o) { as_core(o)->delete_object(); }, this),
        exec("ungroup object", [](void *o) { group_of(o)->launch_ungroup_object(); }, this),
        new FAST_NEXT_MENU("transform", tl, 5),
        new FAST_NEXT_MENU("align", al, 8),
        exec("open window", [](void *o) { group_of(o)->open_dwin(); }, this),
        exec("save", [](void *o) { group_of(o)->save_dialog_launch(); }, this),
        exec("export", [](void *o) { group_of(o)->export_dialog_launch(); }, this),
    };
    MENU_OPT *const *list = opts;
    // The count is written by hand, like the 5 and 8 of the submenus, and must change with the
    // array: too large a number would read past its end, too small a one would not cover the last
    // entries.
    return new FAST_NEXT_MENU(shape_kind(GRAPHIC_OBJECT_GROUP)->menu_title, list, 16);
}
