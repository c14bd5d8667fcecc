// The fixture of the widget X tests: a private X server at depth 8 or 24,
// the widget demonstration program on it, and real input through XTest.
#ifndef VELM_TESTS_WDEMO_FIXTURE_H
#define VELM_TESTS_WDEMO_FIXTURE_H

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/tempdir.h"
#include "support/xinput.h"
#include "support/xvfb.h"
#include "toolkit/wdemo/wdemo_layout.h"

class WidgetX : public ::testing::TestWithParam<int> {
  protected:
    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<XProgram> prog;
    std::unique_ptr<XInput> in;

    void SetUp() override {
        using namespace wdemo;
        server.reset(new XvfbServer(GetParam(), 1024, 768));
        if (!server->ok())
            GTEST_SKIP() << "Xvfb did not start";
        dir.reset(new TempDir());
        std::filesystem::copy_file(WDEMO_PATH, dir->file("wdemo"));
        std::filesystem::permissions(dir->file("wdemo"), std::filesystem::perms::owner_all);
        dir->write("velm.ini", "screen_xlen = " + std::to_string(SCREEN_W) + "\nscreen_ylen = " +
                                   std::to_string(SCREEN_H) + "\n{ vga\nscreen_mem_xlen = " + std::to_string(SCREEN_W) +
                                   "\nscreen_mem_ylen = " + std::to_string(SCREEN_H) +
                                   "\nsvga_bios_code = 0\n}\n{ misc\nsnapshot_interval = 500\n}\n"
                                   "{ listbox\nslider_type = 1\n}\n{ palette_edit\nxlen = 160\nylen = 330\n}\n" +
                                   extra_ini());
        prepare(*dir);
        prog.reset(new XProgram());
        ASSERT_TRUE(prog->start({dir->file("wdemo")}, server->display(), {"WDEMO_FB=" + dir->file("fb.raw")},
                                dir->path()));
        ASSERT_EQ(prog->wait_for_line("ready", 20000), "ready") << prog->err_text();
        in.reset(new XInput(server->display()));
        ASSERT_TRUE(in->ok());
        ASSERT_TRUE(in->find_window());
        ASSERT_EQ(in->width(), SCREEN_W);
        // Park the pointer on the bare screen.
        in->move(SCREEN_W - 20, SCREEN_H - 20);
        in->pause_ms(50);
    }

    // Settings a suite adds to the program's velm.ini, and what it puts
    // beside the program before it starts.
    virtual std::string extra_ini() const { return ""; }
    virtual void prepare(TempDir &) {}

    void TearDown() override {
        if (in && prog && prog->running()) {
            in->move(wdemo::SCREEN_W - 10, wdemo::SCREEN_H - 10);
            in->pause_ms(50);
            in->key(XK_q);
            ProgramResult r = prog->stop(5000);
            EXPECT_EQ(r.status, 0) << prog->err_text();
        }
        in.reset();
        prog.reset();
    }

    // A key typed over the bare screen (the program's own keys).
    void key_on_screen(KeySym k, int x = wdemo::SCREEN_W - 10, int y = wdemo::SCREEN_H - 10) {
        in->move(x, y);
        in->pause_ms(60);
        in->key(k);
    }

    // The program's frame buffer.
    std::vector<unsigned char> dump() {
        key_on_screen(XK_p);
        EXPECT_NE(prog->wait_for_line("fb "), "") << prog->err_text();
        std::ifstream f(dir->file("fb.raw"), std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    static unsigned char at(const std::vector<unsigned char> &fb, int x, int y) {
        return fb[(size_t)y * wdemo::SCREEN_W + x];
    }

    // "now menus N x1,y1,x2,y2[p] ... frames M demo X,Y", asked for over
    // the bare screen.
    std::string state() {
        key_on_screen(XK_s);
        return prog->wait_for_line("now ");
    }
    // The same as written by the program at its last change, read without
    // moving the pointer: "menus N ...".
    std::string last_state(int settle_ms = 200) {
        in->pause_ms(settle_ms);
        std::string s;
        for (auto &l : prog->lines())
            if (l.rfind("state ", 0) == 0)
                s = l.substr(6);
        return s;
    }

    // A click that starts a new click series (the last press was more than
    // 30 ticks ago).
    void click_at(int x, int y, int button = 1) {
        in->move(x, y);
        in->pause_ms(350);
        in->click(button);
        in->pause_ms(60);
    }

    // Every line starting with prefix written since the last call.
    std::vector<std::string> new_lines(const std::string &prefix) {
        std::vector<std::string> out;
        for (auto &l : prog->take_new_lines())
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
};

#define WIDGET_X_DEPTHS(suite) INSTANTIATE_TEST_SUITE_P(Depths, suite, ::testing::Values(8, 24))

#endif
