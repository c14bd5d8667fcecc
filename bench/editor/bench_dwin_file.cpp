// Save and Load of a 10,000-object drawing of every kind this version
// draws (lines, rectangles, polygons, circles, elipses, arcs, free glue
// points, small images and groups of two lines) through the window's own
// commands, each against what it cannot do better than:
//   - Save (write_document, native) against zlib deflating the same
//     record bytes in memory;
//   - Load without drawing (the reader for the window) against inflating
//     the same file and one plain pass over the text that finds its words
//     and brackets;
// and the window's redraw and pick on this drawing.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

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

namespace {

std::string slurp(const std::string &path) {
    std::string s;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        fclose(f);
    }
    return s;
}

// A directory of its own under /tmp, emptied at exit.
struct SCRATCH {
    std::string path;
    SCRATCH() {
        char t[] = "/tmp/velm-bench-XXXXXX";
        path = mkdtemp(t) ? t : "/tmp";
    }
    ~SCRATCH() {
        for (const char *f : {"/drawing.vlm", "/saved.vlm"})
            unlink((path + f).c_str());
        rmdir(path.c_str());
    }
    std::string file(const char *name) const { return path + "/" + name; }
};

struct Drawing {
    SCRATCH dir;
    DWIN *window = nullptr;
    std::string native;   // the saved document
    std::string records;  // its records, inflated
    size_t header = 0;    // bytes before the compressed records

    Drawing() {
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
        init_memory_screen(1024, 768);
        reset_clip_region();
        install_dwin_hooks();
        SCREEN_PALETTE::init_palette_entries();
        install_raster_record_loaders();
        install_property_loaders();
        install_glue_loaders();
        install_shape_loaders();
        install_custom_menu_record_loader();
        install_code_section_record_loaders();
        install_dwin_param_record_loader();
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        window = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        window->draw();
        while (BACKGROUND_DRAW::root)
            BACKGROUND_DRAW::dispatch_root();
        fill(10000);
        path = dir.file("drawing.vlm");
        window->write_document(path.c_str(), DATA_FILE_NATIVE);
        native = slurp(path);
        header = native.find('\n') + 1;
        records = inflate_all(native.data() + header, native.size() - header);
    }
    ~Drawing() {
        delete window;
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        ZONE::purge_destroyed_zones();
    }

    static std::string inflate_all(const char *data, size_t n) {
        std::string out;
        z_stream zs{};
        inflateInit(&zs);
        zs.next_in = (Bytef *)data;
        zs.avail_in = (uInt)n;
        char buf[65536];
        int rc;
        do {
            zs.next_out = (Bytef *)buf;
            zs.avail_out = sizeof buf;
            rc = inflate(&zs, Z_NO_FLUSH);
            out.append(buf, sizeof buf - zs.avail_out);
        } while (rc == Z_OK);
        inflateEnd(&zs);
        return out;
    }

    // Objects spread over the picture, one kind after another.
    void fill(int n) {
        DDEV *d = window->get_ddev();
        GPH_OBJ *g = window->get_gph_obj();
        unsigned seed = 4242;
        auto next = [&seed](int m) {
            seed = seed * 1103515245u + 12345u;
            return (int)((seed >> 8) % (unsigned)m);
        };
        LINE_PROPERTY lp;
        POLYGON_PROPERTY pp;
        CIRCLE_PROPERTY cp;
        ELIPSE_PROPERTY ep;
        ARC_PROPERTY ap;
        GLUE_PROPERTY gp;
        int ox = d->x_origin, oy = d->y_origin;
        for (int i = 0; g->get_len() < n; i++) {
            int s = 12 + next(29);
            int x = ox + next(576 - s) + 1, y = oy + next(480 - s) + 1;
            GRAPHIC_OBJECT_CORE *o = nullptr;
            switch (i % 9) {
            case 0: o = LINE_OBJECT::create_new_object(d, x, y, x + s, y + s / 2, 15); break;
            case 1: o = RECTANGLE_OBJECT::create_new_object(d, x, y, x + s, y + s, 14); break;
            case 2:
                o = new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, d, 5, x + s / 2, y + s / 2, x + s, y + s / 2,
                                       0, -1, &pp, 1, 0);
                break;
            case 3: o = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, d, x + s / 2, y + s / 2, s / 2, -1, &cp, 1, 0); break;
            case 4: o = new ELIPSE_OBJECT(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, d, x, y, x + s, y + s / 2, -1, &ep, 1, 0); break;
            case 5:
                o = new ARC_OBJECT(ARC_OBJECT::ARC_OBJECT_GUARD, d, (float)x, (float)y, (float)(x + s), (float)y, 1.5707963,
                                   -1, &ap, 1, 0);
                break;
            case 6: o = new GLUEPOINT_OBJECT(gluepoint_object_guard, d, x, y, -1, &gp, 1, 0); break;
            case 7: {
                SCRN_BLK *pic = mak_scrn_blk(8, 8);
                for (int k = 0; k < 64; k++)
                    blk_pixels(pic)[k] = (unsigned char)(16 + (k + i) % 200);
                o = IMAGE_OBJECT::create_new_object(d, x, y, x + s, y + s, pic, &SCREEN_PALETTE::default_user_palette, 13);
                break;
            }
            case 8: {
                // Two lines grouped by a box round them.
                g->append(LINE_OBJECT::create_new_object(d, x + 2, y + 2, x + s - 2, y + 2, 11));
                g->append(LINE_OBJECT::create_new_object(d, x + 2, y + s - 2, x + s - 2, y + s - 2, 11));
                GROUP_OBJECT::register_group(g, d, x, y, x + s, y + s, 15);
                continue;
            }
            }
            o->reregister_object();
            g->append(o);
        }
    }
    std::string path;
};

Drawing &drawing() {
    static Drawing *d = new Drawing();
    return *d;
}

void BM_SaveDrawing(benchmark::State &state) {
    Drawing &d = drawing();
    std::string out = d.dir.file("saved.vlm");
    for (auto _ : state)
        benchmark::DoNotOptimize(d.window->write_document(out.c_str(), DATA_FILE_NATIVE));
    state.counters["objects"] = d.window->get_gph_obj()->get_len();
    state.counters["record_bytes"] = (double)d.records.size();
}
BENCHMARK(BM_SaveDrawing)->Unit(benchmark::kMillisecond);

void BM_DeflateSameBytes(benchmark::State &state) {
    Drawing &d = drawing();
    std::vector<unsigned char> out(compressBound(d.records.size()));
    for (auto _ : state) {
        uLongf n = out.size();
        compress2(out.data(), &n, (const Bytef *)d.records.data(), d.records.size(), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_DeflateSameBytes)->Unit(benchmark::kMillisecond);

void BM_LoadDrawingNotDrawn(benchmark::State &state) {
    Drawing &d = drawing();
    int objects = 0;
    for (auto _ : state) {
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(d.path.c_str(), d.window);
        objects = l ? l->get_len() : -1;
        delete l;
    }
    state.counters["top_level_objects"] = objects;
}
BENCHMARK(BM_LoadDrawingNotDrawn)->Unit(benchmark::kMillisecond);

// Inflate plus one pass that splits the text into words, quoted texts and
// brackets: the least any reader of the same file does.
void BM_InflateAndPlainParse(benchmark::State &state) {
    Drawing &d = drawing();
    for (auto _ : state) {
        std::string text = slurp(d.path);
        std::string body = Drawing::inflate_all(text.data() + d.header, text.size() - d.header);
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
BENCHMARK(BM_InflateAndPlainParse)->Unit(benchmark::kMillisecond);

void BM_RedrawOfAllKinds(benchmark::State &state) {
    Drawing &d = drawing();
    for (auto _ : state) {
        d.window->refresh_drawing();
        while (BACKGROUND_DRAW::root)
            BACKGROUND_DRAW::dispatch_root();
    }
}
BENCHMARK(BM_RedrawOfAllKinds)->Unit(benchmark::kMillisecond);

void BM_PickOfAllKinds(benchmark::State &state) {
    Drawing &d = drawing();
    DWIN *w = d.window;
    int k = 0;
    for (auto _ : state) {
        int x = w->get_scrn_x1() + (k * 37) % 576, y = w->get_scrn_y1() + (k * 53) % 480;
        benchmark::DoNotOptimize(w->get_gph_obj()->build_selected_object_list(x, y));
        k++;
    }
}
BENCHMARK(BM_PickOfAllKinds);

} // namespace

BENCHMARK_MAIN();
