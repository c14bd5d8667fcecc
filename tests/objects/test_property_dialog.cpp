// The property dialog and the category editor on a memory screen with the
// shipped settings: changes reported at once on the edited copy, the
// dialogs that go when the pointer leaves, the option pictures, and the
// category editor's commands, live reports and deep hierarchies.
#include <memory>
#include <string>
#include <vector>

#include "objects/cat_selector.h"
#include "objects/glue_object.h"
#include "objects/property.h"
#include "objects/property_dialog.h"
#include "raster/box.h"
#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/icon.h"
#include "toolkit/lens.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "settings/settings_test_util.h"
#include "toolkit/palette_test_util.h"
#include "toolkit/quick_palette.h"
#include "toolkit/text_field.h"
#include "toolkit/widget_images.h"

namespace {

using namespace ptest;
using wtest::px;

const int X = 300, Y = 300;
// The shipped layout: a grid of 8 x 2 cells of 16 x 20, 4 pixels inside
// the quick palette at (8, 8).
int cell_x(int i) { return X + 12 + (i % 8) * 16 + 6; }
int cell_y(int i) { return Y + 12 + (i / 8) * 20 + 6; }

// What the owner of a property hears.
class OWNER : public TASK {
  public:
    std::vector<std::string> calls;
    std::vector<CATAGORY_LIST> lists;
    PROPERTY *last = nullptr;
    int aborts = 0;
    void changed(PROPERTY *p) {
        last = p;
        LINE_END_PROPERTY *e = p->get_line_end_property();
        calls.push_back("colour " + std::to_string(p->get_colour()) + " filled " + std::to_string(p->is_filled()) +
                        " thickness " + std::to_string(p->get_line_thickness()) + " ends " +
                        std::to_string(e ? LINE_END_OBJECT::get_line_end_type(e->get_line_start()) : -9) + "," +
                        std::to_string(e ? LINE_END_OBJECT::get_line_end_type(e->get_line_end()) : -9));
    }
    void completed(CATAGORY_LIST *l) { lists.push_back(*l); }
    void aborted() { aborts++; }
};

class DialogTest : public PaletteScreenTest {
  protected:
    void SetUp() override {
        PaletteScreenTest::SetUp();
        install_property_dialogs();
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        CATAGORY_LIST::reset_all_catagory_tables();
    }
    void TearDown() override {
        PaletteScreenTest::TearDown();
        ZONE::purge_destroyed_zones();
        CATAGORY_LIST::reset_all_catagory_tables();
    }
    // A line property of colour 200, thickness 2, arrow at the end.
    LINE_PROPERTY *line_property() {
        LINE_PROPERTY *p = new LINE_PROPERTY();
        p->set_colour(200);
        p->set_line_thickness(2);
        p->get_line_end_property()->set_line_end(2);
        return p;
    }
    PROPERTY_DIALOG *open(PROPERTY *p, int self_destruct = 1) {
        PROPERTY_DIALOG *d = static_cast<PROPERTY_DIALOG *>(
            p->invoke_property_dialog(X, Y, task_func(&OWNER::changed), &owner, nullptr));
        if (!self_destruct) {
            delete d;
            d = new PROPERTY_DIALOG("property_dialog", X, Y, p, 0);
        }
        d->draw();
        return d;
    }
    static COMBOBOX *combo(PROPERTY_DIALOG *d, const char *name) {
        return get_combobox_control(d->get_control(name));
    }
    OWNER owner;
};

TEST_F(DialogTest, EveryChangeReachesTheOwnerAtOnceOnTheEditedCopy) {
    LINE_PROPERTY *p = line_property();
    PROPERTY_DIALOG *d = open(p);
    ASSERT_NE(d->get_property(), p);
    EXPECT_EQ(combo(d, "line_thickness_combobox")->get_selected(), 3) << "thickness + 1";
    EXPECT_EQ(combo(d, "line_end_combobox")->get_selected(), 2);
    EXPECT_EQ(combo(d, "line_start_combobox")->get_selected(), 0);

    d->get_quick_palette()->set_colour(5, 77);
    ev.press(cell_x(5), cell_y(5));
    // The thickness and line-end choices as the drop-down lists hand them on.
    struct {
        const char *combo;
        int option;
    } choices[] = {{"line_thickness_combobox", 0},
                   {"line_thickness_combobox", 11},
                   {"line_thickness_combobox", 12},
                   {"line_end_combobox", 4},
                   {"line_start_combobox", 3}};
    for (auto &c : choices)
        combo(d, c.combo)->image_item_selected(c.option, 0);
    CHECKBOX_FRAME *filled = get_checkbox_frame_control(d->get_control("filled_property_radio_button_frame"));
    CHECKBOX *beaker = filled->get_checkbox(0);
    ev.press(beaker->get_x1() + 20, beaker->get_y1() + 20);
    ev.release(beaker->get_x1() + 20, beaker->get_y1() + 20);
    ev.press(beaker->get_x1() + 20, beaker->get_y1() + 20);
    ev.release(beaker->get_x1() + 20, beaker->get_y1() + 20);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{
                               "colour 77 filled 0 thickness 2 ends 0,2",
                               "colour 77 filled 0 thickness -1 ends 0,2",
                               "colour 77 filled 0 thickness 10 ends 0,2",
                               "colour 77 filled 0 thickness 10 ends 0,4",
                               "colour 77 filled 0 thickness 10 ends 3,4",
                               "colour 77 filled 1 thickness 10 ends 3,4",
                               "colour 77 filled 0 thickness 10 ends 3,4",
                           }))
        << "option 12 and beyond is no thickness";
    EXPECT_EQ(owner.last, d->get_property());
    EXPECT_EQ(p->get_colour(), 200) << "the given property is never changed";
    EXPECT_EQ(p->get_line_thickness(), 2);

    // The pointer on the dialog keeps it; off it, it is gone.
    ev.send(ZE_ZONE_ACTIVATED, X + 2, Y + 2);
    ASSERT_EQ(CONTROL_FRAME::get_count(), 1);
    ev.send(ZE_ZONE_ACTIVATED, d->get_x2() + 1, Y + 20);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
    EXPECT_EQ(owner.calls.size(), 7u) << "leaving reports nothing";
    delete p;
}

// Two glue points of equal properties hold one; the dialog opened on one
// the way its menu opens it changes that one alone.
TEST_F(DialogTest, TheDialogOfAnObjectWhosePropertyIsSharedChangesThatObjectAlone) {
    install_property_loaders();
    GLUE_PROPERTY gp;
    gp.set_colour(200);
    gp.set_line_thickness(1);
    DDEV frame;
    frame.scale = 1;
    std::unique_ptr<GLUE_OBJECT> a(new GLUE_OBJECT(glue_object_guard, &frame, 10, 10, -1, &gp, 1, 0));
    std::unique_ptr<GLUE_OBJECT> b(new GLUE_OBJECT(glue_object_guard, &frame, 20, 10, -1, &gp, 1, 0));
    ASSERT_EQ(a->read_property(), b->read_property());
    PROPERTY_DIALOG *d = static_cast<PROPERTY_DIALOG *>(a->get_property()->invoke_property_dialog(
        X, Y, task_func(&GRAPHIC_OBJECT_CORE::notify_property_change), a.get(), nullptr));
    ASSERT_NE(d, nullptr);
    d->draw();
    d->get_quick_palette()->set_colour(5, 77);
    ev.press(cell_x(5), cell_y(5));
    EXPECT_EQ(a->get_colour(), 77);
    EXPECT_EQ(b->get_colour(), 200);
    EXPECT_EQ(b->read_property()->get_callback(), nullptr) << "the dialog's callback is in the changed one only";
    EXPECT_NE(a->read_property(), b->read_property());
    ev.send(ZE_ZONE_ACTIVATED, d->get_x2() + 1, Y + 20);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
}

TEST_F(DialogTest, ThePropertysColourIsShownInItsCellOrInCellFifteen) {
    struct {
        int colour, want_sel, want_cell15;
    } cases[] = {{3, 3, 15}, {201, 15, 201}};
    for (auto c : cases) {
        delete QUICK_PALETTE::quick_palette;
        LINE_PROPERTY *p = line_property();
        p->set_colour(c.colour);
        PROPERTY_DIALOG *d = open(p);
        EXPECT_EQ(d->get_quick_palette()->get_selected_colour(), c.want_sel) << c.colour;
        EXPECT_EQ(d->get_quick_palette()->get_colour(15), c.want_cell15);
        delete d;
        delete p;
    }
    EXPECT_TRUE(owner.calls.empty()) << "drawing reports nothing";
}

TEST_F(DialogTest, TheDropperPicksIntoCellFifteenWhenNoCellIsSelected) {
    draw_solid_box(700, 700, 710, 710, 91);
    LINE_PROPERTY *p = line_property();
    PROPERTY_DIALOG *d = new PROPERTY_DIALOG("property_dialog", X, Y, p, 0);  // not drawn: no selection
    QUICK_PALETTE *q = d->get_quick_palette();
    ASSERT_EQ(q->get_selected_colour(), -1);
    d->dropper_pressed_func(nullptr, nullptr);
    ASSERT_NE(d->get_lens(), nullptr);
    ev.press(705, 705);
    EXPECT_EQ(q->get_selected_colour(), 15);
    EXPECT_EQ(q->get_colour(15), 91);
    EXPECT_EQ(d->get_property()->get_colour(), 91);
    ev.cur.right = 1;
    ev.send(ZE_RIGHT_BUTTON_PRESSED, 705, 705);
    EXPECT_EQ(d->get_lens(), nullptr);
    EXPECT_EQ(owner.calls.size(), 0u) << "no owner was given to this one";
    delete d;
    delete p;
}

TEST_F(DialogTest, APropertyWithoutLineEndsShowsNoSelectionAndIgnoresChoices) {
    RECTANGLE_PROPERTY r;
    r.set_colour(9);
    PROPERTY_DIALOG *d = open(&r);
    EXPECT_EQ(combo(d, "line_end_combobox")->get_selected(), -1);
    EXPECT_EQ(combo(d, "line_start_combobox")->get_selected(), -1);
    d->set_line_end_end(3);
    d->set_line_end_start(3);
    EXPECT_TRUE(owner.calls.empty());
    delete d;
}

TEST_F(DialogTest, TheGroupSwitchEditsTheBackgroundInADialogAtTheSamePlace) {
    GROUP_PROPERTY own;
    own.set_colour(40);
    GROUP_BACKGROUND_PROPERTY background;
    background.set_colour(50);
    CONTROL_FRAME *f = own.invoke_property_dialog(X, Y, task_func(&OWNER::changed), &owner, &background);
    f->draw();
    ICON *icon = get_icon_control(static_cast<CONTROL_FRAME *>(f)->get_control("group_background_icon"));
    int ix = icon->get_x1(), iy = icon->get_y1();
    EXPECT_EQ(px(ix + 21, iy + 21), blk_pixels(group_background2_icon_up)[21 * 42 + 21]);
    ev.press(ix + 21, iy + 21);
    ASSERT_EQ(CONTROL_FRAME::get_count(), 1);
    PROPERTY_DIALOG *d = get_property_dialog_control(CONTROL_FRAME::get_control_frame(0));
    EXPECT_NE(d, f);
    EXPECT_EQ(d->get_x1(), X);
    EXPECT_EQ(d->get_y1(), Y);
    EXPECT_EQ(d->get_property()->get_type(), GROUP_BACKGROUND_PROPERTY_TYPE);
    EXPECT_EQ(d->get_property()->get_colour(), 50);
    // Shown pressed while the background is edited.
    for (int k : {0, 1, 41 * 42 + 41, 21 * 42 + 3})
        EXPECT_EQ(px(ix + k % 42, iy + k / 42), blk_pixels(group_background2_icon_down)[k]) << k;
    ev.press(cell_x(6), cell_y(6));
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.last->get_type(), GROUP_BACKGROUND_PROPERTY_TYPE);
    EXPECT_EQ(owner.last->get_colour(), 6);
    EXPECT_EQ(background.get_colour(), 50);
    delete d;
}

// The pictures of the drop-down options, against the line-end geometry:
// an arrow of type 2 ends at the tip with its base 10 back, 3 to either
// side; a ball of type 4 has radius 7 and touches the tip from inside.
TEST_F(DialogTest, OptionPicturesDrawTheHeadsAtTheirEnds) {
    COLOUR_PROPERTIES c;
    c[2] = 30;
    c[3] = 1;
    const int x1 = 100, y1 = 100, x2 = 199, y2 = 124, ym = 112;
    struct {
        const char *what;
        void (*draw)(int, int, int, int, int, COLOUR_PROPERTIES *);
        int type;
        std::vector<std::vector<int>> ink, bg;  // points (x, y) and the colour they must have
    } cases[] = {
        {"end arrow", draw_line_end_option, 2, {{x2 - 4, ym}, {x2 - 14, ym + 3}, {x2 - 14, ym - 3}, {x1 + 4, ym}},
         {{x2 - 14, ym + 5}, {x2 - 3, ym}, {x1 + 3, ym}}},
        {"start arrow", draw_line_start_option, 2, {{x1 + 4, ym}, {x1 + 14, ym + 3}, {x1 + 14, ym - 3}},
         {{x1 + 14, ym + 5}, {x1 + 3, ym}}},
        {"end ball", draw_line_end_option, 4, {{x2 - 11, ym + 7}, {x2 - 11, ym - 7}, {x2 - 4, ym}},
         {{x2 - 11, ym + 9}, {x2 - 20, ym - 5}}},
        {"plain end", draw_line_end_option, 1, {{x2 - 4, ym}}, {{x2 - 10, ym + 2}, {x2 - 3, ym}}},
    };
    for (auto &k : cases) {
        k.draw(k.type, x1, y1, x2, y2, &c);
        for (auto &p : k.ink)
            EXPECT_EQ(px(p[0], p[1]), 1) << k.what << " " << p[0] << "," << p[1];
        for (auto &p : k.bg)
            EXPECT_EQ(px(p[0], p[1]), 30) << k.what << " " << p[0] << "," << p[1];
        EXPECT_EQ(px(x1 - 1, ym), BG) << "nothing outside the box";
    }
    // None: the ring of radius 7 in colour 4 at the head's end.
    draw_line_end_option(0, x1, y1, x2, y2, &c);
    EXPECT_EQ(px(x2 - 11 + 7, ym), 4);
    EXPECT_EQ(px(x2 - 11, ym - 7), 4);
    draw_line_start_option(0, x1, y1, x2, y2, &c);
    EXPECT_EQ(px(x1 + 11 - 7, ym), 4);
    // Thickness option 6: a line 5 wide at (5 + 1) / 2 above the middle,
    // a band from 2 above that row to 2 below it.
    draw_thickness_option(6, x1, y1, x2, y2, &c);
    for (int y = ym - 5; y <= ym - 1; y++)
        EXPECT_EQ(px(x1 + 50, y), 1) << y;
    EXPECT_EQ(px(x1 + 50, ym - 6), 30);
    EXPECT_EQ(px(x1 + 50, ym), 30);
}

// ---------------------------------------------------------------- category editor

class CatTest : public DialogTest {
  protected:
    CAT_SELECTOR *open_editor(CATAGORY_LIST *l) {
        CAT_SELECTOR *s = new CAT_SELECTOR("cat_selector", 0, 0, "Category Update", l, task_func(&OWNER::completed),
                                           task_func(&OWNER::aborted), &owner);
        s->draw();
        return s;
    }
    void type_name(CAT_SELECTOR *s, const char *name, bool ret) {
        TEXT_FIELD *f = s->get_name_field();
        f->write("%s", "");
        // A press on the field gives it the keys.
        ev.press(f->get_x1() + 10, f->get_y1() + 5);
        ev.release(f->get_x1() + 10, f->get_y1() + 5);
        for (const char *c = name; *c; c++) {
            ev.cur.key = *c;
            ev.send(ZE_CHAR_RECEIVED, f->get_x1() + 10, f->get_y1() + 5);
        }
        if (ret) {
            ev.cur.key = 13;
            ev.send(ZE_CHAR_RECEIVED, f->get_x1() + 10, f->get_y1() + 5);
        }
    }
    void click(CONTROL *c) {
        // The press may close the editor: the control is not touched after it.
        int x = (c->get_x1() + c->get_x2()) / 2, y = (c->get_y1() + c->get_y2()) / 2;
        ev.press(x, y);
        ev.release(x, y);
    }
    void button(CAT_SELECTOR *s, const char *name) { click(s->locate_control(name)); }
    CHECKBOX *kind_box(CAT_SELECTOR *s, const char *name) { return get_checkbox_control(s->locate_control(name)); }
};

TEST_F(CatTest, ReturnCreatesACategoryAndTheCircleBoxReportsBitSixteen) {
    CATAGORY_LIST l;
    CAT_SELECTOR *s = open_editor(&l);
    type_name(s, "red", true);
    ASSERT_EQ(l.get_len(), 1);
    EXPECT_STREQ(l.get_name(0), "red");
    CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
    ASSERT_GE(all.get_id("red"), 0) << "created in the registry";
    EXPECT_EQ(all.get_mask("red"), 0u);
    EXPECT_EQ(s->get_property_dialog()->get_property()->get_colour(), DEFAULT_PROPERTY::default_property->get_colour());
    EXPECT_EQ(s->get_available_opt_cnt(), 0) << "the tree is the one the editor was opened with";

    CHECKBOX *circle = kind_box(s, "circle_property_radio_button");
    click(circle);
    ASSERT_EQ(owner.lists.size(), 1u) << "reported at once";
    EXPECT_EQ(owner.lists[0].get_len(), 1);
    EXPECT_EQ(l.get_mask("red"), 16u);
    // A colour in the embedded dialog: the category's property changes.
    PROPERTY_DIALOG *d = s->get_property_dialog();
    d->get_quick_palette()->set_colour(2, 70);
    ev.press(d->get_quick_palette()->frame_x1() + 2 * 16 + 4, d->get_quick_palette()->frame_y1() + 4);
    ASSERT_EQ(owner.lists.size(), 2u);
    EXPECT_EQ(all.get_property("red")->get_colour(), 70);
    EXPECT_EQ(all.get_mask("red"), 16u) << "the mask stays";

    button(s, "ok_button");
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0) << "gone before the report";
    ASSERT_EQ(owner.lists.size(), 3u);
    EXPECT_STREQ(owner.lists[2].get_name(0), "red");
}

TEST_F(CatTest, AChangeGoesToTheCategoryLoadedNotToANameTypedWithoutReturn) {
    CATAGORY_LIST l;
    CAT_SELECTOR *s = open_editor(&l);
    type_name(s, "red", true);
    type_name(s, "blue", true);
    // Select red in the active list, then type a name without Return.
    s->cat_active_item_selected(0, 0);
    EXPECT_STREQ(s->get_loaded_name(), "red");
    type_name(s, "blue", false);
    click(kind_box(s, "line_property_radio_button"));
    PROPERTY_DIALOG *d = s->get_property_dialog();
    d->set_line_thickness(5);
    CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
    EXPECT_EQ(all.get_mask("red"), 1u);
    EXPECT_EQ(all.get_property("red")->get_line_thickness(), 4);
    EXPECT_EQ(all.get_mask("blue"), 0u) << "blue is left alone";
    EXPECT_NE(all.get_property("blue")->get_line_thickness(), 4);
    // An unknown name typed without Return changes nothing unknown.
    type_name(s, "green", false);
    d->set_line_thickness(7);
    EXPECT_LT(all.get_id("green"), 0);
    EXPECT_EQ(all.get_property("red")->get_line_thickness(), 6);
    // Escape in the name field abandons the editor.
    TEXT_FIELD *f = s->get_name_field();
    ev.cur.key = 27;
    ev.send(ZE_CHAR_RECEIVED, f->get_x1() + 10, f->get_y1() + 5);
    EXPECT_EQ(owner.aborts, 1);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
}

// After ENTER the current list is that of a category whose property the
// next change replaces: the editor must find it again (under ASan a stale
// list is a use after free).
TEST_F(CatTest, EnterExitAndChangesInsideAnEnteredCategory) {
    CATAGORY_LIST::all_catagories().create("outer");  // in the tree the editor shows
    CATAGORY_LIST l;
    CAT_SELECTOR *s = open_editor(&l);
    type_name(s, "outer", true);
    button(s, "enter_button");
    EXPECT_EQ(s->get_top(), 1);
    EXPECT_EQ(s->get_route_opt_cnt(), 1);
    EXPECT_STREQ(s->get_route_opt(0), "outer");
    EXPECT_EQ(s->get_active_opt_cnt(), 0);
    // A change to outer's property replaces it (and the list it holds).
    PROPERTY_DIALOG *d = s->get_property_dialog();
    d->set_line_thickness(3);
    type_name(s, "inner", true);
    ASSERT_EQ(s->get_active_opt_cnt(), 1);
    EXPECT_STREQ(s->get_active_opt(0), "inner");
    CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
    ASSERT_EQ(all.get_property("outer")->get_catagory_list()->get_len(), 1) << "inner is in outer";
    // A change of inner, then of outer again: outer keeps inner.
    s->get_property_dialog()->set_line_thickness(4);
    s->cat_available_item_selected(0, 1);
    EXPECT_STREQ(s->get_loaded_name(), "outer");
    s->get_property_dialog()->set_line_thickness(5);
    EXPECT_EQ(all.get_property("outer")->get_catagory_list()->get_len(), 1);
    EXPECT_EQ(all.get_property("outer")->get_line_thickness(), 4);
    type_name(s, "inner", false);
    button(s, "enter_button");
    EXPECT_EQ(s->get_top(), 2);
    button(s, "exit_button");
    button(s, "exit_button");
    EXPECT_EQ(s->get_top(), 0);
    button(s, "exit_button");
    EXPECT_EQ(s->get_top(), 0) << "EXIT at the root does nothing";
    type_name(s, "outer", false);
    button(s, "enter_button");
    button(s, "ok_button");
    ASSERT_FALSE(owner.lists.empty());
    EXPECT_EQ(owner.lists.back().get_len(), 1);
    EXPECT_STREQ(owner.lists.back().get_name(0), "outer") << "OK reports the root list";
}

TEST_F(CatTest, TheAvailableTreeShowsChildrenWhenExpandedAndACycleOnce) {
    CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
    all.create("a");
    all.create("b");
    all.create("self");
    // Names alone: the categories keep their properties.
    all.get_property("a")->get_catagory_list()->append("b", nullptr, 0);
    all.get_property("self")->get_catagory_list()->append("self", nullptr, 0);
    CATAGORY_LIST l;
    CAT_SELECTOR *s = open_editor(&l);
    auto rows = [&] {
        std::vector<std::string> r;
        for (int i = 0; i < s->get_available_opt_cnt(); i++)
            r.push_back(s->get_available_opt(i));
        return r;
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{"+ a", "  b", "+ self"}));
    s->cat_available_item_selected(0, 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"- a", "  .. b", "  b", "+ self"}));
    s->cat_available_item_selected(3, 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"- a", "  .. b", "  b", "- self", "+ .. self"}));
    s->cat_available_item_selected(4, 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"- a", "  .. b", "  b", "- self", "- .. self"}));
    EXPECT_STREQ(s->get_message()->get_control_text(), "cat 4 'self'");
    // A double click adds the category to the list.
    s->cat_available_item_selected_and_accepted(2, 1);
    ASSERT_EQ(l.get_len(), 1);
    EXPECT_STREQ(l.get_name(0), "b");
    s->cat_active_item_selected(5, 0);
    EXPECT_STREQ(s->get_message()->get_control_text(), "cat 5 '<<NULL>>'");
    delete s;
}

// Chains of categories against the paths: the trace holds 19 lists (the
// root's among them), the tree 100; deeper, each says so once and is cut
// there, and OK reports as usual.
TEST_F(CatTest, OkOnAHierarchyDeeperThanThePathsReportsAndGoesOn) {
    struct {
        int depth;
        bool trace_cut, tree_cut;
    } cases[] = {{18, false, false}, {20, true, false}, {150, true, true}};
    for (auto c : cases) {
        CATAGORY_LIST::reset_all_catagory_tables();
        CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
        for (int i = 0; i < c.depth; i++)
            all.create(("c" + std::to_string(i)).c_str());
        for (int i = 0; i + 1 < c.depth; i++)
            all.get_property(("c" + std::to_string(i)).c_str())
                ->get_catagory_list()
                ->append(("c" + std::to_string(i + 1)).c_str(), nullptr, 0);
        CATAGORY_LIST l;
        l.append("c0", nullptr, 0);
        owner.lists.clear();
        CapturedLog log;
        CAT_SELECTOR *s = open_editor(&l);
        EXPECT_EQ(log.text().find("catagory stack overflow") != std::string::npos, c.tree_cut) << c.depth;
        button(s, "ok_button");
        EXPECT_EQ(log.text().find("recursion stack overflow") != std::string::npos, c.trace_cut) << c.depth;
        EXPECT_EQ(owner.lists.size(), 1u) << c.depth;
        EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
        ZONE::purge_destroyed_zones();
    }
}

// The editor the properties open: on a copy, titled, at the corner; the
// owner hears each change and the end, and nothing on CANCEL.
TEST_F(CatTest, AnObjectsEditorWorksOnACopyAndGoesWithItsEnd) {
    LINE_PROPERTY p;
    p.get_catagory_list()->create("x");
    p.invoke_catagory_dialog(task_func(&OWNER::completed), &owner);
    ASSERT_EQ(CONTROL_FRAME::get_count(), 1);
    CAT_SELECTOR *s = get_cat_selector_control(CONTROL_FRAME::get_control_frame(0));
    EXPECT_EQ(s->get_x1(), 0);
    EXPECT_EQ(s->get_y1(), 0);
    EXPECT_NE(s->get_root_list(), p.get_catagory_list());
    type_name(s, "y", true);
    EXPECT_EQ(p.get_catagory_list()->get_len(), 1) << "the object's list is not touched";
    button(s, "ok_button");
    ASSERT_EQ(owner.lists.size(), 1u);
    EXPECT_EQ(owner.lists[0].get_len(), 2);
    p.invoke_catagory_dialog(task_func(&OWNER::completed), &owner);
    s = get_cat_selector_control(CONTROL_FRAME::get_control_frame(0));
    // A name the list holds without any category: selecting it loads
    // nothing, so a change in the dialog lands nowhere.
    s->get_root_list()->append("orphan", nullptr, 0);
    int orphan = s->get_root_list()->get_id("orphan");
    s->cat_active_item_selected(0, 0);
    EXPECT_STREQ(s->get_loaded_name(), "x");
    s->cat_active_item_selected(orphan, 0);
    EXPECT_EQ(s->get_loaded_name(), nullptr);
    s->get_property_dialog()->set_line_thickness(9);
    EXPECT_NE(CATAGORY_LIST::all_catagories().get_property("x")->get_line_thickness(), 8);
    EXPECT_LT(CATAGORY_LIST::all_catagories().get_id("orphan"), 0);
    button(s, "cancel_button");
    EXPECT_EQ(owner.lists.size(), 1u);
    EXPECT_EQ(owner.aborts, 0);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
}

}  // namespace

namespace {

// A frame the RESULT command finds by its name.
class DWIN_FRAME : public CONTROL_FRAME {
  public:
    DWIN_FRAME() : CONTROL_FRAME("dwin", CT_DWIN) { set_coord(900, 700, 1000, 760); }
    void init_control_frame() override {}
};
int refreshed_windows = 0;
void count_refresh(CONTROL_FRAME *f) { refreshed_windows += f->get_name() == std::string("dwin"); }

// The effective-property rows: the icon through the translation of 254
// (line) and 253 (fill), then the sample box in colour 26 and, for an
// outline kind or an empty fill, the sample line in the colour.
TEST_F(CatTest, EffectiveRowsShowTheCategoriesColourAndResultRefreshesEveryWindow) {
    CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
    all.create("warm");
    all.get_property("warm")->set_colour(70);
    all.get_property("warm")->make_filled(1);
    all.get_property("warm")->set_line_thickness(1);
    all.set_mask(all.get_id("warm"), 1u << 5 | 1u << 0);  // rectangles and lines
    CATAGORY_LIST l;
    l.append("warm", nullptr, 0);
    CAT_SELECTOR *s = open_editor(&l);
    COLOUR_PROPERTIES c;
    struct {
        int row;
        SCRN_BLK *icon;
        int line, fill, sample;  // what 254 and 253 show, and the sample line's colour
    } rows[] = {
        {0, rectangle_icon, 70, 70, 26},  // filled: no sample line
        {4, line_icon, 70, -1, 70},
        {1, circle_icon, 0, 26, 26},  // not in the mask: no attributes (colour 0, no line, not filled)
    };
    for (auto &r : rows) {
        s->draw_effective_property_status_opt(r.row, 10, 650, 300, 681, &c);
        int w = r.icon->xlen, h = r.icon->ylen;
        int lines = 0, fills = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                int v = blk_pixels(r.icon)[y * w + x];
                if (v == 254)
                    lines += px(10 + x, 650 + y) == r.line;
                if (v == 253)
                    fills += px(10 + x, 650 + y) == r.fill;
            }
        EXPECT_GT(lines, 20) << r.row;
        if (r.fill >= 0) {
            EXPECT_GT(fills, 20) << r.row;
        }
        int a = 10 + w + 8;  // the shipped line offset
        EXPECT_EQ(px(a + 50, 650 + h / 2), r.sample) << r.row;
        EXPECT_EQ(px(a + 50, 652), 26) << r.row;
    }

    // RESULT: every window named "dwin" through the window hook.
    DWIN_FRAME *w1 = new DWIN_FRAME(), *w2 = new DWIN_FRAME();
    w1->draw();
    w2->draw();
    cat_selector_refresh_window = count_refresh;
    s->result_func(nullptr, nullptr);
    EXPECT_EQ(refreshed_windows, 2);
    cat_selector_refresh_window = nullptr;
    CapturedLog log;
    s->result_func(nullptr, nullptr);
    EXPECT_NE(log.text().find("no drawing window can be refreshed"), std::string::npos);
    delete w2;
    delete w1;
    delete s;
}

}  // namespace
