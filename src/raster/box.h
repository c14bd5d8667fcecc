// Boxes, the sixteen fill patterns and the 3-D borders.
#ifndef VELM_RASTER_BOX_H
#define VELM_RASTER_BOX_H

#include "raster/types.h"

// Sixteen 32 x 32 tiles of palette bytes, row by row; the pattern byte of
// pixel (x, y) is fill_arr[n][(y & 31) * 32 + (x & 31)].
extern const unsigned char (&fill_arr)[16][1024];
inline unsigned char pattern_byte(int n, int x, int y) { return fill_arr[n][((y & 31) << 5) | (x & 31)]; }

void draw_box(int x1, int y1, int x2, int y2, int colour);
void draw_solid_box(int x1, int y1, int x2, int y2, int colour);
// Unclipped pattern rows; nothing when x2 < x1.
void draw_quick_fill_hline(int x1, int x2, int y, int n);
void draw_quick_xor_fill_hline(int x1, int x2, int y, int n);
// A clipped vertical or horizontal run in a colour word.
void draw_fill_line(int x1, int y1, int x2, int y2, int colour);

enum _3D_TYPE_ENUM {
    _3D_NONE = 0x00,
    _3D_SINGLE = 0x01,
    _3D_INVERTED = 0x02,
    _3D_OUTLINE = 0x04,
    _3D_SHADOW = 0x08,
    _3D_DOUBLE = 0x10,
    _3D_ACTIVE = 0x20,
    _3D_ACTIVE_NOTCHED = 0x40,
};

void draw_3d_border(int x1, int y1, int x2, int y2, int style, int width, int c1, int c2, int c3);
void draw_3d_box(int x1, int y1, int x2, int y2, int style, int width, int c1, int c2, int c3);
void erase_3d_border(int x1, int y1, int x2, int y2, int style, int width, int c1, int c2, int c3);
void draw_3d_active_border(int x1, int y1, int x2, int y2, int style, int width, int c1, int c2, int c3);
void draw_3d_vsplit(int x1, int y, int x2, int n, int ca, int cb);
void draw_3d_hsplit(int x, int y1, int y2, int n, int ca, int cb);

void set_box(int x1, int y1, int x2, int y2);
void reset_box(int x1, int y1, int x2, int y2);
void xor_box(int x1, int y1, int x2, int y2);
void set_solid_box(int x1, int y1, int x2, int y2);
void reset_solid_box(int x1, int y1, int x2, int y2);
void xor_solid_box(int x1, int y1, int x2, int y2);

#endif
