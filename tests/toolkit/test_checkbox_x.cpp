// Check boxes, lamps and the gauge under a real X server: presses on the
// boxes of one frame keep its exclusive mask, and the frame's value reaches
// its log callback.
#include "toolkit/wdemo/wdemo_fixture.h"

namespace {

using namespace wdemo;

// Colours of the box pictures' lamps: dark when unchecked, lit when checked.
const int kUnchecked = 4, kChecked = 12;

TEST_P(WidgetX, CheckBoxFrameKeepsItsExclusiveMask) {
    struct STEP {
        int box;
        const char *log;    // expected log line, null: no log at all
        unsigned checked;   // boxes shown checked afterwards
    };
    // Boxes 0 to 2 are exclusive, 3 and 4 plain; truth value of box i is 1 << i.
    const STEP steps[] = {
        {1, "log 0x2", 0x02},   // only 1
        {3, "log 0x8", 0x08},   // a plain box unchecks the exclusive one
        {4, "log 0x18", 0x18},  // plain boxes add up
        {1, "log 0x2", 0x02},   // the exclusive box clears every other
        {1, nullptr, 0x02},     // pressing it again changes nothing
        {0, "log 0x1", 0x01},
    };
    for (const STEP &s : steps) {
        click_at(box_x(s.box) + 7, BOX_Y + 7);
        if (s.log) {
            EXPECT_EQ(prog->wait_for_line("log "), s.log) << "box " << s.box;
        }
        std::vector<unsigned char> fb = dump();
        for (auto &l : new_lines("log "))
            ADD_FAILURE() << "unexpected " << l << " after box " << s.box;
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(at(fb, box_x(i) + 7, BOX_Y + 7), (s.checked >> i) & 1 ? kChecked : kUnchecked)
                << "box " << i << " after pressing box " << s.box;
    }
}

TEST_P(WidgetX, LampsAndGaugeFollowTheChoice) {
    // Box 4 (truth 16) lights lamp 5 and sets the gauge to 480 of 1000.
    click_at(box_x(4) + 7, BOX_Y + 7);
    ASSERT_EQ(prog->wait_for_line("log "), "log 0x10");
    std::vector<unsigned char> fb = dump();
    EXPECT_EQ(at(fb, LED_X + 6, LED_Y + 6), kUnchecked) << "lamp 0 off";
    EXPECT_EQ(at(fb, LED_X + LED_STEP + 6, LED_Y + 6), 12) << "lamp 5 on";
    int rail_x1 = GAUGE_X + 3, y = GAUGE_Y + GAUGE_H / 2;
    EXPECT_EQ(at(fb, rail_x1, y), 4);
    EXPECT_EQ(at(fb, rail_x1 + 47, y), 4) << "48 columns filled";
    EXPECT_EQ(at(fb, rail_x1 + 48, y), 15);
    EXPECT_EQ(at(fb, rail_x1 + 99, y), 15);

    // Box 3 as well: 24 -> 720, the gauge grows to 72 columns.
    click_at(box_x(3) + 7, BOX_Y + 7);
    ASSERT_EQ(prog->wait_for_line("log "), "log 0x18");
    fb = dump();
    EXPECT_EQ(at(fb, rail_x1 + 71, y), 4);
    EXPECT_EQ(at(fb, rail_x1 + 72, y), 15);
    // Box 4 off: 8 -> 240, the gauge shrinks to 24 columns.
    click_at(box_x(4) + 7, BOX_Y + 7);
    ASSERT_EQ(prog->wait_for_line("log "), "log 0x8");
    fb = dump();
    EXPECT_EQ(at(fb, rail_x1 + 23, y), 4);
    EXPECT_EQ(at(fb, rail_x1 + 24, y), 15);
    EXPECT_EQ(at(fb, LED_X + LED_STEP + 6, LED_Y + 6), kUnchecked) << "lamp 5 off again";
}

WIDGET_X_DEPTHS(WidgetX);

}  // namespace
