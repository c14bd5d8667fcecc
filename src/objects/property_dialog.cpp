// The property dialog, its group and text box forms, and the pictures of
// its line-end and thickness options.
#include "objects/property_dialog.h"

#include <cstring>

#include "objects/cat_selector.h"
#include "objects/line_end.h"
#include "objects/property.h"
#include "raster/box.h"
#include "raster/circle.h"
#include "raster/font.h"
#include "raster/line.h"
#include "raster/pixel.h"
#include "raster/screen.h"
#include "raster/thick_line.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/icon.h"
#include "toolkit/lens.h"
#include "toolkit/quick_palette.h"
#include "toolkit/widget_images.h"

// Lets the user edit a clone of a property through a quick palette, a dropper, a fill checkbox and
// three combo boxes whose rows are painted by the option functions. The dialog's constructor reads
// the layout settings, makes the clone and appends the controls; an edit callback then writes to
// the clone and calls notify_property_change as its last step, since the owner may delete the
// dialog there. The group and text box forms replace themselves with a newly built dialog to swap
// between the own and the background property. install_property_dialogs puts the opening functions
// into property_dialog_hooks and has to run before those hooks are used.
void PROPERTY_DIALOG_SETTINGS::read() {
    get_db_val("property_window.xlen", xlen);
    get_db_val("property_window.ylen", ylen);
    get_db_val("property_window.opt_x", opt_x);
    get_db_val("property_window.opt_y", opt_y);
    get_db_val("property_window.quick_palette_x1", quick_palette_x1);
    get_db_val("property_window.quick_palette_y1", quick_palette_y1);
    get_db_val("property_window.quick_palette_xlen", quick_palette_xlen);
    get_db_val("property_window.quick_palette_ylen", quick_palette_ylen);
    get_db_val("property_window.dropper_x", dropper_x);
    get_db_val("property_window.dropper_y", dropper_y);
    get_db_val("property_window.beaker_x", beaker_x);
    get_db_val("property_window.beaker_y", beaker_y);
    get_db_val("property_window.line_end_combobox_x", line_end_x);
    get_db_val("property_window.line_end_combobox_y", line_end_y);
    get_db_val("property_window.line_end_combobox_xlen", line_end_xlen);
    get_db_val("property_window.line_end_combobox_ylen", line_end_ylen);
    get_db_val("property_window.line_end_combobox_height", line_end_height);
    get_db_val("property_window.line_start_combobox_x", line_start_x);
    get_db_val("property_window.line_start_combobox_y", line_start_y);
    get_db_val("property_window.line_start_combobox_xlen", line_start_xlen);
    get_db_val("property_window.line_start_combobox_ylen", line_start_ylen);
    get_db_val("property_window.line_start_combobox_height", line_start_height);
    get_db_val("property_window.line_thickness_combobox_x", thickness_x);
    get_db_val("property_window.line_thickness_combobox_y", thickness_y);
    get_db_val("property_window.line_thickness_combobox_xlen", thickness_xlen);
    get_db_val("property_window.line_thickness_combobox_ylen", thickness_ylen);
    get_db_val("property_window.line_thickness_combobox_height", thickness_height);
    get_db_val("property_window.group_background_x", group_background_x);
    get_db_val("property_window.group_background_y", group_background_y);
    get_db_val("property_window.text_background_x", text_background_x);
    get_db_val("property_window.text_background_y", text_background_y);
}

// ---------------------------------------------------------------- option pictures

namespace {

// The sign of "none": a ring with a stroke through it.
void draw_none_sign(int xc, int yc, int sx1, int sy1, int sx2, int sy2) {
    draw_circle(xc, yc, 7, 4, 1);
    draw_line(sx1, sy1, sx2, sy2, 4);
}

// The line with a head of type i at (hx, ym), drawn from the other end.
void draw_line_with_head(int i, int fx, int hx, int ym, int line_colour) {
    // The shaft is drawn before the head object is asked for, so a type for which create returns
    // null still shows as a plain line.
    draw_line(fx, ym, hx, ym, line_colour);
    LINE_END_OBJECT *e = LINE_END_OBJECT::create(i);
    if (e)
        e->draw_object(fx, ym, hx, ym, line_colour);
    delete e;
}

// The combo box's closed box paints through the same call with a row's
// rectangle; a box of no height draws nothing.
bool usable_box(int x1, int y1, int x2, int y2) { return x2 >= x1 && y2 >= y1; }

}  // namespace

// Option 0 is the plain line with the none sign near its right end; other options pass i on as the
// line end type. For a row from x 0 to 99 and y 0 to 20, ym is 10, the line runs from 4 to 95, the
// ring is centred at 88 and its stroke goes from (93, 5) to (83, 15).
void draw_line_end_option(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c) {
    if (!usable_box(x1, y1, x2, y2))
        return;
    int ym = y1 + (y2 - y1) / 2;
    draw_solid_box(x1, y1, x2, y2, (*c)[2]);
    if (i == 0) {
        draw_line(x1 + 4, ym, x2 - 4, ym, (*c)[3]);
        draw_none_sign(x2 - 11, ym, x2 - 6, ym - 5, x2 - 16, ym + 5);
        return;
    }
    draw_line_with_head(i, x1 + 4, x2 - 4, ym, (*c)[3]);
}

// Mirror image of draw_line_end_option: the none sign sits 11 pixels in from the left edge, and
// the two ends are swapped in the call below so that the head lands at x1 + 4.
void draw_line_start_option(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c) {
    if (!usable_box(x1, y1, x2, y2))
        return;
    int ym = y1 + (y2 - y1) / 2;
    draw_solid_box(x1, y1, x2, y2, (*c)[2]);
    if (i == 0) {
        draw_line(x1 + 4, ym, x2 - 4, ym, (*c)[3]);
        draw_none_sign(x1 + 11, ym, x1 + 6, ym + 5, x1 + 16, ym - 5);
        return;
    }
    draw_line_with_head(i, x2 - 4, x1 + 4, ym, (*c)[3]);
}

void draw_thickness_option(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c) {
    if (!usable_box(x1, y1, x2, y2))
        return;
    int ym = y1 + (y2 - y1) / 2;
    draw_solid_box(x1, y1, x2, y2, (*c)[2]);
    // The width is the distance of i from 1, because option i stands for thickness i - 1. Option 1
    // gives 0, option 2 gives 1 and option 11 gives 10; option 0 stands for thickness -1 and gets
    // width 1, so that there is a line for the none sign to cross.
    int w = i - 1 < 0 ? 1 - i : i - 1;
    // Raises the line's y by half its width, rounded up: width 10 moves it 5 pixels above the
    // middle, width 1 moves it 1 and width 0 leaves it there.
    int y = ym - (w + 1) / 2;
    draw_line(x1 + 4, y, x2 - 4, y, (*c)[3], w);
    if (i == 0) {
        // Middle of the drawn line, which is 4 pixels shorter than the row at both ends: x1 = 0
        // and x2 = 99 give 91 / 2 + 4 = 49.
        int xm = x1 + (x2 - x1 - 8) / 2 + 4;
        draw_none_sign(xm, y, xm - 5, y + 5, xm + 5, y - 5);
    }
}

// ---------------------------------------------------------------- dialog

PROPERTY_DIALOG::PROPERTY_DIALOG(const char *name, int x, int y, PROPERTY *p, int destruct)
    : CONTROL_FRAME(name, CT_PROPERTY_DIALOG), property(nullptr), self_destruct(destruct), filled_frame(nullptr),
      line_end_combobox(nullptr), line_start_combobox(nullptr), thickness_combobox(nullptr), quick_palette(nullptr),
      dropper(nullptr), lens(nullptr), property_dialog_valid_word(0) {
    PROPERTY_DIALOG_SETTINGS s;
    s.read();
    // A nonzero result from validate_property means the property is rejected. The check comes
    // before the clone because everything below reads from the property.
    if (!p || p->validate_property())
        X_FATAL("trying to use invalid property\n");
    // From here on the dialog works on its own clone, which the destructor deletes. The caller's
    // object is not written to by the callbacks; its owner learns of a change through the clone's
    // notification.
    property = p->clone_object();
    set_colour_properties(get_default_colour());
    // Corners are inclusive, hence the - 1: x = 100 with xlen = 300 ends at 399.
    set_coord(x, y, x + s.xlen - 1, y + s.ylen - 1);
    set_border_required(BORDER_UNLESS_NESTED);
    set_border((_3D_TYPE_ENUM)5, 3);

    int qx = x + s.quick_palette_x1, qy = y + s.quick_palette_y1;
    quick_palette = new QUICK_PALETTE("quick_palette", qx, qy, qx + s.quick_palette_xlen - 1,
                                      qy + s.quick_palette_ylen - 1, CELL_WIDTH, CELL_HEIGHT, get_default_colour(),
                                      task_func(&PROPERTY_DIALOG::quick_palette_pressed),
                                      task_func(&PROPERTY_DIALOG::quick_palette_pressed),
                                      task_func(&PROPERTY_DIALOG::quick_palette_changed), this);
    dropper = new ICON("dropper_icon", x + s.dropper_x, y + s.dropper_y, dropper_icon_up, dropper_icon_down,
                       task_func(&PROPERTY_DIALOG::dropper_pressed_func), nullptr, nullptr, this, 0, 0);

    // A property without line ends yields -1 for both types. The two combo boxes are still created
    // in that case, and their set functions ignore the choice.
    LINE_END_PROPERTY *ends = property->get_line_end_property();
    int start_type = ends ? LINE_END_OBJECT::get_line_end_type(ends->get_line_start()) : -1;
    int end_type = ends ? LINE_END_OBJECT::get_line_end_type(ends->get_line_end()) : -1;
    // The closed box is a row plus the combo box's 8 pixels of frame; the
    // drop-down reaches the height key further down.
    line_start_combobox = new COMBOBOX(
        "line_start_combobox", x + s.line_start_x, y + s.line_start_y, x + s.line_start_x + s.line_start_xlen,
        y + s.line_start_y + s.line_start_ylen + s.line_start_height, start_type,
        task_func(&PROPERTY_DIALOG::set_line_end_start), s.line_start_ylen - 8,
        task_rfunc(&PROPERTY_DIALOG::get_line_end_opt_cnt), task_func(&PROPERTY_DIALOG::draw_line_start_opt), this);
    line_end_combobox = new COMBOBOX(
        "line_end_combobox", x + s.line_end_x, y + s.line_end_y, x + s.line_end_x + s.line_end_xlen,
        y + s.line_end_y + s.line_end_ylen + s.line_end_height, end_type,
        task_func(&PROPERTY_DIALOG::set_line_end_end), s.line_end_ylen - 8,
        task_rfunc(&PROPERTY_DIALOG::get_line_end_opt_cnt), task_func(&PROPERTY_DIALOG::draw_line_end_opt), this);
    // The initial row is the thickness plus 1, the inverse of set_line_thickness: thickness -1
    // selects row 0, 0 selects row 1 and 10 selects row 11.
    thickness_combobox = new COMBOBOX(
        "line_thickness_combobox", x + s.thickness_x, y + s.thickness_y, x + s.thickness_x + s.thickness_xlen,
        y + s.thickness_y + s.thickness_ylen + s.thickness_height, property->get_line_thickness() + 1,
        task_func(&PROPERTY_DIALOG::set_line_thickness), s.thickness_ylen - 8,
        task_rfunc(&PROPERTY_DIALOG::get_thickness_opt_cnt), task_func(&PROPERTY_DIALOG::draw_thickness_opt), this);

    // The checkbox reads and writes the fill state through the dialog's get and set functions. It
    // is handed to the frame below, and only that frame is appended to the dialog.
    CHECKBOX *filled = new CHECKBOX("filled_property_radio_button", x + s.beaker_x, y + s.beaker_y, beaker_empty_up,
                                    beaker_full_down, 1, 0, checkbox_get_func(&PROPERTY_DIALOG::get_filled_property),
                                    static_cast<CHECKBOX_SET_FUNC>(&PROPERTY_DIALOG::set_filled_property), this, 0);
    filled_frame = new CHECKBOX_FRAME("filled_property_radio_button_frame",
                                      static_cast<CHECKBOX_LOG_FUNC>(&PROPERTY_DIALOG::filled_frame_log), this,
                                      filled, nullptr);
    // The frame starts from the property's state, so that the first click
    // on a filled property empties it.
    filled_frame->set_internal_value(property->is_filled() ? 1 : 0);

    append_control(line_start_combobox);
    append_control(line_end_combobox);
    append_control(thickness_combobox);
    append_control(filled_frame);
    append_control(quick_palette);
    append_control(dropper);
    // Set last: until this line the word is 0, so a checking cast to PROPERTY_DIALOG refuses a
    // dialog that is still being built.
    property_dialog_valid_word = PROPERTY_DIALOG_VALID_WORD;
}

PROPERTY_DIALOG::~PROPERTY_DIALOG() {
    // Any value other than the valid word makes the checking casts fail while the teardown runs.
    property_dialog_valid_word = PROPERTY_DIALOG_VALID_WORD + 1;
    // The lens holds callbacks into this dialog, so it must not outlive it. The child controls are
    // not deleted here.
    delete lens;
    lens = nullptr;
    delete property;
    property = nullptr;
}

// The dialog's own rectangle keeps the pointer from what lies beneath; a
// self-destructing dialog goes as soon as the pointer reaches the rest of
// the screen.
void PROPERTY_DIALOG::init_control_frame() {
    ZONE *own = new ZONE();
    own->set_region(x1, y1, x2, y2);
    own->set_context(static_cast<TASK *>(this));
    append_zone(own);
    if (!self_destruct)
        return;
    ZONE *rest = new ZONE();
    // This region spans the full screen, the dialog's own rectangle included, so the two zones
    // overlap there. Only this one carries the callback that closes the dialog.
    rest->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    rest->set_context(static_cast<TASK *>(this));
    rest->set_obj_zone_activated(task_func(&PROPERTY_DIALOG::screen_entered));
    append_zone(rest);
}

// Deletes the object it runs on, so a self-destructing dialog has to be created with new, and no
// member may be used after this.
void PROPERTY_DIALOG::screen_entered(MOUSE *, MOUSE *) { delete this; }

// The quick palette shows the property's colour: the selected cell when it
// holds it, else the first cell that does, else cell 15 takes it.
void PROPERTY_DIALOG::draw_control() {
    // The frame is painted first; the steps below then correct the selection and repaint just the
    // cells concerned on top of it.
    CONTROL_FRAME::draw_control();
    QUICK_PALETTE *q = quick_palette;
    int colour = property->get_colour();
    int s = q->get_selected_colour();
    if (s != -1 && q->get_colour(s) == colour)
        return;
    // At most the first 16 cells are searched: a palette of 40 cells is searched from 0 to 15, one
    // of 8 cells from 0 to 7. An empty palette is left alone.
    int n = q->get_count() < SEARCHED_CELLS ? q->get_count() : SEARCHED_CELLS;
    if (n < 1)
        return;
    int k = -1;
    for (int i = 0; i < n && k < 0; i++)
        if (q->get_colour(i) == colour)
            k = i;
    if (k < 0) {
        // The last searched cell gives up its colour, which is cell 15 only when the palette has
        // at least 16 cells; with 8 cells it is cell 7.
        k = n - 1;
        q->set_colour(k, colour);
        // If the overwritten cell was already the selected one, there is no other cell to clear,
        // and the -1 keeps it from being drawn twice.
        if (s == k)
            s = -1;
    }
    // Select before drawing, so that both cells are painted in their new state: the chosen one as
    // selected, the former one as unselected. A former selection beyond the searched cells is
    // repainted too.
    q->select_colour(k);
    q->draw_colour_cell(k);
    if (s != -1)
        q->draw_colour_cell(s);
}

// Moves the selection and repaints the old and the new cell. On a hidden palette only the
// selection changes, and choosing the selected cell again does nothing.
void PROPERTY_DIALOG::select_cell(int i) {
    QUICK_PALETTE *q = quick_palette;
    int old = q->get_selected_colour();
    if (old == i)
        return;
    q->select_colour(i);
    if (!q->is_visible())
        return;
    if (old != -1)
        q->draw_colour_cell(old);
    q->draw_colour_cell(i);
}

// The owner may delete the dialog from its callback: nothing of it is
// touched after notify_property_change.
void PROPERTY_DIALOG::quick_palette_pressed(int i) {
    select_cell(i);
    property->set_colour(quick_palette->get_colour(i));
    property->notify_property_change();
}

// Reloads the palette's cells and repaints them if they are visible. The property keeps its colour
// and no notification is sent.
void PROPERTY_DIALOG::quick_palette_changed() {
    quick_palette->load();
    if (quick_palette->is_visible())
        quick_palette->refresh();
}

int PROPERTY_DIALOG::get_filled_property(int) { return property->is_filled(); }

// The first argument, the checkbox's id, is ignored because the dialog has a single fill checkbox.
// As in the other set functions, the notification comes last.
void PROPERTY_DIALOG::set_filled_property(int, int state) {
    property->make_filled(state);
    property->notify_property_change();
}

// Only writes the frame's value to the debug log, for instance 1 as 0x0001; the property changes
// through set_filled_property. The cast matches the unsigned int that %X expects.
void PROPERTY_DIALOG::filled_frame_log(long v) { write_debug_str(100, 0, "0x%04X", (unsigned)v); }

// The combo box row serves directly as the line end type, the same number draw_line_start_option
// uses for its picture. Without a line end property nothing changes and nobody is notified.
void PROPERTY_DIALOG::set_line_end_start(int type) {
    LINE_END_PROPERTY *ends = property->get_line_end_property();
    if (!ends)
        return;
    ends->set_line_start(type);
    property->notify_property_change();
}

// Counterpart of set_line_end_start for the other end of the line, with the same silent return
// when the property has no line ends.
void PROPERTY_DIALOG::set_line_end_end(int type) {
    LINE_END_PROPERTY *ends = property->get_line_end_property();
    if (!ends)
        return;
    ends->set_line_end(type);
    property->notify_property_change();
}

// Accepts rows 0 to 11 and stores the row minus 1, so the thickness ranges from -1 to 10. A row
// outside that range is dropped without a notification.
void PROPERTY_DIALOG::set_line_thickness(int option) {
    if (option >= THICKNESS_OPTIONS || option < 0)
        return;
    property->set_line_thickness(option - 1);
    property->notify_property_change();
}

// This and the next two members only forward to the free functions, which keep no state; the combo
// boxes need member functions of the dialog as their drawing callbacks.
void PROPERTY_DIALOG::draw_line_end_opt(int i, int ax1, int ay1, int ax2, int ay2, COLOUR_PROPERTIES *c) {
    draw_line_end_option(i, ax1, ay1, ax2, ay2, c);
}
void PROPERTY_DIALOG::draw_line_start_opt(int i, int ax1, int ay1, int ax2, int ay2, COLOUR_PROPERTIES *c) {
    draw_line_start_option(i, ax1, ay1, ax2, ay2, c);
}
void PROPERTY_DIALOG::draw_thickness_opt(int i, int ax1, int ay1, int ax2, int ay2, COLOUR_PROPERTIES *c) {
    draw_thickness_option(i, ax1, ay1, ax2, ay2, c);
}

// The lens reports a left press as a pick and the other buttons as the end.
void PROPERTY_DIALOG::dropper_pressed_func(MOUSE *, MOUSE *) {
    // Removes a lens left from an earlier press, so the dialog holds one lens at most; deleting a
    // null pointer does nothing.
    delete lens;
    lens = new LENS(task_func(&PROPERTY_DIALOG::pick_palette_object),
                    task_func(&PROPERTY_DIALOG::pick_palette_object_abort),
                    task_func(&PROPERTY_DIALOG::pick_palette_object_abort), this);
}

// Takes the colour of the screen pixel under the pointer into the selected palette cell and the
// property. The lens is not removed here, so the picking stays on until pick_palette_object_abort,
// the next dropper press or the end of the dialog.
void PROPERTY_DIALOG::pick_palette_object(MOUSE *current, MOUSE *) {
    if (!current)
        return;
    // A negative pixel value is not taken as a colour and leaves palette and property as they are.
    int c = get_pixel(current->x, current->y);
    if (c < 0)
        return;
    QUICK_PALETTE *q = quick_palette;
    if (q->get_count() < 1)
        return;
    // With no cell selected, the last of the first 16 cells is chosen: cell 9 in a palette of 10
    // cells, cell 15 in one of 40. After this s is a real cell, which set_colour below relies on.
    if (q->get_selected_colour() == -1)
        q->select_colour(q->get_count() < SEARCHED_CELLS ? q->get_count() - 1 : SEARCHED_CELLS - 1);
    int s = q->get_selected_colour();
    // Overwrites the cell's former colour, unlike quick_palette_pressed, which only reads the
    // palette.
    q->set_colour(s, c);
    if (q->is_visible())
        q->draw_colour_cell(s);
    property->set_colour(c);
    property->notify_property_change();
}

// Ends the picking without undoing colours already picked. The pointer is cleared so that neither
// the next dropper press nor the destructor deletes the lens a second time.
void PROPERTY_DIALOG::pick_palette_object_abort(MOUSE *, MOUSE *) {
    delete lens;
    lens = nullptr;
}

PROPERTY_DIALOG *get_property_dialog_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(PROPERTY_DIALOG, c, get_property_dialog_valid_word,
                        PROPERTY_DIALOG::PROPERTY_DIALOG_VALID_WORD, "invalid PROPERTY_DIALOG\n");
}

// The pointer must have been made from a CONTROL pointer: the cast from void does no address
// adjustment and the compiler cannot check it.
PROPERTY_DIALOG *get_property_dialog_control(void *p) {
    WIDGET_CHECKED_CAST(PROPERTY_DIALOG, static_cast<CONTROL *>(p), get_property_dialog_valid_word,
                        PROPERTY_DIALOG::PROPERTY_DIALOG_VALID_WORD, "invalid PROPERTY_DIALOG\n");
}

// ---------------------------------------------------------------- group and text box forms

namespace {

// Returns a new[] array that the caller must release with delete[]. A null name becomes an empty
// string; the length counts the terminator, so "abc" takes 4 bytes.
char *copy_name(const char *s) {
    size_t n = strlen(s ? s : "") + 1;
    char *c = new char[n];
    memcpy(c, s ? s : "", n);
    return c;
}

// The property the dialog edits in a mode: the own one, or a background
// property of the dialog's class made from the background.
template <class BACKGROUND> struct SHOWN {
    // Set only when a background property was built here, and then owned by this object; shown may
    // instead point to the caller's own property, which must not be deleted.
    PROPERTY *made = nullptr;
    PROPERTY *shown = nullptr;
    SHOWN(PROPERTY *own, PROPERTY *background, int mode) {
        // The own property is also the fallback for mode 0 when there is no background to show.
        if (mode || !background) {
            shown = own;
            return;
        }
        made = new BACKGROUND(background);
        shown = made;
    }
    ~SHOWN() { delete made; }
};

}  // namespace

SWITCHING_PROPERTY_DIALOG::SWITCHING_PROPERTY_DIALOG(const char *name, int ax, int ay, PROPERTY *shown, PROPERTY *o,
                                                     PROPERTY *b, int m, int destruct, const char *icon_x_key,
                                                     const char *icon_y_key, const char *icon_name, SCRN_BLK *up,
                                                     SCRN_BLK *down)
    : PROPERTY_DIALOG(name, ax, ay, shown, destruct), dialog_name(copy_name(name)), x(ax), y(ay), own(o),
      background(b), mode(m), switch_icon(nullptr) {
    // The icon's position comes from keys passed in by the derived class, since the group and text
    // box forms place their icons separately. It is relative to the dialog's corner.
    int icon_x, icon_y;
    get_db_val(icon_x_key, icon_x);
    get_db_val(icon_y_key, icon_y);
    // The icon looks pressed while the background is edited.
    switch_icon = new ICON(icon_name, ax + icon_x, ay + icon_y, m ? up : down, m ? down : up,
                           task_func(&SWITCHING_PROPERTY_DIALOG::switch_pressed),
                           task_func(&SWITCHING_PROPERTY_DIALOG::switch_released), nullptr, this, 0, 0);
    // Appended after the base constructor has added the common controls.
    append_control(switch_icon);
}

// Only the name copy is released. own and background are borrowed pointers, kept for building the
// other dialog, so they have to stay valid as long as the dialog can be switched.
SWITCHING_PROPERTY_DIALOG::~SWITCHING_PROPERTY_DIALOG() { delete[] dialog_name; }

// The dialog of the other mode takes this one's place.
void SWITCHING_PROPERTY_DIALOG::switch_pressed(MOUSE *, MOUSE *) {
    // Without a background property there is no second mode, and the press has no effect.
    if (!background)
        return;
    // The replacement must be built before the delete, because make_other reads this dialog's
    // name, position and properties. Its pointer is a local variable, so it can still be drawn
    // once this object is gone.
    SWITCHING_PROPERTY_DIALOG *other = make_other();
    delete this;
    other->draw();
}

// The SHOWN temporary lives until the base constructor call has finished. By then PROPERTY_DIALOG
// has cloned the property it was given, so the background property made for the occasion can be
// deleted with the temporary.
GROUP_PROPERTY_DIALOG::GROUP_PROPERTY_DIALOG(const char *name, int ax, int ay, PROPERTY *o, PROPERTY *b, int m,
                                             int destruct)
    : SWITCHING_PROPERTY_DIALOG(name, ax, ay, SHOWN<GROUP_BACKGROUND_PROPERTY>(o, b, m).shown, o, b, m, destruct,
                                "property_window.group_background_x", "property_window.group_background_y",
                                "group_background_icon", group_background2_icon_up, group_background2_icon_down) {}

// Flips the mode, 1 to 0 or 0 to 1, and keeps name, place and closing behaviour. The new dialog
// starts from own or background as they are now, not from this dialog's clone.
SWITCHING_PROPERTY_DIALOG *GROUP_PROPERTY_DIALOG::make_other() {
    return new GROUP_PROPERTY_DIALOG(dialog_name, x, y, own, background, !mode, self_destruct);
}

// Same construction as the group form, including the short life of the SHOWN temporary, but with
// the text box's background property class, position keys and icon pictures.
TEXT_PROPERTY_DIALOG::TEXT_PROPERTY_DIALOG(const char *name, int ax, int ay, PROPERTY *o, PROPERTY *b, int m,
                                           int destruct)
    : SWITCHING_PROPERTY_DIALOG(name, ax, ay, SHOWN<TEXT_BACKGROUND_PROPERTY>(o, b, m).shown, o, b, m, destruct,
                                "property_window.text_background_x", "property_window.text_background_y",
                                "text_background_icon", text_background2_icon_up, text_background2_icon_down) {}

SWITCHING_PROPERTY_DIALOG *TEXT_PROPERTY_DIALOG::make_other() {
    return new TEXT_PROPERTY_DIALOG(dialog_name, x, y, own, background, !mode, self_destruct);
}

// ---------------------------------------------------------------- the properties' hooks

namespace {

// close_on_leave becomes self_destruct: nonzero makes the dialog delete itself when the pointer
// reaches the rest of the screen.
CONTROL_FRAME *open_property_dialog(PROPERTY *p, int x, int y, int close_on_leave) {
    return new PROPERTY_DIALOG("property_dialog", x, y, p, close_on_leave);
}

// The two trailing ones are mode and self_destruct: the dialog opens on the group's own property
// and closes when the pointer leaves it. The background is reached through the switch icon.
CONTROL_FRAME *open_group_property_dialog(PROPERTY *p, PROPERTY *background, int x, int y) {
    return new GROUP_PROPERTY_DIALOG("property_dialog", x, y, p, background, 1, 1);
}

// Opens on the text box's own property with the same two fixed arguments as the group form.
CONTROL_FRAME *open_text_property_dialog(PROPERTY *p, PROPERTY *background, int x, int y) {
    return new TEXT_PROPERTY_DIALOG("property_dialog", x, y, p, background, 1, 1);
}

void open_catagory_dialog(CATAGORY_LIST *list, CATAGORY_LIST_CALLBACK callback, TASK *receiver) {
    open_catagory_editor(list, callback, receiver);
}

// Drawing is a separate hook because the opening functions only construct the dialog and do not
// draw it.
void draw_dialog(CONTROL_FRAME *f) { f->draw(); }

}  // namespace

// Plain pointer assignments, so a repeated call just stores the same functions again.
void install_property_dialogs() {
    property_dialog_hooks.property_dialog = open_property_dialog;
    property_dialog_hooks.group_property_dialog = open_group_property_dialog;
    property_dialog_hooks.text_property_dialog = open_text_property_dialog;
    property_dialog_hooks.catagory_dialog = open_catagory_dialog;
    property_dialog_hooks.draw_dialog = draw_dialog;
}
