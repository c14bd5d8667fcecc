// COMMENT_DIALOG: edits the first line of a document's comment; OK hands
// the text to its receiver and closes the dialog.
#ifndef VELM_EDITOR_COMMENT_DIALOG_H
#define VELM_EDITOR_COMMENT_DIALOG_H

#include <cstdint>

#include "toolkit/control_frame.h"

class BUTTON;
class TEXT_WIN;
class TITLE_FIELD;

class COMMENT_DIALOG : public CONTROL_FRAME {
  public:
    static const uint32_t VALID_WORD = 0x43d1a10cu;
    typedef TASK_FUNC<char *> COMPLETED_FUNC;

    COMMENT_DIALOG(const char *name, int x, int y, char *text, COMPLETED_FUNC completed, TASK *receiver);
    void init_control_frame() override {}
    void *get_derived_object() override { return this; }
    void ok_completed_func(MOUSE *current, MOUSE *previous);
    TEXT_WIN *get_text_win() const { return textwin; }
    uint32_t get_valid_word() const { return valid_word; }

  private:
    COMPLETED_FUNC completed;
    TASK *receiver;
    TEXT_WIN *textwin;
    TITLE_FIELD *title;
    BUTTON *ok_button;
    uint32_t valid_word;
};

COMMENT_DIALOG *get_comment_dialog_control(CONTROL *c);
COMMENT_DIALOG *get_comment_dialog_control(void *p);

#endif
