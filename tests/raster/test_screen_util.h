// Helpers of the raster tests: a memory screen without X, pixel views and a
// plain reference for the pixels of a one-pixel line.
#ifndef VELM_TESTS_RASTER_SCREEN_UTIL_H
#define VELM_TESTS_RASTER_SCREEN_UTIL_H

#include "raster/clip.h"
#include "raster/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A w x h frame buffer with the null window back end, cleared to a colour,
// the clip stack empty and the region the whole screen.
inline void memory_screen(int w, int h, int fill = 0) {
    init_memory_screen(w, h);
    memset(screen_base, fill, size_t(w) * h);
    while (clip_stk_indx > 0)
        pop_clip_region();
    reset_clip_region();
}

inline int pix(int x, int y) { return master_screen_map.line_addr[y][x]; }

// The pixels of the screen that differ from a colour, as (x, y) pairs.
inline std::set<std::pair<int, int>> pixels_not(int colour) {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < get_screen_ylen(); y++)
        for (int x = 0; x < get_screen_xlen(); x++)
            if (pix(x, y) != colour)
                s.insert({x, y});
    return s;
}

inline std::vector<unsigned char> snapshot() {
    size_t n = size_t(get_screen_xlen()) * get_screen_ylen();
    return std::vector<unsigned char>(screen_base, screen_base + n);
}

inline void fill_screen(int colour) { memset(screen_base, colour, size_t(get_screen_xlen()) * get_screen_ylen()); }

// Leftmost and rightmost x of row y holding the colour; (-1, -1) when none.
inline std::pair<int, int> row_span(int y, int colour) {
    int l = -1, r = -1;
    for (int x = 0; x < get_screen_xlen(); x++)
        if (pix(x, y) == colour) {
            if (l < 0)
                l = x;
            r = x;
        }
    return {l, r};
}

// Fills the screen with a deterministic pattern of bytes.
inline void scramble_screen() {
    size_t n = size_t(get_screen_xlen()) * get_screen_ylen();
    unsigned v = 12345;
    for (size_t i = 0; i < n; i++) {
        v = v * 1103515245u + 12345u;
        screen_base[i] = (unsigned char)(v >> 16);
    }
}

// The fixture of the tests that share one 200 x 150 screen cleared to 0.
class MemoryScreen : public ::testing::Test {
  protected:
    static constexpr int W = 200;
    static constexpr int H = 150;
    void SetUp() override { memory_screen(W, H); }
};

using PIXELS = std::vector<std::pair<long long, long long>>;

// The pixels of a CLIP_LINE, in drawing order.
inline PIXELS line_pixels(const CLIP_LINE &l) {
    PIXELS p;
    for (long long k = 0; k < l.pixel_count(); k++)
        p.push_back({(l.x1 + 0x8000 + k * l.xstep) >> 16, (l.y1 + 0x8000 + k * l.ystep) >> 16});
    return p;
}

// The pixels of the whole line from (x1, y1) to (x2, y2) that fall inside
// r, in order from the end with the smaller x (the smaller y for a vertical
// line), worked out here from the stepping rule alone: the longer axis moves
// one pixel a step, the other by its difference times 65536 divided by the
// longer difference (truncated), and pixel k is rounded as
// (start + 0x8000 + k * step) >> 16.  Only the steps whose longer-axis
// coordinate falls in r are visited, so far longer lines stay cheap.
inline PIXELS unclipped_inside(int x1, int y1, int x2, int y2, CLIP_RECT r) {
    long long ax = x1, ay = y1, bx = x2, by = y2;
    if (ax > bx || (ax == bx && ay > by)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    long long dx = bx - ax, dy = by - ay, ady = std::llabs(dy);
    bool x_major = dx >= ady;
    long long n = x_major ? dx : ady;
    long long xstep, ystep;
    if (x_major) {
        xstep = 65536;
        ystep = dx == 0 ? 0 : dy * 65536 / dx;
    } else {
        ystep = dy < 0 ? -65536 : 65536;
        xstep = dx * 65536 / ady;
    }
    // The steps that can land inside r along the longer axis.
    long long start = x_major ? ax : ay, dir = x_major || dy >= 0 ? 1 : -1;
    long long lo = x_major ? r.x1 : r.y1, hi = x_major ? r.x2 : r.y2;
    long long ka = (lo - start) * dir, kb = (hi - start) * dir;
    if (ka > kb)
        std::swap(ka, kb);
    if (ka < 0)
        ka = 0;
    if (kb > n)
        kb = n;
    PIXELS out;
    for (long long k = ka; k <= kb; k++) {
        long long x = (ax * 65536 + 0x8000 + k * xstep) >> 16, y = (ay * 65536 + 0x8000 + k * ystep) >> 16;
        if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2)
            out.push_back({x, y});
    }
    return out;
}

#endif
