// Helpers of the figure tests: a memory screen without X and pixel views.
#ifndef VELM_TESTS_RASTER_FIGURES_SUPPORT_H
#define VELM_TESTS_RASTER_FIGURES_SUPPORT_H

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "raster/clip.h"
#include "raster/screen.h"

// A w x h frame buffer with the null window back end, cleared to a colour,
// the clip region the whole screen.
inline void memory_screen(int w, int h, int fill = 0) {
    init_memory_screen(w, h);
    memset(screen_base, fill, size_t(w) * h);
    reset_clip_region();
}

inline int pix(int x, int y) { return master_screen_map.line_addr[y][x]; }

// The pixels of the screen that differ from a colour, as (x, y) pairs.
inline std::set<std::pair<int, int>> pixels_not(int colour) {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < get_screen_ylen(); y++)
        for (int x = 0; x < get_screen_xlen(); x++)
            if (pix(x, y) != colour) s.insert({x, y});
    return s;
}

inline std::vector<unsigned char> snapshot() {
    size_t n = size_t(get_screen_xlen()) * get_screen_ylen();
    return std::vector<unsigned char>(screen_base, screen_base + n);
}

// Leftmost and rightmost x of row y holding the colour; (-1, -1) when none.
inline std::pair<int, int> row_span(int y, int colour) {
    int l = -1, r = -1;
    for (int x = 0; x < get_screen_xlen(); x++)
        if (pix(x, y) == colour) {
            if (l < 0) l = x;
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

#endif
