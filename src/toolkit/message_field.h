// MESSAGE_FIELD: a bordered one-line text display written printf-style,
// for the prompts, names and errors of dialogs.
#ifndef VELM_TOOLKIT_MESSAGE_FIELD_H
#define VELM_TOOLKIT_MESSAGE_FIELD_H

#include "settings/err_log.h"
#include "toolkit/control.h"

class MESSAGE_FIELD : public CONTROL {
  public:
    static const uint32_t MESSAGE_FIELD_VALID_WORD = 0x33261FCA;
    static const int FORMAT_BUFF_LEN = 4096;

    // The rectangle is x, y to x + width - 1, y + height - 1.
    MESSAGE_FIELD(const char *name, int x, int y, int width, int height);
    ~MESSAGE_FIELD() override;

    // Null before the first write.
    const char *get_control_text() override { return text; }
    void set_control_text(const char *t) override;
    void draw_control() override;
    void *get_derived_object() override { return this; }

    // Replaces the text with the printf-style result (at most 4095
    // characters; a null format gives an empty text) and redraws a visible
    // field.  An empty text leaves what the field shows until its next full
    // draw.
    void write(const char *format, ...) VELM_PRINTF(2, 3);

    int text_x1() { return x1 + 8; }
    int text_y1() { return y1 + 4; }
    int text_x2() { return x2 - 8; }
    int text_y2() { return y2 - 4; }

    uint32_t get_message_field_valid_word() const { return message_field_valid_word; }

  private:
    int capacity;
    char *text;
    uint32_t message_field_valid_word;

    static char format_buff[FORMAT_BUFF_LEN];
};

// Checking casts: "invalid CONTROL", then "invalid MESSAGE_FIELD", fatal.
MESSAGE_FIELD *get_message_field_control(CONTROL *c);
MESSAGE_FIELD *get_message_field_control(void *p);

#endif
