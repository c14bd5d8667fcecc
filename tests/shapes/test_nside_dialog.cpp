// The polygon's N-side dialog on a memory screen: where it opens, the
// spinner held to 3 to 255, the polygon regenerated and redrawn, and the
// dialog gone once the pointer leaves it.
#include <cstdlib>
#include <cstring>

#include "settings/db.h"
#include "shape_support.h"
#include "shapes/polygon_nside_dialog.h"
#include "toolkit/spinner.h"
#include "toolkit/text_field.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Opens the dialog through the polygon's own change_polygon_nside, feeds it typed characters or
// pointer events, and reads the result back from the spinner, the polygon and the count of control
// frames. The fixture swaps three shape_hooks for lambdas that only count calls. Those lambdas
// capture nothing, so the counters stand at file scope and SetUp must zero them for each test.
int redraws = 0, erases = 0, dirty = 0;

class NsideDialog : public WidgetTest {
  protected:
    static void SetUpTestSuite() {
        // launch_dir is a heap string, so the old one is freed and the new one comes from strdup.
        // A literal here would break the next free.
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
        // Keeps the loaders and the default property from being set up twice if the suite is run
        // again in the same process.
        static bool ready = false;
        if (!ready) {
            install_property_loaders();
            install_glue_loaders();
            install_shape_loaders();
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
            ready = true;
        }
    }
    void SetUp() override {
        WidgetTest::SetUp();
        // Copied before the dialog is installed and the counters go in, so TearDown brings back
        // the hooks as they stood before both.
        saved = shape_hooks;
        install_polygon_nside_dialog();
        redraws = erases = dirty = 0;
        shape_hooks.erase_all_dwin_objects_safe = [](DWIN *) { erases++; };
        shape_hooks.draw_all_dwin_objects_safe = [](DWIN *) { redraws++; };
        shape_hooks.set_window_dirty = [](DWIN *) { dirty++; };
        d.scale = 1;
        POLYGON_PROPERTY p;
        p.set_colour(9);
        p.set_line_thickness(1);
        polygon = new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &d, 5, 400, 300, 440, 300, 0, -1, &p, 1, 0);
        polygon->reregister_object();
        // The order matters, because the tests use positions in key: 0 and 1 are the dialog's
        // width and height, 2 and 3 the spinner's offset, 4 and 5 the spinner's size.
        for (const char *k : {"chg_polygon_nside.width", "chg_polygon_nside.height", "chg_polygon_nside.spinner_x1",
                              "chg_polygon_nside.spinner_y1", "chg_polygon_nside.spinner_width",
                              "chg_polygon_nside.spinner_height"}) {
            // Starts below zero so that a key that yields no value fails the check that every
            // entry is above 0.
            int v = -1;
            get_db_val(k, v);
            key.push_back(v);
        }
    }
    void TearDown() override {
        WidgetTest::TearDown();
        // Deleted only after the base class's teardown, since a dialog left open by a test still
        // points at the polygon.
        delete polygon;
        shape_hooks = saved;
    }
    // The new frame is expected last in the list, so it is fetched at count - 1 once the count has
    // grown by one.
    CHANGE_POLYGON_NSIDE_DIALOG *open(int x, int y) {
        int before = CONTROL_FRAME::get_count();
        polygon->change_polygon_nside(x, y);
        EXPECT_EQ(CONTROL_FRAME::get_count(), before + 1);
        return get_change_polygon_nside_dialog_control(
            CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1));
    }
    // Empties the field from its start, up to 20 characters, then types the text and ends it with
    // 13, the carriage return that completes the entry.
    void type(CHANGE_POLYGON_NSIDE_DIALOG *dlg, const std::string &text) {
        TEXT_FIELD *f = dlg->get_spinner()->get_value_textfield();
        f->write_char_to_text_field(KEY_HOME);
        for (int i = 0; i < 20; i++) f->write_char_to_text_field(KEY_DELETE);
        for (unsigned char c : text) f->write_char_to_text_field(c);
        f->write_char_to_text_field(13);
    }
    SHAPE_HOOKS saved;
    DDEV d;
    POLYGON_OBJECT *polygon = nullptr;
    std::vector<int> key;
    EVENTS ev;
};

}  // namespace

TEST_F(NsideDialog, OpensAtThePointerLessEightLaidOutByItsKeys) {
    for (int v : key) EXPECT_GT(v, 0) << "every key is in velm.ini";
    CHANGE_POLYGON_NSIDE_DIALOG *dlg = open(108, 58);
    EXPECT_STREQ(dlg->get_name(), "change_polygon_nside_dialog");
    EXPECT_EQ(dlg->get_control_frame_type(), CT_CHANGE_POLYGON_NSIDE_DIALOG);
    EXPECT_EQ(dlg->get_x1(), 100);
    EXPECT_EQ(dlg->get_y1(), 50);
    EXPECT_EQ(dlg->get_x2(), 100 + key[0]);
    EXPECT_EQ(dlg->get_y2(), 50 + key[1]);
    EXPECT_EQ(dlg->get_border_type(), 5);
    EXPECT_EQ(dlg->get_border_width(), 3);
    SPINNER *s = dlg->get_spinner();
    EXPECT_EQ(s->get_x1(), 100 + key[2]);
    EXPECT_EQ(s->get_y1(), 50 + key[3]);
    // The spinner's far edge is inclusive, hence the - 1, while the dialog's is its near edge plus
    // the full width.
    EXPECT_EQ(s->get_x2(), 100 + key[2] + key[4] - 1);
    EXPECT_EQ(s->get_y2(), 50 + key[3] + key[5] - 1);
    EXPECT_FLOAT_EQ(s->get_value(), 5);
    EXPECT_EQ(dlg->get_polygon(), polygon);
}

TEST_F(NsideDialog, TheSpinnerHoldsTheCountToThreeThroughTwoHundredFiftyFive) {
    CHANGE_POLYGON_NSIDE_DIALOG *dlg = open(108, 58);
    struct Case {
        const char *typed;
        int shown;
    } cases[] = {{"2", 3}, {"300", 255}, {"7", 7}, {"0", 3}, {"-5", 3}, {"256", 255}, {"3", 3}, {"255", 255}};
    // Each case starts from the count the last one left. At \"-5\" the polygon already has 3
    // sides, yet the erase and redraw are still expected, so they may not depend on the count
    // changing.
    for (const Case &c : cases) {
        int e = erases, r = redraws;
        type(dlg, c.typed);
        EXPECT_FLOAT_EQ(dlg->get_spinner()->get_value(), (float)c.shown) << c.typed;
        EXPECT_EQ(polygon->get_num_sides(), c.shown) << c.typed;
        EXPECT_GT(erases, e) << "the window's objects are erased first";
        EXPECT_GT(redraws, r) << "and drawn again";
    }
    EXPECT_GT(dirty, 0);
    // The polygon stays in place: centre and vertex 0 kept.
    EXPECT_EQ(polygon->get_x1(), 400);
    EXPECT_EQ(polygon->get_y1(), 300);
    EXPECT_EQ(polygon->get_side(0)->get_x1(), 440);
    EXPECT_EQ(polygon->get_side(0)->get_y1(), 300);
}

TEST_F(NsideDialog, LeavingTheDialogDeletesIt) {
    CHANGE_POLYGON_NSIDE_DIALOG *dlg = open(108, 58);
    // Copied out now, because the dialog may not be read once the second event has deleted it.
    int x2 = dlg->get_x2(), y1 = dlg->get_y1();
    ev.send(ZE_ZONE_ACTIVATED, (dlg->get_x1() + x2) / 2, dlg->get_y2() - 1);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 1) << "over the dialog it stays";
    ev.send(ZE_ZONE_ACTIVATED, x2 + 1, y1);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0) << "one pixel beyond its edge it is gone";
    // The frame has already left the count here; this clears the destroyed zones, and the polygon
    // must come through with its 5 sides.
    ZONE::purge_destroyed_zones();
    EXPECT_EQ(polygon->get_num_sides(), 5);
}

TEST_F(NsideDialog, CheckingCasts) {
    CHANGE_POLYGON_NSIDE_DIALOG *dlg = open(108, 58);
    EXPECT_EQ(get_change_polygon_nside_dialog_control(static_cast<void *>(dlg)), dlg);
    HOST *h = new HOST(0, 0, 10, 10);
    // A HOST is a valid control of another kind, so the dialog's own check refuses it. The null
    // pointer below already fails the CONTROL check, as its message shows.
    EXPECT_EXIT(get_change_polygon_nside_dialog_control(static_cast<CONTROL *>(h)), ::testing::ExitedWithCode(1),
                "invalid CHANGE_POLYGON_NSIDE_DIALOG");
    EXPECT_EXIT(get_change_polygon_nside_dialog_control(static_cast<CONTROL *>(nullptr)), ::testing::ExitedWithCode(1),
                "invalid CONTROL");
}
