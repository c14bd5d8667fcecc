// A program for the X tests of the polygon's N-side dialog: a polygon on
// the screen, whose dialog the key 'n' opens at the pointer; it reports on standard output each side
// count the dialog applies ("sides N") and the dialog's end ("closed").
#include <cstdio>
#include <string>

#include "objects/glue_point_list.h"
#include "objects/property.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "settings/db.h"
#include "shapes/kinds.h"
#include "shapes/polygon.h"
#include "shapes/polygon_nside_dialog.h"
#include "toolkit/control_frame.h"
#include "toolkit/pointer.h"
#include "toolkit/zone.h"

namespace {

bool quit = false;
DDEV frame;
POLYGON_OBJECT *polygon = nullptr;

void say(const std::string &s) {
    fputs(s.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

// 'n' opens the dialog as the polygon menu's "N side" does: at the pointer.
void keys(MOUSE *m, MOUSE *) {
    if (m->key == 'q') quit = true;
    if (m->key == 'n' && polygon) {
        polygon->change_polygon_nside(m->x, m->y);
        say("open");
    }
}

}  // namespace

int main(int, char **argv) {
    set_launch_dir(argv[0]);
    init_screen();
    SCREEN_PALETTE::init_palette_entries();
    for (int i = 0; i < 256; i++) x11_store_colour(i, i & 63, (i >> 6) * 16 + 8, 63 - (i & 63));
    reset_clip_region();
    draw_solid_box(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1, 0);
    install_property_loaders();
    install_glue_loaders();
    install_shape_loaders();
    install_polygon_nside_dialog();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();

    ZONE *root = new ZONE();
    root->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    root->set_draw_mouse_ptr(draw_solid_mouse_ptr);
    root->set_erase_mouse_ptr(erase_solid_mouse_ptr);
    root->set_char_received(keys, nullptr);
    ZONE_ARR *bottom = new ZONE_ARR();
    bottom->push(root);
    ZONE_ARR::push_zone_layer(bottom);

    // The window's part: erase, regenerate, draw, and the dirty mark says
    // what was applied.
    frame.scale = 1;
    shape_hooks.erase_all_dwin_objects_safe = [](DWIN *) { polygon->erase_object(0); };
    shape_hooks.draw_all_dwin_objects_safe = [](DWIN *) { polygon->draw_object(polygon->get_colour()); };
    shape_hooks.set_window_dirty = [](DWIN *) { say("sides " + std::to_string(polygon->get_num_sides())); };
    CHANGE_POLYGON_NSIDE_DIALOG::deleted_hook = [](CHANGE_POLYGON_NSIDE_DIALOG *) { say("closed"); };

    POLYGON_PROPERTY p;
    p.set_colour(9);
    p.set_line_thickness(1);
    polygon = new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &frame, 5, 420, 300, 420, 220, 0, -1, &p, 1, 0);
    polygon->reregister_object();
    polygon->draw_object(9);
    x11_flush();
    say("ready");
    while (!quit) ZONE::read_mouse();
    while (CONTROL_FRAME::get_count() > 0) delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
    delete polygon;
    delete bottom;
    ZONE::purge_destroyed_zones();
    restore_video_mode();
    return 0;
}
