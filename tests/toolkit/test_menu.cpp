// Menus on a memory screen: geometry, the activation stack, choosing with
// the callback's arguments, unwinding around pinned menus, and misuse.
#include <string>
#include <vector>

#include "raster/font.h"
#include "toolkit/checkbox.h"
#include "toolkit/menu.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Log shared by the callbacks below, in call order. Tests compare the whole vector, so an extra or
// repeated call fails as surely as a missing one.
std::vector<std::string> calls;
// The argument must point to a C string, because the cast back is unchecked. The callers pass
// string literals.
void plain(void *arg) { calls.push_back(std::string("plain ") + static_cast<const char *>(arg)); }
// Logs the argument before the coordinates, so "pos" at 300, 200 gives "pos 300 200".
void plain_xy(int x, int y, void *arg) {
    calls.push_back(std::string(static_cast<const char *>(arg)) + " " + std::to_string(x) + " " + std::to_string(y));
}

// A TASK whose members are passed through task_func, with the object itself as the callback
// argument.
class CLIENT : public TASK {
  public:
    void member() { calls.push_back("member"); }
    void at(int x, int y) { calls.push_back("at " + std::to_string(x) + " " + std::to_string(y)); }
};

class MenuTest : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        calls.clear();
        // Expected sizes are computed from these measures, which replace the initial 16 and 9, so
        // the geometry checks follow the font in use.
        h = default_font->get_height();
        w = default_font->get_width();
    }
    void TearDown() override {
        // Positions count from 1, so the count itself names the newest menu. Each delete must
        // lower the count or the loop would not end. This also removes menus left by a failed
        // ASSERT, and pinned ones, which unwinding would keep.
        while (MENU::get_activation_cnt() > 0)
            delete MENU::get_activation_menu(MENU::get_activation_cnt());
        WidgetTest::TearDown();
    }
    // The middle of row i of an open menu.
    void row_point(MENU *m, int i, int &x, int &y) {
        int rx1, ry1, rx2, ry2;
        m->get_option_list()->get_row(i, rx1, ry1, rx2, ry2);
        // Four pixels in from the left edge keeps the point away from the arrow area at the right
        // end of a row.
        x = rx1 + 4;
        y = (ry1 + ry2) / 2;
    }
    int h = 16, w = 9;
    CLIENT client;
    EVENTS ev;
};

TEST_F(MenuTest, Geometry) {
    NEXT_MENU empty("Empty");
    MENU *m = new MENU("menu", &empty, 100, 100);
    // For a font 16 high this is 16 + 12 for the title band and 8 below it, 36 in all.
    EXPECT_EQ(m->get_height(), h + 12 + 8) << "title band and the bottom margin only";
    EXPECT_EQ(m->get_width(), 5 * w + h + 24);
    EXPECT_EQ(m->get_x1(), 96);
    EXPECT_EQ(m->get_y1(), 96);
    delete m;

    // Without a title the band is absent: two rows of h + 8 and the margin of 8, so 56 for a font
    // 16 high. The width follows the longer text, six characters.
    NEXT_MENU d(nullptr, new EXEC_FUNC("a", plain, (void *)"a"), new EXEC_FUNC("longer", plain, (void *)"b"));
    m = new MENU("menu", &d, W - 10, 50);
    EXPECT_EQ(m->get_width(), 6 * w + 8 + 16);
    EXPECT_EQ(m->get_height(), 2 * (h + 8) + 8);
    EXPECT_EQ(m->get_x2(), W - 1) << "moved left to fit, width kept";
    // The launch position keeps the requested x even though the menu itself was moved.
    EXPECT_EQ(m->get_launch_x(), W - 10);
    EXPECT_EQ(m->get_title(), nullptr);
    delete m;

    NEXT_MENU sub("S", new NEXT_MENU("next", new EXEC_FUNC("x", plain, (void *)"x")));
    m = new MENU("menu", &sub, 10, H + 50);
    EXPECT_EQ(m->get_width(), 4 * w + 8 + h + 24) << "room for the arrow";
    EXPECT_EQ(m->get_y2(), H - 1);
    delete m;
    // The descriptions are on the stack but their options are on the heap. Deleting a menu leaves
    // these options alone, so they are freed here, after the last menu that used them.
    for (NEXT_MENU *dd : {&d, &sub})
        for (int i = 0; i < dd->get_menu_desc().get_opt_cnt(); i++)
            delete_menu_tree(dd->get_menu_desc().get_opt(i));
}

TEST_F(MenuTest, ActivationStackGrowsWithPinnedMenus) {
    NEXT_MENU d("T", new EXEC_FUNC("a", plain, (void *)"a"));
    std::vector<MENU *> open;
    for (int i = 0; i < 25; i++) {
        open.push_back(new MENU("menu", &d, 10 + i, 10 + i));
        open.back()->draw();
        // Each menu is pinned before the next one opens, so all of them stay on the stack
        // together.
        open.back()->pin_log_func(1);
    }
    EXPECT_EQ(MENU::get_activation_cnt(), 25) << "more than nineteen open menus";
    MENU::unwind_menus();
    EXPECT_EQ(MENU::get_activation_cnt(), 25) << "pinned menus stay";
    for (int i = 24; i >= 0; i--)
        delete open[i];
    EXPECT_EQ(MENU::get_activation_cnt(), 0);
    // All 25 menus shared this one option, so it is freed once, after the last of them is gone.
    delete_menu_tree(d.get_menu_desc().get_opt(0));
}

TEST_F(MenuTest, ChoosingCallsWithArgumentsAfterTheMenusClose) {
    MENU *m = new MENU("menu",
                       new NEXT_MENU("Obj", new EXEC_POSITIONAL_FUNC("where", plain_xy, (void *)"pos"),
                                     new EXEC_FUNC("member", task_func(&CLIENT::member), &client),
                                     new EXEC_FLOAT_FUNC("float", task_func(&CLIENT::at), &client),
                                     new EXEC_FUNC("plain", plain, (void *)"arg")),
                       300, 200, 1);
    m->draw();
    int x, y;
    row_point(m, 0, x, y);
    ev.press(x, y);
    // The callback gets the launch position given to the constructor, not the point that was
    // pressed.
    EXPECT_EQ(calls, std::vector<std::string>{"pos 300 200"});
    EXPECT_EQ(MENU::get_activation_cnt(), 0) << "closed before the call";

    struct {
        int row;
        std::string call;
    } rows[] = {{1, "member"}, {3, "plain arg"}};
    // Choosing closes the menu, so m is dead after each round and a new menu with a new
    // description is built for the next.
    for (auto &r : rows) {
        calls.clear();
        m = new MENU("menu",
                     new NEXT_MENU("Obj", new EXEC_POSITIONAL_FUNC("where", plain_xy, (void *)"pos"),
                                   new EXEC_FUNC("member", task_func(&CLIENT::member), &client),
                                   new EXEC_FLOAT_FUNC("float", task_func(&CLIENT::at), &client),
                                   new EXEC_FUNC("plain", plain, (void *)"arg")),
                     300, 200, 1);
        m->draw();
        row_point(m, r.row, x, y);
        // A right release chooses as a left press does.
        ev.send(ZE_RIGHT_BUTTON_RELEASED, x, y);
        EXPECT_EQ(calls, std::vector<std::string>{r.call});
    }
}

TEST_F(MenuTest, SubmenuUnwindsAllButPinnedLevels) {
    // A chain of single options, so row 0 leads down at each level: Top, more, deeper, then the
    // leaf x.
    NEXT_MENU *desc = new NEXT_MENU(
        "Top", new NEXT_MENU("more", new NEXT_MENU("deeper", new EXEC_POSITIONAL_FUNC("x", plain_xy, (void *)"x"))));
    MENU *top = new MENU("menu", desc, 100, 100, 1);
    top->draw();
    top->pin_log_func(1);
    int x, y;
    row_point(top, 0, x, y);
    ev.press(x, y);
    ASSERT_EQ(MENU::get_activation_cnt(), 2);
    MENU *second = MENU::get_activation_menu(2);
    // These checks must come before the next row_point, which overwrites the pressed point they
    // are measured from.
    EXPECT_EQ(second->get_x1(), x - 8) << "opened under the pointer";
    // With a font 16 high the menu starts 36 above the pointer. Its title band takes 28 of that,
    // which leaves the pointer 8 pixels into the area below the band.
    EXPECT_EQ(second->get_y1(), y - (h + 20));
    row_point(second, 0, x, y);
    ev.press(x, y);
    ASSERT_EQ(MENU::get_activation_cnt(), 3);
    MENU *third = MENU::get_activation_menu(3);
    row_point(third, 0, x, y);
    ev.press(x, y);
    EXPECT_EQ(calls, std::vector<std::string>{"x 0 0"}) << "a submenu opened under the pointer has no launch place";
    EXPECT_EQ(MENU::get_activation_cnt(), 1) << "the pinned top menu stays";
    EXPECT_EQ(MENU::get_activation_menu(1), top);
}

TEST_F(MenuTest, FastRowOpensItsSubmenuOnceOnEntry) {
    ROOT_MENU root(nullptr, -1, -1, new FAST_NEXT_MENU("menu", new EXEC_FUNC("one", plain, (void *)"one")));
    MENU *m = new MENU("root_menu", &root, 0, 0);
    m->draw();
    int rx1, ry1, rx2, ry2;
    m->get_option_list()->get_row(0, rx1, ry1, rx2, ry2);
    // Two pixels inside the right edge lies in the arrow area, where entering is enough and no
    // press is needed.
    int ax = rx2 - 2, ay = (ry1 + ry2) / 2;
    // Entering the arrow area opens the submenu; the pump activating the
    // same row again (as after a hand-over) does not open a second one.
    ev.send(ZE_ZONE_ACTIVATED, ax, ay);
    EXPECT_EQ(MENU::get_activation_cnt(), 2);
    ZONE *arrow = nullptr;
    ZONE_ARR *layer = m->get_option_list()->get_zone_arr();
    // Finds the zone under the pointer by position, taking the first in the layer that contains
    // it.
    for (int i = 0; i < layer->get_cnt(); i++)
        if (layer->get(i)->contains(ax, ay)) {
            arrow = layer->get(i);
            break;
        }
    ASSERT_NE(arrow, nullptr);
    // Builds the repeated activation by hand: the arrow becomes the current zone, the event is set
    // on it, and the handler is invoked directly instead of through send.
    set_mouse_zone(&ev.cur, arrow);
    ZONE::set_current_event(ZE_ZONE_ACTIVATED, &ev.cur);
    ZONE::invoke_func(&ev.cur, &ev.prev);
    EXPECT_EQ(MENU::get_activation_cnt(), 2);
    // The submenu lies under the pointer and its leaf closes it; the root
    // menu stays.
    MENU *sub = MENU::get_activation_menu(2);
    int x, y;
    row_point(sub, 0, x, y);
    ev.press(x, y);
    EXPECT_EQ(calls, std::vector<std::string>{"plain one"});
    EXPECT_EQ(MENU::get_activation_cnt(), 1);
    // The root menu outlives the choice, so it is deleted here, and its options only after it.
    delete m;
    delete_menu_tree(root.get_menu_desc().get_opt(0));
}

TEST_F(MenuTest, PinSwitchesTheBackgroundZone) {
    NEXT_MENU d("T", new EXEC_FUNC("a", plain, (void *)"a"));
    MENU *m = new MENU("menu", &d, 100, 100);
    m->draw();
    ZONE *bg = m->get_background_zone();
    ASSERT_NE(bg, nullptr);
    // The corner is far outside the menu at 96, 96, so while unpinned the zone reaches beyond the
    // menu itself.
    EXPECT_TRUE(bg->contains(0, 0));
    m->get_pin_frame()->update_checkbox_frame(0, 1);
    EXPECT_FALSE(bg->contains(0, 0));
    EXPECT_EQ(m->is_self_deactivating(), 0);
    m->deactivate_menu();
    EXPECT_EQ(MENU::get_activation_cnt(), 1) << "a pinned menu does not close";
    m->get_pin_frame()->update_checkbox_frame(0, 0);
    EXPECT_TRUE(bg->contains(0, 0));
    // Leaving the menu activates the background zone, which closes it.
    ev.send(ZE_ZONE_ACTIVATED, 5, 5);
    EXPECT_EQ(MENU::get_activation_cnt(), 0);
    // The menu has already closed itself, so only its option is left to free.
    delete_menu_tree(d.get_menu_desc().get_opt(0));
}

TEST_F(MenuTest, Misuse) {
    // Both the option and the description are on the stack, so nothing here may be passed to
    // delete_menu_tree.
    EXEC_FUNC f("f", plain, (void *)"f");
    NEXT_MENU d("T", &f);
    MENU *m = new MENU("menu", &d, 10, 10);
    MENU_OPT *copy = m->get_option_list()->get(0);
    // EXPECT_EXIT runs its statement in a child process, so the exit does not end the test and m
    // stays usable for the checks that follow.
    EXPECT_EXIT(copy->make_option_executable(m), ::testing::ExitedWithCode(1), "option is already executable");
    EXPECT_EXIT(EXEC_FUNC(*static_cast<EXEC_FUNC *>(copy)), ::testing::ExitedWithCode(1),
                "invalid use of this copy constructor");
    // The description holds one option, so index 1 is the first one past the end.
    EXPECT_EXIT(d.get_menu_desc().get_opt(1), ::testing::ExitedWithCode(1), "invalid indx");
    // The option list is a valid control of another kind, so this tests the check of the kind, not
    // of a null pointer.
    EXPECT_EXIT(get_menu_title_field_control(static_cast<CONTROL *>(m->get_option_list())),
                ::testing::ExitedWithCode(1), "invalid MENU_TITLE_FIELD");
    delete m;
}

}  // namespace
