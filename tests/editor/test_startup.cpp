// The real program under a private X server, driven with real input: both
// start-up windows passed with their OK buttons, the root menu opened and
// each of its options chosen ("open draw window" opens a drawing window),
// "exit" last, with a Ctrl-L screen
// dump of every stage checked against the layout the shipped files give.
// It runs at depth 8 (PseudoColor) and at depth 24 (TrueColor back end);
// the dumps show the frame buffer, so both depths must give the same
// pictures.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <vector>

#include "editor/startup_support.h"
#include "objects/object_list.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "toolkit/bit_mapped_font_selector.h"
#include "toolkit/zone.h"
#include "support/xinput.h"
#include "support/xvfb.h"

using namespace startup;

namespace {

const int kFace = 26;   // default face colour of frames and windows
const int kText = 0;    // default text colour

// The fonts of the start-up windows in the shipped velm.cfg.
const int kSystemW = 8, kSystemH = 13;   // "system"
const int kSmallW = 6, kSmallH = 13;     // "fnt0_6x13"

// The rows of a band [y, y + h) inside the text area of a window that hold
// text pixels, and the leftmost and rightmost such column.
struct Band {
    bool ink;
    int left, right;
};

Band band(const Dump &d, int x1, int x2, int y, int h) {
    Band b{false, x2 + 1, x1 - 1};
    for (int yy = y; yy < y + h; yy++)
        for (int x = x1; x <= x2; x++)
            if (d.at(x, yy) == kText) {
                b.ink = true;
                if (x < b.left) b.left = x;
                if (x > b.right) b.right = x;
            }
    return b;
}

// Runs of rows holding a text pixel between columns x1 and x2.
std::vector<std::pair<int, int>> text_rows(const Dump &d, int x1, int x2, int y1, int y2) {
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    for (int y = y1; y <= y2 + 1; y++) {
        bool ink = false;
        for (int x = x1; y <= y2 && x <= x2 && !ink; x++)
            ink = d.at(x, y) == kText;
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            runs.push_back({start, y - 1});
            start = -1;
        }
    }
    return runs;
}

class Startup : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x_.ok()) << "Xvfb did not start";
        ini_ = scope_values(read_file(inst_.launch + "/velm.ini"), "init_velm");
        ASSERT_EQ(ini_.size(), 8u) << "the init_velm block of velm.ini";
        std::vector<std::string> argv{inst_.program()};
        for (const std::string &a : args())
            argv.push_back(a);
        ASSERT_TRUE(prog_.start(argv, x_.display(), {}, inst_.work));
        ASSERT_TRUE(in_.ok());
        ASSERT_TRUE(in_.find_window(5000)) << prog_.err_text();
        // The line on standard error comes right before the main loop.
        for (int waited = 0; waited < 5000 && prog_.err_text().empty(); waited += 10)
            in_.pause_ms(10);
        ASSERT_EQ(prog_.err_text(), "SIGINT not caught by app under Linux\n");
    }

    virtual std::vector<std::string> args() const { return {}; }

    // Ctrl-L: the next numbered dump of the whole screen.
    // The dump is also the test's barrier: the program handles its events
    // in order, so once the dump is written everything sent before the key
    // has been handled (and a key ends a run of motion events, which the
    // event pump would otherwise merge into one).
    Dump dump() {
        in_.key(XK_l, true);
        Dump d = wait_for_dump(inst_.dump_name(dumps_++));
        EXPECT_TRUE(d.ok()) << "no screen dump " << dumps_ - 1;
        if (click_pending_) {
            last_click_ = std::chrono::steady_clock::now();
            click_pending_ = false;
        }
        return d;
    }
    // Presses closer together than the 30-tick multi-click time count as
    // double clicks, so every click waits 400 ms from the moment the last
    // one was known to be handled (the dump after it).
    void click_at(int x, int y) {
        auto since = std::chrono::steady_clock::now() - last_click_;
        int wait_ms = 400 - (int)std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        if (wait_ms > 0)
            in_.pause_ms(wait_ms);
        in_.move(x, y);
        in_.click(1);
        last_click_ = std::chrono::steady_clock::now();
        click_pending_ = true;
    }
    // The pointer onto the root menu's row, then into its arrow: the fast
    // submenu opens.  Returns the screen with the submenu open.
    Dump open_submenu(const Box &menu) {
        in_.move(menu.x1 + 4, (menu.y1 + menu.y2) / 2);
        dump();
        in_.move(menu.x2 - 8, (menu.y1 + menu.y2) / 2);
        return dump();
    }
    void press_ok() {
        click_at(ini_["x1"] + ini_["ok_x1"] + ini_["ok_width"] / 2, ini_["y1"] + ini_["ok_y1"] + ini_["ok_height"] / 2);
    }
    int wx1() { return ini_["x1"]; }
    int wy1() { return ini_["y1"]; }
    int wx2() { return ini_["x1"] + ini_["width"] - 1; }
    int wy2() { return ini_["y1"] + ini_["height"] - 1; }
    // Everything outside the rectangles is the cleared screen.
    void expect_clear_outside(const Dump &d, std::vector<Box> keep) {
        int stray = 0;
        for (int y = 0; y < d.height; y++)
            for (int x = 0; x < d.width; x++) {
                bool kept = false;
                for (const Box &b : keep)
                    kept = kept || (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2);
                if (!kept && d.at(x, y) != 0)
                    stray++;
            }
        EXPECT_EQ(stray, 0);
    }
    // The root menu's frame at the top right, found from the picture (it
    // starts at x 710; the drawing window ends left of it).
    Box menu_box(const Dump &d) { return ink_box(d, 0, 700, 0, d.width - 1, d.height - 1); }

    XvfbServer x_{GetParam()};
    Install inst_;
    XProgram prog_;
    XInput in_{x_.display()};
    std::map<std::string, int> ini_;
    int dumps_ = 0;
    std::chrono::steady_clock::time_point last_click_{};
    bool click_pending_ = false;
};

TEST_P(Startup, WindowsRootMenuAndExit) {
    // 1. The first start-up window over the cleared screen.
    Dump first = dump();
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.width, 1024);
    EXPECT_EQ(first.height, 768);
    // The window has no X border (the program draws its own frames), so
    // without a window manager screen pixel (x, y) is root position (x, y).
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(in_.display(), in_.window(), &wa));
    EXPECT_EQ(wa.border_width, 0);
    EXPECT_EQ(wa.x, 0);
    EXPECT_EQ(wa.y, 0);
    expect_clear_outside(first, {{wx1(), wy1(), wx2(), wy2()}});
    EXPECT_EQ(first.at(wx1() + 40, wy2() - 60), kFace);
    // The centred title "TOVAN" 20 pixels below the top edge.
    int title_x = wx1() + ((wx2() - wx1()) - kSystemW * 5) / 2;
    Band title = band(first, wx1() + 4, wx2() - 4, wy1() + 20, kSystemH);
    EXPECT_TRUE(title.ink);
    // Glyphs leave at most a column or two of their cell blank.
    EXPECT_GE(title.left, title_x);
    EXPECT_LE(title.left, title_x + 2);
    EXPECT_LE(title.right, title_x + kSystemW * 5 - 1);
    EXPECT_GE(title.right, title_x + kSystemW * 5 - 3);
    EXPECT_FALSE(band(first, wx1() + 4, wx2() - 4, wy1() + 4, 16).ink) << "nothing above the title";

    // 2. OK: the terms window in the same place.
    press_ok();
    Dump terms = dump();
    ASSERT_TRUE(terms.ok());
    expect_clear_outside(terms, {{wx1(), wy1(), wx2(), wy2()}});
    // Line y positions: the heading at the top edge + 20, every further line
    // one font height lower; the disclaimer's lines (from the fourth line on)
    // start 20 pixels right of the left edge, its ninth line is empty.
    struct Line {
        int y, h;
        bool text;
    };
    std::vector<Line> lines;
    int y = wy1() + 20;
    lines.push_back({y, kSystemH, true});           // TERMS AND CONDITIONS
    lines.push_back({y += kSystemH, kSystemH, true}); // ====================
    lines.push_back({y += kSystemH, kSystemH, false});
    for (int i = 0; i < 18; i++)
        lines.push_back({y += kSmallH, kSmallH, i != 8});
    int leftmost = wx2();
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE("terms line " + std::to_string(i));
        Band b = band(terms, wx1() + 4, wx2() - 4, lines[i].y, lines[i].h);
        EXPECT_EQ(b.ink, lines[i].text);
        if (i >= 3 && lines[i].text) {
            EXPECT_GE(b.left, wx1() + 20);
            leftmost = std::min(leftmost, b.left);
        }
    }
    EXPECT_LE(leftmost, wx1() + 21) << "the disclaimer starts 20 pixels right of the edge";
    int heading_x = wx1() + ((wx2() - wx1()) - kSystemW * 20) / 2;
    Band heading = band(terms, wx1() + 4, wx2() - 4, lines[0].y, kSystemH);
    EXPECT_GE(heading.left, heading_x);
    EXPECT_LE(heading.left, heading_x + 2);
    EXPECT_LE(heading.right, heading_x + kSystemW * 20 - 1);
    EXPECT_GE(heading.right, heading_x + kSystemW * 20 - 3);
    EXPECT_FALSE(band(terms, wx1() + 4, wx2() - 4, y + kSmallH, ini_["ok_y1"] - (y + kSmallH - wy1()) - 2).ink)
        << "nothing between the last line and the OK button";

    // 3. OK: the status line at the top left and the root menu at the top
    // right; the start-up windows are gone.
    press_ok();
    Dump main = dump();
    ASSERT_TRUE(main.ok());
    std::map<std::string, int> st = scope_values(read_file(inst_.launch + "/velm.ini"), "status_display");
    Box status = ink_box(main, 0, 0, 0, main.width / 2 - 1, main.height - 1);
    EXPECT_EQ(status.x1, st["x"]);
    EXPECT_EQ(status.y1, st["y"]);
    EXPECT_EQ(status.x2, st["x"] + st["xlen"] - 1);
    EXPECT_EQ(status.y2, st["y"] + st["ylen"] - 1);
    Box menu = menu_box(main);
    ASSERT_FALSE(menu.empty());
    EXPECT_LE(menu.y1, 2);
    EXPECT_GE(menu.x2, main.width - 3);
    EXPECT_GT(menu.x1, main.width - 200);
    EXPECT_LT(menu.y2, 40);
    expect_clear_outside(main, {status, menu});
    // The status fields are drawn: "x 0 ..." on the first text row.
    EXPECT_TRUE(band(main, 8, 470, 8, 13).ink);
    auto expect_window_mirrors = [&](const Dump &shown) {
        // The window mirrors the frame buffer: at depth 8 its pixel values
        // are the palette indices themselves, at depth 24 the colours of
        // those indices (the colour map holds 6 bits per channel, so the low
        // two bits may differ from the dump's palette).
        std::vector<unsigned long> win = in_.window_pixels();
        ASSERT_EQ(win.size(), shown.px.size());
        ASSERT_EQ(shown.rgb.size(), 256u);
        auto near = [](unsigned long a, unsigned long b) {
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 3)
                    return false;
            return true;
        };
        int off = 0;
        for (size_t i = 0; i < win.size(); i++)
            off += GetParam() == 8 ? win[i] != shown.px[i] : !near(win[i], shown.rgb[shown.px[i]]);
        EXPECT_EQ(off, 0);
    };
    expect_window_mirrors(main);
    // A window laid over ours and taken away again: the exposed area is
    // copied from the frame buffer again.
    in_.cover_and_uncover(100, 30, 400, 300);
    Dump uncovered = dump();
    ASSERT_TRUE(uncovered.ok());
    expect_window_mirrors(uncovered);

    // 4. The pointer into the arrow of "menu": the submenu opens below it.
    Dump open = open_submenu(menu);
    ASSERT_TRUE(open.ok());
    Box sub = menu_box(open);
    EXPECT_GE(sub.x2, open.width - 3);
    EXPECT_GT(sub.y2, menu.y2 + 5 * 13) << "five options below the title";
    std::vector<std::pair<int, int>> rows = text_rows(open, sub.x1 + 6, sub.x2 - 6, menu.y2 + 4, sub.y2 - 3);
    ASSERT_EQ(rows.size(), 5u) << "open draw window, refresh screen, reload setup, bit mapped fonts, exit";
    auto row_y = [&](int i) { return (rows[i].first + rows[i].second) / 2; };

    // 5. "refresh screen": the menus close and every frame is drawn again
    // over a cleared screen, the same picture as before.
    click_at(sub.x1 + 20, row_y(1));
    Dump refreshed = dump();
    ASSERT_TRUE(refreshed.ok());
    int differ = 0;
    for (size_t i = 0; i < main.px.size(); i++)
        differ += main.px[i] != refreshed.px[i];
    EXPECT_EQ(differ, 0);

    // 6. The other options, "exit" last: "reload setup" reads velm.ini again
    // without a word, "open draw window" opens a drawing window; the
    // program goes on after each until "exit".  ("bit mapped fonts" has
    // its own test.)
    auto choose = [&](int choice) {
        Dump d = open_submenu(menu);
        ASSERT_TRUE(d.ok());
        EXPECT_EQ(menu_box(d).y2, sub.y2) << "the submenu is open";
        click_at(sub.x1 + 20, row_y(choice));
    };
    for (int choice : {2})
        choose(choice);
    // Still running, the menus closed and nothing else drawn.
    Dump after = dump();
    ASSERT_TRUE(after.ok());
    differ = 0;
    for (size_t i = 0; i < main.px.size(); i++)
        differ += main.px[i] != after.px[i];
    EXPECT_EQ(differ, 0);
    choose(0);
    Dump window = dump();
    ASSERT_TRUE(window.ok());
    std::map<std::string, int> dw = scope_values(read_file(inst_.launch + "/velm.ini"), "dwin");
    Box frame{dw["x1"], dw["y1"], dw["x1"] + dw["xlen"] - 1, dw["y1"] + dw["ylen"] - 1};
    Box drawn = ink_box(window, 0, frame.x1 - 20, frame.y1 - 10, frame.x2 + 20, frame.y2 + 20);
    EXPECT_EQ(drawn.x1, frame.x1);
    EXPECT_EQ(drawn.y1, frame.y1);
    EXPECT_EQ(drawn.x2, frame.x2);
    EXPECT_EQ(drawn.y2, frame.y2);
    EXPECT_EQ(menu_box(window).y2, menu.y2) << "the menus closed";
    // The window has the focus now: a first click gives it back to the
    // root menu.  An unchanged drawing does not hold up "exit".
    click_at(menu.x1 + 4, (menu.y1 + menu.y2) / 2);
    dump();
    choose(4);
    ProgramResult r = prog_.stop(5000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(inst_.work + "/stdout.txt"), std::string(25, '\n'));
    EXPECT_EQ(read_file(inst_.work + "/stderr.txt"), "SIGINT not caught by app under Linux\n");
    // The run header, the start-up script's line, and no report.
    std::string log = inst_.err_log();
    EXPECT_EQ(log.rfind("\n*** ", 0), 0u) << log;
    EXPECT_NE(log.find("\"data_section defined\""), std::string::npos) << log;
    int reports = 0;
    for (size_t at = log.find("func '"); at != std::string::npos; at = log.find("func '", at + 1))
        reports++;
    EXPECT_EQ(reports, 0) << log;
    // Nothing was dumped into the build tree's launch directory.
    EXPECT_FALSE(exists(std::string(VELM_LAUNCH_DIR) + "/scrn0000.png"));
}

// With the raw-mouse flag, each turn that moves the pointer writes the
// record on the bottom line of the screen (16 pixels from the bottom, from
// the left edge); the rest of the screen is as without the flag.
class RawMouseLine : public Startup {
  protected:
    std::vector<std::string> args() const override { return {"-i"}; }
};

TEST_P(RawMouseLine, PointerMovesShowOnTheBottomLine) {
    Dump before = dump();
    ASSERT_TRUE(before.ok());
    Box bottom{0, before.height - 16, before.width - 1, before.height - 1};
    in_.move(300, 400);
    in_.pause_ms(50);
    in_.move(301, 401);
    Dump moved = dump();
    ASSERT_TRUE(moved.ok());
    Box ink = ink_box(moved, 0, bottom.x1, bottom.y1, bottom.x2, bottom.y2);
    ASSERT_FALSE(ink.empty()) << "the raw mouse line";
    EXPECT_LT(ink.x1, 3 * 8) << "from the left edge";
    EXPECT_LT(ink.x2, 60 * 8) << "a line of about 50 characters";
    // A different position gives a different line.
    in_.move(12, 700);
    Dump again = dump();
    ASSERT_TRUE(again.ok());
    int differ = 0;
    for (int y = bottom.y1; y <= bottom.y2; y++)
        for (int x = 0; x < again.width; x++)
            differ += again.at(x, y) != moved.at(x, y);
    EXPECT_GT(differ, 0);
    expect_clear_outside(again, {{wx1(), wy1(), wx2(), wy2()}, bottom});
    ProgramResult r = prog_.stop(100);
    (void)r;
}

// The selector as the memory back end draws it on a cleared screen of the
// same size, from the same settings and fonts: the rectangle at (50, 50)
// row by row.
std::vector<unsigned char> reference_selector(const char *font, int selected, int w, int h) {
    static bool loaded = false;
    if (!loaded) {
        free(launch_dir);
        launch_dir = strdup(VELM_LAUNCH_DIR);
        install_raster_record_loaders();
        delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
        loaded = true;
    }
    init_memory_screen(1024, 768);
    reset_clip_region();
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x++)
            *screen_addr(x, y) = 0;
    select_default_font(font);
    TASK receiver;
    BIT_MAPPED_FONT_SELECTOR *s = new BIT_MAPPED_FONT_SELECTOR("bit_mapped_font_selector", 50, 50,
                                                               "Bit Mapped Font Selector", nullptr, nullptr, &receiver);
    s->draw();
    if (selected >= 0)
        s->item_selected(selected, 0);
    std::vector<unsigned char> px;
    for (int y = 50; y < 50 + h; y++)
        for (int x = 50; x < 50 + w; x++)
            px.push_back(*screen_addr(x, y));
    delete s;
    ZONE::purge_destroyed_zones();
    return px;
}

TEST_P(Startup, BitMappedFontsChangeTheDefaultFont) {
    press_ok();
    dump();
    press_ok();
    Dump main = dump();
    ASSERT_TRUE(main.ok());
    Box menu = menu_box(main);
    std::map<std::string, int> fs = scope_values(read_file(inst_.launch + "/velm.ini"), "font_sel");
    ASSERT_EQ(fs.size(), 26u) << "the font_sel block of velm.ini";
    const int sw = fs["width"], sh = fs["height"];
    const int small = 20;  // "fnt0_6x13" in the shipped velm.cfg
    const int row_h = kSmallH;
    auto row_point = [&](int i, int &x, int &y) {
        x = 50 + fs["listbox_x1"] + 20;
        y = 50 + fs["listbox_y1"] + 4 + i * row_h + row_h / 2;
    };
    auto button_point = [&](const char *b, int &x, int &y) {
        x = 50 + fs[std::string(b) + "_x"] + fs[std::string(b) + "_xlen"] / 2;
        y = 50 + fs[std::string(b) + "_y"] + fs[std::string(b) + "_ylen"] / 2;
    };
    // Opens the root submenu; returns its width and the distance between
    // two of its rows that begin with the same letter.
    auto submenu = [&](int &width, int &spacing, std::vector<std::pair<int, int>> &rows) {
        Dump open = open_submenu(menu);
        ASSERT_TRUE(open.ok());
        // (The bottom line shows the colour-stack depth once a dialog has
        // been built.)
        Box sub = ink_box(open, 0, open.width / 2, 0, open.width - 1, 400);
        width = sub.x2 - sub.x1 + 1;
        rows = text_rows(open, sub.x1 + 6, sub.x2 - 6, menu.y2 + 4, sub.y2 - 3);
        ASSERT_EQ(rows.size(), 5u);
        spacing = rows[2].first - rows[1].first;  // "refresh screen", "reload setup"
    };
    // "bit mapped fonts" in the root submenu.
    auto open_selector = [&]() {
        std::vector<std::pair<int, int>> rows;
        int width, spacing;
        submenu(width, spacing, rows);
        click_at(menu.x2 - width + 20, (rows[3].first + rows[3].second) / 2);
    };
    // The selector's rectangle in a dump taken with the pointer away.
    auto shown = [&]() {
        in_.move(1000, 740);
        Dump d = dump();
        std::vector<unsigned char> px;
        for (int y = 50; y < 50 + sh; y++)
            for (int x = 50; x < 50 + sw; x++)
                px.push_back(d.at(x, y));
        return px;
    };
    auto differ = [](const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (size_t i = 0; i < a.size(); i++)
            n += a[i] != b[i];
        return n;
    };

    int width_system, spacing;
    std::vector<std::pair<int, int>> rows;
    submenu(width_system, spacing, rows);
    EXPECT_EQ(spacing, 21) << "a row is the font height and 8";
    in_.move(1000, 740);
    dump();

    // The selector at (50, 50): the sample in the default font, then a
    // click shows "font 20 'fnt0_6x13'" and the sample in it.
    open_selector();
    EXPECT_EQ(differ(shown(), reference_selector("system", -1, sw, sh)), 0);
    int x, y;
    row_point(small, x, y);
    click_at(x, y);
    EXPECT_EQ(differ(shown(), reference_selector("system", small, sw, sh)), 0);
    // OK: the chosen font is the default font of what is built next.
    button_point("ok_button", x, y);
    click_at(x, y);
    int width_small;
    submenu(width_small, spacing, rows);
    EXPECT_EQ(spacing, 21);
    EXPECT_EQ(width_system - width_small, 16 * (kSystemW - kSmallW)) << "sixteen characters of the widest row";
    in_.move(1000, 740);
    dump();
    open_selector();
    EXPECT_EQ(differ(shown(), reference_selector("fnt0_6x13", -1, sw, sh)), 0);

    // OK with nothing chosen (on the selector now open), and CANCEL after a
    // choice, keep the font.
    for (const char *b : {"ok_button", "cancel_button"}) {
        if (std::string(b) == "cancel_button") {
            open_selector();
            row_point(0, x, y);
            click_at(x, y);
        }
        button_point(b, x, y);
        click_at(x, y);
        int w;
        submenu(w, spacing, rows);
        EXPECT_EQ(w, width_small) << b;
        in_.move(1000, 740);
        dump();
    }

    // A double click on "system" accepts it.
    open_selector();
    row_point(21, x, y);
    click_at(x, y);
    in_.click(1);
    int w;
    submenu(w, spacing, rows);
    EXPECT_EQ(w, width_system);
    in_.move(1000, 740);
    dump();

    // "exit": status 0, and nothing in the error log but the run header and
    // the start-up script's line.
    Dump d = open_submenu(menu);
    ASSERT_TRUE(d.ok());
    std::vector<std::pair<int, int>> last = text_rows(d, menu.x2 - w + 7, menu.x2 - 6, menu.y2 + 4, 400);
    ASSERT_GE(last.size(), 5u);
    click_at(menu.x2 - w + 20, (last[4].first + last[4].second) / 2);
    ProgramResult r = prog_.stop(5000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    std::string log = inst_.err_log();
    EXPECT_EQ(log.find("not available"), std::string::npos) << log;
    EXPECT_EQ(log.find("func '"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Depths, RawMouseLine, ::testing::Values(8, 24),
                         [](const ::testing::TestParamInfo<int> &i) { return "depth" + std::to_string(i.param); });

INSTANTIATE_TEST_SUITE_P(Depths, Startup, ::testing::Values(8, 24),
                         [](const ::testing::TestParamInfo<int> &i) { return "depth" + std::to_string(i.param); });

} // namespace
