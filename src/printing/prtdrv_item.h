// The option rows of the printer dialog (name and value of each choice),
// their fixed tables, and PRTDRV_ITEM: the small frame that shows one
// option as radio buttons, a list or a combo box.
#ifndef VELM_PRINTING_PRTDRV_ITEM_H
#define VELM_PRINTING_PRTDRV_ITEM_H

#include "toolkit/control_frame.h"

class CHECKBOX_FRAME;
class COMBOBOX;
class LABEL_FIELD;
class LISTBOX;

// One choice of an option: its name and its value (dots per inch,
// halftone levels or a number), or a paper size in inches.
class PRTDRV_ITEM_PARAM {
  public:
    explicit PRTDRV_ITEM_PARAM(const char *name) : name(name) {}
    PRTDRV_ITEM_PARAM(const char *name, int value) : name(name), value(value) {}
    PRTDRV_ITEM_PARAM(const char *name, float width, float length) : name(name), width(width), length(length) {}
    const char *get_name() const { return name; }
    int get_dpi() const { return value; }
    int get_halftone() const { return value; }
    float get_paper_width() const { return width; }
    float get_paper_length() const { return length; }

  private:
    const char *name;
    int value = 0;
    float width = 0;
    float length = 0;
};

// The choices of the options that every printer type shares.
extern const PRTDRV_ITEM_PARAM printer_type[6];
extern const PRTDRV_ITEM_PARAM printer_zoom[4];
extern const PRTDRV_ITEM_PARAM printer_halftone_id[4];
extern const PRTDRV_ITEM_PARAM printer_paper_size[4];
extern const PRTDRV_ITEM_PARAM printer_colour[3];
extern const PRTDRV_ITEM_PARAM printer_orientation[2];

// Reads a layout key of the printer dialog (a missing key stops the
// program, as every layout key does).
int prt_dlg_key(const char *key);

class PRTDRV_ITEM : public CONTROL_FRAME {
  public:
    static const int MAX_RADIO_BUTTONS = 32;

    // selection is the item's choice in static storage, so that it
    // outlives the item; callback(receiver) hears every change.
    PRTDRV_ITEM(const char *name, const char *label, int &selection, TASK_FUNC<> callback, TASK *receiver);
    ~PRTDRV_ITEM() override;
    void *get_derived_object() override { return this; }

    void init_control_frame() override {}
    virtual void use_combobox_format(int count, const PRTDRV_ITEM_PARAM *table);
    virtual void use_radio_buttons_format(int count, const PRTDRV_ITEM_PARAM *table);
    virtual void use_listbox_format(int count, const PRTDRV_ITEM_PARAM *table);
    // The chosen value as the dialog's row shows it.
    virtual const char *get_str();
    virtual void radio_button_log_change(long value);
    virtual int get_radio_button(int i);
    virtual void set_radio_button(int i, int state);
    virtual void combobox_change_log_func(int i);
    virtual int get_combobox_opt_cnt();
    virtual char *get_combobox_opt(int i);
    virtual void listbox_change_log_func(int i, int column);
    virtual int get_listbox_opt_cnt();
    virtual char *get_listbox_opt(int i);

    void notify_change();
    void make_active(int a) { active = a; }
    int is_active() const { return active; }
    int get_selection() const { return selection; }
    int get_opt_cnt() const { return opt_cnt; }
    const PRTDRV_ITEM_PARAM *get_opt_arr() const { return opt_arr; }
    LISTBOX *get_listbox() const { return listbox; }
    CHECKBOX_FRAME *get_radio_buttons() const { return radio_buttons; }

  protected:
    // Writes a refusal into the dialog's message field (and the log when
    // the item stands in no dialog).
    void show_message(const char *format, ...) VELM_PRINTF(2, 3);

    int active = 0;
    LABEL_FIELD *label = nullptr;
    CHECKBOX_FRAME *radio_buttons = nullptr;
    LISTBOX *listbox = nullptr;
    COMBOBOX *combobox = nullptr;
    int opt_cnt = 0;
    const PRTDRV_ITEM_PARAM *opt_arr = nullptr;
    int &selection;
    TASK_FUNC<> callback;
    TASK *receiver;
};

#endif
