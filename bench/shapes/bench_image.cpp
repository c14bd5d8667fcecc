// Scaling pictures for the screen: scale_image and the scaled put_block
// against a bare nearest-neighbour loop with the same index rule into a
// plain buffer, and an image whose frame is ten times the window (drawn
// from the source) against one that fits (drawn from its screen picture).
//
// Targets: BM_ScaleImage and BM_PutScaled within 1.2x of BM_BareNearest
// for each size; BM_DrawHugeFrame within 1.5x of BM_DrawFittingFrame.
// BM_ImageDragStep: one pointer step of a 400 x 300 image being moved
// (the old band erased, the uncovered strips cleared, the picture put).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "objects/property.h"
#include "raster/block.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "shapes/image.h"
#include "shapes/image_edit.h"

namespace {

void screen() {
    static bool ready = false;
    if (ready) return;
    init_memory_screen(1024, 1024);
    reset_clip_region();
    install_property_loaders();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    ready = true;
}

SCRN_BLK *picture(int n) {
    SCRN_BLK *b = mak_scrn_blk(n, n);
    unsigned char *p = reinterpret_cast<unsigned char *>(b + 1);
    for (long i = 0; i < (long)n * n; i++) p[i] = (unsigned char)(i * 31 + (i >> 7));
    return b;
}

void sizes(benchmark::internal::Benchmark *b) {
    b->Args({256, 1024})->Args({2048, 512})->Args({4096, 1024});
}

void BM_BareNearest(benchmark::State &state) {
    int n = (int)state.range(0), m = (int)state.range(1);
    SCRN_BLK *src = picture(n);
    std::vector<unsigned char> out(size_t(m) * m);
    const unsigned char *sp = reinterpret_cast<const unsigned char *>(src + 1);
    for (auto _ : state) {
        long long step = ((long long)n << 16) / m;
        for (int j = 0; j < m; j++) {
            const unsigned char *row = sp + long((j * step) >> 16) * n;
            unsigned char *o = out.data() + size_t(j) * m;
            for (int i = 0; i < m; i++) o[i] = row[(i * step) >> 16];
        }
        benchmark::DoNotOptimize(out.data());
    }
    free(src);
}
BENCHMARK(BM_BareNearest)->Apply(sizes);

void BM_ScaleImage(benchmark::State &state) {
    int n = (int)state.range(0), m = (int)state.range(1);
    SCRN_BLK *src = picture(n);
    for (auto _ : state) {
        SCRN_BLK *d = scale_image(src, m, m);
        benchmark::DoNotOptimize(d);
        free(d);
    }
    free(src);
}
BENCHMARK(BM_ScaleImage)->Apply(sizes);

void BM_PutScaled(benchmark::State &state) {
    screen();
    int n = (int)state.range(0), m = (int)state.range(1);
    SCRN_BLK *src = picture(n);
    for (auto _ : state) put_block(0, 0, src, m, m);
    free(src);
}
BENCHMARK(BM_PutScaled)->Apply(sizes);

void draw_frame(benchmark::State &state, int side) {
    screen();
    IMAGE_OBJECT *im = IMAGE_OBJECT::create_new_object(nullptr, 0, 0, side - 1, side - 1, picture(512), nullptr, 3);
    im->make_connected(1);
    for (auto _ : state) im->draw_object(3);
    delete im;
}
void BM_DrawFittingFrame(benchmark::State &state) { draw_frame(state, 1024); }
void BM_DrawHugeFrame(benchmark::State &state) { draw_frame(state, 10240); }
BENCHMARK(BM_DrawFittingFrame);
BENCHMARK(BM_DrawHugeFrame);

void BM_ImageDragStep(benchmark::State &state) {
    screen();
    DDEV d;
    d.scale = 1;
    IMAGE_OBJECT *im = IMAGE_OBJECT::create_new_object(&d, 100, 100, 499, 399, picture(40), nullptr, 3);
    EDIT_OBJECT *e = im->make_edit_obj(200, 200);
    int x = 200;
    e->draw_alpha_object(x, 200);
    for (auto _ : state) {
        e->erase_alpha_object(x, 200);
        int next = x == 200 ? 201 : 200;
        e->predraw_alpha_object(next, 200);
        e->draw_alpha_object(next, 200);
        x = next;
    }
    delete e;
    delete im;
}
BENCHMARK(BM_ImageDragStep);

}  // namespace

BENCHMARK_MAIN();
