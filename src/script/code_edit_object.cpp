// The drag states of code objects and instance code objects.
#include "script/code_edit_object.h"

#include <cstring>

#include "objects/property.h"
#include "script/code_object.h"
#include "settings/err_log.h"
#include "shapes/rectangle.h"
#include "shapes/rectangle_edit.h"
#include "shapes/vchar.h"

// Keeps the state of a code object while it is being dragged or drawn, and turns it into a real
// code object when the drag is fixed. Each edit object owns a frame edit object and a private copy
// of the text. Corner queries and edit object list membership go to the frame edit, while the
// classes here add the text drawn at its corner. Existing objects are rebuilt around the fixed
// frame, whereas new ones are built from the four corner coordinates. The instance variants reuse
// this flow and replace only the guard, the label or the step that builds the result.
const char CODE_EDIT_OBJECT::GUARD[] = "Code Edit Object Valiation";
const char INST_CODE_EDIT_OBJECT::GUARD[] = "Inst Code Edit Object Valiation";
const char CODE_EDIT_OBJECT_NEW_OBJ::GUARD[] = "Code Edit Object Valiation";
const char INST_CODE_EDIT_OBJECT_NEW_OBJ::GUARD[] = "Inst Code Edit Object Valiation";

namespace {

// Compares contents, not addresses, so an equal literal from elsewhere passes. Null is tested
// first because strcmp must not receive it.
void check_guard(const char *given, const char *expected) {
    if (!given || std::strcmp(given, expected))
        X_FATAL("invalid call to code edit object contructor\n");
}

// Null is copied as an empty string, so the result is never null. The length includes the
// terminator: "Code" takes 5 bytes. The caller owns the array and must release it with delete[].
char *copy_text(const char *s) {
    size_t n = std::strlen(s ? s : "") + 1;
    char *c = new char[n];
    std::memcpy(c, s ? s : "", n);
    return c;
}

int smaller(int a, int b) { return a < b ? a : b; }

// The frame's edit object goes with its owner: off its list, then deleted.
void drop_frame_edit(EDIT_OBJECT *e) {
    if (!e)
        return;
    e->set_parent_edit_object_list(nullptr);
    delete e;
}

}   // namespace

// ---------------------------------------------------------------- existing objects

CODE_EDIT_OBJECT::CODE_EDIT_OBJECT(const char *guard, CODE_OBJECT *o, int, int, EDIT_OBJECT *fe)
    : EDIT_OBJECT(o), frame_edit(fe), table(o->get_code_section_table()) {
    check_guard(guard, GUARD);
    context = o->get_context().value;
    // The copy lets the text outlive the source object's own buffer.
    text = copy_text(o->get_text());
    font_id = o->get_font_id();
    cursor = o->cursor_get();
    text_xoffset = o->text_xoffset();
    text_yoffset = o->text_yoffset();
}

CODE_EDIT_OBJECT::~CODE_EDIT_OBJECT() {
    delete[] text;
    // The frame edit passed to the constructor is owned from then on, so callers must not delete
    // it themselves.
    drop_frame_edit(frame_edit);
}

void CODE_EDIT_OBJECT::write_text(int x, int y) {
    DDEV *d = get_ddev();
    int xo = d ? d->x_origin : 0, yo = d ? d->y_origin : 0;
    // The corners can swap during a drag, so the smaller one is the text's anchor. With x1 = 300,
    // x2 = 120, an origin of 100 and an offset of 4, tx is 120 - 100 + 4 = 24.
    int tx = smaller(frame_edit->get_x1(x, y), frame_edit->get_x2(x, y)) - xo + text_xoffset;
    int ty = smaller(frame_edit->get_y1(x, y), frame_edit->get_y2(x, y)) - yo + text_yoffset;
    VCHAR::write_str(font_id, tx, ty, text, get_colour() | 0x8000, 1);
}

void CODE_EDIT_OBJECT::draw_alpha_object(int x, int y) {
    frame_edit->draw_alpha_object(x, y);
    write_text(x, y);
}

void CODE_EDIT_OBJECT::erase_alpha_object(int x, int y) {
    frame_edit->erase_alpha_object(x, y);
    write_text(x, y);
}

void CODE_EDIT_OBJECT::reset_object(int x, int y) {
    // Clearing the count makes the next fix_object build a code object again instead of passing
    // straight to the frame edit.
    fixed_cnt = 0;
    frame_edit->reset_object(x, y);
}

CODE_OBJECT *CODE_EDIT_OBJECT::build_fixed(DDEV *d, RECTANGLE_OBJECT *frame) {
    return new CODE_OBJECT(CODE_OBJECT::CODE_OBJECT_GUARD, d, font_id, text, context, table, frame, get_id(),
                           get_property(), is_visible(), is_connected());
}

// The first successful call fixes the frame, wraps it in a code object and returns that object.
// Later calls return whatever the frame edit still yields, until reset_object clears the count.
GRAPHIC_OBJECT_CORE *CODE_EDIT_OBJECT::fix_object(int x, int y, DDEV *d) {
    if (fixed_cnt > 0)
        return frame_edit->fix_object(x, y, d);
    GRAPHIC_OBJECT_CORE *f = frame_edit->fix_object(x, y, d);
    // The count is still zero here, so a later call tries the frame again.
    if (!f)
        return nullptr;
    CODE_OBJECT *o = build_fixed(d, get_rectangle_object(f));
    // The cursor and glue point are not among the build_fixed arguments, so they are carried over
    // separately.
    o->cursor_set(cursor);
    o->set_glued_to(get_parent_glue_point_id());
    fixed_cnt++;
    return o;
}

EDIT_OBJECT_LIST *CODE_EDIT_OBJECT::get_edit_object_list() { return frame_edit->get_edit_object_list(); }
EDIT_OBJECT_LIST *CODE_EDIT_OBJECT::get_parent_edit_object_list() { return frame_edit->get_parent_edit_object_list(); }
// Membership is stored in the frame edit alone, which is why drop_frame_edit clears it there
// before deleting.
void CODE_EDIT_OBJECT::set_parent_edit_object_list(EDIT_OBJECT_LIST *l) { frame_edit->set_parent_edit_object_list(l); }
int CODE_EDIT_OBJECT::get_x1(int x, int y) { return frame_edit->get_x1(x, y); }
int CODE_EDIT_OBJECT::get_y1(int x, int y) { return frame_edit->get_y1(x, y); }
int CODE_EDIT_OBJECT::get_x2(int x, int y) { return frame_edit->get_x2(x, y); }
int CODE_EDIT_OBJECT::get_y2(int x, int y) { return frame_edit->get_y2(x, y); }

INST_CODE_EDIT_OBJECT::INST_CODE_EDIT_OBJECT(const char *guard, INST_CODE_OBJECT *o, int x, int y,
                                             EDIT_OBJECT *fe)
    : CODE_EDIT_OBJECT((check_guard(guard, GUARD), CODE_EDIT_OBJECT::GUARD), o, x, y, fe) {}

CODE_OBJECT *INST_CODE_EDIT_OBJECT::build_fixed(DDEV *d, RECTANGLE_OBJECT *frame) {
    return new INST_CODE_OBJECT(INST_CODE_OBJECT::INST_CODE_OBJECT_GUARD, d, font_id, text, context, table, frame,
                                get_id(), get_property(), is_visible(), is_connected());
}

// ---------------------------------------------------------------- creation

CODE_EDIT_OBJECT_NEW_OBJ::CODE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour)
    : CODE_EDIT_OBJECT_NEW_OBJ(LABEL{(check_guard(guard, GUARD), "Code")}, d, x, y, colour) {}

CODE_EDIT_OBJECT_NEW_OBJ::CODE_EDIT_OBJECT_NEW_OBJ(LABEL label, DDEV *d, int x, int y, int colour)
    : EDIT_OBJECT(d, new TEXTBOX_PROPERTY(DEFAULT_PROPERTY::default_property)) {
    text = copy_text(label.text);
    frame_edit = new RECTANGLE_EDIT_OBJECT_NEW_OBJ("Rectangle Edit Object Valiation", d, x, y, colour);
    // Adding 1 before halving rounds up: a width of 7 gives an offset of 4, and so does 8. Font 2
    // is measured because build_new creates the object with font 2.
    text_xoffset = (VCHAR::get_vchar_width(2, ' ') + 1) / 2;
    text_yoffset = (VCHAR::get_vchar_height(2) + 1) / 2;
}

CODE_EDIT_OBJECT_NEW_OBJ::~CODE_EDIT_OBJECT_NEW_OBJ() {
    delete[] text;
    drop_frame_edit(frame_edit);
}

void CODE_EDIT_OBJECT_NEW_OBJ::draw_alpha_object(int x, int y) {
    frame_edit->draw_alpha_object(x, y);
    DDEV *d = get_ddev();
    int xo = d ? d->x_origin : 0, yo = d ? d->y_origin : 0;
    int tx = smaller(frame_edit->get_x1(x, y), frame_edit->get_x2(x, y)) - xo + text_xoffset;
    int ty = smaller(frame_edit->get_y1(x, y), frame_edit->get_y2(x, y)) - yo + text_yoffset;
    VCHAR::write_str(font_id, tx, ty, text, get_colour() | 0x8000, 1);
}

CODE_OBJECT *CODE_EDIT_OBJECT_NEW_OBJ::build_new(DDEV *d, int x1, int y1, int x2, int y2) {
    // The last four arguments stand where build_fixed passes the id, property, visibility and
    // connection of an existing object, which a new one does not have yet.
    return new CODE_OBJECT(CODE_OBJECT::CODE_OBJECT_GUARD, d, 2, text, context, table, x1, y1, x2, y2, -1, nullptr,
                           1, 0);
}

// Yields one object, then null on later calls. The frame edit supplies only its corners and is not
// fixed itself, unlike in the existing-object case. The corners are passed on unsorted.
GRAPHIC_OBJECT_CORE *CODE_EDIT_OBJECT_NEW_OBJ::fix_object(int x, int y, DDEV *d) {
    if (fixed_cnt > 0)
        return nullptr;
    fixed_cnt++;
    return build_new(d, frame_edit->get_x1(x, y), frame_edit->get_y1(x, y), frame_edit->get_x2(x, y),
                     frame_edit->get_y2(x, y));
}

EDIT_OBJECT_LIST *CODE_EDIT_OBJECT_NEW_OBJ::get_edit_object_list() { return frame_edit->get_edit_object_list(); }
EDIT_OBJECT_LIST *CODE_EDIT_OBJECT_NEW_OBJ::get_parent_edit_object_list() {
    return frame_edit->get_parent_edit_object_list();
}
void CODE_EDIT_OBJECT_NEW_OBJ::set_parent_edit_object_list(EDIT_OBJECT_LIST *l) {
    frame_edit->set_parent_edit_object_list(l);
}
int CODE_EDIT_OBJECT_NEW_OBJ::get_x1(int x, int y) { return frame_edit->get_x1(x, y); }
int CODE_EDIT_OBJECT_NEW_OBJ::get_y1(int x, int y) { return frame_edit->get_y1(x, y); }
int CODE_EDIT_OBJECT_NEW_OBJ::get_x2(int x, int y) { return frame_edit->get_x2(x, y); }
int CODE_EDIT_OBJECT_NEW_OBJ::get_y2(int x, int y) { return frame_edit->get_y2(x, y); }

INST_CODE_EDIT_OBJECT_NEW_OBJ::INST_CODE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour)
    : CODE_EDIT_OBJECT_NEW_OBJ(LABEL{(check_guard(guard, GUARD), "Inst Code")}, d, x, y, colour) {}

CODE_OBJECT *INST_CODE_EDIT_OBJECT_NEW_OBJ::build_new(DDEV *d, int x1, int y1, int x2, int y2) {
    // Must keep the same arguments as the base build_new, as only the class and its guard differ.
    return new INST_CODE_OBJECT(INST_CODE_OBJECT::INST_CODE_OBJECT_GUARD, d, 2, text, context, table, x1, y1, x2,
                                y2, -1, nullptr, 1, 0);
}
