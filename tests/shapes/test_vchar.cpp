// The vector font: its glyph table, the standard sets, metrics in 22.10
// pixels, bitmap fallback, the set list, text updates and the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "printing/prt_param.h"
#include "printing/rasteriser.h"
#include "raster/box.h"
#include "raster/xwin.h"
#include "raster/font.h"
#include "settings/db.h"
#include "settings/settings_test_util.h"
#include "shapes/group.h"
#include "shapes/line.h"
#include "shapes/vchar.h"
#include "shapes_vchar_support.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace {

using ITEM = VCHAR::INIT_OBJECT_ITEM;

// The advance widths by character, as the font's description lists them.
std::map<int, float> expected_widths() {
    std::map<int, float> w;
    auto put = [&](const char *chars, float width) {
        for (const char *p = chars; *p; p++) w[(unsigned char)*p] = width;
    };
    put("Iil", 0.05f);
    put("!',.:;", 0.06f);
    put("\"", 0.08f);
    put("()1[]j", 0.1f);
    put("}", 0.118f);
    put("/^{", 0.13f);
    put("ft", 0.14f);
    put("+-<>_", 0.15f);
    put("=?abcdeghknopqrsuvxyz~", 0.165f);
    w[163] = 0.165f;
    put(" #$%023456789@ABCDEFGHJKLNOPQRSTUVXYZ", 0.2f);
    w[0] = 0.2f;
    put("&", 0.201089f);
    put("w", 0.23f);
    put("m", 0.235f);
    put("MW", 0.25f);
    return w;
}

// The table split into the 256 top-level entries.
struct ENTRY {
    bool glyph = false;
    std::vector<ITEM> items;  // cell first, then strokes
};

std::vector<ENTRY> table_entries() {
    std::vector<ENTRY> e;
    const ITEM *t = VCHAR::vchar_init_list;
    int n = VCHAR::vchar_init_list_len, i = 0;
    while (i < n && (int)e.size() < 256) {
        ENTRY en;
        if (t[i].type == -2) {
            i++;
        } else if (t[i].type == 6) {
            en.glyph = true;
            for (i++; i < n && t[i].type != -1; i++) en.items.push_back(t[i]);
            i++;
        } else {
            ADD_FAILURE() << "item " << i << " of type " << t[i].type << " at the top level";
            break;
        }
        e.push_back(en);
    }
    EXPECT_EQ(i, n - 1) << "one end item closes the table";
    EXPECT_EQ(t[n - 1].type, -1);
    return e;
}

// The curve's own weights: it starts at p1, ends at p4 and passes through
// the middle of p2 and p3 halfway.
void curve_point(const float *v, double t, double &x, double &y) {
    double a = (1 - t) * (1 - t) * (1 - 2 * t), b = 4 * t * (1 - t) * (1 - t), c = 4 * t * t * (1 - t),
           d = t * t * (2 * t - 1);
    x = a * v[0] + b * v[2] + c * v[4] + d * v[6];
    y = a * v[1] + b * v[3] + c * v[5] + d * v[7];
}

}  // namespace

TEST(VcharFallback, AMissingFallbackFontEndsTheStartWithStatus1) {
    // Defined before the fixture reads the configuration: the list has no bitmap fonts.
    EXPECT_EXIT(check_vector_font_fallbacks(), ::testing::ExitedWithCode(1), "could not find font 'fnt1_6x4'\n");
}

TEST(VcharTable, EveryCodeHasTheDescribedCellWidthAndItemTypes) {
    std::vector<ENTRY> e = table_entries();
    ASSERT_EQ(e.size(), 256u);
    std::map<int, float> widths = expected_widths();
    int glyphs = 0;
    for (int c = 0; c < 256; c++) {
        SCOPED_TRACE("code " + std::to_string(c));
        bool defined = widths.count(c) > 0;
        ASSERT_EQ(e[c].glyph, defined);
        if (!defined) continue;
        glyphs++;
        const std::vector<ITEM> &it = e[c].items;
        ASSERT_GE(it.size(), 1u);
        EXPECT_EQ(it[0].type, 5) << "the cell comes first";
        EXPECT_FLOAT_EQ(it[0].v[0], 0);
        EXPECT_FLOAT_EQ(it[0].v[1], 0);
        EXPECT_FLOAT_EQ(it[0].v[2], widths[c]);
        EXPECT_FLOAT_EQ(it[0].v[3], 0.32f);
        EXPECT_EQ(it[0].colour, 0);
        if (c != 32) {
            EXPECT_GT(it.size(), 1u) << "a glyph with strokes";
        }
        const float adv = widths[c];
        auto inside = [&](double x, double y) {
            return x >= -1e-6 && x <= adv + 1e-6 && y >= -1e-6 && y <= 0.32 + 1e-6;
        };
        for (size_t k = 1; k < it.size(); k++) {
            const ITEM &s = it[k];
            EXPECT_TRUE(s.type == 1 || s.type == 4 || s.type == 5) << "item " << k << " type " << s.type;
            EXPECT_EQ(s.colour, 15);
            int points = s.type == 4 ? 4 : 2;
            for (int p = 0; p < points; p++)
                EXPECT_TRUE(inside(s.v[2 * p], s.v[2 * p + 1]))
                    << "item " << k << " point " << p << " (" << s.v[2 * p] << ", " << s.v[2 * p + 1] << ")";
            if (s.type == 4)
                for (int j = 0; j <= 64; j++) {
                    double x, y;
                    curve_point(s.v, j / 64.0, x, y);
                    EXPECT_TRUE(inside(x, y)) << "item " << k << " sample " << j << " (" << x << ", " << y << ")";
                }
        }
    }
    EXPECT_EQ(glyphs, 93);
}

TEST(VcharTable, TheFourGivenGlyphsAreExact) {
    std::vector<ENTRY> e = table_entries();
    ASSERT_EQ(e.size(), 256u);
    struct STROKE {
        int type;
        std::vector<float> v;
    };
    auto check = [&](int c, const std::vector<STROKE> &want) {
        SCOPED_TRACE("code " + std::to_string(c));
        const std::vector<ITEM> &it = e[c].items;
        ASSERT_EQ(it.size(), want.size() + 1);
        for (size_t k = 0; k < want.size(); k++) {
            EXPECT_EQ(it[k + 1].type, want[k].type);
            for (size_t j = 0; j < want[k].v.size(); j++) EXPECT_FLOAT_EQ(it[k + 1].v[j], want[k].v[j]) << k << "/" << j;
        }
    };
    check(0, {{5, {0.025f, 0.025f, 0.175f, 0.295f}},
              {1, {0.025f, 0.025f, 0.175f, 0.295f}},
              {1, {0.175f, 0.025f, 0.025f, 0.295f}}});
    check(32, {});
    check('A', {{1, {0.03f, 0.16f, 0.08f, 0}},
                {1, {0.03f, 0.16f, 0.125f, 0.16f}},
                {1, {0.03f, 0.16f, 0, 0.25f}},
                {1, {0.08f, 0, 0.125f, 0.16f}},
                {1, {0.125f, 0.16f, 0.15f, 0.25f}}});
    check('o', {{4, {0.115f, 0.16f, 0.115f, 0.25f, 0, 0.25f, 0, 0.16f}},
                {4, {0.115f, 0.16f, 0.115f, 0.07f, 0, 0.07f, 0, 0.16f}}});
}

TEST_F(VcharTest, TemplateAndStandardSets) {
    VCHAR *t = VCHAR::vchar_tmpl;
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->get_name(), "tmpl_vchar");
    EXPECT_FLOAT_EQ(t->get_widest_advance(), 0.25f);
    EXPECT_FLOAT_EQ(t->get_char_height(), 0.32f);
    EXPECT_FLOAT_EQ(t->get_line_spacing(), 1.4f * 0.32f);
    EXPECT_FLOAT_EQ(t->get_advance('&'), 0.201089f);
    EXPECT_FLOAT_EQ(t->get_advance(1), 0);
    EXPECT_EQ(VCHAR::init_flag, 1);
    ASSERT_EQ(vchar_list.get_len(), 4);
    const char *names[4] = {"normal", "small", "very small", "ultra small"};
    const float scales[4] = {1.0f, 0.1f, 0.05f, 0.018f};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(names[i]);
        VCHAR *v = vchar_list.get_but_dont_apply_pending_scale(i);
        EXPECT_STREQ(v->get_name(), names[i]);
        EXPECT_FLOAT_EQ(v->get_scale(), scales[i]);
        EXPECT_EQ(v->get_pending_flag(), 1);
        EXPECT_EQ(v->get_pending_size(), 1);
        EXPECT_FLOAT_EQ(v->get_char_height(), 0.32f * scales[i]);
        EXPECT_FLOAT_EQ(v->get_advance('M'), 0.25f * scales[i]);
        // Before any zoom: size 1, no pixel height, bitmap glyphs of row 0.
        v = vchar_list.get(i);
        EXPECT_EQ(v->get_pending_flag(), 0);
        EXPECT_EQ(v->get_pending_size(), -1);
        EXPECT_EQ(v->get_pixel_char_height() >> 10, 0);
        EXPECT_EQ(v->get_placement_frame().scale, i == 0 ? 1 : 0);
        EXPECT_FALSE(v->uses_strokes());
        ASSERT_NE(v->get_bitmap_font(), nullptr);
        EXPECT_STREQ(v->get_bitmap_font()->get_name(), "fnt1_6x4");
    }
    // Every glyph's objects share the set's stroke property; the cell is hidden.
    VCHAR *n = vchar_list.get(0);
    GROUP_OBJECT *a = n->char_to_vchar('A');
    ASSERT_EQ(a->get_item_cnt(), 5);
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(a->get_item(k)->get_property(), n->get_stroke_property());
        EXPECT_TRUE(a->get_item(k)->is_property_shared());
    }
    EXPECT_EQ(a->frame_thickness(), 0);
    EXPECT_EQ(n->char_to_vchar(1), n->char_to_vchar(0)) << "a code without glyph draws the substitute";
}

TEST_F(VcharTest, MetricsOfTheNormalSetAtSize100) {
    VCHAR::scale_vchar(100);
    EXPECT_EQ(VCHAR::get_vchar_width(0, 'M') >> 10, 25);
    EXPECT_EQ(VCHAR::get_vchar_width(0, ' ') >> 10, 20);
    // 0.32 x 102400 is 32 pixels in float, as the fields are kept.
    EXPECT_EQ(VCHAR::get_vchar_height(0) >> 10, 32);
    EXPECT_EQ(vchar_list.get(0)->get_placement_frame().scale, 100);
    struct ROW {
        const char *text;
        int w, h;
    } rows[] = {
        {"", 0, 0},        {"M", 25, 44},     {"MM", 50, 44},     {"M\nM", 25, 89},   {"MM\n", 50, 89},
        {"\n", 0, 89},     {"M\n\nM", 25, 134}, {"A", 20, 44},   {"\x01", 0, 0},     {"\x01M", 25, 44},
        {"Mi\nM", 30, 89},
    };
    for (const ROW &r : rows) {
        SCOPED_TRACE(std::string("text '") + r.text + "'");
        VCHAR_EXTENT a = VCHAR::calc_area(0, r.text);
        EXPECT_EQ(a.width, r.w);
        EXPECT_EQ(a.height, r.h);
        memory_screen(W, H);
        VCHAR_EXTENT d = VCHAR::write_str(0, 10, 10, r.text, 15, 1);
        EXPECT_EQ(d.width, r.w) << "write_str measures as calc_area does";
        EXPECT_EQ(d.height, r.h);
    }
    // A code without glyph has the space's width.
    EXPECT_EQ(VCHAR::get_vchar_width(0, 1), VCHAR::get_vchar_width(0, ' '));
    EXPECT_EQ(VCHAR::get_vchar_width(0, 163) >> 10, 16);
}

TEST_F(VcharTest, StrokesFromFourteenPixelsBitmapsBelow) {
    struct ROW {
        long size;
        int height;
        int strokes;
        const char *font;
    } rows[] = {
        {43, 13, 0, "fnt1_14x8"},
        {44, 14, 1, "fnt1_16x8"},
        {1, 0, 0, "fnt1_6x4"},
        {20, 6, 0, "fnt1_6x4"},
        // The closest product among the fonts at least as tall as the text:
        // 9 pixels by a 6-pixel space (57) is nearest to "fnt1_8x7" (56),
        // but that font is only 8 high.
        {30, 9, 0, "fnt1_10x6"},
        // "very small" at a drawing window's first zoom (7 by 4: 36) would
        // be "fnt1_6x6", whose 4x6 glyphs give an "m" two strokes.
        {24, 7, 0, "fnt1_8x5"},
    };
    for (const ROW &r : rows) {
        SCOPED_TRACE("size " + std::to_string(r.size));
        VCHAR::scale_vchar(r.size);
        VCHAR *v = vchar_list.get(0);
        EXPECT_EQ(v->get_pixel_char_height() >> 10, r.height);
        EXPECT_EQ(v->uses_strokes(), r.strokes);
        ASSERT_NE(v->get_bitmap_font(), nullptr);
        EXPECT_STREQ(v->get_bitmap_font()->get_name(), r.font);
    }
    // The smaller sets follow their scale: "small" at 440 is 14 pixels high.
    VCHAR::scale_vchar(440);
    EXPECT_EQ(vchar_list.get(1)->get_pixel_char_height() >> 10, 14);
    EXPECT_TRUE(vchar_list.get(1)->uses_strokes());
    EXPECT_EQ(vchar_list.get(1)->get_placement_frame().scale, 44);
}

TEST_F(VcharTest, StrokedAndBitmapTextInk) {
    for (long size : {43L, 100L}) {
        SCOPED_TRACE("size " + std::to_string(size));
        VCHAR::scale_vchar(size);
        memory_screen(W, H);
        VCHAR::write_str(0, 5, 5, "A", 9, 1);
        std::set<std::pair<int, int>> ink = pixels_not(0);
        ASSERT_FALSE(ink.empty());
        int adv = VCHAR::get_vchar_width(0, 'A') >> 10;
        int h = VCHAR::get_vchar_height(0) >> 10;
        for (auto p : ink) {
            EXPECT_EQ(pix(p.first, p.second), 9);
            EXPECT_GE(p.first, 4);
            EXPECT_LE(p.first, 5 + adv);
            EXPECT_GE(p.second, 4);
            EXPECT_LE(p.second, 5 + h + 1);
        }
    }
}

TEST_F(VcharTest, ScalingToTheCurrentSizeRescalesNothing) {
    VCHAR::scale_vchar(200);
    VCHAR *v = vchar_list.get(0);
    EXPECT_EQ(v->get_applied_size(), 200);
    VCHAR::scale_vchar(200);
    EXPECT_EQ(vchar_list.get_but_dont_apply_pending_scale(0)->get_pending_flag(), 0);
    VCHAR::scale_vchar(300);
    EXPECT_EQ(vchar_list.get_but_dont_apply_pending_scale(0)->get_pending_flag(), 1);
    EXPECT_EQ(vchar_list.get_but_dont_apply_pending_scale(0)->get_pending_size(), 300);
    // Back to the applied size before the set was used: nothing waits.
    VCHAR::scale_vchar(200);
    EXPECT_EQ(vchar_list.get_but_dont_apply_pending_scale(0)->get_pending_flag(), 0);
    EXPECT_EQ(vchar_list.get(0)->get_placement_frame().scale, 200);
}

TEST_F(VcharTest, NamesAndTheSetList) {
    struct ROW {
        const char *given, *qualified;
    } rows[] = {
        {"VERY \tSMALL", "very small"}, {"very\tsmall", "very\tsmall"}, {"  A  B  ", " a b "},
        {"Normal", "normal"},           {"", ""},                        {"x\t \t y", "x\ty"},
    };
    for (const ROW &r : rows) {
        char buf[64];
        snprintf(buf, sizeof buf, "%s", r.given);
        VCHAR::qualify_name(buf);
        EXPECT_STREQ(buf, r.qualified) << "'" << r.given << "'";
    }
    EXPECT_EQ(vchar_list.find("VERY \tSMALL"), 2);
    EXPECT_EQ(vchar_list.find("very\tsmall"), -1) << "a run keeps its first character";
    EXPECT_EQ(vchar_list.find("Ultra   Small"), 3);
    EXPECT_EQ(vchar_list.find("tmpl_vchar"), -1);

    CapturedLog log;
    int big = vchar_list.modify("Big  One", 100, 2.0f);
    EXPECT_EQ(big, 4);
    EXPECT_TRUE(log.has("name = 'Big  One'\n"));
    EXPECT_TRUE(log.has("tmp_name = 'big one'\n"));
    EXPECT_STREQ(VCHAR::get_font_name(big), "big one");
    EXPECT_FLOAT_EQ(VCHAR::get_font_scale(big), 2.0f);
    EXPECT_EQ(VCHAR::get_vchar_height(big) >> 10, 64);
    // The same name replaces the set in its slot.
    EXPECT_EQ(vchar_list.modify("BIG ONE", 100, 0.5f), 4);
    EXPECT_EQ(vchar_list.get_len(), 5);
    EXPECT_FLOAT_EQ(VCHAR::get_font_scale(4), 0.5f);
    // The list grows past its first 16 slots.
    for (int i = 0; i < 20; i++) EXPECT_EQ(vchar_list.modify(("f" + std::to_string(i)).c_str(), 10, 1.0f), 5 + i);
    EXPECT_EQ(vchar_list.get_len(), 25);
    EXPECT_STREQ(VCHAR::get_font_name(24), "f19");
    VCHAR::set_font_name(24, "renamed");
    EXPECT_EQ(vchar_list.find("RENAMED"), 24);
}

TEST_F(VcharTest, FontIdsFromOutsideBecomeFontTwo) {
    CapturedLog log;
    EXPECT_EQ(vchar_font_id(0), 0);
    EXPECT_EQ(vchar_font_id(3), 3);
    EXPECT_FALSE(log.has("invalid VCHAR id"));
    for (int bad : {4, 99, -1, -2147483647 - 1}) {
        EXPECT_EQ(vchar_font_id(bad), 2) << bad;
        EXPECT_TRUE(log.has("invalid VCHAR id (" + std::to_string(bad) + ")")) << bad;
    }
}

TEST_F(VcharTest, AnIndexOutsideTheListStopsTheProgram) {
    EXPECT_EXIT(vchar_list.get(4), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(VCHAR::calc_area(-1, "x"), ::testing::ExitedWithCode(1), "");
}

TEST_F(VcharTest, CursorCells) {
    VCHAR::scale_vchar(100);
    struct ROW {
        const char *text;
        int position;
        VCHAR_CURSOR want;
    } rows[] = {
        {"", 0, {0, 0, 20, 32}},       {"MA", 0, {0, 0, 25, 32}},     {"MA", 1, {25, 0, 20, 32}},
        {"MA", 2, {45, 0, 20, 32}},    {"MA", 4, {85, 0, 20, 32}},    {"M\nA", 1, {25, 0, 20, 32}},
        {"M\nA", 2, {0, 44, 20, 32}},  {"MM\n", 3, {0, 44, 20, 32}},  {"i\n\nm", 3, {0, 89, 23, 32}},
    };
    for (const ROW &r : rows) {
        SCOPED_TRACE(std::string("'") + r.text + "' at " + std::to_string(r.position));
        VCHAR_CURSOR c = VCHAR::gen_cursor_details(0, r.text, r.position);
        EXPECT_EQ(c.x, r.want.x);
        EXPECT_EQ(c.y, r.want.y);
        EXPECT_EQ(c.width, r.want.width);
        EXPECT_EQ(c.height, r.want.height);
    }
}

TEST_F(VcharTest, UpdatesDrawOnlyWhatChanged) {
    for (long size : {100L, 40L}) {
        SCOPED_TRACE("size " + std::to_string(size));
        VCHAR::scale_vchar(size);
        // Identical texts draw nothing.
        memory_screen(W, H, 0);
        VCHAR::write_str(0, 4, 4, "AB\nCD", 15, 1);
        std::vector<unsigned char> before = snapshot();
        VCHAR::write_str_update(0, 4, 4, "AB\nCD", "AB\nCD", 15, 0, 1);
        EXPECT_EQ(snapshot(), before);
        // Typing at the end of a line leaves the line's glyphs as they were
        // and draws the new one as a fresh write would.
        VCHAR::write_str_update(0, 4, 4, "ABM\nCD", "AB\nCD", 15, 0, 1);
        std::vector<unsigned char> typed = snapshot();
        memory_screen(W, H, 0);
        VCHAR::write_str(0, 4, 4, "ABM\nCD", 15, 1);
        EXPECT_EQ(typed, snapshot());
        // A changed character in the middle: the result is the new text.
        VCHAR::write_str_update(0, 4, 4, "AXM\nCD", "ABM\nCD", 15, 0, 1);
        std::vector<unsigned char> changed = snapshot();
        memory_screen(W, H, 0);
        VCHAR::write_str(0, 4, 4, "AXM\nCD", 15, 1);
        EXPECT_EQ(changed, snapshot());
        // Deleting the last line.
        VCHAR::write_str_update(0, 4, 4, "AXM", "AXM\nCD", 15, 0, 1);
        std::vector<unsigned char> shorter = snapshot();
        memory_screen(W, H, 0);
        VCHAR::write_str(0, 4, 4, "AXM", 15, 1);
        EXPECT_EQ(shorter, snapshot());
    }
}

TEST_F(VcharTest, TheDumpReadsBackAsTheSameGlyphs) {
    TempDir dir;
    std::string path = dir.file("glyphs.vlm");
    VCHAR *v = VCHAR::vchar_tmpl;
    ASSERT_EQ(v->dump_char_set(path.c_str()), 0);
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(path.c_str(), nullptr);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->get_len(), 93);
    int k = 0;
    for (int c = 0; c < 256; c++) {
        GRAPHIC_OBJECT_CORE *o = v->get_characters()->get(c);
        if (!o) continue;
        SCOPED_TRACE("code " + std::to_string(c));
        GROUP_OBJECT *a = get_group_object(o), *b = get_group_object(l->get(k++));
        ASSERT_EQ(a->get_item_cnt(), b->get_item_cnt());
        EXPECT_FLOAT_EQ(a->get_frame()->get_sx2(), b->get_frame()->get_sx2());
        EXPECT_FLOAT_EQ(a->get_frame()->get_sy2(), b->get_frame()->get_sy2());
        for (int i = 0; i < a->get_item_cnt(); i++) {
            GRAPHIC_OBJECT_CORE *ma = a->get_members()->get(i), *mb = b->get_members()->get(i);
            ASSERT_EQ(ma->get_type(), mb->get_type());
            EXPECT_FLOAT_EQ(ma->get_group_relative_placement_x(), mb->get_group_relative_placement_x());
            EXPECT_FLOAT_EQ(ma->get_group_relative_placement_y(), mb->get_group_relative_placement_y());
            EXPECT_FLOAT_EQ(ma->get_group_relative_placement_width(), mb->get_group_relative_placement_width());
            EXPECT_FLOAT_EQ(ma->get_group_relative_placement_height(), mb->get_group_relative_placement_height());
        }
    }
    delete l;
}

TEST_F(VcharTest, TheShippedConfigurationHasEveryFallbackFont) {
    check_vector_font_fallbacks();  // returns
    for (int i = 0; i < VCHAR_FALLBACK_CHOSEN; i++)
        EXPECT_GE(BIT_MAPPED_FONT_LIST::all_fonts.get_id(vchar_fallback_fonts[i].name), 0);
}


namespace {

// Counts what reaches the window and keeps the rectangles of the pixels.
class COUNTING_BACKEND : public XWIN_BACKEND {
  public:
    int requests = 0;
    std::vector<std::array<int, 4>> puts;
    XWIN_KIND kind() const override { return XWIN_NULL; }
    void put_pixels(const unsigned char *, int, int dx, int dy, int w, int h) override {
        requests++;
        puts.push_back({dx, dy, dx + w - 1, dy + h - 1});
    }
    bool sent(int x, int y) const {
        for (const auto &r : puts)
            if (x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]) return true;
        return false;
    }
    void store_colours(int, int, const unsigned char (*)[3]) override {}
    void define_cursor(unsigned long) override {}
};

// Records the strokes a page would print.
class STROKE_RECORD : public NULL_PRT_PARAM {
  public:
    explicit STROKE_RECORD(RASTERISER *r) : NULL_PRT_PARAM(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 1, 8.0f, 10.0f, 1) {}
    void draw_line(float x1, float y1, float x2, float y2, int colour, int thickness) override {
        lines.push_back({x1, y1, x2, y2, (float)colour, (float)thickness});
    }
    void draw_curve(float x1, float y1, float, float, float, float, float x4, float y4, int colour,
                    int thickness) override {
        curves.push_back({x1, y1, x4, y4, (float)colour, (float)thickness});
    }
    void draw_rectangle(float, float, float, float, int, int) override { rectangles++; }
    std::vector<std::array<float, 6>> lines, curves;
    int rectangles = 0;
};

}  // namespace

TEST_F(VcharTest, AStringCostsABoundedNumberOfWindowRequests) {
    std::string text(80, 'M');
    for (long size : {100L, 40L}) {
        VCHAR::scale_vchar(size);
        memory_screen(W, H, 0);
        XWIN_BACKEND *saved = xwin_backend;
        COUNTING_BACKEND counting;
        xwin_backend = &counting;
        SCREEN_MAP m = get_screen_map();
        m.is_screen = 1;
        set_screen_map(m);
        VCHAR::write_str(0, 0, 0, (text + "\n" + text).c_str(), 15, 1);
        VCHAR::write_str_update(0, 0, 0, "MAM", "MMM", 15, 0, 1);
        x11_flush();
        xwin_backend = saved;
        EXPECT_LE(counting.requests, 2) << "size " << size;
        EXPECT_GE(counting.requests, 1) << "size " << size;
    }
}

TEST_F(VcharTest, EveryInkedPixelReachesTheWindow) {
    struct ROW {
        int set;
        long size;
        int thickness;
    } rows[] = {{0, 100, 1}, {1, 440, 1}, {2, 2000, 3}, {3, 5000, 1}, {1, 300, 1}, {0, 40, 1}};
    for (const ROW &r : rows) {
        SCOPED_TRACE("set " + std::to_string(r.set) + " size " + std::to_string(r.size));
        VCHAR::scale_vchar(r.size);
        memory_screen(W, H, 0);
        XWIN_BACKEND *saved = xwin_backend;
        COUNTING_BACKEND counting;
        xwin_backend = &counting;
        SCREEN_MAP m = get_screen_map();
        m.is_screen = 1;
        set_screen_map(m);
        VCHAR::write_str(r.set, 3, 3, "Wo&g\n\x01Mj", 15, r.thickness);
        x11_flush();
        xwin_backend = saved;
        std::set<std::pair<int, int>> ink = pixels_not(0);
        ASSERT_FALSE(ink.empty());
        int missed = 0;
        for (auto p : ink) missed += !counting.sent(p.first, p.second);
        EXPECT_EQ(missed, 0);
    }
}

// Exclusive-or text (a drag's feedback) must turn over exactly the pixels
// that drawing its glyph's strokes one by one turns over: over a picture of
// every colour, at the edges of the region and outside it, after a new size
// or thickness, and for glyphs too large to be kept.  On the screen, every
// pixel it turns over reaches the window.
TEST_F(VcharTest, ExclusiveOrTextTurnsOverWhatItsStrokesTurnOver) {
    struct ROW {
        int set;
        long size;
        int thickness;
    } rows[] = {{0, 100, 1}, {0, 480, 1}, {0, 100, 1}, {0, 100, 2}, {1, 440, 1}, {2, 2000, 3}, {3, 5000, 1},
                {0, 8000, 1}};
    // The region: the whole screen, or a box inside it.
    const CLIP_RECT regions[] = {{0, 0, W - 1, H - 1}, {37, 21, 190, 150}};
    auto background = [] {
        for (int i = 0; i < W * H; i++) screen_base[i] = (unsigned char)(i * 7 + i / W * 13);
    };
    const char codes[] = "AbgW&@Mj~";
    for (const ROW &r : rows) {
        SCOPED_TRACE("set " + std::to_string(r.set) + " size " + std::to_string(r.size) + " thickness " +
                     std::to_string(r.thickness));
        VCHAR::scale_vchar(r.size);
        VCHAR *v = vchar_list.get(r.set);
        ASSERT_TRUE(v->uses_strokes());
        int h = v->get_pixel_char_height() >> 10;
        int differing = 0;
        for (const CLIP_RECT &c : regions)
            for (int code : std::vector<int>(codes, codes + sizeof codes - 1))
                // Inside, across each edge of the region and wholly outside it.
                for (std::array<int, 2> at : {std::array<int, 2>{c.x1 + 9, c.y1 + 5}, {c.x1 - h / 3, c.y1 + 7},
                                              {c.x2 - h / 4, c.y1 + 3}, {c.x1 + 11, c.y1 - h / 2},
                                              {c.x1 + 13, c.y2 - h / 3}, {c.x2 + 2, c.y1}, {c.x1 - 3 * h, c.y1 - 3 * h}})
                    for (int colour : {0x8000 | 9, 0x8000 | 0xFF}) {
                        memory_screen(W, H, 0);
                        background();
                        push_clip_region(c.x1, c.y1, c.x2, c.y2);
                        v->draw_vchar(at[0], at[1], code, colour, r.thickness);
                        std::vector<unsigned char> strokes = snapshot();
                        background();
                        char text[2] = {(char)code, 0};
                        VCHAR::write_str(r.set, at[0], at[1], text, colour, r.thickness);
                        pop_clip_region();
                        if (snapshot() != strokes && differing++ == 0)
                            ADD_FAILURE() << "'" << (char)code << "' at " << at[0] << "," << at[1] << " in region "
                                          << c.x1 << "," << c.y1;
                    }
        // Every place of a glyph across the region's right edge.
        const CLIP_RECT &c = regions[1];
        for (int code : {'W', 'g'})
            for (int x = c.x2 - h; x <= c.x2 + 1; x++) {
                memory_screen(W, H, 0);
                background();
                push_clip_region(c.x1, c.y1, c.x2, c.y2);
                v->draw_vchar(x, c.y1 + 4, code, 0x8000 | 9, r.thickness);
                std::vector<unsigned char> strokes = snapshot();
                background();
                char text[2] = {(char)code, 0};
                VCHAR::write_str(r.set, x, c.y1 + 4, text, 0x8000 | 9, r.thickness);
                pop_clip_region();
                if (snapshot() != strokes && differing++ == 0)
                    ADD_FAILURE() << "'" << (char)code << "' at " << x << " across the right edge";
            }
        // Every place of a glyph across the region's top and bottom edges
        // ('j' has rows without pixels between its dot and its stem).
        for (int code : {'W', 'j'})
            for (int edge : {c.y1, c.y2})
                for (int y = edge - h; y <= edge + 1; y++) {
                    memory_screen(W, H, 0);
                    background();
                    push_clip_region(c.x1, c.y1, c.x2, c.y2);
                    v->draw_vchar(c.x1 + 6, y, code, 0x8000 | 9, r.thickness);
                    std::vector<unsigned char> strokes = snapshot();
                    background();
                    char text[2] = {(char)code, 0};
                    VCHAR::write_str(r.set, c.x1 + 6, y, text, 0x8000 | 9, r.thickness);
                    pop_clip_region();
                    if (snapshot() != strokes && differing++ == 0)
                        ADD_FAILURE() << "'" << (char)code << "' at " << y << " across the edge at " << edge;
                }
        EXPECT_EQ(differing, 0);
        // Written twice, the text is gone again.
        memory_screen(W, H, 0);
        background();
        std::vector<unsigned char> before = snapshot();
        VCHAR::write_str(r.set, 20, 10, "Wo&g\nMj", 0x8000 | 0x3C, r.thickness);
        EXPECT_NE(snapshot(), before);
        VCHAR::write_str(r.set, 20, 10, "Wo&g\nMj", 0x8000 | 0x3C, r.thickness);
        EXPECT_EQ(snapshot(), before);
        // On the screen.
        memory_screen(W, H, 0);
        XWIN_BACKEND *saved = xwin_backend;
        COUNTING_BACKEND counting;
        xwin_backend = &counting;
        SCREEN_MAP m = get_screen_map();
        m.is_screen = 1;
        set_screen_map(m);
        VCHAR::write_str(r.set, 3, 3, "Wo&g\n\x01Mj", 0x8000 | 15, r.thickness);
        x11_flush();
        xwin_backend = saved;
        std::set<std::pair<int, int>> ink = pixels_not(0);
        ASSERT_FALSE(ink.empty());
        int missed = 0;
        for (auto p : ink) missed += !counting.sent(p.first, p.second);
        EXPECT_EQ(missed, 0);
    }
}

TEST_F(VcharTest, PrintedTextIsPlacedInDocumentUnits) {
    VCHAR::scale_vchar(100);
    RASTER_C8 r;
    STROKE_RECORD page(&r);
    DDEV d;
    d.scale = 100;
    VCHAR::pwrite_str(&page, &d, 0, 200, 100, "A\nA", 7, 2);
    ASSERT_EQ(page.lines.size(), 10u);
    // The cell is built as wide as the widest advance plus one pixel of the
    // placement frame (1/100), so the strokes are 1.04 times the table's.
    const float k = (0.25f + 0.01f) / 0.25f;
    const float first[4] = {0.03f, 0.16f, 0.08f, 0.0f};
    for (int line = 0; line < 2; line++) {
        SCOPED_TRACE("line " + std::to_string(line));
        const std::array<float, 6> &s = page.lines[line * 5];
        float y0 = 1.0f + line * 0.448f;
        EXPECT_NEAR(s[0], 2.0f + first[0] * k, 1e-4);
        EXPECT_NEAR(s[1], y0 + first[1] * k, 1e-4);
        EXPECT_NEAR(s[2], 2.0f + first[2] * k, 1e-4);
        EXPECT_NEAR(s[3], y0 + first[3] * k, 1e-4);
        EXPECT_EQ(s[4], 7);
        EXPECT_EQ(s[5], 2);
    }
    EXPECT_EQ(page.rectangles, 0) << "the cells do not print";
    // Curves print as curves, advancing by the glyph's width.
    STROKE_RECORD page2(&r);
    VCHAR::pwrite_str(&page2, &d, 0, 0, 0, "Mo", 15, 1);
    ASSERT_EQ(page2.curves.size(), 2u);
    EXPECT_NEAR(page2.curves[0][0], 0.25f + 0.115f * k, 1e-4);
    EXPECT_NEAR(page2.curves[0][1], 0.16f * k, 1e-4);
}

TEST(VcharTable, TheCommittedTableIsWhatTheGeneratorMakesOfTheGlyphList) {
    TempDir dir;
    std::string out = dir.file("vchar_table.cpp");
    ProgramResult r = run_program({VFONTGEN_PATH, VELM_SOURCE_DIR "/tools/vfont/glyphs.txt", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("vchar_table.cpp"), slurp(VELM_SOURCE_DIR "/src/shapes/vchar_table.cpp"))
        << "regenerate src/shapes/vchar_table.cpp with tools/vfont/vfontgen";
    // A broken list is refused with its line.
    dir.write("bad.txt", "glyph 65 0.2\nline 0 0 1\nend\n");
    r = run_program({VFONTGEN_PATH, dir.file("bad.txt"), dir.file("bad.cpp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad.txt:2: four numbers expected"), std::string::npos) << r.err;
}

TEST_F(VcharTest, ACodeWithoutGlyphDrawsTheSubstituteAndDoesNotAdvance) {
    VCHAR::scale_vchar(100);
    memory_screen(W, H, 0);
    vchar_list.get(0)->draw_vchar(10, 10, 0, 15, 1);
    std::vector<unsigned char> substitute = snapshot();
    ASSERT_FALSE(pixels_not(0).empty());
    memory_screen(W, H, 0);
    VCHAR_EXTENT e = VCHAR::write_str(0, 10, 10, "\x01", 15, 1);
    EXPECT_EQ(snapshot(), substitute);
    EXPECT_EQ(e.width, 0);
    // The next character is drawn over it.
    memory_screen(W, H, 0);
    VCHAR::write_str(0, 10, 10, "\x01M", 15, 1);
    std::set<std::pair<int, int>> both = pixels_not(0);
    memory_screen(W, H, 0);
    VCHAR::write_str(0, 10, 10, "M", 15, 1);
    for (auto p : pixels_not(0)) EXPECT_TRUE(both.count(p)) << "M at the substitute's place";
    // Code 163 has its own glyph and width.
    memory_screen(W, H, 0);
    e = VCHAR::write_str(0, 10, 10, "\xa3", 15, 1);
    EXPECT_EQ(e.width, 16);
    EXPECT_NE(snapshot(), substitute);
}

// A glyph draws what its strokes draw, one after another, each time it is
// drawn: the first time and again elsewhere, over ink, at each size,
// thickness and colour, near the screen's corner, past its edge, where the
// region cuts it, and where the region passes by it on each side, a pixel
// off its cell and the strokes' reach or just on it.
TEST_F(VcharTest, AGlyphDrawsWhatItsStrokesDrawWhereverItStands) {
    const int SW = 640, SH = 400;
    auto ground = [&] {
        memory_screen(SW, SH, 0);
        for (int i = 0; i < SW * SH; i++) screen_base[i] = (unsigned char)(i * 37 + i / SW * 11);
    };
    struct PLACE {
        int x, y;
        // The region ends (1) or starts (2) in the middle of the glyph; it
        // ends left of (3) or starts right of (4), ends above (5) or starts
        // below (6) its cell with the reach of its strokes; it ends on the
        // cell's second column (7) or starts on its last row (8); it is a
        // strip of three columns (9) or of one (10) down the middle of the
        // glyph, which cuts its rows on both sides.
        int cut;
    } places[] = {{40, 30, 0},   {333, 121, 0}, {2, 1, 0},     {190, 60, 1},  {41, 200, 0},  {300, 20, 2},
                  {-30, 5, 0},   {120, 90, 3},  {120, 90, 4},  {120, 90, 5},  {120, 90, 6},  {250, 150, 7},
                  {250, 150, 8}, {160, 70, 9},  {160, 70, 10}};
    struct STYLE {
        int colour, thickness;
    } styles[] = {{15, 1}, {200, 1}, {15, 2}, {9, 4}, {0x800F, 1}, {0x103, 1}, {0, 1}};
    const unsigned char codes[] = {'A', 'b', 'g', 'M', 'W', '@', '&', '1', 'i', '%', 0, 200};
    int compared = 0;
    // Each style at every size in turn, so that a glyph kept at one size
    // comes again at the next.
    for (const STYLE &s : styles)
        for (long size : {100L, 240L, 480L}) {
            VCHAR::scale_vchar(size);
            VCHAR *v = vchar_list.get(0);
            ASSERT_TRUE(v->uses_strokes()) << size;
            for (unsigned char c : codes)
                for (const PLACE &p : places) {
                    ground();
                    GROUP_OBJECT *g = v->char_to_vchar(c);
                    int mx = p.x + g->get_width() / 2, my = p.y + g->get_height() / 3;
                    int reach = (s.thickness > 0 ? s.thickness : 1) + 1;
                    int left = p.x - reach, right = p.x + g->get_width() + reach - 1;
                    int top = p.y - reach, bottom = p.y + g->get_height() + reach - 1;
                    if (p.cut == 1) push_clip_region(0, 0, mx, my);
                    if (p.cut == 2) push_clip_region(mx, my, SW - 1, SH - 1);
                    if (p.cut == 3) push_clip_region(0, 0, left - 1, SH - 1);
                    if (p.cut == 4) push_clip_region(right + 1, 0, SW - 1, SH - 1);
                    if (p.cut == 5) push_clip_region(0, 0, SW - 1, top - 1);
                    if (p.cut == 6) push_clip_region(0, bottom + 1, SW - 1, SH - 1);
                    if (p.cut == 7) push_clip_region(0, 0, p.x + 1, SH - 1);
                    if (p.cut == 8) push_clip_region(0, p.y + g->get_height() - 1, SW - 1, SH - 1);
                    if (p.cut == 9) push_clip_region(mx - 1, 0, mx + 1, SH - 1);
                    if (p.cut == 10) push_clip_region(mx, 0, mx, SH - 1);
                    std::vector<unsigned char> before = snapshot();
                    v->draw_vchar(p.x, p.y, c, s.colour, s.thickness);
                    std::vector<unsigned char> drawn = snapshot();
                    // The strokes of the glyph, at the place the call left.
                    memcpy(screen_base, before.data(), before.size());
                    g->draw_object(s.colour);
                    ASSERT_TRUE(drawn == snapshot()) << "size " << size << " code " << (int)c << " colour " << s.colour
                                                 << " thickness " << s.thickness << " at " << p.x << ", " << p.y;
                    if (p.x >= 0 && !p.cut) {
                        EXPECT_TRUE(drawn != before) << "something is drawn";
                    }
                    if (p.cut) pop_clip_region();
                    compared++;
                }
    }
    EXPECT_EQ(compared, 3 * 12 * 7 * 15);
}

namespace {
// A fresh w x h screen that stands for the window, with glyph c of v
// drawn on it at (x, y) in colour 15 within region r.
void draw_on_screen_in(VCHAR *v, int w, int h, const CLIP_RECT &r, int x, int y, int c) {
    memory_screen(w, h, 0);
    SCREEN_MAP m = get_screen_map();
    m.is_screen = 1;
    set_screen_map(m);
    x11_flush();
    push_clip_region(r.x1, r.y1, r.x2, r.y2);
    v->draw_vchar(x, y, c, 15, 1);
    pop_clip_region();
}

// The box of the pixels, as x1, y1, x2, y2.
std::array<int, 4> box_of(const std::set<std::pair<int, int>> &ink) {
    std::array<int, 4> b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (auto p : ink) {
        b[0] = std::min(b[0], p.first), b[2] = std::max(b[2], p.first);
        b[1] = std::min(b[1], p.second), b[3] = std::max(b[3], p.second);
    }
    return b;
}
}  // namespace

// A kept glyph drawn on the screen marks for the window the box of the
// pixels it inked, wherever the region cuts it: through its middle from
// each side, down a strip through its middle, just inside the reach of its
// strokes, or not at all.  The box
// is found from the pixels that changed, over a ground the ink differs from.
TEST_F(VcharTest, AKeptGlyphMarksTheBoxOfWhatItInkedWhereverTheRegionCutsIt) {
    const int SW = 640, SH = 400;
    const int x = 200, y = 120;
    enum CUT { NONE, RIGHT_HALF, LEFT_HALF, TOP_HALF, BOTTOM_HALF, IN_THE_REACH, CORNER, STRIP };
    int checked = 0;
    for (long size : {100L, 240L})
        for (unsigned char c : {'W', 'g', '@', 'i', '&'})
            for (CUT cut : {NONE, RIGHT_HALF, LEFT_HALF, TOP_HALF, BOTTOM_HALF, IN_THE_REACH, CORNER, STRIP}) {
                VCHAR::scale_vchar(size);
                VCHAR *v = vchar_list.get(0);
                ASSERT_TRUE(v->uses_strokes());
                // The box of the whole glyph's ink, and its middle.
                memory_screen(SW, SH, 0);
                v->draw_vchar(x, y, c, 15, 1);
                const std::array<int, 4> whole = box_of(pixels_not(0));
                const int mx = (whole[0] + whole[2]) / 2, my = (whole[1] + whole[3]) / 2;
                CLIP_RECT r{0, 0, SW - 1, SH - 1};
                if (cut == RIGHT_HALF) r.x2 = mx;
                if (cut == LEFT_HALF) r.x1 = mx;
                if (cut == TOP_HALF) r.y2 = my;
                if (cut == BOTTOM_HALF) r.y1 = my;
                if (cut == IN_THE_REACH) r = CLIP_RECT{whole[0], whole[1], whole[2], whole[3]};
                if (cut == CORNER) r = CLIP_RECT{mx, 0, SW - 1, my};
                if (cut == STRIP) r.x1 = mx - 2, r.x2 = mx + 2;
                SCOPED_TRACE("size " + std::to_string(size) + " code " + std::string(1, (char)c) + " cut " +
                             std::to_string(cut));
                // Twice: the first draw keeps the glyph, the second is drawn
                // from what was kept.
                for (int round = 0; round < 2; round++) {
                    draw_on_screen_in(v, SW, SH, r, x, y, c);
                    std::set<std::pair<int, int>> ink = pixels_not(0);
                    ASSERT_FALSE(ink.empty());
                    ASSERT_EQ(x11_damage_cnt(), 1);
                    std::array<int, 4> d;
                    x11_damage_rect(0, d[0], d[1], d[2], d[3]);
                    EXPECT_EQ(d, box_of(ink)) << "round " << round;
                    x11_flush();
                    checked++;
                }
            }
    EXPECT_EQ(checked, 2 * 5 * 8 * 2);
}

// Text written into memory whose lines are one stride apart except for a
// gap reads, line by line, as the same text on lines without the gap: a
// glyph across the gap is not drawn as if it were not there, though the
// glyphs before it, above the gap, were.  The gap lies under the "W" and
// above the foot of the "g"; plain and exclusive-or text, and a row of
// glyphs that all reach across it.
TEST_F(VcharTest, TextOnLinesWithAGapReadsAsOnLinesWithout) {
    const int SW = 320, SH = 200, x = 10, y = 40, gap = 5;
    VCHAR::scale_vchar(240);
    ASSERT_TRUE(vchar_list.get(0)->uses_strokes());
    // The lowest line the "W" and the "g" ink.
    auto lowest_ink = [&](const char *text) {
        memory_screen(SW, SH, 0);
        VCHAR::write_str(0, x, y, text, 15, 1);
        int low = -1;
        for (auto p : pixels_not(0)) low = std::max(low, p.second);
        return low;
    };
    const int after = lowest_ink("W");
    ASSERT_GT(lowest_ink("g"), after + 1) << "the foot of the g reaches past the gap";
    for (const char *text : {"WWog&g", "gggg"})
        for (int colour : {15, 0x8000 | 9}) {
            SCOPED_TRACE(std::string(text) + " colour " + std::to_string(colour));
            // The reference, on the screen's own lines.
            memory_screen(SW, SH, 0);
            VCHAR::write_str(0, x, y, text, colour, 1);
            std::vector<unsigned char> expected = snapshot();
            // The same on lines with a gap after line `after`.
            std::vector<unsigned char> pixels((size_t)SW * SH + gap, 0);
            std::vector<unsigned char *> lines(SH);
            std::vector<uint16_t> banks(SH, 0);
            for (int r = 0; r < SH; r++) lines[(size_t)r] = pixels.data() + (size_t)r * SW + (r > after ? gap : 0);
            SCREEN_MAP screen = get_screen_map(), gapped = screen;
            gapped.is_screen = 0;
            gapped.base = pixels.data();
            gapped.line_addr = lines.data();
            gapped.line_page_id = banks.data();
            set_screen_map(gapped);
            VCHAR::write_str(0, x, y, text, colour, 1);
            set_screen_map(screen);
            int differing = 0;
            for (int r = 0; r < SH; r++)
                differing += memcmp(lines[(size_t)r], &expected[(size_t)r * SW], SW) != 0;
            EXPECT_EQ(differing, 0);
            EXPECT_TRUE(std::count(pixels.begin(), pixels.end(), 0) != (long)pixels.size()) << "something is drawn";
        }
}

// A large glyph's ink lies in runs along its rows: long ones in its bars,
// runs of one pixel down its thin stems, several on a row where strokes
// stand apart.  Cut by the region at both ends of a run (to each length
// from one pixel up), at one end, across a row of several runs or through
// the row that holds the run, a kept glyph draws the pixels its strokes
// draw and marks the box of them for the window.
TEST_F(VcharTest, AKeptGlyphsRunsCutByTheRegionDrawWhatItsStrokesDraw) {
    const int SW = 640, SH = 400, x = 150, y = 60;
    VCHAR::scale_vchar(700);
    VCHAR *v = vchar_list.get(0);
    ASSERT_TRUE(v->uses_strokes());
    int checked = 0;
    size_t most_runs_on_a_row = 0;
    bool runs_of_one = false;
    int longest_run = 0;
    for (unsigned char c : {'E', 'M', 'W', '@', 'm'}) {
        SCOPED_TRACE(std::string("code ") + (char)c);
        GROUP_OBJECT *g = v->char_to_vchar(c);
        ASSERT_LT(g->get_width() + 4, 256) << "the glyph is kept";
        ASSERT_LT(g->get_height() + 4, 256) << "the glyph is kept";
        // The runs of the glyph's strokes, drawn one by one: row, first
        // and last column.
        memory_screen(SW, SH, 0);
        v->draw_vchar(x, y, c, 15, 1);
        memory_screen(SW, SH, 0);
        g->draw_object(15);
        std::vector<std::array<int, 3>> runs;
        size_t most_on_a_row = 0;
        for (int py = 0; py < SH; py++) {
            size_t on_row = 0;
            for (int px = 0; px < SW; px++) {
                if (!screen_base[py * SW + px]) continue;
                int end = px;
                while (end + 1 < SW && screen_base[py * SW + end + 1]) end++;
                runs.push_back({py, px, end});
                on_row++;
                px = end;
            }
            most_on_a_row = std::max(most_on_a_row, on_row);
        }
        ASSERT_FALSE(runs.empty());
        auto length = [](const std::array<int, 3> &r) { return r[2] - r[1] + 1; };
        const std::array<int, 3> longest =
            *std::max_element(runs.begin(), runs.end(), [&](auto &a, auto &b) { return length(a) < length(b); });
        longest_run = std::max(longest_run, length(longest));
        most_runs_on_a_row = std::max(most_runs_on_a_row, most_on_a_row);
        runs_of_one |= std::any_of(runs.begin(), runs.end(), [&](auto &r) { return length(r) == 1; });
        // The row with the most runs, from the middle of its first run to
        // the middle of its last.
        std::array<int, 3> many_first{}, many_last{};
        for (size_t i = 0, n = 0; i < runs.size(); i = n) {
            for (n = i; n < runs.size() && runs[n][0] == runs[i][0]; n++) {}
            if (n - i == most_on_a_row) {
                many_first = runs[i], many_last = runs[n - 1];
                break;
            }
        }
        std::vector<CLIP_RECT> regions;
        // Columns strictly inside the longest run, from its second pixel on
        // and ending before its last, so that both its ends are cut.
        for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 18, 30})
            regions.push_back({longest[1] + 1, 0, longest[1] + n, SH - 1});
        // The same, from the row of the run down, and only its row.
        regions.push_back({longest[1] + 3, longest[0], longest[2] - 2, SH - 1});
        regions.push_back({longest[1] + 2, longest[0], longest[2] - 3, longest[0]});
        // Every column, from the row of the run to two rows below it.
        regions.push_back({0, longest[0], SW - 1, longest[0] + 2});
        // Cut at its left end, at its right end.
        regions.push_back({longest[1] + 5, 0, SW - 1, SH - 1});
        regions.push_back({0, 0, longest[2] - 5, SH - 1});
        // Across the row of several runs, cutting its first and last.
        regions.push_back({(many_first[1] + many_first[2] + 1) / 2, 0, (many_last[1] + many_last[2]) / 2, SH - 1});
        regions.push_back({many_first[2], many_first[0], many_last[1], many_first[0] + 3});
        for (const CLIP_RECT &r : regions) {
            // The strokes one by one in the region.
            memory_screen(SW, SH, 0);
            push_clip_region(r.x1, r.y1, r.x2, r.y2);
            g->draw_object(15);
            pop_clip_region();
            std::vector<unsigned char> strokes = snapshot();
            std::set<std::pair<int, int>> ink = pixels_not(0);
            // From what was kept, on the screen.
            draw_on_screen_in(v, SW, SH, r, x, y, c);
            const std::string where = "region " + std::to_string(r.x1) + "," + std::to_string(r.y1) + " to " +
                                      std::to_string(r.x2) + "," + std::to_string(r.y2);
            EXPECT_TRUE(snapshot() == strokes) << where;
            if (ink.empty()) {
                EXPECT_EQ(x11_damage_cnt(), 0) << where;
            } else {
                std::array<int, 4> d{};
                ASSERT_EQ(x11_damage_cnt(), 1) << where;
                x11_damage_rect(0, d[0], d[1], d[2], d[3]);
                EXPECT_EQ(d, box_of(ink)) << where;
            }
            x11_flush();
            checked++;
        }
    }
    EXPECT_EQ(checked, 5 * 20);
    EXPECT_GE(longest_run, 100);
    EXPECT_GE(most_runs_on_a_row, 4u);
    EXPECT_TRUE(runs_of_one);
}
