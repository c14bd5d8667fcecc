// The real program under a private X server at depth 8 and 24, driven with
// real input: the root menu's submenu opens when the pointer moves onto its
// arrow while a drawing window holds the focus, and the window menu's
// "Custom" submenu opens with its first option under the pointer as "Draw"
// does.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "editor/session_x_support.h"

using namespace startup;
using namespace session_x;

namespace {

class MenuSession : public Session {};

TEST_P(MenuSession, TheRootMenuOpensByPointerMotionWhileADrawingWindowHasTheFocus) {
    Box pic = open_draw_window();
    // A line in the window, so that a second window over it shows.
    window_command(pic.x1 + 100, pic.y1 + 40, MENU_DRAW, DRAW_LINE, DRAW_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    wait_turn();
    in_.move(pic.x1 + 100, pic.y1 + 200);
    in_.press(1);
    in_.drag_to(pic.x1 + 400, pic.y1 + 200, 6);
    in_.press(3);
    in_.pause_ms(30);
    in_.release(3);
    in_.release(1);
    last_ = std::chrono::steady_clock::now();
    // The window holds the focus; the pointer rests in it.
    in_.move(pic.x1 + 100, pic.y1 + 100);
    Dump drawn = settled(base_, pic);
    ASSERT_NE(drawn.at(pic.x1 + 250, pic.y1 + 200), 0) << "the line shows";
    Box root = startup::ink_box(base_, 0, 700, 0, base_.width - 1, 100);
    ASSERT_FALSE(root.empty());
    in_.move(root.x1 + 4, (root.y1 + root.y2) / 2);
    Dump on = dump();
    in_.move(root.x2 - 8, (root.y1 + root.y2) / 2);
    Dump open = dump();
    Box region{700, root.y2 + 1, open.width - 1, std::min(open.height - 1, root.y2 + 160)};
    Box sub = changed_box(on, open, region);
    ASSERT_FALSE(sub.empty()) << "the submenu opens on the arrow without a click";

    // Leaving it closes it, and the window has its focus and its mode back:
    // a right press in it opens the window menu.
    in_.move(pic.x1 + 100, pic.y1 + 100);
    Dump left = dump();
    EXPECT_TRUE(changed_box(on, left, region).empty()) << "the submenu closed";
    Box m = open_window_menu(pic.x1 + 100, pic.y1 + 40);
    EXPECT_FALSE(m.empty()) << "the window menu opens";
    in_.move(pic.x1 + 300, pic.y1 + 400);
    dump();

    // Opened again by motion alone, its "open draw window" opens a second
    // window over the first.
    in_.move(root.x1 + 4, (root.y1 + root.y2) / 2);
    on = dump();
    in_.move(root.x2 - 8, (root.y1 + root.y2) / 2);
    open = dump();
    sub = changed_box(on, open, region);
    ASSERT_FALSE(sub.empty()) << "the submenu opens again";
    Dump before = dump();
    click_at(sub.x1 + 20, row_y(sub, 0, 5));
    in_.move(pic.x1 + 300, pic.y1 + 300);
    Dump second = settled(before, pic);
    EXPECT_GT(count_differing(before, second, pic), 0) << "a second window";
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

INSTANTIATE_TEST_SUITE_P(Depths, MenuSession, ::testing::Values(8, 24), depth_name);

}  // namespace

namespace {
class CustomSession : public Session {
  protected:
    void SetUp() override {
        std::string q = read_file(inst_.launch + "/qel.ini");
        write_file(inst_.launch + "/qel.ini", q + "\nadd_custom_menu_option(\"hello\")\nadd_custom_menu_option(\"world\")\n");
        Session::SetUp();
    }
};
TEST_P(CustomSession, TheCustomSubmenuOpensWithItsFirstOptionUnderThePointerAsDrawDoes) {
    Box pic = open_draw_window();
    int mx = pic.x1 + 100, my = pic.y1 + 40;
    struct Row {
        int row, options;
    } rows[] = {{MENU_DRAW, DRAW_ROWS}, {11, 2}};  // "Draw", and "Custom" with the two options of qel.ini
    for (const Row &r : rows) {
        Box m = open_window_menu(mx, my);
        ASSERT_FALSE(m.empty());
        int py = row_y(m, r.row, WINDOW_MENU_ROWS);
        in_.move(m.x1 + 10, py);
        Dump on_row = dump();
        in_.move(m.x2 - 8, py);
        Dump open = dump();
        Box s = changed_box(on_row, open, {m.x2 + 1, 0, open.width - 1, open.height - 1});
        ASSERT_FALSE(s.empty()) << "row " << r.row << " opens its submenu";
        int first = row_y(s, 0, r.options);
        EXPECT_GE(py, first - 10) << "row " << r.row << ": the pointer on the first option";
        EXPECT_LE(py, first + 10) << "row " << r.row << ": the pointer on the first option";
        in_.move(pic.x1 + 300, pic.y1 + 400);
        dump();
    }
}
INSTANTIATE_TEST_SUITE_P(Depths, CustomSession, ::testing::Values(8, 24), depth_name);
}  // namespace
