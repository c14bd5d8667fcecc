// The drawing window's interaction modes: the mode machine, the window
// menu and the object menus, the creation modes and edit mode with its
// scrolling and its drags into other windows.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/command_line.h"
#include "editor/dwin.h"
#include "editor/status_display.h"
#include "objects/edit_object.h"
#include "objects/glue_object.h"
#include "objects/gluepoint_object.h"
#include "objects/property.h"
#include "editor/background_draw.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/err_log.h"
#include "shapes/arc_edit.h"
#include "shapes/circle_edit.h"
#include "shapes/curve_edit.h"
#include "shapes/elipse_edit.h"
#include "shapes/image_edit.h"
#include "shapes/line_edit.h"
#include "shapes/polygon_edit.h"
#include "shapes/rectangle_edit.h"
#include "shapes/textbox_edit.h"
#include "toolkit/menu.h"
#include "toolkit/slider.h"
#include "toolkit/zone.h"

// Turns mouse events on the drawing window into menus, new objects and edits by replacing the
// handlers of its zone. Creation keeps one edit object under the pointer until a right press fixes
// it; edit mode takes objects into a shared edit list, hides the originals, shows feedback at the
// pointer, and either fixes the result on a right press or shows the originals again on release.
// Pointer draws and erases must alternate, since feedback is undone from the same position. To
// spare full redraws, the code remembers which part a drag touched and whether the last background
// picture still holds. Drags that leave the picture either scroll it or run under an overlay of
// zones covering the other windows.
void (DWIN::*DWIN::current_mode)() = &DWIN::install_dwin_edit_obj;
// Set by the creation modes and called at the next press; null until one of them has been
// installed.
EDIT_OBJECT *(DWIN::*DWIN::new_obj_func)(MOUSE *, MOUSE *) = nullptr;
// Owned here and shared by the windows: null, or the one object being created. The press, the
// confirm and the abort delete it.
EDIT_OBJECT *DWIN::new_ed_obj = nullptr;
// Gathers what fix_object returns during one confirm. It is emptied before that confirm ends and
// owns nothing.
OBJECT_LIST *DWIN::result_of_edit = new OBJECT_LIST();
// The origins are the view's at the start of the drag, and the bases are those less the present
// origin. A view that began at 100 and now stands at 130 has a base of -30.
int DWIN::edit_xorg = 0, DWIN::edit_yorg = 0, DWIN::edit_xbase = 0, DWIN::edit_ybase = 0;

namespace {

int default_colour() {
    return DEFAULT_PROPERTY::default_property ? DEFAULT_PROPERTY::default_property->get_colour() : 15;
}

void report_mode(const char *name) {
    if (dwin_mode_status)
        dwin_mode_status->report(name);
}

void note_unbuilt(const char *what) {
    // Each missing command is noted once; a user may choose it often.
    static std::vector<std::string> noted;
    for (const std::string &n : noted)
        if (n == what)
            return;
    noted.push_back(what);
    X_REPORT("%s is not available in this version\n", what);
}

} // namespace

// ---------------------------------------------------------------- mode machine

void DWIN::install_dwin_edit_obj() {
    current_mode = &DWIN::install_dwin_edit_obj;
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(task_func(&DWIN::edit_obj_draw_mouse_ptr));
        z->set_obj_erase_mouse_ptr(task_func(&DWIN::edit_obj_erase_mouse_ptr));
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_left_button_pressed(task_func(&DWIN::edit_obj_enter_edit_mode));
        z->set_obj_left_button_released(task_func(&DWIN::edit_obj_exit_edit_mode));
        // With no button held, a right press opens a menu. Entering edit mode gives the same
        // button to the confirm, and leaving it sets these two handlers back, so a change here
        // belongs in edit_obj_exit_edit_mode as well.
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu_special));
        z->set_obj_mouse_moved_while_right_button_down(task_func(&DWIN::obj_menu_select));
        z->set_obj_middle_button_pressed(task_func(&DWIN::install_group_dwin_obj_mode2));
        z->set_obj_middle_button_2click(task_func(&DWIN::install_ungroup_dwin_obj_mode2));
        z->set_obj_left_button_2click(task_func(&DWIN::edit_obj_toggle_connected));
    }
    report_mode("edit");
}

// Leaves the handlers and current_mode alone, so the mode in force before the choice goes on
// working.
void DWIN::install_unbuilt_mode(const char *what) { note_unbuilt(what); }

// Shared by the creation modes, which differ only in the name and the function that builds the
// object. current_mode is not changed here, so it still names the mode installed before.
void DWIN::install_new_dwin_obj(const char *name, EDIT_OBJECT *(DWIN::*ctor)(MOUSE *, MOUSE *)) {
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_left_button_pressed(task_func(&DWIN::enter_new_dwin_obj));
        // The middle button starts an object too, because the arc and the curve are built from a
        // left and a middle press.
        z->set_obj_middle_button_pressed(task_func(&DWIN::enter_new_dwin_obj));
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu_special));
        z->set_obj_mouse_moved_while_right_button_down(task_func(&DWIN::obj_menu_select));
    }
    new_obj_func = ctor;
    report_mode(name);
}

void DWIN::install_new_line() { install_new_dwin_obj("line", &DWIN::new_line); }
void DWIN::install_new_rectangle() { install_new_dwin_obj("rectangle", &DWIN::new_rectangle); }
void DWIN::install_new_polygon() { install_new_dwin_obj("polygon", &DWIN::new_polygon); }
void DWIN::install_new_glue_point() { install_new_dwin_obj("glue point", &DWIN::new_glue_point); }
void DWIN::install_new_circle() { install_new_dwin_obj("circle", &DWIN::new_circle); }
void DWIN::install_new_textbox() { install_new_dwin_obj("textbox", &DWIN::new_textbox); }
void DWIN::install_new_curve() { install_new_dwin_obj("curve", &DWIN::new_curve); }
void DWIN::install_new_arc() { install_new_dwin_obj("arc", &DWIN::new_arc); }
void DWIN::install_new_elipse() { install_new_dwin_obj("elipse", &DWIN::new_elipse); }
void DWIN::install_new_image() { install_new_dwin_obj("image", &DWIN::new_image); }

EDIT_OBJECT *DWIN::new_line(MOUSE *c, MOUSE *) {
    return new LINE_EDIT_OBJECT_NEW_OBJ("Line Edit Object Valiation", get_ddev(), c->left_x, c->left_y,
                                        default_colour());
}
EDIT_OBJECT *DWIN::new_rectangle(MOUSE *c, MOUSE *) {
    return new RECTANGLE_EDIT_OBJECT_NEW_OBJ("Rectangle Edit Object Valiation", get_ddev(), c->left_x, c->left_y,
                                             default_colour());
}
EDIT_OBJECT *DWIN::new_polygon(MOUSE *c, MOUSE *) {
    return new POLYGON_EDIT_OBJECT_NEW_OBJ("Polygon Edit Object Valiation", get_ddev(), c->left_x, c->left_y,
                                           default_colour(), 3);
}
EDIT_OBJECT *DWIN::new_image(MOUSE *c, MOUSE *) {
    return new IMAGE_EDIT_OBJECT_NEW_OBJ("Image Edit Object Valiation", get_ddev(), c->left_x, c->left_y,
                                         default_colour());
}
EDIT_OBJECT *DWIN::new_textbox(MOUSE *c, MOUSE *) {
    return new TEXTBOX_EDIT_OBJECT_NEW_OBJ(TEXTBOX_EDIT_OBJECT_GUARD, get_ddev(), c->left_x, c->left_y,
                                           default_colour());
}
EDIT_OBJECT *DWIN::new_glue_point(MOUSE *c, MOUSE *) {
    // Glue points take the fixed colour 5, as those made in glue mode do, where the other shapes
    // take the default colour.
    return new GLUEPOINT_EDIT_OBJECT_NEW_OBJ("GluePoint Edit Object Valiation", get_ddev(), c->left_x, c->left_y, 5);
}
EDIT_OBJECT *DWIN::new_circle(MOUSE *c, MOUSE *) {
    return new CIRCLE_EDIT_OBJECT_NEW_OBJ("Circle Edit Object Valiation", get_ddev(), c->left_x, c->left_y,
                                          default_colour());
}
EDIT_OBJECT *DWIN::new_elipse(MOUSE *c, MOUSE *) {
    return new ELIPSE_EDIT_OBJECT_NEW_OBJ("Elipse Edit Object Valiation", get_ddev(), c->left_x, c->left_y,
                                          default_colour());
}
// The middle press gives the arc's centre and the left its start; the
// curve runs from the left press to the middle press.
EDIT_OBJECT *DWIN::new_arc(MOUSE *c, MOUSE *) {
    return new ARC_EDIT_OBJECT_NEW_OBJ("Arc Edit Object Valiation", get_ddev(), c->middle_x, c->middle_y, c->left_x,
                                       c->left_y, default_colour());
}
// Takes the left press first and the middle press second, the reverse of the order the arc passes
// them in.
EDIT_OBJECT *DWIN::new_curve(MOUSE *c, MOUSE *) {
    return new CURVE_EDIT_OBJECT_NEW_OBJ("Curve Edit Object Valiation", get_ddev(), c->left_x, c->left_y,
                                         c->middle_x, c->middle_y, default_colour());
}

// ---------------------------------------------------------------- menus

namespace {

// The method is a template argument, so one function makes an entry for whichever method is named,
// with the window as its receiver.
template <void (DWIN::*F)()> MENU_OPT *option(const char *text, DWIN *w) {
    return new EXEC_FUNC(text, task_func(F), w);
}

// The menu opens under the pointer and takes it over at once: the zone
// now under the pointer is the menu's, not the picture's.
void open_menu(ROOT_MENU *desc, MOUSE *c, MOUSE *p) {
    MENU *m = new MENU("menu", desc, c->x, c->y, 1);
    m->draw();
    // Looked up only after the menu has been made and drawn; earlier, the zone found would still
    // be the picture's.
    ZONE *z = ZONE::get_zone(c->x, c->y);
    set_mouse_zone(c, z);
    if (z)
        z->invoke_zone_activated(c, p);
}

} // namespace

// Builds the whole tree anew at each call, with this window bound into its entries.
ROOT_MENU *DWIN::get_object_menu() {
    DWIN *w = this;
    MENU_OPT *object = new FAST_NEXT_MENU(
        "Object", option<&DWIN::install_dwin_edit_obj>("Edit", w),
        option<&DWIN::install_dwin_glue_obj>("Add Glue Point", w), option<&DWIN::install_dwin_copy_obj>("Copy", w),
        option<&DWIN::install_dwin_delete_obj>("Delete", w),
        option<&DWIN::install_dwin_level_obj_forward>("Level Up", w),
        option<&DWIN::install_dwin_level_obj_backward>("Level Down", w),
        option<&DWIN::install_group_dwin_obj>("Group", w), option<&DWIN::install_ungroup_dwin_obj>("Ungroup", w),
        option<&DWIN::install_remove_from_group_dwin_obj>("Remove From Group", w));
    MENU_OPT *draw = new FAST_NEXT_MENU(
        "Draw", option<&DWIN::install_new_line>("Line", w), option<&DWIN::install_new_circle>("Circle", w),
        option<&DWIN::install_new_rectangle>("Rectangle", w), option<&DWIN::install_new_textbox>("Textbox", w),
        option<&DWIN::install_new_curve>("Curve", w), option<&DWIN::install_new_arc>("Arc", w),
        option<&DWIN::install_new_polygon>("Polygon", w), option<&DWIN::install_new_elipse>("Elipse", w),
        option<&DWIN::install_new_glue_point>("Glue Point", w));
    MENU_OPT *image = new FAST_NEXT_MENU("Image", option<&DWIN::install_new_image>("New", w),
                                         option<&DWIN::install_dwin_grab_image_obj>("Grab", w));
    MENU_OPT *code = new FAST_NEXT_MENU(
        "Code", option<&DWIN::invoke_section_editor>("Edit Sections", w),
        option<&DWIN::invoke_proc_editor>("Edit Procs", w), option<&DWIN::launch_trigger_dialog>("Trigger", w),
        option<&DWIN::invoke_code_run_mode>("Run Mode", w), option<&DWIN::invoke_generate_code>("Generate", w),
        option<&DWIN::invoke_refresh_dlls>("Reload DLLs", w));
    MENU_OPT *file = new FAST_NEXT_MENU(
        "File", option<&DWIN::load_dialog_launch>("Load", w), option<&DWIN::save_dialog_launch>("Save", w),
        option<&DWIN::export_dialog_launch>("Export", w), option<&DWIN::print_dialog_launch>("Print", w),
        option<&DWIN::comment_dialog_launch>("Comment", w));
    MENU_OPT *colour = new EXEC_FLOAT_FUNC("Select colour", task_func(&DWIN::invoke_colour_selector), w);
    void (*props)(int, int, void *) = &DEFAULT_PROPERTY::invoke_property_dialog;
    void (*cats)(int, int, void *) = &DEFAULT_PROPERTY::invoke_catagory_dialog;
    // These two call plain functions and not window methods, so they carry null where the other
    // entries carry the window.
    MENU_OPT *properties = new EXEC_FLOAT_FUNC("Properties", props, nullptr);
    MENU_OPT *category = new EXEC_FLOAT_FUNC("Category", cats, nullptr);
    MENU_OPT *custom = build_custom_menu();
    return new NEXT_MENU("Draw Window", object, draw, image, code, colour, properties, category,
                         option<&DWIN::cross_hairs_toggle>("Show locator", w), option<&DWIN::refresh>("Refresh", w),
                         file, option<&DWIN::font_dialog_launch>("Font", w), custom,
                         option<&DWIN::close_dwin>("Close", w), option<&DWIN::quit_dwin>("Quit", w));
}

// Returns 1 when an object's menu was activated and 0 when nothing lies under the pointer, which
// lets the caller fall back on the window menu.
int DWIN::obj_menu_select_special(MOUSE *c) {
    if (!c || !gph_obj.build_selected_object_list(c->x, c->y))
        return 0;
    GRAPHIC_OBJECT_CORE *o = gph_obj.next_selected_object();
    if (!o)
        return 0;
    if (o->get_type() != GRAPHIC_OBJECT_GLUEPOINT) {
        // A glue point near the pointer is preferred to the object it sits on. The search works in
        // the drawing's coordinates, hence the origin added; a negative index means none was
        // found, and the object's own menu opens.
        int i = o->find_glue_point(c->x + ddev.x_origin, c->y + ddev.y_origin, 0);
        if (i >= 0)
            if (GLUE_OBJECT *g = o->get_glue_point(i)) {
                // The glue point's menu is told which object it was reached through, before that
                // object's pointer is replaced.
                g->set_menu_dispatch_param(o);
                o = g;
            }
    }
    o->activate_menu(c, nullptr);
    return 1;
}

void DWIN::dwin_obj_menu_special(MOUSE *c, MOUSE *p) {
    if (!obj_menu_select_special(c))
        dwin_obj_menu(c, p);
}

void DWIN::dwin_obj_menu(MOUSE *c, MOUSE *p) {
    if (c)
        open_menu(get_object_menu(), c, p);
}

// The result is ignored on purpose of the drag: moving over an empty place with the right button
// held opens nothing, where a press there opens the window menu.
void DWIN::obj_menu_select(MOUSE *c, MOUSE *) { obj_menu_select_special(c); }

// ---------------------------------------------------------------- creation

void DWIN::enter_new_dwin_obj(MOUSE *c, MOUSE *p) {
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(task_func(&DWIN::draw_new_dwin_obj_mouse_ptr));
        z->set_obj_erase_mouse_ptr(task_func(&DWIN::erase_new_dwin_obj_mouse_ptr));
        z->set_obj_left_button_released(task_func(&DWIN::exit_new_dwin_obj));
        z->set_obj_middle_button_released(task_func(&DWIN::exit_new_dwin_obj));
        // For the length of the drag the right button fixes the object instead of opening a menu;
        // exit_new_dwin_obj gives the menus back.
        z->set_obj_right_button_pressed(task_func(&DWIN::new_dwin_obj_confirm));
        z->set_obj_mouse_moved_while_right_button_down(nullptr);
        z->set_obj_zone_deactivated(task_func(&DWIN::new_dwin_obj_scroll));
    }
    delete new_ed_obj;
    new_ed_obj = nullptr;
    edit_xbase = edit_ybase = 0;
    // scroll_by_overshoot measures the bases from these origins, so they are taken anew for each
    // object.
    edit_xorg = ddev.x_origin;
    edit_yorg = ddev.y_origin;
    // Without a chosen shape or a mouse the pointer stays null, and the handlers set above then
    // draw and fix nothing.
    if (new_obj_func && c)
        new_ed_obj = (this->*new_obj_func)(c, p);
}

void DWIN::draw_new_dwin_obj_mouse_ptr(MOUSE *m) {
    if (new_ed_obj && m) {
        push_clip_region();
        new_ed_obj->draw_alpha_object(m->x, m->y);
        pop_clip_region();
    }
    draw_solid_small_mouse_ptr(m);
}

// Undoes the draw in reverse: the pointer lies over the object and has to come off first.
void DWIN::erase_new_dwin_obj_mouse_ptr(MOUSE *m) {
    erase_solid_small_mouse_ptr(m);
    if (new_ed_obj && m) {
        push_clip_region();
        new_ed_obj->erase_alpha_object(m->x, m->y);
        pop_clip_region();
    }
}

void DWIN::new_dwin_obj_confirm(MOUSE *c, MOUSE *) {
    if (!new_ed_obj || !c)
        return;
    push_clip_region();
    // One edit object may yield several finished ones, so it is asked until it returns null.
    while (GRAPHIC_OBJECT_CORE *o = new_ed_obj->fix_object(c->x, c->y, &ddev)) {
        o->reregister_object();
        o->dwin_draw();
        // An id of -1 marks an object that has no place in a list yet. One with another id is
        // drawn but not appended, which would enter it twice.
        if (o->get_id() == -1)
            gph_obj.append(o);
    }
    pop_clip_region();
    delete new_ed_obj;
    // Clearing the pointer makes later draws and erases skip the object, and makes the abort at
    // the button's release harmless.
    new_ed_obj = nullptr;
    set_drawing_changed(1);
    // Further right presses of this drag do nothing.
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
        z->set_obj_zone_deactivated(nullptr);
        z->set_obj_right_button_pressed(nullptr);
        z->set_obj_right_button_released(nullptr);
    }
}

void DWIN::new_dwin_obj_abort() {
    delete new_ed_obj;
    new_ed_obj = nullptr;
}

// The press handlers are left in place, so the creation mode stays on and the next press starts
// another object of the same kind. After a confirm there is nothing left to delete.
void DWIN::exit_new_dwin_obj(MOUSE *, MOUSE *) {
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
        z->set_obj_left_button_released(nullptr);
        z->set_obj_middle_button_released(nullptr);
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu_special));
        z->set_obj_mouse_moved_while_right_button_down(task_func(&DWIN::obj_menu_select));
        z->set_obj_zone_deactivated(nullptr);
    }
    new_dwin_obj_abort();
}

namespace {

// The pointer has left the picture area during a drag: it is kept on the
// border and the view follows by the overshoot.
void scroll_by_overshoot(DWIN *w, MOUSE *c) {
    if (!c)
        return;
    int x1 = w->get_scrn_x1(), x2 = w->get_scrn_x2(), y1 = w->get_scrn_y1(), y2 = w->get_scrn_y2();
    // The correction that brings the pointer back to the border, zero while it is inside. For a
    // picture from 100 to 500, a pointer at 512 gives -12 and one at 90 gives 10. The slider is
    // scrolled by the negated value, here 12 and -10, so the view moves the way the pointer went.
    int dx = c->x < x1 ? x1 - c->x : (c->x > x2 ? x2 - c->x : 0);
    int dy = c->y < y1 ? y1 - c->y : (c->y > y2 ? y2 - c->y : 0);
    if (!dx && !dy)
        return;
    c->x += dx;
    c->y += dy;
    // The real pointer is moved along with the event's coordinates. The clamping happens even in a
    // window without sliders, where the view stays put.
    ZONE::set_mouse_coord(c->x, c->y);
    if (dx && w->get_horizontal_slider())
        w->get_horizontal_slider()->scroll(-dx);
    if (dy && w->get_vertical_slider())
        w->get_vertical_slider()->scroll(-dy);
    // Worked out from the starting origin and not summed up step by step, so a scroll that moves
    // less than asked leaves no error. If the origin went from 40 to 52, the base is -12.
    DWIN::edit_xbase = DWIN::edit_xorg - w->get_ddev()->x_origin;
    DWIN::edit_ybase = DWIN::edit_yorg - w->get_ddev()->y_origin;
}

} // namespace

void DWIN::new_dwin_obj_scroll(MOUSE *c, MOUSE *) { scroll_by_overshoot(this, c); }

// ---------------------------------------------------------------- edit mode

void DWIN::edit_obj_enter_edit_mode(MOUSE *c, MOUSE *p) {
    if (ZONE *z = get_zone()) {
        z->set_obj_mouse_moved_while_left_button_down(task_func(&DWIN::edit_obj_select));
        z->set_obj_right_button_pressed(task_func(&DWIN::edit_obj_confirm));
        z->set_obj_mouse_moved_while_right_button_down(nullptr);
        z->set_obj_middle_button_pressed(task_func(&DWIN::edit_obj_enter_scroll_mode));
        z->set_obj_zone_deactivated(task_func(&DWIN::edit_obj_deactivated));
    }
    edit_obj_select(c, p);
}

void DWIN::edit_obj_select(MOUSE *c, MOUSE *) {
    EDIT_OBJECT_LIST *list = get_ed_obj_list();
    // Also called on moves with the button held, so a press on an empty place takes up the first
    // object the pointer then reaches. Once the list holds something, later moves must not add to
    // it.
    if (!c || list->get_len() > 0)
        return;
    edit_xbase = edit_ybase = 0;
    edit_xorg = ddev.x_origin;
    edit_yorg = ddev.y_origin;
    if (!gph_obj.build_selected_object_list(c->x, c->y))
        return;
    EDIT_OBJECT_CONTEXT ctx(&gph_obj, list);
    // Fills the shared edit list through the context. The list may still be empty afterwards, and
    // then nothing may be hidden.
    gph_obj.build_first_object_list(&ctx, c->x, c->y);
    if (list->get_len() == 0)
        return;
    if (dump_edit_object_list_flag)
        list->dump();
    hide_edit_objects(list);
}

namespace {

// Counts nested edit objects too, since a group's members sit in a list of their own. Ids outside
// 0 to len - 1 belong to no object of this window and are passed over; a null list counts as 0.
int count_window_objects(EDIT_OBJECT_LIST *list, int len) {
    int n = 0;
    for (int i = 0; list && i < list->get_len(); i++)
        if (EDIT_OBJECT *e = list->get(i)) {
            if (e->get_id() >= 0 && e->get_id() < len)
                n++;
            n += count_window_objects(e->get_edit_object_list(), len);
        }
    return n;
}

bool same_view(const DDEV &a, const DDEV &b) {
    return a.scale == b.scale && a.x_origin == b.x_origin && a.y_origin == b.y_origin;
}

} // namespace

// Takes the originals off the screen in one of three ways: erased with a general refresh, left out
// of a redraw of the whole picture, or erased with only the touched part redrawn. Only the last
// sets edit_place, which lets the release redraw just that part.
void DWIN::hide_edit_objects(EDIT_OBJECT_LIST *list) {
    edit_place.valid = false;
    // Checked before anything is hidden; hiding finds out whether every
    // object taken up was shown, as the release will show it.
    put_back_at_release = redrawn_picture_holds();
    // A redraw under way goes on, and the repair pass is merged into it
    // when it is done.
    if (BACKGROUND_DRAW::find(this) || !target_is_screen()) {
        push_clip_region();
        hide_edit_object_list(list);
        pop_clip_region();
        refresh_non_edit_display();
        // Here the release must go by the ordinary refresh, as neither the stored picture nor a
        // remembered part can be relied on.
        put_back_at_release = false;
        return;
    }
    int len = gph_obj.get_len();
    // The limit is a quarter of the objects. Of 100, taking up 25 gives 100 >= 100 and redraws the
    // whole picture; 24 gives 96 and goes on to erase them one by one. Nested objects are counted
    // as well.
    if (4 * count_window_objects(list, len) >= len) {
        // Most of the picture moves: drawing what stays costs less than
        // erasing what goes one by one.
        hide_edit_object_list(list, 0);
        redraw_picture_part(get_scrn_x1(), get_scrn_y1(), get_scrn_x2(), get_scrn_y2());
        count_in_own_drawing(put_back_at_release);
        return;
    }
    // The objects are erased, and what they covered is drawn again without
    // them; the release draws the same place with them.
    X11_DAMAGE_WATCH touched;
    x11_watch_damage(&touched);
    push_clip_region();
    hide_edit_object_list(list);
    pop_clip_region();
    // The watch must end before the function does, because it points at a local variable. Ending
    // it here also keeps the redraw below from widening the measured area.
    x11_watch_damage(nullptr);
    redraw_picture_part(touched.x1, touched.y1, touched.x2, touched.y2);
    edit_place.valid = true;
    edit_place.x1 = touched.x1;
    edit_place.y1 = touched.y1;
    edit_place.x2 = touched.x2;
    edit_place.y2 = touched.y2;
    // The view and the object count are stored with the rectangle so that edit_obj_abort can tell
    // whether the place still means the same.
    edit_place.view = ddev;
    edit_place.objects = len;
    count_in_own_drawing(put_back_at_release);
}

// Half of a pair: ask this before drawing, then pass the answer to count_in_own_drawing
// afterwards. It holds only while the recorded guard count equals the present one. Asked after the
// drawing, it could no longer tell the window's own changes from others.
bool DWIN::own_drawing_can_count_in() const { return put_back_at_release && redrawn.screen == x11_guard_count(); }

// Moves the recorded count past drawing the window has just done itself, so that this does not
// make the stored picture look out of date. With held false the old count stays, and the mismatch
// with it.
void DWIN::count_in_own_drawing(bool held) {
    if (held)
        redrawn.screen = x11_guard_count();
}

// Clears the rectangle to the background and draws the visible objects in it again. An empty
// rectangle, such as a watch that saw nothing, returns at once.
void DWIN::redraw_picture_part(int x1, int y1, int x2, int y2) {
    if (x1 > x2 || y1 > y2)
        return;
    push_clip_region();
    if (::push_clip_region(x1, y1, x2, y2)) {
        // The region in force is cleared, not the rectangle asked for, so nothing outside the
        // picture is wiped.
        CLIP_RECT c = get_clip_region();
        reset_solid_box(c.x1, c.y1, c.x2, c.y2);
        draw_objects(0);
    }
    ::pop_clip_region();
    pop_clip_region();
}

// Marks the originals as hidden and in editing, going down into nested lists even where the outer
// edit object has no valid id. With erase at 0 only the marks change, for a caller that redraws
// the whole picture afterwards.
void DWIN::hide_edit_object_list(EDIT_OBJECT_LIST *list, int erase) {
    for (int i = 0; list && i < list->get_len(); i++) {
        EDIT_OBJECT *e = list->get(i);
        if (!e)
            continue;
        OBJ_ID id = e->get_id();
        if (id >= 0 && id < gph_obj.get_len())
            if (GRAPHIC_OBJECT_CORE *o = gph_obj.get(id)) {
                // An object hidden or in editing before the drag would be shown by the release, so
                // the picture then differs from the stored one and that may not be put back.
                if (!o->is_visible() || o->is_being_edited())
                    put_back_at_release = false;
                if (erase)
                    o->dwin_erase();
                o->make_visible(0);
                o->make_being_edited(1);
            }
        hide_edit_object_list(e->get_edit_object_list(), erase);
    }
}

// The number of edit objects from which the picture beneath the feedback is saved. Shorter lists
// are undone by asking each object to erase itself.
int DWIN::feedback_keep_from = 64;

namespace {

// The picture under a long drag's feedback, kept when it was drawn.
struct KEPT_PICTURE {
    const DWIN *window = nullptr;  // null: nothing kept
    int x = 0, y = 0;              // the pointer the feedback was drawn for
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // the picture area kept
    std::vector<unsigned char> pixels;
    X11_DAMAGE_WATCH drawn;  // what the feedback touched
    X11_DAMAGE_WATCH since;  // what was drawn after it
};
// Lives as long as the program because the damage watch keeps pointing into it between a draw and
// the next erase. There is one for the windows together; its window field tells whose picture it
// holds.
KEPT_PICTURE kept;

// Image bands are put, not drawn by exclusive or, and stay until the next
// draw; a group's members are erased in their own erase colours, which
// need not undo their draw.  Their feedback is erased only the usual way.
bool erased_its_own_way(EDIT_OBJECT_LIST *list);

bool erased_its_own_way(EDIT_OBJECT *e) {
    int t = e->get_edit_object_type();
    return t == image_edit_object_edit_object_type || t == image_edit_object_new_obj_edit_object_type ||
           t == group_edit_object_edit_object_type || t == group_edit_object_sc_edit_object_type ||
           erased_its_own_way(e->get_edit_object_list());
}

// Calls the version for one object, which calls this one for its members, so a single such object
// at any depth rules the kept picture out. A null or empty list gives false and ends the descent.
bool erased_its_own_way(EDIT_OBJECT_LIST *list) {
    for (int i = 0; list && i < list->get_len(); i++)
        if (EDIT_OBJECT *e = list->get(i))
            if (erased_its_own_way(e))
                return true;
    return false;
}

void keep_picture(const DWIN *window, int x1, int y1, int x2, int y2) {
    // Cut to the screen first, as the rows are read straight from screen memory. If nothing is
    // left, the function returns with the window still null, which means nothing is kept.
    kept.x1 = x1 > 0 ? x1 : 0;
    kept.y1 = y1 > 0 ? y1 : 0;
    kept.x2 = x2 < get_screen_xlen() - 1 ? x2 : get_screen_xlen() - 1;
    kept.y2 = y2 < get_screen_ylen() - 1 ? y2 : get_screen_ylen() - 1;
    if (kept.x1 > kept.x2 || kept.y1 > kept.y2)
        return;
    size_t w = size_t(kept.x2 - kept.x1 + 1);
    kept.pixels.resize(w * size_t(kept.y2 - kept.y1 + 1));
    for (int y = kept.y1; y <= kept.y2; y++) {
        // The bank of a line has to be selected before its address is used, here and when the rows
        // are written back.
        select_line_bank(y);
        memcpy(&kept.pixels[size_t(y - kept.y1) * w], screen_addr(kept.x1, y), w);
    }
    // Set last, when the pixels are complete, since this field is what marks the picture as
    // usable.
    kept.window = window;
}

// Puts back what the feedback covered, when the kept picture is still the
// one under it: nothing was drawn since (untouched) and the pointer is
// where the feedback was drawn for.
bool put_back_picture(const DWIN *w, const MOUSE *m, bool untouched) {
    bool good = untouched && kept.window == w && m && m->x == kept.x && m->y == kept.y && target_is_screen();
    // A kept picture serves one attempt only, whether it succeeds or not.
    kept.window = nullptr;
    if (!good)
        return false;
    // Only the part that the feedback touched and that was also kept is copied back. If the two do
    // not meet there is nothing to restore, and true still tells the caller not to erase object by
    // object.
    int x1 = kept.drawn.x1 > kept.x1 ? kept.drawn.x1 : kept.x1, x2 = kept.drawn.x2 < kept.x2 ? kept.drawn.x2 : kept.x2;
    int y1 = kept.drawn.y1 > kept.y1 ? kept.drawn.y1 : kept.y1, y2 = kept.drawn.y2 < kept.y2 ? kept.drawn.y2 : kept.y2;
    if (x1 > x2 || y1 > y2)
        return true;
    size_t kw = size_t(kept.x2 - kept.x1 + 1);
    for (int y = y1; y <= y2; y++) {
        select_line_bank(y);
        // Rows are found by the kept width, not the copied one. With a picture kept from x 100 to
        // 499 and from y 50, the pixel at 150, 52 is at 2 * 400 + 50 = 850.
        memcpy(screen_addr(x1, y), &kept.pixels[size_t(y - kept.y1) * kw + size_t(x1 - kept.x1)], size_t(x2 - x1 + 1));
    }
    // The rows were copied straight into screen memory, so the changed rectangle is refreshed
    // explicitly.
    x11_refresh_screen(x1, y1, x2, y2);
    return true;
}

} // namespace

// Draws the feedback in three passes over the edit list: adjust, then the preliminary drawing,
// then the drawing proper. For a long list the picture is saved between adjusting and drawing, so
// that the erase can copy it back.
void DWIN::edit_obj_draw_mouse_ptr(MOUSE *m) {
    bool held = own_drawing_can_count_in();
    EDIT_OBJECT_LIST *list = get_ed_obj_list();
    // Only this code's own watch is taken off; one set by someone else stays.
    if (x11_damage_watch() == &kept.since)
        x11_watch_damage(nullptr);
    kept.window = nullptr;
    if (m && list->get_len() > 0) {
        push_clip_region();
        // Adjusting draws nothing, so the one walk over a long list also
        // tells whether the picture under the feedback can be kept.
        bool keep = list->get_len() >= feedback_keep_from && target_is_screen();
        for (int i = 0; i < list->get_len(); i++)
            if (EDIT_OBJECT *e = list->get(i)) {
                e->adjust(m->x, m->y);
                if (keep && erased_its_own_way(e))
                    keep = false;
            }
        if (keep) {
            // The whole clip region is saved, because how far the feedback will reach is known
            // only once it has been drawn.
            CLIP_RECT c = get_clip_region();
            keep_picture(this, c.x1, c.y1, c.x2, c.y2);
            kept.x = m->x;
            kept.y = m->y;
            kept.drawn = X11_DAMAGE_WATCH();
            // From here the watch gathers the area the feedback touches. It ends before the
            // pointer is drawn, which the erase handler removes by itself.
            x11_watch_damage(&kept.drawn);
        }
        for (int i = 0; i < list->get_len(); i++)
            if (EDIT_OBJECT *e = list->get(i))
                e->predraw_alpha_object(m->x, m->y);
        for (int i = 0; i < list->get_len(); i++)
            if (EDIT_OBJECT *e = list->get(i))
                e->draw_alpha_object(m->x, m->y);
        if (x11_damage_watch() == &kept.drawn)
            x11_watch_damage(nullptr);
        pop_clip_region();
    }
    draw_solid_small_mouse_ptr(m);
    // Must come after the last drawing of this method, the pointer included.
    count_in_own_drawing(held);
    // From here on anything drawn in the picture spoils what was kept.
    if (kept.window == this) {
        kept.since = X11_DAMAGE_WATCH();
        x11_watch_damage(&kept.since);
    }
}

void DWIN::edit_obj_erase_mouse_ptr(MOUSE *m) {
    bool held = own_drawing_can_count_in();
    // Read before the pointer is erased, as that is drawing too and would make the picture look
    // spoiled. If another watch has replaced this one, later drawing may have gone unseen, so the
    // answer is false.
    bool untouched = x11_damage_watch() == &kept.since && kept.since.empty();
    if (x11_damage_watch() == &kept.since)
        x11_watch_damage(nullptr);
    erase_solid_small_mouse_ptr(m);
    EDIT_OBJECT_LIST *list = get_ed_obj_list();
    if (m && list->get_len() > 0) {
        push_clip_region();
        // Copying back replaces the erase of the single objects. Doing both would spoil the
        // picture, as feedback drawn by exclusive or would appear again.
        if (!put_back_picture(this, m, untouched))
            for (int i = 0; i < list->get_len(); i++)
                if (EDIT_OBJECT *e = list->get(i))
                    e->erase_alpha_object(m->x, m->y);
        pop_clip_region();
    }
    kept.window = nullptr;
    count_in_own_drawing(held);
}

namespace {

// The objects that leave their windows in one confirm: each window's list
// is squeezed once, after every edit object has been fixed, so the ids the
// remaining edit objects hold stay good until then.
std::vector<DWIN *> &emptied_windows() {
    static std::vector<DWIN *> w;
    return w;
}

} // namespace

// Turns edit objects into finished ones and files them in this window, which is the one the drop
// happened in. The id and the home window decide: new objects are appended, objects of this window
// go back to their own index, and objects from another window are taken out there and appended
// here.
void DWIN::fix_all_edit_objects(EDIT_OBJECT_LIST *list, int x, int y) {
    for (int i = 0; list && i < list->get_len(); i++) {
        EDIT_OBJECT *e = list->get(i);
        if (!e)
            continue;
        while (GRAPHIC_OBJECT_CORE *o = e->fix_object(x, y, &ddev)) {
            result_of_edit->append(o);
            OBJ_ID id = o->get_id();
            DWIN *from = e->get_ddev() ? e->get_ddev()->dwin : nullptr;
            if (id == -1) {
                gph_obj.append(o);
            } else if (!from || from == this) {
                if (id >= 0 && id < gph_obj.get_len()) {
                    // The object being replaced is told of its successor while it still stands in
                    // the list. An edit that returns the same object needs no notice.
                    if (GRAPHIC_OBJECT_CORE *old = gph_obj.get(id))
                        if (old != o)
                            old->notify_replace(o);
                    // Set at the old index, so an edited object keeps its place in the drawing
                    // order.
                    gph_obj.set(id, o);
                } else {
                    // The id fits no entry of this list, so it is cleared and the object enters as
                    // a new one.
                    o->reset_id();
                    gph_obj.append(o);
                }
            } else {
                GPH_OBJ *g = from->get_gph_obj();
                if (id >= 0 && id < g->get_len()) {
                    // The slot stays open until the confirm squeezes that list. Closing it now
                    // would shift the ids of edit objects still to be fixed: with 3 taken out, the
                    // object at 5 would become 4.
                    GRAPHIC_OBJECT_CORE *old = g->extract(id);
                    if (old && old != o)
                        delete old;
                }
                auto &w = emptied_windows();
                // A window is noted once, however many of its objects leave.
                if (std::find(w.begin(), w.end(), from) == w.end())
                    w.push_back(from);
                from->set_drawing_changed(1);
                // The id counted in the other window's list and means nothing here.
                o->reset_id();
                gph_obj.append(o);
            }
        }
        if (EDIT_OBJECT_LIST *own = e->get_edit_object_list())
            fix_all_edit_objects(own, x, y);
    }
}

void DWIN::delete_all_edit_objects(EDIT_OBJECT_LIST *list) {
    if (!list)
        return;
    // Nested lists are emptied before the outer one is reset, while the edit objects that hold
    // them can still be reached.
    for (int i = 0; i < list->get_len(); i++)
        if (EDIT_OBJECT *e = list->get(i))
            delete_all_edit_objects(e->get_edit_object_list());
    list->reset_len();
}

void DWIN::edit_obj_confirm(MOUSE *c, MOUSE *) {
    EDIT_OBJECT_LIST *list = get_ed_obj_list();
    // The drawing is about to change, so neither the remembered place nor the stored picture may
    // serve the release any more.
    edit_place.valid = false;
    put_back_at_release = false;
    if (c && list->get_len() > 0) {
        push_clip_region();
        fix_all_edit_objects(list, c->x, c->y);
        delete_all_edit_objects(list);
        // Reregistering waits until the whole list has been fixed and the edit objects are gone,
        // so it meets the finished objects in their final places.
        for (int i = 0; i < result_of_edit->get_len(); i++)
            if (GRAPHIC_OBJECT_CORE *o = result_of_edit->get(i))
                o->reregister_object();
        // The gathering list never owns what it held.
        while (result_of_edit->get_len() > 0)
            result_of_edit->extract(result_of_edit->get_len() - 1), result_of_edit->squeeze();
        pop_clip_region();
        for (DWIN *w : emptied_windows()) {
            // The pointer is looked up among the living windows before it is used, so one that no
            // longer exists is skipped.
            bool alive = std::find(all_windows.begin(), all_windows.end(), w) != all_windows.end();
            if (alive) {
                w->get_gph_obj()->squeeze();
                w->refresh_drawing();
            }
        }
        emptied_windows().clear();
        set_drawing_changed(1);
        refresh_drawing();
    }
    if (ZONE *z = get_zone()) {
        // The left button is still down. Without this, the next move would find the list empty and
        // take up an object again; the release sets the right button's menus back.
        z->set_obj_mouse_moved_while_left_button_down(nullptr);
        z->set_obj_right_button_pressed(nullptr);
        z->set_obj_mouse_moved_while_right_button_down(nullptr);
    }
}

void DWIN::edit_obj_exit_edit_mode(MOUSE *, MOUSE *) {
    if (ZONE *z = get_zone()) {
        z->set_obj_zone_deactivated(nullptr);
        z->set_obj_mouse_moved_while_left_button_down(nullptr);
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu_special));
        z->set_obj_mouse_moved_while_right_button_down(task_func(&DWIN::obj_menu_select));
        z->set_obj_middle_button_pressed(task_func(&DWIN::install_group_dwin_obj_mode2));
    }
    // After a confirm the list is empty and this returns at once; otherwise the release cancels
    // the edit.
    edit_obj_abort();
}

// Undoes hide_edit_object_list, in whichever window each object belongs to. The current window is
// passed by reference, so a change made deep in a nested list is known to the callers and the clip
// region in force stays matched to it.
void DWIN::show_edit_object_list(DWIN *&current, EDIT_OBJECT_LIST *list) {
    if (!list)
        return;
    // Leftover feedback is cleaned from the whole list first, before any window change or object
    // mark.
    for (int i = 0; i < list->get_len(); i++)
        if (EDIT_OBJECT *e = list->get(i))
            e->clean_alpha_object();
    for (int i = 0; i < list->get_len(); i++) {
        EDIT_OBJECT *e = list->get(i);
        if (!e)
            continue;
        OBJ_ID id = e->get_id();
        if (id >= 0) {
            DWIN *owner = e->get_ddev() ? e->get_ddev()->dwin : nullptr;
            if (owner && owner != current) {
                // One clip region is in force at a time: the old window's comes off before the new
                // one's goes on, which leaves a single pop for edit_obj_abort.
                pop_clip_region();
                current = owner;
                if (current->is_init_complete())
                    current->set_frame_focus();
                current->push_clip_region();
            }
            GPH_OBJ *g = current->get_gph_obj();
            if (id < g->get_len())
                if (GRAPHIC_OBJECT_CORE *o = g->get(id)) {
                    o->make_visible(1);
                    o->make_being_edited(0);
                }
        }
        show_edit_object_list(current, e->get_edit_object_list());
    }
}

// Cancels an edit and picks the cheapest way to a right picture: redraw the touched part, put the
// stored picture back, or refresh the window. The conditions are worked out before the flags they
// read are cleared.
void DWIN::edit_obj_abort() {
    EDIT_OBJECT_LIST *list = get_ed_obj_list();
    if (list->get_len() == 0)
        return;
    DWIN *current = this;
    current->push_clip_region();
    show_edit_object_list(current, list);
    pop_clip_region();
    delete_all_edit_objects(list);
    // Objects back where they were, in the view they were taken up in: only
    // their place changes.
    bool in_place = current == this && edit_place.valid && same_view(edit_place.view, ddev) &&
                    edit_place.objects == gph_obj.get_len() && !BACKGROUND_DRAW::find(this) && target_is_screen();
    // The place is good for one release; the next drag measures its own.
    edit_place.valid = false;
    // The drawing is as it was when the picture was last redrawn in the
    // background: that picture is what the redraw would put.  (Drawing a
    // part on the screen need not set the pixels the redraw sets there:
    // their place is drawn again as it always was.)
    bool put_back = put_back_at_release && current == this && redrawn_picture_holds();
    // Has to be asked before the flag below is cleared, since the answer depends on it.
    bool held = own_drawing_can_count_in();
    put_back_at_release = false;
    if (in_place) {
        redraw_picture_part(edit_place.x1, edit_place.y1, edit_place.x2, edit_place.y2);
        count_in_own_drawing(held);
        return;
    }
    // A background redraw of a window without the focus leaves it to draw
    // when the focus comes back.
    if (put_back && redraw_in_background && has_frame_focus()) {
        put_back_redrawn_picture();
        return;
    }
    // If the objects came from another window, both are refreshed: theirs, where they show again,
    // and this one, where the feedback was.
    current->refresh_drawing();
    if (current != this)
        refresh_drawing();
}

void DWIN::edit_obj_enter_scroll_mode(MOUSE *, MOUSE *) {
    if (ZONE *z = get_zone()) {
        // While the middle button is held too, leaving the picture scrolls it instead of starting
        // a drag into other windows. Releasing that button sets the other handler back.
        z->set_obj_zone_deactivated(task_func(&DWIN::edit_obj_scroll));
        z->set_obj_middle_button_released(task_func(&DWIN::edit_obj_exit_scroll_mode));
    }
}

void DWIN::edit_obj_exit_scroll_mode(MOUSE *, MOUSE *) {
    if (ZONE *z = get_zone())
        z->set_obj_zone_deactivated(task_func(&DWIN::edit_obj_deactivated));
}

void DWIN::edit_obj_scroll(MOUSE *c, MOUSE *) { scroll_by_overshoot(this, c); }

namespace {

// The pointer is also the sign that such a drag is running, so it must be null again before the
// next one can start.
void delete_overlay() {
    delete DWIN::overlay_zone_arr;
    DWIN::overlay_zone_arr = nullptr;
}

// The receiver is the window whose methods the zone's handlers run on. For a zone over another
// window that is the other window, which is how a drop reaches the right drawing.
ZONE *overlay_zone(DWIN *receiver, int x1, int y1, int x2, int y2) {
    ZONE *z = new ZONE();
    z->set_region(x1, y1, x2, y2);
    z->set_context(receiver);
    return z;
}

} // namespace

void DWIN::edit_obj_deactivated(MOUSE *, MOUSE *) {
    // Without objects in hand leaving the picture means nothing, and a second overlay must not
    // replace the pointer to the first.
    if (get_ed_obj_list()->get_len() == 0 || overlay_zone_arr)
        return;
    push_drag_overlay(task_func(&DWIN::edit_obj_activated), task_func(&DWIN::edit_obj_draw_mouse_ptr),
                      task_func(&DWIN::edit_obj_erase_mouse_ptr), task_func(&DWIN::edit_obj_exit_interwindow_drag_mode),
                      task_func(&DWIN::edit_obj_confirm_interwindow_drag));
}

// Covers the screen with zones for the length of the drag, pushed from the narrow to the wide: the
// home picture, the home frame, the other windows' pictures, then the whole screen. These regions
// overlap, so their order matters.
void DWIN::push_drag_overlay(TASK_MOUSE_FUNC back_home, TASK_PTR_FUNC draw, TASK_PTR_FUNC erase,
                             TASK_MOUSE_FUNC release, TASK_MOUSE_FUNC confirm) {
    overlay_zone_arr = new ZONE_ARR();
    ZONE *back = overlay_zone(this, get_scrn_x1(), get_scrn_y1(), get_scrn_x2(), get_scrn_y2());
    // The home picture needs only this handler: coming back removes the overlay, and the ordinary
    // zone with its drag handlers takes over.
    back->set_obj_zone_activated(back_home);
    overlay_zone_arr->push(back);
    ZONE *frame = overlay_zone(this, get_x1(), get_y1(), get_x2(), get_y2());
    frame->set_obj_draw_mouse_ptr(&TASK::draw_object_mouse_ptr);
    frame->set_obj_erase_mouse_ptr(&TASK::erase_object_mouse_ptr);
    frame->set_obj_left_button_released(release);
    overlay_zone_arr->push(frame);
    for (DWIN *w : all_windows) {
        // The home window already has its zones above, and a window still being set up is not
        // offered as a target.
        if (w == this || !w->is_init_complete())
            continue;
        ZONE *z = overlay_zone(w, w->get_scrn_x1(), w->get_scrn_y1(), w->get_scrn_x2(), w->get_scrn_y2());
        z->set_obj_draw_mouse_ptr(draw);
        z->set_obj_erase_mouse_ptr(erase);
        z->set_obj_left_button_released(release);
        // Fixing is possible only over another window's picture. The frame and the rest of the
        // screen accept the release alone, which cancels.
        z->set_obj_right_button_pressed(confirm);
        overlay_zone_arr->push(z);
    }
    ZONE *screen = overlay_zone(this, 0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    screen->set_obj_draw_mouse_ptr(&TASK::draw_object_mouse_ptr);
    screen->set_obj_erase_mouse_ptr(&TASK::erase_object_mouse_ptr);
    screen->set_obj_left_button_released(release);
    overlay_zone_arr->push(screen);
    ZONE_ARR::push_zone_layer(overlay_zone_arr);
}

void DWIN::edit_obj_activated(MOUSE *, MOUSE *) { delete_overlay(); }

// Runs on the window under the pointer, so the confirm files the objects there and empties their
// old window. The overlay goes and the focus moves before anything is drawn.
void DWIN::edit_obj_confirm_interwindow_drag(MOUSE *c, MOUSE *p) {
    delete_overlay();
    if (is_init_complete())
        set_frame_focus();
    edit_obj_confirm(c, p);
}

void DWIN::edit_obj_exit_interwindow_drag_mode(MOUSE *c, MOUSE *p) {
    delete_overlay();
    // The drag belongs to the window it started in; the zone's receiver may
    // be the window the pointer was over.
    DWIN *origin = this;
    EDIT_OBJECT_LIST *list = get_ed_obj_list();
    for (int i = 0; i < list->get_len(); i++)
        if (EDIT_OBJECT *e = list->get(i))
            if (e->get_ddev() && e->get_ddev()->dwin) {
                // Looked up before the exit below, which clears the list. The first edit object
                // with a window decides; if there is none, for instance after a confirm, the
                // receiver itself leaves edit mode.
                origin = e->get_ddev()->dwin;
                break;
            }
    origin->edit_obj_exit_edit_mode(c, p);
}

// A double click signals the nearest object only. The clip region is pushed because the object may
// draw itself in answer.
void DWIN::edit_obj_toggle_connected(MOUSE *c, MOUSE *) {
    if (!c || !gph_obj.build_selected_object_list(c->x, c->y))
        return;
    if (GRAPHIC_OBJECT_CORE *o = gph_obj.next_selected_object()) {
        push_clip_region();
        o->send_connect_signal();
        pop_clip_region();
    }
}
