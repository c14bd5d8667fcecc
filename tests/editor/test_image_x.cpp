// Images in the real program under a private X server at depth 8 and 24,
// driven with real input: a blank image drawn through "Image" "New", shown
// grey; stretched in edit mode to ten screen pixels a pixel; selected with
// "use pen" (own colours and the grid); a big pixel drawn with the pen; a
// pixel copied and pasted in copy mode; "select object" showing it grey
// again; a blank image painted through the palette editor's translation
// table and exported; a group of two lines dragged in edit mode.  Ctrl-L
// dumps are the barriers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/session_x_support.h"
#include "editor/startup_support.h"
#include "support/xinput.h"
#include "support/xvfb.h"

using namespace startup;
using namespace session_x;

namespace {

// The centre of option i of an object's menu opened with the pointer at y:
// the title there, the options 21 pixels apart below it.
int option_y(int y, int i) { return y + 35 + 21 * i; }

// The picture and the palette of the first "image" record of an export
// file: the "!1" block's width, height and pixels as hex pairs, and the
// "user_palette" that follows it as hex triples, 0xRRGGBB.
struct Exported {
    int w = 0, h = 0;
    std::vector<int> px;
    std::vector<unsigned long> palette;
};

Exported read_export(const std::string &text) {
    Exported e;
    size_t at = text.find("[image ");
    size_t blk = at == std::string::npos ? at : text.find("[!1 ", at);
    if (blk == std::string::npos)
        return e;
    size_t i = blk + 4;
    auto skip = [&] {
        while (i < text.size() && strchr(" \t\r\n", text[i]))
            i++;
    };
    auto hex = [&]() -> int {
        skip();
        if (i + 1 >= text.size() || !isxdigit((unsigned char)text[i]) || !isxdigit((unsigned char)text[i + 1]))
            return -1;
        int v = (int)strtol(text.substr(i, 2).c_str(), nullptr, 16);
        i += 2;
        return v;
    };
    int w = 0, h = 0, n = 0;
    if (sscanf(text.c_str() + i, "%d %d%n", &w, &h, &n) != 2 || w <= 0 || h <= 0)
        return e;
    i += n;
    std::vector<int> px;
    for (long k = 0; k < (long)w * h; k++) {
        int v = hex();
        if (v < 0)
            return e;
        px.push_back(v);
    }
    size_t pal = text.find("[user_palette ", i);
    if (pal == std::string::npos)
        return e;
    i = pal + 14;
    int count = 0;
    if (sscanf(text.c_str() + i, "%d%n", &count, &n) != 1)
        return e;
    i += n;
    for (int k = 0; k < count; k++) {
        unsigned long c = 0;
        for (int j = 0; j < 3; j++) {
            int v = hex();
            if (v < 0)
                return e;
            c = c << 8 | (unsigned long)v;
        }
        e.palette.push_back(c);
    }
    e.w = w;
    e.h = h;
    e.px.swap(px);
    return e;
}

bool near_colour(unsigned long a, unsigned long b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 4)
            return false;
    return true;
}

class ImageSession : public Session {
  protected:
    void SetUp() override {
        Session::SetUp();
        pw_ = scope_values(read_file(inst_.launch + "/velm.ini"), "palette_window");
    }
    void pointer_away() { in_.move(picture().x1 + 5, picture().y2 - 5); }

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
    // A right press at (x, y): the box of the menu of n entries that opens
    // there.
    Box open_menu_at(int x, int y, int n = 14) {
        wait_turn();
        in_.move(x, y);
        Dump before = dump();
        in_.press(3);
        in_.pause_ms(50);
        in_.release(3);
        Dump menu = dump();
        return changed_box(before, menu, std::max(0, x - 20), std::max(0, y - 20),
                           std::min(menu.width - 1, x + 220), std::min(picture().y2, y + 40 + n * 21));
    }
    // Row `row` of the window menu's n entries, then row `sub_row` of its
    // submenu of sub_n entries.
    void choose_in_window_menu(int row, int sub_row, int sub_n) {
        Box m = open_menu_at(picture().x1 + 40, picture().y1 + 20);
        ASSERT_FALSE(m.empty()) << "the window menu opens";
        in_.move(m.x1 + 10, row_y(m, row, 14));
        Dump on_row = dump();
        in_.move(m.x2 - 8, row_y(m, row, 14));
        Dump sub_open = dump();
        Box s = changed_box(on_row, sub_open, m.x2 + 1, 0, std::min(sub_open.width - 1, m.x2 + 250), picture().y2);
        ASSERT_FALSE(s.empty()) << "the submenu opens";
        click_at(s.x1 + 20, row_y(s, sub_row, sub_n));
        dump();
    }
    // A left drag from a to b confirmed with the right button.
    void confirmed_drag(int ax, int ay, int bx, int by) {
        wait_turn();
        in_.move(ax, ay);
        in_.press(1);
        in_.drag_to(bx, by, 6);
        dump();
        in_.press(3);
        in_.pause_ms(30);
        in_.release(3);
        in_.release(1);
        last_ = std::chrono::steady_clock::now();
        pointer_away();
    }

    // "Image" "New" with a 40 x 30 band at (ax, ay), then edit mode with
    // its bottom-right corner dragged to ten screen pixels a source pixel;
    // the grey the blank picture shows while it is not selected.
    int new_stretched_image(int ax, int ay) {
        choose_in_window_menu(2, 0, 2);
        confirmed_drag(ax, ay, ax + 39, ay + 29);
        Dump made = dump();
        int grey = made.at(ax + 12, ay + 12);
        EXPECT_NE(grey, 0) << "a blank picture not selected shows its grey for colour 0";
        EXPECT_EQ(made.at(ax + 20, ay + 15), grey);
        choose_in_window_menu(0, 0, 9);
        confirmed_drag(ax + 39, ay + 29, ax + 399, ay + 299);
        Dump big = dump();
        EXPECT_EQ(big.at(ax + 300, ay + 250), grey) << "the picture fills the stretched frame";
        return grey;
    }
    // The centre of the palette editor's cell for colour c: colours 0 to
    // 127 in the first area, the rest in the second, 16 a row.
    int cell_x(int c) const {
        return pw_.at("x1") + pw_.at("pwda1_x1") + c % 16 * pw_.at("cell_width") + pw_.at("cell_width") / 2;
    }
    int cell_y(int c) const {
        int top = c < 128 ? pw_.at("pwda1_y1") : pw_.at("pwda2_y1");
        return pw_.at("y1") + top + c % 128 / 16 * pw_.at("cell_height") + pw_.at("cell_height") / 2;
    }
    // The window mirrors the frame buffer inside the region: at depth 8 its
    // pixels are the palette indices, at depth 24 their colours.  The dump
    // is written at once, the window follows with the program's next flush,
    // so it is given a few seconds to catch up.
    void expect_window_shows(const Dump &shown, const Box &r) {
        int off = -1;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (off != 0 && std::chrono::steady_clock::now() < until) {
            if (off > 0)
                in_.pause_ms(50);
            std::vector<unsigned long> win = in_.window_pixels();
            ASSERT_EQ(win.size(), shown.px.size());
            off = 0;
            for (int y = r.y1; y <= r.y2; y++)
                for (int x = r.x1; x <= r.x2; x++) {
                    unsigned long w = win[size_t(y) * shown.width + x];
                    off += GetParam() == 8 ? w != (unsigned long)shown.at(x, y)
                                           : !near_colour(w & 0xffffff, shown.rgb[shown.at(x, y)]);
                }
        }
        EXPECT_EQ(off, 0) << "window pixels that differ from the screen dump";
    }
    // The colour the X server's colour map holds for a pixel value, as
    // 0xRRGGBB.
    unsigned long colour_map_entry(unsigned long pixel) {
        XWindowAttributes a;
        XGetWindowAttributes(in_.display(), in_.window(), &a);
        XColor c;
        c.pixel = pixel;
        XQueryColor(in_.display(), a.colormap, &c);
        return (unsigned long)(c.red >> 8) << 16 | (unsigned long)(c.green >> 8) << 8 | (c.blue >> 8);
    }

    std::map<std::string, int> pw_;
};

TEST_P(ImageSession, NewImageStretchedPenCopyAndSelect) {
    Box pic = open_draw_window();
    const int ax = pic.x1 + 100, ay = pic.y1 + 80;
    int grey = new_stretched_image(ax, ay);

    // "use pen" from the image's menu, opened just outside its right edge
    // (the picture itself belongs to the grid zone once it has the focus).
    const int mx = ax + 402, my = ay + 40;
    Box om = open_menu_at(mx, my, 12);
    ASSERT_FALSE(om.empty()) << "the image's menu opens";
    click_at(mx + 30, option_y(my, 3));
    pointer_away();
    Dump focused = dump();
    EXPECT_EQ(focused.at(ax + 15, ay + 15), 0) << "selected: its own colour 0";
    EXPECT_EQ(focused.at(ax + 10, ay + 15), 15) << "the grid between source columns 0 and 1, white on black";
    EXPECT_EQ(focused.at(ax + 15, ay + 20), 15);

    // The pen draws source pixel (3, 2) in the primary colour, white: its
    // big pixel with its left and bottom edges black.
    click_at(ax + 35, ay + 25);
    pointer_away();
    Dump pen = dump();
    EXPECT_EQ(pen.at(ax + 35, ay + 25), 15);
    EXPECT_EQ(pen.at(ax + 39, ay + 21), 15);
    EXPECT_EQ(pen.at(ax + 30, ay + 25), 0);
    EXPECT_EQ(pen.at(ax + 35, ay + 30), 0);
    EXPECT_EQ(pen.at(ax + 45, ay + 25), 0) << "its neighbour stays";

    // "copy image": pixel (3, 2) taken with a one-pixel rectangle, pasted
    // at (6, 4).
    om = open_menu_at(mx, my, 12);
    ASSERT_FALSE(om.empty());
    click_at(mx + 30, option_y(my, 5));
    pointer_away();
    dump();
    wait_turn();
    in_.move(ax + 35, ay + 25);
    in_.press(1);
    in_.pause_ms(30);
    in_.press(3);
    in_.pause_ms(30);
    in_.release(3);
    in_.release(1);
    right_click_at(ax + 65, ay + 45);
    pointer_away();
    Dump pasted = dump();
    EXPECT_EQ(pasted.at(ax + 65, ay + 45), 15);
    EXPECT_EQ(pasted.at(ax + 60, ay + 45), 0);
    EXPECT_EQ(pasted.at(ax + 75, ay + 45), 0);

    // "select object" ends the focus: grey again, the white pixels in
    // their grey too.
    om = open_menu_at(mx, my, 12);
    ASSERT_FALSE(om.empty());
    click_at(mx + 30, option_y(my, 1));
    pointer_away();
    Dump unselected = dump();
    EXPECT_EQ(unselected.at(ax + 15, ay + 15), grey);
    EXPECT_NE(unselected.at(ax + 35, ay + 25), 15);
    EXPECT_NE(unselected.at(ax + 35, ay + 25), grey);
    EXPECT_EQ(unselected.at(ax + 35, ay + 25), unselected.at(ax + 65, ay + 45));
    EXPECT_EQ(unselected.at(ax + 10, ay + 15), grey) << "no grid without the focus";

    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
    prog_.stop(2000);
}

// A blank image painted through the palette editor's translation table:
// "paint image" selects the image and opens the editor; a left press on a
// cell makes its colour (one of the image's own palette) the paint colour
// and a right press on cell 0 translates colour 0 to it; rectangles of big
// pixels dragged both ways and confirmed with the right button take the
// translation.  The dump, the window and the exported record agree.
TEST_P(ImageSession, NewImagePaintedThroughTheTranslationTable) {
    Box pic = open_draw_window();
    const int ax = pic.x1 + 100, ay = pic.y1 + 80;
    new_stretched_image(ax, ay);
    // Entries 64 to 255 of the colour map hold the image's palette, its
    // colour i at entry 255 - i.
    const int PAINT = 200;
    auto painted = [](int x, int y) {
        return (x >= 1 && x <= 4 && y >= 1 && y <= 3) || (x >= 6 && x <= 8 && y >= 5 && y <= 7);
    };
    auto cx = [&](int x) { return ax + 10 * x + 5; };
    auto cy = [&](int y) { return ay + 10 * y + 5; };

    const int mx = ax + 402, my = ay + 40;
    Box om = open_menu_at(mx, my, 12);
    ASSERT_FALSE(om.empty()) << "the image's menu opens";
    click_at(mx + 30, option_y(my, 4));
    pointer_away();
    Dump opened = dump();
    EXPECT_EQ(opened.at(cx(2), cy(2)), 0) << "selected: its own colour 0";
    EXPECT_EQ(opened.at(ax + 10, cy(2)), 15) << "with its grid";
    EXPECT_EQ(opened.at(cell_x(PAINT), cell_y(PAINT)), PAINT) << "the palette editor is open";
    // Cell 0 of the editor: its upper-right triangle shows the translation.
    const int c0x1 = pw_.at("x1") + pw_.at("pwda1_x1"), c0y1 = pw_.at("y1") + pw_.at("pwda1_y1");
    const int c0x2 = c0x1 + pw_.at("cell_width") - 1, c0y2 = c0y1 + pw_.at("cell_height") - 1;
    EXPECT_EQ(opened.at(c0x2 - 1, c0y1 + 1), 0) << "colour 0 untranslated";

    click_at(cell_x(PAINT), cell_y(PAINT));
    right_click_at(cell_x(0), cell_y(0));
    pointer_away();
    Dump table = dump();
    EXPECT_EQ(table.at(c0x2 - 1, c0y1 + 1), PAINT) << "colour 0 now becomes the paint colour";
    EXPECT_EQ(table.at(c0x1 + 1, c0y2 - 1), 0);

    confirmed_drag(cx(1), cy(1), cx(4), cy(3));
    confirmed_drag(cx(8), cy(7), cx(6), cy(5));
    Dump shown = dump();
    ASSERT_GT(shown.rgb.size(), size_t(PAINT));
    EXPECT_NE(shown.rgb[PAINT], shown.rgb[0]) << "the paint colour shows apart from colour 0";
    // Source pixels 0-10 x 0-9, clear of the editor: a painted big pixel in
    // the paint colour with black left and bottom edges, the others black
    // with white edges (the grid).
    int wrong = 0;
    std::string first;
    for (int y = 0; y <= 9; y++)
        for (int x = 0; x <= 10; x++) {
            int inside = painted(x, y) ? PAINT : 0, edge = painted(x, y) ? 0 : 15;
            for (int j = 1; j <= 9; j++)
                for (int i = 1; i <= 9; i++) {
                    struct {
                        int px, py, want;
                    } probes[] = {{ax + 10 * x + i, ay + 10 * y + j, inside},
                                  {ax + 10 * x, ay + 10 * y + j, edge},
                                  {ax + 10 * x + i, ay + 10 * y + 10, edge}};
                    for (auto &p : probes)
                        if (shown.at(p.px, p.py) != p.want && !wrong++)
                            first = "source pixel " + std::to_string(x) + "," + std::to_string(y) + " at screen " +
                                    std::to_string(p.px) + "," + std::to_string(p.py) + ": " +
                                    std::to_string(shown.at(p.px, p.py)) + " for " + std::to_string(p.want);
                }
        }
    EXPECT_EQ(wrong, 0) << first;
    expect_window_shows(shown, {ax, ay, ax + 110, ay + 100});

    // The editor's "close": the painted pixels stay, the picture under the
    // editor shows again.
    click_at(pw_.at("x1") + pw_.at("close_button_x") + pw_.at("close_button_xlen") / 2,
             pw_.at("y1") + pw_.at("close_button_y") + pw_.at("close_button_ylen") / 2);
    pointer_away();
    Dump closed = dump();
    EXPECT_EQ(closed.at(cx(2), cy(2)), PAINT);
    EXPECT_EQ(closed.at(cx(7), cy(6)), PAINT);
    EXPECT_EQ(closed.at(ax + 315, ay + 245), 0) << "source pixel 31,24 under the editor";

    // "export" into a plain file of the image alone.
    om = open_menu_at(mx, my, 12);
    ASSERT_FALSE(om.empty());
    click_at(mx + 30, option_y(my, 11));
    dump();
    click_at(50 + fsel_.at("fname_txtfld_x") + 40, 50 + fsel_.at("fname_txtfld_y") + fsel_.at("fname_txtfld_ylen") / 2);
    for (int i = 0; i < 40; i++)
        in_.key(XK_BackSpace);
    type("painted.vlm");
    in_.key(XK_Return);
    dump();
    Exported e = read_export(read_file(inst_.work + "/painted.vlm"));
    ASSERT_EQ(e.w, 40) << "the exported record\n" << inst_.err_log();
    ASSERT_EQ(e.h, 30);
    wrong = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++)
            if (e.px[size_t(y) * 40 + x] != (painted(x, y) ? PAINT : 0) && !wrong++)
                first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(e.px[size_t(y) * 40 + x]);
    EXPECT_EQ(wrong, 0) << "exported pixels, first wrong at " << first;
    // The window shows the painted pixels in the colour the record's
    // palette gives them: at depth 8 through the colour map (the X
    // requests follow the dump, so the window is given time to catch up).
    ASSERT_EQ(e.palette.size(), 192u);
    unsigned long want = e.palette[255 - PAINT], seen = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        if (seen)
            in_.pause_ms(50);
        std::vector<unsigned long> win = in_.window_pixels();
        ASSERT_EQ(win.size(), closed.px.size());
        unsigned long at = win[size_t(cy(2)) * closed.width + cx(2)];
        seen = GetParam() == 8 ? colour_map_entry(at) : at & 0xffffff;
    } while (!near_colour(seen, want) && std::chrono::steady_clock::now() < until);
    EXPECT_TRUE(near_colour(seen, want)) << std::hex << seen << " shown for " << want;
    EXPECT_TRUE(near_colour(shown.rgb[PAINT], want)) << "the dump's palette";

    // The editor's close notes that its quick palette is not kept; nothing
    // else is reported.
    std::string log = inst_.err_log();
    size_t note = log.find("contents of quick_palette not stored");
    EXPECT_NE(note, std::string::npos) << log;
    if (note != std::string::npos)
        log.erase(log.rfind("func '", note), log.find('\n', note) - log.rfind("func '", note));
    EXPECT_EQ(log.find("func '"), std::string::npos) << log;
    prog_.stop(2000);
}

// Two lines grouped with the group mode's rubber box, the group dragged in
// edit mode: everything it shows moves by the drag.
TEST_P(ImageSession, GroupOfTwoLinesDraggedInEditMode) {
    Box pic = open_draw_window();
    const int x0 = pic.x1 + 150, y0 = pic.y1 + 120;
    choose_in_window_menu(1, 0, 9);  // "Draw" "Line"
    confirmed_drag(x0, y0, x0 + 80, y0 + 30);
    confirmed_drag(x0 + 20, y0 + 60, x0 + 90, y0 + 10);
    choose_in_window_menu(0, 6, 9);  // "Object" "Group"
    confirmed_drag(x0 - 15, y0 - 15, x0 + 105, y0 + 75);
    Dump grouped = dump();
    Box region{pic.x1 + 40, pic.y1 + 40, pic.x2 - 40, pic.y2 - 40};
    Box before = ink_box(grouped, 0, region.x1, region.y1, region.x2, region.y2);
    ASSERT_FALSE(before.empty());
    choose_in_window_menu(0, 0, 9);  // "Object" "Edit"
    confirmed_drag(x0 + 40, y0 + 15, x0 + 100, y0 + 55);
    Dump moved = dump();
    Box after = ink_box(moved, 0, region.x1, region.y1, region.x2, region.y2);
    ASSERT_FALSE(after.empty());
    EXPECT_NEAR(after.x1 - before.x1, 60, 2);
    EXPECT_NEAR(after.y1 - before.y1, 40, 2);
    EXPECT_NEAR(after.x2 - before.x2, 60, 2);
    EXPECT_NEAR(after.y2 - before.y2, 40, 2);
    // The same picture, moved.
    int differing = 0;
    for (int y = before.y1; y <= before.y2; y++)
        for (int x = before.x1; x <= before.x2; x++)
            differing += grouped.at(x, y) != moved.at(x + 60, y + 40);
    EXPECT_LT(differing, 10);
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
    prog_.stop(2000);
}

INSTANTIATE_TEST_SUITE_P(Depths, ImageSession, ::testing::Values(8, 24), depth_name);

} // namespace
