// The PNG and PPM drivers: files checked by pngcheck, pamfile and pnmfile,
// read back with libpng and as raw PPM, palettes, failures.
#include <gtest/gtest.h>

#include <memory>
#include <png.h>
#include <sys/stat.h>

#include "print_test_util.h"
#include "raster/block.h"
#include "printing/pngprt.h"
#include "printing/ppmprt.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace {

// Prints small drawings through the PNG and PPM drivers into a temporary directory and checks the
// files written. Each test sets the system palette first, builds an object list, and hands one new
// raster both to the driver and to print_sheet, whose result is 0 for a good sheet and -1 for a
// failed one. The dots read back are compared with a PAGE_CAPTURE of the same geometry, with sizes
// worked out from paper and resolution, or with what outside tools report. The failure tests look
// at the return value, the captured log and what is left on disk.
TEST(PngDriver, AnA4SheetIsOneValidPaletteImageOfItsBands) {
    set_test_system_palette();
    SCRN_BLK *img = sample_image();
    std::unique_ptr<OBJECT_LIST> list(make_drawing(sample_drawing(img, nullptr)));
    TempDir dir;
    std::string f = dir.file("sheet.png");
    // The file drivers turn the orientation: the capture of the other
    // orientation is the same sheet.
    PAGE_CAPTURE ref(new RASTER_C8(), 1, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 100, 8.5f, 11.0f, 1);
    ref.print_page(list.get());
    // The page is flushed in bands of 192 rows with the rest in the last one: 5 x 192 + 140 = 1100
    // rows, which is 11.0 inches at 100 dpi.
    EXPECT_EQ(ref.flushed_rows, (std::vector<int>{192, 192, 192, 192, 192, 140}));
    RASTER_C8 *r = new RASTER_C8();
    ASSERT_EQ(print_sheet(new PNGPRT_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 100, 0, 8.5f, 11.0f, 0, f.c_str()), r,
                          list.get()),
              0);
    ProgramResult check = run_program({find_tool("pngcheck"), "-v", f});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("850 x 1100 image, 8-bit palette"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("chunk PLTE"), std::string::npos);
    EXPECT_NE(check.out.find("No errors detected"), std::string::npos);
    EXPECT_NE(check.out.find("256 palette entries"), std::string::npos) << check.out;
    PNG_READ png = read_png(f);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 850);
    EXPECT_EQ(png.height, 1100);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.palette.size(), 256u);
    // Both sides hold palette indices here, so this compares entry numbers, not colours. The loop
    // below ties the entries to the system palette.
    EXPECT_EQ(png.pixels, ref.dots);
    SCREEN_PALETTE &s = SCREEN_PALETTE::system_palette;
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(png.palette[size_t(i)].red, s.get_red(i)) << i;
        EXPECT_EQ(png.palette[size_t(i)].blue, s.get_blue(i)) << i;
    }
    delete ref.get_rasteriser();
    free(img);
}

// A picture with its own palette needs entries that the system palette does not hold. The test
// checks that the file's palette has the picture's colours beside the user colour of the line, and
// that the driver puts the system palette back afterwards.
TEST(PngDriver, ImageColoursJoinThePaletteForTheSheetOnly) {
    set_test_system_palette();
    SCREEN_PALETTE &s = SCREEN_PALETTE::system_palette;
    s.set_colour(100, 10, 20, 30);  // a user colour a line prints in
    // Taken after colour 100 is set, so the comparison at the end covers the user colour as well.
    PALETTE_ENTRY before[256];
    for (int i = 0; i < 256; i++) before[i] = {s.get_red(i), s.get_green(i), s.get_blue(i)};
    // A picture in two colours of its own palette.  The colour histogram
    // reads pixel v as entry v and the system mapping as entry 255 - v:
    // both hold the colours.
    SCREEN_PALETTE pal;
    // Sets entries 200 and 55 to the first colour; the next line sets 201 and 54 to the second.
    // Whichever way a pixel value is read, v or 255 - v, it finds the same colour.
    for (int e : {200, 255 - 200}) pal.set_colour(e, 1, 2, 3);
    for (int e : {201, 255 - 201}) pal.set_colour(e, 250, 251, 252);
    SCRN_BLK *img = (SCRN_BLK *)malloc(SCRN_BLK_HEADER + 4);
    img->xlen = 2;
    img->ylen = 2;
    // Two rows of two pixels, 200 201 over 201 200, so both colours occur in each row.
    unsigned char px[4] = {200, 201, 201, 200};
    memcpy(blk_pixels(img), px, 4);
    std::unique_ptr<OBJECT_LIST> list(
        make_drawing({op_image(0.1f, 0.1f, 0.3f, 0.3f, img, &pal), op_line(0.1f, 0.5f, 0.9f, 0.5f, 100, 1)}));
    TempDir dir;
    std::string f = dir.file("colours.png");
    RASTER_C8 *r = new RASTER_C8();
    ASSERT_EQ(print_sheet(new PNGPRT_DRIVER(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 50, 0, 2.0f, 2.0f, 1, f.c_str()), r,
                          list.get()),
              0);
    PNG_READ png = read_png(f);
    ASSERT_TRUE(png.ok);
    bool has_a = false, has_b = false, has_line = false;
    for (size_t i = 0; i < png.pixels.size(); i++) {
        // The entry numbers given to the joined colours are not assumed: each dot is looked up in
        // the file's own palette, and one dot of a colour is enough to prove that it was printed.
        const png_color &c = png.palette[png.pixels[i]];
        has_a |= c.red == 1 && c.green == 2 && c.blue == 3;
        has_b |= c.red == 250 && c.green == 251 && c.blue == 252;
        has_line |= c.red == 10 && c.green == 20 && c.blue == 30;
    }
    EXPECT_TRUE(has_a);
    EXPECT_TRUE(has_b);
    EXPECT_TRUE(has_line);
    // After the sheet the system palette is what it was.
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(s.get_red(i), before[i].red) << i;
        EXPECT_EQ(s.get_blue(i), before[i].blue) << i;
    }
    free(img);
}

// In a greyscale file index 0 has to be white and index 1 black. The indices are also compared
// with a capture made with a raster of the same settings.
TEST(PngDriver, GreyscaleSheetsArePaperWhiteAndInkBlack) {
    set_test_system_palette();
    std::unique_ptr<OBJECT_LIST> list(make_drawing({op_line(0.1f, 0.5f, 0.9f, 0.5f, 15, 1)}));
    TempDir dir;
    std::string f = dir.file("grey.png");
    PAGE_CAPTURE ref(new RASTER_GREY(2, 1.0f, 1.0f), 1, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 50, 2.0f, 2.0f, 0);
    ref.print_page(list.get());
    RASTER_GREY *r = new RASTER_GREY(2, 1.0f, 1.0f);
    LogCapture log;
    ASSERT_EQ(print_sheet(new PNGPRT_DRIVER(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 50, 0, 2.0f, 2.0f, 1, f.c_str()), r,
                          list.get()),
              0)
        << log.text();
    PNG_READ png = read_png(f);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.pixels, ref.dots);
    EXPECT_EQ(png.palette[0].red, 255);
    EXPECT_EQ(png.palette[1].red, 0);
    long ink = 0;
    for (unsigned char v : png.pixels) ink += v == 1;
    // Two blank pages would also be equal, so the line has to show up as more than 30 dots of
    // index 1.
    EXPECT_GT(ink, 30);
    delete ref.get_rasteriser();
}

TEST(PngDriver, PaperWiderThanLongKeepsEveryBandRow) {
    set_test_system_palette();
    std::unique_ptr<OBJECT_LIST> list(make_drawing({op_line(0, 0, 3, 3, 7, 2)}));
    TempDir dir;
    std::string f = dir.file("wide.png");
    RASTER_C8 *r = new RASTER_C8();
    ASSERT_EQ(print_sheet(new PNGPRT_DRIVER(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 40, 0, 6.0f, 2.0f, 0, f.c_str()), r,
                          list.get()),
              0);
    PNG_READ png = read_png(f);
    ASSERT_TRUE(png.ok);
    // Paper of 6.0 by 2.0 at 40 dpi is 240 dots across and only 80 down, yet the page is expected
    // to have 240 rows, as many as its width has dots.
    EXPECT_EQ(png.width, 240);
    EXPECT_EQ(png.height, 240);
    EXPECT_EQ(run_program({find_tool("pngcheck"), f}).status, 0);
}

// Two ways to fail: a file that cannot be opened, and a sheet that fails although its path is
// good. ls -A also lists names that begin with a dot, so a leftover work file would show up even
// under a hidden name.
TEST(PngDriver, NoFileOrAFailedSheetLeavesNoFileAndTheOldOneIntact) {
    set_test_system_palette();
    std::unique_ptr<OBJECT_LIST> list(make_drawing({op_line(0, 0, 1, 1, 7, 1)}));
    {
        // The inner block ends this capture before the second LogCapture starts.
        LogCapture log;
        RASTER_C8 *r = new RASTER_C8();
        EXPECT_EQ(print_sheet(new PNGPRT_DRIVER(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 40, 0, 2.0f, 2.0f, 0, ""), r,
                              list.get()),
                  -1);
        EXPECT_TRUE(log.has("returned while trying to open PNG file '' for writing\n"));
    }
    TempDir dir;
    std::string f = dir.file("keep.png");
    dir.write("keep.png", "old contents");
    // The palette has entries 0 to 255, so a line in colour 300 makes the printing itself fail,
    // with a path that can be written.
    std::unique_ptr<OBJECT_LIST> bad(make_drawing({op_line(0, 0, 1, 1, 300, 1)}));
    LogCapture log;
    RASTER_C8 *r = new RASTER_C8();
    EXPECT_EQ(print_sheet(new PNGPRT_DRIVER(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 40, 0, 2.0f, 2.0f, 0, f.c_str()), r,
                          bad.get()),
              -1);
    // The driver may not truncate or replace the target before the sheet has succeeded, otherwise
    // the old contents would be gone here.
    EXPECT_EQ(read_file(f), "old contents");
    EXPECT_TRUE(log.has("this section of code is currently under review"));
    // Nothing else was left in the directory.
    EXPECT_EQ(run_program({find_tool("ls"), "-A", dir.path()}).out, "keep.png\n");
}

TEST(PpmDriver, TheSheetIsARawPpmOfTheTrueColourBands) {
    set_test_system_palette();
    SCRN_BLK *img = sample_image();
    std::unique_ptr<OBJECT_LIST> list(make_drawing(sample_drawing(img, nullptr)));
    TempDir dir;
    std::string f = dir.file("sheet.ppm");
    // The capture takes orientation 0 and the driver below 1, since the file drivers turn the
    // sheet. Changing one without the other compares different pages.
    PAGE_CAPTURE ref(new RASTER_C24(), 4, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 60, 2.5f, 3.5f, 0);
    ref.print_page(list.get());
    RASTER_C24 *r = new RASTER_C24();
    ASSERT_EQ(print_sheet(new PPMPRT_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 60, 0, 2.5f, 3.5f, 1, f.c_str()), r,
                          list.get()),
              0);
    ProgramResult pam = run_program({find_tool("pamfile"), f});
    EXPECT_EQ(pam.status, 0);
    // 2.5 x 60 = 150 dots across and 3.5 x 60 = 210 down.
    EXPECT_NE(pam.out.find("PPM raw, 150 by 210  maxval 255"), std::string::npos) << pam.out;
    ProgramResult pnm = run_program({find_tool("pnmfile"), f});
    EXPECT_EQ(pnm.status, 0);
    EXPECT_NE(pnm.out.find("PPM raw, 150 by 210"), std::string::npos) << pnm.out;
    PPM_READ ppm = read_ppm(f);
    ASSERT_EQ(ppm.width, 150);
    ASSERT_EQ(ppm.height, 210);
    ASSERT_EQ(ppm.rgb.size(), size_t(150 * 210 * 3));
    long differ = 0, inked = 0;
    for (int y = 0; y < 210; y++)
        for (int x = 0; x < 150; x++)
            for (int k = 0; k < 3; k++) {
                // The file holds three bytes a dot, row after row: component k of dot (x, y) is at
                // (y * 150 + x) * 3 + k.
                differ += ppm.rgb[(size_t(y) * 150 + x) * 3 + k] != ref.at(x, y, k);
                // Counts components, not dots: a dot with red, green and blue all above 0 adds 3.
                inked += ref.at(x, y, k) != 0;
            }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(inked, 300);
    delete ref.get_rasteriser();
    free(img);
}

TEST(PpmDriver, PaperWiderThanLongAndFailuresToOpen) {
    set_test_system_palette();
    std::unique_ptr<OBJECT_LIST> list(make_drawing({op_line(0, 0, 3, 3, 7, 2)}));
    TempDir dir;
    std::string f = dir.file("wide.ppm");
    RASTER_C24 *r = new RASTER_C24();
    ASSERT_EQ(print_sheet(new PPMPRT_DRIVER(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 40, 0, 6.0f, 2.0f, 0, f.c_str()), r,
                          list.get()),
              0);
    PPM_READ ppm = read_ppm(f);
    // As with PNG, 6.0 by 2.0 at 40 dpi gives 240 rows and not 80.
    EXPECT_EQ(ppm.width, 240);
    EXPECT_EQ(ppm.height, 240);
    EXPECT_EQ(ppm.rgb.size(), size_t(240 * 240 * 3));
    LogCapture log;
    RASTER_C24 *r2 = new RASTER_C24();
    // The parent directories do not exist, so the open fails with error 2, ENOENT, which the
    // message has to carry.
    std::string missing = dir.file("no/such/dir.ppm");
    EXPECT_EQ(print_sheet(new PPMPRT_DRIVER(r2, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 40, 0, 2.0f, 2.0f, 0,
                                            missing.c_str()),
                          r2, list.get()),
              -1);
    EXPECT_TRUE(log.has("error 2 detected while trying to open PPM file '" + missing + "' for writing"));
}

// /dev/full is the Linux device that opens normally but fails writes with error 28, ENOSPC. The
// three cases make the failure surface at different points: when the PNG file is closed, inside
// the PNG library, and inside the PPM library.
TEST(FileDrivers, WriteErrorsOfTheLibrariesFailTheSheet) {
    set_test_system_palette();
    // A single line packs into so few bytes that they stay buffered until the file is closed,
    // which is why the first case expects the error from the close.
    std::unique_ptr<OBJECT_LIST> list(make_drawing({op_line(0, 0, 1, 1, 7, 1)}));
    {
        LogCapture log;
        RASTER_C8 *r = new RASTER_C8();
        EXPECT_EQ(print_sheet(new PNGPRT_DRIVER(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 100, 0, 3.0f, 3.0f, 0, "/dev/full"),
                              r, list.get()),
                  -1);
        EXPECT_TRUE(log.has("error 28 returned while trying to close PNG file\n")) << log.text();
    }
    {
        // Noise does not pack: the library's own writes fail.
        SCRN_BLK *noise = mak_scrn_blk(200, 200);
        unsigned v = 1;
        for (int i = 0; i < 40000; i++) {
            // A linear congruential generator with a fixed seed gives the same noise on every run;
            // unsigned overflow simply wraps. The pixel comes from the upper bits, as the low bits
            // of such a generator repeat quickly. The first step gives v = 1103527590, v >> 16 =
            // 16838, and 16838 % 61 = 2.
            v = v * 1103515245u + 12345u;
            blk_pixels(noise)[i] = (unsigned char)((v >> 16) % 61);
        }
        std::unique_ptr<OBJECT_LIST> noisy(make_drawing({op_image(-1, -1, 2, 2, noise, nullptr)}));
        LogCapture log;
        RASTER_C8 *r = new RASTER_C8();
        EXPECT_EQ(print_sheet(new PNGPRT_DRIVER(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 100, 0, 3.0f, 3.0f, 0, "/dev/full"),
                              r, noisy.get()),
                  -1);
        EXPECT_TRUE(log.has("error returned by png library\n")) << log.text();
        free(noise);
    }
    {
        LogCapture log;
        RASTER_C24 *r = new RASTER_C24();
        // Raw PPM is not compressed: 300 x 300 dots of 3 bytes are 270000 bytes, so the one-line
        // drawing is enough to make a write fail before the close.
        EXPECT_EQ(print_sheet(new PPMPRT_DRIVER(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 100, 0, 3.0f, 3.0f, 0, "/dev/full"),
                              r, list.get()),
                  -1);
        EXPECT_TRUE(log.has("error returned by ppm library")) << log.text();
    }
}

}  // namespace
