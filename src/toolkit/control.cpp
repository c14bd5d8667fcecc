// CONTROL, COLOUR_PROPERTIES and the default-colour stack.
#include "toolkit/control.h"

#include <cstring>

#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/screen.h"
#include "settings/err_log.h"
#include "toolkit/control_frame.h"
#include "toolkit/toolkit_hooks.h"

// ---------------------------------------------------------------------------
// Colours

COLOUR_PROPERTIES::COLOUR_PROPERTIES() : colour{23, 29, 26, 0, 26, 0, 28, 61, 63, 62} {}

namespace {
const int kColourStackSize = 8;
COLOUR_PROPERTIES colour_stk[kColourStackSize];
// Index of the top entry, not a count: it runs from 0 to 7 and entry 0 is there from the start, so
// eight entries allow seven pushes.
int colour_stk_indx = 0;

void show_colour_stack_indx() {
    // The depth of the stack, shown at the bottom of the screen.
    if (default_font && get_screen_ylen() > 16)
        write_debug_str(700, get_screen_ylen() - 16, "D %d    ", colour_stk_indx);
}
}  // namespace

COLOUR_PROPERTIES get_default_colour() { return colour_stk[colour_stk_indx]; }
// Points into the stack itself, so a change made through it alters the current level. After a
// later push the same pointer refers to the entry below the top.
COLOUR_PROPERTIES *default_colour_top() { return &colour_stk[colour_stk_indx]; }
int get_default_colour_indx() { return colour_stk_indx; }

// Copies the top entry one place up, so the new level starts with the current colours and can
// change without touching the level below. At index 7 the test 7 + 1 >= 8 stops the push before it
// writes past the array.
void push_default_colour() {
    if (colour_stk_indx + 1 >= kColourStackSize)
        X_FATAL("stack overflow\n");
    colour_stk[colour_stk_indx + 1] = colour_stk[colour_stk_indx];
    colour_stk_indx++;
    show_colour_stack_indx();
}

// Returns the colours in force again after the pop, not the ones dropped. Entry 0 cannot be
// popped.
COLOUR_PROPERTIES pop_default_colour() {
    if (colour_stk_indx <= 0)
        X_FATAL("stack underflow\n");
    colour_stk_indx--;
    show_colour_stack_indx();
    return colour_stk[colour_stk_indx];
}

void reset_default_colour() { colour_stk[colour_stk_indx] = COLOUR_PROPERTIES(); }

// ---------------------------------------------------------------------------
// CONTROL

const char *const CONTROL::resize_attribute_name[8] = {"x1", "y1", "x2", "y2", "Fx1", "Fy1", "Fx2", "Fy2"};
// Depth of the placements now running, shared by all controls. While it stays above zero,
// place_control leaves the fractions alone, so a placement made inside another one does not
// redefine a control's share of its parent.
int CONTROL::place_control_level = 0;

namespace {
// The control whose complete_control_init is calling init_control.
CONTROL *control_in_init;
// Set by the base init_control and read back by complete_control_init, to learn whether the class
// replaced that operation.
bool base_init_reached;
}  // namespace

// Keeps its own copy of the name. The colours come from the COLOUR_PROPERTIES defaults, not from
// the default-colour stack. With resize attributes {0, 1, 0, 1} both corners follow the parent's
// x1 and y1, so by default a control moves with its parent and keeps its size.
CONTROL::CONTROL(const char *nm, CONTROL_TYPE type)
    : name(nullptr), init_complete(0), visible(0), zone(nullptr), font(default_font), coord_valid(0),
      coord2_valid(0), x1(0), y1(0), x2(0), y2(0), frame_relative(0), fx1(0), fy1(0), fx2(0), fy2(0), nested(0),
      control_type(type), border_required(BORDER_UNLESS_NESTED), border_style((_3D_TYPE_ENUM)0), border_width(0),
      drawn_border_style(0), drawn_border_width(0), border_drawn(0), parent(nullptr), resize_attr{0, 1, 0, 1},
      valid_word(VALID_WORD), has_own_init(true), fractions_valid(0) {
    if (!nm || !*nm)
        X_FATAL("invalid control name\n");
    size_t n = strlen(nm) + 1;
    name = new char[n];
    memcpy(name, nm, n);
}

// The hook runs first, while the name and parent are still there. The parent then drops its
// pointer to this control, and erase is called by its qualified name because overrides in derived
// classes are already out of reach here. The changed validity word makes validate_control_object
// report the object as dead.
CONTROL::~CONTROL() {
    if (toolkit_hooks.control_deleted)
        toolkit_hooks.control_deleted(this);
    if (parent)
        parent->remove_control(this);
    CONTROL::erase();
    delete[] name;
    name = nullptr;
    valid_word = VALID_WORD + 1;
}

const char *CONTROL::get_control_text() { return nullptr; }
void CONTROL::set_control_text(const char *) {}
void CONTROL::focus_lost() {}
void CONTROL::focus_aquired() {}
int CONTROL::is_nested() { return nested; }
void CONTROL::make_nested(int n) { nested = n; }
CONTROL *CONTROL::xlocate_control(const char *) { return nullptr; }

// Doubles as a probe: during complete_control_init, arriving here proves that the class has no
// init_control of its own. A call at any other time is fatal.
void CONTROL::init_control() {
    if (control_in_init == this) {
        // Reached from complete_control_init: the class keeps the base
        // operation and gets no zone.
        base_init_reached = true;
        return;
    }
    X_FATAL("should never get here\n");
}

void CONTROL::move(int, int) { X_FATAL("wrong type of control\n"); }

// A zone can be replaced only after the old one is cleared with null. Clearing does not destroy
// the old zone.
void CONTROL::set_zone(ZONE *z) {
    if (z && zone)
        X_FATAL("zone already set\n");
    zone = z;
}

void CONTROL::set_parent_control(CONTROL_FRAME *p) {
    if (p && parent)
        X_FATAL("control already has parent\n");
    parent = p;
}

// Climbs to the frame that has no parent. A control without a parent gets null, not itself, so
// callers must handle a top frame separately.
CONTROL_FRAME *CONTROL::get_ultimate_parent_control() {
    CONTROL_FRAME *p = parent;
    if (!p)
        return nullptr;
    while (p->get_parent_control())
        p = p->get_parent_control();
    return p;
}

void CONTROL::draw_uncovered(void (*draw)(CONTROL *, void *), void *context) {
    // A frame without a parent is its own top frame, for which get_ultimate_parent_control would
    // return null.
    CONTROL_FRAME *top = get_control_type() == CT_CONTROL_FRAME && !parent ? static_cast<CONTROL_FRAME *>(this)
                                                                          : get_ultimate_parent_control();
    JSECT_RECT *parts = top ? top->get_uncovered() : nullptr;
    // Null means draw once with the clip region as it is. A list with no segments is different:
    // the loop then draws nothing.
    if (!parts) {
        draw(this, context);
        return;
    }
    for (int i = 0; i < parts->get_cnt(); i++) {
        RECT e = parts->get_seg(i);
        if (push_clip_region(e.x1, e.y1, e.x2, e.y2))
            draw(this, context);
        // Popped even when the push returned false and nothing was drawn, so each push has its
        // pop.
        pop_clip_region();
    }
    delete parts;
}

int CONTROL::validate_control_object() const { return valid_word != VALID_WORD; }

void CONTROL::set_coord(int nx1, int ny1, int nx2, int ny2) {
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
    coord_valid = 1;
    coord2_valid = 1;
    set_parent_relative_coord();
}

// Sets one corner only. The fractions are worked out once the other corner and both corners of the
// parent are valid too, so the two corners may be set in either order.
void CONTROL::set_coord(int nx1, int ny1) {
    x1 = nx1;
    y1 = ny1;
    coord_valid = 1;
    set_parent_relative_coord();
}

void CONTROL::set_coord2(int nx2, int ny2) {
    x2 = nx2;
    y2 = ny2;
    coord2_valid = 1;
    set_parent_relative_coord();
}

int CONTROL::get_x1() const {
    if (!coord_valid)
        X_FATAL("invalid co-ordinate\n");
    return x1;
}
int CONTROL::get_y1() const {
    if (!coord_valid)
        X_FATAL("invalid co-ordinate\n");
    return y1;
}
int CONTROL::get_x2() const {
    if (!coord2_valid)
        X_FATAL("invalid co-ordinate\n");
    return x2;
}
int CONTROL::get_y2() const {
    if (!coord2_valid)
        X_FATAL("invalid co-ordinate\n");
    return y2;
}

// Gives the style that applies, or 0 for no border: a nested control with BORDER_UNLESS_NESTED
// reports 0 even if a style is set.
int CONTROL::get_border_type() {
    if (border_required == BORDER_ALWAYS || (border_required == BORDER_UNLESS_NESTED && !is_nested()))
        return border_style;
    return 0;
}

int CONTROL::get_border_width() {
    if (get_border_type() != 0)
        return border_width;
    return 0;
}

void CONTROL::reset_resize_attributes() {
    for (int &a : resize_attr)
        a = -1;
}

// Unpacks edge and reference: 26 gives edge 26 & 3 = 2 (x2) and reference 26 >> 2 = 6 (Fx2). An
// edge can be set only while it holds -1, so reset_resize_attributes must come first, after which
// all four edges need a value before the next resize.
void CONTROL::set_resize_attribute(RESIZE_ATTRIBUTE a) {
    int edge = a & 3, ref = (a >> 2) & 7;
    if (resize_attr[edge] != -1)
        X_FATAL("conflict: relationship of %s already defined as relative to %s\n", resize_attribute_name[edge],
                resize_attribute_name[resize_attr[edge]]);
    resize_attr[edge] = ref;
}

// Stores each edge as a share of the given rectangle, whose corners are inclusive, hence the + 1.
// With px1 = 100 and px2 = 299 the width is 200, and x1 = 150 gives fx1 = 50 / 200 = 0.25. An
// empty width or height leaves the earlier fractions as they are.
void CONTROL::set_frame_relative_coord(int px1, int py1, int px2, int py2) {
    frame_relative = 1;
    double pw = (double)px2 - px1 + 1, ph = (double)py2 - py1 + 1;
    if (pw == 0 || ph == 0)
        return;
    fx1 = (float)((x1 - px1) / pw);
    fy1 = (float)((y1 - py1) / ph);
    fx2 = (float)((x2 - px1) / pw);
    fy2 = (float)((y2 - py1) / ph);
    fractions_valid = 1;
}

// Same sums as set_frame_relative_coord, against the parent's present rectangle. When a corner or
// the parent is missing, it returns early and any older fractions stay valid.
void CONTROL::set_parent_relative_coord() {
    frame_relative = 0;
    if (!coord_valid || !coord2_valid || !parent || !parent->get_coord_valid() || !parent->get_coord2_valid())
        return;
    int px1 = parent->x1, py1 = parent->y1, px2 = parent->x2, py2 = parent->y2;
    double pw = (double)px2 - px1 + 1, ph = (double)py2 - py1 + 1;
    if (pw == 0 || ph == 0)
        return;
    fx1 = (float)((x1 - px1) / pw);
    fy1 = (float)((y1 - py1) / ph);
    fx2 = (float)((x2 - px1) / pw);
    fy2 = (float)((y2 - py1) / ph);
    fractions_valid = 1;
}

// Takes a separate move for each edge, so it can shift or stretch. The zone gets the same moves to
// keep the mouse area on the control.
void CONTROL::reposition_control(int dx1, int dy1, int dx2, int dy2) {
    x1 += dx1;
    y1 += dy1;
    x2 += dx2;
    y2 += dy2;
    if (zone) {
        zone->x1 += dx1;
        zone->y1 += dy1;
        zone->x2 += dx2;
        zone->y2 += dy2;
    }
}

namespace {
// Whole part of v + 0.5, the fraction dropped toward zero.
int round_half(double v) { return (int)(v + 0.5); }
}  // namespace

// Turns the parent's edge moves into this control's own, one per edge, by its resize attributes.
// Every edge must have a reference and both corners must be valid.
void CONTROL::resize_control_parent_relative(int dx1, int dy1, int dx2, int dy2) {
    if (!coord_valid || !coord2_valid)
        X_FATAL("cannot resize control '%s' since co-ordinates are invalid\n", name);
    for (int e = 0; e < 4; e++)
        if (resize_attr[e] < 0)
            X_FATAL("control '%s' has unresolved relationship of %s\n", name, resize_attribute_name[e]);
    // Indexed by reference number: 0-3 are the parent's moves, 4-7 the moves that bring an edge to
    // its fraction of the parent.
    int cand[8] = {dx1, dy1, dx2, dy2, 0, 0, 0, 0};
    bool have_frac = fractions_valid && parent && parent->get_coord_valid() && parent->get_coord2_valid();
    if (have_frac) {
        double pw = (double)parent->x2 - parent->x1 + 1, ph = (double)parent->y2 - parent->y1 + 1;
        // The parent must already have its new corners here. With fx1 = 0.25, a parent now at 100
        // to 499 and x1 = 150, the target is 100 + 100 = 200 and the move is 50.
        cand[4] = parent->x1 + round_half(pw * fx1) - x1;
        cand[5] = parent->y1 + round_half(ph * fy1) - y1;
        cand[6] = parent->x1 + round_half(pw * fx2) - x2;
        cand[7] = parent->y1 + round_half(ph * fy2) - y2;
    }
    int mv[4];
    for (int e = 0; e < 4; e++) {
        int ref = resize_attr[e];
        if (ref > 3 && !have_frac)
            X_FATAL("trying to resize '%s' with invalid map point %d\n", name, ref);
        mv[e] = cand[ref];
    }
    move_self(mv[0], mv[1], mv[2], mv[3]);
}

void CONTROL::place_control(int dx1, int dy1, int dx2, int dy2) {
    place_control_level++;
    if (!coord_valid || !coord2_valid) {
        place_control_level--;
        X_FATAL("cannot resize control since co-ordinates are invalid\n");
    }
    move_self(dx1, dy1, dx2, dy2);
    // Only the outermost placement refreshes the fractions, once the control is at its new
    // position.
    if (--place_control_level == 0)
        set_parent_relative_coord();
}

// A frame lays out its own zones and children after its placement, by the
// edge moves that resulted; every other control moves as a whole.
void CONTROL::move_self(int dx1, int dy1, int dx2, int dy2) {
    if (control_type == CT_CONTROL_FRAME)
        CONTROL::reposition_control(dx1, dy1, dx2, dy2);
    else
        reposition_control(dx1, dy1, dx2, dy2);
}

// Runs once, at the latest on the first draw. It needs a parent and final co-ordinates, since the
// zone takes its region from them. The zone is made before init_control so that the class can set
// it up there.
void CONTROL::complete_control_init() {
    if (init_complete)
        return;
    if (!parent)
        X_FATAL("parent of control is not valid\n");
    init_complete = 1;
    ZONE *z = new ZONE();
    z->set_region(x1, y1, x2, y2);
    z->set_context(static_cast<TASK *>(this));
    zone = z;
    // The probe state is saved and put back because init_control may complete another control,
    // which would otherwise overwrite it.
    CONTROL *outer = control_in_init;
    bool outer_reached = base_init_reached;
    control_in_init = this;
    base_init_reached = false;
    init_control();
    has_own_init = !base_init_reached;
    control_in_init = outer;
    base_init_reached = outer_reached;
    if (has_own_init) {
        parent->append_control_zone(zone);
    } else {
        // Without its own init_control the control keeps no zone, and the parent never sees the
        // one made above.
        zone = nullptr;
        z->destroy_zone();
    }
}

// Border rules: B = border_required, N = nested.
//   B 0, not N: border and face fill.   B 0 and N, or B 2: nothing.
//   B 1: border; the face too unless N and the parent has the same face.
namespace {
enum { BR_NONE, BR_BORDER, BR_BOX };
}

// Implements the table above. The parent's face matters only for a nested control with
// BORDER_ALWAYS: with equal faces the fill is left out.
static int border_rule(CONTROL *c, int face, CONTROL_FRAME *parent) {
    int b = c->get_border_required();
    int n = c->is_nested();
    if (b == CONTROL::BORDER_UNLESS_NESTED)
        return n ? BR_NONE : BR_BOX;
    if (b == CONTROL::BORDER_ALWAYS) {
        bool same_face = parent && (*parent->get_colour_properties())[COLOUR_PROPERTIES::FACE] == face;
        return (n && same_face) ? BR_BORDER : BR_BOX;
    }
    return BR_NONE;
}

// With remember set, it records what was drawn so that a later call or erase can remove exactly
// that. Prototype drawing passes false and leaves the record untouched.
void CONTROL::draw_border_by_rules(bool remember) {
    int rule = border_rule(this, colours[COLOUR_PROPERTIES::FACE], parent);
    if (remember) {
        bool rules_draw = rule != BR_NONE;
        // A border of another style or width would leave traces beside the new one, so the old one
        // goes first. If nothing changed, it is drawn over.
        if (border_drawn && (!rules_draw || drawn_border_style != (int)border_style || drawn_border_width != border_width))
            erase_drawn_border();
    }
    int c1 = colours[COLOUR_PROPERTIES::BORDER_TR], c2 = colours[COLOUR_PROPERTIES::BORDER_BL],
        c3 = colours[COLOUR_PROPERTIES::FACE];
    if (rule == BR_BOX)
        draw_3d_box(x1, y1, x2, y2, border_style, border_width, c1, c2, c3);
    else if (rule == BR_BORDER)
        draw_3d_border(x1, y1, x2, y2, border_style, border_width, c1, c2, c3);
    if (remember) {
        if (rule != BR_NONE) {
            drawn_border_style = border_style;
            drawn_border_width = border_width;
            border_drawn = 1;
        } else {
            drawn_border_style = 0;
            drawn_border_width = 0;
            border_drawn = 0;
        }
    }
}

void CONTROL::erase_drawn_border() {
    erase_3d_border(x1, y1, x2, y2, (_3D_TYPE_ENUM)drawn_border_style, drawn_border_width,
                    colours[COLOUR_PROPERTIES::BORDER_TR], colours[COLOUR_PROPERTIES::BORDER_BL],
                    colours[COLOUR_PROPERTIES::FACE]);
    border_drawn = 0;
}

void CONTROL::pre_draw() {
    if (!init_complete)
        complete_control_init();
    draw_border_by_rules(true);
}

void CONTROL::draw_control_prototype() {
    draw_border_by_rules(false);
    draw_control();
}

// Completes initialisation through pre_draw if needed, then draws border before contents. The
// visible flag set last is what lets erase paint the area over.
void CONTROL::draw() {
    pre_draw();
    draw_control();
    visible = 1;
}

void CONTROL::erase() {
    if (zone) {
        // The parent's zone array must let go of the zone before it is destroyed, or it would keep
        // a dangling pointer.
        if (parent)
            parent->remove_child_zone(zone);
        zone->destroy_zone();
        zone = nullptr;
    }
    // A control that was never drawn, or whose frame has cleared the flag, paints nothing here.
    if (visible) {
        if (border_drawn)
            erase_drawn_border();
        draw_solid_box(x1, y1, x2, y2, colours[COLOUR_PROPERTIES::FACE]);
        visible = 0;
    }
}
