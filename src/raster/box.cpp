// Boxes, fill patterns and 3-D borders.
#include "raster/box.h"

#include "raster/clip.h"
#include "raster/line.h"
#include "raster/screen.h"
#include "settings/err_log.h"

#include <cstring>

namespace {

// Fills rectangles and lines with solid colours or repeating patterns, and builds outlines and
// bevelled borders from lines. Small character cells are expanded at compile time into 32 x 32
// tiles, which pattern_row indexes by absolute screen position, so fills drawn separately line up.
// Box fills clip and order their corners first, because the row writers work on raw target
// addresses without any clipping, then write the rows and refresh the window once. Borders are
// layers of draw_line calls, in which later lines cover earlier ones.
struct CELL {
    int w, h;
    const char *rows[16];
};

// X is palette index 15, a dot index 0; each tile repeats its cell.
constexpr CELL kCells[16] = {
    {1, 1, {"."}},
    {1, 1, {"X"}},
    {2, 2, {".X", "X."}},
    {4, 4, {"X..X", "X..X", ".XX.", ".XX."}},
    {4, 2, {"..XX", "XX.."}},
    {8, 8, {"X.......", "X.......", "X.......", "X.......", "X.......", "X.......", "X.......", "XXXXXXXX"}},
    {4, 4, {"X...", "X...", "X...", "XXXX"}},
    {2, 2, {"X.", "XX"}},
    {4, 4, {"X...", ".X..", "..X.", "...X"}},
    {4, 4, {"...X", "..X.", ".X..", "X..."}},
    {8, 8, {"X.......", ".X......", "..X.....", "...X....", "....X...", ".....X..", "......X.", ".......X"}},
    {8, 8, {".......X", "......X.", ".....X..", "....X...", "...X....", "..X.....", ".X......", "X......."}},
    {8, 4, {"XXXXXXXX", "X......X", "XXXXXXXX", "...XX..."}},
    {16,
     8,
     {"XXXXXXXXX.......", "X.......X.......", "X.......X.......", "X.......XXXXXXXX", "X.......XXXXXXXX",
      "X.......X.......", "X.......X.......", "XXXXXXXXX......."}},
    {8, 8, {"XXXXX...", "X...X...", "X...X...", "X...XXXX", "X...XXXX", "X...X...", "X...X...", "XXXXX..."}},
    {8, 8, {"X.......", ".X.....X", "..X...X.", "...X.X..", "....X...", "...X.X..", "..X...X.", ".X.....X"}},
};

// One byte per pixel, 32 rows of 32, so a row starts at a multiple of 32.
struct FILL_TILES {
    unsigned char tile[16][1024];
};

// Cell widths and heights are powers of two up to 16, so they divide 32 and each tile joins its
// neighbours without a seam. A new cell must keep to this.
constexpr FILL_TILES make_fill_tiles() {
    FILL_TILES t{};
    for (int n = 0; n < 16; n++)
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                t.tile[n][y * 32 + x] = kCells[n].rows[y % kCells[n].h][x % kCells[n].w] == 'X' ? 15 : 0;
    return t;
}

// The tiles are worked out by the compiler: nothing to do at start.
constexpr FILL_TILES kFillTiles = make_fill_tiles();

}  // namespace

const unsigned char (&fill_arr)[16][1024] = kFillTiles.tile;

namespace {

// Pattern bytes of row y from x1 to x2 into the target only.
void pattern_row(int x1, int x2, int y, int n, bool x_or) {
    // The caller must have clipped the span and ordered x1 and x2.
    select_line_bank(y);
    unsigned char *p = screen_addr(x1, y);
    // The shift multiplies the tile row by 32: y = 35 uses tile row 3, at offset 96.
    const unsigned char *tile = fill_arr[n] + ((y & 31) << 5);
    if (x_or) {
        // Pattern bytes are 15 or 0, so only the X pixels toggle the target and drawing the row
        // again restores it.
        for (int x = x1; x <= x2; x++)
            *p++ ^= tile[x & 31];
        return;
    }
    // Up to the next tile column 0, then whole tile rows.
    int x = x1;
    // For x1 = 30 and x2 = 100 this loop writes 30 and 31, the next copies 32 to 63 and 64 to 95,
    // and the last writes 96 to 100.
    for (; x <= x2 && (x & 31); x++)
        *p++ = tile[x & 31];
    for (; x + 31 <= x2; x += 32, p += 32)
        memcpy(p, tile, 32);
    for (; x <= x2; x++)
        *p++ = tile[x & 31];
}

// Keeps pattern numbers passed to the public line functions within the 16 tiles.
int clamp_pattern(int n) { return n < 0 ? 0 : n > 15 ? 15 : n; }

// The clipped rectangle ordered; false when nothing is left.
bool clip_ordered(int &x1, int &y1, int &x2, int &y2) {
    // Ordering after clipping matters because the callers loop upwards and use x2 - x1 + 1 as a
    // byte count.
    if (clip_region_is_empty() || !clip_xy(x1, y1, x2, y2))
        return false;
    if (x1 > x2) {
        int t = x1;
        x1 = x2;
        x2 = t;
    }
    if (y1 > y2) {
        int t = y1;
        y1 = y2;
        y2 = t;
    }
    return true;
}

}  // namespace

// Pattern rows change their bytes along the row, so the window gets the
// row from the frame buffer in one request instead of a point per pixel.
void draw_quick_fill_hline(int x1, int x2, int y, int n) {
    // A reversed span draws nothing; it is not swapped. No clipping happens here, so the span must
    // already lie inside the target and the clip region.
    if (x2 < x1)
        return;
    pattern_row(x1, x2, y, clamp_pattern(n), false);
    if (target_is_screen())
        x11_refresh_screen(x1, y, x2, y);
}

void draw_quick_xor_fill_hline(int x1, int x2, int y, int n) {
    if (x2 < x1)
        return;
    pattern_row(x1, x2, y, clamp_pattern(n), true);
    if (target_is_screen())
        x11_refresh_screen(x1, y, x2, y);
}

void draw_solid_box(int x1, int y1, int x2, int y2, int colour) {
    if (!clip_ordered(x1, y1, x2, y2))
        return;
    bool x_or = is_xor_colour(colour);
    // Patterns are handled first, as the low byte of such a colour is not a plain palette index to
    // fill with. Exclusive-or still applies, through pattern_row.
    if (is_pattern_colour(colour)) {
        int n = pattern_of_colour(colour);
        for (int y = y1; y <= y2; y++)
            pattern_row(x1, x2, y, n, x_or);
        if (target_is_screen())
            x11_refresh_screen(x1, y1, x2, y2);
        return;
    }
    unsigned char c = (unsigned char)colour;
    for (int y = y1; y <= y2; y++) {
        select_line_bank(y);
        unsigned char *p = screen_addr(x1, y);
        if (x_or)
            for (int x = x1; x <= x2; x++)
                *p++ ^= c;
        else
            memset(p, c, size_t(x2 - x1 + 1));
    }
    if (target_is_screen())
        x11_refresh_screen(x1, y1, x2, y2);
}

void draw_fill_line(int x1, int y1, int x2, int y2, int colour) {
    // Decided before clipping, since a horizontal line cut down to one column would otherwise look
    // vertical. A single point counts as vertical.
    bool vertical = x1 == x2;
    if (!vertical && y1 != y2)
        X_FATAL("invalid call of draw_fill_line\n");
    if (!clip_ordered(x1, y1, x2, y2))
        return;
    bool x_or = is_xor_colour(colour);
    if (vertical) {
        if (!is_pattern_colour(colour)) {
            draw_vline(x1, y1, x2, y2, colour);
            return;
        }
        int n = pattern_of_colour(colour);
        for (int y = y1; y <= y2; y++) {
            select_line_bank(y);
            unsigned char *p = screen_addr(x1, y);
            // The pattern is looked up by screen position for each row, so the line matches a
            // neighbouring area filled with the same pattern.
            unsigned char b = pattern_byte(n, x1, y);
            if (x_or)
                *p ^= b;
            else
                *p = b;
        }
        if (target_is_screen())
            x11_refresh_screen(x1, y1, x1, y2);
        return;
    }
    if (is_pattern_colour(colour)) {
        if (x_or)
            draw_quick_xor_fill_hline(x1, x2, y1, pattern_of_colour(colour));
        else
            draw_quick_fill_hline(x1, x2, y1, pattern_of_colour(colour));
    } else if (x_or) {
        draw_quick_xor_hline(x1, x2, y1, colour);
    } else {
        draw_hline(x1, y1, x2, y1, colour);
    }
}

void draw_box(int x1, int y1, int x2, int y2, int colour) {
    // The original corners are kept to tell real sides from clipped ones. If a box from 10 to 50
    // is clipped at 40, x2 no longer equals ox2 and no right side is drawn, so the clip edge does
    // not get a false border.
    const int ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
    if (clip_region_is_empty() || !clip_xy(x1, y1, x2, y2))
        return;
    // The corners are not swapped in place, because each must still be compared with its own
    // original; ordered copies serve as the line ends.
    int xlo = x1 < x2 ? x1 : x2, xhi = x1 < x2 ? x2 : x1;
    int ylo = y1 < y2 ? y1 : y2, yhi = y1 < y2 ? y2 : y1;
    bool keep1 = x1 == ox1, keep2 = x2 == ox2;
    if (keep1 && keep2)
        draw_pvline(x1, ylo, x2, yhi, colour);
    else if (keep1)
        draw_vline(x1, ylo, x1, yhi, colour);
    else if (keep2)
        draw_vline(x2, ylo, x2, yhi, colour);
    if (y1 == oy1)
        draw_hline(xlo, y1, xhi, y1, colour);
    if (y2 == oy2)
        draw_hline(xlo, y2, xhi, y2, colour);
}

// A horizontal groove: cb lines from y upwards and ca lines from y + 1 downwards, each one pixel
// shorter at both ends than the last. With y = 10 and n = 2, cb takes rows 10 and 9, ca rows 11
// and 12.
void draw_3d_vsplit(int x1, int y, int x2, int n, int ca, int cb) {
    for (int i = 0; i < n; i++)
        draw_line(x1 + i, y - i, x2 - i, y - i, cb);
    for (int i = 0; i < n; i++)
        draw_line(x1 + i, y + 1 + i, x2 - i, y + 1 + i, ca);
}

// The same groove turned upright: ca in columns x, x - 1 and so on, cb in x + 1, x + 2 and so on.
void draw_3d_hsplit(int x, int y1, int y2, int n, int ca, int cb) {
    for (int i = 0; i < n; i++)
        draw_line(x - i, y1 + i, x - i, y2 - i, ca);
    for (int i = 0; i < n; i++)
        draw_line(x + 1 + i, y1 + i, x + 1 + i, y2 - i, cb);
}

namespace {

// One ring: top and right in a, bottom and left in b.
void ring(int x1, int y1, int x2, int y2, int i, int a, int b) {
    // Drawing order decides the corners: the bottom and left lines come last, so b covers a where
    // they meet the top and right ones.
    draw_line(x1 + i, y1 + i, x2 - i, y1 + i, a);
    draw_line(x2 - i, y1 + i, x2 - i, y2 - i, a);
    draw_line(x1 + i, y2 - i, x2 - i, y2 - i, b);
    draw_line(x1 + i, y1 + i, x1 + i, y2 - i, b);
}

}  // namespace

// The border is always six pixels thick, as the width argument is unused. Two outer rings, two
// flat ones in c3 and two inner ones with the colours swapped make a raised frame with a sunken
// inner edge.
void draw_3d_active_border(int x1, int y1, int x2, int y2, int style, int, int c1, int c2, int c3) {
    ring(x1, y1, x2, y2, 0, c1, c2);
    ring(x1, y1, x2, y2, 1, c1, c2);
    ring(x1, y1, x2, y2, 2, c3, c3);
    ring(x1, y1, x2, y2, 3, c3, c3);
    ring(x1, y1, x2, y2, 4, c2, c1);
    ring(x1, y1, x2, y2, 5, c2, c1);
    if (style & _3D_ACTIVE_NOTCHED) {
        // Each notch crosses the six-pixel frame. The offsets 10 and 11 differ because a groove is
        // four rows around y and y + 1: rows y1 + 9 to y1 + 12 at the top mirror y2 - 12 to y2 - 9
        // at the bottom.
        draw_3d_vsplit(x1, y1 + 10, x1 + 5, 2, c1, c2);
        draw_3d_vsplit(x1, y2 - 11, x1 + 5, 2, c1, c2);
        draw_3d_vsplit(x2 - 5, y1 + 10, x2, 2, c1, c2);
        draw_3d_vsplit(x2 - 5, y2 - 11, x2, 2, c1, c2);
        draw_3d_hsplit(x1 + 10, y1, y1 + 5, 2, c1, c2);
        draw_3d_hsplit(x2 - 11, y1, y1 + 5, 2, c1, c2);
        draw_3d_hsplit(x1 + 10, y2 - 5, y2, 2, c1, c2);
        draw_3d_hsplit(x2 - 11, y2 - 5, y2, 2, c1, c2);
    }
}

void draw_3d_border(int x1, int y1, int x2, int y2, int style, int width, int c1, int c2, int c3) {
    if (style == 0)
        return;
    // The active styles take over completely; inversion, outline and double flags are ignored with
    // them.
    if (style & (_3D_ACTIVE | _3D_ACTIVE_NOTCHED)) {
        draw_3d_active_border(x1, y1, x2, y2, style, width, c1, c2, c3);
        return;
    }
    int a = c1, b = c2;
    if (style & _3D_INVERTED) {
        a = c2;
        b = c1;
    }
    // The outline is 0 unless all three colours are equal. erase_3d_border depends on this: it
    // passes c3 three times, so the outline is painted over in c3 too.
    int o = (c1 == c2 && c2 == c3) ? c1 : 0;
    if (style & _3D_OUTLINE)
        draw_box(x1, y1, x2, y2, o);
    if (style & _3D_DOUBLE) {
        // The bevel has width - 1 rings and is set in by two pixels at the top and right, which
        // leaves room for the two-pixel outline drawn after it.
        for (int i = 0; i <= width - 2; i++) {
            draw_line(x1 + i, y1 + 2 + i, x2 - 2 - i, y1 + 2 + i, a);
            draw_line(x2 - 2 - i, y1 + 2 + i, x2 - 2 - i, y2 - i, a);
        }
        for (int i = 0; i <= width - 2; i++) {
            draw_line(x1 + i, y2 - i, x2 - 2 - i, y2 - i, b);
            draw_line(x1 + i, y1 + 2 + i, x1 + i, y2 - i, b);
        }
        draw_line(x1, y1, x2, y1, o);
        draw_line(x2, y1, x2, y2, o);
        draw_line(x1, y1 + 1, x2 - 1, y1 + 1, o);
        draw_line(x2 - 1, y1 + 1, x2 - 1, y2, o);
    } else {
        // With an outline, ring 0 is already taken by draw_box, so the bevel starts at 1 and the
        // total thickness stays at width.
        for (int i = (style & _3D_OUTLINE) ? 1 : 0; i < width; i++)
            ring(x1, y1, x2, y2, i, a, b);
    }
    if (style & _3D_SHADOW)
        X_FATAL("_3D_SHADOW not defined\n");
}

void draw_3d_box(int x1, int y1, int x2, int y2, int style, int width, int c1, int c2, int c3) {
    // The fill covers the whole rectangle, edges included, so it has to come before the border.
    draw_solid_box(x1, y1, x2, y2, c3);
    draw_3d_border(x1, y1, x2, y2, style, width, c1, c2, c3);
}

void erase_3d_border(int x1, int y1, int x2, int y2, int style, int width, int, int, int c3) {
    // Repaints just the border's pixels; the style and width must match those used to draw it.
    draw_3d_border(x1, y1, x2, y2, style, width, c3, c3, c3);
}

void set_box(int x1, int y1, int x2, int y2) { draw_box(x1, y1, x2, y2, 15); }
void reset_box(int x1, int y1, int x2, int y2) { draw_box(x1, y1, x2, y2, 0); }
void xor_box(int x1, int y1, int x2, int y2) { draw_box(x1, y1, x2, y2, XOR_WHITE); }
void set_solid_box(int x1, int y1, int x2, int y2) { draw_solid_box(x1, y1, x2, y2, 15); }
void reset_solid_box(int x1, int y1, int x2, int y2) { draw_solid_box(x1, y1, x2, y2, 0); }
// Calling this twice with the same corners and clip region restores the target.
void xor_solid_box(int x1, int y1, int x2, int y2) { draw_solid_box(x1, y1, x2, y2, XOR_WHITE); }
