// Buttons, labels, title fields and group boxes on a memory screen.
#include <cstring>

#include "raster/font.h"
#include "toolkit/button.h"
#include "toolkit/group_control.h"
#include "toolkit/icon.h"
#include "toolkit/label_field.h"
#include "toolkit/title_field.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Checks caption placement by number, then draws controls inside a HOST and reads single pixels
// back to see clipping, the sunken look and glyph ink. In the mouse tests a press reaches
// CLIENT::click at once, while leaving, releasing or losing the focus just returns the button to
// its raised state. The remaining tests follow a title drag from press to release, the link from
// child to group, and the checking casts, which end the process on a wrong class.
class CLIENT : public TASK {
  public:
    int clicks = 0;
    void click(MOUSE *, MOUSE *) { clicks++; }
};

class ButtonTest : public WidgetTest {};

TEST_F(ButtonTest, CaptionIsCentredAndOverhangsBothSidesEqually) {
    int fw = default_font->get_width(), fh = default_font->get_height();
    // The positions in the table are worked out for 9 x 16 glyphs, so another font stops the test
    // here.
    ASSERT_EQ(fw, 9);
    ASSERT_EQ(fh, 16);
    struct CASE {
        int w, h;
        const char *caption;
        int x, y;   // where the caption starts
    } cases[] = {
        {100, 30, "OK", 91, 47},             // 18 pixels wide: 41 on each side
        {20, 20, "much too wide", 2, 42},    // 117 wide: -97 / 2 is -48, toward zero
        {9, 16, "x", 50, 40},                // fills the button exactly
        {10, 19, "ab", 46, 41},              // -8 / 2 and 3 / 2
    };
    for (const CASE &c : cases) {
        BUTTON b("b", 50, 40, c.w, c.h, c.caption, nullptr, nullptr);
        int n = (int)strlen(c.caption);
        EXPECT_EQ(b.text_x1(), c.x) << c.caption;
        EXPECT_EQ(b.text_y1(), c.y) << c.caption;
        // The right edges are inclusive, hence the - 1 terms. For the 117-pixel caption on a
        // 20-pixel button, left is 2 - 50 = -48 and right is 69 - 118 = -49.
        int left = b.text_x1() - 50, right = (50 + c.w - 1) - (b.text_x1() + fw * n - 1);
        // An odd number of spare pixels cannot be split evenly, so the two sides may differ by
        // one, in either direction.
        EXPECT_LE(left - right, 1) << c.caption;
        EXPECT_GE(left - right, -1) << c.caption;
    }
}

TEST_F(ButtonTest, WideCaptionAndTitleAreCutAtTheirEdges) {
    HOST *host = new HOST();
    // The caption is 22 * 9 = 198 pixels wide on a 30-pixel button, so uncut and centred it would
    // start 84 pixels left of the button.
    host->append_control(new BUTTON("b", 100, 40, 30, 30, "a caption far too wide", nullptr, nullptr));
    host->append_control(new TITLE_FIELD("t", 100, 100, 40, 24, "a title far too wide"));
    host->draw();
    // The host's face around them is untouched.
    for (int y = 40; y < 124; y++) {
        // Column 99 touches the left edge of both controls; column 141 lies just past the title,
        // which ends at 139. The rows 40 to 123 cover both controls.
        EXPECT_EQ(px(99, y), 26) << y;
        EXPECT_EQ(px(141, y), 26) << y;
    }
}

TEST_F(ButtonTest, PressFiresAtOnceAndLeavingDrawsItReleased) {
    CLIENT client;
    HOST *host = new HOST();
    BUTTON *b = new BUTTON("b", 50, 40, 80, 30, "OK", task_func(&CLIENT::click), &client);
    host->append_control(b);
    host->draw();
    // A pixel one step inside the corner, taken while the button is up, serves as the reference
    // for sunken and released.
    unsigned char up_corner = px(51, 41);
    EVENTS ev;
    ev.press(60, 50);
    EXPECT_EQ(client.clicks, 1) << "the click comes with the press";
    EXPECT_EQ(b->get_pressed_status(), 1);
    EXPECT_NE(px(51, 41), up_corner) << "drawn sunken";
    // The pointer leaves the button: it is drawn released, and the release
    // elsewhere adds nothing.
    ev.leave(300, 300);
    EXPECT_EQ(b->get_pressed_status(), 0);
    EXPECT_EQ(px(51, 41), up_corner);
    EXPECT_EQ(client.clicks, 1);
    // A press and a release on the button.
    ev.press(60, 50);
    ev.release(60, 50);
    // The press adds the second click and the release adds none.
    EXPECT_EQ(client.clicks, 2);
    EXPECT_EQ(b->get_pressed_status(), 0);
    // Losing the focus while pressed releases it.
    ev.press(60, 50);
    // Called directly, with no mouse event, so the button has to come up without a release.
    b->focus_lost();
    EXPECT_EQ(b->get_pressed_status(), 0);
}

TEST_F(ButtonTest, TextIsDrawnLiterally) {
    // Format directives in a text are shown, never expanded (nor read as
    // arguments).
    HOST *host = new HOST();
    LABEL_FIELD *l = new LABEL_FIELD("l", 10, 10, "%s%n%d", nullptr);
    TITLE_FIELD *t = new TITLE_FIELD("t", 10, 100, 200, 30, "%s%s%s%s");
    host->append_control(l);
    host->append_control(t);
    int fw = default_font->get_width();
    // No width is passed to the label; it takes one cell for each of the six characters of the raw
    // text.
    EXPECT_EQ(l->get_x2() - l->get_x1() + 1, 6 * fw) << "sized to its text";
    host->draw();
    // Each of the six glyph cells of the label shows ink (text colour 0).
    for (int i = 0; i < 6; i++) {
        int ink = 0;
        for (int y = 10; y < 10 + default_font->get_height(); y++)
            for (int x = 10 + i * fw; x < 10 + (i + 1) * fw; x++)
                ink += px(x, y) == 0;
        EXPECT_GT(ink, 0) << "glyph " << i;
    }
    EXPECT_STREQ(t->get_title(), "%s%s%s%s");
}

TEST_F(ButtonTest, TitleDragLayerLivesFromPressToRelease) {
    HOST *host = new HOST(100, 100, 400, 300);
    TITLE_FIELD *t = new TITLE_FIELD("t", 110, 105, 280, 20, "title");
    host->append_control(t);
    host->draw();
    // Taken before the press, so the layer added for the drag shows as one more and its removal as
    // the same count again.
    int layers = ZONE_ARR::get_zone_layer_cnt();
    EVENTS ev;
    ev.press(150, 110);
    ASSERT_NE(t->get_drag_layer(), nullptr);
    EXPECT_EQ(ZONE_ARR::get_zone_layer_cnt(), layers + 1);
    // Every movement anywhere on the screen moves the window.
    ev.send(ZE_MOUSE_MOVED, 170, 140);
    ev.send(ZE_MOUSE_MOVED, 600, 460);
    // The window moves by the pointer's whole way from the press: 600 - 150 = 450 across and 460 -
    // 110 = 350 down. The stop at 170, 140 is part of that way and adds nothing extra.
    EXPECT_EQ(host->get_x1(), 100 + 450);
    EXPECT_EQ(host->get_y1(), 100 + 350);
    ev.send(ZE_LEFT_BUTTON_RELEASED, 600, 460);
    EXPECT_EQ(t->get_drag_layer(), nullptr);
    EXPECT_EQ(ZONE_ARR::get_zone_layer_cnt(), layers);
}

TEST_F(ButtonTest, GroupHoldsItsChildren) {
    GROUP_CONTROL *g = new GROUP_CONTROL("g");
    g->set_coord(10, 10, 200, 100);
    g->append_control(new LABEL_FIELD("a", 20, 20, "a", nullptr));
    HOST *host = new HOST();
    host->append_control(g);
    host->draw();
    EXPECT_EQ(g->get_child_count(), 1);
    // The label's parent is the group it was appended to, not the host that holds the group.
    EXPECT_EQ(g->locate_control("a")->get_parent_control(), g);
    EXPECT_EQ(get_group_control(static_cast<CONTROL *>(g)), g);
}

TEST_F(ButtonTest, CheckingCastsStopOnTheWrongClass) {
    LABEL_FIELD l("l", 0, 0, "x", nullptr);
    BUTTON b("b", 0, 0, 10, 10, "x", nullptr, nullptr);
    EXPECT_EQ(get_button_control(static_cast<CONTROL *>(&b)), &b);
    EXPECT_EQ(get_label_field_control(static_cast<void *>(&l)), &l);
    // A label is a CONTROL too, so this compiles, and the mismatch is found at run time; the exit
    // happens in a child process.
    EXPECT_EXIT(get_button_control(static_cast<CONTROL *>(&l)), ::testing::ExitedWithCode(1), "invalid BUTTON");
    EXPECT_EXIT(get_title_field_control(static_cast<CONTROL *>(&b)), ::testing::ExitedWithCode(1),
                "invalid TITLE_FIELD");
    // A null pointer is reported as an invalid CONTROL, not as an invalid BUTTON.
    EXPECT_EXIT(get_button_control(static_cast<CONTROL *>(nullptr)), ::testing::ExitedWithCode(1), "invalid CONTROL");
}

}  // namespace
