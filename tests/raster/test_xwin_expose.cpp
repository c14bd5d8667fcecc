// Exposures and palette steps of the window on Xvfb at depth 8 and 24:
// after every kind of write (flushed or still pending) an exposure leaves
// the window showing the frame buffer exactly, and an exposure of an
// unchanged picture is put again as it is, with nothing left to repaint; a
// change of a few palette entries sends the window again where they lie.
#include <gtest/gtest.h>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/line.h"
#include "raster/pixel.h"
#include "raster/screen.h"
#include "raster/xwin_x11.h"
#include "support/xvfb.h"
#include "test_screen_ini.h"
#include "test_xwin_util.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Large enough that a whole picture is converted in bands.
constexpr int W = 640, H = 480;

std::mt19937 rng(7);

unsigned char any_index() { return (unsigned char)(rng() & 0xff); }

// A picture with runs of one index and mixed pixels.
void draw_picture() {
    reset_clip_region();
    draw_solid_box(0, 0, W - 1, H - 1, 17);
    for (int i = 0; i < 40; i++)
        draw_line(int(rng() % W), int(rng() % H), int(rng() % W), int(rng() % H), any_index());
    draw_solid_box(100, 50, 400, 300, 200);
}

// The exposure events of a cleared part of the window, handled as the
// event pump handles them.
void expose(int x, int y, int w, int h) {
    XClearArea(display, window, x, y, unsigned(w), unsigned(h), True);
    pump_exposures(x11_expose_screen);
}

void expose_all() { expose(0, 0, W, H); }

void a_primitive() {
    draw_line(3, H - 2, W - 5, 7, 99);
    draw_solid_box(500, 400, 600, 470, 33);
}
void a_block_put() {
    SCRN_BLK *b = mak_scrn_blk(37, 23);
    for (int i = 0; i < 37 * 23; i++)
        blk_pixels(b)[i] = any_index();
    put_block(-10, 100, b);
    put_block(301, 211, b);
    free(b);
}
void an_xor_drawn() { xor_solid_box(40, 40, 390, 270); }
void an_xor_erased() {
    xor_solid_box(40, 40, 390, 270);
    x11_flush();
    xor_solid_box(40, 40, 390, 270);
}
void a_palette_change() {
    static int salt;
    distinct_palette(++salt);
}
// A picture that is not the frame buffer sent to the window: an exposure
// must not bring it back.
void a_foreign_picture() {
    std::vector<unsigned char> blk(size_t(W) * 50);
    for (unsigned char &b : blk)
        b = any_index();
    xwin_backend->put_pixels(blk.data(), W, 0, 100, W, 50);
}
void a_write_between_two_exposures() {
    expose_all();
    draw_line(0, 0, 120, 75, 5);
    draw_solid_box(10, 400, 20, 410, 6);
}
void nothing() {}

struct EXPOSE_CASE {
    const char *what;
    void (*write)();
    bool flushed;  // the write reaches the window before the exposure
    int x, y, w, h;  // the part of the window exposed
    // Exposures put again as they are at depth 24 (never at depth 8).
    long put_again;
};

const EXPOSE_CASE kCases[] = {
    {"nothing changed", nothing, true, 0, 0, W, H, 1},
    {"nothing changed, part exposed", nothing, true, 33, 17, 211, 97, 1},
    {"a primitive", a_primitive, true, 0, 0, W, H, 1},
    {"a primitive not yet sent", a_primitive, false, 0, 0, W, H, 1},
    // Inside the slanted line's damage: the flush repaints it anyway.
    {"a primitive not yet sent, part exposed", a_primitive, false, 450, 380, 100, 50, 0},
    {"a block put not yet sent, part exposed", a_block_put, false, 290, 200, 100, 50, 1},
    {"a block put", a_block_put, true, 0, 0, W, H, 1},
    {"a block put not yet sent", a_block_put, false, 0, 0, W, H, 1},
    {"an exclusive-or drawn, not yet sent", an_xor_drawn, false, 0, 0, W, H, 1},
    {"an exclusive-or erased, not yet sent", an_xor_erased, false, 0, 0, W, H, 1},
    {"a palette change", a_palette_change, true, 0, 0, W, H, 1},
    {"a palette change not yet sent", a_palette_change, false, 0, 0, W, H, 0},
    {"a picture not of the frame buffer", a_foreign_picture, true, 0, 0, W, H, 0},
    {"a write between two exposures", a_write_between_two_exposures, false, 0, 0, W, H, 2},
};

// depth, MIT-SHM.
class WindowExpose : public ::testing::TestWithParam<std::tuple<int, bool>> {
  protected:
    void SetUp() override {
        auto [depth, shm] = GetParam();
        server = std::make_unique<XvfbServer>(depth, 800, 600);
        ASSERT_TRUE(server->ok());
        launch_screen(W, H);
        open_window_on(server->display(), shm);
        ASSERT_NE(display, nullptr);
        ASSERT_EQ(x11_use_shm, shm);
        pump_exposures();
    }
    void TearDown() override {
        if (display)
            restore_video_mode();
    }
    int depth() const { return std::get<0>(GetParam()); }
    std::unique_ptr<XvfbServer> server;
};

TEST_P(WindowExpose, ShowsTheFrameBufferAfterEveryKindOfWrite) {
    const int depth = this->depth();
    for (const EXPOSE_CASE &c : kCases) {
        draw_picture();
        x11_flush();
        expose_all();
        expect_window_holds(screen_base, std::string(c.what) + ": the picture before");
        long before = x11_shown_again_cnt();
        c.write();
        if (c.flushed)
            x11_flush();
        expose(c.x, c.y, c.w, c.h);
        EXPECT_EQ(x11_shown_again_cnt() - before, depth == 8 ? 0 : c.put_again) << c.what;
        if (c.flushed && c.put_again) {
            EXPECT_EQ(x11_damage_cnt(), depth == 8 ? 1 : 0) << c.what << ": left to repaint";
        }
        expect_window_holds(screen_base, c.what);
        // And once more with nothing between.
        expose_all();
        expect_window_holds(screen_base, std::string(c.what) + ", exposed again");
        if (::testing::Test::HasFailure())
            break;
    }
    restore_video_mode();
}

// A step of the palette editor changes one entry: through a software
// palette the window is sent again where that entry's pixels lie, from an
// image mended in place; whenever that cannot be known (a picture not of
// the frame buffer in the window, many entries at once) the whole window.
// The entries 250 .. 254 lie only in their own small boxes.
void draw_palette_picture() {
    reset_clip_region();
    draw_solid_box(0, 0, W - 1, H - 1, 17);
    for (int i = 0; i < 40; i++)
        draw_line(int(rng() % W), int(rng() % H), int(rng() % W), int(rng() % H), 30 + int(rng() % 10));
    for (int k = 0; k < 5; k++)
        draw_solid_box(300 + 40 * k, 200 + 7 * k, 333 + 40 * k, 229 + 7 * k, 250 + k);
    fill_pixel(5, 470, 250);
}

struct PALETTE_CASE {
    const char *what;
    void (*before)();  // what happens before the change
    int first, n;      // the entries changed
    int x1, y1, x2, y2;  // the part sent again at depth 24 (x1 > x2: nothing)
};

void a_primitive_elsewhere() { draw_solid_box(10, 10, 60, 40, 33); }

const PALETTE_CASE kPaletteCases[] = {
    {"one entry", nothing, 250, 1, 5, 200, 333, 470},
    {"one entry, other drawing pending", a_primitive_elsewhere, 251, 1, 340, 207, 373, 236},
    {"an entry nowhere in the picture", nothing, 99, 1, 1, 1, 0, 0},
    {"two entries", nothing, 252, 2, 380, 214, 453, 250},
    {"five entries", nothing, 250, 5, 0, 0, W - 1, H - 1},
    {"one entry after a picture not of the frame buffer", a_foreign_picture, 253, 1, 0, 0, W - 1, H - 1},
};

TEST_P(WindowExpose, APaletteStepSendsWhereItsEntriesLie) {
    const int depth = this->depth();
    int turn = 0;
    for (const PALETTE_CASE &c : kPaletteCases) {
        draw_palette_picture();
        x11_refresh_whole_screen();
        x11_flush();
        c.before();
        int pending = x11_damage_cnt();
        unsigned char rgb[5][3];
        for (int k = 0; k < c.n; k++)
            for (int j = 0; j < 3; j++)
                rgb[k][j] = (unsigned char)((++turn * 13 + j * 7 + k) & 63);
        x11_store_colours(c.first, c.n, rgb);
        if (depth == 24) {
            // What the change marks besides the drawing pending.
            int want = c.x1 > c.x2 ? pending : pending + 1;
            ASSERT_EQ(x11_damage_cnt(), want) << c.what;
            if (c.x1 <= c.x2) {
                int x1, y1, x2, y2;
                x11_damage_rect(want - 1, x1, y1, x2, y2);
                EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({c.x1, c.y1, c.x2, c.y2})) << c.what;
            }
        } else {
            EXPECT_EQ(x11_damage_cnt(), pending) << c.what << ": the colour map changes in place";
        }
        // A colour map changed in place leaves a picture not of the frame
        // buffer where it is.
        if (depth == 24 || c.before != a_foreign_picture)
            expect_window_holds(screen_base, c.what);
        if (::testing::Test::HasFailure())
            break;
    }
    restore_video_mode();
}

INSTANTIATE_TEST_SUITE_P(Depths, WindowExpose,
                         ::testing::Values(std::make_tuple(8, true), std::make_tuple(24, true),
                                           std::make_tuple(24, false)),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>> &i) {
                             return "Depth" + std::to_string(std::get<0>(i.param)) +
                                    (std::get<1>(i.param) ? "Shm" : "PutImage");
                         });

}  // namespace
