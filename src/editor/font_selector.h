// FONT_SELECTOR: chooses or defines a vector font for a drawing window,
// with FONT_LIST, the names and sizes it lists; the window's "Font" entry
// opens it.
#ifndef VELM_EDITOR_FONT_SELECTOR_H
#define VELM_EDITOR_FONT_SELECTOR_H

#include "toolkit/control_frame.h"

class BUTTON;
class DWIN;
class LISTBOX;
class MESSAGE_FIELD;
class SPINNER;
class TEXT_FIELD;
class TITLE_FIELD;
class VCHAR;

// One listed font: its name (at most 31 characters kept) and its size in
// thousandths of the template's.
struct FONT_DESC {
    char name[32];
    int size;
};

class FONT_LIST {
  public:
    FONT_LIST() = default;
    ~FONT_LIST();
    FONT_LIST(const FONT_LIST &) = delete;
    FONT_LIST &operator=(const FONT_LIST &) = delete;

    void reset() { count = 0; }
    void append(const char *name, int size);
    int get_len() const { return count; }
    // Both stop the program with "invalid indx = %d\n" outside the list.
    const char *get_name(int i) const;
    int get_size(int i) const;

  private:
    void check(int i) const;
    int count = 0;
    int capacity = 0;
    FONT_DESC *descs = nullptr;
};

class FONT_SELECTOR : public CONTROL_FRAME {
  public:
    static const uint32_t FONT_SELECTOR_VALID_WORD = 0x332618CA;

    // The selector deletes itself before it calls back; the caller draws it.
    FONT_SELECTOR(const char *name, int x, int y, const char *title, const char *initial_name, DWIN *window,
                  TASK_FUNC<char *> completed, TASK_FUNC<> aborted, TASK *receiver);
    ~FONT_SELECTOR() override;

    void init_control_frame() override;
    void draw_control() override;
    void *get_derived_object() override { return this; }

    // Handlers of the children.
    void ok_completed_func(MOUSE *current, MOUSE *previous);
    void ok_completed_func();
    void textfield_completed_func(char *text);
    void aborted_func(MOUSE *current, MOUSE *previous);
    void aborted_func();
    void add_func(MOUSE *current, MOUSE *previous);
    void add_func();
    void font_item_selected(int index, int column);
    void font_item_selected_and_accepted(int index, int column);
    void fontsize_spinner_log_func(float value);
    int get_opt_cnt();
    char *get_opt(int index);

    void refresh_font_selector();
    void completed_func(const char *font_name, int size);

    const FONT_LIST &get_font_list() const { return font_list; }
    int get_selected() const { return selected; }
    VCHAR *get_preview_font() const { return new_vchar; }
    DWIN *get_window() const { return window; }
    TEXT_FIELD *get_name_field() const { return fontname_textfield; }
    MESSAGE_FIELD *get_message_field() const { return message; }
    SPINNER *get_spinner() const { return fontsize_spinner; }
    LISTBOX *get_listbox() const { return listbox; }
    BUTTON *get_ok_button() const { return ok_button; }
    BUTTON *get_cancel_button() const { return cancel_button; }
    BUTTON *get_add_button() const { return add_button; }
    // Pad 1 shows the selected registry font, pad 2 the spinner's size.
    void get_pad(int n, int &px1, int &py1, int &px2, int &py2) const;

    uint32_t get_font_selector_valid_word() const { return selector_valid_word; }

  private:
    void show_selection(int index);
    void draw_preview_letter(int colour);
    int viewport_scale() const;

    DWIN *window;
    TASK_FUNC<char *> completed;
    TASK_FUNC<> aborted;
    TASK *receiver;
    VCHAR *new_vchar = nullptr;
    int selected = 0;
    FONT_LIST font_list;
    int drawpad_width, drawpad_height;
    int pad_x[2], pad_y[2];
    char row[64];
    TITLE_FIELD *title;
    TEXT_FIELD *fontname_textfield;
    MESSAGE_FIELD *message;
    BUTTON *ok_button;
    BUTTON *cancel_button;
    BUTTON *add_button;
    LISTBOX *listbox;
    SPINNER *fontsize_spinner;
    uint32_t selector_valid_word;
};

FONT_SELECTOR *get_font_selector_control(CONTROL *c);
FONT_SELECTOR *get_font_selector_control(void *p);

// Tells the window's keyboard text box to use a font (its
// send_change_font_signal); installed with the text box.  Null: the log
// notes it once.
extern void (*font_selector_change_textbox_font)(DWIN *window, int font);

// Makes the drawing windows' "Font" entry open the selector.
void install_font_selector();

#endif
