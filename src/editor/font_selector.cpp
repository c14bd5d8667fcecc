// The vector-font selector of the drawing windows and its font list.
#include "editor/font_selector.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/dwin.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "shapes/vchar.h"
#include "toolkit/button.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "toolkit/spinner.h"
#include "toolkit/text_field.h"
#include "toolkit/title_field.h"

// Runs a dialog that picks, previews and defines vector fonts. refresh_font_selector copies names
// and sizes from the shared vchar_list into font_list, and the listbox pulls its rows from there
// through get_opt_cnt and get_opt. Selecting a row fills the name field and the spinner, and OK
// and ADD read those two controls rather than the row. Sizes travel as thousandths in the list and
// spinner and as plain scales in the fonts. OK and CANCEL both delete the selector before calling
// the receiver, so nothing may touch a member after either handler returns.
void (*font_selector_change_textbox_font)(DWIN *window, int font) = nullptr;

// ---------------------------------------------------------------- the list

FONT_LIST::~FONT_LIST() { delete[] descs; }

void FONT_LIST::append(const char *name, int size) {
    // Grows by 16 entries when full, so a 17th font moves 16 entries into an array of 32. The
    // names are stored inside FONT_DESC, so assigning an entry copies its text too.
    if (count >= capacity) {
        FONT_DESC *more = new FONT_DESC[capacity + 16];
        for (int i = 0; i < count; i++) more[i] = descs[i];
        delete[] descs;
        descs = more;
        capacity += 16;
    }
    // Names over 31 characters are cut to leave room for the terminator, and a null name is stored
    // as an empty string.
    snprintf(descs[count].name, sizeof descs[count].name, "%s", name ? name : "");
    descs[count].size = size;
    count++;
}

// Valid indexes run from 0 to count - 1. Entries left in the array after reset() are beyond count
// and are refused.
void FONT_LIST::check(int i) const {
    if (i < 0 || i >= count) X_FATAL("invalid indx = %d\n", i);
}

const char *FONT_LIST::get_name(int i) const {
    check(i);
    return descs[i].name;
}

int FONT_LIST::get_size(int i) const {
    check(i);
    return descs[i].size;
}

// ---------------------------------------------------------------- the dialog

namespace {

// Layout values from the settings, read afresh for each selector. The positions are offsets from
// the selector's top left corner. The members have no initial values, so a new one needs its own
// row in the table below.
struct KEYS {
    int width, height;
    int ok_x, ok_y, cancel_x, cancel_y, add_x, add_y;
    int msg_x, msg_y, spinner_x, spinner_y;
    int drawpad_width, drawpad_height;
    int pad1_x, pad1_y, pad2_x, pad2_y;

    KEYS() {
        const struct {
            const char *key;
            int *v;
        } keys[] = {
            {"font_selector.width", &width},
            {"font_selector.height", &height},
            {"font_selector.ok_button_x1", &ok_x},
            {"font_selector.ok_button_y1", &ok_y},
            {"font_selector.cancel_button_x1", &cancel_x},
            {"font_selector.cancel_button_y1", &cancel_y},
            {"font_selector.add_button_x1", &add_x},
            {"font_selector.add_button_y1", &add_y},
            {"font_selector.msg_field_x1", &msg_x},
            {"font_selector.msg_field_y1", &msg_y},
            {"font_selector.spinner_x1", &spinner_x},
            {"font_selector.spinner_y1", &spinner_y},
            {"font_selector.drawpad_width", &drawpad_width},
            {"font_selector.drawpad_height", &drawpad_height},
            {"font_selector.drawpad1_x1", &pad1_x},
            {"font_selector.drawpad1_y1", &pad1_y},
            {"font_selector.drawpad2_x1", &pad2_x},
            {"font_selector.drawpad2_y1", &pad2_y},
        };
        for (const auto &k : keys) get_db_val(k.key, *k.v);
    }
};

// Name the pad 2 font carries until add_func gives it the text of the name field.
const char PREVIEW_NAME[] = "font selector new vchar";

// Thousandths of the template's size, as the list shows them.
int thousandths(float scale) { return (int)(scale * 1000.0f); }

}  // namespace

FONT_SELECTOR::FONT_SELECTOR(const char *name, int x, int y, const char *title_text, const char *initial_name,
                             DWIN *w, TASK_FUNC<char *> completed_cb, TASK_FUNC<> aborted_cb, TASK *recv)
    : CONTROL_FRAME(name, CT_FONT_SELECTOR), window(w), completed(completed_cb), aborted(aborted_cb),
      receiver(recv), selector_valid_word(FONT_SELECTOR_VALID_WORD) {
    KEYS k;
    drawpad_width = k.drawpad_width;
    drawpad_height = k.drawpad_height;
    pad_x[0] = k.pad1_x, pad_y[0] = k.pad1_y;
    pad_x[1] = k.pad2_x, pad_y[1] = k.pad2_y;
    row[0] = 0;
    // Stays in force while the children are built; the matching pop_default_colour ends the
    // constructor.
    push_default_colour();
    set_colour_properties(get_default_colour());
    // The far corner is inclusive, hence the -1: x = 50 with a width of 360 ends at column 409.
    set_coord(x, y, x + k.width - 1, y + k.height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)5, 3);

    title = new TITLE_FIELD("title", x + 9, y + 9, 341, 23, title_text);
    // Completing the text field acts as OK. The casts here and on the buttons pick one overload of
    // a handler that exists both with and without mouse arguments.
    fontname_textfield = new TEXT_FIELD("fontname_textfield", x + 9, y + 42, 342, 24, 256, initial_name,
                                        task_func(&FONT_SELECTOR::textfield_completed_func),
                                        task_func(static_cast<void (FONT_SELECTOR::*)()>(&FONT_SELECTOR::aborted_func)),
                                        this);
    message = new MESSAGE_FIELD("message", x + k.msg_x, y + k.msg_y, 341, 24);
    ok_button = new BUTTON("ok_button", x + k.ok_x, y + k.ok_y, 100, 32, "OK",
                           task_func(static_cast<void (FONT_SELECTOR::*)(MOUSE *, MOUSE *)>(
                               &FONT_SELECTOR::ok_completed_func)),
                           this);
    cancel_button = new BUTTON("cancel_button", x + k.cancel_x, y + k.cancel_y, 100, 32, "CANCEL",
                               task_func(static_cast<void (FONT_SELECTOR::*)(MOUSE *, MOUSE *)>(
                                   &FONT_SELECTOR::aborted_func)),
                               this);
    add_button = new BUTTON("add_button", x + k.add_x, y + k.add_y, 100, 32, "ADD",
                            task_func(static_cast<void (FONT_SELECTOR::*)(MOUSE *, MOUSE *)>(&FONT_SELECTOR::add_func)),
                            this);
    listbox = new LISTBOX("listbox", x + 9, y + 75, 342, 156, task_rfunc(&FONT_SELECTOR::get_opt_cnt),
                          task_rfunc(&FONT_SELECTOR::get_opt), task_func(&FONT_SELECTOR::font_item_selected),
                          task_func(&FONT_SELECTOR::font_item_selected_and_accepted), this, nullptr);
    // The spinner is given its opposite corner, where the controls above are given a width and a
    // height.
    fontsize_spinner = new SPINNER("fontsize_spinner", x + k.spinner_x, y + k.spinner_y, x + k.spinner_x + 100,
                                   y + k.spinner_y + 56, task_func(&FONT_SELECTOR::fontsize_spinner_log_func), this,
                                   0);
    append_control(title);
    append_control(fontname_textfield);
    append_control(message);
    append_control(ok_button);
    append_control(cancel_button);
    append_control(add_button);
    append_control(listbox);
    append_control(fontsize_spinner);
    pop_default_colour();
}

FONT_SELECTOR::~FONT_SELECTOR() {
    // The window lets go of the dialog first, while the selector is still whole. The preview font
    // belongs to the selector and goes with it.
    if (window) window->release_dialog(this);
    delete new_vchar;
    new_vchar = nullptr;
    // The changed word no longer matches the one get_font_selector_control checks for.
    selector_valid_word = FONT_SELECTOR_VALID_WORD + 1;
}

void FONT_SELECTOR::init_control_frame() {
    ZONE *z = new ZONE();
    z->set_region(x1, y1, x2, y2);
    append_zone(z);
}

void FONT_SELECTOR::draw_control() {
    // The frame is drawn first because the refresh paints both pads on top of it.
    CONTROL_FRAME::draw_control();
    refresh_font_selector();
}

// Any n other than 2 gives pad 1. The corners are inclusive and are worked out from the current x1
// and y1.
void FONT_SELECTOR::get_pad(int n, int &px1, int &py1, int &px2, int &py2) const {
    int i = n == 2 ? 1 : 0;
    px1 = x1 + pad_x[i];
    py1 = y1 + pad_y[i];
    px2 = px1 + drawpad_width - 1;
    py2 = py1 + drawpad_height - 1;
}

// Without a window the fonts are scaled for a factor of 1.
int FONT_SELECTOR::viewport_scale() const { return window ? window->get_ddev()->scale : 1; }

void FONT_SELECTOR::refresh_font_selector() {
    font_list.reset();
    for (int i = 0; i < vchar_list.get_len(); i++) {
        VCHAR *v = vchar_list.get_but_dont_apply_pending_scale(i);
        // The scale is cut to whole thousandths, not rounded: 1.5 is listed as 1500.
        font_list.append(v->get_name(), thousandths(v->get_scale()));
    }
    listbox->reset();
    // Selecting again repaints both pads and makes a new preview font. With an empty list only the
    // message changes.
    font_item_selected(selected, 0);
}

int FONT_SELECTOR::get_opt_cnt() { return font_list.get_len(); }

char *FONT_SELECTOR::get_opt(int index) {
    if (index < 0 || index >= font_list.get_len()) return nullptr;
    // Every call reuses the same buffer, so a returned row holds only until the next call. The
    // longest row, a 31 character name, a space and an 11 character number, fits in the 64 bytes.
    snprintf(row, sizeof row, "%-16s %4d", font_list.get_name(index), font_list.get_size(index));
    return row;
}

// The message, the name field and the spinner for a listed font; only the
// message for a row outside the list.
void FONT_SELECTOR::show_selection(int index) {
    if (index < 0 || index >= font_list.get_len()) {
        message->write("font %d '<<NULL>>'", index);
        return;
    }
    message->write("font %d '%s'", index, font_list.get_name(index));
    fontname_textfield->set_control_text(font_list.get_name(index));
    // The spinner works in thousandths, so its readers divide by 1000 to get a scale.
    fontsize_spinner->set_value((float)font_list.get_size(index));
}

void FONT_SELECTOR::font_item_selected(int index, int) {
    if (index < 0 || index >= font_list.get_len()) {
        show_selection(index);
        return;
    }
    show_selection(index);
    int px1, py1, px2, py2;
    get_pad(1, px1, py1, px2, py2);
    // The pad is painted only when the push reports true, but the pop runs in both cases, as it
    // does for the other pads drawn here.
    if (push_clip_region(px1, py1, px2, py2)) {
        draw_solid_box(px1, py1, px2, py2, 0);
        selected = index;
        vchar_list.get(index)->draw_vchar(px1, py1, 'A', 15, 1);
    } else {
        selected = index;
    }
    pop_clip_region();
    get_pad(2, px1, py1, px2, py2);
    // Pad 2 has a font of its own, so the spinner can rescale it without altering the listed font.
    // Each selection replaces it, which drops any size tried out before.
    delete new_vchar;
    new_vchar = VCHAR::create_vchar(PREVIEW_NAME, viewport_scale(), (float)font_list.get_size(index) / 1000.0f);
    new_vchar->apply_pending_scale();
    if (push_clip_region(px1, py1, px2, py2)) {
        draw_solid_box(px1, py1, px2, py2, 0);
        new_vchar->draw_vchar(px1, py1, 'A', 15, 1);
    }
    pop_clip_region();
}

void FONT_SELECTOR::font_item_selected_and_accepted(int index, int) {
    // Fills the name field and the spinner first, because ok_completed_func takes its result from
    // them. A row outside the list ends with the message alone.
    show_selection(index);
    if (index < 0 || index >= font_list.get_len()) return;
    ok_completed_func();
}

// Needs new_vchar to exist. The pad is not cleared: colour 0 paints over the old letter and 15
// draws the new one.
void FONT_SELECTOR::draw_preview_letter(int colour) {
    int px1, py1, px2, py2;
    get_pad(2, px1, py1, px2, py2);
    if (push_clip_region(px1, py1, px2, py2)) new_vchar->draw_vchar(px1, py1, 'A', colour, 1);
    pop_clip_region();
}

void FONT_SELECTOR::fontsize_spinner_log_func(float value) {
    // The preview font exists only after a listed font has been selected.
    if (!new_vchar) X_FATAL("new_vchar == NULL\n");
    // The old letter must be painted out before the font is rescaled; afterwards its strokes would
    // no longer match those on screen. A value of 1500 then becomes a scale of 1.5.
    draw_preview_letter(0);
    new_vchar->scale_vchar_set(viewport_scale(), value / 1000.0f);
    draw_preview_letter(15);
}

void FONT_SELECTOR::add_func(MOUSE *, MOUSE *) { add_func(); }

void FONT_SELECTOR::add_func() {
    const char *name = fontname_textfield->get_control_text();
    if (new_vchar) new_vchar->set_name(name);
    // The index that modify returns becomes the selection, so the refresh shows the font just
    // added or changed.
    selected = vchar_list.modify(name, viewport_scale(), fontsize_spinner->get_value() / 1000.0f);
    refresh_font_selector();
}

void FONT_SELECTOR::ok_completed_func(MOUSE *, MOUSE *) { ok_completed_func(); }

// A typed name counts even if it is not in the list. The size loses any fraction of a thousandth.
void FONT_SELECTOR::ok_completed_func() {
    completed_func(fontname_textfield->get_control_text(), (int)fontsize_spinner->get_value());
}

void FONT_SELECTOR::textfield_completed_func(char *) { ok_completed_func(); }

// Copies all it needs into locals before deleting the selector, including the name, which may
// point into the text field's own storage. With a window, the font is then registered or changed;
// without one, only the callback runs.
void FONT_SELECTOR::completed_func(const char *font_name, int size) {
    TASK_FUNC<char *> cb = completed;
    TASK *r = receiver;
    DWIN *w = window;
    size_t n = strlen(font_name ? font_name : "");
    char *copy = new char[n + 1];
    memcpy(copy, font_name ? font_name : "", n + 1);
    delete this;
    if (w) {
        // The objects are erased before the font changes and redrawn after it, since text already
        // drawn in that font may change size.
        w->erase_all_dwin_objects();
        int font = vchar_list.modify(copy, w->get_ddev()->scale, (float)size / 1000.0f);
        w->draw_all_dwin_objects();
        if (w->get_keyboard_textbox()) {
            static bool noted = false;
            if (font_selector_change_textbox_font)
                font_selector_change_textbox_font(w, font);
            else if (!noted) {
                noted = true;
                X_REPORT("no text box font change installed\n");
            }
        }
    }
    // The copy is freed as soon as the callback returns, so a receiver that wants to keep the name
    // must copy it.
    call_task<char *>(r, cb, copy);
    delete[] copy;
}

void FONT_SELECTOR::aborted_func(MOUSE *, MOUSE *) { aborted_func(); }

// Saves the callback and receiver before the delete, as completed_func does. Fonts already stored
// by ADD are not taken back here.
void FONT_SELECTOR::aborted_func() {
    TASK_FUNC<> cb = aborted;
    TASK *r = receiver;
    delete this;
    call_task<>(r, cb);
}

FONT_SELECTOR *get_font_selector_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(FONT_SELECTOR, c, get_font_selector_valid_word, FONT_SELECTOR::FONT_SELECTOR_VALID_WORD,
                        "invalid FONT_SELECTOR\n");
}

// The pointer must have been a CONTROL pointer when it became void, because this cast makes no
// address adjustment.
FONT_SELECTOR *get_font_selector_control(void *p) { return get_font_selector_control(static_cast<CONTROL *>(p)); }

void install_font_selector() {
    // The window is both the dialog's owner and the receiver of its callbacks. It adopts the
    // selector before the first draw, and the destructor's release_dialog is the counterpart.
    dwin_font_selector_hook = [](DWIN *w) {
        FONT_SELECTOR *s =
            new FONT_SELECTOR("font_selector", 50, 50, "font selector", "*.*", w,
                              task_func(&DWIN::font_selector_completed_func),
                              task_func(&DWIN::font_selector_aborted_func), w);
        w->adopt_dialog(s);
        s->draw();
    };
}
