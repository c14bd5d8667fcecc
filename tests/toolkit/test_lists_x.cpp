// The list window of the widget demonstration program under a real X
// server: a list of 100,000 rows dragged to its end and clicked, selected
// rows in a screen dump, a combo box that opens, chooses and closes leaving
// the screen as it was, and a palette-edit drag that changes the colour
// shown.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/wdemo/wdemo_fixture.h"
#include "toolkit/wdemo/wdemo_lists_layout.h"

namespace {

using namespace wdemo;

// The list box's slider: the shipped small style (22-pixel arrows, a
// 20-pixel button) against the list's right edge, its rail 3 pixels in.
const int LIST_RAIL_Y1 = LIST_Y + 3 + 22, LIST_RAIL_Y2 = LIST_Y + LIST_H - 1 - 3 - 22;
const int LIST_TRAVEL = LIST_RAIL_Y2 - LIST_RAIL_Y1 + 1 - 20;
// The rows: from x1 + 8 over (inner width of the row area - 7) pixels; the
// row area ends 28 + 5 pixels left of the list's right edge, inside a
// 3-pixel border.
const int ROW_X1 = LIST_X + 8;
const int ROW_X2 = ROW_X1 + ((LIST_X + LIST_W - 1 - 28 - 5 - 3) - (LIST_X + 3) - 7) - 1;
// Colour entries 4 and 6 of the default colours: row background, and that
// of a selected row.
const int ROW_BG = 26, SELECTED_BG = 28;

// The combo box: 16 + 8 high when closed, its button the last 22 pixels.
const int COMBO_LIST_Y1 = COMBO_Y1 + 24;
const int COMBO_BUTTON_X = COMBO_X2 - 11, COMBO_BUTTON_Y = COMBO_Y1 + 11;

struct CLICK {
    int index = -1, column = -1, top = -1;
};
CLICK parse_click(const std::string &l) {
    CLICK c;
    sscanf(l.c_str(), "list click %d %d %d", &c.index, &c.column, &c.top);
    return c;
}

// The program's palette: entry i shows as these 6-bit components.
unsigned long rgb24(int r6, int g6, int b6) {
    auto c8 = [](int c) { return (unsigned long)((c << 2) | (c >> 4)); };
    return (c8(r6) << 16) | (c8(g6) << 8) | c8(b6);
}
unsigned long shown_rgb(int i) { return rgb24(i & 63, (i >> 6) * 16 + 8, 63 - (i & 63)); }

struct PNG8 {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
};
bool read_png8(const std::string &path, PNG8 &out) {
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
    out.w = (int)png_get_image_width(png, info);
    out.h = (int)png_get_image_height(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(fp);
        return false;
    }
    out.px.assign((size_t)out.w * out.h, 0);
    for (int y = 0; y < out.h; y++)
        png_read_row(png, out.px.data() + (size_t)y * out.w, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(fp);
    return true;
}

class ListsX : public WidgetX {
  protected:
    // Opens the window; the centres of the two slider buttons it reports.
    void open_lists() {
        key_on_screen(XK_l);
        std::string l = prog->wait_for_line("lists open");
        ASSERT_NE(l, "") << prog->err_text();
        ASSERT_EQ(sscanf(l.c_str(), "lists open list %d %d %d red %d %d %d", &list_bx, &list_by, &list_rail2, &red_bx,
                         &red_by, &red_rail2),
                  6);
        in->pause_ms(100);
    }
    CLICK click_row(int row) {
        prog->take_new_lines();
        click_at(ROW_X1 + 60, list_row_y(row));
        std::string l = prog->wait_for_line("list click", 5000);
        return parse_click(l);
    }
    void drag(int x, int y, int tx, int ty) {
        in->move(x, y);
        in->pause_ms(350);
        in->press(1);
        in->pause_ms(60);
        in->drag_to(tx, ty, 12);
        in->pause_ms(100);
        in->release(1);
        in->pause_ms(100);
    }
    unsigned long window_px(const std::vector<unsigned long> &w, int x, int y) { return w[(size_t)y * SCREEN_W + x]; }

    int list_bx = 0, list_by = 0, list_rail2 = 0, red_bx = 0, red_by = 0, red_rail2 = 0;
};

TEST_P(ListsX, AHundredThousandRowsDraggedAndClicked) {
    open_lists();
    CLICK c = click_row(2);
    EXPECT_EQ(c.index, 2);
    EXPECT_EQ(c.column, 0);
    EXPECT_EQ(c.top, 0);

    // 40 pixels down: the top follows the position in millionths, 40 steps
    // of 1000000 / travel.
    drag(list_bx, list_by, list_bx, list_by + 40);
    c = click_row(2);
    long want = 40L * (1000000 / LIST_TRAVEL) * (LIST_N - LIST_ROWS) / 1000000;
    EXPECT_EQ(c.top, want);
    EXPECT_EQ(c.index, want + 2);

    // On past the end of the rail: the last row shows the last option.
    drag(list_bx, list_by + 40, list_bx, list_by + 400);
    c = click_row(LIST_ROWS - 1);
    EXPECT_EQ(c.top, LIST_N - LIST_ROWS);
    EXPECT_EQ(c.index, LIST_N - 1);

    // A double click: one click, then the double-click call.
    prog->take_new_lines();
    in->move(ROW_X1 + 60, list_row_y(5));
    in->pause_ms(350);
    in->click(1);
    in->pause_ms(40);
    in->click(1);
    std::string d = prog->wait_for_line("list dbl", 5000);
    EXPECT_EQ(d, "list dbl " + std::to_string(LIST_N - LIST_ROWS + 5) + " 0");
}

TEST_P(ListsX, SelectedRowsOnTheirColourInTheScreenDump) {
    open_lists();
    EXPECT_EQ(click_row(3).index, 3);
    EXPECT_EQ(click_row(4).index, 4);
    in->move(SCREEN_W - 10, SCREEN_H - 10);
    in->pause_ms(60);
    in->key(XK_l, true);
    std::vector<unsigned char> fb = dump();
    ASSERT_EQ(fb.size(), (size_t)SCREEN_W * SCREEN_H);
    PNG8 png;
    ASSERT_TRUE(read_png8(dir->file("scrn0000.png"), png));
    ASSERT_EQ(png.w, SCREEN_W);
    ASSERT_EQ(png.h, SCREEN_H);
    std::vector<unsigned long> win = in->window_pixels();
    ASSERT_EQ(win.size(), (size_t)SCREEN_W * SCREEN_H);
    struct {
        int row, bg;
    } rows[] = {{2, ROW_BG}, {3, SELECTED_BG}, {4, SELECTED_BG}, {5, ROW_BG}};
    for (auto r : rows)
        for (int x : {ROW_X1 + 70, ROW_X2}) {
            int y = list_row_y(r.row);
            EXPECT_EQ(png.px[(size_t)y * SCREEN_W + x], r.bg) << "row " << r.row << " x " << x;
            EXPECT_EQ(at(fb, x, y), r.bg);
            if (GetParam() == 8)
                EXPECT_EQ(window_px(win, x, y), (unsigned long)r.bg);
            else
                EXPECT_EQ(window_px(win, x, y), shown_rgb(r.bg));
        }
    EXPECT_NE(png.px[(size_t)list_row_y(3) * SCREEN_W + ROW_X2 + 1], SELECTED_BG) << "nothing right of the row";
    // The dump is the frame buffer.
    EXPECT_TRUE(std::equal(fb.begin(), fb.end(), png.px.begin()));
}

TEST_P(ListsX, ComboOpensChoosesAndClosesLeavingTheScreenAsItWas) {
    open_lists();
    std::vector<unsigned char> before = dump();
    std::vector<unsigned long> win_before = in->window_pixels();
    click_at(COMBO_BUTTON_X, COMBO_BUTTON_Y);
    in->pause_ms(100);
    std::vector<unsigned char> open = dump();
    int changed = 0;
    for (int y = COMBO_LIST_Y1; y <= COMBO_Y2; y++)
        for (int x = COMBO_X1; x <= COMBO_X2; x++)
            changed += at(open, x, y) != at(before, x, y);
    EXPECT_GT(changed, 1000) << "the list is shown";
    prog->take_new_lines();
    click_at(COMBO_X1 + 40, COMBO_LIST_Y1 + 4 + 2 * 16 + 8);
    EXPECT_EQ(prog->wait_for_line("combo", 5000), "combo 2");
    click_at(COMBO_BUTTON_X, COMBO_BUTTON_Y);
    in->pause_ms(100);
    std::vector<unsigned char> after = dump();
    std::vector<unsigned long> win_after = in->window_pixels();
    int differ = 0, win_differ = 0;
    for (int y = COMBO_LIST_Y1; y <= COMBO_Y2; y++)
        for (int x = COMBO_X1; x <= COMBO_X2; x++) {
            differ += at(after, x, y) != at(before, x, y);
            win_differ += window_px(win_after, x, y) != window_px(win_before, x, y);
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(win_differ, 0);
    // The closed box shows the choice: its text changed.
    int field = 0;
    for (int y = COMBO_Y1; y < COMBO_LIST_Y1; y++)
        for (int x = COMBO_X1; x < COMBO_X2 - 22; x++)
            field += at(after, x, y) != at(before, x, y);
    EXPECT_GT(field, 0);
}

TEST_P(ListsX, PaletteEditDragChangesTheColourShown) {
    open_lists();
    // The demonstration palette: entry 70 is (6, 24, 57).
    Colormap cmap = 0;
    if (GetParam() == 8) {
        XWindowAttributes a;
        XGetWindowAttributes(in->display(), in->window(), &a);
        cmap = a.colormap;
        XColor c;
        c.pixel = PE_ENTRY;
        XQueryColor(in->display(), cmap, &c);
        EXPECT_EQ(c.red >> 10, 6);
        EXPECT_EQ(c.green >> 10, 24);
    } else {
        std::vector<unsigned long> w = in->window_pixels();
        EXPECT_EQ(window_px(w, SWATCH_X1 + 20, SWATCH_Y1 + 10), shown_rgb(PE_ENTRY));
    }
    // The red slider's button down to the end of its rail: red 63.
    drag(red_bx, red_by, red_bx, red_by + 400);
    in->move(SCREEN_W - 10, SCREEN_H - 10);
    in->pause_ms(150);
    if (GetParam() == 8) {
        XColor c;
        c.pixel = PE_ENTRY;
        XQueryColor(in->display(), cmap, &c);
        EXPECT_EQ(c.red >> 10, 63);
        EXPECT_EQ(c.green >> 10, 24) << "green kept";
        EXPECT_EQ(c.blue >> 10, 57) << "blue kept";
        std::vector<unsigned long> w = in->window_pixels();
        EXPECT_EQ(window_px(w, SWATCH_X1 + 20, SWATCH_Y1 + 10), (unsigned long)PE_ENTRY);
    } else {
        std::vector<unsigned long> w = in->window_pixels();
        EXPECT_EQ(window_px(w, SWATCH_X1 + 20, SWATCH_Y1 + 10), rgb24(63, 24, 57));
    }
}

WIDGET_X_DEPTHS(ListsX);

}  // namespace
