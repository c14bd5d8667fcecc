// The real program under a private X server at depth 8 and 24: a curve and
// a circle drawn from the window menu, then in edit mode the curve
// selected, one control point dragged and the curve deselected, the
// circle resized by a press just inside its ring, and an arc bent past
// its end; each result on the screen against the same shape drawn here
// with the raster primitives or worked out here.  Only the picture is
// compared: the status line and the drag's name at (920, 100) lie outside.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/session_x_support.h"
#include "editor/startup_support.h"
#include "raster/arc.h"
#include "raster/circle.h"
#include "raster/curve.h"
#include "raster/geometry.h"
#include "raster/screen.h"
#include "support/xinput.h"
#include "support/xvfb.h"

using namespace startup;
using namespace session_x;

namespace {

// The pixels a drawing routine sets on an empty screen of the dump's size.
template <class F> std::vector<unsigned char> expected_pixels(int w, int h, F draw) {
    init_memory_screen(w, h);
    memset(screen_base, 0, size_t(w) * h);
    draw();
    return std::vector<unsigned char>(screen_base, screen_base + size_t(w) * h);
}

// Pixels inside the box where "what the screen gained from a to b" and
// the expected drawing disagree.
int mismatches(const Dump &a, const Dump &b, const std::vector<unsigned char> &want, const Box &in,
               std::string *where) {
    int n = 0;
    for (int y = in.y1; y <= in.y2; y++)
        for (int x = in.x1; x <= in.x2; x++) {
            bool drawn = a.at(x, y) != b.at(x, y);
            bool wanted = want[size_t(y) * a.width + x] != 0;
            if (drawn != wanted) {
                if (n++ < 8 && where) *where += " " + std::to_string(x) + "," + std::to_string(y) + (drawn ? "+" : "-");
            }
        }
    return n;
}

class ShapeDrags : public Session {
  protected:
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
    // Row `row` of the window menu's submenu `entry` (of n rows), the menu
    // opened by a right press at the picture's top-left.
    void choose(int entry, int row, int n) {
        Box pic = picture();
        int x = pic.x1 + 60, y = pic.y1 + 20;
        wait_turn();
        in_.move(x, y);
        Dump before = dump();
        in_.press(3);
        in_.pause_ms(50);
        in_.release(3);
        Dump menu = dump();
        Box m = changed_box(before, menu, x - 20, y - 20, x + 200, pic.y2);
        ASSERT_FALSE(m.empty()) << "the window menu opens";
        in_.move(m.x1 + 10, row_y(m, entry, 14));
        Dump on_row = dump();
        in_.move(m.x2 - 8, row_y(m, entry, 14));
        Dump sub_open = dump();
        Box s = changed_box(on_row, sub_open, m.x2 + 1, 80, std::min(sub_open.width - 1, m.x2 + 250), pic.y2);
        ASSERT_FALSE(s.empty()) << "the submenu opens";
        click_at(s.x1 + 20, row_y(s, row, n));
        // Away from the menu, which closes.
        in_.move(pic.x2 - 10, pic.y2 - 10);
        dump();
    }
    void park() {
        Box pic = picture();
        in_.move(pic.x2 - 10, pic.y2 - 10);
    }
    // A left drag from a to b confirmed by the right button.
    void confirmed_drag(int ax, int ay, int bx, int by) {
        wait_turn();
        in_.move(ax, ay);
        in_.press(1);
        in_.drag_to(bx, by, 6);
        in_.pause_ms(30);
        in_.press(3);
        in_.pause_ms(30);
        in_.release(3);
        in_.release(1);
        park();
    }
    void double_click(int x, int y) {
        wait_turn();
        in_.move(x, y);
        in_.click(1);
        in_.pause_ms(60);
        in_.click(1);
        park();
    }
    void expect_drawn(const Dump &before, const Dump &after, const std::vector<unsigned char> &want, const char *what) {
        Box pic = picture();
        std::string where;
        int bad = mismatches(before, after, want, pic, &where);
        EXPECT_EQ(bad, 0) << what << ":" << where;
    }
};

TEST_P(ShapeDrags, ACurveBentByItsControlPointAndACircleResizedFromInside) {
    Box pic = open_draw_window();
    Dump empty = dump();
    const int white = 15;  // the colour of new objects until one is chosen

    // "Draw" "Curve": the left press gives the start, the middle press the
    // end, and the pointer both control points.
    choose(1, 4, 9);
    Dump before = dump();
    int ax = pic.x1 + 100, ay = pic.y1 + 320, bx = pic.x1 + 300, by = pic.y1 + 320;
    int px = pic.x1 + 200, py = pic.y1 + 220;
    wait_turn();
    in_.move(ax, ay);
    in_.press(1);
    in_.drag_to(bx, by, 4);
    in_.press(2);
    in_.drag_to(px, py, 6);
    in_.pause_ms(30);
    in_.press(3);
    in_.pause_ms(30);
    in_.release(3);
    in_.release(2);
    in_.release(1);
    park();
    Dump curve = dump();
    expect_drawn(before, curve, expected_pixels(curve.width, curve.height, [&] {
                     CURVE *c = describe_curve(ax, ay, px, py, px, py, bx, by, 0, 0, 1);
                     xdraw_curve(c, white, 1);
                     free(c);
                 }),
                 "the new curve");

    // "Object" "Edit"; a double click on the curve selects it (the control
    // lines show); the second control point, where both lie, is dragged.
    // The apex itself lies a pixel beside the flattened pieces, which is
    // not near: the click goes a quarter along the curve.
    auto quarter = [](int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) {
        FPOINT q = fcalc_curv_point(x0, y0, x1, y1, x2, y2, x3, y3, 0.25f);
        return POINT{(int)(q.x + 0.5f), (int)(q.y + 0.5f)};
    };
    choose(0, 0, 9);
    POINT on = quarter(ax, ay, px, py, px, py, bx, by);
    double_click(on.x, on.y);
    Dump selected = dump();
    EXPECT_NE(changed_box(curve, selected, pic.x1, pic.y1, pic.x2, pic.y2).x1, pic.x2 + 1) << "selected";
    int qx = pic.x1 + 260, qy = pic.y1 + 150;
    confirmed_drag(px, py, qx, qy);
    // Deselected by a double click on it.
    on = quarter(ax, ay, px, py, qx, qy, bx, by);
    double_click(on.x, on.y);
    Dump bent = dump();
    expect_drawn(empty, bent, expected_pixels(bent.width, bent.height, [&] {
                     CURVE *c = describe_curve(ax, ay, px, py, qx, qy, bx, by, 0, 0, 1);
                     xdraw_curve(c, white, 1);
                     free(c);
                 }),
                 "the bent curve");

    // "Draw" "Circle", then in edit mode a press 4 pixels inside its ring
    // drags the radius out.
    choose(1, 1, 9);
    int cx = pic.x1 + 450, cy = pic.y1 + 250;
    Dump no_circle = dump();
    confirmed_drag(cx, cy, cx + 40, cy);
    Dump circle = dump();
    expect_drawn(no_circle, circle, expected_pixels(circle.width, circle.height, [&] {
                     ELIPSE *e = describe_circle(cx, cy, 40);
                     xdraw_elipse(e, white, 1);
                     free(e);
                 }),
                 "the new circle");
    choose(0, 0, 9);
    confirmed_drag(cx + 36, cy, cx + 70, cy);
    Dump resized = dump();
    expect_drawn(no_circle, resized, expected_pixels(resized.width, resized.height, [&] {
                     ELIPSE *e = describe_circle(cx, cy, 70);
                     xdraw_elipse(e, white, 1);
                     free(e);
                 }),
                 "the resized circle");
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

// The circle through three points, in double.
void circle_through(double ax, double ay, double bx, double by, double cx, double cy, double *x, double *y,
                    double *r) {
    double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    *x = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    *y = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    *r = std::hypot(ax - *x, ay - *y);
}

TEST_P(ShapeDrags, AnArcBentPastItsEnd) {
    Box pic = open_draw_window();
    Dump empty = dump();
    // "Draw" "Arc": the left press gives the start, the middle press the
    // centre, and the pointer the end: a quarter from 12 to 3 o'clock.
    choose(1, 5, 9);
    int cx = pic.x1 + 250, cy = pic.y1 + 250;
    int sx = cx, sy = cy - 50, ex = cx + 50, ey = cy;
    wait_turn();
    in_.move(sx, sy);
    in_.press(1);
    in_.drag_to(cx, cy, 4);
    in_.press(2);
    in_.drag_to(ex, ey, 6);
    in_.pause_ms(30);
    in_.press(3);
    in_.pause_ms(30);
    in_.release(3);
    in_.release(2);
    in_.release(1);
    park();
    Dump arc = dump();
    expect_drawn(empty, arc, expected_pixels(arc.width, arc.height, [&] {
                     ARC *a = describe_arc(cx, cy, sx, sy, ex, ey);
                     xdraw_arc(a, 15, 1);
                     free_arc(a);
                 }),
                 "the new arc");

    // In edit mode a press 3 pixels inside the arc's middle bends it
    // through the pointer, which goes on past the end to 5 o'clock.
    choose(0, 0, 9);
    int px = cx + 30, py = cy + 52;
    confirmed_drag(cx + 33, cy - 33, px, py);
    Dump bent = dump();
    double ox, oy, r;
    circle_through(sx, sy, ex, ey, px, py, &ox, &oy, &r);
    Box in = picture();
    int n = 0, off = 0;
    bool near_s = false, near_e = false, near_p = false;
    for (int y = in.y1; y <= in.y2; y++)
        for (int x = in.x1; x <= in.x2; x++)
            if (empty.at(x, y) != bent.at(x, y)) {
                n++;
                off += std::fabs(std::hypot(x - ox, y - oy) - r) > 1.5;
                near_s = near_s || std::hypot(x - sx, y - sy) <= 2;
                near_e = near_e || std::hypot(x - ex, y - ey) <= 2;
                near_p = near_p || std::hypot(x - px, y - py) <= 2;
            }
    EXPECT_GT(n, (int)r) << "the bent arc shows";
    EXPECT_EQ(off, 0) << "every pixel on the circle through the start, the end and the pointer";
    EXPECT_TRUE(near_s && near_e && near_p) << near_s << near_e << near_p;
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

INSTANTIATE_TEST_SUITE_P(Depths, ShapeDrags, ::testing::Values(8, 24), depth_name);

} // namespace
