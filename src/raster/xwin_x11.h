// The X state of the open window (0 / null without one), for the X back
// ends and the cursor code.  Includes Xlib, whose macros (None, Bool,
// Status, ...) other code may not want; most users need only
// raster/xwin.h or the accessors of raster/screen.h.
#ifndef VELM_RASTER_XWIN_X11_H
#define VELM_RASTER_XWIN_X11_H

#include "raster/xwin.h"

#include <X11/Xlib.h>

extern Display *display;
extern int screen;
extern Window window;
extern GC graphics_context;
extern GC graphics_context_xor;
extern Colormap colourmap;
extern Visual *x11_visual;
extern int x11_depth;
extern bool x11_use_shm;  // TrueColor: MIT-SHM in use

#endif
