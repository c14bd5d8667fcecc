// One turn of the main loop on a memory screen: which differences from the
// previous record make a change turn, what an idle turn runs, and the raw
// mouse line on the bottom of the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/command_line.h"
#include "editor/shell.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/screen.h"
#include "toolkit/mouse.h"

namespace {

const int W = 640, H = 200;
int background_steps = 0;
int pending = 1;
int pending_hook() { return pending; }
void dispatch_hook() { background_steps++; }

class MainLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        init_memory_screen(W, H);
        while (clip_stk_indx > 0)
            pop_clip_region();
        reset_clip_region();
        memset(screen_base, 0, size_t(W) * H);
        background_draw_pending = pending_hook;
        background_draw_dispatch = dispatch_hook;
        background_steps = 0;
        pending = 1;
        display_raw_mouse_status_flg = 0;
    }
    void TearDown() override {
        background_draw_pending = nullptr;
        background_draw_dispatch = nullptr;
        display_raw_mouse_status_flg = 0;
    }
    static MOUSE base() {
        MOUSE m{};
        m.key = -1;
        m.x = 100;
        m.y = 50;
        return m;
    }
    // Whether the bottom line shows exactly the text as the default font
    // draws it (the screen below it is cleared for the comparison).
    static ::testing::AssertionResult bottom_line_reads(const char *text) {
        std::vector<unsigned char> shown(screen_base + (H - 16) * W, screen_base + H * W);
        memset(screen_base + (H - 16) * W, 0, size_t(16) * W);
        default_font->write_str(0, H - 16, "%s", text);
        std::vector<unsigned char> expected(screen_base + (H - 16) * W, screen_base + H * W);
        memcpy(screen_base + (H - 16) * W, shown.data(), shown.size());
        if (shown == expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the bottom line does not read \"" << text + (*text == '\r') << "\"";
    }
    // Makes the line show characters no raw mouse text holds, so that the
    // next one is drawn whole (the line draws only what differs).
    static void blot_bottom_line() {
        update_status_line(std::string(60, '\x01').c_str());
        memset(screen_base + (H - 16) * W, 0, size_t(16) * W);
    }
    static int bottom_ink() {
        int n = 0;
        for (int y = H - 16; y < H; y++)
            for (int x = 0; x < W; x++)
                n += screen_base[y * W + x] != 0;
        return n;
    }
};

} // namespace

TEST_F(MainLoopTest, OnlyPositionButtonsAndClickCountsMakeAChange) {
    struct Case {
        const char *field;
        int32_t MOUSE::*member;
        bool change;
    };
    const Case cases[] = {
        {"x", &MOUSE::x, true},
        {"y", &MOUSE::y, true},
        {"left", &MOUSE::left, true},
        {"right", &MOUSE::right, true},
        {"middle", &MOUSE::middle, true},
        {"left_cnt", &MOUSE::left_cnt, true},
        {"right_cnt", &MOUSE::right_cnt, true},
        {"middle_cnt", &MOUSE::middle_cnt, true},
        {"key", &MOUSE::key, false},
        {"zone", &MOUSE::zone, false},
        {"left_x", &MOUSE::left_x, false},
        {"left_y", &MOUSE::left_y, false},
        {"right_x", &MOUSE::right_x, false},
        {"right_y", &MOUSE::right_y, false},
        {"middle_x", &MOUSE::middle_x, false},
        {"middle_y", &MOUSE::middle_y, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        MOUSE previous = base();
        MOUSE now = previous;
        now.*c.member += 1;
        background_steps = 0;
        EXPECT_EQ(main_loop_turn(&now, previous), c.change ? 0 : 1);
        // A change turn keeps the whole record and runs no background step;
        // an idle turn keeps the old record and runs one.
        MOUSE expected = c.change ? now : base();
        EXPECT_EQ(memcmp(&previous, &expected, sizeof(MOUSE)), 0);
        EXPECT_EQ(background_steps, c.change ? 0 : 1);
    }
}

TEST_F(MainLoopTest, IdleTurnsRunOneStepOnlyWhenWorkWaits) {
    MOUSE previous = base(), now = base();
    for (int i = 0; i < 3; i++)
        main_loop_turn(&now, previous);
    EXPECT_EQ(background_steps, 3);
    pending = 0;
    main_loop_turn(&now, previous);
    EXPECT_EQ(background_steps, 3);
    // No record at all counts as idle.
    pending = 1;
    EXPECT_EQ(main_loop_turn(nullptr, previous), 1);
    EXPECT_EQ(background_steps, 4);
}

// The first record of the loop is compared with all zeros and key -1.
TEST_F(MainLoopTest, FirstTurnAgainstTheZeroRecord) {
    MOUSE previous{};
    previous.key = -1;
    MOUSE now{};
    now.key = 65;
    EXPECT_EQ(main_loop_turn(&now, previous), 1);
    now.x = 1;
    EXPECT_EQ(main_loop_turn(&now, previous), 0);
}

TEST_F(MainLoopTest, RawMouseLineOnChangeTurnsOnly) {
    MOUSE previous = base(), now = base();
    now.x = 321;
    main_loop_turn(&now, previous);
    EXPECT_EQ(bottom_ink(), 0) << "nothing without the flag";
    display_raw_mouse_status_flg = 1;
    blot_bottom_line();
    now.x = 322;
    main_loop_turn(&now, previous);
    int ink = bottom_ink();
    EXPECT_GT(ink, 0);
    EXPECT_TRUE(bottom_line_reads("\r 322  50     0   0   0 0 0  0 0 0       0"));
    // Nothing is drawn above the bottom line.
    for (int y = 0; y < H - 16; y++)
        for (int x = 0; x < W; x++)
            ASSERT_EQ(screen_base[y * W + x], 0) << x << "," << y;
    // A key press that moves nothing does not rewrite the line.
    for (int y = H - 16; y < H; y++)
        memset(screen_base + y * W, 0, W);
    now.key = 'a';
    main_loop_turn(&now, previous);
    EXPECT_EQ(bottom_ink(), 0);
}

// The line's text, field by field in its order: pointer x and y, the left
// press position, the three button states, the three click counts and the
// zone handle, compared with that text drawn by the font itself.
TEST_F(MainLoopTest, RawMouseLineText) {
    ASSERT_NE(default_font, nullptr);
    display_raw_mouse_status_flg = 1;
    MOUSE previous = base(), now = base();
    now.x = 322;
    now.y = 50;
    now.left_x = 17;
    now.left_y = 9;
    now.left = 1;
    now.middle = 1;
    now.left_cnt = 2;
    now.middle_cnt = 11;
    now.zone = 0xabc;
    blot_bottom_line();
    main_loop_turn(&now, previous);
    EXPECT_TRUE(bottom_line_reads("\r 322  50    17   9   1 0 1  2 0 b     abc"));
}
