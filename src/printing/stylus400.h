// The ESC/P2 raster driver of the "Epson Stylus 400": ESC . graphics rows,
// monochrome or three colour planes with run-length compression.
#ifndef VELM_PRINTING_STYLUS400_H
#define VELM_PRINTING_STYLUS400_H

#include "printing/prt_param.h"

class STYLUS400_DRIVER : public PRT_PARAM {
  public:
    STYLUS400_DRIVER(RASTERISER *rasteriser, int N, int page, float dev_scale, float dev_aspect_ratio,
                     float dev_x_centre, float dev_y_centre, int resolution, int halftone, int colour,
                     float page_width, float page_length, int orientation, const char *path);
    ~STYLUS400_DRIVER() override;
    void flush_printer_buff(int rows) override;
    int encode_rll_row(int len, const unsigned char *src);
    const unsigned char *get_rll_buff() const { return rll_buff; }

  private:
    void flush_mono(int rows);
    void flush_colour(int rows);

    int colour_flag;
    unsigned char *plane_buff = nullptr;
    unsigned char *rll_buff = nullptr;
};

#endif
