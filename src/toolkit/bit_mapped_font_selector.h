// BIT_MAPPED_FONT_SELECTOR: picks one of the registered bitmap fonts and
// shows a sample of it; the root menu's "bit mapped fonts" opens one whose
// choice becomes the default font of controls built afterwards.
#ifndef VELM_TOOLKIT_BIT_MAPPED_FONT_SELECTOR_H
#define VELM_TOOLKIT_BIT_MAPPED_FONT_SELECTOR_H

#include "toolkit/control_frame.h"

class BUTTON;
class LISTBOX;
class MESSAGE_FIELD;
class PICTURE_FIELD;
class TITLE_FIELD;

class BIT_MAPPED_FONT_SELECTOR : public CONTROL_FRAME {
  public:
    static const uint32_t BIT_MAPPED_FONT_SELECTOR_VALID_WORD = 0x332628CA;

    // completed receives the chosen font, null when none was chosen; the
    // selector deletes itself before it calls back.  The caller draws it.
    BIT_MAPPED_FONT_SELECTOR(const char *name, int x, int y, const char *title, TASK_FUNC<FONT *> completed,
                             TASK_FUNC<> aborted, TASK *receiver);
    ~BIT_MAPPED_FONT_SELECTOR() override;

    void init_control_frame() override;
    void *get_derived_object() override { return this; }

    // Button handlers.
    void ok_completed_func(MOUSE *current, MOUSE *previous);
    void aborted_func(MOUSE *current, MOUSE *previous);
    void completed_func();
    void aborted_func();
    // List handlers and data.
    void item_selected(int index, int column);
    void item_selected_and_accepted(int index, int column);
    int get_opt_cnt();
    char *get_opt(int index);
    // The picture field's drawing: the sample of the selected font.
    void draw_sample();

    int get_selected() const { return selected; }
    MESSAGE_FIELD *get_message_field() const { return message; }
    PICTURE_FIELD *get_picture() const { return picture; }
    LISTBOX *get_listbox() const { return listbox; }
    int get_sample_width() const { return sample_width; }

    uint32_t get_bit_mapped_font_selector_valid_word() const { return selector_valid_word; }

  private:
    int selected;
    int sample_width;
    TASK_FUNC<FONT *> completed;
    TASK_FUNC<> aborted;
    TASK *receiver;
    TITLE_FIELD *title;
    MESSAGE_FIELD *message;
    PICTURE_FIELD *picture;
    BUTTON *ok_button;
    BUTTON *cancel_button;
    LISTBOX *listbox;
    uint32_t selector_valid_word;
};

BIT_MAPPED_FONT_SELECTOR *get_bit_mapped_font_selector_control(CONTROL *c);
BIT_MAPPED_FONT_SELECTOR *get_bit_mapped_font_selector_control(void *p);

// The receiver of the root menu's selector: a chosen font becomes the
// default font; it frees itself after its callback.
class BIT_MAPPED_FONT_SELECTOR_TEST : public TASK {
  public:
    void completed_func(FONT *font);
    void aborted_func();
};

// The root menu's action for "bit mapped fonts": the selector
// "bit_mapped_font_selector" at (50, 50).
void bit_mapped_font_selector_proc(void *);

#endif
