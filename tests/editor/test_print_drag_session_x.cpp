// The real program under a private X server at depth 8 and 24, driven with
// real input: a drawing printed through "File" "Print" and the printer
// dialog to a PNG file (read back: its size from the paper and resolution,
// the rectangle's ink on bare paper) and to an EPSF file (its header, and
// ghostscript's own bounding box of the page); a second drawing window
// moved off the first by its title bar, and a rectangle dragged from one
// window into the other over a neighbour, the first window repainted where
// it was and both windows' exported records.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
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
// The resolution buttons of the PNG printer, in columns of eight, 140
// apart, rows 20 apart, from the option frame's corner: the 15th, 50 DPI,
// is the seventh of the second column.
const int DPI50_X = DLG_X + 6 + 20 + 140 + 6, DPI50_Y = DLG_Y + 280 + 40 + 20 * 6 + 6;
const int NAME_X = DLG_X + 6 + 10 + 6 + 40, NAME_Y = DLG_Y + 280 + 30 + 34 + 12;
const int OK_X = DLG_X + 530, OK_Y = DLG_Y + 76;

// A tool's path: the programs are run without a shell.
std::string tool(const std::string &name) {
    for (const char *dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (exists(dir + name))
            return dir + name;
    return name;
}

class PrintDragSession : public Session {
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
    }
    // "open draw window" again: a click gives the root menu the focus back
    // from the open window, and its list opens as the pointer reaches the
    // arrow.
    void open_second_window() {
        Box root = ink_box(base_, 0, 700, 0, base_.width - 1, base_.height - 1);
        ASSERT_FALSE(root.empty());
        click_at(root.x1 + 4, (root.y1 + root.y2) / 2);
        dump();
        in_.move(root.x1 + 4, (root.y1 + root.y2) / 2);
        dump();
        in_.move(root.x2 - 8, (root.y1 + root.y2) / 2);
        Dump open = dump();
        Box sub = ink_box(open, 0, 700, root.y2 + 1, open.width - 1, 300);
        ASSERT_FALSE(sub.empty()) << "the root menu's list opens";
        click_at(sub.x1 + 20, row_y(sub, 0, 5));
        dump();
    }
    // A screen dump as the barrier behind everything sent so far (a print
    // is done before the key after its click is read; it may take a while
    // under load), then the file.
    std::string file_after_barrier(const std::string &name, int timeout_ms = 60000) {
        in_.key(XK_l, true);
        EXPECT_TRUE(wait_for_dump(inst_.dump_name(dumps_++), timeout_ms).ok()) << "no screen dump " << dumps_ - 1;
        last_ = std::chrono::steady_clock::now();
        std::string path = inst_.work + "/" + name;
        return exists(path) ? read_file(path) : std::string();
    }
};

TEST_P(PrintDragSession, PrintedToPngAndToEpsf) {
    Box pic = open_draw_window();
    int mx = pic.x1 + 60, my = pic.y1 + 30;
    window_command(mx, my, MENU_DRAW, DRAW_RECTANGLE, DRAW_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    drag(pic.x1 + 200, pic.y1 + 150, pic.x1 + 380, pic.y1 + 300);

    // PNG at 50 DPI on the "A4" paper of the list, 8.50 x 11.00 inches.
    print_to(mx, my, PRINTER_PNG, true, "page.png");
    ASSERT_FALSE(HasFatalFailure());
    std::string png = inst_.work + "/page.png";
    std::string png_text = file_after_barrier("page.png");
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
    // The print fits the window's picture whole onto the upright sheet of
    // 425 x 550 dots, filling the direction that limits it: the 180 x 150
    // pixel rectangle at that one scale in both directions.
    double pic_w = pic.x2 - pic.x1 + 1, pic_h = pic.y2 - pic.y1 + 1;
    double dots_per_pixel = std::min(425.0 / pic_w, 550.0 / pic_h);
    EXPECT_NEAR(ink.x2 - ink.x1, 180 * dots_per_pixel, 2.0);
    EXPECT_NEAR(ink.y2 - ink.y1, 150 * dots_per_pixel, 2.0);

    // EPSF: the header, a bounding box, and ghostscript finds ink inside it.
    print_to(mx, my, PRINTER_POSTSCRIPT, false, "page.eps");
    ASSERT_FALSE(HasFatalFailure());
    std::string eps_path = inst_.work + "/page.eps";
    std::string eps = file_after_barrier("page.eps");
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
    // "landscape" turns the sheet: the picture's width runs up the 792
    // points and its height across the 612, so the rectangle stands 180
    // pixels high and 150 wide.
    double points_per_pixel = std::min(792.0 / pic_w, 612.0 / pic_h);
    EXPECT_NEAR(gy2 - gy1, 180 * points_per_pixel, 2.0);
    EXPECT_NEAR(gx2 - gx1, 150 * points_per_pixel, 2.0);
    EXPECT_GE(gx1, bx1 - 1);
    EXPECT_GE(gy1, by1 - 1);
    EXPECT_LE(gx2, bx2 + 1);
    EXPECT_LE(gy2, by2 + 1);
    EXPECT_EQ(inst_.err_log().find("fatal"), std::string::npos) << inst_.err_log();
}

// The numbers that follow "[rectangle " in each rectangle record.
std::vector<std::vector<double>> rectangles(const std::string &text) {
    std::vector<std::vector<double>> r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 11, "[rectangle ") == 0) {
            std::istringstream nums(line.substr(11));
            std::vector<double> v;
            double d;
            while (v.size() < 4 && nums >> d)
                v.push_back(d);
            r.push_back(v);
        }
    return r;
}

TEST_P(PrintDragSession, ObjectDraggedIntoASecondWindow) {
    Box pic = open_draw_window();
    int mx = pic.x1 + 60, my = pic.y1 + 30;
    // Three rectangles at the window's left, where the second window will
    // not cover them: the one to be dragged away over a neighbour drawn
    // first, and one apart.  The neighbour alone is what the picture must
    // show where the dragged one was.
    window_command(mx, my, MENU_DRAW, DRAW_RECTANGLE, DRAW_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    drag(pic.x1 + 80, pic.y1 + 130, pic.x1 + 180, pic.y1 + 200);
    in_.move(base_.width - 5, base_.height - 5);
    Dump neighbour_only = dump();
    Box was{pic.x1 + 35, pic.y1 + 95, pic.x1 + 125, pic.y1 + 165};
    ASSERT_GT(count_differing(base_, neighbour_only, was), 0) << "the neighbour shows where the other will be";
    drag(pic.x1 + 40, pic.y1 + 100, pic.x1 + 120, pic.y1 + 160);
    drag(pic.x1 + 40, pic.y1 + 250, pic.x1 + 130, pic.y1 + 300);
    file_command(mx, my, FILE_EXPORT, "before");
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::vector<double>> before = rectangles(file_after_barrier("before"));
    ASSERT_EQ(before.size(), 3u);

    // The second window opens over the first; its title bar dragged 340
    // to the right moves it off.
    open_second_window();
    ASSERT_FALSE(HasFatalFailure());
    const int shift = 340;
    int tx = dw_.at("x1") + 100, ty = dw_.at("y1") + dw_.at("title_y") + dw_.at("title_ylen") / 2;
    Box left{pic.x1, pic.y1, pic.x1 + shift - 43, pic.y2};
    Dump over = dump();
    Dump moved = move_second_window_aside(shift, left);
    ASSERT_FALSE(changed_box(over, moved, left).empty()) << "the first window shows again";
    Box pic2{pic.x1 + shift, pic.y1, pic.x2 + shift, pic.y2};

    // Edit mode in the first window, raised by a click on its title; the
    // first rectangle, pressed just left of its side, dragged into the
    // part of the second window's picture that shows and confirmed there.
    // Where the windows overlap: the raised one's pixels show there once
    // it has repainted.
    Box overlap{pic.x1 + shift - 42, pic.y1, dw_.at("x1") + dw_.at("xlen") - 1, pic.y2};
    click_at(tx, ty);
    in_.move(base_.width - 5, base_.height - 5);
    Dump raised = settled(moved, overlap);
    ASSERT_FALSE(changed_box(moved, raised, overlap).empty()) << "the first window comes to the top";
    window_command(mx, my, MENU_OBJECT, OBJECT_EDIT, OBJECT_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    in_.move(base_.width - 5, base_.height - 5);
    Dump edit = dump();
    int dropx = pic2.x1 + 420, dropy = pic2.y1 + 130;
    drag(pic.x1 + 37, pic.y1 + 130, dropx, dropy);
    in_.move(base_.width - 5, base_.height - 5);
    // The rectangle leaves the first window and shows in the second with
    // its left side 3 to the right of the drop point, as it was from the
    // press.
    Box shown{pic.x1 + shift + 320, pic.y1, pic2.x2, pic.y2};
    Dump dropped = settled(edit, shown);
    Box gone = changed_box(edit, dropped, {pic.x1, pic.y1, pic.x1 + 200, pic.y1 + 200});
    EXPECT_FALSE(gone.empty()) << "the rectangle leaves the first window";
    // The first window repaints where the rectangle was: its neighbour's
    // pixels there, and bare picture around them, as before it was drawn.
    Dump repainted = dropped;
    for (int i = 0; i < 100 && count_differing(neighbour_only, repainted, was) > 0; i++) {
        in_.pause_ms(20);
        repainted = dump();
    }
    EXPECT_EQ(count_differing(neighbour_only, repainted, was), 0)
        << "left of the dragged rectangle: " << changed_box(neighbour_only, repainted, was).x1 << ","
        << changed_box(neighbour_only, repainted, was).y1 << " to " << changed_box(neighbour_only, repainted, was).x2
        << "," << changed_box(neighbour_only, repainted, was).y2;
    Box arrived = changed_box(edit, dropped, shown);
    ASSERT_FALSE(arrived.empty()) << "the rectangle shows in the second window";
    EXPECT_NEAR(arrived.x1, dropx + 3, 3);
    EXPECT_NEAR(arrived.x2, dropx + 3 + 80, 3);
    EXPECT_NEAR(arrived.y1, dropy - 30, 3);
    EXPECT_NEAR(arrived.y2, dropy + 30, 3);

    // The confirm gave the second window the focus: the first is raised
    // again for its own menu.
    Dump top2 = dump();
    click_at(tx, ty);
    in_.move(base_.width - 5, base_.height - 5);
    Dump raised_again = settled(top2, overlap);
    EXPECT_EQ(count_differing(neighbour_only, raised_again, was), 0) << "raised, it still shows only the neighbour there";
    file_command(mx, my, FILE_EXPORT, "first");
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::vector<double>> first = rectangles(file_after_barrier("first"));
    // The second window's title where the first does not cover it.
    Dump top1 = dump();
    click_at(dw_.at("x1") + dw_.at("xlen") - 80 + shift, ty);
    in_.move(base_.width - 5, base_.height - 5);
    settled(top1, overlap);
    file_command(pic2.x1 + 100, my, FILE_EXPORT, "second");
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::vector<double>> second = rectangles(file_after_barrier("second"));
    // The first window keeps the other rectangles as they were; the second
    // holds the dragged one, its size unchanged.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], before[0]);
    EXPECT_EQ(first[1], before[2]);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(second[0].size(), 4u);
    EXPECT_NEAR(second[0][2] - second[0][0], before[1][2] - before[1][0], 0.01);
    EXPECT_NEAR(second[0][3] - second[0][1], before[1][3] - before[1][1], 0.01);
    EXPECT_EQ(inst_.err_log().find("invalid indx"), std::string::npos) << inst_.err_log();
}

INSTANTIATE_TEST_SUITE_P(Depths, PrintDragSession, ::testing::Values(8, 24), depth_name);

}  // namespace
