// dwdemo: drawing windows on the real event pump and main loop, for the
// tests that drive them with real X events.  The window menu is not part
// of it; keys typed over the bare screen stand for its commands:
//   o  open a window (each one 300, 60 further right and down)
//   1  install a test mode in the focused window: a left press in the
//      picture prints "press <window> <x> <y>"
//   l  "Show locator" of the focused window (or the last one)
//   c  "Close", q  "Quit" of the focused window (or the last one)
//   m  mark the drawing of that window changed
//   e  the root menu's "exit"
//   s  print the state (below) and "sync"
// Every key handled prints "key <c> focused <i>".  State lines:
//   state focused <i> windows <n> locator <i> held <i> question <0|1>
//   window <i> <x1> <y1> <x2> <y2> ndc <x> <y>
//   locator <x1> <y1> <x2> <y2>          (its picture area)
//   question <discard x> <y> <cancel x> <y>   (button centres)
// where <i> is the number a window got when it was opened, -1 for none.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/locator.h"
#include "editor/shell.h"
#include "editor/status_display.h"
#include "editor/unsaved_question.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/clip.h"
#include "raster/box.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "toolkit/button.h"
#include "toolkit/control_frame.h"
#include "toolkit/mouse.h"
#include "toolkit/pointer.h"
#include "toolkit/zone.h"

namespace {

void say(const std::string &s) {
    printf("%s\n", s.c_str());
    fflush(stdout);
}

class DEMO_DWIN : public DWIN {
  public:
    explicit DEMO_DWIN(int n) : DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr), number(n) {}
    int number;
    void mode_press(MOUSE *m, MOUSE *) {
        say("press " + std::to_string(number) + " " + std::to_string(m->x) + " " + std::to_string(m->y));
    }
};

int opened = 0;

DEMO_DWIN *target() {
    if (focused_dwin)
        return static_cast<DEMO_DWIN *>(focused_dwin);
    return DWIN::all_windows.empty() ? nullptr : static_cast<DEMO_DWIN *>(DWIN::all_windows.back());
}

int number_of(DWIN *w) { return w ? static_cast<DEMO_DWIN *>(w)->number : -1; }

std::string centre(BUTTON *b) {
    return std::to_string((b->get_x1() + b->get_x2()) / 2) + " " + std::to_string((b->get_y1() + b->get_y2()) / 2);
}

void print_state() {
    UNSAVED_QUESTION *q = nullptr;
    for (int i = 0; i < CONTROL_FRAME::get_count(); i++)
        if (UNSAVED_QUESTION *u = dynamic_cast<UNSAVED_QUESTION *>(CONTROL_FRAME::get_control_frame(i)))
            q = u;
    DWIN *held = nullptr;
    for (DWIN *w : DWIN::all_windows)
        if (w->get_locator())
            held = w;
    LOCATOR *loc = held ? held->get_locator() : DWIN::focus_locator_state;
    say("state focused " + std::to_string(number_of(focused_dwin)) + " windows " +
        std::to_string(DWIN::all_windows.size()) + " locator " + std::to_string(number_of(LOCATOR::dwin)) + " held " +
        std::to_string(number_of(held)) + " question " + std::to_string(q ? 1 : 0));
    for (DWIN *w : DWIN::all_windows)
        say("window " + std::to_string(number_of(w)) + " " + std::to_string(w->get_scrn_x1()) + " " +
            std::to_string(w->get_scrn_y1()) + " " + std::to_string(w->get_scrn_x2()) + " " +
            std::to_string(w->get_scrn_y2()) + " ndc " + std::to_string(w->get_ndc_x()) + " " +
            std::to_string(w->get_ndc_y()));
    if (loc)
        say("locator " + std::to_string(loc->get_xbase()) + " " + std::to_string(loc->get_ybase()) + " " +
            std::to_string(loc->get_xbase() + loc->get_xlen() - 1) + " " +
            std::to_string(loc->get_ybase() + loc->get_ylen() - 1));
    if (q)
        say("question " + centre(q->get_discard_button()) + " " + centre(q->get_cancel_button()));
    say("sync");
}

void root_keys(MOUSE *m, MOUSE *) {
    DEMO_DWIN *w = target();
    say(std::string("key ") + (char)m->key + " focused " + std::to_string(number_of(focused_dwin)));
    switch (m->key) {
    case 'o': {
        DEMO_DWIN *d = new DEMO_DWIN(opened);
        d->draw();
        if (opened > 0)
            d->move(300 * opened, 60 * opened);
        opened++;
        break;
    }
    case '1':
        if (w)
            w->get_zone()->set_obj_left_button_pressed(task_func(&DEMO_DWIN::mode_press));
        break;
    case 'l':
        if (w)
            w->cross_hairs_toggle();
        break;
    case 'c':
        if (w)
            w->close_dwin();
        break;
    case 'q':
        if (w)
            w->quit_dwin();
        break;
    case 'm':
        if (w)
            w->set_drawing_changed(1);
        break;
    case 'e': exit_proc(nullptr); break;
    case 's': print_state(); break;
    default: break;
    }
}

} // namespace

int main(int, char **) {
    free(launch_dir);
    launch_dir = strdup(VELM_SOURCE_DIR "/data");
    install_dwin_hooks();
    init_screen();
    SCREEN_PALETTE::init_palette_entries();
    install_raster_record_loaders();
    std::string cfg = std::string(VELM_SOURCE_DIR) + "/data/velm.cfg";
    delete READ_OBJECT_LIST::read_object_list(cfg.c_str(), nullptr);
    delete READ_OBJECT_LIST::get_comment();
    select_startup_default_font();
    reset_clip_region();
    reset_solid_box(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    x11_refresh_whole_screen();

    ZONE *root = new ZONE();
    root->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    root->set_draw_mouse_ptr(draw_solid_mouse_ptr);
    root->set_erase_mouse_ptr(erase_solid_mouse_ptr);
    root->set_char_received(root_keys, nullptr);
    ZONE_ARR *bottom = new ZONE_ARR();
    bottom->push(root);
    ZONE_ARR::push_zone_layer(bottom);
    init_main_status_display();
    x11_flush();
    say("ready");

    MOUSE previous;
    memset(&previous, 0, sizeof previous);
    previous.key = -1;
    while (exit_flg == 0)
        main_loop_turn(ZONE::read_mouse(), previous);
    say("exit");
    restore_video_mode();
    return 0;
}
