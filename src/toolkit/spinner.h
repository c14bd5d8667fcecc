// SPINNER: a numeric entry, a text field holding the number with two arrow
// icons that step it up and down (repeating while held).  Every change is
// offered to the client, which may put in a value of its own with
// set_value from inside its callback.
#ifndef VELM_TOOLKIT_SPINNER_H
#define VELM_TOOLKIT_SPINNER_H

#include "toolkit/control_frame.h"

class ICON;
class TEXT_FIELD;

class SPINNER : public CONTROL_FRAME {
  public:
    static const uint32_t SPINNER_VALID_WORD = 0x332617CA;
    static const int LEAD_IN = 75;
    static const int INTERVAL = 10;

    // The rectangle is given by its corners.  The client is called as
    // client(value).  The integer form shows its value with "%.0f" and
    // steps by 1.  The format is kept as the caller's pointer.
    SPINNER(const char *name, int x1, int y1, int x2, int y2, TASK_FUNC<float> client, TASK *receiver,
            int initial);
    SPINNER(const char *name, int x1, int y1, int x2, int y2, TASK_FUNC<float> client, TASK *receiver,
            const char *format, float initial, float step);
    ~SPINNER() override;

    const char *get_control_text() override;
    // The text read as a number, then set_value.
    void set_control_text(const char *text) override;
    void *get_derived_object() override { return this; }
    void init_control_frame() override;

    // The field's text as a number: text that is no number, or one that is
    // not finite as a float, reads as 0.
    float get_value();
    void set_value(float v);

    // Callbacks of the field and the arrows.
    void completed_func(char *text);
    void aborted_func();
    void inc_pressed_func(MOUSE *current, MOUSE *previous);
    void dec_pressed_func(MOUSE *current, MOUSE *previous);
    void inc_down_func(MOUSE *current, MOUSE *previous);
    void dec_down_func(MOUSE *current, MOUSE *previous);

    TEXT_FIELD *get_value_textfield() const { return value_textfield; }
    ICON *get_inc_icon() const { return inc_icon; }
    ICON *get_dec_icon() const { return dec_icon; }
    const char *get_format() const { return format; }
    uint32_t get_spinner_valid_word() const { return spinner_valid_word; }

    // The number a text stands for, as get_value reads it.
    static float read_number(const char *text);

  private:
    void complete_construction(int x1, int y1, int x2, int y2, const char *format, float initial, float step);
    void step_by(float d);

    TEXT_FIELD *value_textfield;
    ICON *inc_icon;
    ICON *dec_icon;
    TASK_FUNC<float> client;
    TASK *receiver;
    int value_set;
    const char *format;
    float step;
    uint32_t spinner_valid_word;
};

// Checking casts: "invalid CONTROL", then "invalid SPINNER", fatal.
SPINNER *get_spinner_control(CONTROL *c);
SPINNER *get_spinner_control(void *p);

#endif
