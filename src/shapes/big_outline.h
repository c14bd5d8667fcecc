// Outlines too large for the raster's octet lists: round shapes whose
// radius passes OUTLINE_LIMIT are drawn as chords in double, only where
// they meet the clip region, and never cached.
#ifndef VELM_SHAPES_BIG_OUTLINE_H
#define VELM_SHAPES_BIG_OUTLINE_H

#include <cstdint>

constexpr int64_t OUTLINE_LIMIT = 1 << 15;

// Whether the box (x1, y1)-(x2, y2), window pixels, meets the clip region.
bool box_meets_clip(double x1, double y1, double x2, double y2);
// The part of the elipse around (cx, cy) with radii rx, ry, from angle a0
// over span (radians, clockwise on the screen from 12 o'clock), as chords
// within half a pixel of the curve.  `thickness` rings grow inward;
// dithered draws the patterned line.
void draw_big_arc(double cx, double cy, double rx, double ry, double a0, double span, int colour, int thickness,
                  bool dithered);
// The inside of the elipse, row by row over the clip region.
void fill_big_elipse(double cx, double cy, double rx, double ry, int colour);

#endif
