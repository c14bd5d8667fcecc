// Shapes on a memory screen.
//
// Targets: 10,000 random objects of a kind drawn plain and dithered
// through draw_object within 1.3x of BM_Primitives (the bare primitive
// calls for the same figures); distance_to_object per object beside
// BM_InsideBox (inside_bounding_rectangle(x, y, 8) per object), lines off
// the shape within 10x of it; building one drag among 10,000 objects, per
// object.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "objects/edit_object.h"
#include "objects/glue_point_list.h"
#include "objects/property.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/line.h"
#include "raster/screen.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/polygon.h"
#include "shapes/rectangle.h"
#include "shapes/rectangle_edit.h"

namespace {

// Compares drawing, hit testing and drag building on shape objects with bare calls for the same
// figures. One World, built on first use, holds the objects and beside them the plain coordinates,
// filled in step so that index i means the same shape in both. The benchmarks fetch it before
// their timed loops and pick a kind by number. BM_BuildDrag also assembles a window of its own and
// lends it to the shape hooks while it runs.
const int kObjects = 10000;
DDEV ddev;

// The values index objects[] and figures[], which have three entries. BM_BuildDrag alone also
// accepts 3, and turns it into one of these before indexing.
enum Kind { K_LINE = 0, K_RECT = 1, K_POLY = 2 };

struct Figure {
    int x1, y1, x2, y2, n;  // a line, a rectangle, or a polygon's centre, vertex and side count
    std::vector<POINT> corners;
};

struct World {
    std::vector<GRAPHIC_OBJECT_CORE *> objects[3];
    std::vector<Figure> figures[3];
    // Rectangles of a large drawing, as a drag meets them: small and apart.
    std::vector<GRAPHIC_OBJECT_CORE *> spread;
    World() {
        init_memory_screen(1024, 768);
        reset_clip_region();
        install_property_loaders();
        install_glue_loaders();
        install_shape_loaders();
        DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        ddev.scale = 1;
        // The fixed seed gives the same figures in every run of one build. Every draw advances the
        // generator, so adding or moving one changes all the figures after it.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> X(0, 1023), Y(0, 767), R(5, 60), N(3, 12);
        LINE_PROPERTY lp;
        lp.set_colour(5);
        lp.set_line_thickness(1);
        RECTANGLE_PROPERTY rp;
        rp.set_colour(6);
        rp.set_line_thickness(1);
        POLYGON_PROPERTY pp;
        pp.set_colour(7);
        pp.set_line_thickness(1);
        for (int i = 0; i < kObjects; i++) {
            Figure f{X(rng), Y(rng), X(rng), Y(rng), 0, {}};
            LINE_OBJECT *l = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, f.x1, f.y1, f.x2, f.y2, -1, &lp, 1, 0);
            l->reregister_object();
            objects[K_LINE].push_back(l);
            figures[K_LINE].push_back(f);

            RECTANGLE_OBJECT *r =
                new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &ddev, f.x1, f.y1, f.x2, f.y2, -1, &rp, 1, 0);
            r->reregister_object();
            objects[K_RECT].push_back(r);
            // Corners are read back from the object and not copied from f, so the bare calls and
            // the presses use the ones it holds, whatever order the random points came in.
            figures[K_RECT].push_back(Figure{r->get_x1(), r->get_y1(), r->get_x2(), r->get_y2(), 0, {}});

            // The given vertex lies rr to the right of the centre. With cx up to 1023 and rr up to
            // 60, a polygon can reach past the screen edge, so clipping is part of the drawing
            // times.
            int cx = X(rng), cy = Y(rng), rr = R(rng), n = N(rng);
            POLYGON_OBJECT *p = new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &ddev, n, cx, cy, cx + rr, cy,
                                                   0, -1, &pp, 1, 0);
            p->reregister_object();
            objects[K_POLY].push_back(p);
            Figure pf{cx, cy, cx + rr, cy, n, {}};
            // Corner k is the first end of side k. BM_Primitives joins it to corner (k + 1) % n,
            // so with 5 sides the last line runs from corner 4 back to corner 0.
            for (int k = 0; k < n; k++) pf.corners.push_back(POINT{p->get_side(k)->get_x1(), p->get_side(k)->get_y1()});
            figures[K_POLY].push_back(pf);

            int sx = (int)(rng() % 60000), sy = (int)(rng() % 60000);
            RECTANGLE_OBJECT *s = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &ddev, sx, sy,
                                                       sx + 5 + R(rng), sy + 5 + R(rng), -1, &rp, 1, 0);
            s->reregister_object();
            spread.push_back(s);
        }
    }
};

// Built by the first caller and shared by every benchmark after it; the objects live until the
// program ends.
World &world() {
    static World w;
    return w;
}

void BM_DrawObject(benchmark::State &state) {
    World &w = world();
    int kind = (int)state.range(0), dither = (int)state.range(1);
    for (auto _ : state)
        for (GRAPHIC_OBJECT_CORE *o : w.objects[kind]) {
            if (dither) o->draw_dither_object(3);
            else o->draw_object(3);
        }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// Passes the same colour 3 as BM_DrawObject and covers the same figures, so the difference between
// the two is the cost of going through the objects.
void BM_Primitives(benchmark::State &state) {
    World &w = world();
    int kind = (int)state.range(0), dither = (int)state.range(1);
    for (auto _ : state)
        for (const Figure &f : w.figures[kind]) {
            switch (kind) {
            case K_LINE:
                if (dither) draw_dither_line(f.x1, f.y1, f.x2, f.y2, 3, 31, 7);
                else draw_line(f.x1, f.y1, f.x2, f.y2, 3);
                break;
            case K_RECT:
                if (dither) draw_dither_rectangle_sides(f.x1, f.y1, f.x2, f.y2, 3);
                else draw_box(f.x1, f.y1, f.x2, f.y2, 3);
                break;
            case K_POLY:
                for (int k = 0; k < f.n; k++) {
                    const POINT &a = f.corners[k], &b = f.corners[(k + 1) % f.n];
                    if (dither) draw_dither_line(a.x, a.y, b.x, b.y, 3, 31, 7);
                    else draw_line(a.x, a.y, b.x, b.y, 3);
                }
                break;
            }
        }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// Presses inside each object's box: on the shape, or off it.
std::vector<POINT> presses(int kind, int on) {
    World &w = world();
    std::vector<POINT> p;
    for (const Figure &f : w.figures[kind]) {
        switch (kind) {
        // A line from 100, 50 to 300, 250 gives 200, 150 on it and the box corner 100, 250 off it.
        case K_LINE: p.push_back(on ? POINT{(f.x1 + f.x2) / 2, (f.y1 + f.y2) / 2} : POINT{f.x1, f.y2}); break;
        case K_RECT: p.push_back(on ? POINT{(f.x1 + f.x2) / 2, f.y1} : POINT{(f.x1 + f.x2) / 2, (f.y1 + f.y2) / 2}); break;
        case K_POLY: p.push_back(on ? f.corners[0] : POINT{f.x1, f.y1}); break;
        }
    }
    return p;
}

void BM_Distance(benchmark::State &state) {
    World &w = world();
    int kind = (int)state.range(0);
    std::vector<POINT> p = presses(kind, (int)state.range(1));
    // Summing the answers and handing the total to DoNotOptimize keeps the compiler from dropping
    // the calls.
    long sum = 0;
    for (auto _ : state)
        for (int i = 0; i < kObjects; i++) sum += w.objects[kind][i]->distance_to_object(p[i].x, p[i].y, 8);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_InsideBox(benchmark::State &state) {
    World &w = world();
    int kind = (int)state.range(0);
    std::vector<POINT> p = presses(kind, 0);
    long sum = 0;
    for (auto _ : state)
        for (int i = 0; i < kObjects; i++) sum += w.objects[kind][i]->inside_bounding_rectangle(p[i].x, p[i].y, 8);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// One drag among 10,000 objects of the window: the pressed line asks every
// other object whether it follows.
std::vector<GRAPHIC_OBJECT_CORE *> *drag_window;
void BM_BuildDrag(benchmark::State &state) {
    World &w = world();
    // Arg 3: a window of all three kinds in turn.
    int kind = (int)state.range(0);
    std::vector<GRAPHIC_OBJECT_CORE *> window(kObjects);
    for (int i = 0; i < kObjects; i++) {
        // For kind 3, positions 0, 1, 2, 3 hold a line, a rectangle, a polygon and a line again.
        int k = kind == 3 ? i % 3 : kind;
        window[i] = k == K_RECT ? w.spread[i] : w.objects[k][i];
    }
    // The press goes to window[0], which must be a line for get_line_object; windows of rectangles
    // or polygons get one put in here.
    if (window[0]->get_type() != GRAPHIC_OBJECT_LINE) window[0] = w.objects[K_LINE][0];
    // Gives each object its position as id, matching the index that object_at takes.
    for (int i = 0; i < kObjects; i++) window[i]->reset_id(), window[i]->set_id(i);
    drag_window = &window;
    shape_hooks.object_count = [](GPH_OBJ *) { return (int)drag_window->size(); };
    shape_hooks.object_at = [](GPH_OBJ *, int i) { return (*drag_window)[i]; };
    LINE_OBJECT *l = get_line_object(window[0]);
    int mx = (l->get_x1() + l->get_x2()) / 2, my = (l->get_y1() + l->get_y2()) / 2;
    for (auto _ : state) {
        // Every build starts from objects reset in the same way; these 10,000 calls are part of
        // the time.
        for (GRAPHIC_OBJECT_CORE *o : window) o->not_used();
        EDIT_OBJECT_LIST list(nullptr);
        EDIT_OBJECT_CONTEXT ctx(reinterpret_cast<GPH_OBJ *>(&window), &list);
        l->build_line_item(&ctx, mx, my);
        benchmark::DoNotOptimize(list.get_len());
        state.counters["edit_objects"] = list.get_len();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    // window ends with this function, so the hooks that read it are taken down first.
    shape_hooks.object_count = nullptr;
    shape_hooks.object_at = nullptr;
    for (GRAPHIC_OBJECT_CORE *o : window) o->reset_id();
}

}  // namespace

BENCHMARK(BM_DrawObject)->ArgsProduct({{K_LINE, K_RECT, K_POLY}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Primitives)->ArgsProduct({{K_LINE, K_RECT, K_POLY}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Distance)->ArgsProduct({{K_LINE, K_RECT, K_POLY}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsideBox)->Args({K_LINE})->Args({K_RECT})->Args({K_POLY})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildDrag)->Args({K_LINE})->Args({K_RECT})->Args({K_POLY})->Args({3})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
