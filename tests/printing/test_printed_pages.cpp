// Every printer's page against the PNG page of the same sheet: each driver
// through its set-up, at each resolution and colour mode it offers, in
// both orientations, on 1, 2 and 4 sheets, decoded from what it wrote the
// way the printer reads it.  Tiles put back together give the picture of
// one sheet as large as all of them.
#include <gtest/gtest.h>

#include <memory>

// The printing tests' log capture takes another name beside the shape
// tests' one.
#define LogCapture PrintLogCapture
#include "page_decoders.h"
#undef LogCapture
#include "printing/printer_setup.h"
#include "shapes/shapes_vchar_support.h"
#include "shapes/textbox.h"
#include "support/tempdir.h"

namespace {

// The drawing window's view: the whole drawing area, 1.25 document units
// across and 1 down.
const float SCALE = 1.0f, ASPECT = 1.25f, XC = 0.5f, YC = 0.5f;
// A hair inside the view's right and bottom edges: the last dot.
const float E = 0.001f;

SCRN_BLK *test_picture() {
    // 6 x 4 pixels of the dark system colours 1 and 2, which print with
    // ink in every colour mode.
    SCRN_BLK *b = (SCRN_BLK *)malloc(SCRN_BLK_HEADER + 24);
    b->xlen = 6;
    b->ylen = 4;
    for (int i = 0; i < 24; i++) blk_pixels(b)[i] = (unsigned char)(1 + (i / 2 + i / 6) % 2);
    return b;
}

class PrintedPages : public VcharTest {
  protected:
    void SetUp() override {
        VcharTest::SetUp();
        set_test_system_palette();
        VCHAR::scale_vchar(60);
        picture = test_picture();
        text_ddev.scale = 1000;
        list.reset(make_drawing({
            // The frame and both diagonals of the view.
            op_rectangle(0, 0, ASPECT - E, 1 - E, 15, 1),
            op_line(0, 0, ASPECT - E, 1 - E, 15, 1),
            op_line(0, 1 - E, ASPECT - E, 0, 15, 1),
            // A circle touching the top and the bottom edges.
            op_circle(ASPECT / 2, 0.5f, 0.5f - E, 2, 1),
            op_elipse(0.3f, 0.8f, 0.45f, 0.88f, 1, 2),
            op_arc(1.0f, 0.7f, 1.0f, 0.55f, 1.15f, 0.7f, 15, 2),
            op_curve(0.1f, 0.9f, 0.4f, 0.55f, 0.7f, 0.95f, 1.1f, 0.6f, 15, 1),
            op_image(0.12f, 0.12f, 0.42f, 0.38f, picture, nullptr),
        }));
        // Text, printed through the vector font's strokes.
        TEXTBOX_PROPERTY p;
        p.set_colour(15);
        p.set_line_thickness(1);
        TEXTBOX_OBJECT *t =
            new TEXTBOX_OBJECT("Textbox Object Valiation", &text_ddev, 0, "A36", 720, 120, 1200, 330, -1, &p, 1, 0);
        t->reregister_object();
        list->append(t);
    }
    void TearDown() override {
        list.reset();
        free(picture);
        VcharTest::TearDown();
    }

    SCRN_BLK *picture = nullptr;
    DDEV text_ddev;
    std::unique_ptr<OBJECT_LIST> list;
    TempDir dir;
};

enum READER { PCL, ESCP, PS, PNG_FILE, PPM_FILE };

struct DRIVER_CASE {
    const char *name;
    PRINTER_DRIVER_SETUP *(*builder)();
    READER reader;
    int resolution, halftone, colour;
};

// The sheet of a resolution: about 300 by 390 dots whatever the
// resolution, so every case has the same geometry at the same cost.
struct PAPER {
    float width, length;
};
PAPER paper_for(int res) { return {300.0f / float(res), 390.0f / float(res)}; }

struct SHEET_SIZE {
    int w, h;
};
SHEET_SIZE sheet_size(int N, int res, PAPER paper, int orientation) {
    RASTER_C8 r;
    NULL_PRT_PARAM p(&r, N, 0, SCALE, ASPECT, XC, YC, res, paper.width, paper.length, orientation);
    return {p.get_band_xlen(), p.get_page_rows()};
}

// Prints one sheet with the set-up's driver and reads back its page.
INK_PAGE print_and_read(const DRIVER_CASE &c, OBJECT_LIST *list, const TempDir &dir, int N, int page,
                        int orientation) {
    PAPER paper = paper_for(c.resolution);
    // The file drivers turn what the printers turn; the dots are those of
    // the printers' sheet of the other orientation.
    SHEET_SIZE size = sheet_size(N, c.resolution, paper, c.reader >= PNG_FILE ? 1 - orientation : orientation);
    std::string file = dir.file(std::string(c.name) + "." + std::to_string(page));
    std::unique_ptr<PRINTER_DRIVER_SETUP> setup(c.builder());
    PRT_PARAM *driver = setup->build_driver(N, page, SCALE, ASPECT, XC, YC, c.resolution, c.halftone, c.colour,
                                            paper.width, paper.length, 100.0f, 100.0f, orientation, file.c_str());
    INK_PAGE out;
    if (print_sheet(driver, driver->get_rasteriser(), list) != 0) {
        out.fail("the sheet failed");
        return out;
    }
    std::string bytes = read_file(file);
    switch (c.reader) {
    case PCL: {
        int res = 0;
        out = pcl_page(bytes, size.w, size.h, &res);
        if (res != c.resolution) out.fail("PCL resolution " + std::to_string(res));
        break;
    }
    case ESCP: {
        bool form_feed = false;
        out = escp_page(bytes, c.resolution, size.w, size.h, &form_feed);
        if (!form_feed) out.fail("no form feed");
        break;
    }
    case PS: out = ps_page(file, c.resolution, size.w, size.h, file + ".pgm"); break;
    case PNG_FILE: out = png_ink_page(file); break;
    case PPM_FILE: {
        SCREEN_PALETTE &s = SCREEN_PALETTE::system_palette;
        out = ppm_ink_page(file, s.get_red(15), s.get_green(15), s.get_blue(15));
        break;
    }
    }
    if (out.error.empty() && (out.w != size.w || out.h != size.h)) out.fail("the page has another size");
    return out;
}

// The colour PNG page of the same sheet: the PNG set-up with the other
// orientation, which it turns back.
INK_PAGE png_reference(OBJECT_LIST *list, const TempDir &dir, int res, int N, int page, int orientation) {
    DRIVER_CASE png = {"reference.png", pngprt_driver_setup_builder, PNG_FILE, res, 5, 1};
    return print_and_read(png, list, dir, N, page, 1 - orientation);
}

// How far a printer's dot may stand from the PNG page's: a halftoned
// page inks lines with a pen nib as wide as its halftone cell and places
// images on a grid of cells; PostScript strokes 0.24 point, 3 dots at
// 1000 dpi.
int radius_of(const DRIVER_CASE &c) {
    if (c.reader == PS) return 2;
    if (c.reader == PPM_FILE) return 1;
    if (c.reader == PNG_FILE && c.colour) return 1;
    return c.halftone == 17 ? 4 : c.halftone == 10 ? 3 : c.halftone == 5 ? 2 : 1;
}

void compare_every_sheet(const DRIVER_CASE &c, OBJECT_LIST *list, const TempDir &dir) {
    for (int orientation : {0, 1})
        for (int N : {0, 1, 2}) {
            long inked = 0;
            // The frame's corners: each on exactly one sheet, inked there.
            const float corner[4][2] = {{0, 0}, {ASPECT - E, 0}, {0, 1 - E}, {ASPECT - E, 1 - E}};
            int shown[4] = {0, 0, 0, 0};
            for (int page = 0; page < (1 << N); page++) {
                SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.resolution) + " dpi, halftone " +
                             std::to_string(c.halftone) + ", colour " + std::to_string(c.colour) +
                             ", orientation " + std::to_string(orientation) + ", " + std::to_string(1 << N) +
                             " sheets, sheet " + std::to_string(page));
                INK_PAGE ref = png_reference(list, dir, c.resolution, N, page, orientation);
                // The file drivers are asked for the other orientation.
                int asked = c.reader >= PNG_FILE ? 1 - orientation : orientation;
                INK_PAGE got = print_and_read(c, list, dir, N, page, asked);
                ASSERT_EQ(ref.error, "");
                ASSERT_EQ(got.error, "");
                ASSERT_EQ(got.w, ref.w);
                ASSERT_EQ(got.h, ref.h);
                EXPECT_EQ(got.outside, 0);
                inked += ref.inked();
                RASTER_C8 probe;
                NULL_PRT_PARAM sheet(&probe, N, page, SCALE, ASPECT, XC, YC, c.resolution,
                                     paper_for(c.resolution).width, paper_for(c.resolution).length, orientation);
                for (int k = 0; k < 4; k++) {
                    POINT q = sheet.pdraw_translate(corner[k][0], corner[k][1]);
                    if (q.x < 0 || q.y < 0 || q.x >= ref.w || q.y >= ref.h) continue;
                    shown[k]++;
                    EXPECT_TRUE(ref.at(q.x, q.y)) << "corner " << k;
                }
                int r = radius_of(c);
                EXPECT_GE(agreement(ref, got, r), 0.99) << "the PNG page's ink missing on the printer's";
                EXPECT_GE(agreement(got, ref, r), 0.99) << "the printer's ink missing on the PNG page";
            }
            // The sheets carry the drawing (a row of two turned sheets is
            // longer than the view needs: the second can stay blank).
            EXPECT_GT(inked, 2000) << orientation << " " << N;
            for (int k = 0; k < 4; k++) EXPECT_EQ(shown[k], 1) << "corner " << k << " of the view";
        }
}

TEST_F(PrintedPages, PclPagesInEveryResolutionAndColourModeMatchThePngPage) {
    const DRIVER_CASE cases[] = {
        {"pcl", hp500c_driver_setup_builder, PCL, 300, 2, 0},  {"pcl", hp500c_driver_setup_builder, PCL, 300, 5, 0},
        {"pcl", hp500c_driver_setup_builder, PCL, 300, 5, 1},  {"pcl", hp500c_driver_setup_builder, PCL, 150, 2, 0},
        {"pcl", hp500c_driver_setup_builder, PCL, 150, 10, 0}, {"pcl", hp500c_driver_setup_builder, PCL, 150, 10, 1},
        {"pcl", hp500c_driver_setup_builder, PCL, 100, 2, 0},  {"pcl", hp500c_driver_setup_builder, PCL, 100, 17, 0},
        {"pcl", hp500c_driver_setup_builder, PCL, 100, 5, 1},  {"pcl", hp500c_driver_setup_builder, PCL, 75, 2, 0},
        {"pcl", hp500c_driver_setup_builder, PCL, 75, 5, 0},   {"pcl", hp500c_driver_setup_builder, PCL, 75, 17, 1},
    };
    for (const auto &c : cases) compare_every_sheet(c, list.get(), dir);
}

TEST_F(PrintedPages, StylusPagesInMonoAndColourAtEveryResolutionMatchThePngPage) {
    for (int res : {720, 360, 180})
        for (int colour : {0, 1}) {
            DRIVER_CASE c = {"stylus", stylus400_driver_setup_builder, ESCP, res, 5, colour};
            compare_every_sheet(c, list.get(), dir);
        }
}

TEST_F(PrintedPages, Lq570PagesAtBothResolutionsMatchThePngPage) {
    for (int res : {360, 180})
        for (int halftone : {2, 5}) {
            DRIVER_CASE c = {"lq570", lq570_driver_setup_builder, ESCP, res, halftone, 0};
            compare_every_sheet(c, list.get(), dir);
        }
}

TEST_F(PrintedPages, PostScriptPagesRenderedByGhostscriptMatchThePngPage) {
    DRIVER_CASE c = {"sheet.eps", ps_driver_setup_builder, PS, 1000, 5, 0};
    compare_every_sheet(c, list.get(), dir);
}

TEST_F(PrintedPages, GreyPngAndPpmPagesMatchTheColourPngPage) {
    const DRIVER_CASE cases[] = {
        {"grey.png", pngprt_driver_setup_builder, PNG_FILE, 300, 5, 0},
        {"grey.png", pngprt_driver_setup_builder, PNG_FILE, 100, 2, 0},
        {"sheet.ppm", ppmprt_driver_setup_builder, PPM_FILE, 300, 5, 0},
        {"sheet.ppm", ppmprt_driver_setup_builder, PPM_FILE, 72, 5, 0},
    };
    for (const auto &c : cases) compare_every_sheet(c, list.get(), dir);
}

// ---- tiles ----

// Where dot (X, Y) of tile `page` lies on the one sheet as large as the
// tiles: tiles stand num_h along the drawing's x and num_v along its y,
// and a turned sheet runs the drawing's x up its rows.
struct TILE_PLACE {
    long x, y;
};
TILE_PLACE tile_place(int N, int page, int rotation, int w, int h) {
    int num_h = 1 << ((N + 1) / 2);
    int h_page = page % num_h, v_page = page / num_h;
    if (rotation) return {long(v_page) * w, long(num_h - 1 - h_page) * h};
    return {long(h_page) * w, long(v_page) * h};
}

// The paper of one sheet as large as the tiles, as the printers take it.
PAPER whole_paper(int N, int rotation, PAPER tile) {
    int num_h = 1 << ((N + 1) / 2), num_v = 1 << (N / 2);
    if (rotation) return {tile.width * float(num_v), tile.length * float(num_h)};
    return {tile.width * float(num_h), tile.length * float(num_v)};
}

TEST_F(PrintedPages, TilesPutTogetherAreTheOneSheetPictureAtTheSameScale) {
    // Paper sizes whose dots are whole numbers, and twice as long as wide
    // at least, so that the one sheet of a row of tiles is as long as a tile.
    const int res = 160;
    const PAPER tile = {1.25f, 2.75f};
    for (READER reader : {PNG_FILE, PCL})
        for (int orientation : {0, 1})
            for (int N : {1, 2, 3}) {
                SCOPED_TRACE(std::string(reader == PCL ? "PCL" : "PNG") + " orientation " +
                             std::to_string(orientation) + ", " + std::to_string(1 << N) + " sheets");
                // The printers' orientation of the sheets; the PNG driver
                // turns its own.
                int printer_orientation = reader == PNG_FILE ? 1 - orientation : orientation;
                RASTER_C8 probe;
                NULL_PRT_PARAM tiled(&probe, N, 0, SCALE, ASPECT, XC, YC, res, tile.width, tile.length,
                                     printer_orientation);
                int rotation = tiled.get_rotation();
                int w = tiled.get_band_xlen(), h = tiled.get_page_rows();
                PAPER whole = whole_paper(N, rotation, tile);
                // One sheet turned the same way as the tiles.
                int whole_orientation = rotation ? 0 : 1;
                if (reader == PNG_FILE) whole_orientation = 1 - whole_orientation;
                DRIVER_CASE one = {"whole", reader == PCL ? hp500c_driver_setup_builder : pngprt_driver_setup_builder,
                                   reader, res, 2, reader == PNG_FILE};
                // The set-ups take the paper of their resolution; print
                // with the drivers' own paper here.
                auto print = [&](int n, int page, PAPER paper, int o, const std::string &name) {
                    std::string file = dir.file(name);
                    std::unique_ptr<PRINTER_DRIVER_SETUP> setup(one.builder());
                    PRT_PARAM *d = setup->build_driver(n, page, SCALE, ASPECT, XC, YC, res, one.halftone, one.colour,
                                                       paper.width, paper.length, 100.0f, 100.0f, o, file.c_str());
                    EXPECT_EQ(print_sheet(d, d->get_rasteriser(), list.get()), 0);
                    return file;
                };
                std::string whole_file = print(0, 0, whole, whole_orientation, "whole");
                RASTER_C8 probe2;
                NULL_PRT_PARAM single(&probe2, 0, 0, SCALE, ASPECT, XC, YC, res, whole.width, whole.length,
                                      reader == PNG_FILE ? 1 - whole_orientation : whole_orientation);
                ASSERT_EQ(single.get_rotation(), rotation);
                int W = single.get_band_xlen(), H = single.get_page_rows();
                ASSERT_EQ(W, w * (rotation ? 1 << (N / 2) : 1 << ((N + 1) / 2)));
                ASSERT_EQ(H, h * (rotation ? 1 << ((N + 1) / 2) : 1 << (N / 2)));
                // RGB of every dot (PNG) or its ink (PCL), -1 where no tile
                // has printed yet.
                auto read_dots = [&](const std::string &file, int pw, int ph) {
                    std::vector<long> dots(size_t(pw) * size_t(ph), 0);
                    if (reader == PCL) {
                        INK_PAGE p = pcl_page(read_file(file), pw, ph);
                        EXPECT_EQ(p.error, "");
                        for (size_t i = 0; i < dots.size(); i++) dots[i] = p.ink[i];
                    } else {
                        PNG_READ png = read_png(file);
                        EXPECT_EQ(png.width, pw);
                        EXPECT_EQ(png.height, ph);
                        // Index 0 is the background.
                        for (size_t i = 0; i < dots.size() && i < png.pixels.size(); i++) {
                            const png_color &c = png.palette[png.pixels[i]];
                            dots[i] = png.pixels[i] ? long(c.red) << 16 | long(c.green) << 8 | c.blue : -2;
                        }
                    }
                    return dots;
                };
                std::vector<long> want = read_dots(whole_file, W, H);
                std::vector<long> put(want.size(), -1);
                long twice = 0;
                for (int page = 0; page < (1 << N); page++) {
                    std::vector<long> t =
                        read_dots(print(N, page, tile, orientation, "tile" + std::to_string(page)), w, h);
                    TILE_PLACE at = tile_place(N, page, rotation, w, h);
                    for (int y = 0; y < h; y++)
                        for (int x = 0; x < w; x++) {
                            size_t k = size_t(at.y + y) * size_t(W) + size_t(at.x + x);
                            twice += put[k] != -1;
                            put[k] = t[size_t(y) * size_t(w) + size_t(x)];
                        }
                }
                long lost = 0, differ = 0, inked = 0;
                for (size_t k = 0; k < want.size(); k++) {
                    lost += put[k] == -1;
                    differ += put[k] != want[k];
                    inked += reader == PCL ? want[k] != 0 : want[k] != -2;
                }
                EXPECT_EQ(twice, 0);
                EXPECT_EQ(lost, 0);
                EXPECT_EQ(differ, 0);
                EXPECT_GT(inked, 2000);
            }
}

}  // namespace
