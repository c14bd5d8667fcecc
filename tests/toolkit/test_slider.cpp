// Sliders on a memory screen: the geometry of the six styles, the client's
// values at the ends, guarded notification, a rail without travel, long
// rails, scrolling and the four-way button's triangles.
#include <climits>
#include <vector>

#include "toolkit/icon.h"
#include "toolkit/slider.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Moves sliders by value, arrow step, scrolling and simulated mouse events, then compares the
// button's pixels with what the client was told. A slider keeps its position in millionths, 0 to
// 1000000, while the client gives and hears thousandths, 0 to 1000. The callback appends each
// value it gets to a list, so the tests see how often it was called as well as with what. It can
// also move the slider again from inside the call, which tries the guard against nested
// notification.
class CLIENT : public TASK {
  public:
    std::vector<int> heard;
    SLIDER *again = nullptr;  // set_slider on it from within the callback
    void moved(int p) {
        heard.push_back(p);
        if (again)
            again->set_slider(250);
    }
};

class SliderTest : public WidgetTest {
  protected:
    // The slider is appended to a host on the heap, which a test can reach again through
    // get_parent_control(). Passing false for draw leaves the host undrawn, so the geometry can be
    // checked first.
    SLIDER *make(int type, int x, int y, int len, bool draw = true) {
        SLIDER *s = new SLIDER("s", type, x, y, len, task_func(&CLIENT::moved), &client);
        HOST *h = new HOST();
        h->append_control(s);
        if (draw)
            h->draw();
        return s;
    }
    // Sliders keep this address for their callback. The fixture is built anew for each test, so
    // the list starts empty.
    CLIENT client;
};

TEST_F(SliderTest, StyleRowsAndTheFarEdgeBit) {
    struct CASE {
        int type;
        int vertical;
        int thickness;
        // The arrow's length along the slider. Each end takes it plus 3 pixels from the rail:
        // style 0 leaves 200 - 2 * 17 = 166, style 4 leaves 200 - 2 * 32 = 136.
        int arrow;
    } cases[] = {{0, 1, 20, 14}, {1, 0, 20, 14}, {2, 1, 28, 22}, {3, 0, 28, 22}, {4, 1, 35, 29}, {5, 0, 35, 29}};
    for (const CASE &c : cases) {
        SLIDER s("s", c.type, 100, 50, 200, nullptr, nullptr);
        EXPECT_EQ(s.is_vertical(), c.vertical) << c.type;
        EXPECT_EQ(s.get_slider_width(), c.thickness) << c.type;
        EXPECT_EQ(s.get_slider_len(), 200) << c.type;
        EXPECT_EQ(s.rail_len(), 200 - 2 * (c.arrow + 3)) << c.type;
        EXPECT_EQ(s.get_x1(), 100);
        EXPECT_EQ(s.get_y1(), 50);
        // The button lies inside the rail, across its middle.
        EXPECT_GE(s.button_x1(), s.rail_x1());
        EXPECT_LE(s.button_x2(), s.rail_x2());
        EXPECT_GE(s.button_y1(), s.rail_y1());
        EXPECT_LE(s.button_y2(), s.rail_y2());
        SLIDER f("f", c.type | SLIDER_FAR_EDGE, 100, 50, 200, nullptr, nullptr);
        if (c.vertical)
            EXPECT_EQ(f.get_x2(), 100) << "a vertical slider's x is its right edge";
        else
            EXPECT_EQ(f.get_y2(), 53) << "a horizontal slider's bottom is 3 below y";
    }
}

TEST_F(SliderTest, ValuesAtTheEndsOfTheRail) {
    SLIDER *s = make(3, 20, 20, 300);
    // Values outside 0 to 1000 are clamped before the client hears them.
    s->set_slider(1500);
    EXPECT_EQ(client.heard.back(), 1000);
    EXPECT_EQ(s->button_x2(), s->rail_x2()) << "the button at the end of the rail";
    s->set_slider(-5);
    EXPECT_EQ(client.heard.back(), 0);
    EXPECT_EQ(s->button_x1(), s->rail_x1());
    s->set_slider(500);
    EXPECT_EQ(client.heard.back(), 500);
    EXPECT_STREQ(s->get_control_text(), "500");
    s->set_control_text("120");
    EXPECT_EQ(client.heard.back(), 120);
    // A rail of 250 pixels and a button of 20 leave 230 pixels of travel: a
    // step of 1000000 / 230 = 4347 position units a pixel, and 120 client
    // units (120000) put the button 27 pixels in (27.6, rounded down).
    EXPECT_EQ(s->rail_len(), 250);
    EXPECT_EQ(s->button_x2() - s->button_x1() + 1, 20);
    EXPECT_EQ(s->step(), 4347);
    EXPECT_EQ(s->button_x1() - s->rail_x1(), 27);
    // The arrow operations stop at the ends.
    s->set_slider(0);
    // The count is taken after set_slider, whose own notification must not be mistaken for one
    // from the arrow. At an end the arrow tells nothing.
    size_t n = client.heard.size();
    s->slider_min_op();
    EXPECT_EQ(client.heard.size(), n);
    s->slider_max_op();
    EXPECT_EQ(client.heard.back(), 1);
    s->set_slider(1000);
    n = client.heard.size();
    s->slider_max_op();
    EXPECT_EQ(client.heard.size(), n);
}

TEST_F(SliderTest, ArrowStepInMillionths) {
    SLIDER *s = make(2, 20, 20, 300);
    EXPECT_EQ(s->get_arrow_step(), 1000) << "one client unit unless set";
    // The step is held between 1 and 1000000, so an arrow can neither stand still nor run
    // backwards.
    struct {
        int set, kept;
    } cases[] = {{10, 10}, {1, 1}, {0, 1}, {-7, 1}, {2000000, 1000000}};
    for (auto c : cases) {
        s->set_arrow_step(c.set);
        EXPECT_EQ(s->get_arrow_step(), c.kept) << c.set;
    }
    // Ten millionths is a hundredth of a client unit, so the exact position is checked here, not
    // what the client hears. Two steps up give 20, and three down stop at 0.
    s->set_arrow_step(10);
    s->set_slider(0);
    s->slider_max_op();
    s->slider_max_op();
    EXPECT_EQ(s->get_position(), 20);
    s->slider_min_op();
    EXPECT_EQ(s->get_position(), 10);
    s->slider_min_op();
    s->slider_min_op();
    EXPECT_EQ(s->get_position(), 0);
    s->set_slider(1000);
    s->slider_min_op();
    EXPECT_EQ(s->get_position(), 999990);
    s->slider_max_op();
    s->slider_max_op();
    EXPECT_EQ(s->get_position(), 1000000) << "held at the end";
}

TEST_F(SliderTest, ScrollingIsClampedAndOnlyChangesAreTold) {
    SLIDER *s = make(1, 20, 20, 300);
    s->scroll(100);
    EXPECT_EQ(client.heard, std::vector<int>{100});
    s->scroll(0);
    s->scroll(-5000);
    s->scroll(-1);
    EXPECT_EQ(client.heard, (std::vector<int>{100, 0}));
    // Either extreme times 1000 would overflow a long, so the amount has to be limited before it
    // can wrap round to the wrong end.
    s->scroll(LONG_MAX);
    s->scroll(LONG_MIN);
    EXPECT_EQ(client.heard, (std::vector<int>{100, 0, 1000, 0}));
}

TEST_F(SliderTest, ClientMovingTheSliderIsNotToldAgain) {
    SLIDER *s = make(1, 20, 20, 300);
    // The callback answers 700 by setting 250. Without the guard 250 would join the list, and the
    // outer call must not put 700 back afterwards.
    client.again = s;
    s->set_slider(700);
    EXPECT_EQ(client.heard, std::vector<int>{700});
    EXPECT_EQ(s->get_position(), 250000) << "the client's own move took effect";
}

TEST_F(SliderTest, RailNoLongerThanTheButtonMovesNothingButTells) {
    // Two arrow ends of 17 pixels leave 48 - 34 = 14 for the rail. With no travel to divide by,
    // the step is 0, and the button stays put while the value is still told.
    SLIDER *s = make(1, 20, 20, 48);
    EXPECT_EQ(s->rail_len(), 14);
    EXPECT_EQ(s->step(), 0);
    int x1 = s->button_x1();
    s->set_slider(600);
    EXPECT_EQ(client.heard, std::vector<int>{600});
    EXPECT_EQ(s->button_x1(), x1);
}

TEST_F(SliderTest, LongRailKeepsTheButtonOnIt) {
    // 1486 pixels of travel: the rounded-down step would put the button two
    // pixels past the rail's end.
    SLIDER *s = make(1, 0, 300, 1534);
    // The step is 1000000 / 1486 = 672 rounded down, and 1000000 / 672 gives 1488, so the pixel
    // offset has to be capped at the travel.
    ASSERT_EQ(s->travel(), 1486);
    s->set_slider(1000);
    EXPECT_EQ(s->button_x2(), s->rail_x2());
    s->draw();
    EXPECT_EQ(s->button_x2(), s->rail_x2());
}

TEST_F(SliderTest, ClientHearsThePositionRoundedFrom550) {
    // Steps of 449 and 450 thousandths: one pixel of drag reports 0 and 1.
    struct {
        int travel;
        int step;
        int heard;
    } cases[] = {{2227, 449, 0}, {2222, 450, 1}};
    // Both cases fit adding 550 before dividing by 1000: 449 gives 999 and so 0, 450 gives 1000
    // and so 1. The 0 is told although the client's value has not changed, because the position
    // has.
    for (auto &c : cases) {
        client.heard.clear();
        // The travel plus the 14-pixel button and the two 17-pixel ends gives the length that
        // yields the wanted step.
        SLIDER *s = make(1, 0, 100, c.travel + 14 + 34, false);
        ASSERT_EQ(s->step(), c.step);
        s->draw();
        EVENTS ev;
        int x = s->button_x1() + 3, y = s->button_y1() + 3;
        ev.press(x, y);
        ev.cur.left = 1;
        ev.send(ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, x + 1, y);
        ev.release(x + 1, y);
        EXPECT_EQ(s->get_position(), c.step);
        EXPECT_EQ(client.heard, std::vector<int>{c.heard}) << "step " << c.step;
        delete s->get_parent_control();
    }
}

TEST_F(SliderTest, UnknownStyleIsReportedAndReplaced) {
    SLIDER s("s", 9, 10, 10, 200, nullptr, nullptr);
    EXPECT_EQ(s.is_vertical(), 0) << "an odd row stays horizontal";
    EXPECT_EQ(s.get_slider_width(), 20);
}

// A clock that the test advances by hand.
long test_now = 0;
// Returns the ticks since the last call and restarts the count. A negative previous starts the
// timer and returns 0.
long test_ticks(long &previous) {
    if (previous < 0) {
        previous = test_now;
        return 0;
    }
    long d = test_now - previous;
    previous = test_now;
    return d;
}

TEST_F(SliderTest, HeldPressOnTheRailPagesOnTheRepeatTimes) {
    // The tick source is global, so it is put back at the end. The checks between are EXPECTs
    // because a failed ASSERT would return before that and leave later tests with this clock.
    long (*saved)(long &) = widget_tick_source;
    widget_tick_source = test_ticks;
    SLIDER *s = make(2, 50, 20, 240);  // vertical, rail 190, button 20
    EVENTS ev;
    int x = s->button_x1() + 5, y = s->rail_y2() - 1;
    test_now = 0;
    ev.press(x, y);
    // The page made by the press itself is entered as 0 in advance; the loop records only those
    // made while the button is held.
    std::vector<long> pages{0};
    for (int t = 1; t <= 400; t++) {
        test_now = t;
        size_t n = client.heard.size();
        ev.cur.left = 1;
        ev.send(ZE_LEFT_BUTTON_DOWN, x, y);
        if (client.heard.size() != n)
            pages.push_back(t);
    }
    // Once at once, after 75 ticks, then every 25, one button length each,
    // until the button reaches the end of the rail (170 pixels: 9 pages).
    EXPECT_EQ(pages, (std::vector<long>{0, 76, 102, 128, 154, 180, 206, 232, 258}));
    // A page comes once the wait is exceeded, hence 76 and then gaps of 26. Eight pages cover 160
    // of the 170 pixels, so the ninth is cut to 10.
    EXPECT_EQ(client.heard.back(), 1000);
    EXPECT_EQ(s->button_y2(), s->rail_y2());
    ev.release(x, y);
    widget_tick_source = saved;
}

TEST_F(SliderTest, FourWayTriangles) {
    // The square is 36 pixels wide, 0 to 35, with 0 for the top triangle, 1 bottom, 2 left, 3
    // right and -1 outside. Pixels on a diagonal go to the top or bottom: (17, 17) is top, (18,
    // 18) bottom.
    struct {
        int x, y, seg;
    } cases[] = {{17, 0, 0},  {0, 0, 0},  {35, 0, 0},  {17, 17, 0}, {18, 18, 1}, {17, 35, 1}, {0, 35, 1},
                 {0, 17, 2},  {16, 17, 2}, {35, 17, 3}, {19, 17, 3}, {0, 18, 2},  {35, 18, 3}, {-1, 5, -1},
                 {36, 5, -1}, {5, 36, -1}, {5, -1, -1}};
    for (auto &c : cases)
        EXPECT_EQ(SLIDER::get_seg_id(c.x, c.y), c.seg) << c.x << "," << c.y;
}

}  // namespace
