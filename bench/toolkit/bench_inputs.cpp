// Cost of scrolling a list box and redrawing its rows on a memory screen:
// the same for 100 options as for ten million, since only the shown rows
// are asked for and drawn.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "toolkit/control_frame.h"
#include "toolkit/listbox.h"
#include "toolkit/slider.h"

namespace {

class HOST : public CONTROL_FRAME {
  public:
    HOST() : CONTROL_FRAME("host", CT_CONTROL_FRAME) { set_coord(0, 0, 639, 479); }
    void init_control_frame() override {}
};

class CLIENT : public TASK {
  public:
    int n = 0;
    long texts = 0;
    char buff[32];
    int count() { return n; }
    char *text(int i) {
        texts++;
        snprintf(buff, sizeof buff, "option %08d", i);  // the same length for every list
        return buff;
    }
    int is_selected(int i) { return (i % 7) == 0; }
    void clicked(int, int) {}
};

void BM_ListboxScrollAndRefresh(benchmark::State &state) {
    free(launch_dir);
    launch_dir = strdup(VELM_SOURCE_DIR "/data");
    init_memory_screen(640, 480);
    reset_clip_region();
    CLIENT client;
    client.n = (int)state.range(0);
    HOST *host = new HOST();
    // 20 rows of 16.
    LISTBOX *l = new LISTBOX("list", 20, 20, 300, 20 * 16 + 8, task_rfunc(&CLIENT::count), task_rfunc(&CLIENT::text),
                             task_rfunc(&CLIENT::is_selected), task_func(&CLIENT::clicked), nullptr, &client, nullptr);
    host->append_control(l);
    host->draw();
    SLIDER *s = l->get_slider();
    long paints = 0;
    client.texts = 0;
    int v = 0;
    for (auto _ : state) {
        // Each turn moves the top (the slider to the other end) and redraws
        // once more, as a client does after changing its options.
        v = 1000 - v;
        s->set_slider(v);
        l->refresh();
        paints += 2;
    }
    state.counters["rows_shown"] = l->listbox_len();
    state.counters["texts_per_refresh"] = paints ? (double)client.texts / (double)paints : 0;
    delete host;
    ZONE::purge_destroyed_zones();
}
BENCHMARK(BM_ListboxScrollAndRefresh)->Arg(100)->Arg(100000)->Arg(10000000);

}  // namespace

BENCHMARK_MAIN();
