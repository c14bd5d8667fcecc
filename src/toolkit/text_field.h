// TEXT_FIELD: the one-line text editor of dialogs.  It keeps its text in a
// buffer of fixed capacity, shows a window of it that scrolls sideways and
// marks the cursor with an inverted cell; Return and Esc go to its client.
#ifndef VELM_TOOLKIT_TEXT_FIELD_H
#define VELM_TOOLKIT_TEXT_FIELD_H

#include "settings/err_log.h"
#include "toolkit/control.h"

class TEXT_FIELD : public CONTROL {
  public:
    static const uint32_t TEXT_FIELD_VALID_WORD = 0x332615CA;
    static const int FORMAT_BUFF_LEN = 4096;

    // The rectangle is x, y to x + width - 1, y + height - 1.  The field
    // holds at most `length` characters; `initial` is cut to length - 1.
    // completed(text) receives the field's own buffer on Return, aborted()
    // runs on Esc.
    TEXT_FIELD(const char *name, int x, int y, int width, int height, int length, const char *initial,
               TASK_FUNC<char *> completed, TASK_FUNC<> aborted, TASK *receiver);
    ~TEXT_FIELD() override;

    const char *get_control_text() override { return buff; }
    void set_control_text(const char *text) override;
    void draw_control() override;
    void init_control() override;
    void *get_derived_object() override { return this; }

    // Replaces the text with the printf-style result (cut to length - 1);
    // the cursor goes to the end.  A null format gives an empty text.
    void write(const char *format, ...) VELM_PRINTF(2, 3);
    char *get_str() { return buff; }
    // The text and then the cursor.
    void refresh();

    // Width of the visible window in characters (may be 0 or below for a
    // field narrower than one cell).
    int field_len();
    int text_x1() { return x1 + 8; }
    int text_y1() { return y1 + 4; }
    int text_x2() { return x2 - 8; }
    int text_y2() { return y2 - 4; }

    // A key code of the event pump (characters as their byte, cursor and
    // editing keys as 256 + scan code).
    void write_char_to_text_field(int key);

    // Zone handlers.  The character handler runs on whatever control owns
    // the zone the key arrived in: it reaches its field only through the
    // zone's character parameter.
    void set_text_focus(MOUSE *current, MOUSE *previous);
    void text_field_char_received(MOUSE *current, MOUSE *previous);

    int get_cursor_column() const { return cursor_column; }
    int get_scroll() const { return scroll; }
    int get_position() const { return cursor_column + scroll; }
    int get_length() const { return length; }

    uint32_t get_text_field_valid_word() const { return text_field_valid_word; }

  private:
    void insert_char(int c);
    void delete_char();
    void cursor_end();
    void cursor_left();
    void cursor_right();
    void copy_text(const char *text);
    void clamp_cursor();
    int cells();  // field_len(), never below 0
    int text_line_top();
    void refresh_text_field_no_cursor();
    void text_field_cursor_toggle();
    void show_key_code(int key);

    int cursor_column;
    int scroll;
    TASK *receiver;
    TASK_FUNC<char *> completed;
    TASK_FUNC<> aborted;
    int length;
    char *buff;
    uint32_t text_field_valid_word;

    static char format_buff[FORMAT_BUFF_LEN];
};

// Checking casts: "invalid CONTROL", then "invalid TEXT_FIELD", fatal.
TEXT_FIELD *get_text_field_control(CONTROL *c);
TEXT_FIELD *get_text_field_control(void *p);

// Gives the keyboard routing of every zone that still leads to `control`
// back to no handler: a text control calls it when it goes away, so that no
// key reaches a control that no longer exists.
void take_back_text_routing(CONTROL *control);

#endif
