// The printer dialog under a private X server at depth 8 and 24, driven by
// real input through XTest in its demonstration program: every row, every
// printer of the list, radio buttons, typed spinner values, a file accepted
// in the embedded selector, OK printing a PNG file that the driver itself
// would write, a screen dump of the dialog, refusals and CANCEL.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>

#include "print_test_util.h"
#include "printing/pngprt.h"
#include "support/run_program.h"
#include "support/tempdir.h"
#include "support/xinput.h"
#include "support/xvfb.h"

namespace {

// Each test runs the demonstration program on its own X server and talks to it in two directions:
// XTest keys and clicks go in, and text lines come back. parse() turns a state line into a STATE
// holding the row texts, the message and the screen place of each control. A test therefore works
// in a loop: act at a place taken from the last STATE, wait for a state that shows the effect, and
// use that one for the next act. Places must come from the state of the option now on show. Pixels
// are checked by comparing a PNG dump with the raw frame buffer.
const int SCREEN_W = 1024, SCREEN_H = 768;
// The bare screen beside the dialog (which covers 50..749 x 50..729).
const int BARE_X = 1000, BARE_Y = 740;

// Both corners belong to the rectangle, so its width is x2 - x1 + 1. The fifth number is optional
// in a state line and stays 0 when absent; for "list" the tests use it as the height of one entry.
struct RECT {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, extra = 0;
    int cx() const { return (x1 + x2) / 2; }
    int cy() const { return (y1 + y2) / 2; }
};

// A "state dialog ..." line taken apart.
struct STATE {
    // Stays false for a line that does not start with "state dialog ", which is how a closed
    // dialog is recognised.
    bool open = false;
    int row = -1;
    // Holds eight texts after a complete line and none otherwise, so a check that indexes it
    // counts on an open dialog.
    std::vector<std::string> rows;
    std::string message, option;
    std::map<std::string, RECT> at;
};

// Expects "row|eight row texts|message|option", then "; name x1,y1,x2,y2[,extra]" for each
// control. For example "; list 60,100,300,220,20" becomes at["list"] with extra 20. A line with
// fewer than 11 fields gives an open STATE whose row is still -1.
STATE parse(const std::string &line) {
    STATE s;
    const std::string head = "state dialog ";
    if (line.rfind(head, 0) != 0)
        return s;
    s.open = true;
    std::string rest = line.substr(head.size());
    size_t semi = rest.find("; ");
    // Without any control semi is npos, and substr then takes the whole rest.
    std::string fields = rest.substr(0, semi);
    std::vector<std::string> parts;
    size_t p = 0;
    // Empty fields are kept, so an empty message does not shift the option name out of place 10.
    for (size_t q; (q = fields.find('|', p)) != std::string::npos; p = q + 1)
        parts.push_back(fields.substr(p, q - p));
    parts.push_back(fields.substr(p));
    if (parts.size() < 11)
        return s;
    s.row = std::stoi(parts[0]);
    s.rows.assign(parts.begin() + 1, parts.begin() + 9);
    s.message = parts[9];
    s.option = parts[10];
    while (semi != std::string::npos) {
        size_t next = rest.find("; ", semi + 2);
        std::string item = rest.substr(semi + 2, next == std::string::npos ? std::string::npos : next - semi - 2);
        size_t sp = item.find(' ');
        RECT r;
        // Four numbers are enough; an item with fewer, or without a space, is left out of the map.
        if (sp != std::string::npos &&
            sscanf(item.c_str() + sp + 1, "%d,%d,%d,%d,%d", &r.x1, &r.y1, &r.x2, &r.y2, &r.extra) >= 4)
            s.at[item.substr(0, sp)] = r;
        semi = next;
    }
    return s;
}

class PrinterDialogX : public ::testing::TestWithParam<int> {
  protected:
    // Members are destroyed from the last to the first, so the input connection and the program go
    // before the directory they use and the X server they are connected to.
    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<XProgram> prog;
    std::unique_ptr<XInput> in;

    // A skip or a failed assertion leaves the later pointers null, and TearDown() still runs,
    // which is why it tests them.
    void SetUp() override {
        server.reset(new XvfbServer(GetParam(), SCREEN_W, SCREEN_H));
        if (!server->ok())
            GTEST_SKIP() << "Xvfb did not start";
        dir.reset(new TempDir());
        // The program runs from a copy with the temporary directory as its working directory, so
        // page files and screen dumps named without a path land where the tests look for them.
        std::filesystem::copy_file(PRTDEMO_PATH, dir->file("prtdemo"));
        std::filesystem::permissions(dir->file("prtdemo"), std::filesystem::perms::owner_all);
        std::filesystem::copy_file(VELM_SOURCE_DIR "/data/velm.ini", dir->file("velm.ini"));
        prog.reset(new XProgram());
        ASSERT_TRUE(prog->start({dir->file("prtdemo")}, server->display(), {"PRTDEMO_FB=" + dir->file("fb.raw")},
                                dir->path()));
        ASSERT_EQ(prog->wait_for_line("ready", 20000), "ready") << prog->err_text();
        in.reset(new XInput(server->display()));
        // The input side connects only after "ready", when there is a program window for
        // find_window() to look for.
        ASSERT_TRUE(in->ok());
        ASSERT_TRUE(in->find_window());
        ASSERT_EQ(in->width(), SCREEN_W);
        in->move(BARE_X, BARE_Y);
        in->pause_ms(50);
    }
    void TearDown() override {
        if (in && prog && prog->running()) {
            // q ends the demonstration in the normal way, so its exit status can be checked.
            key_on_screen(XK_q);
            ProgramResult r = prog->stop(5000);
            EXPECT_EQ(r.status, 0) << prog->err_text();
        }
        in.reset();
        prog.reset();
    }

    // Keys meant for the demonstration itself (o, p, q) are sent with the pointer off the dialog,
    // whereas type_into() types with the pointer in a field.
    void key_on_screen(KeySym k) {
        in->move(BARE_X, BARE_Y);
        in->pause_ms(60);
        in->key(k);
    }
    // The newest state, once the program has written one that satisfies
    // the check (or the last one at the time-out).
    template <class F> STATE wait_state(F ok, int timeout_ms = 15000) {
        STATE last;
        for (int waited = 0; waited <= timeout_ms; waited += 50) {
            for (auto &l : prog->lines())
                if (l.rfind("state ", 0) == 0)
                    last = parse(l);
            if (ok(last))
                return last;
            in->pause_ms(50);
        }
        return last;
    }
    STATE open_dialog() {
        key_on_screen(XK_o);
        return wait_state([](const STATE &s) { return s.open; });
    }
    // A click that starts a new click series.
    void click_at(int x, int y) {
        in->move(x, y);
        in->pause_ms(350);
        in->click(1);
        in->pause_ms(60);
    }
    void click(const STATE &s, const std::string &what) {
        auto i = s.at.find(what);
        // The assertion leaves this helper only, not the calling test, which goes on to its next
        // wait.
        ASSERT_NE(i, s.at.end()) << what << " is not on show in " << s.option;
        click_at(i->second.cx(), i->second.cy());
    }
    STATE show_row(const STATE &now, int r) {
        click(now, "row" + std::to_string(r));
        return wait_state([r](const STATE &s) { return s.row == r; });
    }
    // Types into a text field: the pointer at its right end, the old text
    // rubbed out, the new one and Return.
    void type_into(const RECT &field, const std::string &text) {
        click_at(field.x2 - 4, field.cy());
        // Twelve rub-outs clear an old text of at most twelve characters; a longer one would leave
        // a remainder in front of the new text.
        for (int i = 0; i < 12; i++)
            in->key(XK_BackSpace);
        // Keysyms of Latin-1 characters equal their character codes, so the cast is enough for
        // letters and digits.
        for (unsigned char c : text)
            in->key(c == '.' ? XK_period : (KeySym)c);
        in->key(XK_Return);
    }
    // p makes the program write its frame buffer to the path given in PRTDEMO_FB. The file is read
    // only after the "fb " line reports it. The tests expect one byte per dot at both depths.
    std::vector<unsigned char> frame_buffer() {
        key_on_screen(XK_p);
        EXPECT_NE(prog->wait_for_line("fb "), "") << prog->err_text();
        std::ifstream f(dir->file("fb.raw"), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
};

TEST_P(PrinterDialogX, RowsPrintersButtonsSpinnersAndAFileThenOkPrints) {
    STATE s = open_dialog();
    ASSERT_TRUE(s.open) << prog->err_text();
    const char *start[8] = {"Printer     : HP Deskjet 500C", "Zoom        : 1 page",
                            "Resolution  : 300 DPI",         "Halftone    :  5 levels",
                            "Paper Size  : A4",              "Colour      : greyscale 175.00%",
                            "File        : ",                "Orientation : landscape"};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(s.rows[size_t(i)], start[i]);
    EXPECT_EQ(s.option, "printer_prtdrv_item");

    // Every row shows its own item.
    const char *items[8] = {"printer_prtdrv_item", "zoom_prtdrv_item",       "resolution_prtdrv_item",
                            "halftone_prtdrv_item", "paper_size_prtdrv_item", "colour_prtdrv_item",
                            "file_prtdrv_item",     "orientation_prtdrv_item"};
    // Row 0 is on show at the start, so it comes last: each step is a real change, and the printer
    // list is back on show for the steps below.
    for (int r : {1, 2, 3, 4, 5, 6, 7, 0}) {
        s = show_row(s, r);
        EXPECT_EQ(s.row, r);
        EXPECT_EQ(s.option, items[r]);
    }
    // The current row again changes nothing.
    size_t lines_before = prog->lines().size();
    click(s, "row0");
    // An unwanted state line gets this long to arrive before the count.
    in->pause_ms(300);
    size_t states = 0;
    auto all = prog->lines();
    for (size_t i = lines_before; i < all.size(); i++)
        states += all[i].rfind("state ", 0) == 0;
    EXPECT_EQ(states, 0u);

    // Each printer of the list, the item replacing itself from its own list.
    const char *printers[6] = {"HP Deskjet 500C", "Epson Stylus 400", "Epson LQ 570",
                               "PostScript",      "PNG File",         "PPM File"};
    // The first printer is already chosen, so each step picks a different one. PNG File is last
    // because the OK step below prints with it.
    for (int t : {1, 2, 3, 5, 0, 4}) {
        // A list that is not on show would give an all-zero RECT here, which the next assertion
        // stops.
        RECT l = s.at["list"];
        ASSERT_GT(l.extra, 0);
        // Aims at the middle of entry t: with entries 16 high, entry 2 is hit at 4 + 32 + 8 = 44
        // below the top of the list.
        click_at(l.x1 + 30, l.y1 + 4 + l.extra * t + l.extra / 2);
        std::string want = std::string("Printer     : ") + printers[t];
        s = wait_state([&](const STATE &x) { return !x.rows.empty() && x.rows[0] == want; });
        EXPECT_EQ(s.rows[0], want);
    }
    // Radio buttons: 50 DPI, 10 levels, custom paper.
    s = show_row(s, 2);
    // Button numbers start again at 0 in each option, so radio3 means something else in another
    // row.
    click(s, "radio14");
    s = wait_state([](const STATE &x) { return x.rows[2] == "Resolution  : 50   DPI"; });
    EXPECT_EQ(s.rows[2], "Resolution  : 50   DPI");
    s = show_row(s, 3);
    click(s, "radio2");
    s = wait_state([](const STATE &x) { return x.rows[3] == "Halftone    : 10 levels"; });
    EXPECT_EQ(s.rows[3], "Halftone    : 10 levels");
    s = show_row(s, 4);
    click(s, "radio3");
    // The spinner places used next are read from this state, taken after custom paper was chosen.
    s = wait_state([](const STATE &x) { return x.rows[4] == "Paper Size  : 8.50 x 11.00"; });
    type_into(s.at["paper_width_spinner"], "2");
    type_into(s.at["paper_length_spinner"], "3");
    s = wait_state([](const STATE &x) { return x.rows[4] == "Paper Size  : 2.00 x 3.00"; });
    EXPECT_EQ(s.rows[4], "Paper Size  : 2.00 x 3.00");
    s = show_row(s, 5);
    type_into(s.at["brightness_spinner"], "150");
    s = wait_state([](const STATE &x) { return x.rows[5] == "Colour      : greyscale 150.00%"; });
    EXPECT_EQ(s.rows[5], "Colour      : greyscale 150.00%");

    // A file accepted in the embedded selector.
    s = show_row(s, 6);
    type_into(s.at["name"], "page.png");
    s = wait_state([](const STATE &x) { return x.rows[6] == "File        : page.png"; });
    EXPECT_EQ(s.rows[6], "File        : page.png");

    // A screen dump of the dialog shows what the frame buffer holds.
    in->move(BARE_X, BARE_Y);
    in->pause_ms(100);
    in->key(XK_l, true);
    std::string dump = dir->file("scrn0000.png");
    // Waits up to five seconds for the file to appear. It may exist before it is complete, so it
    // is read only after frame_buffer() has had its answer from the same program.
    for (int i = 0; i < 100 && !file_exists(dump); i++)
        in->pause_ms(50);
    std::vector<unsigned char> fb = frame_buffer();
    ASSERT_EQ(fb.size(), size_t(SCREEN_W) * SCREEN_H);
    PNG_READ shot = read_png(dump);
    ASSERT_TRUE(shot.ok);
    ASSERT_EQ(shot.width, SCREEN_W);
    size_t differ = 0;
    std::set<int> colours;
    for (int y = 50; y < 730; y++)
        for (int x = 50; x < 750; x++) {
            // The PNG's palette indices are compared directly with the frame buffer bytes, not the
            // colours they stand for.
            differ += shot.pixels[size_t(y) * SCREEN_W + x] != fb[size_t(y) * SCREEN_W + x];
            colours.insert(fb[size_t(y) * SCREEN_W + x]);
        }
    EXPECT_EQ(differ, 0u);
    // Two blank pictures would also be equal; several colours show that something was drawn.
    EXPECT_GE(colours.size(), 4u);

    // OK prints the page the driver prints for these choices.
    click(s, "ok");
    EXPECT_EQ(prog->wait_for_line("print completed"), "print completed") << prog->err_text();
    ASSERT_TRUE(file_exists(dir->file("page.png")));
    ProgramResult check = run_program({find_tool("pngcheck"), "-v", dir->file("page.png")});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // 2.00 x 3.00 inches at 50 DPI give 100 x 150 dots.
    EXPECT_NE(check.out.find("100 x 150 image, 8-bit palette"), std::string::npos) << check.out;
    set_test_system_palette();
    SCRN_BLK *img = sample_image();
    std::unique_ptr<OBJECT_LIST> list(make_drawing(sample_drawing(img, nullptr)));
    std::string ref = dir->file("ref.png");
    RASTER_GREY *r = new RASTER_GREY(10, 1.5f, 1.0f);
    // The reference repeats the choices made above: 50 DPI, 10 levels, 2 x 3 inches and brightness
    // 1.5 for 150%. The files are compared byte for byte, so a change in how the PNG is encoded
    // must reach both sides.
    ASSERT_EQ(print_sheet(new PNGPRT_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 50, 10, 2.0f, 3.0f, 0, ref.c_str()),
                          r, list.get()),
              0);
    EXPECT_TRUE(read_file(ref) == read_file(dir->file("page.png")));
    // The drawing was made from img, so it goes before the image is freed.
    list.reset();
    free(img);

    // The dialog opens again with the same choices.
    s = open_dialog();
    EXPECT_EQ(s.rows[0], "Printer     : PNG File");
    EXPECT_EQ(s.rows[6], "File        : page.png");
}

TEST_P(PrinterDialogX, RefusalsShowTheirMessageThenCancelCloses) {
    STATE s = open_dialog();
    ASSERT_TRUE(s.open) << prog->err_text();
    RECT l = s.at["list"];
    // Entry 4 of the list, counted from 0, is PNG File.
    click_at(l.x1 + 30, l.y1 + 4 + l.extra * 4 + l.extra / 2);
    s = wait_state([](const STATE &x) { return x.rows[0] == "Printer     : PNG File"; });
    // PNG without a file.
    click(s, "ok");
    s = wait_state([](const STATE &x) { return x.message.find("needs a file") != std::string::npos; });
    EXPECT_NE(s.message.find("PNG File needs a file"), std::string::npos) << s.message;
    // A paper width of 0.
    s = show_row(s, 4);
    click(s, "radio3");
    s = wait_state([](const STATE &x) { return x.rows[4].find(" x ") != std::string::npos; });
    // The spinner itself takes 0; the refusal comes only with OK.
    type_into(s.at["paper_width_spinner"], "0");
    s = wait_state([](const STATE &x) { return x.rows[4] == "Paper Size  : 0.00 x 11.00"; });
    s = show_row(s, 6);
    // A name is needed first, or OK would stop at the missing file instead of the paper size.
    type_into(s.at["name"], "zero.png");
    s = wait_state([](const STATE &x) { return x.rows[6] == "File        : zero.png"; });
    click(s, "ok");
    s = wait_state([](const STATE &x) { return x.message.find("no dot") != std::string::npos; });
    EXPECT_NE(s.message.find("a paper of 0.00 x 11.00 inches has no dot"), std::string::npos) << s.message;
    EXPECT_FALSE(file_exists(dir->file("zero.png")));
    // A name the page engine refuses.
    s = show_row(s, 4);
    // A usable width removes the previous reason for refusal, leaving the name as the only one.
    type_into(s.at["paper_width_spinner"], "2");
    s = show_row(s, 6);
    std::string long_name(140, 'n');
    type_into(s.at["name"], long_name);
    s = wait_state([&](const STATE &x) { return x.rows[6] == "File        : " + long_name; });
    click(s, "ok");
    s = wait_state([](const STATE &x) { return x.message.find("to long") != std::string::npos; });
    EXPECT_NE(s.message.find("specifed filename to long"), std::string::npos) << s.message;
    // "print direct to printer" leaves no file to print to.
    click(s, "direct");
    s = wait_state([](const STATE &x) { return x.rows[6] == "File        : "; });
    EXPECT_EQ(s.rows[6], "File        : ");
    click(s, "cancel");
    EXPECT_EQ(prog->wait_for_line("print aborted"), "print aborted") << prog->err_text();
    // Any state line other than a "state dialog " one parses as closed.
    s = wait_state([](const STATE &x) { return !x.open; });
    EXPECT_FALSE(s.open);
}

// Ctrl-L over the dialog with each option on show: the dump holds the
// frame buffer's pixels, the option frame is drawn, and the chosen radio
// button shows its pressed picture while the others show the raised one.
TEST_P(PrinterDialogX, ScreenDumpsOfEveryOptionFrame) {
    STATE s = open_dialog();
    ASSERT_TRUE(s.open) << prog->err_text();
    // Indexed by row; -1 marks the printer and file rows, where no button is compared.
    const int chosen[8] = {-1, 0, 0, 1, 1, 0, -1, 0};  // the start selections
    for (int r = 0; r < 8; r++) {
        if (r != 0)
            s = show_row(s, r);
        in->move(BARE_X, BARE_Y);
        in->pause_ms(100);
        in->key(XK_l, true);
        // Each pass makes exactly one dump in a fresh directory, so the dump's number equals the
        // row. Rows without buttons must be dumped too, or the numbers would drift.
        std::string dump = dir->file("scrn" + std::string(r < 10 ? "000" : "00") + std::to_string(r) + ".png");
        for (int i = 0; i < 100 && !file_exists(dump); i++)
            in->pause_ms(50);
        std::vector<unsigned char> fb = frame_buffer();
        ASSERT_EQ(fb.size(), size_t(SCREEN_W) * SCREEN_H);
        PNG_READ shot = read_png(dump);
        ASSERT_TRUE(shot.ok) << dump;
        auto px = [&](int x, int y) { return shot.pixels[size_t(y) * SCREEN_W + x]; };
        size_t differ = 0;
        std::set<int> colours;
        // The option frame: 56..743 x 330..723.
        for (int y = 330; y < 724; y++)
            for (int x = 56; x < 744; x++) {
                differ += px(x, y) != fb[size_t(y) * SCREEN_W + x];
                colours.insert(px(x, y));
            }
        EXPECT_EQ(differ, 0u) << "row " << r;
        EXPECT_GE(colours.size(), 3u) << "row " << r;
        if (chosen[r] < 0)
            continue;
        // Each button's picture, compared with the chosen one's.
        RECT on = s.at["radio" + std::to_string(chosen[r])];
        // Stops at the first missing number, so the buttons of an option must be numbered without
        // gaps.
        for (int b = 0; s.at.count("radio" + std::to_string(b)); b++) {
            RECT box = s.at["radio" + std::to_string(b)];
            size_t unlike = 0;
            for (int y = 0; y <= box.y2 - box.y1; y++)
                for (int x = 0; x <= box.x2 - box.x1; x++)
                    unlike += px(box.x1 + x, box.y1 + y) != px(on.x1 + x, on.y1 + y);
            if (b == chosen[r])
                EXPECT_EQ(unlike, 0u);
            else
                EXPECT_GT(unlike, 0u) << "row " << r << " button " << b;
        }
    }
}

// The value is the depth SetUp() gives the X server, so each test runs once per depth with a
// server of its own.
INSTANTIATE_TEST_SUITE_P(Depths, PrinterDialogX, ::testing::Values(8, 24));

}  // namespace
