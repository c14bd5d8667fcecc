// Images in the real program under a private X server at depth 8 and 24,
// driven with real input: a blank image drawn through "Image" "New", shown
// grey; stretched in edit mode to ten screen pixels a pixel; selected with
// "use pen" (own colours and the grid); a big pixel drawn with the pen; a
// pixel copied and pasted in copy mode; "select object" showing it grey
// again; a group of two lines dragged in edit mode.  Ctrl-L dumps are the
// barriers.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "editor/startup_support.h"
#include "support/xinput.h"
#include "support/xvfb.h"

using namespace startup;

namespace {

Box changed_box(const Dump &a, const Dump &b, int rx1, int ry1, int rx2, int ry2) {
    Box r{rx2 + 1, ry2 + 1, rx1 - 1, ry1 - 1};
    for (int y = ry1; y <= ry2; y++)
        for (int x = rx1; x <= rx2; x++)
            if (a.at(x, y) != b.at(x, y)) {
                r.x1 = std::min(r.x1, x);
                r.y1 = std::min(r.y1, y);
                r.x2 = std::max(r.x2, x);
                r.y2 = std::max(r.y2, y);
            }
    return r;
}

// The centre of row i of n in a menu whose frame is the box.
int row_y(const Box &m, int i, int n) { return m.y2 - 13 - (n - 1 - i) * 21; }
// The centre of option i of an object's menu opened with the pointer at y:
// the title there, the options 21 pixels apart below it.
int option_y(int y, int i) { return y + 35 + 21 * i; }

class ImageSession : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x_.ok()) << "Xvfb did not start";
        std::string ini = read_file(inst_.launch + "/velm.ini");
        init_ = scope_values(ini, "init_velm");
        dw_ = scope_values(ini, "dwin");
        ASSERT_TRUE(prog_.start({inst_.program()}, x_.display(), {}, inst_.work));
        ASSERT_TRUE(in_.ok());
        ASSERT_TRUE(in_.find_window(5000)) << prog_.err_text();
        for (int waited = 0; waited < 5000 && prog_.err_text().empty(); waited += 10)
            in_.pause_ms(10);
        for (int i = 0; i < 2; i++) {
            dump();
            click_at(init_["x1"] + init_["ok_x1"] + init_["ok_width"] / 2,
                     init_["y1"] + init_["ok_y1"] + init_["ok_height"] / 2);
        }
        base_ = dump();
    }
    Dump dump() {
        in_.key(XK_l, true);
        Dump d = wait_for_dump(inst_.dump_name(dumps_++));
        EXPECT_TRUE(d.ok()) << "no screen dump " << dumps_ - 1;
        last_ = std::chrono::steady_clock::now();
        return d;
    }
    // Presses at least 400 ms apart: closer ones are double clicks.
    void wait_turn() {
        auto since = std::chrono::steady_clock::now() - last_;
        int ms = 400 - (int)std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        if (ms > 0)
            in_.pause_ms(ms);
        last_ = std::chrono::steady_clock::now();
    }
    void click_at(int x, int y) {
        wait_turn();
        in_.move(x, y);
        in_.click(1);
        last_ = std::chrono::steady_clock::now();
    }
    void right_click_at(int x, int y) {
        wait_turn();
        in_.move(x, y);
        in_.press(3);
        in_.pause_ms(50);
        in_.release(3);
        last_ = std::chrono::steady_clock::now();
    }
    int px1() const { return dw_.at("x1") + dw_.at("scrn_x"); }
    int py1() const { return dw_.at("y1") + dw_.at("scrn_y"); }
    Box picture() const { return {px1(), py1(), px1() + dw_.at("scrn_xlen") - 1, py1() + dw_.at("scrn_ylen") - 1}; }
    void pointer_away() { in_.move(picture().x1 + 5, picture().y2 - 5); }

    Box open_draw_window() {
        Box root = ink_box(base_, 0, 700, 0, base_.width - 1, base_.height - 1);
        EXPECT_FALSE(root.empty());
        in_.move(root.x1 + 4, (root.y1 + root.y2) / 2);
        dump();
        in_.move(root.x2 - 8, (root.y1 + root.y2) / 2);
        Dump open = dump();
        Box sub = ink_box(open, 0, 700, root.y2 + 1, open.width - 1, open.height - 1);
        EXPECT_FALSE(sub.empty());
        click_at(sub.x1 + 20, row_y(sub, 0, 5));
        dump();
        return picture();
    }
    // A right press at (x, y): the box of the menu of n entries that opens
    // there.
    Box open_menu_at(int x, int y, int n = 14) {
        wait_turn();
        in_.move(x, y);
        Dump before = dump();
        in_.press(3);
        in_.pause_ms(50);
        in_.release(3);
        Dump menu = dump();
        return changed_box(before, menu, std::max(0, x - 20), std::max(0, y - 20),
                           std::min(menu.width - 1, x + 220), std::min(picture().y2, y + 40 + n * 21));
    }
    // Row `row` of the window menu's n entries, then row `sub_row` of its
    // submenu of sub_n entries.
    void choose_in_window_menu(int row, int sub_row, int sub_n) {
        Box m = open_menu_at(picture().x1 + 40, picture().y1 + 20);
        ASSERT_FALSE(m.empty()) << "the window menu opens";
        in_.move(m.x1 + 10, row_y(m, row, 14));
        Dump on_row = dump();
        in_.move(m.x2 - 8, row_y(m, row, 14));
        Dump sub_open = dump();
        Box s = changed_box(on_row, sub_open, m.x2 + 1, 0, std::min(sub_open.width - 1, m.x2 + 250), picture().y2);
        ASSERT_FALSE(s.empty()) << "the submenu opens";
        click_at(s.x1 + 20, row_y(s, sub_row, sub_n));
        dump();
    }
    // A left drag from a to b confirmed with the right button.
    void confirmed_drag(int ax, int ay, int bx, int by) {
        wait_turn();
        in_.move(ax, ay);
        in_.press(1);
        in_.drag_to(bx, by, 6);
        dump();
        in_.press(3);
        in_.pause_ms(30);
        in_.release(3);
        in_.release(1);
        last_ = std::chrono::steady_clock::now();
        pointer_away();
    }

    XvfbServer x_{GetParam()};
    Install inst_;
    XProgram prog_;
    XInput in_{x_.display()};
    std::map<std::string, int> init_, dw_;
    int dumps_ = 0;
    std::chrono::steady_clock::time_point last_{};
    Dump base_;
};

TEST_P(ImageSession, NewImageStretchedPenCopyAndSelect) {
    Box pic = open_draw_window();
    // "Image" "New": a 40 x 30 band makes a blank picture, drawn grey.
    choose_in_window_menu(2, 0, 2);
    const int ax = pic.x1 + 100, ay = pic.y1 + 80;
    confirmed_drag(ax, ay, ax + 39, ay + 29);
    Dump made = dump();
    int grey = made.at(ax + 12, ay + 12);
    EXPECT_NE(grey, 0) << "a blank picture not selected shows its grey for colour 0";
    EXPECT_EQ(made.at(ax + 20, ay + 15), grey);

    // Edit mode; its bottom-right corner dragged to ten times the size.
    choose_in_window_menu(0, 0, 9);
    confirmed_drag(ax + 39, ay + 29, ax + 399, ay + 299);
    Dump big = dump();
    EXPECT_EQ(big.at(ax + 300, ay + 250), grey) << "the picture fills the stretched frame";

    // "use pen" from the image's menu, opened just outside its right edge
    // (the picture itself belongs to the grid zone once it has the focus).
    const int mx = ax + 402, my = ay + 40;
    Box om = open_menu_at(mx, my, 12);
    ASSERT_FALSE(om.empty()) << "the image's menu opens";
    click_at(mx + 30, option_y(my, 3));
    pointer_away();
    Dump focused = dump();
    EXPECT_EQ(focused.at(ax + 15, ay + 15), 0) << "selected: its own colour 0";
    EXPECT_EQ(focused.at(ax + 10, ay + 15), 15) << "the grid between source columns 0 and 1, white on black";
    EXPECT_EQ(focused.at(ax + 15, ay + 20), 15);

    // The pen draws source pixel (3, 2) in the primary colour, white: its
    // big pixel with its left and bottom edges black.
    click_at(ax + 35, ay + 25);
    pointer_away();
    Dump pen = dump();
    EXPECT_EQ(pen.at(ax + 35, ay + 25), 15);
    EXPECT_EQ(pen.at(ax + 39, ay + 21), 15);
    EXPECT_EQ(pen.at(ax + 30, ay + 25), 0);
    EXPECT_EQ(pen.at(ax + 35, ay + 30), 0);
    EXPECT_EQ(pen.at(ax + 45, ay + 25), 0) << "its neighbour stays";

    // "copy image": pixel (3, 2) taken with a one-pixel rectangle, pasted
    // at (6, 4).
    om = open_menu_at(mx, my, 12);
    ASSERT_FALSE(om.empty());
    click_at(mx + 30, option_y(my, 5));
    pointer_away();
    dump();
    wait_turn();
    in_.move(ax + 35, ay + 25);
    in_.press(1);
    in_.pause_ms(30);
    in_.press(3);
    in_.pause_ms(30);
    in_.release(3);
    in_.release(1);
    right_click_at(ax + 65, ay + 45);
    pointer_away();
    Dump pasted = dump();
    EXPECT_EQ(pasted.at(ax + 65, ay + 45), 15);
    EXPECT_EQ(pasted.at(ax + 60, ay + 45), 0);
    EXPECT_EQ(pasted.at(ax + 75, ay + 45), 0);

    // "select object" ends the focus: grey again, the white pixels in
    // their grey too.
    om = open_menu_at(mx, my, 12);
    ASSERT_FALSE(om.empty());
    click_at(mx + 30, option_y(my, 1));
    pointer_away();
    Dump unselected = dump();
    EXPECT_EQ(unselected.at(ax + 15, ay + 15), grey);
    EXPECT_NE(unselected.at(ax + 35, ay + 25), 15);
    EXPECT_NE(unselected.at(ax + 35, ay + 25), grey);
    EXPECT_EQ(unselected.at(ax + 35, ay + 25), unselected.at(ax + 65, ay + 45));
    EXPECT_EQ(unselected.at(ax + 10, ay + 15), grey) << "no grid without the focus";

    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
    prog_.stop(2000);
}

// Two lines grouped with the group mode's rubber box, the group dragged in
// edit mode: everything it shows moves by the drag.
TEST_P(ImageSession, GroupOfTwoLinesDraggedInEditMode) {
    Box pic = open_draw_window();
    const int x0 = pic.x1 + 150, y0 = pic.y1 + 120;
    choose_in_window_menu(1, 0, 9);  // "Draw" "Line"
    confirmed_drag(x0, y0, x0 + 80, y0 + 30);
    confirmed_drag(x0 + 20, y0 + 60, x0 + 90, y0 + 10);
    choose_in_window_menu(0, 6, 9);  // "Object" "Group"
    confirmed_drag(x0 - 15, y0 - 15, x0 + 105, y0 + 75);
    Dump grouped = dump();
    Box region{pic.x1 + 40, pic.y1 + 40, pic.x2 - 40, pic.y2 - 40};
    Box before = ink_box(grouped, 0, region.x1, region.y1, region.x2, region.y2);
    ASSERT_FALSE(before.empty());
    choose_in_window_menu(0, 0, 9);  // "Object" "Edit"
    confirmed_drag(x0 + 40, y0 + 15, x0 + 100, y0 + 55);
    Dump moved = dump();
    Box after = ink_box(moved, 0, region.x1, region.y1, region.x2, region.y2);
    ASSERT_FALSE(after.empty());
    EXPECT_NEAR(after.x1 - before.x1, 60, 2);
    EXPECT_NEAR(after.y1 - before.y1, 40, 2);
    EXPECT_NEAR(after.x2 - before.x2, 60, 2);
    EXPECT_NEAR(after.y2 - before.y2, 40, 2);
    // The same picture, moved.
    int differing = 0;
    for (int y = before.y1; y <= before.y2; y++)
        for (int x = before.x1; x <= before.x2; x++)
            differing += grouped.at(x, y) != moved.at(x + 60, y + 40);
    EXPECT_LT(differing, 10);
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
    prog_.stop(2000);
}

INSTANTIATE_TEST_SUITE_P(Depths, ImageSession, ::testing::Values(8, 24),
                         [](const ::testing::TestParamInfo<int> &i) { return "depth" + std::to_string(i.param); });

} // namespace
