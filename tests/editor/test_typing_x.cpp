// Typing into a text box of the real program under a private X server at
// depth 8 and 24: a box drawn through "Draw" "Textbox", typing started
// from its menu's "select object", Return and the editing keys, the box
// moved while it types, Escape; the screen against the window and against
// the exported box drawn on a memory screen; the typed text exported,
// loaded back and exported again.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/session_x_support.h"
#include "editor/startup_support.h"
#include "objects/glue_point_list.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "shapes/kinds.h"
#include "shapes/textbox.h"
#include "shapes/vchar.h"
#include "support/xinput.h"
#include "support/xvfb.h"

using namespace startup;
using namespace session_x;

namespace {

// The counted texts of the "textbox" records of an exported document.
std::vector<std::string> textbox_texts(const std::string &doc) {
    std::vector<std::string> r;
    for (size_t at = doc.find("[textbox "); at != std::string::npos; at = doc.find("[textbox ", at + 1)) {
        size_t c = doc.find("[!2 ", at);
        if (c == std::string::npos)
            break;
        size_t nl = doc.find('\n', c);
        int n = std::atoi(doc.c_str() + c + 4);
        r.push_back(doc.substr(nl + 1, n));
    }
    return r;
}

// The boxes of an exported document drawn on a memory screen the size of
// the program's, through a frame of the given zoom and origin, with the
// shipped configuration's fonts: the screen's pixels.
std::vector<unsigned char> drawn_in_memory(const std::string &doc, int w, int h, int scale, int xo, int yo) {
    static bool ready = false;
    if (!ready) {
        install_property_loaders();
        install_glue_loaders();
        install_shape_loaders();
        DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
        install_raster_record_loaders();
        delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
        init_vector_font();
        ready = true;
    }
    init_memory_screen(w, h);
    memset(screen_base, 0, size_t(w) * h);
    while (clip_stk_indx > 0)
        pop_clip_region();
    reset_clip_region();
    static DDEV d;
    d.scale = scale;
    d.x_origin = xo;
    d.y_origin = yo;
    VCHAR::scale_vchar(scale);
    OBJECT_LIST *l =
        READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(doc.data()), doc.size(), "doc", nullptr);
    std::vector<unsigned char> px;
    if (!l)
        return px;
    for (int i = 0; i < l->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *o = l->get(i)) {
            o->set_ddev(&d);
            o->scale_object();
            o->dwin_draw();
        }
    delete l;
    px.assign(screen_base, screen_base + size_t(w) * h);
    return px;
}

class Typing : public Session {
  protected:
    Box open_draw_window() {
        Box root = ink_box(base_, 0, 700, 0, base_.width - 1, base_.height - 1);
        EXPECT_FALSE(root.empty());
        in_.move(root.x1 + 4, (root.y1 + root.y2) / 2);
        dump();
        in_.move(root.x2 - 8, (root.y1 + root.y2) / 2);
        Dump open = dump();
        Box sub = ink_box(open, 0, 700, root.y2 + 1, open.width - 1, open.height - 1);
        EXPECT_FALSE(sub.empty());
        click_at(sub.x1 + 20, row_y(sub, 0, 5));
        dump();
        return picture();
    }
    // A right press at (x, y); the box of the menu that opens.
    Box open_menu_at(int x, int y, Dump &before) {
        wait_turn();
        in_.move(x, y);
        before = dump();
        right_click_at(x, y);
        Dump menu = dump();
        return changed_box(before, menu, x - 20, y - 20, std::min(menu.width - 1, x + 250), picture().y2);
    }
    // Row `row` of the window menu m, then row `sub_row` of its submenu of
    // `sub_rows` rows.
    void choose_in_submenu(const Box &m, int row, int sub_row, int sub_rows) {
        in_.move(m.x1 + 10, row_y(m, row, 14));
        Dump on_row = dump();
        in_.move(m.x2 - 8, row_y(m, row, 14));
        Dump sub_open = dump();
        Box s = changed_box(on_row, sub_open, m.x2 + 1, 80, std::min(sub_open.width - 1, m.x2 + 250), picture().y2);
        ASSERT_FALSE(s.empty()) << "the submenu opens";
        click_at(s.x1 + 20, row_y(s, sub_row, sub_rows));
    }
    // "File" and its row (0 "Load", 1 "Save", 2 "Export"), then a file name typed
    // into the selector's name field.
    void file_command(int row, const char *name) {
        Dump before;
        Box pic = picture();
        Box m = open_menu_at(pic.x1 + 100, pic.y1 + 40, before);
        ASSERT_FALSE(m.empty()) << "the window menu opens for the file";
        choose_in_submenu(m, 9, row, 5);
        if (HasFatalFailure())
            return;
        dump();
        click_at(50 + fsel_["fname_txtfld_x"] + 40, 50 + fsel_["fname_txtfld_y"] + fsel_["fname_txtfld_ylen"] / 2);
        for (int i = 0; i < 4; i++)
            in_.key(XK_BackSpace);
        for (const char *c = name; *c; c++)
            in_.key(XK_a + (*c - 'a'));
        in_.key(XK_Return);
        dump();
    }
    // The window mirrors the frame buffer: at depth 8 its pixels are the
    // palette indices, at depth 24 their colours (6 bits a channel).  The
    // dump is written from the frame buffer at once, the window follows with
    // the program's next flush, so it is given a few seconds to catch up.
    void expect_window_mirrors(const Dump &shown) {
        auto near = [](unsigned long a, unsigned long b) {
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 3)
                    return false;
            return true;
        };
        int off = -1;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (off != 0 && std::chrono::steady_clock::now() < until) {
            if (off > 0)
                in_.pause_ms(50);
            std::vector<unsigned long> win = in_.window_pixels();
            ASSERT_EQ(win.size(), shown.px.size());
            off = 0;
            for (size_t i = 0; i < win.size(); i++)
                off += GetParam() == 8 ? win[i] != shown.px[i] : !near(win[i], shown.rgb[shown.px[i]]);
        }
        EXPECT_EQ(off, 0) << "window pixels that differ from the screen dump";
    }
    void type(const char *s) {
        for (const char *c = s; *c; c++)
            in_.key(*c == '\n' ? XK_Return : XK_a + (*c - 'a'));
    }
};

TEST_P(Typing, TypedTextSurvivesExportAndReload) {
    Box pic = open_draw_window();
    Dump empty;
    Box m = open_menu_at(pic.x1 + 100, pic.y1 + 40, empty);
    ASSERT_FALSE(m.empty()) << "the window menu opens";
    // "Draw" "Textbox", then the box dragged out and confirmed.
    choose_in_submenu(m, 1, 3, 9);
    if (HasFatalFailure())
        return;
    Dump chosen = dump();
    int ax = pic.x1 + 200, ay = pic.y1 + 200, bx = pic.x1 + 420, by = pic.y1 + 300;
    wait_turn();
    in_.move(ax, ay);
    in_.press(1);
    in_.drag_to(bx, by, 6);
    dump();
    in_.press(3);
    in_.pause_ms(30);
    in_.release(3);
    in_.release(1);
    in_.move(pic.x1 + 10, pic.y2 - 10);
    Dump made = dump();
    Box where = changed_box(chosen, made, pic.x1 + 150, pic.y1 + 150, pic.x2, pic.y2);
    ASSERT_FALSE(where.empty()) << "the box shows";
    EXPECT_NEAR(where.x1, ax, 4);
    EXPECT_NEAR(where.y1, ay, 4);

    // Its menu from a right press on the frame; "select object" starts typing.
    Dump before;
    Box om = open_menu_at(ax, (ay + by) / 2, before);
    ASSERT_FALSE(om.empty()) << "the text box's menu opens";
    click_at(om.x1 + 20, row_y(om, 1, 9));
    in_.move(pic.x1 + 10, pic.y2 - 10);
    Dump typing = dump();

    // End, "hi", Return, "yo", left, Backspace, Home, "z", Delete, right:
    // "Textbox" becomes "zextboxhi\no" with the cursor after the "e".
    in_.key(XK_e, true);
    type("hi\nyo");
    in_.key(XK_b, true);
    in_.key(XK_BackSpace);
    in_.key(XK_a, true);
    type("z");
    in_.key(XK_d, true);
    in_.key(XK_f, true);
    Dump typed = dump();
    EXPECT_GT(count_differing(typing, typed, {ax, ay, pic.x2, pic.y2}), 0) << "the typing shows";
    expect_window_mirrors(typed);

    // Edit mode ("Object" "Edit"), the box moved by a press just outside
    // its left edge: it keeps the keyboard and the cursor.
    m = open_menu_at(pic.x1 + 100, pic.y1 + 40, before);
    ASSERT_FALSE(m.empty()) << "the window menu opens for edit mode";
    choose_in_submenu(m, 0, 0, 9);
    if (HasFatalFailure())
        return;
    wait_turn();
    in_.move(ax - 4, (ay + by) / 2);
    in_.press(1);
    in_.drag_to(ax + 36, (ay + by) / 2 + 30, 6);
    dump();
    in_.press(3);
    in_.pause_ms(30);
    in_.release(3);
    in_.release(1);
    in_.move(pic.x1 + 10, pic.y2 - 10);
    Dump moved = dump();
    EXPECT_GT(count_differing(typed, moved, {ax + 30, ay + 20, pic.x2, pic.y2}), 0) << "the box moved";
    type("q");
    in_.key(XK_Escape);
    Dump ended = dump();
    EXPECT_GT(count_differing(moved, ended, {ax + 30, ay + 20, pic.x2, pic.y2}), 0) << "typing ends";
    expect_window_mirrors(ended);

    file_command(2, "typed");
    if (HasFatalFailure())
        return;
    std::string doc = read_file(inst_.work + "/typed");
    ASSERT_EQ(textbox_texts(doc), std::vector<std::string>{"zeqxtboxhi\no"}) << doc;

    // The box on the screen is the box of the file drawn on a memory
    // screen at the window's zoom: the zoom from the frame's width in
    // pixels and in the document, the origin from where the frame stands.
    float sx1, sy1, sx2, sy2;
    ASSERT_EQ(std::sscanf(doc.c_str() + doc.find("[textbox ") + 9, "%f %f %f %f", &sx1, &sy1, &sx2, &sy2), 4);
    int scale = (int)std::lround((bx - ax) / (sx2 - sx1));
    int fx = ax + 40, fy = ay + 30;  // the frame's corner after the move
    int xo = (int)(sx1 * scale + 0.5f) - fx, yo = (int)(sy1 * scale + 0.5f) - fy;
    std::vector<unsigned char> mem = drawn_in_memory(doc, ended.width, ended.height, scale, xo, yo);
    ASSERT_EQ(mem.size(), ended.px.size());
    Box around{fx - 4, fy - 4, std::min(pic.x2, bx + 44 + 200), std::min(pic.y2, by + 34 + 100)};
    int ink = 0, off = 0;
    for (int y = around.y1; y <= around.y2; y++)
        for (int x = around.x1; x <= around.x2; x++) {
            unsigned char m = mem[size_t(y) * ended.width + x];
            ink += m != 0;
            off += m != ended.at(x, y);
        }
    EXPECT_GT(ink, 2 * (bx - ax)) << "the frame and the text are drawn in memory";
    EXPECT_EQ(off, 0) << "pixels of the box that differ between the screen and the memory drawing";

    // Saved in the compressed form, loaded back beside the box that is
    // there, and exported again: both hold the text.
    file_command(1, "saved");
    if (HasFatalFailure())
        return;
    std::string saved = read_file(inst_.work + "/saved");
    ASSERT_FALSE(saved.empty()) << "the drawing was saved";
    EXPECT_EQ(saved.find("zeqxtboxhi"), std::string::npos) << "the saved form is compressed";
    file_command(0, "saved");
    if (HasFatalFailure())
        return;
    file_command(2, "again");
    if (HasFatalFailure())
        return;
    std::string again = read_file(inst_.work + "/again");
    EXPECT_EQ(textbox_texts(again), (std::vector<std::string>{"zeqxtboxhi\no", "zeqxtboxhi\no"})) << again;
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

INSTANTIATE_TEST_SUITE_P(Depths, Typing, ::testing::Values(8, 24), depth_name);

} // namespace
