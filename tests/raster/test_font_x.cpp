// Text and palettes on a real window, on both window back ends: a string
// costs the same few X requests whatever its length, the window shows the
// frame buffer, and palette changes reach the window.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "settings/db.h"
#include "support/tempdir.h"
#include "support/xvfb.h"

namespace {

// The size goes into both the screen and the screen memory settings of the test's velm.ini. Every
// pixel sampled below must lie inside it, because XGetImage on a point outside the window is an X
// error.
const int W = 320, H = 200;

// Returns the code from the enclosing function, so it becomes the child's exit status; a gtest
// assertion failing in the forked child would not be recorded by the parent.
#define CHILD_CHECK(cond, code)                                                                                        \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "check failed: %s\n", #cond);                                                              \
            return code;                                                                                               \
        }                                                                                                              \
    } while (0)

// Counts by Xlib's request numbers. The first XSync empties the queue before counting starts, and
// x11_flush is inside the span so that its own requests count. The closing XSync adds one: a draw
// that sends 3 requests gives 4. The parameter is a plain function pointer, so the lambdas passed
// in cannot capture.
unsigned long requests_of(void (*draw)()) {
    XSync(display, False);
    unsigned long before = NextRequest(display);
    draw();
    x11_flush();
    XSync(display, False);
    return NextRequest(display) - before;
}

// The colour the window shows at (x, y), as 0xRRGGBB.
unsigned long window_rgb(int x, int y) {
    XImage *img = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return ~0ul;
    unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    // With a colour map the pixel is only an index, so the server is asked for its colour; the
    // 16-bit components keep their high byte. Otherwise the pixel itself holds the colour in its
    // low 24 bits.
    if (xwin_backend->kind() == XWIN_PSEUDOCOLOR) {
        XColor c;
        c.pixel = p;
        XQueryColor(display, colourmap, &c);
        return ((unsigned long)(c.red >> 8) << 16) | ((unsigned long)(c.green >> 8) << 8) | (c.blue >> 8);
    }
    return p & 0xffffff;
}

// The frame buffer is addressed by row first, then column; its byte is a palette index.
unsigned long expected_rgb(int x, int y) { return x11_palette_rgb(master_screen_map.line_addr[y][x]); }

// Same colour up to the low bits lost in a 6-bit colour map.
bool close_rgb(unsigned long a, unsigned long b) {
    // Each byte is compared on its own: 255 against 252 passes, 255 against 250 does not.
    for (int s = 0; s < 24; s += 8) {
        int ca = int((a >> s) & 255), cb = int((b >> s) & 255);
        if (ca - cb > 4 || cb - ca > 4) return false;
    }
    return true;
}

// Runs in the forked child and returns 0 or the number of the first failed check, 2 to 7. The
// directory and the display name have to be set before init_screen.
int run_child(const std::string &dir, const std::string &disp) {
    launch_dir = strdup(dir.c_str());
    set_x11_display_name(disp.c_str());
    init_screen();
    reset_clip_region();
    for (int i = 0; i < 256; i++) x11_store_colour(i, (i * 5) & 63, (i * 3) & 63, i & 63);
    draw_solid_box(0, 0, W - 1, H - 1, 0);
    x11_flush();

    // The single character is the baseline. Equal counts show that length costs nothing, and the
    // limit of 6 includes the XSync that requests_of adds.
    unsigned long one = requests_of([] { default_font->write_str(4, 4, "%s", "M"); });
    unsigned long many = requests_of([] {
        default_font->write_str(4, 24, "%s", "The quick brown fox jumps over the lazy dog");
    });
    unsigned long xlat = requests_of([] {
        reset_xlat_colour_tbl();
        set_xlat_colour_tbl(0, 1);
        set_xlat_colour_tbl(15, 14);
        default_font->write_xlat_str_reset(4, 44, 300, "translated text in a field");
    });
    fprintf(stderr, "backend %d: requests one char %lu, 43 chars %lu, field %lu\n", int(xwin_backend->kind()), one,
            many, xlat);
    CHILD_CHECK(many == one, 2);
    CHILD_CHECK(many <= 6, 3);
    CHILD_CHECK(xlat <= 6, 4);

    // The window shows what the frame buffer holds.
    x11_flush();
    XSync(display, False);
    for (int y = 0; y < 64; y += 3)
        for (int x = 0; x < 300; x += 2) CHILD_CHECK(close_rgb(window_rgb(x, y), expected_rgb(x, y)), 5);

    // A user palette loaded into the colour map changes what screen colour
    // 200 (user colour 55) shows.
    draw_solid_box(100, 100, 140, 140, 200);
    // User colour 55 sits at entry 255 - 55 = 200. The box is not drawn again after either load,
    // so only the palette change can turn it red and then blue.
    SCREEN_PALETTE p;
    p.set_colour(55, 255, 0, 0);
    p.load_hardware_palette();
    x11_flush();
    XSync(display, False);
    CHILD_CHECK(close_rgb(window_rgb(120, 120), 0xff0000), 6);
    p.set_colour(55, 0, 0, 255);
    p.load_hardware_palette();
    x11_flush();
    XSync(display, False);
    CHILD_CHECK(close_rgb(window_rgb(120, 120), 0x0000ff), 7);
    restore_video_mode();
    return 0;
}

class FontX : public ::testing::TestWithParam<int> {};

TEST_P(FontX, BoundedRequestsAndPaletteChanges) {
    XvfbServer server(GetParam(), 640, 480);
    if (!server.ok()) GTEST_SKIP() << "Xvfb did not start";
    TempDir dir;
    dir.write("velm.ini", "screen_xlen = " + std::to_string(W) + "\nscreen_ylen = " + std::to_string(H) +
                              "\n{ vga\nscreen_mem_xlen = " + std::to_string(W) +
                              "\nscreen_mem_ylen = " + std::to_string(H) + "\nsvga_bios_code = 0\n}\n");
    // Buffered output is flushed before the fork, or both processes could write it. The child
    // leaves through _exit, so it does not run the destructors of server and dir, which the parent
    // still uses.
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(run_child(dir.path(), server.display()));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal fails here; otherwise its exit status tells which check failed.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "depth " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Depths, FontX, ::testing::Values(8, 24));

}  // namespace
