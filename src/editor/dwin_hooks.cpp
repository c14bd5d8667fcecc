// The drawing window's services to the layers below it: the toolkit's
// hooks, the object core's window services, the reader's and the import's
// window hooks and the main loop's background redraw.
#include <climits>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/font_selector.h"
#include "editor/shell.h"
#include "editor/status_display.h"
#include "objects/cat_selector.h"
#include "objects/edit_object.h"
#include "objects/glue_object.h"
#include "objects/import_filter.h"
#include "objects/read_object_list.h"
#include "raster/clip.h"
#include "shapes/arc_edit.h"
#include "shapes/group.h"
#include "shapes/image.h"
#include "shapes/kinds.h"
#include "shapes/textbox.h"
#include "toolkit/menu.h"
#include "toolkit/dwin_object_hooks.h"
#include "toolkit/toolkit_hooks.h"

namespace {

DWIN *window_of(GRAPHIC_OBJECT_CORE *o) {
    DDEV *d = o ? o->get_ddev() : nullptr;
    return d ? d->dwin : nullptr;
}

DWIN *frame_dwin(CONTROL_FRAME *f) {
    return f && f->get_control_frame_type() == CT_DWIN ? static_cast<DWIN *>(f) : nullptr;
}

void with_dwin_clip(GRAPHIC_OBJECT_CORE *o, OBJECT_CORE_SERVICES::CORE_FN fn, void *context) {
    DWIN *w = window_of(o);
    if (!w) {
        fn(o, context);
        return;
    }
    w->push_clip_region();
    fn(o, context);
    pop_clip_region();
}

void dwin_delete_item(GRAPHIC_OBJECT_CORE *o) {
    DWIN *w = window_of(o);
    if (!w)
        return;
    GPH_OBJ *g = w->get_gph_obj();
    int id = o->get_id();
    // Only an object that really sits at its id in the window's list.
    if (id >= 0 && id < g->get_len() && g->get(id) == o) {
        g->delete_item(id);
        w->set_drawing_changed(1);
    }
}

// Once for every exposed rectangle of the window's frame, inside the
// picture area.
void for_each_exposed(GRAPHIC_OBJECT_CORE *o, OBJECT_CORE_SERVICES::CORE_FN fn, void *context) {
    DWIN *w = window_of(o);
    if (!w || !w->is_init_complete() || w->is_nested()) {
        fn(o, context);
        return;
    }
    JSECT_RECT *r = w->get_exposed();
    for (int i = 0; i < r->get_cnt(); i++) {
        RECT e = r->get_seg(i);
        push_clip_region(e.x1, e.y1, e.x2, e.y2);
        w->push_clip_region();
        fn(o, context);
        pop_clip_region();
        pop_clip_region();
    }
    delete r;
}

// The object's visible area of its window, less the window's origin.
void push_object_area(DWIN *w, GRAPHIC_OBJECT_CORE *o) {
    DDEV *d = w->get_ddev();
    long x1 = (long)o->get_vx1() - d->x_origin, y1 = (long)o->get_vy1() - d->y_origin;
    long x2 = (long)o->get_vx2() - d->x_origin, y2 = (long)o->get_vy2() - d->y_origin;
    auto cut = [](long v) { return (int)(v < INT_MIN / 2 ? INT_MIN / 2 : (v > INT_MAX / 2 ? INT_MAX / 2 : v)); };
    push_clip_region(cut(x1), cut(y1), cut(x2), cut(y2));
}

void dwin_draw_extern(GRAPHIC_OBJECT_CORE *o, int erase) {
    DWIN *w = window_of(o);
    if (!w)
        return;
    w->push_clip_region();
    push_object_area(w, o);
    if (erase)
        o->dwin_erase_safe();
    else
        w->draw_all_dwin_objects_safe();
    pop_clip_region();
    pop_clip_region();
    w->set_window_dirty();
}

void dwin_redraw_area(GRAPHIC_OBJECT_CORE *o) {
    DWIN *w = window_of(o);
    if (!w)
        return;
    w->push_clip_region();
    push_object_area(w, o);
    w->draw_all_dwin_objects_safe();
    pop_clip_region();
    pop_clip_region();
    w->set_window_dirty();
}

void dwin_catagory_list_change(GRAPHIC_OBJECT_CORE *o, OBJECT_CORE_SERVICES::CORE_FN apply, void *context) {
    DWIN *w = window_of(o);
    if (!w) {
        apply(o, context);
        o->refresh_catagory_list();
        return;
    }
    w->erase_all_dwin_objects_safe();
    apply(o, context);
    w->refresh_all_dwin_objects_catagory_list();
    w->draw_all_dwin_objects_safe();
    w->set_window_dirty();
}

// The standard options of the objects' own menus; "edit object" puts the
// window the object is drawn in into edit mode.
void edit_in_window(void *o) {
    if (DWIN *w = window_of(static_cast<GRAPHIC_OBJECT_CORE *>(o)))
        w->install_dwin_edit_obj();
}

MENU_OPT *object_menu_option(GRAPHIC_OBJECT_CORE *o, int which) {
    switch (which) {
    case OBJECT_OPTION_EDIT:
        return new EXEC_FUNC("edit object", edit_in_window, o);
    case OBJECT_OPTION_SELECT:
        return new EXEC_FUNC("select object", task_func(&GRAPHIC_OBJECT_CORE::select_object), o);
    case OBJECT_OPTION_DELETE:
        return new EXEC_FUNC("delete object", task_func(&GRAPHIC_OBJECT_CORE::delete_object), o);
    case OBJECT_OPTION_COLOUR:
        return new EXEC_FLOAT_FUNC("change colour", task_func(&GRAPHIC_OBJECT_CORE::change_object_colour), o);
    case OBJECT_OPTION_LEVEL:
        return new EXEC_FLOAT_FUNC("level", task_func(&GRAPHIC_OBJECT_CORE::change_level), o);
    default:
        return nullptr;
    }
}

} // namespace

void install_dwin_hooks() {
    toolkit_hooks.get_dwin = frame_dwin;
    toolkit_hooks.get_background_redraw = [](DWIN *w) { return w->get_dwin_refresh_drawing_in_background(); };
    toolkit_hooks.set_background_redraw = [](DWIN *w, int on) { w->set_dwin_refresh_drawing_in_background(on); };
    toolkit_hooks.dump_focused_window = DWIN::print_screen;
    background_draw_pending = BACKGROUND_DRAW::pending;
    background_draw_dispatch = BACKGROUND_DRAW::dispatch_root;
    ddev_of_window = [](DWIN *w) { return w->get_ddev(); };
    dwin_picture_height = [](DWIN *w) { return w->get_scrn_ylen(); };
    object_core_services.with_dwin_clip = with_dwin_clip;
    object_core_services.dwin_delete_item = dwin_delete_item;
    object_core_services.for_each_exposed = for_each_exposed;
    object_core_services.dwin_draw_extern = dwin_draw_extern;
    object_core_services.dwin_redraw_area = dwin_redraw_area;
    object_core_services.dwin_catagory_list_change = dwin_catagory_list_change;
    object_core_services.push_clip = [](int x1, int y1, int x2, int y2) { push_clip_region(x1, y1, x2, y2); };
    object_core_services.pop_clip = [] { pop_clip_region(); };
    // The category editor's RESULT shows the categories' effect at once.
    cat_selector_refresh_window = [](CONTROL_FRAME *f) {
        DWIN *w = frame_dwin(f);
        if (!w)
            return;
        w->erase_all_dwin_objects_safe();
        w->refresh_all_dwin_objects_catagory_list();
        w->draw_all_dwin_objects_safe();
        w->set_window_dirty();
    };

    object_core_services.make_object_menu_option = object_menu_option;
    // A glue point moved in a drag offers itself to every object of the
    // window that shows it, so that the ends glued to it come along.
    edit_object_services.window_object_list = [](DDEV *f) -> GPH_OBJ * {
        return f && f->dwin ? f->dwin->get_gph_obj() : nullptr;
    };
    glue_connection_hooks.for_each_object = [](GPH_OBJ *g, void (*fn)(GRAPHIC_OBJECT_CORE *, void *), void *c) {
        for (int i = 0; g && i < g->get_len(); i++)
            if (GRAPHIC_OBJECT_CORE *o = g->get(i))
                fn(o, c);
    };
    object_core_services.activate_menu = [](GRAPHIC_OBJECT_CORE *, MENU_OPT *m, MOUSE *now) {
        ROOT_MENU *desc = m && m->is_menu() ? static_cast<ROOT_MENU *>(m) : nullptr;
        if (!desc || !now)
            return;
        MENU *menu = new MENU("menu", desc, now->x, now->y, 1);
        menu->draw();
    };
    // What the shapes reach of the window: its object list, the press handed
    // on to the next object picked, edit mode and redraws.
    shape_hooks.object_count = [](GPH_OBJ *g) { return g->get_len(); };
    shape_hooks.object_at = [](GPH_OBJ *g, int i) { return g->get(i); };
    shape_hooks.build_next_object_list = [](GPH_OBJ *g, EDIT_OBJECT_CONTEXT *c, int x, int y) {
        g->build_next_object_list(c, x, y);
    };
    shape_hooks.install_dwin_edit_obj = [](GRAPHIC_OBJECT_CORE *o) {
        if (o->get_ddev() && o->get_ddev()->dwin)
            o->get_ddev()->dwin->install_dwin_edit_obj();
    };
    shape_hooks.edit_xbase = [] { return DWIN::edit_xbase; };
    shape_hooks.edit_ybase = [] { return DWIN::edit_ybase; };
    // An arc's drags show their numbers in the status line.
    arc_status_hooks.report_stage = [](int stage, const char *text) {
        STATUS_DISPLAY *f = stage == 0 ? arc_t0_status : stage == 1 ? arc_t1_status : arc_t2_status;
        if (f)
            f->vreport("%s", text);
    };
    arc_status_hooks.report_angle = [](float degrees) {
        if (arc_angle_status)
            arc_angle_status->report(degrees);
    };
    shape_hooks.erase_all_dwin_objects_safe = [](DWIN *w) {
        if (w)
            w->erase_all_dwin_objects_safe();
    };
    shape_hooks.draw_all_dwin_objects_safe = [](DWIN *w) {
        if (w)
            w->draw_all_dwin_objects_safe();
    };
    shape_hooks.set_window_dirty = [](DWIN *w) {
        if (w)
            w->set_window_dirty();
    };

    // The dialogs that change a drawing change it as the window's own list
    // does; every change counts as one to save.
    dwin_object_hooks.frame = [](DWIN *w) -> CONTROL_FRAME * { return w; };
    dwin_object_hooks.get_len = [](DWIN *w) { return w->get_gph_obj()->get_len(); };
    dwin_object_hooks.swap = [](DWIN *w, int i, int j) {
        w->get_gph_obj()->swap(i, j);
        w->set_drawing_changed(1);
    };
    dwin_object_hooks.extract = [](DWIN *w, int i) {
        w->set_drawing_changed(1);
        return w->get_gph_obj()->extract(i);
    };
    dwin_object_hooks.delete_item = [](DWIN *w, int i) {
        w->get_gph_obj()->delete_item(i);
        w->set_drawing_changed(1);
    };
    dwin_object_hooks.append = [](DWIN *w, GRAPHIC_OBJECT_CORE *o) {
        w->get_gph_obj()->append(o);
        w->set_drawing_changed(1);
    };
    dwin_object_hooks.insert_item = [](DWIN *w, GRAPHIC_OBJECT_CORE *o, int i) {
        w->get_gph_obj()->insert_item(o, i);
        w->set_drawing_changed(1);
    };
    dwin_object_hooks.push_clip_region = [](DWIN *w) { w->push_clip_region(); };
    dwin_object_hooks.draw_all_objects = [](DWIN *w) { w->draw_all_dwin_objects(); };
    dwin_object_hooks.set_window_dirty = [](DWIN *w) { return w->set_window_dirty(); };

    // The group's reach into the window's list.
    shape_hooks.window_list = [](DDEV *d) -> GPH_OBJ * { return d && d->dwin ? d->dwin->get_gph_obj() : nullptr; };
    shape_hooks.object_count = [](GPH_OBJ *g) { return g->get_len(); };
    shape_hooks.object_at = [](GPH_OBJ *g, int i) { return g->get(i); };
    shape_hooks.take_object = [](GPH_OBJ *g, int i) {
        GRAPHIC_OBJECT_CORE *o = g->extract(i);
        g->squeeze();
        if (g->get_owner()) g->get_owner()->set_drawing_changed(1);
        return o;
    };
    shape_hooks.append_object = [](GPH_OBJ *g, GRAPHIC_OBJECT_CORE *o) {
        if (g->get_owner()) g->get_owner()->set_drawing_changed(1);
        return g->append(o);
    };
    shape_hooks.insert_object = [](GPH_OBJ *g, GRAPHIC_OBJECT_CORE *o, int i) {
        g->insert_item(o, i);
        if (g->get_owner()) g->get_owner()->set_drawing_changed(1);
    };
    shape_hooks.delete_object = [](GPH_OBJ *g, int i) {
        g->delete_item(i);
        if (g->get_owner()) g->get_owner()->set_drawing_changed(1);
    };
    shape_hooks.find_bounding_group = [](GPH_OBJ *g, int x, int y, GRAPHIC_OBJECT_CORE *excluded) {
        return g->find_bounding_group_object(x, y, excluded);
    };
    shape_hooks.end_window_links = [](GRAPHIC_OBJECT_CORE *o) {
        DWIN *w = window_of(o);
        if (!w) return;
        void *d = o->get_derived_object();
        // A typing box gives up the zone's character handler too, which
        // would otherwise go on pointing at an object the window lost.
        if (TEXTBOX_OBJECT *t = w->get_keyboard_textbox())
            if (d && d == static_cast<void *>(t)) t->unset_keyboard_focus();
        if (d && d == static_cast<void *>(w->get_keyboard_textbox())) w->set_keyboard_textbox(nullptr);
        if (d && d == static_cast<void *>(w->get_focus_image())) {
            // An image leaving the list takes its grid zone with it.
            IMAGE_OBJECT *i = w->get_focus_image();
            w->set_focus_image(nullptr);
            i->detach_focus();
        }
    };
    shape_hooks.get_focus_image = [](DWIN *w) { return w->get_focus_image(); };
    shape_hooks.set_focus_image = [](DWIN *w, IMAGE_OBJECT *i) { w->set_focus_image(i); };
    shape_hooks.window_layer_top = [](DWIN *w) {
        int a = w->get_zone_arr() ? ZONE_ARR::find_zone_layer(w->get_zone_arr()) : -1;
        int b = w->get_focus_zone_arr() ? ZONE_ARR::find_zone_layer(w->get_focus_zone_arr()) : -1;
        int top = a > b ? a : b;
        return top > 0 ? top : 0;
    };
    // A group's members open in a window of their own, which hands them
    // back when it closes.
    shape_hooks.open_group_window = [](GROUP_OBJECT *g, OBJECT_LIST *copy, int w, int h) {
        DWIN *win = new DWIN("dwin", copy, w, h, task_func(&GROUP_OBJECT::open_dwin_complete),
                             task_func(&GROUP_OBJECT::open_dwin_abort), g);
        win->draw();
        return win;
    };
    shape_hooks.raise_window = [](DWIN *w) { w->set_frame_focus(); };
    shape_hooks.clear_window_context = [](DWIN *w) { w->set_context(nullptr); };

    // The keyboard of the window's text boxes.
    textbox_window_hooks.zone = [](DWIN *w) { return w->get_zone(); };
    textbox_window_hooks.display_font = [](DWIN *w, int id) { w->display_current_font_id(id); };
    textbox_window_hooks.keyboard_textbox = [](DWIN *w) { return w->get_keyboard_textbox(); };
    textbox_window_hooks.set_keyboard_textbox = [](DWIN *w, TEXTBOX_OBJECT *t) { w->set_keyboard_textbox(t); };
    textbox_window_hooks.drawing_changed = [](DWIN *w) { w->set_drawing_changed(1); };
    // The font chosen in the font selector goes to the typing box.
    font_selector_change_textbox_font = [](DWIN *w, int font) {
        TEXTBOX_OBJECT *t = w->get_keyboard_textbox();
        if (!t)
            return;
        w->push_clip_region();
        t->send_change_font_signal(font);
        pop_clip_region();
        w->set_drawing_changed(1);
    };
    shape_hooks.draw_all_dwin_objects_safe = [](DWIN *w) { w->draw_all_dwin_objects_safe(); };
}
