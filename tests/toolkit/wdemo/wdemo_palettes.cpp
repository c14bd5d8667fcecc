// The palette editor window and the local colour selector of the widget
// demonstration program.
#include "toolkit/wdemo/wdemo_palettes.h"

#include <cstdio>
#include <string>

#include "toolkit/colour_selector.h"
#include "toolkit/palette_window.h"

namespace wdemo {

namespace {

// Opens the two colour windows on request and reports each result as one flushed line on standard
// output. The selector gets member functions of the single CHOOSER object as its callbacks, and
// these turn a colour number into a line.
void say(const std::string &s) {
    fputs(s.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

class CHOOSER : public TASK {
  public:
    void left(int c) { say("colour left " + std::to_string(c)); }
    void right(int c) { say("colour right " + std::to_string(c)); }
};
// Lives as long as the program, so the address given to a selector stays valid after
// open_local_selector returns.
CHOOSER chooser;

}  // namespace

void open_palette_window() {
    say(PALETTE::open("palette_window", 0) ? "palette open" : "palette refused");
}

void open_local_selector(int x, int y) {
    LOCAL_COLOUR_SELECTOR *s = LOCAL_COLOUR_SELECTOR::open("local_colour_selector", x - 8, y - 8, 5,
                                                          task_func(&CHOOSER::left), task_func(&CHOOSER::right),
                                                          &chooser);
    say(s ? "selector open" : "selector refused");
}

void write_palette_state() {
    std::string s = "palette xlat";
    // An entry 5 that maps to 9 adds " 5=9"; an identity table adds nothing.
    for (int i = 0; i < 256; i++)
        if (PALETTE::xlat_tbl[i] != i)
            s += " " + std::to_string(i) + "=" + std::to_string(PALETTE::xlat_tbl[i]);
    PALETTE *w = PALETTE::palette_selector;
    // Without a window, w is null and both flags are 0.
    s += " paint " + std::to_string(PALETTE::paint_colour) + " primary " + std::to_string(PALETTE::primary_colour) +
         " secondry " + std::to_string(PALETTE::secondry_colour) + " window " + std::to_string(w ? 1 : 0) +
         " lens " + std::to_string(w && w->get_lens() ? 1 : 0);
    say(s);
}

}  // namespace wdemo
