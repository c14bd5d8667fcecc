// Text typed into a text box of the real program at the drawing window's
// first zoom, under a private X server at depth 8 and 24: the default font
// of text boxes keeps the strokes of "line mill" apart, on the screen and in
// the window.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/session_x_support.h"
#include "editor/startup_support.h"

using namespace startup;
using namespace session_x;

namespace {

class LegibleText : public Session {
  protected:
    // A text box dragged out through "Draw" "Textbox" from (ax, ay) to
    // (bx, by), typing started from its menu's "select object", its
    // "Textbox" deleted and `text` typed; a dump once typing has ended.
    Dump typed_box(int ax, int ay, int bx, int by, const std::string &text) {
        Box pic = picture();
        window_command(pic.x1 + 100, pic.y1 + 40, MENU_DRAW, 3, DRAW_ROWS);
        if (HasFatalFailure()) return Dump();
        wait_turn();
        in_.move(ax, ay);
        in_.press(1);
        in_.drag_to(bx, by, 6);
        dump();
        in_.press(3);
        in_.pause_ms(30);
        in_.release(3);
        in_.release(1);
        in_.move(pic.x1 + 10, pic.y2 - 10);
        dump();
        Box om = open_window_menu(ax, (ay + by) / 2);
        EXPECT_FALSE(om.empty()) << "the text box's menu opens";
        if (om.empty()) return Dump();
        click_at(om.x1 + 20, row_y(om, 1, 9));
        in_.move(pic.x1 + 10, pic.y2 - 10);
        dump();
        for (int i = 0; i < 7; i++) in_.key(XK_Delete);
        for (char c : text) {
            if (c == ' ')
                in_.key(XK_space);
            else
                type(std::string(1, c));
        }
        in_.key(XK_Escape);
        return dump();
    }
    // The window shows what the frame buffer holds inside the box: at
    // depth 8 the palette indices, at depth 24 their colours.
    void expect_window_shows(const Dump &d, const Box &b) {
        int off = -1;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (off != 0 && std::chrono::steady_clock::now() < until) {
            if (off > 0) in_.pause_ms(50);
            std::vector<unsigned long> win = in_.window_pixels();
            ASSERT_EQ(win.size(), d.px.size());
            off = 0;
            for (int y = b.y1; y <= b.y2; y++)
                for (int x = b.x1; x <= b.x2; x++) {
                    size_t i = size_t(y) * d.width + x;
                    if (depth() == 8) {
                        off += win[i] != d.px[i];
                        continue;
                    }
                    unsigned long want = d.rgb[d.px[i]];
                    for (int shift : {0, 8, 16})
                        if (std::abs(int((win[i] >> shift) & 0xff) - int((want >> shift) & 0xff)) > 3) {
                            off++;
                            break;
                        }
                }
        }
        EXPECT_EQ(off, 0) << "window pixels of the text that differ from the screen";
    }
};

TEST_P(LegibleText, LineMillKeepsEveryStrokeApart) {
    Box pic = open_draw_window();
    int ax = pic.x1 + 100, ay = pic.y1 + 100, bx = pic.x1 + 300, by = pic.y1 + 160;
    Dump d = typed_box(ax, ay, bx, by, "line mill");
    if (HasFailure()) return;
    const char *keep = getenv("VELM_KEEP_DUMP");
    if (keep && *keep) {
        std::string to = std::string(keep) + std::to_string(depth()) + ".png";
        write_file(to, read_file(inst_.dump_name(dumps_ - 1)));
    }
    // The text: what is not the picture's ground inside the frame.
    Box inside{ax + 2, ay + 2, bx - 2, by - 2};
    int ground = d.at(bx - 5, by - 5);
    Box text{inside.x2, inside.y2, inside.x1, inside.y1};
    for (int y = inside.y1; y <= inside.y2; y++)
        for (int x = inside.x1; x <= inside.x2; x++)
            if (d.at(x, y) != ground) {
                text.x1 = std::min(text.x1, x), text.x2 = std::max(text.x2, x);
                text.y1 = std::min(text.y1, y), text.y2 = std::max(text.y2, y);
            }
    ASSERT_LE(text.x1, text.x2) << "the text shows";
    // A row above the baseline crosses the strokes: l 1, i 1, n 2, e 1,
    // m 3, i 1, l 1, l 1, each with a blank pixel before the next.
    int row = text.y2 - 1, runs = 0;
    for (int x = text.x1; x <= text.x2; x++)
        if (d.at(x, row) != ground && (x == text.x1 || d.at(x - 1, row) == ground)) runs++;
    EXPECT_EQ(runs, 11) << "strokes along row " << row;
    expect_window_shows(d, {text.x1 - 2, text.y1 - 2, text.x2 + 2, text.y2 + 2});
}

INSTANTIATE_TEST_SUITE_P(Depths, LegibleText, ::testing::Values(8, 24), depth_name);

}  // namespace
