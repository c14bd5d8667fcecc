// Costs of the toolkit's inner loops: the hit test over many layers, and
// moving and raising an overlapping frame on a memory screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "raster/clip.h"
#include "raster/screen.h"
#include "toolkit/control_frame.h"

namespace {

// Measures zone lookup over stacked layers, and frames being moved or raised while they overlap
// others on a memory screen. Each benchmark builds its own zones or frames before timing, deletes
// them afterwards and then purges the destroyed zones, so that repeated runs do not pile up
// leftovers.
void BM_HitTest(benchmark::State &state) {
    const int layers = (int)state.range(0), per_layer = 20;
    std::vector<ZONE_ARR *> arr;
    for (int l = 0; l < layers; l++) {
        ZONE_ARR *a = new ZONE_ARR();
        for (int i = 0; i < per_layer; i++) {
            ZONE *z = new ZONE();
            // Zones are 40 apart and shifted by one per layer, so the edges differ between layers.
            z->set_region(i * 40 + l, 0, i * 40 + l + 30, 500);
            a->push(z);
        }
        ZONE_ARR::push_zone_layer(a);
        arr.push_back(a);
    }
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZONE::get_zone(x, 250));
        // 37 and 1000 share no factor, so the probe visits each x from 0 to 999 before repeating.
        // With 4 layers, x = 37 falls in a gap and misses every zone, while x = 74 hits.
        x = (x + 37) % 1000;
    }
    for (ZONE_ARR *a : arr)
        delete a;
    ZONE::purge_destroyed_zones();
}
BENCHMARK(BM_HitTest)->Arg(4)->Arg(40);

// A minimal concrete frame with no controls, a given face colour and a border of 6, leaving little
// but the frame itself to draw.
class FRAME : public CONTROL_FRAME {
  public:
    FRAME(const char *name, int x1, int y1, int x2, int y2, int face) : CONTROL_FRAME(name, CT_CONTROL_FRAME) {
        set_coord(x1, y1, x2, y2);
        colours[COLOUR_PROPERTIES::FACE] = face;
        set_border(_3D_ACTIVE, 6);
    }
    void init_control_frame() override {}
};

void BM_MoveFrame(benchmark::State &state) {
    init_memory_screen(1024, 768);
    reset_clip_region();
    FRAME *under = new FRAME("under", 100, 100, 600, 500, 30);
    FRAME *f = new FRAME("f", 200, 150, 599, 449, 31);
    under->draw();
    f->draw();
    int step = 0;
    for (auto _ : state) {
        // Twenty steps of 3 go down and right, then twenty go back, so the frame drifts at most 60
        // pixels and stays on the screen and over the frame below.
        int d = (step++ % 40) < 20 ? 3 : -3;
        f->move(d, d);
    }
    f->release_image();
    delete f;
    delete under;
    ZONE::purge_destroyed_zones();
}
BENCHMARK(BM_MoveFrame);

void BM_RaiseFrame(benchmark::State &state) {
    init_memory_screen(1024, 768);
    reset_clip_region();
    FRAME *a = new FRAME("a", 100, 100, 500, 400, 30);
    FRAME *b = new FRAME("b", 300, 200, 700, 500, 31);
    FRAME *c = new FRAME("c", 200, 300, 600, 600, 32);
    a->draw();
    b->draw();
    c->draw();
    // Raising in the order of drawing takes the lowest frame each time: after a, b, c are drawn,
    // raising a leaves b lowest, then c. No turn raises a frame that is already on top.
    FRAME *order[3] = {a, b, c};
    int i = 0;
    for (auto _ : state)
        order[i++ % 3]->frame_to_top();
    delete c;
    delete b;
    delete a;
    ZONE::purge_destroyed_zones();
}
BENCHMARK(BM_RaiseFrame);

}  // namespace

BENCHMARK_MAIN();
