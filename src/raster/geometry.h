// Geometry maths: angles and octets, arcs and circles, the four-point cubic
// curve, an integer square root and the affine transform T_MATRIX.
//
// Screen y grows downward, so increasing angles turn clockwise on screen.
// Octet k (0 to 7) holds the directions from k x 45 to (k + 1) x 45
// degrees counted clockwise from straight up.
#ifndef VELM_RASTER_GEOMETRY_H
#define VELM_RASTER_GEOMETRY_H

#include "raster/types.h"

double abs_angle(double a);
double calc_angle(float x1, float y1, float x2, float y2);
int get_octet_cb(float xc, float yc, float x, float y);  // octet of an arc's start point
int get_octet_ab(float xc, float yc, float x, float y);  // octet of an arc's end point
FPOINT rotate_bounds(float x, float y, int octet);
POINT rotate_bounds(int x, int y, int octet);
int sign(int v);

float calc_dist(float x1, float y1, float x2, float y2);
float calc_arc_radius(float x1, float y1, float x2, float y2, double angle);
DPOINT calc_arc_centre(float x1, float y1, float x2, float y2, double angle);
DPOINT recalc_arc_start_point(float xc, float yc, float xs, float ys, float xe, float ye);
DPOINT recalc_arc_end_point(float xc, float yc, float xs, float ys, float xe, float ye);
DPOINT recalc_arc_centre_point(float xc, float yc, float x1, float y1, float x2, float y2);
int colinear(float x1, float y1, float x2, float y2, float x3, float y3);
DPOINT calc_3_point_circle(float x1, float y1, float x2, float y2, float x3, float y3);

// The drawn path of a curve: its control points and `count` points.  One
// malloc'ed piece (points follow the header); free() it.
struct CURVE {
    POINT ctl[4];
    int count;
    POINT *points;
};

struct CURVE_SAMPLE {
    int x, y;
    float t;
};

// Sampled points of a curve with their parameters; one malloc'ed piece.
struct CURVE_OUTLINE {
    POINT ctl[4];
    int count;
    CURVE_SAMPLE *samples;
};

FPOINT fcalc_curv_point(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float t);
POINT calc_curv_point(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, float t);
// Room for n points, count 0.
CURVE *create_curve(int n);
CURVE_OUTLINE *create_curve_outline(int n);
CURVE_OUTLINE *cubicfit(int n, POINT ctl[4]);
CURVE_OUTLINE *cubicfit(int n, FPOINT ctl[4], int ox, int oy, int scale);
float calc_curve_param(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, float px,
                       float py);
unsigned long isqrt(unsigned long n);

// 3 x 3 affine transform on column vectors: x' = m00 x + m01 y + m02,
// y' = m10 x + m11 y + m12.  Every composing operation multiplies on the
// left, so a new step acts after those already held.
class T_MATRIX {
  public:
    T_MATRIX();
    // The nine values column by column.
    T_MATRIX(float f0, float f1, float f2, float f3, float f4, float f5, float f6, float f7, float f8);

    void apply(float &x, float &y) const;
    void concat(float f0, float f1, float f2, float f3, float f4, float f5, float f6, float f7, float f8);
    void concat(const T_MATRIX *other);
    void translate(float dx, float dy);
    void scale(float sx, float sy);
    void rotate_RAD(float a);
    void rotate(float degrees);
    void reflect_x();  // y negated
    void reflect_y();  // x negated

    float m[3][3];  // m[row][column]
};

#endif
