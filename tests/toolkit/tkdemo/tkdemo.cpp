// tkdemo: overlapping frames and zones on the real event pump, for the
// tests that drive the toolkit with real X events.
//
// Prints one line per event of interest on standard output:
//   ready                          the frames are shown
//   click <box> press|2click|3click <x> <y>
//   release <box>
//   act <box> / deact <box>        the pointer entered or left a box
//   frame <name> <x1> <y1> <x2> <y2>  each frame from the bottom up, then
//   fb <n>                         the frame buffer was written ('p')
//   closed <frame>                 the top frame was closed ('x')
//   sync                           all input before the 's' key was handled
//   key <code>                     a key code reached the bare screen (every
//                                  key, the program's own ones as well)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "raster/box.h"
#include "raster/clip.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/control_frame.h"
#include "toolkit/pointer.h"
#include "toolkit/tkdemo/tkdemo_layout.h"

namespace {

bool quit;

void say(const std::string &s) {
    printf("%s\n", s.c_str());
    fflush(stdout);
}

class BOX : public CONTROL {
  public:
    BOX(const char *name, int x1, int y1, int x2, int y2, int face) : CONTROL(name, CT_BUTTON) {
        set_coord(x1, y1, x2, y2);
        colours[COLOUR_PROPERTIES::FACE] = face;
        set_border_required(BORDER_ALWAYS);
        set_border(_3D_SINGLE, 2);
    }
    void draw_control() override {}
    void *get_derived_object() override { return this; }
    void init_control() override {
        zone->set_obj_left_button_pressed(task_func(&BOX::pressed));
        zone->set_obj_left_button_2click(task_func(&BOX::clicked2));
        zone->set_obj_left_button_3click(task_func(&BOX::clicked3));
        zone->set_obj_left_button_released(task_func(&BOX::released));
        zone->set_obj_zone_activated(task_func(&BOX::activated));
        zone->set_obj_zone_deactivated(task_func(&BOX::deactivated));
    }
    void report(const char *what, MOUSE *m) {
        say(std::string("click ") + get_name() + " " + what + " " + std::to_string(m->x) + " " + std::to_string(m->y));
    }
    void pressed(MOUSE *m, MOUSE *) { report("press", m); }
    void clicked2(MOUSE *m, MOUSE *) { report("2click", m); }
    void clicked3(MOUSE *m, MOUSE *) { report("3click", m); }
    void released(MOUSE *, MOUSE *) { say(std::string("release ") + get_name()); }
    void activated(MOUSE *, MOUSE *) { say(std::string("act ") + get_name()); }
    void deactivated(MOUSE *, MOUSE *) { say(std::string("deact ") + get_name()); }
};

class FRAME : public CONTROL_FRAME {
  public:
    explicit FRAME(const tkdemo::FRAME_DESC &d) : CONTROL_FRAME(d.name, CT_CONTROL_FRAME) {
        set_coord(d.x1, d.y1, d.x2, d.y2);
        colours[COLOUR_PROPERTIES::FACE] = d.face;
        set_border(_3D_ACTIVE_NOTCHED, 6);
        set_min_width(120);
        set_min_height(100);
        append_control(new BOX((std::string("box") + d.name).c_str(), d.bx1, d.by1, d.bx2, d.by2, d.box_face));
    }
    void init_control_frame() override {}
};

void write_frame_buffer() {
    static int n = 0;
    const char *path = getenv("TKDEMO_FB");
    if (!path)
        return;
    std::string tmp = std::string(path) + ".tmp";
    FILE *f = fopen(tmp.c_str(), "wb");
    if (!f)
        return;
    size_t size = (size_t)get_screen_xlen() * (size_t)get_screen_ylen();
    bool ok = fwrite(screen_base, 1, size, f) == size;
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path) != 0)
        return;
    for (int i = 0; i < CONTROL_FRAME::get_count(); i++) {
        CONTROL_FRAME *f = CONTROL_FRAME::get_control_frame(i);
        say(std::string("frame ") + f->get_name() + " " + std::to_string(f->get_x1()) + " " +
            std::to_string(f->get_y1()) + " " + std::to_string(f->get_x2()) + " " + std::to_string(f->get_y2()));
    }
    say("fb " + std::to_string(++n));
}

void root_keys(MOUSE *m, MOUSE *) {
    say("key " + std::to_string(m->key));
    switch (m->key) {
    case 'p': write_frame_buffer(); break;
    case 'x':
        if (CONTROL_FRAME::get_count() > 0) {
            CONTROL_FRAME *top = CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
            std::string name = top->get_name();
            delete top;
            say("closed " + name);
        }
        break;
    case 's': say("sync"); break;
    case 'q': quit = true; break;
    default: break;
    }
}

}  // namespace

int main(int argc, char **argv) {
    (void)argc;
    set_launch_dir(argv[0]);
    init_screen();
    SCREEN_PALETTE::init_palette_entries();
    reset_clip_region();
    for (int y = 0; y < get_screen_ylen(); y++)
        for (int x = 0; x < get_screen_xlen(); x++)
            *screen_addr(x, y) = tkdemo::background(x, y);
    x11_refresh_whole_screen();

    // The bottom layer: one zone over the whole screen with the standard
    // pointer; it takes the program's keys.
    ZONE *root = new ZONE();
    root->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    root->set_draw_mouse_ptr(draw_solid_mouse_ptr);
    root->set_erase_mouse_ptr(erase_solid_mouse_ptr);
    root->set_char_received(root_keys, nullptr);
    ZONE_ARR *bottom = new ZONE_ARR();
    bottom->push(root);
    ZONE_ARR::push_zone_layer(bottom);

    for (const tkdemo::FRAME_DESC &d : tkdemo::FRAMES)
        (new FRAME(d))->draw();
    x11_flush();
    say("ready");

    while (!quit)
        ZONE::read_mouse();
    while (CONTROL_FRAME::get_count() > 0)
        delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
    delete bottom;
    ZONE::purge_destroyed_zones();
    restore_video_mode();
    return 0;
}
