// The window on Xvfb at depth 8 (PseudoColor) and 24 (TrueColor), each with
// and without MIT-SHM: after drawing, after an exposure and after a palette
// change the window's pixels equal the frame buffer through the palette.
#include <gtest/gtest.h>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/cursor.h"
#include "raster/line.h"
#include "raster/pixel.h"
#include "raster/screen.h"
#include "raster/xwin_x11.h"
#include "support/xvfb.h"
#include "test_screen_ini.h"
#include "test_xwin_util.h"

#include <X11/Xutil.h>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int W = 320, H = 240;

const TempDir &launch() { return launch_screen(W, H); }

// The window against the frame buffer.
void expect_window_matches(const char *when) { expect_window_holds(screen_base, when); }

// A bit of everything the layer draws, plain, patterned and exclusive-or.
void draw_scene(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> cx(-40, W + 40), cy(-40, H + 40), col(0, 255);
    reset_clip_region();
    draw_solid_box(0, 0, W - 1, H - 1, 17);
    for (int i = 0; i < 30; i++)
        draw_line(cx(rng), cy(rng), cx(rng), cy(rng), col(rng));
    for (int i = 0; i < 10; i++)
        draw_line(cx(rng), cy(rng), cx(rng), cy(rng), 0x8000 | col(rng));
    for (int i = 0; i < 6; i++)
        draw_dither_line(cx(rng), cy(rng), cx(rng), cy(rng), (i & 1) ? 0x800F : col(rng), 0x1F, 7);
    push_clip_region(20, 20, W - 30, H - 25);
    for (int i = 0; i < 6; i++)
        draw_solid_box(cx(rng), cy(rng), cx(rng), cy(rng), 256 + i * 3);
    draw_solid_box(10, 10, 200, 100, 0x8000 | (256 + 5));
    draw_solid_box(50, 60, 250, 200, 0x8000 | 0x33);
    for (int i = 0; i < 5; i++)
        draw_box(cx(rng), cy(rng), cx(rng), cy(rng), i & 1 ? XOR_WHITE : col(rng));
    draw_3d_box(30, 30, 120, 90, 0x11, 3, 200, 201, 202);
    draw_3d_border(130, 30, 220, 120, 0x40, 1, 7, 8, 9);
    pop_clip_region();
    SCRN_BLK *b = mak_scrn_blk(37, 23);
    for (int i = 0; i < 37 * 23; i++)
        blk_pixels(b)[i] = (unsigned char)col(rng);
    put_block(-10, 100, b);
    put_block(250, 180, b, 100, 70);
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, 255);
    put_xlat_block(140, 150, b);
    put_chisel_block(180, 20, b);
    put_outline_block(190, 60, b, 0x8000 | 0x21);
    reset_xlat_colour_tbl();
    free(b);
    std::vector<POINT> pts;
    for (int i = 0; i < 300; i++)
        pts.push_back(POINT{i, int(60 + 40 * std::sin(i / 20.0))});
    draw_fill_pixel_list(pts.data(), int(pts.size()), 0, 0, 0x8000 | 0x55);
    draw_fill_pixel_list(pts.data(), int(pts.size()), 0, 50, 0x8000 | (256 + 2));
    draw_fill_pixel_list(pts.data(), int(pts.size()), 0, 100, 99, 6);
    for (int i = 0; i < 50; i++)
        fill_pixel(cx(rng), cy(rng), i & 1 ? 0x8000 | (256 + 7) : col(rng));
    draw_quick_fill_hline(5, 300, 230, 13);
}

// Draws off screen through a memory map: nothing reaches the window.
void draw_off_screen() {
    SCRN_BLK *b = mak_scrn_blk(50, 50);
    memset(blk_pixels(b), 0, 2500);
    SCREEN_MAP saved = get_screen_map();
    SCREEN_MAP m = gen_screen_map(blk_pixels(b), 50, 50);
    set_screen_map(m);
    push_clip_region(0, 0, 49, 49);
    draw_solid_box(0, 0, 49, 49, 256 + 3);
    draw_line(0, 0, 49, 49, 0x800F);
    pop_clip_region();
    set_screen_map(saved);
    free(m.alloc);
    put_block(260, 10, b);  // then copied to the screen
    free(b);
}

// The program's window on the test server, with or without MIT-SHM.
void open_window_on(XvfbServer &server, bool shm) {
    launch();
    ::open_window_on(server.display(), shm);
}

void run_window_checks(int depth, bool shm) {
    XvfbServer server(depth, 640, 480);
    ASSERT_TRUE(server.ok());
    open_window_on(server, shm);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(xwin_backend->kind(), depth == 8 ? XWIN_PSEUDOCOLOR : XWIN_TRUECOLOR);
    EXPECT_EQ(x11_use_shm, shm);
    EXPECT_GE(x11_get_connection_fd(), 0);
    EXPECT_EQ(x11_get_window(), window);
    // No X border: screen pixel (x, y) lies at root position (x, y), where
    // a pointer event without a window manager lands.
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &wa));
    EXPECT_EQ(wa.border_width, 0);
    EXPECT_EQ(wa.width, W);
    EXPECT_EQ(wa.height, H);
    int rx = -1, ry = -1;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rx, &ry, &child);
    EXPECT_EQ(rx, 0);
    EXPECT_EQ(ry, 0);
    memset(screen_base, 0, size_t(W) * H);
    pump_exposures();
    x11_refresh_whole_screen();
    expect_window_matches("after mapping");

    draw_scene(depth * 10 + shm);
    expect_window_matches("after drawing");
    draw_scene(depth * 10 + shm + 1);  // over an existing picture (exclusive-or results differ)
    draw_off_screen();
    expect_window_matches("after drawing again");

    // An exposure: the server clears the window and the event repaints it
    // from the frame buffer.
    XClearArea(display, window, 0, 0, 0, 0, True);
    XSync(display, False);
    pump_exposures();
    expect_window_matches("after an exposure");

    distinct_palette(5);
    expect_window_matches("after a palette change");

    // Exclusive-or twice restores the picture in the window as well.
    std::vector<unsigned char> before(screen_base, screen_base + W * H);
    for (int k = 0; k < 2; k++) {
        xor_line(-5, 3, W + 9, H - 7);
        xor_solid_box(40, 40, 90, 70);
        xor_box(10, 10, 300, 200);
        xor_dither_line(0, 100, 319, 120);
        draw_solid_box(60, 60, 160, 160, 0x8000 | (256 + 9));
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), screen_base));
    expect_window_matches("after exclusive-or twice");

    // Pointer cursors: the second definition of a pair makes no request;
    // going back to an earlier pair reuses its cursor.
    static SCRN_BLK *and_blk[2], *or_blk[2];
    int set = depth == 8 ? 0 : 1;
    if (!and_blk[set]) {
        and_blk[set] = mak_scrn_blk(16, 16);
        or_blk[set] = mak_scrn_blk(15, 14);
        memset(blk_pixels(and_blk[set]), 0, 256);
        memset(blk_pixels(or_blk[set]), 15, 15 * 14);
    }
    SCRN_BLK *alt = mak_scrn_blk(8, 8);
    memset(blk_pixels(alt), 0, 64);
    EXPECT_EQ(x11_cursor_cache_cnt(), 0);  // emptied with the last connection
    long defined = x11_cursor_define_cnt();
    x11_define_mouse(and_blk[set], or_blk[set], 1, 1);
    x11_define_mouse(and_blk[set], or_blk[set], 1, 1);
    EXPECT_EQ(x11_cursor_define_cnt(), defined + 1);
    x11_define_mouse(alt, alt);
    x11_define_mouse(and_blk[set], or_blk[set]);
    EXPECT_EQ(x11_cursor_cache_cnt(), 2);
    EXPECT_EQ(x11_cursor_define_cnt(), defined + 3);
    XSync(display, False);
    x11_define_mouse(and_blk[set], and_blk[set]);  // leave no pair pointing at alt
    free(alt);

    restore_video_mode();
    EXPECT_EQ(display, nullptr);
    EXPECT_EQ(xwin_backend->kind(), XWIN_NULL);
    draw_line(0, 0, 10, 10, 3);  // still draws into the frame buffer
    EXPECT_EQ(screen_base[5 * W + 5], 3);
}

// The window against what it should show at a turn of the repaint checks.
void expect_window_shows(const std::vector<unsigned char> &want_idx, const char *when, int turn) {
    expect_window_holds(want_idx.data(), std::string(when) + " (turn " + std::to_string(turn) + ")");
}

// Repaints of a window whose earlier pictures are partly the same: pixels
// changed to a new index and back, runs of one index beside mixed ones,
// puts of odd widths at odd places, pictures that are not the frame buffer,
// and single palette entries changed under an unchanged frame buffer.
// The window always shows the last pixels sent through the palette of now.
void run_repaint_checks(int depth, bool shm) {
    XvfbServer server(depth, 640, 480);
    ASSERT_TRUE(server.ok());
    open_window_on(server, shm);
    ASSERT_NE(display, nullptr);
    std::mt19937 rng(unsigned(depth * 2 + shm));
    // Few indices, so that most eight-pixel groups repeat an earlier one.
    const unsigned char few[4] = {17, 18, 200, 17};
    auto pick = [&] { return few[rng() % 4]; };
    for (int i = 0; i < W * H; i++)
        screen_base[i] = (i / W) % 16 < 8 ? 17 : pick();
    std::vector<unsigned char> shows(screen_base, screen_base + W * H);
    pump_exposures();
    x11_refresh_whole_screen();
    expect_window_shows(shows, "first picture", -1);

    std::uniform_int_distribution<int> px(0, W - 1), py(0, H - 1), len(1, 19);
    for (int turn = 0; turn < 80; turn++) {
        int x = px(rng), y = py(rng), w = std::min(len(rng), W - x), h = std::min(len(rng), H - y);
        const char *what = "";
        switch (turn % 5) {
        case 0:
        case 1: {
            // A patch of the frame buffer changed, and sent with a margin
            // of unchanged pixels.
            what = "a patch of the frame buffer";
            for (int j = y; j < y + h; j++)
                for (int i = x; i < x + w; i++)
                    screen_base[j * W + i] = turn % 5 ? 200 : pick();
            x11_refresh_screen(x - 3, y - 1, x + w + 5, y + h);
            break;
        }
        case 2: {
            // One pixel to another index and straight back before the next
            // flush, then again with a flush between.
            what = "a pixel changed and changed back";
            unsigned char old = screen_base[y * W + x];
            screen_base[y * W + x] = (unsigned char)(old ^ 1);
            x11_refresh_screen(x, y, x, y);
            x11_flush();
            screen_base[y * W + x] = old;
            x11_refresh_screen(x, y, x, y);
            break;
        }
        case 3: {
            // A picture that is not the frame buffer, then part of the
            // frame buffer over it again.
            what = "a block put";
            std::vector<unsigned char> blk(size_t(w) * h);
            for (unsigned char &b : blk)
                b = pick();
            xwin_backend->put_pixels(blk.data(), w, x, y, w, h);
            for (int j = 0; j < h; j++)
                memcpy(&shows[size_t(y + j) * W + x], &blk[size_t(j) * w], size_t(w));
            expect_window_shows(shows, what, turn);
            x11_refresh_screen(x, y, x + w / 2, y + h / 2);
            break;
        }
        case 4: {
            // One palette entry of the picture, the frame buffer unchanged.
            what = "a palette entry changed";
            x11_store_colour(few[turn % 3], (turn * 5) & 63, (turn * 11) & 63, (turn * 3) & 63);
            break;
        }
        }
        x11_flush();
        // What the refresh sent is the frame buffer's; a block put stays
        // where nothing covered it, so the frame buffer is compared
        // through the same rectangles.
        if (turn % 5 == 3) {
            int x2 = x + w / 2, y2 = y + h / 2;
            for (int j = y; j <= std::min(y2, H - 1); j++)
                for (int i = x; i <= std::min(x2, W - 1); i++)
                    shows[size_t(j) * W + i] = screen_base[j * W + i];
        } else if (turn % 5 == 4) {
            // Through a software palette the change repaints the whole
            // window from the frame buffer; a colour map changes in place.
            if (xwin_backend->kind() == XWIN_TRUECOLOR)
                shows.assign(screen_base, screen_base + W * H);
        } else {
            int x1 = std::max(x - 3, 0), x2 = std::min(x + w + 5, W - 1), y1 = std::max(y - 1, 0),
                y2 = std::min(y + h, H - 1);
            if (turn % 5 == 2)
                x1 = x2 = x, y1 = y2 = y;
            for (int j = y1; j <= y2; j++)
                for (int i = x1; i <= x2; i++)
                    shows[size_t(j) * W + i] = screen_base[j * W + i];
        }
        expect_window_shows(shows, what, turn);
        if (::testing::Test::HasFailure())
            break;
    }
    restore_video_mode();
}

}  // namespace

TEST(Window, PseudoColor8) { run_window_checks(8, true); }
TEST(Window, PseudoColor8PutImage) { run_window_checks(8, false); }
TEST(Window, TrueColor24Shm) { run_window_checks(24, true); }
TEST(Window, TrueColor24PutImage) { run_window_checks(24, false); }
TEST(WindowRepaint, PseudoColor8) { run_repaint_checks(8, true); }
TEST(WindowRepaint, PseudoColor8PutImage) { run_repaint_checks(8, false); }
TEST(WindowRepaint, TrueColor24Shm) { run_repaint_checks(24, true); }
TEST(WindowRepaint, TrueColor24PutImage) { run_repaint_checks(24, false); }
