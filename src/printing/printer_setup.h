// The printer set-ups: one per printer type of the printer dialog.  A
// set-up offers the dialog one option item per row, reports the chosen
// values and builds, for each sheet, the rasteriser and the driver.
#ifndef VELM_PRINTING_PRINTER_SETUP_H
#define VELM_PRINTING_PRINTER_SETUP_H

#include "printing/prtdrv_items.h"

// Defines what a printer type must supply to the dialog and shares the rest in a base class. A
// set-up makes an option item through a select_ method, reports its text and value through the
// getters, and finally receives the values in build_driver, which returns the driver of one sheet.
// The items are static members of the base, so they outlast a change of set-up object. A new
// printer type has to implement build_driver and select_resolution, and overrides needs_file if it
// cannot print without a name.
class PRT_PARAM;

// Has no data members per object; its state is the static items and the retired list. Two set-ups
// alive at once therefore work on the same items.
class PRINTER_DRIVER_SETUP {
  public:
    PRINTER_DRIVER_SETUP() = default;
    // Virtual because the builders return base pointers, through which a set-up is deleted. The
    // option items are not touched; delete_items does that.
    virtual ~PRINTER_DRIVER_SETUP() = default;
    PRINTER_DRIVER_SETUP(const PRINTER_DRIVER_SETUP &) = delete;
    PRINTER_DRIVER_SETUP &operator=(const PRINTER_DRIVER_SETUP &) = delete;

    // The driver of one sheet, with its rasteriser (driver->get_rasteriser(),
    // deleted after the driver); brightness and contrast in percent.
    virtual PRT_PARAM *build_driver(int N, int page, float dev_scale, float dev_aspect_ratio, float dev_x_centre,
                                    float dev_y_centre, int resolution, int halftone, int colour, float paper_width,
                                    float paper_length, float brightness, float contrast, int orientation,
                                    const char *name) = 0;

    // The select, text and item methods of each option share one signature, so pointers to them
    // fit the ROW table of the dialog. A call through such a pointer is still virtual, which is
    // how a row reaches the set-up's own select_resolution.
    virtual PRTDRV_ITEM *select_null(TASK_FUNC<> callback, TASK *receiver);
    // Empty, never null by itself, until select_null has made an item; the other text getters of
    // this class behave the same way.
    virtual const char *get_null_selected_str();
    // Null until the option's select_ method has run, and again after delete_items.
    virtual PRTDRV_ITEM *get_null_prtdrv_item();
    virtual PRTDRV_ITEM *select_printer(TASK_FUNC<> callback, TASK *receiver);
    virtual const char *get_printer_selected_str();
    virtual PRTDRV_ITEM *get_printer_prtdrv_item();
    virtual PRTDRV_ITEM *select_zoom(TASK_FUNC<> callback, TASK *receiver);
    virtual const char *get_zoom_selected_str();
    virtual PRTDRV_ITEM *get_zoom_prtdrv_item();
    // Usable before select_zoom, when it returns the static choice.
    virtual int get_zoom();
    // Left to each printer type, which offers its own resolution item. An override must store the
    // item in slot 3 through replace, or get_resolution and the text getter would go on reading
    // the previous one.
    virtual PRTDRV_ITEM *select_resolution(TASK_FUNC<> callback, TASK *receiver) = 0;
    virtual const char *get_resolution_selected_str();
    virtual PRTDRV_ITEM *get_resolution_prtdrv_item();
    // Falls back to bestfit_resolution while no resolution item is held.
    virtual int get_resolution();
    virtual PRTDRV_ITEM *select_halftone(TASK_FUNC<> callback, TASK *receiver);
    virtual const char *get_halftone_selected_str();
    virtual PRTDRV_ITEM *get_halftone_prtdrv_item();
    // Returns the halftone number that build_driver takes, not the index of the choice.
    virtual int get_halftone();
    virtual PRTDRV_ITEM *select_paper_size(TASK_FUNC<> callback, TASK *receiver);
    virtual const char *get_paper_size_selected_str();
    virtual PRTDRV_ITEM *get_paper_size_prtdrv_item();
    virtual float get_paper_width();
    virtual float get_paper_length();
    virtual PRTDRV_ITEM *select_colour(TASK_FUNC<> callback, TASK *receiver);
    virtual const char *get_colour_selected_str();
    virtual PRTDRV_ITEM *get_colour_prtdrv_item();
    // Either 0 or 1, whatever other nonzero value the choice holds.
    virtual int get_colour();
    virtual float get_brightness();
    virtual float get_contrast();
    virtual PRTDRV_ITEM *select_file(TASK_FUNC<> callback, TASK *receiver);
    virtual const char *get_file_selected_str();
    virtual PRTDRV_ITEM *get_file_prtdrv_item();
    // An empty name means that no file was chosen. The text belongs to the file option, not to the
    // caller.
    virtual const char *get_filename();
    virtual PRTDRV_ITEM *select_orientation(TASK_FUNC<> callback, TASK *receiver);
    virtual const char *get_orientation_selected_str();
    virtual PRTDRV_ITEM *get_orientation_prtdrv_item();
    virtual int get_orientation();

    // Whether the printer type writes files of its own, so that it cannot
    // print without a file name.
    virtual int needs_file() { return 0; }

    // Deletes every item held (the end of the program, or of a test).
    static void delete_items();

    // The class owns the held items, so other code must not delete them. A pointer copied from
    // here stays good through one replacement of its option and dies at the second.
    static NULL_PRTDRV_ITEM *null_prtdrv_item;
    static PRINTER_PRTDRV_ITEM *printer_prtdrv_item;
    static ZOOM_PRTDRV_ITEM *zoom_prtdrv_item;
    // The object behind it is the derived item of the set-up that last selected a resolution.
    static RESOLUTION_PRTDRV_ITEM *resolution_prtdrv_item;
    static HALFTONE_PRTDRV_ITEM *halftone_prtdrv_item;
    static PAPER_SIZE_PRTDRV_ITEM *paper_size_prtdrv_item;
    static COLOUR_PRTDRV_ITEM *colour_prtdrv_item;
    static FILE_PRTDRV_ITEM *file_prtdrv_item;
    static ORIENTATION_PRTDRV_ITEM *orientation_prtdrv_item;

  protected:
    // Replaces the item held for an option (slot 0 to 8) by a new one.  The
    // old item is deleted at the next replacement of that option, not now:
    // the printer item is replaced from inside its own list box's callback.
    template <class ITEM, class HELD> ITEM *replace(int slot, HELD *&held, ITEM *item);
    // One parked item per slot, null until that option has been replaced for the first time. Items
    // are deleted through PRTDRV_ITEM pointers, so that class needs a virtual destructor.
    static PRTDRV_ITEM *retired[9];
};

// Chooses among three rasterisers: colour first, then mono for halftone 2, otherwise grey.
class HP500C_DRIVER_SETUP : public PRINTER_DRIVER_SETUP {
  public:
    PRT_PARAM *build_driver(int N, int page, float dev_scale, float dev_aspect_ratio, float dev_x_centre,
                            float dev_y_centre, int resolution, int halftone, int colour, float paper_width,
                            float paper_length, float brightness, float contrast, int orientation,
                            const char *name) override;
    PRTDRV_ITEM *select_resolution(TASK_FUNC<> callback, TASK *receiver) override;
};

// Chooses between the colour and the grey rasteriser and passes the colour choice on to the
// driver.
class STYLUS400_DRIVER_SETUP : public PRINTER_DRIVER_SETUP {
  public:
    PRT_PARAM *build_driver(int N, int page, float dev_scale, float dev_aspect_ratio, float dev_x_centre,
                            float dev_y_centre, int resolution, int halftone, int colour, float paper_width,
                            float paper_length, float brightness, float contrast, int orientation,
                            const char *name) override;
    PRTDRV_ITEM *select_resolution(TASK_FUNC<> callback, TASK *receiver) override;
};

// Prints in grey whatever the colour choice; brightness and contrast still apply.
class LQ570_DRIVER_SETUP : public PRINTER_DRIVER_SETUP {
  public:
    PRT_PARAM *build_driver(int N, int page, float dev_scale, float dev_aspect_ratio, float dev_x_centre,
                            float dev_y_centre, int resolution, int halftone, int colour, float paper_width,
                            float paper_length, float brightness, float contrast, int orientation,
                            const char *name) override;
    PRTDRV_ITEM *select_resolution(TASK_FUNC<> callback, TASK *receiver) override;
};

// Uses one fixed rasteriser and ignores colour, brightness and contrast.
class POSTSCRIPT_DRIVER_SETUP : public PRINTER_DRIVER_SETUP {
  public:
    PRT_PARAM *build_driver(int N, int page, float dev_scale, float dev_aspect_ratio, float dev_x_centre,
                            float dev_y_centre, int resolution, int halftone, int colour, float paper_width,
                            float paper_length, float brightness, float contrast, int orientation,
                            const char *name) override;
    PRTDRV_ITEM *select_resolution(TASK_FUNC<> callback, TASK *receiver) override;
};

// The colour choice selects the rasteriser; brightness and contrast take effect only in grey.
class PNGPRT_DRIVER_SETUP : public PRINTER_DRIVER_SETUP {
  public:
    PRT_PARAM *build_driver(int N, int page, float dev_scale, float dev_aspect_ratio, float dev_x_centre,
                            float dev_y_centre, int resolution, int halftone, int colour, float paper_width,
                            float paper_length, float brightness, float contrast, int orientation,
                            const char *name) override;
    PRTDRV_ITEM *select_resolution(TASK_FUNC<> callback, TASK *receiver) override;
    int needs_file() override { return 1; }
};

// Uses one fixed rasteriser, so colour, brightness and contrast have no effect on its sheets.
class PPMPRT_DRIVER_SETUP : public PRINTER_DRIVER_SETUP {
  public:
    PRT_PARAM *build_driver(int N, int page, float dev_scale, float dev_aspect_ratio, float dev_x_centre,
                            float dev_y_centre, int resolution, int halftone, int colour, float paper_width,
                            float paper_length, float brightness, float contrast, int orientation,
                            const char *name) override;
    PRTDRV_ITEM *select_resolution(TASK_FUNC<> callback, TASK *receiver) override;
    int needs_file() override { return 1; }
};

// One builder per set-up class; each call returns a new object that the caller must delete.
PRINTER_DRIVER_SETUP *hp500c_driver_setup_builder();
PRINTER_DRIVER_SETUP *stylus400_driver_setup_builder();
PRINTER_DRIVER_SETUP *lq570_driver_setup_builder();
PRINTER_DRIVER_SETUP *ps_driver_setup_builder();
PRINTER_DRIVER_SETUP *pngprt_driver_setup_builder();
PRINTER_DRIVER_SETUP *ppmprt_driver_setup_builder();

#endif
