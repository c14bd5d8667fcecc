// Scan-line fill of convex polygons: the outline is split at its top and
// bottom into a left and a right chain, each edge is stepped into a table
// of row ends, and every row is filled between its two ends.
#include "raster/polygon.h"

#include <vector>

#include "raster/box.h"
#include "raster/clip.h"
#include "raster/line.h"
#include "settings/err_log.h"

namespace {

// Working storage, reused between calls and grown as polygons need it
// (the fill is not re-entrant).
std::vector<POINT> verts;
std::vector<CLIP_LINE> chain1, chain2;
std::vector<int> left_end, right_end;

void fill_row(int x1, int x2, int y, int colour) {
    int base = colour & ~0x8000;
    if (base > 255) {
        int n = base - 256;
        if (n > 15) n = 15;
        if (colour & 0x8000)
            draw_quick_xor_fill_hline(x1, x2, y, n);
        else
            draw_quick_fill_hline(x1, x2, y, n);
    } else if (colour & 0x8000) {
        draw_quick_xor_hline(x1, x2, y, colour);
    } else {
        draw_hline(x1, y, x2, y, colour);
    }
}

// Steps an edge like a one-pixel line and writes each pixel's x as the end
// of its row.
void step_edge(const CLIP_LINE &e, std::vector<int> &table, int row0) {
    long long x1 = e.x1, y1 = e.y1, x2 = e.x2, y2 = e.y2;
    long long dx = x2 - x1, dy = y2 - y1;
    if (dx < 0) dx = -dx;
    if (dy < 0) dy = -dy;
    long long n = (dx >> 16) > (dy >> 16) ? (dx >> 16) : (dy >> 16);
    n += 1;
    for (long long k = 0; k < n; k++) {
        long long x = (x1 + 0x8000 + k * e.xstep) >> 16;
        long long y = (y1 + 0x8000 + k * e.ystep) >> 16;
        long long i = y - row0;
        if (i >= 0 && i < (long long)table.size()) table[size_t(i)] = int(x);
    }
}

long long edge_top(const CLIP_LINE &e) { return e.y1 < e.y2 ? e.y1 : e.y2; }
long long edge_bottom(const CLIP_LINE &e) { return e.y1 > e.y2 ? e.y1 : e.y2; }

}  // namespace

void draw_quick_fill_poly(int n, POINT *pts, int colour) {
    if (n < 1 || !pts) return;

    // The top vertex: the last with the smallest y, but vertex 0 when that
    // is the last vertex and vertex 0 lies on the same row.
    int top = 0;
    for (int i = 0; i < n; i++)
        if (pts[i].y <= pts[top].y) top = i;
    if (top == n - 1 && pts[0].y == pts[top].y) top = 0;

    // Vertices inside horizontal runs are dropped.
    verts.clear();
    for (int k = 0; k < n; k++) {
        int i = (top + k) % n, prev = (i + n - 1) % n, next = (i + 1) % n;
        if (pts[prev].y == pts[i].y && pts[i].y == pts[next].y) continue;
        verts.push_back(pts[i]);
    }
    if (verts.empty()) return;

    int bottom = 0;
    for (int i = 1; i < int(verts.size()); i++)
        if (verts[i].y > verts[bottom].y) bottom = i;
    if (verts.back().y != verts[0].y) verts.push_back(verts[0]);
    int m = int(verts.size()) - 1;
    int end1 = bottom;
    int end2 = (bottom + 1 <= m && verts[bottom + 1].y == verts[bottom].y) ? bottom + 1 : bottom;

    // Make chain 1 the left boundary.
    int reverse = 0;
    if (verts[0].x != verts[m].x) {
        reverse = verts[0].x > verts[m].x;
    } else if (m >= 2 && verts[1].x != verts[m - 1].x) {
        reverse = verts[1].x > verts[m - 1].x;
    } else {
        // Both neighbours of the top at the same x: decide by the winding
        // (going down the left side first is a negative area on the screen).
        // Products of coordinates near the int limits fill 63 bits; their
        // sum is kept in 128.
        __int128 area = 0;
        for (int i = 0; i < m; i++)
            area += (__int128)verts[i].x * verts[i + 1].y - (__int128)verts[i + 1].x * verts[i].y;
        reverse = area > 0;
    }
    if (reverse) {
        for (int i = 0, j = m; i < j; i++, j--) std::swap(verts[i], verts[j]);
        int e1 = m - end2, e2 = m - end1;
        end1 = e1;
        end2 = e2;
    }

    chain1.clear();
    chain2.clear();
    for (int i = 0; i < end1; i++) {
        CLIP_LINE e(verts[i].x, verts[i].y, verts[i + 1].x, verts[i + 1].y);
        if (e.is_valid()) chain1.push_back(e);
    }
    for (int i = m; i > end2; i--) {
        CLIP_LINE e(verts[i].x, verts[i].y, verts[i - 1].x, verts[i - 1].y);
        if (e.is_valid()) chain2.push_back(e);
    }
    if (chain1.empty() && chain2.empty()) return;

    long long ytop = 0, ybot = 0;
    int have = 0;
    for (std::vector<CLIP_LINE> *c : {&chain1, &chain2}) {
        if (c->empty()) continue;
        long long t = edge_top(c->front()), b = edge_bottom(c->back());
        if (!have || t < ytop) ytop = t;
        if (!have || b > ybot) ybot = b;
        have = 1;
    }

    CLIP_RECT region = get_clip_region();
    if (region.y2 < region.y1 || region.x2 < region.x1) return;
    int rows = region.y2 - region.y1 + 1;
    left_end.assign(size_t(rows), region.x1);
    right_end.assign(size_t(rows), region.x2);
    for (const CLIP_LINE &e : chain1) step_edge(e, left_end, region.y1);
    for (const CLIP_LINE &e : chain2) step_edge(e, right_end, region.y1);

    long long first = (ytop + 0x8000) >> 16;
    long long count = ((ybot - ytop) >> 16) + 1;
    for (long long k = 0; k < count; k++) {
        long long y = first + k, i = y - region.y1;
        if (i < 0 || i >= rows) continue;
        int l = left_end[size_t(i)], r = right_end[size_t(i)];
        if (r < l) continue;
        fill_row(l, r, int(y), colour);
    }
}

void draw_fill_poly(int n, POINT *points, int colour) { draw_quick_fill_poly(n, points, colour); }

void draw_fill_triangle(int x1, int y1, int x2, int y2, int x3, int y3, int colour) {
    POINT p[3];
    p[0].x = x1;
    p[0].y = y1;
    p[1].x = x2;
    p[1].y = y2;
    p[2].x = x3;
    p[2].y = y3;
    draw_fill_poly(3, p, colour);
}
