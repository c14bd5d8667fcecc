// The PNG driver: a sheet as an 8-bit palette PNG file, one band row per
// image row.
#ifndef VELM_PRINTING_PNGPRT_H
#define VELM_PRINTING_PNGPRT_H

#include <cstdio>

#include "printing/prt_param.h"
#include "raster/palette.h"

struct png_struct_def;
struct png_info_def;

class PNGPRT_DRIVER : public PRT_PARAM {
  public:
    PNGPRT_DRIVER(RASTERISER *rasteriser, int N, int page, float dev_scale, float dev_aspect_ratio,
                  float dev_x_centre, float dev_y_centre, int resolution, int halftone, float page_width,
                  float page_length, int orientation, const char *path);
    ~PNGPRT_DRIVER() override;
    void print_page(OBJECT_LIST *list) override;
    void flush_printer_buff(int rows) override;

    int get_image_width() const { return image_width; }
    int get_image_height() const { return image_height; }

  private:
    void restore_system_palette();

    FILE *file = nullptr;
    png_struct_def *png = nullptr;
    png_info_def *info = nullptr;
    PRINT_FILE out;
    int image_width = 0;
    int image_height = 0;
    int header_written = 0;
    int rows_written = 0;
    // The system colours the sheet's palette displaced, put back when the
    // sheet is done (screen dumps read them).
    PALETTE_ENTRY saved_system[256];
    int palette_changed = 0;
    OBJECT_LIST *printed = nullptr;
};

#endif
