// Scan-line fills of convex polygons and triangles.
#ifndef VELM_RASTER_POLYGON_H
#define VELM_RASTER_POLYGON_H

#include "raster/types.h"

// Fills the convex polygon of the n points (either winding) with the colour
// word (palette index, fill pattern 256 + n, bit 0x8000 exclusive-or),
// clipped to the clip region.  The working storage grows with the polygon.
void draw_fill_poly(int n, POINT *points, int colour);
void draw_quick_fill_poly(int n, POINT *points, int colour);
void draw_fill_triangle(int x1, int y1, int x2, int y2, int x3, int y3, int colour);

#endif
