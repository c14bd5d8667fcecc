// The palette editor window and the local colour selector of the widget
// demonstration program under a real X server at depth 8 and 24, with the
// shipped layout: right drags that fill the translation table, slow and in
// one jump, and the reset; choices in colour-select mode and on the quick
// palette; the pick-up through the lens; a local selector that survives
// its own border and gaps and vanishes on leaving; the window reopened
// while another frame covers it; the edit toggle and the close; the Ctrl-L
// dump.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/wdemo/wdemo_fixture.h"
#include "toolkit/wdemo/wdemo_lists_layout.h"

namespace {

using namespace wdemo;

// The shipped layout (data/velm.ini): the window at (280, 150)-(789, 569);
// colour areas of 20 x 18 cells at (310, 202) and (310, 370); the quick
// palette's cells of 16 x 20 from (314, 530); buttons 148 x 26 and the
// status fields in a column at x 636.
const int WX1 = 280, WY1 = 150, WX2 = 789, WY2 = 569, CW = 20, CH = 18;
int cell_x1(int c) { return WX1 + 30 + (c % 16) * CW; }
int cell_y1(int c) { return (c < 128 ? WY1 + 52 : WY1 + 220) + ((c % 128) / 16) * CH; }
int cx(int c) { return cell_x1(c) + CW / 2; }
int cy(int c) { return cell_y1(c) + CH / 2; }
int quick_x(int i) { return WX1 + 34 + i * 16 + 8; }
const int QUICK_Y = WY1 + 380 + 10;
const int BX = WX1 + 356 + 40;
const int MODE_Y = WY1 + 52 + 13, RESET_Y = WY1 + 84 + 13, PICK_Y = WY1 + 116 + 13, EDIT_Y = WY1 + 148 + 13,
          CLOSE_Y = WY1 + 376 + 13;
// With the palette-edit frame the window grows 170 pixels to the left.
const int EDITOR_XLEN = 170;
// The paint colour's status field (builtin font, 9 x 16).
const int PAINT_X1 = WX1 + 356, PAINT_Y1 = WY1 + 254, PAINT_X2 = PAINT_X1 + 4 * 9 + 12, PAINT_Y2 = PAINT_Y1 + 16 + 8;

// A local selector opened with the pointer at (630, 70): its corner 8
// pixels up and left, 176 x 56, cells of 16 x 20 8 pixels in, the dropper
// at (148, 16).
const int LX = 622, LY = 62, LX2 = LX + 175, LY2 = LY + 55;

unsigned long rgb24(int r6, int g6, int b6) {
    auto c8 = [](int c) { return (unsigned long)((c << 2) | (c >> 4)); };
    return (c8(r6) << 16) | (c8(g6) << 8) | c8(b6);
}
// What palette entry i shows in the demonstration program.
unsigned long shown_rgb(int i) { return rgb24(i & 63, (i >> 6) * 16 + 8, 63 - (i & 63)); }

bool read_png8(const std::string &path, int &w, int &h, std::vector<unsigned char> &px) {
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
    png_read_info(png, info);
    w = (int)png_get_image_width(png, info);
    h = (int)png_get_image_height(png, info);
    bool ok = png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (ok) {
        px.assign((size_t)w * h, 0);
        for (int y = 0; y < h; y++)
            png_read_row(png, px.data() + (size_t)y * w, nullptr);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(fp);
    return ok;
}

class PalettesX : public WidgetX {
  protected:
    // The shipped palette_window and colour_selector blocks.
    std::string extra_ini() const override {
        std::ifstream f(VELM_SOURCE_DIR "/data/velm.ini");
        std::string line, out;
        bool in = false;
        while (std::getline(f, line)) {
            if (line == "{ palette_window" || line == "{ colour_selector")
                in = true;
            if (in)
                out += line + "\n";
            if (line == "}")
                in = false;
        }
        return out;
    }
    void open_window() {
        key_on_screen(XK_w);
        ASSERT_EQ(prog->wait_for_line("palette "), "palette open") << prog->err_text();
        in->pause_ms(100);
    }
    std::string palette_state() {
        key_on_screen(XK_x);
        return prog->wait_for_line("palette xlat");
    }
    void right_drag(int x, int y, int tx, int ty, int steps) {
        in->move(x, y);
        in->pause_ms(350);
        in->press(3);
        in->pause_ms(60);
        if (steps > 1)
            in->drag_to(tx, ty, steps);
        else
            in->move(tx, ty);
        in->pause_ms(100);
        in->release(3);
        in->pause_ms(100);
    }
    // Cell c shows its colour with its upper-right triangle in t.
    static bool cell_shows(const std::vector<unsigned char> &fb, int c, int t) {
        int x1 = cell_x1(c), y1 = cell_y1(c), x2 = x1 + CW - 1, y2 = y1 + CH - 1;
        return at(fb, x2, y1) == t && at(fb, x1 + 5, y1 + 5) == t && at(fb, x1, y2) == c && at(fb, x1 + 5, y1 + 6) == c;
    }
    unsigned long window_px(const std::vector<unsigned long> &w, int x, int y) { return w[(size_t)y * SCREEN_W + x]; }
    unsigned long as_shown(int i) { return GetParam() == 8 ? (unsigned long)i : shown_rgb(i); }
};

TEST_P(PalettesX, RightDragsFillTheTableSlowlyAndInOneJumpAndResetClearsIt) {
    open_window();
    EXPECT_EQ(palette_state(), "palette xlat paint 14 primary 15 secondry 0 window 1 lens 0");
    for (int steps : {12, 1}) {
        right_drag(cx(10) - 7, cy(10), cx(12) + 7, cy(12), steps);
        EXPECT_EQ(palette_state(), "palette xlat 10=14 11=14 12=14 paint 14 primary 15 secondry 0 window 1 lens 0")
            << steps << " steps";
        std::vector<unsigned char> fb = dump();
        ASSERT_EQ(fb.size(), (size_t)SCREEN_W * SCREEN_H);
        for (int c = 8; c < 16; c++)
            EXPECT_TRUE(cell_shows(fb, c, c >= 10 && c <= 12 ? 14 : c)) << "cell " << c << ", " << steps << " steps";
        std::vector<unsigned long> win = in->window_pixels();
        EXPECT_EQ(window_px(win, cell_x1(11) + CW - 1, cell_y1(11)), as_shown(14));
        EXPECT_EQ(window_px(win, cell_x1(11), cell_y1(11) + CH - 1), as_shown(11));

        if (steps == 12) {
            // The Ctrl-L dump is the frame buffer.
            in->key(XK_l, true);
            in->pause_ms(200);
            std::vector<unsigned char> again = dump();
            int w = 0, h = 0;
            std::vector<unsigned char> png;
            ASSERT_TRUE(read_png8(dir->file("scrn0000.png"), w, h, png));
            ASSERT_EQ(w, SCREEN_W);
            ASSERT_EQ(h, SCREEN_H);
            for (int c = 8; c < 16; c++)
                EXPECT_TRUE(cell_shows(png, c, c >= 10 && c <= 12 ? 14 : c)) << "dumped cell " << c;
            EXPECT_TRUE(png == again);
        }

        click_at(BX, RESET_Y);
        EXPECT_EQ(palette_state(), "palette xlat paint 14 primary 15 secondry 0 window 1 lens 0");
        fb = dump();
        for (int c = 8; c < 16; c++)
            EXPECT_TRUE(cell_shows(fb, c, c)) << "after reset, cell " << c;
    }
}

TEST_P(PalettesX, ChoicesInColourSelectModeAndOnTheQuickPalette) {
    open_window();
    click_at(BX, MODE_Y);
    click_at(cx(0x21), cy(0x21));
    click_at(cx(0xA4), cy(0xA4), 3);
    EXPECT_EQ(palette_state(), "palette xlat paint 14 primary 33 secondry 164 window 1 lens 0");
    // Both went into the selected quick cell 0; cell 2 still holds 2.
    std::vector<unsigned char> fb = dump();
    EXPECT_EQ(at(fb, quick_x(0), QUICK_Y), 0xA4);
    EXPECT_EQ(at(fb, quick_x(2), QUICK_Y), 2);
    click_at(quick_x(2), QUICK_Y);
    click_at(quick_x(0), QUICK_Y, 3);
    EXPECT_EQ(palette_state(), "palette xlat paint 14 primary 2 secondry 164 window 1 lens 0");
    // Back in paint mode, a left press chooses the paint colour.
    click_at(BX, MODE_Y);
    click_at(cx(0x5B), cy(0x5B));
    EXPECT_EQ(palette_state(), "palette xlat paint 91 primary 2 secondry 164 window 1 lens 0");
}

TEST_P(PalettesX, PickUpTakesTheColourUnderThePointerAndARightPressLeavesTheScreenAsItWas) {
    open_window();
    std::vector<unsigned char> before = dump();
    click_at(BX, PICK_Y);
    in->move(cx(0xC7) - 20, cy(0xC7) - 10);
    in->pause_ms(100);
    click_at(cx(0xC7), cy(0xC7));
    click_at(cx(0x55), cy(0x55));
    click_at(cx(0x3A), cy(0x3A), 3);
    in->pause_ms(100);
    EXPECT_EQ(palette_state(), "palette xlat paint 85 primary 15 secondry 0 window 1 lens 0");
    std::vector<unsigned char> after = dump();
    int changed = 0, field = 0;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            bool in_field = x >= PAINT_X1 && x <= PAINT_X2 && y >= PAINT_Y1 && y <= PAINT_Y2;
            if (at(before, x, y) != at(after, x, y))
                (in_field ? field : changed)++;
        }
    EXPECT_EQ(changed, 0) << "the lens is gone without a trace";
    EXPECT_GT(field, 0) << "the paint colour's field shows 55";
    EXPECT_EQ(at(after, PAINT_X1 + 2 * 9 + 10, PAINT_Y1 + 8), 0x55);
}

TEST_P(PalettesX, ALocalSelectorSurvivesItsBorderAndGapsAndVanishesOnLeaving) {
    std::vector<unsigned char> before = dump();
    key_on_screen(XK_c, LX + 8, LY + 8);
    ASSERT_EQ(prog->wait_for_line("selector "), "selector open") << prog->err_text();
    EXPECT_EQ(last_state(), "menus 0 frames 2 demo 20,20");
    // Its border, the inset round the cells, the gap before the dropper,
    // the dropper, the far corner.
    const int spots[][2] = {{LX + 1, LY + 1}, {LX + 5, LY + 30}, {LX + 142, LY + 20}, {LX + 160, LY + 28},
                            {LX2 - 1, LY2 - 1}, {LX + 60, LY2 - 2}};
    for (auto &s : spots) {
        in->move(s[0], s[1]);
        in->pause_ms(80);
    }
    EXPECT_EQ(last_state(), "menus 0 frames 2 demo 20,20") << "still open";
    prog->take_new_lines();
    click_at(LX + 8 + 3 * 16 + 8, LY + 8 + 10);
    EXPECT_EQ(prog->wait_for_line("colour ", 5000), "colour left 3");
    click_at(LX + 8 + 16 + 8, LY + 8 + 20 + 10, 3);
    EXPECT_EQ(prog->wait_for_line("colour ", 5000), "colour right 9");
    in->move(LX2 + 1, LY + 20);
    EXPECT_EQ(last_state(), "menus 0 frames 1 demo 20,20") << "gone";
    EXPECT_TRUE(new_lines("colour").empty()) << "leaving chooses nothing";
    std::vector<unsigned char> after = dump();
    EXPECT_TRUE(after == before) << "the screen beneath is back";
}

// The list window's border, which changes to the colours of a window
// without the focus.
bool on_lists_border(int x, int y) {
    bool inside = x >= LISTS_X1 && x <= LISTS_X2 && y >= LISTS_Y1 && y <= LISTS_Y2;
    return inside && (x - LISTS_X1 < 3 || LISTS_X2 - x < 3 || y - LISTS_Y1 < 3 || LISTS_Y2 - y < 3);
}

TEST_P(PalettesX, TheWindowReopenedWhileAnotherFrameCoversIt) {
    open_window();
    key_on_screen(XK_l);
    ASSERT_NE(prog->wait_for_line("lists open"), "") << prog->err_text();
    in->pause_ms(100);
    EXPECT_EQ(last_state(), "menus 0 frames 3 demo 20,20");
    std::vector<unsigned char> covered = dump();
    EXPECT_NE(at(covered, cx(0x37), cy(0x37)), 0x37) << "the list window lies over the cells";
    open_window();
    EXPECT_EQ(last_state(), "menus 0 frames 3 demo 20,20") << "the old window went";
    std::vector<unsigned char> fb = dump();
    int outside = 0;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            if ((x < WX1 || x > WX2 || y < WY1 || y > WY2) && at(fb, x, y) != at(covered, x, y) &&
                !on_lists_border(x, y))
                outside++;
    EXPECT_EQ(outside, 0) << "only the window's own rectangle changed";
    EXPECT_EQ(at(fb, LISTS_X1 + 10, LISTS_Y1), 29) << "the list window's border lost the focus colours";
    std::vector<unsigned long> win = in->window_pixels();
    for (int c : {0x00, 0x37, 0x7F, 0x80, 0xC3, 0xFF}) {
        EXPECT_EQ(at(fb, cx(c), cy(c)), c) << "cell " << c << " on top";
        EXPECT_EQ(window_px(win, cx(c), cy(c)), as_shown(c)) << "cell " << c << " in the window";
    }
}

TEST_P(PalettesX, EditShowsAndHidesTheEditorAndCloseGivesTheScreenBack) {
    std::vector<unsigned char> before = dump();
    open_window();
    std::vector<unsigned char> opened = dump();
    click_at(BX, EDIT_Y);
    in->pause_ms(100);
    std::vector<unsigned char> fb = dump();
    // The window and its cells moved left with its corner.
    EXPECT_EQ(at(fb, cx(0x37) - EDITOR_XLEN, cy(0x37)), 0x37);
    // The left edge: the outline, then the focused window's edge colour
    // (entry 7 of the default colours, 61).
    for (const std::vector<unsigned char> *s : {&opened, &fb}) {
        int x = s == &opened ? WX1 : WX1 - EDITOR_XLEN;
        EXPECT_EQ(at(*s, x, WY1 + 300), 0);
        EXPECT_EQ(at(*s, x + 1, WY1 + 300), 61);
    }
    EXPECT_EQ(palette_state(), "palette xlat paint 14 primary 15 secondry 0 window 1 lens 0");
    click_at(BX - EDITOR_XLEN, EDIT_Y);
    in->pause_ms(100);
    fb = dump();
    EXPECT_EQ(at(fb, cx(0x37), cy(0x37)), 0x37);
    for (int x = 0; x < WX1; x++)
        ASSERT_EQ(at(fb, x, WY1 + 300), at(opened, x, WY1 + 300)) << "nothing left of the window at " << x;
    click_at(BX, CLOSE_Y);
    EXPECT_EQ(palette_state(), "palette xlat paint 14 primary 15 secondry 0 window 0 lens 0");
    EXPECT_TRUE(dump() == before) << "the screen beneath is back";
    // The demonstration program keeps no error log: reports go to its
    // standard error.
    EXPECT_NE(prog->err_text().find("contents of quick_palette not stored - function not yet implmented\n"),
              std::string::npos)
        << prog->err_text();
}

WIDGET_X_DEPTHS(PalettesX);

}  // namespace
