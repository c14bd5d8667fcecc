// The spinner on a memory screen: its layout, stepping by the arrows with
// their repeat, typed text confirmed with Return, texts that are no usable
// number, and a client that puts in values of its own.
#include <string>
#include <vector>

#include "raster/block.h"
#include "toolkit/icon.h"
#include "toolkit/spinner.h"
#include "toolkit/text_field.h"
#include "toolkit/wdemo/widget_test_util.h"
#include "toolkit/widget_images.h"

namespace {

using namespace wtest;

// The fake clock, in ticks. It moves only when SetUp() or hold_inc() changes it, so the repeat
// timing does not depend on how fast the test runs.
long test_now = 0;
// Returns the ticks since the caller's last reading and moves that reading up to now. A negative
// previous means there is no reading yet: with -1 at clock 1000 it returns 0, and at 1003 the next
// call returns 3.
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
    std::vector<float> got;
    SPINNER *sp = nullptr;
    float limit = 1e30f;
    void changed(float v) {
        got.push_back(v);
        // The value is recorded before it is clamped, so got also holds values above the limit.
        // set_value() is called here from inside the spinner's own callback.
        if (v > limit)
            sp->set_value(limit);
    }
};

// 100 by 28 pixels, corners included: the height is exactly two 14-pixel arrows, so y offset 5
// hits the upper arrow and 20 the lower.
const int SX1 = 100, SY1 = 100, SX2 = 199, SY2 = 127;

class SpinnerTest : public WidgetTest {
  protected:
    CLIENT client;
    EVENTS ev;
    // The tick source is global, so TearDown() must put it back or later tests would run on the
    // fake clock.
    long (*saved)(long &) = nullptr;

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
    SPINNER *show(SPINNER *s) {
        HOST *host = new HOST();
        host->append_control(s);
        host->draw();
        client.sp = s;
        return s;
    }
    SPINNER *make_int(int initial) {
        return show(new SPINNER("sp", SX1, SY1, SX2, SY2, task_func(&CLIENT::changed), &client, initial));
    }
    // Home and 40 deletes empty the field, which holds at most 32 characters. The text then goes
    // in as unsigned bytes, and code 13 confirms it.
    void type(SPINNER *s, const std::string &text) {
        TEXT_FIELD *f = s->get_value_textfield();
        f->write_char_to_text_field(KEY_HOME);
        for (int i = 0; i < 40; i++)
            f->write_char_to_text_field(KEY_DELETE);
        for (unsigned char c : text)
            f->write_char_to_text_field(c);
        f->write_char_to_text_field(13);
    }
    // One turn is one tick with the left button still down on the upper arrow. Call it after
    // ev.press(), which makes the first step.
    void hold_inc(int turns) {
        for (int t = 0; t < turns; t++) {
            test_now++;
            ev.cur.left = 1;
            ev.send(ZE_LEFT_BUTTON_DOWN, SX2 - 5, SY1 + 5);
        }
    }
};

TEST_F(SpinnerTest, TheFieldAndArrowsSitWhereTheirPicturesSay) {
    SPINNER *s = make_int(7);
    for (SCRN_BLK *b : {spinner_up_button_up, spinner_up_button_down, spinner_down_button_up, spinner_down_button_down}) {
        EXPECT_EQ(blk_xlen(b), 22);
        EXPECT_EQ(blk_ylen(b), 14);
    }
    ICON *inc = s->get_inc_icon(), *dec = s->get_dec_icon();
    EXPECT_EQ(inc->get_x1(), SX2 - 22);
    EXPECT_EQ(inc->get_y1(), SY1);
    EXPECT_EQ(dec->get_x1(), SX2 - 22);
    EXPECT_EQ(dec->get_y1(), SY1 + 14);
    TEXT_FIELD *f = s->get_value_textfield();
    // The field (font height 16 + 9) is centred on the line where the
    // arrows meet and ends four pixels before them.
    EXPECT_EQ(f->get_x1(), SX1);
    EXPECT_EQ(f->get_x2(), SX2 - 22 - 4);
    EXPECT_EQ(f->get_y1(), SY1 + 14 - 12);
    EXPECT_EQ(f->get_y2() - f->get_y1() + 1, 25);
    EXPECT_EQ(f->get_length(), 32);
    EXPECT_STREQ(s->get_control_text(), "7");
}

TEST_F(SpinnerTest, AHeldArrowStepsAtThePressThenAsTheIconRepeats) {
    SPINNER *s = make_int(7);
    ev.press(SX2 - 5, SY1 + 5);
    EXPECT_EQ(client.got, std::vector<float>{8});
    EXPECT_STREQ(s->get_control_text(), "8");
    // 75 held ticks are still inside the lead-in. The 76th brings the second step and ten more the
    // third, so 7 goes to 8, 9 and 10.
    hold_inc(75);
    EXPECT_EQ(client.got.size(), 1u);
    hold_inc(1);
    hold_inc(10);
    EXPECT_EQ(client.got, (std::vector<float>{8, 9, 10}));
    ev.release(SX2 - 5, SY1 + 5);
    ev.press(SX2 - 5, SY1 + 20);
    EXPECT_STREQ(s->get_control_text(), "9");
}

TEST_F(SpinnerTest, AClampingClientKeepsItsLimitWhileTheArrowIsHeld) {
    SPINNER *s = make_int(8);
    client.limit = 10;
    ev.press(SX2 - 5, SY1 + 5);
    // Steps fall due at ticks 76, 86 and so on to 126. The client hears 9, 10, then 11 again and
    // again, because each 11 is set back to 10 before the next step.
    hold_inc(76 + 10 * 5);
    EXPECT_GE(client.got.size(), 6u);
    EXPECT_STREQ(s->get_control_text(), "10");
    EXPECT_FLOAT_EQ(s->get_value(), 10);
}

TEST_F(SpinnerTest, TypedTextIsReadAsANumberOnReturn) {
    // The client hears the number as typed while the field shows it as an integer, so 3.7 is shown
    // as 4. Text that gives no finite float counts as 0; 1e39 is beyond the float range.
    struct {
        const char *typed;
        float client;
        const char *shown;
    } cases[] = {
        {"3.7", 3.7f, "4"},     {"-12", -12, "-12"}, {"abc", 0, "0"},   {"nan", 0, "0"},
        {"inf", 0, "0"},        {"-inf", 0, "0"},    {"1e39", 0, "0"},  {"-1e39", 0, "0"},
        {"12abc", 12, "12"},    {"", 0, "0"},        {" 5", 5, "5"},
    };
    SPINNER *s = make_int(1);
    for (auto &c : cases) {
        SCOPED_TRACE(c.typed);
        client.got.clear();
        type(s, c.typed);
        ASSERT_EQ(client.got.size(), 1u);
        EXPECT_FLOAT_EQ(client.got[0], c.client);
        EXPECT_STREQ(s->get_control_text(), c.shown);
    }
    // Stepping from a text that is no number starts at 0.
    s->get_value_textfield()->write("%s", "zz");
    ev.press(SX2 - 5, SY1 + 20);
    EXPECT_STREQ(s->get_control_text(), "-1");
}

TEST_F(SpinnerTest, AFloatFormatAndStep) {
    // Static, because the spinner keeps this pointer and may outlive the test body.
    static char fmt[] = "%.2f";
    SPINNER *s = show(new SPINNER("sp", SX1, SY1, SX2, SY2, task_func(&CLIENT::changed), &client, fmt, 1.5f, 0.25f));
    EXPECT_EQ(s->get_format(), fmt) << "the caller's pointer is kept";
    EXPECT_STREQ(s->get_control_text(), "1.50");
    ev.press(SX2 - 5, SY1 + 20);
    EXPECT_STREQ(s->get_control_text(), "1.25");
    s->set_control_text("2.126");
    EXPECT_STREQ(s->get_control_text(), "2.13");
    s->set_control_text("1e39");
    EXPECT_STREQ(s->get_control_text(), "0.00");
}

TEST_F(SpinnerTest, AFormatThatIsNotOneFloatIsNotUsed) {
    // Each of these would make a printf-style call read a wrong or absent argument, or print no
    // number. The value must then appear as 2.5 whatever was passed.
    for (const char *bad : {"%s", "%d", "%f %f", "%n", "%*f", "plain"}) {
        SCOPED_TRACE(bad);
        SPINNER *s =
            show(new SPINNER("sp", SX1, SY1, SX2, SY2, task_func(&CLIENT::changed), &client, bad, 2.5f, 1));
        EXPECT_STREQ(s->get_control_text(), "2.5");
        // show() hands back no pointer to the HOST, so the tree is deleted through the spinner's
        // topmost parent before the next round.
        delete s->get_ultimate_parent_control();
    }
}

}  // namespace
