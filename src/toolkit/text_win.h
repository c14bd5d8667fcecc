// TEXT_WIN: the multi-line text editor.  One buffer of fixed capacity holds
// the lines, separated by newlines; the window onto it scrolls both ways,
// a cache of the cells on screen lets a redraw paint only what changed,
// and Emacs-like keys move by words and delete words and lines into a
// delete buffer that Ctrl-Y brings back.
#ifndef VELM_TOOLKIT_TEXT_WIN_H
#define VELM_TOOLKIT_TEXT_WIN_H

#include <string>

#include "toolkit/control.h"

class TEXT_WIN : public CONTROL {
  public:
    static const uint32_t TEXT_WIN_VALID_WORD = 0x332635CA;

    // Key codes of the editing commands (the Esc prefix and Ctrl-K / Ctrl-Y
    // turn keys into them).
    enum {
        KEY_WORD_FORWARD = 513,
        KEY_WORD_BACKWARD = 514,
        KEY_DELETE_WORD_FORWARD = 515,
        KEY_DELETE_WORD_BACKWARD = 516,
        KEY_DELETE_LINE = 517,
        KEY_UNDELETE = 518,
    };

    // The rectangle is x, y to x + width - 1, y + height - 1; the text holds
    // at most `size` characters, `initial` is cut to size - 1.
    TEXT_WIN(const char *name, int x, int y, int width, int height, int size, const char *initial);
    ~TEXT_WIN() override;

    void draw_control() override;
    void init_control() override;
    void *get_derived_object() override { return this; }

    // Replaces the whole text (cut to size - 1) and puts the cursor at its
    // start.
    void write(const char *text);
    char *get_str() { return buff; }
    // The text, then the cursor.
    void refresh();

    // The window in characters (0 or below for a window too small for one).
    int get_width();
    int get_height();
    int text_x1() { return x1 + 8; }
    int text_y1() { return y1 + 4; }
    int text_x2() { return x2 - 8; }
    int text_y2() { return y2 - 4; }

    // A key code of the event pump.
    void write_char_to_text_win(int key);

    // Zone handlers; the character handler runs on the owner of the zone
    // the key arrived in and reaches its window through the zone's
    // character parameter.
    void set_text_focus(MOUSE *current, MOUSE *previous);
    void text_win_char_received(MOUSE *current, MOUSE *previous);

    int get_position() const { return position; }
    int get_cursor_column() const { return cursor_column; }
    int get_cursor_row() const { return cursor_row; }
    int get_hscroll() const { return hscroll; }
    int get_vscroll() const { return vscroll; }
    int get_size() const { return size; }
    uint32_t get_text_win_valid_word() const { return text_win_valid_word; }

    // What the last run of deletions gathered (shared by all text windows).
    static const std::string &get_delete_buff();

  private:
    int text_length() const { return length; }
    int cols();  // get_width(), never below 0
    int rows();  // get_height(), never below 0
    int find_start_of_line(int p);
    int find_end_of_line(int p);
    bool on_first_line();
    bool on_last_line();
    void cursor_right();
    void cursor_left();
    void cursor_up();
    void cursor_down();
    void cursor_home();
    void cursor_end();
    void place_column(int c);
    int find_start_of_next_word();
    int find_start_of_previous_word();
    void cursor_word_forward();
    void cursor_word_backward();
    void insert_char(int c);
    void delete_char();
    void delete_chars(int n);
    void start_delete_run();
    void delete_word_forward();
    void delete_word_backward();
    void delete_line();
    void undelete_text();
    void refresh_text_win_no_cursor();
    void write_char(int column, int line, int c);
    void clear_to_end_of_line(int column, int line);
    void text_win_cursor_toggle();
    void show_key_code(int key);

    int position;
    int cursor_column, cursor_row;
    int hscroll, vscroll;
    int clip_left, clip_right, clip_top, clip_bottom;
    int size;
    char *buff;
    int length;  // characters in buff, kept by every edit
    int font_width, font_height;
    int cache_len, win_rows, win_cols;
    char *win_cache;
    uint32_t text_win_valid_word;

    static int delete_buff_valid_flag;
    static int esc_prefix;
};

// The text after the first n newlines from p on (end when it has fewer);
// n is left holding how many were missing.  skip_lines counts whole blocks
// at a time and must agree with the plain walk.
const char *skip_lines(const char *p, const char *end, long &n);
const char *skip_lines_plain(const char *p, const char *end, long &n);

// Checking casts: "invalid CONTROL", then "invalid TEXT_WIN", fatal.
TEXT_WIN *get_text_win_control(CONTROL *c);
TEXT_WIN *get_text_win_control(void *p);

#endif
