// ICON: a picture button with pressed, released and held-down callbacks and
// an accelerating auto-repeat while it is held.
#ifndef VELM_TOOLKIT_ICON_H
#define VELM_TOOLKIT_ICON_H

#include "toolkit/control.h"

// The clock of the widgets' repeats (icons, slider paging); defaults to
// get_ticks_since_last_call.  Tests install their own.
extern long (*widget_tick_source)(long &previous);

class ICON : public CONTROL {
  public:
    static const uint32_t ICON_VALID_WORD = 0x332616CA;
    static const int TIMED_REPEATS = 50;

    // Every callback receives the records of this turn and the last.
    ICON(const char *name, int x, int y, SCRN_BLK *up, SCRN_BLK *down, TASK_MOUSE_FUNC pressed,
         TASK_MOUSE_FUNC released, TASK_MOUSE_FUNC held_down, TASK *receiver, int lead_in, int interval);
    // Without a position: the rectangle comes with append_control.
    ICON(const char *name, SCRN_BLK *up, SCRN_BLK *down, TASK_MOUSE_FUNC pressed, TASK_MOUSE_FUNC released,
         TASK_MOUSE_FUNC held_down, TASK *receiver, int lead_in, int interval);
    ~ICON() override;

    void draw_control() override;
    void init_control() override;
    void *get_derived_object() override { return this; }

    // Zone handlers.
    void icon_pressed(MOUSE *current, MOUSE *previous);
    void icon_down(MOUSE *current, MOUSE *previous);
    void icon_released(MOUSE *current, MOUSE *previous);
    void icon_deactivated(MOUSE *current, MOUSE *previous);

    int get_repeats_left() const { return repeats_left; }
    int get_countdown() const { return countdown; }
    int is_held() const { return held; }
    uint32_t get_icon_valid_word() const { return icon_valid_word; }

  private:
    void release(MOUSE *current, MOUSE *previous);

    long repeat_clock;
    int countdown;
    int lead_in;
    int interval;
    int repeats_left;
    SCRN_BLK *up_image;
    SCRN_BLK *down_image;
    TASK_MOUSE_FUNC pressed_cb;
    TASK_MOUSE_FUNC released_cb;
    TASK_MOUSE_FUNC held_cb;
    TASK *receiver;
    int held;
    uint32_t icon_valid_word;
};

ICON *get_icon_control(CONTROL *c);
ICON *get_icon_control(void *p);

#endif
