// The real program's "open draw window" under a private X server at depth
// 8 and 24, driven with real input: the window's frame where the settings
// put it, its cleared picture area, the mode and the pointer's document
// position on the status line, a press on the zoom slider's rail zooming
// and a drag of the scroll slider's button moving the view, and Ctrl-T
// writing the picture area.  Ctrl-L dumps are the barriers.
//
// The status line's texts are checked against the same texts drawn here
// with the bitmap font of the shipped velm.cfg.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/startup_support.h"
#include "objects/object_list.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/block.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "support/xinput.h"
#include "support/xvfb.h"

using namespace startup;

namespace {

// A text as the status line draws it: true where the text's colour is.
struct Text {
    int w = 0, h = 0;
    std::vector<bool> ink;
};

FONT *status_font() {
    static FONT *font = nullptr;
    if (!font) {
        init_memory_screen(1024, 768);
        reset_clip_region();
        install_raster_record_loaders();
        std::string cfg = std::string(VELM_SOURCE_DIR) + "/data/velm.cfg";
        delete READ_OBJECT_LIST::read_object_list(cfg.c_str(), nullptr);
        delete READ_OBJECT_LIST::get_comment();
        int id = BIT_MAPPED_FONT_LIST::all_fonts.get_id("system");
        font = id < 0 ? nullptr : BIT_MAPPED_FONT_LIST::all_fonts.get_font(id);
    }
    return font;
}

Text render(const std::string &s) {
    Text t;
    FONT *f = status_font();
    if (!f)
        return t;
    t.w = f->get_width() * (int)s.size();
    t.h = f->get_height();
    memset(screen_base, 1, 1024 * 32);
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, 1);
    set_xlat_colour_tbl(15, 2);
    f->write_xlat_str(0, 0, "%s", s.c_str());
    for (int y = 0; y < t.h; y++)
        for (int x = 0; x < t.w; x++)
            t.ink.push_back(screen_base[y * 1024 + x] == 2);
    return t;
}

// The text colour of the status line is 0 on a face that is not 0.
bool matches(const Dump &d, const Text &t, int x0, int y0) {
    if (t.w == 0 || x0 + t.w > d.width || y0 + t.h > d.height)
        return false;
    for (int y = 0; y < t.h; y++)
        for (int x = 0; x < t.w; x++)
            if ((d.at(x0 + x, y0 + y) == 0) != t.ink[size_t(y) * t.w + x])
                return false;
    return true;
}

// Where the text stands in the status line's area, or (-1, -1).
std::pair<int, int> find_text(const Dump &d, const Text &t, int x2, int y2) {
    for (int y = 0; y + t.h <= y2; y++)
        for (int x = 0; x + t.w <= x2; x++)
            if (matches(d, t, x, y))
                return {x, y};
    return {-1, -1};
}

std::string coord_text(int x, int y) {
    char b[64];
    snprintf(b, sizeof b, "x %-4d  y %-4d", x, y);
    return b;
}

class DwinX : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x_.ok()) << "Xvfb did not start";
        std::string ini = read_file(inst_.launch + "/velm.ini");
        init_ = scope_values(ini, "init_velm");
        dw_ = scope_values(ini, "dwin");
        status_ = scope_values(ini, "status_display");
        ASSERT_EQ(dw_.size(), 27u) << "the dwin block of velm.ini";
        ASSERT_TRUE(prog_.start({inst_.program()}, x_.display(), {}, inst_.work));
        ASSERT_TRUE(in_.ok());
        ASSERT_TRUE(in_.find_window(5000)) << prog_.err_text();
        for (int waited = 0; waited < 5000 && prog_.err_text().empty(); waited += 10)
            in_.pause_ms(10);
        ASSERT_FALSE(prog_.err_text().empty());
        ASSERT_NE(status_font(), nullptr);
    }
    Dump dump() {
        in_.key(XK_l, true);
        Dump d = wait_for_dump(inst_.dump_name(dumps_++));
        EXPECT_TRUE(d.ok()) << "no screen dump " << dumps_ - 1;
        last_barrier_ = std::chrono::steady_clock::now();
        return d;
    }
    // Clicks wait out the multi-click time from the last barrier.
    void click_at(int x, int y) {
        auto since = std::chrono::steady_clock::now() - last_barrier_;
        int wait_ms = 400 - (int)std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        if (wait_ms > 0)
            in_.pause_ms(wait_ms);
        in_.move(x, y);
        in_.click(1);
    }
    void press_ok() {
        click_at(init_["x1"] + init_["ok_x1"] + init_["ok_width"] / 2,
                 init_["y1"] + init_["ok_y1"] + init_["ok_height"] / 2);
        dump();
    }
    // Both start-up windows, then "open draw window" from the root menu.
    Dump open_window() {
        press_ok();
        press_ok();
        Dump main = dump();
        Box menu = ink_box(main, 0, 700, 0, main.width - 1, main.height - 1);
        in_.move(menu.x1 + 4, (menu.y1 + menu.y2) / 2);
        dump();
        in_.move(menu.x2 - 8, (menu.y1 + menu.y2) / 2);
        Dump open = dump();
        Box sub = ink_box(open, 0, 700, 0, open.width - 1, open.height - 1);
        // The first option's row, just below the title row.
        click_at(sub.x1 + 20, menu.y2 + 4 + 13 / 2 + 2);
        in_.pause_ms(300);  // the background redraw runs on idle turns
        return dump();
    }
    // The pointer's document position as the status line shows it, read
    // by drawing every candidate; -1, -1 when none matches.
    std::pair<int, int> shown_coord(const Dump &d, std::pair<int, int> at, int max_x, int max_y) {
        for (int y = 0; y <= max_y; y++)
            for (int x = 0; x <= max_x; x++)
                if (matches(d, render(coord_text(x, y)), at.first, at.second))
                    return {x, y};
        return {-1, -1};
    }
    Dump point_at_top_left() {
        in_.move(scrn_x1() + 1, scrn_y1() + 1);
        in_.move(scrn_x1(), scrn_y1());
        in_.pause_ms(300);  // the status line redraws every 10 ticks
        return dump();
    }
    int scrn_x1() { return dw_["x1"] + dw_["scrn_x"]; }
    int scrn_y1() { return dw_["y1"] + dw_["scrn_y"]; }
    int scrn_x2() { return scrn_x1() + dw_["scrn_xlen"] - 1; }
    int scrn_y2() { return scrn_y1() + dw_["scrn_ylen"] - 1; }

    XvfbServer x_{GetParam()};
    Install inst_;
    XProgram prog_;
    XInput in_{x_.display()};
    std::map<std::string, int> init_, dw_, status_;
    int dumps_ = 0;
    std::chrono::steady_clock::time_point last_barrier_{};
};

TEST_P(DwinX, OpenDrawWindowShowsZoomsAndScrolls) {
    Dump shown = open_window();
    ASSERT_TRUE(shown.ok());
    // The frame at ("dwin.x1", "dwin.y1"), "dwin.xlen" by "dwin.ylen".
    int x1 = dw_["x1"], y1 = dw_["y1"], x2 = x1 + dw_["xlen"] - 1, y2 = y1 + dw_["ylen"] - 1;
    Box frame = ink_box(shown, 0, x1 - 10, status_["ylen"] + 2, x2 + 10, y2 + 10);
    EXPECT_EQ(frame.x1, x1);
    EXPECT_EQ(frame.y1, y1);
    EXPECT_EQ(frame.x2, x2);
    EXPECT_EQ(frame.y2, y2);
    // The cleared picture area inside its border.
    int stray = 0;
    for (int y = scrn_y1(); y <= scrn_y2(); y++)
        for (int x = scrn_x1(); x <= scrn_x2(); x++)
            stray += shown.at(x, y) != 0;
    EXPECT_EQ(stray, 0);
    EXPECT_NE(shown.at(scrn_x1() - 1, scrn_y1() - 1), 0) << "the picture field's border";
    // The mode of the first window.
    char mode[64];
    snprintf(mode, sizeof mode, "mode: %-20.20s", "edit");
    EXPECT_NE(find_text(shown, render(mode), status_["xlen"], status_["ylen"]).first, -1);

    // The picture's top-left pixel is document pixel 0, 0.
    Dump at0 = point_at_top_left();
    std::pair<int, int> coord = find_text(at0, render(coord_text(0, 0)), status_["xlen"], status_["ylen"]);
    ASSERT_NE(coord.first, -1) << "x 0 y 0 on the status line";

    // A press on the zoom slider's rail pages it: the view zooms in about
    // the centre.  The top-left pixel is then (world - picture) / 2 with
    // world = (int)(factor x picture) for one factor of the slider.
    int sx = dw_["sslider_x1"] + 14, sy = dw_["sslider_y1"] + dw_["sslider_len"] / 2;
    click_at(sx, sy);
    Dump zoomed = point_at_top_left();
    int xl = dw_["scrn_xlen"], yl = dw_["scrn_ylen"];
    bool found = false;
    int zx = -1, zy = -1;
    for (int p = 0; p < 1000 && !found; p++) {
        float factor = (float)(1000 - p) * 9.0f / 1000.0f + 1.0f;
        int wx = (int)(factor * (float)xl), wy = (int)(factor * (float)yl);
        int ex = ((512 * wx) >> 10) - xl / 2, ey = ((512 * wy) >> 10) - yl / 2;
        if (matches(zoomed, render(coord_text(ex, ey)), coord.first, coord.second)) {
            found = true;
            zx = ex;
            zy = ey;
        }
    }
    ASSERT_TRUE(found) << "a zoomed view centred in its world";
    EXPECT_GT(zx, 0);

    // Zoomed, the horizontal slider's button sits in the middle of its rail
    // (the view is centred in the stretch it spans); dragging it right
    // scrolls the view right, and nothing moves vertically.
    int bx = dw_["xslider_x1"] + dw_["xslider_len"] / 2, by = dw_["xslider_y1"] + 14;
    in_.pause_ms(400);
    in_.move(bx, by);
    in_.press(1);
    in_.drag_to(bx + 120, by, 12);
    in_.release(1);
    Dump scrolled = point_at_top_left();
    std::pair<int, int> moved = shown_coord(scrolled, coord, zx + xl, zy);
    EXPECT_GT(moved.first, zx);
    EXPECT_EQ(moved.second, zy);

    // Ctrl-T writes the picture area alone.
    in_.key(XK_t, true);
    Dump area = wait_for_dump(inst_.dump_name(dumps_++));
    ASSERT_TRUE(area.ok());
    EXPECT_EQ(area.width, xl);
    EXPECT_EQ(area.height, yl);
    prog_.stop(200);
}

INSTANTIATE_TEST_SUITE_P(Depths, DwinX, ::testing::Values(8, 24),
                         [](const ::testing::TestParamInfo<int> &i) { return "depth" + std::to_string(i.param); });

} // namespace
