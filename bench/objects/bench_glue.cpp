// A drag step of glue edit objects against the glue marks it draws.
//
// Target: one step (adjust, draw and erase) of 1,000 glue edit objects with
// one dependent each within 2x of BM_DrawEraseGlueMarks (drawing and
// erasing the same 1,000 marks directly).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "objects/glue_edit_object.h"
#include "objects/glue_point_list.h"
#include "objects/property.h"
#include "raster/clip.h"
#include "raster/glue_mark.h"
#include "raster/screen.h"

namespace {

const int kGluePoints = 1000;
DDEV unit_frame{1, 0, 0, nullptr};

// The edit object of a glued end: follows and draws nothing of its own.
class END_EDIT : public EDIT_OBJECT {
  public:
    END_EDIT() : EDIT_OBJECT(&unit_frame, new LINE_PROPERTY()) {}
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return line_edit_object_samb_edit_object_type; }
    // Gives the virtual call a use of its arguments that the compiler may not remove.
    void draw_alpha_object(int x, int y) override { benchmark::DoNotOptimize(x + y); }
    GRAPHIC_OBJECT_CORE *fix_object(int, int, DDEV *) override { return nullptr; }
};

struct Scene {
    std::vector<std::unique_ptr<GLUE_OBJECT>> glue;
    // Declared after glue so that it is destroyed first: the edit objects are built on raw
    // pointers to the glue objects.
    std::unique_ptr<EDIT_OBJECT_LIST> top;
    Scene() {
        init_memory_screen(1024, 768);
        reset_clip_region();
        install_property_loaders();
        install_glue_loaders();
        DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        GLUE_PROPERTY p;
        p.set_colour(5);
        p.set_line_thickness(1);
        top.reset(new EDIT_OBJECT_LIST(nullptr));
        for (int i = 0; i < kGluePoints; i++) {
            // Spreads the marks over x 20 to 999 and y 20 to 739, inside the 1024 x 768 screen.
            // Object 30 lands at x 20 + 1110 % 980 = 150, y 20 + 1590 % 720 = 170.
            int x = 20 + (i * 37) % 980, y = 20 + (i * 53) % 720;
            glue.emplace_back(new GLUE_OBJECT(glue_object_guard, &unit_frame, x, y, -1, &p, 1, 0));
            glue.back()->set_param1(0.5f);
            // The drag starts at (500, 400), the same point BM_GlueDragStep adds its offsets to;
            // the two must change together.
            GLUE_EDIT_OBJECT_MCSR *e = new GLUE_EDIT_OBJECT_MCSR(glue_edit_object_guard, glue.back().get(), 500, 400);
            e->get_edit_object_list()->append(new END_EDIT());
            top->append(e);
        }
    }
};

Scene &scene() {
    static Scene s;
    return s;
}

void BM_GlueDragStep(benchmark::State &state) {
    Scene &s = scene();
    int step = 0;
    for (auto _ : state) {
        // Offsets repeat every eight steps: step 10 gives x 502 and y 398. Draw and erase must get
        // the same pair.
        int x = 500 + (step & 7), y = 400 - (step & 3);
        step++;
        s.top->adjust_all_objects(x, y);
        s.top->draw_alpha_all_objects(x, y);
        s.top->erase_alpha_all_objects(x, y);
    }
    state.SetItemsProcessed(state.iterations() * kGluePoints);
}
BENCHMARK(BM_GlueDragStep)->Unit(benchmark::kMicrosecond);

void BM_DrawEraseGlueMarks(benchmark::State &state) {
    Scene &s = scene();
    int step = 0;
    for (auto _ : state) {
        int dx = step & 7, dy = -(step & 3);
        step++;
        // The second loop repeats the first with equal arguments to erase what it drew, so
        // position and colour must match exactly. The offsets follow the same sequence as the drag
        // step.
        for (auto &g : s.glue) draw_glue_point(g->get_x1() + dx, g->get_y1() + dy, 5 | 0x8000);
        for (auto &g : s.glue) draw_glue_point(g->get_x1() + dx, g->get_y1() + dy, 5 | 0x8000);
    }
    state.SetItemsProcessed(state.iterations() * kGluePoints);
}
BENCHMARK(BM_DrawEraseGlueMarks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
