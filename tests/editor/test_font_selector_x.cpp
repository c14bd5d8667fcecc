// The vector-font selector in the real program under a private X server at
// depth 8 and 24, driven with real input: opened from a drawing window's
// menu entry "Font" at (50, 50) with both letters drawn, a new name typed
// and accepted with Return (the list then holds one font more), CANCEL
// closing it with the picture as it was, and "exit" ending with status 0.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/session_x_support.h"
#include "editor/startup_support.h"
#include "support/xinput.h"
#include "support/xvfb.h"

using namespace startup;
using namespace session_x;

namespace {

int count_index(const Dump &d, int index, const Box &in) {
    int n = 0;
    for (int y = in.y1; y <= in.y2; y++)
        for (int x = in.x1; x <= in.x2; x++) n += d.at(x, y) == index;
    return n;
}

class FontSelectorX : public Session {
  protected:
    void SetUp() override {
        Session::SetUp();
        fs_ = scope_values(read_file(inst_.launch + "/velm.ini"), "font_selector");
    }
    Box root_menu() const { return ink_box(base_, 0, 700, 0, base_.width - 1, base_.height - 1); }
    // The root menu's submenu, row i of 5 chosen; a click on the menu's
    // title first once other frames took the pointer.
    void root_choice(int i, bool click_first) {
        Box root = root_menu();
        if (click_first) {
            click_at(root.x1 + 4, (root.y1 + root.y2) / 2);
            dump();
        }
        in_.move(root.x1 + 4, (root.y1 + root.y2) / 2);
        dump();
        in_.move(root.x2 - 8, (root.y1 + root.y2) / 2);
        Dump open = dump();
        // Above the line where dialogs leave their colour-stack depth.
        Box sub = ink_box(open, 0, 700, root.y2 + 1, open.width - 1, 400);
        ASSERT_FALSE(sub.empty());
        click_at(sub.x1 + 20, row_y(sub, i, 5));
    }
    // The window menu's "Font" (row 11 of 14) at a point of the picture.
    void choose_font_entry(Dump &before) {
        Box pic = picture();
        int x = pic.x1 + 300, y = pic.y1 + 40;
        wait_turn();
        in_.move(x, y);
        before = dump();
        in_.press(3);
        in_.pause_ms(50);
        in_.release(3);
        Dump menu = dump();
        Box m = changed_box(before, menu, x - 20, y - 20, std::min(menu.width - 1, x + 200), pic.y2);
        ASSERT_FALSE(m.empty()) << "the window menu opens";
        click_at(m.x1 + 20, row_y(m, 10, 14));
    }
    Box selector() const { return {50, 50, 50 + fs_.at("width") - 1, 50 + fs_.at("height") - 1}; }
    Box pad(int n) const {
        int x = 50 + fs_.at(n == 1 ? "drawpad1_x1" : "drawpad2_x1"), y = 50 + fs_.at(n == 1 ? "drawpad1_y1" : "drawpad2_y1");
        return {x, y, x + fs_.at("drawpad_width") - 1, y + fs_.at("drawpad_height") - 1};
    }
    Box list_box() const { return {50 + 9, 50 + 75, 50 + 9 + 341, 50 + 75 + 155}; }

    std::map<std::string, int> fs_;
};

TEST_P(FontSelectorX, ChosenFromTheWindowMenuDefinesAFont) {
    root_choice(0, false);  // "open draw window"
    Dump before;
    choose_font_entry(before);
    // Away from the menu, over the picture.
    Box pic = picture();
    in_.move(pic.x2 - 10, pic.y2 - 10);
    Dump open = dump();
    Box sel = selector();
    Box changed = changed_box(before, open, 0, 0, open.width - 1, open.height - 1);
    ASSERT_FALSE(changed.empty()) << "the selector shows";
    EXPECT_LE(changed.x1, sel.x1 + 3);
    EXPECT_LE(changed.y1, sel.y1 + 3);
    // Both pads: black with the letter A in colour 15 and nothing else.
    for (int n : {1, 2}) {
        Box p = pad(n);
        int ink = count_index(open, 15, p), black = count_index(open, 0, p);
        EXPECT_GT(ink, 10) << "pad " << n;
        EXPECT_EQ(ink + black, (p.x2 - p.x1 + 1) * (p.y2 - p.y1 + 1)) << "pad " << n;
    }

    // A new name typed into the name field and accepted with Return.
    click_at(sel.x1 + 9 + 300, sel.y1 + 42 + 12);
    in_.key(XK_End);
    for (int i = 0; i < 12; i++) in_.key(XK_BackSpace);
    for (KeySym k : {XK_b, XK_i, XK_g}) in_.key(k);
    in_.key(XK_Return);
    in_.move(pic.x2 - 10, pic.y2 - 10);
    Dump closed = dump();
    EXPECT_EQ(count_differing(before, closed, sel), 0) << "the picture is back where the selector was";

    // Opened again: the list has one row more.
    Dump before2;
    choose_font_entry(before2);
    in_.move(pic.x2 - 10, pic.y2 - 10);
    Dump again = dump();
    EXPECT_GT(count_differing(open, again, list_box()), 0) << "the new font is listed";

    // CANCEL closes it and changes nothing.
    click_at(sel.x1 + fs_.at("cancel_button_x1") + 50, sel.y1 + fs_.at("cancel_button_y1") + 16);
    in_.move(pic.x2 - 10, pic.y2 - 10);
    Dump cancelled = dump();
    EXPECT_EQ(count_differing(before2, cancelled, sel), 0);

    root_choice(4, true);  // "exit"
    ProgramResult r = prog_.stop(5000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    std::string log = inst_.err_log();
    EXPECT_NE(log.find("tmp_name = 'big'"), std::string::npos) << log;
    EXPECT_EQ(log.find("invalid"), std::string::npos) << log;
    EXPECT_EQ(log.find("installed"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Depths, FontSelectorX, ::testing::Values(8, 24), depth_name);

}  // namespace
