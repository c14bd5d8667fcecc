// The printer dialog's demonstration program: the dialog over a drawing of
// test objects, driven by the printing X tests with real input.  Every
// change of the dialog writes a "state" line: the rows, the message, the
// option on show and where its controls are, so a test can find them.
//
// Keys over the bare screen: 'o' opens the dialog, 'p' writes the frame
// buffer to $PRTDEMO_FB, 'q' quits.  The dialog's callbacks write "print
// completed" and "print aborted".
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "print_test_util.h"
#include "printing/printer_dialog.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "settings/db.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/file_selector.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "toolkit/pointer.h"
#include "toolkit/spinner.h"
#include "toolkit/text_field.h"

namespace {

bool quit = false;
PRINTER_DIALOG *dialog = nullptr;
std::unique_ptr<OBJECT_LIST> drawing;

void say(const std::string &s) {
    fputs(s.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

std::string box(const CONTROL *c) {
    return std::to_string(c->get_x1()) + "," + std::to_string(c->get_y1()) + "," + std::to_string(c->get_x2()) +
           "," + std::to_string(c->get_y2());
}

class CALLER : public TASK {
  public:
    void completed() {
        say("print completed");
        dialog = nullptr;
    }
    void aborted() {
        say("print aborted");
        dialog = nullptr;
    }
};
CALLER caller;

// "dialog R|ROW0|...|ROW7|MESSAGE|OPTION" and the places of the option's
// controls as "; NAME x1,y1,x2,y2" (list boxes also give their row height),
// or "none".
std::string state_string() {
    if (!dialog)
        return "none";
    std::string s = "dialog " + std::to_string(dialog->get_current_row());
    for (int i = 0; i < PRINTER_DIALOG::ROW_CNT; i++)
        s += std::string("|") + dialog->get_row_field(i)->get_control_text();
    const char *m = dialog->get_message_field()->get_control_text();
    s += std::string("|") + (m ? m : "");
    PRTDRV_ITEM *item = dialog->get_option_frame();
    s += std::string("|") + item->get_name();
    if (LISTBOX *l = item->get_listbox())
        s += "; list " + box(l) + "," + std::to_string(l->get_row_height());
    if (CHECKBOX_FRAME *f = item->get_radio_buttons())
        for (int i = 0; i < f->get_checkbox_cnt(); i++)
            s += "; radio" + std::to_string(i) + " " + box(f->get_checkbox(i));
    for (const char *n : {"paper_width_spinner", "paper_length_spinner", "brightness_spinner", "contrast_spinner"})
        if (CONTROL *c = item->find_control(n))
            s += std::string("; ") + n + " " + box(get_spinner_control(c)->get_value_textfield());
    if (CONTROL *c = item->find_control("file_selector")) {
        FILE_SELECTOR *fs = get_file_selector_control(c);
        s += "; name " + box(fs->get_name_field());
        s += "; accept " + box(fs->get_control("ok_button"));
        s += "; files " + box(fs->get_file_listbox()) + "," + std::to_string(fs->get_file_listbox()->get_row_height());
        CHECKBOX_FRAME *pair = PRINTER_DRIVER_SETUP::file_prtdrv_item->get_printfile_buttons();
        s += "; tofile " + box(pair->get_checkbox(0)) + "; direct " + box(pair->get_checkbox(1));
    }
    s += "; ok " + box(dialog->get_ok_button()) + "; cancel " + box(dialog->get_cancel_button());
    for (int i = 0; i < PRINTER_DIALOG::ROW_CNT; i++)
        s += "; row" + std::to_string(i) + " " + box(dialog->get_row_field(i));
    return s;
}

void write_frame_buffer() {
    const char *path = getenv("PRTDEMO_FB");
    if (!path)
        return;
    FILE *f = fopen(path, "wb");
    if (!f)
        return;
    for (int y = 0; y < get_screen_ylen(); y++)
        fwrite(screen_addr(0, y), 1, (size_t)get_screen_xlen(), f);
    fclose(f);
    say(std::string("fb ") + path);
}

void root_keys(MOUSE *m, MOUSE *) {
    switch (m->key) {
    case 'o':
        if (!dialog) {
            dialog = new PRINTER_DIALOG("printer_dialog", 50, 50, "printer dialog title", drawing.get(), 0.8f, 1.25f,
                                        0.5f, 0.5f, task_func(&CALLER::completed), task_func(&CALLER::aborted),
                                        &caller);
            dialog->draw();
        }
        break;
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
    // The colours the printing tests know, so that a test can print the
    // same drawing itself and compare.
    set_test_system_palette();
    for (int i = 0; i < 256; i++)
        x11_store_colour(i, i & 63, (i >> 6) * 16 + 8, 63 - (i & 63));
    reset_clip_region();
    draw_solid_box(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1, 0);
    SCRN_BLK *img = sample_image();
    drawing.reset(make_drawing(sample_drawing(img, nullptr)));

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

    std::string last;
    while (!quit) {
        ZONE::read_mouse();
        std::string now = state_string();
        if (now != last) {
            last = now;
            say("state " + now);
        }
    }
    while (CONTROL_FRAME::get_count() > 0)
        delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
    dialog = nullptr;
    delete PRINTER_DIALOG::current_driver_setup;
    PRINTER_DIALOG::current_driver_setup = nullptr;
    PRINTER_DRIVER_SETUP::delete_items();
    delete bottom;
    ZONE::purge_destroyed_zones();
    drawing.reset();
    free(img);
    restore_video_mode();
    return 0;
}
