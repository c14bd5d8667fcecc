// Figures, fills and text of the raster layer.
//
// The drawing benchmarks run on a memory screen (null window back end).
// With a display in $DISPLAY and VELM_BENCH_X=1 the text benchmarks also
// run on the real window and report the X requests one string costs
// (counter "x_requests"), which must not grow with the string's length.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "raster/arc.h"
#include "raster/block.h"
#include "raster/circle.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/polygon.h"
#include "raster/screen.h"
#include "raster/thick_line.h"
#include "raster/xwin.h"
#include "settings/db.h"

namespace {

// Makes the 1024 by 1024 memory screen on the first call, and again whenever target_is_screen()
// answers true, so that a drawing benchmark gets its memory target back. Otherwise the existing
// screen is kept. The clip region is reset on every call, so no benchmark inherits a clip.
void memory_screen() {
    static bool done = false;
    if (!done || target_is_screen()) {
        init_memory_screen(1024, 1024);
        done = true;
    }
    reset_clip_region();
}

void BM_CircleOutline(benchmark::State &st) {
    memory_screen();
    int r = int(st.range(0));
    for (auto _ : st) draw_circle(512, 512, r, 7, 1);
    // One item is one circle, so the reported rate is circles per second.
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_CircleOutline)->Arg(10)->Arg(100)->Arg(400);

void BM_CircleOutlineWidth5(benchmark::State &st) {
    memory_screen();
    int r = int(st.range(0));
    for (auto _ : st) draw_circle(512, 512, r, 7, 5);
}
BENCHMARK(BM_CircleOutlineWidth5)->Arg(100)->Arg(400);

void BM_CircleSolid(benchmark::State &st) {
    memory_screen();
    int r = int(st.range(0));
    for (auto _ : st) draw_solid_circle(512, 512, r, 7);
}
BENCHMARK(BM_CircleSolid)->Arg(10)->Arg(100)->Arg(400);

void BM_CircleSolidPattern(benchmark::State &st) {
    memory_screen();
    for (auto _ : st) draw_solid_circle(512, 512, int(st.range(0)), 256 + 3);
}
BENCHMARK(BM_CircleSolidPattern)->Arg(100);

// A kept record moved and redrawn, as the circle shape does.
void BM_CircleRecordRedraw(benchmark::State &st) {
    memory_screen();
    // The record is built once, outside the loop, so only moving and redrawing it are timed. It
    // belongs to this function, which releases it with free().
    ELIPSE *e = describe_circle(512, 512, int(st.range(0)));
    int k = 0;
    for (auto _ : st) {
        // The mask keeps the x centre between 400 and 463 and then starts over: k = 63 gives 463,
        // k = 64 gives 400 again. With radius 100 the circle stays within x 300 to 563, inside the
        // screen.
        relocate_circle(e, 400 + (k++ & 63), 512);
        xdraw_elipse(e, 0x800F, 1);
    }
    free(e);
}
BENCHMARK(BM_CircleRecordRedraw)->Arg(100);

void BM_EllipseOutline(benchmark::State &st) {
    memory_screen();
    int r = int(st.range(0));
    // The height is a third of r in integer division: r = 100 passes the point (612, 545), r = 400
    // passes (912, 645).
    for (auto _ : st) draw_elipse(512, 512, 512 + r, 512 + r / 3, 7, 1);
}
BENCHMARK(BM_EllipseOutline)->Arg(100)->Arg(400);

void BM_EllipseSolid(benchmark::State &st) {
    memory_screen();
    int r = int(st.range(0));
    for (auto _ : st) draw_solid_elipse(512, 512, 512 + r, 512 + r / 3, 7);
}
BENCHMARK(BM_EllipseSolid)->Arg(100)->Arg(400);

void BM_ArcHalf(benchmark::State &st) {
    memory_screen();
    int r = int(st.range(0));
    // The two end points lie opposite each other on the horizontal through (512, 512), which makes
    // the arc a half circle.
    for (auto _ : st) draw_arc(512, 512, 512 + r, 512, 512 - r, 512, 7);
}
BENCHMARK(BM_ArcHalf)->Arg(100)->Arg(400);

void BM_ArcDotted(benchmark::State &st) {
    memory_screen();
    float r = float(st.range(0));
    for (auto _ : st) benchmark::DoNotOptimize(draw_dither_arc(512 + r, 512, 512 - r, 512, M_PI, 0x800F));
}
BENCHMARK(BM_ArcDotted)->Arg(100)->Arg(400);

// The corners of a regular polygon of radius 300 about (512, 512).
std::vector<POINT> regular_polygon(int sides) {
    std::vector<POINT> v;
    for (int i = 0; i < sides; i++) {
        double a = 2 * M_PI * i / sides;
        // Rounds to the nearest pixel, where a plain cast would cut the fraction off. With 3
        // sides, corner 1 has y = 512 + 259.8, which gives 772 and not 771.
        v.push_back(POINT{int(lround(512 + 300 * cos(a))), int(lround(512 + 300 * sin(a)))});
    }
    return v;
}

void BM_PolygonFill(benchmark::State &st) {
    memory_screen();
    int sides = int(st.range(0));
    // The corners are computed before the loop, so the trigonometry is not timed.
    std::vector<POINT> v = regular_polygon(sides);
    for (auto _ : st) draw_fill_poly(sides, v.data(), 9);
}
BENCHMARK(BM_PolygonFill)->Arg(3)->Arg(16)->Arg(255);

void BM_PolygonOutline(benchmark::State &st) {
    memory_screen();
    int sides = int(st.range(0));
    std::vector<POINT> v = regular_polygon(sides);
    for (auto _ : st)
        for (int i = 0; i < sides; i++) {
            // The modulo closes the outline: with 16 sides, edge 15 runs from corner 15 back to
            // corner 0.
            const POINT &a = v[size_t(i)], &b = v[size_t((i + 1) % sides)];
            draw_line(a.x, a.y, b.x, b.y, 9, 3);
        }
}
BENCHMARK(BM_PolygonOutline)->Arg(16)->Arg(255);

void BM_TextWriteStr(benchmark::State &st) {
    memory_screen();
    std::string s(size_t(st.range(0)), 'W');
    // The string goes through the "%s" format, so formatting is part of the measured time.
    for (auto _ : st) benchmark::DoNotOptimize(default_font->write_str(10, 10, "%s", s.c_str()));
    // Items are characters, not strings, which makes the rates for lengths 10 and 80 comparable.
    st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(BM_TextWriteStr)->Arg(10)->Arg(80);

void BM_TextXlatReset(benchmark::State &st) {
    memory_screen();
    // Starts from a reset table, so the two entries set next do not depend on what another user of
    // it, such as draw_xlat(), put there.
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, 3);
    set_xlat_colour_tbl(15, 8);
    for (auto _ : st) benchmark::DoNotOptimize(default_font->write_xlat_str_reset(10, 10, 400, "status: all well"));
}
BENCHMARK(BM_TextXlatReset);

// ---- on a real window ----

bool x_screen() {
    // -1 means not tried yet, 0 no window, 1 window ready. The environment is read and the window
    // opened only on the first call; later calls reuse the answer.
    static int state = -1;
    if (state < 0) {
        state = 0;
        const char *on = getenv("VELM_BENCH_X");
        // Only the first character is tested, so "1" and "10" both switch the window on and "yes"
        // does not.
        if (on && *on == '1' && getenv("DISPLAY")) {
            // The settings (screen size) from the shipped velm.ini, or from
            // the directory named by VELM_BENCH_LAUNCH_DIR.
            const char *dir = getenv("VELM_BENCH_LAUNCH_DIR");
            if (!launch_dir) launch_dir = strdup(dir ? dir : VELM_SOURCE_DIR "/data");
            init_screen();
            reset_clip_region();
            state = 1;
        }
    }
    if (state == 1) reset_clip_region();
    return state == 1;
}

void count_requests(benchmark::State &st, int (*draw)(int n)) {
    if (!x_screen()) {
        st.SkipWithError("no X display (set DISPLAY and VELM_BENCH_X=1)");
        return;
    }
    Display *d = display;
    // Flushes the requests queued so far and waits for the server, before the starting serial
    // number is taken.
    XSync(d, False);
    unsigned long before = NextRequest(d);
    long strings = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(draw(int(st.range(0))));
        strings++;
    }
    XSync(d, False);
    unsigned long after = NextRequest(d);
    // The closing XSync() sends one request of its own, hence the -1. If the serial goes from 100
    // to 131 over 10 strings, that is 30 requests, or 3 a string. The inner test avoids dividing
    // by zero when no string was drawn.
    st.counters["x_requests"] = double(after - before - 1) / double(strings ? strings : 1);
    st.counters["backend"] = xwin_backend->kind();
}

int draw_plain(int n) {
    static char s[1024];
    memset(s, 'M', size_t(n));
    // The terminator needs its own byte, so n may be at most 1023.
    s[n] = 0;
    return default_font->write_str(5, 5, "%s", s);
}

int draw_xlat(int n) {
    static char s[1024];
    memset(s, 'a', size_t(n));
    s[n] = 0;
    // The table is set up on each call, so this work is inside the measured loop.
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, 1);
    set_xlat_colour_tbl(15, 14);
    return default_font->write_xlat_str(5, 40, "%s", s);
}

int draw_outline(int n) {
    int k = 0;
    for (int i = 0; i < n; i++) k += default_font->write_char_outline(5 + 9 * i, 80, 'X', 0x800F);
    return k;
}

void BM_XTextPlain(benchmark::State &st) { count_requests(st, draw_plain); }
BENCHMARK(BM_XTextPlain)->Arg(1)->Arg(10)->Arg(100);
void BM_XTextXlat(benchmark::State &st) { count_requests(st, draw_xlat); }
BENCHMARK(BM_XTextXlat)->Arg(1)->Arg(10)->Arg(100);
// Characters one by one: one refresh each.
void BM_XTextOutlineChars(benchmark::State &st) { count_requests(st, draw_outline); }
BENCHMARK(BM_XTextOutlineChars)->Arg(1)->Arg(10);

void BM_XSolidCircle(benchmark::State &st) {
    if (!x_screen()) {
        st.SkipWithError("no X display (set DISPLAY and VELM_BENCH_X=1)");
        return;
    }
    for (auto _ : st) draw_solid_circle(300, 300, int(st.range(0)), 7);
    // The sync follows the loop, so waiting for the server to finish what is still queued is not
    // timed.
    XSync(display, False);
}
BENCHMARK(BM_XSolidCircle)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
