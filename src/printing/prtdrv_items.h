// The option items of the printer dialog, one kind per option.  Each kind
// keeps its choice and values in static storage: they outlive the items,
// which the dialog rebuilds often, and last for the whole run.
#ifndef VELM_PRINTING_PRTDRV_ITEMS_H
#define VELM_PRINTING_PRTDRV_ITEMS_H

#include <string>

#include "printing/prtdrv_item.h"

class FILE_SELECTOR;
class MESSAGE_FIELD;
class SPINNER;

class NULL_PRTDRV_ITEM : public PRTDRV_ITEM {
  public:
    NULL_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    static int selected_object;
};

class PRINTER_PRTDRV_ITEM : public PRTDRV_ITEM {
  public:
    PRINTER_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    static int selected_printer;
};

class ZOOM_PRTDRV_ITEM : public PRTDRV_ITEM {
  public:
    ZOOM_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    // The exponent N: the drawing is spread over 2^N sheets.
    int get_zoom() { return selection; }
    static int selected_page_zoom;
};

// The resolutions of one printer type.  The last resolution chosen on any
// printer (exact_resolution) selects the nearest one this printer offers.
class RESOLUTION_PRTDRV_ITEM : public PRTDRV_ITEM {
  public:
    RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver, int count, const PRTDRV_ITEM_PARAM *table);
    void set_radio_button(int i, int state) override;
    virtual int get_resolution() { return bestfit_resolution; }
    static int selected_resolution;
    static int exact_resolution;
    static int bestfit_resolution;

  protected:
    // For kinds that lay out something else than radio buttons.
    RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    void choose_best_fit(int count, const PRTDRV_ITEM_PARAM *table);
};

class HP500C_RESOLUTION_PRTDRV_ITEM : public RESOLUTION_PRTDRV_ITEM {
  public:
    HP500C_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    static const PRTDRV_ITEM_PARAM resolutions[4];
};

class STYLUS400_RESOLUTION_PRTDRV_ITEM : public RESOLUTION_PRTDRV_ITEM {
  public:
    STYLUS400_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    static const PRTDRV_ITEM_PARAM resolutions[3];
};

class LQ570_RESOLUTION_PRTDRV_ITEM : public RESOLUTION_PRTDRV_ITEM {
  public:
    LQ570_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    static const PRTDRV_ITEM_PARAM resolutions[2];
};

// A PostScript page has no resolution to choose: it always goes out at
// 1000 dots per inch.
class POSTSCRIPT_RESOLUTION_PRTDRV_ITEM : public RESOLUTION_PRTDRV_ITEM {
  public:
    POSTSCRIPT_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    int get_resolution() override { return 1000; }
};

class PNGPRT_RESOLUTION_PRTDRV_ITEM : public RESOLUTION_PRTDRV_ITEM {
  public:
    PNGPRT_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    static const PRTDRV_ITEM_PARAM resolutions[15];
};

class PPMPRT_RESOLUTION_PRTDRV_ITEM : public RESOLUTION_PRTDRV_ITEM {
  public:
    PPMPRT_RESOLUTION_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    static const PRTDRV_ITEM_PARAM resolutions[15];
};

class HALFTONE_PRTDRV_ITEM : public PRTDRV_ITEM {
  public:
    HALFTONE_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    int get_halftone();
    static int selected_halftone;
};

class PAPER_SIZE_PRTDRV_ITEM : public PRTDRV_ITEM {
  public:
    PAPER_SIZE_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    const char *get_str() override;
    void set_radio_button(int i, int state) override;
    float get_width() { return paper_width; }
    float get_length() { return paper_length; }
    void paper_width_changed(float value);
    void paper_length_changed(float value);
    SPINNER *get_width_spinner() const { return width_spinner; }
    SPINNER *get_length_spinner() const { return length_spinner; }
    static int selected_paper_size;
    static float paper_width;
    static float paper_length;

  private:
    SPINNER *width_spinner;
    SPINNER *length_spinner;
    std::string str;
};

class COLOUR_PRTDRV_ITEM : public PRTDRV_ITEM {
  public:
    COLOUR_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    const char *get_str() override;
    // 0 black and white or grey, 1 colour (with or without black ink).
    int get_colour() { return selected_colour == 0 ? 0 : 1; }
    float get_brightness() { return brightness; }
    float get_contrast() { return contrast; }
    void brightness_changed(float value);
    void contrast_changed(float value);
    SPINNER *get_brightness_spinner() const { return brightness_spinner; }
    SPINNER *get_contrast_spinner() const { return contrast_spinner; }
    static int selected_colour;
    static float brightness;
    static float contrast;

  private:
    SPINNER *brightness_spinner;
    SPINNER *contrast_spinner;
    std::string str;
};

// Where the sheets go: the spooler, or a file (or command) accepted in the
// embedded file selector once "print to file" is chosen.
class FILE_PRTDRV_ITEM : public PRTDRV_ITEM {
  public:
    FILE_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    ~FILE_PRTDRV_ITEM() override;
    const char *get_str() override;
    const char *get_filename() { return get_str(); }
    void completed_func(FILE_SELECTOR *selector);
    void aborted_func(FILE_SELECTOR *selector);
    int get_printfile(int index);
    void set_printfile(int index, int state);
    FILE_SELECTOR *get_file_selector() const { return file_selector; }
    CHECKBOX_FRAME *get_printfile_buttons() const { return printfile_buttons; }
    static int selected_file;
    static std::string filename;
    static int printfile_enabled;

  private:
    FILE_SELECTOR *file_selector;
    CHECKBOX_FRAME *printfile_buttons;
    // The selector's own message field, taken off the screen but kept, as
    // the selector writes to it on every click.
    MESSAGE_FIELD *hidden_message;
};

class ORIENTATION_PRTDRV_ITEM : public PRTDRV_ITEM {
  public:
    ORIENTATION_PRTDRV_ITEM(TASK_FUNC<> callback, TASK *receiver);
    // 0 landscape, 1 portrait.
    int get_orientation() { return selection; }
    static int selected_orientation;
};

#endif
