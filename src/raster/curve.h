// Cubic curves drawn as connected pixel paths (CURVE, raster/geometry.h).
#ifndef VELM_RASTER_CURVE_H
#define VELM_RASTER_CURVE_H

#include "raster/geometry.h"
#include "raster/types.h"

// The path of the curve through four control points placed at pixel
// ox + whole part of (scale * v + 0.5); the caller frees it with free().
CURVE *describe_curve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int ox,
                      int oy, int scale);
CURVE *describe_dither_curve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                             int ox, int oy, int scale);
// Joins the sampled points of an outline into a connected path.
CURVE *fill_curve_outline(CURVE_OUTLINE *outline);
CURVE *fill_dither_curve_outline(CURVE_OUTLINE *outline);
void xdraw_curve(CURVE *curve, int colour, int width);
void draw_dither_curve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int ox,
                       int oy, int scale, int colour);

#endif
