// The mouse pointer: shapes, hot spots, the saved screen under it and the
// rubber-box pointers (memory screen, no X).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "toolkit/pointer.h"
#include "toolkit/zone.h"

namespace {

// Draws and erases pointers on a small memory screen and checks the shared state they leave: the
// current AND and OR blocks, the rectangle's corner, the saved copy in save_ptr and the screen
// bytes. That state outlives a test, so the fixture erases a pointer still drawn both before and
// after each one, and some tests end with a pointer shown and rely on that. An erase needs a shown
// pointer, so repeated draws of one kind go in pairs with their erases.
const int W = 320, H = 240;

class PointerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        init_memory_screen(W, H);
        reset_clip_region();
        // Values run from 0 to 39 and differ between neighbours, by 1 across and 3 down (modulo
        // 40), so misplaced or unrestored pixels show up. Colours from 40 up cannot come from this
        // background.
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                *screen_addr(x, y) = (unsigned char)((x + 3 * y) % 40);
        if (is_mouse_drawn())
            erase_mouse();
    }
    void TearDown() override {
        if (is_mouse_drawn())
            erase_mouse();
    }
    // Copies the pixels, so later drawing does not alter a snapshot. Index i stands for x = i % W,
    // y = i / W.
    std::vector<unsigned char> screen() { return std::vector<unsigned char>(screen_base, screen_base + W * H); }
};

MOUSE at(int x, int y) {
    MOUSE m{};
    m.x = x;
    m.y = y;
    return m;
}

TEST_F(PointerTest, ShapesSizesAndHotSpots) {
    // The last number is the hot spot's offset from the top-left corner, the same in x and y. The
    // block addresses are followed only after the draw.
    struct {
        const char *name;
        void (*draw)(MOUSE *);
        SCRN_BLK **and_blk, **or_blk;
        int aw, ah, ow, oh, hot;
    } shapes[] = {
        {"solid", draw_solid_mouse_ptr, &mouse2, &mouse1, 16, 16, 15, 14, 0},
        {"small", draw_solid_small_mouse_ptr, &small_mouse2, &small_mouse1, 8, 8, 8, 8, 0},
        {"hand", draw_hand_mouse_ptr, &hand_pointer_2, &hand_pointer_1, 32, 32, 29, 31, 0},
        {"resize", draw_resize_mouse_ptr, &resize_pointer_2, &resize_pointer_1, 20, 20, 20, 20, 0},
        {"move", draw_move_mouse_ptr, &move_pointer_2, &move_pointer_1, 37, 37, 37, 37, 18},
        {"object", draw_object_mouse_ptr, &drag_object_mouse2, &drag_object_mouse1, 60, 37, 60, 37, 0},
    };
    for (auto &s : shapes) {
        SCOPED_TRACE(s.name);
        MOUSE m = at(100, 90);
        s.draw(&m);
        EXPECT_EQ(mouse_ptr_and_blk, *s.and_blk);
        EXPECT_EQ(mouse_ptr_or_blk, *s.or_blk);
        EXPECT_EQ(blk_xlen(*s.and_blk), s.aw);
        EXPECT_EQ(blk_ylen(*s.and_blk), s.ah);
        EXPECT_EQ(blk_xlen(*s.or_blk), s.ow);
        EXPECT_EQ(blk_ylen(*s.or_blk), s.oh);
        // The move pointer is centred: with 18 as its offset in a 37-pixel square, a mouse at
        // (100, 90) gives the corner (82, 72).
        EXPECT_EQ(mouse_ptr_x, 100 - s.hot);
        EXPECT_EQ(mouse_ptr_y, 90 - s.hot);
        ASSERT_NE(save_ptr, nullptr);
        EXPECT_EQ(blk_xlen(save_ptr), s.aw) << "the pointer rectangle has the AND block's size";
        // Every pixel of a pointer is masked in, and the tip is part of it.
        const unsigned char *a = blk_pixels(*s.and_blk);
        // For the move pointer this is index 18 * 37 + 18 = 684, the middle of 1369 pixels. A 0 in
        // an AND block clears the screen's pixel for the OR block, and 255 keeps it.
        EXPECT_EQ(a[s.hot * s.aw + s.hot], 0) << "the hot spot lies on the pointer";
        for (int i = 0; i < s.aw * s.ah; i++)
            ASSERT_TRUE(a[i] == 0 || a[i] == 255);
        erase_mouse();
    }
}

TEST_F(PointerTest, HandPressedWhileLeftHeldAndDefaultZoneSlots) {
    MOUSE m = at(10, 10);
    draw_hand_mouse_ptr(&m);
    EXPECT_EQ(mouse_ptr_and_blk, hand_pointer_2);
    // The shape is picked when drawing, so a changed button shows only after an erase and a new
    // draw.
    erase_hand_mouse_ptr(&m);
    m.left = 1;
    draw_hand_mouse_ptr(&m);
    EXPECT_EQ(mouse_ptr_and_blk, press_pointer_2);
    erase_mouse();
    m.left = 0;
    m.right = 1;
    draw_hand_mouse_ptr(&m);
    EXPECT_EQ(mouse_ptr_and_blk, hand_pointer_2) << "the first hand form looks at the left button only";
    erase_mouse();
    draw_hand2_mouse_ptr(&m);
    EXPECT_EQ(mouse_ptr_and_blk, press_pointer_2);
    erase_mouse();

    // An object zone shows the hand unless its owner sets another pointer.
    TASK receiver;
    // The zone refers to a receiver on the stack, so it is destroyed before the test returns.
    ZONE *z = new ZONE();
    z->set_context(&receiver);
    EXPECT_EQ(z->get_obj_draw_mouse_ptr(), &TASK::draw_hand_mouse_ptr);
    set_mouse_zone(&m, z);
    m.right = 0;
    ZONE::set_current_event(ZE_DRAW_MOUSE_PTR, &m);
    ZONE::invoke_func(&m, &m);
    EXPECT_EQ(mouse_ptr_and_blk, hand_pointer_2);
    ZONE::set_current_event(ZE_ERASE_MOUSE_PTR, &m);
    ZONE::invoke_func(&m, &m);
    EXPECT_FALSE(is_mouse_drawn());
    z->destroy_zone();
    ZONE::purge_destroyed_zones();
}

TEST_F(PointerTest, EraseWithoutAShownPointerIsFatal) {
    MOUSE m = at(5, 5);
    draw_solid_mouse_ptr(&m);
    erase_solid_mouse_ptr(&m);
    // The first erase used up the saved area. This one runs in a child process, so its exit does
    // not end the test program.
    EXPECT_EXIT(erase_solid_mouse_ptr(&m), ::testing::ExitedWithCode(1),
                "trying to restore area with NULL saved area");
}

TEST_F(PointerTest, IntersectsRectangleByCorners) {
    EXPECT_EQ(mouse_intersects_rectangle(0, 0, W - 1, H - 1), 0) << "no pointer shown";
    MOUSE m = at(100, 100);
    draw_solid_mouse_ptr(&m);  // rectangle (100, 100)-(115, 115)
    // Edges count as inside: a rectangle ending at (100, 100) hits, one ending at (99, 99) misses.
    // Overlap alone is not enough, as the fourth case shows.
    struct {
        int x1, y1, x2, y2, hit;
    } cases[] = {
        {90, 90, 100, 100, 1},   // holds the top-left corner
        {115, 115, 130, 130, 1}, // holds the bottom-right corner
        {130, 90, 90, 130, 1},   // corners in any order
        {101, 101, 114, 114, 0}, // inside the pointer but no corner
        {116, 100, 200, 200, 0},
        {0, 0, 99, 99, 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(mouse_intersects_rectangle(c.x1, c.y1, c.x2, c.y2), c.hit) << c.x1 << "," << c.y1;
}

TEST_F(PointerTest, RedrawMouseRenewsTheCopy) {
    MOUSE m = at(50, 50);
    draw_solid_mouse_ptr(&m);
    EXPECT_EQ(blk_pixels(save_ptr)[0], *screen_addr(50, 50));
    // The box covers the whole pointer rectangle and makes the saved copy stale. Its colour 77 is
    // not in the background, so finding it in the copy proves a fresh save.
    draw_solid_box(40, 40, 80, 80, 77);
    redraw_mouse();
    EXPECT_EQ(blk_pixels(save_ptr)[0], 77);
    MOUSE edge = at(W - 3, H - 2);
    draw_solid_mouse_ptr(&edge);
    EXPECT_EQ(blk_xlen(save_ptr), 16) << "a copy half off the screen keeps its size";
}

TEST_F(PointerTest, RubberBoxLeavesOnlyTheLastBox) {
    auto clean = screen();
    // The pump's pairing: draw with this turn's record, erase with it next turn.
    MOUSE prev = at(40, 30);
    prev.left = 1;
    prev.left_x = 40;
    prev.left_y = 30;
    draw_rbox_mouse_ptr(&prev);
    for (int i = 1; i <= 5; i++) {
        MOUSE cur = prev;
        cur.x = 40 + 20 * i;
        cur.y = 30 + 9 * i;
        // The erase takes the record the box was drawn with and comes before the next draw, or the
        // old outline would stay behind.
        erase_rbox_mouse_ptr(&prev);
        draw_rbox_mouse_ptr(&cur);
        prev = cur;
    }
    EXPECT_EQ(mouse_ptr_and_blk, small_mouse2);
    auto shown = screen();
    // The last box runs from the press at (40, 30) to (140, 75). An outline left from an earlier
    // turn, such as column 120 of the fourth, would fail here. So would the small pointer's own
    // shape, which therefore must not appear in these bytes.
    int diff = 0;
    for (int i = 0; i < W * H; i++)
        if (shown[(size_t)i] != clean[(size_t)i]) {
            int x = i % W, y = i / W;
            bool on_box = ((x == 40 || x == 140) && y >= 30 && y <= 75) || ((y == 30 || y == 75) && x >= 40 && x <= 140);
            ASSERT_TRUE(on_box) << x << "," << y;
            diff++;
        }
    EXPECT_GT(diff, 0);
    erase_rbox_mouse_ptr(&prev);
    EXPECT_EQ(screen(), clean) << "leaving the zone removes the box";

    // The middle-button form starts at the middle press.
    MOUSE m = at(100, 100);
    // No button flag is set, yet the box must be drawn. Only its appearance and removal are
    // checked, not its place.
    m.middle_x = 90;
    m.middle_y = 95;
    draw_rbox2_mouse_ptr(&m);
    EXPECT_NE(screen(), clean);
    erase_rbox2_mouse_ptr(&m);
    EXPECT_EQ(screen(), clean);
}

}  // namespace
