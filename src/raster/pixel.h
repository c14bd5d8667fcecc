// Single pixels and fill-pixel lists with brushes of 1 to 10 pixels.
#ifndef VELM_RASTER_PIXEL_H
#define VELM_RASTER_PIXEL_H

#include "raster/types.h"

// One pixel inside the clip region in a colour word (pattern and
// exclusive-or allowed).
void fill_pixel(int x, int y, int colour);
// Each point moved by (dx, dy), clipped.
void draw_fill_pixel_list(POINT *points, int count, int dx, int dy, int colour);
// With brush `thickness` (0 or less: nothing; above 10: brush 10); each
// placement after the first draws only the pixels new to it.  Patterns
// and exclusive-or are refused ("cannot cope with this requirement\n").
void draw_fill_pixel_list(POINT *points, int count, int dx, int dy, int colour, int thickness);

// The byte of pixel (x, y) of the target; -1 outside the target.
int get_pixel(int x, int y);

// Brush t (1 to 10): its offsets, row by row from the top.
int get_brush_size(int t);
const POINT *get_brush(int t);
// The offsets of brush t new after the move (dx, dy), each in -1..1.
int get_brush_step_size(int t, int dx, int dy);
const POINT *get_brush_step(int t, int dx, int dy);

#endif
