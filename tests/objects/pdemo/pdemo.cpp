// The demonstration program of the property dialog and the category editor,
// driven by their X tests.  Every report of the dialogs is written to
// standard output.
//
// Keys over the bare screen: 'o' opens a property dialog at the pointer on
// a line property (colour 200, thickness 2, an arrow at its end) and
// writes where its parts are ("pd ..."); 'c' opens the category editor on
// an empty list ("at NAME X Y" for its parts); 'g' writes the editor's
// state ("cat top N loaded NAME"); 'p' writes the frame buffer to
// $WDEMO_FB; 'q' quits.  A drop-down list that opens is described once
// ("list NAME x y w h rows c2 c3": its first row's corner, the rows' size,
// the rows shown and the list's colours 2 and 3).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "objects/cat_selector.h"
#include "objects/property.h"
#include "objects/property_dialog.h"
#include "raster/box.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "settings/db.h"
#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/icon.h"
#include "toolkit/listbox.h"
#include "toolkit/picture_field.h"
#include "toolkit/pointer.h"
#include "toolkit/quick_palette.h"

namespace {

// Set by 'q' in root_keys and tested only at the top of main's loop, so the pass that handles the
// key still runs watch_lists and the frame count check before the program leaves.
bool quit = false;

// The flush after each line matters when standard output is a pipe: it is then block-buffered, and
// a test waiting for a reply would not see it until the buffer filled or the program ended.
void say(const std::string &s) {
    fputs(s.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

// The midpoint in whole pixels, as "X Y"; the division drops a half, so edges 10 and 21 give 15.
std::string centre(CONTROL *c) {
    return std::to_string((c->get_x1() + c->get_x2()) / 2) + " " + std::to_string((c->get_y1() + c->get_y2()) / 2);
}

// Receives the dialogs' callbacks through task_func. It holds no state and lives at namespace
// scope, so the pointer handed to a dialog stays good for as long as main runs.
class CLIENT : public TASK {
  public:
    void changed(PROPERTY *p) {
        LINE_END_PROPERTY *e = p->get_line_end_property();
        // A property without line ends reports -9 for both, which keeps the number of fields in
        // the line the same.
        say("change colour " + std::to_string(p->get_colour()) + " filled " + std::to_string(p->is_filled()) +
            " thickness " + std::to_string(p->get_line_thickness()) + " ends " +
            std::to_string(e ? LINE_END_OBJECT::get_line_end_type(e->get_line_start()) : -9) + "," +
            std::to_string(e ? LINE_END_OBJECT::get_line_end_type(e->get_line_end()) : -9));
    }
    void cats(CATAGORY_LIST *l) {
        std::string s = "cats " + std::to_string(l->get_len());
        for (int i = 0; i < l->get_len(); i++)
            s += std::string(" ") + l->get_name(i) + ":" + std::to_string(l->get_mask(i));
        say(s);
    }
};
CLIENT client;
LINE_PROPERTY *line_property = nullptr;
CATAGORY_LIST empty_list;

// Looks the editor up afresh on each call instead of keeping a pointer, so callers must expect
// null when no such frame is found.
CAT_SELECTOR *open_editor() {
    CONTROL_FRAME *f = CONTROL_FRAME::find_control_frame("cat_selector", 1);
    return f ? get_cat_selector_control(f) : nullptr;
}

void open_dialog(int x, int y) {
    CONTROL_FRAME *f = line_property->invoke_property_dialog(x, y, task_func(&CLIENT::changed), &client, nullptr);
    f->draw();
    PROPERTY_DIALOG *d = get_property_dialog_control(f);
    QUICK_PALETTE *q = d->get_quick_palette();
    say("pd open " + std::to_string(d->get_x1()) + " " + std::to_string(d->get_y1()) + " " +
        std::to_string(d->get_x2()) + " " + std::to_string(d->get_y2()) + " cells " + std::to_string(q->frame_x1()) +
        " " + std::to_string(q->frame_y1()));
    // The point given is the middle of each drop-down icon, not of the whole combo box, so that a
    // click there lands on the icon.
    for (const char *n : {"line_start_combobox", "line_end_combobox", "line_thickness_combobox"}) {
        ICON *b = get_combobox_control(d->get_control(n))->get_drop_down_icon();
        say(std::string("pd combo ") + n + " " + centre(b));
    }
    say("pd beaker " + centre(d->locate_control("filled_property_radio_button")));
}

void open_cat_editor() {
    // A second 'c' while the editor is up writes nothing, not even "cat open".
    if (open_editor())
        return;
    CAT_SELECTOR *s = open_catagory_editor(&empty_list, task_func(&CLIENT::cats), &client);
    for (const char *n : {"ok_button", "cancel_button", "add_button", "delete_button", "up_button", "down_button",
                          "enter_button", "exit_button", "result_button", "catname_textfield",
                          "circle_property_radio_button", "line_property_radio_button", "active_listbox"})
        say(std::string("at ") + n + " " + centre(s->locate_control(n)));
    // Comes after all the "at" lines, so a reader that has seen it has every position.
    say("cat open");
}

// Describes each drop-down list once, when it has opened.
void watch_lists() {
    // Kept between calls and only compared by address, never followed, so it does no harm if that
    // list has since been deleted.
    static LISTBOX *told = nullptr;
    LISTBOX *open = nullptr;
    const char *name = "";
    for (int i = 0; i < CONTROL_FRAME::get_count() && !open; i++) {
        CONTROL_FRAME *f = CONTROL_FRAME::get_control_frame(i);
        // The combo box names looked up below belong to the property dialog, so frames of other
        // types are passed over.
        if (f->get_control_frame_type() != CT_PROPERTY_DIALOG)
            continue;
        for (const char *n : {"line_start_combobox", "line_end_combobox", "line_thickness_combobox"}) {
            COMBOBOX *c = get_combobox_control(f->get_control(n));
            if (c->is_open()) {
                open = c->get_listbox();
                name = n;
            }
        }
    }
    if (open && open != told) {
        PICTURE_FIELD *pic = open->get_picture();
        COLOUR_PROPERTIES *c = open->get_colour_properties();
        // The width is the picture's inclusive width less 8: edges 100 and 199 span 100 pixels and
        // give 92.
        say(std::string("list ") + name + " " + std::to_string(open->get_x1() + 8) + " " +
            std::to_string(open->get_y1() + 4) + " " + std::to_string(pic->get_x2() - pic->get_x1() - 7) + " " +
            std::to_string(open->get_row_height()) + " " + std::to_string(open->listbox_len()) + " " +
            std::to_string((*c)[2]) + " " + std::to_string((*c)[3]));
    }
    // Also stores null when no list is open, so closing a list and opening it again gets it
    // described again.
    told = open;
}

void write_frame_buffer() {
    const char *path = getenv("WDEMO_FB");
    if (!path)
        return;
    FILE *f = fopen(path, "wb");
    if (!f)
        return;
    // Writes raw rows of one byte per pixel with no header, so a 640 by 480 screen gives 307200
    // bytes. Each row's address is asked for separately, so rows need not adjoin in memory.
    for (int y = 0; y < get_screen_ylen(); y++)
        fwrite(screen_addr(0, y), 1, (size_t)get_screen_xlen(), f);
    fclose(f);
    // Reported only after the close, when the data has left the stdio buffer; with no path set or
    // a failed open, nothing is written.
    say("fb " + std::string(path));
}

void root_keys(MOUSE *m, MOUSE *) {
    switch (m->key) {
    case 'o': open_dialog(m->x, m->y); break;
    case 'c': open_cat_editor(); break;
    case 'g': {
        CAT_SELECTOR *s = open_editor();
        if (!s) {
            say("cat none");
            break;
        }
        say("cat top " + std::to_string(s->get_top()) + " loaded " +
            (s->get_loaded_name() ? s->get_loaded_name() : "-"));
        break;
    }
    case 'p': write_frame_buffer(); break;
    case 'q': quit = true; break;
    default: break;
    }
}

}  // namespace

int main(int, char **argv) {
    set_launch_dir(argv[0]);
    init_screen();
    SCREEN_PALETTE::init_palette_entries();
    // Gives each index its own colour, with components from 0 to 63: the low six bits drive red up
    // and blue down, the top two pick one of four greens. Index 200 becomes 8, 56, 55.
    for (int i = 0; i < 256; i++)
        x11_store_colour(i, i & 63, (i >> 6) * 16 + 8, 63 - (i & 63));
    reset_clip_region();
    draw_solid_box(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1, 0);
    install_property_dialogs();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    line_property = new LINE_PROPERTY();
    line_property->set_colour(200);
    line_property->set_line_thickness(2);
    line_property->get_line_end_property()->set_line_end(2);

    ZONE *root = new ZONE();
    root->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    root->set_draw_mouse_ptr(draw_solid_mouse_ptr);
    root->set_erase_mouse_ptr(erase_solid_mouse_ptr);
    root->set_char_received(root_keys, nullptr);
    ZONE_ARR *bottom = new ZONE_ARR();
    bottom->push(root);
    ZONE_ARR::push_zone_layer(bottom);
    x11_flush();
    say("ready");

    // The starting count is reported once, and after that only changes seen at the end of a pass;
    // a frame that comes and goes within one pass leaves no line.
    int frames = CONTROL_FRAME::get_count();
    say("state frames " + std::to_string(frames));
    while (!quit) {
        ZONE::read_mouse();
        watch_lists();
        if (CONTROL_FRAME::get_count() != frames) {
            frames = CONTROL_FRAME::get_count();
            say("state frames " + std::to_string(frames));
        }
    }
    // The count is read again for every deletion, so the index stays valid even if deleting one
    // frame removes others. Frames go before line_property, which an open property dialog was
    // invoked on.
    while (CONTROL_FRAME::get_count() > 0)
        delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
    delete line_property;
    delete bottom;
    ZONE::purge_destroyed_zones();
    CATAGORY_LIST::reset_all_catagory_tables();
    // Must be set before the default property is deleted on the next line.
    default_property_delete_allowed = 1;
    delete DEFAULT_PROPERTY::default_property;
    restore_video_mode();
    return 0;
}
