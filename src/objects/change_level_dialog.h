// CHANGE_LEVEL_DIALOG: moves one object of a drawing to another level of
// its window's object list (0 drawn first, at the back), with a spinner and
// the buttons FRONT and BACK; every change is applied and shown at once, and
// the dialog closes as soon as the pointer leaves it.
#ifndef VELM_OBJECTS_CHANGE_LEVEL_DIALOG_H
#define VELM_OBJECTS_CHANGE_LEVEL_DIALOG_H

#include "toolkit/control_frame.h"

class BUTTON;
class GRAPHIC_OBJECT_CORE;
class SPINNER;

class CHANGE_LEVEL_DIALOG : public CONTROL_FRAME {
  public:
    static const uint32_t CHANGE_LEVEL_DIALOG_VALID_WORD = 0x33262FCA;

    // The window and its list are those of the object's frame (the
    // drawing window services of dwin_object_hooks.h).  The caller draws it.
    CHANGE_LEVEL_DIALOG(const char *name, int x, int y, GRAPHIC_OBJECT_CORE *object);
    ~CHANGE_LEVEL_DIALOG() override;

    void init_control_frame() override;
    void *get_derived_object() override { return this; }

    // The spinner's client: the level typed or stepped to.
    void log_func(float value);
    void front_button_pressed();
    void back_button_pressed();
    // The handlers of the two buttons' zones.
    void front_button_pressed(MOUSE *current, MOUSE *previous);
    void back_button_pressed(MOUSE *current, MOUSE *previous);
    // The whole-screen zone behind the dialog: the pointer left it.
    void self_destruct(MOUSE *current, MOUSE *previous);
    // Repaints the window where the object lies.
    void refresh();

    GRAPHIC_OBJECT_CORE *get_object() const { return object; }
    SPINNER *get_spinner() const { return spinner; }
    BUTTON *get_front_button() const { return front_button; }
    BUTTON *get_back_button() const { return back_button; }
    uint32_t get_change_level_dialog_valid_word() const { return dialog_valid_word; }

  private:
    GRAPHIC_OBJECT_CORE *object;
    SPINNER *spinner;
    BUTTON *front_button;
    BUTTON *back_button;
    uint32_t dialog_valid_word;
};

// Checking casts: "invalid CONTROL", then "invalid CHANGE_LEVEL_DIALOG", fatal.
CHANGE_LEVEL_DIALOG *get_change_level_dialog_control(CONTROL *c);
CHANGE_LEVEL_DIALOG *get_change_level_dialog_control(void *p);

// Makes the object menu's "level" open the dialog
// (object_core_services.change_level).
void install_change_level_dialog();

#endif
