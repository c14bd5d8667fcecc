// One-pixel lines: solid, straight runs, exclusive-or rows, patterned, and
// the point lists of lines.
#ifndef VELM_RASTER_LINE_H
#define VELM_RASTER_LINE_H

#include "raster/types.h"

#include <vector>

// Both ends included, clipped.
void draw_line(int x1, int y1, int x2, int y2, int colour);
// Unclipped runs (callers clip).
void draw_vline(int x, int y1, int x2, int y2, int colour);
void draw_hline(int x1, int y, int x2, int y2, int colour);
void draw_pvline(int x1, int y1, int x2, int y2, int colour);
void draw_quick_xor_hline(int x1, int x2, int y, int colour);
// Pixel i of the clipped line drawn when bit (i mod length) of pattern is
// set (length at most 32).
void draw_dither_line(int x1, int y1, int x2, int y2, int colour, long pattern, int length);

struct line_struct {
    int x1, y1, x2, y2;
    int count;
    POINT *points;  // malloc'ed; the receiver frees it
};
line_struct describe_line(int x1, int y1, int x2, int y2);
line_struct describe_dither_line(int x1, int y1, int x2, int y2, int keep_phase = 0);
void reset_dither_line();
// The points describe_line gives (dashed: describe_dither_line with the
// phase kept), added at the end of out without a list of their own; the
// count added is returned.
int append_line_points(std::vector<POINT> &out, int x1, int y1, int x2, int y2, bool dashed);
// The same points written from out on, which has room for
// line_point_room(x1, y1, x2, y2) of them (the count of the whole line).
long long line_point_room(int x1, int y1, int x2, int y2);
int put_line_points(POINT *out, int x1, int y1, int x2, int y2, bool dashed);

void set_line(int x1, int y1, int x2, int y2);
void reset_line(int x1, int y1, int x2, int y2);
void xor_line(int x1, int y1, int x2, int y2);
void set_dither_line(int x1, int y1, int x2, int y2);
void reset_dither_line(int x1, int y1, int x2, int y2);
void xor_dither_line(int x1, int y1, int x2, int y2);
void set_guide_line(int x1, int y1, int x2, int y2);
void reset_guide_line(int x1, int y1, int x2, int y2);
void xor_guide_line(int x1, int y1, int x2, int y2);

#endif
