// The band rasterisers and their halftone cells and pen nibs.
#include "printing/rasteriser.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "raster/arc.h"
#include "raster/box.h"
#include "raster/circle.h"
#include "raster/colour_space.h"
#include "raster/curve.h"
#include "raster/geometry.h"
#include "raster/palette.h"
#include "settings/err_log.h"

// Turns drawing calls in sheet coordinates into dots of a band, a rectangle of the sheet held in
// memory at x0, y0 with xlen by ylen dots. init_band must come first, since drawing indexes the
// buffer it makes and clips to the bounds it sets; the finished rows are then read through
// get_line8 or get_line24. The base class breaks thick lines, circles, ellipses, curves and arcs
// into one-dot lines and pixel lists, which the derived classes write as colour bytes, RGB or
// halftone ink. Images take two steps: prepare_image scales a window of the source once, and
// draw_image places the result in whichever band is current.
#define RASTER_FAIL(text) fail(__PRETTY_FUNCTION__, __LINE__, __FILE__, text)

namespace {

// The text handed to RASTER_FAIL wherever a pattern or exclusive-or colour is refused; the call
// then draws nothing.
const char under_review[] = "this section of code is currently under review\n";

// Offsets run right and down from the pen position and stay inside the halftone cell of the same
// level. The clipping tests rely on this: a nib starting more than one cell width left of or above
// the band cannot reach it.
const POINT nib1[] = {{0, 0}};
const POINT nib4[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
// A plus sign in a 3 x 3 square.
const POINT nib5[] = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}};
// A 4 x 4 square without its four corners.
const POINT nib12[] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                       {0, 2}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}};
// The count must match the length of the array, as PEN_NIB reads that many offsets.
const PEN_NIB_SHAPE shape2 = {1, nib1};
const PEN_NIB_SHAPE shape5 = {4, nib4};
const PEN_NIB_SHAPE shape10 = {5, nib5};
const PEN_NIB_SHAPE shape17 = {12, nib12};

// Colour 15 (white on the screen) prints as colour 0 and the other way
// round, so that the screen's white-on-black prints black on white.
int exchange_black_white(int colour) {
    // The exclusive-or flag is taken off before the comparison and put back after it, so a flagged
    // 15 becomes a flagged 0. Other bits stay in c, and a colour carrying them comes back
    // unchanged.
    int c = colour & ~XOR_COLOUR_FLAG, x = colour & XOR_COLOUR_FLAG;
    if (c == 15) return x;
    if (c == 0) return x | 15;
    return colour;
}

const unsigned char *halftone_xlat(SCREEN_PALETTE *palette, int levels) {
    // Without a palette of its own an image is in system colours, so the system palette's table
    // serves.
    SCREEN_PALETTE *p = palette ? palette : &SCREEN_PALETTE::system_palette;
    switch (levels) {
    case 2: return p->get_halftone2_xlat();
    case 5: return p->get_halftone5_xlat();
    case 10: return p->get_halftone10_xlat();
    case 17: return p->get_halftone17_xlat();
    }
    X_FATAL("invalid halftone\n");
}

void check_levels(int levels) {
    // halftone_table doubles as the list of permitted levels: 2, 5, 10 and 17.
    if (!RASTERISER::halftone_table(levels)) X_FATAL("invalid halftone\n");
}

PIXEL_C24 system_rgb(int colour) {
    const SCREEN_PALETTE &s = SCREEN_PALETTE::system_palette;
    // Only the low byte picks the palette entry, so flag bits above it drop out here. Callers that
    // exchange black and white must do so before this call.
    int c = colour & 0xff;
    return {(unsigned char)s.get_red(c), (unsigned char)s.get_green(c), (unsigned char)s.get_blue(c), 0};
}

// Division rounding down, for b > 0. Plain C++ division rounds towards zero, which would give -1
// for -5 / 4; here (5 + 3) / 4 = 2 gives -2. index_range needs this when the image starts outside
// the band.
long floor_div(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The indices k from 0 to n - 1 for which base + k * step (step > 0) or
// base - k * step (step < 0) has a cell of the stride reaching [lo, hi).
void index_range(long base, long step, long stride, long lo, long hi, long n, long &k0, long &k1) {
    if (step > 0) {
        // The first k whose cell ends beyond lo; adding step - 1 turns rounding down into rounding
        // up. With base 0, step and stride 4 and the range [10, 20), k0 = 10 / 4 = 2, the cell
        // over dots 8 to 11, and k1 = 19 / 4 + 1 = 5.
        k0 = floor_div(lo - base - stride + 1 + step - 1, step);
        k1 = floor_div(hi - 1 - base, step) + 1;
    } else {
        // Positions fall as k grows, so hi sets the first index and lo the last. With base 20,
        // step -4, stride 4 and [10, 20), k0 = 4 / 4 = 1 (cell at 16) and k1 = 13 / 4 + 1 = 4, so
        // the last cell is at 8.
        long s = -step;
        k0 = floor_div(base - (hi - 1) + s - 1, s);
        k1 = floor_div(base - lo + stride - 1, s) + 1;
    }
    // After clamping k0 may be at or beyond k1; the callers' loops then do not run.
    if (k0 < 0) k0 = 0;
    if (k1 > n) k1 = n;
}

// Calls put(px, py, pixel) for every prepared pixel whose cell (stride
// dots a side, its corner at px, py) can touch the band, turned or not:
// upright, full column c and row r are at (x + c s, y + r s); turned at
// (x + r s, y - c s).  Only the rows and columns that reach the band are
// visited.
template <class PUT>
void for_each_prepared(const PREPARED_IMAGE *p, int x, int y, int stride, int rotation, long bx0, long by0,
                       long bx1, long by1, PUT put) {
    int bpp = p->bytes_per_pixel;
    long j0, j1, i0, i1;
    // Turned, the rows advance along x and the columns climb along y, hence the swapped band
    // bounds and the negative step.
    if (rotation) {
        // The base includes row0 because j counts from the prepared window's first row, not the
        // full image's. Widening to long before multiplying keeps large offsets from overflowing
        // int.
        index_range(long(x) + long(p->row0) * stride, stride, stride, bx0, bx1, p->ylen, j0, j1);
        index_range(long(y) - long(p->col0) * stride, -long(stride), stride, by0, by1, p->xlen, i0, i1);
    } else {
        index_range(long(y) + long(p->row0) * stride, stride, stride, by0, by1, p->ylen, j0, j1);
        index_range(long(x) + long(p->col0) * stride, stride, stride, bx0, bx1, p->xlen, i0, i1);
    }
    for (long j = j0; j < j1; j++) {
        long r = long(p->row0) + j;
        // Rows are packed without padding, xlen pixels of bpp bytes each.
        const unsigned char *row = p->pixels + j * p->xlen * bpp;
        for (long i = i0; i < i1; i++) {
            long c = long(p->col0) + i;
            long px, py;
            if (rotation) {
                px = x + r * stride;
                py = y - c * stride;
            } else {
                px = x + c * stride;
                py = y + r * stride;
            }
            if (px + stride <= bx0 || px >= bx1 || py + stride <= by0 || py >= by1) continue;
            // A cell that only partly overlaps the band is passed on too, so with a stride above 1
            // put must clip its own dots. With a stride of 1 the pixel is inside the band and put
            // may write at once.
            put(px, py, row + i * bpp);
        }
    }
}

}  // namespace

// These tables give the order in which a cell's dots take ink: shade s inks the first s entries,
// so a darker shade keeps the dots of a lighter one. Only the first levels - 1 entries count; the
// rest are zero filling.
const POINT RASTERISER::halftone2_lookup[17] = {{0, 0}};
const POINT RASTERISER::halftone5_lookup[17] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
const POINT RASTERISER::halftone10_lookup[17] = {{1, 1}, {0, 1}, {1, 2}, {2, 1}, {2, 0},
                                                 {0, 2}, {0, 0}, {2, 2}, {1, 0}};
const POINT RASTERISER::halftone17_lookup[17] = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 1}, {3, 3},
                                                 {3, 1}, {1, 3}, {1, 0}, {3, 2}, {3, 0}, {1, 2},
                                                 {0, 1}, {2, 3}, {2, 1}, {0, 3}};

// The null return for any other level count is what check_levels and the swatch constructor test
// for.
const POINT *RASTERISER::halftone_table(int levels) {
    switch (levels) {
    case 2: return halftone2_lookup;
    case 5: return halftone5_lookup;
    case 10: return halftone10_lookup;
    case 17: return halftone17_lookup;
    }
    return nullptr;
}

// The width w satisfies w * w + 1 = levels: a 4 x 4 cell can hold 0 to 16 inked dots, which makes
// 17 shades. The 0 for an unknown level count is the refusal PEN_INK_SHADE checks.
int RASTERISER::halftone_cell_width(int levels) {
    switch (levels) {
    case 2: return 1;
    case 5: return 2;
    case 10: return 3;
    case 17: return 4;
    }
    return 0;
}

// The nib grows with the cell, from one dot at 2 levels to twelve at 17. The shapes are static, so
// callers must not free them.
const PEN_NIB_SHAPE *RASTERISER::pen_nib_shape(int levels) {
    switch (levels) {
    case 2: return &shape2;
    case 5: return &shape5;
    case 10: return &shape10;
    case 17: return &shape17;
    }
    return nullptr;
}

// The pixels come from malloc and the object from new, so the two are released differently. A null
// pointer is accepted, as is an image whose pixels were not allocated.
void free_prepared_image(PREPARED_IMAGE *p) {
    if (!p) return;
    free(p->pixels);
    delete p;
}

// ---- halftone cells and pens ----

HALFTONE_COLOUR_SWATCH::HALFTONE_COLOUR_SWATCH(int l, int s) : levels(l), shade(s) {
    const POINT *table = RASTERISER::halftone_table(levels);
    if (!table) X_FATAL("cannot cope with halftone %d\n", levels);
    // Shade 0 leaves the cell empty and shade levels - 1 fills it.
    if (shade < 0 || shade > levels - 1) X_FATAL("shade does not fit in halftone range\n");
    cell_width = RASTERISER::halftone_cell_width(levels);
    dots = new unsigned char[size_t(cell_width * cell_width)]();
    // With 5 levels and shade 3 the entries (0,0), (1,1) and (1,0) are inked, at indices 0, 3 and
    // 1 of the 2 x 2 cell; (0,1) stays 0.
    for (int i = 0; i < shade; i++) dots[table[i].y * cell_width + table[i].x] = 1;
    for (int i = shade; i < levels - 1; i++) dots[table[i].y * cell_width + table[i].x] = 0;
}

HALFTONE_COLOUR_SWATCH::~HALFTONE_COLOUR_SWATCH() { delete[] dots; }

// Coordinates are not wrapped here: one outside the cell is fatal, so callers reduce them to the
// cell first.
int HALFTONE_COLOUR_SWATCH::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= cell_width || y >= cell_width) X_FATAL("invalid swatch pixel %d, %d\n", x, y);
    return dots[y * cell_width + x];
}

// k and j are the pen position's column and row within the halftone cell. The nib copies the ink
// values, so the swatch may go away afterwards.
PEN_NIB::PEN_NIB(const PEN_NIB_SHAPE *shape, int k, int j, const HALFTONE_COLOUR_SWATCH *cell)
    : count(shape->count), dots(new PEN_NIB_DOT[size_t(shape->count)]) {
    int w = cell->get_pixel_width();
    for (int i = 0; i < count; i++) {
        int dx = shape->offsets[i].x, dy = shape->offsets[i].y;
        // Adding the phase and wrapping ties the ink to the dot's place on the sheet, not to the
        // nib. In a cell of width 2, a nib at x = 5 has k = 1 and its dot at dx = 1 reads column
        // 0, just as a nib at x = 6 does, so overlapping nibs agree.
        dots[i] = {dx, dy, cell->get((dx + k) % w, (dy + j) % w)};
    }
}

PEN_NIB::~PEN_NIB() { delete[] dots; }

PEN_INK_SHADE::PEN_INK_SHADE(const PEN_NIB_SHAPE *shape, int l) : levels(l) {
    int w = RASTERISER::halftone_cell_width(levels);
    // The width must be known to be non-zero before it sizes the table and serves as divisor in
    // get_pen_nib.
    if (w == 0) X_FATAL("cannot cope with halftone %d\n", levels);
    x_cell_width = y_cell_width = w;
    // One nib for each shade at each position within the cell: 5 * 2 * 2 = 20 at 5 levels, 17 * 4
    // * 4 = 272 at 17. Building them beforehand leaves only a lookup for each dot drawn.
    pen_count = levels * w * w;
    pens = new PEN_NIB *[size_t(pen_count)]();
    for (int s = 0; s < levels; s++) {
        // One swatch serves all positions of a shade. The index runs fastest over the shade: with
        // 5 levels, shade 3 at k = 1, j = 1 lands at 3 + 5 * 3 = 18, and get_pen_nib must compute
        // the same.
        HALFTONE_COLOUR_SWATCH cell(levels, s);
        for (int j = 0; j < w; j++)
            for (int k = 0; k < w; k++) pens[s + levels * (k + j * w)] = new PEN_NIB(shape, k, j, &cell);
    }
}

PEN_INK_SHADE::~PEN_INK_SHADE() {
    for (int i = 0; i < pen_count; i++) delete pens[i];
    delete[] pens;
}

// The returned nib stays owned by the table. The shade is not checked and must lie in 0 to levels
// - 1.
const PEN_NIB *PEN_INK_SHADE::get_pen_nib(int x, int y, int shade) const {
    int w = x_cell_width;
    int kx = x % w, ky = y % w;
    // In C++ the remainder takes the sign of x, so -5 % 4 is -1; the index into the table has to
    // be positive and becomes 1.
    if (kx < 0) kx = -kx;
    if (ky < 0) ky = -ky;
    return pens[shade + levels * (kx + w * ky)];
}

// ---- RASTERISER ----

RASTERISER::~RASTERISER() {}

void RASTERISER::fail(const char *function, int line, const char *file, const char *text) {
    // Only the first failure is reported, so a drawing with thousands of refused lines logs one
    // message. The flag stays set for the caller to find.
    if (!failed) x_report_error(function, line, file, "%s", text);
    failed = 1;
}

// The colour map hooks do nothing by default, so a caller can run them on a rasteriser that keeps
// no colour map.
void RASTERISER::init_printer_colours() {}
void RASTERISER::add_image_palette_to_colour_map(SCRN_BLK *, SCREEN_PALETTE *) {}
// Asking for a result that does not exist is fatal, unlike the hooks that may be skipped. The same
// holds for the line getters and the conversion below.
COLOUR_SPACE *RASTERISER::get_printer_colour_space() {
    X_FATAL("this rasteriser does not have a printer colour space\n");
}
void RASTERISER::set_printer_colour_space(COLOUR_SPACE *) {}
unsigned char *RASTERISER::get_line24(int) { X_FATAL("operation not supported by this object\n"); }
unsigned char *RASTERISER::get_line8(int) { X_FATAL("operation not supported by this object\n"); }
void RASTERISER::convert_RGB_to_CMY_halftone() { X_FATAL("operation not supported by this object\n"); }

// The buffer belongs to the derived class and is passed by reference so that it can be replaced
// here. The reuse test does not look at bpp, so a class must pass the same value for its buffer
// every time.
int RASTERISER::setup_band(unsigned char *&buffer, int bpp, int bx0, int by0, int bxlen, int bylen) {
    x0 = bx0;
    y0 = by0;
    // A negative size on either side makes the whole band empty.
    if (bxlen < 0 || bylen < 0) bxlen = bylen = 0;
    // The product is formed in 64 bits so that a huge band shows as too large instead of wrapping
    // to a small size.
    long long bytes = (long long)bxlen * bylen * bpp;
    if (!buffer || bxlen != xlen || bylen != ylen) {
        free(buffer);
        buffer = nullptr;
        // The size is zeroed before the allocation, so after a failure the per-dot clipping tests
        // let nothing through to the null buffer.
        xlen = ylen = 0;
        // An empty band still gets one byte, since a null buffer stands for failure.
        buffer = static_cast<unsigned char *>(malloc(size_t(bytes > 0 ? bytes : 1)));
        if (!buffer || bytes > 0x7fffffffLL) {
            free(buffer);
            buffer = nullptr;
            if (!failed) X_REPORT("could not allocating %lld bytes for band_buff\n", bytes);
            failed = 1;
            return -1;
        }
        xlen = bxlen;
        ylen = bylen;
    }
    // A reused buffer is cleared as well, or the previous band's dots would show in this one.
    memset(buffer, 0, size_t(bytes));
    return 0;
}

// The box includes both its corners, while the band ends one dot before x0 + xlen and y0 + ylen.
// The sums are made in long, as boxes near the int limits would overflow.
bool RASTERISER::touches_band(long bx1, long by1, long bx2, long by2) const {
    return !(bx2 < x0 || by2 < y0 || bx1 >= long(x0) + xlen || by1 >= long(y0) + ylen);
}

PREPARED_IMAGE *RASTERISER::prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height) {
    // The window covers the whole image, so the result can be drawn in any band.
    IMAGE_WINDOW all = {0, 0, width, height};
    return prepare_image(image, palette, width, height, all);
}

// Samples the source at one value per cell of the printed size, only for the part the window
// needs. It returns null when memory fails; when nothing is to be printed it returns an object
// without pixels, which draw_image skips. The caller owns the result and releases it with
// free_prepared_image.
PREPARED_IMAGE *RASTERISER::prepare_scaled(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                           const IMAGE_WINDOW &win, int cell, bool rgb) {
    PREPARED_IMAGE *p = new PREPARED_IMAGE();
    p->bytes_per_pixel = rgb ? 4 : 1;
    // Sizes are now in cells, and a partial cell at the right or bottom is dropped: 10 dots with a
    // cell of 4 give 2.
    int fw = width / cell, fh = height / cell;
    p->full_xlen = fw;
    p->full_ylen = fh;
    if (fw < 1 || fh < 1 || !image) return p;
    // A cell reaches a neighbour's dots when turned; one cell more on
    // every side keeps the window's dots whole.
    int c0 = win.x0 / cell - 1, c1 = win.x1 / cell + 2, r0 = win.y0 / cell - 1, r1 = win.y1 / cell + 2;
    // With one dot per cell nothing spills over, so the window is taken as it is.
    if (cell == 1) {
        c0 = win.x0;
        c1 = win.x1;
        r0 = win.y0;
        r1 = win.y1;
    }
    if (c0 < 0) c0 = 0;
    if (r0 < 0) r0 = 0;
    if (c1 > fw) c1 = fw;
    if (r1 > fh) r1 = fh;
    // The window misses the image altogether.
    if (c0 >= c1 || r0 >= r1) return p;
    long long bytes = (long long)(c1 - c0) * (r1 - r0) * p->bytes_per_pixel;
    p->pixels = bytes <= 0x7fffffffLL ? static_cast<unsigned char *>(malloc(size_t(bytes))) : nullptr;
    if (!p->pixels) {
        X_REPORT("could not allocate %lld bytes for a printed image\n", bytes);
        failed = 1;
        delete p;
        return nullptr;
    }
    // The window's place in the full image must be kept: for_each_prepared adds it to put the
    // pixels where they would fall if the whole image had been prepared.
    p->col0 = c0;
    p->row0 = r0;
    p->xlen = c1 - c0;
    p->ylen = r1 - r0;
    int sw = blk_xlen(image), sh = blk_ylen(image);
    const unsigned char *sp = blk_pixels(image);
    // Source steps in 16.16 fixed point, rounded down so that the last sample stays inside the
    // source. From 100 pixels to 300 the step is 21845, and i = 299 gives 6531655 >> 16 = 99.
    long long hstep = sw > 0 ? ((long long)sw << 16) / fw : 0, vstep = sh > 0 ? ((long long)sh << 16) / fh : 0;
    SCREEN_PALETTE *pal = palette ? palette : &SCREEN_PALETTE::system_palette;
    unsigned char *dp = p->pixels;
    for (int j = r0; j < r1; j++) {
        long sy = long((j * vstep) >> 16);
        for (int i = c0; i < c1; i++) {
            long sx = long((i * hstep) >> 16);
            // A source without width or height reads as 0. In the one-byte form this index is
            // stored untranslated, and draw_image maps it through the palette later.
            unsigned char v = (sw > 0 && sh > 0) ? sp[sy * sw + sx] : 0;
            if (rgb) {
                // An image palette is indexed from the far end, 255 - v, while system colours use
                // v directly.
                int e = palette ? 255 - v : v;
                dp[0] = (unsigned char)pal->get_red(e);
                dp[1] = (unsigned char)pal->get_green(e);
                dp[2] = (unsigned char)pal->get_blue(e);
                // Set because RASTER_C24::draw_image copies all four bytes of a pixel.
                dp[3] = 0;
                dp += 4;
            } else {
                *dp++ = v;
            }
        }
    }
    return p;
}

namespace {

// A thick operation repeats the one-dot one thickness x thickness times,
// so a document's thickness bounds the work of every band; it is held at
// the widest brush of the screen.
constexpr int MAX_PRINT_THICKNESS = 10;
int print_thickness(int thickness) { return thickness > MAX_PRINT_THICKNESS ? MAX_PRINT_THICKNESS : thickness; }

// Outlines wider than this many dots are drawn as chords: their octet and
// pixel lists would take memory and time in proportion to their size,
// which a scaled document makes as large as the dot range.
constexpr double BIG_OUTLINE = 1 << 15;

int dot(double v) {
    const double bound = 1073741824.0;
    // Only NaN differs from itself; it becomes 0, as converting it to an integer has no defined
    // result.
    if (!(v == v)) return 0;
    // The bound is 2^30, half the int range, so that adding brush and band margins afterwards
    // cannot overflow.
    return int(std::lround(v > bound ? bound : v < -bound ? -bound : v));
}

}  // namespace

// The part of the ellipse around (xc, yc) with radii rx, ry from angle a0
// over span (radians, growing from the right towards the bottom of the
// sheet, as calc_angle measures), as chords within half a dot of it.
void RASTERISER::draw_big_arc(double xc, double yc, double rx, double ry, double a0, double span, int colour,
                              int thickness) {
    // The larger radius sets both the margin and the chord length, so the flatter direction is
    // sampled at least as finely as it needs.
    double r = rx > ry ? rx : ry;
    if (!(r > 0) || !std::isfinite(xc) || !std::isfinite(yc) || !std::isfinite(a0) || !std::isfinite(span)) return;
    double m = r + thickness + 4;
    if (!touches_band(long(dot(xc - m)), long(dot(yc - m)), long(dot(xc + m)), long(dot(yc + m)))) return;
    // A chord of angle d stays within r (1 - cos(d / 2)) of the curve.
    double step = r > 2 ? 2 * std::acos(1 - 0.5 / r) : M_PI / 8;
    // For a very large r, 1 - 0.5 / r rounds to 1 and acos gives 0. The replacement 2 / sqrt(r) is
    // the small-angle form of the same formula.
    if (!(step > 0)) step = 2 / std::sqrt(r);
    double steps = std::ceil(span / step);
    // The cap of 2^20 chords is applied while the value is still a double, before the conversion
    // to long; a zero or negative span still gives one chord. For a full circle with r = 40000 the
    // step is about 0.01, so 629 chords.
    long n = steps >= 1 ? long(steps < (1 << 20) ? steps : (1 << 20)) : 1;
    // The step is recomputed from the rounded count so that the last chord ends exactly at a0 +
    // span.
    double d = span / double(n);
    int px = dot(xc + rx * std::cos(a0)), py = dot(yc + ry * std::sin(a0));
    for (long i = 1; i <= n; i++) {
        // The angle is worked out from i instead of being added up, so rounding errors do not
        // gather over many chords.
        double a = a0 + d * double(i);
        int qx = dot(xc + rx * std::cos(a)), qy = dot(yc + ry * std::sin(a));
        // The qualified call passes by RASTER_GREY's own thick draw_line, which would exchange
        // black and white a second time and so undo the first exchange.
        RASTERISER::draw_line(px, py, qx, qy, colour, thickness);
        // The next chord starts at the rounded end of this one, which leaves no gap between them.
        px = qx;
        py = qy;
    }
}

void RASTERISER::draw_fill_pixel_list(POINT *list, int count, int xc, int yc, int colour, int thickness) {
    if (thickness <= 0 || count <= 0) return;
    thickness = print_thickness(thickness);
    // Centres the square brush, leaning right and down for even sizes: thickness 3 gives d = 1 and
    // offsets -1 to 1, thickness 4 gives d = 1 and offsets -1 to 2.
    int d = (thickness + 1) / 2 - 1;
    for (int i = 0; i < thickness; i++)
        for (int j = 0; j < thickness; j++) draw_fill_pixel_list(list, count, xc + i - d, yc + j - d, colour);
}

void RASTERISER::draw_line(int x1, int y1, int x2, int y2, int colour, int thickness) {
    if (thickness <= 0) return;
    thickness = print_thickness(thickness);
    int d = (thickness + 1) / 2 - 1;
    // The margin exceeds the brush's reach to either side, so a line rejected here cannot have a
    // dot in the band. The test spares the whole thickness x thickness repetition.
    long m = thickness + 4;
    long lx = x1 < x2 ? x1 : x2, hx = x1 < x2 ? x2 : x1, ly = y1 < y2 ? y1 : y2, hy = y1 < y2 ? y2 : y1;
    if (!touches_band(lx - m, ly - m, hx + m, hy + m)) return;
    for (int i = 0; i < thickness; i++)
        for (int j = 0; j < thickness; j++) draw_line(x1 + i - d, y1 + j - d, x2 + i - d, y2 + j - d, colour);
}

void RASTERISER::draw_circle(int xc, int yc, int radius, int colour, int thickness) {
    // labs keeps the box the right way round for a negative radius.
    long m = labs(long(radius)) + thickness + 4;
    if (thickness <= 0 || !touches_band(long(xc) - m, long(yc) - m, long(xc) + m, long(yc) + m)) return;
    if (radius > BIG_OUTLINE) {
        draw_big_arc(xc, yc, radius, radius, 0, 2 * M_PI, colour, thickness);
        return;
    }
    // The circle comes as eight lists of points relative to its centre, which the fill moves to
    // xc, yc. Lists and counts are released with the one free below.
    ELIPSE *e = describe_circle(xc, yc, radius);
    if (!e) return;
    for (int k = 0; k < 8; k++) draw_fill_pixel_list(e->list[k], e->count[k], xc, yc, colour, thickness);
    free(e);
}

void RASTERISER::draw_elipse(int xc, int yc, int xcorner, int ycorner, int colour, int thickness) {
    long dx = labs(long(xcorner) - xc), dy = labs(long(ycorner) - yc);
    // dx + dy is at least the distance to the corner, hence at least the larger radius, so the box
    // is never too small.
    long m = dx + dy + thickness + 4;
    if (thickness <= 0 || !touches_band(long(xc) - m, long(yc) - m, long(xc) + m, long(yc) + m)) return;
    double r = std::hypot(double(dx), double(dy));
    // With either offset 0 the list form is used whatever the size.
    if (dx != 0 && dy != 0 && r > BIG_OUTLINE) {
        // The radii of describe_elipse: the larger one the distance to the
        // corner, the smaller one in the ratio of the offsets.
        double rx = dx >= dy ? r : r * double(dx) / double(dy), ry = dy >= dx ? r : r * double(dy) / double(dx);
        draw_big_arc(xc, yc, rx, ry, 0, 2 * M_PI, colour, thickness);
        return;
    }
    ELIPSE *e = describe_elipse(xc, yc, xcorner, ycorner);
    if (!e) return;
    for (int k = 0; k < 8; k++) draw_fill_pixel_list(e->list[k], e->count[k], xc, yc, colour, thickness);
    free(e);
}

void RASTERISER::draw_curve(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int colour,
                            int thickness) {
    if (thickness <= 0) return;
    int xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
    long lx = x1, hx = x1, ly = y1, hy = y1;
    for (int k = 1; k < 4; k++) {
        lx = xs[k] < lx ? xs[k] : lx, hx = xs[k] > hx ? xs[k] : hx;
        ly = ys[k] < ly ? ys[k] : ly, hy = ys[k] > hy ? ys[k] : hy;
    }
    // The curve lies within the box of its control points.
    long m = long(thickness) + 4;
    if (!touches_band(lx - m, ly - m, hx + m, hy + m)) return;
    if (hx - lx > BIG_OUTLINE || hy - ly > BIG_OUTLINE) {
        // The samples the outline joins, each pair a line that drops what
        // falls outside the band.
        POINT ctl[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
        CURVE_OUTLINE *o = cubicfit(23, ctl);
        // Joins neighbouring samples, so n samples make n - 1 lines. A null outline skips the
        // loop, and free accepts it.
        for (int k = 1; o && k < o->count; k++)
            RASTERISER::draw_line(o->samples[k - 1].x, o->samples[k - 1].y, o->samples[k].x, o->samples[k].y, colour,
                                  thickness);
        free(o);
        return;
    }
    // Sampled from the corner of the control points' box, where every
    // offset is positive and rounds the same way: a curve lands on the same
    // dots wherever the sheet or the tile puts it.
    CURVE *c = describe_curve(float(x1 - lx), float(y1 - ly), float(x2 - lx), float(y2 - ly), float(x3 - lx),
                              float(y3 - ly), float(x4 - lx), float(y4 - ly), 0, 0, 1);
    if (!c) return;
    // Adding lx and ly moves the points back from the box's corner to the sheet.
    draw_fill_pixel_list(c->points, c->count, int(lx), int(ly), colour, thickness);
    free(c);
}

void RASTERISER::draw_arc(int xc, int yc, int xs, int ys, int xe, int ye, int colour, int thickness) {
    // The sum of the two offsets is at least the radius. The box is that of the full circle,
    // whatever part of it the arc covers.
    long m = labs(long(xs) - xc) + labs(long(ys) - yc) + thickness + 4;
    if (thickness <= 0 || !touches_band(long(xc) - m, long(yc) - m, long(xc) + m, long(yc) + m)) return;
    // The radius comes from the start point alone; in the chord form the end point only supplies
    // an angle.
    double r = calc_dist(float(xc), float(yc), float(xs), float(ys));
    if (r > BIG_OUTLINE) {
        // From the start clockwise on the sheet to the end, as the octets
        // of describe_arc run.
        double a = calc_angle(float(xc), float(yc), float(xs), float(ys));
        double span = abs_angle(calc_angle(float(xc), float(yc), float(xe), float(ye)) - a);
        draw_big_arc(xc, yc, r, r, a, span, colour, thickness);
        return;
    }
    ARC *a = describe_arc(xc, yc, xs, ys, xe, ye);
    if (!a) return;
    for (int k = 0; k < 8; k++)
        if (a->count[k] > 0 && a->list[k]) draw_fill_pixel_list(a->list[k], a->count[k], xc, yc, colour, thickness);
    // An arc is released through free_arc, not the plain free used for circles and ellipses.
    free_arc(a);
}

// ---- RASTER_C8 ----

RASTER_C8::RASTER_C8() {}

RASTER_C8::~RASTER_C8() {
    // The band and the colour space both belong to this object.
    free(band_buff);
    delete printer_colour_space;
}

void RASTER_C8::init_printer_colours() {}

void RASTER_C8::add_image_palette_to_colour_map(SCRN_BLK *image, SCREEN_PALETTE *palette) {
    // An image without a palette of its own is in system colours already.
    if (!palette) return;
    COLOUR_SPACE *img = new COLOUR_SPACE(image, palette);
    // cur is either the stored space or a fresh empty one, and is deleted below in both cases. A
    // pointer obtained earlier from get_printer_colour_space is therefore no longer valid after
    // this call.
    COLOUR_SPACE *cur = printer_colour_space ? printer_colour_space : new COLOUR_SPACE();
    // Current first: the union then takes only the colours the image's
    // pixels use.
    COLOUR_SPACE *both = new COLOUR_SPACE(cur, img);
    delete img;
    delete cur;
    printer_colour_space = both;
}

COLOUR_SPACE *RASTER_C8::get_printer_colour_space() { return printer_colour_space; }

// Takes ownership of the space. Setting the one already held must not delete it, hence the
// comparison.
void RASTER_C8::set_printer_colour_space(COLOUR_SPACE *space) {
    if (space != printer_colour_space) delete printer_colour_space;
    printer_colour_space = space;
}

int RASTER_C8::init_band(int bx0, int by0, int bxlen, int bylen) {
    return setup_band(band_buff, 1, bx0, by0, bxlen, bylen);
}

// The row counts from the top of the band, not of the sheet. The pointer lasts until init_band
// replaces the buffer.
unsigned char *RASTER_C8::get_line8(int row) { return band_buff + long(row) * xlen; }

void RASTER_C8::draw_fill_pixel_list(POINT *list, int count, int xc, int yc, int colour) {
    // The flags are read once, outside the loop. The colour's low byte is written as it stands:
    // black and white are not exchanged in this class.
    bool x = is_xor_colour(colour), pattern = is_pattern_colour(colour);
    int n = pattern ? pattern_of_colour(colour) : 0;
    unsigned char v = (unsigned char)(colour & 0xff);
    for (int i = 0; i < count; i++) {
        // Points are relative to xc, yc, and the sums are made in long so that far-off points are
        // clipped instead of wrapping into the band.
        long px = long(xc) + list[i].x, py = long(yc) + list[i].y;
        if (px < x0 || py < y0 || px >= long(x0) + xlen || py >= long(y0) + ylen) continue;
        // The pattern is looked up by sheet position, not band position, so that it runs on
        // unbroken from one band to the next.
        unsigned char b = pattern ? pattern_byte(n, int(px), int(py)) : v;
        unsigned char &d = band_buff[(py - y0) * xlen + (px - x0)];
        // With exclusive-or, drawing the same dot twice restores what was there.
        d = x ? (unsigned char)(d ^ b) : b;
    }
}

void RASTER_C8::draw_line(int x1, int y1, int x2, int y2, int colour) {
    if (is_pattern_colour(colour)) {
        RASTER_FAIL(under_review);
        return;
    }
    bool x = is_xor_colour(colour);
    unsigned char v = (unsigned char)(colour & 0xff);
    // The band's bounds go with the call, so the dots that come back are written without a further
    // test.
    for_each_line_dot(x1, y1, x2, y2, x0, y0, x0 + xlen, y0 + ylen, [&](int px, int py) {
        unsigned char &d = band_buff[long(py - y0) * xlen + (px - x0)];
        d = x ? (unsigned char)(d ^ v) : v;
    });
}

PREPARED_IMAGE *RASTER_C8::prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                         const IMAGE_WINDOW &window) {
    // One byte per dot and a cell of 1: the page holds colour indices, so no halftone is needed.
    return prepare_scaled(image, palette, width, height, window, 1, false);
}

void RASTER_C8::draw_image(int x, int y, PREPARED_IMAGE *p, SCREEN_PALETTE *palette, int rotation) {
    if (!p || !p->pixels) return;
    // The image's indices are turned into system colours only now, so the palette given here must
    // be the one that belongs to the image. Without one they are stored as they are.
    const unsigned char *xlat = palette ? palette->get_system_xlat() : nullptr;
    long bx1 = long(x0) + xlen, by1 = long(y0) + ylen;
    for_each_prepared(p, x, y, 1, rotation, x0, y0, bx1, by1, [&](long px, long py, const unsigned char *s) {
        band_buff[(py - y0) * xlen + (px - x0)] = xlat ? xlat[*s] : *s;
    });
}

// ---- RASTER_MONO ----

RASTER_MONO::RASTER_MONO(int l) : levels(l) {
    // Must come before the lookups, which would give width 0 and a null table for other levels.
    check_levels(levels);
    cell_width = halftone_cell_width(levels);
    halftone = halftone_table(levels);
}

RASTER_MONO::~RASTER_MONO() {}

PREPARED_IMAGE *RASTER_MONO::prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                           const IMAGE_WINDOW &window) {
    // One prepared pixel stands for a whole cell, so the image is sampled at 1 / cell_width of the
    // dot size.
    return prepare_scaled(image, palette, width, height, window, cell_width, false);
}

void RASTER_MONO::draw_image(int x, int y, PREPARED_IMAGE *p, SCREEN_PALETTE *palette, int rotation) {
    if (!p || !p->pixels) return;
    const unsigned char *ht = halftone_xlat(palette, levels);
    long bx1 = long(x0) + xlen, by1 = long(y0) + ylen;
    for_each_prepared(p, x, y, cell_width, rotation, x0, y0, bx1, by1,
                      [&](long px, long py, const unsigned char *s) {
                          // The table gives the number of dots to set in the cell, taken in
                          // halftone order.
                          int n = ht[*s];
                          // Only dots are set; the rest of the cell keeps what it held, unlike
                          // RASTER_GREY::draw_image, which also writes the empty ones.
                          for (int k = 0; k < n; k++) {
                              long dx = px + halftone[k].x, dy = py + halftone[k].y;
                              if (dx >= x0 && dy >= y0 && dx < bx1 && dy < by1)
                                  band_buff[(dy - y0) * xlen + (dx - x0)] = 15;
                          }
                      });
}

// ---- RASTER_C24 ----

RASTER_C24::RASTER_C24() {}

RASTER_C24::~RASTER_C24() { free(band_buff); }

// A true-colour page is paper, as every printed page is: the band starts
// in the colour that screen black prints as, and the drawing's colours
// print exchanged as on the printers (screen white is ink black).
int RASTER_C24::init_band(int bx0, int by0, int bxlen, int bylen) {
    if (setup_band(band_buff, 4, bx0, by0, bxlen, bylen) != 0) return -1;
    // Must follow setup_band, which has just cleared the buffer to 0. The fourth byte of each dot
    // is left at that 0.
    PIXEL_C24 paper = system_rgb(exchange_black_white(0));
    long dots = long(xlen) * ylen;
    for (long i = 0; i < dots; i++) {
        unsigned char *d = band_buff + i * 4;
        d[0] = paper.red;
        d[1] = paper.green;
        d[2] = paper.blue;
    }
    return 0;
}

unsigned char *RASTER_C24::get_line24(int row) { return band_buff + long(row) * xlen * 4; }

void RASTER_C24::draw_fill_pixel_list(POINT *list, int count, int xc, int yc, int colour) {
    bool x = is_xor_colour(colour), pattern = is_pattern_colour(colour);
    int n = pattern ? pattern_of_colour(colour) : 0;
    // The exchange comes before the palette lookup, as it works on colour numbers: 15 takes the
    // RGB of entry 0. Patterns use the exchanged 15 for their set dots and the exchanged 0 for the
    // others.
    PIXEL_C24 c = system_rgb(exchange_black_white(colour)), on = system_rgb(exchange_black_white(15)),
              off = system_rgb(exchange_black_white(0));
    for (int i = 0; i < count; i++) {
        long px = long(xc) + list[i].x, py = long(yc) + list[i].y;
        if (px < x0 || py < y0 || px >= long(x0) + xlen || py >= long(y0) + ylen) continue;
        const PIXEL_C24 &s = pattern ? (pattern_byte(n, int(px), int(py)) ? on : off) : c;
        unsigned char *d = band_buff + ((py - y0) * xlen + (px - x0)) * 4;
        // Exclusive-or works on the RGB bytes, not on the colour number, and a second drawing
        // restores the dot.
        if (x) {
            d[0] ^= s.red;
            d[1] ^= s.green;
            d[2] ^= s.blue;
        } else {
            d[0] = s.red;
            d[1] = s.green;
            d[2] = s.blue;
        }
    }
}

void RASTER_C24::draw_line(int x1, int y1, int x2, int y2, int colour) {
    if (is_pattern_colour(colour)) {
        RASTER_FAIL(under_review);
        return;
    }
    bool x = is_xor_colour(colour);
    // Flag bits pass through the exchange and are dropped by system_rgb.
    PIXEL_C24 c = system_rgb(exchange_black_white(colour));
    for_each_line_dot(x1, y1, x2, y2, x0, y0, x0 + xlen, y0 + ylen, [&](int px, int py) {
        unsigned char *d = band_buff + (long(py - y0) * xlen + (px - x0)) * 4;
        if (x) {
            d[0] ^= c.red;
            d[1] ^= c.green;
            d[2] ^= c.blue;
        } else {
            d[0] = c.red;
            d[1] = c.green;
            d[2] = c.blue;
        }
    });
}

PREPARED_IMAGE *RASTER_C24::prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                          const IMAGE_WINDOW &window) {
    // The palette is applied here, while scaling, which is why draw_image ignores the one it is
    // given.
    return prepare_scaled(image, palette, width, height, window, 1, true);
}

void RASTER_C24::draw_image(int x, int y, PREPARED_IMAGE *p, SCREEN_PALETTE *, int rotation) {
    if (!p || !p->pixels) return;
    long bx1 = long(x0) + xlen, by1 = long(y0) + ylen;
    for_each_prepared(p, x, y, 1, rotation, x0, y0, bx1, by1, [&](long px, long py, const unsigned char *s) {
        memcpy(band_buff + ((py - y0) * xlen + (px - x0)) * 4, s, 4);
    });
}

// ---- RASTER_GREY ----

RASTER_GREY::RASTER_GREY(int l, float b, float c) : levels(l), brightness(b), contrast(c) {
    check_levels(levels);
    cell_width = halftone_cell_width(levels);
    halftone = halftone_table(levels);
    pens = new PEN_INK_SHADE(pen_nib_shape(levels), levels);
    unsigned char grey[256];
    SCREEN_PALETTE::system_palette.generate_greyscale(grey, levels, 50);
    // Ink runs against brightness: with 17 levels a grey of 16 becomes shade 0, no ink, and a grey
    // of 0 becomes shade 16, the full cell.
    for (int i = 0; i < 256; i++) grey_map[i] = (unsigned char)(levels - 1 - grey[i]);
}

RASTER_GREY::~RASTER_GREY() {
    free(band_buff);
    delete pens;
}

int RASTER_GREY::init_band(int bx0, int by0, int bxlen, int bylen) {
    return setup_band(band_buff, 1, bx0, by0, bxlen, bylen);
}

unsigned char *RASTER_GREY::get_line8(int row) { return band_buff + long(row) * xlen; }

// Black and white are exchanged once, here and in the other thick operations below. The base
// versions end in the one-dot draw_line and draw_fill_pixel_list, which take the colour as already
// exchanged.
void RASTER_GREY::draw_circle(int xc, int yc, int radius, int colour, int thickness) {
    RASTERISER::draw_circle(xc, yc, radius, exchange_black_white(colour), thickness);
}

void RASTER_GREY::draw_elipse(int xc, int yc, int xcorner, int ycorner, int colour, int thickness) {
    RASTERISER::draw_elipse(xc, yc, xcorner, ycorner, exchange_black_white(colour), thickness);
}

void RASTER_GREY::draw_line(int x1, int y1, int x2, int y2, int colour, int thickness) {
    RASTERISER::draw_line(x1, y1, x2, y2, exchange_black_white(colour), thickness);
}

void RASTER_GREY::draw_curve(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int colour,
                             int thickness) {
    RASTERISER::draw_curve(x1, y1, x2, y2, x3, y3, x4, y4, exchange_black_white(colour), thickness);
}

void RASTER_GREY::draw_arc(int xc, int yc, int xs, int ys, int xe, int ye, int colour, int thickness) {
    RASTERISER::draw_arc(xc, yc, xs, ys, xe, ye, exchange_black_white(colour), thickness);
}

// Must succeed before draw_using_pen is called, as it chooses the shade that method reads. On a
// refused colour it returns false and leaves the old shade, so callers stop there.
bool RASTER_GREY::set_pen(int colour) {
    if (is_pattern_colour(colour) || is_xor_colour(colour)) {
        RASTER_FAIL(under_review);
        return false;
    }
    pen_shade = grey_map[colour & 0xff];
    return true;
}

void RASTER_GREY::draw_using_pen(int x, int y) {
    // The sheet position selects the nib, so the halftone continues across shapes and bands.
    const PEN_NIB *nib = pens->get_pen_nib(x, y, pen_shade);
    for (int i = 0; i < nib->count; i++) {
        long px = long(x) + nib->dots[i].dx, py = long(y) + nib->dots[i].dy;
        // Tested for each dot, because a nib at the edge may lie partly inside the band.
        if (px < x0 || py < y0 || px >= long(x0) + xlen || py >= long(y0) + ylen) continue;
        // Ink may be 0: a light shade clears the dots under the nib as well as setting some.
        band_buff[(py - y0) * xlen + (px - x0)] = (unsigned char)nib->dots[i].ink;
    }
}

void RASTER_GREY::draw_fill_pixel_list(POINT *list, int count, int xc, int yc, int colour) {
    if (!set_pen(colour)) return;
    int m = cell_width;
    for (int i = 0; i < count; i++) {
        long px = long(xc) + list[i].x, py = long(yc) + list[i].y;
        // The margin is on the left and top only, since a nib reaches right and down from its
        // position. Without it the part that hangs into the band would be lost at band seams.
        if (px + m < x0 || py + m < y0 || px >= long(x0) + xlen || py >= long(y0) + ylen) continue;
        draw_using_pen(int(px), int(py));
    }
}

void RASTER_GREY::draw_line(int x1, int y1, int x2, int y2, int colour) {
    if (!set_pen(colour)) return;
    int m = cell_width;
    // The bounds are widened by a cell on the same two sides, so lines yield pen positions just
    // outside the band; draw_using_pen clips their dots.
    for_each_line_dot(x1, y1, x2, y2, x0 - m, y0 - m, x0 + xlen, y0 + ylen,
                      [&](int px, int py) { draw_using_pen(px, py); });
}

PREPARED_IMAGE *RASTER_GREY::prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                           const IMAGE_WINDOW &window) {
    return prepare_scaled(image, palette, width, height, window, cell_width, false);
}

void RASTER_GREY::draw_image(int x, int y, PREPARED_IMAGE *p, SCREEN_PALETTE *palette, int rotation) {
    if (!p || !p->pixels) return;
    const unsigned char *ht = halftone_xlat(palette, levels);
    long bx1 = long(x0) + xlen, by1 = long(y0) + ylen;
    for_each_prepared(p, x, y, cell_width, rotation, x0, y0, bx1, by1,
                      [&](long px, long py, const unsigned char *s) {
                          int n = ht[*s];
                          // The whole cell is written, dots beyond n as 0, so an image covers what
                          // was drawn beneath it.
                          for (int k = 0; k < levels - 1; k++) {
                              long dx = px + halftone[k].x, dy = py + halftone[k].y;
                              if (dx >= x0 && dy >= y0 && dx < bx1 && dy < by1)
                                  band_buff[(dy - y0) * xlen + (dx - x0)] = k < n ? 1 : 0;
                          }
                      });
}

// ---- RASTER_CMY ----

void cvrt_RGB_to_CMY(PIXEL_C24 colour, int levels, float brightness, int shades[3]) {
    // Brightness in 1/1024 steps: 1.0 becomes 1024.
    long B = long(1024.0f * brightness);
    int comp[3] = {colour.red, colour.green, colour.blue};
    for (int i = 0; i < 3; i++) {
        long v = long(comp[i]) * B / 255;
        // A brightness above 1 can push a component past full scale, which would make the shade
        // negative.
        if (v > 1024) v = 1024;
        // A negative brightness would ask for more ink than the darkest
        // shade holds.
        if (v < 0) v = 0;
        // Inverts light into ink; the 512 rounds to the nearest shade. With 5 levels and
        // brightness 1, component 128 gives v = 514 and (510 * 4 + 512) >> 10 = 2; 255 gives 0 and
        // 0 gives 4.
        shades[i] = int(((1024 - v) * (levels - 1) + 512) >> 10);
    }
}

RASTER_CMY::RASTER_CMY(int l, float b, float c) : levels(l), brightness(b), contrast(c) {
    check_levels(levels);
    cell_width = halftone_cell_width(levels);
    halftone = halftone_table(levels);
    pens = new PEN_INK_SHADE(pen_nib_shape(levels), levels);
}

RASTER_CMY::~RASTER_CMY() {
    free(band_buff);
    delete pens;
}

int RASTER_CMY::init_band(int bx0, int by0, int bxlen, int bylen) {
    // Taken before setup_band, which overwrites xlen and ylen and may replace the buffer.
    bool resized = bxlen != xlen || bylen != ylen || !band_buff;
    if (setup_band(band_buff, 4, bx0, by0, bxlen, bylen) != 0) return -1;
    // The offsets include the row length xlen, so a new width makes the old ones wrong. They count
    // dots; set_pixel_fast multiplies by the 4 bytes of a dot.
    if (resized)
        for (int i = 0; i < levels && i < 17; i++) halftone_pixel_offset[i] = halftone[i].y * xlen + halftone[i].x;
    return 0;
}

unsigned char *RASTER_CMY::get_line24(int row) { return band_buff + long(row) * xlen * 4; }

// Nothing is left to convert: the drawing methods already write halftone ink, 0 or 1, into each
// plane.
void RASTER_CMY::convert_RGB_to_CMY_halftone() {}

// Fills shade[], which draw_using_pens and invert_cells read. The colour must already be
// exchanged.
bool RASTER_CMY::set_pens(int colour) {
    cvrt_RGB_to_CMY(system_rgb(colour), levels, brightness, shade);
    return true;
}

void RASTER_CMY::draw_using_pens(int x, int y) {
    for (int p = 0; p < 3; p++) {
        // The three planes have shades of their own but share the position, so their nibs cover
        // the same dots. Byte 3 of each dot is left alone.
        const PEN_NIB *nib = pens->get_pen_nib(x, y, shade[p]);
        for (int i = 0; i < nib->count; i++) {
            long px = long(x) + nib->dots[i].dx, py = long(y) + nib->dots[i].dy;
            if (px < x0 || py < y0 || px >= long(x0) + xlen || py >= long(y0) + ylen) continue;
            band_buff[((py - y0) * xlen + (px - x0)) * 4 + p] = (unsigned char)nib->dots[i].ink;
        }
    }
}

// The exclusive-or form of drawing: it flips the first shade[p] dots of a cell with its corner at
// x, y, so the same call again restores them. It works on the halftone order, not on the nibs.
void RASTER_CMY::invert_cells(int x, int y) {
    for (int p = 0; p < 3; p++)
        for (int k = 0; k < shade[p]; k++) {
            long px = long(x) + halftone[k].x, py = long(y) + halftone[k].y;
            if (px < x0 || py < y0 || px >= long(x0) + xlen || py >= long(y0) + ylen) continue;
            unsigned char &d = band_buff[((py - y0) * xlen + (px - x0)) * 4 + p];
            d = d == 0 ? 1 : 0;
        }
}

void RASTER_CMY::draw_fill_pixel_list(POINT *list, int count, int xc, int yc, int colour) {
    // Pixel lists refuse exclusive-or here, while draw_line accepts it by way of invert_cells.
    if (is_pattern_colour(colour) || is_xor_colour(colour)) {
        RASTER_FAIL(under_review);
        return;
    }
    set_pens(exchange_black_white(colour));
    int m = cell_width;
    for (int i = 0; i < count; i++) {
        long px = long(xc) + list[i].x, py = long(yc) + list[i].y;
        if (px + m < x0 || py + m < y0 || px >= long(x0) + xlen || py >= long(y0) + ylen) continue;
        draw_using_pens(int(px), int(py));
    }
}

void RASTER_CMY::draw_line(int x1, int y1, int x2, int y2, int colour) {
    if (is_pattern_colour(colour)) {
        RASTER_FAIL(under_review);
        return;
    }
    bool x = is_xor_colour(colour);
    // Needed in both modes, since invert_cells takes its dot counts from the shades too.
    set_pens(exchange_black_white(colour));
    int m = cell_width;
    for_each_line_dot(x1, y1, x2, y2, x0 - m, y0 - m, x0 + xlen, y0 + ylen, [&](int px, int py) {
        if (x)
            invert_cells(px, py);
        else
            draw_using_pens(px, py);
    });
}

PREPARED_IMAGE *RASTER_CMY::prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                          const IMAGE_WINDOW &window) {
    return prepare_scaled(image, palette, width, height, window, cell_width, true);
}

void RASTER_CMY::draw_image(int x, int y, PREPARED_IMAGE *p, SCREEN_PALETTE *, int rotation) {
    if (!p || !p->pixels) return;
    long bx1 = long(x0) + xlen, by1 = long(y0) + ylen;
    for_each_prepared(p, x, y, cell_width, rotation, x0, y0, bx1, by1,
                      [&](long px, long py, const unsigned char *s) {
                          int sh[3];
                          // Image colours are converted as they are; the exchange of black and
                          // white applies to drawn colours only.
                          cvrt_RGB_to_CMY({s[0], s[1], s[2], 0}, levels, brightness, sh);
                          // One pass over the cell writes all three planes, with 0 where a plane's
                          // shade does not reach, so the image covers what lies beneath.
                          for (int k = 0; k < levels - 1; k++) {
                              long dx = px + halftone[k].x, dy = py + halftone[k].y;
                              if (dx < x0 || dy < y0 || dx >= bx1 || dy >= by1) continue;
                              unsigned char *d = band_buff + ((dy - y0) * xlen + (dx - x0)) * 4;
                              for (int pl = 0; pl < 3; pl++) d[pl] = k < sh[pl] ? 1 : 0;
                          }
                      });
}

// The mean of each plane over a rectangle. x and y count from the band's corner and are not
// clipped, so the rectangle must lie inside the band.
PIXEL_C24 RASTER_CMY::find_medium(int x, int y, int w, int h) {
    long sum[3] = {0, 0, 0};
    long n = long(w) * h;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            const unsigned char *d = band_buff + (long(y + j) * xlen + (x + i)) * 4;
            for (int p = 0; p < 3; p++) sum[p] += d[p];
        }
    PIXEL_C24 r = {0, 0, 0, 0};
    // An empty rectangle gives zeros and avoids dividing by 0.
    if (n <= 0) return r;
    // Doubling, adding 1 and halving rounds to the nearest: a sum of 7 over 4 dots gives 14 / 4 =
    // 3, then (3 + 1) / 2 = 2.
    r.red = (unsigned char)((2 * sum[0] / n + 1) / 2);
    r.green = (unsigned char)((2 * sum[1] / n + 1) / 2);
    r.blue = (unsigned char)((2 * sum[2] / n + 1) / 2);
    return r;
}

PIXEL_C24 RASTER_CMY::find_median(int x, int y, int w, int h) {
    int n = w * h;
    // 17 is the room in v; a full 4 x 4 cell uses 16 of it. As in find_medium, the rectangle is
    // counted from the band's corner.
    if (n > 17) X_FATAL("too many colours %d\n", n);
    int v[3][17];
    int k = 0;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++, k++) {
            const unsigned char *d = band_buff + (long(y + j) * xlen + (x + i)) * 4;
            for (int p = 0; p < 3; p++) v[p][k] = d[p];
        }
    PIXEL_C24 r = {0, 0, 0, 0};
    // Each plane is ranked by itself, so the result may be a mix that no single dot has.
    r.red = (unsigned char)find_median_component(n, v[0]);
    r.green = (unsigned char)find_median_component(n, v[1]);
    r.blue = (unsigned char)find_median_component(n, v[2]);
    return r;
}

int RASTER_CMY::find_median_component(int count, int *values) {
    if (count <= 0) X_FATAL("cannot find median\n");
    // Selection of the largest value, from the end, as far as the middle.
    int mid = (count - 1) / 2;
    // Each pass moves the largest remaining value to the end, and the passes stop once the middle
    // is settled. For 3, 9, 5, 1 mid is 1: after 9 and 5 have moved, 3 lands at index 1 and is
    // returned. An even count thus gives the lower middle value, and the array is left reordered.
    for (int last = count - 1; last >= mid; last--) {
        int best = 0;
        for (int i = 1; i <= last; i++)
            if (values[i] > values[best]) best = i;
        int t = values[best];
        values[best] = values[last];
        values[last] = t;
    }
    return values[mid];
}

// The same selection carried through to the front, leaving the values in rising order in place.
void RASTER_CMY::sort_colour_component(int count, int *values) {
    for (int last = count - 1; last > 0; last--) {
        int best = 0;
        for (int i = 1; i <= last; i++)
            if (values[i] > values[best]) best = i;
        int t = values[best];
        values[best] = values[last];
        values[last] = t;
    }
}

// Sets the first n halftone dots of the cell at x, y, counted from the band's corner, in one
// plane. It uses the offsets init_band computed and only adds ink.
void RASTER_CMY::set_pixel_fast(int x, int y, int n, int plane) {
    long base = long(y) * xlen + x;
    for (int i = 0; i < n && i < 17; i++) {
        long at = base + halftone_pixel_offset[i];
        // The test covers the buffer as a whole, so no write falls before or after it.
        if (at >= 0 && at < long(xlen) * ylen) band_buff[at * 4 + plane] = 1;
    }
}

// The plane number is the byte within a dot: red 0, green 1, blue 2.
void RASTER_CMY::set_red_pixel_fast(int x, int y, int n) { set_pixel_fast(x, y, n, 0); }
void RASTER_CMY::set_green_pixel_fast(int x, int y, int n) { set_pixel_fast(x, y, n, 1); }
void RASTER_CMY::set_blue_pixel_fast(int x, int y, int n) { set_pixel_fast(x, y, n, 2); }
// Dots to cells, rounded to the nearest for v from 0 up: with a cell width of 4, 7 gives 14 / 4 =
// 3, then 4 / 2 = 2.
int RASTER_CMY::map_pixel(int v) const { return (2 * v / cell_width + 1) / 2; }
int RASTER_CMY::scale(int v) const { return (2 * v / cell_width + 1) / 2; }
