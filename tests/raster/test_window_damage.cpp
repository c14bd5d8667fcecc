// The window damage: drawing on the screen marks rectangles, and only a
// flush sends them, as puts of the frame buffer's pixels that cover every
// changed pixel, never more than the list holds, and nothing twice.
#include <gtest/gtest.h>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/line.h"
#include "raster/pixel.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "test_screen_util.h"

#include <algorithm>
#include <climits>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int W = 320, H = 200;

// Keeps a copy of the window as the puts leave it.
class WINDOW_COPY : public XWIN_BACKEND {
  public:
    struct PUT {
        int x, y, w, h;
    };
    std::vector<PUT> puts;
    std::vector<unsigned char> shown = std::vector<unsigned char>(size_t(W) * H, 0);
    XWIN_KIND kind() const override { return XWIN_NULL; }
    void put_pixels(const unsigned char *src, int stride, int dx, int dy, int w, int h) override {
        puts.push_back(PUT{dx, dy, w, h});
        for (int y = 0; y < h; y++)
            memcpy(&shown[size_t(dy + y) * W + dx], src + long(y) * stride, size_t(w));
    }
    void store_colours(int, int, const unsigned char (*)[3]) override {}
    void define_cursor(unsigned long) override {}
    long area() const {
        long a = 0;
        for (const PUT &p : puts)
            a += long(p.w) * p.h;
        return a;
    }
};

class WindowDamage : public ::testing::Test {
  protected:
    void SetUp() override {
        init_memory_screen(W, H);
        reset_clip_region();
        saved = xwin_backend;
        xwin_backend = &win;
    }
    void TearDown() override {
        x11_flush();
        xwin_backend = saved;
    }
    bool window_shows_buffer() const { return memcmp(win.shown.data(), screen_base, size_t(W) * H) == 0; }
    WINDOW_COPY win;
    XWIN_BACKEND *saved = nullptr;
};

TEST_F(WindowDamage, NothingReachesTheWindowBeforeAFlush) {
    draw_solid_box(10, 10, 50, 40, 7);
    draw_line(0, 0, 100, 60, 9);
    EXPECT_TRUE(win.puts.empty());
    EXPECT_GT(x11_damage_cnt(), 0);
    x11_flush();
    EXPECT_EQ(x11_damage_cnt(), 0);
    EXPECT_FALSE(win.puts.empty());
    EXPECT_TRUE(window_shows_buffer());
    // A second flush has nothing left to send.
    size_t sent = win.puts.size();
    x11_flush();
    EXPECT_EQ(win.puts.size(), sent);
}

TEST_F(WindowDamage, RectanglesThatMeetBecomeOnePut) {
    struct CASE {
        const char *what;
        std::vector<std::array<int, 4>> boxes;
        size_t puts;
        long area;
    } cases[] = {
        {"overlapping", {{10, 10, 29, 29}, {20, 20, 39, 39}}, 1, 30L * 30},
        {"side by side", {{10, 10, 19, 19}, {20, 10, 29, 19}}, 1, 20L * 10},
        {"one inside the other", {{10, 10, 59, 59}, {20, 20, 29, 29}}, 1, 50L * 50},
        {"apart", {{10, 10, 19, 19}, {40, 40, 49, 49}}, 2, 200},
        {"apart by one pixel", {{10, 10, 19, 19}, {21, 10, 30, 19}}, 2, 200},
        {"a bridge between two", {{10, 10, 19, 19}, {60, 10, 69, 19}, {15, 12, 65, 14}}, 1, 60L * 10},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        x11_flush();
        win.puts.clear();
        int colour = 3;
        for (const std::array<int, 4> &b : c.boxes)
            draw_solid_box(b[0], b[1], b[2], b[3], colour++);
        x11_flush();
        EXPECT_EQ(win.puts.size(), c.puts);
        EXPECT_EQ(win.area(), c.area);
        EXPECT_TRUE(window_shows_buffer());
    }
}

TEST_F(WindowDamage, AFullListFoldsButCoversEveryChange) {
    // A grid of small boxes far apart: more than the list holds.
    for (int i = 0; i < 60; i++)
        draw_solid_box(5 + (i % 10) * 30, 5 + (i / 10) * 30, 9 + (i % 10) * 30, 9 + (i / 10) * 30, 20 + i);
    EXPECT_LE(x11_damage_cnt(), X11_DAMAGE_MAX);
    x11_flush();
    EXPECT_LE(win.puts.size(), size_t(X11_DAMAGE_MAX));
    EXPECT_TRUE(window_shows_buffer());
    // The kept rectangles never overlap: no pixel is sent twice.
    std::vector<int> hits(size_t(W) * H, 0);
    for (const WINDOW_COPY::PUT &p : win.puts)
        for (int y = p.y; y < p.y + p.h; y++)
            for (int x = p.x; x < p.x + p.w; x++)
                hits[size_t(y) * W + x]++;
    EXPECT_LE(*std::max_element(hits.begin(), hits.end()), 1);
}

TEST_F(WindowDamage, EveryPrimitiveMarksWhatItChanged) {
    // Random drawing of every kind, with the window compared after each
    // flush; exclusive-or twice gives the picture back in both.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> cx(-30, W + 30), cy(-30, H + 30), col(0, 255);
    SCRN_BLK *b = mak_scrn_blk(21, 13);
    for (int i = 0; i < 21 * 13; i++)
        blk_pixels(b)[i] = (unsigned char)col(rng);
    for (int turn = 0; turn < 40; turn++) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        draw_line(cx(rng), cy(rng), cx(rng), cy(rng), col(rng));
        draw_line(cx(rng), cy(rng), cx(rng), cy(rng), 0x8000 | col(rng));
        draw_line(cx(rng), 50, cx(rng), 50, col(rng));
        draw_line(70, cy(rng), 70, cy(rng), 0x800F);
        draw_dither_line(cx(rng), cy(rng), cx(rng), cy(rng), col(rng), 0x33, 6);
        draw_box(cx(rng), cy(rng), cx(rng), cy(rng), XOR_WHITE);
        draw_solid_box(cx(rng), cy(rng), cx(rng), cy(rng), 256 + turn % 16);
        draw_solid_box(cx(rng), cy(rng), cx(rng), cy(rng), 0x8000 | col(rng));
        fill_pixel(cx(rng), cy(rng), col(rng));
        put_block(cx(rng), cy(rng), b);
        put_block(cx(rng), cy(rng), b, 40, 9);
        POINT pts[50];
        for (int i = 0; i < 50; i++)
            pts[i] = POINT{cx(rng), cy(rng)};
        draw_fill_pixel_list(pts, 50, 0, 0, 0x8000 | (256 + 3));
        draw_fill_pixel_list(pts, 50, 3, 3, col(rng), 3);
        x11_flush();
        ASSERT_TRUE(window_shows_buffer());
    }
    free(b);
}

// The pixels a point list gives when each one is tested against the clip
// region: the one-pixel list with its colour, pattern or exclusive-or, and
// for a thicker list the whole brush at every point.
struct LIST_RESULT {
    std::vector<unsigned char> pixels;
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;  // box of what is drawn
    void put(long long x, long long y, unsigned char b, bool x_or) {
        CLIP_RECT c = get_clip_region();
        if (x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2)
            return;
        unsigned char &p = pixels[size_t(y) * W + size_t(x)];
        p = x_or ? (unsigned char)(p ^ b) : b;
        x1 = std::min(x1, int(x)), y1 = std::min(y1, int(y));
        x2 = std::max(x2, int(x)), y2 = std::max(y2, int(y));
    }
};
LIST_RESULT list_one_pixel_at_a_time(const std::vector<POINT> &pts, int dx, int dy, int colour, int thickness) {
    LIST_RESULT r;
    r.pixels.assign(screen_base, screen_base + size_t(W) * H);
    bool x_or = is_xor_colour(colour);
    std::set<std::pair<long long, long long>> brushed;
    for (const POINT &p : pts) {
        long long x = (long long)p.x + dx, y = (long long)p.y + dy;
        if (thickness == 1) {
            unsigned char b = is_pattern_colour(colour) && x >= 0 && y >= 0
                                  ? pattern_byte(pattern_of_colour(colour), int(x), int(y))
                                  : (unsigned char)colour;
            r.put(x, y, b, x_or);
        } else {
            int t = std::min(thickness, 10);
            for (int i = 0; i < get_brush_size(t); i++)
                brushed.insert({x + get_brush(t)[i].x, y + get_brush(t)[i].y});
        }
    }
    for (const auto &q : brushed)
        r.put(q.first, q.second, (unsigned char)colour, false);
    return r;
}

TEST_F(WindowDamage, PointListsDrawAndMarkWhatTestingEachPixelGives) {
    // A path of steps, a standing point and a jump, with a known box.
    std::vector<POINT> path;
    for (int i = 0; i < 40; i++)
        path.push_back(POINT{i, i / 3});
    path.push_back(POINT{39, 13});
    path.push_back(POINT{60, 25});
    path.push_back(POINT{59, 24});
    struct PLACE {
        const char *what;
        std::array<int, 4> clip;  // x1, y1, x2, y2
        int dx, dy;
    } places[] = {
        {"well inside", {0, 0, W - 1, H - 1}, 50, 40},
        {"touching every edge of the region", {30, 20, 90, 45}, 30, 20},
        {"one pixel past the right edge", {30, 20, 89, 45}, 30, 20},
        {"one pixel past the top edge", {30, 21, 90, 45}, 30, 20},
        {"across the screen's corner", {0, 0, W - 1, H - 1}, -20, -5},
        {"wholly outside the region", {100, 100, 150, 150}, 10, 10},
        {"moved past the int range", {0, 0, W - 1, H - 1}, INT_MAX - 20, 10},
        {"moved back from past the int range", {0, 0, W - 1, H - 1}, INT_MIN + 100, 0},
    };
    const int colours[] = {5, 0x8000 | 0x3C, 256 + 7, 0x8000 | (256 + 3)};
    std::mt19937 rng(11);
    for (const PLACE &pl : places)
        for (int thickness : {1, 2, 3, 7, 10, 25})
            for (int colour : colours) {
                if (thickness > 1 && colour != 5)
                    continue;  // thick lists are drawn in plain colours only
                SCOPED_TRACE(std::string(pl.what) + ", thickness " + std::to_string(thickness) + ", colour " +
                             std::to_string(colour));
                std::vector<POINT> pts = path;
                // The int-range cases shift the points the other way first,
                // so that only the sum lands on the screen.
                if (pl.dx == INT_MIN + 100)
                    for (POINT &p : pts)
                        p.x += INT_MAX - 70;
                if (pl.dx == INT_MAX - 20)
                    for (POINT &p : pts)
                        p.x -= INT_MAX - 30;
                for (size_t i = 0; i < size_t(W) * H; i++)
                    screen_base[i] = (unsigned char)rng();
                x11_flush();
                win.puts.clear();
                win.shown.assign(screen_base, screen_base + size_t(W) * H);
                push_clip_region(pl.clip[0], pl.clip[1], pl.clip[2], pl.clip[3]);
                LIST_RESULT want = list_one_pixel_at_a_time(pts, pl.dx, pl.dy, colour, thickness);
                draw_fill_pixel_list(pts.data(), int(pts.size()), pl.dx, pl.dy, colour, thickness);
                pop_clip_region();
                ASSERT_TRUE(std::equal(want.pixels.begin(), want.pixels.end(), screen_base));
                if (want.x1 > want.x2) {
                    EXPECT_EQ(x11_damage_cnt(), 0);
                } else {
                    ASSERT_EQ(x11_damage_cnt(), 1);
                    int x1, y1, x2, y2;
                    x11_damage_rect(0, x1, y1, x2, y2);
                    EXPECT_EQ((std::array<int, 4>{x1, y1, x2, y2}),
                              (std::array<int, 4>{want.x1, want.y1, want.x2, want.y2}));
                }
                x11_flush();
                EXPECT_TRUE(window_shows_buffer());
            }
}

TEST_F(WindowDamage, ALineMarksTheBoxOfItsPixels) {
    // Lines wholly inside the region, in every direction and slope, and one
    // that the region cuts.
    struct CASE {
        int x1, y1, x2, y2;
    } cases[] = {{10, 10, 100, 40}, {100, 40, 10, 10}, {10, 90, 40, 5}, {40, 5, 10, 90}, {5, 5, 60, 60},
                 {60, 5, 5, 60},    {7, 50, 300, 52}, {150, 3, 149, 190}, {-40, -10, 90, 120}};
    for (const CASE &c : cases)
        for (int colour : {9, 0x8000 | 0x0F}) {
            SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " + std::to_string(c.x2) + "," +
                         std::to_string(c.y2));
            x11_flush();
            draw_line(c.x1, c.y1, c.x2, c.y2, colour);
            PIXELS px = unclipped_inside(c.x1, c.y1, c.x2, c.y2, get_clip_region());
            ASSERT_FALSE(px.empty());
            long long x1 = px[0].first, y1 = px[0].second, x2 = x1, y2 = y1;
            for (const auto &q : px) {
                x1 = std::min(x1, q.first), x2 = std::max(x2, q.first);
                y1 = std::min(y1, q.second), y2 = std::max(y2, q.second);
            }
            ASSERT_EQ(x11_damage_cnt(), 1);
            int a, b, d, e;
            x11_damage_rect(0, a, b, d, e);
            EXPECT_EQ((std::array<long long, 4>{a, b, d, e}), (std::array<long long, 4>{x1, y1, x2, y2}));
            x11_flush();
            EXPECT_TRUE(window_shows_buffer());
        }
}

// A dotted line marks the box of the pixels it drew, which its dots bound
// whether or not they fall on the line's ends: in every direction, cut by
// the region, with patterns that leave either end out, and none when no
// dot is drawn.
TEST_F(WindowDamage, ADottedLineMarksTheBoxOfTheDotsItDrew) {
    struct CASE {
        int x1, y1, x2, y2;
        long pattern;
        int length;
    } cases[] = {{10, 10, 100, 40, 0x1F, 7},   {100, 40, 10, 10, 0x1F, 7},  {10, 90, 40, 5, 0x855, 16},
                 {40, 5, 10, 90, 0x855, 16},   {5, 5, 60, 60, 0x1E, 7},     {60, 5, 5, 60, 0x1E, 7},
                 {7, 50, 300, 52, 0x1F, 7},    {150, 3, 149, 190, 0x1F, 7}, {-40, -10, 90, 120, 0x855, 16},
                 {30, 30, 30, 30, 0x1F, 7},    {30, 30, 36, 30, 0x1E, 7},   {30, 30, 36, 30, 0x0, 7},
                 {12, 170, 12, 160, 0x2, 40},  {250, 5, 330, 80, 0x1F, 7},
                 // Ending in the gap before a turn's first dot: the last dot
                 // drawn is the previous turn's last.
                 {30, 30, 37, 30, 0x1E, 7},    {20, 100, 34, 96, 0x1E, 7},  {90, 60, 90, 74, 0x1E, 7}};
    for (const CASE &c : cases)
        for (int colour : {9, 0x8000 | 0x0F}) {
            SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " to " + std::to_string(c.x2) + "," +
                         std::to_string(c.y2) + " pattern " + std::to_string(c.pattern));
            memset(screen_base, 0, size_t(W) * H);
            x11_refresh_screen(0, 0, W - 1, H - 1);
            x11_flush();
            draw_dither_line(c.x1, c.y1, c.x2, c.y2, colour, c.pattern, c.length);
            int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++)
                    if (screen_base[size_t(y) * W + x] != 0)
                        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
            if (x1 > x2) {
                EXPECT_EQ(x11_damage_cnt(), 0);
                continue;
            }
            ASSERT_EQ(x11_damage_cnt(), 1);
            int a, b, d, e;
            x11_damage_rect(0, a, b, d, e);
            EXPECT_EQ((std::array<int, 4>{a, b, d, e}), (std::array<int, 4>{x1, y1, x2, y2}));
            x11_flush();
            EXPECT_TRUE(window_shows_buffer());
        }
}

TEST_F(WindowDamage, DrawingIntoMemoryMarksNothing) {
    x11_flush();
    std::vector<unsigned char> pixels(40 * 30, 0);
    SCREEN_MAP saved_map = get_screen_map();
    SCREEN_MAP m = gen_screen_map(pixels.data(), 40, 30);
    set_screen_map(m);
    push_clip_region(0, 0, 39, 29);
    draw_solid_box(0, 0, 39, 29, 5);
    draw_line(0, 0, 39, 29, 0x800F);
    pop_clip_region();
    set_screen_map(saved_map);
    free(m.alloc);
    EXPECT_EQ(x11_damage_cnt(), 0);
}

// A watch gathers the bounding rectangle of what is marked while it is set,
// cut to the screen, whether or not the window was sent anything between;
// nothing marked before or after it counts.
TEST_F(WindowDamage, AWatchBoundsWhatWasMarkedWhileItWasSet) {
    draw_solid_box(0, 0, 5, 5, 3);
    X11_DAMAGE_WATCH w;
    EXPECT_TRUE(w.empty());
    x11_watch_damage(&w);
    EXPECT_EQ(x11_damage_watch(), &w);
    draw_line(100, 50, 140, 90, 9);
    x11_flush();
    draw_solid_box(W - 20, 100, W + 40, 110, 7);  // reaches past the screen
    x11_watch_damage(nullptr);
    draw_solid_box(10, 150, 60, H + 10, 4);
    EXPECT_EQ(x11_damage_watch(), nullptr);
    EXPECT_EQ(w.x1, 100);
    EXPECT_EQ(w.y1, 50);
    EXPECT_EQ(w.x2, W - 1);
    EXPECT_EQ(w.y2, 110);
}

}  // namespace
