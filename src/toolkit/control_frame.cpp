// CONTROL_FRAME: children, zones, drawing and erasing.
#include "toolkit/control_frame.h"

#include <cstdlib>
#include <cstring>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "settings/err_log.h"

// Holds a tree of controls, takes ownership of them and passes drawing, erasing and focus changes
// down to them. Completing a frame creates its zone layer first, then completes the children,
// whose zones go into that layer; only a frame that is not nested also gets a focus layer and a
// place on the frame stack. Drawing such a frame saves the screen beneath it before painting, and
// erasing puts that image back and hands the focus to the frame now on top. Both steps need the
// frame to have the focus. The children given here end at the first null.
CONTROL_FRAME::CONTROL_FRAME(const char *nm, CONTROL_TYPE type, CONTROL *c1, CONTROL *c2, CONTROL *c3, CONTROL *c4,
                             CONTROL *c5, CONTROL *c6, CONTROL *c7, CONTROL *c8, CONTROL *c9, CONTROL *c10,
                             CONTROL *c11, CONTROL *c12, CONTROL *c13, CONTROL *c14, CONTROL *c15, CONTROL *c16,
                             CONTROL *c17, CONTROL *c18, CONTROL *c19, CONTROL *c20)
    : CONTROL(nm, CT_CONTROL_FRAME), frame_type(type), saved_image(nullptr), child_cnt(0), children{}, vis_xlen(0),
      vis_ylen(0), vis_xoff(0), vis_yoff(0), moving_image(nullptr), frame_init_complete(0), zone_arr(nullptr),
      drag_zone_arr(nullptr), border_zone{}, focus_zone_arr(nullptr), focus_zone(nullptr), resize_corner(nullptr),
      min_width(0), min_height(0), max_width(0x7ffffff), max_height(0x7ffffff), frame_valid_word(FRAME_VALID_WORD),
      children_drawn(0), erased(0) {
    CONTROL *given[MAX_INITIAL_CHILDREN] = {c1, c2, c3, c4, c5, c6, c7, c8, c9, c10,
                                            c11, c12, c13, c14, c15, c16, c17, c18, c19, c20};
    for (CONTROL *c : given) {
        if (!c)
            break;
        c->make_nested(1);
        c->set_parent_control(this);
        children[child_cnt++] = c;
    }
    // Every edge follows the same edge of the parent.
    for (int e = 0; e < 4; e++)
        resize_attr[e] = e;
}

// Children are detached before deletion: with no parent they do not call remove_control on the
// array being walked, and with no zone or visible flag they neither destroy a zone held by the
// frame's layer nor paint. The frame's own erase then finds no children.
CONTROL_FRAME::~CONTROL_FRAME() {
    // Marking it nested makes the erase below skip the saved image, the focus and the frame stack.
    if (!frame_init_complete)
        nested = 1;  // never reached the frame stack
    for (int i = 0; i < child_cnt; i++) {
        CONTROL *c = children[i];
        children[i] = nullptr;
        if (!c)
            continue;
        c->zone = nullptr;
        c->parent = nullptr;
        c->visible = 0;
        delete c;
    }
    child_cnt = 0;
    CONTROL_FRAME::erase();
    frame_valid_word = FRAME_VALID_WORD + 1;
}

// ---------------------------------------------------------------------------
// Children

void CONTROL_FRAME::check_new_child(CONTROL *c, const char *verb) {
    if (!c)
        X_FATAL("invalid CONTROL\n");
    if (c == this)
        X_FATAL("CONTROL_FRAME cannot hold itself\n");
    if (child_cnt >= MAX_CHILDREN)
        X_FATAL("too many controls in CONTROL_FRAME\n");
    if (find_control(c->get_name())) {
        if (strcmp(verb, "insert") == 0)
            X_FATAL("cannot insert control '%s', name is not unique", c->get_name());
        X_FATAL("cannot append control '%s', name is not unique", c->get_name());
    }
}

void CONTROL_FRAME::append_control(CONTROL *c) {
    check_new_child(c, "append");
    c->make_nested(1);
    c->set_parent_control(this);
    children[child_cnt++] = c;
    c->set_parent_relative_coord();
}

// For a child whose co-ordinates were laid out for the rectangle lx1..ly2 rather than for the
// frame's real position. The fractions are taken from that rectangle, then the child is moved by
// the difference: with lx1 = 0, a frame at x1 = 50 and the default attributes, a child at 10 goes
// to 60.
void CONTROL_FRAME::append_control(CONTROL *c, int lx1, int ly1, int lx2, int ly2) {
    check_new_child(c, "append");
    c->make_nested(1);
    c->set_parent_control(this);
    children[child_cnt++] = c;
    // Keeps any placement made during this move from replacing the fractions just taken from the
    // layout rectangle.
    place_control_level++;
    c->set_frame_relative_coord(lx1, ly1, lx2, ly2);
    if (coord_valid && coord2_valid)
        c->resize_control_parent_relative(x1 - lx1, y1 - ly1, x2 - lx2, y2 - ly2);
    place_control_level--;
}

// Puts the child first, so it is drawn before the others and found first. The capacity check
// guarantees the free slot that the shift needs.
void CONTROL_FRAME::insert_control(CONTROL *c) {
    check_new_child(c, "insert");
    c->make_nested(1);
    c->set_parent_control(this);
    memmove(children + 1, children, sizeof(CONTROL *) * (size_t)child_cnt);
    children[0] = c;
    child_cnt++;
    c->set_parent_relative_coord();
}

// Only detaches: the control is not deleted, and the caller owns it from here on. A control that
// is not a direct child is fatal.
void CONTROL_FRAME::remove_control(CONTROL *c) {
    int i = 0;
    while (i < child_cnt && children[i] != c)
        i++;
    if (i >= child_cnt)
        X_FATAL("could not find specified control\n");
    memmove(children + i, children + i + 1, sizeof(CONTROL *) * (size_t)(child_cnt - i - 1));
    children[--child_cnt] = nullptr;
    c->parent = nullptr;
    // The zone leaves the array before it is destroyed, so the layer never holds a dead zone.
    if (zone_arr && c->zone) {
        int j = zone_arr->find_zone(c->zone);
        if (j >= 0)
            zone_arr->remove_zone(j);
        c->zone->destroy_zone();
        c->zone = nullptr;
    }
}

void CONTROL_FRAME::remove_control(const char *nm) {
    CONTROL *c = find_control(nm);
    if (!c)
        X_FATAL("cannot remove control, control '%s' not found in frame '%s'", nm ? nm : "", name);
    remove_control(c);
}

// Looks at direct children only and returns null for a null or unknown name; get_control is the
// variant that treats this as fatal.
CONTROL *CONTROL_FRAME::find_control(const char *nm) {
    if (!nm)
        return nullptr;
    for (int i = 0; i < child_cnt; i++)
        if (children[i] && strcmp(children[i]->get_name(), nm) == 0)
            return children[i];
    return nullptr;
}

CONTROL *CONTROL_FRAME::get_control(const char *nm) {
    CONTROL *c = find_control(nm);
    if (!c)
        X_FATAL("could not find control '%s' in frame '%s'\n", nm ? nm : "", name);
    return c;
}

// All direct children are tried before any nested frame, so a near match wins over a deeper one.
// Controls that are not containers end the descent through the base version, which returns null.
CONTROL *CONTROL_FRAME::xlocate_control(const char *nm) {
    if (CONTROL *c = find_control(nm))
        return c;
    for (int i = 0; i < child_cnt; i++)
        if (CONTROL *c = children[i]->xlocate_control(nm))
            return c;
    return nullptr;
}

// Starts at the top of the tree, so a control can find one in a neighbouring frame. The name of
// the top frame itself is not compared.
CONTROL *CONTROL_FRAME::locate_control(const char *nm) {
    CONTROL_FRAME *top = get_ultimate_parent_control();
    return (top ? top : this)->xlocate_control(nm);
}

// ---------------------------------------------------------------------------
// Zones

void CONTROL_FRAME::append_zone(ZONE *z) {
    if (!zone_arr)
        X_FATAL("zone_arr == NULL\n");
    zone_arr->push(z);
}

void CONTROL_FRAME::insert_zone(int pos, ZONE *z) {
    if (!zone_arr)
        X_FATAL("zone_arr == NULL\n");
    zone_arr->insert(pos, z);
}

void CONTROL_FRAME::remove_zone(ZONE *z) {
    if (!zone_arr)
        X_FATAL("zone_arr == NULL\n");
    zone_arr->remove_zone(z);
}

// Unlike remove_zone, this accepts a missing array, a null zone or an unknown zone, because a
// child may be erased when its zone is not listed.
void CONTROL_FRAME::remove_child_zone(ZONE *z) {
    if (!zone_arr || !z)
        return;
    int j = zone_arr->find_zone(z);
    if (j >= 0)
        zone_arr->remove_zone(j);
}

// During initialisation the child already holds z when it calls, so the search stops at that child
// and z goes to index 0. Children A, B and C completed in turn therefore end up in the order C, B,
// A.
void CONTROL_FRAME::append_control_zone(ZONE *z) {
    if (!zone_arr)
        X_FATAL("zone_arr == NULL\n");
    // In front of the zone of the last child that has one, so that a later
    // child's zone is hit first.
    for (int i = child_cnt - 1; i >= 0; i--) {
        ZONE *cz = children[i] ? children[i]->zone : nullptr;
        if (!cz)
            continue;
        int pos = cz != z ? zone_arr->find_zone(cz) : -1;
        if (pos >= 0) {
            zone_arr->insert(pos, z);
            return;
        }
        break;
    }
    zone_arr->insert(0, z);
}

bool CONTROL_FRAME::is_zone_of_child(ZONE *z) const {
    for (int i = 0; i < child_cnt; i++)
        if (children[i] && children[i]->zone == z)
            return true;
    return false;
}

// Gathers bottom to top: own zones, drag zones, the layers of nested frames, then the focus layer.
// The count n is shared through the recursion, and layers beyond max are left out.
void CONTROL_FRAME::collect_layers(ZONE_ARR **out, int &n, int max) {
    if (zone_arr && n < max)
        out[n++] = zone_arr;
    if (drag_zone_arr && n < max)
        out[n++] = drag_zone_arr;
    for (int i = 0; i < child_cnt; i++)
        if (children[i] && children[i]->get_control_type() == CT_CONTROL_FRAME)
            static_cast<CONTROL_FRAME *>(children[i])->collect_layers(out, n, max);
    if (focus_zone_arr && n < max)
        out[n++] = focus_zone_arr;
}

void CONTROL_FRAME::move_zone_arr_to_top() {
    if (!zone_arr)
        X_FATAL("zone_arr == NULL\n");
    const int kMax = 4096;
    ZONE_ARR **layers = new ZONE_ARR *[kMax];
    int n = 0;
    collect_layers(layers, n, kMax);
    // Each layer is taken out and pushed again in the gathered order, so their order among
    // themselves is kept and the focus layer ends up last.
    for (int i = 0; i < n; i++) {
        int pos = ZONE_ARR::find_zone_layer(layers[i]);
        if (pos >= 0)
            ZONE_ARR::remove_zone_layer(pos);
        ZONE_ARR::push_zone_layer(layers[i]);
    }
    delete[] layers;
}

// Moves the zones that belong to no child. Those of children are skipped because
// reposition_control moves them with their control, and they would otherwise shift twice.
void CONTROL_FRAME::reposition_orphan_zones(int dx1, int dy1, int dx2, int dy2) {
    if (!zone_arr)
        return;
    for (int i = 0; i < zone_arr->get_cnt(); i++) {
        ZONE *z = zone_arr->get(i);
        if (!z || is_zone_of_child(z))
            continue;
        z->x1 += dx1;
        z->y1 += dy1;
        z->x2 += dx2;
        z->y2 += dy2;
    }
}

// ---------------------------------------------------------------------------
// Initialisation

void CONTROL_FRAME::init_control() { X_REPORT("should never get here\n"); }

int CONTROL_FRAME::is_nested() { return nested; }
void CONTROL_FRAME::make_nested(int n) { nested = n; }

DWIN *CONTROL_FRAME::get_dwin() { X_FATAL("invalid call, object a DWIN\n"); }

// Both flags are set first, so a repeated call returns at once.
void CONTROL_FRAME::complete_control_init() {
    if (frame_init_complete)
        return;
    frame_init_complete = 1;
    init_complete = 1;
    erased = 0;

    // The array must exist before the children are completed, since append_control_zone is fatal
    // without it. Pushing it first also puts the layers of nested frames after it.
    zone_arr = new ZONE_ARR();
    ZONE_ARR::push_zone_layer(zone_arr);
    for (int i = 0; i < child_cnt; i++)
        children[i]->complete_control_init();
    init_control_frame();
    // A nested frame stops here: focus and stacking are handled by its top frame.
    if (is_nested())
        return;

    focus_zone = new ZONE();
    // A placeholder region; the zone is created here but given no real area yet.
    focus_zone->set_region(-1, -1, -1, -1);
    focus_zone->set_context(static_cast<TASK *>(this));
    focus_zone->set_obj_left_button_pressed(task_func(&CONTROL_FRAME::mouse_give_focus_to_frame));
    focus_zone_arr = new ZONE_ARR();
    focus_zone_arr->push(focus_zone);
    ZONE_ARR::push_zone_layer(focus_zone_arr);

    if ((int)border_style & 0x60)
        build_active_border_zones();

    push_on_frame_stack();
}

// ---------------------------------------------------------------------------
// Drawing

void CONTROL_FRAME::check_corners(const char *) {
    if (!coord_valid || !coord2_valid)
        X_FATAL("co-ordinates not valid\n");
}

// Fills the background. If the parent has the same face, its own fill already covers this frame.
// Children with a different face are passed to isect, and only the segments left in r are painted;
// children with the same face rely on this fill.
void CONTROL_FRAME::pre_pre_draw() {
    int face = colours[COLOUR_PROPERTIES::FACE];
    if (parent && (*parent->get_colour_properties())[COLOUR_PROPERTIES::FACE] == face)
        return;
    JSECT_RECT r(x1, y1, x2, y2);
    for (int i = 0; i < child_cnt; i++) {
        CONTROL *c = children[i];
        if (!c || !c->get_coord_valid() || !c->get_coord2_valid())
            continue;
        if ((*c->get_colour_properties())[COLOUR_PROPERTIES::FACE] != face)
            r.isect(c->x1, c->y1, c->x2, c->y2);
    }
    for (int i = 0; i < r.get_cnt(); i++) {
        RECT s = r.get_seg(i);
        draw_solid_box(s.x1, s.y1, s.x2, s.y2, face);
    }
}

void CONTROL_FRAME::draw_border_colours(bool focus) {
    if (!get_border_type())
        return;
    const COLOUR_PROPERTIES &c = colours;
    if (focus)
        draw_3d_border(x1, y1, x2, y2, border_style, border_width, c[COLOUR_PROPERTIES::FOCUS_TR],
                       c[COLOUR_PROPERTIES::FOCUS_BL], c[COLOUR_PROPERTIES::FOCUS_FACE]);
    else
        draw_3d_border(x1, y1, x2, y2, border_style, border_width, c[COLOUR_PROPERTIES::BORDER_TR],
                       c[COLOUR_PROPERTIES::BORDER_BL], c[COLOUR_PROPERTIES::FACE]);
}

// Order matters: completing the frame puts it on the stack, which the focus test needs, and the
// screen must be saved before the first paint.
void CONTROL_FRAME::pre_draw() {
    if (!frame_init_complete)
        complete_control_init();
    // The image is taken once and kept until erase, so a redraw does not save the frame's own
    // picture as its background.
    if (!is_nested() && !saved_image) {
        check_corners("pre_draw");
        // With another frame on top, the saved block could contain parts of that frame.
        if (!has_frame_focus())
            X_FATAL("pre_draw cannot cope with non-base CONTROL_FRAME in this context\n");
        saved_image = get_block_regardless(x1, y1, x2, y2);
    }
    pre_pre_draw();
    if (border_style)
        draw_border_colours(!is_nested() && has_frame_focus());
    // The children are drawn here, before the frame's own drawing.
    for (int i = 0; i < child_cnt; i++)
        children[i]->draw();
    children_drawn = 1;
}

// Within draw, pre_draw has already drawn the children, and the flag keeps them from being drawn
// twice. Called alone, with the flag clear, it draws them itself.
void CONTROL_FRAME::draw_control() {
    if (children_drawn) {
        children_drawn = 0;
        return;
    }
    for (int i = 0; i < child_cnt; i++)
        children[i]->draw();
}

// Draws the look only: nothing is initialised, no screen image is saved, and the border has its
// plain colours even if the frame has the focus.
void CONTROL_FRAME::draw_control_prototype() {
    pre_pre_draw();
    if (border_style)
        draw_border_colours(false);
    for (int i = 0; i < child_cnt; i++)
        children[i]->draw_control_prototype();
}

// The pop is outside the condition, so the clip stack stays balanced when the push returns false.
void CONTROL_FRAME::draw_clipped(int cx1, int cy1, int cx2, int cy2) {
    if (push_clip_region(cx1, cy1, cx2, cy2))
        draw();
    pop_clip_region();
}

// Calling it again is harmless to the stack, as the erased flag skips that part. The work runs
// from focus to children, zone layers, own area, saved image and finally the frame stack.
void CONTROL_FRAME::erase() {
    bool base = !is_nested();
    if (base && frame_init_complete && !erased) {
        // Only the top frame can be taken off the screen by putting its
        // saved image back; a frame below is raised first.
        if (stack_position() > 0 && !has_frame_focus())
            frame_to_top();
        // Needs the focus zone, so it comes before the arrays are deleted below.
        if (focus_zone)
            take_focus_from_frame();
        release_image();
    }
    for (int i = 0; i < child_cnt; i++) {
        CONTROL *c = children[i];
        if (!c)
            continue;
        c->zone = nullptr;  // dies with the own layer
        // Keeps the child from painting its face colour; the frame's own erase covers the whole
        // area.
        c->visible = 0;
        c->erase();
    }
    for (int i = 0; i < 6; i++)
        border_zone[i] = nullptr;
    focus_zone = nullptr;
    delete zone_arr;
    zone_arr = nullptr;
    delete drag_zone_arr;
    drag_zone_arr = nullptr;
    delete focus_zone_arr;
    focus_zone_arr = nullptr;

    // May fill the area with the face colour, so it must come before the saved image is put back.
    CONTROL::erase();
    if (!base)
        return;
    if (saved_image) {
        check_corners("erase");
        if (!has_frame_focus())
            X_FATAL("erase cannot cope with non-base CONTROL_FRAME in this context\n");
        put_block(x1, y1, saved_image);
        free(saved_image);
        saved_image = nullptr;
    }
    if (frame_init_complete && !erased) {
        erased = 1;
        // Read before the removal, after which the frame no longer counts as the top one. Only
        // then does the next frame need the focus and its colours.
        bool was_top = has_frame_focus();
        remove_from_frame_stack();
        if (was_top && get_count() > 0) {
            CONTROL_FRAME *top = get_control_frame(get_count() - 1);
            top->give_focus_to_frame();
            top->add_frame_focus_colour();
        }
    }
}

// The frame has no reaction of its own; nested frames pass the call further down in the same way.
void CONTROL_FRAME::focus_lost() {
    for (int i = 0; i < child_cnt; i++)
        children[i]->focus_lost();
}

void CONTROL_FRAME::focus_aquired() {
    for (int i = 0; i < child_cnt; i++)
        children[i]->focus_aquired();
}

// ---------------------------------------------------------------------------
// Checking casts

CONTROL_FRAME *get_control_frame_control(CONTROL *c) {
    if (!c || c->validate_control_object())
        X_FATAL("invalid CONTROL\n");
    if (c->get_control_type() != CT_CONTROL_FRAME)
        X_FATAL("invalid CONTROL_FRAME\n");
    CONTROL_FRAME *f = static_cast<CONTROL_FRAME *>(c);
    if (f->validate_control_frame_object())
        X_FATAL("invalid CONTROL_FRAME\n");
    return f;
}

// The pointer must have been made from a CONTROL *, because a cast from void * does not adjust the
// address for base classes.
CONTROL_FRAME *get_control_frame_control(void *p) { return get_control_frame_control(static_cast<CONTROL *>(p)); }
