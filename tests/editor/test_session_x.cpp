// The real program under a private X server, driven with real input at
// depth 8 and 24: a drawing window opened from the root menu, its window
// menu opened with the right button, a line drawn through "Draw" "Line",
// the menu closed by leaving it, and "exit" with the unsaved question; a
// colour picked in the "Properties" dialog drawing the next line; a
// category made in the "Category" editor colouring the next line and
// exported with it; every kind drawn through the menu; the modes on whole
// objects, edit drags, glue points and the locator; a drawing saved,
// closed, reopened and loaded; failed loads and saves and the unsaved
// questions of Close, Quit and "exit".
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>

#include <chrono>
#include <sstream>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/session_x_support.h"
#include "editor/startup_support.h"
#include "support/xinput.h"
#include "support/xvfb.h"

using namespace startup;

namespace {

// The box of the pixels that differ between two dumps, inside a region.
Box changed_box(const Dump &a, const Dump &b, int rx1 = 0, int ry1 = 0, int rx2 = -1, int ry2 = -1) {
    if (rx2 < 0)
        rx2 = a.width - 1;
    if (ry2 < 0)
        ry2 = a.height - 1;
    Box r{rx2 + 1, ry2 + 1, rx1 - 1, ry1 - 1};
    for (int y = ry1; y <= ry2; y++)
        for (int x = rx1; x <= rx2; x++)
            if (a.at(x, y) != b.at(x, y)) {
                r.x1 = std::min(r.x1, x);
                r.y1 = std::min(r.y1, y);
                r.x2 = std::max(r.x2, x);
                r.y2 = std::max(r.y2, y);
            }
    return r;
}

int frame_area(const Box &b) { return (b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1); }

using session_x::count_differing;
using session_x::colour_box;
using session_x::row_y;

class Session : public session_x::Session {
  protected:
    // "open draw window" from the root menu; the picture's box.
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
    // A right press at (x, y) in the picture; the box of the window menu
    // that opens, and in before the screen just before it.
    Box open_window_menu(int x, int y, Dump &before) {
        wait_turn();
        in_.move(x, y);
        before = dump();
        in_.press(3);
        in_.pause_ms(50);
        in_.release(3);
        Dump menu = dump();
        return changed_box(before, menu, x - 20, y - 20, x + 200, picture().y2);
    }
    // "Draw" "Line" in the open window menu m, then a line dragged from
    // (ax, ay) to (bx, by); the screen before the drag and after it, with
    // the pointer moved away to the picture's corner.
    void draw_line(const Box &m, int ax, int ay, int bx, int by, Dump &chosen, Dump &line) {
        in_.move(m.x1 + 10, row_y(m, 1, 14));
        Dump on_row = dump();
        in_.move(m.x2 - 8, row_y(m, 1, 14));
        Dump sub_open = dump();
        Box s = changed_box(on_row, sub_open, m.x2 + 1, 80, std::min(sub_open.width - 1, m.x2 + 250), picture().y2);
        ASSERT_FALSE(s.empty()) << "the submenu opens";
        click_at(s.x1 + 20, row_y(s, 0, 9));
        chosen = dump();
        wait_turn();
        in_.move(ax, ay);
        in_.press(1);
        in_.drag_to(bx, by, 6);
        dump();
        in_.press(3);
        in_.pause_ms(30);
        in_.release(3);
        in_.release(1);
        Box pic = picture();
        in_.move(pic.x1 + 10, pic.y2 - 10);
        line = dump();
    }

    // Ctrl-T: the picture of the focused window alone.
    Dump picture_dump() {
        in_.key(XK_t, true);
        Dump d = wait_for_dump(inst_.dump_name(dumps_++));
        EXPECT_TRUE(d.ok()) << "no picture dump " << dumps_ - 1;
        last_ = std::chrono::steady_clock::now();
        return d;
    }
    // The pointer out of every window, so that no dump shows it.
    void park() { in_.move(900, 300); }
    // The window menu opened at the picture's free corner and entry `row`
    // chosen; for a submenu (sub >= 0) its row `sub` of `sub_n`.
    void choose(int row, int sub = -1, int sub_n = 0) {
        Box pic = picture();
        Dump before;
        Box m = open_window_menu(pic.x1 + 60, pic.y1 + 30, before);
        ASSERT_FALSE(m.empty()) << "the window menu opens";
        if (sub < 0) {
            click_at(m.x1 + 20, row_y(m, row, 14));
            dump();
            return;
        }
        in_.move(m.x1 + 10, row_y(m, row, 14));
        Dump on_row = dump();
        in_.move(m.x2 - 8, row_y(m, row, 14));
        Dump open = dump();
        Box s = changed_box(on_row, open, m.x2 + 1, 80, std::min(open.width - 1, m.x2 + 250), pic.y2);
        ASSERT_FALSE(s.empty()) << "submenu " << row << " opens";
        click_at(s.x1 + 20, row_y(s, sub, sub_n));
        park();
        dump();
    }
    // A drag of `button` from a to b with `rights` right presses at b, the
    // pointer parked after it.
    void drag(int ax, int ay, int bx, int by, int rights, int button = 1) {
        wait_turn();
        in_.move(ax, ay);
        in_.press(button);
        in_.drag_to(bx, by, 6);
        dump();
        for (int i = 0; i < rights; i++) {
            if (i > 0)
                in_.pause_ms(420);
            in_.press(3);
            in_.pause_ms(30);
            in_.release(3);
            dump();
        }
        in_.release(button);
        dump();
        park();
        last_ = std::chrono::steady_clock::now();
    }
    // The drag of curves and arcs: a left press at a, a middle press at m,
    // the pointer at b, confirmed by the right button, the pointer parked.
    void two_button_drag(int ax, int ay, int mx, int my, int bx, int by) {
        wait_turn();
        in_.move(ax, ay);
        in_.press(1);
        in_.drag_to(mx, my, 4);
        in_.press(2);
        in_.drag_to(bx, by, 6);
        dump();
        in_.press(3);
        in_.pause_ms(30);
        in_.release(3);
        in_.release(2);
        in_.release(1);
        park();
        dump();
        last_ = std::chrono::steady_clock::now();
    }
    // A file selector's name typed over whatever its field holds, and
    // Return.
    void type_file_name(const std::string &name) {
        std::map<std::string, int> fsel = scope_values(read_file(inst_.launch + "/velm.ini"), "file_sel");
        click_at(50 + fsel["fname_txtfld_x"] + 40, 50 + fsel["fname_txtfld_y"] + fsel["fname_txtfld_ylen"] / 2);
        for (int i = 0; i < 40; i++)
            in_.key(XK_BackSpace);
        for (char c : name)
            in_.key(c == '.' ? XK_period : c == '/' ? XK_slash : XK_a + (c - 'a'));
        in_.key(XK_Return);
        park();
    }
    // "File" and its row: Load 0, Save 1, Export 2, Print 3, Comment 4.
    void file_command(int row, const std::string &name) {
        choose(9, row, 5);
        if (HasFatalFailure())
            return;
        type_file_name(name);
        dump();
    }
    // Row `row` of the root menu's list ("open draw window" 0, "exit" 4).
    void root_choice(int row) {
        Box root = ink_box(base_, 0, 700, 0, base_.width - 1, base_.height - 1);
        // A click gives the root menu the focus; the list opens as the
        // pointer reaches the arrow.
        click_at(root.x1 + 4, (root.y1 + root.y2) / 2);
        dump();
        in_.move(root.x1 + 4, (root.y1 + root.y2) / 2);
        dump();
        in_.move(root.x2 - 8, (root.y1 + root.y2) / 2);
        Dump again = dump();
        // The list's own rows only: the bottom of the screen may show text.
        Box sub = ink_box(again, 0, 700, root.y2 + 1, again.width - 1, 300);
        ASSERT_FALSE(sub.empty());
        click_at(sub.x1 + 20, row_y(sub, row, 5));
    }
    void root_exit() { root_choice(4); }
    // The unsaved-change question of a window, over the middle of its
    // picture, or of "exit", over the middle of the screen: its box and the
    // centres of its two buttons.
    Box question(int &discard_x, int &cancel_x, int &button_y, bool exit = false) {
        const int cw = 8, ch = 13;  // the "system" font of the shipped velm.cfg
        const char *text = exit ? "A drawing has changes that are not saved." : "The drawing has changes that are not saved.";
        int qw = (int)(strlen(text) + 4) * cw;
        int qh = 3 * ch + ch + 10 + 2 * ch;
        Box pic = picture();
        int cx = exit ? x_width() / 2 : (pic.x1 + pic.x2) / 2, cy = exit ? x_height() / 2 : (pic.y1 + pic.y2) / 2;
        int qx1 = cx - qw / 2, qy1 = cy - qh / 2;
        discard_x = qx1 + qw / 4;
        cancel_x = qx1 + 3 * qw / 4;
        button_y = qy1 + 3 * ch + (ch + 10) / 2;
        return {qx1, qy1, qx1 + qw - 1, qy1 + qh - 1};
    }
    int x_width() const { return base_.width; }
    int x_height() const { return base_.height; }
    Box window_box() const {
        return {dw_.at("x1"), dw_.at("y1"), dw_.at("x1") + dw_.at("xlen") - 1, dw_.at("y1") + dw_.at("ylen") - 1};
    }
    // Time and a turn of the main loop for the status line to catch up.
    void settle() {
        in_.pause_ms(200);
        in_.move(901, 301);
        in_.pause_ms(150);
        park();
    }
    // The status line, as pixels.
    std::vector<int> status_pixels(const Dump &d) {
        std::vector<int> v;
        for (int y = 0; y < 70; y++)
            for (int x = 0; x < 480; x++)
                v.push_back(d.at(x, y));
        return v;
    }
};

TEST_P(Session, LineThroughTheWindowMenuAndExitAsks) {
    // "open draw window" from the root menu.
    Box root = ink_box(base_, 0, 700, 0, base_.width - 1, base_.height - 1);
    ASSERT_FALSE(root.empty());
    in_.move(root.x1 + 4, (root.y1 + root.y2) / 2);
    dump();
    in_.move(root.x2 - 8, (root.y1 + root.y2) / 2);
    Dump open = dump();
    Box sub = ink_box(open, 0, 700, root.y2 + 1, open.width - 1, open.height - 1);
    ASSERT_FALSE(sub.empty());
    click_at(sub.x1 + 20, row_y(sub, 0, 5));
    Dump empty = dump();
    Box pic = picture();
    Box frame{dw_.at("x1"), dw_.at("y1"), dw_.at("x1") + dw_.at("xlen") - 1, dw_.at("y1") + dw_.at("ylen") - 1};
    EXPECT_GT(count_differing(base_, empty, frame), frame_area(frame) / 5) << "the window opened";

    // A right press on the empty picture: the window menu at the pointer,
    // its fourteen entries, 21 pixels each, under the title.
    int x = pic.x1 + 100, y = pic.y1 + 40;
    wait_turn();
    in_.move(x, y);
    empty = dump();
    in_.press(3);
    in_.pause_ms(50);
    in_.release(3);
    Dump menu = dump();
    Box m = changed_box(empty, menu, x - 20, y - 20, x + 200, pic.y2);
    ASSERT_FALSE(m.empty()) << "the window menu opens";
    EXPECT_LE(std::abs(m.x1 - x), 4);
    EXPECT_LE(std::abs(m.y1 - y), 16);
    EXPECT_NEAR(m.y2 - m.y1 + 1, 25 + 14 * 21 + 8, 4);
    // Only the menu and the status line changed.
    Box outside{pic.x1, m.y2 + 2, pic.x2, pic.y2};
    EXPECT_EQ(count_differing(empty, menu, outside), 0);

    // "Draw", then its arrow: the fast submenu opens; "Line".
    in_.move(m.x1 + 10, row_y(m, 1, 14));
    Dump on_row = dump();
    EXPECT_EQ(count_differing(menu, on_row, {m.x1, m.y1 + 30, m.x2, m.y2}) < 2000, true) << "the menu stays";
    in_.move(m.x2 - 8, row_y(m, 1, 14));
    Dump sub_open = dump();
    Box s = changed_box(on_row, sub_open, m.x2 + 1, 80, std::min(sub_open.width - 1, m.x2 + 250), pic.y2);
    ASSERT_FALSE(s.empty()) << "the submenu opens";
    click_at(s.x1 + 20, row_y(s, 0, 9));
    Dump chosen = dump();
    int ax = pic.x1 + 300, ay = pic.y1 + 300, bx = pic.x1 + 400, by = pic.y1 + 360;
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
    Dump line = dump();
    Box where = changed_box(chosen, line, pic.x1 + 150, pic.y1 + 150, pic.x2, pic.y2);
    ASSERT_FALSE(where.empty()) << "the line shows";
    EXPECT_NEAR(where.x1, ax, 12);
    EXPECT_NEAR(where.x2, bx, 12);
    EXPECT_NEAR(where.y1, ay, 12);
    EXPECT_NEAR(where.y2, by, 12);

    // Away from the menu it closes by itself and the picture is as before.
    in_.move(pic.x1 + 10, pic.y2 - 10);
    Dump closed = dump();
    EXPECT_EQ(count_differing(empty, closed, {m.x1, m.y1, m.x2, m.y2}), 0);

    // "exit" from the root menu: the drawing has changes, so the question
    // comes over the middle of the screen; "Discard" ends the program.
    click_at(root.x1 + 4, (root.y1 + root.y2) / 2);
    dump();
    in_.move(root.x1 + 4, (root.y1 + root.y2) / 2);
    dump();
    in_.move(root.x2 - 8, (root.y1 + root.y2) / 2);
    Dump again = dump();
    Box sub2 = ink_box(again, 0, 700, root.y2 + 1, again.width - 1, again.height - 1);
    ASSERT_FALSE(sub2.empty());
    click_at(sub2.x1 + 20, row_y(sub2, 4, 5));
    Dump asked = dump();
    const int cw = 8, ch = 13;  // the "system" font of the shipped velm.cfg
    int qw = (int)(strlen("A drawing has changes that are not saved.") + 4) * cw;
    int qh = 3 * ch + ch + 10 + 2 * ch;
    int qx1 = asked.width / 2 - qw / 2, qy1 = asked.height / 2 - qh / 2;
    EXPECT_NE(count_differing(again, asked, {qx1, qy1, qx1 + qw - 1, qy1 + qh - 1}), 0) << "the question shows";
    click_at(qx1 + qw / 4, qy1 + 3 * ch + (ch + 10) / 2);
    ProgramResult r = prog_.stop(5000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

TEST_P(Session, ColourChosenInPropertiesDrawsTheNextLine) {
    // Screen colour 2, green in the shipped system palette, is the third
    // cell of the quick palette; new lines are white (15) until then.
    const int green = 2, white = 15;
    Box pic = open_draw_window();
    Dump empty;
    int x = pic.x1 + 100, y = pic.y1 + 40;
    Box m = open_window_menu(x, y, empty);
    ASSERT_FALSE(m.empty()) << "the window menu opens";

    // "Properties": the dialog opens with its corner 8 above and left of
    // the pointer, its quick palette 8 further in.
    int cx = m.x1 + 20, cy = row_y(m, 5, 14);
    click_at(cx, cy);
    Dump dialog = dump();
    int dx = cx - 8, dy = cy - 8;
    Box dlg{dx, dy, dx + 249, dy + 149};
    EXPECT_GT(count_differing(empty, dialog, dlg), 250 * 150 / 2) << "the dialog shows";
    Box cell = colour_box(dialog, green, {dx + 8, dy + 8, dx + 8 + 135, dy + 8 + 47});
    ASSERT_FALSE(cell.empty()) << "the quick palette shows screen colour " << green;
    EXPECT_EQ(cell.x2 - cell.x1 + 1, 16);
    EXPECT_EQ(cell.y2 - cell.y1 + 1, 20);
    click_at((cell.x1 + cell.x2) / 2, (cell.y1 + cell.y2) / 2);
    Dump picked = dump();
    // The chosen cell shows as the selection: framed, its colour inset.
    Box inset = colour_box(picked, green, cell);
    EXPECT_EQ(inset.x2 - inset.x1 + 1, 16 - 8);

    // Leaving the dialog closes it: the picture is as before the menu.
    in_.move(pic.x2 - 10, pic.y2 - 10);
    Dump left = dump();
    EXPECT_EQ(count_differing(empty, left, dlg), 0) << "the dialog closed";

    // A line drawn now takes the chosen colour, and only it.
    Dump before;
    m = open_window_menu(x, y, before);
    ASSERT_FALSE(m.empty()) << "the window menu opens again";
    Dump chosen, line;
    int ax = pic.x1 + 350, ay = pic.y1 + 300, bx = pic.x1 + 450, by = pic.y1 + 360;
    draw_line(m, ax, ay, bx, by, chosen, line);
    if (HasFatalFailure())
        return;
    Box area{ax - 12, ay - 12, bx + 12, by + 12};
    Box where = changed_box(chosen, line, area.x1, area.y1, area.x2, area.y2);
    ASSERT_FALSE(where.empty()) << "the line shows";
    EXPECT_NEAR(where.x1, ax, 4);
    EXPECT_NEAR(where.x2, bx, 4);
    EXPECT_NEAR(where.y1, ay, 4);
    EXPECT_NEAR(where.y2, by, 4);
    int n = 0, other = 0;
    for (int py = area.y1; py <= area.y2; py++)
        for (int px = area.x1; px <= area.x2; px++)
            if (chosen.at(px, py) != line.at(px, py)) {
                n++;
                other += line.at(px, py) != green;
            }
    EXPECT_GE(n, bx - ax);
    EXPECT_EQ(other, 0) << "line pixels not in screen colour " << green;
    EXPECT_EQ(colour_box(line, white, area).empty(), true) << "no pixel of the old colour";
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

TEST_P(Session, CategoryMadeInTheEditorColoursTheNextLine) {
    // Screen colour 9, light blue in the shipped system palette, is the
    // tenth cell of the quick palette.
    const int blue = 9;
    Box pic = open_draw_window();
    Dump empty;
    int x = pic.x1 + 100, y = pic.y1 + 40;
    Box m = open_window_menu(x, y, empty);
    ASSERT_FALSE(m.empty()) << "the window menu opens";

    // "Category": the editor in the screen's top-left corner; a name typed
    // into its text field and Return make the category and load it.
    click_at(m.x1 + 20, row_y(m, 6, 14));
    std::map<std::string, int> cs = scope_values(read_file(inst_.launch + "/velm.ini"), "cat_sel");
    Dump editor = dump();
    EXPECT_GT(count_differing(empty, editor, {0, 0, cs["width"] - 1, cs["height"] - 1}), cs["width"] * cs["height"] / 3)
        << "the category editor shows";
    click_at(cs["textfield_x"] + 40, cs["textfield_y"] + cs["textfield_ylen"] / 2);
    for (const char *c = "wires"; *c; c++)
        in_.key(XK_a + (*c - 'a'));
    in_.key(XK_Return);
    dump();
    // The category is for lines: the first of the kind buttons.
    click_at(cs["opt10_x"] + 20, cs["opt10_y"] + 20);
    dump();

    // Its colour from the quick palette of the editor's property dialog.
    Box q{cs["property_x"] + 8, cs["property_y"] + 8, cs["property_x"] + 8 + 135, cs["property_y"] + 8 + 47};
    Dump named = dump();
    Box cell = colour_box(named, blue, q);
    ASSERT_FALSE(cell.empty()) << "the editor's quick palette shows screen colour " << blue;
    EXPECT_EQ(cell.x2 - cell.x1 + 1, 16);
    click_at((cell.x1 + cell.x2) / 2, (cell.y1 + cell.y2) / 2);
    dump();
    click_at(cs["ok_button_x"] + 50, cs["ok_button_y"] + 16);
    in_.move(pic.x2 - 10, pic.y2 - 10);
    Dump closed = dump();
    EXPECT_EQ(count_differing(empty, closed, pic), 0) << "the editor closed";

    Dump before;
    m = open_window_menu(x, y, before);
    ASSERT_FALSE(m.empty()) << "the window menu opens again";
    Dump chosen, line;
    int ax = pic.x1 + 350, ay = pic.y1 + 300, bx = pic.x1 + 450, by = pic.y1 + 360;
    draw_line(m, ax, ay, bx, by, chosen, line);
    if (HasFatalFailure())
        return;
    Box area{ax - 12, ay - 12, bx + 12, by + 12};
    int n = 0, other = 0;
    for (int py = area.y1; py <= area.y2; py++)
        for (int px = area.x1; px <= area.x2; px++)
            if (chosen.at(px, py) != line.at(px, py)) {
                n++;
                other += line.at(px, py) != blue;
            }
    EXPECT_GE(n, bx - ax) << "the line shows";
    EXPECT_EQ(other, 0) << "line pixels not in the category's colour " << blue;

    // "File" "Export" through the file selector: the exported records
    // hold the category, by name, with the line.
    m = open_window_menu(x, y, before);
    ASSERT_FALSE(m.empty()) << "the window menu opens for the file";
    in_.move(m.x1 + 10, row_y(m, 9, 14));
    Dump on_file = dump();
    in_.move(m.x2 - 8, row_y(m, 9, 14));
    Dump file_open = dump();
    Box fs = changed_box(on_file, file_open, m.x2 + 1, 80, std::min(file_open.width - 1, m.x2 + 250), pic.y2);
    ASSERT_FALSE(fs.empty()) << "the file submenu opens";
    click_at(fs.x1 + 20, row_y(fs, 2, 5));
    dump();
    std::map<std::string, int> fsel = scope_values(read_file(inst_.launch + "/velm.ini"), "file_sel");
    click_at(50 + fsel["fname_txtfld_x"] + 40, 50 + fsel["fname_txtfld_y"] + fsel["fname_txtfld_ylen"] / 2);
    // The field starts with the filter pattern of the file kind.
    for (int i = 0; i < 4; i++)
        in_.key(XK_BackSpace);
    for (const char *c = "drawn"; *c; c++)
        in_.key(XK_a + (*c - 'a'));
    in_.key(XK_Return);
    dump();
    std::string text = read_file(inst_.work + "/drawn");
    ASSERT_FALSE(text.empty()) << "the drawing was exported";
    // The category's record: its name, the mask of lines, its property
    // with colour 9; the line's property names it.
    size_t cat = text.find("[cat 'wires' 1\n");
    ASSERT_NE(cat, std::string::npos) << text;
    EXPECT_EQ(text.compare(text.find('[', cat + 1), 16, "[cat_property 9 "), 0) << text;
    size_t line_rec = text.find("\n[line ");
    ASSERT_NE(line_rec, std::string::npos) << text;
    EXPECT_NE(text.find("[catagory_list 'wires' ]", line_rec), std::string::npos) << text;
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

// The records at the top level of an exported document, by keyword.
std::vector<std::string> top_records(const std::string &text) {
    std::vector<std::string> r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.size() > 1 && line[0] == '[') {
            size_t end = line.find_first_of(" \t", 1);
            r.push_back(line.substr(1, end == std::string::npos ? std::string::npos : end - 1));
        }
    return r;
}

int count_records(const std::vector<std::string> &r, const std::string &kind) {
    int n = 0;
    for (const std::string &k : r)
        n += k == kind;
    return n;
}

// Each kind drawn through the window menu, where it was dragged; the
// status line names every mode apart; a drag released without the right
// button changes nothing, a second right press adds nothing (counted in
// the export).
TEST_P(Session, EveryKindDrawnThroughTheWindowMenu) {
    Box pic = open_draw_window();
    int X = pic.x1, Y = pic.y1;
    struct KIND {
        const char *what;
        int entry, sub, sub_n;  // "Draw" (entry 1) or "Image" (entry 2) and its row
        int ax, ay, bx, by;     // left press, then the pointer
        int mx, my;             // a middle press on the way (curve and arc), or -1
        Box cell;               // where its pixels must lie (picture pixels)
    };
    const KIND kinds[] = {
        {"line", 1, 0, 9, 200, 120, 270, 180, -1, -1, {188, 108, 282, 192}},
        {"circle", 1, 1, 9, 340, 150, 370, 150, -1, -1, {298, 108, 382, 192}},
        {"rectangle", 1, 2, 9, 420, 120, 490, 180, -1, -1, {408, 108, 502, 192}},
        {"textbox", 1, 3, 9, 200, 230, 280, 290, -1, -1, {188, 218, 292, 302}},
        {"curve", 1, 4, 9, 320, 280, 360, 230, 400, 280, {308, 218, 412, 292}},
        {"arc", 1, 5, 9, 460, 230, 500, 270, 460, 270, {408, 218, 512, 322}},
        {"polygon", 1, 6, 9, 230, 370, 260, 370, -1, -1, {192, 328, 268, 412}},
        {"elipse", 1, 7, 9, 340, 370, 370, 390, -1, -1, {298, 338, 382, 402}},
        {"glue point", 1, 8, 9, 470, 370, 470, 370, -1, -1, {458, 358, 482, 382}},
        {"image", 2, 0, 2, 200, 425, 260, 465, -1, -1, {188, 413, 272, 479}},
    };
    std::vector<std::vector<int>> statuses;
    for (const KIND &k : kinds) {
        SCOPED_TRACE(k.what);
        choose(k.entry, k.sub, k.sub_n);
        if (HasFatalFailure())
            return;
        settle();
        statuses.push_back(status_pixels(dump()));
        Dump before = picture_dump();
        std::string what = k.what;
        if (what == "line") {
            drag(X + k.ax, Y + k.ay, X + k.bx, Y + k.by, 0);
            Dump same = picture_dump();
            EXPECT_EQ(count_differing(before, same, {0, 0, before.width - 1, before.height - 1}), 0)
                << "released without the right button";
        }
        if (k.mx >= 0) {
            two_button_drag(X + k.ax, Y + k.ay, X + k.mx, Y + k.my, X + k.bx, Y + k.by);
        } else {
            drag(X + k.ax, Y + k.ay, X + k.bx, Y + k.by, what == "rectangle" ? 2 : 1);
        }
        Dump after = picture_dump();
        Box b = changed_box(before, after);
        ASSERT_FALSE(b.empty()) << "it shows";
        EXPECT_GE(b.x1, k.cell.x1);
        EXPECT_GE(b.y1, k.cell.y1);
        EXPECT_LE(b.x2, k.cell.x2);
        EXPECT_LE(b.y2, k.cell.y2);
    }
    // "Image" "Grab": the line's screen area as an image.
    choose(2, 1, 2);
    if (HasFatalFailure())
        return;
    settle();
    statuses.push_back(status_pixels(dump()));
    drag(X + 190, Y + 110, X + 280, Y + 190, 1);
    for (size_t i = 0; i < statuses.size(); i++)
        for (size_t j = i + 1; j < statuses.size(); j++)
            EXPECT_NE(statuses[i], statuses[j]) << "modes " << i << " and " << j << " show the same status";

    // The drawing as records: one of each, the rectangle once, two images.
    file_command(2, "kinds");
    std::vector<std::string> r = top_records(read_file(inst_.work + "/kinds"));
    for (const char *kind : {"line", "circle", "rectangle", "textbox", "curve", "arc", "polygon", "elipse", "glue_point"})
        EXPECT_EQ(count_records(r, kind), 1) << kind;
    EXPECT_EQ(count_records(r, "image"), 2);
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

// The first coordinate of each top-level record of a kind, in order.
std::vector<double> first_coordinates(const std::string &text, const std::string &kind) {
    std::vector<double> v;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, kind.size() + 2, "[" + kind + " ") == 0)
            v.push_back(atof(line.c_str() + kind.size() + 2));
    return v;
}

// Grouping by rubber box and by a middle drag, ungrouping, taking a member
// out, level up and down, three copies in one drag and a delete, each seen
// in the exported records.
TEST_P(Session, ModesOnWholeObjects) {
    Box pic = open_draw_window();
    int X = pic.x1, Y = pic.y1;
    choose(1, 2, 9);  // "Draw" "Rectangle"
    for (int x : {200, 320, 440})
        drag(X + x, Y + 200, X + x + 60, Y + 250, 1);
    if (HasFatalFailure())
        return;
    auto exported = [&](const char *name) {
        file_command(2, name);
        return read_file(inst_.work + "/" + name);
    };

    // Level up the first rectangle, then down again.
    choose(0, 4, 9);
    drag(X + 230, Y + 200, X + 232, Y + 200, 1);
    std::vector<double> up = first_coordinates(exported("up"), "rectangle");
    ASSERT_EQ(up.size(), 3u);
    EXPECT_LT(up[1], up[0]);
    EXPECT_LT(up[0], up[2]);
    choose(0, 5, 9);
    drag(X + 230, Y + 200, X + 232, Y + 200, 1);
    std::vector<double> down = first_coordinates(exported("down"), "rectangle");
    ASSERT_EQ(down.size(), 3u);
    EXPECT_LT(down[0], down[1]);
    EXPECT_LT(down[1], down[2]);

    // "Group" by rubber box round the first two; in edit mode a middle
    // drag round the third groups it and edit mode comes back.
    choose(0, 6, 9);
    drag(X + 190, Y + 190, X + 390, Y + 262, 1);
    choose(0, 0, 9);
    settle();
    std::vector<int> edit_status = status_pixels(dump());
    drag(X + 430, Y + 190, X + 510, Y + 262, 1, 2);
    // The position field shows where the menus were opened, as before.
    in_.move(X + 60, Y + 30);
    settle();
    EXPECT_EQ(status_pixels(dump()), edit_status) << "back to edit";
    std::vector<std::string> r = top_records(exported("grouped"));
    EXPECT_EQ(count_records(r, "group"), 2);
    EXPECT_EQ(count_records(r, "rectangle"), 0);

    // "Ungroup" the third; "Remove From Group" takes the first out.
    choose(0, 7, 9);
    drag(X + 470, Y + 200, X + 471, Y + 200, 1);
    choose(0, 8, 9);
    drag(X + 230, Y + 200, X + 231, Y + 200, 1);
    r = top_records(exported("apart"));
    EXPECT_EQ(count_records(r, "group"), 1);
    EXPECT_EQ(count_records(r, "rectangle"), 2);

    // "Copy": three copies of the third in one drag, each where its right
    // press was; "Delete" takes the last away.
    choose(0, 2, 9);
    Dump before = picture_dump();
    wait_turn();
    in_.move(X + 470, Y + 200);
    in_.press(1);
    for (int y : {290, 360, 430}) {
        in_.drag_to(X + 470, Y + y, 4);
        dump();
        in_.press(3);
        in_.pause_ms(30);
        in_.release(3);
        dump();
        in_.pause_ms(400);
    }
    in_.release(1);
    park();
    Dump copies = picture_dump();
    Box b = changed_box(before, copies, 0, 260, copies.width - 1, copies.height - 1);
    ASSERT_FALSE(b.empty()) << "the copies show";
    EXPECT_NEAR(b.x1, 440, 3);
    EXPECT_NEAR(b.y1, 290, 3);
    EXPECT_NEAR(b.y2, 480, 3);
    choose(0, 3, 9);
    drag(X + 470, Y + 430, X + 471, Y + 430, 1);
    Dump deleted = picture_dump();
    b = changed_box(copies, deleted);
    ASSERT_FALSE(b.empty()) << "the deleted copy goes";
    EXPECT_GE(b.y1, 420);
    r = top_records(exported("copied"));
    EXPECT_EQ(count_records(r, "rectangle"), 4);
    EXPECT_EQ(count_records(r, "group"), 1);
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

// Edit mode reshapes a line's end and moves the whole line, each only when
// confirmed; a glue point added to a rectangle and deleted again; the
// locator on and off.
TEST_P(Session, EditGlueAndLocator) {
    Box pic = open_draw_window();
    int X = pic.x1, Y = pic.y1;
    choose(1, 0, 9);  // "Draw" "Line"
    drag(X + 220, Y + 360, X + 320, Y + 360, 1);
    choose(1, 2, 9);  // "Draw" "Rectangle"
    drag(X + 400, Y + 200, X + 480, Y + 260, 1);
    if (HasFatalFailure())
        return;
    choose(0, 0, 9);  // "Edit"
    Dump drawn = picture_dump();
    drag(X + 320, Y + 360, X + 340, Y + 420, 0);
    EXPECT_EQ(count_differing(drawn, picture_dump(), {0, 0, drawn.width - 1, drawn.height - 1}), 0)
        << "released without the right button";
    drag(X + 320, Y + 360, X + 340, Y + 420, 1);
    Dump reshaped = picture_dump();
    Box b = changed_box(drawn, reshaped);
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(b.x2, 340, 3);
    EXPECT_NEAR(b.y2, 420, 3);
    EXPECT_GE(b.x1, 219);  // the other end stays
    // Pressed at its middle the whole line moves.
    drag(X + 280, Y + 390, X + 280, Y + 440, 0);
    EXPECT_EQ(count_differing(reshaped, picture_dump(), {0, 0, drawn.width - 1, drawn.height - 1}), 0);
    drag(X + 280, Y + 390, X + 280, Y + 440, 1);
    Dump moved = picture_dump();
    Box line = changed_box(drawn, moved, 0, 400, moved.width - 1, moved.height - 1);
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(line.y2, 470, 3);
    EXPECT_NEAR(line.x1, 220, 3);

    // "Add Glue Point" on the rectangle's left side, then "Delete" on it.
    choose(0, 1, 9);
    drag(X + 400, Y + 230, X + 400, Y + 230, 1);
    std::string text = (file_command(2, "glued"), read_file(inst_.work + "/glued"));
    EXPECT_NE(text.find("[glue "), std::string::npos) << text;
    choose(0, 3, 9);
    drag(X + 400, Y + 230, X + 400, Y + 230, 1);
    text = (file_command(2, "unglued"), read_file(inst_.work + "/unglued"));
    EXPECT_EQ(text.find("[glue "), std::string::npos) << text;
    EXPECT_EQ(count_records(top_records(text), "rectangle"), 1) << "the rectangle stays";

    // "Show locator" twice: it shows, then the screen is as before.
    Dump plain = dump();
    choose(7);
    Dump with = dump();
    EXPECT_NE(count_differing(plain, with, {0, 0, plain.width - 1, plain.height - 1}), 0) << "the locator shows";
    // The new locator frame took the focus: a click on the picture gives
    // it back to the window.
    click_at(X + 60, Y + 30);
    choose(7);
    Dump without = dump();
    Box wbox{dw_.at("x1"), dw_.at("y1"), dw_.at("x1") + dw_.at("xlen") - 1, dw_.at("y1") + dw_.at("ylen") - 1};
    EXPECT_EQ(count_differing(plain, without, wbox), 0) << "the locator went";
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

// The text with every nonzero glue point id replaced by the number of its
// first appearance.
std::string renumbered_ids(const std::string &text) {
    std::map<std::string, int> seen;
    std::string out;
    const std::string key = "[glue_point_id ";
    size_t at = 0, next;
    while ((next = text.find(key, at)) != std::string::npos) {
        size_t end = text.find(' ', next + key.size());
        std::string id = text.substr(next + key.size(), end - next - key.size());
        out += text.substr(at, next + key.size() - at);
        if (id != "0")
            id = "#" + std::to_string(seen.emplace(id, (int)seen.size() + 1).first->second);
        out += id;
        at = end;
    }
    return out + text.substr(at);
}

// Every kind the window menu draws, with the changes a user makes to them
// (a rectangle widened with a line glued to it, a line moved, a group, a
// text box typed into, a colour and a line end from "Properties", an
// imported picture, a free glue point), saved, the window closed and the
// file loaded into a new one: the same picture pixel for pixel, the same
// records, and the file's name in the title bar, after "Refresh" too.  A
// Load that fails after that changes nothing, the title included; "exit"
// then ends the program cleanly.
TEST_P(Session, SavedDrawingComesBackWhole) {
    Box pic = open_draw_window();
    int X = pic.x1, Y = pic.y1;
    Box title{dw_.at("x1") + dw_.at("title_x"), dw_.at("y1") + dw_.at("title_y"),
              dw_.at("x1") + dw_.at("title_x") + dw_.at("title_xlen") - 1,
              dw_.at("y1") + dw_.at("title_y") + dw_.at("title_ylen") - 1};
    Dump untitled = dump();

    // A palette picture imported at the document's origin.
    std::string ppm = "P6\n9 6\n255\n";
    for (int i = 0; i < 9 * 6; i++)
        ppm += std::string{(char)(i * 4), (char)(255 - i * 4), (char)(i % 3 * 100)};
    write_file(inst_.work + "/pic.ppm", ppm);
    ASSERT_TRUE(convert({"/usr/bin/pnmtopng", "pic.ppm"}, "pic.png"));
    file_command(0, "pic.png");

    auto two_buttons = [&](int ax, int ay, int mx, int my, int bx, int by) {
        two_button_drag(X + ax, Y + ay, X + mx, Y + my, X + bx, Y + by);
    };
    choose(1, 1, 9);  // "Draw" "Circle"
    drag(X + 100, Y + 100, X + 130, Y + 100, 1);
    choose(1, 7, 9);  // "Elipse"
    drag(X + 100, Y + 200, X + 130, Y + 220, 1);
    choose(1, 4, 9);  // "Curve"
    two_buttons(250, 60, 330, 60, 290, 20);
    choose(1, 5, 9);  // "Arc"
    two_buttons(460, 40, 460, 80, 500, 80);
    choose(1, 2, 9);  // "Rectangle"
    drag(X + 200, Y + 200, X + 300, Y + 260, 1);
    choose(1, 6, 9);  // "Polygon"
    drag(X + 420, Y + 300, X + 470, Y + 300, 1);
    choose(1, 0, 9);  // "Line"
    drag(X + 220, Y + 320, X + 320, Y + 380, 1);
    choose(1, 8, 9);  // "Glue Point", a free one
    drag(X + 540, Y + 400, X + 540, Y + 400, 1);
    choose(1, 3, 9);  // "Textbox"
    drag(X + 30, Y + 240, X + 130, Y + 290, 1);
    if (HasFatalFailure())
        return;
    // Typing into it from its menu's "select object", ended by Escape.
    Dump before;
    Box om = open_window_menu(X + 30, Y + 255, before);
    ASSERT_FALSE(om.empty()) << "the text box's menu opens";
    click_at(om.x1 + 20, row_y(om, 1, 9));
    in_.move(X + 10, pic.y2 - 10);
    dump();
    type("velm");
    in_.key(XK_Escape);
    dump();

    // A glue point on the rectangle's right side, a line from it, and the
    // rectangle widened by that side: the line's end goes along.
    choose(0, 1, 9);  // "Object" "Add Glue Point"
    drag(X + 300, Y + 230, X + 300, Y + 230, 1);
    choose(1, 0, 9);
    drag(X + 300, Y + 230, X + 400, Y + 150, 1);
    choose(0, 0, 9);  // "Edit"
    drag(X + 300, Y + 217, X + 343, Y + 217, 1);
    // The plain line moved whole by its middle.
    drag(X + 270, Y + 350, X + 270, Y + 391, 1);
    // The circle and the elipse grouped by a rubber box.
    choose(0, 6, 9);
    drag(X + 60, Y + 60, X + 145, Y + 235, 1);
    if (HasFatalFailure())
        return;

    // "Properties": screen colour 2 and an arrow at the end, for the next
    // line.
    Box m = open_window_menu(X + 60, Y + 30, before);
    ASSERT_FALSE(m.empty());
    int cx = m.x1 + 20, cy = row_y(m, 5, 14), dx = cx - 8, dy = cy - 8;
    click_at(cx, cy);
    dump();
    click_at(dx + 229, dy + 80);  // the line end's list
    dump();
    click_at(dx + 168, dy + 159);  // its third entry, the arrow
    dump();
    click_at(dx + 8 + 2 * 16 + 8, dy + 8 + 10);  // screen colour 2
    dump();
    in_.move(pic.x2 - 10, pic.y2 - 10);
    dump();
    choose(1, 0, 9);
    drag(X + 380, Y + 440, X + 520, Y + 460, 1);
    if (HasFatalFailure())
        return;
    Dump drawn = picture_dump();

    file_command(1, "saved.vlm");
    Dump saved_title = dump();
    EXPECT_NE(count_differing(untitled, saved_title, title), 0) << "the title shows the name after Save";
    std::string native = read_file(inst_.work + "/saved.vlm");
    ASSERT_EQ(native.compare(0, 16, "!VELM 2.4 native"), 0) << "the native header";
    // The records after the header line are one zlib stream.
    size_t body = native.find('\n');
    ASSERT_NE(body, std::string::npos);
    std::vector<unsigned char> out(1 << 20);
    uLongf out_len = out.size();
    EXPECT_EQ(uncompress(out.data(), &out_len, reinterpret_cast<const Bytef *>(native.data() + body + 1),
                         native.size() - body - 1),
              Z_OK);
    EXPECT_GT(out_len, 100u);
    file_command(2, "first");
    std::string first = read_file(inst_.work + "/first");
    std::vector<std::string> r = top_records(first);
    for (const char *kind : {"rectangle", "polygon", "curve", "arc", "textbox", "glue_point", "group", "image"})
        EXPECT_EQ(count_records(r, kind), 1) << kind;
    EXPECT_EQ(count_records(r, "line"), 3);
    EXPECT_NE(first.find("velmTextbox\n"), std::string::npos) << "the typed text";
    // The free glue point keeps the colour of its mark.
    size_t free_glue = first.find("\n[glue_point\n");
    ASSERT_NE(free_glue, std::string::npos);
    EXPECT_EQ(first.compare(first.find("[glue_property ", free_glue), 17, "[glue_property 5 "), 0)
        << first.substr(free_glue, 200);

    // Saved: "Close" asks nothing and the window goes.
    choose(12);
    Dump closed = dump();
    EXPECT_EQ(count_differing(base_, closed, window_box()), 0) << "the window closed without a question";

    // A new window, "Load": the same picture, the same records, the name.
    root_choice(0);
    dump();
    file_command(0, "saved.vlm");
    park();
    Dump loaded = picture_dump();
    ASSERT_EQ(loaded.width, drawn.width);
    EXPECT_EQ(count_differing(drawn, loaded, {0, 0, drawn.width - 1, drawn.height - 1}), 0);
    Dump loaded_title = dump();
    EXPECT_EQ(count_differing(saved_title, loaded_title, title), 0) << "the title after Load";
    // Glue point ids are handed out afresh on reading: the records are
    // the same with the ids numbered in order of appearance.
    file_command(2, "second");
    EXPECT_EQ(renumbered_ids(read_file(inst_.work + "/second")), renumbered_ids(first));
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
    choose(8);  // "Refresh"
    park();
    EXPECT_EQ(count_differing(saved_title, dump(), title), 0) << "the title after Refresh";

    // An empty file fails to load: the picture and the title stay, and a
    // later Save still writes the loaded file's name.
    write_file(inst_.work + "/empty.vlm", "");
    choose(9, 0, 5);
    if (HasFatalFailure())
        return;
    type_file_name("empty.vlm");
    dump();
    std::map<std::string, int> fsel = scope_values(read_file(inst_.launch + "/velm.ini"), "file_sel");
    click_at(50 + fsel["cancel_button_x"] + 50, 50 + fsel["cancel_button_y"] + 16);
    park();
    EXPECT_EQ(count_differing(drawn, picture_dump(), {0, 0, drawn.width - 1, drawn.height - 1}), 0);
    EXPECT_EQ(count_differing(saved_title, dump(), title), 0) << "the title after a failed Load";
    EXPECT_EQ(read_file(inst_.work + "/empty.vlm"), "");

    // Nothing unsaved: "exit" ends the program at once.
    root_exit();
    ProgramResult res = prog_.stop(5000);
    EXPECT_FALSE(res.timed_out);
    EXPECT_EQ(res.status, 0);
    EXPECT_NE(res.out.find(std::string(25, '\n')), std::string::npos);
    EXPECT_EQ(inst_.err_log().find("func 'void xabort"), std::string::npos) << inst_.err_log();
}

// Loads that fail and a save that cannot be written leave the drawing and
// the window as they were; Close with unsaved changes asks, Cancel keeps
// the window and Discard closes it.
TEST_P(Session, FailuresLoseNothing) {
    Box pic = open_draw_window();
    int X = pic.x1, Y = pic.y1;
    choose(1, 0, 9);
    drag(X + 220, Y + 320, X + 320, Y + 380, 1);
    file_command(1, "kept");
    std::string kept = read_file(inst_.work + "/kept");
    ASSERT_FALSE(kept.empty());
    choose(1, 2, 9);
    drag(X + 200, Y + 200, X + 300, Y + 260, 1);
    if (HasFatalFailure())
        return;
    write_file(inst_.work + "/trunc", kept.substr(0, kept.size() / 2));
    write_file(inst_.work + "/junk", "this is not a drawing\n");
    write_file(inst_.work + "/unknown", "!VELM 2.4 export\n\n[dwin_param [line_end 0 ] ]\n");
    // A directory where the document would go: the finished file cannot
    // take its place, whoever runs the test.
    mkdir((inst_.work + "/adir").c_str(), 0755);
    Dump drawn = picture_dump();
    Dump screen = dump();
    Box title{dw_.at("x1"), dw_.at("y1"), dw_.at("x1") + dw_.at("xlen") - 1, pic.y1 - 1};

    std::map<std::string, int> fsel = scope_values(read_file(inst_.launch + "/velm.ini"), "file_sel");
    Box msg{50 + fsel["msg_x"], 50 + fsel["msg_y"], 50 + fsel["msg_x"] + fsel["msg_xlen"] - 1,
            50 + fsel["msg_y"] + fsel["msg_ylen"] - 1};
    struct BAD {
        int row;  // Load 0, Save 1
        const char *name;
    };
    for (const BAD &b : {BAD{0, "trunc"}, BAD{0, "junk"}, BAD{0, "unknown"}, BAD{1, "adir"}}) {
        SCOPED_TRACE(b.name);
        choose(9, b.row, 5);
        if (HasFatalFailure())
            return;
        Dump open = dump();
        type_file_name(b.name);
        Dump answered = dump();
        EXPECT_NE(count_differing(open, answered, msg), 0) << "a message shows";
        EXPECT_NE(count_differing(screen, answered, {50, 50, 50 + fsel["width"] - 1, 50 + fsel["height"] - 1}), 0)
            << "the selector stays";
        // Cancel.
        click_at(50 + fsel["cancel_button_x"] + 50, 50 + fsel["cancel_button_y"] + 16);
        park();
        Dump after = picture_dump();
        EXPECT_EQ(count_differing(drawn, after, {0, 0, drawn.width - 1, drawn.height - 1}), 0) << "the drawing";
        if (b.row == 1) {
            EXPECT_EQ(count_differing(screen, dump(), title), 0) << "the title";
        }
    }
    EXPECT_EQ(read_file(inst_.work + "/kept"), kept);
    EXPECT_NE(inst_.err_log().find("dwin_param type 'line_end' not known"), std::string::npos) << inst_.err_log();

    // Unsaved changes: "Close", "Quit" and "exit" ask, and Cancel keeps
    // the drawing; Discard closes.
    int discard_x, cancel_x, button_y;
    Box q = question(discard_x, cancel_x, button_y);
    for (int row : {12, 13, -1}) {
        SCOPED_TRACE(row);
        if (row > 0) {
            choose(row);
        } else {
            q = question(discard_x, cancel_x, button_y, true);
            root_exit();
        }
        if (HasFatalFailure())
            return;
        Dump asked = dump();
        EXPECT_NE(count_differing(screen, asked, q), 0) << "the question shows";
        click_at(cancel_x, button_y);
        // Cancel leaves the focus elsewhere: a click on the picture gives
        // it back to the window.
        click_at(X + 60, Y + 30);
        park();
        EXPECT_EQ(count_differing(drawn, picture_dump(), {0, 0, drawn.width - 1, drawn.height - 1}), 0) << "kept";
    }
    q = question(discard_x, cancel_x, button_y);
    choose(12);
    dump();
    click_at(discard_x, button_y);
    park();
    Dump closed = dump();
    EXPECT_EQ(count_differing(base_, closed, window_box()), 0) << "closed";
    root_exit();
    ProgramResult res = prog_.stop(5000);
    EXPECT_FALSE(res.timed_out);
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(inst_.err_log().find("func 'void xabort"), std::string::npos) << inst_.err_log();
}

INSTANTIATE_TEST_SUITE_P(Depths, Session, ::testing::Values(8, 24), session_x::depth_name);

} // namespace
