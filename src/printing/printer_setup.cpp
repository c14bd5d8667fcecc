// The printer set-ups: the option items they hold for the dialog and the
// rasteriser and driver each printer type builds for a sheet.
#include "printing/printer_setup.h"

#include "printing/hp500c.h"
#include "printing/lq570.h"
#include "printing/pngprt.h"
#include "printing/postscript.h"
#include "printing/ppmprt.h"
#include "printing/rasteriser.h"
#include "printing/stylus400.h"

// Keeps the option items of the printer dialog and turns the chosen values into a rasteriser and a
// driver. The item pointers are static, so the set-up objects share one set of items and hold no
// data of their own. A select_ method builds a new item and passes it to replace, which parks the
// previous one in retired. The getters read the held item, or the item class's static choice when
// no item exists yet. Those values come back as arguments of build_driver, which picks the
// rasteriser from colour and halftone and hands it to the new driver.
NULL_PRTDRV_ITEM *PRINTER_DRIVER_SETUP::null_prtdrv_item = nullptr;
PRINTER_PRTDRV_ITEM *PRINTER_DRIVER_SETUP::printer_prtdrv_item = nullptr;
ZOOM_PRTDRV_ITEM *PRINTER_DRIVER_SETUP::zoom_prtdrv_item = nullptr;
// Declared with the base type because each printer type puts its own derived resolution item here.
RESOLUTION_PRTDRV_ITEM *PRINTER_DRIVER_SETUP::resolution_prtdrv_item = nullptr;
HALFTONE_PRTDRV_ITEM *PRINTER_DRIVER_SETUP::halftone_prtdrv_item = nullptr;
PAPER_SIZE_PRTDRV_ITEM *PRINTER_DRIVER_SETUP::paper_size_prtdrv_item = nullptr;
COLOUR_PRTDRV_ITEM *PRINTER_DRIVER_SETUP::colour_prtdrv_item = nullptr;
FILE_PRTDRV_ITEM *PRINTER_DRIVER_SETUP::file_prtdrv_item = nullptr;
ORIENTATION_PRTDRV_ITEM *PRINTER_DRIVER_SETUP::orientation_prtdrv_item = nullptr;
// Indexed by the slot number that the select_ methods pass: 0 null, 1 printer, 2 zoom, 3
// resolution, 4 halftone, 5 paper size, 6 colour, 7 file, 8 orientation.
PRTDRV_ITEM *PRINTER_DRIVER_SETUP::retired[9] = {};

namespace {
// Gives an empty text instead of a null pointer before the option's item has been made, so the
// result can be used as a string at once.
const char *str_of(PRTDRV_ITEM *item) { return item ? item->get_str() : ""; }
}  // namespace

// Keeps two generations of an option. With A held, the first call parks A and holds B; the second
// deletes A, parks B and holds C. A pointer to an item therefore survives one replacement but not
// two. HELD may be a base class of ITEM, as it is for the resolution items. A slot must belong to
// one option, or replacing one option would delete the parked item of another.
template <class ITEM, class HELD> ITEM *PRINTER_DRIVER_SETUP::replace(int slot, HELD *&held, ITEM *item) {
    // Null until the option has been replaced once, and deleting null does nothing.
    delete retired[slot];
    retired[slot] = held;
    held = item;
    return item;
}

// Afterwards pointers returned by earlier select_ calls are dead, while the getters with a
// fallback go on working from the static choices.
void PRINTER_DRIVER_SETUP::delete_items() {
    // The loop variable is a reference, so the null is stored in the array itself and a second
    // call deletes nothing twice.
    for (PRTDRV_ITEM *&r : retired) {
        delete r;
        r = nullptr;
    }
    delete null_prtdrv_item;
    delete printer_prtdrv_item;
    delete zoom_prtdrv_item;
    delete resolution_prtdrv_item;
    delete halftone_prtdrv_item;
    delete paper_size_prtdrv_item;
    delete colour_prtdrv_item;
    delete file_prtdrv_item;
    delete orientation_prtdrv_item;
    // The pointers must be cleared: replace would otherwise park a deleted item in retired and
    // delete it again later.
    null_prtdrv_item = nullptr;
    printer_prtdrv_item = nullptr;
    zoom_prtdrv_item = nullptr;
    resolution_prtdrv_item = nullptr;
    halftone_prtdrv_item = nullptr;
    paper_size_prtdrv_item = nullptr;
    colour_prtdrv_item = nullptr;
    file_prtdrv_item = nullptr;
    orientation_prtdrv_item = nullptr;
}

PRTDRV_ITEM *PRINTER_DRIVER_SETUP::select_null(TASK_FUNC<> cb, TASK *recv) {
    // The new item is constructed before replace runs, so the old item is still held while the
    // constructor works.
    return replace(0, null_prtdrv_item, new NULL_PRTDRV_ITEM(cb, recv));
}
const char *PRINTER_DRIVER_SETUP::get_null_selected_str() { return str_of(null_prtdrv_item); }
PRTDRV_ITEM *PRINTER_DRIVER_SETUP::get_null_prtdrv_item() { return null_prtdrv_item; }

// Must not run twice within one callback of the printer item: the first call parks that item, the
// second would delete it while its own code is still running.
PRTDRV_ITEM *PRINTER_DRIVER_SETUP::select_printer(TASK_FUNC<> cb, TASK *recv) {
    return replace(1, printer_prtdrv_item, new PRINTER_PRTDRV_ITEM(cb, recv));
}
const char *PRINTER_DRIVER_SETUP::get_printer_selected_str() { return str_of(printer_prtdrv_item); }
PRTDRV_ITEM *PRINTER_DRIVER_SETUP::get_printer_prtdrv_item() { return printer_prtdrv_item; }

PRTDRV_ITEM *PRINTER_DRIVER_SETUP::select_zoom(TASK_FUNC<> cb, TASK *recv) {
    return replace(2, zoom_prtdrv_item, new ZOOM_PRTDRV_ITEM(cb, recv));
}
const char *PRINTER_DRIVER_SETUP::get_zoom_selected_str() { return str_of(zoom_prtdrv_item); }
PRTDRV_ITEM *PRINTER_DRIVER_SETUP::get_zoom_prtdrv_item() { return zoom_prtdrv_item; }
// Before the zoom item exists the value comes from the static choice, so a zoom is available
// without the row having been opened.
int PRINTER_DRIVER_SETUP::get_zoom() {
    return zoom_prtdrv_item ? zoom_prtdrv_item->get_zoom() : ZOOM_PRTDRV_ITEM::selected_page_zoom;
}

const char *PRINTER_DRIVER_SETUP::get_resolution_selected_str() { return str_of(resolution_prtdrv_item); }
PRTDRV_ITEM *PRINTER_DRIVER_SETUP::get_resolution_prtdrv_item() { return resolution_prtdrv_item; }
// The held item belongs to the set-up that last ran select_resolution, not necessarily to this
// one. After a change of printer type, select_resolution of the new set-up has to run before this
// value is used.
int PRINTER_DRIVER_SETUP::get_resolution() {
    return resolution_prtdrv_item ? resolution_prtdrv_item->get_resolution()
                                  : RESOLUTION_PRTDRV_ITEM::bestfit_resolution;
}

PRTDRV_ITEM *PRINTER_DRIVER_SETUP::select_halftone(TASK_FUNC<> cb, TASK *recv) {
    return replace(4, halftone_prtdrv_item, new HALFTONE_PRTDRV_ITEM(cb, recv));
}
const char *PRINTER_DRIVER_SETUP::get_halftone_selected_str() { return str_of(halftone_prtdrv_item); }
PRTDRV_ITEM *PRINTER_DRIVER_SETUP::get_halftone_prtdrv_item() { return halftone_prtdrv_item; }
// The static choice is an index into printer_halftone_id, not the halftone number itself, so the
// fallback goes through the table. The mask keeps the index within 0 to 3: 5 would give 1.
int PRINTER_DRIVER_SETUP::get_halftone() {
    return halftone_prtdrv_item ? halftone_prtdrv_item->get_halftone()
                                : printer_halftone_id[HALFTONE_PRTDRV_ITEM::selected_halftone & 3].get_halftone();
}

PRTDRV_ITEM *PRINTER_DRIVER_SETUP::select_paper_size(TASK_FUNC<> cb, TASK *recv) {
    return replace(5, paper_size_prtdrv_item, new PAPER_SIZE_PRTDRV_ITEM(cb, recv));
}
const char *PRINTER_DRIVER_SETUP::get_paper_size_selected_str() { return str_of(paper_size_prtdrv_item); }
PRTDRV_ITEM *PRINTER_DRIVER_SETUP::get_paper_size_prtdrv_item() { return paper_size_prtdrv_item; }
// Width and length are read from the statics of the paper size item's class, so they need no item.
float PRINTER_DRIVER_SETUP::get_paper_width() { return PAPER_SIZE_PRTDRV_ITEM::paper_width; }
float PRINTER_DRIVER_SETUP::get_paper_length() { return PAPER_SIZE_PRTDRV_ITEM::paper_length; }

PRTDRV_ITEM *PRINTER_DRIVER_SETUP::select_colour(TASK_FUNC<> cb, TASK *recv) {
    return replace(6, colour_prtdrv_item, new COLOUR_PRTDRV_ITEM(cb, recv));
}
const char *PRINTER_DRIVER_SETUP::get_colour_selected_str() { return str_of(colour_prtdrv_item); }
PRTDRV_ITEM *PRINTER_DRIVER_SETUP::get_colour_prtdrv_item() { return colour_prtdrv_item; }
// Any value other than 0 becomes 1, since the build_driver methods test for colour == 1; a choice
// of 2 is thus colour as well.
int PRINTER_DRIVER_SETUP::get_colour() { return COLOUR_PRTDRV_ITEM::selected_colour == 0 ? 0 : 1; }
// A percentage, as is the contrast; build_driver divides both by 100.
float PRINTER_DRIVER_SETUP::get_brightness() { return COLOUR_PRTDRV_ITEM::brightness; }
float PRINTER_DRIVER_SETUP::get_contrast() { return COLOUR_PRTDRV_ITEM::contrast; }

PRTDRV_ITEM *PRINTER_DRIVER_SETUP::select_file(TASK_FUNC<> cb, TASK *recv) {
    return replace(7, file_prtdrv_item, new FILE_PRTDRV_ITEM(cb, recv));
}
const char *PRINTER_DRIVER_SETUP::get_file_selected_str() { return str_of(file_prtdrv_item); }
PRTDRV_ITEM *PRINTER_DRIVER_SETUP::get_file_prtdrv_item() { return file_prtdrv_item; }
// Without an item the name counts only when printfile_enabled is 1, otherwise it is empty. The
// fallback points into the static string and is valid only until that string changes, so a caller
// that keeps the name must copy it.
const char *PRINTER_DRIVER_SETUP::get_filename() {
    if (file_prtdrv_item)
        return file_prtdrv_item->get_filename();
    return FILE_PRTDRV_ITEM::printfile_enabled == 1 ? FILE_PRTDRV_ITEM::filename.c_str() : "";
}

PRTDRV_ITEM *PRINTER_DRIVER_SETUP::select_orientation(TASK_FUNC<> cb, TASK *recv) {
    return replace(8, orientation_prtdrv_item, new ORIENTATION_PRTDRV_ITEM(cb, recv));
}
const char *PRINTER_DRIVER_SETUP::get_orientation_selected_str() { return str_of(orientation_prtdrv_item); }
PRTDRV_ITEM *PRINTER_DRIVER_SETUP::get_orientation_prtdrv_item() { return orientation_prtdrv_item; }
int PRINTER_DRIVER_SETUP::get_orientation() {
    return orientation_prtdrv_item ? orientation_prtdrv_item->get_orientation()
                                   : ORIENTATION_PRTDRV_ITEM::selected_orientation;
}

// ---------------------------------------------------------------- the six set-ups

PRT_PARAM *HP500C_DRIVER_SETUP::build_driver(int N, int page, float dev_scale, float dev_aspect_ratio,
                                             float dev_x_centre, float dev_y_centre, int resolution, int halftone,
                                             int colour, float paper_width, float paper_length, float brightness,
                                             float contrast, int orientation, const char *name) {
    RASTERISER *r;
    // Colour is tested first, so halftone 2 selects the mono rasteriser only when printing without
    // colour. Brightness and contrast are floats, so 50 percent arrives as 0.5 and is not cut to
    // 0. The mono rasteriser takes neither.
    if (colour == 1)
        r = new RASTER_CMY(halftone, brightness / 100, contrast / 100);
    else if (halftone == 2)
        r = new RASTER_MONO(2);
    else
        r = new RASTER_GREY(halftone, brightness / 100, contrast / 100);
    // The rasteriser must exist before the driver, which receives it as its first argument.
    return new HP500C_DRIVER(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, resolution,
                             halftone, colour, paper_width, paper_length, orientation, name);
}

// The six set-ups use the same slot and the same held pointer, so choosing another printer type
// retires the resolution item of the previous one.
PRTDRV_ITEM *HP500C_DRIVER_SETUP::select_resolution(TASK_FUNC<> cb, TASK *recv) {
    return replace(3, resolution_prtdrv_item, new HP500C_RESOLUTION_PRTDRV_ITEM(cb, recv));
}

PRT_PARAM *STYLUS400_DRIVER_SETUP::build_driver(int N, int page, float dev_scale, float dev_aspect_ratio,
                                                float dev_x_centre, float dev_y_centre, int resolution, int halftone,
                                                int colour, float paper_width, float paper_length, float brightness,
                                                float contrast, int orientation, const char *name) {
    RASTERISER *r;
    // Unlike the HP500C set-up this one has no mono case: halftone 2 without colour also goes to
    // the grey rasteriser.
    if (colour == 1)
        r = new RASTER_CMY(halftone, brightness / 100, contrast / 100);
    else
        r = new RASTER_GREY(halftone, brightness / 100, contrast / 100);
    return new STYLUS400_DRIVER(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, resolution,
                                halftone, colour, paper_width, paper_length, orientation, name);
}

PRTDRV_ITEM *STYLUS400_DRIVER_SETUP::select_resolution(TASK_FUNC<> cb, TASK *recv) {
    return replace(3, resolution_prtdrv_item, new STYLUS400_RESOLUTION_PRTDRV_ITEM(cb, recv));
}

// The colour argument is unnamed because it is ignored: the sheet is grey even when colour is
// chosen.
PRT_PARAM *LQ570_DRIVER_SETUP::build_driver(int N, int page, float dev_scale, float dev_aspect_ratio,
                                            float dev_x_centre, float dev_y_centre, int resolution, int halftone,
                                            int, float paper_width, float paper_length, float brightness,
                                            float contrast, int orientation, const char *name) {
    RASTERISER *r = new RASTER_GREY(halftone, brightness / 100, contrast / 100);
    return new LQ570_DRIVER(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, resolution,
                            halftone, paper_width, paper_length, orientation, name);
}

PRTDRV_ITEM *LQ570_DRIVER_SETUP::select_resolution(TASK_FUNC<> cb, TASK *recv) {
    return replace(3, resolution_prtdrv_item, new LQ570_RESOLUTION_PRTDRV_ITEM(cb, recv));
}

// Colour, brightness and contrast are ignored here. The halftone does not reach the rasteriser but
// is still passed to the driver.
PRT_PARAM *POSTSCRIPT_DRIVER_SETUP::build_driver(int N, int page, float dev_scale, float dev_aspect_ratio,
                                                 float dev_x_centre, float dev_y_centre, int resolution, int halftone,
                                                 int, float paper_width, float paper_length, float, float,
                                                 int orientation, const char *name) {
    RASTERISER *r = new RASTER_C8();
    return new POSTSCRIPT_DRIVER(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, resolution,
                                 halftone, paper_width, paper_length, orientation, name);
}

PRTDRV_ITEM *POSTSCRIPT_DRIVER_SETUP::select_resolution(TASK_FUNC<> cb, TASK *recv) {
    return replace(3, resolution_prtdrv_item, new POSTSCRIPT_RESOLUTION_PRTDRV_ITEM(cb, recv));
}

PRT_PARAM *PNGPRT_DRIVER_SETUP::build_driver(int N, int page, float dev_scale, float dev_aspect_ratio,
                                             float dev_x_centre, float dev_y_centre, int resolution, int halftone,
                                             int colour, float paper_width, float paper_length, float brightness,
                                             float contrast, int orientation, const char *name) {
    RASTERISER *r;
    // Brightness and contrast act only on the grey path, as the colour rasteriser takes no
    // arguments. The driver gets no colour argument either; the choice shows only in the
    // rasteriser it is given.
    if (colour == 1)
        r = new RASTER_C8();
    else
        r = new RASTER_GREY(halftone, brightness / 100, contrast / 100);
    return new PNGPRT_DRIVER(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, resolution,
                             halftone, paper_width, paper_length, orientation, name);
}

PRTDRV_ITEM *PNGPRT_DRIVER_SETUP::select_resolution(TASK_FUNC<> cb, TASK *recv) {
    return replace(3, resolution_prtdrv_item, new PNGPRT_RESOLUTION_PRTDRV_ITEM(cb, recv));
}

PRT_PARAM *PPMPRT_DRIVER_SETUP::build_driver(int N, int page, float dev_scale, float dev_aspect_ratio,
                                             float dev_x_centre, float dev_y_centre, int resolution, int halftone,
                                             int, float paper_width, float paper_length, float, float,
                                             int orientation, const char *name) {
    // The same rasteriser whatever the colour choice; brightness and contrast are dropped as well.
    RASTERISER *r = new RASTER_C24();
    return new PPMPRT_DRIVER(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, resolution,
                             halftone, paper_width, paper_length, orientation, name);
}

PRTDRV_ITEM *PPMPRT_DRIVER_SETUP::select_resolution(TASK_FUNC<> cb, TASK *recv) {
    return replace(3, resolution_prtdrv_item, new PPMPRT_RESOLUTION_PRTDRV_ITEM(cb, recv));
}

// These plain functions match PRINTER_TYPE::builder, so the dialog's table can hold them. The
// caller owns the returned object; deleting it leaves the static option items alive.
PRINTER_DRIVER_SETUP *hp500c_driver_setup_builder() { return new HP500C_DRIVER_SETUP(); }
PRINTER_DRIVER_SETUP *stylus400_driver_setup_builder() { return new STYLUS400_DRIVER_SETUP(); }
PRINTER_DRIVER_SETUP *lq570_driver_setup_builder() { return new LQ570_DRIVER_SETUP(); }
PRINTER_DRIVER_SETUP *ps_driver_setup_builder() { return new POSTSCRIPT_DRIVER_SETUP(); }
PRINTER_DRIVER_SETUP *pngprt_driver_setup_builder() { return new PNGPRT_DRIVER_SETUP(); }
PRINTER_DRIVER_SETUP *ppmprt_driver_setup_builder() { return new PPMPRT_DRIVER_SETUP(); }
