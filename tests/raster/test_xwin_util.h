// Window checks shared by the window tests: the window's pixels against
// the palette indices it should show.
#ifndef VELM_TESTS_RASTER_XWIN_UTIL_H
#define VELM_TESTS_RASTER_XWIN_UTIL_H

#include <gtest/gtest.h>

#include "raster/screen.h"
#include "raster/xwin_x11.h"

#include <X11/Xutil.h>
#include <cstdlib>
#include <string>

// Every entry a different colour, so a wrong index shows.
inline void distinct_palette(int salt) {
    unsigned char rgb[256][3];
    for (int i = 0; i < 256; i++) {
        rgb[i][0] = (unsigned char)((i + salt) & 63);
        rgb[i][1] = (unsigned char)(i >> 2);
        rgb[i][2] = (unsigned char)((i * 7 + salt) & 63);
    }
    x11_store_colours(0, 256, rgb);
}

// The exposures the server has sent, each marked as the event pump marks
// it (by default as window damage).
inline void pump_exposures(void (*mark)(int, int, int, int) = x11_refresh_screen) {
    XSync(display, False);
    while (XPending(display)) {
        XEvent ev;
        XNextEvent(display, &ev);
        if (ev.type == Expose)
            mark(ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width - 1,
                 ev.xexpose.y + ev.xexpose.height - 1);
    }
    XSync(display, False);
}

// The program's window on a test server, with or without MIT-SHM, after
// the screen's settings are written.
inline void open_window_on(const std::string &display_name, bool shm) {
    if (shm)
        unsetenv("VELM_NO_SHM");
    else
        setenv("VELM_NO_SHM", "1", 1);
    set_x11_display_name(display_name.c_str());
    distinct_palette(0);
    init_screen();
}

// The window (after a flush) against the palette indices it should show,
// one byte a pixel, a row of the screen's width each.
inline void expect_window_holds(const unsigned char *want_idx, const std::string &when) {
    int w = get_screen_xlen(), h = get_screen_ylen();
    x11_flush();
    XSync(display, False);
    XImage *img = XGetImage(display, window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr) << when;
    bool pseudo = xwin_backend->kind() == XWIN_PSEUDOCOLOR;
    int bad = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned char b = want_idx[size_t(y) * size_t(w) + size_t(x)];
            unsigned long got = XGetPixel(img, x, y);
            unsigned long want = pseudo ? b : x11_palette_rgb(b);
            if (!pseudo)
                got &= 0xFFFFFF;
            if (got != want && bad++ < 5)
                ADD_FAILURE() << when << ": pixel " << x << "," << y << " index " << int(b) << " window " << std::hex
                              << got << " want " << want;
        }
    EXPECT_EQ(bad, 0) << when;
    XDestroyImage(img);
}

#endif
