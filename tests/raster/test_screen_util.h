// Helpers of the raster tests: a memory screen without X, pixel snapshots
// and the pixel list of a clipped line.
#ifndef VELM_TESTS_RASTER_SCREEN_UTIL_H
#define VELM_TESTS_RASTER_SCREEN_UTIL_H

#include "raster/clip.h"
#include "raster/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

// A w x h frame buffer with the null window back end, cleared to colour 0,
// clip region the whole screen.
class MemoryScreen : public ::testing::Test {
  protected:
    static constexpr int W = 200;
    static constexpr int H = 150;
    void SetUp() override {
        init_memory_screen(W, H);
        while (clip_stk_indx > 0)
            pop_clip_region();
        reset_clip_region();
        memset(screen_base, 0, size_t(W) * H);
    }
    static int px(int x, int y) { return screen_base[y * W + x]; }
    static std::vector<unsigned char> snapshot() { return std::vector<unsigned char>(screen_base, screen_base + W * H); }
    static void fill(int c) { memset(screen_base, c, size_t(W) * H); }
    // The pixels with a nonzero value.
    static std::set<std::pair<int, int>> lit() {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if (px(x, y))
                    s.insert({x, y});
        return s;
    }
};

using PIXELS = std::vector<std::pair<long long, long long>>;

// The pixels of a CLIP_LINE, in drawing order.
inline PIXELS line_pixels(const CLIP_LINE &l) {
    PIXELS p;
    for (long long k = 0; k < l.pixel_count(); k++)
        p.push_back({(l.x1 + 0x8000 + k * l.xstep) >> 16, (l.y1 + 0x8000 + k * l.ystep) >> 16});
    return p;
}

// The line's pixels with no clipping at all, kept where inside r.  Only
// the steps whose longer-axis coordinate falls in r are evaluated, so far
// longer lines stay cheap.
inline PIXELS unclipped_inside(int x1, int y1, int x2, int y2, CLIP_RECT r) {
    CLIP_RECT saved = clip_region;
    clip_region = CLIP_RECT{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    bool huge = std::llabs((long long)x1) > INT32_MAX / 2 - 1 || std::llabs((long long)x2) > INT32_MAX / 2 - 1 ||
                std::llabs((long long)y1) > INT32_MAX / 2 - 1 || std::llabs((long long)y2) > INT32_MAX / 2 - 1;
    if (huge)
        clip_region = CLIP_RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    CLIP_LINE whole(x1, y1, x2, y2);
    clip_region = saved;
    PIXELS out;
    long long n = whole.pixel_count();
    long long klo = 0, khi = n - 1;
    bool x_major = whole.xstep == 65536;
    long long start = ((x_major ? whole.x1 : whole.y1) + 0x8000) >> 16;
    long long dir = x_major ? 1 : (whole.ystep < 0 ? -1 : 1);
    long long lo = x_major ? r.x1 : r.y1, hi = x_major ? r.x2 : r.y2;
    long long ka = (lo - start) * dir, kb = (hi - start) * dir;
    if (ka > kb)
        std::swap(ka, kb);
    if (ka > klo)
        klo = ka;
    if (kb < khi)
        khi = kb;
    for (long long k = klo; k <= khi; k++) {
        long long x = (whole.x1 + 0x8000 + k * whole.xstep) >> 16, y = (whole.y1 + 0x8000 + k * whole.ystep) >> 16;
        if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2)
            out.push_back({x, y});
    }
    return out;
}

#endif
