// TEXTBOX_OBJECT: construction, the text buffer and its extent, geometry
// through the frame, drawing, printing, the cursor, the keyboard focus and
// the "textbox" record.
#include "shapes/textbox.h"

#include <cstring>

#include "objects/catagory.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/box.h"
#include "settings/err_log.h"
#include "shapes/group.h"
#include "shapes/shape_common.h"
#include "shapes/textbox_font.h"
#include "shapes/vchar.h"
#include "toolkit/zone.h"

// Callers hand this array to a constructor as its first argument, and checked() tests it before
// the base class is built.
const char TEXTBOX_OBJECT::TEXTBOX_OBJECT_GUARD[] = "Textbox Object Valiation";
// One buffer serves all text boxes and holds the text of the box prepared last. A prepare and its
// refresh must therefore follow each other with no other box prepared in between.
char *TEXTBOX_OBJECT::refresh_buff = nullptr;
int TEXTBOX_OBJECT::refresh_buff_allocated = 0;
TEXTBOX_WINDOW_HOOKS textbox_window_hooks;

namespace {
// Called in the initializer of the base class, so a wrong guard is met before any member exists.
// It returns the core's own guard, the one the base constructor expects.
const char *checked(const char *guard) {
    check_shape_guard(guard, TEXTBOX_OBJECT::TEXTBOX_OBJECT_GUARD, shape_kind(GRAPHIC_OBJECT_TEXTBOX)->object_message);
    return graphic_object_core_guard;
}
int larger(int a, int b) { return a > b ? a : b; }

// The four hooks are used together, so one missing counts as all missing: it is noted, and the
// caller leaves the window's keyboard as it was.
bool hooks_ready() {
    const TEXTBOX_WINDOW_HOOKS &h = textbox_window_hooks;
    if (h.zone && h.display_font && h.keyboard_textbox && h.set_keyboard_textbox) return true;
    note_missing_hook("the drawing window's keyboard");
    return false;
}
}  // namespace

// The vector font has one scale shared by all boxes, so it is set anew before text is measured or
// drawn on the screen. It comes from the window's device, not from d, because inside a group the
// scale of d is the group's width in pixels. Without a window or a positive scale the last one
// stays.
void size_vector_font_to_window(const DDEV *d) {
    if (!d || !d->dwin || !ddev_of_window) return;
    const DDEV *w = ddev_of_window(d->dwin);
    if (w && w->scale > 0) VCHAR::scale_vchar(w->scale);
}

int TEXTBOX_OBJECT::checked_font_id(int font) { return vchar_font_id(font); }

// ---------------------------------------------------------------- constructors
TEXTBOX_OBJECT::TEXTBOX_OBJECT(const char *guard, TEXTBOX_OBJECT *s)
    : GRAPHIC_OBJECT_CORE(checked(guard), s), font_id(s->font_id), glued_to(s->glued_to), used(s->used) {
    // The copy gets a frame and a text buffer of its own, but the glue point list is the frame's,
    // shared by pointer. The frame has to exist before init_text_buff, which measures the text and
    // then reads the frame's corners.
    frame = get_rectangle_object(s->frame->clone_object());
    set_glue_point_list(frame->get_glue_point_list());
    copy_bounding_rectangle(frame);
    init_text_buff(s->text);
    tag = TEXTBOX_OBJECT_TAG;
}

TEXTBOX_OBJECT::TEXTBOX_OBJECT(const char *guard, DDEV *d, int font, const char *t, int x1, int y1, int x2, int y2,
                               OBJ_ID id, PROPERTY *p, int visible, int connected)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_TEXTBOX, id, p, visible, connected, nullptr),
      font_id(checked_font_id(font)) {
    // The default property is copied into a local one, so the shared default itself is never
    // handed to the frame.
    RECTANGLE_PROPERTY rp;
    if (DEFAULT_PROPERTY::default_property) rp.copy(DEFAULT_PROPERTY::default_property);
    frame = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, d, x1, y1, x2, y2, id, &rp, visible,
                                 connected);
    // The border starts one pixel thick, whatever thickness the default property has.
    if (PROPERTY *fp = frame->get_property()) fp->set_line_thickness(1);
    set_glue_point_list(frame->get_glue_point_list());
    copy_bounding_rectangle(frame);
    init_text_buff(t);
    tag = TEXTBOX_OBJECT_TAG;
}

// The box takes over f: the destructor deletes it, so the caller must not. It may not be null, as
// its glue points and bounds are read at once.
TEXTBOX_OBJECT::TEXTBOX_OBJECT(const char *guard, DDEV *d, int font, const char *t, RECTANGLE_OBJECT *f, OBJ_ID id,
                               PROPERTY *p, int visible, int connected)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_TEXTBOX, id, p, visible, connected, nullptr),
      frame(f), font_id(checked_font_id(font)) {
    set_glue_point_list(frame->get_glue_point_list());
    copy_bounding_rectangle(frame);
    init_text_buff(t);
    tag = TEXTBOX_OBJECT_TAG;
}

// Used for records of the oldest form, which have no background property. The base is built first,
// so read_property() already gives the box's property when the frame is made from it.
TEXTBOX_OBJECT::TEXTBOX_OBJECT(const char *guard, DDEV *d, int font, const char *t, float x1, float y1, float x2,
                               float y2, PROPERTY *p, GLUE_POINT_LIST *glue_points)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_TEXTBOX, -1, p, 1, 0, nullptr),
      font_id(checked_font_id(font)) {
    // The frame holds a property equal to the text box's.
    frame = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, d, x1, y1, x2, y2,
                                 const_cast<PROPERTY *>(read_property()), glue_points);
    // No bounding rectangle is copied here, because init_text_buff ends in adopt_frame_bounds,
    // which does it.
    set_glue_point_list(frame->get_glue_point_list());
    // The frame was scaled as it was made, and the text is measured on it
    // as it is set: what scale_object would do is done.
    init_text_buff(t);
    tag = TEXTBOX_OBJECT_TAG;
}

TEXTBOX_OBJECT::TEXTBOX_OBJECT(const char *guard, DDEV *d, int font, const char *t, float x1, float y1, float x2,
                               float y2, TEXTBOX_PROPERTY *p, TEXT_BACKGROUND_PROPERTY *background,
                               GLUE_POINT_LIST *glue_points)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_TEXTBOX, -1, p, 1, 0, nullptr),
      font_id(checked_font_id(font)) {
    // The frame is drawn with the background property and the text with p, so border and text can
    // differ in colour and thickness.
    frame = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, d, x1, y1, x2, y2, background,
                                 glue_points);
    set_glue_point_list(frame->get_glue_point_list());
    // The frame was scaled as it was made, and the text is measured on it
    // as it is set: what scale_object would do is done.
    init_text_buff(t);
    tag = TEXTBOX_OBJECT_TAG;
}

TEXTBOX_OBJECT::~TEXTBOX_OBJECT() {
    // The window holds a bare pointer to its keyboard box and the zone has it as handler
    // parameter; both must be cleared before the box is gone.
    if (has_keyboard_focus()) unset_keyboard_focus();
    // The constructors pointed the list at the frame's. The box's own list is put back before the
    // frame is deleted, or the base destructor would still find the list of a frame that no longer
    // exists.
    set_glue_point_list(get_own_glue_point_list());
    delete[] text;
    delete frame;
}

// Checks the core pointer first, then goes through get_derived_object to the overload below, which
// checks kind and tag.
TEXTBOX_OBJECT *get_textbox_object(GRAPHIC_OBJECT_CORE *o) {
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return get_textbox_object(o->get_derived_object());
}
TEXTBOX_OBJECT *get_textbox_object(void *p) {
    GRAPHIC_OBJECT_CORE *o = get_graphic_object_core(p);
    // The tag is read only when the type says text box, since the cast would be wrong for another
    // kind. For those 0 is passed on to the check.
    uint32_t tag = o->get_type() == GRAPHIC_OBJECT_TEXTBOX ? static_cast<TEXTBOX_OBJECT *>(o)->get_tag() : 0;
    check_shape_kind(o, GRAPHIC_OBJECT_TEXTBOX, tag);
    return static_cast<TEXTBOX_OBJECT *>(o);
}

// Code objects are built on the text box and carry its tag, but have types of their own that
// get_textbox_object does not accept. Keyboard handling goes through here so that it works for
// them too; everything else gets the strict check.
TEXTBOX_OBJECT *textbox_or_derived(void *p) {
    GRAPHIC_OBJECT_CORE *o = get_graphic_object_core(p);
    GRAPHIC_OBJECT_TYPE t = o->get_type();
    if ((t == GRAPHIC_OBJECT_CODE || t == GRAPHIC_OBJECT_INST_CODE) &&
        static_cast<TEXTBOX_OBJECT *>(o)->get_tag() == TEXTBOX_OBJECT_TAG)
        return static_cast<TEXTBOX_OBJECT *>(o);
    return get_textbox_object(p);
}

// ---------------------------------------------------------------- text
void TEXTBOX_OBJECT::init_text_buff(const char *s) {
    // Must be null before the first set_text, which deletes the old buffer. A null s gives the
    // text "Textbox", while an empty string stays empty.
    text = nullptr;
    set_text(s ? s : "Textbox");
}

void TEXTBOX_OBJECT::set_text(const char *s) {
    if (!s) s = "";
    size_t n = std::strlen(s);
    // The capacity is a 32-bit count, so is the longest text a box takes.
    if (n > (size_t)0x7fffff00) n = 0x7fffff00;
    // The new buffer is filled before the old one is deleted, so s may point into the box's own
    // text. There is room for the final zero and 16 more characters: "abc" gets 20 bytes. At the
    // longest text the capacity is 0x7fffff11, which still fits 32 bits.
    char *t = new char[n + 17];
    std::memcpy(t, s, n);
    t[n] = 0;
    delete[] text;
    text = t;
    capacity = (int32_t)(n + 17);
    // A shorter text pulls the cursor back to its end: with the cursor at 10 and the new text
    // "abc" it becomes 3.
    if (cursor > (int)n) cursor = (int)n;
    // Measuring comes first, because adopt_frame_bounds uses the extent to decide how far the
    // visible rectangle reaches.
    measure_text();
    adopt_frame_bounds();
}

// The left margin is half the width of a space, rounded up: a width of 9 gives 5, a width of 8
// gives 4. The top margin below is half the font height in the same way.
int TEXTBOX_OBJECT::text_xoffset() const { return (textbox_font::width(font_id, ' ') + 1) / 2; }
int TEXTBOX_OBJECT::text_yoffset() const { return (textbox_font::height(font_id) + 1) / 2; }

// The extent includes the left and top margins, so it counts from the frame's corner and not from
// where the text begins. The sums are made in 64 bits and clamped, as a long text at a high zoom
// can pass the pixel range.
void TEXTBOX_OBJECT::measure_text() {
    size_vector_font_to_window(get_ddev());
    VCHAR_EXTENT e = VCHAR::calc_area(font_id, text);
    text_width = clamp_pixel((int64_t)e.width + text_xoffset());
    text_height = clamp_pixel((int64_t)e.height + text_yoffset());
}

// The bounding rectangle stays the frame's; only the visible one grows to hold text that runs
// over. With a frame from x 100 to 200, a text extent of 150 makes the visible right edge 250,
// while one of 60 leaves it at 200.
void TEXTBOX_OBJECT::adopt_frame_bounds() {
    copy_bounding_rectangle(frame);
    int x1 = frame->get_x1(), y1 = frame->get_y1();
    int x2 = larger(clamp_pixel((int64_t)x1 + text_width), frame->get_x2());
    int y2 = larger(clamp_pixel((int64_t)y1 + text_height), frame->get_y2());
    set_visible_bounding_rectangle(x1, y1, x2, y2);
}

void TEXTBOX_OBJECT::send_change_font_signal(int font) {
    // Erasing writes the text over itself, so it has to happen while font_id is still the old
    // font.
    dwin_erase();
    font_id = checked_font_id(font);
    // The extent follows the new font at once: otherwise what the window
    // redraws around the box is still the old font's.
    measure_text();
    adopt_frame_bounds();
    dwin_draw();
}

// ---------------------------------------------------------------- geometry
int TEXTBOX_OBJECT::cuts_rectangle(int x1, int y1, int x2, int y2) { return frame->cuts_rectangle(x1, y1, x2, y2); }

// set_frame sets the device of the box itself, not the member called frame, which is told
// separately. The text is not measured for the new device here; scale_object does that.
void TEXTBOX_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    frame->set_ddev(d);
}

void TEXTBOX_OBJECT::transform_object(T_MATRIX *m) {
    // The frame holds the geometry, so it is transformed and the box copies the result. The text
    // is not measured again here.
    frame->transform_object(m);
    copy_bounding_rectangle(frame);
}

void TEXTBOX_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    frame->transform_object_between_groups(from, to);
    // The device must be the new one before scale_object runs, because the text is measured
    // through get_ddev().
    set_frame(to);
    scale_object();
}

// The text is measured again: at another zoom it covers other pixels, and
// what the window redraws and clips to must hold it.
void TEXTBOX_OBJECT::scale_object() {
    frame->scale_object();
    measure_text();
    adopt_frame_bounds();
}

void TEXTBOX_OBJECT::reregister_object() {
    // The frame goes first, as the box takes its bounds from the frame's corners.
    frame->reregister_object();
    reregister_object_view();
}

// Takes the frame's corners as they stand; the method below has the frame work out its own view
// first.
void TEXTBOX_OBJECT::reregister_object_view() { adopt_frame_bounds(); }
void TEXTBOX_OBJECT::reregister_object_view_of_frame() {
    frame->reregister_object_view();
    adopt_frame_bounds();
}

// The mark is kept in both box and frame, so each change has to reach both.
void TEXTBOX_OBJECT::not_used() {
    frame->not_used();
    used = 0;
}

void TEXTBOX_OBJECT::set_used(int f) {
    frame->set_used(f);
    used = f;
}

void TEXTBOX_OBJECT::fix_loaded_glue_point_id() { glued_to.xlat_id(); }

void TEXTBOX_OBJECT::xlat_cloned_glue_point() {
    // The glue point this box is attached to is kept in glued_to, which the base does not know of,
    // so it is translated here besides what the base does.
    glued_to.xlat_id();
    GRAPHIC_OBJECT_CORE::xlat_cloned_glue_point();
}

// ---------------------------------------------------------------- drawing
int TEXTBOX_OBJECT::text_origin_x() const {
    // Window position of the text: the corner less the view's origin, plus the margin. A corner at
    // 300, an origin of 100 and a margin of 4 give 204.
    return clamp_pixel((int64_t)frame->get_x1() - frame_x_origin(get_ddev()) + text_xoffset());
}
int TEXTBOX_OBJECT::text_origin_y() const {
    return clamp_pixel((int64_t)frame->get_y1() - frame_y_origin(get_ddev()) + text_yoffset());
}

int TEXTBOX_OBJECT::property_thickness() const {
    const PROPERTY *p = read_property();
    return p ? p->get_line_thickness() : 1;
}

void TEXTBOX_OBJECT::write_text(int colour, int thickness) {
    // Another window may have set the shared font scale since this box was measured.
    size_vector_font_to_window(get_ddev());
    VCHAR::write_str(font_id, text_origin_x(), text_origin_y(), text, colour, thickness);
}

// Code objects draw their text through the text box's drawing.
static void check_textbox_kind(GRAPHIC_OBJECT_CORE *o) {
    // Kinds other than the two code types must pass as a real text box.
    GRAPHIC_OBJECT_TYPE t = o->get_type();
    if (t != GRAPHIC_OBJECT_CODE && t != GRAPHIC_OBJECT_INST_CODE) check_shape_type(o, GRAPHIC_OBJECT_TEXTBOX);
}

void TEXTBOX_OBJECT::draw_object(int c) {
    check_textbox_kind(this);
    // For the frame, c only picks the mode: 0 erases, the 0x8000 bit draws by exclusive or, and
    // the rest draws in the frame's own colours. The text is written with c itself.
    if (c == 0) frame->dwin_erase();
    else if (c & 0x8000) frame->dwin_draw_xor();
    else frame->dwin_draw();
    write_text(c, property_thickness());
    // The cursor is drawn by exclusive or, so it goes on last, over the finished text; drawing it
    // a second time takes it off.
    if (cursor_shown) draw_cursor(0x800F);
}

void TEXTBOX_OBJECT::erase_object(int c) {
    check_textbox_kind(this);
    // The cursor comes off first, while the pixels under it are those it was drawn on; after the
    // text is erased the exclusive or would leave marks. cursor_shown stays set, so the next draw
    // puts the cursor back.
    if (cursor_shown) draw_cursor(0x800F);
    if (c & 0x8000) frame->dwin_draw_xor();
    else frame->dwin_erase();
    write_text(c, property_thickness());
}

void TEXTBOX_OBJECT::draw_dither_object(int c) {
    check_textbox_kind(this);
    if (c == 0) frame->dwin_erase_dither();
    else if (c & 0x8000) frame->dwin_draw_dither_xor();
    else frame->dwin_draw_dither();
    // The dithered forms write the text at thickness 1, whatever the property says. Erasing uses
    // the same thickness, so it covers the same strokes.
    write_text(c, 1);
    if (cursor_shown) draw_cursor(0x800F);
}

void TEXTBOX_OBJECT::erase_dither_object(int c) {
    check_textbox_kind(this);
    if (cursor_shown) draw_cursor(0x800F);
    if (c & 0x8000) frame->dwin_draw_dither_xor();
    else frame->dwin_erase_dither();
    write_text(c, 1);
}

// ---------------------------------------------------------------- printing
void TEXTBOX_OBJECT::pdraw_object(PRT_PARAM *p) {
    frame->pdraw_object(p);
    // Unlike text_origin_x, no view origin is taken off: the printed position must not depend on
    // how the window is scrolled.
    int x = clamp_pixel((int64_t)frame->get_x1() + text_xoffset());
    int y = clamp_pixel((int64_t)frame->get_y1() + text_yoffset());
    VCHAR::pwrite_str(p, get_ddev(), font_id, x, y, text, get_colour(), property_thickness());
}

// Inside a group the frame is placed by the group; the text goes to the
// frame's top-left corner on the page at the size it has outside a group
// (the font has one size per document, not one per group).
void TEXTBOX_OBJECT::pdraw_group_relative_object(PRT_PARAM *p, float s, float x, float y) {
    frame->pdraw_group_relative_object(p, s, x, y);
    // The member frame's scale is the group's width in pixels; s is that
    // width in document units, so this turns the margins into document units.
    double per_pixel = (double)s / frame_scale(get_ddev());
    // The placement is a fraction of the group's width, so s scales both directions. With
    // placement 0.25, s 0.5, x 1.0, a frame scale of 1000 and a margin of 4 pixels, X is 0.125 +
    // 1.0 + 0.002 = 1.127.
    double X = (double)frame->get_group_relative_placement_x() * s + x + text_xoffset() * per_pixel;
    double Y = (double)frame->get_group_relative_placement_y() * s + y + text_yoffset() * per_pixel;
    // A local device stands in for the group's, so the text is not sized by the group's scale.
    // Positions become whole steps of 1/4096 of a document unit: 1.127 becomes 4616.
    DDEV page;
    page.scale = 4096;
    VCHAR::pwrite_str(p, &page, font_id, clamp_pixel((int64_t)(X * page.scale)), clamp_pixel((int64_t)(Y * page.scale)),
                      text, get_colour(), property_thickness());
}

// ---------------------------------------------------------------- cursor
void TEXTBOX_OBJECT::draw_cursor(int c) {
    size_vector_font_to_window(get_ddev());
    VCHAR_CURSOR k = VCHAR::gen_cursor_details(font_id, text, cursor);
    int cx = k.x, cy = k.y, cw = k.width, ch = k.height;
    // The block reaches past the character to the left and top by an eighth of its size, but at
    // least 3 pixels: a width of 40 gives 5, a width of 16 gives 3.
    int mx = cw / 8 < 3 ? 3 : cw / 8;
    int my = ch / 8 < 3 ? 3 : ch / 8;
    int64_t x = text_origin_x(), y = text_origin_y();
    draw_solid_box(clamp_pixel(x + cx - mx), clamp_pixel(y + cy - my), clamp_pixel(x + cx + cw - 1),
                   clamp_pixel(y + cy + ch - 1), c);
}

void TEXTBOX_OBJECT::cursor_on() {
    // Drawing twice would remove the cursor, so the flag makes a repeated call do nothing.
    // cursor_off relies on it the same way.
    if (cursor_shown) return;
    draw_cursor(0x800F);
    cursor_shown = 1;
}

void TEXTBOX_OBJECT::cursor_off() {
    if (!cursor_shown) return;
    draw_cursor(0x800F);
    cursor_shown = 0;
}

void TEXTBOX_OBJECT::cursor_set(int i) {
    // The position after the last character is allowed; anything outside is ignored and the cursor
    // stays. Nothing is redrawn, so a shown cursor has to be turned off before the move and on
    // after it, or the old block remains on the screen.
    if (i >= 0 && (size_t)i <= std::strlen(text)) cursor = i;
}

// ---------------------------------------------------------------- keystroke redraw
void TEXTBOX_OBJECT::prepare_to_refresh_textbox() {
    // Call this before the text is edited: refresh_textbox needs the old text beside the new one.
    // The buffer grows when needed and is never made smaller, and the copy includes the final
    // zero.
    size_t need = std::strlen(text) + 1;
    if ((size_t)refresh_buff_allocated < need) {
        delete[] refresh_buff;
        refresh_buff = new char[need];
        refresh_buff_allocated = (int)need;
    }
    std::memcpy(refresh_buff, text, need);
}

void TEXTBOX_OBJECT::refresh_textbox() {
    size_vector_font_to_window(get_ddev());
    // The old text goes along with the new one, so the update can work from the difference; the
    // frame is not redrawn. If no box was ever prepared, the old text counts as empty.
    VCHAR::write_str_update(font_id, text_origin_x(), text_origin_y(), text, refresh_buff ? refresh_buff : "",
                            get_colour(), 0, 1);
    measure_text();
    // A text that grew past what the box covered must be inside what the
    // window redraws and clips to from now on.
    adopt_frame_bounds();
}

// ---------------------------------------------------------------- keyboard focus
DWIN *TEXTBOX_OBJECT::window() const { return get_ddev() ? get_ddev()->dwin : nullptr; }

int TEXTBOX_OBJECT::has_keyboard_focus() const {
    // The window is asked instead of a flag in the box, so focus moving to another box needs no
    // notice to this one.
    DWIN *w = window();
    return w && textbox_window_hooks.keyboard_textbox && textbox_window_hooks.keyboard_textbox(w) == this;
}

void TEXTBOX_OBJECT::set_keyboard_focus() {
    // Only the flag is set; the cursor appears with the next draw. A box that had the keyboard
    // before is not told here, which is the work of take_keyboard_focus.
    cursor_shown = 1;
    DWIN *w = window();
    if (!w || !hooks_ready()) return;
    // The box is registered as the handler's parameter, and textbox_char_received finds it again
    // from there.
    if (ZONE *z = textbox_window_hooks.zone(w))
        z->set_obj_char_received(task_func(&TEXTBOX_OBJECT::textbox_char_received), this);
    textbox_window_hooks.display_font(w, font_id);
    textbox_window_hooks.set_keyboard_textbox(w, this);
    make_connected(1);
}

void TEXTBOX_OBJECT::unset_keyboard_focus() {
    // The cursor flag and the selection mark are left as they are; send_connect_signal sets both
    // itself.
    DWIN *w = window();
    if (!w || !hooks_ready()) return;
    if (ZONE *z = textbox_window_hooks.zone(w))
        z->set_obj_char_received(static_cast<TASK_MOUSE_FUNC>(&TASK::dummy_func), nullptr);
    textbox_window_hooks.display_font(w, -1);
    textbox_window_hooks.set_keyboard_textbox(w, nullptr);
}

void TEXTBOX_OBJECT::take_keyboard_focus() {
    DWIN *w = window();
    if (w && hooks_ready()) {
        ZONE *z = textbox_window_hooks.zone(w);
        // Only the window's own keyboard box is taken for a box: the
        // parameter of another handler (a text field's) is no object.
        TEXTBOX_OBJECT *other = textbox_window_hooks.keyboard_textbox(w);
        // The former box is sent key 27, Escape, while the window still names it as its keyboard
        // box, so it ends its input through its own key handling before this box takes over.
        if (z && other && other != this && z->get_char_received_param() == other) other->write_char_to_textbox(27);
    }
    set_keyboard_focus();
}

void TEXTBOX_OBJECT::send_connect_signal() {
    // Erasing comes before the flags change, so that a cursor now on the screen is removed with
    // the text.
    dwin_erase();
    make_connected(!is_connected());
    if (is_connected()) take_keyboard_focus();
    else unset_keyboard_focus();
    // unset_keyboard_focus does not touch the flag, so it is brought in line with the selection
    // here, and the draw below shows or omits the cursor accordingly.
    cursor_shown = is_connected();
    dwin_draw();
}

void TEXTBOX_OBJECT::textbox_char_received(MOUSE *m, MOUSE *) {
    // The receiving box is taken from the parameter of the zone that launched the handler. A key
    // without a zone, event or parameter is dropped.
    ZONE *z = ZONE::get_launch_zone();
    if (!z || !m || !z->get_char_received_param()) return;
    textbox_or_derived(z->get_char_received_param())->write_char_to_textbox(m->key);
}

void TEXTBOX_OBJECT::notify_replace(GRAPHIC_OBJECT_CORE *n) {
    // Setting the focus on n overwrites the window's entries, so this box needs no unset of its
    // own. The replacement may be a code object, hence textbox_or_derived.
    if (has_keyboard_focus()) textbox_or_derived(n)->set_keyboard_focus();
}

void TEXTBOX_OBJECT::add_to_group(int x, int y) {
    if (has_keyboard_focus()) unset_keyboard_focus();
    GROUP_OBJECT::common_add_to_group(this, x, y);
}

void TEXTBOX_OBJECT::gather_to_group(int x, int y) { GROUP_OBJECT::common_gather_to_group(this, x, y); }

// ---------------------------------------------------------------- properties
void TEXTBOX_OBJECT::notify_property_change(PROPERTY *p) {
    // A background property belongs to the frame; any other goes to the box and changes the text.
    if (p && p->get_type() == TEXT_BACKGROUND_PROPERTY_TYPE) frame->notify_property_change(p);
    else GRAPHIC_OBJECT_CORE::notify_property_change(p);
}

void TEXTBOX_OBJECT::change_properties(int x, int y) {
    PROPERTY *p = get_property();
    if (!p) return;
    // The frame's property goes along as the second one, so one dialog covers text and background;
    // notify_property_change sorts out the answers by type.
    CONTROL_FRAME *f = p->invoke_property_dialog(
        x - 8, y - 8, task_func(&GRAPHIC_OBJECT_CORE::notify_property_change_and_refresh), this, frame->get_property());
    if (f && property_dialog_hooks.draw_dialog) property_dialog_hooks.draw_dialog(f);
}

void TEXTBOX_OBJECT::change_catagory_list(int, int) { change_shape_catagory_list(this); }

void TEXTBOX_OBJECT::refresh_catagory_list_of_bounding_rectangle() {
    PROPERTY *own = get_property();
    if (!own) return;
    EFFECTIVE_PROPERTY e;
    // The property found for the categories belongs to the caller here, so it is deleted after the
    // frame has been notified. If there is none, the frame keeps its present one.
    if (PROPERTY *bg = e.get_property(own->get_catagory_list(), TEXT_BACKGROUND_PROPERTY_TYPE)) {
        frame->notify_property_change(bg);
        delete bg;
    }
}

void TEXTBOX_OBJECT::refresh_catagory_list() {
    refresh_catagory_list_of_bounding_rectangle();
    GRAPHIC_OBJECT_CORE::refresh_catagory_list();
}

// ---------------------------------------------------------------- record
void TEXTBOX_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    // The order written here is the contract with load_textbox, which pops the same values from
    // the last to the first. A change in one needs the same change in the other, and a new form
    // for older records.
    w->write_func_start("textbox");
    w->write(frame->get_sx1());
    w->write(frame->get_sy1());
    w->write(frame->get_sx2());
    w->write(frame->get_sy2());
    // Both properties are always written, as defaults where the box or frame has none, because the
    // loader expects them in their places.
    if (const PROPERTY *p = read_property()) p->save_record(w);
    else {
        TEXTBOX_PROPERTY tp;
        tp.save(w);
    }
    if (const PROPERTY *fp = frame->read_property()) {
        // The frame may hold another kind of property, a rectangle's for instance, so its values
        // are copied into a background property to get the right record.
        TEXT_BACKGROUND_PROPERTY b(const_cast<PROPERTY *>(fp));  // a copy only reads its source
        b.save(w);
    } else {
        TEXT_BACKGROUND_PROPERTY b;
        b.save(w);
    }
    glued_to.save(w);
    glue_save(frame, w);
    w->write_nl();
    w->write(font_id);
    w->write_nl();
    w->write((int)std::strlen(text), text);
    w->write_func_end(0);
}

namespace {
// form 0: 2.0, 1: 2.1 and 2.2, 2: 2.3 and later.
void *load_textbox(READ_OBJECT_LIST *r, int form) {
    // Values come off in reverse: text, font, glue points, then the parts that depend on the form,
    // and the corners from y2 back to x1. Popping a part the form does not have would shift all
    // that follow.
    char *t = static_cast<char *>(r->pop_param("!2"));
    long font = r->pop_param_long();
    GLUE_POINT_LIST *glue = glue_optional_param(r, 2);
    GLUE_POINT_ID *gid = nullptr;
    if (form == 2) gid = static_cast<GLUE_POINT_ID *>(r->pop_param("glue_point_id"));
    PROPERTY *bg = nullptr;
    if (form >= 1) bg = static_cast<PROPERTY *>(r->pop_param("text_background_property"));
    PROPERTY *tp = static_cast<PROPERTY *>(r->pop_param("textbox_property"));
    float y2 = checked_document_value(r, r->pop_param_float());
    float x2 = checked_document_value(r, r->pop_param_float());
    float y1 = checked_document_value(r, r->pop_param_float());
    float x1 = checked_document_value(r, r->pop_param_float());
    TEXTBOX_OBJECT *b = nullptr;
    // Set up before the box is built, these tell afterwards whether each property was taken over.
    // One that was not, as after a parameter error, is released below.
    PROPERTY_HANDOVER text_handover(tp), background_handover(bg);
    if (!r->param_error()) {
        // A font id past the 32 bits of the field is as unknown as any other.
        int id = font < -0x7fffffffL || font > 0x7fffffffL ? -1 : (int)font;
        // The type of the property pointer picks the constructor: the general one gives the frame
        // the text's property, the typed one gives it a background of its own.
        if (form == 0)
            b = new TEXTBOX_OBJECT(TEXTBOX_OBJECT::TEXTBOX_OBJECT_GUARD, r->get_ddev(), id, t, x1, y1, x2, y2, tp,
                                   glue);
        else
            b = new TEXTBOX_OBJECT(TEXTBOX_OBJECT::TEXTBOX_OBJECT_GUARD, r->get_ddev(), id, t, x1, y1, x2, y2,
                                   static_cast<TEXTBOX_PROPERTY *>(tp), static_cast<TEXT_BACKGROUND_PROPERTY *>(bg),
                                   glue);
        if (gid) b->set_glued_to(*gid);
    }
    // Reached with or without a box. The text can go because set_text made its own copy; after a
    // parameter error b is still null and that is returned.
    delete[] t;
    delete gid;
    if (!background_handover.taken()) PROPERTY::release(bg);
    if (!text_handover.taken()) PROPERTY::release(tp);
    glue_delete_list(glue);
    return b;
}
}  // namespace

void *TEXTBOX_OBJECT::load_object_v2_0(READ_OBJECT_LIST *r) { return load_textbox(r, 0); }
void *TEXTBOX_OBJECT::load_object_v2_1(READ_OBJECT_LIST *r) { return load_textbox(r, 1); }
void *TEXTBOX_OBJECT::load_object_v2_3(READ_OBJECT_LIST *r) { return load_textbox(r, 2); }
void *TEXTBOX_OBJECT::load_object(READ_OBJECT_LIST *r) {
    // A version 2.0 or older takes the first form. For 2.2 the first check is positive and the
    // second negative, giving the 2.1 form; 2.3 makes the second check 0 and takes the last.
    if (r->check_version(2, 0) <= 0) return load_object_v2_0(r);
    if (r->check_version(2, 3) < 0) return load_object_v2_1(r);
    return load_object_v2_3(r);
}
