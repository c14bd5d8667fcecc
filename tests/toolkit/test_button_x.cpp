// Buttons, icons and title fields under a real X server, driven with XTest
// events at depth 8 and 24.
#include <cstdlib>

#include "toolkit/wdemo/wdemo_fixture.h"

namespace {

using namespace wdemo;

long ticks_of(const std::string &line) { return strtol(line.substr(line.rfind(' ') + 1).c_str(), nullptr, 10); }

TEST_P(WidgetX, ButtonFiresOnThePressAndNotAgainOnARelease) {
    int x = BUTTON_X + BUTTON_W / 2, y = BUTTON_Y + BUTTON_H / 2;
    in->move(x, y);
    in->pause_ms(60);
    in->press(1);
    EXPECT_EQ(prog->wait_for_line("click "), "click ok") << "the click comes with the press";
    in->pause_ms(100);
    // The window itself, read without moving the pointer off the button.
    auto button_area = [&]() {
        std::vector<unsigned long> w = in->window_pixels(), r;
        for (int yy = BUTTON_Y; yy < BUTTON_Y + BUTTON_H; yy++)
            for (int xx = BUTTON_X; xx < BUTTON_X + BUTTON_W; xx++)
                r.push_back(w[(size_t)yy * SCREEN_W + xx]);
        return r;
    };
    std::vector<unsigned long> held = button_area();
    in->release(1);
    in->pause_ms(100);
    std::vector<unsigned long> up = button_area();
    EXPECT_NE(held, up) << "drawn sunken while pressed";
    EXPECT_TRUE(new_lines("click ").empty()) << "nothing on the release";

    // Press, leave the button, release elsewhere: one click, and the button
    // is drawn released as soon as the pointer leaves.  (A fresh press: the
    // last one was more than the 30-tick double-click time ago.)
    in->move(x, y);
    in->pause_ms(350);
    in->press(1);
    EXPECT_EQ(prog->wait_for_line("click "), "click ok");
    in->move(x, BUTTON_Y + BUTTON_H + 40);
    in->pause_ms(100);
    EXPECT_EQ(button_area(), up) << "drawn released as soon as the pointer leaves";
    in->release(1);
    in->pause_ms(100);
    state();
    EXPECT_TRUE(new_lines("click ").empty());
}

TEST_P(WidgetX, HeldIconRepeatsAfterItsLeadInAndThenEveryInterval) {
    in->move(ICON_X + 14, ICON_Y + 14);
    in->pause_ms(60);
    in->press(1);
    ASSERT_EQ(prog->wait_for_line("icon "), "icon press");
    in->pause_ms(1700);
    in->release(1);
    ASSERT_EQ(prog->wait_for_line("icon release"), "icon release");
    std::vector<long> t;
    for (auto &l : prog->lines())
        if (l.rfind("icon held ", 0) == 0)
            t.push_back(ticks_of(l));
    ASSERT_GE(t.size(), 5u);
    // Repeat k is due once the lead-in and k intervals have passed; a late
    // idle turn delays a repeat but never moves the later ones.
    for (size_t k = 0; k < t.size(); k++) {
        long due = ICON_LEAD_IN + 1 + (long)k * ICON_INTERVAL;
        EXPECT_GE(t[k], due - 1) << "repeat " << k << " came early";
        EXPECT_LE(t[k], due + 25) << "repeat " << k;
    }
    // About 1.7 s held: the lead-in and then one repeat every 10 ticks.
    EXPECT_NEAR((double)t.size(), 1.0 + (170.0 - ICON_LEAD_IN) / ICON_INTERVAL, 4.0);
}

TEST_P(WidgetX, LeavingAHeldIconReleasesItOnce) {
    in->move(ICON_X + 14, ICON_Y + 14);
    in->pause_ms(60);
    in->press(1);
    ASSERT_EQ(prog->wait_for_line("icon "), "icon press");
    in->move(ICON_X + 14, ICON_Y + 80);
    EXPECT_EQ(prog->wait_for_line("icon release"), "icon release");
    in->pause_ms(400);
    in->release(1);
    in->pause_ms(100);
    state();
    int releases = 0, helds = 0;
    for (auto &l : prog->lines()) {
        releases += l == "icon release";
        helds += l.rfind("icon held", 0) == 0;
    }
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(helds, 0) << "the lead-in had not run out";
}

TEST_P(WidgetX, DraggingTheTitleMovesTheWholeWindow) {
    std::vector<unsigned char> before = dump();
    unsigned char button_px = at(before, BUTTON_X + 10, BUTTON_Y + 2);
    in->move(TITLE_X + 40, TITLE_Y + 10);
    in->pause_ms(60);
    in->press(1);
    in->pause_ms(60);
    in->drag_to(TITLE_X + 40 + 60, TITLE_Y + 10 + 45, 10);
    in->pause_ms(80);
    in->release(1);
    in->pause_ms(100);
    EXPECT_EQ(state(), "now menus 0 frames 1 demo " + std::to_string(FRAME_X1 + 60) + "," +
                           std::to_string(FRAME_Y1 + 45));
    std::vector<unsigned char> after = dump();
    EXPECT_EQ(at(after, BUTTON_X + 10 + 60, BUTTON_Y + 2 + 45), button_px) << "the controls moved along";
    EXPECT_EQ(at(after, FRAME_X1 + 2, FRAME_Y1 + 2), 0) << "the place the window left is bare";
}

WIDGET_X_DEPTHS(WidgetX);

}  // namespace
