// Redrawing a drawing of 500 code objects whose "draw" section paints each
// one (connections cached after the first pass) against running the same
// compiled statement 500 times with the same variable set, on a memory
// screen with the shipped layout.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/status_display.h"
#include "objects/glue_point_list.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/clip.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "script/code_object.h"
#include "script/qel_ini.h"
#include "settings/db.h"
#include "shapes/kinds.h"
#include "shapes/vchar.h"

namespace {

// Times two routes to the same script text, which reaches the objects through their shared section
// table and the second benchmark through one compiled statement, so an edit here changes both
// sides alike. Both work in the single window that setup() builds on first use, and both count 500
// items per pass, so their rates compare directly.
const char *kDraw = "k = get_coord(me)\ndraw_solid_box(k.x1, k.y1, k.x2, k.y2, 5)\n";
const int kObjects = 500;

struct Setup {
    DWIN *window = nullptr;
    Setup() {
        // The old value is freed here, so the new one has to come from malloc too, hence strdup.
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
        init_memory_screen(1024, 768);
        reset_clip_region();
        install_dwin_hooks();
        install_property_loaders();
        install_glue_loaders();
        install_shape_loaders();
        install_code_section_record_loaders();
        install_code_objects();
        install_dwin_code_hooks();
        DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        install_raster_record_loaders();
        delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
        init_vector_font();
        QEL::init();
        QEL::execute_section("me = 0\nparent = 0\nsource = 0\ntarget = 0\nsource_parent = 0\n"
                             "target_parent = 0\nconnection_cnt = 0\n");
        window = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        window->draw();
        // Runs the queued background redraw to its end, so none of it is left over for the timed
        // loops.
        while (BACKGROUND_DRAW::root)
            BACKGROUND_DRAW::dispatch_root();
        DDEV *d = window->get_ddev();
        // One table for all: a document's code objects share their sections.
        CODE_SECTION_TABLE t;
        t.ref()->set_code("draw", kDraw);
        QEL::VARIABLE ctx;
        for (int i = 0; i < kObjects; i++) {
            // Fills 20 rows of 25 boxes, 22 pixels apart and 18 from corner to corner, so none
            // overlap: object 26 (i = 25) starts row two at x = 4, y = 26, and the last one ends
            // at x = 550, y = 440.
            int x = 4 + (i % 25) * 22, y = 4 + (i / 25) * 22;
            CODE_OBJECT *c = new CODE_OBJECT(CODE_OBJECT::CODE_OBJECT_GUARD, d, 2, "c", ctx, t, x + d->x_origin,
                                             y + d->y_origin, x + 18 + d->x_origin, y + 18 + d->y_origin, -1,
                                             nullptr, 1, 0);
            c->reregister_object();
            window->get_gph_obj()->append(c);
        }
    }
    ~Setup() {
        delete window;
        // Goes from the last index down, and ends only because deleting a frame lowers the count.
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
    }
};

Setup &setup() {
    // The pointer is never deleted, so window and objects last until the process exits, and
    // building them stays outside the timed loops.
    static Setup *s = new Setup();
    return *s;
}

void BM_RedrawCodeObjects(benchmark::State &state) {
    Setup &s = setup();
    s.window->draw_all_dwin_objects();   // works out and caches the connections
    for (auto _ : state)
        s.window->draw_all_dwin_objects();
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_RunCompiledStatementsDirectly(benchmark::State &state) {
    Setup &s = setup();
    // Compiled once before timing, so the loop pays only for setting the variable and executing.
    std::unique_ptr<QEL::STATEMENT> code(QEL::compile_code(kDraw));
    // The same window is the running one, so the handles resolve alike.
    CODE_OBJECT::running_window = s.window;
    for (auto _ : state) {
        // Pushed once per pass, not per object, and matched by the pop below so that clip regions
        // don't pile up.
        s.window->push_clip_region();
        for (int i = 1; i <= kObjects; i++) {
            // Counts from 1 because these values serve as object handles, not list indexes.
            QEL::set_variable("me", (long)i);
            QEL::execute_code(code.get());
        }
        pop_clip_region();
    }
    CODE_OBJECT::running_window = nullptr;
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_RedrawCodeObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunCompiledStatementsDirectly)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
