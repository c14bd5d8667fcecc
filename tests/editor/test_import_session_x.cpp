// The real program under a private X server at depth 8 and 24, driven with
// real input: a palette PNG and a GIF (made at test time from one picture
// with netpbm) loaded through the window's "File" "Load" file selector show
// in grey, and once selected through their menu the picture's own pixels,
// read back from the X server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "editor/session_x_support.h"
#include "support/run_program.h"

using namespace startup;
using namespace session_x;

namespace {

// The source picture: 19 colours (more than a 4-bit palette holds) whose
// components the window's 6-bit colour map shows exactly, in 3 by 3
// squares, with a diagonal of its own colour so that a shift by one pixel
// shows.
const int PW = 27, PH = 18;
const unsigned long diagonal = 0xfcfcfc;

unsigned long source_pixel(int x, int y) {
    if (x == y)
        return diagonal;
    int i = (x / 3 + 9 * (y / 3)) % 18;
    unsigned long r = (i % 3) * 124, g = (i / 3 % 3) * 124, b = (i / 9) * 124 + 64;
    return r << 16 | g << 8 | b;
}

std::string source_ppm() {
    std::string s = "P6\n" + std::to_string(PW) + " " + std::to_string(PH) + "\n255\n";
    for (int y = 0; y < PH; y++)
        for (int x = 0; x < PW; x++) {
            unsigned long c = source_pixel(x, y);
            s += (char)(c >> 16 & 0xff);
            s += (char)(c >> 8 & 0xff);
            s += (char)(c & 0xff);
        }
    return s;
}

class ImportSession : public session_x::Session {
  protected:
    void SetUp() override {
        // The converters of the program live beside it.
        std::string conv = std::string(VELM_LAUNCH_DIR) + "/ppmtovlm";
        write_file(inst_.launch + "/ppmtovlm", read_file(conv));
        chmod((inst_.launch + "/ppmtovlm").c_str(), 0755);
        session_x::Session::SetUp();
    }
    // The colour the X server shows at each pixel of the window, as
    // 0xRRGGBB with 8 bits a component.
    std::vector<unsigned long> shown_colours() {
        std::vector<unsigned long> px = in_.window_pixels();
        Display *dpy = in_.display();
        XWindowAttributes a;
        XGetWindowAttributes(dpy, in_.window(), &a);
        if (a.depth > 8) {
            for (unsigned long &p : px)
                p &= 0xffffff;
            return px;
        }
        std::map<unsigned long, unsigned long> rgb;
        for (unsigned long &p : px) {
            auto it = rgb.find(p);
            if (it == rgb.end()) {
                XColor c;
                c.pixel = p;
                XQueryColor(dpy, a.colormap, &c);
                it = rgb.emplace(p, (unsigned long)(c.red >> 8) << 16 | (unsigned long)(c.green >> 8) << 8 |
                                        (c.blue >> 8))
                         .first;
            }
            p = it->second;
        }
        return px;
    }
    // Loads the file into a window opened for it: the picture shows in
    // grey until it is selected through its menu's "select object", and
    // then in its own colours.  Its frame spans as many pixels between its
    // corners as the picture has, so the picture is scaled to one more
    // pixel each way: screen pixel i shows source pixel (i * ratio) >> 16,
    // ratio = (source width << 16) / shown width.
    void loads_and_shows(const std::string &name) {
        Box pic = open_draw_window();
        Dump empty = dump();
        file_command(pic.x1 + 100, pic.y1 + 40, FILE_LOAD, name);
        if (HasFatalFailure())
            return;
        in_.move(pic.x2 - 10, pic.y2 - 10);
        Dump loaded = settled(empty, pic);
        // Only the picture changed: the selector has closed.
        Box img = changed_box(empty, loaded, pic);
        ASSERT_FALSE(img.empty()) << "the picture shows\n" << inst_.err_log();
        const int SW = PW + 1, SH = PH + 1;
        ASSERT_EQ(img.x2 - img.x1 + 1, SW);
        ASSERT_EQ(img.y2 - img.y1 + 1, SH);
        EXPECT_EQ(img.x1, pic.x1) << "at the document's origin";
        EXPECT_EQ(img.y1, pic.y1);
        auto shown_at = [&](const std::vector<unsigned long> &v, int x, int y) {
            return v[size_t(img.y1 + y) * in_.width() + img.x1 + x];
        };
        std::vector<unsigned long> grey = shown_colours();
        ASSERT_EQ(grey.size(), size_t(in_.width()) * in_.height());
        int coloured = 0;
        for (int y = 0; y < SH; y++)
            for (int x = 0; x < SW; x++) {
                unsigned long c = shown_at(grey, x, y);
                coloured += (c >> 16) != (c & 0xff) || (c >> 8 & 0xff) != (c & 0xff);
            }
        EXPECT_EQ(coloured, 0) << "an unselected picture shows in grey";

        // "select object" from the picture's menu, opened on its left edge.
        int mx = img.x1, my = img.y1 + SH / 2;
        wait_turn();
        in_.move(mx, my);
        Dump before = dump();
        in_.press(3);
        in_.pause_ms(50);
        in_.release(3);
        Dump menu = dump();
        Box m = changed_box(before, menu, {mx - 20, my - 20, mx + 250, pic.y2});
        ASSERT_FALSE(m.empty()) << "the picture's menu opens";
        EXPECT_NEAR(m.y2 - m.y1 + 1, 25 + 12 * 21 + 8, 4) << "its twelve options";
        click_at(m.x1 + 20, row_y(m, 1, 12));
        in_.move(pic.x2 - 10, pic.y2 - 10);
        settled(loaded, img);
        std::vector<unsigned long> shown = shown_colours();
        // The frame of the selected picture is drawn over its outer ring;
        // inside it each pixel shows the colour of its source pixel as the
        // colour map holds it, 6 bits a component.
        const long xr = (long(PW) << 16) / SW, yr = (long(PH) << 16) / SH;
        int wrong = 0;
        std::string first;
        for (int y = 1; y < SH - 1; y++)
            for (int x = 1; x < SW - 1; x++) {
                unsigned long s = shown_at(shown, x, y), want = source_pixel(int(x * xr >> 16), int(y * yr >> 16));
                bool same = true;
                for (int shift : {16, 8, 0})
                    same = same && std::abs(long(s >> shift & 0xff) - long(want >> shift & 0xfc)) <= 4;
                if (!same && !wrong++) {
                    char b[96];
                    snprintf(b, sizeof b, "first at %d,%d: shown %06lx, source %06lx", x, y, s, want);
                    first = b;
                }
            }
        EXPECT_EQ(wrong, 0) << first;
        EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
    }
};

TEST_P(ImportSession, APalettePngShowsItsPixels) {
    write_file(inst_.work + "/source.ppm", source_ppm());
    ASSERT_TRUE(convert({"/usr/bin/pnmtopng", "source.ppm"}, "pic.png"));
    // A palette picture, as the import takes them.
    std::string png = read_file(inst_.work + "/pic.png");
    ASSERT_GT(png.size(), 26u);
    ASSERT_EQ(png[25], 3) << "colour type 3";
    loads_and_shows("pic.png");
}

TEST_P(ImportSession, AGifShowsItsPixels) {
    write_file(inst_.work + "/source.ppm", source_ppm());
    ASSERT_TRUE(convert({"/usr/bin/ppmtogif", "source.ppm"}, "pic.gif"));
    loads_and_shows("pic.gif");
}

INSTANTIATE_TEST_SUITE_P(Depths, ImportSession, ::testing::Values(8, 24), depth_name);

}  // namespace
