// Drawing windows in the demonstration program under a private X server at
// depth 8 and 24, driven with real input: the interaction mode following
// the frame focus from window to window, the locator pressed and dragged
// (the pointer held on its edge) and following the focus and the windows'
// closing, and the unsaved-change question on Close, Quit and "exit"
// (cancel keeps, discard closes).
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/tempdir.h"
#include "support/xinput.h"
#include "support/xvfb.h"

namespace {

struct State {
    std::map<std::string, int> top;          // focused, windows, locator, held, question
    std::map<int, std::vector<int>> window;  // x1 y1 x2 y2 ndc_x ndc_y by number
    std::vector<int> locator;                // picture area x1 y1 x2 y2
    std::vector<int> question;               // discard x y, cancel x y
};

std::vector<int> numbers(std::istringstream &in) {
    std::vector<int> v;
    std::string w;
    while (in >> w)
        if (w != "ndc")
            v.push_back(std::stoi(w));
    return v;
}

class DwinDemo : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x_.ok()) << "Xvfb did not start";
        ASSERT_TRUE(prog_.start({DWDEMO_PATH}, x_.display(), {}, work_.path()));
        ASSERT_FALSE(prog_.wait_for_line("ready").empty()) << prog_.err_text();
        ASSERT_TRUE(in_.find_window());
    }
    void TearDown() override {
        if (HasFailure())
            for (const std::string &l : prog_.lines())
                std::cerr << "dwdemo: " << l << "\n";
    }
    // Keys are typed over the bare screen, where only the bottom zone is.
    void key(KeySym k) {
        in_.move(1010, 740);
        in_.key(k);
    }
    State state() {
        prog_.take_new_lines();
        key(XK_s);
        EXPECT_FALSE(prog_.wait_for_line("sync").empty());
        // The lines from the last "state" line to the "sync" after it.
        std::vector<std::string> all = prog_.lines();
        size_t end = all.size();
        while (end > 0 && all[end - 1] != "sync")
            end--;
        size_t begin = end;
        while (begin > 0 && all[begin - 1].compare(0, 6, "state ") != 0)
            begin--;
        if (begin > 0)
            begin--;
        State s;
        for (size_t i = begin; i < end; i++) {
            const std::string &line = all[i];
            std::istringstream in(line);
            std::string kind;
            in >> kind;
            if (kind == "state") {
                std::string k;
                int v;
                while (in >> k >> v)
                    s.top[k] = v;
            } else if (kind == "window") {
                std::vector<int> v = numbers(in);
                s.window[v[0]] = std::vector<int>(v.begin() + 1, v.end());
            } else if (kind == "locator") {
                s.locator = numbers(in);
            } else if (kind == "question") {
                s.question = numbers(in);
            }
        }
        return s;
    }
    // Clicks apart by more than the multi-click time.
    void click_at(int x, int y) {
        in_.pause_ms(400);
        in_.move(x, y);
        in_.click(1);
    }
    std::pair<int, int> pointer() {
        Window root, child;
        int rx, ry, wx, wy;
        unsigned mask;
        XQueryPointer(in_.display(), in_.window(), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return {wx, wy};
    }

    XvfbServer x_{GetParam()};
    TempDir work_;  // the program's working directory, with its output
    XProgram prog_;
    XInput in_{x_.display()};
};

TEST_P(DwinDemo, ModeFollowsTheFocusBetweenWindows) {
    key(XK_o);
    key(XK_1);  // a mode in window 0
    key(XK_o);  // window 1 gets the focus and the mode
    State s = state();
    ASSERT_EQ(s.top["windows"], 2);
    EXPECT_EQ(s.top["focused"], 1);
    std::vector<int> w0 = s.window[0], w1 = s.window[1];
    click_at(w1[0] + 200, w1[1] + 200);
    EXPECT_EQ(prog_.wait_for_line("press 1"), "press 1 " + std::to_string(w1[0] + 200) + " " + std::to_string(w1[1] + 200));
    // Window 0's picture where window 1 does not cover it: the first click
    // gives it the focus, the next one reaches the mode.
    click_at(w0[0] + 50, w0[1] + 50);
    s = state();
    EXPECT_EQ(s.top["focused"], 0);
    click_at(w0[0] + 60, w0[1] + 50);
    EXPECT_EQ(prog_.wait_for_line("press 0"), "press 0 " + std::to_string(w0[0] + 60) + " " + std::to_string(w0[1] + 50));
}

TEST_P(DwinDemo, LocatorDragFocusAndClose) {
    key(XK_o);
    key(XK_o);
    // Window 1 has the focus: its locator.
    key(XK_l);
    State s = state();
    ASSERT_EQ(s.locator.size(), 4u);
    EXPECT_EQ(s.top["locator"], 1);
    std::vector<int> l = s.locator;
    // A press at the locator's left edge and a drag out beyond its right
    // edge: the pointer stays on the edge, the view follows to the far
    // right (at the top of the zoom the centre stays 512).
    click_at(l[0] + 2, (l[1] + l[3]) / 2);
    in_.pause_ms(400);
    in_.move(l[0] + 2, (l[1] + l[3]) / 2);
    in_.press(1);
    in_.drag_to(l[2] + 60, (l[1] + l[3]) / 2, 10);
    in_.pause_ms(100);
    std::pair<int, int> p = pointer();
    in_.release(1);
    EXPECT_EQ(p.first, l[2]) << "held on the right edge";
    s = state();
    EXPECT_EQ(s.window[1][4], 512);
    // Window 0 takes the focus and the locator with it.
    std::vector<int> w0 = s.window[0];
    click_at(w0[0] + 50, w0[1] + 50);
    s = state();
    EXPECT_EQ(s.top["focused"], 0);
    EXPECT_EQ(s.top["held"], 0);
    EXPECT_EQ(s.top["locator"], 0);
    // Window 1 comes back on top; closing it hands the locator to window 0.
    std::vector<int> w1 = s.window[1];
    click_at(w1[2] - 20, w1[3] - 20);
    s = state();
    EXPECT_EQ(s.top["held"], 1);
    key(XK_c);
    s = state();
    EXPECT_EQ(s.top["windows"], 1);
    EXPECT_EQ(s.top["locator"], 0);
    ASSERT_EQ(s.locator.size(), 4u);
    // Closing the last window takes the locator with it.
    key(XK_c);
    s = state();
    EXPECT_EQ(s.top["windows"], 0);
    EXPECT_EQ(s.top["locator"], -1);
    EXPECT_TRUE(s.locator.empty());
}

TEST_P(DwinDemo, UnsavedChangesAskOnCloseQuitAndExit) {
    key(XK_o);
    key(XK_m);
    for (KeySym k : {XK_c, XK_q}) {
        SCOPED_TRACE(k == XK_c ? "close" : "quit");
        key(k);
        State s = state();
        ASSERT_EQ(s.top["question"], 1);
        ASSERT_EQ(s.question.size(), 4u);
        click_at(s.question[2], s.question[3]);  // cancel keeps all
        s = state();
        EXPECT_EQ(s.top["question"], 0);
        EXPECT_EQ(s.top["windows"], 1);
    }
    key(XK_q);
    State s = state();
    ASSERT_EQ(s.question.size(), 4u);
    click_at(s.question[0], s.question[1]);  // discard closes
    s = state();
    EXPECT_EQ(s.top["windows"], 0);
    EXPECT_EQ(s.top["question"], 0);
    // "exit" with a changed drawing asks too.
    key(XK_o);
    key(XK_m);
    key(XK_e);
    s = state();
    ASSERT_EQ(s.top["question"], 1);
    click_at(s.question[2], s.question[3]);
    s = state();
    EXPECT_EQ(s.top["question"], 0);
    key(XK_e);
    s = state();
    ASSERT_EQ(s.question.size(), 4u);
    click_at(s.question[0], s.question[1]);
    EXPECT_FALSE(prog_.wait_for_line("exit").empty());
    ProgramResult r = prog_.stop(5000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, DwinDemo, ::testing::Values(8, 24),
                         [](const ::testing::TestParamInfo<int> &i) { return "depth" + std::to_string(i.param); });

} // namespace
