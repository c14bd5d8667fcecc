// BUTTON: a push button with a caption; it calls its click callback on the
// press (not on the release).
#ifndef VELM_TOOLKIT_BUTTON_H
#define VELM_TOOLKIT_BUTTON_H

#include "toolkit/control.h"

class BUTTON : public CONTROL {
  public:
    static const uint32_t BUTTON_VALID_WORD = 0x332611CA;

    // The click callback receives the records of this turn and the last.
    BUTTON(const char *name, int x, int y, int width, int height, const char *caption, TASK_MOUSE_FUNC click,
           TASK *receiver);
    ~BUTTON() override;

    void draw_control() override;
    void init_control() override;
    void focus_lost() override;
    void *get_derived_object() override { return this; }

    void set_text(const char *caption);
    const char *get_text() const { return caption; }
    void set_pressed_status(int pressed);
    int get_pressed_status() const { return pressed; }
    int text_x1();
    int text_y1();

    // Zone handlers.
    void button_option_selected(MOUSE *current, MOUSE *previous);
    void button_option_deselected(MOUSE *current, MOUSE *previous);

    uint32_t get_button_valid_word() const { return button_valid_word; }

  private:
    int pressed;
    char *caption;
    TASK_MOUSE_FUNC click;
    TASK *receiver;
    uint32_t button_valid_word;
};

BUTTON *get_button_control(CONTROL *c);
BUTTON *get_button_control(void *p);

// Heap copy of a text (an empty text for null), freed with delete[].
char *widget_strdup(const char *s);

// The do-nothing zone handler, for putting a slot back.
inline TASK_MOUSE_FUNC task_dummy() { return &TASK::dummy_func; }

// The body of a checking cast of a widget class T: a wrong CONTROL word
// stops the program with "invalid CONTROL", a wrong class word with the
// class's own message.  Used inside each cast so that the report names it.
#define WIDGET_CHECKED_CAST(T, ctl, word_getter, WORD, message)                                      \
    do {                                                                                             \
        CONTROL *c_ = (ctl);                                                                         \
        if (!c_ || c_->validate_control_object())                                                    \
            X_FATAL("invalid CONTROL\n");                                                            \
        T *t_ = dynamic_cast<T *>(c_);                                                               \
        if (!t_ || t_->word_getter() != (WORD))                                                      \
            X_FATAL(message);                                                                        \
        return t_;                                                                                   \
    } while (0)

#endif
