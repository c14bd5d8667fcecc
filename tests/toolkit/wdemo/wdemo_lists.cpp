// The list window of the widget demonstration program.  Every callback
// writes a line to standard output:
//   "list click INDEX COLUMN TOP", "list dbl INDEX COLUMN", "combo INDEX".
#include "toolkit/wdemo/wdemo_lists.h"

#include <cstdio>
#include <set>
#include <string>

#include "raster/box.h"
#include "toolkit/combobox.h"
#include "toolkit/control_frame.h"
#include "toolkit/listbox.h"
#include "toolkit/palette_edit.h"
#include "toolkit/slider.h"
#include "toolkit/wdemo/wdemo_lists_layout.h"

namespace wdemo {

namespace {

// Flushes after each line because standard output to a pipe is block-buffered, and a test waiting
// for the line would otherwise not see it.
void say(const std::string &s) {
    fputs(s.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

// Owns the list's selection and makes the texts on request; the list and combo box reach both
// through the callbacks bound to this object.
class LISTS : public CONTROL_FRAME {
  public:
    LISTS() : CONTROL_FRAME("lists", CT_CONTROL_FRAME) {
        set_coord(LISTS_X1, LISTS_Y1, LISTS_X2, LISTS_Y2);
        set_border((_3D_TYPE_ENUM)1, 3);
        list = new LISTBOX("list", LIST_X, LIST_Y, LIST_W, LIST_H, task_rfunc(&LISTS::row_count),
                           task_rfunc(&LISTS::row_text), task_rfunc(&LISTS::row_selected),
                           task_func(&LISTS::row_clicked), task_func(&LISTS::row_double_clicked), this, nullptr);
        append_control(list);
        combo = new COMBOBOX("combo", COMBO_X1, COMBO_Y1, COMBO_X2, COMBO_Y2, 0, task_func(&LISTS::chosen),
                             task_rfunc(&LISTS::choice_count), task_rfunc(&LISTS::choice_text), this);
        append_control(combo);
        palette = new PALETTE_EDIT("palette_edit", PE_X, PE_Y);
        append_control(palette);
    }
    void init_control_frame() override {}
    // The swatch goes on after the base class has drawn, so the frame's own drawing cannot cover
    // it. Its colour is the entry handed to the palette editor.
    void draw_control() override {
        CONTROL_FRAME::draw_control();
        draw_solid_box(SWATCH_X1, SWATCH_Y1, SWATCH_X2, SWATCH_Y2, PE_ENTRY);
    }

    int row_count() { return LIST_N; }
    // The result points into the buffer shared with choice_text, so it holds only until the next
    // call of either.
    char *row_text(int i) {
        snprintf(text, sizeof text, "row %d", i);
        return text;
    }
    int row_selected(int i) { return selected.count(i) ? 1 : 0; }
    // Toggles the row: erase returns 0 when it was not selected, and only then is it inserted.
    // Clicking row 3 twice gives {3}, then {}. The set changes before the refresh so that
    // row_selected answers with the new state.
    void row_clicked(int i, int column) {
        if (!selected.erase(i))
            selected.insert(i);
        list->refresh();
        say("list click " + std::to_string(i) + " " + std::to_string(column) + " " + std::to_string(list->get_top()));
    }
    void row_double_clicked(int i, int column) {
        say("list dbl " + std::to_string(i) + " " + std::to_string(column));
    }
    int choice_count() { return COMBO_N; }
    char *choice_text(int i) {
        snprintf(text, sizeof text, "choice %d", i);
        return text;
    }
    void chosen(int i) { say("combo " + std::to_string(i)); }

    LISTBOX *list = nullptr;
    COMBOBOX *combo = nullptr;
    PALETTE_EDIT *palette = nullptr;
    std::set<int> selected;
    char text[32];
};

LISTS *window = nullptr;

// Gives "X Y RAIL_Y2"; the midpoint is rounded down, so button edges 10 and 23 give 16.
std::string centre(SLIDER *s) {
    return std::to_string((s->button_x1() + s->button_x2()) / 2) + " " +
           std::to_string((s->button_y1() + s->button_y2()) / 2) + " " + std::to_string(s->rail_y2());
}

}  // namespace

// Opens one window per run; later calls return without writing a line.
void open_lists_window() {
    if (window)
        return;
    window = new LISTS();
    window->draw();
    window->palette->select_colour_to_edit(PE_ENTRY);
    // Positions are read last, after drawing and choosing the entry, so the line reports the
    // sliders as they then stand.
    say("lists open list " + centre(window->list->get_slider()) + " red " +
        centre(window->palette->get_red_slider()));
}

}  // namespace wdemo
