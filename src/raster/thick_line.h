// Lines of a given width.
#ifndef VELM_RASTER_THICK_LINE_H
#define VELM_RASTER_THICK_LINE_H

// Width 1 is the one-pixel line; 0 or less draws nothing; horizontal and
// vertical lines are bands of one-pixel runs; others a filled quadrilateral.
void draw_line(int x1, int y1, int x2, int y2, int colour, int width);
// The filled quadrilateral around a line that is neither horizontal nor
// vertical; nothing for such a line or a width below 1.
void draw_thick_line(int x1, int y1, int x2, int y2, int width, int colour);

#endif
