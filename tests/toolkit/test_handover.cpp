// A widget whose press replaces it by a new zone under the still pointer (a
// dialog's button opening the next dialog, a menu row closing its menus, a
// check box rebuilding its frame), driven through the event pump: the
// widget acts once, and the new zone is entered once and never pressed by
// that press.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <deque>
#include <string>
#include <vector>

#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/event.h"
#include "toolkit/menu.h"
#include "toolkit/wdemo/widget_test_util.h"
#include "toolkit/widget_images.h"

namespace {

using namespace wtest;
using Log = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Pointer and buttons, scripted; the clock moves only when a test says so.

std::deque<XEvent> queue;
long pending_ticks;

int q_queued() { return (int)queue.size(); }
void q_next(XEvent *e) {
    *e = queue.front();
    queue.pop_front();
}
void q_peek(XEvent *e) { *e = queue.front(); }
KeySym q_keysym(XKeyEvent *) { return NoSymbol; }
int q_string(XKeyEvent *, char *, int) { return 0; }
void q_wait(int) {}
void q_refresh(int, int, int, int) {}
void q_warp(int, int) {}
const EVENT_SOURCE scripted = {q_queued, q_next, q_peek, q_keysym, q_string, q_wait, q_refresh, q_warp, nullptr};

long test_ticks(long &) {
    long t = pending_ticks;
    pending_ticks = 0;
    return t;
}

void motion(int x, int y) {
    XEvent e{};
    e.type = MotionNotify;
    e.xmotion.x = x;
    e.xmotion.y = y;
    queue.push_back(e);
}
void left(bool press) {
    XEvent e{};
    e.type = press ? ButtonPress : ButtonRelease;
    e.xbutton.button = 1;
    queue.push_back(e);
}

// ---------------------------------------------------------------------------
// The new zone: one plain zone in a layer of its own, writing every call.

Log probe_log;
#define PROBE_LOGGER(fn, tag)                                                                                          \
    void fn(MOUSE *, MOUSE *) { probe_log.push_back(tag); }
PROBE_LOGGER(p_act, "act")
PROBE_LOGGER(p_deact, "deact")
PROBE_LOGGER(p_press, "press")
PROBE_LOGGER(p_release, "release")
PROBE_LOGGER(p_2click, "2click")
PROBE_LOGGER(p_3click, "3click")

const int PX1 = 50, PY1 = 50, PX2 = 400, PY2 = 300;   // covers every widget below

class HandoverTest : public WidgetTest {
  public:
    void SetUp() override {
        WidgetTest::SetUp();
        queue.clear();
        pending_ticks = 0;
        probe_log.clear();
        acted = 0;
        set_event_source(&scripted);
        set_pump_tick_source(test_ticks);
        reset_event_pump();
        // The bare screen has a zone everywhere, as in the program.
        bottom = new ZONE_ARR();
        ZONE *screen = new ZONE();
        screen->set_region(0, 0, W - 1, H - 1);
        bottom->push(screen);
        ZONE_ARR::push_zone_layer(bottom);
        self = this;
    }
    void TearDown() override {
        while (MENU::get_activation_cnt() > 0)
            delete MENU::get_activation_menu(MENU::get_activation_cnt());
        delete probe;
        probe = nullptr;
        WidgetTest::TearDown();
        delete bottom;
        ZONE::purge_destroyed_zones();
        set_event_source(nullptr);
        set_pump_tick_source(nullptr);
    }

    void run() {
        do
            ZONE::read_mouse();
        while (!queue.empty());
    }
    void idle_turns(int n) {
        for (int i = 0; i < n; i++)
            ZONE::read_mouse();
    }

    // What every widget's action does: the dialog (or menu) that held it is
    // gone, and a new zone lies under the pointer.
    void replace() {
        acted++;
        if (host) {
            delete host;
            host = nullptr;
        }
        probe = new ZONE_ARR();
        ZONE *z = new ZONE();
        z->set_region(PX1, PY1, PX2, PY2);
        z->set_zone_activated(p_act);
        z->set_zone_deactivated(p_deact);
        z->set_left_button_pressed(p_press);
        z->set_left_button_released(p_release);
        z->set_left_button_2click(p_2click);
        z->set_left_button_3click(p_3click);
        probe->push(z);
        ZONE_ARR::push_zone_layer(probe);
    }

    // Presses at (x, y), waits, releases and waits, all without moving; then
    // a press of a new click series.  The widget must have acted once and
    // the new zone been entered once, released, and pressed only by the
    // new series.
    void press_and_check(int x, int y) {
        motion(x, y);
        run();
        ASSERT_EQ(acted, 0);
        left(true);
        run();
        idle_turns(5);
        EXPECT_EQ(acted, 1);
        EXPECT_EQ(probe_log, (Log{"act"})) << "entered once, not pressed";
        left(false);
        run();
        idle_turns(5);
        EXPECT_EQ(probe_log, (Log{"act", "release"}));
        pending_ticks = 31;
        left(true);
        left(false);
        run();
        EXPECT_EQ(probe_log, (Log{"act", "release", "press", "release"})) << "a new press reaches the new zone";
        EXPECT_EQ(acted, 1);
    }

    static HandoverTest *self;
    ZONE_ARR *bottom = nullptr;
    ZONE_ARR *probe = nullptr;
    HOST *host = nullptr;
    int acted = 0;
};

HandoverTest *HandoverTest::self = nullptr;

// The callbacks of the widgets, all doing what replace() does.
class REPLACER : public TASK {
  public:
    void button_clicked(MOUSE *, MOUSE *) { HandoverTest::self->replace(); }
    void box_logged(long) { HandoverTest::self->replace(); }
};
REPLACER replacer;
void leaf_chosen(void *) { HandoverTest::self->replace(); }

TEST_F(HandoverTest, Button) {
    host = new HOST(60, 60, 300, 200);
    host->append_control(new BUTTON("ok", 100, 100, 80, 30, "OK", task_func(&REPLACER::button_clicked), &replacer));
    host->draw();
    press_and_check(140, 115);
}

TEST_F(HandoverTest, CheckBox) {
    CHECKBOX *boxes[] = {new CHECKBOX("b0", 100, 100, small_button_up_red, small_button_down_red, 1, 0), nullptr};
    host = new HOST(60, 60, 300, 200);
    host->append_control(
        new CHECKBOX_FRAME("f", static_cast<CHECKBOX_LOG_FUNC>(&REPLACER::box_logged), &replacer, boxes));
    host->draw();
    press_and_check(107, 107);
}

// A menu row that is chosen closes its menu and hands the pointer over to
// the zone under it in the same turn.
TEST_F(HandoverTest, MenuRow) {
    NEXT_MENU desc("Choose", new EXEC_FUNC("next dialog", leaf_chosen, nullptr));
    MENU *m = new MENU("menu", &desc, 120, 120);
    m->draw();
    int rx1, ry1, rx2, ry2;
    m->get_option_list()->get_row(0, rx1, ry1, rx2, ry2);
    ASSERT_TRUE(rx1 + 4 > PX1 && rx1 + 4 < PX2 && ry2 < PY2) << "the row lies over the new zone";
    press_and_check(rx1 + 4, (ry1 + ry2) / 2);
    EXPECT_EQ(MENU::get_activation_cnt(), 0);
    delete_menu_tree(desc.get_menu_desc().get_opt(0));
}

}  // namespace
