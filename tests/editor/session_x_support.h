// The fixture of the session tests that drive the real program under a
// private X server (depth 8 or 24, the test's parameter) with real input:
// the program past its start-up windows, screen dumps taken with Ctrl-L,
// the root menu, the drawing window's menu with its submenus and its file
// selector.
#ifndef VELM_TESTS_EDITOR_SESSION_X_SUPPORT_H
#define VELM_TESTS_EDITOR_SESSION_X_SUPPORT_H

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "editor/startup_support.h"
#include "support/run_program.h"
#include "support/xinput.h"
#include "support/xvfb.h"

namespace session_x {

using startup::Box;
using startup::Dump;

// The box of the pixels that differ between two dumps inside a region.
inline Box changed_box(const Dump &a, const Dump &b, const Box &in) {
    Box r{in.x2 + 1, in.y2 + 1, in.x1 - 1, in.y1 - 1};
    for (int y = in.y1; y <= in.y2; y++)
        for (int x = in.x1; x <= in.x2; x++)
            if (a.at(x, y) != b.at(x, y)) {
                r.x1 = std::min(r.x1, x);
                r.y1 = std::min(r.y1, y);
                r.x2 = std::max(r.x2, x);
                r.y2 = std::max(r.y2, y);
            }
    return r;
}
inline Box changed_box(const Dump &a, const Dump &b, int rx1, int ry1, int rx2, int ry2) {
    return changed_box(a, b, Box{rx1, ry1, rx2, ry2});
}

// How many pixels differ between two dumps inside a region.
inline int count_differing(const Dump &a, const Dump &b, const Box &in) {
    int n = 0;
    for (int y = in.y1; y <= in.y2; y++)
        for (int x = in.x1; x <= in.x2; x++)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

// The box of the pixels of one palette index inside a region.
inline Box colour_box(const Dump &d, int index, const Box &in) {
    Box r{in.x2 + 1, in.y2 + 1, in.x1 - 1, in.y1 - 1};
    for (int y = in.y1; y <= in.y2; y++)
        for (int x = in.x1; x <= in.x2; x++)
            if (d.at(x, y) == index) {
                r.x1 = std::min(r.x1, x);
                r.y1 = std::min(r.y1, y);
                r.x2 = std::max(r.x2, x);
                r.y2 = std::max(r.y2, y);
            }
    return r;
}

// A point on the screen.
struct Point {
    int x, y;
};

// Whether a pixel of the colour lies within r of the point.
inline bool colour_near(const Dump &d, Point p, int colour, int r) {
    for (int y = p.y - r; y <= p.y + r; y++)
        for (int x = p.x - r; x <= p.x + r; x++)
            if (d.at(x, y) == colour)
                return true;
    return false;
}

// The centre of row i of n in a menu whose frame is the box: rows are 21
// pixels apart, the last one 13 above the bottom edge.
inline int row_y(const Box &m, int i, int n) { return m.y2 - 13 - (n - 1 - i) * 21; }

// Rows of the drawing window's menu and of its submenus.
enum { WINDOW_MENU_ROWS = 14, MENU_OBJECT = 0, MENU_DRAW = 1, MENU_FILE = 9, MENU_CLOSE = 12 };
enum { OBJECT_ROWS = 9, OBJECT_EDIT = 0, OBJECT_ADD_GLUE_POINT = 1 };
enum { DRAW_ROWS = 9, DRAW_LINE = 0, DRAW_RECTANGLE = 2 };
enum { FILE_ROWS = 5, FILE_LOAD = 0, FILE_SAVE = 1, FILE_EXPORT = 2 };

// The parameter is the depth; a fixture with a table of cases adds 1000
// times the number of the case (case_of() gives it back).
class Session : public ::testing::TestWithParam<int> {
  protected:
    int depth() const { return GetParam() % 1000; }
    int case_of() const { return GetParam() / 1000; }

    void SetUp() override {
        ASSERT_TRUE(x_.ok()) << "Xvfb did not start";
        std::string ini = startup::read_file(inst_.launch + "/velm.ini");
        init_ = startup::scope_values(ini, "init_velm");
        dw_ = startup::scope_values(ini, "dwin");
        fsel_ = startup::scope_values(ini, "file_sel");
        ASSERT_TRUE(prog_.start({inst_.program()}, x_.display(), {}, inst_.work));
        ASSERT_TRUE(in_.ok());
        ASSERT_TRUE(in_.find_window(5000)) << prog_.err_text();
        for (int waited = 0; waited < 5000 && prog_.err_text().empty(); waited += 10)
            in_.pause_ms(10);
        // Past both start-up windows.
        for (int i = 0; i < 2; i++) {
            dump();
            click_at(init_["x1"] + init_["ok_x1"] + init_["ok_width"] / 2,
                     init_["y1"] + init_["ok_y1"] + init_["ok_height"] / 2);
        }
        base_ = dump();
    }
    Dump dump() {
        in_.key(XK_l, true);
        Dump d = startup::wait_for_dump(inst_.dump_name(dumps_++));
        EXPECT_TRUE(d.ok()) << "no screen dump " << dumps_ - 1;
        last_ = std::chrono::steady_clock::now();
        return d;
    }
    // The window repaints at idle time: dumps until the region differs from
    // `from` and two dumps in a row agree.
    Dump settled(const Dump &from, const Box &region) {
        Dump now = dump(), prev;
        for (int i = 0; i < 100 && (prev.px != now.px || changed_box(from, now, region).empty()); i++) {
            in_.pause_ms(20);
            prev = now;
            now = dump();
        }
        return now;
    }
    // Presses of one button at least 400 ms apart: closer ones are double
    // clicks.
    void wait_turn() {
        auto since = std::chrono::steady_clock::now() - last_;
        int ms = 400 - (int)std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        if (ms > 0)
            in_.pause_ms(ms);
        last_ = std::chrono::steady_clock::now();
    }
    void click_at(int x, int y) {
        wait_turn();
        in_.move(x, y);
        in_.click(1);
        last_ = std::chrono::steady_clock::now();
    }
    // A left drag from a to b confirmed with the right button, the pointer
    // then moved to the picture's corner.
    void confirmed_drag(Point a, Point b) {
        wait_turn();
        in_.move(a.x, a.y);
        in_.press(1);
        in_.drag_to(b.x, b.y, 6);
        in_.pause_ms(50);
        in_.press(3);
        in_.pause_ms(30);
        in_.release(3);
        in_.release(1);
        last_ = std::chrono::steady_clock::now();
        in_.move(picture().x1 + 10, picture().y2 - 10);
    }
    // The output of a converter run in the working directory, written
    // there as `out`; false when it failed or wrote nothing.
    bool convert(const std::vector<std::string> &argv, const std::string &out) {
        ProgramOptions o;
        o.cwd = inst_.work;
        ProgramResult r = run_program(argv, o);
        if (r.status != 0 || r.out.empty())
            return false;
        startup::write_file(inst_.work + "/" + out, r.out);
        return true;
    }
    // A short right press: one that opens a menu and nothing else.
    void right_click_at(int x, int y) {
        wait_turn();
        in_.move(x, y);
        in_.press(3);
        in_.pause_ms(50);
        in_.release(3);
        last_ = std::chrono::steady_clock::now();
    }
    // Lower-case letters, digits and dots.
    void type(const std::string &text) {
        for (char c : text) {
            if (c >= 'a' && c <= 'z')
                in_.key(XK_a + (c - 'a'));
            else if (c >= '0' && c <= '9')
                in_.key(XK_0 + (c - '0'));
            else if (c == '.')
                in_.key(XK_period);
        }
    }
    Box picture() const {
        int x1 = dw_.at("x1") + dw_.at("scrn_x"), y1 = dw_.at("y1") + dw_.at("scrn_y");
        return {x1, y1, x1 + dw_.at("scrn_xlen") - 1, y1 + dw_.at("scrn_ylen") - 1};
    }
    // "open draw window" from the root menu; the picture's box.
    Box open_draw_window() {
        Box root = startup::ink_box(base_, 0, 700, 0, base_.width - 1, base_.height - 1);
        EXPECT_FALSE(root.empty());
        in_.move(root.x1 + 4, (root.y1 + root.y2) / 2);
        dump();
        in_.move(root.x2 - 8, (root.y1 + root.y2) / 2);
        Dump open = dump();
        // Below the root menu, above the status fields at the bottom.
        Box sub = startup::ink_box(open, 0, 700, root.y2 + 1, open.width - 1, root.y2 + 300);
        EXPECT_FALSE(sub.empty());
        click_at(sub.x1 + 20, row_y(sub, 0, 5));
        dump();
        return picture();
    }
    // A submenu entry of the root menu (row of 5: "open draw window",
    // "refresh screen", "reload setup", "bit mapped fonts", "exit").
    // focus: a press on the menu first gives it the frame focus back; an
    // entry that ends the program is not followed by a dump.
    void root_entry(int row, bool focus, bool ends = false) {
        Box root = startup::ink_box(base_, 0, 700, 0, base_.width - 1, 100);
        ASSERT_FALSE(root.empty());
        if (focus) {
            click_at(root.x1 + 4, (root.y1 + root.y2) / 2);
            dump();
        }
        in_.move(root.x1 + 4, (root.y1 + root.y2) / 2);
        Dump on = dump();
        in_.move(root.x2 - 8, (root.y1 + root.y2) / 2);
        Dump open = dump();
        // What opened just below the menu (windows may lie there too).
        Box sub = changed_box(on, open, {700, root.y2 + 1, open.width - 1, std::min(open.height - 1, root.y2 + 160)});
        ASSERT_FALSE(sub.empty());
        click_at(sub.x1 + 20, row_y(sub, row, 5));
        if (!ends)
            dump();
    }
    // The drawing window that opened last over the first, moved `shift`
    // to the right by its title bar; a dump once the part of the first
    // window it uncovered (`uncovered`) has been drawn again.
    Dump move_second_window_aside(int shift, const Box &uncovered) {
        int tx = dw_.at("x1") + 100, ty = dw_.at("y1") + dw_.at("title_y") + dw_.at("title_ylen") / 2;
        Dump over = dump();
        wait_turn();
        in_.move(tx, ty);
        in_.press(1);
        in_.drag_to(tx + shift, ty, 10);
        in_.release(1);
        last_ = std::chrono::steady_clock::now();
        in_.move(base_.width - 5, base_.height - 5);
        return settled(over, uncovered);
    }
    // The window menu opened by a right press at (x, y) on an empty part of
    // the picture; its box.
    Box open_window_menu(int x, int y) {
        wait_turn();
        in_.move(x, y);
        Dump before = dump();
        in_.press(3);
        in_.pause_ms(50);
        in_.release(3);
        Dump menu = dump();
        return changed_box(before, menu, {x - 20, y - 20, x + 200, picture().y2});
    }
    // The window menu at (x, y), the submenu of its row `row`, and in it
    // the option of row `sub_row` of `sub_rows`.
    void window_command(int x, int y, int row, int sub_row, int sub_rows) {
        Box m = open_window_menu(x, y);
        ASSERT_FALSE(m.empty()) << "the window menu opens";
        in_.move(m.x1 + 10, row_y(m, row, WINDOW_MENU_ROWS));
        Dump on_row = dump();
        in_.move(m.x2 - 8, row_y(m, row, WINDOW_MENU_ROWS));
        Dump sub_open = dump();
        Box s = changed_box(on_row, sub_open, {m.x2 + 1, 80, std::min(sub_open.width - 1, m.x2 + 250), picture().y2});
        ASSERT_FALSE(s.empty()) << "the submenu of row " << row << " opens";
        click_at(s.x1 + 20, row_y(s, sub_row, sub_rows));
        dump();
    }
    // "File" and one of its commands from the window menu at (x, y), then
    // the name typed into the file selector (its field emptied first) and
    // Return.
    void file_command(int x, int y, int file_row, const std::string &name) {
        window_command(x, y, MENU_FILE, file_row, FILE_ROWS);
        if (::testing::Test::HasFatalFailure())
            return;
        click_at(50 + fsel_["fname_txtfld_x"] + 40, 50 + fsel_["fname_txtfld_y"] + fsel_["fname_txtfld_ylen"] / 2);
        for (int i = 0; i < 40; i++)
            in_.key(XK_BackSpace);
        type(name);
        in_.key(XK_Return);
    }

    XvfbServer x_{GetParam() % 1000};
    startup::Install inst_;
    XProgram prog_;
    XInput in_{x_.display()};
    std::map<std::string, int> init_, dw_, fsel_;
    int dumps_ = 0;
    std::chrono::steady_clock::time_point last_{};
    Dump base_;
};

inline std::string depth_name(const ::testing::TestParamInfo<int> &i) { return "depth" + std::to_string(i.param); }

}  // namespace session_x

#endif
