// Combo boxes on a memory screen: the geometry of the closed box and of the
// drop-down area, opening and closing restore the screen, a choice shows
// the option and tells the client, and the client is asked only about
// options it has.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/db.h"
#include "toolkit/combobox.h"
#include "toolkit/icon.h"
#include "toolkit/picture_field.h"
#include "toolkit/text_field.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Drives combo boxes in text and image form through presses and compares pixels, geometry and
// client calls. CLIENT supplies the options and logs both the choices it is told of and the
// indices it is asked about. The fixture paints a pattern on the screen, make() puts a combo box
// into a drawn HOST, and press_button() toggles its list. Restoring is checked by comparing the
// screen with a snapshot() taken while the list was closed.
class CLIENT : public TASK {
  public:
    int n = 5;
    std::vector<int> chosen;
    std::vector<int> asked;
    // The default is far above the five options, so they all have text until a test lowers it; 4
    // leaves only option 4 without text.
    int null_from = 1 << 30;  // options from here on have no text
    // One buffer serves all calls of text(), so a returned string holds only until the next option
    // is asked for.
    char buff[32];
    void choose(int i) { chosen.push_back(i); }
    int count() { return n; }
    // The index is logged before the null check, so a request for an option without text counts as
    // asked too.
    char *text(int i) {
        asked.push_back(i);
        if (i >= null_from)
            return nullptr;
        snprintf(buff, sizeof buff, "item %d", i);
        return buff;
    }
    // The fill colour names the option: a pixel of 102 can only come from option 2 here, so one
    // pixel tells which row was painted.
    void draw(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *) {
        asked.push_back(i);
        draw_solid_box(x1, y1, x2, y2, 100 + i);
    }
};

// Rows follow each other, so pixel (x, y) is at y * W + x; the tests that compare only a part of
// the screen index it the same way.
std::vector<unsigned char> snapshot() {
    std::vector<unsigned char> v((size_t)W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            v[(size_t)y * W + x] = px(x, y);
    return v;
}

class ComboTest : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The directory is switched once per process. The new string comes from strdup(), so it
        // stays valid for the later tests.
        static bool chosen = false;
        if (!chosen) {
            free(launch_dir);
            launch_dir = strdup(VELM_SOURCE_DIR "/data");
            chosen = true;
        }
        // A pattern, so that a wrong restore shows.
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                *screen_addr(x, y) = (unsigned char)((x * 7 + y * 13) % 50);
    }
    // The extra row height of 20 selects the image constructor, whose client paints options
    // instead of returning text. host is overwritten here, so a test that calls make() repeatedly
    // deletes the previous host first.
    COMBOBOX *make(int selected = 1, bool image = false) {
        COMBOBOX *c;
        if (image)
            c = new COMBOBOX("combo", 100, 100, 250, 300, selected, task_func(&CLIENT::choose), 20,
                             task_rfunc(&CLIENT::count), task_func(&CLIENT::draw), &client);
        else
            c = new COMBOBOX("combo", 100, 100, 250, 300, selected, task_func(&CLIENT::choose),
                             task_rfunc(&CLIENT::count), task_rfunc(&CLIENT::text), &client);
        host = new HOST(50, 50, 400, 400);
        host->append_control(c);
        host->draw();
        return c;
    }
    // The same press opens a closed list and closes an open one, so tests call this in pairs.
    void press_button(COMBOBOX *c) {
        ICON *i = c->get_drop_down_icon();
        ev.press(i->get_x1() + 5, i->get_y1() + 5);
        ev.release(i->get_x1() + 5, i->get_y1() + 5);
    }
    CLIENT client;
    EVENTS ev;
    HOST *host = nullptr;
};

TEST_F(ComboTest, GeometryOfTheTwoForms) {
    COMBOBOX *c = make();
    // 9 x 16 font: 16 + 8 = 24 is more than the button's 22.
    EXPECT_EQ(c->get_closed_height(), 24);
    // The field gets what the button leaves: 250 - 100 - 22 = 128 columns, ending at 100 + 128 - 1
    // = 227.
    EXPECT_EQ(c->get_field_width(), 128);
    EXPECT_EQ(c->frame_x2(), 227);
    EXPECT_EQ(c->frame_y2(), 123);
    EXPECT_EQ(c->listbox_y1(), 124);
    EXPECT_EQ(c->listbox_y2(), 300);
    EXPECT_EQ(c->listbox_x2(), 250);
    // The control's own bottom is 100 + 24 = 124, one row below the frame's last row 123 and equal
    // to the top of the drop-down area.
    EXPECT_EQ(c->get_y2(), 124);
    TEXT_FIELD *f = c->get_text_field();
    EXPECT_EQ(f->get_x1(), 100);
    EXPECT_EQ(f->get_x2(), 227);
    EXPECT_EQ(f->get_y2(), 123);
    EXPECT_EQ(c->get_drop_down_icon()->get_x1(), 250 - 22);
    EXPECT_STREQ(f->get_str(), "item 1") << "the selected option shows";
    delete host;
    host = nullptr;
    // Image form with rows of 10: the button's 22 wins over 10 + 8.
    COMBOBOX img("img", 10, 10, 200, 200, 0, nullptr, 10, nullptr, nullptr, nullptr);
    EXPECT_EQ(img.get_closed_height(), 22);
    EXPECT_EQ(img.get_picture()->CONTROL::get_y2(), 10 + 21);
    // The width follows the same rule as in the text form: 200 - 10 - 22 = 168 columns, so the
    // last is 177.
    EXPECT_EQ(img.get_picture()->CONTROL::get_x2(), 10 + (200 - 10 - 22) - 1);
}

TEST_F(ComboTest, OpeningAndClosingRestoresTheScreen) {
    COMBOBOX *c = make();
    // Taken after make() has drawn the host, so it holds the closed combo box as well as its
    // surroundings.
    std::vector<unsigned char> before = snapshot();
    press_button(c);
    ASSERT_TRUE(c->is_open());
    LISTBOX *l = c->get_listbox();
    EXPECT_EQ(l->get_x1(), 100);
    EXPECT_EQ(l->get_y1(), 124);
    // The list ends one column and one row short of the area's 250 and 300; that last strip is
    // checked by pixel below.
    EXPECT_EQ(l->get_x2(), 249);
    EXPECT_EQ(l->get_y2(), 299);
    EXPECT_EQ(px(250, 200), 26) << "the area's last column in the face colour";
    EXPECT_EQ(px(120, 300), 26) << "and its last row";
    // Without this, the comparison after closing would also pass if opening had painted nothing.
    EXPECT_NE(snapshot(), before);
    press_button(c);
    EXPECT_FALSE(c->is_open());
    EXPECT_EQ(snapshot(), before);
    // Deleting an open combo box puts the screen back as well.
    press_button(c);
    ASSERT_TRUE(c->is_open());
    // The combo box is taken out of its host before it is deleted by hand, so the host no longer
    // holds it. Only the drop-down area is compared afterwards.
    host->remove_control(c);
    delete c;
    ZONE::purge_destroyed_zones();
    for (int y = 124; y <= 300; y++)
        for (int x = 100; x <= 250; x++)
            ASSERT_EQ(px(x, y), before[(size_t)y * W + x]) << x << "," << y;
}

TEST_F(ComboTest, AChoiceShowsTheOptionAndKeepsTheListOpen) {
    COMBOBOX *c = make(0);
    press_button(c);
    LISTBOX *l = c->get_listbox();
    ASSERT_NE(l, nullptr);
    // Row 3 of the list.
    ev.press(l->get_x1() + 30, l->get_y1() + 4 + 3 * 16 + 5);
    // The list's rows start 4 pixels below its top and are 16 high: 4 + 3 * 16 + 5 = 57 lies 5
    // pixels inside row 3.
    ev.release(l->get_x1() + 30, l->get_y1() + 4 + 3 * 16 + 5);
    EXPECT_EQ(client.chosen, std::vector<int>{3});
    EXPECT_EQ(c->get_selected(), 3);
    EXPECT_STREQ(c->get_text_field()->get_str(), "item 3");
    EXPECT_STREQ(c->get_str(), "item 3");
    EXPECT_TRUE(c->is_open());
    // An option without text changes the index and tells nobody.
    client.null_from = 4;
    ev.press(l->get_x1() + 30, l->get_y1() + 4 + 4 * 16 + 5);
    // The index moves to 4 although the field still shows item 3, so the index and the shown text
    // can differ after such a choice.
    EXPECT_EQ(c->get_selected(), 4);
    EXPECT_EQ(client.chosen, std::vector<int>{3});
    EXPECT_STREQ(c->get_text_field()->get_str(), "item 3");
    press_button(c);
}

TEST_F(ComboTest, TheClientIsAskedOnlyAboutItsOptions) {
    // With five options the valid indices are 0 to 4: the values are one below, one above, far
    // above and near the lowest int.
    for (int sel : {-1, 5, 1000000, -2147483647}) {
        client.asked.clear();
        COMBOBOX *c = make(sel);
        c->draw();
        EXPECT_EQ(c->get_str(), nullptr) << sel;
        EXPECT_TRUE(client.asked.empty()) << sel;
        EXPECT_STREQ(c->get_text_field()->get_str(), "");
        // A bad index does no lasting harm: a valid one set afterwards, followed by
        // refresh_item(), brings its text into the field.
        c->set_selected(2);
        c->refresh_item();
        EXPECT_STREQ(c->get_text_field()->get_str(), "item 2");
        delete host;
        host = nullptr;
    }
    // The image form alike: an index outside shows the face colour.
    client.asked.clear();
    COMBOBOX *c = make(7, true);
    EXPECT_TRUE(client.asked.empty());
    PICTURE_FIELD *p = c->get_picture();
    // Had the client been asked to paint option 7, this pixel would be 107.
    EXPECT_EQ(px(p->get_x1() + 3, p->get_y1() + 3), 26);
}

TEST_F(ComboTest, ImageFormPaintsTheChoice) {
    COMBOBOX *c = make(2, true);
    PICTURE_FIELD *p = c->get_picture();
    // Opposite corners both show 102, so the client's rectangle reaches the full field and no
    // border is left over.
    EXPECT_EQ(px(p->get_x1(), p->get_y1()), 102);
    EXPECT_EQ(px(p->get_x2(), p->get_y2()), 102);
    EXPECT_EQ(c->get_str(), nullptr);
    std::vector<unsigned char> before = snapshot();
    press_button(c);
    LISTBOX *l = c->get_listbox();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->get_row_height(), 20);
    EXPECT_EQ(px(l->get_x1() + 10, l->get_y1() + 4 + 20 + 5), 101) << "the list's rows painted by the client";
    // Rows are 20 high in this form: 4 + 4 * 20 + 5 = 89 lies inside row 4.
    ev.press(l->get_x1() + 30, l->get_y1() + 4 + 4 * 20 + 5);
    EXPECT_EQ(client.chosen, std::vector<int>{4});
    EXPECT_EQ(px(p->get_x1() + 5, p->get_y1() + 5), 104);
    press_button(c);
    EXPECT_FALSE(c->is_open());
    // The field now shows option 4 instead of 2, so the whole screen cannot equal the snapshot;
    // only the drop-down area must.
    for (int y = c->listbox_y1(); y <= c->listbox_y2(); y++)
        for (int x = c->listbox_x1(); x <= c->listbox_x2(); x++)
            ASSERT_EQ(px(x, y), before[(size_t)y * W + x]);
}

}  // namespace
