// The toolkit under a real X server: the demonstration program is driven
// with XTest events at depth 8 and 24, and its frame buffer (written on
// request) or its window is compared with the expected pixels.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/tempdir.h"
#include "support/xinput.h"
#include "support/xvfb.h"
#include "toolkit/tkdemo/tkdemo_layout.h"

namespace {

using tkdemo::FRAMES;
using tkdemo::SCREEN_H;
using tkdemo::SCREEN_W;
typedef std::vector<unsigned char> Pixels;

bool inside(const tkdemo::FRAME_DESC &f, int x, int y) { return x >= f.x1 && x <= f.x2 && y >= f.y1 && y <= f.y2; }

Pixels pure_background() {
    Pixels p((size_t)SCREEN_W * SCREEN_H);
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            p[(size_t)y * SCREEN_W + x] = tkdemo::background(x, y);
    return p;
}

int mismatches(const Pixels &a, const Pixels &b, int *first_x = nullptr, int *first_y = nullptr) {
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i]) {
            if (n == 0 && first_x) {
                *first_x = (int)(i % SCREEN_W);
                *first_y = (int)(i / SCREEN_W);
            }
            n++;
        }
    return n;
}

Pixels region(const Pixels &p, int x1, int y1, int x2, int y2) {
    Pixels r;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            r.push_back(p[(size_t)y * SCREEN_W + x]);
    return r;
}

class ToolkitX : public ::testing::TestWithParam<int> {
  protected:
    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<XProgram> prog;
    std::unique_ptr<XInput> in;

    void SetUp() override {
        server.reset(new XvfbServer(GetParam(), 1280, 1024));
        if (!server->ok())
            GTEST_SKIP() << "Xvfb did not start";
        dir.reset(new TempDir());
        std::filesystem::copy_file(TKDEMO_PATH, dir->file("tkdemo"));
        std::filesystem::permissions(dir->file("tkdemo"), std::filesystem::perms::owner_all);
        dir->write("velm.ini", "screen_xlen = " + std::to_string(SCREEN_W) + "\nscreen_ylen = " +
                                   std::to_string(SCREEN_H) + "\n{ vga\nscreen_mem_xlen = " + std::to_string(SCREEN_W) +
                                   "\nscreen_mem_ylen = " + std::to_string(SCREEN_H) +
                                   "\nsvga_bios_code = 0\n}\n{ misc\nsnapshot_interval = 500\n}\n");
        // Under the leak checker: what Xlib keeps for the connection's
        // graphics contexts until the process ends is not ours.
        dir->write("lsan.supp", "leak:XCreateGC\n");
        prog.reset(new XProgram());
        ASSERT_TRUE(prog->start({dir->file("tkdemo")}, server->display(),
                                {"TKDEMO_FB=" + dir->file("fb.raw"), "LSAN_OPTIONS=suppressions=" + dir->file("lsan.supp")},
                                dir->path()));
        ASSERT_EQ(prog->wait_for_line("ready", 20000), "ready") << prog->err_text();
        in.reset(new XInput(server->display()));
        ASSERT_TRUE(in->ok());
        ASSERT_TRUE(in->find_window());
        ASSERT_EQ(in->width(), SCREEN_W);
    }
    void TearDown() override {
        if (in && prog && prog->running()) {
            in->move(SCREEN_W - 10, SCREEN_H - 10);
            in->key(XK_q);
            ProgramResult r = prog->stop(20000);
            EXPECT_EQ(r.status, 0) << prog->err_text();
        }
        in.reset();
        prog.reset();
    }

    // The program's frame buffer, written on the 'p' key over the bare
    // background.
    Pixels dump() {
        in->move(SCREEN_W - 10, SCREEN_H - 10);
        in->key(XK_p);
        EXPECT_NE(prog->wait_for_line("fb "), "") << prog->err_text();
        std::ifstream f(dir->file("fb.raw"), std::ios::binary);
        return Pixels(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    void close_top(const std::string &name) {
        in->move(SCREEN_W - 10, SCREEN_H - 10);
        in->key(XK_x);
        EXPECT_EQ(prog->wait_for_line("closed "), "closed " + name);
    }
    // Returns once the program has handled all input sent so far.
    void sync() {
        in->move(SCREEN_W - 10, SCREEN_H - 10);
        in->key(XK_s);
        EXPECT_EQ(prog->wait_for_line("sync"), "sync") << prog->err_text();
    }
    // A press within 30 ticks of the last one would be a double click, so
    // the program catches up with the earlier presses first and the new one
    // comes more than 30 ticks after it did.
    void drag(int x1, int y1, int x2, int y2) {
        sync();
        in->move(x1, y1);
        in->pause_ms(400);
        in->press(1);
        in->pause_ms(50);
        in->drag_to(x2, y2, 12);
        in->pause_ms(50);
        in->release(1);
        in->pause_ms(100);
    }
};

TEST_P(ToolkitX, FramesRaiseMoveResizeAndRestoreThePixelsBeneath) {
    const auto &A = FRAMES[0], &B = FRAMES[1], &C = FRAMES[2];
    Pixels f0 = dump();
    ASSERT_EQ(f0.size(), (size_t)SCREEN_W * SCREEN_H);
    EXPECT_EQ(f0[(size_t)150 * SCREEN_W + 500], C.face) << "inside C only";
    EXPECT_EQ(f0[(size_t)200 * SCREEN_W + 220], B.face) << "B lies over A";
    EXPECT_EQ(f0[(size_t)400 * SCREEN_W + 600], tkdemo::background(600, 400));

    // What the screen must show once A is gone: the start without A.
    Pixels without_a = f0;
    for (int y = A.y1; y <= A.y2; y++)
        for (int x = A.x1; x <= A.x2; x++)
            if (!inside(B, x, y) && !inside(C, x, y))
                without_a[(size_t)y * SCREEN_W + x] = tkdemo::background(x, y);

    // A click on the visible part of A raises it.
    in->move(100, 200);
    in->pause_ms(50);
    in->click(1);
    in->pause_ms(150);
    Pixels f1 = dump();
    EXPECT_EQ(f1[(size_t)200 * SCREEN_W + 220], A.face) << "A is on top now";
    Pixels look_a = region(f1, A.x1, A.y1, A.x2, A.y2);

    // Drag A by its border to another place, partly over B and C.
    const int dx = 150, dy = 100;
    drag(A.x1 + 2, 130, A.x1 + 2 + dx, 130 + dy);
    Pixels f2 = dump();
    EXPECT_EQ(region(f2, A.x1 + dx, A.y1 + dy, A.x2 + dx, A.y2 + dy), look_a) << "A moved whole";
    EXPECT_EQ(f2[(size_t)100 * SCREEN_W + 100], tkdemo::background(100, 100)) << "the place A left is bare";

    close_top("A");
    int fx = -1, fy = -1;
    EXPECT_EQ(mismatches(dump(), without_a, &fx, &fy), 0) << "first at " << fx << "," << fy;

    // Resize C (now on top) outward at its bottom-right corner and inward at
    // its top-left corner, then close C and B.
    drag(C.x2 - 3, C.y2 - 3, C.x2 - 3 + 65, C.y2 - 3 + 45);
    drag(C.x1 + 3, C.y1 + 3, C.x1 + 3 + 47, C.y1 + 3 + 27);
    Pixels f3 = dump();
    EXPECT_EQ(f3[(size_t)(C.y2 + 30) * SCREEN_W + C.x2 + 50], C.face) << "C grew";
    EXPECT_NE(f3[(size_t)(C.y1 + 10) * SCREEN_W + C.x1 + 20], C.face) << "and shrank at the top left";
    close_top("C");
    close_top("B");
    EXPECT_EQ(mismatches(dump(), pure_background(), &fx, &fy), 0) << "first at " << fx << "," << fy;
}

TEST_P(ToolkitX, ClicksDoubleClicksAndTripleClicksWithTheirTiming) {
    const auto &C = FRAMES[2];
    int x = (C.bx1 + C.bx2) / 2, y = (C.by1 + C.by2) / 2;
    in->move(x, y);
    ASSERT_EQ(prog->wait_for_line("act "), "act boxC");
    for (int i = 0; i < 4; i++)
        in->click(1);
    std::string at = " " + std::to_string(x) + " " + std::to_string(y);
    std::vector<std::string> got;
    for (int waited = 0; waited < 20000 && got.size() < 7; waited += 20) {
        for (auto &l : prog->take_new_lines())
            got.push_back(l);
        in->pause_ms(20);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"click boxC press" + at, "release boxC", "click boxC 2click" + at,
                                             "release boxC", "click boxC 3click" + at, "release boxC",
                                             "release boxC"}))
        << "the fourth press calls nothing, its release does";
    in->pause_ms(700);  // more than 30 ticks after the last press was handled
    in->move(x + 5, y + 3);
    in->click(1);
    EXPECT_EQ(prog->wait_for_line("click "),
              "click boxC press " + std::to_string(x + 5) + " " + std::to_string(y + 3));
    in->move(SCREEN_W - 10, SCREEN_H - 10);
    EXPECT_EQ(prog->wait_for_line("deact "), "deact boxC");
}

TEST_P(ToolkitX, ExposedWindowIsRepairedFromTheFrameBuffer) {
    Pixels fb = dump();
    in->cover_and_uncover(100, 80, 300, 200);
    // The repair comes with the exposure events, whenever the program gets
    // to them: the window is read until it agrees (or the time is up).
    int bad = -1, differ = -1;
    for (int waited = 0; waited <= 20000; waited += 50) {
        std::vector<unsigned long> shown = in->window_pixels();
        ASSERT_EQ(shown.size(), fb.size());
        // Every palette index must show as one and the same window pixel.
        std::map<unsigned char, unsigned long> seen;
        bad = 0;
        differ = 0;
        for (size_t i = 0; i < fb.size(); i++) {
            auto it = seen.find(fb[i]);
            if (it == seen.end())
                seen[fb[i]] = shown[i];
            else if (it->second != shown[i])
                bad++;
            if (GetParam() == 8)
                differ += shown[i] != fb[i];
        }
        if (bad == 0 && differ == 0)
            break;
        in->pause_ms(50);
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(differ, 0) << "at depth 8 the window pixel is the palette index";
}

TEST_P(ToolkitX, ControlLWritesAScreenDump) {
    in->move(SCREEN_W - 10, SCREEN_H - 10);
    in->key(XK_l, true);
    std::string png = dir->file("scrn0000.png");
    // The dump is written beside its name and renamed into place, so once
    // the name is there the file is whole.
    for (int i = 0; i < 400 && !std::filesystem::exists(png); i++)
        in->pause_ms(50);
    ASSERT_TRUE(std::filesystem::exists(png)) << prog->err_text();
    std::ifstream f(png, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    // The key reached no zone: the program still answers its own keys.
    EXPECT_EQ(dump().size(), (size_t)SCREEN_W * SCREEN_H);
}

// Real key presses: the cursor and editing keys of the keyboard and of the
// keypad give the codes of their Ctrl sequences, which keep working; with
// Num Lock on, the keypad types digits.
TEST_P(ToolkitX, CursorAndEditingKeysGiveTheirCodes) {
    struct {
        KeySym ks;
        bool control;
        int code;
    } cases[] = {
        {XK_Left, false, 331},     {XK_Right, false, 333},    {XK_Up, false, 328},       {XK_Down, false, 336},
        {XK_Home, false, 327},     {XK_End, false, 335},      {XK_Prior, false, 329},    {XK_Next, false, 337},
        {XK_Delete, false, 339},   {XK_KP_Left, false, 331},  {XK_KP_Right, false, 333}, {XK_KP_Up, false, 328},
        {XK_KP_Down, false, 336},  {XK_KP_Home, false, 327},  {XK_KP_End, false, 335},   {XK_KP_Prior, false, 329},
        {XK_KP_Next, false, 337},  {XK_KP_Delete, false, 339}, {XK_b, true, 331},        {XK_f, true, 333},
        {XK_d, true, 339},         {XK_a, true, 327},         {XK_Left, true, 331},      {XK_a, false, 'a'},
        {XK_Return, false, 10},
    };
    in->move(SCREEN_W - 10, SCREEN_H - 10);
    for (auto &c : cases) {
        SCOPED_TRACE(XKeysymToString(c.ks));
        in->key(c.ks, c.control);
        EXPECT_EQ(prog->wait_for_line("key "), "key " + std::to_string(c.code));
    }
    in->key(XK_Num_Lock);
    in->key(XK_KP_Left);
    EXPECT_EQ(prog->wait_for_line("key "), "key " + std::to_string('4')) << "Num Lock on: the keypad types";
    in->key(XK_Num_Lock);
    in->key(XK_KP_Left);
    EXPECT_EQ(prog->wait_for_line("key "), "key 331");
}

INSTANTIATE_TEST_SUITE_P(Depths, ToolkitX, ::testing::Values(8, 24),
                         [](const ::testing::TestParamInfo<int> &i) { return "depth" + std::to_string(i.param); });

}  // namespace
