// The text inputs under a real X server at depth 8 and 24, typed at with
// XTest: a text field, a text window and a spinner in the widget
// demonstration program's second window.
#include "toolkit/wdemo/wdemo_fixture.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>

#include "raster/block.h"
#include "raster/font.h"
#include "toolkit/control.h"
#include "toolkit/wdemo/wdemo_text_inputs.h"

namespace {

using namespace wdemo;

class TextInputsX : public WidgetX {
  protected:
    void open_window() {
        key_on_screen(XK_t);
        ASSERT_EQ(prog->wait_for_line("inputs open"), "inputs open") << prog->err_text();
    }
    // Characters whose keysym is their own code and that need no shift.
    void type(const std::string &s) {
        for (unsigned char c : s)
            in->key(c == '\n' ? XK_Return : (KeySym)c);
    }
    void focus_name() { click_at(NAME_X + 20, NAME_Y + NAME_H / 2); }
};

TEST_P(TextInputsX, TypingAndReturnWriteTheText) {
    open_window();
    focus_name();
    type("hello world\n");
    EXPECT_EQ(prog->wait_for_line("field "), "field hello world");
    in->key(XK_BackSpace);
    in->key(XK_Escape);
    EXPECT_EQ(prog->wait_for_line("field "), "field aborted");
    // Keys typed anywhere over the window reach the field.
    in->move(INPUTS_X2 - 20, INPUTS_Y2 - 20);
    in->pause_ms(60);
    type("x\n");
    EXPECT_EQ(prog->wait_for_line("field "), "field hello worlx");
}

TEST_P(TextInputsX, ABurstOfTwoThousandKeysArrivesWhole) {
    open_window();
    focus_name();
    std::string burst;
    for (int i = 0; i < 2000; i++)
        burst += (char)('a' + (i * 7) % 26);
    type(burst + "\n");
    EXPECT_EQ(prog->wait_for_line("field ", 60000), "field " + burst);
}

TEST_P(TextInputsX, LatinOneKeysFromARemappedSpareKeycode) {
    // Before the program has looked up any key, so that it reads the
    // changed map.
    Display *d = in->display();
    int lo = 0, hi = 0;
    XDisplayKeycodes(d, &lo, &hi);
    int per = 0;
    KeySym *map = XGetKeyboardMapping(d, (KeyCode)lo, hi - lo + 1, &per);
    std::vector<int> spare;
    for (int k = lo; k <= hi && spare.size() < 2; k++) {
        bool empty = true;
        for (int j = 0; j < per; j++)
            empty = empty && map[(k - lo) * per + j] == NoSymbol;
        if (empty)
            spare.push_back(k);
    }
    XFree(map);
    if (spare.size() < 2)
        GTEST_SKIP() << "no spare keycode";
    KeySym e_acute[1] = {XK_eacute}, u_umlaut[1] = {XK_udiaeresis};
    XChangeKeyboardMapping(d, spare[0], 1, e_acute, 1);
    XChangeKeyboardMapping(d, spare[1], 1, u_umlaut, 1);
    XSync(d, False);
    in->pause_ms(100);

    open_window();
    focus_name();
    type("a");
    in->key(XK_eacute);
    in->key(XK_udiaeresis);
    type("z\n");
    EXPECT_EQ(prog->wait_for_line("field "), "field a\xe9\xfcz");
    KeySym none[1] = {NoSymbol};
    XChangeKeyboardMapping(d, spare[0], 1, none, 1);
    XChangeKeyboardMapping(d, spare[1], 1, none, 1);
    XSync(d, False);
}

TEST_P(TextInputsX, TheTextWindowTakesLinesAndWordKeys) {
    open_window();
    click_at(NOTES_X + 30, NOTES_Y + 30);
    type("one two\nthree");
    // Esc b, then Esc d: the word "three" goes.
    in->key(XK_Escape);
    in->key(XK_b);
    in->key(XK_Escape);
    in->key(XK_d);
    click_at(SHOW_X + SHOW_W / 2, SHOW_Y + SHOW_H / 2);
    EXPECT_EQ(prog->wait_for_line("notes "), "notes one two\\n");
}

long ticks_of(const std::string &line) { return strtol(line.substr(line.rfind('@') + 1).c_str(), nullptr, 10); }

TEST_P(TextInputsX, AHeldSpinnerArrowStepsAtThePressThenAfterTheLeadInThenEveryTenTicks) {
    open_window();
    in->move(SPIN_X2 - 11, SPIN_Y1 + 7);
    in->pause_ms(60);
    in->press(1);
    ASSERT_NE(prog->wait_for_line("spin "), "");
    in->pause_ms(1700);
    in->release(1);
    in->pause_ms(100);
    std::vector<long> t;
    std::vector<std::string> values;
    for (auto &l : prog->lines())
        if (l.rfind("spin ", 0) == 0) {
            t.push_back(ticks_of(l));
            values.push_back(l.substr(5, l.find(' ', 5) - 5));
        }
    ASSERT_GE(t.size(), 6u);
    for (size_t k = 0; k < values.size(); k++)
        EXPECT_EQ(values[k], std::to_string(SPIN_INITIAL + 1 + (int)k)) << "step " << k;
    // Step k >= 1 is due once the lead-in and k - 1 intervals have passed.
    for (size_t k = 1; k < t.size(); k++) {
        long due = 75 + 1 + (long)(k - 1) * 10;
        EXPECT_GE(t[k] - t[0], due - 1) << "step " << k << " came early";
        EXPECT_LE(t[k] - t[0], due + 25) << "step " << k;
    }
}

struct PALETTE_IMAGE {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

PALETTE_IMAGE read_palette_rows(FILE *fp) {
    PALETTE_IMAGE img;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PALETTE_IMAGE();
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    img.width = (int)png_get_image_width(png, info);
    img.height = (int)png_get_image_height(png, info);
    img.pixels.resize((size_t)img.width * img.height);
    for (int y = 0; y < img.height; y++)
        png_read_row(png, img.pixels.data() + (size_t)y * img.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return img;
}

// The palette indices of an 8-bit palette PNG, as the screen dumps are.
PALETTE_IMAGE read_palette_png(const std::string &path) {
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp)
        return PALETTE_IMAGE();
    PALETTE_IMAGE img = read_palette_rows(fp);
    fclose(fp);
    return img;
}

TEST_P(TextInputsX, AScreenDumpShowsTheCursorCell) {
    open_window();
    focus_name();
    type("abc");
    in->pause_ms(100);
    in->move(SCREEN_W - 10, SCREEN_H - 10);
    in->pause_ms(60);
    in->key(XK_l, true);
    std::string png = dir->file("scrn0000.png");
    for (int i = 0; i < 400 && !std::filesystem::exists(png); i++)
        in->pause_ms(50);
    PALETTE_IMAGE img = read_palette_png(png);
    ASSERT_EQ(img.width, SCREEN_W) << prog->err_text();
    auto at_px = [&](int x, int y) { return img.pixels[(size_t)y * img.width + x]; };
    // The field's colours are the defaults: text 0 on 26; the cursor
    // inverts its cell with colour 15.  The built-in font is 9 x 16.
    COLOUR_PROPERTIES cp;
    int text_x1 = NAME_X + 8, text_y1 = NAME_Y + 4, text_y2 = NAME_Y + NAME_H - 1 - 4;
    int top = text_y1 + (text_y2 - text_y1 - 16 + 1) / 2;
    int bad = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 9; x++)
            bad += at_px(text_x1 + 3 * 9 + x, top + y) != (cp[COLOUR_PROPERTIES::TEXT_BG] ^ 15);
    EXPECT_EQ(bad, 0) << "the cursor cell after the text";
    SCRN_BLK *c = builtin_font()->get_glyph('c');
    bad = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 9; x++) {
            int ink = blk_pixels(c)[y * blk_xlen(c) + x];
            bad += at_px(text_x1 + 2 * 9 + x, top + y) !=
                   (ink ? cp[COLOUR_PROPERTIES::TEXT] : cp[COLOUR_PROPERTIES::TEXT_BG]);
        }
    EXPECT_EQ(bad, 0) << "the last character";
    // The window shows the inverted cell too: one colour all over it, not
    // that of the empty cell after it.
    std::vector<unsigned long> win = in->window_pixels();
    ASSERT_EQ(win.size(), (size_t)SCREEN_W * SCREEN_H);
    auto win_px = [&](int x, int y) { return win[(size_t)y * SCREEN_W + x]; };
    unsigned long cursor = win_px(text_x1 + 3 * 9, top), empty = win_px(text_x1 + 4 * 9 + 4, top + 8);
    EXPECT_NE(cursor, empty);
    bad = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 9; x++)
            bad += win_px(text_x1 + 3 * 9 + x, top + y) != cursor;
    EXPECT_EQ(bad, 0);
    // The frame buffer agrees with the dump.
    std::vector<unsigned char> fb = dump();
    ASSERT_EQ(fb.size(), img.pixels.size());
    EXPECT_EQ(at(fb, text_x1 + 3 * 9 + 4, top + 8), at_px(text_x1 + 3 * 9 + 4, top + 8));
}

INSTANTIATE_TEST_SUITE_P(Depths, TextInputsX, ::testing::Values(8, 24));

}  // namespace
