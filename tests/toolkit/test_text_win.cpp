// The text window on a memory screen: key sequences against the text,
// position, cell and scrolls they must leave, the delete buffer, what the
// window shows after incremental redraws, the one window update per
// refresh, the keyboard routing, and input that must not break it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster/block.h"
#include "raster/font.h"
#include "raster/xwin.h"
#include "toolkit/button.h"
#include "toolkit/text_win.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// The built-in font is 9 x 16: a window 106 x 96 shows 10 columns and 5
// rows ((105 - 15) / 9, (95 - 15) / 16).
const int TX = 100, TY = 100, TW = 106, TH = 96;
// The prefix goes in as a key of its own, so a command such as {ESC, 'f'} is two calls of
// write_char_to_text_win.
const int ESC = 27;

// BUTTON's constructor takes a member function and the object to call it on; this supplies both.
// The callback does nothing because the tests look at where keys go and at casts, not at clicks.
class CLIENT : public TASK {
  public:
    void clicked(MOUSE *, MOUSE *) {}
};

class TextWinTest : public WidgetTest {
  protected:
    // The host made last. make() replaces the pointer without deleting the old host, so tests that
    // build windows in a loop delete it at the end of each round.
    HOST *host = nullptr;
    void SetUp() override {
        WidgetTest::SetUp();
        // The Esc prefix and the run of deletions belong to the program:
        // leave neither from an earlier test.
        TEXT_WIN w("reset", 0, 0, 100, 100, 10, "");
        // This window is never put on a host or drawn. A key sent to it still clears the prefix
        // and the run because they are shared by all text windows, not kept in each one.
        w.write_char_to_text_win(KEY_HOME);
    }
    // Builds a window and draws it once, so that the keys sent afterwards go through the
    // incremental redraw of a visible window. A test that needs an undrawn window has to build its
    // own.
    TEXT_WIN *make(int size, const char *initial, int w = TW, int h = TH) {
        host = new HOST();
        TEXT_WIN *t = new TEXT_WIN("tw", TX, TY, w, h, size, initial);
        host->append_control(t);
        host->draw();
        return t;
    }
    // Codes are int, not char, because the cases also send values above 255, such as 0x1ff and
    // 700.
    static void keys(TEXT_WIN *t, const std::vector<int> &k) {
        for (int c : k)
            t->write_char_to_text_win(c);
    }
};

std::vector<int> typed(const std::string &s) {
    std::vector<int> k;
    // The loop variable is unsigned so that a byte such as 0xe9 becomes key 233; a signed char
    // would give a negative code.
    for (unsigned char c : s)
        k.push_back(c);
    return k;
}

// Joins two key sequences so that a case can be written as typed keys, repeated keys and a list in
// one expression. The left operand is taken by value and extended, so the caller's vector stays as
// it was.
std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The parentheses matter: with braces the two values would be read as a list of elements instead
// of a count and a fill value. A count of 0 gives an empty sequence.
std::vector<int> rep(int key, int n) { return std::vector<int>((size_t)n, key); }

// No newline follows the last line: numbered_lines(3) is "L0\nL1\nL2". With a trailing newline the
// text would have one more, empty, line for the cursor to reach.
std::string numbered_lines(int n) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += "L" + std::to_string(i) + (i + 1 < n ? "\n" : "");
    return s;
}

// One row of the table: the window to build, the keys to send and the state they must leave. It
// stays a plain aggregate so that the rows can be written as brace lists.
struct KEY_CASE {
    const char *what;
    int size;
    std::string initial;
    std::vector<int> keys;
    std::string text;
    // position is a byte offset in the text, while column and row are cells of the window. The
    // place within the text is scroll plus cell: with hscroll 2 and column 10 the cursor is after
    // the 12th character of its line.
    int position, column, row, hscroll, vscroll;
    // Rows that leave this out get 5 text rows. Those that give 176 get (175 - 15) / 16 = 10.
    int height = TH;
};

TEST_F(TextWinTest, KeySequencesLeaveTextPositionCellAndScrolls) {
    // Twenty lines, L0 to L19. The first ten take 3 bytes each, so find("L8") is 24, and
    // find("L1") gives 3, the line L1 itself, since it comes before L10 to L19.
    const std::string ten = numbered_lines(20);
    const std::vector<KEY_CASE> cases = {
        {"up from the end of a longer line", 100, "abc\ndefgh", {KEY_DOWN, KEY_END, KEY_UP}, "abc\ndefgh", 3, 3, 0, 0,
         0},
        {"down onto a shorter line stops at its end", 100, "abcdef\nxyz\n123456", {KEY_END, KEY_DOWN},
         "abcdef\nxyz\n123456", 10, 3, 1, 0, 0},
        {"Esc f moves to the next word", 100, "foo bar", {ESC, 'f'}, "foo bar", 4, 4, 0, 0, 0},
        {"Esc b moves to the word's start", 100, "Hello world", rep(KEY_RIGHT, 5) + std::vector<int>{ESC, 'b'},
         "Hello world", 0, 0, 0, 0, 0},
        {"Esc b over other characters", 100, "ab ,; cd", {KEY_END, ESC, 'b', ESC, 'b'}, "ab ,; cd", 0, 0, 0, 0, 0},
        {"Ctrl-K twice, then Ctrl-Y", 100, "one\ntwo", {11, 11}, "two", 0, 0, 0, 0, 0},
        {"Ctrl-Y brings both back", 100, "one\ntwo", {11, 11, 25}, "one\ntwo", 4, 0, 1, 0, 0},
        {"Esc k is Ctrl-K", 100, "abc\nd", {KEY_RIGHT, ESC, 'k'}, "a\nd", 1, 1, 0, 0, 0},
        {"Esc d deletes to the next word", 100, "alpha beta gamma", {ESC, 'd'}, "beta gamma", 0, 0, 0, 0, 0},
        {"Esc Backspace deletes the word before", 100, "foo bar", {KEY_END, ESC, 8}, "foo ", 4, 4, 0, 0, 0},
        {"page down in ten rows moves eight lines", 200, ten, {KEY_PAGE_DOWN}, ten, (int)ten.find("L8"), 0, 8, 0, 0,
         176},
        {"page up comes back", 200, ten, {KEY_PAGE_DOWN, KEY_PAGE_UP}, ten, 0, 0, 0, 0, 0, 176},
        {"down past the last row scrolls", 200, ten, rep(KEY_DOWN, 6), ten, (int)ten.find("L6"), 0, 4, 0, 2},
        {"up past the first row scrolls back", 200, ten, rep(KEY_DOWN, 6) + rep(KEY_UP, 5), ten, (int)ten.find("L1"),
         0, 0, 0, 1},
        {"Return inserts a newline", 100, "ab", {KEY_END, 13, 10}, "ab\n\n", 4, 0, 2, 0, 0},
        {"typing past the right edge scrolls", 100, "", typed("0123456789ab"), "0123456789ab", 12, 10, 0, 2, 0},
        {"left onto the end of a long line", 100, "0123456789abcde\nx", {KEY_DOWN, KEY_LEFT}, "0123456789abcde\nx",
         15, 10, 0, 5, 0},
        {"end of a long line", 100, "0123456789abcde", {KEY_END}, "0123456789abcde", 15, 10, 0, 5, 0},
        {"home after scrolling sideways", 100, "0123456789abcde", {KEY_END, KEY_HOME}, "0123456789abcde", 0, 0, 0, 0,
         0},
        {"Backspace at a line start joins the lines", 100, "ab\ncd", {KEY_DOWN, 8}, "abcd", 2, 2, 0, 0, 0},
        {"Backspace at the start deletes nothing", 100, "ab", {8}, "ab", 0, 0, 0, 0, 0},
        {"delete at the end changes nothing", 100, "abc", {KEY_END, KEY_DELETE, KEY_DELETE}, "abc", 3, 3, 0, 0, 0},
        {"delete joins with the next line", 100, "ab\ncd", {KEY_END, KEY_DELETE}, "abcd", 2, 2, 0, 0, 0},
        {"up on the first line and down on the last do nothing", 100, "ab\ncd", {KEY_RIGHT, KEY_UP, KEY_DOWN,
         KEY_DOWN}, "ab\ncd", 4, 1, 1, 0, 0},
        {"a full text ignores more", 5, "abcdefg", typed("xy"), "xabcd", 1, 1, 0, 0, 0},
        {"key code 0 is ignored", 100, "abc", {KEY_RIGHT, 0}, "abc", 1, 1, 0, 0, 0},
        {"unknown codes change nothing", 100, "abc", {0x1ff, 256, 700, 512, 519}, "abc", 0, 0, 0, 0, 0},
        {"bytes above 127 are one byte each and no word characters", 100, "",
         {'b', 0xe9, 'c', ' ', 'd', KEY_HOME, ESC, 'f'}, "b\xe9" "c d", 2, 2, 0, 0, 0},
        {"$ and _ are word characters", 100, "a$_b c", {ESC, 'f'}, "a$_b c", 5, 5, 0, 0, 0},
    };
    for (const KEY_CASE &c : cases) {
        // The checks below do not say which row they belong to; this adds the row's description to
        // any failure.
        SCOPED_TRACE(c.what);
        TEXT_WIN *t = make(c.size, c.initial.c_str(), TW, c.height);
        keys(t, c.keys);
        // These are EXPECTs, so a failing row still reaches the clean-up at the end of the loop
        // and the remaining rows still run.
        EXPECT_EQ(std::string(t->get_str()), c.text);
        EXPECT_EQ(t->get_position(), c.position);
        EXPECT_EQ(t->get_cursor_column(), c.column);
        EXPECT_EQ(t->get_cursor_row(), c.row);
        EXPECT_EQ(t->get_hscroll(), c.hscroll);
        EXPECT_EQ(t->get_vscroll(), c.vscroll);
        t->write_char_to_text_win(KEY_HOME);  // no prefix or run for the next case
        delete host;
    }
}

TEST_F(TextWinTest, TheDeleteBufferGathersOneRun) {
    TEXT_WIN *t = make(100, "alpha beta gamma");
    // Esc d first takes "alpha " and leaves "beta gamma". The cursor key then moves to offset 1,
    // and the second Esc d takes "eta ". If the run had gone on, the buffer would hold both
    // pieces.
    keys(t, {ESC, 'd', KEY_RIGHT, ESC, 'd'});
    EXPECT_EQ(TEXT_WIN::get_delete_buff(), "eta ") << "a cursor key ends the run";
    // After the last step the text is "bgamma". The first Ctrl-K takes all of it in a new run; the
    // second finds nothing to delete and must leave the buffer alone.
    keys(t, {KEY_HOME, 11, 11});
    EXPECT_EQ(TEXT_WIN::get_delete_buff(), "bgamma");
    // Deletions with Esc between them stay one run; Ctrl-Y keeps the buffer.
    t->write("one two three");
    // Backward deletions go in front of what the run already holds: "three" is taken first, then
    // "two ", and the buffer reads "two three", in text order. The two Ctrl-Y then insert it twice
    // after the remaining "one ".
    keys(t, {KEY_END, ESC, 8, ESC, 8, 25, 25});
    EXPECT_EQ(TEXT_WIN::get_delete_buff(), "two three");
    EXPECT_STREQ(t->get_str(), "one two threetwo three");
}

TEST_F(TextWinTest, ALongRunOfDeletionsComesBackWhole) {
    std::string line(20000, 'k');
    std::string text = "start\n" + line + "\nend";
    TEXT_WIN *t = make(40000, text.c_str());
    // From the start of the long line, the three Ctrl-K take the line, its newline and "end":
    // 20000 + 1 + 3 = 20004 bytes, the size checked below.
    keys(t, {KEY_DOWN, 11, 11, 11});
    EXPECT_STREQ(t->get_str(), "start\n");
    EXPECT_EQ(TEXT_WIN::get_delete_buff().size(), 20004u);
    // A single Ctrl-Y must restore all three deletions, and the window's size of 40000 leaves room
    // for them.
    t->write_char_to_text_win(25);
    EXPECT_EQ(std::string(t->get_str()), text);
}

// Cell (c, r) of the window shows character ch in the window's colours.
::testing::AssertionResult cell_shows(TEXT_WIN *t, int c, int r, int ch) {
    FONT *f = t->get_font();
    SCRN_BLK *g = f->get_glyph(ch);
    COLOUR_PROPERTIES &cp = *t->get_colour_properties();
    for (int y = 0; y < blk_ylen(g); y++)
        for (int x = 0; x < blk_xlen(g); x++) {
            // Both set and clear glyph pixels are compared, so pixels left over from the character
            // drawn there before fail the check as well as missing ones. A cell under the cursor
            // may therefore not match; the tests choose their cells with that in mind.
            int want = blk_pixels(g)[y * blk_xlen(g) + x] ? cp[COLOUR_PROPERTIES::TEXT] : cp[COLOUR_PROPERTIES::TEXT_BG];
            int got = px(t->text_x1() + c * f->get_width() + x, t->text_y1() + r * f->get_height() + y);
            if (got != want)
                return ::testing::AssertionFailure() << "cell " << c << "," << r << " pixel " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// Copies the window's whole rectangle, last row and column included, row by row. Two copies can be
// compared directly as long as the window keeps its place and size.
std::vector<unsigned char> area(TEXT_WIN *t) {
    std::vector<unsigned char> v;
    for (int y = t->get_y1(); y <= t->get_y2(); y++)
        for (int x = t->get_x1(); x <= t->get_x2(); x++)
            v.push_back(px(x, y));
    return v;
}

TEST_F(TextWinTest, TheWindowShowsTheScrolledText) {
    TEXT_WIN *t = make(200, "first line that is long\nb\n\nd\ne\nf\ng");
    keys(t, rep(KEY_DOWN, 6) + rep(KEY_RIGHT, 0));
    // Lines 2 to 6 ("", d, e, f, g) with g on the cursor's row.
    EXPECT_TRUE(cell_shows(t, 0, 0, ' '));
    EXPECT_TRUE(cell_shows(t, 0, 1, 'd'));
    EXPECT_TRUE(cell_shows(t, 1, 1, ' '));
    EXPECT_TRUE(cell_shows(t, 1, 4, ' '));
    // Six ups return to the first line at column 0, and 14 rights put the cursor after its 14th
    // character. With 10 columns that is hscroll 4 and column 10, and the row starts at character
    // 4, the t of "first".
    keys(t, rep(KEY_UP, 6) + rep(KEY_RIGHT, 14));
    // Scrolled sideways by 4; the cursor is a bar over the last cell's
    // right edge.
    const char *shown = "t line tha";
    EXPECT_EQ(t->get_hscroll(), 4);
    EXPECT_EQ(t->get_cursor_column(), 10);
    // Only 9 of the 10 cells are compared, since the cursor's bar covers part of the tenth.
    for (int c = 0; c < 9; c++)
        EXPECT_TRUE(cell_shows(t, c, 0, shown[c])) << c;
    EXPECT_TRUE(cell_shows(t, 0, 1, ' ')) << "line b is left of the window";
}

// A window back end that counts what is sent to the window.
class COUNTING_BACKEND : public XWIN_BACKEND {
  public:
    int puts = 0, others = 0;
    // Sum of width times height over the updates, so that one update covering far more than the
    // changed cells is noticed although puts is still 1.
    long put_area = 0;
    XWIN_KIND kind() const override { return XWIN_NULL; }
    // The pixels themselves are ignored; what is shown is checked on the memory screen instead.
    void put_pixels(const unsigned char *, int, int, int, int w, int h) override {
        puts++;
        put_area += (long)w * h;
    }
    // Colour and pointer changes are accepted and dropped, so they cannot add to the count of
    // pixel updates.
    void store_colours(int, int, const unsigned char (*)[3]) override {}
    void define_cursor(unsigned long) override {}
};

TEST_F(TextWinTest, ARefreshSendsItsChangedCellsAsOneUpdate) {
    std::string text;
    for (int l = 0; l < 40; l++)
        text += std::string(39, (char)('a' + l % 26)) + "\n";
    // 40 columns by 20 rows.
    TEXT_WIN *t = make(10000, text.c_str(), 16 + 40 * 9, 16 + 20 * 16);
    keys(t, rep(KEY_DOWN, 10) + rep(KEY_RIGHT, 20));
    // Sends out what the set-up and the motions above have drawn, before the counter is in place;
    // otherwise it would be counted with the one key.
    x11_flush();
    XWIN_BACKEND *saved = xwin_backend;
    COUNTING_BACKEND counting;
    // The counter is a local object and xwin_backend a global pointer, so the old back end is put
    // back before the checks and well before the counter goes away.
    xwin_backend = &counting;
    t->write_char_to_text_win('#');
    // The flush has to come while the counter is still installed, or the key's update would go to
    // the saved back end and puts would stay 0.
    x11_flush();
    xwin_backend = saved;
    // One update for the 20 cells that moved; the cursor goes off and on.
    EXPECT_EQ(counting.puts, 1);
    // The new '#' and the 19 letters pushed right of it fill columns 20 to 39. That is 20 cells of
    // 9 x 16, 2880 pixels at most.
    EXPECT_LE(counting.put_area, 20L * 9 * 16);
    EXPECT_LE(counting.others, 2);
    EXPECT_TRUE(cell_shows(t, 20, 10, '#'));
    EXPECT_TRUE(cell_shows(t, 19, 10, 'k'));
    EXPECT_TRUE(cell_shows(t, 39, 10, 'k'));
}

TEST_F(TextWinTest, IncrementalRedrawsShowWhatAFullDrawShows) {
    TEXT_WIN *t = make(256, "some text\nwith lines\n\tand a tab\nend");
    const int kinds[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_HOME, KEY_END, KEY_PAGE_UP, KEY_PAGE_DOWN,
                         KEY_DELETE, 8, 10, 11, 25, ESC, 0, 0x1ff, 700};
    // With a fixed seed and plain % in place of a library distribution, each run sends the same
    // keys, so the key number in a failure message can be reached again.
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; i++) {
        int r = (int)(rng() % 100);
        // Of 100 draws about 55 are raw bytes, 15 are the letters that act as commands after Esc,
        // and 30 come from the table of motions, deletions and unknown codes. The letters are
        // drawn more often so that Esc is followed by a command often enough.
        int k = r < 55 ? (int)(rng() % 256) : r < 70 ? "bdfk"[rng() % 4] : kinds[rng() % (sizeof kinds / sizeof kinds[0])];
        t->write_char_to_text_win(k);
        const char *s = t->get_str();
        int n = (int)strlen(s), p = t->get_position();
        // The text may reach the full size of 256 by typing, which is why the limit itself is
        // allowed here.
        ASSERT_LE(n, 256) << "key " << i;
        ASSERT_TRUE(0 <= p && p <= n) << "key " << i;
        // The cursor's cell and scrolls agree with its place in the text.
        int line = 0, start = 0;
        // Finds the line number and line start by a plain walk over the text, independent of the
        // window's own bookkeeping that the next checks compare with it.
        for (int j = 0; j < p; j++)
            if (s[j] == '\n') {
                line++;
                start = j + 1;
            }
        ASSERT_EQ(t->get_vscroll() + t->get_cursor_row(), line) << "key " << i;
        // A tab counts as one column here, like any other byte: the column is simply the distance
        // from the start of the line.
        ASSERT_EQ(t->get_hscroll() + t->get_cursor_column(), p - start) << "key " << i;
        // Column 10 is allowed though the cells are 0 to 9, because the cursor can stand after the
        // last cell. The row has no such extra place.
        ASSERT_TRUE(0 <= t->get_cursor_column() && t->get_cursor_column() <= 10) << "key " << i;
        ASSERT_TRUE(0 <= t->get_cursor_row() && t->get_cursor_row() < 5) << "key " << i;
        if (i % 997 == 0) {
            // An unknown key shows its code until the next refresh: only
            // compare after an ordinary motion.
            t->write_char_to_text_win(KEY_HOME);
            t->write_char_to_text_win(' ');
            // The copy is taken before draw() repaints the window, so any difference is something
            // the incremental redraws left behind or failed to paint.
            std::vector<unsigned char> incremental = area(t);
            t->draw();
            ASSERT_EQ(incremental, area(t)) << "key " << i;
        }
    }
}

TEST_F(TextWinTest, AShownKeyCodeGoesAtTheNextRefresh) {
    TEXT_WIN *t = make(100, "aaaaaaaa");
    std::vector<unsigned char> clean = area(t);
    t->write_char_to_text_win(0x1ff);
    EXPECT_NE(area(t), clean) << "the code is shown";
    // Typing 'a' and deleting it forces refreshes but leaves the text unchanged, and Home puts the
    // cursor back where it was for the first copy. Without that the cursor alone would make the
    // two copies differ.
    keys(t, {KEY_END, 'a', 8, KEY_HOME});
    EXPECT_STREQ(t->get_str(), "aaaaaaaa");
    EXPECT_EQ(area(t), clean);
}

TEST_F(TextWinTest, EveryByteAsAKey) {
    for (int b = 0; b < 256; b++) {
        SCOPED_TRACE("byte " + std::to_string(b));
        TEXT_WIN *t = make(8, "");
        // The delete buffer outlives each window and may still hold text from another test.
        // Emptying it here is what lets byte 25, Ctrl-Y, be expected to insert nothing.
        keys(t, {11, KEY_HOME});  // an empty run of deletions
        t->write_char_to_text_win(b);
        // Byte 13 becomes a newline, while 10 falls to the last branch and gives the same one.
        // Byte 0 must be listed apart, since std::string(1, 0) would have length 1.
        std::string want = (b == 0 || b == 8 || b == 11 || b == 25 || b == 27) ? ""
                           : b == 13                                     ? "\n"
                                                                         : std::string(1, (char)b);
        EXPECT_EQ(std::string(t->get_str()), want);
        // After byte 27 the prefix is still waiting; this key uses it up so that the next window's
        // first key is not taken as a command.
        t->write_char_to_text_win(KEY_HOME);
        delete host;
    }
}

TEST_F(TextWinTest, OverlongTextsAreCut) {
    std::string big(10000, 'w');
    TEXT_WIN *t = make(256, "");
    // write() keeps size - 1 = 255 characters and sets the cursor to the start. Typing can still
    // use the last place, so 'a' below brings the length to 256 and 'b' is refused.
    t->write(big.c_str());
    EXPECT_EQ(std::string(t->get_str()), std::string(255, 'w'));
    EXPECT_EQ(t->get_position(), 0);
    keys(t, typed("ab"));
    EXPECT_EQ(strlen(t->get_str()), 256u);
    // A null pointer stands for the empty text.
    t->write(nullptr);
    EXPECT_STREQ(t->get_str(), "");
    // The constructor cuts its initial text by the same rule: size 10 keeps 9 characters.
    TEXT_WIN big_initial("big", 0, 0, 50, 50, 10, big.c_str());
    EXPECT_STREQ(big_initial.get_str(), "wwwwwwwww");
}

TEST_F(TextWinTest, AnInvisibleWindowDrawsNothing) {
    host = new HOST();
    TEXT_WIN *t = new TEXT_WIN("tw", TX, TY, TW, TH, 100, "");
    host->append_control(t);
    // A copy of the whole screen, W * H bytes, so that a stray pixel anywhere is found and not
    // just one inside the window.
    std::vector<unsigned char> before(screen_addr(0, 0), screen_addr(0, 0) + W * H);
    t->write("hello\nworld");
    keys(t, typed("abc") + std::vector<int>{KEY_UP, 0x1ff, 10});
    EXPECT_TRUE(before == std::vector<unsigned char>(screen_addr(0, 0), screen_addr(0, 0) + W * H));
    // The text must change although nothing is drawn: "abc" goes in at the start, Up on the first
    // line does nothing, 0x1ff is no character, and 10 splits the line after "abc".
    EXPECT_STREQ(t->get_str(), "abc\nhello\nworld");
    delete host;
}

TEST_F(TextWinTest, AWindowTooSmallForACellDrawsNothingOutsideItself) {
    // None of these has room for a whole column: size 20 gives (19 - 15) / 9 = 0, and the smaller
    // two start below the 15 pixels of margin.
    for (int size : {1, 12, 20}) {
        SCOPED_TRACE(size);
        TEXT_WIN *t = make(50, "ab\ncd", size, size);
        // Taken after make() has drawn the host, so only what the keys, write() and draw() below
        // change is compared.
        std::vector<unsigned char> before(screen_addr(0, 0), screen_addr(0, 0) + W * H);
        keys(t, typed("xy") + std::vector<int>{10, KEY_UP, 0x1ff, KEY_DOWN, 8, KEY_END});
        t->write("text");
        t->draw();
        int outside = 0;
        // Pixels inside the window's own rectangle may change and are skipped. The rest are
        // counted, so a failure reports one number, not one message per pixel.
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if ((x < TX || x >= TX + size || y < TY || y >= TY + size) && px(x, y) != before[(size_t)y * W + x])
                    outside++;
        EXPECT_EQ(outside, 0);
        delete host;
    }
}

TEST_F(TextWinTest, APressRoutesTheFramesKeysAndDeletionTakesThemBack) {
    CLIENT client;
    EVENTS ev;
    host = new HOST();
    BUTTON *b = new BUTTON("b", 300, 300, 60, 30, "b", task_func(&CLIENT::clicked), &client);
    TEXT_WIN *t = new TEXT_WIN("tw", TX, TY, TW, TH, 100, "");
    host->append_control(b);
    host->append_control(t);
    host->draw();
    // The press inside the text window is what claims the keys of the whole frame for it, not only
    // those that arrive while the pointer is over it.
    ev.press(TX + 10, TY + 10);
    ev.release(TX + 10, TY + 10);
    ev.cur.key = 'a';
    // The pointer is over the button here, yet the character must reach the text window.
    ev.send(ZE_CHAR_RECEIVED, 320, 310);
    EXPECT_STREQ(t->get_str(), "a");
    // Deletes the window while its host and the button live on. The button's zone was routed to
    // it, so that route has to go too; otherwise the next key would be sent to a freed object.
    delete t;
    ev.cur.key = 'b';
    ev.send(ZE_CHAR_RECEIVED, 320, 310);
    EXPECT_EQ(b->get_zone()->get_char_received_param(), nullptr);
}

TEST(TextWinLines, TheBlockCountAgreesWithThePlainWalk) {
    std::mt19937 rng(3);
    for (int round = 0; round < 200; round++) {
        // Lines from empty to longer than a block, newlines at the block
        // edges too.
        std::string text;
        // Between 20000 and 49999 bytes, so a text spans several of the longest lines drawn below.
        int target = 20000 + (int)(rng() % 30000);
        while ((int)text.size() < target) {
            int kind = (int)(rng() % 10);
            // Half of the lines have 0 to 79 characters, three in ten are empty and two in ten run
            // up to 8999. Runs of empty lines put many newlines next to each other; the long ones
            // leave wide stretches with none.
            int len = kind < 5 ? (int)(rng() % 80) : kind < 8 ? 0 : (int)(rng() % 9000);
            text += std::string((size_t)len, (char)('a' + rng() % 26)) + "\n";
        }
        // Odd rounds end without a newline. This must come before the count below, because the
        // dropped newline is one line fewer to skip.
        if (round % 2)
            text.pop_back();
        const char *b = text.data(), *e = b + text.size();
        long lines = std::count(text.begin(), text.end(), '\n');
        // The values cluster round the ends: nothing to skip, the last newline, exactly all of
        // them, and more than there are.
        for (long n : {0L, 1L, 5L, lines / 3, lines / 2, lines - 1, lines, lines + 1, lines + 100}) {
            // The count is passed by reference and comes back as the number of lines still to
            // skip, so each function needs its own copy.
            long fast_left = n, plain_left = n;
            const char *fast = skip_lines(b, e, fast_left);
            const char *plain = skip_lines_plain(b, e, plain_left);
            ASSERT_EQ(fast - b, plain - b) << "round " << round << " n " << n;
            ASSERT_EQ(fast_left, plain_left) << "round " << round << " n " << n;
            // Checks the remainder against the text itself, so the two functions cannot agree on a
            // wrong answer: asking for lines + 100 must leave 100.
            ASSERT_EQ(plain_left, n > lines ? n - lines : 0);
        }
    }
}

TEST_F(TextWinTest, AWindowFarDownALongTextShowsItsLines) {
    std::string text;
    for (int l = 0; l < 3000; l++)
        text += std::to_string(l) + (l % 7 ? std::string((size_t)(l % 50), '.') : std::string()) + "\n";
    // The text is built from lines of varying length, so the size is taken from it; the extra 10
    // keeps the end from being cut.
    TEXT_WIN *t = make((int)text.size() + 10, text.c_str());
    keys(t, rep(KEY_DOWN, 2500));
    EXPECT_EQ(t->get_vscroll(), 2496);
    // The first row shows line 2496.
    for (int c = 0; c < 4; c++)
        EXPECT_TRUE(cell_shows(t, c, 0, "2496"[c])) << c;
    EXPECT_TRUE(cell_shows(t, 0, 3, '2'));
    EXPECT_TRUE(cell_shows(t, 3, 3, '9'));
}

TEST(TextWinCast, WrongObjectsStopTheProgram) {
    CLIENT c;
    BUTTON b("b", 0, 0, 10, 10, "b", task_func(&CLIENT::clicked), &c);
    // A button is a valid CONTROL, so it passes the first check and is stopped by the one for the
    // window type. EXPECT_DEATH runs the call in a child process, so the test program itself goes
    // on.
    EXPECT_DEATH(get_text_win_control(static_cast<CONTROL *>(&b)), "invalid TEXT_WIN");
    // The cast selects the void pointer overload; null is stopped at the earlier CONTROL check,
    // hence the other message.
    EXPECT_DEATH(get_text_win_control((void *)nullptr), "invalid CONTROL");
}

}  // namespace
