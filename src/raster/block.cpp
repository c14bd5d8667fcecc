// Pixel blocks.
#include "raster/block.h"

#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/err_log.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Copies rectangles of one-byte pixels between heap blocks and the drawing target, and reshapes
// blocks in memory. Memory operations clip against the block's own size, while reads and puts clip
// against the shared clip region through visible(). Unscaled puts mostly go through each_row,
// which selects the line bank for a row before asking for its address and hands the row to a small
// per-pixel function. Scaled puts share put_scaled. Most puts then ask for one window refresh of
// the changed rectangle. Functions that return a block allocate a new one with malloc, and the
// caller owns it.
unsigned char xlat_colour_tbl[256];

namespace {

// The constructor runs during static initialisation, so the table maps each colour to itself
// before main. Without it the table would start as all zeros and put_xlat_block would draw every
// pixel as 0.
struct XLAT_INIT {
    XLAT_INIT() { reset_xlat_colour_tbl(); }
} xlat_init;

// The part of the rectangle (x, y, w x h) inside the clip region.
bool visible(long long x, long long y, long long w, long long h, int &cx1, int &cy1, int &cx2, int &cy2) {
    // The outputs are written only when the result is true, so callers must not read them after a
    // false return. A zero or negative size counts as nothing visible, which put_scaled relies on
    // before it divides by the size.
    if (w <= 0 || h <= 0 || clip_region_is_empty())
        return false;
    const CLIP_RECT &c = clip_region;
    long long x1 = x > c.x1 ? x : c.x1, y1 = y > c.y1 ? y : c.y1;
    // The far edges are inclusive. The sums are done in 64 bits, so a position near the int limit
    // plus a size cannot wrap; after clipping the values fit in int again.
    long long x2 = x + w - 1 < c.x2 ? x + w - 1 : c.x2, y2 = y + h - 1 < c.y2 ? y + h - 1 : c.y2;
    if (x1 > x2 || y1 > y2)
        return false;
    cx1 = int(x1);
    cy1 = int(y1);
    cx2 = int(x2);
    cy2 = int(y2);
    return true;
}

void order(int &a, int &b) {
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
}

// Drawing to an off-screen target needs no window update, so the request is made only when the
// target is the screen.
void refresh(int x1, int y1, int x2, int y2) {
    if (target_is_screen())
        x11_refresh_screen(x1, y1, x2, y2);
}

// Calls f(dst, src, n) for each visible row of blk put at (x, y); returns
// false when nothing is visible.
template <class F>
bool each_row(int x, int y, SCRN_BLK *blk, int &cx1, int &cy1, int &cx2, int &cy2, F f) {
    // A null block is treated like an invisible one. The clipped rectangle is handed back through
    // the references so that callers can refresh exactly what changed.
    if (!blk || !visible(x, y, blk->xlen, blk->ylen, cx1, cy1, cx2, cy2))
        return false;
    int n = cx2 - cx1 + 1;
    const unsigned char *pix = blk_pixels(blk);
    for (int ty = cy1; ty <= cy2; ty++) {
        // The bank is selected before screen_addr is used, for each row, because neighbouring rows
        // may lie in different banks.
        select_line_bank(ty);
        // The source offset skips the clipped part: with x = -3 and a clip edge at 0, cx1 - x is
        // 3, so reading starts at column 3 of the block. The function also receives the screen
        // position of the row's first pixel.
        f(screen_addr(cx1, ty), pix + long(ty - y) * blk->xlen + (cx1 - x), n, cx1, ty);
    }
    return true;
}

// The gathers of the scaling and the scaled puts.  The stores are bytes, which the
// compiler must otherwise assume may change the column table under it.
void gather_row(unsigned char *__restrict d, const unsigned char *__restrict s, const int *__restrict col, int w) {
    // Because of __restrict, the destination must not overlap the source row, the column table or
    // the translation table.
    for (int c = 0; c < w; c++)
        d[c] = s[col[c]];
}
void gather_row(unsigned char *__restrict d, const unsigned char *__restrict s, const int *__restrict col, int w,
                const unsigned char *__restrict table) {
    for (int c = 0; c < w; c++)
        d[c] = table[s[col[c]]];
}

}  // namespace

// The pixels are left uninitialised, so callers must fill them. A width or height of 0 is
// accepted, and the limit keeps both sizes within the 16-bit header fields.
SCRN_BLK *mak_scrn_blk(int w, int h) {
    if (w < 0 || h < 0 || w > MAX_BLOCK_DIM || h > MAX_BLOCK_DIM)
        X_FATAL("invalid block dimensions %d %d\n", w, h);
    long bytes = blk_alloc_size(w, h);
    SCRN_BLK *b = static_cast<SCRN_BLK *>(malloc(size_t(bytes)));
    if (!b)
        X_FATAL("could not allocate %ld bytes for blk\n", bytes);
    b->xlen = uint16_t(w);
    b->ylen = uint16_t(h);
    return b;
}

SCRN_BLK *dup_block(SCRN_BLK *blk) {
    long bytes = blk_alloc_size(blk->xlen, blk->ylen);
    SCRN_BLK *b = static_cast<SCRN_BLK *>(malloc(size_t(bytes)));
    if (!b)
        X_FATAL("could not allocate %d bytes for scrn_blk\n", int(bytes));
    // Header and pixels are one allocation, so a single copy carries the sizes along with the
    // pixels.
    memcpy(b, blk, size_t(bytes));
    return b;
}

SCRN_BLK *scale_image(SCRN_BLK *blk, int w, int h) {
    SCRN_BLK *d = mak_scrn_blk(w, h);
    if (w == 0 || h == 0)
        return d;
    int sw = blk->xlen, sh = blk->ylen;
    unsigned char *dp = blk_pixels(d);
    // An empty source has no pixel to sample, so the result is filled with 0 instead.
    if (sw == 0 || sh == 0) {
        memset(dp, 0, size_t(w) * size_t(h));
        return d;
    }
    // Steps are 16.16 fixed point, rounded down, so the last index stays below the source size.
    // Scaling 3 columns to 5 gives a step of 39321 and source columns 0, 0, 1, 1, 2.
    long long hstep = ((long long)sw << 16) / w, vstep = ((long long)sh << 16) / h;
    std::vector<int> col(static_cast<size_t>(w));
    for (int i = 0; i < w; i++)
        col[size_t(i)] = int((i * hstep) >> 16);
    const unsigned char *sp = blk_pixels(blk);
    int last = -1;
    for (int j = 0; j < h; j++) {
        int sy = int((j * vstep) >> 16);
        unsigned char *row = dp + long(j) * w;
        // When enlarging, successive rows often sample the same source row, so the finished row
        // above is copied. Starting last at -1 makes row 0 take the gather path, so row - w never
        // points before the pixels.
        if (sy == last) {
            memcpy(row, row - w, size_t(w));
            continue;
        }
        gather_row(row, sp + long(sy) * sw, col.data(), w);
        last = sy;
    }
    return d;
}

// The result holds only the part of the rectangle inside the block, so it may be smaller than w x
// h. With a block 10 wide, x = -3 and w = 8 give columns 0 to 4, and x = 8 with w = 5 gives
// columns 8 and 9.
SCRN_BLK *extract_block(SCRN_BLK *blk, int x, int y, int w, int h) {
    if (w < 0 || h < 0)
        X_FATAL("extract_block: dst_xlen = %d, dst_ylen = %d\n", w, h);
    long long sx = x > 0 ? x : 0, sy = y > 0 ? y : 0;
    long long ww = w, hh = h;
    if (x < 0)
        ww += x;
    if (y < 0)
        hh += y;
    if (sx >= blk->xlen)
        ww = 0;
    else if (ww > blk->xlen - sx)
        ww = blk->xlen - sx;
    if (sy >= blk->ylen)
        hh = 0;
    else if (hh > blk->ylen - sy)
        hh = blk->ylen - sy;
    // A rectangle far enough left or above leaves a negative size, such as -2 for x = -5 and w =
    // 3. The clamp keeps it negative through the narrowing to int, so mak_scrn_blk's size check
    // still sees it.
    SCRN_BLK *d = mak_scrn_blk(int(ww < INT32_MIN ? INT32_MIN : ww), int(hh < INT32_MIN ? INT32_MIN : hh));
    for (long long r = 0; r < hh; r++)
        memcpy(blk_pixels(d) + r * ww, blk_pixels(blk) + (sy + r) * blk->xlen + sx, size_t(ww));
    return d;
}

// Copies src into dst with its corner at (x, y), dropping what falls outside dst. With x = -2 the
// copy starts at column 2 of src. The blocks must be distinct, since memcpy does not allow
// overlap.
void merge_block(SCRN_BLK *dst, SCRN_BLK *src, int x, int y) {
    long long x1 = x > 0 ? x : 0, y1 = y > 0 ? y : 0;
    long long x2 = (long long)x + src->xlen, y2 = (long long)y + src->ylen;  // exclusive
    if (x2 > dst->xlen)
        x2 = dst->xlen;
    if (y2 > dst->ylen)
        y2 = dst->ylen;
    if (x1 >= x2 || y1 >= y2)
        return;
    for (long long ty = y1; ty < y2; ty++)
        memcpy(blk_pixels(dst) + ty * dst->xlen + x1, blk_pixels(src) + (ty - y) * src->xlen + (x1 - x),
               size_t(x2 - x1));
}

void set_block(SCRN_BLK *blk, int x, int y, int w, int h, int colour) {
    if (w < 0 || h < 0)
        X_FATAL("set_block: req_xlen = %d, req_ylen = %d\n", w, h);
    long long x1 = x > 0 ? x : 0, y1 = y > 0 ? y : 0;
    long long x2 = (long long)x + w, y2 = (long long)y + h;
    if (x2 > blk->xlen)
        x2 = blk->xlen;
    if (y2 > blk->ylen)
        y2 = blk->ylen;
    if (x1 >= x2 || y1 >= y2)
        return;
    // Only the low byte of the colour is stored; exclusive-or and pattern flags have no effect
    // here.
    for (long long ty = y1; ty < y2; ty++)
        memset(blk_pixels(blk) + ty * blk->xlen + x1, colour & 0xff, size_t(x2 - x1));
}

void shift_block_left(SCRN_BLK *blk, int n) {
    int w = blk->xlen;
    if (n <= 0)
        return;
    if (n > w)
        n = w;
    for (int y = 0; y < blk->ylen; y++) {
        unsigned char *row = blk_pixels(blk) + long(y) * w;
        // Source and destination overlap within the row, hence memmove. The n columns freed at the
        // right are then set to 0; with n clamped to the width, a larger shift clears the whole
        // row.
        memmove(row, row + n, size_t(w - n));
        memset(row + w - n, 0, size_t(n));
    }
}

void shift_block_right(SCRN_BLK *blk, int n) {
    int w = blk->xlen;
    if (n <= 0)
        return;
    if (n > w)
        n = w;
    for (int y = 0; y < blk->ylen; y++) {
        unsigned char *row = blk_pixels(blk) + long(y) * w;
        memmove(row + n, row, size_t(w - n));
        memset(row, 0, size_t(n));
    }
}

void shift_block_up(SCRN_BLK *blk, int n) {
    int h = blk->ylen, w = blk->xlen;
    if (n <= 0)
        return;
    if (n > h)
        n = h;
    // Moves whole rows in one go. The bottom n rows keep their old pixels: rows A B C D shifted by
    // 1 become B C D D, and a shift of the full height leaves the block as it was.
    memmove(blk_pixels(blk), blk_pixels(blk) + long(n) * w, size_t(h - n) * size_t(w));
}

void shift_block_down(SCRN_BLK *blk, int n) {
    int h = blk->ylen, w = blk->xlen;
    if (n <= 0)
        return;
    if (n > h)
        n = h;
    // The mirror case: the top n rows keep their old pixels, so A B C D shifted by 1 becomes A A B
    // C.
    memmove(blk_pixels(blk) + long(n) * w, blk_pixels(blk), size_t(h - n) * size_t(w));
}

// The corners may come in either order. The block starts at the clipped corner, not the requested
// one, and its sizes do not tell how much was cut off; use get_block_regardless when positions
// must be kept. When nothing is visible the result is a 0 x 0 block, not null.
SCRN_BLK *get_block(int x1, int y1, int x2, int y2) {
    order(x1, x2);
    order(y1, y2);
    int cx1, cy1, cx2, cy2;
    if (!visible(x1, y1, (long long)x2 - x1 + 1, (long long)y2 - y1 + 1, cx1, cy1, cx2, cy2))
        return mak_scrn_blk(0, 0);
    int w = cx2 - cx1 + 1, h = cy2 - cy1 + 1;
    if (w > MAX_BLOCK_DIM || h > MAX_BLOCK_DIM)
        X_FATAL("invalid block dimensions %d %d\n", w, h);
    SCRN_BLK *b = static_cast<SCRN_BLK *>(malloc(size_t(blk_alloc_size(w, h))));
    if (!b)
        X_FATAL("could not allocate %ld bytes from scrn_blk\n", blk_alloc_size(w, h));
    b->xlen = uint16_t(w);
    b->ylen = uint16_t(h);
    for (int y = cy1; y <= cy2; y++) {
        select_line_bank(y);
        memcpy(blk_pixels(b) + long(y - cy1) * w, screen_addr(cx1, y), size_t(w));
    }
    return b;
}

SCRN_BLK *get_block_regardless(int x1, int y1, int x2, int y2) {
    order(x1, x2);
    order(y1, y2);
    long long w = (long long)x2 - x1 + 1, h = (long long)y2 - y1 + 1;
    if (w > MAX_BLOCK_DIM || h > MAX_BLOCK_DIM)
        X_FATAL("invalid block dimensions %lld %lld\n", w, h);
    SCRN_BLK *b = static_cast<SCRN_BLK *>(malloc(size_t(blk_alloc_size(int(w), int(h)))));
    if (!b)
        X_FATAL("could not allocate %ld bytes from scrn_blk\n", blk_alloc_size(int(w), int(h)));
    b->xlen = uint16_t(w);
    b->ylen = uint16_t(h);
    // Cleared before the visibility test, so a rectangle wholly outside the clip region still
    // comes back at full size, filled with 0.
    memset(blk_pixels(b), 0, size_t(w * h));
    int cx1, cy1, cx2, cy2;
    if (!visible(x1, y1, w, h, cx1, cy1, cx2, cy2))
        return b;
    for (int y = cy1; y <= cy2; y++) {
        select_line_bank(y);
        // Offsets are taken from the unclipped corner, so each pixel read keeps its place within
        // the requested rectangle.
        memcpy(blk_pixels(b) + (y - y1) * w + (cx1 - x1), screen_addr(cx1, y), size_t(cx2 - cx1 + 1));
    }
    return b;
}

void put_block(int x, int y, SCRN_BLK *blk) {
    int cx1, cy1, cx2, cy2;
    if (!each_row(x, y, blk, cx1, cy1, cx2, cy2,
                  [](unsigned char *d, const unsigned char *s, int n, int, int) { memcpy(d, s, size_t(n)); }))
        return;
    if (target_is_screen())
        x11_refresh_screen(cx1, cy1, cx2, cy2);
}

namespace {

// The scaled puts: each visible screen row is gathered straight into the
// target from its source row through a table of source columns, and a row
// that maps to the same source row as the one above it is copied from
// that row.  Pixels pass through table when there is one.
void put_scaled(int x, int y, SCRN_BLK *blk, int xlen, int ylen, const unsigned char *table) {
    int cx1, cy1, cx2, cy2;
    if (!blk || blk->xlen == 0 || blk->ylen == 0 || !visible(x, y, xlen, ylen, cx1, cy1, cx2, cy2))
        return;
    const long long hstep = ((long long)blk->xlen << 16) / xlen, vstep = ((long long)blk->ylen << 16) / ylen;
    const int w = cx2 - cx1 + 1, sw = blk->xlen;
    // Sampling is based on the full scaled size, and ox and oy give the offset of the visible
    // part, so clipping does not shift the picture. Stretching 2 columns to 4 with the first one
    // clipped off gives source columns 0, 1, 1.
    const long long ox = (long long)cx1 - x, oy = (long long)cy1 - y;
    std::vector<int> columns(static_cast<size_t>(w));
    int *const col = columns.data();
    for (int c = 0; c < w; c++)
        col[c] = int(((ox + c) * hstep) >> 16);
    const unsigned char *const sp = blk_pixels(blk);
    int last = -1;
    const unsigned char *last_row = nullptr;
    for (int ty = cy1; ty <= cy2; ty++) {
        const int sy = int(((oy + (ty - cy1)) * vstep) >> 16);
        select_line_bank(ty);
        unsigned char *const d = screen_addr(cx1, ty);
        // The row above is only readable here when it is in the same bank.
        if (sy == last && last_row && master_screen_map.line_page_id[ty] == master_screen_map.line_page_id[ty - 1]) {
            // The row copied from has already been through the table, so it must not be translated
            // again.
            memcpy(d, last_row, size_t(w));
        } else {
            const unsigned char *const s = sp + long(sy) * sw;
            if (table)
                gather_row(d, s, col, w, table);
            else
                gather_row(d, s, col, w);
        }
        last = sy;
        last_row = d;
    }
    refresh(cx1, cy1, cx2, cy2);
}

} // namespace

void put_block(int x, int y, SCRN_BLK *blk, int xlen, int ylen) { put_scaled(x, y, blk, xlen, ylen, nullptr); }

void put_grey_block(int x, int y, SCRN_BLK *blk, int xlen, int ylen, unsigned char *table) {
    put_scaled(x, y, blk, xlen, ylen, table);
}

// A block pixel of 255 keeps the target pixel and 0 clears it. Only the buffer changes; no window
// refresh is requested here, nor in or_block.
void and_block(int x, int y, SCRN_BLK *blk) {
    int cx1, cy1, cx2, cy2;
    each_row(x, y, blk, cx1, cy1, cx2, cy2, [](unsigned char *d, const unsigned char *s, int n, int, int) {
        for (int i = 0; i < n; i++)
            d[i] &= s[i];
    });
}

void or_block(int x, int y, SCRN_BLK *blk) {
    int cx1, cy1, cx2, cy2;
    each_row(x, y, blk, cx1, cy1, cx2, cy2, [](unsigned char *d, const unsigned char *s, int n, int, int) {
        for (int i = 0; i < n; i++)
            d[i] |= s[i];
    });
}

// The translated, grey, outline and embossed puts change single pixels of
// the buffer; the window gets the changed rectangle from the buffer in one
// request rather than one request per pixel.
void put_xlat_block(int x, int y, SCRN_BLK *blk) {
    int cx1, cy1, cx2, cy2;
    if (each_row(x, y, blk, cx1, cy1, cx2, cy2, [](unsigned char *d, const unsigned char *s, int n, int, int) {
            for (int i = 0; i < n; i++) {
                unsigned char c = xlat_colour_tbl[s[i]];
                // The transparency test is on the translated value, so with the identity table
                // source pixels of 255 are skipped too.
                if (c != 255)
                    d[i] = c;
            }
        }))
        refresh(cx1, cy1, cx2, cy2);
}

// The table is indexed by the raw pixel, so it needs an entry for each value that occurs in the
// block. No value is transparent.
void put_grey_block(int x, int y, SCRN_BLK *blk, unsigned char *table) {
    int cx1, cy1, cx2, cy2;
    if (each_row(x, y, blk, cx1, cy1, cx2, cy2, [table](unsigned char *d, const unsigned char *s, int n, int, int) {
            for (int i = 0; i < n; i++)
                d[i] = table[s[i]];
        }))
        refresh(cx1, cy1, cx2, cy2);
}

void put_outline_block(int x, int y, SCRN_BLK *blk, int colour) {
    int cx1, cy1, cx2, cy2;
    unsigned char c = (unsigned char)colour;
    bool x_or = is_xor_colour(colour);
    if (each_row(x, y, blk, cx1, cy1, cx2, cy2, [c, x_or](unsigned char *d, const unsigned char *s, int n, int, int) {
            // Pixels other than 15 leave the target alone. In exclusive-or mode a second identical
            // put restores what was there.
            for (int i = 0; i < n; i++)
                if (s[i] == 15)
                    d[i] = x_or ? (unsigned char)(d[i] ^ c) : c;
        }))
        refresh(cx1, cy1, cx2, cy2);
}

// Both pixels compared come from the block, never from the target, so pixels already written do
// not affect later ones. The neighbour is looked up in the whole block, so clipping does not
// create false edges. Pixels that match neither case leave the target unchanged.
void put_chisel_block(int x, int y, SCRN_BLK *blk) {
    int cx1, cy1, cx2, cy2;
    if (!blk || !visible(x, y, blk->xlen, blk->ylen, cx1, cy1, cx2, cy2))
        return;
    const unsigned char *pix = blk_pixels(blk);
    int w = blk->xlen, h = blk->ylen;
    for (int ty = cy1; ty <= cy2; ty++) {
        int by = ty - y;
        select_line_bank(ty);
        unsigned char *d = screen_addr(cx1, ty);
        for (int tx = cx1; tx <= cx2; tx++, d++) {
            int bx = tx - x;
            unsigned char p = pix[long(by) * w + bx];
            // The neighbour one row down and one column left; outside the
            // block it counts as 0.
            unsigned char q = (by + 1 < h && bx >= 1) ? pix[long(by + 1) * w + bx - 1] : 0;
            if (p == 15 && q == 0)
                *d = 29;
            else if (p == 0 && q == 15)
                *d = 16;
        }
    }
    refresh(cx1, cy1, cx2, cy2);
}

void reset_xlat_colour_tbl() {
    for (int i = 0; i < 256; i++)
        xlat_colour_tbl[i] = (unsigned char)i;
}

void set_xlat_colour_tbl(int i, int colour) {
    if (i < 0 || i > 255) {
        X_REPORT("set_xlat_colour: colour ( %d) out of range 0..255\n", i);
        exit(1);
    }
    // Only the low byte is kept. Storing 255 makes colour i transparent for put_xlat_block.
    xlat_colour_tbl[i] = (unsigned char)colour;
}

// The index wraps instead of being rejected as in the setter: 256 reads entry 0 and -1 reads entry
// 255.
int get_xlat_colour(int i) { return xlat_colour_tbl[i & 0xff]; }
