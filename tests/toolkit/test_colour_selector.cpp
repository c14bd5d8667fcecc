// Colour selectors on a memory screen: the selection brought in line with
// the colour shown, presses on cells, picks through the dropper's lens, and
// the local selector that stays open over itself and closes on the rest of
// the screen.
#include "raster/box.h"
#include "toolkit/colour_selector.h"
#include "toolkit/icon.h"
#include "toolkit/lens.h"
#include "toolkit/quick_palette.h"
#include "toolkit/palette_test_util.h"

namespace {

using namespace ptest;
using wtest::px;

// The shipped layout: the grid of 8 x 2 cells of 16 x 20 starts 8 pixels
// inside the selector's corner; the dropper lies at (148, 16).
const int X = 300, Y = 300;
int cell_x1(int i) { return X + 8 + (i % 8) * 16; }
int cell_y1(int i) { return Y + 8 + (i / 8) * 20; }

class ColourSelectorTest : public PaletteScreenTest {
  protected:
    COLOUR_SELECTOR *make(int colour, bool draw = true) {
        COLOUR_SELECTOR *s = new COLOUR_SELECTOR("colour_selector", X, Y, colour, task_func(&RECORDER::left),
                                                 task_func(&RECORDER::right), &rec);
        if (draw)
            s->draw();
        return s;
    }
    // Marked: the 3-D box covers the cell's corner, the colour its inside.
    static bool marked(int i, int colour) {
        return px(cell_x1(i), cell_y1(i)) != colour && px(cell_x1(i) + 6, cell_y1(i) + 6) == colour;
    }
    static bool plain(int i, int colour) {
        return px(cell_x1(i), cell_y1(i)) == colour && px(cell_x1(i) + 15, cell_y1(i) + 19) == colour;
    }
    RECORDER rec;
};

TEST_F(ColourSelectorTest, TheSelectionFollowsTheColourShown) {
    struct {
        int colour, store_sel, want_sel, want_cell15;
    } cases[] = {
        {200, -1, 15, 200},  // no cell holds it: cell 15 takes it
        {3, 0, 3, 15},       // cell 3 holds it: the mark moves from cell 0
        {3, 3, 3, 15},       // already selected
        {200, 15, 15, 200},  // the selected cell 15 is overwritten
        {9, 15, 9, 15},      // the mark leaves cell 15
    };
    for (auto c : cases) {
        delete QUICK_PALETTE::quick_palette;
        if (c.store_sel >= 0)
            QUICK_PALETTE::get_store()->select_colour(c.store_sel);
        COLOUR_SELECTOR *s = make(c.colour);
        QUICK_PALETTE *q = s->get_quick_palette();
        EXPECT_EQ(q->get_selected_colour(), c.want_sel) << c.colour;
        EXPECT_EQ(q->get_colour(15), c.want_cell15);
        for (int i = 0; i < 16; i++) {
            int held = q->get_colour(i);
            if (i == c.want_sel)
                EXPECT_TRUE(marked(i, held)) << "colour " << c.colour << " cell " << i;
            else
                EXPECT_TRUE(plain(i, held)) << "colour " << c.colour << " cell " << i;
        }
        delete s;
    }
    EXPECT_TRUE(rec.calls.empty()) << "drawing calls nobody";
}

TEST_F(ColourSelectorTest, PressesOnCellsSelectAndReportTheirColour) {
    COLOUR_SELECTOR *s = make(6);
    QUICK_PALETTE *q = s->get_quick_palette();
    q->set_colour(10, 99);
    ev.press(cell_x1(10) + 3, cell_y1(10) + 3);
    EXPECT_EQ(q->get_selected_colour(), 10);
    EXPECT_TRUE(marked(10, 99));
    EXPECT_TRUE(plain(6, 6)) << "the old mark is gone";
    ev.cur.right = 1;
    ev.send(ZE_RIGHT_BUTTON_PRESSED, cell_x1(2) + 8, cell_y1(2) + 8);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"left 99", "right 2"}));
}

TEST_F(ColourSelectorTest, PicksGoToTheSelectedCellAgainAndAgainUntilARightPress) {
    draw_solid_box(600, 600, 610, 610, 77);
    draw_solid_box(620, 600, 630, 610, 88);
    // Not drawn: no cell is selected yet, so the pick goes to cell 15.
    COLOUR_SELECTOR *s = make(4, false);
    QUICK_PALETTE *q = s->get_quick_palette();
    ASSERT_EQ(q->get_selected_colour(), -1);
    s->dropper_pressed_func(nullptr, nullptr);
    ASSERT_NE(s->get_lens(), nullptr);
    ev.press(605, 605);
    EXPECT_EQ(q->get_selected_colour(), 15);
    EXPECT_EQ(q->get_colour(15), 77);
    ev.press(625, 605);
    EXPECT_EQ(q->get_colour(15), 88) << "the lens stays for the next pick";
    ev.cur.right = 1;
    ev.send(ZE_RIGHT_BUTTON_PRESSED, 605, 605);
    EXPECT_EQ(s->get_lens(), nullptr);
    EXPECT_EQ(q->get_colour(15), 88);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"right 77", "right 88"}));
    delete s;

    // Drawn, through the dropper icon: the selected cell takes the pick; the
    // middle button ends it too.
    rec.calls.clear();
    s = make(4);
    q = s->get_quick_palette();
    ICON *d = s->get_dropper();
    ASSERT_EQ(d->get_x1(), X + 148);
    ASSERT_EQ(d->get_y1(), Y + 16);
    ev.press(d->get_x1() + 10, d->get_y1() + 10);
    ev.release(d->get_x1() + 10, d->get_y1() + 10);
    ASSERT_NE(s->get_lens(), nullptr);
    ev.press(625, 605);
    EXPECT_EQ(q->get_colour(4), 88);
    EXPECT_TRUE(marked(4, 88));
    ev.cur.middle = 1;
    ev.send(ZE_MIDDLE_BUTTON_PRESSED, 605, 605);
    EXPECT_EQ(s->get_lens(), nullptr);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"right 88"}));
}

TEST_F(ColourSelectorTest, ALocalSelectorStaysOverItselfAndClosesOnTheRestOfTheScreen) {
    LOCAL_COLOUR_SELECTOR *s = LOCAL_COLOUR_SELECTOR::open("local_colour_selector", X, Y, 5,
                                                          task_func(&RECORDER::left), task_func(&RECORDER::right),
                                                          &rec);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LOCAL_COLOUR_SELECTOR::local_colour_selector, s);
    EXPECT_EQ(s->get_x2(), X + 175);
    EXPECT_EQ(s->get_y2(), Y + 55);
    // Its border, the inset round the cells, the gap before the dropper,
    // the corners: the pointer entering any of them keeps it open.
    const int keep[][2] = {{X, Y}, {X + 2, Y + 2}, {X + 6, Y + 6}, {X + 142, Y + 20}, {X + 175, Y + 55},
                           {X + 160, Y + 50}, {X + 136, Y + 10}};
    for (auto &k : keep) {
        ev.send(ZE_ZONE_ACTIVATED, k[0], k[1]);
        ASSERT_EQ(LOCAL_COLOUR_SELECTOR::local_colour_selector, s) << k[0] << "," << k[1];
    }
    ev.press(cell_x1(5) + 4, cell_y1(5) + 4);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"left 5"}));
    // A second one replaces it.
    LOCAL_COLOUR_SELECTOR *t = LOCAL_COLOUR_SELECTOR::open("local_colour_selector", X, Y, 5,
                                                          task_func(&RECORDER::left), task_func(&RECORDER::right),
                                                          &rec);
    EXPECT_EQ(LOCAL_COLOUR_SELECTOR::local_colour_selector, t);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 1);
    // Just off it: gone, and nobody told.
    rec.calls.clear();
    ev.send(ZE_ZONE_ACTIVATED, X + 176, Y + 20);
    EXPECT_EQ(LOCAL_COLOUR_SELECTOR::local_colour_selector, nullptr);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
    EXPECT_TRUE(rec.calls.empty());
    ZONE::purge_destroyed_zones();
}

TEST_F(ColourSelectorTest, SettingsWithoutRoomForSixteenCellsBuildNoSelector) {
    struct {
        const char *key;
        int value;
    } cases[] = {{"window_quick_palette_xlen", 119}, {"window_quick_palette_ylen", 27}, {"window_quick_palette_xlen", -8}};
    for (auto c : cases) {
        run_settings(std::string("{ colour_selector\n") + c.key + " = " + std::to_string(c.value) + "\n}\n");
        CapturedLog log;
        EXPECT_EQ(COLOUR_SELECTOR::settings_usable(), 0) << c.key;
        EXPECT_EQ(LOCAL_COLOUR_SELECTOR::open("local_colour_selector", X, Y, 5, task_func(&RECORDER::left),
                                              task_func(&RECORDER::right), &rec),
                  nullptr);
        EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
        EXPECT_TRUE(log.has("invalid index 15\n")) << log.text();
        run_settings("{ colour_selector\nwindow_quick_palette_xlen = 136\nwindow_quick_palette_ylen = 48\n}\n");
    }
    CapturedLog log;
    EXPECT_EQ(COLOUR_SELECTOR::settings_usable(), 1);
    EXPECT_EQ(log.text(), "");
}

}  // namespace
