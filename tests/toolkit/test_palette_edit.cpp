// The palette-edit frame on a memory screen: it starts from the entry's
// own colour, the gangs move the components together, the labels show
// 6-bit values and are drawn only with the frame, and its size setting.
#include <cstdlib>
#include <cstring>

#include "raster/palette.h"
#include "settings/db.h"
#include "settings/settings_test_util.h"
#include "toolkit/checkbox.h"
#include "toolkit/palette_edit.h"
#include "toolkit/slider.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Drives the sliders and check boxes of a PALETTE_EDIT and compares three views of one colour: the
// palette entry, the slider positions and the label pixels. The palette is global, so the fixture
// saves entries 15 and 40 before each test and restores them afterwards. A test sets an entry's
// colour before it makes the frame or selects that entry, because the sliders take their start
// from it. Components run from 0 to 63 and sliders from 0 to 1000 units, so most expected numbers
// are conversions between the two.
const int X = 50, Y = 40;

class PaletteEditTest : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // launch_dir outlives a single test, so it is replaced once per process. It is released
        // with free, so the new value has to come from strdup.
        static bool chosen = false;
        if (!chosen) {
            free(launch_dir);
            launch_dir = strdup(VELM_SOURCE_DIR "/data");
            chosen = true;
        }
        saved15 = get_palette_entry(15);
        saved40 = get_palette_entry(40);
    }
    void TearDown() override {
        // The base class goes first, so that the restored colours are the last ones written.
        WidgetTest::TearDown();
        set_palette_entry(15, saved15.red, saved15.green, saved15.blue);
        set_palette_entry(40, saved40.red, saved40.green, saved40.blue);
    }
    // With draw false the frame is attached to its HOST but not shown, the state the label test
    // starts from.
    PALETTE_EDIT *make(bool draw = true) {
        PALETTE_EDIT *p = new PALETTE_EDIT("pe", X, Y);
        HOST *h = new HOST();
        h->append_control(p);
        if (draw)
            h->draw();
        return p;
    }
    // Positions are in thousandths of a unit; the division drops the fraction.
    static int units(SLIDER *s) { return s->get_position() / 1000; }
    static void expect_entry(int i, int r, int g, int b) {
        PALETTE_ENTRY e = get_palette_entry(i);
        EXPECT_EQ(e.red, r);
        EXPECT_EQ(e.green, g);
        EXPECT_EQ(e.blue, b);
    }
    // Whether the label of column c (R, G, B) shows anything.
    static bool label_drawn(int c) {
        // Each label box is 27 x 16 pixels; a pixel that is neither 200 nor 26 counts as drawn.
        int lx = X + (c == 0 ? 10 : c == 1 ? 45 : 80);
        for (int y = Y + 306; y < Y + 322; y++)
            for (int x = lx; x < lx + 27; x++)
                if (px(x, y) != 200 && px(x, y) != 26)
                    return true;
        return false;
    }
    PALETTE_ENTRY saved15{}, saved40{};
    EVENTS ev;
};

TEST_F(PaletteEditTest, StartsFromTheEntrysOwnColour) {
    set_palette_entry(15, 10, 20, 30);
    PALETTE_EDIT *p = make();
    EXPECT_EQ(p->get_entry(), 15);
    expect_entry(15, 10, 20, 30);
    // Integer division gives 158, 317 and 476 units for the components 10, 20 and 30.
    EXPECT_EQ(units(p->get_red_slider()), 10 * 1000 / 63);
    EXPECT_EQ(units(p->get_green_slider()), 20 * 1000 / 63);
    EXPECT_EQ(units(p->get_blue_slider()), 30 * 1000 / 63);
    // The first move changes only its own component.
    p->get_red_slider()->set_slider(1000);
    expect_entry(15, 63, 20, 30);
    p->get_blue_slider()->set_slider(0);
    expect_entry(15, 63, 20, 0);
}

TEST_F(PaletteEditTest, SelectingAnEntryPutsTheSlidersAtItsComponents) {
    set_palette_entry(40, 63, 0, 32);
    PALETTE_EDIT *p = make();
    p->select_colour_to_edit(40);
    EXPECT_EQ(units(p->get_red_slider()), 1000);
    EXPECT_EQ(units(p->get_green_slider()), 0);
    // 32 * 1000 / 63 is 507.9, cut to 507. The way back rounds: (507 * 63 + 550) / 1000 is 32
    // again, so selecting an entry does not change it.
    EXPECT_EQ(units(p->get_blue_slider()), 507);
    expect_entry(40, 63, 0, 32);
    p->get_green_slider()->set_slider(500);
    expect_entry(40, 63, (500 * 63 + 550) / 1000, 32);
}

TEST_F(PaletteEditTest, GangedComponentsFollowTheCombinedSlider) {
    set_palette_entry(40, 60, 10, 20);
    PALETTE_EDIT *p = make();
    p->select_colour_to_edit(40);
    // Blue leaves the gang through its check box.
    CHECKBOX_FRAME *f = get_checkbox_frame_control(p->get_control("checkbox_frame"));
    CHECKBOX *blue = f->get_checkbox(2);
    ev.press(blue->get_x1() + 5, blue->get_y1() + 5);
    ev.release(blue->get_x1() + 5, blue->get_y1() + 5);
    EXPECT_EQ(p->get_blue_gang_enable(2), 0);
    EXPECT_EQ(p->get_red_gang_enable(0), 1);
    // The value reads as one bit per box: red's 1 and green's 2 are left, blue's 4 is gone.
    EXPECT_EQ(f->get_value(), 3);

    int r0 = units(p->get_red_slider()), g0 = units(p->get_green_slider()), b0 = units(p->get_blue_slider());
    // Red must start within 100 units of the end, or the next move would not reach the stop.
    ASSERT_EQ(r0, 952);
    p->get_combined_slider()->set_slider(100);
    EXPECT_EQ(units(p->get_red_slider()), 1000) << "stops at the end";
    // The gang adds the distance the combined slider moved: green goes from 158 to 258, which is
    // component (258 * 63 + 550) / 1000 = 16.
    EXPECT_EQ(units(p->get_green_slider()), g0 + 100);
    EXPECT_EQ(units(p->get_blue_slider()), b0);
    expect_entry(40, 63, ((g0 + 100) * 63 + 550) / 1000, 20);
    // And down again: red comes back from 1000, not from 1052.
    p->get_combined_slider()->set_slider(50);
    EXPECT_EQ(units(p->get_red_slider()), 950);
    EXPECT_EQ(units(p->get_green_slider()), g0 + 50);
}

TEST_F(PaletteEditTest, LabelsAreDrawnWithTheFrameOnly) {
    set_palette_entry(15, 1, 2, 3);
    PALETTE_EDIT *p = make(false);
    p->get_red_slider()->set_slider(700);
    for (int c = 0; c < 3; c++)
        EXPECT_FALSE(label_drawn(c)) << "nothing painted while not shown";
    p->get_parent_control()->draw();
    for (int c = 0; c < 3; c++)
        EXPECT_TRUE(label_drawn(c)) << "drawn with the frame";
    // A change redraws its own label: "R44" becomes "R 6".
    unsigned char before[16 * 27], after[16 * 27];
    // Copies the red label row by row. Position 700 reads as (700 * 63 + 550) / 1000 = 44, and 100
    // as 6.
    for (int i = 0; i < 16 * 27; i++)
        before[i] = px(X + 10 + i % 27, Y + 306 + i / 27);
    p->get_red_slider()->set_slider(100);
    for (int i = 0; i < 16 * 27; i++)
        after[i] = px(X + 10 + i % 27, Y + 306 + i / 27);
    EXPECT_NE(memcmp(before, after, sizeof before), 0);
}

TEST_F(PaletteEditTest, SizeFromTheSettingsAndItsMinimum) {
    ASSERT_TRUE(x_exist_db_val("palette_edit.xlen"));
    struct {
        int xlen, ylen, want_x, want_y;
        // Each side is raised to its own minimum, 150 or 325, without touching the other; sizes
        // exactly at the minimum are accepted silently.
        bool reported;
    } cases[] = {{160, 330, 160, 330, false}, {150, 325, 150, 325, false}, {100, 330, 150, 330, true}, {200, 10, 200, 325, true}};
    for (auto c : cases) {
        run_settings("{ palette_edit\nxlen = " + std::to_string(c.xlen) + "\nylen = " + std::to_string(c.ylen) +
                     "\n}\n");
        CapturedLog log;
        PALETTE_EDIT p("pe", X, Y);
        EXPECT_EQ(p.get_x2() - p.get_x1(), c.want_x);
        EXPECT_EQ(p.get_y2() - p.get_y1(), c.want_y);
        // The report names xlen even when only ylen was too small, as in the last case.
        EXPECT_EQ(log.has("palette_edit.xlen"), c.reported) << c.xlen << "x" << c.ylen;
    }
    // Settings outlive the test, so a usable size is put back for those that follow.
    run_settings("{ palette_edit\nxlen = 160\nylen = 330\n}\n");
}

}  // namespace
