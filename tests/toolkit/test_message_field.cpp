// The message field on a memory screen: its text, what it shows, and texts
// that do not fit.
#include <string>

#include "raster/block.h"
#include "raster/font.h"
#include "toolkit/button.h"
#include "toolkit/message_field.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Most tests put a MESSAGE_FIELD into a new HOST with make, write to it and then check two things
// separately: the text it stores and the pixels it drew. The two can differ, because a stored text
// may be longer than the visible cells, or empty while older pixels stay. Pixels are compared
// glyph by glyph against the field's own font and colours. The cast test at the end builds its
// controls on the stack and draws nothing.
class MessageFieldTest : public WidgetTest {
  protected:
    MESSAGE_FIELD *make(int x, int y, int w, int h) {
        HOST *host = new HOST();
        MESSAGE_FIELD *m = new MESSAGE_FIELD("msg", x, y, w, h);
        host->append_control(m);
        host->draw();
        return m;
    }
};

// The cell k of the field's text line shows character ch.
bool cell_shows(MESSAGE_FIELD *m, int k, int ch) {
    FONT *f = m->get_font();
    SCRN_BLK *g = f->get_glyph(ch);
    COLOUR_PROPERTIES &cp = *m->get_colour_properties();
    // Both bounds are inclusive, hence the + 1; an odd spare row ends up below the text.
    int top = m->text_y1() + (m->text_y2() - m->text_y1() - f->get_height() + 1) / 2;
    for (int y = 0; y < blk_ylen(g); y++)
        for (int x = 0; x < blk_xlen(g); x++) {
            // Background pixels are compared too, so remains of an earlier character make the cell
            // fail.
            int want = blk_pixels(g)[y * blk_xlen(g) + x] ? cp[COLOUR_PROPERTIES::TEXT] : cp[COLOUR_PROPERTIES::TEXT_BG];
            if (px(m->text_x1() + k * f->get_width() + x, top + y) != want)
                return false;
        }
    return true;
}

TEST_F(MessageFieldTest, ShowsWhatFitsAndKeepsAll) {
    // (99 - 16 + 1) / 9 = 9 cells.
    MESSAGE_FIELD *m = make(100, 100, 100, 26);
    EXPECT_EQ(m->get_control_text(), nullptr);
    m->write("%s %d", "count", 123456);
    EXPECT_STREQ(m->get_control_text(), "count 123456");
    const char *shown = "count 123";
    for (int k = 0; k < 9; k++)
        EXPECT_TRUE(cell_shows(m, k, shown[k])) << k;
    // Nothing is written past the ninth cell.
    int face = (*m->get_colour_properties())[COLOUR_PROPERTIES::FACE];
    // The cells take 81 of the 84 text columns; the sampled pixel is in the spare strip, which
    // keeps the face colour.
    EXPECT_EQ(px(m->text_x1() + 9 * 9 + 1, m->text_y1() + 8), face);
}

TEST_F(MessageFieldTest, AnEmptyTextLeavesTheOldOneShown) {
    MESSAGE_FIELD *m = make(100, 100, 200, 26);
    m->write("%s", "first");
    m->write("%s", "");
    EXPECT_STREQ(m->get_control_text(), "");
    EXPECT_TRUE(cell_shows(m, 0, 'f'));
    m->write(nullptr);
    EXPECT_STREQ(m->get_control_text(), "");
    // A shorter text clears the rest of the shown width.
    m->write("%s", "abcdefgh");
    m->set_control_text("xy");
    EXPECT_TRUE(cell_shows(m, 1, 'y'));
    EXPECT_TRUE(cell_shows(m, 2, ' '));
}

TEST_F(MessageFieldTest, LongTextsAreCutAtTheFormattingBuffer) {
    MESSAGE_FIELD *m = make(100, 100, 200, 26);
    std::string big(10000, 'q');
    m->write("%s", big.c_str());
    // 4095 characters and the terminating zero make 4096 bytes. set_control_text does no
    // formatting and keeps all 10000.
    EXPECT_EQ(std::string(m->get_control_text()), std::string(4095, 'q'));
    m->set_control_text(big.c_str());
    EXPECT_EQ(std::string(m->get_control_text()), big);
    // The source is the field's own stored text, so this fails if the old text is released before
    // it has been copied.
    m->set_control_text(m->get_control_text());
    EXPECT_EQ(std::string(m->get_control_text()), big);
}

TEST_F(MessageFieldTest, AFieldLowerThanTheFontDrawsInsideItself) {
    MESSAGE_FIELD *m = make(100, 100, 60, 8);
    // Taken after make has drawn the field, so that only pixels changed by write count as outside.
    std::vector<unsigned char> before(screen_addr(0, 0), screen_addr(0, 0) + W * H);
    m->write("%s", "text");
    int outside = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if ((x < 100 || x >= 160 || y < 100 || y >= 108) && px(x, y) != before[(size_t)y * W + x])
                outside++;
    EXPECT_EQ(outside, 0);
}

TEST(MessageFieldCast, WrongObjectsStopTheProgram) {
    MESSAGE_FIELD m("m", 0, 0, 10, 10);
    EXPECT_EQ(get_message_field_control(static_cast<void *>(static_cast<CONTROL *>(&m))), &m);
    BUTTON b("b", 0, 0, 10, 10, "b", nullptr, nullptr);
    // The death test runs the call in a child process, so stopping there does not end the test
    // run.
    EXPECT_DEATH(get_message_field_control(static_cast<CONTROL *>(&b)), "invalid MESSAGE_FIELD");
}

}  // namespace
