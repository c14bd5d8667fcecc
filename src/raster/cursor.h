// X pointer cursors built from an AND block and an OR block, with a cache
// of up to 32 cursors.
#ifndef VELM_RASTER_CURSOR_H
#define VELM_RASTER_CURSOR_H

#include "raster/types.h"

constexpr int X11_CURSOR_CACHE_SIZE = 32;

// Mask where the AND block is 0, source where the OR block is 15.
unsigned long x11_create_new_cursor(SCRN_BLK *and_blk, SCRN_BLK *or_blk, int hot_x, int hot_y);
void x11_define_mouse(SCRN_BLK *and_blk, SCRN_BLK *or_blk, int hot_x = 0, int hot_y = 0);

// Empties the cache (the cursors go with the connection that made them).
void x11_forget_cursors();

// The cache (for tests): entries held, and the cursors installed so far.
int x11_cursor_cache_cnt();
long x11_cursor_define_cnt();
// The 1-bit rows (least significant bit first) of a cursor pair as
// x11_create_new_cursor builds them; returns the bytes per row.
int x11_cursor_bitmaps(SCRN_BLK *and_blk, SCRN_BLK *or_blk, unsigned char *mask, unsigned char *source);

#endif
