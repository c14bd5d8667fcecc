// Bounding boxes of circular arcs and of their pie segments, found by
// octets without trigonometry per box.
#ifndef VELM_SHAPES_ARC_BOUNDS_H
#define VELM_SHAPES_ARC_BOUNDS_H

#include "raster/types.h"

struct POINT02 {
    float x1, y1, x2, y2;
};

struct ARC_BOUNDS {
    float x1, y1, x2, y2;  // x1 <= x2, y1 <= y2
};

// The box of the arc from start (xs, ys) to end (xe, ye) around (xc, yc),
// running in increasing octet order; the radius is the start's distance.
ARC_BOUNDS calc_arc_bounds(float xc, float yc, float xs, float ys, float xe, float ye);
// The same box grown to hold the centre.
ARC_BOUNDS calc_arc_segment_bounds(float xc, float yc, float xs, float ys, float xe, float ye);

// The axis point of an octet at radius r, relative to the centre.
FPOINT gen_octet(int octet, float r);
// Turns both points of a pair from the quadrant of octets 2 and 3 back into
// the octet's own quadrant.
POINT02 rotate_octet(POINT02 p, int octet);

extern const int octet_lookup[8];
extern const int octet_rotate_lookup[8];

#endif
