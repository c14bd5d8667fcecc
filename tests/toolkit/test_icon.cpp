// The icon's repeat timing, driven by a test clock: the lead-in, 49 timed
// repeats at the interval, then one repeat per idle turn.
#include "toolkit/icon.h"
#include "toolkit/wdemo/widget_test_util.h"
#include "toolkit/widget_images.h"

namespace {

using namespace wtest;

// A clock that the test advances by hand.
long test_now = 0;
long test_ticks(long &previous) {
    if (previous < 0) {
        previous = test_now;
        return 0;
    }
    long d = test_now - previous;
    previous = test_now;
    return d;
}

class CLIENT : public TASK {
  public:
    int pressed = 0, released = 0;
    std::vector<long> held;  // clock at each held-down call
    void on_press(MOUSE *, MOUSE *) { pressed++; }
    void on_release(MOUSE *, MOUSE *) { released++; }
    void on_held(MOUSE *, MOUSE *) { held.push_back(test_now); }
};

class IconTest : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        saved = widget_tick_source;
        widget_tick_source = test_ticks;
        test_now = 1000;
    }
    void TearDown() override {
        widget_tick_source = saved;
        WidgetTest::TearDown();
    }
    ICON *make(int lead_in, int interval) {
        HOST *host = new HOST();
        ICON *i = new ICON("i", 100, 100, slider_up_button_up, slider_up_button_down, task_func(&CLIENT::on_press),
                           task_func(&CLIENT::on_release), task_func(&CLIENT::on_held), &client, lead_in, interval);
        host->append_control(i);
        host->draw();
        return i;
    }
    // Idle turns with the left button held: the clock advances by `step`
    // ticks per turn.
    void hold(int turns, int step) {
        for (int t = 0; t < turns; t++) {
            test_now += step;
            ev.cur.left = 1;
            ev.send(ZE_LEFT_BUTTON_DOWN, 110, 110);
        }
    }
    long (*saved)(long &);
    CLIENT client;
    EVENTS ev;
};

TEST_F(IconTest, LeadInThenTimedRepeatsThenEveryIdleTurn) {
    ICON *icon = make(75, 10);
    EXPECT_EQ(icon->get_x2() - icon->get_x1() + 1, 29) << "sized to its picture";
    unsigned char up = px(101, 101);
    ev.press(110, 110);
    EXPECT_EQ(client.pressed, 1);
    EXPECT_NE(px(101, 101), up) << "the pressed picture is shown";
    long start = test_now;
    hold(75, 1);
    EXPECT_TRUE(client.held.empty()) << "nothing within the lead-in";
    hold(1, 1);
    ASSERT_EQ(client.held.size(), 1u);
    EXPECT_EQ(client.held[0] - start, 76);
    hold(49 * 10, 1);
    ASSERT_EQ(client.held.size(), 50u) << "49 more, one every 10 ticks";
    for (size_t i = 1; i < 50; i++)
        EXPECT_EQ(client.held[i] - client.held[i - 1], 10) << i;
    // From then on one repeat per idle turn, even without a tick passing.
    hold(5, 0);
    EXPECT_EQ(client.held.size(), 55u);
    ev.release(110, 110);
    EXPECT_EQ(client.released, 1);
    EXPECT_EQ(px(101, 101), up);
    EXPECT_EQ(icon->is_held(), 0);
}

TEST_F(IconTest, ZeroTimesRepeatOnEveryTickThatPasses) {
    make(0, 0);
    ev.press(110, 110);
    hold(3, 0);
    EXPECT_TRUE(client.held.empty()) << "no tick passed";
    hold(4, 1);
    EXPECT_EQ(client.held.size(), 4u);
}

TEST_F(IconTest, LeavingReleasesOnceAndTheLaterReleaseDoesNothing) {
    make(75, 10);
    ev.press(110, 110);
    ev.leave(300, 300);
    EXPECT_EQ(client.released, 1);
    // No more repeats: the held-down handler is gone from the zone.
    test_now += 200;
    ev.cur.left = 1;
    ev.send(ZE_LEFT_BUTTON_DOWN, 110, 110);
    EXPECT_TRUE(client.held.empty());
    ev.release(110, 110);
    EXPECT_EQ(client.released, 1);
}

TEST(WidgetPictures, SizesTheLayoutsDependOn) {
    struct {
        const char *name;
        SCRN_BLK *blk;
        int size;
    } pics[] = {
        {"very_small_slider_button", very_small_slider_button, 14},
        {"small_slider_button", small_slider_button, 20},
        {"slider_button", slider_button, 25},
        {"very_small_slider_up_button_up", very_small_slider_up_button_up, 14},
        {"very_small_slider_right_button_down", very_small_slider_right_button_down, 14},
        {"small_slider_up_button_up", small_slider_up_button_up, 22},
        {"small_slider_up_button_down", small_slider_up_button_down, 22},
        {"small_slider_left_button_up", small_slider_left_button_up, 22},
        {"slider_down_button_up", slider_down_button_up, 29},
        {"slider_right_button_down", slider_right_button_down, 29},
        {"multi_button", multi_button, 38},
        {"multi_button_left", multi_button_left, 38},
        {"fast_menu_right", fast_menu_right, 12},
        {"popper_up", popper_up, 12},
        {"popper_down", popper_down, 12},
        {"small_button_up_red", small_button_up_red, 14},
        {"small_button_down", small_button_down, 14},
        {"small_red_led_on", small_red_led_on, 12},
    };
    for (auto &p : pics) {
        ASSERT_NE(p.blk, nullptr) << p.name;
        EXPECT_EQ(blk_xlen(p.blk), p.size) << p.name;
        EXPECT_EQ(blk_ylen(p.blk), p.size) << p.name;
    }
    // A pressed arrow differs from the raised one only in its edges.
    int differ = 0;
    for (int i = 0; i < 22 * 22; i++)
        differ += blk_pixels(small_slider_up_button_up)[i] != blk_pixels(small_slider_up_button_down)[i];
    EXPECT_GT(differ, 0);
    // The edges are the two-pixel band round the picture: light (29) on the
    // top and right and shadow (23) on the left and bottom when raised,
    // exchanged when pressed; the face and the arrow inside are the same.
    const unsigned char *up = blk_pixels(small_slider_up_button_up), *down = blk_pixels(small_slider_up_button_down);
    auto at = [](const unsigned char *p, int x, int y) { return int(p[y * 22 + x]); };
    EXPECT_EQ(at(up, 10, 0), 29);
    EXPECT_EQ(at(up, 21, 10), 29);
    EXPECT_EQ(at(up, 0, 10), 23);
    EXPECT_EQ(at(up, 10, 21), 23);
    int edge_pixels = 0;
    for (int y = 0; y < 22; y++)
        for (int x = 0; x < 22; x++) {
            if (x < 2 || y < 2 || x >= 20 || y >= 20) {
                edge_pixels++;
                int u = at(up, x, y), d = at(down, x, y);
                EXPECT_TRUE((u == 29 && d == 23) || (u == 23 && d == 29)) << x << "," << y << ": " << u << "/" << d;
            } else {
                EXPECT_EQ(at(up, x, y), at(down, x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(differ, edge_pixels);
    const char *bad[] = {"ab", "a", nullptr};
    EXPECT_EXIT(make_art_block("bad", bad, 0), ::testing::ExitedWithCode(1), "invalid widget picture 'bad'");
}

// The "on" form of a check box picture is its "off" art pressed, on the
// pressed face: light and shadow edges exchanged and the face 26 turned to
// 25, every other pixel as it is.
TEST(WidgetPictures, CheckedFormsArePressedOnThePressedFace) {
    struct {
        const char *name;
        SCRN_BLK *off, *on;
    } pairs[] = {
        {"group_background2_icon", group_background2_icon_up, group_background2_icon_down},
        {"text_background2_icon", text_background2_icon_up, text_background2_icon_down},
        {"line_icon", line_icon_up, line_icon_down},
        {"glue_icon", glue_icon_up, glue_icon_down},
        {"group_background_icon", group_background_icon_up, group_background_icon_down},
    };
    for (auto &p : pairs) {
        ASSERT_EQ(blk_xlen(p.off), 42) << p.name;
        ASSERT_EQ(blk_ylen(p.off), 42) << p.name;
        ASSERT_EQ(blk_xlen(p.on), 42) << p.name;
        ASSERT_EQ(blk_ylen(p.on), 42) << p.name;
        const unsigned char *off = blk_pixels(p.off), *on = blk_pixels(p.on);
        int faces = 0;
        for (int i = 0; i < 42 * 42; i++) {
            int u = off[i];
            int want = u == 29 ? 23 : u == 23 ? 29 : u == 26 ? 25 : u;
            faces += u == 26;
            ASSERT_EQ(int(on[i]), want) << p.name << " pixel " << i;
        }
        EXPECT_GT(faces, 0) << p.name;
    }
}

}  // namespace
