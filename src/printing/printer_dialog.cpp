// The printer dialog: its rows and buttons, the option item on show, and
// the printing of every sheet when OK is pressed.
#include "printing/printer_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "printing/prt_param.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/message_field.h"
#include "toolkit/title_field.h"

// Lets the user choose a printer and its options, then prints the drawing on one or more sheets.
// Each row of the dialog stands for one option; clicking it shows that option's item, and a change
// in the item calls back to rewrite the row. The items belong to a driver set-up that is rebuilt
// whenever the printer or row changes, so the dialog must let go of the shown item first. OK
// prints from the set-up and closes the dialog only on success; a failure leaves its reason in the
// message field. The printer type and set-up are static and outlast a dialog.
int PRINTER_DIALOG::selected_printer_type = 0;
// Replaced only in select_printer_type, which deletes the old one. The dialog's destructor leaves
// it alone.
PRINTER_DRIVER_SETUP *PRINTER_DIALOG::current_driver_setup = nullptr;

// One entry for each row: its label, the click handler, the member that hooks up the callback, and
// the getters for the value's text and item. The position is the row number used throughout, and
// row 0 has to stay the printer, since select_printer_type gives that row a different callback.
const PRINTER_DIALOG::ROW PRINTER_DIALOG::current_setting[ROW_CNT] = {
    {"Printer     :", &PRINTER_DIALOG::selected_0, &PRINTER_DRIVER_SETUP::select_printer,
     &PRINTER_DRIVER_SETUP::get_printer_selected_str, &PRINTER_DRIVER_SETUP::get_printer_prtdrv_item},
    {"Zoom        :", &PRINTER_DIALOG::selected_1, &PRINTER_DRIVER_SETUP::select_zoom,
     &PRINTER_DRIVER_SETUP::get_zoom_selected_str, &PRINTER_DRIVER_SETUP::get_zoom_prtdrv_item},
    {"Resolution  :", &PRINTER_DIALOG::selected_2, &PRINTER_DRIVER_SETUP::select_resolution,
     &PRINTER_DRIVER_SETUP::get_resolution_selected_str, &PRINTER_DRIVER_SETUP::get_resolution_prtdrv_item},
    {"Halftone    :", &PRINTER_DIALOG::selected_3, &PRINTER_DRIVER_SETUP::select_halftone,
     &PRINTER_DRIVER_SETUP::get_halftone_selected_str, &PRINTER_DRIVER_SETUP::get_halftone_prtdrv_item},
    {"Paper Size  :", &PRINTER_DIALOG::selected_4, &PRINTER_DRIVER_SETUP::select_paper_size,
     &PRINTER_DRIVER_SETUP::get_paper_size_selected_str, &PRINTER_DRIVER_SETUP::get_paper_size_prtdrv_item},
    {"Colour      :", &PRINTER_DIALOG::selected_5, &PRINTER_DRIVER_SETUP::select_colour,
     &PRINTER_DRIVER_SETUP::get_colour_selected_str, &PRINTER_DRIVER_SETUP::get_colour_prtdrv_item},
    {"File        :", &PRINTER_DIALOG::selected_6, &PRINTER_DRIVER_SETUP::select_file,
     &PRINTER_DRIVER_SETUP::get_file_selected_str, &PRINTER_DRIVER_SETUP::get_file_prtdrv_item},
    {"Orientation :", &PRINTER_DIALOG::selected_7, &PRINTER_DRIVER_SETUP::select_orientation,
     &PRINTER_DRIVER_SETUP::get_orientation_selected_str, &PRINTER_DRIVER_SETUP::get_orientation_prtdrv_item},
};

// selected_printer_type indexes this table, and select_printer_type checks its argument against
// the same length of 6; a new printer needs both changed.
const PRINTER_DIALOG::PRINTER_TYPE PRINTER_DIALOG::printer_types[6] = {
    {"HP Deskjet 500C", hp500c_driver_setup_builder}, {"Epson Stylus 400", stylus400_driver_setup_builder},
    {"Epson LQ 570", lq570_driver_setup_builder},     {"PostScript", ps_driver_setup_builder},
    {"PNG File", pngprt_driver_setup_builder},         {"PPM File", ppmprt_driver_setup_builder},
};

namespace {

// While it lives, every report written to the error log is also kept, so
// that a failed print can show its reason in the dialog.  The reports
// still reach the log as they are written (a fatal one included).
class REPORT_TEE {
  public:
    REPORT_TEE() : original(err_log) {
        cookie_io_functions_t io = {};
        io.write = &REPORT_TEE::write_fn;
        tee = fopencookie(this, "w", io);
        // If the stream can't be made, err_log is left as it was and printing goes on, with no
        // report kept for the dialog.
        if (!tee)
            return;
        // Unbuffered, so that a report reaches the log and the kept text at once and not when a
        // buffer fills.
        setvbuf(tee, nullptr, _IONBF, 0);
        // Repeats still pending belong to the time before the print, so they are flushed to the
        // old log before the switch.
        flush_repeated_reports();
        err_log = tee;
    }
    ~REPORT_TEE() {
        if (!tee)
            return;
        // Runs while err_log is still the tee, so pending repeats pass through it; the log is put
        // back before the stream it pointed to is closed.
        flush_repeated_reports();
        err_log = original;
        fclose(tee);
    }
    REPORT_TEE(const REPORT_TEE &) = delete;
    REPORT_TEE &operator=(const REPORT_TEE &) = delete;

    // The message of the first report kept, without the place it came from.
    std::string first_message() const {
        // Picks the text between the place and the line end: "func 'open' : no space" followed by
        // a line feed gives "no space". Without the marker the whole text is returned, and without
        // the separator everything from the marker on.
        size_t start = text.find("func '");
        if (start == std::string::npos)
            return text;
        size_t sep = text.find("' : ", start);
        if (sep == std::string::npos)
            return text.substr(start);
        // Steps over the four characters of the separator just found.
        sep += 4;
        size_t end = text.find('\n', sep);
        return text.substr(sep, end == std::string::npos ? std::string::npos : end - sep);
    }

  private:
    static ssize_t write_fn(void *cookie, const char *buf, size_t size) {
        REPORT_TEE *t = static_cast<REPORT_TEE *>(cookie);
        // Bounds the memory a flood of reports can take. The size is tested before the append, so
        // the last piece may run past the limit; the log itself still gets everything.
        if (t->text.size() < 65536)
            t->text.append(buf, size);
        FILE *out = t->original ? t->original : stderr;
        fwrite(buf, 1, size, out);
        fflush(out);
        // Claims the full size whatever the log accepted, so the tee stream doesn't go into an
        // error state and later reports still pass.
        return (ssize_t)size;
    }

    FILE *original;
    FILE *tee = nullptr;
    std::string text;
};

}  // namespace

PRINTER_DIALOG::PRINTER_DIALOG(const char *name, int x, int y, const char *title_text, const OBJECT_LIST *l,
                               float scale, float aspect, float xc, float yc, TASK_FUNC<> completed_cb,
                               TASK_FUNC<> aborted_cb, TASK *recv)
    : CONTROL_FRAME(name, CT_PRINTER_DIALOG), list(l), dev_scale(scale), dev_aspect_ratio(aspect), dev_x_centre(xc),
      dev_y_centre(yc), completed(completed_cb), aborted(aborted_cb), receiver(recv) {
    const int width = prt_dlg_key("prt_dlg.width");
    const int height = prt_dlg_key("prt_dlg.height");
    const int msg_x = prt_dlg_key("prt_dlg.msg_x");
    const int msg_y = prt_dlg_key("prt_dlg.msg_y");
    const int msg_xlen = prt_dlg_key("prt_dlg.msg_xlen");
    const int msg_ylen = prt_dlg_key("prt_dlg.msg_ylen");
    const int title_x = prt_dlg_key("prt_dlg.title_x");
    const int title_y = prt_dlg_key("prt_dlg.title_y");
    const int title_xlen = prt_dlg_key("prt_dlg.title_xlen");
    const int title_ylen = prt_dlg_key("prt_dlg.title_ylen");
    const int ok_x = prt_dlg_key("prt_dlg.ok_button_x");
    const int ok_y = prt_dlg_key("prt_dlg.ok_button_y");
    const int cancel_x = prt_dlg_key("prt_dlg.cancel_button_x");
    const int cancel_y = prt_dlg_key("prt_dlg.cancel_button_y");
    // Read for the layout's sake; nothing is placed by them.
    (void)prt_dlg_key("prt_dlg.prtfile_x");
    (void)prt_dlg_key("prt_dlg.prtfile_y");
    (void)prt_dlg_key("prt_dlg.prtfile_xlen");
    (void)prt_dlg_key("prt_dlg.prtfile_ylen");
    (void)prt_dlg_key("prt_dlg.opt40_x");
    (void)prt_dlg_key("prt_dlg.opt40_y");
    const int label_x1 = prt_dlg_key("prt_dlg.current_setting_label_x1");
    const int label_y1 = prt_dlg_key("prt_dlg.current_setting_label_y1");
    const int label_width = prt_dlg_key("prt_dlg.current_setting_label_width");
    const int label_height = prt_dlg_key("prt_dlg.current_setting_label_height");
    option_x1 = prt_dlg_key("prt_dlg.option_control_frame_x1");
    option_y1 = prt_dlg_key("prt_dlg.option_control_frame_y1");
    option_width = prt_dlg_key("prt_dlg.option_control_frame_width");
    option_height = prt_dlg_key("prt_dlg.option_control_frame_height");

    // Paired with the pop near the end; the controls created in between are built under this
    // default colour.
    push_default_colour();
    set_colour_properties(get_default_colour());
    // The corners are inclusive, hence the minus one: a width of 400 at x = 10 ends at 409.
    set_coord(x, y, x + width - 1, y + height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)5, 3);

    title = new TITLE_FIELD("title", x + title_x, y + title_y, title_xlen, title_ylen, title_text);
    message = new MESSAGE_FIELD("message", x + msg_x, y + msg_y, msg_xlen, msg_ylen);
    for (int i = 0; i < ROW_CNT; i++) {
        // Rows lie label_height + 4 apart: with a height of 20 they start at 0, 24, 48 and so on
        // below label_y1.
        row_fields[i] = new MESSAGE_FIELD(current_setting[i].label, x + label_x1,
                                          y + label_y1 + (label_height + 4) * i, label_width + 1, label_height + 1);
        row_fields[i]->set_border_required(BORDER_NEVER);
        row_fields[i]->write("%s", current_setting[i].label);
    }
    // The border marks the row whose item is on show; selected() moves it from row to row.
    row_fields[current_row]->set_border_required(BORDER_ALWAYS);
    ok_button = new BUTTON("ok_button", x + ok_x, y + ok_y, 100, 32, "OK",
                           task_func(&PRINTER_DIALOG::ok_completed_func), this);
    cancel_button = new BUTTON("cancel_button", x + cancel_x, y + cancel_y, 100, 32, "CANCEL",
                               task_func(static_cast<void (PRINTER_DIALOG::*)(MOUSE *, MOUSE *)>(
                                   &PRINTER_DIALOG::aborted_func)),
                               this);

    append_control(title);
    append_control(message);
    append_control(ok_button);
    append_control(cancel_button);
    for (MESSAGE_FIELD *f : row_fields)
        append_control(f);

    // Builds the set-up that the next loop reads its items from, so it has to come first. It also
    // reuses the printer picked in an earlier dialog.
    select_printer_type(selected_printer_type);
    for (int i = 0; i < ROW_CNT; i++)
        write_row(i, (current_driver_setup->*current_setting[i].get_prtdrv_item)());
    pop_default_colour();
    // Set last, once the controls and the set-up are in place; get_printer_dialog_control checks
    // for this word.
    printer_dialog_valid_word = PRINTER_DIALOG_VALID_WORD;
}

PRINTER_DIALOG::~PRINTER_DIALOG() {
    if (option_frame) {
        // The items belong to the set-up and outlive the dialog.
        remove_control(option_frame);
        option_frame->erase();
        option_frame->make_active(0);
        option_frame = nullptr;
    }
    // Any other value makes the check in get_printer_dialog_control fail for a dialog that is
    // going away.
    printer_dialog_valid_word = PRINTER_DIALOG_VALID_WORD + 1;
}

void PRINTER_DIALOG::draw_control() { CONTROL_FRAME::draw_control(); }

void PRINTER_DIALOG::init_control_frame() {
    ZONE *whole = new ZONE();
    whole->set_region(x1, y1, x2, y2);
    // The zone for the whole dialog is appended first, and the row zones are then inserted at the
    // indexes from 0 up.
    append_zone(whole);
    for (int i = 0; i < ROW_CNT; i++) {
        MESSAGE_FIELD *f = row_fields[i];
        ZONE *z = new ZONE();
        z->set_region(f->get_x1(), f->get_y1(), f->get_x2(), f->get_y2());
        // The handlers in the table are members of the dialog, so the zone needs it as the object
        // to call them on.
        z->set_context(static_cast<TASK *>(this));
        z->set_obj_left_button_pressed(task_func(current_setting[i].selected));
        insert_zone(i, z);
    }
}

void PRINTER_DIALOG::write_row(int i, PRTDRV_ITEM *item) {
    // A row without an item still shows its label, with an empty value.
    row_fields[i]->write("%s %s", current_setting[i].label, item ? item->get_str() : "");
}

// The text is passed as an argument and not as the format, so a percent sign in a report or file
// name is shown as it is.
void PRINTER_DIALOG::show_message(const std::string &text) { message->write("%s", text.c_str()); }

void PRINTER_DIALOG::selected(int row, MOUSE *, MOUSE *) {
    // A click on the current row changes nothing, so its item isn't rebuilt; the bounds keep the
    // table indexes valid.
    if (row == current_row || row < 0 || row >= ROW_CNT)
        return;
    row_fields[current_row]->set_border_required(BORDER_NEVER);
    if (row_fields[current_row]->is_visible())
        row_fields[current_row]->draw();
    // Has to change before select_printer_type runs, because that picks the item to show by
    // current_row.
    current_row = row;
    row_fields[current_row]->set_border_required(BORDER_ALWAYS);
    if (row_fields[current_row]->is_visible())
        row_fields[current_row]->draw();
    if (option_frame)
        option_frame->erase();
    // Called with the unchanged type for its side effect: it rebuilds the set-up and installs the
    // item of the new row as option_frame.
    select_printer_type(selected_printer_type);
    if (is_visible())
        option_frame->draw();
}

// Replaces the set-up and puts the current row's item into the dialog. It doesn't draw; callers
// erase the old item before and draw the new one after if the dialog is visible. A type out of
// range falls back to 0.
void PRINTER_DIALOG::select_printer_type(int type) {
    if (type < 0 || type >= 6)
        type = 0;
    selected_printer_type = type;
    // The shown item belongs to the set-up about to be deleted, so it is made inactive and taken
    // out of the frame first; otherwise the dialog would keep a pointer to a dead control.
    if (option_frame) {
        option_frame->make_active(0);
        remove_control(option_frame);
        option_frame = nullptr;
    }
    delete current_driver_setup;
    current_driver_setup = printer_types[type].builder();
    for (int i = 0; i < ROW_CNT; i++) {
        // Choosing another printer replaces every option, so row 0 gets its own callback; a change
        // in the other rows only rewrites one line.
        TASK_FUNC<> cb = i == 0 ? task_func(&PRINTER_DIALOG::update_printer_type)
                                : task_func(&PRINTER_DIALOG::update_option);
        (current_driver_setup->*current_setting[i].select)(cb, this);
    }
    PRTDRV_ITEM *item = (current_driver_setup->*current_setting[current_row].get_prtdrv_item)();
    option_frame = item;
    item->make_active(1);
    item->set_colour_properties(get_default_colour());
    // Gives the item its size at the origin, 0 to 199 for a width of 200; the call after next
    // moves it to the option area of the dialog.
    item->set_coord(0, 0, option_width - 1, option_height - 1);
    const int dx = x1 + option_x1, dy = y1 + option_y1;
    item->reposition_control(dx, dy, dx, dy);
    item->set_border_required(BORDER_ALWAYS);
    item->set_border((_3D_TYPE_ENUM)2, 3);
    append_control(item);
}

void PRINTER_DIALOG::update_printer_type() {
    // Read before select_printer_type, which deletes the set-up holding this item.
    int type = current_driver_setup->get_printer_prtdrv_item()->get_selection();
    if (option_frame)
        option_frame->erase();
    select_printer_type(type);
    if (is_visible())
        option_frame->draw();
    // The new set-up brings its own items, so every row may show a different value now.
    update_all_options();
}

// option_frame is the item of current_row, so the row can be written without looking it up in the
// table.
void PRINTER_DIALOG::update_option() { write_row(current_row, option_frame); }

void PRINTER_DIALOG::update_all_options() {
    for (int i = 0; i < ROW_CNT; i++)
        write_row(i, (current_driver_setup->*current_setting[i].get_prtdrv_item)());
}

// Gives the output name for one sheet. A single sheet (N of 0) keeps the name; otherwise the part
// before the first dot, at most 8 characters, gets a three-digit number: sheet 1 of "drawing.ppm"
// is "drawing.001", and "longfilename.ppm" becomes "longfile.001". An empty name stays empty.
std::string PRINTER_DIALOG::sheet_name(const std::string &filename, int N, int sheet) {
    if (filename.empty())
        return "";
    struct stat st;
    // A leading exclamation mark means a command unless a file of that very name exists. lstat
    // also finds a symbolic link whose target is gone. A command is never numbered, so each sheet
    // gets the same one.
    const bool command = filename[0] == '!' && lstat(filename.c_str(), &st) != 0;
    std::string name;
    if (N == 0 || command) {
        name = filename;
    } else {
        size_t at = filename.find('.');
        if (at == std::string::npos || at > 8)
            at = filename.size() < 8 ? filename.size() : 8;
        char number[16];
        snprintf(number, sizeof number, ".%03d", sheet);
        name = filename.substr(0, at) + number;
    }
    // Keeps a real file name from being read as a command further on: an existing "!a.ppm" becomes
    // "./!a.ppm".
    if (!command && name[0] == '!')
        name = "./" + name;
    return name;
}

// Copies the choices out of the set-up, refuses those that can't work, then prints the sheets in
// order and stops at the first failure. Returns 0 when all sheets are done and -1 with the reason
// in the message field.
int PRINTER_DIALOG::print(PRINTER_DRIVER_SETUP *setup, OBJECT_LIST *l, float scale, float aspect, float xc,
                          float yc) {
    const int N = setup->get_zoom();
    const int resolution = setup->get_resolution();
    const int halftone = setup->get_halftone();
    const std::string filename = setup->get_filename() ? setup->get_filename() : "";
    const float paper_width = setup->get_paper_width();
    const float paper_length = setup->get_paper_length();
    const int colour = setup->get_colour();
    const float brightness = setup->get_brightness();
    const float contrast = setup->get_contrast();
    const int orientation = setup->get_orientation();

    // Refusals before anything is printed: the choices stay for another try.
    if (setup->needs_file() && filename.empty()) {
        show_message(std::string(printer_types[selected_printer_type].name) +
                     " needs a file: choose \"print to file\" and accept a file name");
        return -1;
    }
    // The finite tests are needed because a comparison with NaN is false, so NaN would pass the
    // size test. A width of 0.002 inches at 300 DPI is 0.6 of a dot and is refused.
    if (!std::isfinite(paper_width) || !std::isfinite(paper_length) || paper_width * resolution < 1 ||
        paper_length * resolution < 1) {
        char text[160];
        snprintf(text, sizeof text, "a paper of %4.2f x %4.2f inches has no dot at %d DPI", paper_width,
                 paper_length, resolution);
        show_message(text);
        return -1;
    }
    if (!std::isfinite(brightness) || !std::isfinite(contrast)) {
        show_message("the brightness or the contrast is not a number");
        return -1;
    }

    std::string failure;
    {
        // Lives only for this block, so the normal log is back before the message is shown;
        // failure is therefore filled from it inside the loop.
        REPORT_TEE reports;
        // The zoom is a power of two: N = 2 prints 4 sheets, numbered 0 to 3.
        for (int sheet = 0; sheet < (1 << N); sheet++) {
            debug("PRINTER_DIALOG::print : print_resolution = %d\n", resolution);
            std::string name = sheet_name(filename, N, sheet);
            if (name.size() > 127) {
                // Goes through the report log so that the tee catches it; the next line reads the
                // text back for the dialog.
                X_REPORT("specifed filename to long\n");
                failure = reports.first_message();
                break;
            }
            PRT_PARAM *driver = setup->build_driver(N, sheet, scale, aspect, xc, yc, resolution, halftone, colour,
                                                    paper_width, paper_length, brightness, contrast, orientation,
                                                    name.c_str());
            if (!driver) {
                failure = "the printer could not be set up";
                break;
            }
            if (print_sheet(driver, driver->get_rasteriser(), l) < 0) {
                char where[64];
                // Sheets are counted from 1 for the user, so index 1 with N = 2 reads "sheet 2 of
                // 4 failed: ". The prefix also keeps failure from being empty when no report was
                // kept.
                snprintf(where, sizeof where, "sheet %d of %d failed: ", sheet + 1, 1 << N);
                failure = where + reports.first_message();
                break;
            }
        }
    }
    if (!failure.empty()) {
        // The report may end in a line feed the field would show.
        while (!failure.empty() && (failure.back() == '\n' || failure.back() == '\r'))
            failure.pop_back();
        show_message(failure);
        return -1;
    }
    return 0;
}

void PRINTER_DIALOG::completed_func() {
    debug("PRINTER_DIALOG : selected_printer_type = %d\n", selected_printer_type);
    // On failure the dialog stays open with the reason on show, so the user can change the options
    // and press OK again.
    if (print(current_driver_setup, const_cast<OBJECT_LIST *>(list), dev_scale, dev_aspect_ratio, dev_x_centre,
              dev_y_centre) < 0)
        return;
    TASK *r = receiver;
    TASK_FUNC<> f = completed;
    // Runs while the dialog still exists, unlike the aborted callback, which comes after the
    // deletion. No member may be touched once the dialog is deleted.
    call_task<>(r, f);
    delete this;
}

void PRINTER_DIALOG::ok_completed_func(MOUSE *, MOUSE *) { completed_func(); }

void PRINTER_DIALOG::aborted_func() {
    // The callback and its receiver are members: they are taken before the
    // dialog is gone.
    TASK *r = receiver;
    TASK_FUNC<> f = aborted;
    delete this;
    call_task<>(r, f);
}

PRINTER_DIALOG *get_printer_dialog_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(PRINTER_DIALOG, c, get_printer_dialog_valid_word, PRINTER_DIALOG::PRINTER_DIALOG_VALID_WORD,
                        "invalid PRINTER_DIALOG\n");
}

// The pointer must have been a CONTROL pointer when it became void, since the cast back adjusts
// nothing.
PRINTER_DIALOG *get_printer_dialog_control(void *p) { return get_printer_dialog_control(static_cast<CONTROL *>(p)); }
