// PRINTER_DIALOG: the dialog of the drawing window's print command.  Eight
// rows show printer, zoom, resolution, halftone, paper size, colour, file
// and orientation; a click on a row shows that option's item below them;
// OK prints the drawing sheet after sheet with the chosen set-up.  The
// printer type and every choice last for the whole run.
#ifndef VELM_PRINTING_PRINTER_DIALOG_H
#define VELM_PRINTING_PRINTER_DIALOG_H

#include <string>

#include "printing/printer_setup.h"
#include "toolkit/control_frame.h"

class BUTTON;
class MESSAGE_FIELD;
class OBJECT_LIST;
class TITLE_FIELD;

class PRINTER_DIALOG : public CONTROL_FRAME {
  public:
    static const uint32_t PRINTER_DIALOG_VALID_WORD = 0x33261ECA;
    static const int ROW_CNT = 8;

    struct ROW {
        const char *label;
        void (PRINTER_DIALOG::*selected)(MOUSE *, MOUSE *);
        PRTDRV_ITEM *(PRINTER_DRIVER_SETUP::*select)(TASK_FUNC<>, TASK *);
        const char *(PRINTER_DRIVER_SETUP::*get_selected_str)();
        PRTDRV_ITEM *(PRINTER_DRIVER_SETUP::*get_prtdrv_item)();
    };
    static const ROW current_setting[ROW_CNT];

    struct PRINTER_TYPE {
        const char *name;
        PRINTER_DRIVER_SETUP *(*builder)();
    };
    static const PRINTER_TYPE printer_types[6];

    static int selected_printer_type;
    static PRINTER_DRIVER_SETUP *current_driver_setup;

    PRINTER_DIALOG(const char *name, int x, int y, const char *title, const OBJECT_LIST *list, float dev_scale,
                   float dev_aspect_ratio, float dev_x_centre, float dev_y_centre, TASK_FUNC<> completed,
                   TASK_FUNC<> aborted, TASK *receiver);
    ~PRINTER_DIALOG() override;
    void draw_control() override;
    void *get_derived_object() override { return this; }
    void init_control_frame() override;

    // Prints every sheet; 0, or -1 when a sheet failed or could not be
    // started (the reason was reported and is shown in the message field).
    int print(PRINTER_DRIVER_SETUP *setup, OBJECT_LIST *list, float dev_scale, float dev_aspect_ratio,
              float dev_x_centre, float dev_y_centre);
    // The destination of sheet i of 2^N for a file name: empty for the
    // spooler, the name itself for one sheet or a command ("!..." that
    // names no file), else numbered at the first "." within the first 8
    // characters.  A name starting with "!" that names a file is made
    // "./!..." so that it is never taken for a command.
    static std::string sheet_name(const std::string &filename, int N, int sheet);

    void selected(int row, MOUSE *current, MOUSE *previous);
    void selected_0(MOUSE *c, MOUSE *p) { selected(0, c, p); }
    void selected_1(MOUSE *c, MOUSE *p) { selected(1, c, p); }
    void selected_2(MOUSE *c, MOUSE *p) { selected(2, c, p); }
    void selected_3(MOUSE *c, MOUSE *p) { selected(3, c, p); }
    void selected_4(MOUSE *c, MOUSE *p) { selected(4, c, p); }
    void selected_5(MOUSE *c, MOUSE *p) { selected(5, c, p); }
    void selected_6(MOUSE *c, MOUSE *p) { selected(6, c, p); }
    void selected_7(MOUSE *c, MOUSE *p) { selected(7, c, p); }
    void selected_8(MOUSE *c, MOUSE *p) { selected(8, c, p); }
    void selected_9(MOUSE *c, MOUSE *p) { selected(9, c, p); }
    void select_printer_type(int type);
    void update_printer_type();
    void update_option();
    void update_all_options();
    void completed_func();
    void ok_completed_func(MOUSE *current, MOUSE *previous);
    void aborted_func();
    void aborted_func(MOUSE *current, MOUSE *previous) { (void)current, (void)previous, aborted_func(); }
    void dummy_list_func(int, int) {}

    int get_current_row() const { return current_row; }
    MESSAGE_FIELD *get_row_field(int i) const { return i >= 0 && i < ROW_CNT ? row_fields[i] : nullptr; }
    MESSAGE_FIELD *get_message_field() const { return message; }
    PRTDRV_ITEM *get_option_frame() const { return option_frame; }
    BUTTON *get_ok_button() const { return ok_button; }
    BUTTON *get_cancel_button() const { return cancel_button; }
    uint32_t get_printer_dialog_valid_word() const { return printer_dialog_valid_word; }

  private:
    void write_row(int i, PRTDRV_ITEM *item);
    // Shows a refusal or a failure in the message field.
    void show_message(const std::string &text);

    const OBJECT_LIST *list;
    float dev_scale;
    float dev_aspect_ratio;
    float dev_x_centre;
    float dev_y_centre;
    TASK_FUNC<> completed;
    TASK_FUNC<> aborted;
    TASK *receiver;
    BUTTON *ok_button;
    BUTTON *cancel_button;
    MESSAGE_FIELD *message;
    TITLE_FIELD *title;
    int current_row = 0;
    MESSAGE_FIELD *row_fields[ROW_CNT];
    PRTDRV_ITEM *option_frame = nullptr;
    uint32_t printer_dialog_valid_word = 0;
    int option_x1, option_y1, option_width, option_height;
};

// Checking casts: "invalid CONTROL", then "invalid PRINTER_DIALOG", fatal.
PRINTER_DIALOG *get_printer_dialog_control(CONTROL *c);
PRINTER_DIALOG *get_printer_dialog_control(void *p);

#endif
