// The colour change of one object: the object core's service opens the
// local colour selector at the given point with the object's colour, and a
// left or right choice recolours that object (a stub kind stands for the
// shapes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/object_colour.h"
#include "objects/object_core.h"
#include "objects/test_kinds.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "settings/settings_test_util.h"
#include "toolkit/colour_selector.h"
#include "toolkit/control_frame.h"
#include "toolkit/quick_palette.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

// The property is only a colour here; the core reaches it through its
// services.
struct COLOUR_ONLY {
    int colour;
};
// Nothing may read such a pointer as a real PROPERTY, since it is only the address of a
// COLOUR_ONLY; the services set in SetUp cast it back before use.
PROPERTY *as_property(COLOUR_ONLY *c) { return reinterpret_cast<PROPERTY *>(c); }
COLOUR_ONLY *as_colour(PROPERTY *p) { return reinterpret_cast<COLOUR_ONLY *>(p); }

class ObjectColour : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool chosen = false;
        // The launch directory is replaced once per process, before the first settings lookup
        // below.
        if (!chosen) {
            free(launch_dir);
            launch_dir = strdup(VELM_SOURCE_DIR "/data");
            chosen = true;
        }
        int v;
        get_db_val("colour_selector.window_xlen", v);
        init_memory_screen(1024, 768);
        reset_clip_region();
        delete QUICK_PALETTE::quick_palette;
        // Kept before the stubs go in, so that TearDown can put the whole table back for other
        // tests.
        saved = object_core_services;
        // The copy comes from new as a COLOUR_ONLY, so delete_property has to cast back to that
        // type before deleting it.
        object_core_services.clone_property = [](PROPERTY *p) { return as_property(new COLOUR_ONLY(*as_colour(p))); };
        object_core_services.delete_property = [](PROPERTY *p) { delete as_colour(p); };
        object_core_services.property_colour = [](PROPERTY *p) { return as_colour(p)->colour; };
        object_core_services.set_property_colour = [](PROPERTY *p, int c) { as_colour(p)->colour = c; };
        // As the shell installs it.
        object_core_services.change_object_colour = open_object_colour_selector;
    }
    void TearDown() override {
        // The count is read again on each pass, so the loop ends only because deleting a frame
        // lowers it.
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        ZONE::purge_destroyed_zones();
        // Restored last, so the clean-up above still runs with the stubs that understand
        // COLOUR_ONLY.
        object_core_services = saved;
    }
    // Cell i of the open selector (8 cells of 16 x 20 a row, 8 pixels in).
    static int cell_x(int i) { return LOCAL_COLOUR_SELECTOR::local_colour_selector->get_x1() + 8 + (i % 8) * 16 + 5; }
    // Cell 12 is column 4 of row 1: 8 + 4 * 16 + 5 = 77 across and 8 + 1 * 20 + 5 = 33 down from
    // the selector's corner. The final 5 moves the point off the cell's edge.
    static int cell_y(int i) { return LOCAL_COLOUR_SELECTOR::local_colour_selector->get_y1() + 8 + (i / 8) * 20 + 5; }

    OBJECT_CORE_SERVICES saved;
    DDEV ddev;
    wtest::EVENTS ev;
};

TEST_F(ObjectColour, TheSelectorOpensAtThePointWithTheObjectsColourAndRecoloursIt) {
    COLOUR_ONLY c{9};
    TestCounters n;
    TEST_OBJECT o(&ddev, as_property(&c));
    o.counters = &n;
    o.change_object_colour(300, 200);
    LOCAL_COLOUR_SELECTOR *s = LOCAL_COLOUR_SELECTOR::local_colour_selector;
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->get_name(), "local_colour_selector");
    // The frame starts 8 pixels left of and above the given point, 300 - 8 and 200 - 8, which puts
    // the corner of cell 0 at that point.
    EXPECT_EQ(s->get_x1(), 292);
    EXPECT_EQ(s->get_y1(), 192);
    QUICK_PALETTE *q = s->get_quick_palette();
    // The selection is an index into the palette, not a colour, so it must not be negative when
    // get_colour uses it.
    ASSERT_GE(q->get_selected_colour(), 0);
    EXPECT_EQ(q->get_colour(q->get_selected_colour()), 9) << "the object's colour is the one shown";
    EXPECT_EQ(n.draw, 0);

    ev.press(cell_x(3), cell_y(3));
    EXPECT_EQ(o.get_colour(), 3);
    EXPECT_EQ(n.erase, 1);
    EXPECT_EQ(n.draw, 1);
    EXPECT_EQ(n.last_colour, 3);
    ev.cur.right = 1;
    ev.send(ZE_RIGHT_BUTTON_PRESSED, cell_x(12), cell_y(12));
    EXPECT_EQ(o.get_colour(), 12);
    EXPECT_EQ(n.draw, 2);
    EXPECT_EQ(LOCAL_COLOUR_SELECTOR::local_colour_selector, s) << "it stays until the pointer leaves";
}

TEST_F(ObjectColour, ASecondObjectsSelectorRecoloursOnlyThatObject) {
    COLOUR_ONLY a{4}, b{6};
    TEST_OBJECT first(&ddev, as_property(&a)), second(&ddev, as_property(&b));
    first.change_object_colour(300, 200);
    second.change_object_colour(500, 400);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 1) << "one local selector at a time";
    EXPECT_EQ(LOCAL_COLOUR_SELECTOR::local_colour_selector->get_x1(), 492);
    // The cell helpers follow the current selector, so this press lands in the one opened for the
    // second object.
    ev.press(cell_x(1), cell_y(1));
    EXPECT_EQ(second.get_colour(), 1);
    EXPECT_EQ(first.get_colour(), 4);
}

TEST_F(ObjectColour, SettingsWithoutRoomForTheCellsLeaveTheObjectAlone) {
    // A height of 20 holds at most one row of 8 cells, so index 15 in the second row has no place.
    run_settings("{ colour_selector\nwindow_quick_palette_ylen = 20\n}\n");
    COLOUR_ONLY c{9};
    TEST_OBJECT o(&ddev, as_property(&c));
    {
        CapturedLog log;
        o.change_object_colour(300, 200);
        EXPECT_TRUE(log.has("invalid index 15\n")) << log.text();
    }
    // Settings outlast a test, so a height with room for two rows, 2 * 20 = 40, is set again
    // before the checks.
    run_settings("{ colour_selector\nwindow_quick_palette_ylen = 48\n}\n");
    EXPECT_EQ(LOCAL_COLOUR_SELECTOR::local_colour_selector, nullptr);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
    EXPECT_EQ(o.get_colour(), 9);
}

}  // namespace
