// Costs of the drawing window on a memory screen with the shipped layout
// (a 576 x 480 picture area) and 10,000 boxes of 12 x 12 to 40 x 40 pixels
// spread over it:
//   - the full background redraw, turn by turn to the end, against drawing
//     the same objects straight into a block of the picture's size and one
//     put_block (counters: turns, longest_turn_us);
//   - the pick of a click against a bare loop over the same bounding boxes
//     with the 8-pixel margin, a pile of 2,000 objects under the pointer,
//     an edit-mode press (the not_used pass and the pick), one scroll step
//     and one zoom step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/dwin_kinds.h"
#include "raster/block.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "toolkit/slider.h"

namespace {

struct Setup {
    DWIN *window = nullptr;
    Setup(int objects, bool pile) {
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
        init_memory_screen(1024, 768);
        reset_clip_region();
        install_dwin_hooks();
        window = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        window->draw();
        while (BACKGROUND_DRAW::root)
            BACKGROUND_DRAW::dispatch_root();
        DDEV *d = window->get_ddev();
        unsigned seed = 12345;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return (int)((seed >> 8) % (unsigned)n);
        };
        for (int i = 0; i < objects; i++) {
            int x, y, s = 12 + next(29);
            if (pile && i < 2000) {
                x = 280 - s / 2;
                y = 230 - s / 2;
            } else {
                x = next(576 - s);
                y = next(480 - s);
            }
            window->get_gph_obj()->append(BOX_OBJECT::make(d, x, y, x + s - 1, y + s - 1, 16 + next(200)));
        }
    }
    ~Setup() {
        delete window;
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        ZONE::purge_destroyed_zones();
    }
};

void BM_BackgroundRedraw(benchmark::State &state) {
    Setup s((int)state.range(0), false);
    long turns = 0;
    double longest = 0;
    for (auto _ : state) {
        s.window->refresh_drawing();
        while (BACKGROUND_DRAW::root) {
            auto t0 = std::chrono::steady_clock::now();
            BACKGROUND_DRAW::dispatch_root();
            double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            if (us > longest)
                longest = us;
            turns++;
        }
    }
    state.counters["turns"] = (double)turns / (double)state.iterations();
    state.counters["longest_turn_us"] = longest;
}
BENCHMARK(BM_BackgroundRedraw)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same objects drawn straight into a block of the picture's size,
// then one put_block: what the background redraw is measured against.
void BM_DirectRedraw(benchmark::State &state) {
    Setup s((int)state.range(0), false);
    DWIN *w = s.window;
    int xl = w->get_scrn_xlen(), yl = w->get_scrn_ylen();
    for (auto _ : state) {
        SCRN_BLK *b = mak_scrn_blk(xl, yl);
        memset(blk_pixels(b), 0, size_t(xl) * yl);
        SCREEN_MAP m = gen_screen_map(blk_pixels(b), xl, yl);
        SCREEN_MAP former = get_screen_map();
        set_screen_map(m);
        DDEV *d = w->get_ddev();
        d->x_origin += w->get_scrn_x1();
        d->y_origin += w->get_scrn_y1();
        push_clip_region(0, 0, xl - 1, yl - 1);
        for (int i = 0; i < w->get_gph_obj()->get_len(); i++)
            w->get_gph_obj()->get(i)->dwin_draw();
        pop_clip_region();
        d->x_origin -= w->get_scrn_x1();
        d->y_origin -= w->get_scrn_y1();
        set_screen_map(former);
        free(m.alloc);
        put_block(w->get_scrn_x1(), w->get_scrn_y1(), b);
        free(b);
    }
}
BENCHMARK(BM_DirectRedraw)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Pick(benchmark::State &state) {
    Setup s(10000, state.range(0) != 0);
    DWIN *w = s.window;
    int k = 0;
    for (auto _ : state) {
        int x = w->get_scrn_x1() + (k * 37) % 576, y = w->get_scrn_y1() + (k * 53) % 480;
        if (state.range(0))
            x = w->get_scrn_x1() + 280, y = w->get_scrn_y1() + 230;
        benchmark::DoNotOptimize(w->get_gph_obj()->build_selected_object_list(x, y));
        k++;
    }
    state.counters["candidates"] = GPH_OBJ::selection_list_len;
}
BENCHMARK(BM_Pick)->Arg(0)->ArgName("pile")->Arg(1);

// A bare loop over the same bounding boxes with the 8-pixel margin.
void BM_BareBoxLoop(benchmark::State &state) {
    Setup s(10000, false);
    DWIN *w = s.window;
    GPH_OBJ *g = w->get_gph_obj();
    int k = 0;
    for (auto _ : state) {
        int x = (k * 37) % 576 + w->get_scrn_x1() + w->get_ddev()->x_origin;
        int y = (k * 53) % 480 + w->get_scrn_y1() + w->get_ddev()->y_origin;
        int n = 0;
        for (int i = 0; i < g->get_len(); i++) {
            GRAPHIC_OBJECT_CORE *o = g->get(i);
            n += o->get_bx1() - 8 <= x && x <= o->get_bx2() + 8 && o->get_by1() - 8 <= y && y <= o->get_by2() + 8;
        }
        benchmark::DoNotOptimize(n);
        k++;
    }
}
BENCHMARK(BM_BareBoxLoop);

void BM_EditPress(benchmark::State &state) {
    Setup s(10000, false);
    DWIN *w = s.window;
    int k = 0;
    for (auto _ : state) {
        int x = w->get_scrn_x1() + (k * 37) % 576, y = w->get_scrn_y1() + (k * 53) % 480;
        w->get_gph_obj()->build_selected_object_list(x, y);
        benchmark::DoNotOptimize(w->get_gph_obj()->build_first_object_list(nullptr, x, y));
        k++;
    }
}
BENCHMARK(BM_EditPress);

void BM_ScrollStep(benchmark::State &state) {
    Setup s(10000, false);
    DWIN *w = s.window;
    w->slider_slog(500);
    int k = 0;
    for (auto _ : state) {
        w->slider_hlog(k & 1 ? 600 : 400);
        k++;
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_ZoomStep(benchmark::State &state) {
    Setup s(10000, false);
    DWIN *w = s.window;
    int k = 0;
    for (auto _ : state) {
        w->slider_slog(k & 1 ? 600 : 500);
        k++;
    }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
