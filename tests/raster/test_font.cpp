// Bitmap fonts, text drawing, the font list and the "font" record.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "test_screen_util.h"
#include "objects/object_list.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/block.h"
#include "raster/font.h"
#include "raster/font_data.h"
#include "raster/palette.h"
#include "support/tempdir.h"

namespace {

// The glyph of c as rows of 'X' (15) and '.' (0).
std::vector<std::string> glyph_rows(FONT *f, int c) {
    SCRN_BLK *g = f->get_glyph(c);
    std::vector<std::string> rows;
    for (int y = 0; y < blk_ylen(g); y++) {
        std::string r;
        for (int x = 0; x < blk_xlen(g); x++) r += blk_pixels(g)[y * blk_xlen(g) + x] == 15 ? 'X' : '.';
        rows.push_back(r);
    }
    return rows;
}

// The screen at (x, y) in the glyph's size, read the same way.
std::vector<std::string> screen_rows(int x0, int y0, int w, int h, int ink) {
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + h; y++) {
        std::string r;
        for (int x = x0; x < x0 + w; x++) r += pix(x, y) == ink ? 'X' : '.';
        rows.push_back(r);
    }
    return rows;
}

// A font of the given name whose glyphs are w x h blocks, only `ink` with
// pixels (value 15 on the diagonal).
FONT *make_font(const char *name, int w, int h, std::initializer_list<int> ink) {
    char *n = new char[strlen(name) + 1];
    strcpy(n, name);
    SCRN_BLK **g = new SCRN_BLK *[256];
    for (int i = 0; i < 256; i++) {
        g[i] = mak_scrn_blk(w, h);
        memset(blk_pixels(g[i]), 0, size_t(w) * h);
    }
    for (int c : ink)
        for (int k = 0; k < w && k < h; k++) blk_pixels(g[c])[k * w + k] = (unsigned char)(c % 2 ? 15 : 7);
    return new FONT(n, w, h, 0, g);
}

TEST(BuiltinFont, SizeNameAndCapitalA) {
    FONT *f = builtin_font();
    EXPECT_EQ(default_font, f);
    EXPECT_EQ(f->get_width(), 9);
    EXPECT_EQ(f->get_height(), 16);
    EXPECT_STREQ(f->get_name(), "builtin font");
    const unsigned char a[16] = {0, 0, 0, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0};
    EXPECT_EQ(memcmp(char_map + 16 * 0x41, a, 16), 0);
    auto rows = glyph_rows(f, 'A');
    EXPECT_EQ(rows[3], ".XXXXX...");
    EXPECT_EQ(rows[8], "XXXXXXX..");
    EXPECT_EQ(rows[0], ".........");
    // Every glyph keeps its ninth column blank; the printable ASCII ones
    // all have ink.
    for (int c = 0; c < 256; c++)
        for (auto &r : glyph_rows(f, c)) EXPECT_EQ(r[8], '.') << c;
    for (int c = 0x21; c < 0x7f; c++) {
        int ink = 0;
        for (auto &r : glyph_rows(f, c)) ink += int(std::count(r.begin(), r.end(), 'X'));
        EXPECT_GT(ink, 0) << c;
    }
}

TEST(FontText, WriteStrFormatsAndAdvances) {
    memory_screen(64, 32);
    FONT *f = builtin_font();
    EXPECT_EQ(f->write_str(3, 2, "%d", 42), 2);
    EXPECT_EQ(screen_rows(3, 2, 9, 16, 15), glyph_rows(f, '4'));
    EXPECT_EQ(screen_rows(12, 2, 9, 16, 15), glyph_rows(f, '2'));
    // An over-long text is cut at the buffer.
    memory_screen(64, 32);
    std::string big(3000, 'x');
    EXPECT_EQ(f->write_str(0, 0, "%s", big.c_str()), FONT::text_buff_len - 1);
    // A format given as data is drawn, not interpreted.
    memory_screen(64, 32);
    EXPECT_EQ(write_debug_str(0, 0, "%s", "%n%s"), 4);
}

TEST(FontText, TranslatedTextAndFieldReset) {
    memory_screen(64, 32, 99);
    FONT *f = builtin_font();
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, 3);
    set_xlat_colour_tbl(15, 8);
    EXPECT_EQ(f->write_xlat_str_reset(0, 0, 40, "abcdefghij"), 4);
    EXPECT_EQ(screen_rows(0, 0, 9, 16, 8), glyph_rows(f, 'a'));
    EXPECT_EQ(screen_rows(27, 0, 9, 16, 8), glyph_rows(f, 'd'));
    for (int y = 0; y < 16; y++)
        for (int x = 36; x < 40; x++) EXPECT_EQ(pix(x, y), 3);
    EXPECT_EQ(pix(40, 0), 99);
    EXPECT_EQ(pix(0, 16), 99);
    // An empty text fills the whole field.
    memory_screen(64, 32, 99);
    EXPECT_EQ(f->write_xlat_str_reset(5, 1, 20, ""), 0);
    for (int y = 1; y < 17; y++)
        for (int x = 5; x < 25; x++) EXPECT_EQ(pix(x, y), 3);
    EXPECT_EQ(pix(25, 1), 99);
    EXPECT_EQ(pix(4, 1), 99);
    // A field narrower than one glyph: only the fill.
    memory_screen(64, 32, 99);
    EXPECT_EQ(f->write_xlat_str_reset(0, 0, 5, "abc"), 0);
    EXPECT_EQ(pix(4, 0), 3);
    EXPECT_EQ(pix(5, 0), 99);
    // write_xlat_str_len stops at n and at the end of the text.
    memory_screen(64, 32, 99);
    EXPECT_EQ(f->write_xlat_str_len(0, 0, "abcdef", 2), 2);
    EXPECT_EQ(f->write_xlat_str_len(0, 0, "ab", 5), 2);
    EXPECT_EQ(f->write_xlat_str(0, 0, "%s-%d", "x", 7), 3);
    reset_xlat_colour_tbl();
}

TEST(FontText, StatusStringDrawsOnlyChangedCharacters) {
    memory_screen(64, 32, 0);
    FONT *f = builtin_font();
    char shown[] = "abc";
    EXPECT_EQ(f->write_stat_str(0, 0, "aXc", shown), 1);
    EXPECT_STREQ(shown, "aXc");
    auto s = pixels_not(0);
    ASSERT_FALSE(s.empty());
    for (auto &p : s) {
        EXPECT_GE(p.first, 9);
        EXPECT_LT(p.first, 18);
    }
    EXPECT_EQ(screen_rows(9, 0, 9, 16, 15), glyph_rows(f, 'X'));
    EXPECT_EQ(f->write_stat_str(0, 0, "aXc", shown), 0);
    char longer[] = "aXcdef";
    EXPECT_EQ(f->write_stat_str(0, 0, "aX", longer), 0);
    EXPECT_STREQ(longer, "aXcdef");  // not shortened
}

TEST(FontText, OutlineAndChiselCharacters) {
    memory_screen(32, 32, 0);
    FONT *f = builtin_font();
    EXPECT_EQ(f->write_char_outline(0, 0, 'A', 0x8005), 1);
    EXPECT_EQ(screen_rows(0, 0, 9, 16, 5), glyph_rows(f, 'A'));
    f->write_char_outline(0, 0, 'A', 0x8005);
    EXPECT_TRUE(pixels_not(0).empty());
    EXPECT_EQ(f->write_chisel_str(0, 0, "AA"), 2);
    for (auto &p : pixels_not(0)) EXPECT_TRUE(pix(p.first, p.second) == 29 || pix(p.first, p.second) == 16);
    EXPECT_FALSE(pixels_not(0).empty());
    // Pixel by pixel, from the glyph table: ink whose neighbour one row down
    // and one column left is blank shows light (29), blank with ink there
    // shows dark (16), the rest is left as it was; outside the glyph the
    // neighbour is blank.
    memory_screen(32, 32, 7);
    EXPECT_EQ(f->write_chisel_str(2, 3, "AA"), 2);
    auto ink = [](int c, int x, int y) {
        return x >= 0 && x < 8 && y >= 0 && y < 16 && (char_map[16 * c + y] & (0x80 >> x)) != 0;
    };
    int light = 0, dark = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int want = 7;
            if (x >= 2 && x < 20 && y >= 3 && y < 19) {
                int gx = (x - 2) % 9, gy = y - 3;
                bool p = ink('A', gx, gy), q = ink('A', gx - 1, gy + 1);
                want = p && !q ? 29 : !p && q ? 16 : 7;
            }
            light += want == 29;
            dark += want == 16;
            EXPECT_EQ(pix(x, y), want) << x << "," << y;
        }
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, 0);
}

// A code outside 0-255 names no glyph: nothing is drawn and the character
// does not count.  A char of a text is taken as its unsigned byte.
TEST(FontText, CodesOutsideTheByteHaveNoGlyph) {
    FONT *f = builtin_font();
    for (int c : {256, 256 + 'A', -1, -191, 1 << 20, INT_MIN, INT_MAX}) {
        memory_screen(32, 32, 0);
        EXPECT_EQ(f->get_glyph(c), nullptr) << c;
        EXPECT_EQ(f->write_char(0, 0, c), 0) << c;
        EXPECT_EQ(f->write_xlat_char(0, 0, c), 0) << c;
        EXPECT_EQ(f->write_char_outline(0, 0, c, 0x8005), 0) << c;
        EXPECT_EQ(f->write_chisel_char(0, 0, c), 0) << c;
        EXPECT_EQ(write_debug_char(0, 0, c), 0) << c;
        EXPECT_TRUE(pixels_not(0).empty()) << c;
    }
    // The edges of the range have their glyphs.
    EXPECT_NE(f->get_glyph(0), nullptr);
    EXPECT_NE(f->get_glyph(255), nullptr);
    memory_screen(32, 32, 0);
    EXPECT_EQ(f->write_char(0, 0, 'A'), 1);
    EXPECT_EQ(screen_rows(0, 0, 9, 16, 15), glyph_rows(f, 'A'));
    // A byte above 127 in a text draws its own glyph, not one of the codes
    // below 0 a signed char would give.
    int c = 0;
    for (int i = 255; i > 127 && !c; i--)
        for (int row = 0; row < 16; row++)
            if (char_map[16 * i + row]) c = i;
    ASSERT_NE(c, 0);
    const char text[] = {char(c), 0};
    memory_screen(32, 32, 0);
    EXPECT_EQ(f->write_str(0, 0, "%s", text), 1);
    EXPECT_EQ(screen_rows(0, 0, 9, 16, 15), glyph_rows(f, c));
    EXPECT_FALSE(pixels_not(0).empty());
    char shown[] = " ";
    memory_screen(32, 32, 0);
    EXPECT_EQ(f->write_stat_str(0, 0, text, shown), 1);
    EXPECT_EQ(screen_rows(0, 0, 9, 16, 15), glyph_rows(f, c));
}

TEST(FontText, TextIsClipped) {
    memory_screen(32, 32, 0);
    push_clip_region(0, 0, 12, 31);
    EXPECT_EQ(builtin_font()->write_str(0, 0, "MMMM"), 4);
    pop_clip_region();
    for (auto &p : pixels_not(0)) EXPECT_LE(p.first, 12);
}

// Text that starts near the end of the int range runs out of it: nothing
// is drawn, and the glyphs past the end are not counted as drawn.
TEST(FontText, TextAtTheEndOfTheIntRange) {
    memory_screen(32, 32, 0);
    FONT *f = builtin_font();
    EXPECT_EQ(f->write_str(INT_MAX - 20, 0, "MMMMMM"), 3);  // cells at -20, -11, -2 before the end
    EXPECT_EQ(f->write_xlat_str_reset(INT_MAX - 5, INT_MAX - 3, 40, "ab"), 1);
    char shown[4] = "   ";
    f->write_stat_str(INT_MAX - 5, 0, "abc", shown);
    EXPECT_TRUE(pixels_not(0).empty());
}

TEST(FontList, RegisterLookUpAndDuplicates) {
    BIT_MAPPED_FONT_LIST list;
    EXPECT_EQ(list.get_len(), 0);
    FONT *a = make_font("alpha", 6, 8, {}), *b = make_font("beta", 6, 8, {});
    EXPECT_EQ(list.create(a), 0);
    EXPECT_EQ(list.create(b), 1);
    EXPECT_EQ(list.get_id("beta"), 1);
    EXPECT_EQ(list.get_id("Beta"), -1);
    EXPECT_STREQ(list.get_name(0), "alpha");
    FONT *a2 = make_font("alpha", 7, 9, {});  // deleted by create
    EXPECT_EQ(list.create(a2), 0);
    EXPECT_EQ(list.get_len(), 2);
    EXPECT_EQ(list.get_font(0), a);
    for (int i = 0; i < 40; i++) list.append(b);  // grows past 16 and 32
    EXPECT_EQ(list.get_len(), 42);
    EXPECT_EQ(list.get_font(41), b);
    EXPECT_EXIT(list.get_font(42), ::testing::ExitedWithCode(1), "invalid indx = 42");
    EXPECT_EXIT(list.get_name(-1), ::testing::ExitedWithCode(1), "invalid indx = -1");
    delete a;
    delete b;
}

class FontRecordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        memory_screen(16, 16);
        install_raster_record_loaders();
    }
    void TearDown() override { default_font = builtin_font(); }

    std::string save(FONT *f, DATA_FILE_TYPE type = DATA_FILE_EXPORT) {
        std::string path = dir.file("font.vlm");
        WRITE_OBJECT_LIST w(path.c_str(), type, nullptr);
        f->save_object(&w);
        EXPECT_EQ(w.finish(), 0);
        return path;
    }
    bool load(const std::string &path) {
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(path.c_str(), nullptr);
        bool ok = l != nullptr;
        delete l;
        return ok;
    }
    TempDir dir;
};

// The built-in font makes its glyph blocks when the first one is asked for:
// one saved before that writes every glyph all the same.
TEST_F(FontRecordTest, BuiltinFontSavedBeforeItsFirstGlyphWritesItsGlyphs) {
    FONT fresh;
    ASSERT_TRUE(load(save(&fresh)));
    FONT *r = default_font;
    ASSERT_NE(r, &fresh);
    EXPECT_STREQ(r->get_name(), "builtin font");
    auto rows = glyph_rows(r, 'A');
    EXPECT_EQ(rows[3], ".XXXXX...");
    EXPECT_EQ(rows[8], "XXXXXXX..");
    for (int c = 0x21; c < 0x7f; c++)
        EXPECT_EQ(glyph_rows(r, c), glyph_rows(&fresh, c)) << c;
}

TEST_F(FontRecordTest, RoundTripRegistersAndSetsTheDefault) {
    for (DATA_FILE_TYPE type : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        FONT *f = make_font(type == DATA_FILE_EXPORT ? "small font" : "small native", 5, 7, {'a', 'b', 200});
        std::string path = save(f, type);
        ASSERT_TRUE(load(path));
        FONT *r = default_font;
        ASSERT_NE(r, f);
        EXPECT_STREQ(r->get_name(), f->get_name());
        EXPECT_EQ(BIT_MAPPED_FONT_LIST::all_fonts.get_font(BIT_MAPPED_FONT_LIST::all_fonts.get_id(f->get_name())), r);
        EXPECT_EQ(r->get_width(), 5);
        EXPECT_EQ(r->get_height(), 7);
        EXPECT_EQ(r->get_gutter(), 0);
        for (int c = 0; c < 256; c++) {
            SCRN_BLK *g0 = f->get_glyph(c), *g1 = r->get_glyph(c);
            ASSERT_NE(g1, nullptr);
            ASSERT_EQ(blk_xlen(g1), 5);
            ASSERT_EQ(blk_ylen(g1), 7);
            EXPECT_EQ(memcmp(blk_pixels(g0), blk_pixels(g1), 35), 0) << c;
        }
        delete f;
    }
}

TEST_F(FontRecordTest, BuiltinFontRoundTrip) {
    std::string path = save(builtin_font());
    std::string text = dir.read("font.vlm");
    EXPECT_NE(text.find("[font 'builtin font'"), std::string::npos);
    ASSERT_TRUE(load(path));
    FONT *r = default_font;
    ASSERT_NE(r, builtin_font());
    for (int c = 0; c < 256; c++)
        EXPECT_EQ(memcmp(blk_pixels(r->get_glyph(c)), blk_pixels(builtin_font()->get_glyph(c)), 9 * 16), 0) << c;
}

TEST_F(FontRecordTest, BlankFontIsWrittenWithoutGlyphs) {
    FONT *f = make_font("blank", 4, 4, {});
    save(f);
    std::string text = dir.read("font.vlm");
    EXPECT_NE(text.find("'blank'"), std::string::npos);
    EXPECT_NE(text.find(" 0 4 0"), std::string::npos);
    // The whole record: name, the counts line, and no glyph lines at all.
    EXPECT_EQ(text, "!VELM 2.4 export\n\n[font 'blank'\n\t 0 4 0\n\t\n]");
    delete f;
}

TEST_F(FontRecordTest, ListWritesEveryFontInOrderAndTheLastReadIsTheDefault) {
    BIT_MAPPED_FONT_LIST list;
    FONT *a = make_font("list one", 3, 5, {'x'}), *b = make_font("list two", 4, 6, {'y'});
    list.append(a);
    list.append(b);
    std::string path = dir.file("fonts.vlm");
    {
        WRITE_OBJECT_LIST w(path.c_str(), DATA_FILE_EXPORT, nullptr);
        list.save_object(&w);
        ASSERT_EQ(w.finish(), 0);
    }
    std::string text = dir.read("fonts.vlm");
    ASSERT_LT(text.find("'list one'"), text.find("'list two'"));
    ASSERT_TRUE(load(path));
    EXPECT_STREQ(default_font->get_name(), "list two");
    EXPECT_EQ(default_font->get_height(), 6);
    // The setting's choice by name, and a name that is not listed.
    select_default_font("list one");
    EXPECT_STREQ(default_font->get_name(), "list one");
    select_default_font("no such font");
    EXPECT_STREQ(default_font->get_name(), "list one");
    delete a;
    delete b;
}

TEST_F(FontRecordTest, BadRecordsFailTheRead) {
    const char *docs[] = {
        "!VELM 2.4 export\n[font 'x'\n 1 300000 0\n 65 2\n]\n",   // height too large
        "!VELM 2.4 export\n[font 'x'\n 1 2 0\n 300 2\n 0 0\n 0 0\n]\n",  // code out of range
        "!VELM 2.4 export\n[font 'x'\n 1 2 0\n 65 -2\n]\n",       // negative width
        "!VELM 2.4 export\n[font 'x'\n -1 2 0\n]\n",              // negative count
        "!VELM 2.4 export\n[font 'x'\n 2 2 0\n 65 1\n 15\n 15\n",  // cut short
    };
    testing::internal::CaptureStderr();
    for (const char *d : docs) {
        dir.write("bad.vlm", d);
        EXPECT_FALSE(load(dir.file("bad.vlm"))) << d;
        EXPECT_EQ(default_font, builtin_font()) << d;
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace
