// The page engine: the printing surface of one sheet.  It maps the drawing
// window's view onto the sheet (one sheet, or one tile of 2, 4 or 8),
// turns document coordinates into printer dots, prints the sheet in bands
// of 192 rows through a band rasteriser and keeps the images scaled for
// the sheet.  The drivers derive from it.
#ifndef VELM_PRINTING_PRT_PARAM_H
#define VELM_PRINTING_PRT_PARAM_H

#include <vector>

#include "printing/prt_channel.h"
#include "printing/rasteriser.h"
#include "raster/types.h"

class OBJECT_LIST;
class COLOUR_SPACE;
class SCREEN_PALETTE;

// The encoding of the PCL driver's monochrome rows (command-line flag "c"):
// 1 the shortest form, 2 run-length or raw, 3 delta row or raw, any other
// value raw.
extern int data_encoding_type;

class PRT_PARAM {
  public:
    // N: the drawing is spread over 2^N sheets (0 to 3); page: this sheet;
    // the view as the drawing window gave it; orientation 0 landscape, 1
    // portrait; path: the destination (null or empty: the spooler or the
    // numbered files; no_print_destination: none).  A failure is reported
    // and leaves the surface failed (print_failed), printing nothing.
    PRT_PARAM(RASTERISER *rasteriser, int N, int page, float dev_scale, float dev_aspect_ratio,
              float dev_x_centre, float dev_y_centre, int resolution, int banded, int halftone, float page_width,
              float page_length, int orientation, const char *path);
    virtual ~PRT_PARAM();
    PRT_PARAM(const PRT_PARAM &) = delete;
    PRT_PARAM &operator=(const PRT_PARAM &) = delete;

    virtual void print_page(OBJECT_LIST *list);
    virtual void draw_circle(float xc, float yc, float radius, int colour, int thickness);
    virtual void draw_elipse(float xc, float yc, float xcorner, float ycorner, int colour, int thickness);
    virtual void draw_line(float x1, float y1, float x2, float y2, int colour, int thickness);
    virtual void draw_rectangle(float x1, float y1, float x2, float y2, int colour, int thickness);
    virtual void draw_curve(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                            int colour, int thickness);
    virtual void draw_arc(float xc, float yc, float xs, float ys, float xe, float ye, int colour, int thickness);
    virtual void draw_image(float x1, float y1, float x2, float y2, SCRN_BLK *image, SCREEN_PALETTE *palette);
    virtual void flush_printer_buff(int rows) = 0;

    int get_page_width() const { return page_xdots > page_ydots ? page_xdots : page_ydots; }
    int get_page_length() const { return page_xdots < page_ydots ? page_xdots : page_ydots; }
    RASTERISER *get_rasteriser() const { return rasteriser; }
    int get_rotation() const { return rotation; }
    int get_resolution() const { return resolution; }
    int get_band_xlen() const { return band_xlen; }
    int get_band_ylen() const { return band_ylen; }
    int get_page_xdots() const { return page_xdots; }
    int get_page_ydots() const { return page_ydots; }
    // Rows of the sheet as printed band after band.
    int get_page_rows() const { return get_page_width(); }
    long get_dev_size() const { return dev_size; }
    long get_xoffset() const { return xoffset; }
    long get_yoffset() const { return yoffset; }
    int get_page_xshift() const { return page_xshift; }
    int get_page_yshift() const { return page_yshift; }
    int get_image_cache_count() const { return int(image_cache.size()); }

    POINT pdraw_translate(float x, float y) const;
    int pdraw_scale(float d) const;

    void init_printer_colours();
    void add_image_palette_to_colour_map(SCRN_BLK *image, SCREEN_PALETTE *palette);
    COLOUR_SPACE *get_printer_colour_space();
    void set_printer_colour_space(COLOUR_SPACE *space);

    static void pack_8pixels(unsigned char *dst, const unsigned char *src, int count, int step);
    static void pack_8pixels(unsigned char *buf, int count);

    // The channel of the sheet (prt_channel.h).
    int open_printer_channel() { return channel.open_printer_channel(); }
    int close_printer_channel() { return channel.close_printer_channel(); }
    int own_write(const void *data, int len) { return channel.own_write(data, len); }
    int own_write_str(const char *format, ...) VELM_PRINTF(2, 3);
    const char *get_path() const { return channel.get_path(); }

    // Whether anything failed on this sheet so far (reported when it
    // happened); a failed sheet stops drawing and its file is discarded.
    int print_failed() const;
    // Drivers report their own failures and then mark the sheet.
    void set_print_failed() { failed = 1; }

  protected:
    // Ends the destination (for drivers that must see the outcome before
    // their own part is gone); the base destructor calls it otherwise.
    void close_destination();

    RASTERISER *rasteriser;
    int rotation = 0;
    int page_xshift = 0;
    int page_yshift = 0;
    long dev_size = 0;
    long xoffset = 0;
    long yoffset = 0;
    PRINTER_CHANNEL channel;
    int resolution;
    int band_xlen = 0;
    int band_ylen = 192;
    int page_ydots = 0;
    int page_xdots = 0;
    int banded;
    int failed = 0;
    int destination_closed = 0;

  private:
    struct IMAGE_CACHE_ENTRY {
        SCRN_BLK *image;
        int width, height;
        IMAGE_WINDOW window;
        PREPARED_IMAGE *scaled;
    };
    // The part of a w x h image at dot (x, y) that can land on the sheet.
    bool sheet_window(POINT at, int w, int h, IMAGE_WINDOW &win) const;
    std::vector<IMAGE_CACHE_ENTRY> image_cache;
};

// A printing surface with no destination: prints into its rasteriser and
// sends nothing anywhere.  Tests and previews read the band it leaves.
class NULL_PRT_PARAM : public PRT_PARAM {
  public:
    NULL_PRT_PARAM(RASTERISER *rasteriser, int N, int page, float dev_scale, float dev_aspect_ratio,
                   float dev_x_centre, float dev_y_centre, int resolution, float page_width, float page_length,
                   int orientation, int banded = 1);
    void flush_printer_buff(int rows) override;
    int get_flush_count() const { return flushes; }

  private:
    int flushes = 0;
};

// Prints one sheet the way the printer dialog does: the colour set-up,
// the page, then the driver and after it its rasteriser are deleted.
// Returns 0, or -1 when the sheet failed (each failure was reported; the
// destination is closed and no partial file is left).
int print_sheet(PRT_PARAM *driver, RASTERISER *rasteriser, OBJECT_LIST *list);

#endif
