// The clip region and stack, the line clipper and the rectangle lists.
#include "test_screen_util.h"

#include <algorithm>
#include <climits>
#include <random>
#include <string>

using Clip = MemoryScreen;

// The corners are clipped in place, and the region's edges are inclusive, so 20 is inside and 21
// is outside. On a miss the low side of each axis becomes 1 and the high side 0, so a loop from
// low to high does nothing.
TEST_F(Clip, ClipXyKeepsRolesOfCorners) {
    push_clip_region(2, 2, 20, 20);
    struct CASE {
        int in[4];
        int result;
        int out[4];
    } cases[] = {
        {{10, 10, 0, 0}, 1, {10, 10, 2, 2}},     // swapped corners keep their roles
        {{0, 0, 30, 30}, 1, {2, 2, 20, 20}},     // cut on every side
        {{5, 6, 7, 8}, 1, {5, 6, 7, 8}},         // inside: unchanged
        {{21, 0, 30, 30}, 0, {1, 1, 0, 0}},      // right of the region
        {{0, 0, 30, 1}, 0, {1, 1, 0, 0}},        // above the region
        {{30, 30, 21, 25}, 0, {0, 0, 1, 1}},     // swapped and outside: low gets 1, high 0
        {{2, 20, 2, 20}, 1, {2, 20, 2, 20}},     // a corner pixel
    };
    for (auto &c : cases) {
        int x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
        EXPECT_EQ(clip_xy(x1, y1, x2, y2), c.result) << c.in[0] << "," << c.in[1];
        EXPECT_EQ(x1, c.out[0]);
        EXPECT_EQ(y1, c.out[1]);
        EXPECT_EQ(x2, c.out[2]);
        EXPECT_EQ(y2, c.out[3]);
    }
    pop_clip_region();
}

// The empty region is stored as low 1, high 0. A rectangle from 0 to 1 touches both numbers, so it
// is not rejected: its low side is raised to 1 and its high side lowered to 0. A result of 1
// therefore does not promise any pixels, and the corners must still be compared.
TEST_F(Clip, EmptyRegionLetsTwoByTwoThroughAsEmpty) {
    clip_region = CLIP_RECT{1, 1, 0, 0};
    int x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    EXPECT_EQ(clip_xy(x1, y1, x2, y2), 1);
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(x2, 0);
    EXPECT_EQ(y1, 1);
    EXPECT_EQ(y2, 0);
    reset_clip_region();
}

TEST_F(Clip, PushPopNarrowAndRestore) {
    EXPECT_EQ(push_clip_region(50, 40, 10, 5), 1);  // corners normalised
    EXPECT_EQ(clip_region.x1, 10);
    EXPECT_EQ(clip_region.y1, 5);
    EXPECT_EQ(clip_region.x2, 50);
    EXPECT_EQ(clip_region.y2, 40);
    EXPECT_EQ(push_clip_region(30, 30, 100, 100), 1);
    EXPECT_EQ(clip_region.x1, 30);
    EXPECT_EQ(clip_region.x2, 50);
    EXPECT_EQ(clip_region.y2, 40);
    pop_clip_region();
    EXPECT_EQ(clip_region.x1, 10);
    EXPECT_EQ(clip_region.x2, 50);
    // A rectangle that misses: 0 and the empty region; popping restores.
    EXPECT_EQ(push_clip_region(100, 100, 120, 120), 0);
    EXPECT_TRUE(clip_region_is_empty());
    EXPECT_EQ(clip_region.x1, 1);
    EXPECT_EQ(clip_region.x2, 0);
    // Inside an empty region everything stays empty.
    push_clip_region(0, 0, 5, 5);
    EXPECT_TRUE(clip_region_is_empty());
    pop_clip_region();
    pop_clip_region();
    EXPECT_EQ(clip_region.x1, 10);
    EXPECT_EQ(clip_region.y2, 40);
    pop_clip_region();
    EXPECT_EQ(clip_region.x2, W - 1);
    EXPECT_EQ(clip_region.y2, H - 1);
}

TEST_F(Clip, ResetReplacesTopEntry) {
    push_clip_region(10, 10, 20, 20);
    // The depth stays 1, but the top entry now holds the whole screen in place of 10 to 20. A
    // later pop rebuilds the region from the entries, so changing only the current region would
    // bring the old rectangle back.
    reset_clip_region();
    EXPECT_EQ(clip_stk_indx, 1);
    EXPECT_EQ(clip_region.x2, W - 1);
    push_clip_region(0, 0, 5, 5);
    pop_clip_region();
    EXPECT_EQ(clip_region.x2, W - 1);  // recomputed from the replaced entry
    pop_clip_region();
}

// Nested drawing runs as deep as the scripts that nest it: the stack grows
// past its first entries, and every pop gives back the region of its level.
TEST_F(Clip, StackGrowsAndUnwindsExactly) {
    const int depth = CLIP_STACK_SIZE * 40;
    for (int i = 1; i <= depth; i++)
        push_clip_region(i % 200, 0, 900, 700 - i % 300);
    EXPECT_EQ(clip_stk_indx, depth);
    for (int i = depth; i >= 1; i--) {
        // The region at level i is the intersection of every entry up to it.
        int x1 = 0, y2 = H - 1;
        // The region depends on all entries below, not just the top one: entry 200 has left edge
        // 200 % 200 = 0, yet at level 200 the edge is 199, set by entry 199. The expected values
        // are therefore worked out afresh from every entry up to the level.
        for (int k = 1; k <= i; k++) {
            x1 = std::max(x1, k % 200);
            y2 = std::min(y2, 700 - k % 300);
        }
        ASSERT_EQ(clip_region.x1, x1) << i;
        ASSERT_EQ(clip_region.y2, y2) << i;
        pop_clip_region();
    }
    EXPECT_EQ(clip_stk_indx, 0);
    EXPECT_EQ(clip_region.x2, W - 1);
    // Popping with no entry left ends the process with code 1. The death test runs that in a child
    // process, so the stack here is not disturbed.
    EXPECT_EXIT(pop_clip_region(), ::testing::ExitedWithCode(1), "clip stack underflow");
}

// Pixels come in rising order along the longer axis, whichever end is given first. The other
// coordinate is rounded, with halves going up: from (0, 0) to (4, 2), x 1 is at y 0.5 and gets 1,
// and x 3 is at 1.5 and gets 2.
TEST_F(Clip, LinePixelsOfWholeLines) {
    struct CASE {
        int x1, y1, x2, y2;
        PIXELS want;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},  // ordered by x
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {5, 9, 5, 6, {{5, 6}, {5, 7}, {5, 8}, {5, 9}}},          // vertical: smaller y first
        {1, 0, 2, 3, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}},          // y is the longer axis
        {7, 7, 7, 7, {{7, 7}}},
    };
    for (auto &c : cases) {
        CLIP_LINE l(c.x1, c.y1, c.x2, c.y2);
        ASSERT_TRUE(l.is_valid());
        EXPECT_EQ(line_pixels(l), c.want) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

TEST_F(Clip, ClippedLineStartsOnTheFullLinesPixel) {
    push_clip_region(0, 0, 50, 50);
    CLIP_LINE l(-100, 5, 100, 45);
    ASSERT_TRUE(l.is_valid());
    PIXELS got = line_pixels(l);
    EXPECT_EQ(got.front().first, 0);
    EXPECT_EQ(got.back().first, 50);
    EXPECT_EQ(got, unclipped_inside(-100, 5, 100, 45, clip_region));
    // The slope is 40 / 200, so x 0 is 100 steps along and y is 5 + 20 = 25. A line restarted from
    // a rounded cut point could drift off the pixels of the full line.
    EXPECT_EQ(got.front().second, 25);  // y of the full line at x 0
    pop_clip_region();
}

// The clipped line has exactly the pixels of the unclipped one inside the
// region, for random lines and regions, including lines far outside the
// 16-bit range (zoomed drawings).
TEST_F(Clip, ClippedEqualsUnclippedInside) {
    std::mt19937 rng(7);
    // The largest span keeps the test's own arithmetic within int: two coordinates differ by at
    // most 2000000000.
    const int spans[] = {60, 400, 70000, 40000000, 1000000000};
    int compared = 0;
    for (int span : spans) {
        std::uniform_int_distribution<int> coord(-span, span);
        std::uniform_int_distribution<int> edge(-30, 80);
        for (int i = 0; i < 3000; i++) {
            // The remainder can be negative, as edge goes down to -30, so the second corner may
            // land before the first and is swapped below. An offset of 0 gives a region one pixel
            // wide.
            int rx1 = edge(rng), ry1 = edge(rng), rx2 = rx1 + edge(rng) % 40 + 1, ry2 = ry1 + edge(rng) % 40 + 1;
            if (rx2 < rx1)
                std::swap(rx1, rx2);
            if (ry2 < ry1)
                std::swap(ry1, ry2);
            // The region is set directly, not pushed, because a push would also cut it to the
            // screen and these may start at negative coordinates.
            clip_region = CLIP_RECT{rx1, ry1, rx2, ry2};
            int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
            if (i % 2) {
                // One end near the region, so most lines cross it.
                x1 = rx1 + edge(rng);
                y1 = ry1 + edge(rng);
            }
            if (i % 5 == 0)
                y2 = y1;  // horizontal
            if (i % 7 == 0)
                x2 = x1;  // vertical
            // The y length is half the x length, rounded toward zero: 11 gives 5. With an even x
            // length every second pixel lies exactly halfway between two rows, which tests the
            // rounding.
            if (i % 11 == 0)
                y2 = y1 + (x2 - x1) / 2 * 2 / 2;  // near diagonals
            CLIP_LINE l(x1, y1, x2, y2);
            PIXELS want = unclipped_inside(x1, y1, x2, y2, clip_region);
            if (!l.is_valid()) {
                EXPECT_TRUE(want.empty()) << x1 << "," << y1 << "-" << x2 << "," << y2;
                continue;
            }
            EXPECT_EQ(line_pixels(l), want) << x1 << "," << y1 << "-" << x2 << "," << y2;
            compared++;
        }
    }
    // Guards against a test that passes because nearly every line was rejected and skipped.
    EXPECT_GT(compared, 1000);
    reset_clip_region();
}

TEST_F(Clip, ExtremeCoordinatesDoNotOverflow) {
    // The difference between INT_MAX and INT_MIN is 4294967295, which does not fit in an int, so
    // lengths need a wider type. For these lines only the bounds of the pixels are checked.
    int ends[][4] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                     {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
                     {INT_MIN, 10, INT_MAX, 11},
                     {-40000, 3, 40000, 100}};
    for (auto &e : ends) {
        CLIP_LINE l(e[0], e[1], e[2], e[3]);
        if (!l.is_valid())
            continue;
        for (auto &p : line_pixels(l)) {
            EXPECT_TRUE(p.first >= 0 && p.first < W && p.second >= 0 && p.second < H);
        }
    }
    CLIP_LINE l(-40000, 3, 40000, 100);
    ASSERT_TRUE(l.is_valid());
    // x is the longer axis and the line enters and leaves through the sides of the screen, so each
    // column has exactly one pixel.
    EXPECT_EQ(line_pixels(l).size(), size_t(W));
}

TEST(IsectRect, PiecesOfAOutsideB) {
    // Pieces C and D take the full width before and after the rows of the second rectangle; E and
    // F take only its rows, so no corner is covered twice.
    ISECT_RECT four(0, 0, 99, 99, 10, 10, 89, 89);
    ASSERT_EQ(four.get_cnt(), 4);
    struct WANT {
        const char *name;
        int x1, y1, x2, y2;
    } want[] = {{"C", 0, 0, 99, 9}, {"D", 0, 90, 99, 99}, {"E", 0, 10, 9, 89}, {"F", 90, 10, 99, 89}};
    for (int i = 0; i < 4; i++) {
        RECT r = four.get_piece(i);
        EXPECT_STREQ(r.name, want[i].name);
        EXPECT_EQ(r.valid, 1);
        EXPECT_EQ(r.x1, want[i].x1);
        EXPECT_EQ(r.y1, want[i].y1);
        EXPECT_EQ(r.x2, want[i].x2);
        EXPECT_EQ(r.y2, want[i].y2);
    }
    EXPECT_EQ(ISECT_RECT(0, 0, 99, 99, 0, 0, 99, 99).get_cnt(), 0);
    EXPECT_EQ(ISECT_RECT(99, 99, 0, 0, 99, 99, 0, 0).get_cnt(), 0);  // normalised
    // The second rectangle reaches three edges of the first, so only C has any pixels. Pieces
    // without pixels are left out of the list, and an index does not stand for a fixed name.
    ISECT_RECT top(0, 0, 99, 99, 0, 50, 99, 99);
    ASSERT_EQ(top.get_cnt(), 1);
    EXPECT_STREQ(top.get_piece(0).name, "C");

    // The arguments span x -5 to 5 and y 0 to 200; piece 2 covers x 0 to 9 and y 10 to 89, which
    // leaves x 0 to 5 and all its rows.
    RECT cut = four.isect(2, 5, 0, -5, 200);  // piece E with corners in any order
    EXPECT_EQ(cut.valid, 1);
    EXPECT_STREQ(cut.name, "E");
    EXPECT_EQ(cut.x1, 0);
    EXPECT_EQ(cut.x2, 5);
    EXPECT_EQ(cut.y1, 10);
    EXPECT_EQ(cut.y2, 89);
    RECT none = four.isect(3, 0, 0, 5, 5);
    EXPECT_EQ(none.valid, 0);
    EXPECT_EQ(none.x2, 0);
    EXPECT_EQ(four.isect(7, 0, 0, 99, 99).valid, 0);
}

namespace {
// Counts pixels with both edges included, hence the + 1. Overlapping segments would be counted
// twice.
long long area(const JSECT_RECT &j) {
    long long a = 0;
    for (int i = 0; i < j.get_cnt(); i++) {
        RECT r = j.get_seg(i);
        a += (long long)(r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1);
    }
    return a;
}
// Counts the segments that hold the pixel, so that an overlap is reported and not just taken as
// covered.
bool covers(const JSECT_RECT &j, int x, int y) {
    int n = 0;
    for (int i = 0; i < j.get_cnt(); i++) {
        RECT r = j.get_seg(i);
        n += x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
    }
    EXPECT_LE(n, 1) << "segments overlap at " << x << "," << y;
    return n == 1;
}
}  // namespace

TEST(JsectRect, CutNamesIdsAndParents) {
    JSECT_RECT j(99, 99, 0, 0);
    ASSERT_EQ(j.get_cnt(), 1);
    EXPECT_STREQ(j.get_seg(0).name, "bse");
    EXPECT_EQ(j.get_seg(0).id, 0);
    EXPECT_EQ(j.get_seg(0).x1, 0);
    // The cut replaces the base by its four remaining pieces. Each has the base's id 0 as its pid,
    // and new ids run on from 1.
    j.isect(40, 40, 59, 59);
    ASSERT_EQ(j.get_cnt(), 4);
    const char *names[] = {"C", "D", "E", "F"};
    for (int i = 0; i < 4; i++) {
        RECT r = j.get_seg(i);
        EXPECT_EQ(r.valid, 1);
        EXPECT_STREQ(r.name, names[i]);
        EXPECT_EQ(r.pid, 0);
        EXPECT_EQ(r.id, i + 1);
    }
    EXPECT_EQ(area(j), 100 * 100 - 20 * 20);
    EXPECT_EQ(j.get_seg(9).valid, 0);
}

TEST(JsectRect, ManyCutsKeepExactCoverAndGrow) {
    JSECT_RECT j(0, 0, 199, 199);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pos(-20, 210), len(0, 30);
    std::vector<RECT> cuts;
    for (int i = 0; i < 60; i++) {
        // The ranges let cuts hang over the edge of the base, miss it, or fall on pixels already
        // removed, and a length of 0 cuts a single row or column. Values in braces are evaluated
        // left to right, so the fixed seed gives the same cuts each run.
        int x = pos(rng), y = pos(rng);
        RECT c = {1, x, y, x + len(rng), y + len(rng), 0, 0, ""};
        cuts.push_back(c);
        j.isect(c.x1, c.y1, c.x2, c.y2);
    }
    EXPECT_GT(j.get_capacity(), 100);
    for (int y = -2; y < 202; y += 3)
        for (int x = -2; x < 202; x += 1) {
            bool in_base = x >= 0 && x <= 199 && y >= 0 && y <= 199;
            bool cut = false;
            for (auto &c : cuts)
                cut |= x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
            EXPECT_EQ(covers(j, x, y), in_base && !cut) << x << "," << y;
        }
    JSECT_RECT copy(j);
    EXPECT_EQ(copy.get_cnt(), j.get_cnt());
    EXPECT_EQ(area(copy), area(j));
}

TEST(JsectRect, InvertAndCutOut) {
    JSECT_RECT empty(0, 0, 9, 9);
    empty.isect(0, 0, 9, 9);
    EXPECT_EQ(empty.get_cnt(), 0);
    // Inverting an empty list gives back the whole new base, which here is larger than the old
    // one.
    empty.invert(5, 5, 20, 30);
    ASSERT_EQ(empty.get_cnt(), 1);
    EXPECT_STREQ(empty.get_seg(0).name, "bse");
    EXPECT_EQ(empty.get_seg(0).x2, 20);
    EXPECT_EQ(empty.get_seg(0).y2, 30);

    JSECT_RECT holes(0, 0, 99, 99);
    holes.isect(10, 10, 19, 19);
    holes.invert(0, 0, 99, 99);  // what the old list did not cover: the hole
    EXPECT_EQ(area(holes), 100);
    EXPECT_TRUE(covers(holes, 15, 15));
    EXPECT_FALSE(covers(holes, 50, 50));

    JSECT_RECT other(0, 0, 49, 99);
    // The result starts as the full base and loses x 0 to 49, leaving 50 columns of 100 rows.
    JSECT_RECT rest(0, 0, 99, 99, other);  // base minus every segment of other
    EXPECT_EQ(area(rest), 50 * 100);
    EXPECT_TRUE(covers(rest, 50, 0));
    EXPECT_FALSE(covers(rest, 49, 0));
}
