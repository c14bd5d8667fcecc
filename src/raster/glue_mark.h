// The marks that show glue points.
#ifndef VELM_RASTER_GLUE_MARK_H
#define VELM_RASTER_GLUE_MARK_H

// A 5 x 5 diamond centred on (x, y).
void draw_glue_point(int x, int y, int colour);
// A 9 x 9 ring centred on (x, y), for a highlighted glue point.
void draw_highlight_glue_point(int x, int y, int colour);

#endif
