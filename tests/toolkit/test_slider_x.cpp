// Sliders under a real X server: paging, dragging, centring and the arrow
// and four-way buttons notify the right positions.
#include <cstdlib>

#include "toolkit/wdemo/wdemo_fixture.h"

namespace {

using namespace wdemo;

// The horizontal slider (style row 3): 22-pixel arrows, a 20-pixel button.
const int HS_RAIL_X1 = HS_X + 25, HS_RAIL_X2 = HS_X + HS_LEN - 1 - 25;
const int HS_TRAVEL = HS_RAIL_X2 - HS_RAIL_X1 + 1 - 20;  // 230
const int HS_STEP = 1000000 / HS_TRAVEL;
const int HS_MID_Y = HS_Y + 3 + 11;
// The vertical slider (style row 2).
const int VS_RAIL_Y1 = VS_Y + 25, VS_RAIL_Y2 = VS_Y + VS_LEN - 1 - 25;
const int VS_MID_X = VS_X + 3 + 11;

// What the client hears for a button at a leading offset.
int reported(long lead, int step) {
    long p = lead * step;
    if (p > 1000000)
        p = 1000000;
    return (int)((p + 550) / 1000);
}

struct NOTE {
    int value;
    long ticks;
};
std::vector<NOTE> notes(const std::vector<std::string> &lines, const std::string &name) {
    std::vector<NOTE> v;
    for (auto &l : lines)
        if (l.rfind("slider " + name + " ", 0) == 0) {
            size_t a = l.find(' ', 7 + name.size());
            v.push_back({atoi(l.c_str() + 8 + name.size()), strtol(l.c_str() + l.find('@') + 1, nullptr, 10)});
            (void)a;
        }
    return v;
}

TEST_P(WidgetX, SliderPagesDragsAndCentresToTheRightValues) {
    // A press on the rail beyond the button pages one button length.
    click_at(HS_RAIL_X1 + 150, HS_MID_Y);
    in->pause_ms(100);
    std::vector<NOTE> n = notes(prog->take_new_lines(), "hs");
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0].value, reported(20, HS_STEP));

    // Drag the button 50 pixels right.
    int bx = HS_RAIL_X1 + 20 + 10;
    in->move(bx, HS_MID_Y);
    in->pause_ms(350);
    in->press(1);
    in->pause_ms(60);
    in->drag_to(bx + 50, HS_MID_Y, 10);
    in->pause_ms(60);
    n = notes(prog->take_new_lines(), "hs");
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n.back().value, reported(70, HS_STEP));
    // On past the end of the rail: the button stops with its far edge on
    // the rail's last pixel and the pointer is held on the rail.
    in->drag_to(bx + 400, HS_MID_Y + 60, 10);
    in->pause_ms(150);
    Window r, c;
    int rx, ry, wx, wy;
    unsigned mask;
    XQueryPointer(in->display(), in->window(), &r, &c, &rx, &ry, &wx, &wy, &mask);
    EXPECT_LE(wx, HS_RAIL_X2) << "pointer kept on the rail";
    EXPECT_GE(wy, HS_Y + 3);
    EXPECT_LE(wy, HS_Y + 3 + 21);
    in->release(1);
    in->pause_ms(100);
    n = notes(prog->take_new_lines(), "hs");
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n.back().value, 1000);
    std::vector<unsigned char> fb = dump();
    EXPECT_NE(at(fb, HS_RAIL_X2 - 10, HS_MID_Y), 26) << "the button lies at the end of the rail";
    EXPECT_EQ(at(fb, HS_RAIL_X2 - 30, HS_MID_Y), 26) << "and nothing of it is left before";

    // A double click on the rail pages once and then centres the button on
    // the pointer.
    in->move(HS_RAIL_X1 + 60, HS_MID_Y);
    in->pause_ms(350);
    in->click(1);
    in->click(1);
    in->pause_ms(150);
    n = notes(prog->take_new_lines(), "hs");
    ASSERT_EQ(n.size(), 2u);
    EXPECT_EQ(n[0].value, reported(HS_TRAVEL - 20, HS_STEP)) << "the page";
    EXPECT_EQ(n[1].value, reported(60 - 10, HS_STEP)) << "centred on the pointer";

    // The min arrow: one client unit down.
    in->move(HS_X + 3 + 11, HS_MID_Y);
    in->pause_ms(350);
    in->press(1);
    in->release(1);
    in->pause_ms(100);
    n = notes(prog->take_new_lines(), "hs");
    ASSERT_FALSE(n.empty());
    EXPECT_EQ(n[0].value, reported(50, HS_STEP) - 1);
}

TEST_P(WidgetX, HeldPressOnTheRailPagesAgainAfterTheLeadInAndEveryInterval) {
    in->move(VS_MID_X, VS_RAIL_Y2 - 2);
    in->pause_ms(60);
    in->press(1);
    in->pause_ms(1600);
    in->release(1);
    in->pause_ms(100);
    std::vector<NOTE> n = notes(prog->take_new_lines(), "vs");
    ASSERT_GE(n.size(), 4u);
    int travel = VS_RAIL_Y2 - VS_RAIL_Y1 + 1 - 20;
    int step = 1000000 / travel;
    for (size_t i = 0; i < n.size(); i++)
        EXPECT_EQ(n[i].value, reported(20L * (long)(i + 1) > travel ? travel : 20L * (long)(i + 1), step)) << i;
    EXPECT_GE(n[1].ticks - n[0].ticks, 75) << "second page after the lead-in";
    EXPECT_LE(n[1].ticks - n[0].ticks, 95);
    for (size_t i = 2; i < n.size(); i++) {
        EXPECT_GE(n[i].ticks - n[i - 1].ticks, 24) << i;
        EXPECT_LE(n[i].ticks - n[i - 1].ticks, 40) << i;
    }
}

TEST_P(WidgetX, FourWayButtonStepsTheSlidersWhileATriangleIsHeld) {
    // The right triangle steps the horizontal slider one unit per idle turn.
    in->move(MULTI_X + 1 + 30, MULTI_Y + 1 + 18);
    in->pause_ms(60);
    in->press(1);
    in->pause_ms(150);
    std::vector<unsigned long> w = in->window_pixels();
    in->release(1);
    in->pause_ms(100);
    std::vector<NOTE> n = notes(prog->take_new_lines(), "hs");
    ASSERT_GE(n.size(), 2u);
    for (size_t i = 0; i < n.size(); i++)
        EXPECT_EQ(n[i].value, (int)i + 1);
    EXPECT_TRUE(notes(prog->lines(), "vs").empty());
    // Shown pressed while held (the pressed face), plain again after.
    std::vector<unsigned long> after = in->window_pixels();
    size_t face = (size_t)(MULTI_Y + 1 + 18) * SCREEN_W + MULTI_X + 1 + 33;
    EXPECT_NE(w[face], after[face]);
    std::vector<unsigned char> fb = dump();
    EXPECT_EQ(at(fb, MULTI_X + 1 + 33, MULTI_Y + 1 + 18), 26);
}

WIDGET_X_DEPTHS(WidgetX);

}  // namespace
