// The text box under the user's hands: typing, its two drag states, the
// choice of drag when it is grabbed, its menu and the rules by which other
// objects join its drag.
#include "shapes/textbox_edit.h"

#include <cstdint>
#include <cstring>

#include "objects/glue_object.h"
#include "objects/property.h"
#include "settings/err_log.h"
#include "shapes/line.h"
#include "shapes/rectangle_edit.h"
#include "shapes/shape_common.h"
#include "shapes/textbox_font.h"
#include "shapes/vchar.h"
#include "toolkit/menu.h"

// Applies keystrokes to a text box and carries the box through mouse drags. A key goes through
// write_char_to_textbox to apply_key, which edits the text and cursor index between hiding and
// showing the cursor, then tells the window if the text changed. A drag works on a separate edit
// object that pairs a copy of the text with the frame's own edit object; fix_object turns the pair
// into a new TEXTBOX_OBJECT. Which boxes join a drag is settled by the connect_from overloads,
// which lead to build_edit_object, where the used flag keeps a box from joining twice.
const char TEXTBOX_EDIT_OBJECT_GUARD[] = "Textbox Edit Object Valiation";

namespace {
void check_edit_guard(const char *guard) {
    check_shape_guard(guard, TEXTBOX_EDIT_OBJECT_GUARD, shape_kind(GRAPHIC_OBJECT_TEXTBOX)->edit_message);
}
// Passes its second argument through, so that the guard can be tested inside a base class
// initialiser, before any part of the edit object is built.
GRAPHIC_OBJECT_CORE *checked(const char *guard, TEXTBOX_OBJECT *b) {
    check_edit_guard(guard);
    return b;
}
DDEV *checked(const char *guard, DDEV *d) {
    check_edit_guard(guard);
    return d;
}
// The caller owns the copy and frees it with delete[]; s must not be null.
char *copy_of(const char *s) {
    size_t n = std::strlen(s) + 1;
    char *t = new char[n];
    std::memcpy(t, s, n);
    return t;
}
int smaller(int a, int b) { return a < b ? a : b; }

// The text at the band's top-left corner, in exclusive-or.
void write_band_text(EDIT_OBJECT *e, EDIT_OBJECT *band, int x, int y, int font, const char *text, int xm, int ym) {
    DDEV *d = e->get_ddev();
    // The font sets are shared between windows, so the size left by another window's zoom has to
    // be replaced before writing.
    size_vector_font_to_window(d);
    // Taking the smaller edge keeps the text at the left even when the band is dragged past its
    // opposite corner: edges 120 and 80, origin 10 and margin 4 give 80 - 10 + 4 = 74. The sum is
    // made in 64 bits so that it cannot overflow before clamp_pixel sees it.
    int X = clamp_pixel((int64_t)smaller(band->get_x1(x, y), band->get_x2(x, y)) - frame_x_origin(d) + xm);
    int Y = clamp_pixel((int64_t)smaller(band->get_y1(x, y), band->get_y2(x, y)) - frame_y_origin(d) + ym);
    VCHAR::write_str(font, X, Y, text, e->get_colour() | 0x8000, 1);
}

// Returns a new property that the caller must place or delete; without a default property it keeps
// its constructor's values.
PROPERTY *new_textbox_property() {
    TEXTBOX_PROPERTY *p = new TEXTBOX_PROPERTY();
    if (DEFAULT_PROPERTY::default_property) p->copy(DEFAULT_PROPERTY::default_property);
    return p;
}
}  // namespace

// ---------------------------------------------------------------- typing
void TEXTBOX_OBJECT::write_char_to_textbox(int code) {
    // Without the clip service the key is applied directly, unclipped, rather than lost.
    if (!object_core_services.with_dwin_clip) {
        apply_key(code);
        return;
    }
    // The key code travels as the address of a local parameter, so the service has to run the
    // callback before it returns.
    object_core_services.with_dwin_clip(
        this, [](GRAPHIC_OBJECT_CORE *o, void *k) { static_cast<TEXTBOX_OBJECT *>(o)->apply_key(*static_cast<int *>(k)); },
        &code);
}

// A case that leaves by break has changed the text and reaches the drawing_changed call at the
// end; one that leaves by return has not. The cursor is hidden before its index moves and shown
// again after. For edits, prepare_to_refresh_textbox must come before the text changes, since the
// refresh works from the text as it stood before the keystroke.
void TEXTBOX_OBJECT::apply_key(int code) {
    size_t n = std::strlen(text);
    switch (code) {
    case 27:
        if (is_connected()) send_connect_signal();
        return;
    case 331:
        cursor_off();
        cursor_left();
        cursor_on();
        return;
    case 333:
        if ((size_t)cursor >= n) return;
        cursor_off();
        cursor_right();
        cursor_on();
        return;
    case 339:
        // At the end of the text there is nothing under the cursor, so the key is dropped before
        // anything is redrawn.
        if ((size_t)cursor >= n) return;
        cursor_off();
        prepare_to_refresh_textbox();
        delete_char();
        refresh_textbox();
        cursor_on();
        break;
    // The event pump sends Ctrl-A and Ctrl-E as 327 and 335; the Home and
    // End keys of the table are 392 and 393.
    case 327:
    case 392:
        cursor_off();
        cursor_home();
        cursor_on();
        return;
    case 335:
    case 393:
        cursor_off();
        cursor_end();
        cursor_on();
        return;
    case 8: {
        cursor_off();
        prepare_to_refresh_textbox();
        // Backspace is a step left followed by a delete at the new position: "abc" with the cursor
        // at 2 moves to 1 and becomes "ac". At position 0 cursor_left returns 0, delete_char is
        // not called, and the drawing is not reported as changed.
        int deleted = cursor_left() && delete_char();
        refresh_textbox();
        cursor_on();
        if (!deleted) return;
        break;
    }
    default:
        // A NUL would end the text at the cursor and lose what follows.
        if (code <= 0 || code >= 256) return;
        cursor_off();
        prepare_to_refresh_textbox();
        // insert_char leaves the cursor where it was, so cursor_right has to follow to put it
        // behind the new character.
        insert_char(code);
        cursor_right();
        refresh_textbox();
        cursor_on();
        break;
    }
    // Only a change of the text is a change of the drawing.
    if (DWIN *w = window())
        if (textbox_window_hooks.drawing_changed) textbox_window_hooks.drawing_changed(w);
}

// Inserts at the cursor without moving it. The capacity counts the terminator, so a text as long
// as the capacity is already fatal. The buffer may be replaced here, which makes a pointer taken
// earlier from get_text stale.
int TEXTBOX_OBJECT::insert_char(int c) {
    int64_t n = (int64_t)std::strlen(text);
    if (cursor < 0 || cursor > n) X_FATAL("invalid cursor position %d\n", cursor);
    if (n >= capacity) X_FATAL("strlen (%d) > allocated (%d)\n", (int)n, capacity);
    // The new length needs n + 1 characters and a terminator. With capacity 16, a text of 14 still
    // fits in place (14 + 2 = 16), while one of 15 moves to a buffer of 32.
    if (n + 2 <= capacity) {
        // The count n - cursor + 1 takes the terminator along; the ranges overlap, hence memmove.
        std::memmove(text + cursor + 1, text + cursor, (size_t)(n - cursor + 1));
        text[cursor] = (char)c;
        return 1;
    }
    // Tested before the allocation because capacity is a 32-bit field and the addition below must
    // not overflow it.
    if ((int64_t)capacity + 16 > INT32_MAX) X_FATAL("strlen (%d) > allocated (%d)\n", (int)n, capacity);
    char *t = new char[(size_t)capacity + 16];
    std::memcpy(t, text, (size_t)cursor);
    t[cursor] = (char)c;
    std::memcpy(t + cursor + 1, text + cursor, (size_t)(n - cursor + 1));
    // The old buffer is the source of both copies, so it can be freed only after them.
    delete[] text;
    text = t;
    capacity += 16;
    return 1;
}

// Removes the character at the cursor and leaves the cursor in place. It returns 0 only for an
// empty text; with the cursor behind the last character it returns 1 and changes nothing, so
// apply_key settles that case before calling.
int TEXTBOX_OBJECT::delete_char() {
    size_t n = std::strlen(text);
    if (n == 0) return 0;
    // The terminator moves with the rest, so the last character is not
    // left behind twice.
    if ((size_t)cursor < n) std::memmove(text + cursor, text + cursor + 1, n - (size_t)cursor);
    return 1;
}

// The cursor may stand from 0 up to the text length, one place behind the last character, where
// typing appends.
int TEXTBOX_OBJECT::cursor_right() {
    if ((size_t)cursor >= std::strlen(text)) return 0;
    cursor++;
    return 1;
}

int TEXTBOX_OBJECT::cursor_left() {
    if (cursor <= 0) return 0;
    cursor--;
    return 1;
}

void TEXTBOX_OBJECT::cursor_end() { cursor = (int32_t)std::strlen(text); }

void TEXTBOX_OBJECT::dump_str_to_err_log(const char *s) {
    X_REPORT("\tstr = '%s'\n", s);
    // Read as unsigned char so that bytes from 0x80 up print as two hex digits instead of a
    // sign-extended int.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; p++) X_REPORT(" %02X", *p);
    X_REPORT("\n");
}

// ---------------------------------------------------------------- reshape or move
TEXTBOX_EDIT_OBJECT::TEXTBOX_EDIT_OBJECT(const char *guard, TEXTBOX_OBJECT *b, int, int, EDIT_OBJECT *fe)
    : EDIT_OBJECT(checked(guard, b)), font_id(b->get_font_id()), cursor(b->cursor_get()), frame_edit(fe),
      x_margin(b->text_xoffset()), y_margin(b->text_yoffset()) {
    // The drag keeps its own copy, so it does not depend on the box's buffer, which insert_char
    // can free and replace.
    text = copy_of(b->get_text());
}

TEXTBOX_EDIT_OBJECT::~TEXTBOX_EDIT_OBJECT() {
    delete[] text;
    // The frame's edit object belongs to this one. Its list pointer is cleared first, so that its
    // destructor finds no parent list to deal with.
    frame_edit->set_parent_edit_object_list(nullptr);
    delete frame_edit;
}

void TEXTBOX_EDIT_OBJECT::draw_alpha_object(int x, int y) {
    frame_edit->draw_alpha_object(x, y);
    write_band_text(this, frame_edit, x, y, font_id, text, x_margin, y_margin);
}

void TEXTBOX_EDIT_OBJECT::erase_alpha_object(int x, int y) {
    frame_edit->erase_alpha_object(x, y);
    // Writing the same text again in exclusive-or removes it, which works only if x and y are
    // those of the preceding draw.
    write_band_text(this, frame_edit, x, y, font_id, text, x_margin, y_margin);
}

void TEXTBOX_EDIT_OBJECT::reset_object(int x, int y) {
    // Clearing the flag lets the next fix_object build a box again.
    fixed = 0;
    frame_edit->reset_object(x, y);
}

// The first call fixes the frame's drag into a rectangle, which the new box adopts, and carries
// over the id, property, font, cursor and glue point of the old box. While fixed is set, later
// calls hand on what the frame's edit object returns and build no second box.
GRAPHIC_OBJECT_CORE *TEXTBOX_EDIT_OBJECT::fix_object(int x, int y, DDEV *d) {
    if (fixed) return frame_edit->fix_object(x, y, d);
    RECTANGLE_OBJECT *nf = get_rectangle_object(frame_edit->fix_object(x, y, d));
    TEXTBOX_OBJECT *b = new TEXTBOX_OBJECT(TEXTBOX_OBJECT::TEXTBOX_OBJECT_GUARD, d, font_id, text, nf, get_id(),
                                           get_property(), is_visible(), is_connected());
    b->cursor_set(cursor);
    b->set_glued_to(get_parent_glue_point_id());
    fixed++;
    return b;
}

// ---------------------------------------------------------------- a new box
TEXTBOX_EDIT_OBJECT_NEW_OBJ::TEXTBOX_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour)
    : EDIT_OBJECT(checked(guard, d), new_textbox_property()), font_id(2),
      frame_edit(new RECTANGLE_EDIT_OBJECT_NEW_OBJ(RECTANGLE_EDIT_OBJECT_GUARD, d, x, y, colour)),
      x_margin((textbox_font::width(2, ' ') + 1) / 2), y_margin((textbox_font::height(2) + 1) / 2) {
    text = copy_of("Textbox");
}

TEXTBOX_EDIT_OBJECT_NEW_OBJ::~TEXTBOX_EDIT_OBJECT_NEW_OBJ() {
    delete[] text;
    frame_edit->set_parent_edit_object_list(nullptr);
    delete frame_edit;
}

void TEXTBOX_EDIT_OBJECT_NEW_OBJ::draw_alpha_object(int x, int y) {
    frame_edit->draw_alpha_object(x, y);
    write_band_text(this, frame_edit, x, y, font_id, text, x_margin, y_margin);
}

// Builds the box from the band's corners at x, y instead of adopting a fixed rectangle. It starts
// with id -1, visible and not connected. A second call returns null until the flag is cleared.
GRAPHIC_OBJECT_CORE *TEXTBOX_EDIT_OBJECT_NEW_OBJ::fix_object(int x, int y, DDEV *d) {
    if (fixed) return nullptr;
    PROPERTY *p = new_textbox_property();
    TEXTBOX_OBJECT *b =
        new TEXTBOX_OBJECT(TEXTBOX_OBJECT::TEXTBOX_OBJECT_GUARD, d, 2, "Textbox", frame_edit->get_x1(x, y),
                           frame_edit->get_y1(x, y), frame_edit->get_x2(x, y), frame_edit->get_y2(x, y), -1, p, 1, 0);
    // The property is deleted once the box stands, so the constructor must not keep this pointer.
    delete p;
    fixed++;
    return b;
}

// ---------------------------------------------------------------- choice of drag
void TEXTBOX_OBJECT::build_edit_object(EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (used) return;
    // Set before the neighbours are asked, because one of them may lead back to this box through
    // connect_from; the flag ends that circle. It is not cleared here, so it must be reset before
    // the box can join another drag.
    used = 1;
    EDIT_OBJECT *fe = frame->build_edit_object(x, y);
    TEXTBOX_EDIT_OBJECT *e = new TEXTBOX_EDIT_OBJECT(TEXTBOX_EDIT_OBJECT_GUARD, this, x, y, fe);
    c->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this, e->get_edit_object_list());
    // Neighbours are asked for this one type of frame drag; with another type the box still
    // connects its glue points but draws no neighbours in.
    if (fe->get_edit_object_type() == rectangle_edit_object_mamb_edit_object_type)
        build_textbox_edge_list(this, c, x, y);
}

void TEXTBOX_OBJECT::build_textbox_edge_list(GRAPHIC_OBJECT_CORE *me, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    ask_neighbours(this, me, c, x, y);
}

// Makes the edit object alone: used is neither tested nor set, nothing is appended to a context
// and no neighbour is asked.
EDIT_OBJECT *TEXTBOX_OBJECT::make_edit_obj(int x, int y) {
    return new TEXTBOX_EDIT_OBJECT(TEXTBOX_EDIT_OBJECT_GUARD, this, x, y, frame->make_edit_obj(x, y));
}

// ---------------------------------------------------------------- connections
int TEXTBOX_OBJECT::connected_to_glue_point(GLUE_OBJECT *g) {
    if (!g) return 0;
    int on_frame = shape_glue.test_rectangle ? shape_glue.test_rectangle(g, frame) : 0;
    GLUE_POINT_ID gid = shape_glue.id ? shape_glue.id(g) : GLUE_POINT_ID();
    if (glued_to.as_int() != 0 && glued_to == gid) {
        if (!on_frame) {
            X_REPORT("problem with glued_to, GLUE_OBJECT = %p, GLUE_POINT_ID = %d\n", (void *)g, gid.as_int());
            return 0;
        }
        return 1;
    }
    return !glued_to.valid() && on_frame ? 1 : 0;
}

namespace {
// Without the installed hook the answer is no contact, so the box stays out of the drag and the
// gap is noted.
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

// The dragged object's kind selects the overload, and the box joins the drag when the line meets
// its frame.
void TEXTBOX_OBJECT::connect_from(LINE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (e->test_rectangle(frame)) build_edit_object(c, x, y);
}
void TEXTBOX_OBJECT::connect_from(CURVE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (later_kind_test(as_core(e), frame)) build_edit_object(c, x, y);
}
void TEXTBOX_OBJECT::connect_from(ARC_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (later_kind_test(as_core(e), frame)) build_edit_object(c, x, y);
}
void TEXTBOX_OBJECT::connect_from(GLUE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (connected_to_glue_point(e)) build_edit_object(c, x, y);
}
void TEXTBOX_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
// The empty overloads from here on keep the box out of drags begun by these kinds.
void TEXTBOX_OBJECT::connect_from(CIRCLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void TEXTBOX_OBJECT::connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void TEXTBOX_OBJECT::connect_from(RECTANGLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void TEXTBOX_OBJECT::connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void TEXTBOX_OBJECT::connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void TEXTBOX_OBJECT::connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void TEXTBOX_OBJECT::connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}
void TEXTBOX_OBJECT::connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) {}

// Second half of a double dispatch: here this has the static type TEXTBOX_OBJECT, so the call back
// into o picks o's overload for text boxes.
int TEXTBOX_OBJECT::is_touched_by(GRAPHIC_OBJECT_CORE *o) { return o->is_touched_by(this); }
// The frame stands in for the box, since contact is judged against its rectangle and not against
// the text.
int TEXTBOX_OBJECT::is_touched_by(LINE_OBJECT *a) { return a->xis_touched_by(frame); }
int TEXTBOX_OBJECT::is_touched_by(CURVE_OBJECT *a) { return later_touch(as_core(a), frame); }
int TEXTBOX_OBJECT::is_touched_by(ARC_OBJECT *a) { return later_touch(as_core(a), frame); }
int TEXTBOX_OBJECT::is_touched_by(GLUE_OBJECT *g) { return connected_to_glue_point(g); }
int TEXTBOX_OBJECT::is_touched_by(CIRCLE_OBJECT *) { return 0; }
int TEXTBOX_OBJECT::is_touched_by(ELIPSE_OBJECT *) { return 0; }
int TEXTBOX_OBJECT::is_touched_by(RECTANGLE_OBJECT *) { return 0; }
int TEXTBOX_OBJECT::is_touched_by(GROUP_OBJECT *) { return 0; }
int TEXTBOX_OBJECT::is_touched_by(TEXTBOX_OBJECT *) { return 0; }
int TEXTBOX_OBJECT::is_touched_by(POLYGON_OBJECT *) { return 0; }
int TEXTBOX_OBJECT::is_touched_by(IMAGE_OBJECT *) { return 0; }
int TEXTBOX_OBJECT::is_touched_by(GLUEPOINT_OBJECT *) { return 0; }
int TEXTBOX_OBJECT::is_touched_by(CODE_OBJECT *) { return 0; }

// ---------------------------------------------------------------- menu
namespace {
// Menu callbacks receive the box as a void pointer; this turns it back for text boxes and code
// objects alike.
TEXTBOX_OBJECT *box_of(void *o) { return textbox_or_derived(o); }
MENU_OPT *exec(const char *label, void (*fn)(void *), TEXTBOX_OBJECT *b) { return new EXEC_FUNC(label, fn, b); }
MENU_OPT *positional(const char *label, void (*fn)(int, int, void *), TEXTBOX_OBJECT *b) {
    return new EXEC_POSITIONAL_FUNC(label, fn, b);
}
void edit_it(void *o) {
    if (shape_hooks.install_dwin_edit_obj) shape_hooks.install_dwin_edit_obj(as_core(o));
    else note_missing_hook("the drawing window's edit mode");
}
}  // namespace

// Each option calls the box's virtual operation, so that a code object's
// own version runs from the same menu.
MENU_OPT *TEXTBOX_OBJECT::get_object_menu() {
    MENU_OPT *opts[] = {
        exec("edit object", edit_it, this),
        exec("select object", [](void *o) { as_core(o)->select_object(); }, this),
        new EXEC_FLOAT_FUNC("change colour", [](int x, int y, void *o) { as_core(o)->change_object_colour(x, y); }, this),
        new EXEC_FLOAT_FUNC("properties", [](int x, int y, void *o) { box_of(o)->change_properties(x, y); }, this),
        new EXEC_FLOAT_FUNC("level", [](int x, int y, void *o) { as_core(o)->change_level(x, y); }, this),
        positional("category", [](int x, int y, void *o) { box_of(o)->change_catagory_list(x, y); }, this),
        positional("add to group", [](int x, int y, void *o) { box_of(o)->add_to_group(x, y); }, this),
        positional("gather", [](int x, int y, void *o) { box_of(o)->gather_to_group(x, y); }, this),
        exec("delete object", [](void *o) { as_core(o)->delete_object(); }, this),
    };
    MENU_OPT *const *list = opts;
    // The count must match the entries of opts. The array is local, so the menu has to take over
    // the pointers while it is being constructed.
    return new FAST_NEXT_MENU(shape_kind(GRAPHIC_OBJECT_TEXTBOX)->menu_title, list, 9);
}
