// The built-ins by which scripts build, find, change and close forms, the
// font queries, and the test procedures for trying forms out.
#include <cstdio>
#include <cstring>

#include "raster/font.h"
#include "script/handles.h"
#include "script/qel_frame.h"

using namespace QEL;

namespace {

// HANDLE_ZERO is kept apart from HANDLE_BAD because several built-ins take a 0 handle as nothing
// to do and return normally, while a bad handle makes them return the error token.
enum { HANDLE_OK, HANDLE_ZERO, HANDLE_BAD };

// The control an operand names.  0 names none; the error token, a stale or
// made-up id, or an id of another kind is bad (reported by the registry).
int control_operand(const TOKEN &t, CONTROL **c) {
    *c = nullptr;
    // The result is cleared before the first test, so on ZERO and BAD the caller holds null and
    // can test the pointer instead of the code. The error token is caught before its value is
    // read.
    if (t.is_error())
        return HANDLE_BAD;
    const VALUE &v = t.get_xvalue();
    if (v.type != INT_VALUE && v.type != FLOAT_VALUE) {
        X_REPORT("invalid handle\n");
        return HANDLE_BAD;
    }
    // The signed script number is reinterpreted as an unsigned id, so -1 is looked up as
    // 0xFFFFFFFF and left to the registry to refuse.
    uint32_t id = static_cast<uint32_t>(v.get_int());
    if (id == 0)
        return HANDLE_ZERO;
    CONTROL *p = static_cast<CONTROL *>(lookup_handle(id, HANDLE_CONTROL));
    // A found control must also pass its own validation, where a nonzero answer means bad. A
    // failed lookup adds no message here, since the registry has already reported it.
    if (!p || p->validate_control_object()) {
        if (p)
            X_REPORT("invalid handle 0x%x\n", id);
        return HANDLE_BAD;
    }
    *c = p;
    return HANDLE_OK;
}

// The form of a control: its outermost frame, or the control itself when
// it is a frame of its own.
CONTROL_FRAME *form_of(CONTROL *c) {
    // A control with a parent chain takes this way out. What is left has no outer frame: either a
    // frame standing by itself, or a loose control such as one from build_control that has not
    // been appended, which yields null.
    if (CONTROL_FRAME *top = c->get_ultimate_parent_control())
        return top;
    if (c->get_control_type() == CT_CONTROL_FRAME)
        return get_control_frame_control(c);
    return nullptr;
}

// Compares addresses along the frame stack and never looks inside the frame, so a null or undrawn
// frame simply gives false.
bool on_screen(CONTROL_FRAME *f) {
    for (int i = 0; i < CONTROL_FRAME::get_count(); i++)
        if (CONTROL_FRAME::get_control_frame(i) == f)
            return true;
    return false;
}

// Drawing a base frame puts it on the frame stack, which has a fixed size.
bool may_show(CONTROL *c) {
    // Only a frame without a parent takes a place on the stack. Other controls and nested frames
    // need none, so they pass at once.
    if (c->get_control_type() != CT_CONTROL_FRAME || c->get_parent_control())
        return true;
    CONTROL_FRAME *f = get_control_frame_control(c);
    // A frame already on the stack holds its place, so redrawing it must pass even when the stack
    // is full. This test therefore comes before the count.
    if (on_screen(f))
        return true;
    if (CONTROL_FRAME::get_count() >= CONTROL_FRAME::MAX_FRAMES) {
        X_REPORT("%d frames are open, so form '%s' cannot be shown\n", CONTROL_FRAME::get_count(), c->get_name());
        return false;
    }
    return QEL_FRAME::fits_in_a_block(f);
}

// Drawing a control needs its form on the screen, or the control to be a
// form itself.
bool may_draw(CONTROL *c, const char *what) {
    // A draw procedure that drew its own form again would never end.
    if (form_drawing_depth > 0) {
        X_REPORT("control '%s' cannot be %s while a form is being drawn\n", c->get_name(), what);
        return false;
    }
    // A base frame may be drawn for the first time and so just needs room. Anything else needs its
    // outermost frame to be on the stack already, and a loose control fails because it has no such
    // frame.
    if (c->get_control_type() == CT_CONTROL_FRAME && !c->get_parent_control())
        return may_show(c);
    CONTROL_FRAME *f = c->get_ultimate_parent_control();
    if (f && on_screen(f))
        return true;
    X_REPORT("control '%s' is not on the screen, so it cannot be %s\n", c->get_name(), what);
    return false;
}

// Controls inside the toolkit's own composite controls (the rows of a list
// box, the boxes of a check frame ...) belong to them; only the children
// of script frames may be taken out.
bool may_take_out(CONTROL *c) {
    CONTROL_FRAME *p = c->get_parent_control();
    // A control without a parent passes, which lets delete_control take a whole form or a control
    // that was never appended. The dynamic_cast tells script frames from the toolkit's own
    // composites, which are frames too.
    if (!p || dynamic_cast<QEL_FRAME *>(p))
        return true;
    X_REPORT("control '%s' is part of '%s' and cannot be taken out of it\n", c->get_name(), p->get_name());
    return false;
}

// Deleting controls while the toolkit is inside one of them (drawing a
// form, asking a list box for its options) would pull the form from under
// it.
bool may_delete(const char *what) {
    // The depth is a counter, so deletion stays refused until the outermost drawing has finished.
    // Callers must ask before the delete, as nothing here undoes one.
    if (form_drawing_depth == 0)
        return true;
    X_REPORT("%s: controls cannot be deleted while a form is being drawn\n", what);
    return false;
}

const char *text_operand(const TOKEN &t) { return t.get_xvalue().get_str(); }

// Null becomes handle 0, the id that control_operand reads back as no control, so a failed search
// or build can be passed on to other built-ins.
TOKEN handle_token(CONTROL *c) { return TOKEN(static_cast<int>(c ? control_handle(c) : 0)); }

bool struct_operand(const TOKEN &t) {
    // The error token is ruled out first, so its value is never read.
    if (!t.is_error() && t.get_xvalue().type == STRUCT_VALUE)
        return true;
    QEL_REPORT("struct expected\n");
    return false;
}

// After a build: when the builders ran out of room for controls, what was
// built goes again and the whole running text ends.
void end_of_building(CONTROL *built) {
    if (!QEL_FRAME::ran_out_of_controls())
        return;
    // The build may have yielded nothing, and deleting null is harmless. Both callers go on to use
    // the pointer when this function returns, so the abort must not come back to them after the
    // delete.
    delete built;
    QEL_ABORT_AT_LINE("%d controls exist, so no more can be built\n", QEL_FRAME::MAX_CONTROLS);
}

// Builds a form from a struct, puts it on the screen and gives its handle. The checks that need no
// form come first, so a refusal there leaves nothing to delete.
TOKEN do_form(int, TOKEN *args) {
    if (!struct_operand(args[0]))
        return tok_error;
    const STRUCTURE &s = args[0].get_xvalue().get_struct();
    const char *type = QEL_FRAME::get_member_str(s, "type");
    // A missing type is accepted as a frame. One that is present must be exactly "frame", with
    // case counting.
    if (type && strcmp(type, "frame") != 0) {
        X_REPORT("frame expected as arg to form\n");
        return tok_error;
    }
    if (CONTROL_FRAME::get_count() >= CONTROL_FRAME::MAX_FRAMES) {
        X_REPORT("%d frames are open, so the form cannot be shown\n", CONTROL_FRAME::get_count());
        return tok_error;
    }
    // The answer is dropped on purpose: asking before the build leaves end_of_building to hear
    // about this build and not an earlier one.
    QEL_FRAME::ran_out_of_controls();
    QEL_FRAME *f = QEL_FRAME::build_frame(s);
    end_of_building(f);
    if (!f)
        return tok_error;
    // This needs the finished frame, so it cannot join the checks above. On failure the form is
    // not yet drawn and no handle has been given out, so it can simply be deleted.
    if (!QEL_FRAME::fits_in_a_block(f)) {
        delete f;
        return tok_error;
    }
    // The handle is made before drawing, which can run script procedures, so the frame is not read
    // again afterwards.
    TOKEN h = handle_token(f);
    f->draw();
    return h;
}

// The control is built but neither attached nor drawn; its handle is meant for a later
// append_control. A build that yields nothing gives handle 0, not the error token.
TOKEN do_build_control(int, TOKEN *args) {
    if (!struct_operand(args[0]))
        return tok_error;
    QEL_FRAME::ran_out_of_controls();
    CONTROL *c = QEL_FRAME::build_control(args[0].get_xvalue().get_struct());
    end_of_building(c);
    return handle_token(c);
}

TOKEN do_get_control_coord(int, TOKEN *args) {
    CONTROL *c;
    if (control_operand(args[0], &c) != HANDLE_OK)
        return tok_error;
    STRUCTURE s;
    *s.get_member("x1") = VALUE(c->get_x1());
    *s.get_member("y1") = VALUE(c->get_y1());
    *s.get_member("x2") = VALUE(c->get_x2());
    *s.get_member("y2") = VALUE(c->get_y2());
    return TOKEN(s);
}

TOKEN do_set_control_value(int, TOKEN *args) {
    CONTROL *c;
    int k = control_operand(args[0], &c);
    // Handle 0 passes this test and leaves the control null, so setting a value on no control does
    // nothing and still returns void.
    if (k == HANDLE_BAD || args[1].is_error())
        return tok_error;
    if (c)
        c->set_control_text(text_operand(args[1]));
    return tok_void;
}

TOKEN do_get_control_value(int, TOKEN *args) {
    CONTROL *c;
    if (control_operand(args[0], &c) == HANDLE_BAD)
        return tok_error;
    // A 0 handle and a control without text both give the empty string, so the script sees no
    // difference between them.
    const char *t = c ? c->get_control_text() : nullptr;
    return TOKEN(t ? t : "");
}

TOKEN do_remove_control(int, TOKEN *args) {
    CONTROL *c;
    if (control_operand(args[0], &c) != HANDLE_OK || args[1].is_error())
        return tok_error;
    const char *name = text_operand(args[1]);
    // The handle may name any control of the form, since the search starts from the form and not
    // from that control.
    CONTROL_FRAME *f = form_of(c);
    if (!f) {
        X_REPORT("control '%s' is not attached to a frame, so '%s' cannot be removed\n", c->get_name(), name);
        return tok_void;
    }
    CONTROL *found = f->locate_control(name);
    if (!found) {
        X_REPORT("control '%s' is not attached to frame '%s', so it cannot be removed\n", name, f->get_name());
        return tok_void;
    }
    // It may sit in a nested frame: the control leaves its own parent as it
    // is deleted.
    if (!may_take_out(found) || !may_delete("remove_control"))
        return tok_error;
    delete found;
    return tok_void;
}

// The rectangle of a form's context in which a control is placed as it is
// appended.  The control is moved by the difference between the rectangle
// and the frame, and an edge that keeps a fraction of the rectangle needs
// one of some width and height.
bool context_rectangle(QEL_FRAME *q, CONTROL *n, const STRUCTURE &ctx, int *r) {
    static const char *const corners[4] = {"ix1", "iy1", "ix2", "iy2"};
    // Each corner is checked as it is read, so the width and height below are worked out from
    // values already within the limits.
    for (int i = 0; i < 4; i++) {
        r[i] = QEL_FRAME::get_member_int(ctx, corners[i]);
        if (r[i] < -QEL_FRAME::MAX_GEOMETRY || r[i] > QEL_FRAME::MAX_GEOMETRY) {
            X_REPORT("%s of the context of form '%s' is %d, outside %d to %d, so '%s' cannot be placed in it\n",
                     corners[i], q->get_name(), r[i], -QEL_FRAME::MAX_GEOMETRY, QEL_FRAME::MAX_GEOMETRY,
                     n->get_name());
            return false;
        }
    }
    bool fractions = false;
    // Edges whose attribute lies beyond RA_REF_Y2 are those that keep a fraction of the rectangle,
    // so this relies on the order of the attribute constants. One such edge is enough.
    for (int e = 0; e < 4; e++)
        fractions = fractions || n->get_resize_attribute(e) > RA_REF_Y2;
    // The corners are inclusive: ix1 = 10 with ix2 = 10 is one wide, but ix2 = 9 gives 9 - 10 + 1
    // = 0 and is refused. Without fractional edges an empty rectangle is accepted.
    if (fractions && (r[2] - r[0] + 1 == 0 || r[3] - r[1] + 1 == 0)) {
        X_REPORT("the context of form '%s' has no width or no height, so '%s', which follows a fraction of it, "
                 "cannot be placed in it\n",
                 q->get_name(), n->get_name());
        return false;
    }
    return true;
}

// Operand 0 names any control of the target form and operand 1 the control to add. All refusals
// come before append_control is called, so a failed call leaves the control unattached.
TOKEN do_append_control(int, TOKEN *args) {
    CONTROL *c, *n;
    if (control_operand(args[0], &c) != HANDLE_OK)
        return tok_error;
    int k = control_operand(args[1], &n);
    if (k == HANDLE_BAD)
        return tok_error;
    CONTROL_FRAME *f = form_of(c);
    if (!f) {
        X_REPORT("control '%s' is not attached to a frame, so dont know to which form control '%s' is to be "
                 "appended\n",
                 c->get_name(), n ? n->get_name() : "");
        return tok_void;
    }
    // A 0 handle as the new control means nothing to append. It is tested after the form, so a
    // first operand without a form is still reported.
    if (!n)
        return tok_void;
    QEL_FRAME *q = dynamic_cast<QEL_FRAME *>(f);
    if (!q || q->get_qel_frame_tag() != QEL_FRAME::QEL_FRAME_VALID_TAG) {
        X_REPORT("invalid QEL_FRAME\n");
        return tok_error;
    }
    if (!QEL_FRAME::may_append(q, n))
        return tok_error;
    STRUCTURE *ctx = q->get_context_struct();
    // The rectangle is used when the context holds all four corners. If even one is missing, the
    // control is appended without any placement.
    if (ctx && QEL_FRAME::member_exists(*ctx, "ix1") && QEL_FRAME::member_exists(*ctx, "iy1") &&
        QEL_FRAME::member_exists(*ctx, "ix2") && QEL_FRAME::member_exists(*ctx, "iy2")) {
        int r[4];
        if (!context_rectangle(q, n, *ctx, r))
            return tok_error;
        q->append_control(n, r[0], r[1], r[2], r[3]);
    } else {
        q->append_control(n);
    }
    return tok_void;
}

TOKEN do_locate_control(int, TOKEN *args) {
    CONTROL *c;
    if (control_operand(args[0], &c) != HANDLE_OK || args[1].is_error())
        return tok_error;
    const char *name = text_operand(args[1]);
    CONTROL_FRAME *f = form_of(c);
    if (!f) {
        X_REPORT("control '%s' is not attached to a frame, so cant locate control '%s'\n", c->get_name(), name);
        return TOKEN(0);
    }
    // A name that is not found gives handle 0 without a report, so scripts can use this to test
    // whether a control exists.
    return handle_token(f->locate_control(name));
}

TOKEN do_get_parent_form(int, TOKEN *args) {
    CONTROL *c;
    if (control_operand(args[0], &c) != HANDLE_OK)
        return tok_error;
    CONTROL_FRAME *f = form_of(c);
    if (!f) {
        X_REPORT("control '%s' is not attached to a frame, so dont know which form to refer to\n", c->get_name());
        return TOKEN(0);
    }
    return handle_token(f);
}

TOKEN do_refresh_control(int, TOKEN *args) {
    CONTROL *c;
    if (control_operand(args[0], &c) != HANDLE_OK)
        return tok_error;
    if (!may_draw(c, "drawn"))
        return tok_error;
    c->draw();
    return tok_void;
}

TOKEN do_dismiss_control(int, TOKEN *args) {
    CONTROL *c;
    if (control_operand(args[0], &c) != HANDLE_OK)
        return tok_error;
    CONTROL_FRAME *f = form_of(c);
    if (!f) {
        X_REPORT("control '%s' is not attached to a frame, so the form cannot be dismissed\n", c->get_name());
        return tok_void;
    }
    if (!may_delete("dismiss_control"))
        return tok_error;
    // The whole form goes, whichever of its controls was named. The named control may be the form
    // or lie inside it, so neither pointer may be used after this.
    delete f;
    return tok_void;
}

TOKEN do_get_form_context(int, TOKEN *args) {
    CONTROL *c;
    if (control_operand(args[0], &c) != HANDLE_OK)
        return tok_error;
    CONTROL_FRAME *f = form_of(c);
    if (!f) {
        X_REPORT("control '%s' is not attached to a frame, so cant get form context\n", c->get_name());
        return tok_error;
    }
    QEL_FRAME *q = dynamic_cast<QEL_FRAME *>(f);
    if (!q) {
        X_REPORT("invalid QEL_FRAME\n");
        return tok_error;
    }
    return q->form_context_token();
}

TOKEN do_delete_control(int, TOKEN *args) {
    CONTROL *c;
    // Handle 0 is accepted and does nothing, so a script may delete the result of a failed search
    // without testing it.
    int k = control_operand(args[0], &c);
    if (k == HANDLE_BAD)
        return tok_error;
    if (c) {
        if (!may_take_out(c) || !may_delete("delete_control"))
            return tok_error;
        delete c;
    }
    return tok_void;
}

TOKEN do_draw_control_prototype(int, TOKEN *args) {
    CONTROL *c;
    int k = control_operand(args[0], &c);
    if (k == HANDLE_BAD)
        return tok_error;
    if (c) {
        if (!may_draw(c, "drawn as a prototype"))
            return tok_error;
        c->draw_control_prototype();
    }
    return tok_void;
}

TOKEN do_erase_control(int, TOKEN *args) {
    CONTROL *c;
    int k = control_operand(args[0], &c);
    if (k == HANDLE_BAD)
        return tok_error;
    if (!c)
        return tok_void;
    X_REPORT("this section of code is currently under review\n");
    return tok_error;
}

TOKEN do_get_font_count(int, TOKEN *) { return TOKEN(BIT_MAPPED_FONT_LIST::all_fonts.get_len()); }

TOKEN do_get_font_name(int, TOKEN *args) {
    if (args[0].is_error())
        return tok_error;
    int i = args[0].get_int();
    // The index counts from 0, so with three fonts 0 to 2 are valid, and an empty list refuses
    // every index.
    if (i < 0 || i >= BIT_MAPPED_FONT_LIST::all_fonts.get_len()) {
        X_REPORT("invalid indx = %d\n", i);
        return tok_error;
    }
    return TOKEN(BIT_MAPPED_FONT_LIST::all_fonts.get_name(i));
}

// ---------------------------------------------------------------------------
// Test procedures: operand 0 is the control, operand 1 the event's value.

bool enough(const char *name, int count, int needed) {
    // More operands than needed are accepted and the rest ignored. The test procedures are
    // registered without a fixed count, so those that read operands must call this before touching
    // args.
    if (count >= needed)
        return true;
    X_REPORT("%s needs %d operands, got %d\n", name, needed, count);
    return false;
}

// The named control of the form of operand 0, none when there is none.
CONTROL *form_control(const TOKEN &t, const char *name) {
    CONTROL *c;
    // A bad handle, a 0 handle, a missing form and an unknown name all come back as null, so
    // callers test for a single failure.
    if (control_operand(t, &c) != HANDLE_OK)
        return nullptr;
    CONTROL_FRAME *f = form_of(c);
    return f ? f->locate_control(name) : nullptr;
}

void write_message(const TOKEN &t, const char *text) {
    // A form without a control named "message" is left as it is, with no report.
    if (CONTROL *m = form_control(t, "message"))
        m->set_control_text(text);
}

TOKEN button_pressed_test(int, TOKEN *) {
    X_REPORT("got here\n");
    return tok_void;
}

TOKEN button_pressed_test2(int count, TOKEN *args) {
    if (!enough("button_pressed_test2", count, 1))
        return tok_error;
    CONTROL *box = form_control(args[0], "textbox");
    CONTROL *msg = form_control(args[0], "message");
    // Both controls must exist, or nothing is copied. A text box without text clears the message.
    if (box && msg) {
        const char *t = box->get_control_text();
        msg->set_control_text(t ? t : "");
    }
    return tok_void;
}

// The test handlers' trace of an integer value.
static void log_int_value(const TOKEN &value) {
    X_REPORT("got here\n");
    X_REPORT("val = %d\n", value.get_int());
}

TOKEN slider_log_test(int count, TOKEN *args) {
    if (!enough("slider_log_test", count, 2))
        return tok_error;
    log_int_value(args[1]);
    return tok_void;
}

TOKEN slider_log_test2(int count, TOKEN *args) {
    if (!enough("slider_log_test2", count, 2))
        return tok_error;
    char b[32];
    // Pads to five columns, so 42 becomes three spaces and "42". Longer numbers are not cut, and
    // the longest int, 11 characters with its sign, fits the buffer.
    snprintf(b, sizeof b, "%5d", args[1].get_int());
    write_message(args[0], b);
    return tok_void;
}

TOKEN check_frame_log_test(int count, TOKEN *args) {
    if (!enough("check_frame_log_test", count, 2))
        return tok_error;
    log_int_value(args[1]);
    return tok_void;
}

TOKEN check_frame_log_test2(int count, TOKEN *args) {
    if (!enough("check_frame_log_test2", count, 2))
        return tok_error;
    log_int_value(args[1]);
    char b[32];
    // The cast matches what %X expects and shows the value as a bit pattern: 10 gives 0x0000000A
    // and -1 gives 0xFFFFFFFF.
    snprintf(b, sizeof b, "0x%08X", static_cast<unsigned>(args[1].get_int()));
    write_message(args[0], b);
    return tok_void;
}

TOKEN spinner_log_test(int count, TOKEN *args) {
    if (!enough("spinner_log_test", count, 2))
        return tok_error;
    X_REPORT("got here\n");
    X_REPORT("val = %f\n", args[1].get_float());
    return tok_void;
}

TOKEN spinner_log_test2(int count, TOKEN *args) {
    if (!enough("spinner_log_test2", count, 2))
        return tok_error;
    char b[64];
    // Rounds to a whole number, so 2.7 shows as 3 padded to five columns. A huge double can need
    // hundreds of digits, which snprintf cuts to the 63 characters that fit.
    snprintf(b, sizeof b, "%5.0f", args[1].get_float());
    write_message(args[0], b);
    return tok_void;
}

TOKEN text_completed_test(int count, TOKEN *args) {
    if (!enough("text_completed_test", count, 2))
        return tok_error;
    X_REPORT("got here\n");
    X_REPORT("str = '%s'\n", args[1].get_str());
    return tok_void;
}

TOKEN text_completed_test2(int count, TOKEN *args) {
    if (!enough("text_completed_test2", count, 2))
        return tok_error;
    write_message(args[0], args[1].get_str());
    return tok_void;
}

}   // namespace

namespace QEL {

void register_form_builtins() {
    // The hook is installed before the first name is registered, so it is in place before a script
    // can call any of these built-ins.
    install_control_handle_hook();
    // The do_ functions read args without looking at the count, so each number here must cover the
    // highest operand its function reads. The test procedures carry -1 and do their own counting
    // through enough().
    static const struct {
        const char *name;
        EXTERN_FUNC fn;
        int operands;
    } builtins[] = {
        {"form", do_form, 1},
        {"build_control", do_build_control, 1},
        {"get_control_coord", do_get_control_coord, 1},
        {"set_control_value", do_set_control_value, 2},
        {"get_control_value", do_get_control_value, 1},
        {"remove_control", do_remove_control, 2},
        {"append_control", do_append_control, 2},
        {"locate_control", do_locate_control, 2},
        {"get_parent_form", do_get_parent_form, 1},
        {"refresh_control", do_refresh_control, 1},
        {"dismiss_control", do_dismiss_control, 1},
        {"get_form_context", do_get_form_context, 1},
        {"delete_control", do_delete_control, 1},
        {"draw_control_prototype", do_draw_control_prototype, 1},
        {"erase_control", do_erase_control, 1},
        {"get_font_count", do_get_font_count, 0},
        {"get_font_name", do_get_font_name, 1},
        {"button_pressed_test", button_pressed_test, -1},
        {"button_pressed_test2", button_pressed_test2, -1},
        {"slider_log_test", slider_log_test, -1},
        {"slider_log_test2", slider_log_test2, -1},
        {"check_frame_log_test", check_frame_log_test, -1},
        {"check_frame_log_test2", check_frame_log_test2, -1},
        {"spinner_log_test", spinner_log_test, -1},
        {"spinner_log_test2", spinner_log_test2, -1},
        {"text_completed_test", text_completed_test, -1},
        {"text_completed_test2", text_completed_test2, -1},
    };
    for (const auto &b : builtins)
        register_builtin(b.name, b.fn, b.operands);
}

}   // namespace QEL
