// QEL_FRAME: member access, the builders of the plain controls, the common
// properties, event dispatch and the control handles.
#include "script/qel_frame.h"

#include <cstring>
#include <string>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/font.h"
#include "script/handles.h"
#include "toolkit/bar_gage.h"
#include "toolkit/checkbox.h"
#include "toolkit/led.h"
#include "toolkit/label_field.h"
#include "toolkit/message_field.h"
#include "toolkit/title_field.h"
#include "toolkit/toolkit_hooks.h"

using namespace QEL;

// Turns script structures into toolkit controls and carries control events back to script
// procedures. build_control picks a builder by the "type" member; the builder reads its values
// through the member functions, makes the control and applies the common properties. build_frame
// calls build_control for each structure in "control_list", so frames nest to the depth of the
// script's data. Geometry and room are checked before a control is made, and the handle it then
// gets is both what room_for_control counts and what dispatch passes to the script as first
// argument.
QEL_FRAME::QEL_FRAME(const char *name, int x, int y, int width, int height, VALUE ctx)
    : CONTROL_FRAME(name, CT_QEL_FRAME), qel_frame_tag(QEL_FRAME_VALID_TAG) {
    set_colour_properties(get_default_colour());
    set_coord(x, y, x + width - 1, y + height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)96, 6);
    int one = 1;
    context = ARRAY(1, &one);
    VALUE *v = context.get_element(0);
    v->store(ctx);
    // A structure context also receives the form's corners, inclusive as in set_coord above: x 10
    // and width 100 give ix1 10 and ix2 109. A context of another type is stored without them.
    if (v->type == STRUCT_VALUE) {
        STRUCTURE &s = v->get_struct();
        *s.get_member("ix1") = VALUE(x);
        *s.get_member("iy1") = VALUE(y);
        *s.get_member("ix2") = VALUE(x + width - 1);
        *s.get_member("iy2") = VALUE(y + height - 1);
    }
}

QEL_FRAME::~QEL_FRAME() {
    context.reset();
    // Moves the tag off the value that get_qel_frame_control demands.
    qel_frame_tag = QEL_FRAME_VALID_TAG + 1;
}

VALUE *QEL_FRAME::get_form_context() { return context.get_element(0); }

STRUCTURE *QEL_FRAME::get_context_struct() {
    VALUE *v = get_form_context();
    return v->type == STRUCT_VALUE ? &v->get_struct() : nullptr;
}

TOKEN QEL_FRAME::form_context_token() { return element_of(VALUE(context), 0); }

QEL_FRAME *get_qel_frame_control(CONTROL *c) {
    // This test comes before the dynamic_cast because the cast reads the object's type
    // information. A nonzero result from validate_control_object counts as invalid.
    if (!c || c->validate_control_object())
        X_FATAL("invalid CONTROL\n");
    QEL_FRAME *f = dynamic_cast<QEL_FRAME *>(c);
    if (!f || f->get_qel_frame_tag() != QEL_FRAME::QEL_FRAME_VALID_TAG)
        X_FATAL("invalid QEL_FRAME\n");
    return f;
}

// The pointer must have started as a CONTROL *: a cast from void * takes the address as it is and
// makes no adjustment between a class and its base.
QEL_FRAME *get_qel_frame_control(void *p) { return get_qel_frame_control(static_cast<CONTROL *>(p)); }

// ---------------------------------------------------------------------------
// Members

namespace {

// A member that exists but holds INVALID_VALUE counts as absent, here and in the functions built
// on this one. Nothing is reported, which suits optional members; required_member adds the report.
const VARIABLE *present_member(const STRUCTURE &s, const char *name) {
    const VARIABLE *v = s.get_existing_member(name);
    return v && v->value.type != INVALID_VALUE ? v : nullptr;
}

const VARIABLE *required_member(const STRUCTURE &s, const char *name) {
    const VARIABLE *v = present_member(s, name);
    if (!v)
        X_REPORT("struct does not contain member '%s'\n", name);
    return v;
}

// A control's name: the member "control_name", or the default when that
// is missing or empty.  (Callers copy it: the text of a number member lives
// in a buffer the next such read overwrites.)
const char *control_name(const STRUCTURE &s, const char *fallback) {
    // Reading through get_member_str means a missing "control_name" is reported as well as
    // replaced, while an empty one takes the default in silence.
    const char *n = QEL_FRAME::get_member_str(s, "control_name");
    return n && *n ? n : fallback;
}

// An optional text member (no warning), none when missing.
const char *optional_str(const STRUCTURE &s, const char *name) {
    const VARIABLE *v = present_member(s, name);
    return v ? v->value.get_str() : nullptr;
}

}   // namespace

bool QEL_FRAME::geometry_in_range(const STRUCTURE &s, const char *type) {
    static const char *const members[] = {"x", "y", "width", "height", "length", "border_width"};
    for (const char *m : members) {
        const VARIABLE *v = present_member(s, m);
        // Absent members pass; a builder that needs one reports it when it reads it.
        if (!v)
            continue;
        int n = v->value.get_int();
        // Both limits are allowed: 65535 passes and 65536 is refused. With x and width both at
        // 65535 the far corner x + width - 1 is 131069, well inside an int.
        if (n < -MAX_GEOMETRY || n > MAX_GEOMETRY) {
            X_REPORT("%s of the %s is %d, outside %d to %d, so it is not built\n", m, type, n, -MAX_GEOMETRY,
                     MAX_GEOMETRY);
            return false;
        }
    }
    return true;
}

namespace {
// Stays set until ran_out_of_controls reads it, so a refusal deep inside nested build_frame calls
// still reaches the built-in that began the build.
bool controls_ran_out = false;
}   // namespace

bool QEL_FRAME::room_for_control() {
    // With 49999 controls registered one more is allowed, which makes 50000; the next request is
    // refused.
    if (handle_count(HANDLE_CONTROL) < MAX_CONTROLS)
        return true;
    controls_ran_out = true;
    return false;
}

bool QEL_FRAME::ran_out_of_controls() {
    bool r = controls_ran_out;
    controls_ran_out = false;
    return r;
}

bool QEL_FRAME::fits_in_a_block(CONTROL *c) {
    // The corners are widened before the subtraction, so two ints far apart cannot overflow.
    long long w = (long long)c->get_x2() - c->get_x1(), h = (long long)c->get_y2() - c->get_y1();
    // Corners are inclusive and may be swapped: 10 and 109 give 99, 109 and 10 give -99, and both
    // come out as 100 pixels.
    w = (w < 0 ? -w : w) + 1;
    h = (h < 0 ? -h : h) + 1;
    if (w <= MAX_BLOCK_DIM && h <= MAX_BLOCK_DIM)
        return true;
    X_REPORT("form '%s' is %lld by %lld pixels, more than %d, so it cannot be shown\n", c->get_name(), w, h,
             MAX_BLOCK_DIM);
    return false;
}

int QEL_FRAME::member_exists(const STRUCTURE &s, const char *name) { return present_member(s, name) != nullptr; }

int QEL_FRAME::get_member_int(const STRUCTURE &s, const char *name) {
    // A result of 0 can mean a stored 0 or a missing member; callers that must tell them apart ask
    // member_exists first.
    const VARIABLE *v = required_member(s, name);
    return v ? v->value.get_int() : 0;
}

const char *QEL_FRAME::get_member_str(const STRUCTURE &s, const char *name) {
    const VARIABLE *v = required_member(s, name);
    return v ? v->value.get_str() : nullptr;
}

ARRAY *QEL_FRAME::get_member_array(const STRUCTURE &s, const char *name) {
    const VARIABLE *v = required_member(s, name);
    // A member of another type gives none without a report, unlike a missing one.
    if (!v || v->value.type != ARRAY_VALUE)
        return nullptr;
    // The result is the array held in the structure, not a copy, so changes made through it show
    // in the script's data although the structure was passed as const.
    return const_cast<ARRAY *>(&v->value.get_array());
}

VALUE QEL_FRAME::get_member_value(const STRUCTURE &s, const char *name) {
    const VARIABLE *v = required_member(s, name);
    return v ? v->value : VALUE();
}

// ---------------------------------------------------------------------------
// Appending

bool QEL_FRAME::may_append(CONTROL_FRAME *frame, CONTROL *c) {
    const char *n = c->get_name();
    // Starts at the frame itself and climbs through its parents. Accepting one of these would
    // close a loop in the parent chain, and walks like this one would not end.
    for (CONTROL_FRAME *f = frame; f; f = f->get_parent_control())
        if (f == c) {
            X_REPORT("control '%s' cannot be put into itself\n", n);
            return false;
        }
    if (c->get_parent_control()) {
        X_REPORT("control '%s' already belongs to frame '%s', so it cannot be appended to '%s'\n", n,
                 c->get_parent_control()->get_name(), frame->get_name());
        return false;
    }
    if (c->get_control_type() == CT_CONTROL_FRAME)
        for (int i = 0; i < CONTROL_FRAME::get_count(); i++)
            if (CONTROL_FRAME::get_control_frame(i) == c) {
                X_REPORT("form '%s' is on the screen, so it cannot be appended to '%s'\n", n, frame->get_name());
                return false;
            }
    // Default names collide too: two labels without "control_name" in one frame are both
    // "qel_label_field", so the second is refused.
    if (frame->find_control(n)) {
        X_REPORT("frame '%s' already holds a control named '%s', so it is left out\n", frame->get_name(), n);
        return false;
    }
    if (frame->get_child_count() >= CONTROL_FRAME::MAX_CHILDREN) {
        X_REPORT("frame '%s' holds %d controls already, so '%s' is left out\n", frame->get_name(),
                 CONTROL_FRAME::MAX_CHILDREN, n);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Builders

QEL_FRAME *QEL_FRAME::build_frame(const STRUCTURE &s) {
    // build_control makes the same checks for nested frames, but this builder is public and can be
    // entered directly. Both checks come before the constructor, so a refusal leaves nothing to
    // clean up.
    if (!geometry_in_range(s, "frame") || !room_for_control())
        return nullptr;
    std::string name = control_name(s, "qel_frame");
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int w = get_member_int(s, "width");
    int h = get_member_int(s, "height");
    VALUE ctx = get_member_value(s, "context");
    QEL_FRAME *f = new QEL_FRAME(name.c_str(), x, y, w, h, ctx);
    // Registered before the children are built, so the frame already counts towards MAX_CONTROLS
    // when they ask for room.
    control_handle(f);
    const VARIABLE *list = present_member(s, "control_list");
    if (list && list->value.type == ARRAY_VALUE) {
        const ARRAY &a = list->value.get_array();
        // Just the first dimension is walked, and an array without dimensions counts as empty.
        int n = a.get_dim_cnt() > 0 ? a.get_dim(0) : 0;
        for (int i = 0; i < n; i++) {
            const VALUE *e = a.get_element(i);
            if (!e || e->type != STRUCT_VALUE) {
                QEL_REPORT("struct expected\n");
                continue;
            }
            // A child that cannot be built is skipped and the rest of the list goes on, so a frame
            // may come back with fewer controls than its list names.
            CONTROL *c = build_control(e->get_struct());
            if (!c)
                continue;
            // A refused child is known to nobody but this loop, so it is deleted here; with the
            // deletion hook installed that also frees its handle.
            if (may_append(f, c))
                f->append_control(c);
            else
                delete c;
        }
    }
    set_common_control_properties(f, s);
    return f;
}

CONTROL *QEL_FRAME::build_control(const STRUCTURE &s) {
    const char *type = get_member_str(s, "type");
    if (!type)
        return nullptr;
    typedef CONTROL *(*BUILDER)(const STRUCTURE &);
    // The lambdas adapt builders whose signature differs from BUILDER: a function returning
    // QEL_FRAME *, CHECKBOX * or LED * does not convert to one returning CONTROL *, and the last
    // two also need a second argument, 0 here.
    static const struct {
        const char *type;
        BUILDER build;
    } builders[] = {
        {"frame", [](const STRUCTURE &x) -> CONTROL * { return build_frame(x); }},
        {"textbox", build_textbox},
        {"button", build_button},
        {"label", build_label_field},
        {"title", build_title_field},
        {"message", build_message_field},
        {"spinner", build_spinner},
        {"slider", build_slider},
        {"listbox", build_listbox},
        {"combobox", build_combobox},
        {"check_frame", build_check_frame},
        {"bar_gage", build_bar_gage},
        {"led_frame", build_led_frame},
        {"checkbox", [](const STRUCTURE &x) -> CONTROL * { return build_checkbox(x, 0); }},
        {"led", [](const STRUCTURE &x) -> CONTROL * { return build_led(x, 0); }},
        {"icon", build_icon},
        {"textwin", build_textwin},
        {"picture", build_picture},
    };
    for (const auto &b : builders)
        if (strcmp(type, b.type) == 0) {
            // The checks stand here, once for the whole table, so the single builders do without
            // them. A new type needs a table row and inherits both.
            if (!geometry_in_range(s, type) || !room_for_control())
                return nullptr;
            CONTROL *c = b.build(s);
            // Frames were registered in build_frame already; for them this finds the existing id.
            control_handle(c);
            return c;
        }
    X_REPORT("don't know how to build control of type '%s'\n", type);
    return nullptr;
}

CONTROL *QEL_FRAME::build_label_field(const STRUCTURE &s) {
    // The name is copied before the caption is read, because both may be numbers whose text shares
    // one buffer.
    std::string name = control_name(s, "qel_label_field");
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    const char *caption = get_member_str(s, "caption");
    CONTROL *c;
    // Both sizes must be present for the sized constructor; a lone width or height is ignored.
    // Asking first also keeps the absence of these optional members from being reported.
    if (member_exists(s, "width") && member_exists(s, "height"))
        c = new LABEL_FIELD(name.c_str(), x, y, get_member_int(s, "width"), get_member_int(s, "height"),
                            caption ? caption : "", nullptr);
    else
        c = new LABEL_FIELD(name.c_str(), x, y, caption ? caption : "", nullptr);
    set_common_control_properties(c, s);
    return c;
}

CONTROL *QEL_FRAME::build_title_field(const STRUCTURE &s) {
    std::string name = control_name(s, "qel_title_field");
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    // Unlike a label's, this width and height are required: a missing one is reported and counts
    // as 0.
    int w = get_member_int(s, "width");
    int h = get_member_int(s, "height");
    const char *caption = get_member_str(s, "caption");
    CONTROL *c = new TITLE_FIELD(name.c_str(), x, y, w, h, caption ? caption : "");
    set_common_control_properties(c, s);
    return c;
}

CONTROL *QEL_FRAME::build_message_field(const STRUCTURE &s) {
    std::string name = control_name(s, "qel_message_field");
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int w = get_member_int(s, "width");
    int h = get_member_int(s, "height");
    CONTROL *c = new MESSAGE_FIELD(name.c_str(), x, y, w, h);
    set_common_control_properties(c, s);
    return c;
}

CONTROL *QEL_FRAME::build_bar_gage(const STRUCTURE &s) {
    std::string name = control_name(s, "qel_message_field");
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int w = get_member_int(s, "width");
    int h = get_member_int(s, "height");
    // A missing gage type or colour is reported and reaches the constructor as 0.
    int type = get_member_int(s, "gage_type");
    int above = get_member_int(s, "above_tide_colour");
    int below = get_member_int(s, "below_tide_colour");
    CONTROL *c = new BAR_GAGE(name.c_str(), x, y, w, h, type, above, below);
    set_common_control_properties(c, s);
    return c;
}

// ---------------------------------------------------------------------------
// Common properties

void QEL_FRAME::set_common_control_properties(CONTROL *c, const STRUCTURE &s) {
    // One row for each edge of the control: the member that names what it follows, the two texts
    // with a fixed meaning, and the reference for each, with fraction_ref for other texts.
    struct FOLLOW {
        const char *member;
        int edge;
        const char *near_text, *far_text;
        int near_ref, far_ref, fraction_ref;
    };
    static const FOLLOW follows[4] = {
        {"left_follows", RA_X1, "left", "right", RA_REF_X1, RA_REF_X2, RA_REF_FX1},
        {"top_follows", RA_Y1, "top", "bottom", RA_REF_Y1, RA_REF_Y2, RA_REF_FY1},
        {"right_follows", RA_X2, "left", "right", RA_REF_X1, RA_REF_X2, RA_REF_FX2},
        {"bottom_follows", RA_Y2, "top", "bottom", RA_REF_Y1, RA_REF_Y2, RA_REF_FY2},
    };
    bool any = false;
    for (const FOLLOW &f : follows)
        any = any || member_exists(s, f.member);
    // With none of the four members the control keeps its present resize attributes. A single one
    // replaces all four: "right_follows" alone also resets left, top and bottom, each to its own
    // edge.
    if (any) {
        c->reset_resize_attributes();
        for (const FOLLOW &f : follows) {
            const char *t = optional_str(s, f.member);
            int ref = f.edge;   // missing: the same edge of the frame
            // For "left_follows", "left" gives RA_REF_X1, "right" gives RA_REF_X2 and other text
            // gives RA_REF_FX1.
            if (t)
                ref = strcmp(t, f.near_text) == 0 ? f.near_ref : strcmp(t, f.far_text) == 0 ? f.far_ref : f.fraction_ref;
            c->set_resize_attribute(make_resize_attribute(f.edge, ref));
        }
    }

    // "background_colour" and "base" share entry 2. Rows are applied in table order, so "base"
    // wins when a structure has both.
    static const struct {
        const char *member;
        int entry;
    } colours[] = {
        {"background_colour", 2}, {"shadow", 0}, {"highlight", 1}, {"base", 2},
        {"char_foreground", 3}, {"char_background", 4}, {"char_foreground_highlight", 5},
        {"char_background_highlight", 6}, {"frame_focus_shadow", 7}, {"frame_focus_highlight", 8},
        {"frame_focus_base", 9},
    };
    COLOUR_PROPERTIES *cp = c->get_colour_properties();
    for (const auto &e : colours)
        if (const VARIABLE *v = present_member(s, e.member))
            (*cp)[e.entry] = v->value.get_int();

    if (const VARIABLE *b = present_member(s, "border_type")) {
        // The width matters only beside "border_type", and is 1 when left out.
        const VARIABLE *w = present_member(s, "border_width");
        int type = b->value.get_int();
        // The style bits run from 0x01 to 0x40, and the toolkit has no
        // shadow border to draw.
        if (type < 0 || type > 0x7f)
            X_REPORT("border type %d of control '%s' is no border style, so the border is left as it was\n", type,
                     c->get_name());
        else if (type & _3D_SHADOW)
            X_REPORT("border type 0x%x of control '%s' asks for a shadow, which is not drawn, so the border is "
                     "left as it was\n",
                     static_cast<unsigned>(type), c->get_name());
        else
            c->set_border((_3D_TYPE_ENUM)type, w ? w->value.get_int() : 1);
    }

    // A name the font list does not know leaves the font unchanged, without a report.
    if (const char *font = optional_str(s, "font_name")) {
        int id = BIT_MAPPED_FONT_LIST::all_fonts.get_id(font);
        if (id >= 0)
            c->set_font(BIT_MAPPED_FONT_LIST::all_fonts.get_font(id));
    }
}

// ---------------------------------------------------------------------------
// Dispatch

namespace {

// Slot 0 of args is left for this function to fill with the handle, so event values start at slot
// 1 and count includes the handle: an event with two ints passes 3.
TOKEN call(CONTROL *c, SYMBOL *procedure, int count, TOKEN *args) {
    if (!procedure)
        return tok_error;
    // A symbol that is neither a procedure nor a callable built-in (a plain
    // variable of that name) calls nothing.
    if (procedure->kind == VARIABLE_SYMBOL) {
        // The cast rests on the kind tested just before, so that test must stay first.
        VARIABLE *v = static_cast<VARIABLE *>(procedure);
        if (!v->get_extern_func() && !v->has_builtin_handler())
            return tok_error;
    } else if (procedure->kind != PROC_SYMBOL) {
        return tok_error;
    }
    // The handle is asked for after the checks, so an event without a procedure registers nothing.
    args[0] = TOKEN(static_cast<int>(control_handle(c)));
    return eval.invoke_qel_func(procedure, count, args);
}

}   // namespace

TOKEN QEL_FRAME::dispatch(CONTROL *c, SYMBOL *p) {
    TOKEN args[1];
    return call(c, p, 1, args);
}

TOKEN QEL_FRAME::dispatch(CONTROL *c, SYMBOL *p, int a) {
    TOKEN args[2];
    args[1] = TOKEN(a);
    return call(c, p, 2, args);
}

TOKEN QEL_FRAME::dispatch(CONTROL *c, SYMBOL *p, int a, int b) {
    TOKEN args[3];
    args[1] = TOKEN(a);
    args[2] = TOKEN(b);
    return call(c, p, 3, args);
}

TOKEN QEL_FRAME::dispatch(CONTROL *c, SYMBOL *p, float v) {
    TOKEN args[2];
    // Widened to double, so the script gets a floating value and not one of the int overload's
    // tokens.
    args[1] = TOKEN(static_cast<double>(v));
    return call(c, p, 2, args);
}

TOKEN QEL_FRAME::dispatch(CONTROL *c, SYMBOL *p, const char *text) {
    TOKEN args[2];
    // Null text becomes empty text, so the procedure still gets its second argument.
    args[1] = TOKEN(text ? text : "");
    return call(c, p, 2, args);
}

// ---------------------------------------------------------------------------
// Handles

namespace QEL {

// A counter rather than a flag, so that nested dispatches work: when an inner one ends, 2 drops to
// 1 and the outer is still seen as drawing.
int form_drawing_depth = 0;

uint32_t control_handle(CONTROL *c) { return register_handle(c, HANDLE_CONTROL); }

namespace {
void forget_control(CONTROL *c) { forget_handle(c); }
}   // namespace

// Must run before controls are deleted: without the hook their ids would stay registered and go on
// counting towards MAX_CONTROLS.
void install_control_handle_hook() { toolkit_hooks.control_deleted = forget_control; }

// A null or empty name gives none without a lookup. The kind of symbol found is not tested here;
// call does that when the event is dispatched.
SYMBOL *find_event_proc(const char *name) { return name && *name ? find_symbol(name) : nullptr; }

}   // namespace QEL
