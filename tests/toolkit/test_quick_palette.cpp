// Quick palettes on a memory screen: the cell grid inside the control and
// cut at its edge, the shared store made on first use, load and store, the
// change callbacks, presses on cells and the index checks.
#include <memory>

#include "toolkit/quick_palette.h"
#include "toolkit/palette_test_util.h"

namespace {

using namespace ptest;
using wtest::HOST;

class QuickPaletteTest : public PaletteScreenTest {
  protected:
    QUICK_PALETTE *make(int x1, int y1, int x2, int y2, TASK *recv = nullptr, bool draw = true) {
        QUICK_PALETTE *q = new QUICK_PALETTE("quick", x1, y1, x2, y2, 16, 20, COLOUR_PROPERTIES(),
                                             task_func(&RECORDER::left), task_func(&RECORDER::right),
                                             task_func(&RECORDER::changed), recv);
        HOST *h = new HOST(x1, y1, x2, y2);
        h->append_control(q);
        if (draw)
            h->draw();
        return q;
    }
};

TEST_F(QuickPaletteTest, EightCellsOnA63By47ControlCutAtTheGridsEdge) {
    std::vector<unsigned char> before = snapshot();
    QUICK_PALETTE *q = make(0, 0, 63, 47);
    EXPECT_EQ(q->get_columns(), 4) << "(55 + 16) / 16";
    EXPECT_EQ(q->get_count(), 8) << "4 columns of (39 + 20) / 20 = 2 rows";
    EXPECT_EQ(q->get_selected_colour(), -1);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(q->get_colour(i), i) << "from the store";
    // The grid (4, 4)-(59, 43): cell i at column i % 4, row i / 4, the last
    // column cut to 8 pixels.
    int wrong = 0;
    for (int y = 4; y <= 43; y++)
        for (int x = 4; x <= 59; x++)
            wrong += wtest::px(x, y) != ((x - 4) / 16) + ((y - 4) / 20) * 4;
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(wtest::px(60, 10), 3) << "the border right of the cut column";
    EXPECT_EQ(changed_outside(before, 0, 0, 63, 47), 0) << "nothing drawn past the control";
}

TEST_F(QuickPaletteTest, CellCountsOfControlRectangles) {
    struct {
        int x2, y2, columns, count;
    } cases[] = {{63, 47, 4, 8}, {135, 47, 8, 16}, {263, 27, 16, 16}, {143, 47, 9, 18}, {7, 7, 0, 0}, {20, 10, 1, 1}};
    for (auto c : cases) {
        QUICK_PALETTE q("q", 0, 0, c.x2, c.y2, 16, 20, COLOUR_PROPERTIES(), nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(q.get_count(), c.count) << c.x2 << "x" << c.y2;
        EXPECT_EQ(QUICK_PALETTE::cell_count(0, 0, c.x2, c.y2, 16, 20), c.count);
        if (c.count) {
            EXPECT_EQ(q.get_columns(), c.columns);
        }
    }
}

TEST_F(QuickPaletteTest, TheStoreIsMadeOnFirstUseWithSixteenCells) {
    EXPECT_EQ(QUICK_PALETTE::quick_palette, nullptr);
    make(0, 0, 135, 47, nullptr, false);
    QUICK_PALETTE *s = QUICK_PALETTE::quick_palette;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s, QUICK_PALETTE::get_store());
    EXPECT_EQ(s->get_count(), 16);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(s->get_colour(i), i);
    EXPECT_EQ(s->get_selected_colour(), -1);
}

TEST_F(QuickPaletteTest, LoadTakesTheCellsBothHaveAndASelectionThatExists) {
    QUICK_PALETTE *s = QUICK_PALETTE::get_store();
    for (int i = 0; i < 16; i++)
        s->set_colour(i, 100 + i);
    struct {
        int store_sel, x2, y2, count, want_sel;
    } cases[] = {{5, 63, 47, 8, 5}, {12, 63, 47, 8, -1}, {12, 135, 47, 16, 12}, {3, 263, 67, 48, 3}};
    for (auto c : cases) {
        s->select_colour(c.store_sel);
        QUICK_PALETTE q("q", 0, 0, c.x2, c.y2, 16, 20, COLOUR_PROPERTIES(), nullptr, nullptr, nullptr, nullptr);
        ASSERT_EQ(q.get_count(), c.count);
        EXPECT_EQ(q.get_selected_colour(), c.want_sel) << "store selection " << c.store_sel;
        for (int i = 0; i < c.count; i++)
            EXPECT_EQ(q.get_colour(i), i < 16 ? 100 + i : i) << "cell " << i;
    }
}

// A change callback that deletes a palette not yet called, and one that
// makes a new palette (possibly at the address of the deleted one).
class MEDDLER : public RECORDER {
  public:
    std::string name;
    QUICK_PALETTE **victim = nullptr;
    std::vector<std::string> *log = nullptr;
    std::unique_ptr<QUICK_PALETTE> made;
    bool make_one = false;
    void on_change() {
        log->push_back(name);
        if (victim && *victim) {
            delete *victim;
            *victim = nullptr;
        }
        if (make_one && !made)
            made.reset(new QUICK_PALETTE("late", 0, 0, 135, 47, 16, 20, COLOUR_PROPERTIES(), nullptr, nullptr,
                                         task_func(&MEDDLER::on_change), this));
    }
};

TEST_F(QuickPaletteTest, StoreReachesEveryLivePaletteWithAReceiverOnce) {
    std::vector<std::string> log;
    MEDDLER ra, rb, rc;
    ra.name = "a";
    rb.name = "b";
    rc.name = "c";
    ra.log = rb.log = rc.log = &log;
    auto qp = [](MEDDLER *r) {
        return new QUICK_PALETTE("q", 0, 0, 135, 47, 16, 20, COLOUR_PROPERTIES(), nullptr, nullptr,
                                 r ? task_func(&MEDDLER::on_change) : nullptr, r);
    };
    QUICK_PALETTE *a = qp(&ra);
    QUICK_PALETTE *b = qp(&rb);
    QUICK_PALETTE *c = qp(&rc);
    QUICK_PALETTE *writer = qp(nullptr);
    // Called newest first: c deletes a before its turn, b makes a new one.
    rc.victim = &a;
    rb.make_one = true;
    for (int i = 0; i < 16; i++)
        writer->set_colour(i, 50 + i);
    writer->select_colour(7);
    writer->store();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(a, nullptr);
    QUICK_PALETTE *s = QUICK_PALETTE::get_store();
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(s->get_colour(i), 50 + i);
    EXPECT_EQ(s->get_selected_colour(), 7);
    // The next store reaches the palette made meanwhile (newest first,
    // its receiver is b's) and still not the deleted one.
    log.clear();
    writer->store();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "b"}));
    delete b;
    delete c;
    delete writer;
    rb.made.reset();
}

TEST_F(QuickPaletteTest, PressesReportTheCellUnderThePointer) {
    RECORDER r;
    QUICK_PALETTE *q = make(100, 100, 235, 147, &r);
    ASSERT_EQ(q->get_count(), 16);
    // The grid starts at (104, 104).  Cell 5: column 5, row 0; cell 10:
    // column 2, row 1, at its bottom-right pixel.
    ev.press(104 + 5 * 16 + 3, 104 + 10);
    ev.cur.right = 1;
    ev.send(ZE_RIGHT_BUTTON_PRESSED, 104 + 2 * 16 + 15, 104 + 20 + 19);
    // The 4-pixel inset round the grid is no cell.
    ev.press(102, 102);
    ev.press(233, 145);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"left 5", "right 10"}));
}

TEST_F(QuickPaletteTest, TheSelectedCellIsMarkedAndIndicesAreChecked) {
    QUICK_PALETTE *q = make(0, 0, 135, 47);
    q->set_colour(2, 77);
    q->select_colour(2);
    q->draw_colour_cell(2);
    // Cell 2 spans (36, 4)-(51, 23): the mark is a 3-D box round it, the
    // colour fills the cell less 4 pixels on every side.
    int wrong = 0;
    for (int y = 4; y <= 23; y++)
        for (int x = 36; x <= 51; x++) {
            bool inside = x >= 40 && x <= 47 && y >= 8 && y <= 19;
            wrong += (wtest::px(x, y) == 77) != inside;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wtest::px(35, 4), 1) << "cell 1 untouched";
    EXPECT_EQ(wtest::px(52, 23), 3) << "cell 3 untouched";
    EXPECT_EXIT(q->draw_colour_cell(16), ::testing::ExitedWithCode(1), "invalid index 16");
    EXPECT_EXIT(q->set_colour(-1, 3), ::testing::ExitedWithCode(1), "invalid index -1");
    EXPECT_EXIT(q->select_colour(16), ::testing::ExitedWithCode(1), "invalid index 16");
    EXPECT_EXIT(q->get_colour(40), ::testing::ExitedWithCode(1), "invalid index 40");
}

}  // namespace
