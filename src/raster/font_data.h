// The glyphs of the built-in 9 x 16 bitmap font: glyph i at bytes 16 i to
// 16 i + 15, one byte per row from the top, the most significant bit the
// leftmost of eight pixels.  The ninth column is always background.
#ifndef VELM_RASTER_FONT_DATA_H
#define VELM_RASTER_FONT_DATA_H

extern const unsigned char char_map[256 * 16];

#endif
