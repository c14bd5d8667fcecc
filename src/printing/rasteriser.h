// The band rasterisers: one band of a sheet in memory, drawn by the page
// engine in sheet dots: 24-bit colour, 8-bit palette, monochrome with
// halftoned images, halftoned grey and halftoned cyan-magenta-yellow; and
// the halftone cells and pen nibs of the halftoned kinds.
#ifndef VELM_PRINTING_RASTERISER_H
#define VELM_PRINTING_RASTERISER_H

#include "raster/types.h"

class COLOUR_SPACE;
class SCREEN_PALETTE;

// The part of an image's printed rectangle that is wanted, in dots of the
// unturned rectangle: columns x0 to x1 - 1, rows y0 to y1 - 1.
struct IMAGE_WINDOW {
    int x0, y0, x1, y1;
};

// An image made ready for one sheet.  Only the wanted window of the image
// at its printed size is held; the sizes are 32-bit.  Units are dots, or
// halftone cells for the halftoned kinds.
struct PREPARED_IMAGE {
    int xlen, ylen;    // the window held
    int col0, row0;    // its place in the whole scaled image
    int full_xlen, full_ylen;  // the whole scaled image
    int bytes_per_pixel;       // 1 (screen colours) or 4 (red, green, blue, spare)
    unsigned char *pixels;
};
void free_prepared_image(PREPARED_IMAGE *p);

struct PIXEL_C24 {
    unsigned char red, green, blue, spare;
};

class HALFTONE_COLOUR_SWATCH {
  public:
    HALFTONE_COLOUR_SWATCH(int levels, int shade);
    ~HALFTONE_COLOUR_SWATCH();
    HALFTONE_COLOUR_SWATCH(const HALFTONE_COLOUR_SWATCH &) = delete;
    HALFTONE_COLOUR_SWATCH &operator=(const HALFTONE_COLOUR_SWATCH &) = delete;
    int get_pixel_width() const { return cell_width; }
    int get(int x, int y) const;

  private:
    int levels;
    int shade;
    int cell_width;
    unsigned char *dots;
};

struct PEN_NIB_SHAPE {
    int count;
    const POINT *offsets;
};

struct PEN_NIB_DOT {
    int dx, dy, ink;
};

class PEN_NIB {
  public:
    PEN_NIB(const PEN_NIB_SHAPE *shape, int k, int j, const HALFTONE_COLOUR_SWATCH *cell);
    ~PEN_NIB();
    PEN_NIB(const PEN_NIB &) = delete;
    PEN_NIB &operator=(const PEN_NIB &) = delete;
    int count;
    PEN_NIB_DOT *dots;
};

class PEN_INK_SHADE {
  public:
    PEN_INK_SHADE(const PEN_NIB_SHAPE *shape, int levels);
    ~PEN_INK_SHADE();
    PEN_INK_SHADE(const PEN_INK_SHADE &) = delete;
    PEN_INK_SHADE &operator=(const PEN_INK_SHADE &) = delete;
    const PEN_NIB *get_pen_nib(int x, int y, int shade) const;

  private:
    int levels;
    int x_cell_width;
    int y_cell_width;
    int pen_count;
    PEN_NIB **pens;
};

class RASTERISER {
  public:
    RASTERISER() = default;
    virtual ~RASTERISER();
    RASTERISER(const RASTERISER &) = delete;
    RASTERISER &operator=(const RASTERISER &) = delete;

    virtual void init_printer_colours();
    virtual void add_image_palette_to_colour_map(SCRN_BLK *image, SCREEN_PALETTE *palette);
    virtual COLOUR_SPACE *get_printer_colour_space();
    virtual void set_printer_colour_space(COLOUR_SPACE *space);
    // Starts a band; 0, or -1 (reported) when its buffer cannot be made.
    virtual int init_band(int x0, int y0, int xlen, int ylen) = 0;
    virtual unsigned char *get_line24(int row);
    virtual unsigned char *get_line8(int row);
    virtual void convert_RGB_to_CMY_halftone();
    virtual void draw_fill_pixel_list(POINT *list, int count, int xc, int yc, int colour, int thickness);
    virtual void draw_circle(int xc, int yc, int radius, int colour, int thickness);
    virtual void draw_elipse(int xc, int yc, int xcorner, int ycorner, int colour, int thickness);
    virtual void draw_line(int x1, int y1, int x2, int y2, int colour, int thickness);
    virtual void draw_curve(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int colour,
                            int thickness);
    virtual void draw_arc(int xc, int yc, int xs, int ys, int xe, int ye, int colour, int thickness);
    // The image scaled to width x height dots, of which only the window is
    // kept; null (reported) when it cannot be made.
    virtual PREPARED_IMAGE *prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                          const IMAGE_WINDOW &window) = 0;
    PREPARED_IMAGE *prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height);
    virtual void draw_image(int x, int y, PREPARED_IMAGE *prepared, SCREEN_PALETTE *palette, int rotation) = 0;
    virtual void draw_fill_pixel_list(POINT *list, int count, int xc, int yc, int colour) = 0;
    virtual void draw_line(int x1, int y1, int x2, int y2, int colour) = 0;

    int get_x0() const { return x0; }
    int get_y0() const { return y0; }
    int get_xlen() const { return xlen; }
    int get_ylen() const { return ylen; }
    // Set once something could not be drawn (a colour this kind cannot
    // print, an allocation); the sheet then fails.  Reported once.
    int has_failed() const { return failed; }
    void clear_failure() { failed = 0; }

    static const POINT halftone2_lookup[17];
    static const POINT halftone5_lookup[17];
    static const POINT halftone10_lookup[17];
    static const POINT halftone17_lookup[17];
    // The table, cell width and pen-nib shape of a number of levels (2, 5,
    // 10 or 17); null table for any other.
    static const POINT *halftone_table(int levels);
    static int halftone_cell_width(int levels);
    static const PEN_NIB_SHAPE *pen_nib_shape(int levels);

  protected:
    void fail(const char *function, int line, const char *file, const char *text);
    // An outline too large for the raster's point lists, as chords.
    void draw_big_arc(double xc, double yc, double rx, double ry, double a0, double span, int colour, int thickness);
    // The block of width x height pixels stored by init_band: a new buffer
    // when the size changed, cleared every band.  -1 when it cannot be
    // made.
    int setup_band(unsigned char *&buffer, int bytes_per_pixel, int bx0, int by0, int bxlen, int bylen);
    // Whether the box (inclusive, sheet dots) can touch the band.
    bool touches_band(long x1, long y1, long x2, long y2) const;
    // Halftoned images: the image scaled at width / cell x height / cell.
    PREPARED_IMAGE *prepare_scaled(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                   const IMAGE_WINDOW &window, int cell, bool rgb);

    int x0 = 0;
    int y0 = 0;
    int xlen = 0;
    int ylen = 0;
    int failed = 0;
};

// Calls plot(x, y) for every dot of the one-dot line from (x1, y1) to
// (x2, y2) in 16.16 fixed point that falls in the band [bx0, bx1) x
// [by0, by1); the end point itself is not drawn.  Steps that cannot reach
// the band along the major axis are skipped unplotted.
template <class PLOT>
void for_each_line_dot(int x1, int y1, int x2, int y2, int bx0, int by0, int bx1, int by1, PLOT plot);

class RASTER_C8 : public RASTERISER {
  public:
    RASTER_C8();
    ~RASTER_C8() override;
    using RASTERISER::draw_fill_pixel_list;
    using RASTERISER::draw_line;
    using RASTERISER::prepare_image;
    void init_printer_colours() override;
    void add_image_palette_to_colour_map(SCRN_BLK *image, SCREEN_PALETTE *palette) override;
    COLOUR_SPACE *get_printer_colour_space() override;
    void set_printer_colour_space(COLOUR_SPACE *space) override;
    int init_band(int x0, int y0, int xlen, int ylen) override;
    unsigned char *get_line8(int row) override;
    PREPARED_IMAGE *prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                  const IMAGE_WINDOW &window) override;
    void draw_image(int x, int y, PREPARED_IMAGE *prepared, SCREEN_PALETTE *palette, int rotation) override;
    void draw_fill_pixel_list(POINT *list, int count, int xc, int yc, int colour) override;
    void draw_line(int x1, int y1, int x2, int y2, int colour) override;

  protected:
    unsigned char *band_buff = nullptr;
    COLOUR_SPACE *printer_colour_space = nullptr;
};

class RASTER_MONO : public RASTER_C8 {
  public:
    explicit RASTER_MONO(int levels);
    ~RASTER_MONO() override;
    using RASTERISER::prepare_image;
    PREPARED_IMAGE *prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                  const IMAGE_WINDOW &window) override;
    void draw_image(int x, int y, PREPARED_IMAGE *prepared, SCREEN_PALETTE *palette, int rotation) override;

  private:
    int levels;
    int cell_width;
    const POINT *halftone;
};

class RASTER_C24 : public RASTERISER {
  public:
    RASTER_C24();
    ~RASTER_C24() override;
    using RASTERISER::draw_fill_pixel_list;
    using RASTERISER::draw_line;
    using RASTERISER::prepare_image;
    int init_band(int x0, int y0, int xlen, int ylen) override;
    unsigned char *get_line24(int row) override;
    PREPARED_IMAGE *prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                  const IMAGE_WINDOW &window) override;
    void draw_image(int x, int y, PREPARED_IMAGE *prepared, SCREEN_PALETTE *palette, int rotation) override;
    void draw_fill_pixel_list(POINT *list, int count, int xc, int yc, int colour) override;
    void draw_line(int x1, int y1, int x2, int y2, int colour) override;

  private:
    unsigned char *band_buff = nullptr;
};

class RASTER_GREY : public RASTERISER {
  public:
    RASTER_GREY(int levels, float brightness, float contrast);
    ~RASTER_GREY() override;
    using RASTERISER::draw_fill_pixel_list;
    using RASTERISER::draw_line;
    using RASTERISER::prepare_image;
    int init_band(int x0, int y0, int xlen, int ylen) override;
    unsigned char *get_line8(int row) override;
    void draw_circle(int xc, int yc, int radius, int colour, int thickness) override;
    void draw_elipse(int xc, int yc, int xcorner, int ycorner, int colour, int thickness) override;
    void draw_line(int x1, int y1, int x2, int y2, int colour, int thickness) override;
    void draw_curve(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int colour,
                    int thickness) override;
    void draw_arc(int xc, int yc, int xs, int ys, int xe, int ye, int colour, int thickness) override;
    PREPARED_IMAGE *prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                  const IMAGE_WINDOW &window) override;
    void draw_image(int x, int y, PREPARED_IMAGE *prepared, SCREEN_PALETTE *palette, int rotation) override;
    void draw_fill_pixel_list(POINT *list, int count, int xc, int yc, int colour) override;
    void draw_line(int x1, int y1, int x2, int y2, int colour) override;
    int get_levels() const { return levels; }
    const unsigned char *get_grey_map() const { return grey_map; }

  private:
    bool set_pen(int colour);
    void draw_using_pen(int x, int y);

    unsigned char *band_buff = nullptr;
    int levels;
    [[maybe_unused]] float brightness;
    [[maybe_unused]] float contrast;
    int cell_width;
    const POINT *halftone;
    PEN_INK_SHADE *pens;
    int pen_shade = 0;
    unsigned char grey_map[256];
};

class RASTER_CMY : public RASTERISER {
  public:
    RASTER_CMY(int levels, float brightness, float contrast);
    ~RASTER_CMY() override;
    using RASTERISER::draw_fill_pixel_list;
    using RASTERISER::draw_line;
    using RASTERISER::prepare_image;
    int init_band(int x0, int y0, int xlen, int ylen) override;
    unsigned char *get_line24(int row) override;
    void convert_RGB_to_CMY_halftone() override;
    PREPARED_IMAGE *prepare_image(SCRN_BLK *image, SCREEN_PALETTE *palette, int width, int height,
                                  const IMAGE_WINDOW &window) override;
    void draw_image(int x, int y, PREPARED_IMAGE *prepared, SCREEN_PALETTE *palette, int rotation) override;
    void draw_fill_pixel_list(POINT *list, int count, int xc, int yc, int colour) override;
    void draw_line(int x1, int y1, int x2, int y2, int colour) override;

    // Operations the drawing paths do not use.
    PIXEL_C24 find_medium(int x, int y, int w, int h);
    PIXEL_C24 find_median(int x, int y, int w, int h);
    static int find_median_component(int count, int *values);
    static void sort_colour_component(int count, int *values);
    // Ink the first n dots of the cell whose first pixel is at band pixel
    // (x, y), in the cyan (red), magenta (green) or yellow (blue) plane.
    void set_red_pixel_fast(int x, int y, int n);
    void set_green_pixel_fast(int x, int y, int n);
    void set_blue_pixel_fast(int x, int y, int n);
    int map_pixel(int v) const;
    int scale(int v) const;
    int get_levels() const { return levels; }

  private:
    bool set_pens(int colour);
    void draw_using_pens(int x, int y);
    void invert_cells(int x, int y);
    void set_pixel_fast(int x, int y, int n, int plane);

    unsigned char *band_buff = nullptr;
    int levels;
    float brightness;
    [[maybe_unused]] float contrast;
    int cell_width;
    const POINT *halftone;
    int halftone_pixel_offset[17] = {};
    PEN_INK_SHADE *pens;
    int shade[3] = {};
};

// Red, green and blue to cyan, magenta and yellow shades (0 no ink to
// levels - 1) at a brightness (1.0 plain).
void cvrt_RGB_to_CMY(PIXEL_C24 colour, int levels, float brightness, int shades[3]);

// ---- template definition ----

template <class PLOT>
void for_each_line_dot(int x1, int y1, int x2, int y2, int bx0, int by0, int bx1, int by1, PLOT plot) {
    long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
    long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    long long xstep, ystep, count;
    bool x_major;
    if (adx == ady) {
        xstep = dx < 0 ? -65536 : 65536;
        ystep = dy < 0 ? -65536 : 65536;
        count = adx;
        x_major = true;
    } else if (adx < ady) {
        xstep = dx * 65536 / ady;
        ystep = dy < 0 ? -65536 : 65536;
        count = ady;
        x_major = false;
    } else {
        ystep = dy * 65536 / adx;
        xstep = dx < 0 ? -65536 : 65536;
        count = adx;
        x_major = true;
    }
    if (count == 0 || bx1 <= bx0 || by1 <= by0) return;
    // Along the major axis dot k lies at start + k * sign exactly, so the
    // steps that can reach the band form one range.
    long long start = x_major ? x1 : y1, lo = x_major ? bx0 : by0, hi = (x_major ? bx1 : by1) - 1;
    bool up = (x_major ? xstep : ystep) > 0;
    long long kmin, kmax;
    if (up) {
        kmin = lo - start;
        kmax = hi - start;
    } else {
        kmin = start - hi;
        kmax = start - lo;
    }
    if (kmin < 0) kmin = 0;
    if (kmax > count - 1) kmax = count - 1;
    if (kmin > kmax) return;
    long long x = (long long)x1 * 65536 + kmin * xstep, y = (long long)y1 * 65536 + kmin * ystep;
    for (long long k = kmin; k <= kmax; k++, x += xstep, y += ystep) {
        long long px = x >> 16, py = y >> 16;
        if (px >= bx0 && px < bx1 && py >= by0 && py < by1) plot(int(px), int(py));
    }
}

#endif
