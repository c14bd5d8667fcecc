// The polygon's N-side dialog under a private X server at depth 8 and 24
// with real input: typing 2 shows 3, typing 300 shows 255, the polygon is
// drawn again each time, leaving the dialog deletes it, and the screen
// dump then equals the polygon drawn on a memory screen.
#include <gtest/gtest.h>
#include <png.h>

#include <X11/keysym.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "objects/glue_point_list.h"
#include "objects/property.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "shapes/kinds.h"
#include "shapes/polygon.h"
#include "support/tempdir.h"
#include "support/xinput.h"
#include "support/xvfb.h"

namespace {

const int SW = 640, SH = 480;
// The dialog opens at (100, 100); its spinner's text field starts 10 in.
const int FIELD_X = 118, FIELD_Y = 120;

std::vector<unsigned char> read_png_rows(FILE *fp, int *w, int *h) {
    std::vector<unsigned char> px;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::vector<unsigned char>();
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    *w = (int)png_get_image_width(png, info);
    *h = (int)png_get_image_height(png, info);
    px.resize((size_t)*w * *h);
    for (int y = 0; y < *h; y++) png_read_row(png, px.data() + (size_t)y * *w, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return px;
}

// The palette indices of an 8-bit palette PNG, as the screen dumps are.
std::vector<unsigned char> read_png_indices(const std::string &path, int *w, int *h) {
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp) return std::vector<unsigned char>();
    std::vector<unsigned char> px = read_png_rows(fp, w, h);
    fclose(fp);
    return px;
}

class NsideDialogX : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        server.reset(new XvfbServer(GetParam(), SW, SH));
        if (!server->ok()) GTEST_SKIP() << "Xvfb did not start";
        dir.reset(new TempDir());
        std::filesystem::copy_file(NDEMO_PATH, dir->file("ndemo"));
        std::filesystem::permissions(dir->file("ndemo"), std::filesystem::perms::owner_all);
        dir->write("velm.ini", "screen_xlen = 640\nscreen_ylen = 480\n{ vga\nscreen_mem_xlen = 640\n"
                               "screen_mem_ylen = 480\nsvga_bios_code = 0\n}\n{ chg_polygon_nside\nwidth = 90\n"
                               "height = 40\nspinner_x1 = 10\nspinner_y1 = 10\nspinner_width = 70\n"
                               "spinner_height = 20\n}\n");
        prog.reset(new XProgram());
        ASSERT_TRUE(prog->start({dir->file("ndemo")}, server->display(), {}, dir->path()));
        ASSERT_EQ(prog->wait_for_line("ready", 20000), "ready") << prog->err_text();
        in.reset(new XInput(server->display()));
        ASSERT_TRUE(in->ok());
        ASSERT_TRUE(in->find_window());
        // The dialog opens at the pointer less 8: at (100, 100).
        in->move(108, 108);
        in->pause_ms(100);
        in->key(XK_n);
        ASSERT_EQ(prog->wait_for_line("open", 5000), "open") << prog->err_text();
    }
    void TearDown() override {
        if (in && prog && prog->running()) {
            in->move(SW - 10, SH - 10);
            in->pause_ms(50);
            in->key(XK_q);
            ProgramResult r = prog->stop(5000);
            EXPECT_EQ(r.status, 0) << prog->err_text();
        }
        in.reset();
        prog.reset();
    }
    // Replaces the spinner's text and completes it with Return.
    void type_sides(const std::string &text) {
        in->move(FIELD_X, FIELD_Y);
        in->pause_ms(350);
        in->click(1);
        in->pause_ms(60);
        in->key(XK_End);
        for (int i = 0; i < 6; i++) in->key(XK_BackSpace);
        for (char c : text) in->key((KeySym)c);
        in->key(XK_Return);
    }
    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<XProgram> prog;
    std::unique_ptr<XInput> in;
};

}  // namespace

TEST_P(NsideDialogX, TheSpinnerKeepsThreeToTwoHundredFiftyFiveAndLeavingCloses) {
    type_sides("2");
    EXPECT_EQ(prog->wait_for_line("sides ", 5000), "sides 3") << prog->err_text();
    type_sides("300");
    EXPECT_EQ(prog->wait_for_line("sides 255", 5000), "sides 255") << prog->err_text();
    // Away from the dialog: it deletes itself.
    in->move(SW - 10, SH - 10);
    EXPECT_EQ(prog->wait_for_line("closed", 5000), "closed") << prog->err_text();

    in->pause_ms(60);
    in->key(XK_l, true);
    std::string png = dir->file("scrn0000.png");
    for (int i = 0; i < 200 && !std::filesystem::exists(png); i++) in->pause_ms(50);
    in->pause_ms(100);
    int w = 0, h = 0;
    std::vector<unsigned char> dump = read_png_indices(png, &w, &h);
    ASSERT_EQ(w, SW) << prog->err_text();
    ASSERT_EQ(h, SH);

    // The same picture on a memory screen: the polygon of 255 sides on the
    // cleared screen, the dialog gone.
    init_memory_screen(SW, SH);
    reset_clip_region();
    memset(screen_base, 0, (size_t)SW * SH);
    install_property_loaders();
    install_glue_loaders();
    install_shape_loaders();
    DDEV d;
    d.scale = 1;
    POLYGON_PROPERTY p;
    p.set_colour(9);
    p.set_line_thickness(1);
    POLYGON_OBJECT poly(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &d, 5, 420, 300, 420, 220, 0, -1, &p, 1, 0);
    poly.reregister_object();
    poly.change_poly_lines(255);
    poly.draw_object(9);
    int bad = 0, drawn = 0;
    for (int y = 0; y < SH - 40; y++)  // the pointer rests in the bottom right corner
        for (int x = 0; x < SW; x++) {
            unsigned char want = master_screen_map.line_addr[y][x];
            drawn += want == 9;
            bad += dump[(size_t)y * SW + x] != want;
        }
    EXPECT_GT(drawn, 300);
    EXPECT_EQ(bad, 0) << "pixels where the dump differs from the memory screen";
}

INSTANTIATE_TEST_SUITE_P(Depths, NsideDialogX, ::testing::Values(8, 24));
