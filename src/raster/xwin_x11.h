// The X back ends' view of the window state (declared in raster/xwin.h).
#ifndef VELM_RASTER_XWIN_X11_H
#define VELM_RASTER_XWIN_X11_H

#include "raster/xwin.h"

#endif
