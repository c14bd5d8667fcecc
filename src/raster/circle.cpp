// Circles and ellipses: the octet builder, outline records, outlines and
// the solid fill walker.
#include "raster/circle.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "raster/box.h"
#include "raster/geometry.h"
#include "raster/pixel.h"
#include "settings/err_log.h"

namespace {

// The octet builder's buffers, kept between calls and grown by 100 points.
struct OCTET_BUFF {
    // The block is never given back: clear() only resets len, so later builds reuse the storage.
    POINT *pts = nullptr;
    int len = 0;
    int cap = 0;
    void clear() { len = 0; }
    void append(int x, int y) {
        if (len >= cap) {
            int ncap = cap + 100;
            size_t bytes = size_t(ncap) * sizeof(POINT);
            // With pts still null, realloc acts as malloc. Growth can move the block, so a pointer
            // taken from pts before an append can go stale.
            POINT *p = static_cast<POINT *>(realloc(pts, bytes));
            if (!p) X_FATAL("could not allocate %d bytes of memory\n", int(bytes));
            pts = p;
            cap = ncap;
        }
        pts[len].x = x;
        pts[len].y = y;
        len++;
    }
};

OCTET_BUFF buff_a, buff_b;
// Dashed lists: at most 25 points, or half of a list below 31 points.
POINT dither_a[256], dither_b[256];
OCT01 oct01;

// Walks from (r, 0) one row at a time while y <= x, keeping d = x*x + y*y - r*r - x in whole
// numbers; x moves in by one when d reaches zero or more. For r = 5 list b gets (5,0), (5,1),
// (5,2), (4,3). Radius 0 gives the single point (0,0), and a negative radius leaves both lists
// empty.
void build_lists(int r) {
    buff_a.clear();
    buff_b.clear();
    if (r < 0) return;
    long x = r, y = 0, d = -r;
    while (y <= x) {
        buff_b.append(int(x), int(y));
        buff_a.append(int(y), int(x));
        d += 2 * y + 1;
        y++;
        if (d >= 0) {
            d += 2 - 2 * x;
            x--;
        }
    }
}

// Short lists keep every second point, so 30 points become 15. Longer lists keep two points at
// each end and three around each eighth: 2 + 7 * 3 + 2 = 25. At n = 31 the groups cover indices
// from 2 to 28, so they just clear the end pairs 0, 1 and 29, 30 and no index is taken twice.
int dither_list(const POINT *src, int n, POINT *dst) {
    int k = 0;
    if (n < 31) {
        for (int i = 0; i < n; i += 2) dst[k++] = src[i];
        return k;
    }
    dst[k++] = src[0];
    dst[k++] = src[1];
    for (int j = 1; j <= 7; j++) {
        int m = (j * n) / 8;
        dst[k++] = src[m - 1];
        dst[k++] = src[m];
        dst[k++] = src[m + 1];
    }
    dst[k++] = src[n - 2];
    dst[k++] = src[n - 1];
    return k;
}

// Squeezes the octet pair of radius R into the ellipse of the defining
// offsets dx, dy and drops points that repeat the previous one.
void squeeze(OCT01 *o, long dx, long dy) {
    // k is the ratio of the shorter to the longer offset with 10 fraction bits. Offsets 30 and 40
    // give k = 768 and squeeze x, so x = 50 becomes 38400 >> 10 = 37. Neither offset may be zero,
    // which the caller rules out.
    long k;
    int on_x;
    if (dx < dy) {
        k = dx * 1024 / dy;
        on_x = 1;
    } else {
        k = dy * 1024 / dx;
        on_x = 0;
    }
    // px and py hold the last point kept. They carry over from list a to list b, so the first
    // point of b is also compared with the last one kept in a.
    int px = 0x7fff, py = 0x7fff;
    POINT *lists[2] = {o->list_a, o->list_b};
    int *counts[2] = {&o->cnt_a, &o->cnt_b};
    for (int l = 0; l < 2; l++) {
        POINT *p = lists[l];
        int n = *counts[l], out = 0;
        for (int i = 0; i < n; i++) {
            long x = p[i].x, y = p[i].y;
            if (on_x)
                x = (k * x) >> 10;
            else
                y = (k * y) >> 10;
            // With k = 512, x values 6 and 7 on one row both become 3, and the second is dropped.
            // out never passes i, so the list can be rewritten while it is read.
            if (x == px && y == py) continue;
            px = int(x);
            py = int(y);
            p[out].x = px;
            p[out].y = py;
            out++;
        }
        *counts[l] = out;
    }
}

ELIPSE *describe_elipse_common(int xc, int yc, int x2, int y2, int dashed) {
    long dx = labs(long(x2) - xc), dy = labs(long(y2) - yc);
    if (dx == 0 || dy == 0) return nullptr;
    // Offsets of 2^31 and more square past 64 bits; their radius is held
    // at the largest int.
    unsigned long sq = dx < 0x80000000L && dy < 0x80000000L ? (unsigned long)(dx * dx) + (unsigned long)(dy * dy)
                                                          : ULONG_MAX;
    unsigned long root = isqrt(sq);
    int r = root > (unsigned long)INT_MAX ? INT_MAX : int(root);
    OCT01 *o = dashed ? calc_dither_octet01(r) : calc_octet01(r);
    squeeze(o, dx, dy);
    return build_elipse_record(xc, yc, r, o);
}

}  // namespace

OCT01 *calc_octet01(int r) {
    build_lists(r);
    oct01.cnt_a = buff_a.len;
    oct01.cnt_b = buff_b.len;
    // The pointers are read after the build, because growing the buffers can move them.
    oct01.list_a = buff_a.pts;
    oct01.list_b = buff_b.pts;
    return &oct01;
}

OCT01 *calc_dither_octet01(int r) {
    // The full octet is built first and the dash points are copied out, so squeeze then alters the
    // copies and not the builder's buffers.
    build_lists(r);
    oct01.cnt_a = dither_list(buff_a.pts, buff_a.len, dither_a);
    oct01.cnt_b = dither_list(buff_b.pts, buff_b.len, dither_b);
    oct01.list_a = dither_a;
    oct01.list_b = dither_b;
    return &oct01;
}

ELIPSE *build_elipse_record(int xc, int yc, int size, const OCT01 *o) {
    int na = o->cnt_a, nb = o->cnt_b;
    // Each source list serves four octets, hence 4 * (na + nb) points. The list pointers refer
    // into this same block, so a bytewise copy of a record would still depend on the block it was
    // copied from.
    size_t bytes = sizeof(ELIPSE) + 4 * size_t(na + nb) * sizeof(POINT);
    ELIPSE *e = static_cast<ELIPSE *>(malloc(bytes));
    if (!e) X_FATAL("could not allocate %d bytes of memory\n", int(bytes));
    e->xc = xc;
    e->yc = yc;
    e->size = size;
    POINT *p = reinterpret_cast<POINT *>(e + 1);
    // source list, reversed, sign of x, sign of y
    static const struct {
        // xdraw_solid_elipse relies on this order. Octets i and 7 - i use one source list in
        // opposite directions with x negated, so reading 0 to 3 forwards and 7 to 4 backwards
        // gives mirrored points in step. A change to one row needs the matching change in its
        // partner.
        int from_a, reversed, sx, sy;
    } tbl[8] = {{1, 1, 1, 1},  {0, 1, 1, 1},   {0, 0, 1, -1},  {1, 0, 1, -1},
                {1, 1, -1, -1}, {0, 1, -1, -1}, {0, 0, -1, 1}, {1, 0, -1, 1}};
    for (int i = 0; i < 8; i++) {
        const POINT *src = tbl[i].from_a ? o->list_a : o->list_b;
        int n = tbl[i].from_a ? na : nb;
        e->list[i] = p;
        e->count[i] = n;
        for (int j = 0; j < n; j++) {
            const POINT &s = src[tbl[i].reversed ? n - 1 - j : j];
            p[j].x = s.x * tbl[i].sx;
            p[j].y = s.y * tbl[i].sy;
        }
        p += n;
    }
    return e;
}

ELIPSE *describe_circle(int xc, int yc, int r) { return build_elipse_record(xc, yc, r, calc_octet01(r)); }

ELIPSE *describe_dither_circle(int xc, int yc, int r) {
    return build_elipse_record(xc, yc, r, calc_dither_octet01(r));
}

ELIPSE *describe_elipse(int xc, int yc, int x2, int y2) { return describe_elipse_common(xc, yc, x2, y2, 0); }

ELIPSE *describe_dither_elipse(int xc, int yc, int x2, int y2) {
    return describe_elipse_common(xc, yc, x2, y2, 1);
}

void xdraw_elipse(ELIPSE *e, int colour, int width) {
    if (!e) return;
    for (int i = 0; i < 8; i++)
        if (e->count[i] > 0) draw_fill_pixel_list(e->list[i], e->count[i], e->xc, e->yc, colour, width);
}

namespace {
// A centre plus an outline offset, held to the int range: what lies past
// it is off every clip region, and a clipped run keeps its visible part.
int at(int c, int d) {
    // The sum is formed in 64 bits, so a centre of INT_MAX with offset 5 stays at INT_MAX instead
    // of overflowing.
    long long v = (long long)c + d;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}
}  // namespace

void xdraw_solid_elipse(ELIPSE *e, int colour) {
    if (!e) return;
    const int none = 0x7fff;
    int fo = 0, fi = 0;
    int bo = 7, bi = e->count[7] - 1;
    int right_x = none, right_y = none, left_x = none, left_y = none;
    for (;;) {
        // Both loops step over empty and used-up octets. The walk ends when the cursors cross;
        // until then 0 <= fo < bo <= 7, so both lookups stay inside the record. A record without
        // points stops here at once with fo = 8 and bo = -1.
        while (fo < 8 && fi >= e->count[fo]) {
            fo++;
            fi = 0;
        }
        while (bo >= 0 && bi < 0) {
            bo--;
            if (bo >= 0) bi = e->count[bo] - 1;
        }
        if (fo >= bo) break;
        const POINT &f = e->list[fo][fi];
        const POINT &b = e->list[bo][bi];
        if (f.y == b.y) {
            int r = at(e->xc, f.x), l = at(e->xc, b.x), y = at(e->yc, f.y);
            // Still on the row just drawn, so only pixels further out are added. For radius 5 the
            // topmost row starts as one pixel at offset 0 and gains 1, -1, 2 and -2 singly;
            // redrawing the whole run would undo it in an xor colour. Where the points move
            // inwards, as on the lowest row, nothing more is drawn.
            if (right_y == y && left_y == y) {
                if (r > right_x) {
                    right_x = r;
                    fill_pixel(r, y, colour);
                }
                if (l < left_x) {
                    left_x = l;
                    fill_pixel(l, y, colour);
                }
            } else {
                draw_fill_line(r, y, l, y, colour);
                right_x = r;
                left_x = l;
                right_y = left_y = y;
            }
            fi++;
            bi--;
        } else if (f.y < b.y) {
            int x = at(e->xc, b.x), y = at(e->yc, b.y);
            if (!(x == left_x && y == left_y)) fill_pixel(x, y, colour);
            left_x = x;
            left_y = y;
            bi--;
        } else {
            int x = at(e->xc, f.x), y = at(e->yc, f.y);
            if (!(x == right_x && y == right_y)) fill_pixel(x, y, colour);
            right_x = x;
            right_y = y;
            fi++;
        }
    }
}

void relocate_circle(CIRCLE *c, int x, int y) {
    if (!c) return;
    c->xc = x;
    c->yc = y;
}

void relocate_elipse(ELIPSE *e, int x, int y) { relocate_circle(e, x, y); }

void draw_circle(int xc, int yc, int r, int colour, int width) {
    // A negative radius still gives a record, with eight empty lists, so nothing is drawn and no
    // null test is needed as for the ellipses.
    ELIPSE *e = describe_circle(xc, yc, r);
    xdraw_elipse(e, colour, width);
    free(e);
}

void draw_dither_circle(int xc, int yc, int r, int colour) {
    ELIPSE *e = describe_dither_circle(xc, yc, r);
    xdraw_elipse(e, colour, 1);
    free(e);
}

void draw_solid_circle(int xc, int yc, int r, int colour) {
    ELIPSE *e = describe_circle(xc, yc, r);
    xdraw_solid_elipse(e, colour);
    free(e);
}

void draw_elipse(int xc, int yc, int x2, int y2, int colour, int width) {
    ELIPSE *e = describe_elipse(xc, yc, x2, y2);
    // No record exists when either offset is zero, so a flat shape draws nothing, not even a line.
    if (!e) return;
    xdraw_elipse(e, colour, width);
    free(e);
}

void draw_dither_elipse(int xc, int yc, int x2, int y2, int colour) {
    ELIPSE *e = describe_dither_elipse(xc, yc, x2, y2);
    if (!e) return;
    xdraw_elipse(e, colour, 1);
    free(e);
}

void draw_solid_elipse(int xc, int yc, int x2, int y2, int colour) {
    ELIPSE *e = describe_elipse(xc, yc, x2, y2);
    if (!e) return;
    xdraw_solid_elipse(e, colour);
    free(e);
}

void set_circle(int xc, int yc, int r) { draw_circle(xc, yc, r, 15, 1); }
void reset_circle(int xc, int yc, int r) { draw_circle(xc, yc, r, 0, 1); }
void xor_circle(int xc, int yc, int r) { draw_circle(xc, yc, r, 0x800F, 1); }
void set_solid_circle(int xc, int yc, int r) { draw_solid_circle(xc, yc, r, 15); }
void reset_solid_circle(int xc, int yc, int r) { draw_solid_circle(xc, yc, r, 0); }
void xor_solid_circle(int xc, int yc, int r) { draw_solid_circle(xc, yc, r, 0x800F); }
void set_elipse(int xc, int yc, int x2, int y2) { draw_elipse(xc, yc, x2, y2, 15, 1); }
void reset_elipse(int xc, int yc, int x2, int y2) { draw_elipse(xc, yc, x2, y2, 0, 1); }
void xor_elipse(int xc, int yc, int x2, int y2) { draw_elipse(xc, yc, x2, y2, 0x800F, 1); }
// The _d forms work on a record that the caller built and keeps: nothing is freed here, and a null
// record draws nothing.
void set_elipse_d(ELIPSE *e) { xdraw_elipse(e, 15, 1); }
void reset_elipse_d(ELIPSE *e) { xdraw_elipse(e, 0, 1); }
void xor_elipse_d(ELIPSE *e) { xdraw_elipse(e, 0x800F, 1); }
void set_solid_elipse(int xc, int yc, int x2, int y2) { draw_solid_elipse(xc, yc, x2, y2, 15); }
void reset_solid_elipse(int xc, int yc, int x2, int y2) { draw_solid_elipse(xc, yc, x2, y2, 0); }
void xor_solid_elipse(int xc, int yc, int x2, int y2) { draw_solid_elipse(xc, yc, x2, y2, 0x800F); }
void set_dither_circle(int xc, int yc, int r) { draw_dither_circle(xc, yc, r, 15); }
void reset_dither_circle(int xc, int yc, int r) { draw_dither_circle(xc, yc, r, 0); }
void xor_dither_circle(int xc, int yc, int r) { draw_dither_circle(xc, yc, r, 0x800F); }
void set_dither_elipse(int xc, int yc, int x2, int y2) { draw_dither_elipse(xc, yc, x2, y2, 15); }
void reset_dither_elipse(int xc, int yc, int x2, int y2) { draw_dither_elipse(xc, yc, x2, y2, 0); }
void xor_dither_elipse(int xc, int yc, int x2, int y2) { draw_dither_elipse(xc, yc, x2, y2, 0x800F); }
