// PROPERTY_DIALOG: edits the colour, fill, thickness and line ends of a
// copy of a property and reports every change at once; the group and text
// box forms add a switch to the background property.
#ifndef VELM_OBJECTS_PROPERTY_DIALOG_H
#define VELM_OBJECTS_PROPERTY_DIALOG_H

#include "toolkit/control_frame.h"

class CHECKBOX_FRAME;
class COMBOBOX;
class ICON;
class LENS;
class PROPERTY;
class QUICK_PALETTE;

// The "property_window." settings.
struct PROPERTY_DIALOG_SETTINGS {
    int xlen, ylen, opt_x, opt_y;
    int quick_palette_x1, quick_palette_y1, quick_palette_xlen, quick_palette_ylen;
    int dropper_x, dropper_y, beaker_x, beaker_y;
    int line_end_x, line_end_y, line_end_xlen, line_end_ylen, line_end_height;
    int line_start_x, line_start_y, line_start_xlen, line_start_ylen, line_start_height;
    int thickness_x, thickness_y, thickness_xlen, thickness_ylen, thickness_height;
    int group_background_x, group_background_y, text_background_x, text_background_y;
    void read();
};

class PROPERTY_DIALOG : public CONTROL_FRAME {
  public:
    static const uint32_t PROPERTY_DIALOG_VALID_WORD = 0x33261BCA;
    static const int CELL_WIDTH = 16, CELL_HEIGHT = 20;
    static const int SEARCHED_CELLS = 16;
    static const int LINE_END_OPTIONS = 6, THICKNESS_OPTIONS = 12;

    // Works on a clone of `property`, which keeps its change callback.
    PROPERTY_DIALOG(const char *name, int x, int y, PROPERTY *property, int self_destruct);
    ~PROPERTY_DIALOG() override;

    void init_control_frame() override;
    void draw_control() override;
    void *get_derived_object() override { return this; }

    PROPERTY *get_property() const { return property; }
    int is_self_destruct() const { return self_destruct; }
    QUICK_PALETTE *get_quick_palette() const { return quick_palette; }
    LENS *get_lens() const { return lens; }

    // The changes; each ends by telling the property's owner.
    void quick_palette_pressed(int i);
    void quick_palette_changed();
    void set_filled_property(int id, int state);
    int get_filled_property(int id);
    void filled_frame_log(long v);
    void set_line_end_start(int type);
    void set_line_end_end(int type);
    void set_line_thickness(int option);
    void dropper_pressed_func(MOUSE *current, MOUSE *previous);
    void pick_palette_object(MOUSE *current, MOUSE *previous);
    void pick_palette_object_abort(MOUSE *current, MOUSE *previous);
    void screen_entered(MOUSE *current, MOUSE *previous);

    // The combo boxes' lists.
    int get_line_end_opt_cnt() { return LINE_END_OPTIONS; }
    int get_thickness_opt_cnt() { return THICKNESS_OPTIONS; }
    void draw_line_end_opt(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c);
    void draw_line_start_opt(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c);
    void draw_thickness_opt(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c);

    uint32_t get_property_dialog_valid_word() const { return property_dialog_valid_word; }

  protected:
    PROPERTY *property;
    int self_destruct;
    CHECKBOX_FRAME *filled_frame;
    COMBOBOX *line_end_combobox, *line_start_combobox, *thickness_combobox;
    QUICK_PALETTE *quick_palette;
    ICON *dropper;
    LENS *lens;
    uint32_t property_dialog_valid_word;

  private:
    void select_cell(int i);
};

// The option pictures, shared with the tests: a line end (head at the
// right), a line start (head at the left) and a thickness; colours entry
// 2 (background) and 3 (line) of c.
void draw_line_end_option(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c);
void draw_line_start_option(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c);
void draw_thickness_option(int i, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c);

// The group's and the text box's dialogs: mode 1 edits the object's own
// property, mode 0 its background property.
class SWITCHING_PROPERTY_DIALOG : public PROPERTY_DIALOG {
  public:
    int get_mode() const { return mode; }
    void switch_pressed(MOUSE *current, MOUSE *previous);
    void switch_released(MOUSE *, MOUSE *) {}

  protected:
    SWITCHING_PROPERTY_DIALOG(const char *name, int x, int y, PROPERTY *shown, PROPERTY *own, PROPERTY *background,
                              int mode, int self_destruct, const char *icon_x_key, const char *icon_y_key,
                              const char *icon_name, SCRN_BLK *up, SCRN_BLK *down);
    ~SWITCHING_PROPERTY_DIALOG() override;
    virtual SWITCHING_PROPERTY_DIALOG *make_other() = 0;

    char *dialog_name;
    int x, y;
    PROPERTY *own, *background;
    int mode;
    ICON *switch_icon;
};

class GROUP_PROPERTY_DIALOG : public SWITCHING_PROPERTY_DIALOG {
  public:
    GROUP_PROPERTY_DIALOG(const char *name, int x, int y, PROPERTY *own, PROPERTY *background, int mode,
                          int self_destruct);

  protected:
    SWITCHING_PROPERTY_DIALOG *make_other() override;
};

class TEXT_PROPERTY_DIALOG : public SWITCHING_PROPERTY_DIALOG {
  public:
    TEXT_PROPERTY_DIALOG(const char *name, int x, int y, PROPERTY *own, PROPERTY *background, int mode,
                         int self_destruct);

  protected:
    SWITCHING_PROPERTY_DIALOG *make_other() override;
};

// Checking casts: "invalid CONTROL", then "invalid PROPERTY_DIALOG", fatal.
PROPERTY_DIALOG *get_property_dialog_control(CONTROL *c);
PROPERTY_DIALOG *get_property_dialog_control(void *p);

// Installs the property dialogs and the category editor behind the
// properties' dialog hooks.  Called at start-up.
void install_property_dialogs();

#endif
