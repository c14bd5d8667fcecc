// Lamps and lamp frames.
#include "toolkit/led.h"
#include "toolkit/wdemo/widget_test_util.h"
#include "toolkit/widget_images.h"

namespace {

using namespace wtest;

// Builds lamp frames from null-terminated arrays and checks them by the pixels they leave on the
// memory screen. Place in the row and bit id are chosen separately, so ids can leave gaps, repeat
// or fall out of range. Lit pixels are expected only after a host holding the frame is drawn.
const int LX = 100, LY = 100, STEP = 20;
const int kOff = 4, kOn = 12;

class LedTest : public WidgetTest {
  protected:
    LED *led(int i, int bit) {
        return new LED(("l" + std::to_string(i)).c_str(), bit, LX + i * STEP, LY, small_red_led_off, small_red_led_on);
    }
    int lamp(int i) { return px(LX + i * STEP + 6, LY + 6); }
};

TEST_F(LedTest, SlotsByBitIdAndValueAsBitSet) {
    LED *leds[] = {led(0, 0), led(1, 5), nullptr};
    LED_FRAME *f = new LED_FRAME("f", leds);
    // Slots run up to the highest bit id: ids 0 and 5 give 6.
    EXPECT_EQ(f->get_slot_cnt(), 6);
    EXPECT_EQ(f->get_slot(5), leds[1]);
    EXPECT_EQ(f->get_x2(), LX + STEP + 11) << "spans its lamps";
    HOST *h = new HOST();
    h->append_control(f);
    h->draw();
    EXPECT_EQ(lamp(0), kOff);
    // 33 is 32 + 1, bits 5 and 0, so both lamps light.
    f->set_value(33);
    EXPECT_EQ(lamp(0), kOn);
    EXPECT_EQ(lamp(1), kOn);
    EXPECT_STREQ(f->get_control_text(), "33");
    f->set_control_text("32");
    EXPECT_EQ(lamp(0), kOff);
    EXPECT_EQ(lamp(1), kOn);
    f->set_control_text(nullptr);
    EXPECT_EQ(f->get_value(), 0);
    EXPECT_EQ(lamp(1), kOff);
}

TEST_F(LedTest, LampsWithoutAPlaceAreLeftOut) {
    // A second lamp with bit id 2 and one with an id outside the 32-bit set
    // are reported and not installed.
    LED *dup = led(1, 2), *far = led(2, 40);
    LED *leds[] = {led(0, 2), dup, far, nullptr};
    LED_FRAME *f = new LED_FRAME("f", leds);
    EXPECT_EQ(f->get_child_count(), 1);
    EXPECT_EQ(f->get_slot_cnt(), 3);
    delete f;
    // The frame did not take these two, so deleting it leaves them to the test.
    delete dup;
    delete far;
}

TEST_F(LedTest, LampsOffTheScreenPaintNothing) {
    LED *leds[] = {led(0, 0), nullptr};
    LED_FRAME *f = new LED_FRAME("f", leds);
    f->set_value(1);
    // Still the bare screen's 200: the value is kept until the draw.
    EXPECT_EQ(lamp(0), 200);
    HOST *h = new HOST();
    h->append_control(f);
    h->draw();
    EXPECT_EQ(lamp(0), kOn) << "drawn as its value says";
}

TEST_F(LedTest, TooManyLamps) {
    std::vector<LED *> v;
    for (int i = 0; i < 33; i++)
        v.push_back(led(i, i));
    v.push_back(nullptr);
    // The constructor exits in a child process, so this process still owns the lamps.
    EXPECT_EXIT(new LED_FRAME("f", v.data()), ::testing::ExitedWithCode(1), "too many leds in led frame");
    for (LED *l : v)
        delete l;
}

}  // namespace
