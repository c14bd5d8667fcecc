// Check boxes and check-box frames: exclusive masks, truth values, client
// state, the frame's text form, and boxes that are not on the screen.
#include <string>
#include <vector>

#include "toolkit/checkbox.h"
#include "toolkit/wdemo/widget_test_util.h"
#include "toolkit/widget_images.h"

namespace {

using namespace wtest;

// Compares three views of a check-box frame after each step: its value, the lamps on the screen
// and what CLIENT was told. A press lets the frame apply the exclusive rule, repaint the boxes and
// pass its new value to CLIENT::log, while set_value changes the state without a log call. A box
// may also keep its state in the client, through get and set with an id. The last test covers
// misuse, which ends the process with a message.
class CLIENT : public TASK {
  public:
    std::vector<long> logs;
    // Indexed directly by the id a box was built with, with no range check, so ids must stay
    // within 0 to 7.
    int state[8] = {};
    std::vector<std::string> sets;
    void log(long v) { logs.push_back(v); }
    int get(int id) { return state[id]; }
    void set(int id, int v) {
        state[id] = v;
        sets.push_back(std::to_string(id) + "=" + std::to_string(v));
    }
};

// The box pictures are 14 pixels wide, so a step of 20 leaves 6 pixels between neighbours.
const int BX = 100, BY = 100, STEP = 20;

class CheckboxTest : public WidgetTest {
  protected:
    // Boxes 0 .. n-1 in a row; exclusive ones first; truth value of box i
    // is truth[i] (1 << i when not given).
    CHECKBOX_FRAME *make(int n, int exclusive, std::vector<long> truth = {}, bool draw = true) {
        std::vector<CHECKBOX *> boxes;
        for (int i = 0; i < n; i++)
            boxes.push_back(new CHECKBOX(("b" + std::to_string(i)).c_str(), BX + i * STEP, BY, small_button_up_red,
                                         small_button_down_red, truth.empty() ? 1L << i : truth[i], i < exclusive));
        // The frame is given no count; the null pointer marks the end of the list and must come
        // last.
        boxes.push_back(nullptr);
        CHECKBOX_FRAME *f =
            new CHECKBOX_FRAME("f", static_cast<CHECKBOX_LOG_FUNC>(&CLIENT::log), &client, boxes.data());
        // A second make() in one test replaces host and puts its boxes at the same place, so
        // shown() can no longer tell the two frames apart.
        host = new HOST();
        host->append_control(f);
        if (draw)
            host->draw();
        return f;
    }
    // Hits the middle of the 14-pixel picture: box 3 is pressed at x = 100 + 60 + 7 = 167. No
    // release is sent, as the press alone changes the box.
    void press(int i) { ev.press(BX + i * STEP + 7, BY + 7); }
    // The boxes shown checked (lit lamp in the middle of the picture).
    unsigned shown(int n) {
        // Bit i stands for box i, so boxes 1 and 3 lit give 0x0A. This equals the frame's value
        // only where box i has the truth value 1 << i.
        unsigned v = 0;
        for (int i = 0; i < n; i++)
            if (px(BX + i * STEP + 7, BY + 7) == 12)
                v |= 1u << i;
        return v;
    }
    CLIENT client;
    HOST *host = nullptr;
    EVENTS ev;
};

TEST_F(CheckboxTest, FrameSpansItsBoxes) {
    CHECKBOX_FRAME *f = make(3, 0);
    EXPECT_EQ(f->get_x1(), BX);
    EXPECT_EQ(f->get_y1(), BY);
    // Box 2 starts at 100 + 40 = 140 and its last column is 13 further, at 153.
    EXPECT_EQ(f->get_x2(), BX + 2 * STEP + 13);
    EXPECT_EQ(f->get_y2(), BY + 13);
    EXPECT_EQ(f->get_checkbox(2)->get_id(), 2);
}

TEST_F(CheckboxTest, ExclusiveAndPlainBoxesInOneFrame) {
    // Boxes 0 to 2 are exclusive, 3 and 4 are plain. Plain boxes add up, as in 0x08 + 0x10 = 0x18,
    // until an exclusive one is pressed.
    CHECKBOX_FRAME *f = make(5, 3);
    struct STEP {
        int box;
        unsigned checked;
        size_t logs;
    } steps[] = {
        {1, 0x02, 1},  // an exclusive box alone
        {3, 0x08, 2},  // a plain box unchecks the exclusive one
        {4, 0x18, 3},
        {1, 0x02, 4},  // the exclusive box unchecks every other
        {1, 0x02, 4},  // pressing it again changes nothing, logs nothing
        {2, 0x04, 5},
        {4, 0x10, 6},  // again the plain box clears the exclusive one
        {4, 0x00, 7},  // a plain box toggles
    };
    for (const STEP &s : steps) {
        press(s.box);
        EXPECT_EQ(f->get_value(), (long)s.checked) << "after box " << s.box;
        EXPECT_EQ(shown(5), s.checked) << "after box " << s.box;
        // Fatal on purpose: back() on an empty log would be undefined. When a press logs nothing,
        // the last entry still equals the unchanged value.
        ASSERT_EQ(client.logs.size(), s.logs) << "after box " << s.box;
        EXPECT_EQ(client.logs.back(), (long)s.checked);
    }
}

TEST_F(CheckboxTest, SetValueByTruthValuesLogsNothing) {
    CHECKBOX_FRAME *f = make(3, 0);
    // 5 is 1 + 4, the truth values of boxes 0 and 2.
    f->set_value(5);
    EXPECT_EQ(shown(3), 0x5u);
    EXPECT_EQ(f->get_value(), 5);
    EXPECT_TRUE(client.logs.empty());
    EXPECT_STREQ(f->get_control_text(), "0x00000005");
    // The text is read with its base: with truth values 1, 2, 4 "0x10" (16)
    // and "010" (8) check nothing; with 16, 8, 4, 2, 1 they check one box.
    CHECKBOX_FRAME *wide = make(5, 0, {16, 8, 4, 2, 1});
    struct {
        CHECKBOX_FRAME *frame;
        const char *text;
        long value;
    } texts[] = {{f, "0x10", 0},     {f, "010", 0},     {f, "6", 6}, {f, "3", 3},
                 {wide, "0x10", 16}, {wide, "010", 8}};
    for (auto &t : texts) {
        // The new text replaces the earlier state instead of adding to it: going from "6" to "3"
        // unchecks box 2, keeps box 1 and checks box 0.
        t.frame->set_control_text(t.text);
        EXPECT_EQ(t.frame->get_value(), t.value) << t.text << (t.frame == wide ? " (16, 8, 4, 2, 1)" : " (1, 2, 4)");
    }
}

TEST_F(CheckboxTest, BoxWithTruthValueZeroIsAlwaysChecked) {
    CHECKBOX_FRAME *f = make(2, 0, {0, 2});
    f->set_value(0);
    // Zero has no bits that could be missing from the frame's value, so box 0 is lit even at 0,
    // while box 1 needs the bit 2.
    EXPECT_EQ(shown(2), 0x1u);
}

TEST_F(CheckboxTest, ClientHoldsTheState) {
    CHECKBOX *a = new CHECKBOX("a", BX, BY, small_button_up_red, small_button_down_red, 1, 0,
                               checkbox_get_func(&CLIENT::get), static_cast<CHECKBOX_SET_FUNC>(&CLIENT::set), &client,
                               3);
    CHECKBOX *boxes[] = {a, nullptr};
    // Set before the frame is built and drawn, so a lit lamp at the first drawing can come only
    // from CLIENT::get.
    client.state[3] = 1;
    HOST *h = new HOST();
    CHECKBOX_FRAME *f = new CHECKBOX_FRAME("f", static_cast<CHECKBOX_LOG_FUNC>(&CLIENT::log), &client, boxes);
    h->append_control(f);
    h->draw();
    EXPECT_EQ(shown(1), 1u) << "drawn from the client's state";
    EXPECT_EQ(f->get_internal_value(), 1);
    press(0);
    EXPECT_EQ(client.state[3], 0);
    // One press makes exactly one set call, carrying the box's client id 3 and not its position 0
    // in the frame.
    EXPECT_EQ(client.sets, std::vector<std::string>{"3=0"});
    EXPECT_EQ(shown(1), 0u);
}

TEST_F(CheckboxTest, BoxesOffTheScreenPaintNothing) {
    CHECKBOX_FRAME *f = make(3, 0, {}, false);
    f->set_value(7);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(px(BX + i * STEP + 7, BY + 7), 200) << "box " << i << " is not drawn yet";
    EXPECT_EQ(f->get_value(), 7) << "the state is kept all the same";
    host->draw();
    EXPECT_EQ(shown(3), 7u);
}

TEST_F(CheckboxTest, Misuse) {
    CHECKBOX_FRAME *f = make(2, 0);
    // Two boxes have the ids 0 and 1, so 2 is the first one out of range.
    EXPECT_EXIT(f->update_checkbox_frame(2, 1), ::testing::ExitedWithCode(1), "invalid checkbox id");
    // The box already has id 0 in its frame, and attaching it again under another id is refused.
    EXPECT_EXIT(f->get_checkbox(0)->attach_checkbox_to_frame(f, 5), ::testing::ExitedWithCode(1),
                "invalid change to id");
    std::vector<CHECKBOX *> many;
    // 33 boxes are one more than a 32-bit mask has bits for.
    for (int i = 0; i < 33; i++)
        many.push_back(new CHECKBOX(("m" + std::to_string(i)).c_str(), i, 0, small_button_up_red,
                                    small_button_down_red, 1, 0));
    many.push_back(nullptr);
    EXPECT_EXIT(new CHECKBOX_FRAME("many", nullptr, nullptr, many.data()), ::testing::ExitedWithCode(1),
                "too many checkboxes in checkbox frame");
    // The constructor ran in the child process of EXPECT_EXIT, so in this process no frame has
    // taken the boxes and the test deletes them itself.
    for (CHECKBOX *b : many)
        delete b;
    EXPECT_EXIT(get_checkbox_frame_control(static_cast<CONTROL *>(f->get_checkbox(0))), ::testing::ExitedWithCode(1),
                "invalid CHECKBOX_FRAME");
}

}  // namespace
