// The lens on a memory screen: a random walk over the screen, with jumps
// wider than the square and stops at the edges, shows the magnified screen
// and leaves everything outside the square as it was; presses take the
// square off around their callbacks.
#include <random>
#include <vector>

#include "raster/box.h"
#include "toolkit/lens.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

class CLIENT : public TASK {
  public:
    LENS *lens = nullptr;
    int presses = 0;
    bool paint = false, delete_lens = false;
    void pressed(MOUSE *m, MOUSE *) {
        presses++;
        if (paint)
            draw_solid_box(m->x - 5, m->y - 5, m->x + 5, m->y + 5, 77);
        if (delete_lens) {
            delete lens;
            lens = nullptr;
        }
    }
};

class LensTest : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        std::mt19937 rng(1234);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                *screen_addr(x, y) = (unsigned char)(rng() % 60);
        original = snapshot();
    }
    static std::vector<unsigned char> snapshot() {
        std::vector<unsigned char> v((size_t)W * H);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                v[(size_t)y * W + x] = px(x, y);
        return v;
    }
    unsigned char orig(int x, int y) const { return original[(size_t)y * W + x]; }
    // Pixels outside the 68 x 68 square at (x, y) that differ from the
    // original screen.
    int damage_outside(int x, int y) const {
        int bad = 0;
        for (int yy = 0; yy < H; yy++)
            for (int xx = 0; xx < W; xx++) {
                if (xx >= x - 34 && xx <= x + 33 && yy >= y - 34 && yy <= y + 33)
                    continue;
                bad += px(xx, yy) != orig(xx, yy);
            }
        return bad;
    }
    LENS *make() {
        LENS *l = new LENS(task_func(&CLIENT::pressed), task_func(&CLIENT::pressed), task_func(&CLIENT::pressed),
                           &client);
        client.lens = l;
        return l;
    }
    std::vector<unsigned char> original;
    CLIENT client;
    EVENTS ev;
};

TEST_F(LensTest, RandomWalkMagnifiesAndRestoresTheScreen) {
    LENS *l = make();
    ev.send(ZE_ZONE_ACTIVATED, 300, 200);
    std::mt19937 rng(99);
    int x = 300, y = 200;
    for (int step = 0; step < 160; step++) {
        int kind = step % 8;
        if (kind == 0) {
            // A jump wider than the square.
            x = (int)(rng() % W);
            y = (int)(rng() % H);
        } else if (kind == 1) {
            // An edge or a corner.
            int e = (int)(rng() % 4);
            x = e == 0 ? 0 : e == 1 ? W - 1 : (int)(rng() % W);
            y = e == 2 ? 0 : e == 3 ? H - 1 : (int)(rng() % H);
        } else {
            x += (int)(rng() % 41) - 20;
            y += (int)(rng() % 41) - 20;
            x = x < 0 ? 0 : (x >= W ? W - 1 : x);
            y = y < 0 ? 0 : (y >= H ? H - 1 : y);
        }
        ev.send(ZE_MOUSE_MOVED, x, y);
        ASSERT_EQ(damage_outside(x, y), 0) << "step " << step << " at " << x << "," << y;
        // Inside, the screen around the pointer four times enlarged: the
        // magnified pixel (k, k) of the 17 x 17 source covers the square's
        // pixels 4k .. 4k + 3 (row and column); away from the outline and
        // the small pointer at (x + 2, y + 2).
        for (int k : {1, 4, 6}) {
            int sx = x - 8 + k, sy = y - 8 + k;
            int qx = x - 34 + 4 * k + 1, qy = y - 34 + 4 * k + 1;
            if (sx < 0 || sy < 0 || sx >= W || sy >= H || qx < 0 || qy < 0 || qx >= W || qy >= H)
                continue;
            ASSERT_EQ(px(qx, qy), orig(sx, sy)) << "step " << step << " k " << k;
        }
    }
    delete l;
    EXPECT_EQ(snapshot(), original) << "the last square is put back";
}

TEST_F(LensTest, LeavingTheZoneTakesTheSquareOff) {
    LENS *l = make();
    ev.send(ZE_ZONE_ACTIVATED, 100, 100);
    ev.send(ZE_MOUSE_MOVED, 130, 90);
    EXPECT_TRUE(l->is_shown());
    l->zone_deactivated(&ev.cur, &ev.prev);
    EXPECT_FALSE(l->is_shown());
    EXPECT_EQ(snapshot(), original);
    ev.send(ZE_ZONE_ACTIVATED, 5, 5);
    EXPECT_TRUE(l->is_shown());
    EXPECT_EQ(damage_outside(5, 5), 0);
    delete l;
    EXPECT_EQ(snapshot(), original);
}

TEST_F(LensTest, WhatAPressPaintsUnderTheSquareStays) {
    LENS *l = make();
    client.paint = true;
    ev.send(ZE_ZONE_ACTIVATED, 200, 200);
    ev.send(ZE_MOUSE_MOVED, 210, 205);
    ev.press(210, 205);
    EXPECT_EQ(client.presses, 1);
    EXPECT_TRUE(l->is_shown()) << "shown again after the callback";
    // Away from there: the uncovered screen shows the painting, not the
    // screen from before the press.
    ev.send(ZE_MOUSE_MOVED, 400, 400);
    for (int yy = 200; yy <= 210; yy++)
        for (int xx = 205; xx <= 215; xx++)
            ASSERT_EQ(px(xx, yy), 77) << xx << "," << yy;
    // The magnified view under the square showed the paint too.
    ev.send(ZE_MOUSE_MOVED, 210, 205);
    EXPECT_EQ(px(210 - 34 + 4 * 8 + 1, 205 - 34 + 4 * 7 + 1), 77);
    delete l;
    for (int xx = 205; xx <= 215; xx++)
        EXPECT_EQ(px(xx, 200), 77);
    EXPECT_EQ(px(100, 100), orig(100, 100));
}

TEST_F(LensTest, ACallbackThatDeletesTheLens) {
    make();
    client.delete_lens = true;
    ev.send(ZE_ZONE_ACTIVATED, 50, 60);
    ev.cur.right = 1;
    ev.send(ZE_RIGHT_BUTTON_PRESSED, 50, 60);
    EXPECT_EQ(client.presses, 1);
    EXPECT_EQ(client.lens, nullptr);
    EXPECT_EQ(snapshot(), original);
    ZONE::purge_destroyed_zones();
}

}  // namespace
