// The 24-pin ESC/P driver of the "Epson LQ 570": bands as bit-image
// stripes of 24 rows.
#ifndef VELM_PRINTING_LQ570_H
#define VELM_PRINTING_LQ570_H

#include "printing/prt_param.h"

class LQ570_DRIVER : public PRT_PARAM {
  public:
    LQ570_DRIVER(RASTERISER *rasteriser, int N, int page, float dev_scale, float dev_aspect_ratio,
                 float dev_x_centre, float dev_y_centre, int resolution, int halftone, float page_width,
                 float page_length, int orientation, const char *path);
    ~LQ570_DRIVER() override;
    void flush_printer_buff(int rows) override;

  private:
    unsigned char *stripe_buff = nullptr;
};

#endif
