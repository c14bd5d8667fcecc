// COMBOBOX: a one-line choice with a drop-down button.  The closed box
// shows the chosen option, as text in a text field or painted by the client
// in a picture field; the button opens a list box below the box listing
// every option, and a click in the list chooses one.  The options stay with
// the client, who hears the chosen index.
#ifndef VELM_TOOLKIT_COMBOBOX_H
#define VELM_TOOLKIT_COMBOBOX_H

#include "toolkit/listbox.h"

class ICON;
class PICTURE_FIELD;
class TEXT_FIELD;

// selected(index); the count, option-text and draw callbacks are those of
// the list box.
typedef void (TASK::*COMBOBOX_SELECTED_FUNC)(int);

class COMBOBOX : public CONTROL_FRAME {
  public:
    static const uint32_t COMBOBOX_VALID_WORD = 0x33261DCA;

    // Text form: the drop-down area reaches down to y2.
    COMBOBOX(const char *name, int x1, int y1, int x2, int y2, int selected, COMBOBOX_SELECTED_FUNC selected_cb,
             LISTBOX_COUNT_FUNC count_cb, LISTBOX_TEXT_FUNC text_cb, TASK *receiver);
    // Image form: rows of row_height painted by the client.
    COMBOBOX(const char *name, int x1, int y1, int x2, int y2, int selected, COMBOBOX_SELECTED_FUNC selected_cb,
             int row_height, LISTBOX_COUNT_FUNC count_cb, LISTBOX_DRAW_FUNC draw_cb, TASK *receiver);
    // Closes an open list as the button would.
    ~COMBOBOX() override;

    void draw_control() override;
    void *get_derived_object() override { return this; }
    void init_control_frame() override;

    int get_selected() const { return selected; }
    // Stores the index without redrawing or telling the client.
    void set_selected(int i) { selected = i; }
    // Text form: the selected option's text (null when there is none);
    // image form: null.
    char *get_str();

    // The client's callbacks, for the drop-down list.
    int get_cnt();
    char *get_opt(int i);
    void draw_opt(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c);

    // Show the selected option in the closed box.
    void refresh_item();
    void refresh_image_item();

    // The closed box and the drop-down area.
    int frame_x1() const { return x1; }
    int frame_y1() const { return y1; }
    int frame_x2() const { return x1 + field_width - 1; }
    int frame_y2() const { return y1 + closed_height - 1; }
    int listbox_x1() const { return x1; }
    int listbox_y1() const { return y1 + closed_height; }
    int listbox_x2() const { return x1 + list_width - 1; }
    int listbox_y2() const { return y1 + closed_height + list_height - 1; }
    int get_field_width() const { return field_width; }
    int get_closed_height() const { return closed_height; }
    int get_row_height() const { return row_height; }
    int is_open() const { return listbox != nullptr; }
    LISTBOX *get_listbox() const { return listbox; }
    ICON *get_drop_down_icon() const { return drop_down_icon; }
    TEXT_FIELD *get_text_field() const { return value_textfield; }
    PICTURE_FIELD *get_picture() const { return picture; }

    // Handlers: the drop-down button, the list's choice, the text field.
    void drop_down_pressed_func(MOUSE *current, MOUSE *previous);
    void image_drop_down_pressed_func(MOUSE *current, MOUSE *previous);
    void drop_down_released_func(MOUSE *current, MOUSE *previous);
    void drop_down_down_func(MOUSE *current, MOUSE *previous);
    void item_selected(int index, int column);
    void image_item_selected(int index, int column);
    void completed_func(char *text);
    void aborted_func();

    uint32_t get_combobox_valid_word() const { return combobox_valid_word; }

  private:
    void build(int x1, int y1, int x2, int y2);
    void add_drop_down_icon(TASK_MOUSE_FUNC pressed);
    // Whether the selected index names one of the client's options.
    bool selected_in_range();
    void close_list();
    void open_list(bool image);
    void paint_selected_image();

    int row_height;
    int selected;
    int field_width;
    int closed_height;
    int list_width, list_height;
    TEXT_FIELD *value_textfield;
    PICTURE_FIELD *picture;
    ICON *drop_down_icon;
    LISTBOX *listbox;
    SCRN_BLK *saved;
    COMBOBOX_SELECTED_FUNC selected_cb;
    LISTBOX_COUNT_FUNC count_cb;
    LISTBOX_TEXT_FUNC text_cb;
    LISTBOX_DRAW_FUNC draw_cb;
    TASK *receiver;
    uint32_t combobox_valid_word;
};

COMBOBOX *get_combobox_control(CONTROL *c);
COMBOBOX *get_combobox_control(void *p);

#endif
