// The page engine: sheet geometry, bands, the base drawing operations and
// the cache of images scaled for the sheet.
#include "printing/prt_param.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "objects/object_core.h"
#include "objects/object_list.h"
#include "raster/colour_space.h"

// Places a drawing on one sheet, or one tile of several, and prints it by replaying the object
// list into a rasteriser one band at a time. The constructor fixes the scale, offsets and tile
// shifts and then opens the destination; the drawing calls turn document coordinates into dots
// with those values and pass them to the rasteriser. Each finished band goes to the derived driver
// through flush_printer_buff. A failure flag stops further drawing and makes the close abandon the
// output. The outcome outlives the driver in a file-level flag, which print_sheet reads after
// deleting it.
int data_encoding_type = 1;

namespace {

// Set by the destructor of a failed sheet, read by print_sheet after the
// driver is gone.
int last_sheet_failed = 0;

// The whole part of a real value, truncated toward zero; values beyond any
// sheet are held at a bound far outside it instead of overflowing.
long whole(double v) {
    // The bound is 2^30, so the result fits an int as well as a long. NaN fails the comparison
    // with itself and becomes 0, since converting it or an out-of-range double to an integer is
    // undefined.
    const double bound = 1073741824.0;
    if (!(v == v)) return 0;
    if (v > bound) return long(bound);
    if (v < -bound) return -long(bound);
    return long(v);
}

// Sums of several bounded terms can pass the range of an int, so the total is held to 2^30 either
// way before it is narrowed.
int clamp_dot(long v) {
    const long bound = 1073741824L;
    return int(v > bound ? bound : v < -bound ? -bound : v);
}

}  // namespace

PRT_PARAM::PRT_PARAM(RASTERISER *r, int N, int page, float dev_scale, float dev_aspect_ratio, float dev_x_centre,
                     float dev_y_centre, int res, int band_flag, int halftone, float page_width, float page_length,
                     int orientation, const char *path)
    : rasteriser(r), resolution(res), banded(band_flag) {
    (void)halftone;
    // The flag is shared by all surfaces, so it is cleared here to keep an earlier sheet's failure
    // out of this one's result.
    last_sheet_failed = 0;
    // Taken before the portrait swap below, so the band width is the same in both orientations. A
    // width of 8 at resolution 300 gives 2400 dots.
    band_xlen = int(whole(page_width * float(resolution)));
    band_ylen = 192;
    if (orientation == 1) {
        float t = page_width;
        page_width = page_length;
        page_length = t;
    }
    page_ydots = int(whole(page_length * float(resolution)));
    page_xdots = int(whole(page_width * float(resolution)));
    if (N < 0 || N > 3) {
        X_REPORT("invalid number of pages %d\n", N);
        failed = 1;
        // Nothing has been opened yet, so marking the destination closed keeps the destructor from
        // ending a channel that never started.
        destination_closed = 1;
        return;
    }
    int num_pages = 1 << N;
    if (page < 0 || page >= num_pages) {
        X_REPORT("invalid number of pages %d\n", page);
        failed = 1;
        destination_closed = 1;
        return;
    }
    // The view is fitted whole into the sheets of the tile set, laid out
    // num_h along the drawing's x and num_v along its y; a sheet is a band
    // row across and the printed rows down, and a turned sheet puts its
    // rows along the drawing's x.
    int num_h = 1 << ((N + 1) / 2), num_v = 1 << (N / 2);
    // Tiles are numbered along the drawing's x first. With N = 3 there are 4 across and 2 down, so
    // page 5 is row 1, column 1.
    int v_page = page / num_h, h_page = page % num_h;
    // For landscape, 1 or 4 tiles use turned sheets and 2 or 8 use upright ones; portrait reverses
    // this. With sheets of 2400 by 3150 dots, landscape N = 0 covers 3150 by 2400 and N = 1 covers
    // 4800 by 3150.
    rotation = (N % 2 == 0) ? 1 : 0;
    if (orientation == 1) rotation = !rotation;
    int sheet_x = band_xlen, sheet_y = get_page_rows();
    float area_x = float(num_h) * float(rotation ? sheet_y : sheet_x);
    float area_y = float(num_v) * float(rotation ? sheet_x : sheet_y);
    float K, dev_size_x, dev_size_y, viewxlen, viewylen;
    // The tighter direction sets the view size. On an area of 3150 by 2400, an aspect ratio of 1.5
    // is limited by width and gives 3150 by 2100, while a ratio of 1 is limited by height and
    // gives 2400 by 2400.
    if (area_x <= dev_aspect_ratio * area_y) {
        viewxlen = area_x;
        viewylen = area_x / dev_aspect_ratio;
        K = float(whole(dev_scale * viewxlen));
        dev_size_x = K;
        dev_size_y = K / dev_aspect_ratio;
    } else {
        viewxlen = dev_aspect_ratio * area_y;
        viewylen = area_y;
        K = float(whole(dev_scale * viewylen));
        dev_size_x = dev_aspect_ratio * K;
        dev_size_y = K;
    }
    float dx = viewxlen / 2, dy = viewylen / 2;
    float d_ndc_x = dev_size_x * dev_x_centre, d_ndc_y = dev_size_y * dev_y_centre;
    // The offset is the view's near corner in scaled drawing dots: the centre, given as a fraction
    // of the drawing's size, less half the view. A centre of 0.5 at scale 1 gives an offset of
    // about 0.
    xoffset = whole(d_ndc_x - dx);
    yoffset = whole(d_ndc_y - dy);
    dev_size = whole(dev_size_y);
    // Neighbouring tiles are exactly one sheet apart.
    if (rotation) {
        // Rows of a turned sheet run against the drawing's x, so the shift along y is positive
        // here where the others are negative. With 3150 rows, x dot 3150 of the view falls on row
        // 3149 of tile column 1, that sheet's last row.
        page_xshift = -sheet_x * v_page;
        page_yshift = sheet_y * h_page;
    } else {
        page_xshift = -sheet_x * h_page;
        page_yshift = -sheet_y * v_page;
    }
    debug("N         = %d\r\n", N);
    debug("num_pages = %d\r\n", num_pages);
    debug("page      = %d\r\n", page);
    debug("num_h     = %d\r\n", num_h);
    debug("num_v     = %d\r\n", num_v);
    debug("v_page    = %d\r\n", v_page);
    debug("h_page    = %d\r\n", h_page);
    debug("band_xlen        = %d\r\n", band_xlen);
    debug("dev_scale        = %f\r\n", double(dev_scale));
    debug("dev_aspect_ratio = %f\r\n", double(dev_aspect_ratio));
    debug("dev_x_centre     = %f\r\n", double(dev_x_centre));
    debug("dev_y_centre     = %f\r\n", double(dev_y_centre));
    debug("viewxlen   = %f\r\n", double(viewxlen));
    debug("viewylen   = %f\r\n", double(viewylen));
    debug("dx         = %f\r\n", double(dx));
    debug("dy         = %f\r\n", double(dy));
    debug("d_ndc_x    = %f\r\n", double(d_ndc_x));
    debug("d_ndc_y    = %f\r\n", double(d_ndc_y));
    debug("dev_size_x = %f\r\n", double(dev_size_x));
    debug("dev_size_y = %f\r\n", double(dev_size_y));
    debug("dev_size   = %ld\r\n", dev_size);
    debug("xoffset    = %ld\r\n", xoffset);
    debug("yoffset    = %ld\r\n", yoffset);
    // Opened last, so a bad N or page number returns before any destination is touched.
    if (channel.open_destination(path) != 0) failed = 1;
    image_cache.clear();
}

PRT_PARAM::~PRT_PARAM() {
    // The cache owns the scaled copies but not the source images it uses as keys.
    for (auto &e : image_cache) free_prepared_image(e.scaled);
    image_cache.clear();
    // Closing can itself fail, so it has to come before the outcome is recorded in the shared
    // flag.
    close_destination();
    if (failed || channel.has_failed()) last_sheet_failed = 1;
}

void PRT_PARAM::close_destination() {
    if (destination_closed) return;
    // Set before the attempt, so a driver may close early and the base destructor's later call
    // does nothing, even if that first close failed.
    destination_closed = 1;
    if (channel.close_destination(print_failed()) != 0) failed = 1;
}

int PRT_PARAM::print_failed() const { return failed || channel.has_failed(); }

int PRT_PARAM::own_write_str(const char *format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (n < 0) return -1;
    // vsnprintf returns the full length without the terminator, so 1023 characters fit the local
    // buffer and 1024 need the larger one. The argument list is used up by the first pass and must
    // be started again.
    if (n >= int(sizeof text)) {
        std::vector<char> big(size_t(n) + 1);
        va_start(ap, format);
        vsnprintf(big.data(), big.size(), format, ap);
        va_end(ap);
        return own_write(big.data(), n);
    }
    return own_write(text, n);
}

// Both axes are scaled by the same dev_size, then moved by the view offset and the tile shift. On
// a turned sheet the drawing's y becomes the column and its x counts up from the bottom: with 3150
// rows on the first tile, x dot 0 of the view is row 3149 and x dot 3149 is row 0.
POINT PRT_PARAM::pdraw_translate(float x, float y) const {
    long tx = whole(double(x * float(dev_size))), ty = whole(double(y * float(dev_size)));
    POINT p;
    if (rotation == 0) {
        p.x = clamp_dot(tx - xoffset + page_xshift);
        p.y = clamp_dot(ty - yoffset + page_yshift);
    } else {
        p.x = clamp_dot(ty - yoffset + page_xshift);
        // The view's left edge is the sheet's last row.
        p.y = clamp_dot(long(get_page_rows()) - 1 - (tx - xoffset) + page_yshift);
    }
    return p;
}

// A length takes the scale only; offsets and shifts apply to positions.
int PRT_PARAM::pdraw_scale(float d) const { return clamp_dot(whole(double(d * float(dev_size)))); }

void PRT_PARAM::print_page(OBJECT_LIST *list) {
    if (print_failed()) return;
    // Runs once per band over the whole list, and a null list counts as empty, giving blank bands.
    // The rasteriser keeps its own failure state, which print_failed does not consult, so it is
    // copied into the sheet's flag after each object.
    auto draw_objects = [&]() {
        int n = list ? list->get_len() : 0;
        for (int k = 0; k < n && !print_failed(); k++) {
            GRAPHIC_OBJECT_CORE *o = list->get(k);
            if (o && o->is_visible()) o->pdraw_object(this);
            if (rasteriser && rasteriser->has_failed()) failed = 1;
        }
    };
    if (banded) {
        int rows = get_page_rows();
        // Rounded up so a partial band at the end is printed: 3150 rows make 17 bands.
        int bands = (rows + 191) / 192;
        for (int i = 0; i < bands && !print_failed(); i++) {
            if (rasteriser && rasteriser->init_band(0, i * 192, band_xlen, 192) != 0) {
                failed = 1;
                break;
            }
            draw_objects();
            if (print_failed()) break;
            // The rasteriser gets a full 192-row band even at the end of the sheet, but the driver
            // is told how many rows belong to it. For 3150 rows the last band starts at 3072 and
            // has 78.
            int n = rows - i * 192;
            flush_printer_buff(n < 192 ? n : 192);
        }
    } else {
        // Without banding, just the first 192 rows are set up, drawn and flushed, once.
        if (rasteriser && rasteriser->init_band(0, 0, band_xlen, 192) != 0) {
            failed = 1;
            return;
        }
        draw_objects();
        if (!print_failed()) flush_printer_buff(192);
    }
}

void PRT_PARAM::draw_circle(float xc, float yc, float radius, int colour, int thickness) {
    POINT c = pdraw_translate(xc, yc);
    rasteriser->draw_circle(c.x, c.y, pdraw_scale(radius), colour, thickness);
}

void PRT_PARAM::draw_elipse(float xc, float yc, float xcorner, float ycorner, int colour, int thickness) {
    POINT c = pdraw_translate(xc, yc), k = pdraw_translate(xcorner, ycorner);
    rasteriser->draw_elipse(c.x, c.y, k.x, k.y, colour, thickness);
}

void PRT_PARAM::draw_line(float x1, float y1, float x2, float y2, int colour, int thickness) {
    POINT a = pdraw_translate(x1, y1), b = pdraw_translate(x2, y2);
    rasteriser->draw_line(a.x, a.y, b.x, b.y, colour, thickness);
}

// A quarter turn keeps sides parallel to the sheet's edges, so two translated opposite corners are
// enough to form all four sides in either rotation.
void PRT_PARAM::draw_rectangle(float x1, float y1, float x2, float y2, int colour, int thickness) {
    POINT a = pdraw_translate(x1, y1), b = pdraw_translate(x2, y2);
    rasteriser->draw_line(a.x, a.y, b.x, a.y, colour, thickness);
    rasteriser->draw_line(b.x, a.y, b.x, b.y, colour, thickness);
    rasteriser->draw_line(b.x, b.y, a.x, b.y, colour, thickness);
    rasteriser->draw_line(a.x, b.y, a.x, a.y, colour, thickness);
}

void PRT_PARAM::draw_curve(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                           int colour, int thickness) {
    POINT a = pdraw_translate(x1, y1), b = pdraw_translate(x2, y2), c = pdraw_translate(x3, y3),
          d = pdraw_translate(x4, y4);
    rasteriser->draw_curve(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, colour, thickness);
}

// The turned mapping is a rotation and not a mirror image, so the arc keeps its direction from
// start to end.
void PRT_PARAM::draw_arc(float xc, float yc, float xs, float ys, float xe, float ye, int colour, int thickness) {
    POINT c = pdraw_translate(xc, yc), s = pdraw_translate(xs, ys), e = pdraw_translate(xe, ye);
    rasteriser->draw_arc(c.x, c.y, s.x, s.y, e.x, e.y, colour, thickness);
}

// Finds which image columns and rows fall on the sheet, as half-open ranges, and returns false
// when none do. Upright, with the image at x = -100 on a sheet 2400 dots wide, the columns are 100
// up to but not including 2500, if the image is that wide.
bool PRT_PARAM::sheet_window(POINT at, int w, int h, IMAGE_WINDOW &win) const {
    long sheet_x = band_xlen, sheet_y = get_page_rows();
    long cx0, cx1, cy0, cy1;
    if (rotation == 0) {
        // Column c of the rectangle lands at x + c, row r at y + r.
        cx0 = -long(at.x);
        cx1 = sheet_x - at.x;
        cy0 = -long(at.y);
        cy1 = sheet_y - at.y;
    } else {
        // Column c lands at y - c (up the sheet), row r at x + r.
        cx0 = long(at.y) - sheet_y + 1;
        // Column at.y lands on row 0, so it is the last one that can show and the open end is one
        // more.
        cx1 = long(at.y) + 1;
        cy0 = -long(at.x);
        cy1 = sheet_x - at.x;
    }
    // Limiting both ends to the image makes a range that misses the sheet collapse to equal ends,
    // which the final test treats as empty.
    win.x0 = int(cx0 < 0 ? 0 : cx0 > w ? w : cx0);
    win.x1 = int(cx1 < 0 ? 0 : cx1 > w ? w : cx1);
    win.y0 = int(cy0 < 0 ? 0 : cy0 > h ? h : cy0);
    win.y1 = int(cy1 < 0 ? 0 : cy1 > h ? h : cy1);
    return win.x0 < win.x1 && win.y0 < win.y1;
}

void PRT_PARAM::draw_image(float x1, float y1, float x2, float y2, SCRN_BLK *image, SCREEN_PALETTE *palette) {
    if (!image || print_failed()) return;
    // The image spans the dots between its two corners, each placed as
    // every other shape's corners are: its edges meet theirs.
    POINT at = pdraw_translate(x1, y1), end = pdraw_translate(x2, y2);
    // Columns run up a turned sheet, so the width is start row minus end row. Two dots held at
    // opposite bounds differ by 2^31, more than an int holds, hence the 64-bit arithmetic.
    int64_t across = rotation == 0 ? (int64_t)end.x - at.x : (int64_t)at.y - end.y;
    int64_t down = rotation == 0 ? (int64_t)end.y - at.y : (int64_t)end.x - at.x;
    // Corners in reversed order draw nothing, and the upper limit leaves room for the 1 added
    // below.
    if (across < 0 || down < 0 || across >= INT32_MAX || down >= INT32_MAX) return;
    // Both corner dots belong to the image: from dot 100 to dot 199 it is 100 wide.
    int w = (int)across + 1, h = (int)down + 1;
    if (w < 1 || h < 1) return;
    IMAGE_WINDOW win;
    if (!sheet_window(at, w, h, win)) return;
    PREPARED_IMAGE *scaled = nullptr;
    // Each band draws the image again, so the copy scaled for the first band is found here by the
    // later ones. The source is matched by pointer, together with the size and the visible window.
    for (auto &e : image_cache)
        if (e.image == image && e.width == w && e.height == h && e.window.x0 == win.x0 && e.window.x1 == win.x1 &&
            e.window.y0 == win.y0 && e.window.y1 == win.y1) {
            scaled = e.scaled;
            break;
        }
    if (!scaled) {
        scaled = rasteriser->prepare_image(image, palette, w, h, win);
        // An image that cannot be prepared fails the whole sheet, unlike one lying off the sheet,
        // which is just skipped.
        if (!scaled) {
            failed = 1;
            return;
        }
        image_cache.push_back({image, w, h, win, scaled});
    }
    rasteriser->draw_image(at.x, at.y, scaled, palette, rotation);
}

void PRT_PARAM::init_printer_colours() {
    if (rasteriser) rasteriser->init_printer_colours();
}

void PRT_PARAM::add_image_palette_to_colour_map(SCRN_BLK *image, SCREEN_PALETTE *palette) {
    if (rasteriser) rasteriser->add_image_palette_to_colour_map(image, palette);
}

COLOUR_SPACE *PRT_PARAM::get_printer_colour_space() { return rasteriser->get_printer_colour_space(); }

void PRT_PARAM::set_printer_colour_space(COLOUR_SPACE *space) { rasteriser->set_printer_colour_space(space); }

// Packs one pixel per source byte into bits, first pixel in the highest bit, any nonzero byte
// counting as 1. The step is the distance between source pixels, so a step of 3 reads one
// component of interleaved triples.
void PRT_PARAM::pack_8pixels(unsigned char *dst, const unsigned char *src, int count, int step) {
    int full = count / 8;
    for (int i = 0; i < full; i++) {
        unsigned v = 0;
        for (int b = 0; b < 8; b++, src += step) v = (v << 1) | (*src != 0);
        dst[i] = (unsigned char)v;
    }
    int rest = count % 8;
    if (rest) {
        unsigned v = 0;
        for (int b = 0; b < rest; b++, src += step) v = (v << 1) | (*src != 0);
        // The leftover bits move to the high end and the rest of the byte is zero. Ten pixels
        // ending in 1, 0 leave the value 2, stored as 128 in the second byte.
        dst[full] = (unsigned char)(v << (8 - rest));
    }
}

// Packing over the source works because output byte i is stored only after pixels 8i to 8i+7 have
// been read.
void PRT_PARAM::pack_8pixels(unsigned char *buf, int count) { pack_8pixels(buf, buf, count, 1); }

NULL_PRT_PARAM::NULL_PRT_PARAM(RASTERISER *r, int N, int page, float dev_scale, float dev_aspect_ratio,
                               float dev_x_centre, float dev_y_centre, int res, float page_width, float page_length,
                               int orientation, int band_flag)
    : PRT_PARAM(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, res, band_flag, 0, page_width,
                page_length, orientation, no_print_destination) {}

// The count equals the bands completed, such as 17 for a banded sheet of 3150 rows.
void NULL_PRT_PARAM::flush_printer_buff(int) { flushes++; }

// Takes ownership of both objects and deletes them on each path, including when there is no driver
// to print with.
int print_sheet(PRT_PARAM *driver, RASTERISER *rasteriser, OBJECT_LIST *list) {
    if (!driver) {
        delete rasteriser;
        return -1;
    }
    if (!driver->print_failed()) {
        driver->init_printer_colours();
        driver->print_page(list);
    }
    // The driver goes first: its destructor frees the prepared images and closes the destination,
    // and only then is the shared flag final. The rasteriser it points to must outlive it.
    delete driver;
    delete rasteriser;
    return last_sheet_failed ? -1 : 0;
}
