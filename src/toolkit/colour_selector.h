// COLOUR_SELECTOR: a quick palette with a dropper that picks a colour from
// anywhere on the screen; LOCAL_COLOUR_SELECTOR: one that opens at the
// pointer and closes itself when the pointer leaves it.
#ifndef VELM_TOOLKIT_COLOUR_SELECTOR_H
#define VELM_TOOLKIT_COLOUR_SELECTOR_H

#include "toolkit/control_frame.h"

class QUICK_PALETTE;
class LENS;
class ICON;

// The "colour_selector." settings.
struct COLOUR_SELECTOR_SETTINGS {
    int window_xlen, window_ylen;
    int window_quick_palette_x1, window_quick_palette_y1;
    int window_quick_palette_xlen, window_quick_palette_ylen;
    int dropper_x1, dropper_y1;
    // Reads every key (a missing one stops the program, as every look-up).
    void read();
};

class COLOUR_SELECTOR : public CONTROL_FRAME {
  public:
    static const int CELL_WIDTH = 16, CELL_HEIGHT = 20;
    // The cells the search and the pick use.
    static const int SEARCHED_CELLS = 16;

    // left and right receive a palette index.
    COLOUR_SELECTOR(const char *name, int x, int y, int colour, TASK_FUNC<int> left, TASK_FUNC<int> right,
                    TASK *receiver);
    ~COLOUR_SELECTOR() override;

    void init_control_frame() override;
    void draw_control() override;
    void *get_derived_object() override { return this; }

    // Whether the settings give the quick palette its 16 cells; reports
    // what is wrong when they do not.  Check before making a selector.
    static int settings_usable();

    void quick_palette_left_mouse_button_pressed(int i);
    void quick_palette_right_mouse_button_pressed(int i);
    void select_quick_palette_entry(int i);
    void quick_palette_changed();
    void dropper_pressed_func(MOUSE *current, MOUSE *previous);
    void dropper_released_func(MOUSE *current, MOUSE *previous);
    void pick_palette_object(MOUSE *current, MOUSE *previous);
    void pick_palette_object_abort(MOUSE *current, MOUSE *previous);

    int get_colour() const { return colour; }
    QUICK_PALETTE *get_quick_palette() const { return quick_palette; }
    ICON *get_dropper() const { return dropper; }
    LENS *get_lens() const { return lens; }

  protected:
    int colour;
    QUICK_PALETTE *quick_palette;
    TASK_FUNC<int> right_cb, left_cb;
    TASK *receiver;
    LENS *lens;
    ICON *dropper;
};

class LOCAL_COLOUR_SELECTOR : public COLOUR_SELECTOR {
  public:
    LOCAL_COLOUR_SELECTOR(const char *name, int x, int y, int colour, TASK_FUNC<int> left, TASK_FUNC<int> right,
                          TASK *receiver);
    ~LOCAL_COLOUR_SELECTOR() override;

    void init_control_frame() override;

    // Checks the settings, makes the selector and draws it; null (with the
    // report) when the settings cannot give it its cells.
    static LOCAL_COLOUR_SELECTOR *open(const char *name, int x, int y, int colour, TASK_FUNC<int> left,
                                       TASK_FUNC<int> right, TASK *receiver);

    // The zone handler of the rest of the screen.
    void screen_entered(MOUSE *current, MOUSE *previous);

    // The one that is open.
    static LOCAL_COLOUR_SELECTOR *local_colour_selector;
};

#endif
