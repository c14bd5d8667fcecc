// The main status line on a memory screen: reports only record values and
// mark what changed, the frame redraws changed enabled fields at most once
// per 10 clock ticks, and each field is drawn with its format at its place.
#include <gtest/gtest.h>
#include <sys/times.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/status_display.h"
#include "raster/block.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "toolkit/picture_field.h"
#include "toolkit/zone.h"

namespace {

const int W = 640, H = 200;

class StatusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        init_memory_screen(W, H);
        while (clip_stk_indx > 0)
            pop_clip_region();
        reset_clip_region();
        memset(screen_base, 0, size_t(W) * H);
    }
    void TearDown() override {
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        ZONE::purge_destroyed_zones();
    }
    static std::vector<unsigned char> rect(int x1, int y1, int x2, int y2) {
        std::vector<unsigned char> v;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                v.push_back(screen_base[y * W + x]);
        return v;
    }
};

long ticks_now() {
    struct tms t;
    return (long)times(&t);
}

} // namespace

// Per type: the first report of a value marks the field and (when enabled)
// the frame; the same value again marks nothing.
TEST_F(StatusTest, SameValueTwiceMarksNothing) {
    struct Case {
        const char *name;
        STATUS_TYPE type;
        const char *format;
        std::function<void(STATUS_DISPLAY *)> report;
    };
    const Case cases[] = {
        {"int pair", ST_INT_PAIR, "%d %d", [](STATUS_DISPLAY *f) { f->report(3, 4); }},
        {"text", ST_TEXT, "%s", [](STATUS_DISPLAY *f) { f->report("line"); }},
        {"float", ST_FLOAT, "%f", [](STATUS_DISPLAY *f) { f->report(1.5f); }},
        {"int", ST_INT, "%d", [](STATUS_DISPLAY *f) { f->report(7); }},
        {"formatted", ST_FORMATTED, "%s", [](STATUS_DISPLAY *f) { f->vreport("%s %d", "n", 3); }},
    };
    for (const Case &c : cases) {
        for (int enabled : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (enabled ? " enabled" : " disabled"));
            STATUS_DISPLAY_FRAME frame("status", 0, 0, 300, 60);
            STATUS_DISPLAY *f = new STATUS_DISPLAY(&frame, c.type, 0, 0, c.format, enabled);
            EXPECT_EQ(frame.get_root(), f);
            c.report(f);
            EXPECT_EQ(f->get_changed(), 1);
            EXPECT_EQ(frame.get_changed(), enabled);
            // Drawing clears the field's mark (a disabled field is never
            // drawn and keeps it); a redraw clears the frame's.
            f->refresh(0, 0);
            frame.do_refresh_now();
            EXPECT_EQ(f->get_changed(), enabled ? 0 : 1);
            EXPECT_EQ(frame.get_changed(), 0);
            c.report(f);
            EXPECT_EQ(f->get_changed(), enabled ? 0 : 1);
            EXPECT_EQ(frame.get_changed(), 0);
        }
    }
}

TEST_F(StatusTest, NewFieldsGoInFrontOfTheList) {
    STATUS_DISPLAY_FRAME frame("status", 0, 0, 300, 60);
    STATUS_DISPLAY *a = new STATUS_DISPLAY(&frame, ST_INT, 0, 0, "%d", 1);
    STATUS_DISPLAY *b = new STATUS_DISPLAY(&frame, 0, 16);
    EXPECT_EQ(frame.get_root(), b);
    EXPECT_EQ(b->get_lnk(), a);
    EXPECT_EQ(a->get_lnk(), nullptr);
    EXPECT_EQ(b->get_type(), ST_FORMATTED);
}

TEST_F(StatusTest, TextsAreCutTo127Characters) {
    STATUS_DISPLAY_FRAME frame("status", 0, 0, 300, 60);
    STATUS_DISPLAY *f = new STATUS_DISPLAY(&frame, ST_TEXT, 0, 0, "%s", 0);
    std::string long_text(200, 'a');
    f->report(long_text.c_str());
    EXPECT_EQ(std::string(f->get_text()), std::string(127, 'a'));
    // A text that differs only after the 127th character is the same value.
    STATUS_DISPLAY_FRAME frame2("status2", 0, 0, 300, 60);
    STATUS_DISPLAY *g = new STATUS_DISPLAY(&frame2, ST_TEXT, 0, 0, "%s", 1);
    g->report(long_text.c_str());
    g->refresh(0, 0);
    std::string other = std::string(127, 'a') + "bbb";
    g->report(other.c_str());
    EXPECT_EQ(g->get_changed(), 0);
    g->report("");
    EXPECT_EQ(g->get_changed(), 1);
    EXPECT_STREQ(g->get_text(), "");
}

TEST_F(StatusTest, ReportOfTheWrongKindStops) {
    STATUS_DISPLAY_FRAME frame("status", 0, 0, 300, 60);
    STATUS_DISPLAY *text = new STATUS_DISPLAY(&frame, ST_TEXT, 0, 0, "mode: %-20.20s", 1);
    STATUS_DISPLAY *pair = new STATUS_DISPLAY(&frame, ST_INT_PAIR, 0, 0, "%d %d", 1);
    STATUS_DISPLAY *formatted = new STATUS_DISPLAY(&frame, 0, 0);
    EXPECT_DEATH(text->report(5), "invalid status type");
    EXPECT_DEATH(text->report(1.0f), "invalid status type");
    EXPECT_DEATH(pair->report("x"), "invalid status type");
    EXPECT_DEATH(formatted->report("x"), "invalid status type");
    EXPECT_DEATH(text->vreport("%d", 1), "invalid status type");
}

// While a value keeps changing, the frame redraws about every 10 ticks and
// never more often than the ticks allow: each redraw puts 10 ticks on the
// countdown, so k redraws need more than 10 (k - 1) ticks.  Once the changes
// stop, the last value is drawn at the next chance.  The bounds are loose
// enough for a loaded machine that stalls the loop.
TEST_F(StatusTest, RedrawsAtMostOncePer10Ticks) {
    STATUS_DISPLAY_FRAME *frame = new STATUS_DISPLAY_FRAME("status", 0, 0, 300, 60);
    STATUS_DISPLAY *f = new STATUS_DISPLAY(frame, ST_INT_PAIR, 0, 0, "x %-4d  y %-4d", 1);
    frame->draw();
    std::vector<long> redraws;
    long start = ticks_now();
    int n = 0;
    while (redraws.size() < 4 && ticks_now() - start < 500) {
        ++n;
        f->report(n, n);
        frame->refresh();
        if (f->get_changed() == 0)
            redraws.push_back(ticks_now());
    }
    long elapsed = ticks_now() - start;
    ASSERT_GE(redraws.size(), 3u);
    EXPECT_LE((long)redraws.size(), elapsed / 10 + 1) << "over " << elapsed << " ticks";
    EXPECT_GT(n, (int)redraws.size() * 2) << "most reports are not drawn at once";
    // The movement stops: the last value is drawn soon after.
    f->report(-1, -1);
    long stop = ticks_now();
    while (f->get_changed() && ticks_now() - stop < 500)
        frame->refresh();
    EXPECT_EQ(f->get_changed(), 0);
    EXPECT_EQ(frame->get_changed(), 0);
}

// The fields of the main status line with the shipped settings: each is
// drawn with its format at the frame's text origin plus its offset, the
// disabled ones not at all.
TEST_F(StatusTest, MainStatusLineDrawsEnabledFieldsAtTheirPlaces) {
    free(launch_dir);
    launch_dir = strdup(VELM_LAUNCH_DIR);
    init_main_status_display();
    ASSERT_NE(main_status_display, nullptr);
    FONT *font = main_status_display->get_font();
    ASSERT_NE(font, nullptr);
    int c = font->get_width(), d = font->get_height();
    PICTURE_FIELD *pic = get_picture_field_control(main_status_display->get_control("picture_field"));
    int ox = pic->get_x1() + c / 2, oy = pic->get_y1() + d / 2;
    EXPECT_EQ(pic->get_x1(), main_status_display->get_x1() + 6 + pic->get_border_width());

    dwin_coord_status->report(12, 345);
    dwin_mode_status->report("line");
    v_xy_status->report(99, 99);  // disabled: shares the mode's row, never drawn
    main_status_display->do_refresh_now();
    std::vector<unsigned char> shown = rect(ox, oy, ox + 30 * c - 1, oy + 2 * d - 1);

    // The same texts drawn directly with the frame's colours.
    int face = (*main_status_display->get_colour_properties())[COLOUR_PROPERTIES::TEXT_BG];
    int ink = (*main_status_display->get_colour_properties())[COLOUR_PROPERTIES::TEXT];
    for (int y = oy; y < oy + 2 * d; y++)
        memset(screen_base + y * W + ox, 0x55, size_t(30 * c));
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, face);
    set_xlat_colour_tbl(15, ink);
    // Fields are drawn last-created first: the arc angle after the
    // coordinates overwrites nothing of them ("x %-4d  y %-4d" is 14 wide).
    font->write_xlat_str(ox, oy, "x %-4d  y %-4d", 12, 345);
    font->write_xlat_str(ox + 16 * c, oy, "arc %-5.2f  ", 0.0);
    font->write_xlat_str(ox, oy + d, "mode: %-20.20s", "line");
    reset_xlat_colour_tbl();
    std::vector<unsigned char> expected = rect(ox, oy, ox + 30 * c - 1, oy + 2 * d - 1);
    // Columns that neither drawing touches stay as they were; compare only
    // where the expected drawing put pixels.
    int differ = 0, compared = 0;
    for (size_t i = 0; i < expected.size(); i++)
        if (expected[i] != 0x55) {
            compared++;
            differ += expected[i] != shown[i];
        }
    EXPECT_GT(compared, 0);
    EXPECT_EQ(differ, 0);
    delete main_status_display;
    EXPECT_EQ(main_status_display, nullptr);
    EXPECT_EQ(dwin_coord_status, nullptr) << "no field pointer outlives the frame";
    EXPECT_EQ(new_xyoffset_status, nullptr);
}

namespace {

// A plain frame to lay over the status line.
class CoverFrame : public CONTROL_FRAME {
  public:
    CoverFrame(int x1, int y1, int x2, int y2) : CONTROL_FRAME("cover", CT_CONTROL_FRAME) {
        set_coord(x1, y1, x2, y2);
        colours[COLOUR_PROPERTIES::FACE] = 41;
        set_border((_3D_TYPE_ENUM)0, 0);
    }
    void init_control_frame() override {}
};

} // namespace

// Under a frame that covers the middle of the status line, a redraw draws
// the field into both uncovered parts and nothing into the cover.
TEST_F(StatusTest, CoveredPartsAreLeftAlone) {
    STATUS_DISPLAY_FRAME *frame = new STATUS_DISPLAY_FRAME("status", 0, 0, 400, 60);
    STATUS_DISPLAY *f = new STATUS_DISPLAY(frame, ST_TEXT, 0, 0, "%s", 1);
    frame->draw();
    // The cover leaves a strip of the frame's border below it uncovered,
    // a piece that misses the text area.
    CoverFrame *cover = new CoverFrame(100, 0, 199, 55);
    cover->draw();
    f->report("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    frame->do_refresh_now();
    EXPECT_EQ(f->get_changed(), 0) << "drawn into every piece, then unmarked";
    EXPECT_EQ(frame->get_changed(), 0);
    int ink = (*frame->get_colour_properties())[COLOUR_PROPERTIES::TEXT];
    auto ink_in = [&](int x1, int x2) {
        int n = 0;
        for (int y = 0; y < 60; y++)
            for (int x = x1; x <= x2; x++)
                n += screen_base[y * W + x] == ink && screen_base[y * W + x] != 41;
        return n;
    };
    EXPECT_GT(ink_in(20, 99), 0) << "left of the cover";
    EXPECT_GT(ink_in(200, 380), 0) << "right of the cover";
    // Pixel by pixel, the uncovered parts of the text row hold the glyphs of
    // "W" in the ink on the text background, at the picture field's text
    // origin, one cell after another.
    FONT *font = frame->get_font();
    PICTURE_FIELD *pic = get_picture_field_control(frame->get_control("picture_field"));
    int c = font->get_width(), d = font->get_height();
    int ox = pic->get_x1() + c / 2, oy = pic->get_y1() + d / 2;
    int bg = (*frame->get_colour_properties())[COLOUR_PROPERTIES::TEXT_BG];
    ASSERT_NE(ink, bg);
    SCRN_BLK *w = font->get_glyph('W');
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(blk_xlen(w), c);
    int compared = 0, inked = 0;
    for (int y = oy; y < oy + d; y++)
        for (int x = ox; x <= 380; x++) {
            if (x >= 100 && x <= 199)
                continue;
            int want = blk_pixels(w)[(y - oy) * c + (x - ox) % c] ? ink : bg;
            inked += want == ink;
            compared++;
            ASSERT_EQ(screen_base[y * W + x], want) << x << "," << y;
        }
    EXPECT_GT(inked, 0);
    EXPECT_GT(compared, 2 * c * d);
    for (int y = 0; y <= 55; y++)
        for (int x = 100; x <= 199; x++)
            ASSERT_EQ(screen_base[y * W + x], 41) << x << "," << y;
}
