// Circular arcs drawn from octet outline records.
//
// Arc octets are numbered from straight up, clockwise on the screen:
// octet k covers the directions from 45k - 90 to 45k - 45 degrees measured
// clockwise from the direction to the right (0: up to upper-right, 1: to
// right, 2: to lower-right, 3: to down, ... 7: upper-left to up).  An arc
// runs clockwise on the screen from its start point to its end point.
#ifndef VELM_RASTER_ARC_H
#define VELM_RASTER_ARC_H

#include "raster/types.h"

// One heap block; each non-empty list is a heap block of its own.  Freed
// with free_arc().
struct ARC {
    int xc, yc;
    int xs, ys;
    int xe, ye;
    int radius;  // distance centre to start, truncated
    int start_octet;
    int end_octet;
    int count[8];
    POINT *list[8];  // relative to the centre; null where count is 0
};

ARC *describe_arc(int xc, int yc, int xs, int ys, int xe, int ye);
// The dotted form: list 0 only, points sampled at equal angles.
ARC *describe_dither_arc(int xc, int yc, int xs, int ys, int xe, int ye);
void xdraw_arc(ARC *arc, int colour, int width);
void relocate_arc(ARC *arc, int x, int y);
void free_arc(ARC *arc);
void draw_arc(int xc, int yc, int xs, int ys, int xe, int ye, int colour);
// Dotted arc from (x1, y1) to (x2, y2) over the sweep (radians); returns
// the centre.  Nothing is drawn when the centre cannot be worked out.
DPOINT draw_dither_arc(float x1, float y1, float x2, float y2, double sweep, int colour);

// The number of steps of a dotted arc of this radius and sweep.
int dither_arc_steps(int radius, double sweep);

#endif
