// The property dialog and the category editor under a real X server at
// depth 8 and 24, driven through XTest: every change reaches the owner at
// once, the dialog goes when the pointer leaves it, the drop-down option
// pictures in a Ctrl-L dump are those the option drawing makes, and the
// category editor's Return, kind box, ENTER, EXIT, OK and CANCEL.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "objects/property_dialog.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "toolkit/wdemo/wdemo_fixture.h"

namespace {

using namespace wdemo;

// The palette indices of an 8-bit palette PNG (the screen dump).
bool read_indices(const std::string &path, int &w, int &h, std::vector<unsigned char> &px) {
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    bool ok = png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    w = (int)png_get_image_width(png, info);
    h = (int)png_get_image_height(png, info);
    png_bytepp rows = png_get_rows(png, info);
    px.assign((size_t)w * h, 0);
    for (int y = 0; ok && y < h; y++)
        std::copy(rows[y], rows[y] + w, px.begin() + (size_t)y * w);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(fp);
    return ok;
}

class PropertyDialogX : public WidgetX {
  protected:
    // The shipped layout of the two dialogs.
    std::string extra_ini() const override {
        std::ifstream f(VELM_SOURCE_DIR "/data/velm.ini");
        std::stringstream s;
        s << f.rdbuf();
        std::string all = s.str();
        size_t from = all.find("{ property_window");
        return from == std::string::npos ? "" : all.substr(from);
    }
    struct POINT_AT {
        int x = -1, y = -1;
    };
    POINT_AT parse_at(const std::string &line, const std::string &prefix) {
        POINT_AT p;
        sscanf(line.c_str() + prefix.size(), "%d %d", &p.x, &p.y);
        return p;
    }
    // Opens the property dialog at (x, y); the cells' corner and the combo
    // boxes' buttons come back.
    void open_dialog(int x, int y) {
        prog->take_new_lines();
        key_on_screen(XK_o, x, y);
        std::string l = prog->wait_for_line("pd open");
        ASSERT_NE(l, "") << prog->err_text();
        int x1, y1, x2, y2;
        ASSERT_EQ(sscanf(l.c_str(), "pd open %d %d %d %d cells %d %d", &x1, &y1, &x2, &y2, &cells_x, &cells_y), 6);
        dialog_x2 = x2;
        for (const char *n : {"line_start_combobox", "line_end_combobox", "line_thickness_combobox"}) {
            std::string c = prog->wait_for_line(std::string("pd combo ") + n);
            combo[n] = parse_at(c, std::string("pd combo ") + n + " ");
        }
        beaker = parse_at(prog->wait_for_line("pd beaker"), "pd beaker ");
        in->pause_ms(100);
    }
    struct LIST {
        int x = 0, y = 0, w = 0, h = 0, rows = 0, c2 = 0, c3 = 0;
    };
    LIST open_list(const std::string &name) {
        prog->take_new_lines();
        click_at(combo[name].x, combo[name].y);
        std::string l = prog->wait_for_line("list " + name, 5000);
        LIST r;
        sscanf(l.c_str() + 6 + name.size(), "%d %d %d %d %d %d %d", &r.x, &r.y, &r.w, &r.h, &r.rows, &r.c2, &r.c3);
        in->pause_ms(100);
        return r;
    }
    std::string next_change() { return prog->wait_for_line("change", 5000); }

    int cells_x = 0, cells_y = 0, dialog_x2 = 0;
    std::map<std::string, POINT_AT> combo;
    POINT_AT beaker;
};

TEST_P(PropertyDialogX, EveryChangeReachesTheOwnerAtOnceAndLeavingDeletesTheDialog) {
    open_dialog(100, 100);
    EXPECT_EQ(last_state(), "frames 1");
    prog->take_new_lines();
    click_at(cells_x + 5 * 16 + 8, cells_y + 10);
    EXPECT_EQ(next_change(), "change colour 5 filled 0 thickness 2 ends 0,2");
    click_at(beaker.x, beaker.y);
    EXPECT_EQ(next_change(), "change colour 5 filled 1 thickness 2 ends 0,2");
    click_at(beaker.x, beaker.y);
    EXPECT_EQ(next_change(), "change colour 5 filled 0 thickness 2 ends 0,2");
    // The first thickness row lies below the dialog: the choice is
    // reported, and with the list closed the pointer is off the dialog,
    // which goes when the pointer moves on.
    LIST t = open_list("line_thickness_combobox");
    ASSERT_GE(t.rows, 2);
    click_at(t.x + 20, t.y + t.h / 2);
    EXPECT_EQ(next_change(), "change colour 5 filled 0 thickness -1 ends 0,2") << "option 0";
    in->move(SCREEN_W - 10, SCREEN_H - 10);
    EXPECT_EQ(last_state(400), "frames 0");
    EXPECT_TRUE(new_lines("change").empty()) << "leaving reports nothing";

    // A new dialog starts from the owner's property, which the dialogs
    // never change themselves.
    open_dialog(100, 100);
    LIST e = open_list("line_end_combobox");
    ASSERT_GE(e.rows, 5);
    click_at(e.x + 20, e.y + 4 * e.h + e.h / 2);
    EXPECT_EQ(next_change(), "change colour 200 filled 0 thickness 2 ends 0,4");
    in->move(SCREEN_W - 10, SCREEN_H - 10);
    EXPECT_EQ(last_state(400), "frames 0");
    // Off the dialog by the pointer alone: gone.
    open_dialog(100, 100);
    EXPECT_EQ(last_state(), "frames 1");
    prog->take_new_lines();
    in->move(dialog_x2 + 30, 120);
    EXPECT_EQ(last_state(400), "frames 0");
    EXPECT_TRUE(new_lines("change").empty());
}

TEST_P(PropertyDialogX, OptionPicturesInTheScreenDumpAreThoseOfTheOptionDrawing) {
    struct {
        const char *combo;
        void (*draw)(int, int, int, int, int, COLOUR_PROPERTIES *);
    } lists[] = {{"line_end_combobox", draw_line_end_option},
                 {"line_start_combobox", draw_line_start_option},
                 {"line_thickness_combobox", draw_thickness_option}};
    int n = 0;
    for (auto &k : lists) {
        open_dialog(60, 60);
        LIST l = open_list(k.combo);
        ASSERT_GT(l.rows, 0) << k.combo;
        // The dump with the pointer left on the dialog.
        in->move(cells_x + 2, cells_y - 6);
        in->pause_ms(100);
        in->key(XK_l, true);
        in->pause_ms(300);
        char png_name[32];
        snprintf(png_name, sizeof png_name, "scrn%04d.png", n++);
        int w = 0, h = 0;
        std::vector<unsigned char> shot;
        ASSERT_TRUE(read_indices(dir->file(png_name), w, h, shot)) << png_name;
        ASSERT_EQ(w, SCREEN_W);
        // The same rows drawn by the option drawing on a memory screen.
        init_memory_screen(SCREEN_W, SCREEN_H);
        reset_clip_region();
        COLOUR_PROPERTIES c;
        c[2] = l.c2;
        c[3] = l.c3;
        int differ = 0, ink = 0;
        for (int i = 0; i < l.rows && i < 6; i++) {
            int y1 = l.y + i * l.h;
            draw_solid_box(l.x, y1, l.x + l.w - 1, y1 + l.h - 1, 255);
            k.draw(i, l.x, y1, l.x + l.w - 1, y1 + l.h - 1, &c);
            for (int y = y1; y < y1 + l.h; y++)
                for (int x = l.x; x < l.x + l.w; x++) {
                    differ += shot[(size_t)y * w + x] != *screen_addr(x, y);
                    ink += *screen_addr(x, y) == l.c3;
                }
        }
        EXPECT_EQ(differ, 0) << k.combo;
        EXPECT_GT(ink, 100) << k.combo << ": the options draw lines";
        // Leave the dialog.
        prog->take_new_lines();
        in->move(SCREEN_W - 10, SCREEN_H - 10);
        EXPECT_EQ(last_state(400), "frames 0");
    }
}

TEST_P(PropertyDialogX, CategoryEditorReturnKindBoxEnterExitOkAndCancel) {
    prog->take_new_lines();
    key_on_screen(XK_c);
    ASSERT_NE(prog->wait_for_line("cat open"), "") << prog->err_text();
    std::map<std::string, POINT_AT> at;
    for (auto &l : prog->lines())
        if (l.rfind("at ", 0) == 0) {
            std::string name = l.substr(3, l.find(' ', 3) - 3);
            at[name] = parse_at(l, "at " + name + " ");
        }
    ASSERT_EQ(at.size(), 13u);
    auto state = [&] {
        prog->take_new_lines();
        key_on_screen(XK_g);
        return prog->wait_for_line("cat ");
    };
    click_at(at["catname_textfield"].x, at["catname_textfield"].y);
    for (KeySym k : {XK_r, XK_e, XK_d, XK_Return}) {
        in->key(k);
        in->pause_ms(30);
    }
    EXPECT_EQ(state(), "cat top 0 loaded red") << "Return created and loaded it";
    prog->take_new_lines();
    click_at(at["circle_property_radio_button"].x, at["circle_property_radio_button"].y);
    EXPECT_EQ(prog->wait_for_line("cats", 5000), "cats 1 red:16");
    click_at(at["enter_button"].x, at["enter_button"].y);
    EXPECT_EQ(state(), "cat top 1 loaded red");
    click_at(at["exit_button"].x, at["exit_button"].y);
    EXPECT_EQ(state(), "cat top 0 loaded red");
    click_at(at["enter_button"].x, at["enter_button"].y);
    prog->take_new_lines();
    click_at(at["ok_button"].x, at["ok_button"].y);
    EXPECT_EQ(prog->wait_for_line("cats", 5000), "cats 1 red:16") << "OK reports the root list";
    EXPECT_EQ(last_state(), "frames 0");

    key_on_screen(XK_c);
    ASSERT_NE(prog->wait_for_line("cat open"), "");
    EXPECT_EQ(last_state(), "frames 1");
    prog->take_new_lines();
    click_at(at["cancel_button"].x, at["cancel_button"].y);
    EXPECT_EQ(last_state(300), "frames 0");
    EXPECT_TRUE(new_lines("cats").empty()) << "CANCEL reports nothing";
}

WIDGET_X_DEPTHS(PropertyDialogX);

}  // namespace
