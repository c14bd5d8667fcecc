// Pointer cursors and their cache.
#include "raster/cursor.h"

#include "raster/xwin_x11.h"
#include "settings/err_log.h"

#include <cstdlib>
#include <cstring>

namespace {

// A pair is recognised by its two block addresses, not by its pixels.
struct CURSOR_ENTRY {
    SCRN_BLK *and_blk;
    SCRN_BLK *or_blk;
    Cursor cursor;
};

CURSOR_ENTRY cache[X11_CURSOR_CACHE_SIZE];
int cache_cnt;
// The pair last installed by x11_define_mouse, which lets a repeated request return before the
// cache is searched.
SCRN_BLK *shown_and;
SCRN_BLK *shown_or;
long define_cnt;

}  // namespace

// Both buffers must hold bytes per row times the height of the AND block. A row is rounded up to
// whole bytes, so 9 pixels take 2; pixel x = 10 lands in byte 1 as bit 2, value 4.
int x11_cursor_bitmaps(SCRN_BLK *and_blk, SCRN_BLK *or_blk, unsigned char *mask, unsigned char *source) {
    int w = and_blk->xlen, h = and_blk->ylen;
    int bpr = (w + 7) / 8;
    memset(mask, 0, size_t(bpr) * size_t(h));
    memset(source, 0, size_t(bpr) * size_t(h));
    const unsigned char *ap = blk_pixels(and_blk), *op = blk_pixels(or_blk);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (ap[long(y) * w + x] == 0)
                mask[y * bpr + x / 8] |= (unsigned char)(1 << (x % 8));
            // The OR block may be smaller than the AND block: it is indexed by its own width, and
            // pixels outside it leave the source bit clear.
            if (y < or_blk->ylen && x < or_blk->xlen && op[long(y) * or_blk->xlen + x] == 15)
                source[y * bpr + x / 8] |= (unsigned char)(1 << (x % 8));
        }
    return bpr;
}

unsigned long x11_create_new_cursor(SCRN_BLK *and_blk, SCRN_BLK *or_blk, int hot_x, int hot_y) {
    if (and_blk->xlen < or_blk->xlen || and_blk->ylen < or_blk->ylen)
        X_FATAL("dimensions of 'and_blk' and 'or_blk' do not match\n");
    int w = and_blk->xlen, h = and_blk->ylen;
    int bytes = (w + 7) / 8 * h;
    // One allocation holds the mask and then the source. The extra byte keeps the size above zero
    // for an empty block, where malloc(0) could return null and look like a failure.
    unsigned char *mask = static_cast<unsigned char *>(malloc(size_t(bytes) * 2 + 1));
    if (!mask)
        X_FATAL("could not allocate %d bytes for x11 cursor\n", bytes * 2);
    unsigned char *source = mask + bytes;
    x11_cursor_bitmaps(and_blk, or_blk, mask, source);
    Cursor c = 0;
    if (display && w > 0 && h > 0) {
        Pixmap sp = XCreatePixmapFromBitmapData(display, window, (char *)source, unsigned(w), unsigned(h), 1, 0, 1);
        Pixmap mp = XCreatePixmapFromBitmapData(display, window, (char *)mask, unsigned(w), unsigned(h), 1, 0, 1);
        XColor fg, bg;
        memset(&fg, 0, sizeof fg);
        memset(&bg, 0, sizeof bg);
        fg.pixel = 15;
        fg.red = fg.green = fg.blue = 0xFFFF;
        bg.pixel = 0;
        fg.flags = bg.flags = DoRed | DoGreen | DoBlue;
        // A negative hot spot is moved to 0, as the parameters are unsigned. Once the cursor
        // exists the two pixmaps are no longer needed and can be freed.
        c = XCreatePixmapCursor(display, sp, mp, &fg, &bg, unsigned(hot_x < 0 ? 0 : hot_x),
                                unsigned(hot_y < 0 ? 0 : hot_y));
        XFreePixmap(display, sp);
        XFreePixmap(display, mp);
    }
    free(mask);
    return c;
}

// The hot spot is used only when a pair is first seen; later calls with that pair reuse the cached
// cursor.
void x11_define_mouse(SCRN_BLK *and_blk, SCRN_BLK *or_blk, int hot_x, int hot_y) {
    if (and_blk == shown_and && or_blk == shown_or)
        return;
    int i = 0;
    while (i < cache_cnt && !(cache[i].and_blk == and_blk && cache[i].or_blk == or_blk))
        i++;
    if (i == cache_cnt) {
        if (cache_cnt == X11_CURSOR_CACHE_SIZE)
            X_FATAL("too many X cursor types defined\n");
        cache[i].and_blk = and_blk;
        cache[i].or_blk = or_blk;
        cache[i].cursor = x11_create_new_cursor(and_blk, or_blk, hot_x, hot_y);
        // The entry is counted only after its cursor has been made.
        cache_cnt++;
    }
    shown_and = and_blk;
    shown_or = or_blk;
    define_cnt++;
    xwin_backend->define_cursor(cache[i].cursor);
}

int x11_cursor_cache_cnt() { return cache_cnt; }
long x11_cursor_define_cnt() { return define_cnt; }

// Clearing the shown pair matters as much as emptying the cache: otherwise asking for the same
// pair again would return early and install nothing. The count of installed cursors runs on.
void x11_forget_cursors() {
    cache_cnt = 0;
    shown_and = nullptr;
    shown_or = nullptr;
}
