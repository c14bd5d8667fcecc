// List boxes on a memory screen: the layout of the rows and the slider,
// what the rows show, which clicks count and in which column, scrolling of
// short and of very long lists, and the slider-size setting.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "settings/db.h"
#include "settings/settings_test_util.h"
#include "toolkit/listbox.h"
#include "toolkit/picture_field.h"
#include "toolkit/slider.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Text colours that differ from every face and border colour.
const int TEXT = 42, TEXT_BG = 40, SEL_TEXT = 43, SEL_BG = 41;

struct CLICK {
    int index, column, twice;
    bool operator==(const CLICK &o) const { return index == o.index && column == o.column && twice == o.twice; }
};

class CLIENT : public TASK {
  public:
    int n = 0;
    std::set<int> selected;
    std::vector<CLICK> clicks;
    std::vector<int> asked;   // indices whose text was asked for
    int counted = 0;
    struct ROW {
        int index, x1, y1, x2, y2;
    };
    std::vector<ROW> painted;
    char buff[32];

    int count() {
        counted++;
        return n;
    }
    char *text(int i) {
        asked.push_back(i);
        snprintf(buff, sizeof buff, "o%d", i);
        return buff;
    }
    int is_selected(int i) { return selected.count(i) ? 1 : 0; }
    void draw(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c) {
        painted.push_back({i, x1, y1, x2, y2});
        draw_solid_box(x1, y1, x2, y2, (*c)[COLOUR_PROPERTIES::TEXT]);
    }
    void clicked(int i, int col) { clicks.push_back({i, col, 0}); }
    void clicked_twice(int i, int col) { clicks.push_back({i, col, 1}); }
};

void use_settings_dir(const char *dir) {
    free(launch_dir);
    launch_dir = strdup(dir);
}

class ListboxTest : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        static bool settings_chosen = false;
        if (!settings_chosen) {
            use_settings_dir(VELM_SOURCE_DIR "/data");
            settings_chosen = true;
        }
    }
    // A list box of text rows at (X, Y), shown in a host frame.
    LISTBOX *make(int width, int height, LISTBOX::FIELD_DESC *cols = nullptr, bool selection = true) {
        push_default_colour();
        COLOUR_PROPERTIES *c = default_colour_top();
        (*c)[COLOUR_PROPERTIES::TEXT] = TEXT;
        (*c)[COLOUR_PROPERTIES::TEXT_BG] = TEXT_BG;
        (*c)[COLOUR_PROPERTIES::SEL_TEXT] = SEL_TEXT;
        (*c)[COLOUR_PROPERTIES::SEL_BG] = SEL_BG;
        LISTBOX *l;
        if (selection)
            l = new LISTBOX("list", X, Y, width, height, task_rfunc(&CLIENT::count), task_rfunc(&CLIENT::text),
                            task_rfunc(&CLIENT::is_selected), task_func(&CLIENT::clicked),
                            task_func(&CLIENT::clicked_twice), &client, cols);
        else
            l = new LISTBOX("list", X, Y, width, height, task_rfunc(&CLIENT::count), task_rfunc(&CLIENT::text),
                            task_func(&CLIENT::clicked), task_func(&CLIENT::clicked_twice), &client, cols);
        pop_default_colour();
        HOST *h = new HOST();
        h->append_control(l);
        h->draw();
        return l;
    }
    // The background of row i at its right end (never covered by text).
    int row_bg(LISTBOX *l, int i) {
        int w = (l->get_picture()->get_x2() - l->get_picture()->get_x1()) - 7;
        return px(X + 8 + w - 1, Y + 4 + i * 16 + 8);
    }
    int row_y(int i) { return Y + 4 + i * 16 + 8; }

    static constexpr int X = 100, Y = 50;
    CLIENT client;
    EVENTS ev;
};

TEST_F(ListboxTest, LayoutOfRowsAndSlider) {
    client.n = 30;
    // 180 high: (179 - 7) / 16 = 10 rows.
    LISTBOX *l = make(300, 180);
    EXPECT_EQ(l->get_x2(), X + 299);
    EXPECT_EQ(l->get_y2(), Y + 179);
    EXPECT_EQ(l->listbox_len(), 10);
    EXPECT_EQ(l->get_row_height(), 16);
    SLIDER *s = l->get_slider();
    // The shipped setting 1 picks the small vertical slider, 28 wide, whose
    // right edge is the list box's.
    EXPECT_TRUE(s->is_vertical());
    EXPECT_EQ(s->get_slider_width(), 28);
    EXPECT_EQ(s->get_x2(), X + 299);
    EXPECT_EQ(s->get_y1(), Y);
    EXPECT_EQ(s->get_y2(), Y + 179);
    PICTURE_FIELD *p = l->get_picture();
    EXPECT_EQ(p->CONTROL::get_x1(), X);
    EXPECT_EQ(p->CONTROL::get_x2(), X + 299 - 28 - 5);
    // Rows: from x1 + 8 over (inner width - 7) pixels, from y1 + 4.
    int w = (p->get_x2() - p->get_x1()) - 7;
    EXPECT_EQ(w, (X + 266 - 3) - (X + 3) - 7);
    EXPECT_EQ(px(X + 8, Y + 4), TEXT_BG);
    EXPECT_EQ(px(X + 8 + w - 1, Y + 4 + 10 * 16 - 1), TEXT_BG);
    EXPECT_NE(px(X + 8 + w, Y + 10), TEXT_BG) << "nothing right of the rows";
    EXPECT_NE(px(X + 7, Y + 10), TEXT_BG) << "nothing left of the rows";
    EXPECT_NE(px(X + 20, Y + 4 + 10 * 16), TEXT_BG) << "nothing below the last row";
    // One count and one text per shown row for a refresh.
    client.asked.clear();
    client.counted = 0;
    l->refresh();
    EXPECT_EQ(client.counted, 1);
    EXPECT_EQ(client.asked, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(ListboxTest, FewOptionsLeaveEmptyRowsThatTakeNoClicks) {
    client.n = 5;
    client.selected = {1, 2, 4};
    LISTBOX *l = make(300, 180);
    int want[10] = {TEXT_BG, SEL_BG, SEL_BG, TEXT_BG, SEL_BG, TEXT_BG, TEXT_BG, TEXT_BG, TEXT_BG, TEXT_BG};
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(row_bg(l, i), want[i]) << "row " << i;
    // The text of option 1 ("o1") in the selected ink.
    bool ink = false;
    for (int x = X + 8; x < X + 8 + 18; x++)
        for (int y = Y + 4 + 16; y < Y + 4 + 32; y++)
            ink |= px(x, y) == SEL_TEXT;
    EXPECT_TRUE(ink);
    ev.press(X + 40, row_y(7));
    EXPECT_TRUE(client.clicks.empty()) << "a row beyond the options";
    l->get_slider()->set_slider(1000);
    EXPECT_EQ(l->get_top(), 0) << "a list that fits does not scroll";
    ev.press(X + 40, row_y(4));
    EXPECT_EQ(client.clicks, (std::vector<CLICK>{{4, 0, 0}}));
}

TEST_F(ListboxTest, FormWithoutSelectionShowsNoRowSelected) {
    client.n = 3;
    client.selected = {0, 1, 2};
    LISTBOX *l = make(300, 180, nullptr, false);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(row_bg(l, i), TEXT_BG);
    EXPECT_EQ(l->own_is_opt_selected_func(1), 0);
}

TEST_F(ListboxTest, TwentyOneOptionsAtTheMiddleAndTheEnd) {
    client.n = 21;
    LISTBOX *l = make(300, 180);
    struct {
        int v, top;
    } cases[] = {{1000, 11}, {500, 5}, {0, 0}, {999, 10}};
    for (auto c : cases) {
        l->get_slider()->set_slider(c.v);
        EXPECT_EQ(l->get_top(), c.top) << c.v;
        client.asked.clear();
        l->refresh();
        ASSERT_EQ(client.asked.size(), 10u);
        EXPECT_EQ(client.asked.front(), c.top);
        EXPECT_EQ(client.asked.back(), c.top + 9);
    }
    l->get_slider()->set_slider(1000);
    ev.press(X + 40, row_y(9));
    EXPECT_EQ(client.clicks.back(), (CLICK{20, 0, 0}));
    // Fewer options later: top stays until the slider moves.
    client.n = 4;
    l->refresh();
    EXPECT_EQ(l->get_top(), 11);
    EXPECT_EQ(row_bg(l, 0), TEXT_BG);
    l->reset();
    EXPECT_EQ(l->get_top(), 0);
    EXPECT_EQ(l->get_slider()->get_position(), 0);
}

TEST_F(ListboxTest, WhichClicksCountAndTheirColumns) {
    client.n = 40;
    // (167 - 7) is a multiple of 16: ten rows shown, nine take clicks.
    LISTBOX *l = make(300, 168, new LISTBOX::FIELD_DESC(2, 54, 81));
    ASSERT_EQ(l->listbox_len(), 10);
    struct {
        int dx, dy;  // from the list box's corner
        int index, column;
    } cases[] = {
        {30, 3, 0, 0},             // the pixel row above row 0 counts as row 0
        {30, 4, 0, 0},
        {60, 4 + 16, 1, 1},
        {90, 4 + 2 * 16 + 15, 2, 2},
        {53, 4 + 8 * 16, 8, 0},
        {54, 4 + 8 * 16, 8, 1},
        {81, 4 + 8 * 16, 8, 2},
        {30, 4 + 9 * 16 + 3, -1, 0},  // the last shown row takes none
    };
    for (auto c : cases) {
        client.clicks.clear();
        ev.press(X + c.dx, Y + c.dy);
        ev.release(X + c.dx, Y + c.dy);
        if (c.index < 0)
            EXPECT_TRUE(client.clicks.empty()) << c.dy;
        else
            EXPECT_EQ(client.clicks, (std::vector<CLICK>{{c.index, c.column, 0}})) << c.dx << "," << c.dy;
    }
    // A double click: the second press goes to the double-click handler.
    client.clicks.clear();
    ev.press(X + 30, row_y(3));
    ev.release(X + 30, row_y(3));
    ev.cur.left = 1;
    ev.send(ZE_LEFT_BUTTON_2CLICK, X + 30, row_y(3));
    EXPECT_EQ(client.clicks, (std::vector<CLICK>{{3, 0, 0}, {3, 0, 1}}));
    // Scrolled: the index counts from top.
    l->get_slider()->set_slider(1000);
    client.clicks.clear();
    ev.press(X + 30, row_y(0));
    EXPECT_EQ(client.clicks, (std::vector<CLICK>{{30, 0, 0}}));
}

TEST_F(ListboxTest, GrowingKeepsTheSliderOnTheRightEdge) {
    client.n = 40;
    LISTBOX *l = make(300, 180);
    l->place_control(0, 0, 50, 40);
    EXPECT_EQ(l->get_x2(), X + 349);
    EXPECT_EQ(l->get_y2(), Y + 219);
    SLIDER *s = l->get_slider();
    EXPECT_EQ(s->get_x2(), X + 349) << "the slider follows the right edge";
    EXPECT_EQ(s->get_slider_width(), 28) << "and keeps its width";
    EXPECT_EQ(s->get_y2(), Y + 219);
    EXPECT_EQ(l->get_picture()->CONTROL::get_x2(), X + 349 - 28 - 5) << "the rows stretch";
    EXPECT_EQ(l->listbox_len(), (219 - 7) / 16);
    l->get_parent_control()->draw();
    // The row zone grew with the rows.
    ev.press(l->get_picture()->get_x2() - 1, row_y(12));
    EXPECT_EQ(client.clicks, (std::vector<CLICK>{{12, 0, 0}}));
}

TEST_F(ListboxTest, TinyListsAndRowsOfNoHeight) {
    client.n = 10;
    // Too low for one row: nothing drawn inside, no click counts.
    LISTBOX *low = make(300, 12);
    EXPECT_EQ(low->listbox_len(), 0);
    EXPECT_TRUE(client.asked.empty());
    ev.press(X + 30, Y + 5);
    EXPECT_TRUE(client.clicks.empty());
    // A row height of 0 would divide by zero: it is reported and taken as 1.
    CapturedLog log;
    LISTBOX *flat = new LISTBOX("flat", X, 300, 300, 100, 0, task_rfunc(&CLIENT::count), task_func(&CLIENT::draw),
                                task_func(&CLIENT::clicked), nullptr, &client, nullptr);
    EXPECT_TRUE(log.has("row height"));
    EXPECT_EQ(flat->get_row_height(), 1);
    EXPECT_EQ(flat->listbox_len(), 92);
    delete flat;
}

TEST(ListboxColumns, FindByBounds) {
    LISTBOX::FIELD_DESC two(2, 54, 81);
    LISTBOX::FIELD_DESC none(0);
    LISTBOX::FIELD_DESC negative(-3);
    struct {
        const LISTBOX::FIELD_DESC *d;
        int x, col;
    } cases[] = {{&two, -5, 0}, {&two, 0, 0}, {&two, 53, 0}, {&two, 54, 1}, {&two, 80, 1},
                 {&two, 81, 2}, {&two, 5000, 2}, {&none, 10, 0}, {&negative, 10, -3}};
    for (auto c : cases)
        EXPECT_EQ(c.d->find(c.x), c.col) << c.x;
}

TEST_F(ListboxTest, OwnerDrawnRowsAndTheFillBeyondTheLast) {
    client.n = 3;
    push_default_colour();
    (*default_colour_top())[COLOUR_PROPERTIES::TEXT] = TEXT;
    LISTBOX *l = new LISTBOX("owner", X, Y, 300, 200, 30, task_rfunc(&CLIENT::count), task_func(&CLIENT::draw),
                             task_func(&CLIENT::clicked), nullptr, &client, nullptr);
    pop_default_colour();
    HOST *h = new HOST();
    h->append_control(l);
    h->draw();
    // (199 - 7) / 30 = 6 rows of 30.
    ASSERT_EQ(l->listbox_len(), 6);
    int w = (l->get_picture()->get_x2() - l->get_picture()->get_x1()) - 7;
    ASSERT_EQ(client.painted.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(client.painted[i].index, i);
        EXPECT_EQ(client.painted[i].x1, X + 8);
        EXPECT_EQ(client.painted[i].x2, X + 8 + w - 1);
        EXPECT_EQ(client.painted[i].y1, Y + 4 + 30 * i);
        EXPECT_EQ(client.painted[i].y2, Y + 4 + 30 * i + 29);
    }
    EXPECT_EQ(px(X + 20, Y + 4 + 30 * 2 + 29), TEXT);
    EXPECT_EQ(px(X + 20, Y + 4 + 30 * 3), 26) << "rows beyond the options in the face colour";
    EXPECT_EQ(px(X + 20, Y + 4 + 30 * 6 - 1), 26);
    ev.press(X + 20, Y + 4 + 30 + 10);
    EXPECT_EQ(client.clicks, (std::vector<CLICK>{{1, 0, 0}}));
    ev.press(X + 20, Y + 4 + 30 * 4 + 10);
    EXPECT_EQ(client.clicks.size(), 1u);
    // A double click without a handler does nothing.
    ev.cur.left = 1;
    ev.send(ZE_LEFT_BUTTON_2CLICK, X + 20, Y + 4 + 10);
    EXPECT_EQ(client.clicks.size(), 1u);
}

TEST_F(ListboxTest, RefreshWhileNotShownDrawsNothing) {
    client.n = 10;
    LISTBOX l("hidden", X, Y, 300, 180, task_rfunc(&CLIENT::count), task_rfunc(&CLIENT::text),
              task_func(&CLIENT::clicked), nullptr, &client, nullptr);
    l.refresh();
    l.get_slider()->set_slider(500);
    for (int y = Y; y < Y + 180; y += 7)
        for (int x = X; x < X + 300; x += 5)
            ASSERT_EQ(px(x, y), 200);
    EXPECT_TRUE(client.asked.empty());
}

// Lists longer than 1000 + rows: the top follows the slider's position in
// millionths (computed in 64 bits), the arrows step one row, and the drag
// reaches both ends.
TEST_F(ListboxTest, VeryLongListsReachEveryTop) {
    struct {
        int n;
    } cases[] = {{1010}, {1011}, {100000}, {3000000}, {10000000}, {2147483000}};
    for (auto c : cases) {
        client.n = c.n;
        LISTBOX *l = make(300, 180);
        SLIDER *s = l->get_slider();
        long span = (long)c.n - 10;
        // Down arrow three times, then up once.
        s->slider_max_op();
        s->slider_max_op();
        s->slider_max_op();
        EXPECT_EQ(l->get_top(), 3) << c.n;
        s->slider_min_op();
        EXPECT_EQ(l->get_top(), 2) << c.n;
        client.asked.clear();
        l->refresh();
        EXPECT_EQ(client.asked.front(), 2);
        // Slider moves by whole units.
        for (int v : {250, 900, 1000, 0}) {
            s->set_slider(v);
            long want = span <= 1000 ? (long)v * span / 1000 : (long)v * 1000 * span / 1000000;
            EXPECT_EQ(l->get_top(), want) << c.n << " at " << v;
        }
        s->set_slider(1000);
        client.asked.clear();
        l->refresh();
        EXPECT_EQ(client.asked.back(), c.n - 1) << "the last option shows at the end";
        s->slider_min_op();
        EXPECT_EQ(l->get_top(), span - 1) << c.n;
        delete l->get_parent_control();
    }
}

TEST_F(ListboxTest, DraggingTheSliderOfAHundredThousand) {
    client.n = 100000;
    LISTBOX *l = make(300, 300);
    SLIDER *s = l->get_slider();
    int r = l->listbox_len();
    long span = 100000 - r;
    int bx = (s->button_x1() + s->button_x2()) / 2, by = (s->button_y1() + s->button_y2()) / 2;
    ev.press(bx, by);
    for (int d = 1; d <= 40; d++)
        ev.send(ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, bx, by + d);
    ev.release(bx, by + 40);
    long want = (long)s->get_position() * span / 1000000;
    EXPECT_EQ(l->get_top(), want);
    EXPECT_GT(want, 1000) << "a 40-pixel drag goes far into the list";
    client.clicks.clear();
    ev.press(X + 30, row_y(2));
    EXPECT_EQ(client.clicks, (std::vector<CLICK>{{(int)want + 2, 0, 0}}));
    // On to the end of the rail: the step is rounded down, so the position
    // stops short of a million, and still the last option shows.
    bx = (s->button_x1() + s->button_x2()) / 2;
    by = (s->button_y1() + s->button_y2()) / 2;
    ev.press(bx, by);
    for (int d = 1; d <= 400; d++)
        ev.send(ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, bx, by + d);
    ev.release(bx, by + 400);
    EXPECT_EQ(s->button_y2(), s->rail_y2());
    EXPECT_LT(s->get_position(), 1000000);
    EXPECT_EQ(l->get_top(), span);
    s->slider_min_op();
    EXPECT_EQ(l->get_top(), span - 1) << "and the arrow steps back one row";
}

class ListboxSettingTest : public ListboxTest {
  protected:
    void TearDown() override {
        ListboxTest::TearDown();
        with_slider_type(1);
    }
    // Assigns over the shipped value, after the settings were first read.
    void with_slider_type(int s) {
        ASSERT_TRUE(x_exist_db_val("listbox.slider_type"));
        run_settings("{ listbox\nslider_type = " + std::to_string(s) + "\n}\n");
    }
};

TEST_F(ListboxSettingTest, SliderSizesAndValuesOutsideTheRange) {
    struct {
        int setting, thickness;
        bool reported;
    } cases[] = {{0, 20, false}, {1, 28, false}, {2, 35, false}, {3, 35, true}, {-1, 20, true}, {200, 35, true}};
    for (auto c : cases) {
        with_slider_type(c.setting);
        CapturedLog log;
        client.n = 50;
        LISTBOX *l = make(300, 180);
        EXPECT_EQ(l->get_slider()->get_slider_width(), c.thickness) << c.setting;
        EXPECT_TRUE(l->get_slider()->is_vertical());
        EXPECT_EQ(log.has("listbox.slider_type"), c.reported) << c.setting;
        EXPECT_EQ(l->get_picture()->CONTROL::get_x2(), X + 299 - c.thickness - 5);
        delete l->get_parent_control();
    }
}

}  // namespace
