// The change-level dialog on a memory screen, over a stand-in drawing
// window that installs the window services with the list rules of the
// real one: its layout, the spinner's levels, FRONT and BACK, the repaint
// of the uncovered part of the object, closing when the pointer leaves, and
// what happens while no window has installed its services.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/change_level_dialog.h"
#include "objects/test_kinds.h"
#include "raster/box.h"
#include "settings/db.h"
#include "settings/settings_test_util.h"
#include "toolkit/button.h"
#include "toolkit/dwin_object_hooks.h"
#include "toolkit/spinner.h"
#include "toolkit/text_field.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Tests build a FAKE_DWIN filled with PAINTED objects, open the dialog on one of them through the
// object's own change_level call, and drive it by typing, clicks or raw events. The dialog reaches
// the window through the global dwin_object_hooks, whose lambdas turn the DWIN handle back into
// the FAKE_DWIN and act on its list. An object's id must equal its list index, and a later index
// is drawn on top. SetUp saves both global service tables before replacing them and TearDown
// restores them. Tests that build several windows delete dialog and window and purge destroyed
// zones between rounds.
struct BOX {
    int x1, y1, x2, y2;
    // Both corners belong to the box, so {20, 20, 120, 120} holds 101 x 101 pixels and a point at
    // x2 + 1 is the first one outside.
    bool has(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// A test object that fills its bounding rectangle with its own colour.
class PAINTED : public TEST_OBJECT {
  public:
    // The base receives zero coordinates; the rectangle that drawing and box() work with is the
    // one set here, so it matches the SHAPES table exactly.
    PAINTED(DDEV *d, const char *name, int paint_colour, BOX b)
        : TEST_OBJECT(d, nullptr, 0, 0, 0, 0, name), paint(paint_colour) {
        set_bounding_rectangle(b.x1, b.y1, b.x2, b.y2);
    }
    // The label is recorded at destruction, which lets a test tell a move through the list from a
    // delete that went too far.
    ~PAINTED() override { deleted.push_back(label); }
    // The whole rectangle takes one colour, so a single pixel tells which object lies on top
    // there.
    void draw_object(int) override { draw_solid_box(get_bx1(), get_by1(), get_bx2(), get_by2(), paint); }
    BOX box() const { return BOX{get_bx1(), get_by1(), get_bx2(), get_by2()}; }
    int paint;
    // Shared by all objects and outliving them. Deleting a window adds the labels of its objects,
    // so a test that builds another window has to clear this first.
    static std::vector<std::string> deleted;
};
std::vector<std::string> PAINTED::deleted;

const BOX WINDOW = {0, 0, 399, 299};
const int WINDOW_FACE = 7;

// The drawing window as the dialog sees it: a base frame with an object
// list whose indices are the objects' ids.
class FAKE_DWIN : public CONTROL_FRAME {
  public:
    // The DWIN pointer stored in ddev is a handle made from this very object; window_of() undoes
    // the cast. Objects built with this ddev therefore lead the hooks to this window.
    FAKE_DWIN() : CONTROL_FRAME("dwin", CT_DWIN) {
        set_coord(WINDOW.x1, WINDOW.y1, WINDOW.x2, WINDOW.y2);
        ddev.dwin = reinterpret_cast<DWIN *>(this);
    }
    // The window owns the objects in its list. A slot emptied by the extract hook holds null, and
    // deleting null does nothing.
    ~FAKE_DWIN() override {
        for (GRAPHIC_OBJECT_CORE *o : list)
            delete o;
    }
    void init_control_frame() override {}
    // The face is painted first and the objects after it in list order, so the last one in the
    // list ends up in front.
    void draw_control() override {
        draw_solid_box(WINDOW.x1, WINDOW.y1, WINDOW.x2, WINDOW.y2, WINDOW_FACE);
        draw_all();
    }
    // Empty slots are skipped, since the list holds one between extract and delete_item. The face
    // is not painted here: a repaint clipped to one object's rectangle has that object to cover
    // every pixel of it.
    void draw_all() {
        for (GRAPHIC_OBJECT_CORE *o : list)
            if (o)
                o->dwin_draw();
    }
    // Gives the entries from the given index on their index as id, clearing the old id first.
    // Entries before it are left alone, so a caller passes the lowest index whose content has
    // moved.
    void renumber(size_t from) {
        for (size_t k = from; k < list.size(); k++)
            if (list[k]) {
                list[k]->reset_id();
                list[k]->set_id((int)k);
            }
    }
    // A bad index becomes a test failure instead of an access outside the vector; the hooks that
    // use this then return without touching the list.
    bool index_ok(int i, const char *what) {
        if (i >= 0 && i < (int)list.size())
            return true;
        ADD_FAILURE() << what << " outside the list: " << i;
        return false;
    }
    // Labels from back to front. An empty slot shows as "_", so a gap that was not closed makes
    // the comparison fail, for example "AB_DE" against "ABDE". The cast relies on the list holding
    // PAINTED objects alone.
    std::string order() const {
        std::string s;
        for (GRAPHIC_OBJECT_CORE *o : list)
            s += o ? static_cast<PAINTED *>(o)->label : "_";
        return s;
    }
    // Every object's id is its index.
    void expect_ids() const {
        for (size_t k = 0; k < list.size(); k++) {
            if (list[k]) {
                EXPECT_EQ(list[k]->get_id(), (int)k) << static_cast<PAINTED *>(list[k])->label;
            }
        }
    }

    DDEV ddev;
    std::vector<GRAPHIC_OBJECT_CORE *> list;
    // draw_all_calls counts requests that come through the hook; the window's own draw_control
    // calls draw_all() directly and leaves it unchanged.
    int draw_all_calls = 0, dirty_marks = 0, clip_pushes = 0;
};

// The cast back must name the same type the constructor cast from; only then is the pointer the
// original one.
FAKE_DWIN *window_of(DWIN *w) { return reinterpret_cast<FAKE_DWIN *>(w); }

void install_fake_window_services() {
    DWIN_OBJECT_HOOKS &h = dwin_object_hooks;
    h.frame = [](DWIN *w) -> CONTROL_FRAME * { return window_of(w); };
    h.get_len = [](DWIN *w) { return (int)window_of(w)->list.size(); };
    // The two objects trade places and the rest stay. Renumbering from 0 covers both changed
    // indices whichever of i and j is smaller.
    h.swap = [](DWIN *w, int i, int j) {
        FAKE_DWIN *f = window_of(w);
        if (!f->index_ok(i, "swap") || !f->index_ok(j, "swap"))
            return;
        std::swap(f->list[i], f->list[j]);
        f->renumber(0);
    };
    // Takes the object out but leaves its slot, so the length and the other ids stay as they are.
    // The caller has to remove the empty slot with delete_item afterwards.
    h.extract = [](DWIN *w, int i) -> GRAPHIC_OBJECT_CORE * {
        FAKE_DWIN *f = window_of(w);
        if (!f->index_ok(i, "extract"))
            return nullptr;
        GRAPHIC_OBJECT_CORE *o = f->list[i];
        f->list[i] = nullptr;
        return o;
    };
    // Deletes whatever the slot still holds and closes the gap. After an extract that is null and
    // no object dies; without it the object itself would be destroyed and its label would appear
    // in PAINTED::deleted.
    h.delete_item = [](DWIN *w, int i) {
        FAKE_DWIN *f = window_of(w);
        if (!f->index_ok(i, "delete_item"))
            return;
        delete f->list[i];
        f->list.erase(f->list.begin() + i);
        f->renumber(i);
    };
    // The new id is the index just filled: with four objects left in the list, the appended one
    // gets id 4.
    h.append = [](DWIN *w, GRAPHIC_OBJECT_CORE *o) {
        FAKE_DWIN *f = window_of(w);
        f->list.push_back(o);
        o->set_id((int)f->list.size() - 1);
    };
    // Everything from index i on moves up by one and is numbered again; i equal to the length puts
    // the object at the end. The index is not checked here.
    h.insert_item = [](DWIN *w, GRAPHIC_OBJECT_CORE *o, int i) {
        FAKE_DWIN *f = window_of(w);
        f->list.insert(f->list.begin() + i, o);
        f->renumber(i);
    };
    // Pushes the whole window as a clip region and counts it. The matching pop comes through
    // object_core_services, and tests compare the clip stack's depth before and after.
    h.push_clip_region = [](DWIN *w) {
        window_of(w)->clip_pushes++;
        push_clip_region(WINDOW.x1, WINDOW.y1, WINDOW.x2, WINDOW.y2);
    };
    h.draw_all_objects = [](DWIN *w) {
        window_of(w)->draw_all_calls++;
        window_of(w)->draw_all();
    };
    h.set_window_dirty = [](DWIN *w) {
        window_of(w)->dirty_marks++;
        return 0;
    };
}

// Five objects A to E, levels 0 to 4, overlapping in places; F for a sixth.
struct SHAPE {
    const char *name;
    int colour;
    BOX box;
};
// A overlaps B, C and E, and B also overlaps C, so a change of order shows in pixels there. D and
// F touch no other shape. make_window() takes the first n entries, so n may be at most 6.
const SHAPE SHAPES[] = {
    {"A", 1, {20, 20, 120, 120}},  {"B", 2, {60, 60, 160, 160}},   {"C", 3, {100, 20, 200, 80}},
    {"D", 4, {250, 200, 300, 250}}, {"E", 5, {0, 0, 30, 30}},      {"F", 6, {330, 20, 390, 60}},
};

class ChangeLevelTest : public WidgetTest {
  protected:
    // launch_dir holds allocated memory, hence free and strdup rather than a plain assignment. It
    // is set before the first SetUp reads the chg_level values.
    static void SetUpTestSuite() {
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
    }
    void SetUp() override {
        WidgetTest::SetUp();
        // Both tables must be copied before the fakes go in, or TearDown would restore the fakes.
        // One test also puts saved_hooks back early to run without a window.
        saved_hooks = dwin_object_hooks;
        saved_services = object_core_services;
        install_fake_window_services();
        // Clipping asked for by the object core goes to the raster's own clip stack, the one the
        // tests inspect.
        object_core_services.push_clip = [](int x1, int y1, int x2, int y2) { push_clip_region(x1, y1, x2, y2); };
        object_core_services.pop_clip = pop_clip_region;
        install_change_level_dialog();
        PAINTED::deleted.clear();
        // The order fixes the indices used by the layout test: 0 and 1 are the dialog's size, 2 to
        // 5 the spinner, 6 to 9 FRONT and 10 to 13 BACK, each control as x, y, width, height.
        for (const char *k : {"chg_level.width", "chg_level.height", "chg_level.spinner_x1", "chg_level.spinner_y1",
                              "chg_level.spinner_width", "chg_level.spinner_height", "chg_level.front_button_x",
                              "chg_level.front_button_y", "chg_level.front_button_xlen",
                              "chg_level.front_button_ylen", "chg_level.back_button_x", "chg_level.back_button_y",
                              "chg_level.back_button_xlen", "chg_level.back_button_ylen"}) {
            int v = 0;
            get_db_val(k, v);
            key.push_back(v);
        }
    }
    // The base teardown runs first, while the fakes are still installed, so whatever it does to
    // remaining frames still finds them.
    void TearDown() override {
        WidgetTest::TearDown();
        dwin_object_hooks = saved_hooks;
        object_core_services = saved_services;
    }
    // The window with the first n objects, drawn.
    void make_window(int n = 5) {
        // The list is filled directly and not through the append hook, so this works when no hooks
        // are installed. An earlier window is not deleted here; win is simply overwritten.
        win = new FAKE_DWIN();
        for (int i = 0; i < n; i++) {
            const SHAPE &s = SHAPES[i];
            PAINTED *o = new PAINTED(&win->ddev, s.name, s.colour, s.box);
            win->list.push_back(o);
            o->set_id(i);
        }
        win->draw();
    }
    PAINTED *object(const char *name) {
        for (GRAPHIC_OBJECT_CORE *o : win->list)
            if (o && static_cast<PAINTED *>(o)->label == name)
                return static_cast<PAINTED *>(o);
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }
    // Opens the dialog the way the object menu's "level" does, with the
    // pointer at (px, py); the dialog lies at (px - 8, py - 8).
    CHANGE_LEVEL_DIALOG *open(GRAPHIC_OBJECT_CORE *o, int px = 48, int py = 108) {
        // The new dialog must add exactly one control frame, and it is taken as the last frame.
        // The checked cast ends the program if that frame is of another kind. The default pointer
        // (48, 108) puts the dialog at (40, 100), over the lower part of A.
        int before = CONTROL_FRAME::get_count();
        o->change_level(px, py);
        EXPECT_EQ(CONTROL_FRAME::get_count(), before + 1);
        dialog = get_change_level_dialog_control(CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1));
        return dialog;
    }
    void type_level(const std::string &text) {
        TEXT_FIELD *f = dialog->get_spinner()->get_value_textfield();
        // The cursor goes to the start and 40 deletes empty the field, more than the short texts
        // used here need. The final 13 is a carriage return, which enters the value; callers check
        // the list right after it.
        f->write_char_to_text_field(KEY_HOME);
        for (int i = 0; i < 40; i++)
            f->write_char_to_text_field(KEY_DELETE);
        for (unsigned char c : text)
            f->write_char_to_text_field(c);
        f->write_char_to_text_field(13);
    }
    void click(CONTROL *c) {
        int x = (c->get_x1() + c->get_x2()) / 2, y = (c->get_y1() + c->get_y2()) / 2;
        ev.press(x, y);
        ev.release(x, y);
    }
    std::string spinner_text() { return dialog->get_spinner()->get_control_text(); }
    BOX dialog_box() { return BOX{dialog->get_x1(), dialog->get_y1(), dialog->get_x2(), dialog->get_y2()}; }
    // Pixels are stored row by row, so (x, y) is at index y * W + x; the comparisons below depend
    // on that.
    std::vector<unsigned char> snapshot() {
        std::vector<unsigned char> s;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                s.push_back(px(x, y));
        return s;
    }
    // The colour the window's list puts on top at (x, y), in list order.
    int top_colour(int x, int y) {
        // Starts from the face and keeps the colour of the last object in the list that holds the
        // point. This works the expected pixel out from the list alone, without relying on
        // anything drawn.
        int c = WINDOW_FACE;
        for (GRAPHIC_OBJECT_CORE *o : win->list)
            if (o && static_cast<PAINTED *>(o)->box().has(x, y))
                c = static_cast<PAINTED *>(o)->paint;
        return c;
    }
    // After a change of the object's level: within its rectangle, outside
    // the dialog, the list's new order shows; every other pixel is as
    // before, but for the spinner's field, which shows the new level.
    void expect_repainted(const std::vector<unsigned char> &before, BOX moved, BOX covered) {
        TEXT_FIELD *f = dialog->get_spinner()->get_value_textfield();
        BOX field = {f->get_x1(), f->get_y1(), f->get_x2(), f->get_y2()};
        int wrong = 0;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                if (field.has(x, y))
                    continue;
                // With A moved to the front, (80, 80) must show A's colour 1, while a point
                // outside A or beneath the dialog must keep its old value.
                int want = moved.has(x, y) && !covered.has(x, y) ? top_colour(x, y) : before[(size_t)y * W + x];
                // Up to five wrong pixels are reported one by one; the rest are still counted, so
                // a large error does not flood the output.
                if (px(x, y) != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << (int)px(x, y) << ", not " << want;
            }
        EXPECT_EQ(wrong, 0);
    }

    DWIN_OBJECT_HOOKS saved_hooks;
    OBJECT_CORE_SERVICES saved_services;
    std::vector<int> key;
    FAKE_DWIN *win = nullptr;
    CHANGE_LEVEL_DIALOG *dialog = nullptr;
    EVENTS ev;
};

TEST_F(ChangeLevelTest, TheObjectMenuOpensTheDialogUnderThePointerLaidOutByItsKeys) {
    make_window();
    std::vector<unsigned char> under = snapshot();
    open(object("C"), 48, 108);
    EXPECT_STREQ(dialog->get_name(), "change_level_dialog");
    EXPECT_EQ(dialog->get_control_frame_type(), CT_CHANGE_LEVEL_DIALOG);
    EXPECT_EQ(dialog->get_object(), object("C"));
    EXPECT_TRUE(dialog->has_frame_focus());
    int x = 40, y = 100;
    EXPECT_EQ(dialog->get_x1(), x);
    EXPECT_EQ(dialog->get_y1(), y);
    EXPECT_EQ(dialog->get_x2(), x + key[0]) << "the rectangle runs to x + width";
    EXPECT_EQ(dialog->get_y2(), y + key[1]);
    EXPECT_EQ(dialog->get_border_type(), 5);
    EXPECT_EQ(dialog->get_border_width(), 3);

    SPINNER *s = dialog->get_spinner();
    EXPECT_EQ(s->get_x1(), x + key[2]);
    EXPECT_EQ(s->get_y1(), y + key[3]);
    // A child spans exactly its configured width, hence the - 1, while the dialog's own rectangle
    // runs one pixel further.
    EXPECT_EQ(s->get_x2(), x + key[2] + key[4] - 1);
    EXPECT_EQ(s->get_y2(), y + key[3] + key[5] - 1);
    EXPECT_EQ(spinner_text(), "2") << "the spinner starts at the object's level";

    const struct {
        BUTTON *b;
        const char *name, *text;
        // Index in key of the button's x; its y, width and height are the next three entries.
        int k;
    } buttons[] = {{dialog->get_front_button(), "front_button", "FRONT", 6},
                   {dialog->get_back_button(), "back_button", "BACK", 10}};
    for (const auto &b : buttons) {
        EXPECT_EQ(dialog->find_control(b.name), b.b);
        EXPECT_STREQ(b.b->get_text(), b.text);
        EXPECT_EQ(b.b->get_x1(), x + key[b.k]) << b.name;
        EXPECT_EQ(b.b->get_y1(), y + key[b.k + 1]) << b.name;
        EXPECT_EQ(b.b->get_x2() - b.b->get_x1() + 1, key[b.k + 2]) << b.name;
        EXPECT_EQ(b.b->get_y2() - b.b->get_y1() + 1, key[b.k + 3]) << b.name;
    }
    // The children, in their order, share the dialog's colours.
    ASSERT_EQ(dialog->get_child_count(), 3);
    EXPECT_EQ(dialog->get_child(0), s);
    EXPECT_EQ(dialog->get_child(1), dialog->get_front_button());
    EXPECT_EQ(dialog->get_child(2), dialog->get_back_button());
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(memcmp(dialog->get_child(i)->get_colour_properties(), dialog->get_colour_properties(),
                         sizeof(COLOUR_PROPERTIES)),
                  0);
    // It is on the screen, and the dialog of this size fits 1024 x 768.
    int changed = 0;
    for (int yy = y; yy <= y + key[1]; yy++)
        for (int xx = x; xx <= x + key[0]; xx++)
            changed += px(xx, yy) != under[(size_t)yy * W + xx];
    // More than half of the area has to differ, not all of it, since a dialog pixel may have the
    // same colour as what it covers.
    EXPECT_GT(changed, (key[0] + 1) * (key[1] + 1) / 2);
    EXPECT_LE(key[0] + 1, 1024);
    EXPECT_LE(key[1] + 1, 768);
}

TEST_F(ChangeLevelTest, TheSpinnerMovesTheObjectToTheLevelBroughtIntoTheList) {
    // Each row: objects in the window, the object, the text typed into the
    // spinner, the order of the list afterwards and the spinner's text.
    const struct {
        // The spinner swaps two objects. For the first row 9 is limited to 4, so B at index 1 and
        // E at index 4 trade places and ABCDE becomes AECDB, with A, C and D unmoved.
        int n;
        const char *object, *typed, *order, *shown;
    } rows[] = {
        {5, "B", "9", "AECDB", "4"},         // above the last level: the last, shown
        {6, "C", "5", "ABFDEC", "5"},        // level 2 to 5: the two change places
        {5, "B", "3", "ADCBE", "3"},         // the others keep their levels
        {5, "D", "-3", "DBCAE", "0"},        // below 0: level 0, shown
        {5, "D", "-0.5", "DBCAE", "0"},      // cut toward zero
        {5, "A", "2.7", "CBADE", "2"},       // a fraction: its whole part, shown
        {5, "A", "1e30", "EBCDA", "4"},      // beyond any int
        {5, "E", "4", "ABCDE", "4"},         // the level it has: nothing moves
        {5, "C", "x", "CBADE", "0"},         // no number reads as 0
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.object) + " typed " + r.typed);
        make_window(r.n);
        open(object(r.object));
        type_level(r.typed);
        EXPECT_EQ(win->order(), r.order);
        win->expect_ids();
        EXPECT_EQ(spinner_text(), r.shown);
        // Whether a move is expected follows from the row's order compared with the first n
        // letters. Entering the level the object already has must cause no repaint.
        bool moved = std::string(r.order) != std::string("ABCDEF").substr(0, r.n);
        EXPECT_EQ(win->dirty_marks, moved ? 1 : 0) << "a change repaints and marks the window";
        EXPECT_EQ(win->clip_pushes, moved ? 1 : 0);
        EXPECT_TRUE(PAINTED::deleted.empty());
        // The dialog goes before the window whose object it edits. The log of deleted labels is
        // cleared last, because deleting the window has just filled it.
        delete dialog;
        delete win;
        ZONE::purge_destroyed_zones();
        PAINTED::deleted.clear();
    }
}

TEST_F(ChangeLevelTest, TheArrowsStepTheLevelWithinTheList) {
    make_window();
    open(object("D"));
    SPINNER *s = dialog->get_spinner();
    CONTROL *up = s->find_control("inc_icon"), *down = s->find_control("dec_icon");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    // D starts at level 3 and swaps with E to reach 4. The second step up finds no higher level
    // and must not repaint. The two steps down swap with E and then with C, which gives ABDCE.
    click(up);
    EXPECT_EQ(win->order(), "ABCED");
    EXPECT_EQ(spinner_text(), "4");
    click(up);
    EXPECT_EQ(win->order(), "ABCED") << "no level above the last";
    EXPECT_EQ(spinner_text(), "4");
    EXPECT_EQ(win->dirty_marks, 1);
    click(down);
    click(down);
    EXPECT_EQ(win->order(), "ABDCE") << "each step swaps with the object at the level reached";
    EXPECT_EQ(object("D")->get_id(), 2);
    EXPECT_EQ(spinner_text(), "2");
}

TEST_F(ChangeLevelTest, FrontAndBackMoveTheObjectToAnEndAndCloseTheGap) {
    const struct {
        // Unlike the spinner, the buttons shift the objects between. A sent to the front gives
        // BCDEA, where a swap would have given EBCDA.
        const char *object, *button, *order, *shown;
    } rows[] = {
        {"A", "front_button", "BCDEA", "4"},  // the four others one level down
        {"C", "front_button", "ABDEC", "4"},
        {"E", "front_button", "ABCDE", "4"},  // already in front
        {"E", "back_button", "EABCD", "0"},   // the last level to 0
        {"C", "back_button", "CABDE", "0"},
        {"A", "back_button", "ABCDE", "0"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.object) + " " + r.button);
        make_window();
        PAINTED *o = object(r.object);
        open(o);
        click(dialog->find_control(r.button));
        EXPECT_EQ(win->order(), r.order);
        win->expect_ids();
        EXPECT_EQ(win->list.size(), 5u);
        EXPECT_EQ(spinner_text(), r.shown);
        EXPECT_EQ(dialog->get_object(), o);
        EXPECT_TRUE(PAINTED::deleted.empty()) << "the object leaves its slot before the slot is removed";
        // One mark is expected even when the object is already at that end, unlike the spinner
        // with an unchanged level.
        EXPECT_EQ(win->dirty_marks, 1);
        delete dialog;
        delete win;
        ZONE::purge_destroyed_zones();
        PAINTED::deleted.clear();
    }
}

TEST_F(ChangeLevelTest, ARepaintDrawsTheUncoveredPartOfTheObjectInTheNewOrder) {
    make_window();
    // Before anything moves: E over A over ... as drawn at first.
    EXPECT_EQ(px(25, 25), 5);
    EXPECT_EQ(px(80, 80), 2);
    open(object("A"));
    BOX covered = dialog_box();
    ASSERT_TRUE(covered.has(60, 110)) << "the dialog covers part of A";
    // Depth and rectangle are both kept: an equal depth alone would not show that the current
    // region had been altered.
    int depth = clip_stk_indx;
    CLIP_RECT region = get_clip_region();

    std::vector<unsigned char> before = snapshot();
    click(dialog->get_front_button());
    ASSERT_EQ(win->order(), "BCDEA");
    expect_repainted(before, object("A")->box(), covered);
    EXPECT_EQ(px(80, 80), 1) << "A now lies over B";
    EXPECT_EQ(px(25, 25), 1) << "and over E";
    EXPECT_EQ(px(5, 5), 5) << "E outside A is not drawn again";
    EXPECT_GE(win->draw_all_calls, 1);
    EXPECT_EQ(clip_stk_indx, depth) << "every region pushed is popped";
    CLIP_RECT now = get_clip_region();
    EXPECT_EQ(memcmp(&now, &region, sizeof now), 0);

    // Back to level 0 with the spinner: A and B change places, and again
    // only A's rectangle is drawn.
    before = snapshot();
    // The list is BCDEA with A at level 4, so entering 0 swaps A with B and gives ACDEB.
    type_level("0");
    ASSERT_EQ(win->order(), "ACDEB");
    expect_repainted(before, object("A")->box(), covered);
    EXPECT_EQ(px(80, 80), 2) << "B in front of A again";
    EXPECT_EQ(win->dirty_marks, 2) << "the rest of the window waits for the full redraw";
    EXPECT_EQ(clip_stk_indx, depth);
}

TEST_F(ChangeLevelTest, LeavingTheDialogClosesItAndTheChangesStay) {
    make_window();
    std::vector<unsigned char> under = snapshot();
    open(object("B"));
    BOX b = dialog_box();
    // Over the dialog's face and its buttons it stays.
    ev.send(ZE_ZONE_ACTIVATED, b.x1 + 2, b.y2 - 2);
    ev.send(ZE_ZONE_ACTIVATED, (b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 2);
    click(dialog->get_back_button());
    ASSERT_EQ(win->order(), "BACDE");
    EXPECT_EQ(CONTROL_FRAME::get_count(), 2);
    // One pixel beyond its edge, it is gone.
    ev.send(ZE_ZONE_ACTIVATED, b.x2 + 1, b.y1);
    EXPECT_EQ(CONTROL_FRAME::get_count(), 1);
    EXPECT_EQ(CONTROL_FRAME::get_control_frame(0), win);
    EXPECT_EQ(win->order(), "BACDE");
    win->expect_ids();
    // What lay beneath the dialog is back.
    int wrong = 0;
    // The pixels expected are those from before the dialog opened, even where the order has
    // changed since: (60, 110) showed B then, and A would cover it in the new order. That waits
    // for a full redraw.
    for (int y = b.y1; y <= b.y2; y++)
        for (int x = b.x1; x <= b.x2; x++)
            if (px(x, y) != under[(size_t)y * W + x])
                wrong++;
    EXPECT_EQ(wrong, 0);
    ZONE::purge_destroyed_zones();
    EXPECT_TRUE(PAINTED::deleted.empty());
}

TEST_F(ChangeLevelTest, ADialogClosesAnywhereOnTheScreen) {
    make_window();
    // BOX serves as a point here, with x1 and y1 alone used: two screen corners, the column just
    // left of the dialog at x = 40, and a place outside the 400 x 300 window.
    for (BOX p : {BOX{0, 0, 0, 0}, BOX{W - 1, H - 1, 0, 0}, BOX{39, 150, 0, 0}, BOX{450, 300, 0, 0}}) {
        open(object("C"));
        ev.send(ZE_ZONE_ACTIVATED, p.x1, p.y1);
        EXPECT_EQ(CONTROL_FRAME::get_count(), 1) << "at " << p.x1 << ", " << p.y1;
        ZONE::purge_destroyed_zones();
    }
}

TEST_F(ChangeLevelTest, WithoutAWindowNothingMovesAndTheLogSaysWhy) {
    // The hooks found before SetUp replaced them go back in, so the dialog's requests meet no
    // window. The objects can still be created and drawn, since make_window() does not use the
    // hooks.
    dwin_object_hooks = saved_hooks;
    make_window();
    int depth = clip_stk_indx;
    CapturedLog log;
    open(object("C"));
    type_level("0");
    click(dialog->get_front_button());
    click(dialog->get_back_button());
    dialog->refresh();
    EXPECT_EQ(win->order(), "ABCDE");
    EXPECT_EQ(object("C")->get_id(), 2) << "the object keeps its level";
    EXPECT_TRUE(log.has("no drawing window installed 'get_len'")) << log.text();
    EXPECT_TRUE(log.has("no drawing window installed 'set_window_dirty'")) << log.text();
    EXPECT_TRUE(PAINTED::deleted.empty());
    EXPECT_EQ(clip_stk_indx, depth);
}

TEST_F(ChangeLevelTest, AnObjectOutsideAWindowListKeepsItsPlace) {
    make_window();
    // An object of the window's frame that the list does not hold, and an
    // object of a frame that belongs to no window.
    PAINTED loose(&win->ddev, "L", 9, {0, 0, 5, 5});
    DDEV no_window;
    PAINTED elsewhere(&no_window, "M", 9, {0, 0, 5, 5});
    // Id 1 is a valid index, but that slot holds B. Going by the id alone would move B, so the
    // dialog has to notice that the slot holds another object.
    elsewhere.set_id(1);
    for (PAINTED *o : {&loose, &elsewhere}) {
        SCOPED_TRACE(o->label);
        CapturedLog log;
        open(o);
        type_level("3");
        click(dialog->get_front_button());
        click(dialog->get_back_button());
        EXPECT_EQ(win->order(), "ABCDE");
        EXPECT_EQ(win->dirty_marks, 0);
        EXPECT_NE(log.text(), "");
        delete dialog;
        ZONE::purge_destroyed_zones();
    }
    EXPECT_EQ(loose.get_id(), -1);
    EXPECT_EQ(elsewhere.get_id(), 1);
}

TEST_F(ChangeLevelTest, ADialogOpenedAtTheScreensEdgeWorksAndCloses) {
    const struct {
        // The pointer opens the dialog near one corner, and the away point lies at the opposite
        // one, well outside it.
        int px, py, away_x, away_y;
    } pointers[] = {{W - 5, H - 5, 0, 0}, {2, 2, W - 1, H - 1}};
    for (const auto &p : pointers) {
        SCOPED_TRACE(std::to_string(p.px) + ", " + std::to_string(p.py));
        make_window();
        std::vector<unsigned char> under = snapshot();
        open(object("C"), p.px, p.py);
        EXPECT_EQ(dialog->get_x1(), p.px - 8) << "placed under the pointer, partly off the screen";
        EXPECT_EQ(dialog->get_y1(), p.py - 8);
        // The handlers are called directly, because a button's centre may lie off the screen where
        // a click cannot reach it. C goes from ABCDE to CABDE and then to ABDEC.
        dialog->back_button_pressed();
        EXPECT_EQ(win->order(), "CABDE");
        dialog->front_button_pressed();
        EXPECT_EQ(win->order(), "ABDEC");
        ev.send(ZE_ZONE_ACTIVATED, p.away_x, p.away_y);
        EXPECT_EQ(CONTROL_FRAME::get_count(), 1);
        // C is in front of all it overlaps again, as at first, so the whole
        // screen is as it was before the dialog opened.
        EXPECT_TRUE(snapshot() == under);
        delete win;
        ZONE::purge_destroyed_zones();
    }
}

TEST_F(ChangeLevelTest, CheckingCasts) {
    make_window();
    open(object("A"));
    // The second form passes a CONTROL pointer as void, since a void pointer has to be turned back
    // into the type it came from.
    EXPECT_EQ(get_change_level_dialog_control(static_cast<CONTROL *>(dialog)), dialog);
    EXPECT_EQ(get_change_level_dialog_control(static_cast<void *>(static_cast<CONTROL *>(dialog))), dialog);
    // EXPECT_EXIT runs the call in a child process, so the exit with status 1 does not end the
    // tests. A control of the wrong kind and a null pointer are told apart by the message.
    EXPECT_EXIT(get_change_level_dialog_control(static_cast<CONTROL *>(dialog->get_spinner())),
                ::testing::ExitedWithCode(1), "invalid CHANGE_LEVEL_DIALOG");
    EXPECT_EXIT(get_change_level_dialog_control(static_cast<CONTROL *>(win)), ::testing::ExitedWithCode(1),
                "invalid CHANGE_LEVEL_DIALOG");
    EXPECT_EXIT(get_change_level_dialog_control(static_cast<CONTROL *>(nullptr)), ::testing::ExitedWithCode(1),
                "invalid CONTROL");
    EXPECT_EXIT(get_change_level_dialog_control(static_cast<void *>(nullptr)), ::testing::ExitedWithCode(1),
                "invalid CONTROL");
}

}  // namespace
