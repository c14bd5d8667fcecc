// The section editor and the trigger dialog on a memory screen: what OK,
// CANCEL and a list click do to the shared table, the "data" section that
// cannot be chosen, and the settings that place the dialogs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "raster/clip.h"
#include "raster/screen.h"
#include "script/code_edit_section_dialog.h"
#include "script/code_section.h"
#include "script/code_trigger_dialog.h"
#include "script/qel_ini.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "test_statement_support.h"
#include "toolkit/text_field.h"
#include "toolkit/text_win.h"

namespace {

// A receiver that records what the dialogs hand it.
class RECEIVER : public TASK {
  public:
    // Gets the index of the section that OK has just stored.
    void stored(int i) { indices.push_back(i); }
    // A null name is recorded as an empty string, because building a std::string from a null
    // pointer is undefined.
    void trigger(char *name) { names.push_back(name ? name : ""); }
    std::vector<int> indices;
    std::vector<std::string> names;
};

// Puts the shared screen, clip stack and frame list into a known state around each test, as they
// are global and outlive the fixture.
class CodeDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool settings_chosen = false;
        if (!settings_chosen) {
            // The directory is replaced once per process, as the static flag outlives the fixture.
            // The old string is released with free and the new one comes from strdup, so
            // launch_dir stays heap memory.
            free(launch_dir);
            launch_dir = strdup(VELM_SOURCE_DIR "/data");
            settings_chosen = true;
        }
        init_memory_screen(1024, 768);
        // Regions left by an earlier test are popped before the base region is reset for the new
        // screen.
        while (clip_stk_indx > 0)
            pop_clip_region();
        reset_clip_region();
        QEL::init();
    }
    void TearDown() override {
        // Deletes from the end and asks for the count again after each deletion, as a deleted
        // frame leaves the list. The tests therefore never delete a dialog themselves.
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
    }
    // The returned pointer is not the caller's to delete: the frame goes away through dismiss_func
    // or in TearDown. With a null receiver the callback is null as well, so OK has nobody to call.
    CODE_OBJECT_EDIT_SECTION_DIALOG *editor(CODE_SECTION_TABLE &t, RECEIVER *r) {
        auto *d = new CODE_OBJECT_EDIT_SECTION_DIALOG("", "Edit Code Section", 20, 30, t,
                                                      r ? task_func(&RECEIVER::stored) : nullptr, r);
        d->draw();
        return d;
    }
    static void type_name(CODE_OBJECT_EDIT_SECTION_DIALOG *d, const char *name) {
        // The field's write takes a format, so the name is passed as an argument and a percent
        // sign in it stays literal.
        d->get_name_field()->write("%s", name);
    }
};

int setting(const char *key) {
    // Starts at -1 so that a lookup that stores nothing still returns a defined value.
    int v = -1;
    get_db_val(key, v);
    return v;
}

// Expected positions are computed from the same settings the dialog uses, so changing the data
// does not break the test. The far corner is origin plus size, without subtracting one, and the
// parts inside lie at screen positions: their setting is added to the dialog's origin.
TEST_F(CodeDialogs, EditorPlacedBySettings) {
    CODE_SECTION_TABLE t;
    auto *d = editor(t, nullptr);
    EXPECT_EQ(d->get_x1(), 20);
    EXPECT_EQ(d->get_y1(), 30);
    EXPECT_EQ(d->get_x2(), 20 + setting("code_edit_dialog.width"));
    EXPECT_EQ(d->get_y2(), 30 + setting("code_edit_dialog.height"));
    EXPECT_EQ(d->get_min_width(), setting("code_edit_dialog.min_width"));
    EXPECT_EQ(d->get_min_height(), setting("code_edit_dialog.min_height"));
    EXPECT_EQ(d->get_text_win()->get_x1(), 20 + setting("code_edit_dialog.edit_txtwin_x1"));
    EXPECT_EQ(d->get_name_field()->get_y1(), 30 + setting("code_edit_dialog.name_txtfld_y1"));
    EXPECT_EQ(d->get_control_frame_type(), CT_CODE_OBJECT_EDIT_SECTION_DIALOG);
}

TEST_F(CodeDialogs, OkReplacesOrAppendsAndSelects) {
    CODE_SECTION_TABLE t;
    t.ref()->append("run", "? 1");
    t.ref()->append("draw", "? 2");
    RECEIVER r;
    auto *d = editor(t, &r);

    // A click shows the section; OK with its name replaces the text.
    d->opt_selected(1, 0);
    // The click has copied both the name and the text of section 1 into the fields. OK then goes
    // by the name field.
    EXPECT_STREQ(d->get_name_field()->get_str(), "draw");
    EXPECT_STREQ(d->get_text_win()->get_str(), "? 2");
    d->get_text_win()->write("? 22");
    d->ok_func(nullptr, nullptr);
    EXPECT_EQ(t.ref()->get_len(), 2);
    EXPECT_STREQ(t.ref()->get_code("draw"), "? 22");
    EXPECT_EQ(d->get_selected(), 1);

    // A new name appends a section, which becomes the selection.
    type_name(d, "copy");
    d->get_text_win()->write("? 3");
    d->ok_func(nullptr, nullptr);
    ASSERT_EQ(t.ref()->get_len(), 3);
    EXPECT_STREQ(t.ref()->get_name(2), "copy");
    EXPECT_STREQ(t.ref()->get_code(2), "? 3");
    EXPECT_EQ(d->get_selected(), 2);
    // One call per successful OK: index 1 for the replaced section, 2 for the appended one.
    EXPECT_EQ(r.indices, (std::vector<int>{1, 2}));

    // An empty name stores nothing and calls nobody.
    type_name(d, "");
    d->ok_func(nullptr, nullptr);
    EXPECT_EQ(t.ref()->get_len(), 3);
    EXPECT_EQ(r.indices.size(), 2u);
}

TEST_F(CodeDialogs, CancelShowsStoredTextAndClicksOutsideAreIgnored) {
    CODE_SECTION_TABLE t;
    t.ref()->append("run", "? 1");
    auto *d = editor(t, nullptr);
    // The table has one section, so 0 is the sole valid index; both calls leave the selection at
    // -1.
    d->opt_selected(5, 0);
    d->opt_selected(-1, 0);
    EXPECT_EQ(d->get_selected(), -1);
    d->cancel_func(nullptr, nullptr);   // nothing selected: nothing shown
    EXPECT_STREQ(d->get_text_win()->get_str(), "");
    d->opt_selected(0, 0);
    d->get_text_win()->write("changed");
    d->cancel_func(nullptr, nullptr);
    EXPECT_STREQ(d->get_text_win()->get_str(), "? 1");
    // Typing changes the window alone. The table keeps its text until OK stores it.
    EXPECT_STREQ(t.ref()->get_code("run"), "? 1");
}

TEST_F(CodeDialogs, OkDiscardsCompiledCodeOfTheSection) {
    CODE_SECTION_TABLE t;
    t.ref()->append("run", "? 1");
    // Gives the section code compiled from its old text. If it survived the edit, the section
    // would go on running "? 1".
    t.ref()->set_compiled_code(0, QEL::compile_code("? 1"));
    auto *d = editor(t, nullptr);
    d->opt_selected(0, 0);
    d->get_text_win()->write("? 2");
    d->ok_func(nullptr, nullptr);
    EXPECT_EQ(t.ref()->get_compiled_code(0), nullptr);
}

TEST_F(CodeDialogs, TextLongerThanTheEditorIsNeverStoredCut) {
    CODE_SECTION_TABLE t;
    // A text 100 characters beyond the editor's size cannot be shown whole, so storing what the
    // window holds would lose its end.
    std::string big(CODE_OBJECT_EDIT_SECTION_DIALOG::TEXT_SIZE + 100, 'x');
    t.ref()->append("big", big.c_str());
    t.ref()->append("small", "? 1");
    auto *d = editor(t, nullptr);
    d->opt_selected(0, 0);
    {
        // The capture lives in a block of its own, so it covers this one OK and ends before the
        // next steps.
        ReportCapture cap;
        d->ok_func(nullptr, nullptr);
        EXPECT_NE(cap.all().find("longer than the editor holds"), std::string::npos);
    }
    EXPECT_EQ(std::string(t.ref()->get_code("big")), big);
    // Another section shown whole may be stored again.
    d->opt_selected(1, 0);
    // The refusal belongs to the section on show and not to the dialog: selecting a section that
    // fits lifts it.
    d->get_text_win()->write("? 5");
    d->ok_func(nullptr, nullptr);
    EXPECT_STREQ(t.ref()->get_code("small"), "? 5");
}

TEST_F(CodeDialogs, EditsGoStraightIntoTheSharedTable) {
    CODE_SECTION_TABLE t;
    // A copied handle refers to the same underlying table, so an edit made through one is seen
    // through the other.
    CODE_SECTION_TABLE other(t);
    auto *d = editor(t, nullptr);
    type_name(d, "load");
    d->get_text_win()->write("? 7");
    d->ok_func(nullptr, nullptr);
    EXPECT_STREQ(other.ref()->get_code("load"), "? 7");
    // Read while the dialog is alive and still holds its link. The later check uses the
    // difference, not the total.
    int links = t.ref()->get_lnk_cnt();
    // From here on d points to a deleted object and must not be used.
    d->dismiss_func(nullptr, nullptr);   // the dialog deletes itself and lets go of the table
    EXPECT_EQ(t.ref()->get_lnk_cnt(), links - 1);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
}

TEST_F(CodeDialogs, TriggerNeverChoosesData) {
    CODE_SECTION_TABLE t;
    t.ref()->append("data", "a=1");
    t.ref()->append("run", "? 1");
    RECEIVER r;
    auto *d = new CODE_OBJECT_TRIGGER_DIALOG("", 40, 50, t, task_func(&RECEIVER::trigger), &r);
    d->draw();
    EXPECT_EQ(d->get_x2(), 40 + setting("trigger_dialog.width"));
    EXPECT_EQ(d->get_y2(), 50 + setting("trigger_dialog.height"));
    d->trigger_func(nullptr, nullptr);   // nothing chosen yet
    d->opt_selected(0, 0);               // "data"
    // The click on "data" is ignored and the selection stays at -1, so the next trigger has
    // nothing to hand over.
    EXPECT_EQ(d->get_selected(), -1);
    d->trigger_func(nullptr, nullptr);
    EXPECT_TRUE(r.names.empty());
    d->opt_selected(1, 0);
    d->trigger_func(nullptr, nullptr);
    d->trigger_func(nullptr, nullptr);   // the dialog stays open
    // Each trigger after the valid choice makes one call with the section's name; the two before
    // it made none.
    EXPECT_EQ(r.names, (std::vector<std::string>{"run", "run"}));
    // A receiver that goes away is never called again.
    CODE_OBJECT_TRIGGER_DIALOG::forget_receiver(&r);
    d->trigger_func(nullptr, nullptr);
    EXPECT_EQ(r.names.size(), 2u);
    d->dismiss_func(nullptr, nullptr);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
}

}   // namespace
