// The drawing window's code commands: the shared tables of document
// sections, procedures and custom options, the "Code" submenu's commands,
// the "Custom" submenu and the run mode, in which a press runs a code
// object.
#include <string>

#include "editor/dwin.h"
#include "editor/status_display.h"
#include "raster/clip.h"
#include "script/code_edit_section_dialog.h"
#include "script/code_object.h"
#include "script/code_trigger_dialog.h"
#include "script/handles.h"
#include "script/library.h"
#include "script/qel_ini.h"
#include "settings/err_log.h"
#include "toolkit/menu.h"
#include "toolkit/title_field.h"
#include "toolkit/zone.h"

// Runs the document's code sections and objects, and lets dialogs and menus edit or trigger them.
// Commands from the trigger dialog and the custom menu pass through one static callback object to
// trigger_code_section, which looks the name up in the shared section table. In run mode a press
// picks a code object and sends it "run", holding the button sends "run_repeat", and the release
// forgets it. The selection is static, shared by all windows, and is checked against its handle
// before it is reused, because the code being run may delete its own object.
CODE_OBJECT *DWIN::code_run_selection = nullptr;

namespace {

// The selection's handle: a section that ends up deleting the object it
// runs in leaves no dangling selection behind.
uint32_t code_run_selection_id = 0;

// Not a plain test: a selection whose handle no longer resolves to it is set to null here, so a
// call made only for that effect is useful too.
bool selection_alive() {
    if (DWIN::code_run_selection &&
        QEL::find_handle_object(code_run_selection_id, QEL::HANDLE_OBJECT) != DWIN::code_run_selection)
        DWIN::code_run_selection = nullptr;
    return DWIN::code_run_selection != nullptr;
}

// The dialogs on the shared tables call back here, not into a window, so
// that they outlive the window that opened them.
class CODE_COMMANDS : public TASK {
  public:
    // Serves both the trigger dialog and the leaves of the custom menu, so a section is started
    // the same way from either.
    void trigger(char *name) { DWIN::trigger_code_section(name); }
    void proc_modified(int index) { DWIN::proc_modified(index); }
};

CODE_COMMANDS &commands() {
    // Built on first use and kept until the program ends, so the pointer handed to dialogs and
    // menus stays valid.
    static CODE_COMMANDS c;
    return c;
}

}   // namespace

// ---------------------------------------------------------------- the shared tables

void DWIN::trigger_code_section(char *name) {
    X_CODE_SECTION_TABLE *t = code_section_table.ref();
    // A null or unknown name is a quiet no-op, so callers may ask for a section that the document
    // does not have.
    if (!name || t->find(name) < 0)
        return;
    t->execute_section(name);
}

void DWIN::add_code_section(char const *name, char const *text) { code_section_table.ref()->set_code(name, text); }

void DWIN::add_proc(char const *name, char const *text) { proc_table.ref()->set_code(name, text); }

void DWIN::add_custom_menu_opt(char const *name) { custom_menu.add_option(name); }

void DWIN::proc_modified(int index) {
    X_CODE_SECTION_TABLE *t = proc_table.ref();
    // With three procedures, indexes 0 to 2 pass; -1 and 3 are ignored.
    if (index < 0 || index >= t->get_len())
        return;
    // Name and text are held as copies, with null turned into an empty string, so the build does
    // not depend on the table's storage while it runs.
    std::string name = t->get_name(index) ? t->get_name(index) : "";
    std::string text = t->get_code(index) ? t->get_code(index) : "";
    // Stays in force until the function returns, and so covers the whole build.
    QEL::DOCUMENT_TEXT_SCOPE document_text;
    QEL::build_proc(name.c_str(), text.c_str());
}

// ---------------------------------------------------------------- the Code submenu

void DWIN::invoke_generate_code() {
    code_section_table.ref()->execute_section("prolog");
    GPH_OBJ *g = get_gph_obj();
    // A section may change the list: each turn takes the object there now.
    for (int i = 0; i < g->get_len(); i++) {
        GRAPHIC_OBJECT_CORE *o = g->get(i);
        if (o && o->is_visible()) {
            // A writable array made afresh for each object, so nothing done to one command's text
            // reaches the next object.
            char command[] = "generate";
            o->execute_object(command);
        }
    }
    code_section_table.ref()->execute_section("epilog");
}

void DWIN::invoke_section_editor() {
    CODE_OBJECT_EDIT_SECTION_DIALOG *d =
        new CODE_OBJECT_EDIT_SECTION_DIALOG("", "Edit Code Section", 100, 100, code_section_table, nullptr, nullptr);
    d->draw();
}

void DWIN::invoke_proc_editor() {
    CODE_SECTION_TABLE procs(*proc_table.ref());
    // Unlike the section editor, this one passes a callback: a changed procedure comes back by
    // index and is rebuilt at once by proc_modified.
    CODE_OBJECT_EDIT_SECTION_DIALOG *d = new CODE_OBJECT_EDIT_SECTION_DIALOG(
        "", "Edit Proc", 100, 100, procs, task_func(&CODE_COMMANDS::proc_modified), &commands());
    d->draw();
}

void DWIN::launch_trigger_dialog() {
    CODE_OBJECT_TRIGGER_DIALOG *d = new CODE_OBJECT_TRIGGER_DIALOG(
        "code_object_trigger_dialog", 100, 100, code_section_table, task_func(&CODE_COMMANDS::trigger), &commands());
    d->draw();
}

void DWIN::invoke_refresh_dlls() { QEL::LIBRARY::refresh(); }

MENU_OPT *DWIN::build_custom_menu() {
    MENU_OPT **leaves = custom_menu.build_custom_menu(task_func(&CODE_COMMANDS::trigger), &commands());
    int n = 0;
    // The leaves end at the first null or at MAX_OPTIONS, whichever comes first; a null array
    // gives an empty menu.
    while (n < CUSTOM_MENU::MAX_OPTIONS && leaves && leaves[n])
        n++;
    MENU_OPT *const *list = leaves;
    return new FAST_NEXT_MENU("Custom", list, n);
}

// ---------------------------------------------------------------- run mode

void DWIN::invoke_code_run_mode() {
    current_mode = &DWIN::invoke_code_run_mode;
    if (ZONE *z = get_zone()) {
        // Must come before the setters below, or it would clear the handlers they install. No
        // held-button handler is set here; a press that finds a code object adds it.
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_left_button_pressed(task_func(&DWIN::enter_code_run_mode));
        z->set_obj_left_button_released(task_func(&DWIN::exit_code_run_mode));
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu_special));
        z->set_obj_mouse_moved_while_right_button_down(task_func(&DWIN::obj_menu_select));
    }
    if (dwin_mode_status)
        dwin_mode_status->report("run code");
}

int DWIN::select_code_run_obj(MOUSE *c) {
    // A live selection is kept whatever the mouse position, so the release has to clear it before
    // another object can be picked.
    if (selection_alive())
        return 1;
    if (!c)
        return 0;
    // The box test is in drawing coordinates: a press at x 40 with an origin of 100 is tested as
    // 140.
    long x = (long)c->x + ddev.x_origin, y = (long)c->y + ddev.y_origin;
    // Searched from the end of the list, so where boxes overlap the later object wins. Hidden
    // objects and other types are passed over and do not block a code object beneath them.
    for (int i = gph_obj.get_len() - 1; i >= 0; i--) {
        GRAPHIC_OBJECT_CORE *o = gph_obj.get(i);
        if (!o || !o->is_visible())
            continue;
        GRAPHIC_OBJECT_TYPE t = o->get_type();
        if (t != GRAPHIC_OBJECT_CODE && t != GRAPHIC_OBJECT_INST_CODE)
            continue;
        // The edges count as inside: a box from 100 to 140 accepts both 100 and 140.
        if (x < o->get_bx1() || x > o->get_bx2() || y < o->get_by1() || y > o->get_by2())
            continue;
        code_run_selection = t == GRAPHIC_OBJECT_INST_CODE ? get_inst_code_object(o) : get_code_object(o);
        code_run_selection_id = QEL::register_handle(o, QEL::HANDLE_OBJECT);
        return 1;
    }
    return 0;
}

void DWIN::enter_code_run_mode(MOUSE *c, MOUSE *) {
    if (ZONE *z = get_zone()) {
        // The right button is disabled while the left is held, even if the press hits nothing;
        // exit_code_run_mode restores it.
        z->set_obj_right_button_pressed(nullptr);
        z->set_obj_mouse_moved_while_right_button_down(nullptr);
    }
    if (!select_code_run_obj(c))
        return;
    CODE_OBJECT::reset_exec_param_cache();
    // Installed only after a hit, so holding the button over empty space repeats nothing.
    if (ZONE *z = get_zone())
        z->set_obj_left_button_down(task_func(&DWIN::code_run_repeat));
    char command[] = "run";
    code_run_selection->execute_object(command);
    // The result is ignored; the call drops the selection if "run" deleted the object.
    selection_alive();
}

void DWIN::code_run_repeat(MOUSE *, MOUSE *) {
    // Checked on each repeat, since an earlier run may have removed the object while the button
    // was still down.
    if (!selection_alive())
        return;
    char command[] = "run_repeat";
    code_run_selection->execute_object(command);
}

void DWIN::exit_code_run_mode(MOUSE *, MOUSE *) {
    if (ZONE *z = get_zone()) {
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu_special));
        // Ends the repeats before the selection is cleared.
        z->set_obj_left_button_down(nullptr);
        z->set_obj_mouse_moved_while_right_button_down(task_func(&DWIN::obj_menu_select));
    }
    code_run_selection = nullptr;
}

// ---------------------------------------------------------------- hooks

void install_dwin_code_hooks() {
    // These functions are static members and fit plain function pointers; the hooks below take the
    // window as an argument instead.
    code_object_window_hooks.add_code_section = DWIN::add_code_section;
    code_object_window_hooks.add_proc = DWIN::add_proc;
    code_object_window_hooks.add_custom_menu_opt = DWIN::add_custom_menu_opt;
    code_object_window_hooks.push_clip_region = [](DWIN *w) { w->push_clip_region(); };
    code_object_window_hooks.document_name = [](DWIN *w) -> const char * {
        // A window without a title field gives a null name.
        return w->get_title() ? w->get_title()->get_title() : nullptr;
    };
}
