// The PCL raster driver of the "HP Deskjet 500C": monochrome rows sent raw,
// run-length or as deltas from the row above; colour as three planes.
#ifndef VELM_PRINTING_HP500C_H
#define VELM_PRINTING_HP500C_H

#include "printing/prt_param.h"

class HP500C_DRIVER : public PRT_PARAM {
  public:
    HP500C_DRIVER(RASTERISER *rasteriser, int N, int page, float dev_scale, float dev_aspect_ratio,
                  float dev_x_centre, float dev_y_centre, int resolution, int halftone, int colour,
                  float page_width, float page_length, int orientation, const char *path);
    ~HP500C_DRIVER() override;
    void flush_printer_buff(int rows) override;

    int encode_rll_row(int len, const unsigned char *src);
    int encode_drc_row(int len, const unsigned char *row, const unsigned char *seed);
    static int choose_encoding_type(int raw_len, int rll_len, int drc_len);
    const unsigned char *get_rll_buff() const { return rll_buff; }
    const unsigned char *get_drc_buff() const { return drc_buff; }

  private:
    void flush_mono(int rows);
    void flush_colour(int rows);

    int colour_flag;
    unsigned char *rll_buff = nullptr;
    unsigned char *drc_buff = nullptr;
    unsigned char *plane_buff = nullptr;
};

#endif
