// BAR_GAGE: a horizontal or vertical bar filled in proportion to a value
// from 0 to 1000.
#ifndef VELM_TOOLKIT_BAR_GAGE_H
#define VELM_TOOLKIT_BAR_GAGE_H

#include "toolkit/control.h"

// Holds a scaled value beside the rail length it last filled, so that a new value can be drawn as
// a difference, while the rail methods work out the geometry from the control's coordinates on
// each call.
class BAR_GAGE : public CONTROL {
  public:
    static const uint32_t BAR_GAGE_VALID_WORD = 0x332638CA;
    enum { HORIZONTAL = 1 };

    // gauge_type 1 is horizontal, anything else vertical (filled from the
    // top).
    BAR_GAGE(const char *name, int x, int y, int width, int height, int gauge_type, int above_tide_colour,
             int below_tide_colour);
    ~BAR_GAGE() override;

    void set_control_text(const char *text) override;
    void pre_draw() override;
    void draw_control() override;
    void *get_derived_object() override { return this; }

    void set_val(int v);
    // Returns the scaled value: after set_val(250) this is 250000.
    int get_value() const { return value; }
    int get_tide_mark() const { return tide_mark; }
    int rail_x1();
    int rail_y1();
    int rail_x2();
    int rail_y2();
    int rail_len();
    int step();

    uint32_t get_bar_gage_valid_word() const { return bar_gage_valid_word; }

  private:
    int tide_for(int v);
    void show_tide_mark(int from, int to, int colour);

    int gauge_type;
    int above_colour;
    int below_colour;
    int value;
    // In pixels along the rail, from 0 up to the rail length at the last computation.
    int tide_mark;
    uint32_t bar_gage_valid_word;
};

BAR_GAGE *get_bar_gage_control(CONTROL *c);
BAR_GAGE *get_bar_gage_control(void *p);

#endif
