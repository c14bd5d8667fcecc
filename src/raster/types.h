// Shared records of the raster layer: points and pixel blocks.
#ifndef VELM_RASTER_TYPES_H
#define VELM_RASTER_TYPES_H

#include <cstdint>

struct POINT {
    int x;
    int y;
};

struct FPOINT {
    float x;
    float y;
};

struct DPOINT {
    double x;
    double y;
};

// A pixel block: unsigned 16-bit width, unsigned 16-bit height, then
// width x height palette bytes row after row, all in one malloc'ed piece
// (freed with free()).  Reach the pixels through blk_pixels().
struct SCRN_BLK {
    uint16_t xlen;
    uint16_t ylen;
};

// Bytes in front of the pixels of a block.
constexpr int SCRN_BLK_HEADER = 4;
static_assert(sizeof(SCRN_BLK) == SCRN_BLK_HEADER, "SCRN_BLK header layout");

inline int blk_xlen(const SCRN_BLK *b) { return b->xlen; }
inline int blk_ylen(const SCRN_BLK *b) { return b->ylen; }
inline unsigned char *blk_pixels(SCRN_BLK *b) { return reinterpret_cast<unsigned char *>(b) + SCRN_BLK_HEADER; }
inline const unsigned char *blk_pixels(const SCRN_BLK *b) {
    return reinterpret_cast<const unsigned char *>(b) + SCRN_BLK_HEADER;
}
// Size in bytes of the whole allocation of a w x h block.
inline long blk_alloc_size(int w, int h) { return SCRN_BLK_HEADER + long(w) * long(h); }

// The colour word of every drawing operation: 0 to 255 a palette index,
// 256 + n fill pattern n (n above 15 counts as 15), bit 0x8000 combines by
// exclusive-or.
constexpr int XOR_COLOUR_FLAG = 0x8000;
constexpr int XOR_WHITE = 0x800F;
inline bool is_xor_colour(int colour) { return (colour & XOR_COLOUR_FLAG) != 0; }
inline bool is_pattern_colour(int colour) { return (colour & ~XOR_COLOUR_FLAG) > 255; }
inline int pattern_of_colour(int colour) {
    int n = (colour & ~XOR_COLOUR_FLAG) - 256;
    return n > 15 ? 15 : n;
}

#endif
