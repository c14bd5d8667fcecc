// Large puts to a TrueColor window are converted in bands of rows by
// several threads: whole new pictures one after the other, a palette change
// between them, a large put of part of each row and a picture that is not
// the frame buffer all reach the window whole, for every split (a window
// whose height no split divides), with and without MIT-SHM, after palette
// changes of every entry and of a few; the 8-bit PseudoColor window takes
// the same turns.
#include <gtest/gtest.h>

#include "raster/screen.h"
#include "raster/xwin_workers.h"
#include "raster/xwin_x11.h"
#include "support/xvfb.h"
#include "test_screen_ini.h"
#include "test_xwin_util.h"

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Odd sizes: 1021 is prime, 763 = 7 x 109, so no split into 2, 3 or 4
// bands is even.
constexpr int W = 1021, H = 763;

void launch() { launch_screen(W, H); }

size_t at(int x, int y) { return size_t(y) * W + size_t(x); }

// depth, MIT-SHM, bands (0: the program's own choice).
using BANDS_CASE = std::tuple<int, bool, int>;

class WindowBands : public ::testing::TestWithParam<BANDS_CASE> {
  protected:
    void TearDown() override {
        if (display)
            restore_video_mode();
        x11_set_convert_parts(0);
    }
    void check(const std::vector<unsigned char> &want, const char *when) { expect_window_holds(want.data(), when); }
};

TEST_P(WindowBands, WholePicturesPaletteChangesAndPartPuts) {
    auto [depth, shm, parts] = GetParam();
    XvfbServer server(depth, 1280, 1024);
    ASSERT_TRUE(server.ok());
    launch();
    if (shm)
        unsetenv("VELM_NO_SHM");
    else
        setenv("VELM_NO_SHM", "1", 1);
    x11_set_convert_parts(parts);
    set_x11_display_name(server.display().c_str());
    distinct_palette(0);
    init_screen();
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(get_screen_xlen(), W);
    ASSERT_EQ(x11_use_shm, shm);
    bool truecolor = xwin_backend->kind() == XWIN_TRUECOLOR;
    pump_exposures();

    std::vector<unsigned char> fb(size_t(W) * H);
    auto show = [&] {
        memcpy(screen_base, fb.data(), fb.size());
        x11_refresh_whole_screen();
    };

    // Whole new pictures, each differing from the last in every pixel:
    // mixed indices, then runs of one index (filled boxes) beside them.
    for (int x = 0, y = 0; y < H; x = (x + 1) % W, y += x == 0)
        fb[at(x, y)] = (unsigned char)(x * 3 + y * 5);
    show();
    check(fb, "a mixed picture");
    if (truecolor && parts > 1) {
        EXPECT_EQ(xwin_worker_threads(), parts - 1) << "a worker for each band but the caller's";
    }
    for (unsigned char &p : fb)
        p ^= 0x80;
    show();
    check(fb, "every pixel changed");
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            fb[at(x, y)] = (y / 40) % 2 ? (unsigned char)(200 + (x / 64) % 3) : (unsigned char)(fb[at(x, y)] + 1);
    show();
    check(fb, "boxes beside mixed rows");

    // The rows on both sides of every band boundary of 2, 3 and 4 bands,
    // the rest unchanged: only they are converted.
    for (int n = 2; n <= 4; n++)
        for (int k = 1; k < n; k++)
            for (int y : {H * k / n - 1, H * k / n})
                for (int x = 0; x < W; x++)
                    fb[at(x, y)] = (unsigned char)(fb[at(x, y)] + 17);
    fb[at(W - 1, H - 1)] ^= 1;
    fb[at(0, 0)] ^= 1;
    show();
    check(fb, "the rows at the band boundaries");

    // A palette change under the same frame buffer repaints every pixel
    // through the new colours.
    distinct_palette(9);
    check(fb, "after a palette change");
    // A few entries changed (a slider of the palette editor) repaint the
    // same way: one entry, then four at once, whose pixels lie side by side
    // in the mixed rows (neighbours differ by 3).
    x11_store_colour(fb[at(W / 2, H / 2)], 63, 0, 31);
    check(fb, "after one palette entry changed");
    const unsigned char four[4][3] = {{1, 2, 3}, {62, 61, 60}, {33, 0, 33}, {0, 44, 0}};
    x11_store_colours(100, 4, four);
    check(fb, "after four palette entries changed at once");
    distinct_palette(23);
    for (unsigned char &p : fb)
        p = (unsigned char)(p * 5 + 1);
    show();
    check(fb, "a new picture after a palette change");

    // A large put of part of each row (left and right margins unchanged).
    const int x1 = 3, y1 = 2, x2 = W - 4, y2 = H - 5;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            screen_base[at(x, y)] = fb[at(x, y)] = (unsigned char)(x ^ y);
    x11_refresh_screen(x1, y1, x2, y2);
    check(fb, "a put of part of each row");

    // A picture that is not the frame buffer, its rows longer than the put.
    const int bx = 5, by = 4, bw = W - 11, bh = H - 9, stride = W - 3;
    std::vector<unsigned char> blk(size_t(stride) * bh);
    for (size_t i = 0; i < blk.size(); i++)
        blk[i] = (unsigned char)(i * 11 + i / stride);
    xwin_backend->put_pixels(blk.data(), stride, bx, by, bw, bh);
    std::vector<unsigned char> want = fb;
    for (int y = 0; y < bh; y++)
        memcpy(&want[at(bx, by + y)], &blk[size_t(y) * stride], size_t(bw));
    check(want, "a block put");
    x11_refresh_whole_screen();
    check(fb, "the frame buffer over the block");

    restore_video_mode();
    EXPECT_EQ(xwin_worker_threads(), 0) << "the workers end with the window";
}

std::string case_name(const ::testing::TestParamInfo<BANDS_CASE> &p) {
    auto [depth, shm, parts] = p.param;
    std::string s = depth == 8 ? "PseudoColor8" : "TrueColor24";
    s += shm ? "Shm" : "PutImage";
    return s + (parts ? "_" + std::to_string(parts) + "Bands" : "_OwnChoice");
}

INSTANTIATE_TEST_SUITE_P(Splits, WindowBands,
                         ::testing::Values(BANDS_CASE{24, true, 1}, BANDS_CASE{24, true, 2}, BANDS_CASE{24, true, 3},
                                           BANDS_CASE{24, true, 4}, BANDS_CASE{24, true, 0},
                                           BANDS_CASE{24, false, 3}, BANDS_CASE{24, false, 0},
                                           BANDS_CASE{8, true, 0}, BANDS_CASE{8, false, 0}),
                         case_name);

}  // namespace
