// The PPM driver: a sheet as a raw PPM file through the netpbm library,
// one band row per image row.
#ifndef VELM_PRINTING_PPMPRT_H
#define VELM_PRINTING_PPMPRT_H

#include <cstdio>

#include "printing/prt_param.h"

class PPMPRT_DRIVER : public PRT_PARAM {
  public:
    PPMPRT_DRIVER(RASTERISER *rasteriser, int N, int page, float dev_scale, float dev_aspect_ratio,
                  float dev_x_centre, float dev_y_centre, int resolution, int halftone, float page_width,
                  float page_length, int orientation, const char *path);
    ~PPMPRT_DRIVER() override;
    void flush_printer_buff(int rows) override;

    int get_image_width() const { return image_width; }
    int get_image_height() const { return image_height; }

  private:
    FILE *file = nullptr;
    void *row_buff = nullptr;  // netpbm pixels of one row
    PRINT_FILE out;
    int image_width = 0;
    int image_height = 0;
    int rows_written = 0;
    int header_written = 0;
};

#endif
