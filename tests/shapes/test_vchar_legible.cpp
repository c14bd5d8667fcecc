// Text of the default font of text boxes (set 2, "very small") at the
// drawing window's first zoom, where it is written with bitmap glyphs: every
// printable Latin-1 character is told apart, neighbours never touch, the
// vertical strokes of a word keep a blank column between them, and an
// update leaves what a fresh writing would.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "shapes/vchar.h"
#include "shapes_vchar_support.h"

namespace {

// A drawing window's picture is 576 by 480 pixels; at the first zoom the
// sets take the smaller length as their size.
const long kFirstZoom = 480;
const int kFont = 2;
const int kX = 40, kY = 30;

std::vector<int> printable_latin1() {
    std::vector<int> codes;
    for (int c = 32; c <= 126; c++) codes.push_back(c);
    for (int c = 160; c <= 255; c++) codes.push_back(c);
    return codes;
}

using INK = std::set<std::pair<int, int>>;

// The ink of a text written alone at (kX, kY), relative to that corner.
INK text_ink(const std::string &text) {
    memory_screen(320, 120, 0);
    VCHAR::write_str(kFont, kX, kY, text.c_str(), 15, 1);
    INK ink;
    for (auto p : pixels_not(0)) ink.insert({p.first - kX, p.second - kY});
    return ink;
}

// Runs of lit pixels along one row of the ink.
int runs_on_row(const INK &ink, int row) {
    int runs = 0, last = -1000;
    for (auto p : ink)
        if (p.second == row) {
            if (p.first != last + 1) runs++;
            last = p.first;
        }
    return runs;
}

class VcharLegible : public VcharTest {
  protected:
    void SetUp() override {
        VcharTest::SetUp();
        VCHAR::scale_vchar(kFirstZoom);
        VCHAR *v = vchar_list.get(kFont);
        ASSERT_FALSE(v->uses_strokes()) << "the first zoom writes font 2 with bitmap glyphs";
        ASSERT_NE(v->get_bitmap_font(), nullptr);
    }
};

TEST_F(VcharLegible, EveryPrintableLatin1CharacterLooksItsOwn) {
    // Both spaces are blank; the soft hyphen may be drawn as the hyphen.
    const std::set<std::pair<int, int>> alike = {{32, 160}, {45, 173}};
    std::map<INK, int> seen;
    for (int c : printable_latin1()) {
        std::string s(1, (char)c);
        INK ink = text_ink(s);
        if (c != 32 && c != 160) {
            EXPECT_FALSE(ink.empty()) << "code " << c << " shows nothing";
        }
        auto [at, added] = seen.insert({ink, c});
        if (!added) {
            EXPECT_TRUE(alike.count({at->second, c})) << "codes " << at->second << " and " << c << " look the same";
        }
    }
}

// Each character's ink, measured from its pen position, lies left of the
// next character's pen by at least one blank column, whatever follows.
TEST_F(VcharLegible, NeighboursKeepABlankColumnBetweenThem) {
    std::vector<int> codes = printable_latin1();
    std::map<int, std::pair<int, int>> columns;
    for (int c : codes) {
        std::string s(1, (char)c);
        INK ink = text_ink(s);
        if (ink.empty()) continue;
        int lo = 1000, hi = -1000;
        for (auto p : ink) lo = std::min(lo, p.first), hi = std::max(hi, p.first);
        EXPECT_GE(lo, 0) << "code " << c << " inks left of its pen";
        columns[c] = {lo, hi};
    }
    for (auto &[a, ca] : columns) {
        int advance = VCHAR::calc_area(kFont, std::string(1, (char)a).c_str()).width;
        for (auto &[b, cb] : columns)
            if (advance + cb.first <= ca.second + 1) {
                ADD_FAILURE() << "codes " << a << " and " << b << " touch";
                return;
            }
    }
    // Written together, the characters stand where their widths say.
    for (const char *pair : {"ll", "mw", "Wi", "\xc4l"}) {
        SCOPED_TRACE(pair);
        INK both = text_ink(pair);
        INK first = text_ink(std::string(1, pair[0]));
        int advance = VCHAR::calc_area(kFont, std::string(1, pair[0]).c_str()).width;
        INK expected = first;
        for (auto p : text_ink(std::string(1, pair[1]))) expected.insert({p.first + advance, p.second});
        EXPECT_EQ(both, expected);
    }
}

// The inner gaps: a row through the lower-case body, one above the lowest
// row of an "m", crosses each vertical stroke of these words; every stroke
// is a run of its own, with an unlit pixel before the next.
TEST_F(VcharLegible, VerticalStrokesStayApart) {
    INK m = text_ink("m");
    ASSERT_FALSE(m.empty());
    int bottom = -1000;
    for (auto p : m) bottom = std::max(bottom, p.second);
    const int row = bottom - 1;
    struct CASE {
        const char *text;
        int strokes;
    } cases[] = {
        {"m", 3},    {"n", 2},   {"u", 2},      {"h", 2},     {"ll", 2},    {"ii", 2},
        {"lil", 3},  {"mill", 6}, {"nun", 6},   {"ill", 3},   {"HH", 4},    {"HM", 4},
    };
    for (const CASE &c : cases) EXPECT_EQ(runs_on_row(text_ink(c.text), row), c.strokes) << c.text;
}

// Bitmap glyphs are updated by clearing from the first difference: what is
// left is what writing the new text afresh gives.
TEST_F(VcharLegible, AnUpdateLeavesWhatAFreshWritingGives) {
    const char *cases[][2] = {
        {"line mill", "lime mill"}, {"mill", "ill"}, {"ll", "l"}, {"l", "lll"}, {"il", "ml"}, {"i.", "w."}, {"Ai", "\xc5i"}, {"wm\nil", "wm\nli"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c[0]) + " -> " + c[1]);
        INK fresh = text_ink(c[1]);
        memory_screen(320, 120, 0);
        VCHAR::write_str(kFont, kX, kY, c[0], 15, 1);
        VCHAR::write_str_update(kFont, kX, kY, c[1], c[0], 15, 0, 1);
        INK updated;
        for (auto p : pixels_not(0)) updated.insert({p.first - kX, p.second - kY});
        EXPECT_EQ(updated, fresh);
    }
}

// The cursor, the measure and the writing agree on where characters stand.
TEST_F(VcharLegible, TheCursorStandsBetweenTheCharacters) {
    const std::string text = "line mill";
    INK whole = text_ink(text);
    for (size_t i = 1; i < text.size(); i++) {
        VCHAR_CURSOR cur = VCHAR::gen_cursor_details(kFont, text.c_str(), (int)i);
        EXPECT_EQ(cur.x, VCHAR::calc_area(kFont, text.substr(0, i).c_str()).width) << i;
        for (auto p : text_ink(text.substr(0, i))) EXPECT_LT(p.first, cur.x) << "position " << i;
    }
    EXPECT_EQ(VCHAR::write_str(kFont, kX, kY, text.c_str(), 15, 1).width, VCHAR::calc_area(kFont, text.c_str()).width);
    EXPECT_FALSE(whole.empty());
}

}  // namespace
