// The widget demonstration program: one window with a button, a repeating
// icon, a label, a title bar, check boxes, lamps, a gauge, two sliders and
// the four-way button, and menus opened from the keyboard.  Every callback
// writes a line to standard output, so a test can drive the program with
// real X input and read what happened.
//
// Keys (over the bare screen): 'm' opens an object menu at the pointer,
// 'r' the root menu, 's' writes the open menus and frames ("now ..."; every
// change of them is also written, as "state ..."), 'p' writes the frame
// buffer to $WDEMO_FB, 'q' quits.  't' opens the window of text inputs
// (wdemo_text_inputs.h), 'l' the list window (wdemo_lists.h).  'f' opens a
// file selector (in the directory "files" beside the program, when there is
// one), 'g' writes what it shows ("fsel ..."); its callbacks write "file
// completed CWD|NAME" and "file aborted" and close it.
#include <sys/times.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/box.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "settings/db.h"
#include "toolkit/bar_gage.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/control_frame.h"
#include "toolkit/file_selector.h"
#include "toolkit/listbox.h"
#include "toolkit/group_control.h"
#include "toolkit/icon.h"
#include "toolkit/label_field.h"
#include "toolkit/led.h"
#include "toolkit/menu.h"
#include "toolkit/message_field.h"
#include "toolkit/pointer.h"
#include "toolkit/slider.h"
#include "toolkit/title_field.h"
#include "toolkit/widget_images.h"
#include "toolkit/wdemo/wdemo_layout.h"
#include "toolkit/wdemo/wdemo_lists.h"
#include "toolkit/wdemo/wdemo_text_inputs.h"

using namespace wdemo;

namespace {

bool quit = false;

void say(const std::string &s) {
    fputs(s.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

long now_ticks() {
    struct tms t;
    return (long)times(&t);
}

class DEMO : public CONTROL_FRAME {
  public:
    DEMO() : CONTROL_FRAME("demo", CT_CONTROL_FRAME) {
        set_coord(FRAME_X1, FRAME_Y1, FRAME_X2, FRAME_Y2);
        set_border((_3D_TYPE_ENUM)1, 3);
        append_control(new TITLE_FIELD("title", TITLE_X, TITLE_Y, TITLE_W, TITLE_H, "widgets"));
        append_control(new BUTTON("ok", BUTTON_X, BUTTON_Y, BUTTON_W, BUTTON_H, "OK", task_func(&DEMO::ok), this));
        append_control(new ICON("rep", ICON_X, ICON_Y, slider_up_button_up, slider_up_button_down,
                                task_func(&DEMO::icon_pressed), task_func(&DEMO::icon_released),
                                task_func(&DEMO::icon_held), this, ICON_LEAD_IN, ICON_INTERVAL));
        append_control(new LABEL_FIELD("lab", LABEL_X, LABEL_Y, "100% sure", nullptr));

        CHECKBOX *boxes[6];
        for (int i = 0; i < 5; i++) {
            std::string n = "box" + std::to_string(i);
            boxes[i] = new CHECKBOX(n.c_str(), box_x(i), BOX_Y, small_button_up_red, small_button_down_red, 1L << i,
                                    i < 3);
        }
        boxes[5] = nullptr;
        append_control(new CHECKBOX_FRAME("choice", static_cast<CHECKBOX_LOG_FUNC>(&DEMO::choice_log), this, boxes));

        LED *leds[3] = {new LED("led0", 0, LED_X, LED_Y, small_red_led_off, small_red_led_on),
                        new LED("led5", 5, LED_X + LED_STEP, LED_Y, small_red_led_off, small_red_led_on), nullptr};
        lamps = new LED_FRAME("lamps", leds);
        append_control(lamps);

        gauge = new BAR_GAGE("gauge", GAUGE_X, GAUGE_Y, GAUGE_W, GAUGE_H, 1, 15, 4);
        append_control(gauge);

        hs = new SLIDER("hs", 3, HS_X, HS_Y, HS_LEN, task_func(&DEMO::hs_moved), this);
        vs = new SLIDER("vs", 2, VS_X, VS_Y, VS_LEN, task_func(&DEMO::vs_moved), this);
        append_control(hs);
        append_control(vs);

        GROUP_CONTROL *g = new GROUP_CONTROL("group");
        g->set_coord(40, 420, 300, 450);
        g->append_control(new LABEL_FIELD("glab", 44, 424, "in a group", nullptr));
        append_control(g);
    }
    void init_control_frame() override {}

    void ok(MOUSE *, MOUSE *) { say("click ok"); }
    void icon_pressed(MOUSE *, MOUSE *) {
        pressed_at = now_ticks();
        say("icon press");
    }
    void icon_held(MOUSE *, MOUSE *) { say("icon held " + std::to_string(now_ticks() - pressed_at)); }
    void icon_released(MOUSE *, MOUSE *) { say("icon release"); }
    void choice_log(long v) {
        char b[64];
        snprintf(b, sizeof b, "log 0x%lx", v);
        say(b);
        // The lamps and the gauge follow the choice.
        lamps->set_value(((v & 1) ? 1 : 0) | ((v & 16) ? 32 : 0));
        gauge->set_val((int)(v * 30));
    }
    void hs_moved(int p) { say("slider hs " + std::to_string(p) + " @" + std::to_string(now_ticks())); }
    void vs_moved(int p) { say("slider vs " + std::to_string(p) + " @" + std::to_string(now_ticks())); }

    SLIDER *hs = nullptr;
    SLIDER *vs = nullptr;
    LED_FRAME *lamps = nullptr;
    BAR_GAGE *gauge = nullptr;
    long pressed_at = 0;
};

DEMO *demo = nullptr;
SLIDER::MULTI_BUTTON_SLIDER_CARRIER carrier;

// Menu callbacks.
void plain_exec(void *arg) { say(std::string("exec ") + static_cast<const char *>(arg)); }
void plain_float(int x, int y, void *arg) {
    say(std::string("float ") + static_cast<const char *>(arg) + " " + std::to_string(x) + " " + std::to_string(y));
}

class MENU_CLIENT : public TASK {
  public:
    void where(int x, int y) { say("pos " + std::to_string(x) + " " + std::to_string(y)); }
    void member() { say("exec member"); }
    void quit_demo() { quit = true; }
};
MENU_CLIENT client;

// An object menu, built anew for each opening and freed when it closes.
ROOT_MENU *object_menu() {
    return new NEXT_MENU(
        "Object", new EXEC_FUNC("alpha", plain_exec, (void *)"alpha"),
        new EXEC_POSITIONAL_FUNC("where", task_func(&MENU_CLIENT::where), &client),
        new EXEC_FLOAT_FUNC("float", plain_float, (void *)"f"),
        new NEXT_MENU("more", new EXEC_FUNC("beta", plain_exec, (void *)"beta"),
                      new FAST_NEXT_MENU("deep", new EXEC_FUNC("gamma", plain_exec, (void *)"gamma"),
                                         new EXEC_FUNC("member", task_func(&MENU_CLIENT::member), &client))),
        new FAST_NEXT_MENU("fast", new EXEC_FUNC("delta", plain_exec, (void *)"delta")));
}

ROOT_MENU the_root_menu(nullptr, -1, -1,
                        new FAST_NEXT_MENU("menu", new EXEC_FUNC("one", plain_exec, (void *)"one"),
                                           new EXEC_POSITIONAL_FUNC("two", task_func(&MENU_CLIENT::where), &client)));

std::string working_directory() {
    std::vector<char> b(8192);
    return getcwd(b.data(), b.size()) ? b.data() : "?";
}

// The caller of the file selector: writes what it is handed and closes it.
class FILE_CLIENT : public TASK {
  public:
    void completed(FILE_SELECTOR *s) {
        say("file completed " + working_directory() + "|" + s->get_filename());
        delete s;
        selector = nullptr;
    }
    void aborted(FILE_SELECTOR *s) {
        say("file aborted");
        delete s;
        selector = nullptr;
    }
    void open() {
        static bool entered = false;
        if (selector)
            return;
        if (!entered && chdir("files") == 0)
            entered = true;
        selector = new FILE_SELECTOR("file_selector", FS_X, FS_Y, "Files", "start.vlm",
                                     task_func(&FILE_CLIENT::completed), task_func(&FILE_CLIENT::aborted), this);
        selector->draw();
        say("file open");
    }
    // "fsel MESSAGE|NAME|CWD|x1,y1,x2,y2|FILES|DIRS|OK x1,y1|FILE LIST x2|DIR
    // LIST x1", or "fsel none".
    void show() {
        if (!selector) {
            say("fsel none");
            return;
        }
        const char *m = selector->get_message_field()->get_control_text();
        say("fsel " + std::string(m ? m : "") + "|" + selector->get_filename() + "|" + working_directory() + "|" +
            std::to_string(selector->get_x1()) + "," + std::to_string(selector->get_y1()) + "," +
            std::to_string(selector->get_x2()) + "," + std::to_string(selector->get_y2()) + "|" +
            std::to_string(selector->get_filename_opt_cnt()) + "|" + std::to_string(selector->get_dir_opt_cnt()) +
            "|" + std::to_string(selector->get_control("ok_button")->get_x1()) + "," +
            std::to_string(selector->get_control("ok_button")->get_y1()) + "|" +
            std::to_string(selector->get_file_listbox()->get_x2()) + "|" +
            std::to_string(selector->get_dir_listbox()->get_x1()));
    }
    FILE_SELECTOR *selector = nullptr;
};
FILE_CLIENT file_client;

void write_frame_buffer() {
    const char *path = getenv("WDEMO_FB");
    if (!path)
        return;
    FILE *f = fopen(path, "wb");
    if (!f)
        return;
    int w = get_screen_xlen(), h = get_screen_ylen();
    bool shown = is_mouse_drawn();
    for (int y = 0; y < h; y++)
        fwrite(screen_addr(0, y), 1, (size_t)w, f);
    fclose(f);
    (void)shown;
    say("fb " + std::string(path));
}

// "menus N x1,y1,x2,y2[p] ... frames M demo X,Y": the open menus (p when
// pinned or not self-closing), the frames and the demonstration window.
std::string state_string() {
    std::string s = "menus " + std::to_string(MENU::get_activation_cnt());
    for (int i = 1; i <= MENU::get_activation_cnt(); i++) {
        MENU *mm = MENU::get_activation_menu(i);
        s += " " + std::to_string(mm->get_x1()) + "," + std::to_string(mm->get_y1()) + "," +
             std::to_string(mm->get_x2()) + "," + std::to_string(mm->get_y2());
        s += mm->is_self_deactivating() ? "" : "p";
    }
    s += " frames " + std::to_string(CONTROL_FRAME::get_count());
    if (demo)
        s += " demo " + std::to_string(demo->get_x1()) + "," + std::to_string(demo->get_y1());
    return s;
}

void root_keys(MOUSE *m, MOUSE *) {
    switch (m->key) {
    case 'm': {
        MENU *menu = new MENU("menu", object_menu(), m->x, m->y, 1);
        menu->draw();
        say("menu open");
        break;
    }
    case 'r':
        MENU::activate_root_menu();
        say("root open");
        break;
    case 'l': open_lists_window(); break;
    case 's': say("now " + state_string()); break;
    case 'p': write_frame_buffer(); break;
    case 'f': file_client.open(); break;
    case 'g': file_client.show(); break;
    case 'q': quit = true; break;
    case 't': open_text_inputs(); break;
    default: break;
    }
}

}  // namespace

int main(int argc, char **argv) {
    (void)argc;
    set_launch_dir(argv[0]);
    init_screen();
    SCREEN_PALETTE::init_palette_entries();
    // A palette in which every entry looks different, so that the window
    // can be compared at any depth.
    for (int i = 0; i < 256; i++)
        x11_store_colour(i, i & 63, (i >> 6) * 16 + 8, 63 - (i & 63));
    reset_clip_region();
    draw_solid_box(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1, 0);

    ZONE *root = new ZONE();
    root->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    root->set_draw_mouse_ptr(draw_solid_mouse_ptr);
    root->set_erase_mouse_ptr(erase_solid_mouse_ptr);
    root->set_char_received(root_keys, nullptr);
    ZONE_ARR *bottom = new ZONE_ARR();
    bottom->push(root);
    ZONE_ARR::push_zone_layer(bottom);

    MENU::root_menu_desc = &the_root_menu;
    demo = new DEMO();
    demo->draw();
    SLIDER::create_multi_button_slider(MULTI_X, MULTI_Y, &carrier, demo->hs, demo->vs);
    x11_flush();
    say("ready");

    // Every change of the open menus or frames is written at once, so a test
    // can follow them without moving the pointer.
    std::string last = state_string();
    say("state " + last);
    while (!quit) {
        ZONE::read_mouse();
        std::string now = state_string();
        if (now != last) {
            last = now;
            say("state " + now);
        }
    }
    if (carrier.layer) {
        delete carrier.layer;
        carrier.layer = nullptr;
    }
    while (MENU::get_activation_cnt() > 0)
        delete MENU::get_activation_menu(MENU::get_activation_cnt());
    while (CONTROL_FRAME::get_count() > 0)
        delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
    delete bottom;
    ZONE::purge_destroyed_zones();
    restore_video_mode();
    return 0;
}
