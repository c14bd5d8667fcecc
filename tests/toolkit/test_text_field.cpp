// The one-line text field on a memory screen: key sequences against the
// text, cursor and scroll they must leave, what the field shows, its client
// callbacks, the keyboard routing, and input that must not break it.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster/block.h"
#include "raster/font.h"
#include "toolkit/button.h"
#include "toolkit/text_field.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Records what the field reports. Completed texts are copied into strings, so later edits of the
// field do not change them. The empty clicked() only gives the buttons a callback.
class CLIENT : public TASK {
  public:
    std::vector<std::string> done;
    int aborts = 0;
    void completed(char *t) { done.push_back(t); }
    void aborted() { aborts++; }
    void clicked(MOUSE *, MOUSE *) {}
};

// The built-in font is 9 x 16; a field 106 pixels wide shows
// (105 - 15) / 9 = 10 cells.
const int FX = 100, FY = 100, FW = 106, FH = 24;

class TextFieldTest : public WidgetTest {
  protected:
    CLIENT client;
    HOST *host = nullptr;

    // Each call overwrites host, so a test that makes several fields deletes the old host first.
    // The field is drawn once before any key reaches it.
    TEXT_FIELD *make(int length, const char *initial, int width = FW, int height = FH) {
        host = new HOST();
        TEXT_FIELD *f = new TEXT_FIELD("tf", FX, FY, width, height, length, initial,
                                       task_func(&CLIENT::completed), task_func(&CLIENT::aborted), &client);
        host->append_control(f);
        host->draw();
        return f;
    }
    static void keys(TEXT_FIELD *f, const std::vector<int> &k) {
        for (int c : k)
            f->write_char_to_text_field(c);
    }
};

// Goes through unsigned char so that a byte such as 0xe9 becomes key 233 and not a negative number
// where char is signed.
std::vector<int> typed(const std::string &s) {
    std::vector<int> k;
    for (unsigned char c : s)
        k.push_back(c);
    return k;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The parentheses matter: braces would build a vector of the two numbers n and key instead of n
// copies of key.
std::vector<int> rep(int key, int n) { return std::vector<int>((size_t)n, key); }

// Position counts characters in the text, scroll is the first character shown and column is the
// cursor's cell in the window, so position is scroll plus column in each row of the table.
struct KEY_CASE {
    const char *what;
    int length;
    const char *initial;
    std::vector<int> keys;
    std::string text;
    int position, column, scroll;
};

// The window has 10 cells. Typing 12 characters leaves the cursor at column 10, just past the last
// cell, with scroll 2. Ten lefts then bring it to column 0, and the eleventh scrolls to 1. End
// instead puts the cursor on the last cell: 25 is column 9 plus scroll 16.
TEST_F(TextFieldTest, KeySequencesLeaveTextCursorAndScroll) {
    // Must outlive the table, which keeps only its c_str() pointer as the initial text.
    const std::string abc25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    // Two limits apply: a text given at construction is cut to length - 1, but typing may fill all
    // length characters. With length 5, "abcdefgh" starts as "abcd" and one more key still fits.
    const std::vector<KEY_CASE> cases = {
        {"typing into an empty field", 20, "", typed("abc"), "abc", 3, 3, 0},
        {"insertion in the middle", 20, "abc", rep(KEY_LEFT, 2) + typed("X"), "aXbc", 2, 2, 0},
        {"delete at the start", 20, "abc", {KEY_HOME, KEY_DELETE}, "bc", 0, 0, 0},
        {"delete at the end changes nothing", 20, "abc", {KEY_DELETE, KEY_DELETE}, "abc", 3, 3, 0},
        {"backspace at the start deletes nothing", 20, "abc", {KEY_HOME, 8}, "abc", 0, 0, 0},
        {"backspace at the end", 20, "abc", {8}, "ab", 2, 2, 0},
        {"right at the end stays", 20, "abc", {KEY_RIGHT}, "abc", 3, 3, 0},
        {"left at the start stays", 20, "abc", {KEY_HOME, KEY_LEFT}, "abc", 0, 0, 0},
        {"a full field ignores more", 5, "abcd", typed("efg"), "abcde", 5, 5, 0},
        {"initial text is cut to length - 1", 5, "abcdefgh", {}, "abcd", 4, 4, 0},
        {"typing past the window scrolls", 40, "", typed("0123456789ab"), "0123456789ab", 12, 10, 2},
        {"left past the window's start scrolls back", 40, "", typed("0123456789ab") + rep(KEY_LEFT, 11),
         "0123456789ab", 1, 0, 1},
        {"home then end", 40, abc25.c_str(), {KEY_HOME, KEY_END}, abc25, 25, 9, 16},
        {"page keys and unknown codes change nothing", 20, "abc", {KEY_PAGE_UP, KEY_PAGE_DOWN, KEY_UP, 0x1ff, 256},
         "abc", 3, 3, 0},
        {"key code 0 is ignored", 20, "abc", {KEY_HOME, 0}, "abc", 0, 0, 0},
        {"bytes above 127 are one byte each", 20, "", {0xe9, 0xff, 0x80}, "\xe9\xff\x80", 3, 3, 0},
        {"control characters are stored", 20, "", {1, 9, 31}, "\x01\x09\x1f", 3, 3, 0},
    };
    for (const KEY_CASE &c : cases) {
        SCOPED_TRACE(c.what);
        TEXT_FIELD *f = make(c.length, c.initial);
        keys(f, c.keys);
        EXPECT_EQ(std::string(f->get_str()), c.text);
        EXPECT_EQ(f->get_position(), c.position);
        EXPECT_EQ(f->get_cursor_column(), c.column);
        EXPECT_EQ(f->get_scroll(), c.scroll);
        delete host;
    }
}

// The cell at column k of the text line shows character ch in the field's
// text colours (inverted when the cursor is on it).
::testing::AssertionResult cell_shows(TEXT_FIELD *f, int k, int ch, bool cursor, int columns = 9) {
    FONT *font = f->get_font();
    SCRN_BLK *g = font->get_glyph(ch);
    COLOUR_PROPERTIES &cp = *f->get_colour_properties();
    // The rows left over around the glyph are split in half, which centres the line in the text
    // area. An odd spare row goes below.
    int top = f->text_y1() + (f->text_y2() - f->text_y1() - font->get_height() + 1) / 2;
    for (int y = 0; y < blk_ylen(g); y++)
        for (int x = 0; x < columns; x++) {
            int ink = blk_pixels(g)[y * blk_xlen(g) + x];
            int want = ink ? cp[COLOUR_PROPERTIES::TEXT] : cp[COLOUR_PROPERTIES::TEXT_BG];
            // XOR with 15 flips the low four bits of ink and background alike, so the character
            // stays readable under the cursor.
            if (cursor)
                want ^= 15;
            int got = px(f->text_x1() + k * font->get_width() + x, top + y);
            if (got != want)
                return ::testing::AssertionFailure() << "cell " << k << " pixel " << x << "," << y << " is " << got
                                                     << ", not " << want;
        }
    return ::testing::AssertionSuccess();
}

TEST_F(TextFieldTest, AWrittenTextLongerThanTheWindowShowsItsEnd) {
    TEXT_FIELD *f = make(40, "");
    f->write("%s", "ABCDEFGHIJKLMNOPQRSTUVWXY");
    // write() leaves the cursor after the last character, at column 10, so all ten cells show
    // text. The End key below gives column 9 and scroll 16 for the same position 25.
    EXPECT_EQ(f->get_cursor_column(), 10);
    EXPECT_EQ(f->get_scroll(), 15);
    // Scroll 15 puts 'P', the letter at index 15, in cell 0 and 'Y' in cell 9. The last cell is
    // compared over 8 columns only, since the cursor bar covers the ninth.
    for (int k = 0; k < 10; k++)
        EXPECT_TRUE(cell_shows(f, k, 'P' + k, false, k == 9 ? 8 : 9));
    // The cursor is a bar over the last pixel column of the last cell.
    FONT *font = f->get_font();
    int bar_x = f->text_x1() + 10 * font->get_width() - 1;
    int top = f->text_y1() + (f->text_y2() - f->text_y1() - font->get_height() + 1) / 2;
    COLOUR_PROPERTIES &cp = *f->get_colour_properties();
    // Looks at the bar's lowest row, where 'Y' has no ink, so the expected colour is the inverted
    // background.
    EXPECT_EQ(px(bar_x, top + 15), cp[COLOUR_PROPERTIES::TEXT_BG] ^ 15);

    f->write_char_to_text_field(KEY_HOME);
    EXPECT_TRUE(cell_shows(f, 0, 'A', true));
    for (int k = 1; k < 10; k++)
        EXPECT_TRUE(cell_shows(f, k, 'A' + k, false));

    // One cell further on than after write(): 'Q' to 'Y' fill cells 0 to 8, and the cursor inverts
    // the blank cell 9.
    f->write_char_to_text_field(KEY_END);
    for (int k = 0; k < 9; k++)
        EXPECT_TRUE(cell_shows(f, k, 'Q' + k, false));
    EXPECT_TRUE(cell_shows(f, 9, ' ', true));
}

TEST_F(TextFieldTest, AnUnknownKeyShowsItsCodeAtTheCursor) {
    TEXT_FIELD *f = make(20, "abc");
    f->write_char_to_text_field(KEY_UP);
    EXPECT_STREQ(f->get_str(), "abc");
    // "0x0148" in the glyphs' own colours from the cursor cell on; the
    // cursor cell itself is inverted over it.
    FONT *font = f->get_font();
    int top = f->text_y1() + (f->text_y2() - f->text_y1() - font->get_height() + 1) / 2;
    const char *code = "0x0148";
    // Starts at 1 because the code's first character lies under the cursor in cell 3. Its other
    // five characters fill cells 4 to 8, inside the 10-cell window.
    for (int k = 1; k < 6 && 3 + k < 10; k++) {
        SCRN_BLK *g = font->get_glyph(code[k]);
        int bad = 0;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 9; x++)
                bad += px(f->text_x1() + (3 + k) * 9 + x, top + y) != blk_pixels(g)[y * blk_xlen(g) + x];
        EXPECT_EQ(bad, 0) << "character " << k;
    }
}

TEST_F(TextFieldTest, ReturnAndEscReachTheClient) {
    TEXT_FIELD *f = make(20, "");
    f->write_char_to_text_field(13);
    // Code 10 completes the text just as 13 does, and Esc reports an abort but leaves the text as
    // it was. The first Return reported an empty string.
    keys(f, typed("name") + std::vector<int>{10, 27});
    EXPECT_EQ(client.done, (std::vector<std::string>{"", "name"}));
    EXPECT_EQ(client.aborts, 1);
    EXPECT_STREQ(f->get_str(), "name");
}

// A model of the field's editing that knows nothing of its window: the
// text and the cursor's position after each key.
struct MODEL {
    std::string text;
    size_t pos = 0;
    int length;
    // False when the window is too narrow for one character. Backspace and typing then do nothing,
    // while the cursor keys and Delete still act on the text.
    bool has_cell;
    void key(int k) {
        switch (k) {
        // The comparison yields 0 or 1, so the unsigned position cannot wrap below zero.
        case KEY_LEFT: pos -= pos > 0; break;
        case KEY_RIGHT: pos += pos < text.size(); break;
        case KEY_HOME: pos = 0; break;
        case KEY_END: pos = text.size(); break;
        case KEY_DELETE:
            if (pos < text.size())
                text.erase(pos, 1);
            break;
        case 8:
            if (has_cell && pos > 0)
                text.erase(--pos, 1);
            break;
        case 0:
        case 10:
        case 13:
        case 27: break;
        default:
            // Codes from 256 up, such as KEY_UP, are no characters and change nothing. Any other
            // code left, control characters included, goes in as one byte until the text holds
            // length characters.
            if (k < 256 && has_cell && (int)text.size() < length)
                text.insert(pos++, 1, (char)k);
            break;
        }
    }
};

TEST_F(TextFieldTest, ABurstOfRandomKeysKeepsTheTextAsAModelDoes) {
    const int kinds[] = {KEY_LEFT, KEY_RIGHT, KEY_HOME, KEY_END, KEY_DELETE, 8, 0, 10, 27, KEY_UP, 600};
    // By the (width - 1 - 15) / 9 rule these show 10, 0 and 20 cells, so the middle one runs the
    // model with has_cell false.
    for (int width : {FW, 20, 200}) {
        SCOPED_TRACE("width " + std::to_string(width));
        TEXT_FIELD *f = make(256, "", width);
        MODEL m{"", 0, 256, f->field_len() >= 1};
        // Seeded with the width, so a failing key number can be reached again by running the test
        // once more.
        std::mt19937 rng(width);
        for (int i = 0; i < 100000; i++) {
            int r = (int)(rng() % 100);
            // About 60 keys in 100 are arbitrary bytes and the rest come from the list, which
            // keeps movement and deletion frequent enough to mix with the typing.
            int k = r < 60 ? (int)(rng() % 256) : kinds[rng() % (sizeof kinds / sizeof kinds[0])];
            f->write_char_to_text_field(k);
            m.key(k);
            // strlen() gives the whole length because key 0 is ignored and no zero byte enters the
            // text. Lengths and positions are checked after each key, the content once at the end.
            int n = (int)strlen(f->get_str());
            ASSERT_EQ(n, (int)m.text.size()) << "key " << i;
            ASSERT_EQ(f->get_position(), (int)m.pos) << "key " << i;
            ASSERT_TRUE(0 <= f->get_scroll() && f->get_scroll() <= f->get_position());
            ASSERT_TRUE(0 <= f->get_cursor_column() && f->get_cursor_column() <= std::max(f->field_len(), 0));
        }
        EXPECT_EQ(std::string(f->get_str()), m.text);
        delete host;
    }
}

TEST_F(TextFieldTest, EveryByteAsAKey) {
    for (int b = 0; b < 256; b++) {
        SCOPED_TRACE("byte " + std::to_string(b));
        // The client is shared by all 256 rounds, so its records are cleared for each one.
        client.done.clear();
        client.aborts = 0;
        TEXT_FIELD *f = make(8, "");
        f->write_char_to_text_field(b);
        // Five bytes leave the text empty: 0 is ignored, 8 finds nothing to delete, 10 and 13
        // complete and 27 aborts. The others are stored as they are.
        std::string want = (b == 0 || b == 8 || b == 10 || b == 13 || b == 27) ? "" : std::string(1, (char)b);
        EXPECT_EQ(std::string(f->get_str()), want);
        EXPECT_EQ(client.done.size(), (size_t)(b == 10 || b == 13));
        EXPECT_EQ(client.aborts, b == 27 ? 1 : 0);
        delete host;
    }
}

TEST_F(TextFieldTest, OverlongWritesAreCut) {
    std::string big(10000, 'w');
    TEXT_FIELD *f = make(256, "");
    f->write("%s", big.c_str());
    // write() obeys the same length - 1 cut as the initial text: 255 of 256.
    EXPECT_EQ(std::string(f->get_str()), std::string(255, 'w'));
    EXPECT_EQ(f->get_position(), 255);
    delete host;
    // The shared formatting buffer keeps 4095 characters.
    f = make(6000, "");
    f->write("%s", big.c_str());
    EXPECT_EQ(strlen(f->get_str()), 4095u);
    // A null format empties the field.
    f->write(nullptr);
    EXPECT_STREQ(f->get_str(), "");
    // This path does not stop at the formatting buffer's 4095 characters, so only the field's own
    // limit of 6000 - 1 applies.
    f->set_control_text(big.c_str());
    EXPECT_EQ(strlen(f->get_str()), 5999u);
}

TEST_F(TextFieldTest, ShorterTextThenTypingLandsInTheText) {
    TEXT_FIELD *f = make(40, "abcdefghijklmnop");
    ASSERT_EQ(f->get_position(), 16);
    f->set_control_text("ab");
    // The cursor stood at 16 and must come back within the new two-character text. Otherwise the
    // next key would be inserted beyond its end.
    EXPECT_LE(f->get_position(), 2);
    EXPECT_LE(f->get_scroll(), f->get_position());
    keys(f, typed("Z"));
    EXPECT_STREQ(f->get_str(), "abZ");
    for (int k = 0; k < 20; k++)
        f->write_char_to_text_field(KEY_RIGHT);
    EXPECT_EQ(f->get_position(), 3);
    // A text that still reaches the cursor leaves it alone.
    f->write_char_to_text_field(KEY_HOME);
    f->write_char_to_text_field(KEY_RIGHT);
    f->set_control_text("xyz");
    EXPECT_EQ(f->get_position(), 1);
}

TEST_F(TextFieldTest, AFieldTooSmallForACellDrawsNothingOutsideItself) {
    // Even at 17 pixels, (16 - 15) / 9 gives no cell, so none of these sizes has room for a
    // character.
    for (int size : {1, 10, 17}) {
        SCOPED_TRACE("size " + std::to_string(size));
        TEXT_FIELD *f = make(30, "abc", size, size);
        // Taken after make() has drawn the field, so only what the keys, write() and the second
        // draw() change can differ. Pixels are one byte each, row after row.
        std::vector<unsigned char> before(screen_addr(0, 0), screen_addr(0, 0) + W * H);
        // KEY_UP is among them because an unknown key draws its code on the screen, which must
        // stay inside the field too.
        keys(f, typed("hello") + std::vector<int>{KEY_UP, 8, KEY_HOME, KEY_END, KEY_LEFT});
        f->write("%s", "some text");
        f->draw();
        int changed_outside = 0;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                bool inside = x >= FX && x < FX + size && y >= FY && y < FY + size;
                if (!inside && px(x, y) != before[(size_t)y * W + x]) {
                    changed_outside++;
                    ADD_FAILURE() << x << "," << y;
                }
            }
        EXPECT_EQ(changed_outside, 0);
        EXPECT_LE(f->get_scroll(), f->get_position());
        EXPECT_LE(f->get_position(), (int)strlen(f->get_str()));
        delete host;
    }
}

class KeyTarget : public TextFieldTest {
  protected:
    EVENTS ev;
    // Sends a key with the pointer at x, y, so that a test can tell where the pointer is from
    // which field has the keyboard.
    void key_at(int x, int y, int k) {
        ev.cur.key = k;
        ev.send(ZE_CHAR_RECEIVED, x, y);
    }
};

TEST_F(KeyTarget, APressRoutesTheFramesKeysAndDeletionTakesThemBack) {
    // All three controls share one HOST, so a press on one field decides where keys go over the
    // others as well.
    host = new HOST();
    BUTTON *b = new BUTTON("b", 300, 300, 60, 30, "b", task_func(&CLIENT::clicked), &client);
    TEXT_FIELD *one = new TEXT_FIELD("one", 100, 100, FW, FH, 20, "", task_func(&CLIENT::completed),
                                     task_func(&CLIENT::aborted), &client);
    TEXT_FIELD *two = new TEXT_FIELD("two", 100, 200, FW, FH, 20, "", task_func(&CLIENT::completed),
                                     task_func(&CLIENT::aborted), &client);
    host->append_control(b);
    host->append_control(one);
    host->append_control(two);
    host->draw();
    ev.press(110, 110);
    ev.release(110, 110);
    key_at(320, 310, 'a');  // over the button
    key_at(110, 210, 'b');  // over the other field
    EXPECT_STREQ(one->get_str(), "ab");
    // Only a press moves the keyboard: the 'b' typed over this field went to the first one, but
    // from here on keys go to the second.
    ev.press(110, 210);
    ev.release(110, 210);
    key_at(320, 310, 'c');
    EXPECT_STREQ(one->get_str(), "ab");
    EXPECT_STREQ(two->get_str(), "c");
    // Deleted while it has the keyboard: keys go nowhere.
    delete two;
    key_at(320, 310, 'd');
    key_at(110, 110, 'e');
    EXPECT_STREQ(one->get_str(), "ab");
    // The button's zone had been pointed at the field for its keys. After the deletion it must
    // hold null, or the next key would reach a destroyed object.
    EXPECT_EQ(b->get_zone()->get_char_received_param(), nullptr);
}

TEST(TextFieldCast, WrongObjectsStopTheProgram) {
    CLIENT c;
    BUTTON b("b", 0, 0, 10, 10, "b", task_func(&CLIENT::clicked), &c);
    // Death tests run the statement in a child process, so the stop does not end the test program.
    // A button is a valid CONTROL but fails the second check, while null already fails the first.
    EXPECT_DEATH(get_text_field_control(static_cast<CONTROL *>(&b)), "invalid TEXT_FIELD");
    EXPECT_DEATH(get_text_field_control((void *)nullptr), "invalid CONTROL");
}

}  // namespace
