// The polygon's N-side dialog.
#include "shapes/polygon_nside_dialog.h"

#include "raster/box.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "shapes/polygon.h"
#include "toolkit/spinner.h"
#include "toolkit/zone.h"

// Applies each value of a spinner to a polygon at once, with no confirming step. The installed
// opener creates and draws the dialog, log_func takes the spinner's values, and self_destruct ends
// it when the zone around it is activated. The dialog keeps a plain pointer to the polygon, which
// must outlive it.
void (*CHANGE_POLYGON_NSIDE_DIALOG::deleted_hook)(CHANGE_POLYGON_NSIDE_DIALOG *) = nullptr;

CHANGE_POLYGON_NSIDE_DIALOG::CHANGE_POLYGON_NSIDE_DIALOG(const char *name, int x, int y, POLYGON_OBJECT *p)
    : CONTROL_FRAME(name, CT_CHANGE_POLYGON_NSIDE_DIALOG), polygon(p) {
    get_db_val("chg_polygon_nside.width", width);
    get_db_val("chg_polygon_nside.height", height);
    get_db_val("chg_polygon_nside.spinner_x1", spinner_x1);
    get_db_val("chg_polygon_nside.spinner_y1", spinner_y1);
    get_db_val("chg_polygon_nside.spinner_width", spinner_width);
    get_db_val("chg_polygon_nside.spinner_height", spinner_height);
    push_default_colour();
    set_colour_properties(get_default_colour());
    set_coord(x, y, x + width, y + height);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)5, 3);
    // With the initial sizes and a left edge at 100, the spinner runs from 110 to 179: the -1
    // makes its 70 pixels inclusive.
    int sx = get_x1() + spinner_x1, sy = get_y1() + spinner_y1;
    spinner = new SPINNER("spinner", sx, sy, sx + spinner_width - 1, sy + spinner_height - 1,
                          task_func(&CHANGE_POLYGON_NSIDE_DIALOG::log_func), this, polygon->get_num_sides());
    append_control(spinner);
    pop_default_colour();
    // Set last, so the lookup function below accepts only a fully built dialog.
    valid_word = VALID_WORD;
}

void CHANGE_POLYGON_NSIDE_DIALOG::init_control_frame() {
    ZONE *own = new ZONE();
    own->set_region(get_x1(), get_y1(), get_x2(), get_y2());
    own->set_context(this);
    append_zone(own);
    // Anywhere else on the screen: the pointer has left the dialog.
    ZONE *rest = new ZONE();
    // This zone also covers the dialog's own area, so the smaller zone is appended before it.
    rest->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    rest->set_context(this);
    rest->set_obj_zone_activated(task_func(&CHANGE_POLYGON_NSIDE_DIALOG::self_destruct));
    append_zone(rest);
}

void CHANGE_POLYGON_NSIDE_DIALOG::log_func(float v) {
    // Bounded before the cast, since converting a float outside the int range is undefined.
    int k = v >= 1e9f ? 1000000000 : v <= -1e9f ? -1000000000 : (int)v;
    if (k >= 256) {
        // The limit is written back so that the spinner shows the count in use: 300 becomes 255,
        // and 2.9 is cut to 2 and becomes 3.
        spinner->set_value(255);
        k = 255;
    }
    if (k <= 2) {
        spinner->set_value(3);
        k = 3;
    }
    DWIN *w = polygon->get_ddev() ? polygon->get_ddev()->dwin : nullptr;
    // Erasing must come before the change, while the polygon still has the sides that are on the
    // screen.
    if (shape_hooks.erase_all_dwin_objects_safe) shape_hooks.erase_all_dwin_objects_safe(w);
    else polygon->erase_object(0);
    polygon->change_poly_lines(k);
    if (shape_hooks.draw_all_dwin_objects_safe) shape_hooks.draw_all_dwin_objects_safe(w);
    else polygon->draw_object(polygon->get_colour());
    if (shape_hooks.set_window_dirty) shape_hooks.set_window_dirty(w);
}

void CHANGE_POLYGON_NSIDE_DIALOG::self_destruct(MOUSE *, MOUSE *) {
    // The hook still gets a live dialog. No member may be used after the delete, and the dialog
    // must come from new.
    if (deleted_hook) deleted_hook(this);
    delete this;
}

CHANGE_POLYGON_NSIDE_DIALOG *get_change_polygon_nside_dialog_control(CONTROL *c) {
    // The pointer is validated first because dynamic_cast already reads the object.
    if (!c || c->validate_control_object()) X_FATAL("invalid CONTROL\n");
    CHANGE_POLYGON_NSIDE_DIALOG *d = dynamic_cast<CHANGE_POLYGON_NSIDE_DIALOG *>(c);
    if (!d || d->get_valid_word() != CHANGE_POLYGON_NSIDE_DIALOG::VALID_WORD)
        X_FATAL("invalid CHANGE_POLYGON_NSIDE_DIALOG\n");
    return d;
}
CHANGE_POLYGON_NSIDE_DIALOG *get_change_polygon_nside_dialog_control(void *c) {
    return get_change_polygon_nside_dialog_control(static_cast<CONTROL *>(c));
}

void install_polygon_nside_dialog() {
    open_polygon_nside_dialog = [](POLYGON_OBJECT *p, int x, int y) {
        CHANGE_POLYGON_NSIDE_DIALOG *d =
            new CHANGE_POLYGON_NSIDE_DIALOG("change_polygon_nside_dialog", x, y, p);
        d->draw();
    };
}
