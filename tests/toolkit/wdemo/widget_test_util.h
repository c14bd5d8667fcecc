// Helpers of the widget tests on a memory screen (no X): a host frame, the
// screen's pixels, and events delivered to the zone under a point as the
// event pump delivers them.
#ifndef VELM_TESTS_WIDGET_TEST_UTIL_H
#define VELM_TESTS_WIDGET_TEST_UTIL_H

#include <gtest/gtest.h>

#include "raster/clip.h"
#include "raster/screen.h"
#include "toolkit/control_frame.h"
#include "toolkit/zone.h"

namespace wtest {

const int W = 640, H = 480;

// A base frame that holds the widgets under test.
class HOST : public CONTROL_FRAME {
  public:
    HOST(int x1 = 0, int y1 = 0, int x2 = W - 1, int y2 = H - 1) : CONTROL_FRAME("host", CT_CONTROL_FRAME) {
        set_coord(x1, y1, x2, y2);
    }
    void init_control_frame() override {}
};

inline unsigned char px(int x, int y) { return *screen_addr(x, y); }

// Sends one event of a kind to the zone under (x, y), with this turn's and
// the last turn's records as the pump hands them over.
struct EVENTS {
    MOUSE cur{}, prev{};
    void send(ZONE_EVENT kind, int x, int y) {
        prev = cur;
        cur.x = x;
        cur.y = y;
        set_mouse_zone(&cur, ZONE::get_zone(x, y));
        ZONE::set_current_event(kind, &cur);
        ZONE::invoke_func(&cur, &prev);
    }
    // The pointer moves to (x, y) and leaves the zone it was over: that
    // zone's deactivation handler runs, as the pump calls it.
    void leave(int x, int y) {
        prev = cur;
        cur.x = x;
        cur.y = y;
        set_mouse_zone(&cur, ZONE::get_zone(x, y));
        ZONE::set_current_event(ZE_ZONE_DEACTIVATED, &prev);
        ZONE::invoke_func(&cur, &prev);
    }
    void press(int x, int y) {
        cur.left = 1;
        send(ZE_LEFT_BUTTON_PRESSED, x, y);
    }
    void release(int x, int y) {
        cur.left = 0;
        send(ZE_LEFT_BUTTON_RELEASED, x, y);
    }
};

class WidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        init_memory_screen(W, H);
        reset_clip_region();
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                *screen_addr(x, y) = 200;
    }
    void TearDown() override {
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        ZONE::purge_destroyed_zones();
    }
};

}  // namespace wtest

#endif
