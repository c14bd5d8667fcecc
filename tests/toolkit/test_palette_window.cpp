// The palette editor window on a memory screen with the shipped layout:
// the status fields, the translation table painted by right drags and
// reset, colour choices into the quick palette, the mode switch, the edit
// toggle, the pick-up, the close warning and settings it cannot use.
#include "raster/block.h"
#include "raster/box.h"
#include "raster/font.h"
#include "toolkit/button.h"
#include "toolkit/label_field.h"
#include "toolkit/lens.h"
#include "toolkit/palette_edit.h"
#include "toolkit/palette_window.h"
#include "toolkit/picture_field.h"
#include "toolkit/quick_palette.h"
#include "toolkit/palette_test_util.h"

namespace {

using namespace ptest;
using wtest::px;

// The shipped layout: the window at (280, 150); colour areas of 20 x 18
// cells at (310, 202) (colours 0 to 127) and (310, 370) (128 to 255); the
// quick palette's cells of 16 x 20 from (314, 530); the buttons and the
// status fields in a column at x 636.
const int WX = 280, WY = 150, CW = 20, CH = 18;
// Column is the low hex digit, row the high one within the area. Colour 0xA4 is 164: column 4, row
// (164 - 128) / 16 = 2, so its cell starts at (390, 406).
int cell_x1(int c) { return WX + 30 + (c % 16) * CW; }
int cell_y1(int c) { return (c < 128 ? WY + 52 : WY + 220) + ((c % 128) / 16) * CH; }
int cx(int c) { return cell_x1(c) + CW / 2; }
int cy(int c) { return cell_y1(c) + CH / 2; }
const int QX = WX + 34, QY = WY + 380;
// The middle of quick palette cell i; cell 3 gives 314 + 48 + 8 = 370.
int qx(int i) { return QX + i * 16 + 8; }
// These points lie 20 pixels right of and 10 below each button's corner, for the window without
// the editor. With the editor the window starts 170 further left, and tests subtract that from x.
const int BX = WX + 356 + 20;
const int MODE_Y = WY + 52 + 10, RESET_Y = WY + 84 + 10, PICK_Y = WY + 116 + 10, EDIT_Y = WY + 148 + 10,
          CLOSE_Y = WY + 376 + 10;
const int STATUS_Y[3] = {WY + 190, WY + 222, WY + 254};

// Fixture for tests that work the window through events and read results from PALETTE's static
// members, the child controls and the screen. The chosen colours and the translation table belong
// to the class and outlive a window, so a test that depends on them sets them itself.
class PaletteWindowTest : public PaletteScreenTest {
  protected:
    void SetUp() override {
        PaletteScreenTest::SetUp();
        // Identity means "not translated". Without this, entries painted by an earlier test would
        // still be in the table.
        for (int i = 0; i < 256; i++)
            PALETTE::xlat_tbl[i] = (unsigned char)i;
    }
    PALETTE *open(int with_editor = 0) {
        PALETTE *p = PALETTE::open("palette_window", with_editor);
        // An ASSERT cannot be used in a function that returns a value, so a failed open is
        // recorded here and the null pointer still reaches the caller.
        EXPECT_NE(p, nullptr);
        return p;
    }
    void right_press(int x, int y) {
        // The button state is set before the event is sent, so a handler that looks at it sees the
        // button down. It stays down until right_release.
        ev.cur.right = 1;
        ev.send(ZE_RIGHT_BUTTON_PRESSED, x, y);
    }
    void right_move(int x, int y) { ev.send(ZE_MOUSE_MOVED_WHILE_RIGHT_BUTTON_DOWN, x, y); }
    void right_release(int x, int y) {
        ev.cur.right = 0;
        ev.send(ZE_RIGHT_BUTTON_RELEASED, x, y);
    }
    void click(int x, int y) {
        ev.press(x, y);
        ev.release(x, y);
    }
    // Cell c of the areas: filled with c, its upper-right triangle in t.
    static bool cell_shows(int c, int t) {
        // The probes at (5, 5) and (5, 6) lie on either side of the diagonal, so a triangle
        // shifted by one row is noticed. An untranslated cell has t equal to c and is one plain
        // colour.
        int x1 = cell_x1(c), y1 = cell_y1(c), x2 = x1 + CW - 1, y2 = y1 + CH - 1;
        return px(x2, y1) == t && px(x1 + 5, y1 + 5) == t && px(x1, y2) == c && px(x1 + 5, y1 + 6) == c &&
               px(x1, y1 + 1) == c;
    }
    // The status field at row i shows the two hex digits and a swatch of
    // the colour; the digits are compared with the font's own drawing.
    static ::testing::AssertionResult status_shows(int i, const char *hex, int colour) {
        FONT *f = default_font;
        int w = f->get_width(), h = f->get_height();
        int x = WX + 356, y = STATUS_Y[i];
        COLOUR_PROPERTIES c = get_default_colour();
        // The reference digits are drawn with the field's own text colours, so the two drawings
        // can be compared pixel by pixel.
        reset_xlat_colour_tbl();
        set_xlat_colour_tbl(0, c[COLOUR_PROPERTIES::TEXT_BG]);
        set_xlat_colour_tbl(15, c[COLOUR_PROPERTIES::TEXT]);
        // The bottom left corner of the screen serves as scratch space; its pixels are kept here
        // and put back during the comparison.
        std::vector<unsigned char> saved;
        for (int yy = 0; yy < h; yy++)
            for (int xx = 0; xx < 2 * w; xx++)
                saved.push_back(px(xx, SH - h + yy));
        f->write_xlat_str_len(0, SH - h, hex, 2);
        int wrong = 0;
        for (int yy = 0; yy < h; yy++)
            for (int xx = 0; xx < 2 * w; xx++) {
                // Compare first, restore second: the next line overwrites the reference pixel.
                wrong += px(x + 4 + xx, y + 4 + yy) != px(xx, SH - h + yy);
                *screen_addr(xx, SH - h + yy) = saved[(size_t)yy * 2 * w + xx];
            }
        // Checked only after the loops, so that the scratch area is restored on a mismatch too.
        if (wrong)
            return ::testing::AssertionFailure() << "field " << i << " does not read " << hex;
        // Both bounds are inclusive: with a 9 x 16 font the swatch is 19 columns by 17 rows,
        // starting 26 pixels right of the field's edge.
        for (int yy = y + 4; yy <= y + h + 4; yy++)
            for (int xx = x + 2 * w + 8; xx <= x + 4 * w + 8; xx++)
                if (px(xx, yy) != colour)
                    return ::testing::AssertionFailure() << "field " << i << " swatch is not " << colour;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(PaletteWindowTest, AFreshWindowShowsItsStartColoursAndAReopenedOneTheLastChosen) {
    PALETTE::primary_colour = 1;
    PALETTE::secondry_colour = 2;
    PALETTE::paint_colour = 3;
    // Zero makes the next open count as the first one, which replaces the colours 1, 2 and 3
    // planted above.
    PALETTE::palette_class_init = 0;
    PALETTE *p = open();
    EXPECT_EQ(PALETTE::primary_colour, 15);
    EXPECT_EQ(PALETTE::secondry_colour, 0);
    EXPECT_EQ(PALETTE::paint_colour, 14);
    EXPECT_TRUE(status_shows(0, "0F", 15));
    EXPECT_TRUE(status_shows(1, "00", 0));
    EXPECT_TRUE(status_shows(2, "0E", 14));
    EXPECT_EQ(PALETTE::palette_selector, p);
    EXPECT_TRUE(p->is_paint_mode());

    ev.press(cx(0x33), cy(0x33));  // paint mode: the paint colour
    click(BX, MODE_Y);
    EXPECT_FALSE(p->is_paint_mode());
    ev.press(cx(0x21), cy(0x21));
    // In select mode the left button sets the primary colour and the right one the secondary; the
    // paint colour 0x33 stays.
    right_press(cx(0xA4), cy(0xA4));
    EXPECT_TRUE(status_shows(0, "21", 0x21));
    EXPECT_TRUE(status_shows(1, "A4", 0xA4));
    EXPECT_TRUE(status_shows(2, "33", 0x33));
    delete p;
    EXPECT_EQ(PALETTE::palette_selector, nullptr);

    // The init flag is no longer zero, so this open takes over the colours left in the static
    // members.
    p = open();
    EXPECT_TRUE(status_shows(0, "21", 0x21));
    EXPECT_TRUE(status_shows(1, "A4", 0xA4));
    EXPECT_TRUE(status_shows(2, "33", 0x33));
}

TEST_F(PaletteWindowTest, ARightDragTranslatesEveryCellOnTheWay) {
    struct {
        // In the second case cell 11 is never reported, so the window has to fill it in from the
        // press on 10 and the move to 12.
        const char *how;
        std::vector<int> moves;  // cells the pointer is reported over after the press on cell 10
    } cases[] = {{"slowly", {10, 11, 12}}, {"in one jump", {12}}};
    for (auto &c : cases) {
        PALETTE *p = open();
        PALETTE::paint_colour = 14;
        right_press(cx(10) - 6, cy(10));
        for (int m : c.moves)
            right_move(cx(m) + 6, cy(m));
        right_release(cx(12) + 6, cy(12));
        // The range goes beyond the drag on both sides to show that the neighbours stay untouched.
        for (int i = 8; i < 16; i++) {
            bool on_the_way = i >= 10 && i <= 12;
            EXPECT_EQ(PALETTE::xlat_tbl[i], on_the_way ? 14 : i) << c.how << " entry " << i;
            EXPECT_TRUE(cell_shows(i, on_the_way ? 14 : i)) << c.how << " cell " << i;
        }
        // get_shown counts from the area's first colour: index 10 of the second area is colour 128
        // + 10 = 138.
        EXPECT_EQ(p->get_colour_area(0)->get_shown(10), 14);
        EXPECT_EQ(p->get_colour_area(1)->get_shown(10), 138) << "area 2 has no colour 10";
        click(BX, RESET_Y);
        for (int i = 0; i < 256; i++)
            ASSERT_EQ(PALETTE::xlat_tbl[i], i);
        for (int i = 8; i < 16; i++)
            EXPECT_TRUE(cell_shows(i, i)) << c.how << " after reset, cell " << i;
    }
}

TEST_F(PaletteWindowTest, DoubleClicksResetAndARightDoubleClickDragResetsOnTheWay) {
    open();
    PALETTE::paint_colour = 14;
    right_press(cx(0x90), cy(0x90));
    right_move(cx(0x95), cy(0x95));
    right_release(cx(0x95), cy(0x95));
    for (int i = 0x90; i <= 0x95; i++)
        ASSERT_EQ(PALETTE::xlat_tbl[i], 14);
    // A double click is sent as its own event without a press, so the button state is set by hand.
    ev.cur.left = 1;
    ev.send(ZE_LEFT_BUTTON_2CLICK, cx(0x91), cy(0x91));
    ev.release(cx(0x91), cy(0x91));
    EXPECT_EQ(PALETTE::xlat_tbl[0x91], 0x91);
    EXPECT_TRUE(cell_shows(0x91, 0x91));
    ev.cur.right = 1;
    ev.send(ZE_RIGHT_BUTTON_2CLICK, cx(0x93), cy(0x93));
    right_move(cx(0x95), cy(0x95));
    right_release(cx(0x95), cy(0x95));
    // 0x90 and 0x92 keep the paint colour because no double click touched them. 0x94 is reset
    // although the pointer jumped over it from 0x93 to 0x95.
    const int want[] = {14, 0x91, 14, 0x93, 0x94, 0x95};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(PALETTE::xlat_tbl[0x90 + i], want[i]) << i;
        EXPECT_TRUE(cell_shows(0x90 + i, want[i])) << i;
    }
}

TEST_F(PaletteWindowTest, ARightPressOnACellAtThePaintColourDrawsNothing) {
    open();
    PALETTE::paint_colour = 14;
    // Taken after the window is open, so any pixel redrawn in a different colour shows up as a
    // difference.
    std::vector<unsigned char> before = snapshot();
    right_press(cx(14), cy(14));
    right_release(cx(14), cy(14));
    EXPECT_EQ(snapshot(), before) << "entry 14 is 14 already";
    right_press(cx(40), cy(40));
    right_release(cx(40), cy(40));
    ASSERT_EQ(PALETTE::xlat_tbl[40], 14);
    before = snapshot();
    right_press(cx(40), cy(40));
    right_release(cx(40), cy(40));
    EXPECT_EQ(snapshot(), before) << "entry 40 is 14 already";
}

TEST_F(PaletteWindowTest, ChoosingAColourTwiceFillsTheCellThenMovesOn) {
    PALETTE *p = open();
    QUICK_PALETTE *q = p->get_quick_palette();
    // A new window is in paint mode, where a left press would set the paint colour and leave the
    // quick palette alone.
    click(BX, MODE_Y);
    ASSERT_FALSE(p->is_paint_mode());
    ASSERT_EQ(q->get_selected_colour(), 0);
    ev.press(cx(5), cy(5));
    EXPECT_EQ(PALETTE::primary_colour, 5);
    EXPECT_EQ(q->get_colour(0), 5);
    EXPECT_EQ(q->get_selected_colour(), 0);
    // The same colour again moves the selection on but writes nothing: cell 1 still holds its
    // initial colour 1.
    ev.press(cx(5), cy(5));
    EXPECT_EQ(q->get_selected_colour(), 1);
    EXPECT_EQ(q->get_colour(0), 5);
    EXPECT_EQ(q->get_colour(1), 1);
    ev.press(cx(7), cy(7));
    EXPECT_EQ(q->get_colour(1), 7);
    // The secondary colour goes into the same cell.
    right_press(cx(0x99), cy(0x99));
    EXPECT_EQ(PALETTE::secondry_colour, 0x99);
    EXPECT_EQ(q->get_colour(1), 0x99);
    EXPECT_EQ(PALETTE::primary_colour, 7);
    // The step wraps from cell 15 to cell 0.
    for (int i = 2; i < 16; i++)
        q->set_colour(i, 100 + i);
    // Cell 15 holds 100 + 15 = 115 and the primary colour is set to match, so a single press
    // already counts as the second choice.
    p->select_quick_palette_entry(15);
    PALETTE::primary_colour = 115;
    ev.press(cx(115), cy(115));
    EXPECT_EQ(q->get_selected_colour(), 0);
}

TEST_F(PaletteWindowTest, QuickPalettePressesChooseTheCellsColour) {
    PALETTE *p = open();
    QUICK_PALETTE *q = p->get_quick_palette();
    q->set_colour(3, 0x42);
    q->set_colour(4, 0x43);
    // No mode switch comes first: quick palette presses set the primary and secondary colours in
    // paint mode too.
    ev.press(qx(3), QY + 10);
    EXPECT_EQ(q->get_selected_colour(), 3);
    EXPECT_EQ(PALETTE::primary_colour, 0x42);
    EXPECT_TRUE(status_shows(0, "42", 0x42));
    right_press(qx(4), QY + 10);
    EXPECT_EQ(q->get_selected_colour(), 4);
    EXPECT_EQ(PALETTE::secondry_colour, 0x43);
}

TEST_F(PaletteWindowTest, TheModeSwitchKeepsTheButtonPressedAndSwapsTheAreas) {
    PALETTE *p = open();
    BUTTON *b = p->get_mode_button();
    // The text names the mode a press would switch to, not the current one. Both texts are 16
    // characters long, so the button can keep its width.
    EXPECT_STREQ(b->get_text(), " select colour  ");
    ev.press(BX, MODE_Y);
    // The switch acts on the press, not the release. The button is fetched again because the old
    // pointer may no longer be the one in the window.
    BUTTON *nb = p->get_mode_button();
    EXPECT_STREQ(nb->get_text(), "translate colour");
    EXPECT_EQ(nb->get_pressed_status(), 1) << "still held";
    // The mode is carried by the class of the areas: both are exchanged for select areas here and
    // for paint areas after the next click.
    EXPECT_NE(dynamic_cast<PALETTE::COLOUR_AREA_SELECT *>(p->get_colour_area(0)), nullptr);
    EXPECT_NE(dynamic_cast<PALETTE::COLOUR_AREA_SELECT *>(p->get_colour_area(1)), nullptr);
    ev.release(BX, MODE_Y);
    EXPECT_EQ(nb->get_pressed_status(), 0);
    click(BX, MODE_Y);
    EXPECT_STREQ(p->get_mode_button()->get_text(), " select colour  ");
    EXPECT_NE(dynamic_cast<PALETTE::COLOUR_AREA_PAINT *>(p->get_colour_area(0)), nullptr);
    EXPECT_EQ(p->get_mode_button()->get_pressed_status(), 0);
}

TEST_F(PaletteWindowTest, EditTwiceComesBackWithoutTheEditorAndTheSameName) {
    PALETTE *p = open();
    EXPECT_FALSE(p->has_editor());
    click(BX, EDIT_Y);
    // The edit button replaces the window, so p must not be used from here on; palette_selector
    // leads to the new one. A frame count of 1 shows that the old one is gone.
    PALETTE *e = PALETTE::palette_selector;
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->has_editor());
    EXPECT_STREQ(e->get_name(), "palette_window");
    EXPECT_EQ(CONTROL_FRAME::get_count(), 1);
    // The window grows to the left; its contents keep their places from x1.
    EXPECT_EQ(e->get_x1(), WX - 170);
    EXPECT_EQ(e->get_x2(), WX + 509);
    // The window now starts at 280 - 170 = 110, which puts the editor at 624, to the right of the
    // other contents.
    EXPECT_EQ(e->get_editor()->get_x1(), WX - 170 + 514);
    EXPECT_EQ(e->get_colour_area(0)->get_x1(), WX - 170 + 30);
    // A chosen colour is the one the editor edits.
    click(BX - 170, MODE_Y);
    ev.press(cx(0x61) - 170, cy(0x61));
    EXPECT_EQ(PALETTE::primary_colour, 0x61);
    EXPECT_EQ(e->get_editor()->get_entry(), 0x61);
    // The button has moved with the window, from x 656 to 486.
    click(BX - 170, EDIT_Y);
    PALETTE *back = PALETTE::palette_selector;
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->has_editor());
    EXPECT_STREQ(back->get_name(), "palette_window");
    EXPECT_EQ(back->get_x1(), WX);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 1);
}

TEST_F(PaletteWindowTest, PickUpSetsThePaintColourAgainAndAgainUntilARightPress) {
    PALETTE *p = open();
    click(BX, PICK_Y);
    ASSERT_NE(p->get_lens(), nullptr);
    ev.press(cx(0x4D), cy(0x4D));
    EXPECT_EQ(PALETTE::paint_colour, 0x4D);
    EXPECT_TRUE(status_shows(2, "4D", 0x4D));
    EXPECT_EQ(PALETTE::xlat_tbl[0x4D], 0x4D) << "a pick paints nothing";
    // The pick-up is still active after the first pick; its button is not pressed again.
    ev.press(cx(0xC7), cy(0xC7));
    EXPECT_EQ(PALETTE::paint_colour, 0xC7);
    // The right press only ends the pick-up: the colour under it, 0x10, is not taken.
    right_press(cx(0x10), cy(0x10));
    EXPECT_EQ(p->get_lens(), nullptr);
    EXPECT_EQ(PALETTE::paint_colour, 0xC7);
}

TEST_F(PaletteWindowTest, CloseWarnsThatTheQuickPaletteIsNotStored) {
    // Taken before the window opens, because closing has to bring back exactly these pixels.
    std::vector<unsigned char> before = snapshot();
    open();
    CapturedLog log;
    click(BX, CLOSE_Y);
    EXPECT_TRUE(log.has("contents of quick_palette not stored - function not yet implmented\n")) << log.text();
    EXPECT_EQ(PALETTE::palette_selector, nullptr);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
    EXPECT_EQ(snapshot(), before) << "the screen beneath is back";
}

TEST_F(PaletteWindowTest, SettingsTheWindowCannotUseBuildNothing) {
    // 340 / 20 gives 17 columns of 8 rows, 136 cells; from base 128 that runs to 264, past 256.
    // 162 / 18 gives 9 rows, 144 cells, and 272. The quick palette sizes leave no cell for index
    // 15, and a cell size has to be positive.
    struct {
        const char *key;
        int bad, good;
        const char *report;
    } cases[] = {
        {"pwda_xlen", 340, 320, "COLOUR_AREA cannot cope with max_colours_in_area + colour_base > 256\n"},
        {"pwda_ylen", 162, 144, "COLOUR_AREA cannot cope with max_colours_in_area + colour_base > 256\n"},
        {"quick_palette_xlen", 200, 264, "invalid index 15\n"},
        {"quick_palette_ylen", 4, 28, "invalid index 15\n"},
        {"cell_width", 0, 20, "palette_window.cell_width 0"},
        {"cell_height", -3, 18, "palette_window.cell_height -3"},
    };
    for (auto &c : cases) {
        // Only one key is written and the others keep their values, so every bad value must be
        // followed by the good one.
        auto set = [&](int v) {
            run_settings(std::string("{ palette_window\n") + c.key + " = " + std::to_string(v) + "\n}\n");
        };
        set(c.bad);
        {
            CapturedLog log;
            EXPECT_EQ(PALETTE::open("palette_window", 0), nullptr) << c.key;
            // A window that fails halfway must take its frame down again and must not stay
            // registered as the current one.
            EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
            EXPECT_EQ(PALETTE::palette_selector, nullptr);
            EXPECT_TRUE(log.has(c.report)) << c.key << ": " << log.text();
        }
        // An open window stays when another cannot be made, and when its
        // edit button cannot make its replacement.
        set(c.good);
        PALETTE *p = open();
        set(c.bad);
        {
            CapturedLog log;
            EXPECT_EQ(PALETTE::open("palette_window", 1), nullptr);
            click(BX, EDIT_Y);
            // The replacement has to be built before the old window is given up, or this failure
            // would leave none.
            EXPECT_EQ(PALETTE::palette_selector, p) << c.key;
            EXPECT_EQ(CONTROL_FRAME::get_count(), 1);
        }
        set(c.good);
        // The next case expects a frame count of 0 after its failed open.
        delete p;
    }
}

TEST_F(PaletteWindowTest, TheShippedSettingsBuildTheWindowOnA1024By768Screen) {
    for (int with_editor = 0; with_editor < 2; with_editor++) {
        PALETTE *p = open(with_editor);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(p->get_x1(), 0);
        EXPECT_GE(p->get_y1(), 0);
        EXPECT_LE(p->get_x2(), 1023);
        EXPECT_LE(p->get_y2(), 767);
        for (int a = 0; a < 2; a++) {
            PALETTE::COLOUR_AREA *area = p->get_colour_area(a);
            // 320 / 20 is 16 columns and 144 / 18 is 8 rows: 128 colours an area, so the two
            // together cover 0 to 255 without overlap.
            EXPECT_EQ(area->get_columns(), 16);
            EXPECT_EQ(area->get_count(), 128);
            EXPECT_EQ(area->get_base(), 128 * a);
        }
        EXPECT_GE(p->get_quick_palette()->get_count(), 16);
        // The editor adds exactly one direct child; its sliders and check boxes are not counted
        // here.
        EXPECT_EQ(p->get_child_count(), 60 + with_editor);
        // Row labels then column labels of each area: a cell's index reads
        // as its row label followed by its column label.
        struct {
            // The row label is the high hex digit: row 7 of the second area starts at 128 + 112 =
            // 0xF0, hence "F". Positions are relative to the window, so they hold with the editor
            // too.
            const char *name, *text;
            int x, y;
        } labels[] = {{"row_label_0_0", "0", 30 - 16, 52},
                      {"row_label_1_7", "F", 30 - 16, 220 + 7 * CH},
                      {"col_label_0_15", "F", 30 + 15 * CW + 4, 52 - 16},
                      {"col_label_1_10", "A", 30 + 10 * CW + 4, 220 - 16}};
        for (auto &l : labels) {
            LABEL_FIELD *f = get_label_field_control(p->get_control(l.name));
            EXPECT_STREQ(f->get_text(), l.text) << l.name;
            EXPECT_EQ(f->get_x1(), p->get_x1() + l.x) << l.name;
            EXPECT_EQ(f->get_y1(), p->get_y1() + l.y) << l.name;
        }
        // Nothing of the window lies outside it.
        for (int i = 0; i < p->get_child_count(); i++) {
            CONTROL *c = p->get_child(i);
            // The comparisons are strict, so at least one pixel of the window stays free on each
            // side of every child.
            EXPECT_TRUE(c->get_x1() > p->get_x1() && c->get_x2() < p->get_x2() && c->get_y1() > p->get_y1() &&
                        c->get_y2() < p->get_y2())
                << c->get_name();
        }
    }
}

}  // namespace
