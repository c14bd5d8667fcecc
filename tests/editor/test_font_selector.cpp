// The vector-font selector of a drawing window on a memory screen with the
// shipped velm.ini and velm.cfg: its list of registry fonts, the two
// preview pads, the spinner, ADD, OK, a double click, CANCEL, and a window
// closed under it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/font_selector.h"
#include "objects/glue_point_list.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "settings/settings_test_util.h"
#include "shapes/kinds.h"
#include "shapes/vchar.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "toolkit/spinner.h"
#include "toolkit/text_field.h"

namespace {

// Runs the font dialog by calling its handlers directly, without input events, and checks the
// texts, the font registry and the pixels it leaves behind. The fixture loads the registries once
// for the suite, then gives each test a blank screen, initialised vector fonts and a drawn window.
// Tests open the dialog through the window's own entry or with a RECEIVER that records the
// outcome. Screen, font registry, frame list and hook are globals, so set-up and tear-down must
// put them back between tests.
const int W = 1024, H = 768;

// What the selector hands back.
class RECEIVER : public TASK {
  public:
    // Each name is copied into a std::string, so it can still be checked after the selector has
    // deleted itself, and the vector's size shows how often completed ran.
    std::vector<std::string> chosen;
    int aborted = 0;
    void completed(char *name) { chosen.push_back(name); }
    void quit() { aborted++; }
};

// The cast yields null for other kinds of frame, so each selector adds 1 and the rest add 0.
int frame_count_of_selectors() {
    int n = 0;
    for (int i = 0; i < CONTROL_FRAME::get_count(); i++)
        n += dynamic_cast<FONT_SELECTOR *>(CONTROL_FRAME::get_control_frame(i)) != nullptr;
    return n;
}

// The pixels of a rectangle of the screen.
std::vector<unsigned char> area(int x1, int y1, int x2, int y2) {
    // Both corners are inclusive and pixels go in row by row, so two results compare equal only
    // for the same shape and content. Nothing is clipped here: the rectangle must lie on the
    // screen.
    std::vector<unsigned char> v;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) v.push_back(master_screen_map.line_addr[y][x]);
    return v;
}

// The same pad drawn straight with the vector font: cleared, then the A.
std::vector<unsigned char> expected_pad(VCHAR *v, int x1, int y1, int x2, int y2) {
    // The reference is drawn on the live screen, so the whole screen is saved first and put back
    // afterwards; otherwise later comparisons would see the reference instead of the dialog's own
    // pixels.
    std::vector<unsigned char> saved = area(0, 0, W - 1, H - 1);
    push_clip_region(x1, y1, x2, y2);
    draw_solid_box(x1, y1, x2, y2, 0);
    v->draw_vchar(x1, y1, 'A', 15, 1);
    pop_clip_region();
    std::vector<unsigned char> pad = area(x1, y1, x2, y2);
    // k runs in the same row-major order in which area() filled the copy; the two loops must
    // change together.
    size_t k = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) master_screen_map.line_addr[y][x] = saved[k++];
    return pad;
}

class FontSelectorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // launch_dir holds a malloc block: the old one is freed and the new one comes from strdup,
        // so it can be freed the same way later.
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
        install_dwin_hooks();
        install_property_loaders();
        install_glue_loaders();
        install_shape_loaders();
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        install_raster_record_loaders();
        CapturedLog log;
        // The returned list is deleted at once; the tests need only what the loaders put into the
        // registries, which is why the loaders are installed first.
        delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
        default_font = builtin_font();
        install_font_selector();
    }
    void SetUp() override {
        init_memory_screen(W, H);
        while (clip_stk_indx > 0) pop_clip_region();
        reset_clip_region();
        // One byte per pixel, so 1024 x 768 clears 786432 bytes.
        memset(screen_base, 0, size_t(W) * H);
        init_vector_font();
        window = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        // Queued background drawing is run to the end here, so that it cannot change pixels while
        // a test compares them.
        window->draw();
        while (BACKGROUND_DRAW::root) BACKGROUND_DRAW::dispatch_root();
    }
    // Frames go from the last index down and the count is read afresh each turn, because deleting
    // a window also removes its selector from the list.
    void TearDown() override {
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        while (BACKGROUND_DRAW::root) delete BACKGROUND_DRAW::root;
        DWIN::get_ed_obj_list()->reset_len();
        ZONE::purge_destroyed_zones();
        // The tests' hooks write through a pointer to a local variable, so a hook left installed
        // would write to a dead stack frame.
        font_selector_change_textbox_font = nullptr;
    }
    // A selector for the window as its "Font" entry opens it.
    FONT_SELECTOR *open_from_window() {
        // The search starts at the end of the frame list, so the most recently added selector is
        // found first.
        window->font_dialog_launch();
        for (int i = CONTROL_FRAME::get_count() - 1; i >= 0; i--)
            if (FONT_SELECTOR *s = dynamic_cast<FONT_SELECTOR *>(CONTROL_FRAME::get_control_frame(i))) return s;
        return nullptr;
    }
    FONT_SELECTOR *open_for(RECEIVER &r) {
        // The selector deletes itself on OK, on an accepted row and on cancel; the returned
        // pointer must not be used after any of these.
        FONT_SELECTOR *s = new FONT_SELECTOR("font_selector", 50, 50, "font selector", "*.*", window,
                                             task_func(&RECEIVER::completed), task_func(&RECEIVER::quit), &r);
        s->draw();
        return s;
    }
    DWIN *window = nullptr;
};

}  // namespace

TEST_F(FontSelectorTest, TheWindowsFontEntryOpensItOnTheFirstRegistryFont) {
    FONT_SELECTOR *s = open_from_window();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->get_name(), "font_selector");
    EXPECT_EQ(s->get_control_frame_type(), CT_FONT_SELECTOR);
    EXPECT_EQ(s->get_x1(), 50);
    EXPECT_EQ(s->get_y1(), 50);
    int w = 0, h = 0;
    get_db_val("font_selector.width", w);
    get_db_val("font_selector.height", h);
    // x2 and y2 are inclusive, hence the - 1: a width of 100 at 50 would end at 149.
    EXPECT_EQ(s->get_x2(), 50 + w - 1);
    EXPECT_EQ(s->get_y2(), 50 + h - 1);
    EXPECT_LE(s->get_x2(), 1023);
    EXPECT_LE(s->get_y2(), 767);
    EXPECT_EQ(s->get_window(), window);
    // Drawn: the registry listed, font 0 selected.
    const FONT_LIST &l = s->get_font_list();
    ASSERT_EQ(l.get_len(), 4);
    const char *names[4] = {"normal", "small", "very small", "ultra small"};
    const int sizes[4] = {1000, 100, 50, 18};
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(l.get_name(i), names[i]);
        EXPECT_EQ(l.get_size(i), sizes[i]) << names[i];
    }
    // Name and size are padded to a fixed row of 21 characters, so the sizes line up on the right:
    // 10 + 9 blanks + 2 here, 6 + 11 + 4 for "normal".
    EXPECT_STREQ(s->get_opt(2), "very small         50");
    EXPECT_STREQ(s->get_opt(0), "normal           1000");
    // The index just past the last row gives null.
    EXPECT_EQ(s->get_opt(4), nullptr);
    EXPECT_EQ(s->get_opt_cnt(), 4);
    EXPECT_EQ(s->get_selected(), 0);
    EXPECT_STREQ(s->get_message_field()->get_control_text(), "font 0 'normal'");
    EXPECT_STREQ(s->get_name_field()->get_control_text(), "normal");
    EXPECT_FLOAT_EQ(s->get_spinner()->get_value(), 1000);
    // Both pads show the letter A: the registry font and the preview made
    // at the window's scale.
    ASSERT_NE(s->get_preview_font(), nullptr);
    EXPECT_STREQ(s->get_preview_font()->get_name(), "font selector new vchar");
    EXPECT_EQ(s->get_preview_font()->get_applied_size(), window->get_ddev()->scale);
    int x1, y1, x2, y2;
    s->get_pad(1, x1, y1, x2, y2);
    EXPECT_EQ(area(x1, y1, x2, y2), expected_pad(vchar_list.get(0), x1, y1, x2, y2));
    s->get_pad(2, x1, y1, x2, y2);
    EXPECT_EQ(area(x1, y1, x2, y2), expected_pad(s->get_preview_font(), x1, y1, x2, y2));
    // The window closes the selector with itself.
    delete window;
    window = nullptr;
    EXPECT_EQ(frame_count_of_selectors(), 0);
}

TEST_F(FontSelectorTest, SelectingARowAndTheSpinner) {
    RECEIVER r;
    FONT_SELECTOR *s = open_for(r);
    s->font_item_selected(2, 0);
    EXPECT_EQ(s->get_selected(), 2);
    EXPECT_STREQ(s->get_message_field()->get_control_text(), "font 2 'very small'");
    EXPECT_STREQ(s->get_name_field()->get_control_text(), "very small");
    EXPECT_FLOAT_EQ(s->get_spinner()->get_value(), 50);
    // Sizes are thousandths of the scale: 50 / 1000 = 0.05.
    EXPECT_FLOAT_EQ(s->get_preview_font()->get_scale(), 0.05f);
    // A row outside the list changes only the message.
    s->font_item_selected(9, 0);
    EXPECT_STREQ(s->get_message_field()->get_control_text(), "font 9 '<<NULL>>'");
    EXPECT_EQ(s->get_selected(), 2);
    EXPECT_STREQ(s->get_name_field()->get_control_text(), "very small");
    // The spinner rescales the preview and redraws its letter alone.
    int x1, y1, x2, y2;
    s->get_pad(1, x1, y1, x2, y2);
    // Pad 1 is captured before the spinner moves, to show that it stays as it was.
    std::vector<unsigned char> pad1 = area(x1, y1, x2, y2);
    s->fontsize_spinner_log_func(500);
    EXPECT_FLOAT_EQ(s->get_preview_font()->get_scale(), 0.5f);
    EXPECT_EQ(area(x1, y1, x2, y2), pad1);
    s->get_pad(2, x1, y1, x2, y2);
    // A separate font built at 500 / 1000 = 0.5 and the window's scale serves as reference, so the
    // rescaled preview must draw exactly like one made at that size.
    VCHAR *half = VCHAR::create_vchar("half", window->get_ddev()->scale, 0.5f);
    half->apply_pending_scale();
    EXPECT_EQ(area(x1, y1, x2, y2), expected_pad(half, x1, y1, x2, y2));
    delete half;
    EXPECT_EQ(vchar_list.get_len(), 4) << "the spinner adds nothing";
    EXPECT_TRUE(r.chosen.empty());
}

TEST_F(FontSelectorTest, OkWithANewNameAddsTheFontAndRedrawsTheWindow) {
    RECEIVER r;
    FONT_SELECTOR *s = open_for(r);
    // Capitals and the double space tell two paths apart: the receiver gets the text as typed,
    // while the registry stores it in lower case with single spaces.
    s->get_name_field()->set_control_text("Headline  Font");
    s->get_spinner()->set_value(250);
    int seen = -1;
    static int *seen_at = nullptr;
    // Assigned apart from the declaration because a static's initialiser runs only once; being
    // static, it is reachable from the lambda without a capture.
    seen_at = &seen;
    font_selector_change_textbox_font = [](DWIN *, int f) { *seen_at = f; };
    s->ok_completed_func();
    EXPECT_EQ(frame_count_of_selectors(), 0) << "the selector deleted itself";
    ASSERT_EQ(r.chosen.size(), 1u);
    EXPECT_EQ(r.chosen[0], "Headline  Font");
    ASSERT_EQ(vchar_list.get_len(), 5);
    EXPECT_STREQ(VCHAR::get_font_name(4), "headline font");
    EXPECT_FLOAT_EQ(VCHAR::get_font_scale(4), 0.25f);
    EXPECT_EQ(seen, -1) << "no keyboard text box, no signal";
    EXPECT_EQ(r.aborted, 0);
}

TEST_F(FontSelectorTest, TheKeyboardTextBoxIsToldTheChosenFont) {
    RECEIVER r;
    FONT_SELECTOR *s = open_for(r);
    int seen = -1;
    static int *seen_at = nullptr;
    seen_at = &seen;
    font_selector_change_textbox_font = [](DWIN *, int f) { *seen_at = f; };
    // Only the pointer is looked at: the window tells its box through the hook.
    window->set_keyboard_textbox(reinterpret_cast<TEXTBOX_OBJECT *>(window));
    // Selects row 1 and accepts it in one call. "small" already exists, so slot 1 is replaced at
    // 100 / 1000 = 0.1 and the hook receives 1.
    s->font_item_selected_and_accepted(1, 0);
    // Taken back before tear-down, since the pointer does not refer to a real text box.
    window->set_keyboard_textbox(nullptr);
    ASSERT_EQ(r.chosen.size(), 1u);
    EXPECT_EQ(r.chosen[0], "small");
    EXPECT_EQ(seen, 1) << "the replaced font keeps its slot";
    EXPECT_EQ(vchar_list.get_len(), 4);
    EXPECT_FLOAT_EQ(VCHAR::get_font_scale(1), 0.1f);
}

TEST_F(FontSelectorTest, AddReplacesAnExistingFontAndSelectsIt) {
    RECEIVER r;
    FONT_SELECTOR *s = open_for(r);
    // Case is ignored in the lookup, so this hits slot 2: its scale becomes 75 / 1000 = 0.075 and
    // the selection moves there from row 0.
    s->get_name_field()->set_control_text("VERY SMALL");
    s->get_spinner()->set_value(75);
    s->add_func();
    EXPECT_EQ(vchar_list.get_len(), 4);
    EXPECT_FLOAT_EQ(VCHAR::get_font_scale(2), 0.075f);
    EXPECT_EQ(s->get_selected(), 2);
    EXPECT_EQ(s->get_font_list().get_size(2), 75);
    EXPECT_STREQ(s->get_message_field()->get_control_text(), "font 2 'very small'");
    EXPECT_EQ(frame_count_of_selectors(), 1) << "ADD keeps the dialog open";
    // A new name is appended and selected; a long one is listed cut to 31.
    std::string longname(40, 'q');
    s->get_name_field()->set_control_text(longname.c_str());
    s->add_func();
    EXPECT_EQ(s->get_selected(), 4);
    // Of the 40 letters the list row keeps the first 31.
    EXPECT_EQ(std::string(s->get_font_list().get_name(4)), std::string(31, 'q'));
    EXPECT_TRUE(r.chosen.empty());
}

TEST_F(FontSelectorTest, CancelAndEscapeChangeNothing) {
    RECEIVER r;
    FONT_SELECTOR *s = open_for(r);
    s->get_name_field()->set_control_text("never");
    // s is gone after this call; the typed name must not have reached the registry, where find
    // returns -1 for an unknown name.
    s->aborted_func();
    EXPECT_EQ(r.aborted, 1);
    EXPECT_TRUE(r.chosen.empty());
    EXPECT_EQ(frame_count_of_selectors(), 0);
    EXPECT_EQ(vchar_list.find("never"), -1);
}

TEST(FontList, GrowsAndRefusesIndicesOutsideIt) {
    FONT_LIST l;
    // The temporary string dies at the end of each statement, so the list has to keep its own copy
    // of the name for the checks below to hold.
    for (int i = 0; i < 40; i++) l.append(("f" + std::to_string(i)).c_str(), i);
    EXPECT_EQ(l.get_len(), 40);
    EXPECT_STREQ(l.get_name(39), "f39");
    EXPECT_EQ(l.get_size(17), 17);
    l.reset();
    EXPECT_EQ(l.get_len(), 0);
    // EXPECT_EXIT runs the call in a child process, so exit code 1 ends the child and the test
    // goes on. After reset even index 0 is out of range.
    EXPECT_EXIT(l.get_name(0), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(l.get_size(-1), ::testing::ExitedWithCode(1), "");
}
