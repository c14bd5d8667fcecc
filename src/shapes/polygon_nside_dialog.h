// CHANGE_POLYGON_NSIDE_DIALOG: the small dialog of the polygon menu's
// "N side" option, a spinner that changes the side count in place; it
// deletes itself when the pointer leaves it.
#ifndef VELM_SHAPES_POLYGON_NSIDE_DIALOG_H
#define VELM_SHAPES_POLYGON_NSIDE_DIALOG_H

#include "toolkit/control_frame.h"

class POLYGON_OBJECT;
class SPINNER;
struct MOUSE;

class CHANGE_POLYGON_NSIDE_DIALOG : public CONTROL_FRAME {
  public:
    static const uint32_t VALID_WORD = 0x332633ca;
    CHANGE_POLYGON_NSIDE_DIALOG(const char *name, int x, int y, POLYGON_OBJECT *polygon);
    void *get_derived_object() override { return this; }
    void init_control_frame() override;
    void log_func(float v);
    void self_destruct(MOUSE *current, MOUSE *previous);
    uint32_t get_valid_word() const { return valid_word; }
    SPINNER *get_spinner() const { return spinner; }
    POLYGON_OBJECT *get_polygon() const { return polygon; }

    // Called when the dialog deletes itself (tests watch it); null: none.
    static void (*deleted_hook)(CHANGE_POLYGON_NSIDE_DIALOG *);

  private:
    POLYGON_OBJECT *polygon;
    SPINNER *spinner = nullptr;
    int width = 90, height = 40, spinner_x1 = 10, spinner_y1 = 10, spinner_width = 70, spinner_height = 20;
    uint32_t valid_word = 0;
};

CHANGE_POLYGON_NSIDE_DIALOG *get_change_polygon_nside_dialog_control(CONTROL *c);
CHANGE_POLYGON_NSIDE_DIALOG *get_change_polygon_nside_dialog_control(void *c);

// Makes the polygon menu's "N side" open this dialog (and draw it).
void install_polygon_nside_dialog();

#endif
