// The question a drawing window asks before unsaved changes would be lost
// (Close, Quit, and the root menu's "exit"): discard them, or cancel and
// keep everything.  Laid out from the default font.
#ifndef VELM_EDITOR_UNSAVED_QUESTION_H
#define VELM_EDITOR_UNSAVED_QUESTION_H

#include "toolkit/control_frame.h"

class BUTTON;
class DWIN;
class LABEL_FIELD;

class UNSAVED_QUESTION : public CONTROL_FRAME {
  public:
    // For one window (discard closes it), or with none for the program's
    // exit (discard ends the program).
    explicit UNSAVED_QUESTION(DWIN *owner);
    ~UNSAVED_QUESTION() override;
    void init_control_frame() override {}
    void *get_derived_object() override { return this; }

    void discard_pressed(MOUSE *current, MOUSE *previous);
    void cancel_pressed(MOUSE *current, MOUSE *previous);

    BUTTON *get_discard_button() const { return discard; }
    BUTTON *get_cancel_button() const { return cancel; }
    DWIN *get_owner() const { return owner; }

    // "exit" asks this while a window has unsaved changes.
    static void ask_before_exit();
    static UNSAVED_QUESTION *exit_question;

  private:
    DWIN *owner;
    LABEL_FIELD *text;
    BUTTON *discard;
    BUTTON *cancel;
};

#endif
