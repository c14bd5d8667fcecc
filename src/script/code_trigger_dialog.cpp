// The trigger dialog.
#include "script/code_trigger_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "settings/db.h"
#include "toolkit/button.h"
#include "toolkit/listbox.h"
#include "toolkit/title_field.h"

namespace {

// Shows the section names of a table in a list box and hands the chosen name to a callback. The
// list box draws its rows from the table through the option methods and reports clicks, which set
// the selected index; the trigger button then turns that index back into a name. The table can
// change while the dialog is open, so indices are checked again at each use. Open dialogs are kept
// in one shared list, through which a receiver that goes away is cleared from them.
void set_edges(CONTROL *c, int x1_ref, int y1_ref, int x2_ref, int y2_ref) {
    c->reset_resize_attributes();
    c->set_resize_attribute(make_resize_attribute(RA_X1, x1_ref));
    c->set_resize_attribute(make_resize_attribute(RA_Y1, y1_ref));
    c->set_resize_attribute(make_resize_attribute(RA_X2, x2_ref));
    c->set_resize_attribute(make_resize_attribute(RA_Y2, y2_ref));
}

// Holds plain pointers and owns no dialog, so each dialog has to take itself off before it is
// gone.
std::vector<CODE_OBJECT_TRIGGER_DIALOG *> &open_dialogs() {
    static std::vector<CODE_OBJECT_TRIGGER_DIALOG *> d;
    return d;
}

bool is_data(const char *name) { return name && std::strcmp(name, "data") == 0; }

}   // namespace

CODE_OBJECT_TRIGGER_DIALOG::CODE_OBJECT_TRIGGER_DIALOG(const char *, int x, int y, CODE_SECTION_TABLE t,
                                                       TASK_FUNC<char *> cb, TASK *r)
    : CONTROL_FRAME("code_object_trigger_dialog", CT_CODE_OBJECT_TRIGGER_DIALOG), selected(-1), title(nullptr),
      listbox(nullptr), trigger_button(nullptr), dismiss_button(nullptr), callback(cb), receiver(r), table(t) {
    // The order fixes the indices used below: 0-3 size and minimum size, 4-7 title, 8-11 trigger
    // button, 12-15 dismiss button, 16-19 list box. A key added in the middle shifts all that
    // follow.
    static const char *const keys[] = {
        "width", "height", "min_width", "min_height", "title_x", "title_y", "title_xlen", "title_ylen",
        "trigger_button_x", "trigger_button_y", "trigger_button_width", "trigger_button_height",
        "dismiss_button_x", "dismiss_button_y", "dismiss_button_width", "dismiss_button_height", "listbox_x1",
        "listbox_y1", "listbox_xlen", "listbox_ylen"};
    int v[20] = {};
    for (int i = 0; i < 20; i++) {
        char key[64];
        snprintf(key, sizeof key, "trigger_dialog.%s", keys[i]);
        get_db_val(key, v[i]);
    }
    push_default_colour();
    set_colour_properties(get_default_colour());
    // The stored positions are relative to the dialog, so x and y are added here and for each
    // control.
    set_coord(x, y, x + v[0], y + v[1]);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)96, 6);
    set_min_width(v[2]);
    set_min_height(v[3]);

    listbox = new LISTBOX("listbox", x + v[16], y + v[17], v[18], v[19],
                          task_rfunc(&CODE_OBJECT_TRIGGER_DIALOG::get_opt_cnt),
                          task_rfunc(&CODE_OBJECT_TRIGGER_DIALOG::get_opt),
                          task_rfunc(&CODE_OBJECT_TRIGGER_DIALOG::is_opt_selected),
                          task_func(&CODE_OBJECT_TRIGGER_DIALOG::opt_selected),
                          task_func(&CODE_OBJECT_TRIGGER_DIALOG::opt_2click), this, nullptr);
    title = new TITLE_FIELD("title", x + v[4], y + v[5], v[6], v[7], "Trigger Code Section");
    // Left and right edges follow different sides while both y edges follow the top, so the title
    // stretches in width and keeps its height.
    set_edges(title, RA_REF_X1, RA_REF_Y1, RA_REF_X2, RA_REF_Y1);
    trigger_button = new BUTTON("trigger_button", x + v[8], y + v[9], v[10], v[11], "TRIGGER",
                                task_func(&CODE_OBJECT_TRIGGER_DIALOG::trigger_func), this);
    dismiss_button = new BUTTON("dismiss_button", x + v[12], y + v[13], v[14], v[15], "DISMISS",
                                task_func(&CODE_OBJECT_TRIGGER_DIALOG::dismiss_func), this);
    // Both x edges follow the left side and both y edges the bottom, so the buttons keep their
    // size and stay at the lower edge.
    set_edges(trigger_button, RA_REF_X1, RA_REF_Y2, RA_REF_X1, RA_REF_Y2);
    set_edges(dismiss_button, RA_REF_X1, RA_REF_Y2, RA_REF_X1, RA_REF_Y2);
    append_control(listbox);
    append_control(title);
    append_control(trigger_button);
    append_control(dismiss_button);
    pop_default_colour();
    open_dialogs().push_back(this);
}

// Without this, forget_receiver() would walk over a deleted dialog.
CODE_OBJECT_TRIGGER_DIALOG::~CODE_OBJECT_TRIGGER_DIALOG() {
    auto &d = open_dialogs();
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
}

// The dialogs stay open and keep their callback; only the receiver pointer is cleared.
void CODE_OBJECT_TRIGGER_DIALOG::forget_receiver(TASK *r) {
    for (CODE_OBJECT_TRIGGER_DIALOG *d : open_dialogs())
        if (d->receiver == r)
            d->receiver = nullptr;
}

int CODE_OBJECT_TRIGGER_DIALOG::get_opt_cnt() { return table.ref()->get_len(); }

// An index out of range or a section without a name gives "", so the list box gets a text in every
// case. The range test comes first because the table treats a bad index as fatal.
char *CODE_OBJECT_TRIGGER_DIALOG::get_opt(int i) {
    static char none[] = "";
    char *n = i >= 0 && i < table.ref()->get_len() ? table.ref()->get_name(i) : nullptr;
    return n ? n : none;
}

int CODE_OBJECT_TRIGGER_DIALOG::is_opt_selected(int i) { return i == selected; }

// A refused click, such as one on "data", leaves the earlier selection standing.
void CODE_OBJECT_TRIGGER_DIALOG::opt_selected(int i, int) {
    if (i == selected || i < 0 || i >= table.ref()->get_len() || is_data(table.ref()->get_name(i)))
        return;
    selected = i;
    listbox->refresh();
}

void CODE_OBJECT_TRIGGER_DIALOG::trigger_func(MOUSE *, MOUSE *) {
    X_CODE_SECTION_TABLE *t = table.ref();
    // The index was valid when clicked, but the table may have shrunk since: with 3 selected and
    // three sections left, nothing runs.
    if (selected < 0 || selected >= t->get_len() || is_data(t->get_name(selected)))
        return;
    // The section may change the table (or close this dialog): it gets
    // its own copy of the name.
    std::string name = t->get_name(selected) ? t->get_name(selected) : "";
    // Receiver and callback are copied to locals so that no member is read once the call has
    // begun, as the dialog may be deleted during it.
    TASK *r = receiver;
    TASK_FUNC<char *> f = callback;
    // The callback takes a writable char *, which &name[0] gives. The pointer is good only until
    // this function returns.
    call_task<char *>(r, f, &name[0]);
}

// No member may be touched after this; the destructor also takes the dialog off the shared list.
void CODE_OBJECT_TRIGGER_DIALOG::dismiss_func(MOUSE *, MOUSE *) { delete this; }
