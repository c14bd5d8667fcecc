// The core of the raster layer in one include.
#ifndef VELM_RASTER_RASTER_H
#define VELM_RASTER_RASTER_H

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/geometry.h"
#include "raster/line.h"
#include "raster/pixel.h"
#include "raster/screen.h"
#include "raster/types.h"

#endif
