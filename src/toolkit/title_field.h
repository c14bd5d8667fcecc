// TITLE_FIELD: the title bar of a window; dragging it moves the top-level
// frame it belongs to.
#ifndef VELM_TOOLKIT_TITLE_FIELD_H
#define VELM_TOOLKIT_TITLE_FIELD_H

#include "toolkit/control.h"

class TITLE_FIELD : public CONTROL {
  public:
    static const uint32_t TITLE_FIELD_VALID_WORD = 0x332621CA;

    TITLE_FIELD(const char *name, int x, int y, int width, int height, const char *title);
    ~TITLE_FIELD() override;

    void draw_control() override;
    void init_control() override;
    void *get_derived_object() override { return this; }

    void set_title(const char *title);
    const char *get_title() const { return title; }
    ZONE_ARR *get_drag_layer() const { return drag_layer; }

    // Zone handlers.
    void left_button_pressed(MOUSE *current, MOUSE *previous);
    void mouse_moved(MOUSE *current, MOUSE *previous);
    void left_button_released(MOUSE *current, MOUSE *previous);

    uint32_t get_title_field_valid_word() const { return title_valid_word; }

  private:
    char *title;
    ZONE_ARR *drag_layer;
    uint32_t title_valid_word;
};

TITLE_FIELD *get_title_field_control(CONTROL *c);
TITLE_FIELD *get_title_field_control(void *p);

// Shared by the title bars of windows and menus: a layer with one zone over
// the whole screen that sends every movement to `moved` and the left
// release to `released`, pushed on top of the zone layers.
ZONE_ARR *push_screen_drag_layer(TASK *receiver, TASK_MOUSE_FUNC moved, TASK_MOUSE_FUNC released);
// Moves the top-level frame of a control by the pointer's movement since the
// last turn.
void move_top_frame_with_pointer(CONTROL *c, MOUSE *current, MOUSE *previous);
// Ends a drag: deletes the layer and frees the moving image of the
// top-level frame.
void end_screen_drag(ZONE_ARR *&layer, CONTROL *c);

#endif
