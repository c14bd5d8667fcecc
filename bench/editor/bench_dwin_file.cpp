// Save and Load of two 10,000-object drawings through the window's own
// commands: argument 0 holds every kind this version draws (lines,
// rectangles, polygons, circles, elipses, arcs, free glue points, small
// images and groups of two lines), argument 1 2,000 each of lines,
// rectangles, circles, text boxes and curves.  Each against what it cannot
// do better than:
//   - Save (write_document, native) against zlib deflating the same
//     record bytes in memory;
//   - Load without drawing (the reader for the window) against inflating
//     the same file and one plain pass over the text that finds its words
//     and brackets;
// and the window's redraw, pick and edit-mode click on this drawing.  The
// reader and the writer give their zlib work to a second thread, which the
// rows measuring the main thread's CPU leave out: each of the four is also
// registered with its real time and the CPU time of the whole process (the
// rows whose names end in process_time/real_time), the 100,000-object
// drawing too.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "objects/custom_menu_record.h"
#include "objects/glue_point_list.h"
#include "objects/gluepoint_object.h"
#include "objects/object_list.h"
#include "objects/object_pool.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/block.h"
#include "raster/clip.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "shapes/arc.h"
#include "shapes/circle.h"
#include "shapes/elipse.h"
#include "shapes/group.h"
#include "shapes/image.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/polygon.h"
#include "shapes/rectangle.h"
#include "toolkit/custom_menu.h"
#include "toolkit/mouse.h"
#include "objects/edit_object.h"
#include "editor/mixed_document.h"
#include "objects/doc_util.h"

namespace {

// A directory of its own under /tmp, emptied at exit.
struct SCRATCH {
    std::string path;
    SCRATCH() {
        char t[] = "/tmp/velm-bench-XXXXXX";
        path = mkdtemp(t) ? t : "/tmp";
    }
    ~SCRATCH() { remove(); }
    // The drawings live to the end of the program and are never deleted
    // (their windows share the program's frames), so main empties their
    // directories itself once the benchmarks are done.
    void remove() {
        if (path.empty()) return;
        for (const char *f : {"/drawing.vlm", "/saved.vlm"})
            unlink((path + f).c_str());
        rmdir(path.c_str());
        path.clear();
    }
    std::string file(const char *name) const { return path + "/" + name; }
};

struct Drawing {
    SCRATCH dir;
    DWIN *window = nullptr;
    std::string native;   // the saved document
    std::string records;  // its records, inflated
    size_t header = 0;    // bytes before the compressed records

    enum KIND { EVERY_KIND, FIVE_KINDS };
    static void init_program() {
        mixed_document::init_program();
    }

    Drawing(KIND kind, int objects) {
        window = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        window->draw();
        while (BACKGROUND_DRAW::root)
            BACKGROUND_DRAW::dispatch_root();
        if (kind == FIVE_KINDS)
            mixed_document::fill_five_kinds(window, objects);
        else
            mixed_document::fill_every_kind(window, objects);
        path = dir.file("drawing.vlm");
        window->write_document(path.c_str(), DATA_FILE_NATIVE);
        native = slurp(path);
        header = native.find('\n') + 1;
        records = inflate_records(native.data() + header, native.size() - header);
    }
    ~Drawing() {
        delete window;
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        ZONE::purge_destroyed_zones();
    }

    std::string path;
};

// Argument 0 is the drawing of every kind, 1 the five kinds of the
// window-update figures, 2 the five kinds ten times over (100,000
// objects); each in a window of its own.  3 is drawing 1 again in a window
// that only the clicks use: the zoom steps leave their window at another
// view, which would move the points clicked and what they land on.
Drawing *drawings[4];

Drawing &drawing(int which) {
    Drawing **d = drawings;
    static bool started = false;
    if (!started)
        Drawing::init_program();
    started = true;
    if (!d[which])
        d[which] = new Drawing(which ? Drawing::FIVE_KINDS : Drawing::EVERY_KIND, which == 2 ? 100000 : 10000);
    return *d[which];
}

void BM_SaveDrawing(benchmark::State &state) {
    Drawing &d = drawing((int)state.range(0));
    std::string out = d.dir.file("saved.vlm");
    for (auto _ : state)
        benchmark::DoNotOptimize(d.window->write_document(out.c_str(), DATA_FILE_NATIVE));
    state.counters["objects"] = d.window->get_gph_obj()->get_len();
    state.counters["record_bytes"] = (double)d.records.size();
}
BENCHMARK(BM_SaveDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDrawing)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_DeflateSameBytes(benchmark::State &state) {
    Drawing &d = drawing((int)state.range(0));
    std::vector<unsigned char> out(compressBound(d.records.size()));
    for (auto _ : state) {
        uLongf n = out.size();
        compress2(out.data(), &n, (const Bytef *)d.records.data(), d.records.size(), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_DeflateSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateSameBytes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_LoadDrawingNotDrawn(benchmark::State &state) {
    Drawing &d = drawing((int)state.range(0));
    int objects = 0;
    size_t held = 0;
    for (auto _ : state) {
        size_t before = mallinfo2().uordblks + object_pool::bytes_in_use();
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(d.path.c_str(), d.window);
        held = mallinfo2().uordblks + object_pool::bytes_in_use() - before;
        objects = l ? l->get_len() : -1;
        delete l;
    }
    state.counters["top_level_objects"] = objects;
    // The heap the objects read hold (the reader's own buffers are gone):
    // what malloc holds for them and their chunks from the object pools.
    state.counters["heap_bytes"] = (double)held;
}
BENCHMARK(BM_LoadDrawingNotDrawn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDrawingNotDrawn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Inflate plus one pass that splits the text into words, quoted texts and
// brackets: the least any reader of the same file does.
void BM_InflateAndPlainParse(benchmark::State &state) {
    Drawing &d = drawing((int)state.range(0));
    // The file's bytes and the records go to buffers kept from round to
    // round, so that no round pays for fresh pages of the heap.
    std::string text, body;
    std::vector<char> buf(65536);
    for (auto _ : state) {
        text.clear();
        if (FILE *f = fopen(d.path.c_str(), "rb")) {
            size_t n;
            while ((n = fread(buf.data(), 1, buf.size(), f)) > 0)
                text.append(buf.data(), n);
            fclose(f);
        }
        body.clear();
        z_stream zs{};
        inflateInit(&zs);
        zs.next_in = (Bytef *)text.data() + d.header;
        zs.avail_in = (uInt)(text.size() - d.header);
        int rc;
        do {
            zs.next_out = (Bytef *)buf.data();
            zs.avail_out = (uInt)buf.size();
            rc = inflate(&zs, Z_NO_FLUSH);
            body.append(buf.data(), buf.size() - zs.avail_out);
        } while (rc == Z_OK);
        inflateEnd(&zs);
        long words = 0, depth = 0, deepest = 0;
        bool in_word = false;
        for (size_t i = 0; i < body.size(); i++) {
            char c = body[i];
            if (c == '[') {
                depth++;
                deepest = depth > deepest ? depth : deepest;
                in_word = false;
            } else if (c == ']') {
                depth--;
                in_word = false;
            } else if (c == '\'') {
                size_t e = body.find('\'', i + 1);
                i = e == std::string::npos ? body.size() : e;
                words++;
                in_word = false;
            } else if (c == ' ' || c == '\n' || c == '\t') {
                in_word = false;
            } else if (!in_word) {
                in_word = true;
                words++;
            }
        }
        benchmark::DoNotOptimize(words + deepest);
    }
}
BENCHMARK(BM_InflateAndPlainParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateAndPlainParse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_RedrawOfAllKinds(benchmark::State &state) {
    Drawing &d = drawing((int)state.range(0));
    for (auto _ : state) {
        d.window->refresh_drawing();
        while (BACKGROUND_DRAW::root)
            BACKGROUND_DRAW::dispatch_root();
    }
}
BENCHMARK(BM_RedrawOfAllKinds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PickOfAllKinds(benchmark::State &state) {
    Drawing &d = drawing((int)state.range(0));
    DWIN *w = d.window;
    int k = 0;
    for (auto _ : state) {
        int x = w->get_scrn_x1() + (k * 37) % 576, y = w->get_scrn_y1() + (k * 53) % 480;
        benchmark::DoNotOptimize(w->get_gph_obj()->build_selected_object_list(x, y));
        k++;
    }
}
BENCHMARK(BM_PickOfAllKinds)->Arg(0)->Arg(1);

// Clicks in edit mode (press, the first feedback, release and the redraw it
// leaves to the background) of the five-kind drawing on the points of a
// grid that pick an object, as the window benchmark's picks are; argument
// 1 takes the points whose press gathers a long chain, 0 the others.  Counters: each part's time, the edit
// objects a press makes, and hashes of the edit lists and of the picture
// with their feedback over every point of the grid, the same before and
// after a change that keeps what a click does.
struct CLICKS {
    std::vector<std::pair<int, int>> chain, other;
    uint32_t list_hash = 2166136261u, feedback_hash = 2166136261u;
    double chain_objects = 0;
};

void mix(uint32_t *h, uint32_t v) {
    for (int k = 0; k < 4; k++, v >>= 8) *h = (*h ^ (v & 0xff)) * 16777619u;
}

// Each edit object's id, type and dependents, depth first.
int hash_edit_tree(EDIT_OBJECT_LIST *l, int depth, uint32_t *h) {
    int n = 0;
    for (int i = 0; l && i < l->get_len(); i++) {
        EDIT_OBJECT *e = l->get(i);
        mix(h, (uint32_t)depth);
        if (!e) {
            mix(h, 0xffffffffu);
            continue;
        }
        mix(h, (uint32_t)e->get_id());
        mix(h, (uint32_t)e->get_edit_object_type());
        n += 1 + hash_edit_tree(e->get_edit_object_list(), depth + 1, h);
    }
    return n;
}

void hash_picture(DWIN *w, uint32_t *h) {
    for (int y = w->get_scrn_y1(); y <= w->get_scrn_y2(); y++) {
        select_line_bank(y);
        const unsigned char *p = screen_addr(w->get_scrn_x1(), y);
        for (int x = 0; x <= w->get_scrn_x2() - w->get_scrn_x1(); x++) *h = (*h ^ p[x]) * 16777619u;
    }
}

MOUSE mouse_at(int x, int y) {
    MOUSE m{};
    m.key = KEY_NONE;
    m.x = m.left_x = x;
    m.y = m.left_y = y;
    m.left = 1;
    m.left_cnt = 1;
    return m;
}

CLICKS &clicks_of(DWIN *w) {
    static CLICKS c;
    static bool found = false;
    if (found) return c;
    found = true;
    for (int y = w->get_scrn_y1() + 100; y < w->get_scrn_y2() - 20; y += 47)
        for (int x = w->get_scrn_x1() + 150; x < w->get_scrn_x2() - 20; x += 61) {
            if (!w->get_gph_obj()->build_selected_object_list(x, y)) continue;
            MOUSE m = mouse_at(x, y);
            w->edit_obj_enter_edit_mode(&m, &m);
            int n = hash_edit_tree(DWIN::get_ed_obj_list(), 0, &c.list_hash);
            w->edit_obj_draw_mouse_ptr(&m);
            hash_picture(w, &c.feedback_hash);
            w->edit_obj_erase_mouse_ptr(&m);
            w->edit_obj_exit_edit_mode(&m, &m);
            while (BACKGROUND_DRAW::root) BACKGROUND_DRAW::dispatch_root();
            hash_picture(w, &c.feedback_hash);
            if (n >= 1000) c.chain_objects = n;
            (n >= 1000 ? c.chain : c.other).push_back({x, y});
        }
    return c;
}

void BM_EditClickOfFiveKinds(benchmark::State &state) {
    DWIN *w = drawing(3).window;
    CLICKS &c = clicks_of(w);
    const std::vector<std::pair<int, int>> &at = state.range(0) ? c.chain : c.other;
    if (at.empty()) {
        state.SkipWithError("no such point");
        return;
    }
    double press = 0, feedback = 0, release = 0;
    size_t k = 0;
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::time_point a, clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        MOUSE m = mouse_at(at[k % at.size()].first, at[k % at.size()].second);
        k++;
        auto t0 = clock::now();
        w->edit_obj_enter_edit_mode(&m, &m);
        auto t1 = clock::now();
        w->edit_obj_draw_mouse_ptr(&m);
        auto t2 = clock::now();
        w->edit_obj_erase_mouse_ptr(&m);
        w->edit_obj_exit_edit_mode(&m, &m);
        while (BACKGROUND_DRAW::root) BACKGROUND_DRAW::dispatch_root();
        auto t3 = clock::now();
        press += ms(t0, t1), feedback += ms(t1, t2), release += ms(t2, t3);
    }
    double n = (double)state.iterations();
    state.counters["press_ms"] = press / n;
    state.counters["feedback_ms"] = feedback / n;
    state.counters["release_ms"] = release / n;
    state.counters["points"] = (double)at.size();
    state.counters["chain_objects"] = c.chain_objects;
    state.counters["list_hash"] = c.list_hash;
    state.counters["feedback_hash"] = c.feedback_hash;
}
BENCHMARK(BM_EditClickOfFiveKinds)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A zoom step (the scale slider between two positions) of the five-kind
// drawings: the memory-screen side of the window benchmark's zoom rows.
void BM_ZoomStepOfFiveKinds(benchmark::State &state) {
    DWIN *w = drawing((int)state.range(0)).window;
    int k = 0;
    for (auto _ : state) {
        w->slider_slog(k & 1 ? 600 : 500);
        k++;
    }
}
BENCHMARK(BM_ZoomStepOfFiveKinds)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The window benchmark's zoom step: one arrow of the scale slider in and
// out again from the whole picture, where every object is in view.
void BM_ZoomArrowStepOfFiveKinds(benchmark::State &state) {
    DWIN *w = drawing((int)state.range(0)).window;
    int k = 0;
    for (auto _ : state) {
        w->slider_slog(k & 1 ? 999 : 1000);
        k++;
    }
}
BENCHMARK(BM_ZoomArrowStepOfFiveKinds)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (Drawing *d : drawings)
        if (d) d->dir.remove();
    return 0;
}
