// The option tables of the printer dialog and the common part of its
// option items: the label and the radio-button, list and combo-box forms.
#include "printing/prtdrv_item.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/label_field.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "toolkit/widget_images.h"

// Holds the fixed choices of the printer dialog and builds the control that shows one option. A
// derived item binds a static int as its selection and may then call one of the format methods,
// which remembers the table and appends the matching controls. Those controls read the choice and
// the row names through the get callbacks. A click stores the new row index first and then runs
// notify_change, so the receiver already finds the new choice. The selection is an index into the
// table, so row order carries meaning.
const PRTDRV_ITEM_PARAM printer_type[6] = {
    {"HP Deskjet 500C", 0}, {"Epson Stylus 400", 1}, {"Epson LQ 570", 2},
    {"PostScript", 3},      {"PNG File", 4},         {"PPM File", 5},
};
// Each value is 2 to the power of its row index: row 3 stands for 8 pages. The zoom item hands out
// the index as the exponent, so the rows must stay in this order without gaps.
const PRTDRV_ITEM_PARAM printer_zoom[4] = {{"1 page", 1}, {"2 pages", 2}, {"4 pages", 4}, {"8 pages", 8}};
const PRTDRV_ITEM_PARAM printer_halftone_id[4] = {
    {" 2 levels", 2}, {" 5 levels", 5}, {"10 levels", 10}, {"17 levels", 17}};
// The 0 x 0 row marks a size set by the user: the paper size item tests for it and then leaves the
// current width and length alone.
const PRTDRV_ITEM_PARAM printer_paper_size[4] = {
    {"A3  -  17.00 x 22.00  inches", 17.0f, 22.0f},
    {"A4  -   8.50 x 11.00  inches", 8.5f, 11.0f},
    {"A5  -   4.25 x  5.50  inches", 4.25f, 5.5f},
    {"custom", 0.0f, 0.0f},
};
const PRTDRV_ITEM_PARAM printer_colour[3] = {
    PRTDRV_ITEM_PARAM("black / white / greyscale"), PRTDRV_ITEM_PARAM("colour (CMY)"),
    PRTDRV_ITEM_PARAM("colour (CMYK)")};
const PRTDRV_ITEM_PARAM printer_orientation[2] = {PRTDRV_ITEM_PARAM("landscape"), PRTDRV_ITEM_PARAM("portrait")};

int prt_dlg_key(const char *key) {
    int v = 0;
    get_db_val(key, v);
    return v;
}

PRTDRV_ITEM::PRTDRV_ITEM(const char *name, const char *label_text, int &sel, TASK_FUNC<> cb, TASK *recv)
    : CONTROL_FRAME(name, CT_DUMMY), selection(sel), callback(cb), receiver(recv) {
    set_colour_properties(get_default_colour());
    label = new LABEL_FIELD("label", 10, 10, label_text ? label_text : "", nullptr);
    append_control(label);
}

PRTDRV_ITEM::~PRTDRV_ITEM() = default;

// Lays the options out in columns of eight, 140 apart. Option 9, for instance, lands in the second
// column (9 / 8 = 1, so bx1 + 140) and the second row (9 % 8 = 1, one button height plus ygutter
// below by1).
void PRTDRV_ITEM::use_radio_buttons_format(int count, const PRTDRV_ITEM_PARAM *table) {
    const int bx1 = prt_dlg_key("prt_dlg.current_settings_radio_buttons_x1");
    const int by1 = prt_dlg_key("prt_dlg.current_settings_radio_buttons_y1");
    const int xgutter = prt_dlg_key("prt_dlg.current_settings_radio_buttons_xgutter");
    const int ygutter = prt_dlg_key("prt_dlg.current_settings_radio_buttons_ygutter");
    // The two local arrays are sized by MAX_RADIO_BUTTONS, so a longer table must not get as far
    // as the loop.
    if (count > MAX_RADIO_BUTTONS)
        X_FATAL("array too long\n");
    opt_cnt = count;
    opt_arr = table;
    const int bw = blk_xlen(small_button_up_red), bh = blk_ylen(small_button_up_red);
    const int fh = get_font() ? get_font()->get_height() : 16;
    CHECKBOX *boxes[MAX_RADIO_BUTTONS + 1];
    LABEL_FIELD *labels[MAX_RADIO_BUTTONS];
    for (int i = 0; i < count; i++) {
        int x = bx1 + (i / 8) * 140;
        int y = by1 + (i % 8) * (bh + ygutter);
        std::string box_name = "checkbox_" + std::to_string(i);
        // The button passes its row index i back to the two callbacks. They are virtual, so a
        // derived item's set_radio_button runs even though the base method is named here.
        boxes[i] = new CHECKBOX(box_name.c_str(), x, y, small_button_up_red, small_button_down_red, 1L << (i % 32), 1,
                                checkbox_get_func(&PRTDRV_ITEM::get_radio_button),
                                static_cast<CHECKBOX_SET_FUNC>(&PRTDRV_ITEM::set_radio_button), this, i);
        std::string label_name = "label_" + std::to_string(i);
        labels[i] = new LABEL_FIELD(label_name.c_str(), x + bw + xgutter, y + (bh - fh) / 2, table[i].get_name(),
                                    nullptr);
    }
    // The frame gets the array without a count, so this null ends it; boxes has one slot more than
    // labels for that reason.
    boxes[count] = nullptr;
    radio_buttons = new CHECKBOX_FRAME("radio_button", static_cast<CHECKBOX_LOG_FUNC>(&PRTDRV_ITEM::radio_button_log_change),
                                       this, boxes);
    append_control(radio_buttons);
    for (int i = 0; i < count; i++)
        append_control(labels[i]);
}

void PRTDRV_ITEM::use_listbox_format(int count, const PRTDRV_ITEM_PARAM *table) {
    const int lx = prt_dlg_key("prt_dlg.current_settings_listbox_x1");
    const int ly = prt_dlg_key("prt_dlg.current_settings_listbox_y1");
    const int lw = prt_dlg_key("prt_dlg.current_settings_listbox_width");
    const int lh = prt_dlg_key("prt_dlg.current_settings_listbox_height");
    opt_cnt = count;
    opt_arr = table;
    listbox = new LISTBOX("listbox", lx, ly, lw, lh, task_rfunc(&PRTDRV_ITEM::get_listbox_opt_cnt),
                          task_rfunc(&PRTDRV_ITEM::get_listbox_opt), task_func(&PRTDRV_ITEM::listbox_change_log_func),
                          nullptr, this, nullptr);
    append_control(listbox);
}

void PRTDRV_ITEM::use_combobox_format(int count, const PRTDRV_ITEM_PARAM *table) {
    const int cx1 = prt_dlg_key("prt_dlg.current_settings_combobox_x1");
    const int cy1 = prt_dlg_key("prt_dlg.current_settings_combobox_y1");
    const int cw = prt_dlg_key("prt_dlg.current_settings_combobox_width");
    const int ch = prt_dlg_key("prt_dlg.current_settings_combobox_height");
    opt_cnt = count;
    opt_arr = table;
    // COMBOBOX takes corner coordinates, so the width and height become inclusive right and bottom
    // edges: x1 = 10 and width 100 give 109.
    combobox = new COMBOBOX("combobox", cx1, cy1, cx1 + cw - 1, cy1 + ch - 1, selection,
                            task_func(&PRTDRV_ITEM::combobox_change_log_func),
                            task_rfunc(&PRTDRV_ITEM::get_combobox_opt_cnt), task_rfunc(&PRTDRV_ITEM::get_combobox_opt),
                            this);
    append_control(combobox);
}

const char *PRTDRV_ITEM::get_str() {
    if (selection < 0 || selection >= opt_cnt || !opt_arr)
        return "";
    return opt_arr[selection].get_name();
}

void PRTDRV_ITEM::radio_button_log_change(long) {}

int PRTDRV_ITEM::get_radio_button(int i) { return i == selection; }

void PRTDRV_ITEM::set_radio_button(int i, int state) {
    if (!state)
        return;
    selection = i;
    notify_change();
}

void PRTDRV_ITEM::combobox_change_log_func(int i) {
    selection = i;
    notify_change();
}

int PRTDRV_ITEM::get_combobox_opt_cnt() { return opt_cnt; }

char *PRTDRV_ITEM::get_combobox_opt(int i) {
    // The callback returns char *, hence the cast. The text is the table's own literal and must
    // not be written to.
    return i >= 0 && i < opt_cnt && opt_arr ? const_cast<char *>(opt_arr[i].get_name()) : nullptr;
}

void PRTDRV_ITEM::listbox_change_log_func(int i, int) {
    selection = i;
    notify_change();
}

int PRTDRV_ITEM::get_listbox_opt_cnt() { return opt_cnt; }

char *PRTDRV_ITEM::get_listbox_opt(int i) {
    return i >= 0 && i < opt_cnt && opt_arr ? const_cast<char *>(opt_arr[i].get_name()) : nullptr;
}

void PRTDRV_ITEM::notify_change() { call_task<>(receiver, callback); }

void PRTDRV_ITEM::show_message(const char *format, ...) {
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    CONTROL *c = get_parent_control() ? locate_control("message") : nullptr;
    // The finished text goes out through "%s", so a percent sign typed by the user is not read as
    // a format again.
    if (c && c->get_control_type() == CT_MESSAGE_FIELD)
        get_message_field_control(c)->write("%s", text);
    else
        X_REPORT("%s\n", text);
}
