// Pop-up menus under a real X server: menus open at the pointer, open their
// submenus (fast ones on entry), pin, close by themselves and call the
// chosen function with its argument or position.
#include "toolkit/wdemo/wdemo_fixture.h"

namespace {

using namespace wdemo;

// The object menu of the program ("Object": alpha, where, float, more,
// fast) opened with 'm' at (300, 200), with the built-in 9 x 16 font:
// 94 x 156 pixels at (296, 196), a 28-pixel title band, rows 24 pixels
// apart starting 8 pixels below it.
const int MX = 300, MY = 200;
const int M_X1 = 296, M_Y1 = 196, M_X2 = 389, M_Y2 = 351;
int row_y(int i) { return M_Y1 + 28 + 8 + 24 * i + 8; }
const int ROW_X = 320;             // inside a row, left of the arrow area
const int ARROW_X = M_X2 - 8 - 8;  // inside the arrow area of a submenu row

std::string rect(int x1, int y1, int x2, int y2) {
    return std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," + std::to_string(y2);
}

class MenuX : public WidgetX {
  protected:
    void open_menu() {
        key_on_screen(XK_m, MX, MY);
        ASSERT_EQ(prog->wait_for_line("menu "), "menu open");
    }
    std::string open_menus() {
        std::string s = last_state();
        return s.substr(0, s.find(" frames"));
    }
};

TEST_P(MenuX, OpensAtThePointerAndCallsTheChosenLeaf) {
    open_menu();
    EXPECT_EQ(open_menus(), "menus 1 " + rect(M_X1, M_Y1, M_X2, M_Y2));
    in->move(M_X2 + 40, M_Y2 + 40);
    EXPECT_EQ(open_menus(), "menus 0");

    // A left press chooses: the positional leaf hears where the menu was
    // opened, and the menu is closed.
    open_menu();
    click_at(ROW_X, row_y(1));
    EXPECT_EQ(prog->wait_for_line("pos "), "pos 300 200");
    EXPECT_EQ(open_menus(), "menus 0");

    // A right press alone does nothing; its release chooses.
    open_menu();
    in->move(ROW_X, row_y(0));
    in->pause_ms(350);
    in->press(3);
    in->pause_ms(100);
    EXPECT_TRUE(new_lines("exec ").empty());
    in->release(3);
    EXPECT_EQ(prog->wait_for_line("exec "), "exec alpha") << "the plain function gets its argument";
    EXPECT_EQ(open_menus(), "menus 0");

    // The float leaf hears the pointer at the moment of choice.
    open_menu();
    click_at(ROW_X + 3, row_y(2) + 2);
    EXPECT_EQ(prog->wait_for_line("float "),
              "float f " + std::to_string(ROW_X + 3) + " " + std::to_string(row_y(2) + 2));
}

TEST_P(MenuX, SubmenusOpenUnderThePointerAndFastOnesOnEntry) {
    open_menu();
    // "more" opens on a left press with the pointer on its first row:
    // 84 x 84 pixels, corner 8 left of the pointer and 36 above it (title).
    click_at(ROW_X, row_y(3));
    const int S_X1 = ROW_X - 8, S_Y1 = row_y(3) - 36;
    EXPECT_EQ(open_menus(), "menus 2 " + rect(M_X1, M_Y1, M_X2, M_Y2) + " " +
                                rect(S_X1, S_Y1, S_X1 + 83, S_Y1 + 83));
    // Its "deep" row is a fast submenu: entering the arrow area opens it.
    int deep_x = S_X1 + 83 - 16, deep_y = S_Y1 + 28 + 8 + 24 + 8;
    in->move(ROW_X + 10, S_Y1 + 28 + 8 + 8);
    in->pause_ms(80);
    in->move(deep_x, deep_y);
    in->pause_ms(150);
    std::string s = open_menus();
    EXPECT_EQ(s.substr(0, 8), "menus 3 ") << s;
    // Choosing in the third level closes all three before the call.
    click_at(deep_x + 12, deep_y + 8);
    EXPECT_EQ(prog->wait_for_line("exec "), "exec gamma");
    EXPECT_EQ(open_menus(), "menus 0");

    // The "fast" row of the first menu opens on entry, without a click.
    open_menu();
    in->move(ROW_X, row_y(4));
    in->pause_ms(80);
    in->move(ARROW_X, row_y(4));
    in->pause_ms(150);
    s = open_menus();
    EXPECT_EQ(s.substr(0, 8), "menus 2 ") << s;
}

TEST_P(MenuX, MenusCloseWhenThePointerLeavesUnlessPinned) {
    open_menu();
    in->move(M_X2 + 40, M_Y2 + 40);
    in->pause_ms(150);
    EXPECT_EQ(open_menus(), "menus 0") << "closed as soon as the pointer left";

    open_menu();
    click_at(M_X1 + 8 + 6, M_Y1 + 4 + 6);  // the pin
    in->move(M_X2 + 40, M_Y2 + 40);
    in->pause_ms(150);
    EXPECT_EQ(open_menus(), "menus 1 " + rect(M_X1, M_Y1, M_X2, M_Y2) + "p") << "pinned: stays open";
    // Choosing in a pinned menu runs the leaf and leaves the menu open.
    click_at(ROW_X, row_y(0));
    EXPECT_EQ(prog->wait_for_line("exec "), "exec alpha");
    EXPECT_EQ(open_menus(), "menus 1 " + rect(M_X1, M_Y1, M_X2, M_Y2) + "p");
    // Unpinned again, it closes once the pointer leaves.
    click_at(M_X1 + 8 + 6, M_Y1 + 4 + 6);
    in->move(M_X2 + 40, M_Y2 + 40);
    in->pause_ms(150);
    EXPECT_EQ(open_menus(), "menus 0");
}

TEST_P(MenuX, TitleDragMovesTheMenu) {
    open_menu();
    int tx = M_X1 + 28 + 20, ty = M_Y1 + 10;
    in->move(tx, ty);
    in->pause_ms(350);
    in->press(1);
    in->pause_ms(60);
    in->drag_to(tx - 100, ty + 50, 8);
    in->pause_ms(60);
    in->release(1);
    in->pause_ms(100);
    EXPECT_EQ(open_menus(), "menus 1 " + rect(M_X1 - 100, M_Y1 + 50, M_X2 - 100, M_Y2 + 50));
}

TEST_P(MenuX, RootMenuStaysAtTheTopRightAndItsFastRowOpensOnEntry) {
    key_on_screen(XK_r, 400, 300);
    ASSERT_EQ(prog->wait_for_line("root "), "root open");
    // No title, one row: 84 x 32, its right edge one column before the
    // screen's right edge.
    const int R_X1 = SCREEN_W - 84 - 1;
    EXPECT_EQ(open_menus(), "menus 1 " + rect(R_X1, 0, SCREEN_W - 2, 31) + "p");
    in->move(R_X1 + 20, 16);
    in->pause_ms(80);
    in->move(SCREEN_W - 2 - 8 - 8, 16);
    in->pause_ms(150);
    std::string s = open_menus();
    EXPECT_EQ(s.substr(0, 8), "menus 2 ") << s;
    // "two" is a positional leaf in a menu opened under the pointer: (0, 0).
    // The submenu lies against the screen's top right corner.
    click_at(SCREEN_W - 76 + 12, 28 + 8 + 24 + 8);
    EXPECT_EQ(prog->wait_for_line("pos "), "pos 0 0");
    EXPECT_EQ(open_menus(), "menus 1 " + rect(R_X1, 0, SCREEN_W - 2, 31) + "p") << "the root menu stays";
}

INSTANTIATE_TEST_SUITE_P(Depths, MenuX, ::testing::Values(8, 24));

}  // namespace
