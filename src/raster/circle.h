// Circles and ellipses drawn from octet outline records.
//
// An outline record lists the pixels of the outline relative to its centre
// in eight octet lists, so a moved shape only needs a new centre.  The
// printer rasterisers read the lists themselves, so the layout is shared.
//
// Octets of a record (y grows downward):
//   0  lower-right diagonal -> point below the centre
//   1  lower-right diagonal -> point right of the centre
//   2  point right of the centre -> upper-right diagonal
//   3  point above the centre -> upper-right diagonal
//   4  upper-left diagonal -> point above the centre
//   5  upper-left diagonal -> point left of the centre
//   6  point left of the centre -> lower-left diagonal
//   7  point below the centre -> lower-left diagonal
#ifndef VELM_RASTER_CIRCLE_H
#define VELM_RASTER_CIRCLE_H

#include "raster/types.h"

// The outline of one octet pair for a radius: list b runs from (r, 0)
// towards the lower-right diagonal, list a holds the same points with x
// and y exchanged.  The lists live in buffers of the octet builder, so the
// record is valid only until the next octet is built.
struct OCT01 {
    int cnt_a;
    int cnt_b;
    POINT *list_a;
    POINT *list_b;
};

// One heap block: this header, then the points of all eight lists.  Freed
// with free().
struct ELIPSE {
    int xc, yc;
    int size;  // radius of the octet circle the record was built from
    int count[8];
    POINT *list[8];
};
typedef ELIPSE CIRCLE;

// The octet pair of radius r (no points for a negative radius).
OCT01 *calc_octet01(int r);
// The dashed octet pair of radius r (the dash points of calc_octet01).
OCT01 *calc_dither_octet01(int r);
// Builds a record from an octet pair.
ELIPSE *build_elipse_record(int xc, int yc, int size, const OCT01 *oct);

ELIPSE *describe_circle(int xc, int yc, int r);
ELIPSE *describe_dither_circle(int xc, int yc, int r);
// Ellipse whose larger semi-axis is the distance from the centre to
// (x2, y2); null when x2 = xc or y2 = yc.
ELIPSE *describe_elipse(int xc, int yc, int x2, int y2);
ELIPSE *describe_dither_elipse(int xc, int yc, int x2, int y2);

void xdraw_elipse(ELIPSE *e, int colour, int width);
void xdraw_solid_elipse(ELIPSE *e, int colour);
inline void xdraw_circle(CIRCLE *c, int colour, int width) { xdraw_elipse(c, colour, width); }
void relocate_circle(CIRCLE *c, int x, int y);
void relocate_elipse(ELIPSE *e, int x, int y);

void draw_circle(int xc, int yc, int r, int colour, int width);
void draw_dither_circle(int xc, int yc, int r, int colour);
void draw_solid_circle(int xc, int yc, int r, int colour);
void draw_elipse(int xc, int yc, int x2, int y2, int colour, int width);
void draw_dither_elipse(int xc, int yc, int x2, int y2, int colour);
void draw_solid_elipse(int xc, int yc, int x2, int y2, int colour);

// set_ draws in colour 15, reset_ in colour 0, xor_ with 0x800F.
void set_circle(int xc, int yc, int r);
void reset_circle(int xc, int yc, int r);
void xor_circle(int xc, int yc, int r);
void set_solid_circle(int xc, int yc, int r);
void reset_solid_circle(int xc, int yc, int r);
void xor_solid_circle(int xc, int yc, int r);
void set_elipse(int xc, int yc, int x2, int y2);
void reset_elipse(int xc, int yc, int x2, int y2);
void xor_elipse(int xc, int yc, int x2, int y2);
void set_elipse_d(ELIPSE *e);
void reset_elipse_d(ELIPSE *e);
void xor_elipse_d(ELIPSE *e);
void set_solid_elipse(int xc, int yc, int x2, int y2);
void reset_solid_elipse(int xc, int yc, int x2, int y2);
void xor_solid_elipse(int xc, int yc, int x2, int y2);
void set_dither_circle(int xc, int yc, int r);
void reset_dither_circle(int xc, int yc, int r);
void xor_dither_circle(int xc, int yc, int r);
void set_dither_elipse(int xc, int yc, int x2, int y2);
void reset_dither_elipse(int xc, int yc, int x2, int y2);
void xor_dither_elipse(int xc, int yc, int x2, int y2);

#endif
