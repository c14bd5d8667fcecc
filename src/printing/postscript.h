// The PostScript driver: one sheet as an Encapsulated PostScript text,
// each drawing operation a stroked path, images as hexadecimal colorimage
// data.
#ifndef VELM_PRINTING_POSTSCRIPT_H
#define VELM_PRINTING_POSTSCRIPT_H

#include "printing/prt_param.h"

// Turns drawing calls into PostScript text as they arrive. The constructor opens the output and
// writes the header, the prolog and the page matrix; each draw method then translates its points
// to dots, sets colour and width, and appends one stroked path that relies on that matrix.
// flush_printer_buff writes the end of the page and the destructor closes the output, so drawing
// has to fall between construction and the flush.
class POSTSCRIPT_DRIVER : public PRT_PARAM {
  public:
    POSTSCRIPT_DRIVER(RASTERISER *rasteriser, int N, int page, float dev_scale, float dev_aspect_ratio,
                      float dev_x_centre, float dev_y_centre, int resolution, int halftone, float page_width,
                      float page_length, int orientation, const char *path);
    ~POSTSCRIPT_DRIVER() override;

    void draw_circle(float xc, float yc, float radius, int colour, int thickness) override;
    void draw_elipse(float xc, float yc, float xcorner, float ycorner, int colour, int thickness) override;
    void draw_line(float x1, float y1, float x2, float y2, int colour, int thickness) override;
    void draw_rectangle(float x1, float y1, float x2, float y2, int colour, int thickness) override;
    void draw_curve(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int colour,
                    int thickness) override;
    void draw_arc(float xc, float yc, float xs, float ys, float xe, float ye, int colour, int thickness) override;
    void draw_image(float x1, float y1, float x2, float y2, SCRN_BLK *image, SCREEN_PALETTE *palette) override;
    void flush_printer_buff(int rows) override;

    void setcolour(int colour);
    void setlinewidth(int thickness);
    void write_hex(const unsigned char *data, int len);
    // Takes a position and size already in dots; the override above converts drawing coordinates
    // and calls it.
    void draw_image(int x, int y, SCRN_BLK *image, SCREEN_PALETTE *palette, int rotation, int width, int height);

    // The prolog lines written after the bounding box.
    static const char *const prolog[];

  private:
    int current_colour = -1;
    // The last width written; -1 makes the first real thickness differ, so it gets written.
    int current_line_width = -1;
};

#endif
