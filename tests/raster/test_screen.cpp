// Screen set-up: the size limits, the -l, -m and -x switches, the page map
// and the memory maps.  Every set-up runs in a child process (settings are
// read once per process).
#include <gtest/gtest.h>

#include "raster/clip.h"
#include "raster/line.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "settings/err_log.h"
#include "support/xvfb.h"
#include "test_screen_ini.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The server starts on the first call and is then shared by later callers. Its destructor belongs
// to the parent's normal exit, which is why children leave through check_exit.
XvfbServer &server() {
    static XvfbServer s(8, 640, 480);
    return s;
}

// Reads everything written to a temporary error log.
std::string log_text(FILE *fp) {
    // Switching a stream from writing to reading needs a flush or a reposition in between.
    fflush(fp);
    rewind(fp);
    std::string s;
    char buf[4096];
    size_t n;
    // The buffer is not null-terminated, so each chunk is appended by its byte count.
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        s.append(buf, n);
    return s;
}

// Ends a child without running static destructors (the server object
// belongs to the parent).
[[noreturn]] void check_exit(bool ok, const std::string &why) {
    if (!ok)
        fprintf(stderr, "check failed: %s\n", why.c_str());
    // _exit does not flush stdio, so pending text has to go out first.
    fflush(stderr);
    // Code 3 keeps a failed check distinct from the code 1 that a refused set-up exits with.
    _exit(ok ? 0 : 3);
}

}  // namespace

// Tries one pixel over the limit in each direction, then the limit itself. Reaching the display
// error proves that the size checks were passed.
TEST(ScreenSetup, MemorySizeLimits) {
    struct CASE {
        int mem_x, mem_y;
        const char *message;
    } cases[] = {
        {1025, 768, "cannot cope with screen width of 1025, recompile with new limits"},
        {1024, 1025, "cannot cope with screen height of 1025, recompile with new limits"},
        // 1024 by 1024 is accepted: the set-up goes on to the display.
        {1024, 1024, "XOpenDisplay failed"},
    };
    for (auto &c : cases) {
        TempDir dir;
        // The window stays at 320 by 240, so only the memory size can trigger a refusal.
        write_screen_ini(dir, 320, 240, c.mem_x, c.mem_y);
        // The child must choose the launch directory and display before init_screen, which uses
        // both. No server is expected on this display, so an accepted size still ends with exit
        // code 1, and the message tells the cases apart.
        EXPECT_EXIT(
            {
                use_launch_dir(dir);
                set_x11_display_name(":9987");
                init_screen();
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.mem_x << "x" << c.mem_y;
    }
}

// A window taller than the line tables is refused instead of drawn past
// them.
TEST(ScreenSetup, ScreenTallerThanLineTablesRefused) {
    TempDir dir;
    // The memory height of 1024 is within its own limit, so the refusal has to come from the
    // window height of 1200.
    write_screen_ini(dir, 320, 1200, 320, 1024);
    EXPECT_EXIT(
        {
            use_launch_dir(dir);
            set_x11_display_name(":9987");
            init_screen();
        },
        ::testing::ExitedWithCode(1), "cannot cope with screen height of 1200");
}

// The child inherits the parent's state, so this needs a parent with no screen set up. The tests
// above call init_screen only in children, and the one that calls init_memory_screen comes later.
TEST(ScreenSetup, DrawingBeforeSetUpStops) {
    EXPECT_EXIT(draw_line(0, 0, 0, 0, 1), ::testing::ExitedWithCode(1), "svga bank func not selected");
}

// The page map is logged only when it is asked for and the linear map is off. The third case also
// passes a line buffer width of 77, yet the width must still come out as 320.
TEST(ScreenSetup, PageMapAndSwitches) {
    // Without a display each child would fail in init_screen, so the test stops here.
    ASSERT_TRUE(server().ok());
    struct CASE {
        int linear, map, width_flag;
        bool want_map;
    } cases[] = {{0, 1, 0, true}, {1, 1, 0, false}, {0, 0, 77, false}};
    for (auto &c : cases) {
        TempDir dir;
        write_screen_ini(dir, 320, 240, 320, 240);
        EXPECT_EXIT(
            {
                use_launch_dir(dir);
                FILE *log = tmpfile();
                err_log = log;
                set_x11_display_name(server().display().c_str());
                set_linear_screen_map(c.linear);
                set_show_line_page_map(c.map);
                set_screen_line_buffer_width(c.width_flag);
                init_screen();
                std::string text = log_text(log);
                bool ok = master_screen_map.is_screen == 1 && master_screen_map.bytes_per_line == 320 &&
                          master_screen_map.lines == 240 && screen_line_buffer_width == 320 &&
                          svga_bios_code == 7 && SCREEN_MAP::current_svga_page == 0 &&
                          master_screen_map.line_addr[239] == screen_base + 239 * 320 &&
                          master_screen_map.line_page_id[239] == 0;
                if (c.want_map) {
                    ok = ok && text.find("*** page map") != std::string::npos &&
                         text.find("  0   *00 0000\n") != std::string::npos &&
                         text.find("  1    00 0140\n") != std::string::npos &&
                         text.find("239    00 12AC0\n") != std::string::npos &&
                         text.find("240 ") == std::string::npos && text.find("*", text.find("  1 ")) == std::string::npos;
                } else {
                    ok = ok && text.find("page map") == std::string::npos;
                }
                restore_video_mode();
                check_exit(ok, text);
            },
            ::testing::ExitedWithCode(0), "")
            << c.linear << c.map << c.width_flag;
    }
}

// Runs in the parent itself, because the null backend needs no display.
TEST(ScreenSetup, SizesAndMapsWithoutAWindow) {
    init_memory_screen(64, 32);
    EXPECT_EQ(get_screen_xlen(), 64);
    EXPECT_EQ(get_screen_ylen(), 32);
    EXPECT_EQ(get_logical_line_size(), 64);
    EXPECT_EQ(get_window_size(), 8192);
    EXPECT_EQ(get_page_size(), 8192);
    EXPECT_EQ(xwin_backend->kind(), XWIN_NULL);
    EXPECT_EQ(x11_get_display(), nullptr);
    EXPECT_EQ(x11_get_connection_fd(), -1);
    EXPECT_EQ(x11_target_is_screen(), 1);
    unsigned char pix[30];
    SCREEN_MAP m = gen_screen_map(pix, 10, 3);
    EXPECT_EQ(m.is_screen, 0);
    EXPECT_EQ(m.selector, 0);
    EXPECT_EQ(m.base, pix);
    EXPECT_EQ(m.line_addr[2], pix + 20);
    EXPECT_EQ(m.line_page_id[2], 0);
    // The current map is global, so it is kept here and put back for whatever runs next.
    SCREEN_MAP saved = get_screen_map();
    set_screen_map(m);
    EXPECT_EQ(x11_target_is_screen(), 0);
    set_screen_map(saved);
    // The caller frees the map's allocation, and only after the saved map is current again, so
    // that the active map does not refer to freed storage.
    free(m.alloc);
    EXPECT_EQ(get_screen_map().base, screen_base);
}
