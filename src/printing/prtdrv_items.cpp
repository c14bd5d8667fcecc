// The option items of the printer dialog: printer, zoom, the resolutions
// of each printer type, halftone, paper size, colour, file and orientation.
#include "printing/prtdrv_items.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/file_selector.h"
#include "toolkit/label_field.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "toolkit/spinner.h"
#include "toolkit/title_field.h"
#include "toolkit/widget_images.h"

namespace {

// Builds an item for each printer option on top of PRTDRV_ITEM, with its choice in static members,
// so a rebuilt item starts from the last one. Many constructors lay out an option table; paper
// size and colour add spinners, and the file item embeds a file selector. User input arrives in
// the callbacks, which store the value before they call notify_change, because the receiver may
// read the getters during that call. The resolution items share one set of statics, which
// choose_best_fit adapts to each printer.
const char *const VALUE_FORMAT = "%4.2f";

// Whether a spinner's text is a number at all (the spinner itself reads
// anything else as 0).
bool text_is_number(const char *text) {
    if (!text)
        return false;
    char *end = nullptr;
    // Text such as "8.5 " passes, while "", "abc" and "8.5in" fail. strtod also accepts "inf" and
    // "nan" and turns 1e999 into infinity, which is why isfinite is tested too.
    double v = strtod(text, &end);
    if (end == text)
        return false;
    while (*end == ' ' || *end == '\t')
        end++;
    return *end == 0 && std::isfinite(v);
}

SPINNER *make_spinner(const char *name, const char *key, TASK_FUNC<float> client, TASK *receiver, float value) {
    std::string k = std::string("prt_dlg.") + key;
    int x1 = prt_dlg_key((k + "_x1").c_str()), y1 = prt_dlg_key((k + "_y1").c_str());
    int x2 = prt_dlg_key((k + "_x2").c_str()), y2 = prt_dlg_key((k + "_y2").c_str());
    return new SPINNER(name, x1, y1, x2, y2, client, receiver, VALUE_FORMAT, value, 1.0f);
}

LABEL_FIELD *make_label(const char *name, const char *key, const char *text) {
    std::string k = std::string("prt_dlg.") + key;
    int x = prt_dlg_key((k + "_x1").c_str()), y = prt_dlg_key((k + "_y1").c_str());
    return new LABEL_FIELD(name, x, y, text, nullptr);
}

}  // namespace

int NULL_PRTDRV_ITEM::selected_object = 0;
int PRINTER_PRTDRV_ITEM::selected_printer = 0;
int ZOOM_PRTDRV_ITEM::selected_page_zoom = 0;
int RESOLUTION_PRTDRV_ITEM::selected_resolution = 0;
// The resolution last picked by the user; choose_best_fit reads it but does not change it.
// bestfit_resolution is what the current printer offers: 1000 picked for a PNG file becomes 300 on
// the Deskjet.
int RESOLUTION_PRTDRV_ITEM::exact_resolution = 300;
int RESOLUTION_PRTDRV_ITEM::bestfit_resolution = 300;
int HALFTONE_PRTDRV_ITEM::selected_halftone = 1;
// Row 1 is A4, and the width and length below are that row's 8.5 x 11; the three starting values
// have to agree.
int PAPER_SIZE_PRTDRV_ITEM::selected_paper_size = 1;
float PAPER_SIZE_PRTDRV_ITEM::paper_width = 8.5f;
float PAPER_SIZE_PRTDRV_ITEM::paper_length = 11.0f;
int COLOUR_PRTDRV_ITEM::selected_colour = 0;
float COLOUR_PRTDRV_ITEM::brightness = 175.0f;
float COLOUR_PRTDRV_ITEM::contrast = 100.0f;
int FILE_PRTDRV_ITEM::selected_file = 0;
std::string FILE_PRTDRV_ITEM::filename;
// 1 prints to a file and 0 directly to the printer; the two buttons of the file item use these
// numbers as their index.
int FILE_PRTDRV_ITEM::printfile_enabled = 0;
int ORIENTATION_PRTDRV_ITEM::selected_orientation = 0;

const PRTDRV_ITEM_PARAM HP500C_RESOLUTION_PRTDRV_ITEM::resolutions[4] = {
    {"300 DPI", 300}, {"150 DPI", 150}, {"100 DPI", 100}, {"75 DPI", 75}};
const PRTDRV_ITEM_PARAM STYLUS400_RESOLUTION_PRTDRV_ITEM::resolutions[3] = {
    {"720 DPI", 720}, {"360 DPI", 360}, {"180 DPI", 180}};
const PRTDRV_ITEM_PARAM LQ570_RESOLUTION_PRTDRV_ITEM::resolutions[2] = {{"360 DPI", 360}, {"180 DPI", 180}};
// The PNG and PPM printers offer the same rows. A new row changes the array sizes in the header,
// which the compiler checks, and the count of 15 in both constructors, which it does not.
#define FILE_RESOLUTIONS                                                                                               \
    {"1200 DPI", 1200}, {"1000 DPI", 1000}, {"750  DPI", 750}, {"720  DPI", 720}, {"600  DPI", 600},                   \
        {"500  DPI", 500}, {"360  DPI", 360}, {"300  DPI", 300}, {"250  DPI", 250}, {"200  DPI", 200},                 \
        {"180  DPI", 180}, {"100  DPI", 100}, {"75   DPI", 75}, {"72   DPI", 72}, {"50   DPI", 50}
const PRTDRV_ITEM_PARAM PNGPRT_RESOLUTION_PRTDRV_ITEM::resolutions[15] = {FILE_RESOLUTIONS};
const PRTDRV_ITEM_PARAM PPMPRT_RESOLUTION_PRTDRV_ITEM::resolutions[15] = {FILE_RESOLUTIONS};
#undef FILE_RESOLUTIONS

NULL_PRTDRV_ITEM::NULL_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : PRTDRV_ITEM("null_prtdrv_item", "", selected_object, cb, recv) {}

PRINTER_PRTDRV_ITEM::PRINTER_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : PRTDRV_ITEM("printer_prtdrv_item", "Printer", selected_printer, cb, recv) {
    use_listbox_format(6, printer_type);
}

ZOOM_PRTDRV_ITEM::ZOOM_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : PRTDRV_ITEM("zoom_prtdrv_item", "Zoom", selected_page_zoom, cb, recv) {
    use_radio_buttons_format(4, printer_zoom);
}

// ---------------------------------------------------------------- resolution

RESOLUTION_PRTDRV_ITEM::RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : PRTDRV_ITEM("resolution_prtdrv_item", "Resolution", selected_resolution, cb, recv) {}

// selected_resolution is shared by all printer types and may still index another table: row 14 of
// the PNG list does not exist among the Deskjet's four. choose_best_fit must therefore set a valid
// row before the buttons are built.
RESOLUTION_PRTDRV_ITEM::RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv, int count, const PRTDRV_ITEM_PARAM *table)
    : RESOLUTION_PRTDRV_ITEM(cb, recv) {
    choose_best_fit(count, table);
    use_radio_buttons_format(count, table);
}

// Picks the row nearest to exact_resolution. With 500 wanted, the Stylus 400 rows 720, 360 and 180
// are 220, 140 and 320 away, so row 1 (360) wins. On equal distances the earlier row stays, which
// is the higher resolution in these descending tables.
void RESOLUTION_PRTDRV_ITEM::choose_best_fit(int count, const PRTDRV_ITEM_PARAM *table) {
    if (count <= 0) {
        bestfit_resolution = 0;
        selected_resolution = 0;
        return;
    }
    int best = 0;
    long best_distance = labs((long)table[0].get_dpi() - exact_resolution);
    for (int i = 1; i < count; i++) {
        long d = labs((long)table[i].get_dpi() - exact_resolution);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    selected_resolution = best;
    bestfit_resolution = table[best].get_dpi();
}

// A picked button makes its value both the wanted and the offered resolution. This comes before
// the base call, which notifies the receiver: get_resolution would otherwise still give the old
// value.
void RESOLUTION_PRTDRV_ITEM::set_radio_button(int i, int state) {
    if (state && i >= 0 && i < opt_cnt) {
        exact_resolution = opt_arr[i].get_dpi();
        bestfit_resolution = opt_arr[i].get_dpi();
    }
    PRTDRV_ITEM::set_radio_button(i, state);
}

// The count must match the table, here and in the constructors below: the table arrives as a plain
// pointer, and a larger count would read past its end.
HP500C_RESOLUTION_PRTDRV_ITEM::HP500C_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : RESOLUTION_PRTDRV_ITEM(cb, recv, 4, resolutions) {}

STYLUS400_RESOLUTION_PRTDRV_ITEM::STYLUS400_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : RESOLUTION_PRTDRV_ITEM(cb, recv, 3, resolutions) {}

LQ570_RESOLUTION_PRTDRV_ITEM::LQ570_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : RESOLUTION_PRTDRV_ITEM(cb, recv, 2, resolutions) {}

POSTSCRIPT_RESOLUTION_PRTDRV_ITEM::POSTSCRIPT_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : RESOLUTION_PRTDRV_ITEM(cb, recv) {
    // Clears the row and best fit left by the previous printer; the wanted resolution survives for
    // the next one.
    choose_best_fit(0, nullptr);
    append_control(new LABEL_FIELD("label_0", 10, 100, "The resolution cannot be set", nullptr));
    append_control(new LABEL_FIELD("label_1", 10, 116, "for a PostScript device", nullptr));
}

PNGPRT_RESOLUTION_PRTDRV_ITEM::PNGPRT_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : RESOLUTION_PRTDRV_ITEM(cb, recv, 15, resolutions) {}

PPMPRT_RESOLUTION_PRTDRV_ITEM::PPMPRT_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : RESOLUTION_PRTDRV_ITEM(cb, recv, 15, resolutions) {}

// ---------------------------------------------------------------- halftone

HALFTONE_PRTDRV_ITEM::HALFTONE_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : PRTDRV_ITEM("halftone_prtdrv_item", "Halftone", selected_halftone, cb, recv) {
    use_radio_buttons_format(4, printer_halftone_id);
}

// Returns the number of levels, not the row: row 2 gives 10. An index outside the table falls back
// to 5 levels.
int HALFTONE_PRTDRV_ITEM::get_halftone() {
    if (selection < 0 || selection >= opt_cnt)
        return printer_halftone_id[1].get_halftone();
    return opt_arr[selection].get_halftone();
}

// ---------------------------------------------------------------- paper size

PAPER_SIZE_PRTDRV_ITEM::PAPER_SIZE_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : PRTDRV_ITEM("paper_size_prtdrv_item", "Paper Size", selected_paper_size, cb, recv) {
    use_radio_buttons_format(4, printer_paper_size);
    // The spinner pointers have no value until here, and set_radio_button uses them for a fixed
    // size, so no button may be switched on before both exist.
    width_spinner = make_spinner("paper_width_spinner", "paper_width_spinner",
                                 task_func(&PAPER_SIZE_PRTDRV_ITEM::paper_width_changed), this, paper_width);
    length_spinner = make_spinner("paper_length_spinner", "paper_length_spinner",
                                  task_func(&PAPER_SIZE_PRTDRV_ITEM::paper_length_changed), this, paper_length);
    append_control(width_spinner);
    append_control(length_spinner);
    append_control(make_label("paper_width_label", "paper_width_label", "width"));
    append_control(make_label("paper_length_label", "paper_length_label", "length"));
}

// Gives the current size for the custom row, such as "8.50 x 11.00", and otherwise the first word
// of the row's name, such as "A4". The text lives in str, so the pointer holds until the next call
// or the item's end.
const char *PAPER_SIZE_PRTDRV_ITEM::get_str() {
    if (selection < 0 || selection >= opt_cnt)
        return "";
    const PRTDRV_ITEM_PARAM &row = opt_arr[selection];
    if (row.get_paper_width() == 0 && row.get_paper_length() == 0) {
        char text[96];
        snprintf(text, sizeof text, "%4.2f x %4.2f", paper_width, paper_length);
        str = text;
    } else {
        const char *name = row.get_name();
        str.assign(name, strcspn(name, " \t\n"));
    }
    return str.c_str();
}

// Stores the row and its size before the notification, so the receiver does not read a new row
// with an old size. Picking A3 sets 17 x 22 in both spinners; the custom row keeps the size
// already there.
void PAPER_SIZE_PRTDRV_ITEM::set_radio_button(int i, int state) {
    if (!state)
        return;
    selection = i;
    if (i >= 0 && i < opt_cnt && (opt_arr[i].get_paper_width() != 0 || opt_arr[i].get_paper_length() != 0)) {
        paper_width = opt_arr[i].get_paper_width();
        paper_length = opt_arr[i].get_paper_length();
        width_spinner->set_value(paper_width);
        length_spinner->set_value(paper_length);
    }
    notify_change();
}

// The spinner hands over 0 for text that is no number, so v alone cannot tell "abc" from a typed
// 0. Refused text leaves paper_width as it was, and the old value goes back into the spinner.
void PAPER_SIZE_PRTDRV_ITEM::paper_width_changed(float v) {
    if (!text_is_number(width_spinner->get_control_text())) {
        // Quotes the refused text, so it must run before set_value puts the old number in its
        // place.
        show_message("the paper width '%s' is not a number", width_spinner->get_control_text());
        width_spinner->set_value(paper_width);
        return;
    }
    paper_width = v;
    notify_change();
}

void PAPER_SIZE_PRTDRV_ITEM::paper_length_changed(float v) {
    if (!text_is_number(length_spinner->get_control_text())) {
        show_message("the paper length '%s' is not a number", length_spinner->get_control_text());
        length_spinner->set_value(paper_length);
        return;
    }
    paper_length = v;
    notify_change();
}

// ---------------------------------------------------------------- colour

COLOUR_PRTDRV_ITEM::COLOUR_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : PRTDRV_ITEM("colour_prtdrv_item", "Colour", selected_colour, cb, recv) {
    use_radio_buttons_format(3, printer_colour);
    brightness_spinner = make_spinner("brightness_spinner", "brightness_spinner",
                                      task_func(&COLOUR_PRTDRV_ITEM::brightness_changed), this, brightness);
    contrast_spinner = make_spinner("contrast_spinner", "contrast_spinner",
                                    task_func(&COLOUR_PRTDRV_ITEM::contrast_changed), this, contrast);
    append_control(brightness_spinner);
    append_control(contrast_spinner);
    append_control(make_label("brightness_label", "brightness_label", "brightness"));
    append_control(make_label("contrast_label", "contrast_label", "contrast"));
}

// The cases follow the rows of printer_colour. Row 1 with the starting brightness reads "CMY
// 175.00%"; contrast is not shown. The local buffer ends with the call, so the text is copied into
// str.
const char *COLOUR_PRTDRV_ITEM::get_str() {
    char text[96];
    switch (selection) {
    case 0: snprintf(text, sizeof text, "greyscale %4.2f%%", brightness); break;
    case 1: snprintf(text, sizeof text, "CMY %4.2f%%", brightness); break;
    case 2: snprintf(text, sizeof text, "CMYK %4.2f%%", brightness); break;
    default: return "";
    }
    str = text;
    return str.c_str();
}

// Guards and restores its value as the paper width does; contrast_changed below follows the same
// steps.
void COLOUR_PRTDRV_ITEM::brightness_changed(float v) {
    if (!text_is_number(brightness_spinner->get_control_text())) {
        show_message("the brightness '%s' is not a number", brightness_spinner->get_control_text());
        brightness_spinner->set_value(brightness);
        return;
    }
    brightness = v;
    notify_change();
}

void COLOUR_PRTDRV_ITEM::contrast_changed(float v) {
    if (!text_is_number(contrast_spinner->get_control_text())) {
        show_message("the contrast '%s' is not a number", contrast_spinner->get_control_text());
        contrast_spinner->set_value(contrast);
        return;
    }
    contrast = v;
    notify_change();
}

// ---------------------------------------------------------------- file

FILE_PRTDRV_ITEM::FILE_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : PRTDRV_ITEM("file_prtdrv_item", "File", selected_file, cb, recv), hidden_message(nullptr) {
    const int fx = prt_dlg_key("prt_dlg.current_settings_file_selector_x1");
    const int fy = prt_dlg_key("prt_dlg.current_settings_file_selector_y1");
    const int fw = prt_dlg_key("prt_dlg.current_settings_file_selector_width");
    const int fh = prt_dlg_key("prt_dlg.current_settings_file_selector_height");
    file_selector = new FILE_SELECTOR("file_selector", 0, 0, "file selector title", "",
                                      task_func(&FILE_PRTDRV_ITEM::completed_func),
                                      task_func(&FILE_PRTDRV_ITEM::aborted_func), this);
    FILE_SELECTOR *s = file_selector;
    for (const char *gone : {"title", "cancel_button"}) {
        CONTROL *c = s->get_control(gone);
        s->remove_control(c);
        delete c;
    }
    hidden_message = s->get_message_field();
    // Once removed, the field belongs to this item, whose destructor deletes it.
    s->remove_control(hidden_message);
    BUTTON *ok = get_button_control(s->get_control("ok_button"));
    ok->set_text("ACCEPT");
    // The button stays inside the reshaped selector: it is narrowed and
    // made lower, not moved down past the selector's bottom edge.
    ok->place_control(0, 0, -20, -5);
    // place_control takes the change of each edge, not new coordinates: the combo box moves down
    // by 40, and both lists grow by 40 at the bottom.
    s->get_combobox()->place_control(0, 40, 0, 40);
    s->get_file_listbox()->place_control(0, 0, 0, 40);
    s->get_dir_listbox()->place_control(0, 0, 0, 40);
    append_control(s);
    // Measured before the move, with 1 added because both corners are inclusive. At fx = 20, fw =
    // 400 and cw = 300, the right edge moves by 120, from 299 to 419, which is 20 + 400 - 1.
    const int cw = s->get_x2() - s->get_x1() + 1, ch = s->get_y2() - s->get_y1() + 1;
    s->place_control(fx, fy, fx + fw - cw, fy + fh - ch);
    s->set_border_required(BORDER_ALWAYS);
    s->set_border((_3D_TYPE_ENUM)2, 3);

    // Read after the move, since the two buttons and their labels are placed from the selector's
    // final corner.
    const int sx = s->get_x1(), sy = s->get_y1();
    const int o0x = sx + prt_dlg_key("prt_dlg.opt0_x"), o0y = sy + prt_dlg_key("prt_dlg.opt0_y");
    const int o1x = sx + prt_dlg_key("prt_dlg.opt1_x"), o1y = sy + prt_dlg_key("prt_dlg.opt1_y");
    CHECKBOX *enabled = new CHECKBOX("print_to_file_enabled_radio_button", o0x, o0y, small_button_up_red,
                                     small_button_down_red, 1, 1, checkbox_get_func(&FILE_PRTDRV_ITEM::get_printfile),
                                     static_cast<CHECKBOX_SET_FUNC>(&FILE_PRTDRV_ITEM::set_printfile), this, 1);
    CHECKBOX *disabled = new CHECKBOX("print_to_file_disabled_radio_button", o1x, o1y, small_button_up_red,
                                      small_button_down_red, 2, 1, checkbox_get_func(&FILE_PRTDRV_ITEM::get_printfile),
                                      static_cast<CHECKBOX_SET_FUNC>(&FILE_PRTDRV_ITEM::set_printfile), this, 0);
    printfile_buttons = new CHECKBOX_FRAME("print_to_file_enabled_radio_button_frame", nullptr, this, enabled,
                                           disabled, nullptr);
    s->append_control(printfile_buttons);
    const int bw = blk_xlen(small_button_up_red), bh = blk_ylen(small_button_up_red);
    const int fnt = get_font() ? get_font()->get_height() : 16;
    s->append_control(
        new LABEL_FIELD("printfile_enabled_label_0", o0x + bw + 5, o0y + (bh - fnt) / 2, "print to file", nullptr));
    s->append_control(new LABEL_FIELD("printfile_enabled_label_1", o1x + bw + 5, o1y + (bh - fnt) / 2,
                                      "print direct to printer", nullptr));
}

FILE_PRTDRV_ITEM::~FILE_PRTDRV_ITEM() { delete hidden_message; }

// Empty unless printing to a file is on and a name was accepted. filename itself stays when the
// user switches to the printer, so switching back shows it again.
const char *FILE_PRTDRV_ITEM::get_str() {
    if (printfile_enabled == 1 && !filename.empty())
        return filename.c_str();
    return "";
}

// Accepting a name also switches "print to file" on. The name is stored first, so that a change
// reported while the button switches already finds it.
void FILE_PRTDRV_ITEM::completed_func(FILE_SELECTOR *s) {
    filename = s->get_filename() ? s->get_filename() : "";
    printfile_buttons->set_value(1);
    notify_change();
}

void FILE_PRTDRV_ITEM::aborted_func(FILE_SELECTOR *) {}

int FILE_PRTDRV_ITEM::get_printfile(int index) { return index == printfile_enabled; }

// Ignores the button that goes off and a click on the one already on, so neither reaches the
// receiver.
void FILE_PRTDRV_ITEM::set_printfile(int index, int state) {
    if (!state || index == printfile_enabled)
        return;
    printfile_enabled = index;
    notify_change();
}

// ---------------------------------------------------------------- orientation

ORIENTATION_PRTDRV_ITEM::ORIENTATION_PRTDRV_ITEM(TASK_FUNC<> cb, TASK *recv)
    : PRTDRV_ITEM("orientation_prtdrv_item", "orientation", selected_orientation, cb, recv) {
    // get_orientation returns the row index itself, so landscape must stay row 0 and portrait row
    // 1.
    use_radio_buttons_format(2, printer_orientation);
}
