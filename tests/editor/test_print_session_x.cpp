// The real program under a private X server at depth 8 and 24, driven with
// real input: a drawing printed through "File" "Print" and the printer
// dialog to a PNG file (read back: its size from the paper and resolution,
// ink where the drawing is) and to an EPSF file (its header, and
// ghostscript's own bounding box of the page).
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "editor/session_x_support.h"
#include "support/run_program.h"

using namespace startup;
using namespace session_x;

namespace {

enum { FILE_PRINT = 3 };

// The printer dialog opens at (50, 50); the places of its controls there
// (its rows, its option frame's list, radio buttons and embedded file
// selector, and OK), from the dialog's layout keys and the system font.
const int DLG_X = 50, DLG_Y = 50;
int dialog_row_y(int row) { return DLG_Y + 36 + 26 * row + 11; }
const int ROW_X = DLG_X + 6 + 150;
const int ROW_PRINTER = 0, ROW_RESOLUTION = 2, ROW_FILE = 6;
// The printer list: rows as high as the system font (13 pixels), from 4
// below its top.
int list_row_y(int i) { return DLG_Y + 280 + 40 + 4 + 13 * i + 6; }
const int LIST_X = DLG_X + 6 + 20 + 30;
const int PRINTER_POSTSCRIPT = 3, PRINTER_PNG = 4;
// The resolution buttons of the PNG printer: the 15th, 50 DPI, is the
// seventh of the second column.
const int DPI50_X = 222, DPI50_Y = 496;
const int NAME_X = DLG_X + 6 + 10 + 6 + 40, NAME_Y = DLG_Y + 280 + 30 + 34 + 12;
const int OK_X = DLG_X + 530, OK_Y = DLG_Y + 76;

// A tool's path: the programs are run without a shell.
std::string tool(const std::string &name) {
    for (const char *dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (exists(dir + name))
            return dir + name;
    return name;
}

class PrintSession : public Session {
  protected:
    // A left drag from a to b confirmed with the right button.
    void drag(int ax, int ay, int bx, int by) {
        wait_turn();
        in_.move(ax, ay);
        in_.press(1);
        in_.drag_to(bx, by, 8);
        in_.pause_ms(50);
        in_.press(3);
        in_.pause_ms(30);
        in_.release(3);
        in_.release(1);
        last_ = std::chrono::steady_clock::now();
        dump();
    }
    // Clicks in the printer dialog, each seen through before the next.
    void dialog_click(int x, int y) {
        click_at(x, y);
        dump();
    }
    // The dialog opened from the window menu at (mx, my), a printer and a
    // file chosen in it, and OK; the file as soon as it is whole.
    void print_to(int mx, int my, int printer, bool dpi50, const std::string &name) {
        Box dialog{DLG_X, DLG_Y, DLG_X + 699, DLG_Y + 679};
        Dump before = dump();
        window_command(mx, my, MENU_FILE, FILE_PRINT, FILE_ROWS);
        if (::testing::Test::HasFatalFailure())
            return;
        in_.move(base_.width - 5, base_.height - 5);
        Dump shown = settled(before, dialog);
        ASSERT_FALSE(changed_box(before, shown, dialog).empty()) << "the printer dialog opens";
        dialog_click(ROW_X, dialog_row_y(ROW_PRINTER));
        dialog_click(LIST_X, list_row_y(printer));
        if (dpi50) {
            dialog_click(ROW_X, dialog_row_y(ROW_RESOLUTION));
            dialog_click(DPI50_X, DPI50_Y);
        }
        dialog_click(ROW_X, dialog_row_y(ROW_FILE));
        click_at(NAME_X, NAME_Y);
        for (int i = 0; i < 40; i++)
            in_.key(XK_BackSpace);
        type(name);
        in_.key(XK_Return);
        dump();
        click_at(OK_X, OK_Y);
        in_.move(base_.width - 5, base_.height - 5);
        dump();
    }
    // Waits until the file exists and no longer grows.
    std::string whole_file(const std::string &path, int timeout_ms = 20000) {
        std::string last = "\x01";
        for (int waited = 0; waited < timeout_ms; waited += 100) {
            if (exists(path)) {
                std::string now = read_file(path);
                if (now == last && !now.empty())
                    return now;
                last = now;
            }
            in_.pause_ms(100);
        }
        return exists(path) ? read_file(path) : std::string();
    }
};

TEST_P(PrintSession, PrintedToPngAndToEpsf) {
    Box pic = open_draw_window();
    int mx = pic.x1 + 60, my = pic.y1 + 30;
    window_command(mx, my, MENU_DRAW, DRAW_RECTANGLE, DRAW_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    drag(pic.x1 + 200, pic.y1 + 150, pic.x1 + 380, pic.y1 + 300);

    // PNG at 50 DPI on the "A4" paper of the list, 8.50 x 11.00 inches.
    print_to(mx, my, PRINTER_PNG, true, "page.png");
    ASSERT_FALSE(HasFatalFailure());
    std::string png = inst_.work + "/page.png";
    std::string png_text = whole_file(png);
    ASSERT_FALSE(png_text.empty()) << inst_.err_log();
    ASSERT_EQ(png_text.compare(0, 4, "\x89PNG"), 0) << png_text.substr(0, 200) << inst_.err_log();
    ProgramResult check = run_program({tool("pngcheck"), png});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    Dump page = read_dump(png);
    ASSERT_TRUE(page.ok()) << "an 8-bit palette picture";
    EXPECT_EQ(page.width, 425);
    EXPECT_EQ(page.height, 550);
    // Paper is the most common pixel; the rectangle prints ink on it but
    // leaves most of the page bare.
    std::vector<long> n(256);
    for (unsigned char p : page.px)
        n[p]++;
    int paper = int(std::max_element(n.begin(), n.end()) - n.begin());
    Box ink = ink_box(page, paper, 0, 0, page.width - 1, page.height - 1);
    ASSERT_FALSE(ink.empty()) << "the drawing prints";
    EXPECT_GT(n[paper], long(page.px.size()) / 2);

    // EPSF: the header, a bounding box, and ghostscript finds ink inside it.
    print_to(mx, my, PRINTER_POSTSCRIPT, false, "page.eps");
    ASSERT_FALSE(HasFatalFailure());
    std::string eps_path = inst_.work + "/page.eps";
    std::string eps = whole_file(eps_path);
    ASSERT_FALSE(eps.empty()) << inst_.err_log();
    EXPECT_EQ(eps.compare(0, 23, "%!PS-Adobe-3.0 EPSF-3.0"), 0) << eps.substr(0, 80);
    size_t bb = eps.find("%%BoundingBox:");
    ASSERT_NE(bb, std::string::npos);
    int bx1, by1, bx2, by2;
    ASSERT_EQ(sscanf(eps.c_str() + bb, "%%%%BoundingBox: %d %d %d %d", &bx1, &by1, &bx2, &by2), 4);
    ProgramResult gs = run_program({tool("gs"), "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", eps_path});
    EXPECT_EQ(gs.status, 0) << gs.err;
    std::string all = gs.out + gs.err;
    size_t gb = all.find("%%BoundingBox:");
    ASSERT_NE(gb, std::string::npos) << all;
    int gx1, gy1, gx2, gy2;
    ASSERT_EQ(sscanf(all.c_str() + gb, "%%%%BoundingBox: %d %d %d %d", &gx1, &gy1, &gx2, &gy2), 4);
    EXPECT_LT(gx1, gx2) << "ink on the page";
    EXPECT_LT(gy1, gy2);
    EXPECT_GE(gx1, bx1 - 1);
    EXPECT_GE(gy1, by1 - 1);
    EXPECT_LE(gx2, bx2 + 1);
    EXPECT_LE(gy2, by2 + 1);
    EXPECT_EQ(inst_.err_log().find("fatal"), std::string::npos) << inst_.err_log();
}

INSTANTIATE_TEST_SUITE_P(Depths, PrintSession, ::testing::Values(8, 24), depth_name);

}  // namespace
