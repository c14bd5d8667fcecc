// The section editor.
#include "script/code_edit_section_dialog.h"

#include <cstring>

#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/listbox.h"
#include "toolkit/text_field.h"
#include "toolkit/text_win.h"
#include "toolkit/title_field.h"

namespace {

// Lets the user pick a code section from a list, change its text and store it in the shared table.
// A click in the list reaches opt_selected, which fills the name field and calls show_section; OK
// reads both fields back, stores them and passes the index to the receiver. selected is -1 until a
// section is picked or stored, and shown_cut makes OK refuse while the window holds a shortened
// text. Edits stay in the controls until OK, so Cancel can reload the section from the table and
// Dismiss can simply delete the dialog.
void set_edges(CONTROL *c, int x1_ref, int y1_ref, int x2_ref, int y2_ref) {
    c->reset_resize_attributes();
    c->set_resize_attribute(make_resize_attribute(RA_X1, x1_ref));
    c->set_resize_attribute(make_resize_attribute(RA_Y1, y1_ref));
    c->set_resize_attribute(make_resize_attribute(RA_X2, x2_ref));
    c->set_resize_attribute(make_resize_attribute(RA_Y2, y2_ref));
}

}   // namespace

CODE_OBJECT_EDIT_SECTION_DIALOG::CODE_OBJECT_EDIT_SECTION_DIALOG(const char *, const char *title_text, int x, int y,
                                                                 CODE_SECTION_TABLE t, TASK_FUNC<int> cb, TASK *r)
    : CONTROL_FRAME("code_object_edit_section_dialog", CT_CODE_OBJECT_EDIT_SECTION_DIALOG), selected(-1),
      title(nullptr), listbox(nullptr), ok_button(nullptr), cancel_button(nullptr), dismiss_button(nullptr),
      edit_txtwin(nullptr), name_txtfld(nullptr), callback(cb), receiver(r), table(t), shown_cut(0) {
    // The keys in the order they are read.
    static const char *const keys[] = {
        "width", "height", "min_width", "min_height", "title_x", "title_y", "title_xlen", "title_ylen",
        "ok_button_x", "ok_button_y", "ok_button_width", "ok_button_height", "cancel_button_x", "cancel_button_y",
        "cancel_button_width", "cancel_button_height", "dismiss_button_x", "dismiss_button_y",
        "dismiss_button_width", "dismiss_button_height", "listbox_x1", "listbox_y1", "listbox_xlen", "listbox_ylen",
        "edit_txtwin_x1", "edit_txtwin_y1", "edit_txtwin_xlen", "edit_txtwin_ylen", "name_txtfld_x1",
        "name_txtfld_y1", "name_txtfld_xlen", "name_txtfld_ylen"};
    // v[i] receives the value of keys[i], so the numbers used below depend on the order of keys:
    // keys[28] is name_txtfld_x1, hence v[28]. A new key belongs at the end, with both 32s raised.
    // Values for which nothing is stored stay 0.
    int v[32] = {};
    for (int i = 0; i < 32; i++) {
        char key[64];
        snprintf(key, sizeof key, "code_edit_dialog.%s", keys[i]);
        get_db_val(key, v[i]);
    }
    // Paired with pop_default_colour() at the end; a return in between would leave the pushed
    // colour in place.
    push_default_colour();
    set_colour_properties(get_default_colour());
    // Positions from the settings are relative to the dialog: with x = 100 and a width of 400 the
    // right edge lies at 500. The controls below add x and y in the same way.
    set_coord(x, y, x + v[0], y + v[1]);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)96, 6);
    set_min_width(v[2]);
    set_min_height(v[3]);

    title = new TITLE_FIELD("title", x + v[4], y + v[5], v[6], v[7], title_text ? title_text : "");
    // Both vertical edges follow their own side of the dialog and both horizontal ones follow its
    // top, so the title widens with the dialog but keeps its height.
    set_edges(title, RA_REF_X1, RA_REF_Y1, RA_REF_X2, RA_REF_Y1);
    ok_button = new BUTTON("ok_button", x + v[8], y + v[9], v[10], v[11], "OK",
                           task_func(&CODE_OBJECT_EDIT_SECTION_DIALOG::ok_func), this);
    cancel_button = new BUTTON("cancel_button", x + v[12], y + v[13], v[14], v[15], "CANCEL",
                               task_func(&CODE_OBJECT_EDIT_SECTION_DIALOG::cancel_func), this);
    dismiss_button = new BUTTON("dismiss_button", x + v[16], y + v[17], v[18], v[19], "DISMISS",
                                task_func(&CODE_OBJECT_EDIT_SECTION_DIALOG::dismiss_func), this);
    // The buttons are tied to the left and bottom edges on both axes, so they keep their size and
    // stay in the lower left corner.
    for (BUTTON *b : {ok_button, cancel_button, dismiss_button})
        set_edges(b, RA_REF_X1, RA_REF_Y2, RA_REF_X1, RA_REF_Y2);
    name_txtfld = new TEXT_FIELD("name_txtfld", x + v[28], y + v[29], v[30], v[31], 10000, "",
                                 task_func(&CODE_OBJECT_EDIT_SECTION_DIALOG::name_completed),
                                 task_func(&CODE_OBJECT_EDIT_SECTION_DIALOG::name_aborted), this);
    set_edges(name_txtfld, RA_REF_X1, RA_REF_Y1, RA_REF_X2, RA_REF_Y1);
    // The list box gets its rows through these callbacks, so a changed table or selection needs
    // just a refresh(), not a new list.
    listbox = new LISTBOX("listbox", x + v[20], y + v[21], v[22], v[23],
                          task_rfunc(&CODE_OBJECT_EDIT_SECTION_DIALOG::get_opt_cnt),
                          task_rfunc(&CODE_OBJECT_EDIT_SECTION_DIALOG::get_opt),
                          task_rfunc(&CODE_OBJECT_EDIT_SECTION_DIALOG::is_opt_selected),
                          task_func(&CODE_OBJECT_EDIT_SECTION_DIALOG::opt_selected),
                          task_func(&CODE_OBJECT_EDIT_SECTION_DIALOG::opt_2click), this, nullptr);
    // Tied to the right edge on both sides, the list keeps its width and moves sideways; the text
    // window below takes up the extra width.
    set_edges(listbox, RA_REF_X2, RA_REF_Y1, RA_REF_X2, RA_REF_Y2);
    edit_txtwin = new TEXT_WIN("edit_txtwin", x + v[24], y + v[25], v[26], v[27], TEXT_SIZE, "");
    set_edges(edit_txtwin, RA_REF_X1, RA_REF_Y1, RA_REF_X2, RA_REF_Y2);

    append_control(title);
    append_control(ok_button);
    append_control(cancel_button);
    append_control(dismiss_button);
    append_control(name_txtfld);
    append_control(listbox);
    append_control(edit_txtwin);
    pop_default_colour();
}

CODE_OBJECT_EDIT_SECTION_DIALOG::~CODE_OBJECT_EDIT_SECTION_DIALOG() = default;

int CODE_OBJECT_EDIT_SECTION_DIALOG::get_opt_cnt() { return table.ref()->get_len(); }

char *CODE_OBJECT_EDIT_SECTION_DIALOG::get_opt(int i) {
    // A row that is out of range or has no name gives this empty string, so callers can print the
    // result without a null check. That covers selected == -1 as well.
    static char none[] = "";
    char *n = i >= 0 && i < table.ref()->get_len() ? table.ref()->get_name(i) : nullptr;
    return n ? n : none;
}

int CODE_OBJECT_EDIT_SECTION_DIALOG::is_opt_selected(int i) { return i == selected; }

void CODE_OBJECT_EDIT_SECTION_DIALOG::show_section(int i) {
    const char *text = table.ref()->get_code(i);
    if (!text)
        text = "";
    // One place is kept for the terminator: 32767 characters fit, 32768 set the flag. It is worked
    // out anew for each section shown, so picking a shorter one lets OK store again.
    shown_cut = std::strlen(text) > (size_t)(TEXT_SIZE - 1);
    edit_txtwin->write(text);
    edit_txtwin->refresh();
}

void CODE_OBJECT_EDIT_SECTION_DIALOG::opt_selected(int i, int) {
    // A click on the row already selected does nothing, which keeps text typed since the last OK.
    if (i == selected || i < 0 || i >= table.ref()->get_len())
        return;
    // The name goes through "%s" so that a percent sign in it is not read as a format.
    name_txtfld->write("%s", get_opt(i));
    name_txtfld->refresh();
    selected = i;
    listbox->refresh();
    show_section(i);
}

void CODE_OBJECT_EDIT_SECTION_DIALOG::ok_func(MOUSE *, MOUSE *) {
    const char *name = name_txtfld->get_str();
    // A section is stored under its name, so OK does nothing while the field is empty.
    if (!name || !*name)
        return;
    if (shown_cut) {
        X_REPORT("the text of section '%s' is longer than the editor holds (%d characters); it was not stored\n",
                 get_opt(selected), TEXT_SIZE - 1);
        return;
    }
    X_CODE_SECTION_TABLE *t = table.ref();
    // The name field decides where the text goes, not the selected row. After the name was
    // changed, set_code can return another index than selected, and the selection then moves
    // there.
    int i = t->set_code(name, edit_txtwin->get_str());
    // A run after the edit compiles the new text.
    t->set_compiled_code(i, nullptr);
    if (i != selected) {
        selected = i;
        listbox->refresh();
    }
    // The call works from local copies and no member is read after it.
    TASK *r = receiver;
    TASK_FUNC<int> f = callback;
    call_task<int>(r, f, i);
}

void CODE_OBJECT_EDIT_SECTION_DIALOG::cancel_func(MOUSE *, MOUSE *) {
    // Before a section is selected there is nothing to reload, and the window keeps its text.
    if (selected >= 0 && selected < table.ref()->get_len())
        show_section(selected);
}

// The dialog has to come from new, and nothing may use it after this call. Text not stored with OK
// is lost.
void CODE_OBJECT_EDIT_SECTION_DIALOG::dismiss_func(MOUSE *, MOUSE *) { delete this; }
