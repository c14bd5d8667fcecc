// The printer dialog and its set-ups on a memory screen: the rows at start,
// choosing rows, printers and values, the rasteriser each printer type
// builds, sheet names, printing through OK against the drivers' own
// output, and the refusals and failures that leave the dialog open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

#include "print_test_util.h"
#include "printing/hp500c.h"
#include "printing/lq570.h"
#include "printing/pngprt.h"
#include "printing/postscript.h"
#include "printing/ppmprt.h"
#include "printing/printer_dialog.h"
#include "printing/stylus400.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "support/run_program.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/file_selector.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "toolkit/spinner.h"
#include "toolkit/text_field.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using wtest::EVENTS;

// The view a drawing window hands over: the sample drawing fills about a
// quarter of the sheet.
const float SCALE = 0.8f, ASPECT = 1.25f, XC = 0.5f, YC = 0.5f;

// Stands in for the window that opens the dialog. Each callback counts itself and looks the dialog
// up by name at that moment, which lets the tests tell OK, where the dialog is still there during
// the call, from CANCEL, where it is already gone.
class CALLER : public TASK {
  public:
    void completed() {
        completions++;
        dialog_alive_at_call = CONTROL_FRAME::find_control_frame("printer_dialog", 1) != nullptr;
    }
    void aborted() {
        aborts++;
        dialog_alive_at_call = CONTROL_FRAME::find_control_frame("printer_dialog", 1) != nullptr;
    }
    int completions = 0, aborts = 0;
    // Starts as true, so a true value after OK means something only together with the completions
    // count, while the false expected after CANCEL can come only from aborted().
    bool dialog_alive_at_call = true;
};

// The choices are static members of the item classes and outlive any one dialog. Without this
// reset a test, or the next case of a loop, would open with whatever the one before it had chosen.
void reset_choices() {
    PRINTER_DIALOG::selected_printer_type = 0;
    PRINTER_PRTDRV_ITEM::selected_printer = 0;
    ZOOM_PRTDRV_ITEM::selected_page_zoom = 0;
    RESOLUTION_PRTDRV_ITEM::selected_resolution = 0;
    // The resolution asked for and the one the printer can give are kept apart. Both start at 300
    // because the first printer has 300 DPI itself.
    RESOLUTION_PRTDRV_ITEM::exact_resolution = 300;
    RESOLUTION_PRTDRV_ITEM::bestfit_resolution = 300;
    HALFTONE_PRTDRV_ITEM::selected_halftone = 1;
    // The index and the two lengths below belong together: entry 1 is the size shown as A4, and
    // choosing it puts 8.5 and 11 into the spinners.
    PAPER_SIZE_PRTDRV_ITEM::selected_paper_size = 1;
    PAPER_SIZE_PRTDRV_ITEM::paper_width = 8.5f;
    PAPER_SIZE_PRTDRV_ITEM::paper_length = 11.0f;
    COLOUR_PRTDRV_ITEM::selected_colour = 0;
    // Percentages, as the spinners show them. The rasterisers take fractions, so 175 here turns up
    // as 1.75f in the reference drivers further down.
    COLOUR_PRTDRV_ITEM::brightness = 175.0f;
    COLOUR_PRTDRV_ITEM::contrast = 100.0f;
    FILE_PRTDRV_ITEM::filename.clear();
    FILE_PRTDRV_ITEM::printfile_enabled = 0;
    ORIENTATION_PRTDRV_ITEM::selected_orientation = 0;
}

class PrinterDialogTest : public ::testing::Test {
  public:
    // launch_dir is a heap string that is replaced here, so the old one is freed first and the new
    // one comes from strdup. The last test of the file frees and replaces it the same way.
    static void SetUpTestSuite() {
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
    }
    void SetUp() override {
        init_memory_screen(1024, 768);
        reset_clip_region();
        set_test_system_palette();
        reset_choices();
        // Opened before the chdir below, so that TearDown can return by descriptor whatever
        // directory a test or the file selector has moved the process to.
        home = open(".", O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        img = sample_image();
        // The list is built from img, which is why TearDown resets the list before it frees the
        // image.
        list.reset(make_drawing(sample_drawing(img, nullptr)));
    }
    // Takes things down in the reverse order of their making: the dialog, frames left over, the
    // driver set-up, the shared option items, the destroyed zones, then the drawing and its image.
    // The dialog was given pointers to the list and to caller, so it has to go before them.
    void TearDown() override {
        // dlg is null here when the dialog has already closed itself after OK or CANCEL, and
        // deleting null does nothing.
        delete dlg;
        dlg = nullptr;
        // The count is read again on every pass and the last frame is taken, so the loop stays
        // right even when deleting one frame takes others with it.
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        delete PRINTER_DIALOG::current_driver_setup;
        PRINTER_DIALOG::current_driver_setup = nullptr;
        PRINTER_DRIVER_SETUP::delete_items();
        ZONE::purge_destroyed_zones();
        list.reset();
        free(img);
        // home is still -1 if SetUp never got as far as opening the directory.
        if (home >= 0) {
            EXPECT_EQ(fchdir(home), 0);
            close(home);
        }
    }

    // Overwrites dlg without deleting the old dialog, so a test that opens a second one must first
    // have closed the first and set dlg to null. The list stays owned by the fixture, which lets a
    // test print the same drawing again for comparison.
    void open_dialog() {
        dlg = new PRINTER_DIALOG("printer_dialog", 50, 50, "printer dialog title", list.get(), SCALE, ASPECT, XC, YC,
                                 task_func(&CALLER::completed), task_func(&CALLER::aborted), &caller);
        dlg->draw();
    }
    std::string row(int i) { return dlg->get_row_field(i)->get_control_text(); }
    // The field's text may be null, and building a std::string from null is undefined, so null
    // becomes the empty string.
    std::string message() {
        const char *t = dlg->get_message_field()->get_control_text();
        return t ? t : "";
    }
    // Sends a press and a release to the middle of the control, so the call goes through the
    // normal event path and not straight to a callback. A control from x 50 to 149 is hit at 99.
    void click(CONTROL *c) {
        int x = (c->get_x1() + c->get_x2()) / 2, y = (c->get_y1() + c->get_y2()) / 2;
        ev.press(x, y);
        ev.release(x, y);
    }
    void click_row(int i) { click(dlg->get_row_field(i)); }
    // Picks an entry of the printer list box as the pointer does.
    void pick_printer(int type) {
        // The list box belongs to the item of row 0, so that row has to be current before the
        // option frame is asked for it.
        click_row(0);
        LISTBOX *lb = dlg->get_option_frame()->get_listbox();
        ASSERT_NE(lb, nullptr);
        int h = lb->get_row_height();
        // Aims at the middle of the entry, counted from 4 pixels below the top of the box. With
        // rows 20 high, type 2 gives an offset of 4 + 40 + 10 = 54.
        int x = lb->get_x1() + 20, y = lb->get_y1() + 4 + h * type + h / 2;
        ev.press(x, y);
        ev.release(x, y);
        ZONE::purge_destroyed_zones();
    }
    // Presses radio button i of the option on show in row r.
    void press_radio(int r, int i) {
        // The option frame changes with the row, so it is fetched after the click. Fetched before,
        // it would be the frame of the row shown until then.
        click_row(r);
        CHECKBOX_FRAME *f = dlg->get_option_frame()->get_radio_buttons();
        ASSERT_NE(f, nullptr);
        click(f->get_checkbox(i));
    }
    // Puts the text in the field and calls the completion directly, as if the entry had been
    // finished there. The text goes through "%s" so that a percent sign in it is not read as a
    // format, and the completion gets a writable copy because it takes a plain char pointer.
    void type_into(SPINNER *s, const char *text) {
        s->get_value_textfield()->write("%s", text);
        std::string t = text;
        s->completed_func(&t[0]);
    }
    // Accepts a name in the embedded file selector as its ACCEPT button does.
    void accept_file(const std::string &name) {
        // Row 6 has to be current so that the selector is on show and its button can be hit by the
        // click. A name that is a directory is entered instead of being chosen, which one test
        // below relies on.
        click_row(6);
        FILE_SELECTOR *s = PRINTER_DRIVER_SETUP::file_prtdrv_item->get_file_selector();
        s->get_name_field()->write("%s", name.c_str());
        click(s->get_control("ok_button"));
    }
    // OK, as the button is pressed; the dialog is gone when it printed.
    void press_ok() {
        // Whether the sheet was printed is read from the caller's count and not from the dialog,
        // since after a successful print the dialog no longer exists. Setting dlg to null then
        // keeps TearDown from deleting it a second time. After a refusal dlg stays valid, so its
        // message can be read.
        PRINTER_DIALOG *d = dlg;
        int before = caller.completions;
        click(d->get_ok_button());
        if (caller.completions > before)
            dlg = nullptr;
    }

    // Declared first and so destroyed last of the members, after TearDown has already moved the
    // process out of the directory.
    TempDir dir;
    int home = -1;
    SCRN_BLK *img = nullptr;
    std::unique_ptr<OBJECT_LIST> list;
    PRINTER_DIALOG *dlg = nullptr;
    CALLER caller;
    EVENTS ev;
};

TEST_F(PrinterDialogTest, OpensWithTheStartValuesOfEveryRow) {
    open_dialog();
    // These texts follow from the values in reset_choices: halftone index 1 is 5 levels, paper
    // index 1 is A4, and brightness 175 is printed with two decimals. The comparison is exact,
    // padding included.
    const char *expected[8] = {"Printer     : HP Deskjet 500C", "Zoom        : 1 page",
                               "Resolution  : 300 DPI",         "Halftone    :  5 levels",
                               "Paper Size  : A4",              "Colour      : greyscale 175.00%",
                               "File        : ",                "Orientation : landscape"};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(row(i), expected[i]) << i;
    EXPECT_EQ(dlg->get_control_type(), CT_CONTROL_FRAME);
    EXPECT_EQ(dlg->get_control_frame_type(), 14);
    // The checked cast takes a plain CONTROL and must give back the very same dialog. The last but
    // one test covers a control of another kind.
    EXPECT_EQ(get_printer_dialog_control(static_cast<CONTROL *>(dlg)), dlg);
    EXPECT_EQ(std::string(dlg->get_option_frame()->get_name()), "printer_prtdrv_item");
    EXPECT_EQ(dlg->get_current_row(), 0);
    // OK and CANCEL are 100 x 32, the option frame sits at its offsets.
    EXPECT_EQ(dlg->get_ok_button()->get_x2() - dlg->get_ok_button()->get_x1() + 1, 100);
    EXPECT_EQ(dlg->get_cancel_button()->get_y2() - dlg->get_cancel_button()->get_y1() + 1, 32);
    // The dialog was opened at 50, 50, so 6 and 280 are the offsets of the option frame within it.
    EXPECT_EQ(dlg->get_option_frame()->get_x1(), 50 + 6);
    EXPECT_EQ(dlg->get_option_frame()->get_y1(), 50 + 280);
}

TEST_F(PrinterDialogTest, EachRowShowsItsOwnItemAndTheCurrentRowChangesNothing) {
    open_dialog();
    const char *names[8] = {"printer_prtdrv_item", "zoom_prtdrv_item",       "resolution_prtdrv_item",
                            "halftone_prtdrv_item", "paper_size_prtdrv_item", "colour_prtdrv_item",
                            "file_prtdrv_item",     "orientation_prtdrv_item"};
    // Row 0 comes last because it is current when the dialog opens. Clicked first it would be no
    // change at all, while at the end it is a real change back from row 7.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 0}) {
        click_row(i);
        EXPECT_EQ(dlg->get_current_row(), i);
        EXPECT_EQ(std::string(dlg->get_option_frame()->get_name()), names[i]);
        EXPECT_TRUE(dlg->get_option_frame()->is_active());
        // The row shown is framed, the others are not.
        for (int j = 0; j < 8; j++)
            EXPECT_EQ(dlg->get_row_field(j)->get_border_required(), j == i ? 1 : 2) << i << " " << j;
    }
    // Clicking the row that is already current must not rebuild anything, so both the item and the
    // driver set-up have to be the same objects as before the click.
    PRTDRV_ITEM *shown = dlg->get_option_frame();
    PRINTER_DRIVER_SETUP *setup = PRINTER_DIALOG::current_driver_setup;
    click_row(0);
    EXPECT_EQ(dlg->get_option_frame(), shown);
    EXPECT_EQ(PRINTER_DIALOG::current_driver_setup, setup);
}

TEST_F(PrinterDialogTest, AResolutionCarriesOverToTheNearestOfTheNextPrinter) {
    open_dialog();
    // The resolution asked for is 300 at this point. This printer offers 360 and 720, and 360 is
    // only 60 away.
    pick_printer(1);
    EXPECT_EQ(row(0), "Printer     : Epson Stylus 400");
    EXPECT_EQ(row(2), "Resolution  : 360 DPI");  // nearest to 300
    // Pressing a radio button changes the resolution asked for, here from 300 to 720. Changing the
    // printer merely looks for the nearest one and leaves the number asked for alone.
    press_radio(2, 0);
    EXPECT_EQ(row(2), "Resolution  : 720 DPI");
    pick_printer(2);
    EXPECT_EQ(row(0), "Printer     : Epson LQ 570");
    EXPECT_EQ(row(2), "Resolution  : 360 DPI");
    // This printer has 720 itself and gets it back, although the printer before could only give
    // 360. If the nearest value had replaced the one asked for, the row would now say 360.
    pick_printer(4);
    EXPECT_EQ(row(2), "Resolution  : 720  DPI");
    EXPECT_EQ(PRINTER_DIALOG::current_driver_setup->get_resolution(), 720);
    pick_printer(3);
    // This printer type has no resolution to choose, so the row is empty while the set-up still
    // reports a fixed 1000.
    EXPECT_EQ(row(2), "Resolution  : ");
    EXPECT_EQ(PRINTER_DIALOG::current_driver_setup->get_resolution(), 1000);
    pick_printer(0);
    EXPECT_EQ(row(2), "Resolution  : 300 DPI");  // 720 still the one asked for: 300 is nearest
    // The other choices stayed through every change of printer.
    EXPECT_EQ(row(1), "Zoom        : 1 page");
    EXPECT_EQ(row(7), "Orientation : landscape");
}

TEST_F(PrinterDialogTest, RadioButtonsAndSpinnersChangeTheirRows) {
    open_dialog();
    struct {
        int row, button;
        const char *text;
    } cases[] = {
        {1, 2, "Zoom        : 4 pages"},  {3, 3, "Halftone    : 17 levels"},   {3, 0, "Halftone    :  2 levels"},
        {4, 0, "Paper Size  : A3"},       {4, 2, "Paper Size  : A5"},          {5, 1, "Colour      : CMY 175.00%"},
        {5, 2, "Colour      : CMYK 175.00%"}, {7, 1, "Orientation : portrait"},
    };
    // The cases run in one dialog and none undoes the one before, so the last press in each row is
    // what the checks after the loop find.
    for (auto &c : cases) {
        press_radio(c.row, c.button);
        EXPECT_EQ(row(c.row), c.text);
    }
    // The zoom is kept as an index and not as a number of pages: 2 stands for the 4 pages chosen
    // above. The halftone on the next line is the number of levels itself, 2 from the last press
    // in row 3.
    EXPECT_EQ(PRINTER_DIALOG::current_driver_setup->get_zoom(), 2);
    EXPECT_EQ(PRINTER_DIALOG::current_driver_setup->get_halftone(), 2);
    // The last colour pressed was CMYK, yet the set-up gives 1, the same number as for CMY. Only
    // the text of the row tells the two apart.
    EXPECT_EQ(PRINTER_DIALOG::current_driver_setup->get_colour(), 1);
    EXPECT_EQ(PRINTER_DIALOG::current_driver_setup->get_orientation(), 1);
    // Width of A5, the listed size pressed last.
    EXPECT_FLOAT_EQ(PRINTER_DIALOG::current_driver_setup->get_paper_width(), 4.25f);

    // A custom paper keeps what is typed into the spinners.
    press_radio(4, 3);
    PAPER_SIZE_PRTDRV_ITEM *paper = PRINTER_DRIVER_SETUP::paper_size_prtdrv_item;
    type_into(paper->get_width_spinner(), "10");
    type_into(paper->get_length_spinner(), "12");
    EXPECT_EQ(row(4), "Paper Size  : 10.00 x 12.00");
    // Choosing a listed size puts its numbers into the spinners.
    press_radio(4, 1);
    EXPECT_EQ(row(4), "Paper Size  : A4");
    EXPECT_FLOAT_EQ(paper->get_width_spinner()->get_value(), 8.5f);
    EXPECT_FLOAT_EQ(paper->get_length_spinner()->get_value(), 11.0f);

    click_row(5);
    COLOUR_PRTDRV_ITEM *colour = PRINTER_DRIVER_SETUP::colour_prtdrv_item;
    // The row still says CMYK from the loop above, and the typed 120.5 is shown with two decimals.
    type_into(colour->get_brightness_spinner(), "120.5");
    EXPECT_EQ(row(5), "Colour      : CMYK 120.50%");
    type_into(colour->get_contrast_spinner(), "80");
    // The contrast does not appear in the text of the row, so it is read from the set-up.
    EXPECT_FLOAT_EQ(PRINTER_DIALOG::current_driver_setup->get_contrast(), 80.0f);
}

TEST_F(PrinterDialogTest, SpinnerTextThatIsNoNumberIsRefusedAndTheValueKept) {
    open_dialog();
    // Entry 3 is the custom paper, whose numbers come from the spinners.
    press_radio(4, 3);
    PAPER_SIZE_PRTDRV_ITEM *paper = PRINTER_DRIVER_SETUP::paper_size_prtdrv_item;
    type_into(paper->get_width_spinner(), "wide");
    EXPECT_NE(message().find("paper width 'wide' is not a number"), std::string::npos) << message();
    EXPECT_FLOAT_EQ(PAPER_SIZE_PRTDRV_ITEM::paper_width, 8.5f);
    // The refused text is also taken out of the field: it shows the kept value again, so what is
    // on screen and what would be printed agree.
    EXPECT_EQ(std::string(paper->get_width_spinner()->get_control_text()), "8.50");
    // Starts like a number but ends in a letter. The whole text has to be a number; taking the
    // part that can be read would let 1e99 through.
    type_into(paper->get_length_spinner(), "1e99x");
    EXPECT_NE(message().find("paper length"), std::string::npos) << message();
    EXPECT_FLOAT_EQ(PAPER_SIZE_PRTDRV_ITEM::paper_length, 11.0f);
    click_row(5);
    type_into(PRINTER_DRIVER_SETUP::colour_prtdrv_item->get_brightness_spinner(), "bright");
    EXPECT_NE(message().find("brightness 'bright' is not a number"), std::string::npos) << message();
    EXPECT_FLOAT_EQ(COLOUR_PRTDRV_ITEM::brightness, 175.0f);
    EXPECT_EQ(row(5), "Colour      : greyscale 175.00%");
}

// The rasteriser each printer type builds for a sheet, by the colour and
// halftone chosen; brightness and contrast reach it as fractions.
TEST_F(PrinterDialogTest, EachSetUpBuildsItsRasteriser) {
    // The rasteriser expected for a case. The table shows where the printers differ: with 2 levels
    // and no colour the HP 500C gets the mono one but the Stylus a grey one with two levels, the
    // LQ 570 stays grey even with colour 1, and PostScript and PPM build theirs whatever the
    // halftone.
    enum KIND { MONO, GREY, CMY, C8, C24 };
    struct {
        PRINTER_DRIVER_SETUP *(*builder)();
        int colour, halftone;
        KIND kind;
        const std::type_info &driver;
    } cases[] = {
        {hp500c_driver_setup_builder, 0, 2, MONO, typeid(HP500C_DRIVER)},
        {hp500c_driver_setup_builder, 0, 5, GREY, typeid(HP500C_DRIVER)},
        {hp500c_driver_setup_builder, 1, 2, CMY, typeid(HP500C_DRIVER)},
        {stylus400_driver_setup_builder, 0, 2, GREY, typeid(STYLUS400_DRIVER)},
        {stylus400_driver_setup_builder, 1, 10, CMY, typeid(STYLUS400_DRIVER)},
        {lq570_driver_setup_builder, 1, 17, GREY, typeid(LQ570_DRIVER)},
        {ps_driver_setup_builder, 0, 5, C8, typeid(POSTSCRIPT_DRIVER)},
        {pngprt_driver_setup_builder, 1, 5, C8, typeid(PNGPRT_DRIVER)},
        {pngprt_driver_setup_builder, 0, 10, GREY, typeid(PNGPRT_DRIVER)},
        {ppmprt_driver_setup_builder, 0, 5, C24, typeid(PPMPRT_DRIVER)},
    };
    int n = 0;
    for (auto &c : cases) {
        std::unique_ptr<PRINTER_DRIVER_SETUP> setup(c.builder());
        // n is already raised when the checks below print it, so a failure message numbers the
        // cases from 1 while the files are numbered from 0.
        std::string out = dir.file("sheet" + std::to_string(n++));
        PRT_PARAM *d = setup->build_driver(0, 0, SCALE, ASPECT, XC, YC, 100, c.halftone, c.colour, 2.0f, 2.0f,
                                           150.0f, 90.0f, 0, out.c_str());
        ASSERT_NE(d, nullptr);
        // typeid on the object behind the pointer gives its real class, and PRT_PARAM is just the
        // common base.
        EXPECT_EQ(typeid(*d), c.driver) << n;
        RASTERISER *r = d->get_rasteriser();
        switch (c.kind) {
        case MONO: EXPECT_EQ(typeid(*r), typeid(RASTER_MONO)) << n; break;
        case C8: EXPECT_EQ(typeid(*r), typeid(RASTER_C8)) << n; break;
        case C24: EXPECT_EQ(typeid(*r), typeid(RASTER_C24)) << n; break;
        case CMY:
            ASSERT_EQ(typeid(*r), typeid(RASTER_CMY)) << n;
            EXPECT_EQ(static_cast<RASTER_CMY *>(r)->get_levels(), c.halftone);
            break;
        case GREY: {
            ASSERT_EQ(typeid(*r), typeid(RASTER_GREY)) << n;
            RASTER_GREY *g = static_cast<RASTER_GREY *>(r);
            EXPECT_EQ(g->get_levels(), c.halftone);
            // Built with the fractions that 150 and 90 percent should become. Comparing all 256
            // entries of the map shows that both numbers arrived, which the number of levels alone
            // would not.
            RASTER_GREY ref(c.halftone, 1.5f, 0.9f);
            EXPECT_EQ(memcmp(g->get_grey_map(), ref.get_grey_map(), 256), 0) << n;
            break;
        }
        }
        // The test owns both objects: deleting the driver does not delete its rasteriser, so each
        // gets its own delete, the driver first because it uses the other.
        delete d;
        delete r;
    }
    // "colour (CMYK)" builds what "colour (CMY)" builds.
    open_dialog();
    press_radio(5, 2);
    EXPECT_EQ(PRINTER_DIALOG::current_driver_setup->get_colour(), 1);
}

// With 0 in the second column the name is used as it is. Otherwise it is cut at its first dot,
// then to eight characters, and gets the sheet as three digits: "drawing_a.ps" becomes
// "drawing_a", then "drawing_", then "drawing_.000". A name starting with "!" is a command and
// stays whole for all sheets, unless a file of that name exists.
TEST(PrinterSheetNames, NamesFollowZoomSheetAndCommand) {
    TempDir d;
    int home = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(chdir(d.path().c_str()), 0);
    // The file must be there, and the process in its directory, for "!listed" to count as a file.
    // It then gets "./" in front so that it no longer starts with "!", and those two characters do
    // not count towards the eight.
    d.write("!listed", "");
    struct {
        const char *file;
        int N, sheet;
        const char *name;
    } cases[] = {
        {"out", 2, 0, "out.000"},          {"out", 2, 1, "out.001"},
        {"out", 2, 2, "out.002"},          {"out", 2, 3, "out.003"},
        {"drawing.ps", 1, 1, "drawing.001"}, {"drawing_a.ps", 1, 0, "drawing_.000"},
        {"averyverylongname", 3, 7, "averyver.007"}, {"a.b.c", 1, 0, "a.000"},
        {"drawing.ps", 0, 0, "drawing.ps"}, {"averyverylongname", 0, 0, "averyverylongname"},
        {"!cat > x", 2, 0, "!cat > x"},    {"!cat > x", 2, 3, "!cat > x"},
        {"!listed", 0, 0, "./!listed"},    {"!listed", 1, 1, "./!listed.001"},
        {"", 2, 1, ""},
    };
    for (auto &c : cases)
        EXPECT_EQ(PRINTER_DIALOG::sheet_name(c.file, c.N, c.sheet), c.name) << c.file << " " << c.N << " " << c.sheet;
    // Leaves the directory before the TempDir at the top goes out of scope.
    EXPECT_EQ(fchdir(home), 0);
    close(home);
}

// What OK prints for each printer type equals what its driver prints for
// the same choices, built here by the table of rasterisers and drivers.
TEST_F(PrinterDialogTest, OkPrintsWhatTheDriversPrintForEachPrinterType) {
    struct {
        int type;
        const char *file;
    } cases[] = {{0, "hp.pcl"}, {1, "stylus.esc"}, {2, "lq.esc"}, {3, "page.ps"}, {4, "page.png"}, {5, "page.ppm"}};
    for (auto &c : cases) {
        // The case before has left its printer, paper, file and colour in the static choices. The
        // dialog needs no closing here, since a successful OK has already done that.
        reset_choices();
        open_dialog();
        pick_printer(c.type);
        press_radio(3, 2);                       // 10 levels
        // PostScript has no resolution buttons to press.
        if (c.type != 3)
            press_radio(2, c.type >= 4 ? 14 : 1);  // 50 DPI for the files, the second for printers
        if (c.type == 1)
            press_radio(5, 1);                   // CMY
        press_radio(4, 3);                       // custom 2 x 3 inches
        type_into(PRINTER_DRIVER_SETUP::paper_size_prtdrv_item->get_width_spinner(), "2");
        type_into(PRINTER_DRIVER_SETUP::paper_size_prtdrv_item->get_length_spinner(), "3");
        accept_file(c.file);
        EXPECT_EQ(row(6), std::string("File        : ") + c.file);
        // Read while the dialog is still open and compared further down with the numbers the
        // reference drivers are built with.
        int res = PRINTER_DIALOG::current_driver_setup->get_resolution();
        int colour = PRINTER_DIALOG::current_driver_setup->get_colour();
        press_ok();
        // message() needs a dialog, and it is safe to use here because gtest evaluates the
        // streamed text only when the assertion fails, which is when dlg is not null.
        ASSERT_EQ(dlg, nullptr) << c.file << ": " << message();
        ASSERT_TRUE(file_exists(dir.file(c.file))) << c.file;
        std::string ref = dir.file(std::string("ref_") + c.file);
        RASTERISER *r;
        PRT_PARAM *d;
        const char *p = ref.c_str();
        switch (c.type) {
        case 0:
            // 1.75 and 1.0 are the starting brightness of 175 and contrast of 100 percent, which
            // no case changes.
            r = new RASTER_GREY(10, 1.75f, 1.0f);
            d = new HP500C_DRIVER(r, 0, 0, SCALE, ASPECT, XC, YC, 150, 10, 0, 2.0f, 3.0f, 0, p);
            break;
        case 1:
            r = new RASTER_CMY(10, 1.75f, 1.0f);
            d = new STYLUS400_DRIVER(r, 0, 0, SCALE, ASPECT, XC, YC, 360, 10, 1, 2.0f, 3.0f, 0, p);
            break;
        case 2:
            r = new RASTER_GREY(10, 1.75f, 1.0f);
            d = new LQ570_DRIVER(r, 0, 0, SCALE, ASPECT, XC, YC, 180, 10, 2.0f, 3.0f, 0, p);
            break;
        case 3:
            r = new RASTER_C8();
            d = new POSTSCRIPT_DRIVER(r, 0, 0, SCALE, ASPECT, XC, YC, 1000, 10, 2.0f, 3.0f, 0, p);
            break;
        case 4:
            r = new RASTER_GREY(10, 1.75f, 1.0f);
            d = new PNGPRT_DRIVER(r, 0, 0, SCALE, ASPECT, XC, YC, 50, 10, 2.0f, 3.0f, 0, p);
            break;
        default:
            r = new RASTER_C24();
            d = new PPMPRT_DRIVER(r, 0, 0, SCALE, ASPECT, XC, YC, 50, 10, 2.0f, 3.0f, 0, p);
            break;
        }
        EXPECT_EQ(res, c.type == 0 ? 150 : c.type == 1 ? 360 : c.type == 2 ? 180 : c.type == 3 ? 1000 : 50);
        EXPECT_EQ(colour, c.type == 1 ? 1 : 0);
        ASSERT_EQ(print_sheet(d, r, list.get()), 0);
        std::string got = read_file(dir.file(c.file)), want = read_file(ref);
        // Two empty files would also be equal, so the size is checked before the comparison can
        // count for anything.
        EXPECT_GT(got.size(), 100u) << c.file;
        // Compared inside EXPECT_TRUE so that a difference reports the two sizes and does not dump
        // both printer files into the test output.
        EXPECT_TRUE(got == want) << c.file << ": " << got.size() << " bytes, the driver wrote " << want.size();
        if (c.type == 3) {
            // Ghostscript reads the page and finds ink on it.
            std::string out = dir.file("gs.ppm");
            // The page is drawn at 50 dots per inch, where 2 x 3 inches come to the 100 x 150
            // pixels asked for with -g.
            ProgramResult g = run_program({find_tool("gs"), "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q",
                                           "-sDEVICE=ppmraw", "-r50", "-g100x150", "-sOutputFile=" + out,
                                           dir.file(c.file)});
            EXPECT_EQ(g.status, 0) << g.out << g.err;
            PPM_READ ppm = read_ppm(out);
            EXPECT_EQ(ppm.width, 100);
            size_t inked = 0;
            // Counts the colour bytes that are darker than half. An empty white page has none.
            for (unsigned char v : ppm.rgb)
                inked += v < 128;
            EXPECT_GT(inked, 0u);
        }
        if (c.type == 4) {
            ProgramResult check = run_program({find_tool("pngcheck"), dir.file(c.file)});
            EXPECT_EQ(check.status, 0) << check.out << check.err;
            PNG_READ png = read_png(dir.file(c.file));
            ASSERT_TRUE(png.ok);
            EXPECT_EQ(png.width, 100);  // 2 x 3 inches at 50 dots per inch
            EXPECT_EQ(png.height, 150);
        }
        if (c.type == 5) {
            PPM_READ ppm = read_ppm(dir.file(c.file));
            EXPECT_EQ(ppm.width, 100);
            EXPECT_EQ(ppm.height, 150);
            EXPECT_EQ(ppm.maxval, 255);
        }
        EXPECT_EQ(caller.completions, 1);
        EXPECT_TRUE(caller.dialog_alive_at_call);  // the completed call comes before the dialog goes
        // One CALLER serves all the cases, so the count goes back to 0 for the next one to expect
        // exactly 1.
        caller.completions = 0;
    }
}

TEST_F(PrinterDialogTest, FourPagesGoToFourNumberedFiles) {
    open_dialog();
    pick_printer(4);
    // Button 2 of the zoom row is 4 pages, so one OK prints four sheets.
    press_radio(1, 2);
    press_radio(2, 14);
    press_radio(4, 3);
    type_into(PRINTER_DRIVER_SETUP::paper_size_prtdrv_item->get_width_spinner(), "1");
    type_into(PRINTER_DRIVER_SETUP::paper_size_prtdrv_item->get_length_spinner(), "1");
    accept_file("out");
    // debug_fp is shared by the whole program. It points to a temporary file just for this print
    // and is put back before the next assertion, which could leave the test early and let later
    // tests write to a closed stream.
    FILE *saved_debug = debug_fp;
    debug_fp = tmpfile();
    press_ok();
    // A stream that was written to has to be flushed or repositioned before it may be read.
    fflush(debug_fp);
    rewind(debug_fp);
    // The dialog's own lines among those of the page engine.
    std::string debug_text;
    char line[512];
    while (fgets(line, sizeof line, debug_fp))
        if (strncmp(line, "PRINTER_DIALOG", 14) == 0)
            debug_text += line;
    fclose(debug_fp);
    debug_fp = saved_debug;
    ASSERT_EQ(dlg, nullptr) << message();
    // One line for OK, one for each sheet.
    std::string per_sheet = "PRINTER_DIALOG::print : print_resolution = 50\n";
    EXPECT_EQ(debug_text, "PRINTER_DIALOG : selected_printer_type = 4\n" + per_sheet + per_sheet + per_sheet + per_sheet);
    for (const char *f : {"out.000", "out.001", "out.002", "out.003"}) {
        PNG_READ png = read_png(dir.file(f));
        EXPECT_TRUE(png.ok) << f;
        // One inch at 50 dots per inch.
        EXPECT_EQ(png.width, 50) << f;
    }
    // With more than one page the plain name must not be created at all, and the numbering ends at
    // 003.
    EXPECT_FALSE(file_exists(dir.file("out")));
    EXPECT_FALSE(file_exists(dir.file("out.004")));
}

// Refusals and failed prints: the reason in the message field, the dialog
// open with its choices, nothing left under the chosen name.
TEST_F(PrinterDialogTest, FailuresShowTheirReasonAndKeepTheDialogOpen) {
    // One failure: the printer type, a step that brings the dialog into the failing state, a part
    // of the expected message, and a file that must not be left behind, or null when there is none
    // to look for. The step gets the test object so that it can use its helpers.
    struct CASE {
        int type;
        std::function<void(PrinterDialogTest *)> set;
        const char *shown;
        const char *file;
    };
    std::vector<CASE> cases = {
        {4, [](PrinterDialogTest *) {}, "PNG File needs a file", nullptr},
        {5, [](PrinterDialogTest *t) {
             t->accept_file("x.ppm");
             // Going back to direct printing makes the accepted name count for nothing, so a
             // printer type that can only write files refuses as if none had been chosen.
             t->click(PRINTER_DRIVER_SETUP::file_prtdrv_item->get_printfile_buttons()->get_checkbox(1));
         },
         "PPM File needs a file", nullptr},
        {4,
         [](PrinterDialogTest *) {
             // Set directly in the static choices, past the selector. The directory does not
             // exist, so opening the file fails with error 2, no such file or directory.
             FILE_PRTDRV_ITEM::filename = "no_such_dir/x.png";
             FILE_PRTDRV_ITEM::printfile_enabled = 1;
         },
         "error 2 returned while trying to open PNG file 'no_such_dir/x.png' for writing", nullptr},
        // The command reads the whole sheet, then fails.
        {3, [](PrinterDialogTest *t) { t->accept_file("!wc -c >&2; exit 1"); },
         "command 'wc -c >&2; exit 1' exited with status 1", nullptr},
        {3, [](PrinterDialogTest *t) { t->accept_file(std::string(140, 'n') + ".ps"); },
         "specifed filename to long", nullptr},
        {4,
         [](PrinterDialogTest *t) {
             t->accept_file("zero.png");
             t->press_radio(4, 3);
             // Zero is a proper number, so the spinner takes it, and the refusal comes only with
             // OK. The length is still the 11 inches from reset_choices.
             t->type_into(PRINTER_DRIVER_SETUP::paper_size_prtdrv_item->get_width_spinner(), "0");
         },
         "a paper of 0.00 x 11.00 inches has no dot", "zero.png"},
    };
    for (auto &c : cases) {
        reset_choices();
        open_dialog();
        pick_printer(c.type);
        c.set(this);
        // Starts after the dialog has been set up, so what it catches comes from pressing OK.
        LogCapture log;
        press_ok();
        ASSERT_NE(dlg, nullptr) << c.shown;
        EXPECT_NE(message().find(c.shown), std::string::npos) << message();
        EXPECT_EQ(caller.completions, 0);
        EXPECT_EQ(PRINTER_DIALOG::selected_printer_type, c.type);
        if (c.file) {
            EXPECT_FALSE(file_exists(dir.file(c.file)));
        }
        // The reports of a failed print still reach the log.
        if (std::string(c.shown).find("error 2") == 0 || std::string(c.shown).find("command") == 0) {
            // Checked for the two cases whose message starts with "error 2" or "command", which
            // fail while opening or writing the output.
            EXPECT_TRUE(log.has(c.shown)) << log.text();
        }
        // The dialog works on: another row, then CANCEL.
        click_row(1);
        EXPECT_EQ(dlg->get_current_row(), 1);
        // A failed print leaves the dialog open, so the loop has to close it itself before the
        // next case opens another.
        delete dlg;
        dlg = nullptr;
    }
    EXPECT_FALSE(file_exists(dir.file("n")));
}

// A directory the user may not write into, entered through the selector.
TEST_F(PrinterDialogTest, AnUnwritableDirectoryShowsTheSystemsRefusal) {
    // Lets other users pass through the temporary directory. Otherwise the unprivileged run could
    // be stopped here already, before it reaches the directory the test is about.
    chmod(dir.path().c_str(), 0755);
    // May be read and entered but not written into.
    ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0555), 0);
    open_dialog();
    pick_printer(4);
    // Entering a directory moves the process into it, so the plain name accepted next is opened
    // inside "locked".
    accept_file("locked");
    accept_file("x.png");
    ASSERT_EQ(row(6), "File        : x.png");
    // Root may write regardless of the permission bits, so the print has to run without
    // privileges. The result comes back as text: the message if the dialog is still open,
    // otherwise the word "printed".
    std::string shown = run_unprivileged([this] {
        press_ok();
        return dlg ? message() : std::string("printed");
    });
    // Error 13 is permission denied. The message also says which sheet of how many failed.
    EXPECT_NE(shown.find("sheet 1 of 1 failed: error 13 returned while trying to open PNG file 'x.png'"),
              std::string::npos)
        << shown;
    EXPECT_FALSE(file_exists(dir.file("locked/x.png")));
}

TEST_F(PrinterDialogTest, CancelClosesTheDialogBeforeTheCallerHearsOfIt) {
    open_dialog();
    click_row(3);
    press_radio(3, 2);
    click(dlg->get_cancel_button());
    // The dialog has closed itself on CANCEL, so the pointer is dropped to keep TearDown from
    // deleting it again.
    dlg = nullptr;
    EXPECT_EQ(caller.aborts, 1);
    EXPECT_FALSE(caller.dialog_alive_at_call);
    EXPECT_EQ(CONTROL_FRAME::find_control_frame("printer_dialog", 1), nullptr);
    // The choices outlive the dialog: the next one opens with them.
    open_dialog();
    // Button 2 of the halftone row. The choice was stored when the button was pressed, and CANCEL
    // does not take it back. The current row is not kept, so the new dialog starts at row 0.
    EXPECT_EQ(row(3), "Halftone    : 10 levels");
    EXPECT_EQ(dlg->get_current_row(), 0);
}

// The embedded selector: its own message field is gone from the screen,
// yet choosing files and directories in its lists goes on; a listed file
// whose name starts with "!" is printed into, never run.
TEST_F(PrinterDialogTest, TheEmbeddedSelectorListsAndAcceptsFiles) {
    // Run as a command this name would create a file "ran", so the absence of "ran" at the end
    // shows that it was only written to.
    dir.write("!touch ran", "");
    mkdir(dir.file("sub").c_str(), 0755);
    open_dialog();
    pick_printer(3);
    click_row(6);
    FILE_SELECTOR *s = PRINTER_DRIVER_SETUP::file_prtdrv_item->get_file_selector();
    EXPECT_EQ(s->find_control("title"), nullptr);
    EXPECT_EQ(s->find_control("cancel_button"), nullptr);
    EXPECT_EQ(s->find_control("message"), nullptr);
    EXPECT_EQ(std::string(get_button_control(s->get_control("ok_button"))->get_text()), "ACCEPT");
    EXPECT_EQ(s->get_x2() - s->get_x1() + 1, 668);
    EXPECT_EQ(s->get_y2() - s->get_y1() + 1, 356);
    // Every control of the selector lies inside it.
    for (int i = 0; i < s->get_child_count(); i++) {
        CONTROL *c = s->get_child(i);
        if (std::string(c->get_name()) == "combobox")
            continue;  // its drop-down list reaches below when open
        EXPECT_GE(c->get_x1(), s->get_x1()) << c->get_name();
        EXPECT_LE(c->get_y2(), s->get_y2()) << c->get_name();
        EXPECT_LE(c->get_x2(), s->get_x2()) << c->get_name();
    }
    // A click on each listed file and on the directory list.
    for (int i = 0; i < s->get_filename_opt_cnt(); i++)
        s->file_item_selected(i, 0);
    s->dir_item_selected(0, 0);  // ".." or "sub": either way the lists are read again
    // The click in the directory list may have moved the process elsewhere, so it goes back before
    // the lists are read again with the pattern "*".
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    s->get_name_field()->write("*");
    s->refresh_file_selector();
    // Clicking on listed files only selects them. The row of the dialog changes when a file is
    // accepted.
    EXPECT_EQ(row(6), "File        : ");
    // The entry is looked up by name, so the test does not depend on the order of the list. -1
    // means it was not found.
    int listed = -1;
    for (int i = 0; i < s->get_filename_opt_cnt(); i++)
        if (std::string(s->get_filename_opt(i)) == "!touch ran")
            listed = i;
    ASSERT_GE(listed, 0);
    s->file_item_selected_and_accepted(listed, 0);
    EXPECT_EQ(row(6), "File        : !touch ran");
    // Accepting a file also switches printing to a file on.
    EXPECT_EQ(FILE_PRTDRV_ITEM::printfile_enabled, 1);
    press_ok();
    ASSERT_EQ(dlg, nullptr) << message();
    EXPECT_FALSE(file_exists(dir.file("ran")));
    // The first 11 characters of a PostScript file, which shows that the page went into the listed
    // file.
    EXPECT_EQ(read_file(dir.file("!touch ran")).compare(0, 11, "%!PS-Adobe-"), 0);
}

TEST_F(PrinterDialogTest, TheDirectToPrinterButtonEmptiesTheFileRow) {
    open_dialog();
    accept_file("kept.ps");
    EXPECT_EQ(row(6), "File        : kept.ps");
    click(PRINTER_DRIVER_SETUP::file_prtdrv_item->get_printfile_buttons()->get_checkbox(1));
    // Only the switch changes and the name itself is kept, which is why the other button brings
    // "kept.ps" back without it being chosen again.
    EXPECT_EQ(FILE_PRTDRV_ITEM::printfile_enabled, 0);
    EXPECT_EQ(row(6), "File        : ");
    click(PRINTER_DRIVER_SETUP::file_prtdrv_item->get_printfile_buttons()->get_checkbox(0));
    EXPECT_EQ(row(6), "File        : kept.ps");
}

TEST(PrinterDialogCast, AnotherControlIsNoPrinterDialog) {
    // EXPECT_DEATH runs its statement in a child process, so the control still exists here
    // afterwards and has to be deleted.
    wtest::HOST *h = new wtest::HOST();
    EXPECT_DEATH(get_printer_dialog_control(static_cast<CONTROL *>(h)), "invalid PRINTER_DIALOG");
    delete h;
}

TEST(PrinterOptionItem, MoreThanThirtyTwoRadioRowsStopTheProgram) {
    // This test does not use the fixture above, so it sets the data directory and the screen up
    // for itself.
    free(launch_dir);
    launch_dir = strdup(VELM_SOURCE_DIR "/data");
    init_memory_screen(1024, 768);
    // 33 rows are one more than the limit, the smallest number that has to be refused.
    std::vector<PRTDRV_ITEM_PARAM> rows(33, PRTDRV_ITEM_PARAM("row", 1));
    // Made without a dialog behind it. The call that uses it ends in the child process of
    // EXPECT_DEATH.
    ZOOM_PRTDRV_ITEM item(nullptr, nullptr);
    EXPECT_DEATH(item.use_radio_buttons_format(33, rows.data()), "array too long");
}

}  // namespace
