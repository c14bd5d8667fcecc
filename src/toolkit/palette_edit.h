// PALETTE_EDIT: a frame of four sliders and three gang check boxes that
// edits one entry of the screen palette in place: red, green, blue, and a
// combined slider that moves the ganged components together.
#ifndef VELM_TOOLKIT_PALETTE_EDIT_H
#define VELM_TOOLKIT_PALETTE_EDIT_H

#include "toolkit/control_frame.h"

class SLIDER;
class CHECKBOX_FRAME;

class PALETTE_EDIT : public CONTROL_FRAME {
  public:
    // The smallest frame that holds the sliders, the boxes and the labels.
    static const int MIN_XLEN = 150, MIN_YLEN = 325;

    PALETTE_EDIT(const char *name, int x, int y);
    ~PALETTE_EDIT() override;

    void draw_control() override;
    void *get_derived_object() override { return this; }
    void init_control_frame() override;

    // Edits another entry: the sliders take its components.
    void select_colour_to_edit(int entry);
    // Writes the three components into the entry being edited.
    void modify_palette();
    int get_entry() const { return entry; }
    int get_red() const { return red; }
    int get_green() const { return green; }
    int get_blue() const { return blue; }
    SLIDER *get_red_slider() const { return red_slider; }
    SLIDER *get_green_slider() const { return green_slider; }
    SLIDER *get_blue_slider() const { return blue_slider; }
    SLIDER *get_combined_slider() const { return combined_slider; }

    // The sliders' callbacks (values 0 to 1000).
    void slider_red_log(int v);
    void slider_green_log(int v);
    void slider_blue_log(int v);
    void slider_combined_log(int v);
    // The gang check boxes' state, held here.
    int get_red_gang_enable(int id);
    void set_red_gang_enable(int id, int on);
    int get_green_gang_enable(int id);
    void set_green_gang_enable(int id, int on);
    int get_blue_gang_enable(int id);
    void set_blue_gang_enable(int id, int on);
    void checkbox_frame_log_func(long value);

    static int get_xlen() { return xlen; }
    static int get_ylen() { return ylen; }

  private:
    // "R%2d" and its twins under the sliders, in 6-bit units.
    void draw_label(int which, bool with_frame = false);

    int x, y;
    SLIDER *red_slider, *green_slider, *blue_slider, *combined_slider;
    CHECKBOX_FRAME *checkbox_frame;
    int red, green, blue;
    int combined_last;
    int red_gang, green_gang, blue_gang;
    int entry;

    static int xlen, ylen;
};

#endif
