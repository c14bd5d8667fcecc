// Pixel blocks: allocation, memory operations, reading the drawing target
// and putting blocks into it (plain, scaled, translated, grey, outline,
// embossed, AND and OR), and the colour translation table.
#ifndef VELM_RASTER_BLOCK_H
#define VELM_RASTER_BLOCK_H

#include "raster/types.h"

// Blocks are at most this wide and high (the sizes are 16-bit).
constexpr int MAX_BLOCK_DIM = 65535;

SCRN_BLK *mak_scrn_blk(int w, int h);
SCRN_BLK *dup_block(SCRN_BLK *blk);
// Nearest-pixel resampling to w x h; a size of 0 gives an empty block.
SCRN_BLK *scale_image(SCRN_BLK *blk, int w, int h);
SCRN_BLK *extract_block(SCRN_BLK *blk, int x, int y, int w, int h);
void merge_block(SCRN_BLK *dst, SCRN_BLK *src, int x, int y);
void set_block(SCRN_BLK *blk, int x, int y, int w, int h, int colour);
void shift_block_left(SCRN_BLK *blk, int n);
void shift_block_right(SCRN_BLK *blk, int n);
void shift_block_up(SCRN_BLK *blk, int n);
void shift_block_down(SCRN_BLK *blk, int n);

// The rectangle of the target as far as it lies inside the clip region.
SCRN_BLK *get_block(int x1, int y1, int x2, int y2);
// The full rectangle; the part inside the clip region read from the
// target, the rest 0.
SCRN_BLK *get_block_regardless(int x1, int y1, int x2, int y2);

void put_block(int x, int y, SCRN_BLK *blk);
// Stretched or shrunk to xlen x ylen.
void put_block(int x, int y, SCRN_BLK *blk, int xlen, int ylen);
void and_block(int x, int y, SCRN_BLK *blk);
void or_block(int x, int y, SCRN_BLK *blk);
// Pixel p drawn as xlat_colour_tbl[p]; entry 255 is transparent.
void put_xlat_block(int x, int y, SCRN_BLK *blk);
void put_grey_block(int x, int y, SCRN_BLK *blk, unsigned char *table);
// Stretched or shrunk to xlen x ylen like the scaled put_block, each pixel
// through the table.
void put_grey_block(int x, int y, SCRN_BLK *blk, int xlen, int ylen, unsigned char *table);
// Only where the block is 15, in the colour word (exclusive-or allowed).
void put_outline_block(int x, int y, SCRN_BLK *blk, int colour);
// Embossed: 15 over 0 (one row down, one column left) in colour 29, 0 over
// 15 in colour 16; pixels whose neighbour lies outside the block count it
// as 0.
void put_chisel_block(int x, int y, SCRN_BLK *blk);

extern unsigned char xlat_colour_tbl[256];
void reset_xlat_colour_tbl();
void set_xlat_colour_tbl(int i, int colour);
int get_xlat_colour(int i);

#endif
