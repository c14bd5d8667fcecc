// Drawing 1,000 rectangles as members of one group against drawing them
// loose, and one step of a group drag (draw and erase the band with its
// members).
//
// Target: BM_DrawGrouped within 1.2x of BM_DrawLoose.  BM_GroupDragStep
// (the band and the members dithered, drawn and erased in exclusive-or) is
// reported beside them.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "objects/edit_object.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "shapes/group.h"
#include "shapes/group_edit.h"
#include "shapes/rectangle.h"

namespace {

const int kMembers = 1000;
DDEV unit_frame{1, 0, 0, nullptr};

RECTANGLE_OBJECT *member(int i) {
    RECTANGLE_PROPERTY p;
    p.set_colour(1 + i % 14);
    p.set_line_thickness(1);
    int x = 20 + (i * 37) % 900, y = 20 + (i * 53) % 650;
    RECTANGLE_OBJECT *r =
        new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &unit_frame, x, y, x + 40, y + 30, -1, &p, 1, 0);
    r->reregister_object();
    return r;
}

void screen() {
    static bool ready = false;
    if (ready) return;
    init_memory_screen(1024, 768);
    reset_clip_region();
    install_property_loaders();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    ready = true;
}

void BM_DrawLoose(benchmark::State &state) {
    screen();
    std::vector<std::unique_ptr<RECTANGLE_OBJECT>> loose;
    for (int i = 0; i < kMembers; i++) loose.emplace_back(member(i));
    for (auto _ : state)
        for (auto &r : loose) r->dwin_draw();
}
BENCHMARK(BM_DrawLoose);

GROUP_OBJECT *grouped() {
    OBJECT_LIST *l = new OBJECT_LIST();
    for (int i = 0; i < kMembers; i++) l->append(member(i));
    GROUP_OBJECT *g = new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, &unit_frame, 10, 10, 1000, 740, l, -1);
    g->hide_bounding_rectangle();
    return g;
}

void BM_DrawGrouped(benchmark::State &state) {
    screen();
    std::unique_ptr<GROUP_OBJECT> g(grouped());
    for (auto _ : state) g->dwin_draw();
}
BENCHMARK(BM_DrawGrouped);

void BM_GroupDragStep(benchmark::State &state) {
    screen();
    std::unique_ptr<GROUP_OBJECT> g(grouped());
    EDIT_OBJECT_LIST list(nullptr);
    EDIT_OBJECT_CONTEXT ctx(nullptr, &list);
    g->build_edit_object(&ctx, 500, 300);
    int k = 0;
    for (auto _ : state) {
        int x = 500 + (k & 7), y = 300 + (k & 3);
        list.draw_alpha_all_objects(x, y);
        list.erase_alpha_all_objects(x, y);
        k++;
    }
}
BENCHMARK(BM_GroupDragStep);

}  // namespace

BENCHMARK_MAIN();
