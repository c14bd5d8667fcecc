// The bar gauge: the filled part, growing and shrinking, and a full bar
// that stays inside its rail.
#include "toolkit/bar_gage.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

const int GX = 100, GY = 100;
const int kBelow = 4, kAbove = 15;

class GaugeTest : public WidgetTest {
  protected:
    BAR_GAGE *make(int type, int w, int h) {
        BAR_GAGE *g = new BAR_GAGE("g", GX, GY, w, h, type, kAbove, kBelow);
        HOST *host = new HOST();
        host->append_control(g);
        host->draw();
        border = snapshot_border(w, h);
        return g;
    }
    // Columns (rows) of the rail in the filled colour, checked to be one
    // run from the start with the empty colour after it.
    int filled(BAR_GAGE *g) {
        int n = 0;
        bool horizontal = g->get_x2() - g->get_x1() > 0 && g->rail_len() == g->rail_x2() - g->rail_x1() + 1;
        for (int i = 0; i < g->rail_len(); i++) {
            int c = horizontal ? px(g->rail_x1() + i, g->rail_y1() + 2) : px(g->rail_x1() + 2, g->rail_y1() + i);
            if (c == kBelow) {
                EXPECT_EQ(n, i) << "the filled part is one run from the start";
                n++;
            } else {
                EXPECT_EQ(c, kAbove) << "at " << i;
            }
        }
        return n;
    }
    std::vector<unsigned char> snapshot_border(int w, int h) {
        std::vector<unsigned char> v;
        for (int y = GY; y < GY + h; y++)
            for (int x = GX; x < GX + w; x++)
                if (x < GX + 3 || x >= GX + w - 3 || y < GY + 3 || y >= GY + h - 3)
                    v.push_back(px(x, y));
        return v;
    }
    std::vector<unsigned char> border;
};

TEST_F(GaugeTest, HorizontalFillFollowsTheValue) {
    BAR_GAGE *g = make(1, 106, 16);
    EXPECT_EQ(g->rail_len(), 100);
    EXPECT_EQ(g->step(), 10000);
    EXPECT_EQ(filled(g), 0);
    struct {
        int value, columns;
    } steps[] = {{500, 50}, {2000, 100}, {250, 25}, {-3, 0}, {1000, 100}};
    for (auto &s : steps) {
        g->set_val(s.value);
        EXPECT_EQ(filled(g), s.columns) << "set_val(" << s.value << ")";
        EXPECT_EQ(snapshot_border(106, 16), border) << "the border is untouched";
    }
    // A full redraw of a full gauge stays inside the rail too.
    g->draw();
    EXPECT_EQ(filled(g), 100);
    EXPECT_EQ(snapshot_border(106, 16), border);
    g->set_control_text("300");
    EXPECT_EQ(filled(g), 30);
}

TEST_F(GaugeTest, VerticalFillsFromTheTop) {
    BAR_GAGE *g = make(0, 16, 56);
    EXPECT_EQ(g->rail_len(), 50);
    g->set_val(500);
    EXPECT_EQ(filled(g), 25);
    g->set_val(1000);
    g->draw();
    EXPECT_EQ(filled(g), 50);
    EXPECT_EQ(snapshot_border(16, 56), border);
}

TEST_F(GaugeTest, RailTooShortHasNoStep) {
    BAR_GAGE *g = make(1, 6, 10);
    EXPECT_EQ(g->rail_len(), 0);
    EXPECT_EQ(g->step(), 0);
    g->set_val(700);
    g->draw();
    EXPECT_EQ(snapshot_border(6, 10), border);
}

}  // namespace
