// The window back ends: null, PseudoColor and TrueColor.
#include "raster/xwin_x11.h"

#include "raster/screen.h"
#include "raster/xwin_workers.h"
#include "settings/err_log.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

Display *display;
int screen;
Window window;
GC graphics_context;
GC graphics_context_xor;
Colormap colourmap;
Visual *x11_visual;
int x11_depth;
bool x11_use_shm;

unsigned char xwin_palette[256][3];

namespace {

int convert_parts_wanted;
long shown_again_cnt;

// Puts of at least this many pixels are converted in bands by several
// threads; below it the hand-over costs more than it saves.  A band is
// about kBandPixels.
constexpr long kParallelPixels = 128L * 1024;
constexpr long kBandPixels = 64L * 1024;
// How often the bands of a large put that are done are sent while the rest
// are converted.
constexpr auto kSendEvery = std::chrono::microseconds(150);
// Palette entries changed at once whose pairs are mended in place rather
// than the whole pair table made again (each costs 511 stores).
constexpr int kMendPairs = 16;
// Palette entries changed at once whose pixels are converted again in
// place in an image that holds the frame buffer (each costs a comparison
// of every index), rather than the whole window converted and sent.
constexpr int kMendInPlace = 4;

// Threads a large conversion is shared between: one a processor the
// program may run on, at most four (more gain little against the memory
// they all write).
int convert_parts() {
    if (convert_parts_wanted > 0)
        return convert_parts_wanted;
    static int parts = [] {
        cpu_set_t set;
        int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
        return std::max(1, std::min(n, 4));
    }();
    return parts;
}

class NULL_BACKEND : public XWIN_BACKEND {
  public:
    XWIN_KIND kind() const override { return XWIN_NULL; }
    void put_pixels(const unsigned char *, int, int, int, int, int) override {}
    void store_colours(int, int, const unsigned char (*)[3]) override {}
    void define_cursor(unsigned long) override {}
};

// Cuts a put to the window: returns false when nothing is left.
bool cut_to_window(const unsigned char *&src, int stride, int &dx, int &dy, int &w, int &h) {
    int xlen = get_screen_xlen(), ylen = get_screen_ylen();
    if (dx < 0) {
        src += -dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        src += long(-dy) * stride;
        h += dy;
        dy = 0;
    }
    if (dx + w > xlen)
        w = xlen - dx;
    if (dy + h > ylen)
        h = ylen - dy;
    return w > 0 && h > 0;
}

int shm_error;
int shm_error_handler(Display *, XErrorEvent *) {
    shm_error = 1;
    return 0;
}

int mask_shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        s++;
    }
    return s;
}
int mask_bits(unsigned long mask) {
    int b = 0;
    for (; mask; mask >>= 1)
        b += int(mask & 1);
    return b;
}

// An MIT-SHM image of the whole window with the given bits a pixel, or
// null where the server has no MIT-SHM, VELM_NO_SHM is set or the segment
// cannot be attached.
XImage *make_shm_image(Visual *v, int depth, int xlen, int ylen, int bits_per_pixel, XShmSegmentInfo &shm) {
    if (getenv("VELM_NO_SHM") || !XShmQueryExtension(display))
        return nullptr;
    memset(&shm, 0, sizeof shm);
    XImage *img = XShmCreateImage(display, v, unsigned(depth), ZPixmap, nullptr, &shm, unsigned(xlen), unsigned(ylen));
    int shm_ok = 0;
    if (img && img->bits_per_pixel == bits_per_pixel) {
        shm.shmid = shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * size_t(ylen), IPC_CREAT | 0600);
        if (shm.shmid >= 0) {
            shm.shmaddr = img->data = (char *)shmat(shm.shmid, nullptr, 0);
            if (shm.shmaddr != (char *)-1) {
                shm.readOnly = False;
                shm_error = 0;
                XErrorHandler old = XSetErrorHandler(shm_error_handler);
                XShmAttach(display, &shm);
                XSync(display, False);
                XSetErrorHandler(old);
                shm_ok = !shm_error;
            }
            // Removed now: the segment goes when both sides detach.
            shmctl(shm.shmid, IPC_RMID, nullptr);
            if (!shm_ok && shm.shmaddr != (char *)-1)
                shmdt(shm.shmaddr);
        }
    }
    if (!shm_ok && img) {
        img->data = nullptr;
        XDestroyImage(img);
        img = nullptr;
    }
    return img;
}

void free_shm_image(XImage *img, XShmSegmentInfo &shm) {
    if (display) {
        XShmDetach(display, &shm);
        XSync(display, False);
    }
    shmdt(shm.shmaddr);
    img->data = nullptr;
    XDestroyImage(img);
}

class PSEUDO_BACKEND : public XWIN_BACKEND {
  public:
    // With MIT-SHM the pixels go through an 8-bit image of the whole
    // window shared with the server: the rows of a put are copied in and
    // the server reads them from there, not through the connection.
    PSEUDO_BACKEND(Visual *v, int xlen, int ylen) {
        shm_img = make_shm_image(v, 8, xlen, ylen, 8, shm);
        x11_use_shm = shm_img != nullptr;
    }
    ~PSEUDO_BACKEND() override {
        if (shm_img)
            free_shm_image(shm_img, shm);
        x11_use_shm = false;
    }

    XWIN_KIND kind() const override { return XWIN_PSEUDOCOLOR; }

    void put_pixels(const unsigned char *src, int stride, int dx, int dy, int w, int h) override {
        if (!cut_to_window(src, stride, dx, dy, w, h))
            return;
        if (shm_img) {
            long bpl = shm_img->bytes_per_line;
            if (dx == 0 && w == stride && long(w) == bpl) {
                memcpy(shm_img->data + dy * bpl, src, size_t(w) * size_t(h));
            } else {
                for (int y = 0; y < h; y++)
                    memcpy(shm_img->data + (dy + y) * bpl + dx, src + long(y) * stride, size_t(w));
            }
            XShmPutImage(display, window, graphics_context, shm_img, dx, dy, dx, dy, unsigned(w), unsigned(h), False);
            return;
        }
        // The source described by hand as an 8-bit Z-pixmap image.
        XImage img;
        memset(&img, 0, sizeof img);
        img.width = stride;
        img.height = h;
        img.xoffset = 0;
        img.format = ZPixmap;
        img.data = (char *)src;
        img.byte_order = LSBFirst;
        img.bitmap_unit = 8;
        img.bitmap_bit_order = MSBFirst;
        img.bitmap_pad = 8;
        img.depth = 8;
        img.bytes_per_line = stride;
        img.bits_per_pixel = 8;
        if (!XInitImage(&img))
            X_FATAL("XInitImage failed\n");
        XPutImage(display, window, graphics_context, &img, 0, 0, dx, dy, unsigned(w), unsigned(h));
    }

    void store_colours(int first, int n, const unsigned char (*rgb6)[3]) override {
        XColor c[256];
        for (int i = 0; i < n; i++) {
            c[i].pixel = (unsigned long)(first + i);
            c[i].red = (unsigned short)((rgb6[i][0] << 10) | (rgb6[i][0] << 4) | (rgb6[i][0] >> 2));
            c[i].green = (unsigned short)((rgb6[i][1] << 10) | (rgb6[i][1] << 4) | (rgb6[i][1] >> 2));
            c[i].blue = (unsigned short)((rgb6[i][2] << 10) | (rgb6[i][2] << 4) | (rgb6[i][2] >> 2));
            c[i].flags = DoRed | DoGreen | DoBlue;
        }
        XStoreColors(display, colourmap, c, n);
    }

    void define_cursor(unsigned long cursor) override { XDefineCursor(display, window, cursor); }
    void flush() override { XFlush(display); }

  private:
    XImage *shm_img = nullptr;
    XShmSegmentInfo shm;
};

class TRUE_BACKEND : public XWIN_BACKEND {
  public:
    TRUE_BACKEND(Visual *v, int depth, int xlen, int ylen) : xlen(xlen), ylen(ylen) {
        rshift = mask_shift(v->red_mask);
        gshift = mask_shift(v->green_mask);
        bshift = mask_shift(v->blue_mask);
        rbits = mask_bits(v->red_mask);
        gbits = mask_bits(v->green_mask);
        bbits = mask_bits(v->blue_mask);
        rebuild_table();
        img = make_shm_image(v, depth, xlen, ylen, 32, shm);
        bool shm_ok = img != nullptr;
        if (!shm_ok) {
            // A plain client-side image of the whole window.
            img = XCreateImage(display, v, unsigned(depth), ZPixmap, 0, nullptr, unsigned(xlen), unsigned(ylen), 32, 0);
            if (!img)
                X_FATAL("XInitImage failed\n");
            img->data = (char *)malloc(size_t(img->bytes_per_line) * size_t(ylen));
            if (!img->data)
                X_FATAL("could not allocate %ld bytes for virtual screen\n", long(img->bytes_per_line) * ylen);
            if (img->bits_per_pixel == 32) {
                // The converted pixels are written in the client's order.
                int one = 1;
                img->byte_order = *(char *)&one ? LSBFirst : MSBFirst;
            }
        }
        x11_use_shm = shm_ok;
        if (img->bits_per_pixel == 32)
            shown.resize(size_t(xlen) * size_t(ylen));
    }

    ~TRUE_BACKEND() override {
        if (!img)
            return;
        if (x11_use_shm)
            free_shm_image(img, shm);
        else
            XDestroyImage(img);
        x11_use_shm = false;
    }

    XWIN_KIND kind() const override { return XWIN_TRUECOLOR; }

    void put_pixels(const unsigned char *src, int stride, int dx, int dy, int w, int h) override {
        if (!cut_to_window(src, stride, dx, dy, w, h))
            return;
        // A picture that is not the frame buffer's (a block put straight to
        // the window) keeps exposures from being repaired from the image
        // until the whole window is sent from the frame buffer again.
        bool from_frame_buffer = screen_base && stride == xlen && src == screen_base + long(dy) * xlen + dx;
        if (dx == 0 && dy == 0 && w == xlen && h == ylen)
            image_is_frame_buffer = from_frame_buffer;
        else if (!from_frame_buffer)
            image_is_frame_buffer = false;
        if (img->bits_per_pixel == 32 && long(w) * h >= kParallelPixels) {
            convert_in_bands(src, stride, dx, dy, w, h);
            return;
        }
        convert(src, stride, dx, dy, w, h);
        send(dx, dy, w, h);
    }

    // The image is the window's last picture converted; while that is the
    // frame buffer through the current tables, an exposure needs neither
    // the comparison with `shown` nor the bands, only the put.
    bool show_again(int x, int y, int w, int h) override {
        if (img->bits_per_pixel != 32 || image_stale || !image_is_frame_buffer || w <= 0 || h <= 0 || x < 0 ||
            y < 0 || x + w > xlen || y + h > ylen)
            return false;
        send(x, y, w, h);
        XFlush(display);
        shown_again_cnt++;
        return true;
    }

    void store_colours(int, int, const unsigned char (*)[3]) override {
        // xwin_palette already holds the new entries.
        bool was_current = img->bits_per_pixel == 32 && !image_stale && image_is_frame_buffer;
        int n = rebuild_table();
        if (was_current && n <= kMendInPlace && !pairs_stale) {
            // A slider step of the palette editor: only the pixels of the
            // changed entries look different, and the window is sent only
            // where they lie.
            int x1, y1, x2, y2;
            mend_image(n, x1, y1, x2, y2);
            image_stale = false;
            x11_refresh_after_palette(x1, y1, x2, y2);
            return;
        }
        // The repaint converts every pixel at the next flush: the workers
        // are woken now, so that they are there when it starts.
        if (img->bits_per_pixel == 32 && long(xlen) * ylen >= kParallelPixels)
            workers.expect(convert_parts() - 1);
        x11_refresh_whole_screen();
    }

    void define_cursor(unsigned long cursor) override { XDefineCursor(display, window, cursor); }
    void flush() override { XFlush(display); }

    unsigned long pixel_of(int i) const { return table[i]; }

  private:
    void send(int dx, int dy, int w, int h) {
        if (x11_use_shm)
            XShmPutImage(display, window, graphics_context, img, dx, dy, dx, dy, unsigned(w), unsigned(h), False);
        else
            XPutImage(display, window, graphics_context, img, dx, dy, dx, dy, unsigned(w), unsigned(h));
    }

    static unsigned long scale_to(int c6, int bits) {
        unsigned c8 = unsigned((c6 << 2) | (c6 >> 4));
        return bits >= 8 ? (unsigned long)c8 << (bits - 8) : (unsigned long)(c8 >> (8 - bits));
    }

    // A few entries changed (a slider step of the palette editor) mend
    // the pairs that hold them; more, and the whole pair table is made
    // again by the next put that needs it.  Returns how many changed.
    int rebuild_table() {
        int n_changed = 0;
        for (int i = 0; i < 256; i++) {
            table[i] = (scale_to(xwin_palette[i][0], rbits) << rshift) | (scale_to(xwin_palette[i][1], gbits) << gshift) |
                       (scale_to(xwin_palette[i][2], bbits) << bshift);
            if (table32[i] != uint32_t(table[i])) {
                if (n_changed < kMendPairs)
                    changed[n_changed] = i;
                n_changed++;
            }
            table32[i] = uint32_t(table[i]);
        }
        if (n_changed > kMendPairs)
            pairs_stale = true;
        else if (!pairs_stale)
            for (int k = 0; k < n_changed; k++)
                mend_pairs(changed[k]);
        image_stale = true;
        return n_changed;
    }

    // The image's pixels of the n entries just changed (changed[0 .. n - 1],
    // n at most kMendInPlace) converted again from `shown`; (x1, y1)-(x2,
    // y2) is where they lie, empty (x1 > x2) when nowhere.
    void mend_image(int n, int &x1, int &y1, int &x2, int &y2) {
        x1 = xlen;
        y1 = ylen;
        x2 = -1;
        y2 = -1;
        if (n == 0)
            return;
        bool hit[256] = {};
        for (int k = 0; k < n; k++)
            hit[changed[k]] = true;
#ifdef __SSE2__
        __m128i want[kMendInPlace];
        for (int k = 0; k < n; k++)
            want[k] = _mm_set1_epi8(char(changed[k]));
#endif
        for (int y = 0; y < ylen; y++) {
            const unsigned char *was = shown.data() + long(y) * xlen;
            uint32_t *d = (uint32_t *)(img->data + long(y) * img->bytes_per_line);
            int x = 0;
            bool row_hit = false;
#ifdef __SSE2__
            for (; x + 16 <= xlen; x += 16) {
                __m128i v = _mm_loadu_si128((const __m128i *)(was + x));
                __m128i e = _mm_cmpeq_epi8(v, want[0]);
                for (int k = 1; k < n; k++)
                    e = _mm_or_si128(e, _mm_cmpeq_epi8(v, want[k]));
                if (!_mm_movemask_epi8(e))
                    continue;
                for (int i = x; i < x + 16; i++)
                    if (hit[was[i]]) {
                        d[i] = table32[was[i]];
                        x1 = std::min(x1, i);
                        x2 = std::max(x2, i);
                        row_hit = true;
                    }
            }
#endif
            for (; x < xlen; x++)
                if (hit[was[x]]) {
                    d[x] = table32[was[x]];
                    x1 = std::min(x1, x);
                    x2 = std::max(x2, x);
                    row_hit = true;
                }
            if (row_hit) {
                y1 = std::min(y1, y);
                y2 = y;
            }
        }
    }

    // The 511 pairs that hold entry c, from the current table.
    void mend_pairs(int c) {
        uint64_t *t2 = pair_table.data();
        uint64_t p = table32[c];
        for (int a = 0; a < 256; a++) {
            t2[size_t(c << 8 | a)] = uint64_t(table32[a]) | (p << 32);
            t2[size_t(a << 8 | c)] = p | (uint64_t(table32[a]) << 32);
        }
    }

    // Pixel pairs: entry (b << 8) | a holds a's pixel then b's, as
    // little-endian memory lays two 32-bit pixels out.  Made when the next
    // put needs it, so a palette loaded entry by entry costs one rebuild;
    // this fills the entries whose second pixel is b0 .. b1 - 1.
    void fill_pairs(int b0, int b1) {
        uint64_t *t2 = pair_table.data();
        for (int b = b0; b < b1; b++)
            for (int a = 0; a < 256; a++)
                t2[size_t(b << 8 | a)] = uint64_t(table32[a]) | (uint64_t(table32[b]) << 32);
    }

    // Eight source pixels into the image through the tables: a run of one
    // index (the background, a filled box) is one pixel stored eight times.
    // Each pair goes straight to the image: a copy through the stack
    // costs more than the look-ups.
    void convert8(uint64_t v, uint32_t *d) const {
        if (v == (v & 0xff) * 0x0101010101010101ULL) {
            uint64_t two = uint64_t(table32[v & 0xff]) * 0x0000000100000001ULL;
            memcpy(d, &two, 8);
            memcpy(d + 2, &two, 8);
            memcpy(d + 4, &two, 8);
            memcpy(d + 6, &two, 8);
            return;
        }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (!pairs_stale) {
            const uint64_t *t2 = pair_table.data();
            memcpy(d, &t2[v & 0xffff], 8);
            memcpy(d + 2, &t2[(v >> 16) & 0xffff], 8);
            memcpy(d + 4, &t2[(v >> 32) & 0xffff], 8);
            memcpy(d + 6, &t2[v >> 48], 8);
            return;
        }
#endif
        unsigned char b[8];
        memcpy(b, &v, 8);
        for (int i = 0; i < 8; i++)
            d[i] = table32[b[i]];
    }

    // Whether 64 pixels equal the image's copy of them.
    static bool same64(const unsigned char *s, const unsigned char *was) {
#ifdef __SSE2__
        __m128i e = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)s), _mm_loadu_si128((const __m128i *)was)),
                          _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(s + 16)),
                                         _mm_loadu_si128((const __m128i *)(was + 16)))),
            _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(s + 32)),
                                         _mm_loadu_si128((const __m128i *)(was + 32))),
                          _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(s + 48)),
                                         _mm_loadu_si128((const __m128i *)(was + 48)))));
        return _mm_movemask_epi8(e) == 0xffff;
#else
        return memcmp(s, was, 64) == 0;
#endif
    }

    // One run of n pixels from s into the image at d; `was` is what the
    // image holds converted there (its copy in `shown`), or null when the
    // image is out of date.  Groups of 64 pixels the image already holds
    // are left as they are.
    void convert_run(const unsigned char *s, unsigned char *was, uint32_t *d, long n) const {
        long x = 0;
        for (; x + 64 <= n; x += 64) {
            if (was) {
                if (same64(s + x, was + x))
                    continue;
                memcpy(was + x, s + x, 64);
            }
            for (int k = 0; k < 64; k += 8) {
                uint64_t v;
                memcpy(&v, s + x + k, 8);
                convert8(v, d + x + k);
            }
        }
        for (; x + 8 <= n; x += 8) {
            uint64_t v;
            memcpy(&v, s + x, 8);
            if (was) {
                uint64_t w;
                memcpy(&w, was + x, 8);
                if (v == w)
                    continue;
                memcpy(was + x, &v, 8);
            }
            convert8(v, d + x);
        }
        for (; x < n; x++)
            if (!was || was[x] != s[x]) {
                if (was)
                    was[x] = s[x];
                d[x] = table32[s[x]];
            }
    }

    // Into the image, kept as a converted copy of what the window was last
    // sent: only the pixels whose index differs from the copy's are
    // converted, so a repaint of what the window already showed (an
    // exposure, a refresh of an unchanged part) costs a comparison and the
    // put.  After a palette change every pixel is converted once again.
    void convert(const unsigned char *src, int stride, int dx, int dy, int w, int h) {
        if (img->bits_per_pixel == 32) {
            bool whole_rows = dx == 0 && w == stride && w == xlen && long(img->bytes_per_line) == 4L * w;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            if (pairs_stale && (whole_rows ? long(w) * h : w) >= 64) {
                fill_pairs(0, 256);
                pairs_stale = false;
            }
#endif
            convert_rows(src, stride, dx, dy, w, 0, h);
            converted_whole(dx, dy, w, h);
            return;
        }
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                XPutPixel(img, dx + x, dy + y, table[src[long(y) * stride + x]]);
    }

    void converted_whole(int dx, int dy, int w, int h) {
        // The whole image converted with the current tables.
        if (dx == 0 && dy == 0 && w == xlen && h == ylen)
            image_stale = false;
    }

    // A large put: bands of rows converted by the caller and, when there is
    // enough to convert, the workers at once; what is done is sent while
    // the rest is converted (band_sent).
    void convert_in_bands(const unsigned char *src, int stride, int dx, int dy, int w, int h) {
        int helpers = convert_parts() - 1;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (pairs_stale) {
            workers.run(helpers, 4, pairs_part, nullptr, this, convert_parts_wanted > 1);
            pairs_stale = false;
        }
#endif
        BAND_JOB job{this, src, stride, dx, dy, w, h, 0, 0, std::chrono::steady_clock::now()};
        long bands = std::max(2L, long(w) * h / kBandPixels);
        job.bands = int(std::min({bands, long(h), long(XWIN_WORKERS::kMaxBands)}));
        workers.run(helpers, job.bands, band_part, band_sent, &job, convert_parts_wanted > 1);
        converted_whole(dx, dy, w, h);
    }

    // Rows y0 .. y1 - 1 of a put.  Rows that follow each other in both the
    // frame buffer and the image (a put of whole rows) are converted as one
    // run.
    void convert_rows(const unsigned char *src, int stride, int dx, int dy, int w, int y0, int y1) {
        long run = w, rows = y1 - y0;
        if (dx == 0 && w == stride && w == xlen && long(img->bytes_per_line) == 4L * w) {
            run = long(w) * rows;
            rows = 1;
        }
        for (long y = y0; y < y0 + rows; y++) {
            const unsigned char *s = src + y * stride;
            uint32_t *d = (uint32_t *)(img->data + (dy + y) * long(img->bytes_per_line)) + dx;
            unsigned char *was = shown.data() + (dy + y) * long(xlen) + dx;
            if (image_stale)
                memcpy(was, s, size_t(run));
            convert_run(s, image_stale ? nullptr : was, d, run);
        }
    }

    // A put split into bands of about equal heights; band k holds rows
    // h * k / bands up to h * (k + 1) / bands.
    struct BAND_JOB {
        TRUE_BACKEND *b;
        const unsigned char *src;
        int stride, dx, dy, w, h, bands;
        // Bands before `unsent` are sent; the last put went at `sent`.
        int unsent;
        std::chrono::steady_clock::time_point sent;
        int row(int band) const { return int(long(h) * band / bands); }
    };
    static void band_part(void *ctx, int band, int) {
        const BAND_JOB &j = *static_cast<const BAND_JOB *>(ctx);
        j.b->convert_rows(j.src, j.stride, j.dx, j.dy, j.w, j.row(band), j.row(band + 1));
    }
    // Bands that are done go out together once a while has passed since
    // the last put, and the rest at the end: a picture that needed little
    // converting (an exposure) goes as one put, one converted from scratch
    // in a few, the server copying the first while the rest are converted.
    static void band_sent(void *ctx, int, int last) {
        BAND_JOB &j = *static_cast<BAND_JOB *>(ctx);
        std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        if (last < j.bands && now - j.sent < kSendEvery)
            return;
        int y0 = j.row(j.unsent), y1 = j.row(last);
        j.b->send(j.dx, j.dy + y0, j.w, y1 - y0);
        if (last < j.bands)
            XFlush(display);
        j.unsent = last;
        j.sent = now;
    }
    static void pairs_part(void *ctx, int part, int parts) {
        static_cast<TRUE_BACKEND *>(ctx)->fill_pairs(256 * part / parts, 256 * (part + 1) / parts);
    }

    int xlen, ylen;
    int rshift, gshift, bshift, rbits, gbits, bbits;
    unsigned long table[256];
    uint32_t table32[256] = {};
    std::vector<uint64_t> pair_table = std::vector<uint64_t>(65536);
    bool pairs_stale = true;
    // The entries the last palette change changed (the first kMendPairs).
    int changed[kMendPairs] = {};
    XWIN_WORKERS workers;
    // The indices the image holds converted (xlen x ylen), meaningful only
    // while image_stale is false.
    std::vector<unsigned char> shown;
    bool image_stale = true;
    // Every pixel the image holds was sent from the frame buffer at its
    // place (the frame buffer may have changed since: that is damage).
    bool image_is_frame_buffer = false;
    XImage *img = nullptr;
    XShmSegmentInfo shm;
};


bool find_visual(Display *d, int scr, int depth, int cls, XVisualInfo &out) {
    return XMatchVisualInfo(d, scr, depth, cls, &out) != 0;
}

}  // namespace

XWIN_BACKEND *make_null_backend() { return new NULL_BACKEND; }

XWIN_BACKEND *xwin_backend = make_null_backend();

XWIN_BACKEND *make_x11_backend(Display *d, int xlen, int ylen) {
    display = d;
    screen = DefaultScreen(d);
    Window root = RootWindow(d, screen);
    Visual *def = DefaultVisual(d, screen);
    int def_depth = DefaultDepth(d, screen);
    XVisualInfo vi;
    bool pseudo = false;
    Visual *vis = def;
    int depth = def_depth;
    if (def_depth == 8 && def->c_class == PseudoColor) {
        pseudo = true;
    } else if (find_visual(d, screen, 8, PseudoColor, vi)) {
        pseudo = true;
        vis = vi.visual;
        depth = 8;
    } else if (def->c_class == TrueColor && def_depth >= 15) {
        vis = def;
    } else if (find_visual(d, screen, 24, TrueColor, vi)) {
        vis = vi.visual;
        depth = 24;
    } else {
        fprintf(stderr, "no 8-bit PseudoColor or TrueColor visual on the display\n");
        exit(1);
    }
    x11_visual = vis;
    x11_depth = depth;
    bool is_default = vis == def;
    // No X border: the program draws its own frames, and a window at (0, 0)
    // then shows screen pixel (x, y) at root position (x, y).
    const unsigned border = 0;

    if (pseudo) {
        // The private colour map: entry i is palette index i.
        if (is_default) {
            window = XCreateSimpleWindow(d, root, 0, 0, unsigned(xlen), unsigned(ylen), border, 32,
                                         XBlackPixelOfScreen(ScreenOfDisplay(d, screen)));
            colourmap = XCreateColormap(d, window, vis, AllocAll);
            XSetWindowColormap(d, window, colourmap);
        } else {
            colourmap = XCreateColormap(d, root, vis, AllocAll);
            XSetWindowAttributes a;
            a.colormap = colourmap;
            a.border_pixel = 32;
            a.background_pixel = 0;
            window = XCreateWindow(d, root, 0, 0, unsigned(xlen), unsigned(ylen), border, depth, InputOutput, vis,
                                   CWColormap | CWBorderPixel | CWBackPixel, &a);
        }
    } else {
        if (is_default) {
            window = XCreateSimpleWindow(d, root, 0, 0, unsigned(xlen), unsigned(ylen), border,
                                         XBlackPixelOfScreen(ScreenOfDisplay(d, screen)),
                                         XBlackPixelOfScreen(ScreenOfDisplay(d, screen)));
            colourmap = DefaultColormap(d, screen);
        } else {
            colourmap = XCreateColormap(d, root, vis, AllocNone);
            XSetWindowAttributes a;
            a.colormap = colourmap;
            a.border_pixel = 0;
            a.background_pixel = 0;
            window = XCreateWindow(d, root, 0, 0, unsigned(xlen), unsigned(ylen), border, depth, InputOutput, vis,
                                   CWColormap | CWBorderPixel | CWBackPixel, &a);
        }
    }
    graphics_context = is_default ? DefaultGC(d, screen) : XCreateGC(d, window, 0, nullptr);
    graphics_context_xor = XCreateGC(d, window, 0, nullptr);
    XCopyGC(d, graphics_context, ~0UL, graphics_context_xor);
    XSetFunction(d, graphics_context_xor, GXxor);
    XSetFillStyle(d, graphics_context, FillSolid);
    XStoreName(d, window, "velm");

    XMapRaised(d, window);
    XSelectInput(d, window, 0x804F);
    // The window is shown now, not when the first picture goes out after
    // the rest of the start-up; the back end's set-up (the MIT-SHM query
    // and attachment wait for the server) follows.
    XFlush(d);
    XWIN_BACKEND *b;
    if (pseudo)
        b = new PSEUDO_BACKEND(vis, xlen, ylen);
    else
        b = new TRUE_BACKEND(vis, depth, xlen, ylen);
    if (pseudo)
        b->store_colours(0, 256, xwin_palette);
    return b;
}

void x11_store_colours(int first, int n, const unsigned char (*rgb6)[3]) {
    if (first < 0 || n <= 0 || first + n > 256)
        return;
    // A map that already holds these colours is left alone: the images of
    // a document mostly share one palette and each one read stores it, which
    // would otherwise be a request (or a repaint of the whole window) each.
    // Colours given as the map holds them need no masking to tell.
    if (memcmp(xwin_palette[first], rgb6, size_t(n) * 3) == 0)
        return;
    unsigned char v[256][3];
    for (int i = 0; i < n; i++)
        for (int c = 0; c < 3; c++)
            v[i][c] = rgb6[i][c] & 63;
    if (memcmp(xwin_palette[first], v, size_t(n) * 3) == 0)
        return;
    memcpy(xwin_palette[first], v, size_t(n) * 3);
    x11_count_palette_change();
    xwin_backend->store_colours(first, n, &xwin_palette[first]);
}

void x11_store_colour(int index, int r6, int g6, int b6) {
    unsigned char c[1][3] = {{(unsigned char)(r6 & 63), (unsigned char)(g6 & 63), (unsigned char)(b6 & 63)}};
    x11_store_colours(index, 1, c);
}

void x11_get_colour(int index, int &r6, int &g6, int &b6) {
    index &= 0xff;
    r6 = xwin_palette[index][0];
    g6 = xwin_palette[index][1];
    b6 = xwin_palette[index][2];
}

void x11_set_convert_parts(int n) { convert_parts_wanted = std::max(0, n); }

long x11_shown_again_cnt() { return shown_again_cnt; }

unsigned long x11_palette_rgb(int index) {
    index &= 0xff;
    auto c8 = [](int c6) { return (unsigned long)((c6 << 2) | (c6 >> 4)); };
    return (c8(xwin_palette[index][0]) << 16) | (c8(xwin_palette[index][1]) << 8) | c8(xwin_palette[index][2]);
}
