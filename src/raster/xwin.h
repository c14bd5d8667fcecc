// Window back ends: every write into the X window goes through one of them.
//
//   PseudoColor  8 bits, private 256-entry colour map, palette index = X
//                pixel; the frame buffer's bytes are sent as they are
//                (through MIT-SHM where the server has it).
//   TrueColor    the same 8-bit frame buffer and a software palette; pixels
//                are converted through a palette-to-pixel table and sent with
//                XPutImage (MIT-SHM where the server has it); a palette
//                change repaints the window.  A large put is converted in
//                bands of rows by a few threads (raster/xwin_workers.h)
//                and sent band by band as they are done.
//   null         no window at all (memory-only drawing, tests).
//
// Primitives write the frame buffer and mark what they changed as window
// damage (raster/screen.h); the damage reaches the back end as puts of the
// frame buffer's pixels when it is flushed.
#ifndef VELM_RASTER_XWIN_H
#define VELM_RASTER_XWIN_H

#include "raster/types.h"

#include <X11/Xlib.h>

enum XWIN_KIND { XWIN_NULL = 0, XWIN_PSEUDOCOLOR = 1, XWIN_TRUECOLOR = 2 };

class XWIN_BACKEND {
  public:
    virtual ~XWIN_BACKEND() = default;
    virtual XWIN_KIND kind() const = 0;

    // 8-bit pixels (stride bytes a row) into the window at (dx, dy).
    virtual void put_pixels(const unsigned char *src, int stride, int dx, int dy, int w, int h) = 0;
    // Colour map entries first..first+n-1 from 6-bit components.
    virtual void store_colours(int first, int n, const unsigned char (*rgb6)[3]) = 0;
    // Pointer cursor of the window (0: the default).
    virtual void define_cursor(unsigned long cursor) = 0;
    virtual void flush() {}
    // An exposure of the rectangle, repaired from what the back end last
    // sent the window when that was the frame buffer's pixels through the
    // palette of now: the window then shows again what it showed, and any
    // damage still pending follows at the next flush.  False when the back
    // end keeps no such copy, and the caller repaints from the frame buffer.
    virtual bool show_again(int, int, int, int) { return false; }
};

// The back end in use; never null (the null back end before a window).
extern XWIN_BACKEND *xwin_backend;
XWIN_BACKEND *make_null_backend();
// Picks and builds the back end for the opened display and creates the
// window in the matching visual (set_video_mode): 8-bit PseudoColor
// where the server offers it, else TrueColor (either with MIT-SHM unless
// VELM_NO_SHM is set in the environment).
XWIN_BACKEND *make_x11_backend(_XDisplay *d, int xlen, int ylen);

// The software palette: what each of the 256 entries shows (6-bit
// components), kept for every back end.
extern unsigned char xwin_palette[256][3];
void x11_store_colour(int index, int r6, int g6, int b6);
void x11_store_colours(int first, int n, const unsigned char (*rgb6)[3]);
void x11_get_colour(int index, int &r6, int &g6, int &b6);
// The 24-bit colour (0xRRGGBB) palette entry i shows in the window.
unsigned long x11_palette_rgb(int index);

// Threads a large TrueColor conversion is shared between (0: one for each
// processor the program may run on, at most four, and only when there is
// enough to convert; more than 1: always that many); for the tests and
// benchmarks that compare the splits.
void x11_set_convert_parts(int n);
// Exposures repaired through show_again since the program started, for
// the tests that check the repair without a conversion is taken.
long x11_shown_again_cnt();

// X state of the open window (0 / null without one).  Xlib's macros
// (None, Bool, Status) come with this header: tests include gtest first.
extern Display *display;
extern int screen;
extern Window window;
extern GC graphics_context;
extern GC graphics_context_xor;
extern Colormap colourmap;
extern Visual *x11_visual;
extern int x11_depth;
extern bool x11_use_shm;  // MIT-SHM in use

#endif
