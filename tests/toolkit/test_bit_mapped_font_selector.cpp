// The bitmap-font selector on a memory screen: its sample, the message of
// a selection, the three ways to close it and what each hands back, and
// the root menu's receiver.
#include <cstdlib>
#include <cstring>
#include <string>

#include "objects/object_list.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/palette.h"
#include "settings/db.h"
#include "settings/settings_test_util.h"
#include "toolkit/bit_mapped_font_selector.h"
#include "toolkit/button.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "toolkit/picture_field.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Drives a font selector with synthetic mouse events and judges it by the pixels it paints, its
// message field and the callbacks that reach a RECEIVER. The fonts are registered once for the
// suite; a test then opens a selector, clicks through the fixture's helpers and reads the result
// back. Closing the selector removes its frame, so the pointer s is good from open() to the
// closing click and must not be used after it. default_font is a global that tests change, which
// is why set-up and tear-down both restore the built-in font.
const char SAMPLE[] = "the quick brown fox jumps over the lazy dog";

class RECEIVER : public TASK {
  public:
    void completed(FONT *f) {
        calls++;
        font = f;
    }
    void aborted() { aborts++; }
    int calls = 0, aborts = 0;
    // Starts as an address no real font has, so a null font handed to completed() can be told from
    // a callback that never came.
    FONT *font = reinterpret_cast<FONT *>(1);
};

class FontSelectorTest : public WidgetTest {
  protected:
    // launch_dir is released with free(), so its replacement has to come from strdup(); a plain
    // literal would break a later free().
    static void SetUpTestSuite() {
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
        // The shipped configuration document registers the fonts.
        install_raster_record_loaders();
        CapturedLog log;
        // The returned list is deleted at once, yet the fonts stay registered in all_fonts, where
        // the tests look them up.
        delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
    }
    void SetUp() override {
        WidgetTest::SetUp();
        default_font = builtin_font();
        // A failed assertion here keeps the test body from running, so the bodies may rely on two
        // fonts and a valid small.
        ASSERT_GE(BIT_MAPPED_FONT_LIST::all_fonts.get_len(), 2);
        small = BIT_MAPPED_FONT_LIST::all_fonts.get_id("fnt0_6x13");
        ASSERT_GE(small, 0);
    }
    void TearDown() override {
        default_font = builtin_font();
        WidgetTest::TearDown();
    }
    // The program's default font ("system", 8 x 13) gives a list box
    // showing every registered font.
    void use_system_font() {
        int id = BIT_MAPPED_FONT_LIST::all_fonts.get_id("system");
        // On failure this leaves the helper, not the test, and default_font keeps its old value.
        ASSERT_GE(id, 0);
        default_font = BIT_MAPPED_FONT_LIST::all_fonts.get_font(id);
    }
    // Nothing here deletes the selector; the closing click does. A second call overwrites s, so
    // close the first selector before opening another.
    BIT_MAPPED_FONT_SELECTOR *open(int x = 20, int y = 10) {
        s = new BIT_MAPPED_FONT_SELECTOR("bit_mapped_font_selector", x, y, "Fonts",
                                         task_func(&RECEIVER::completed), task_func(&RECEIVER::aborted), &r);
        s->draw();
        return s;
    }
    // Aims at the middle of row i, below a 4-pixel top margin: with rows 16 high, row 2 is hit at
    // 4 + 32 + 8 = 44 pixels under the list's top. It does not scroll, so the row must be in view.
    // The double-click event follows a complete press and release.
    void click_row(int i, bool twice = false) {
        LISTBOX *l = s->get_listbox();
        int h = l->get_row_height();
        int x = l->get_x1() + 20, y = l->get_y1() + 4 + i * h + h / 2;
        ev.press(x, y);
        ev.release(x, y);
        if (twice)
            ev.send(ZE_LEFT_BUTTON_2CLICK, x, y);
    }
    void click_button(const char *name) {
        CONTROL *b = s->find_control(name);
        ASSERT_NE(b, nullptr);
        // The press alone is enough to close the selector, so b and s may both be dangling after
        // this statement.
        ev.press((b->get_x1() + b->get_x2()) / 2, (b->get_y1() + b->get_y2()) / 2);
    }
    // The sample's inner rectangle.
    void inner(int &x1, int &y1, int &x2, int &y2) {
        PICTURE_FIELD *p = s->get_picture();
        // The margins are 8 pixels at the sides and 4 above and below, so a field 200 wide leaves
        // 184 columns for text.
        x1 = p->CONTROL::get_x1() + 8;
        y1 = p->CONTROL::get_y1() + 4;
        x2 = p->CONTROL::get_x2() - 8;
        y2 = p->CONTROL::get_y2() - 4;
    }
    // The rightmost column of text ink on a sample line, -1 when none.
    int last_ink(int line_y, int h, int x1, int x2) {
        int text = s->get_picture()->get_colour_properties()->colour[COLOUR_PROPERTIES::TEXT];
        int last = -1;
        for (int y = line_y; y < line_y + h; y++)
            for (int x = x1; x <= x2; x++)
                if (px(x, y) == text && x > last)
                    last = x;
        return last;
    }
    // The characters of the sample text a line holds, read from the ink:
    // the last cell with ink plus one, when every later cell holding a
    // visible character is clear.
    int cells_drawn(FONT *f, int line) {
        int x1, y1, x2, y2;
        inner(x1, y1, x2, y2);
        int w = f->get_width(), h = f->get_height();
        int last = last_ink(y1 + line * h, h, x1, x2);
        // Trailing blanks leave no ink and are not counted. With a 9-pixel font, ink ending at
        // column 170 gives 170 / 9 + 1 = 19 characters.
        return last < 0 ? 0 : (last - x1) / w + 1;
    }
    RECEIVER r;
    EVENTS ev;
    BIT_MAPPED_FONT_SELECTOR *s = nullptr;
    int small = -1;
};

TEST_F(FontSelectorTest, NewSelectorShowsTheDefaultFontAndNoMessage) {
    open();
    EXPECT_EQ(s->get_selected(), -1);
    // Before a selection the message text is a null pointer, so it must not be turned into a
    // std::string here.
    EXPECT_EQ(s->get_message_field()->get_control_text(), nullptr);
    EXPECT_EQ(s->get_x1(), 20);
    EXPECT_EQ(s->get_y1(), 10);
    EXPECT_EQ(s->get_listbox()->get_x1(), 20 + 6);
    EXPECT_EQ(s->get_picture()->CONTROL::get_x2() - s->get_picture()->CONTROL::get_x1() + 1, 200);
    // A 9-pixel font in a field 200 wide: (200 - 16) / 9 = 20 characters;
    // the 21st, "j", would show.
    ASSERT_EQ(default_font->get_width(), 9);
    EXPECT_EQ(cells_drawn(default_font, 0), 19) << "the 20th character is a blank";
    EXPECT_EQ(SAMPLE[19], ' ');
    EXPECT_NE(SAMPLE[20], ' ');
    // Ten lines, then the field's face.
    int x1, y1, x2, y2;
    inner(x1, y1, x2, y2);
    int h = default_font->get_height();
    for (int i = 0; i < 10 && y1 + (i + 1) * h - 1 <= y2; i++)
        EXPECT_GT(cells_drawn(default_font, i), 0) << "line " << i;
    // An eleventh line can be looked for only when the field is high enough to hold one.
    if (y1 + 11 * h - 1 <= y2) {
        EXPECT_EQ(last_ink(y1 + 10 * h, h, x1, x2), -1) << "an eleventh line";
    }
    int face = s->get_picture()->get_colour_properties()->colour[COLOUR_PROPERTIES::FACE];
    EXPECT_EQ(px(x2, y2), face);
    // Twenty cells of 9 pixels fill columns 0 to 179, so column 182 lies in the 4 columns left
    // over at the end of the line.
    EXPECT_EQ(px(x1 + 182, y1), s->get_picture()->get_colour_properties()->colour[COLOUR_PROPERTIES::TEXT_BG])
        << "the rest of a line is cleared with the text background";
}

TEST_F(FontSelectorTest, SelectingShowsTheMessageAndTheSample) {
    use_system_font();
    open();
    click_row(small);
    EXPECT_EQ(s->get_selected(), small);
    EXPECT_EQ(std::string(s->get_message_field()->get_control_text()),
              "font " + std::to_string(small) + " 'fnt0_6x13'");
    FONT *f = BIT_MAPPED_FONT_LIST::all_fonts.get_font(small);
    ASSERT_EQ(f->get_width(), 6);
    // (200 - 16) / 6 = 30 characters; the 30th is "r" of "over".
    EXPECT_EQ(SAMPLE[29], 'r');
    EXPECT_EQ(cells_drawn(f, 0), 30);
    EXPECT_EQ(cells_drawn(f, 9), 30);
    // Choosing a row reports nothing to the client; that waits for OK, CANCEL or a double-click.
    EXPECT_EQ(r.calls + r.aborts, 0);
}

TEST_F(FontSelectorTest, OkHandsBackTheChosenFontOrNone) {
    use_system_font();
    // Counted before the selector opens, so an equal count later shows that its frame was removed.
    int frames = CONTROL_FRAME::get_count();
    open();
    click_button("ok_button");
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.font, nullptr) << "nothing chosen";
    EXPECT_EQ(CONTROL_FRAME::get_count(), frames) << "the selector is gone";

    open();
    click_row(small);
    click_button("ok_button");
    // The receiver is shared by both rounds, so its count runs on from 1 to 2.
    EXPECT_EQ(r.calls, 2);
    EXPECT_EQ(r.font, BIT_MAPPED_FONT_LIST::all_fonts.get_font(small));
    EXPECT_EQ(CONTROL_FRAME::get_count(), frames);
}

TEST_F(FontSelectorTest, DoubleClickAcceptsCancelAborts) {
    use_system_font();
    int frames = CONTROL_FRAME::get_count();
    open();
    click_row(0, true);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.font, BIT_MAPPED_FONT_LIST::all_fonts.get_font(0));
    EXPECT_EQ(CONTROL_FRAME::get_count(), frames);

    open();
    click_row(small);
    click_button("cancel_button");
    EXPECT_EQ(r.aborts, 1);
    // Still 1 from the double-click: CANCEL hands over no font although a row was chosen.
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(CONTROL_FRAME::get_count(), frames);
}

TEST_F(FontSelectorTest, RootMenuReceiverMakesTheChoiceTheDefaultFont) {
    struct Case {
        const char *how;
        bool choose;
        const char *button;
        bool changes;
    } cases[] = {
        {"OK on a font", true, "ok_button", true},
        {"OK unchosen", false, "ok_button", false},
        {"CANCEL", true, "cancel_button", false},
    };
    use_system_font();
    FONT *before = default_font;
    FONT *chosen = BIT_MAPPED_FONT_LIST::all_fonts.get_font(small);
    for (const Case &c : cases) {
        // The first case changes the default font, so it is put back before the next one.
        default_font = before;
        bit_mapped_font_selector_proc(nullptr);
        CONTROL_FRAME *f = CONTROL_FRAME::find_control_frame("bit_mapped_font_selector", 1);
        ASSERT_NE(f, nullptr) << c.how;
        // The selector was not made by open(), so s is set here for the click helpers, which work
        // through it.
        s = get_bit_mapped_font_selector_control(static_cast<CONTROL *>(f));
        EXPECT_EQ(s->get_x1(), 50);
        EXPECT_EQ(s->get_y1(), 50);
        if (c.choose)
            click_row(small);
        click_button(c.button);
        // OK with nothing chosen hands back a null font, and the receiver must then leave the
        // default font as it was.
        EXPECT_EQ(default_font, c.changes ? chosen : before) << c.how;
        EXPECT_EQ(CONTROL_FRAME::find_control_frame("bit_mapped_font_selector", 1), nullptr);
        // Controls built afterwards take the default font.
        BUTTON later("later", 0, 0, 50, 20, "x", task_dummy(), nullptr);
        EXPECT_EQ(later.get_font(), default_font);
    }
}

TEST_F(FontSelectorTest, CheckingCastsRefuseOtherControls) {
    open();
    EXPECT_EQ(get_bit_mapped_font_selector_control(static_cast<CONTROL *>(s)), s);
    // The pointer becomes a CONTROL pointer before it turns into void, because a void pointer
    // loses its type and the address of a base class may differ from that of the whole object.
    EXPECT_EQ(get_bit_mapped_font_selector_control(static_cast<void *>(static_cast<CONTROL *>(s))), s);
    CONTROL *list = s->get_listbox();
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program, and
    // matches the message on its error output.
    EXPECT_EXIT(get_bit_mapped_font_selector_control(list), ::testing::ExitedWithCode(1),
                "invalid BIT_MAPPED_FONT_SELECTOR");
    EXPECT_EXIT(get_bit_mapped_font_selector_control(static_cast<CONTROL *>(nullptr)), ::testing::ExitedWithCode(1),
                "invalid CONTROL");
}

}  // namespace
