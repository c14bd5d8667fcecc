// The vector font on a memory screen.
//
// Targets: an 80-character write_str at 14, 40 and 200 pixels within 1.5x
// of BM_StraightStrokes (the same strokes drawn with the raster primitives,
// their pixel positions worked out beforehand); the bitmap fallback (13
// pixels) beside FONT::write_xlat_str of the same text; a keystroke at the
// end of a 2,000-character text (write_str_update) within 0.2x of writing
// the text whole; the rescale of the four standard sets after a zoom.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/glue_point_list.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/curve.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "raster/thick_line.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "shapes/curve.h"
#include "shapes/group.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/rectangle.h"
#include "shapes/vchar.h"

namespace {

// Times text drawn with the vector font on a memory screen against cheaper ways of putting the
// same strokes or text there. Each benchmark first calls setup(), which builds the process-wide
// state once, then sets the shared glyph scale through scale_vchar, so a benchmark relies on no
// scale left by another. The texts and stroke lists are prepared before the timed loop, leaving
// only drawing calls and small bookkeeping inside it. Positions are carried in 1024ths of a pixel
// and shifted right by 10 to reach whole pixels.
const int kW = 1024, kH = 1024;
const char kText[] =
    "The quick brown fox jumps over the lazy dog; PACK MY BOX WITH FIVE DOZEN LIQUOR";

// Runs its body once per process, since the benchmarks share globals and the library calls each
// benchmark function several times. The loaders for properties, glue and shapes are installed
// before velm.cfg is read, because reading it depends on them.
void setup() {
    static bool ready = false;
    if (ready) return;
    FILE *quiet = fopen("/dev/null", "w");
    err_log = quiet;
    install_property_loaders();
    install_glue_loaders();
    install_shape_loaders();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    // launch_dir is owned heap memory: the former value is freed and the new one comes from
    // strdup, so a later free of it stays valid.
    free(launch_dir);
    launch_dir = strdup(VELM_SOURCE_DIR "/data");
    install_raster_record_loaders();
    // The returned list is deleted at once; the file is read for what loading it sets up, not for
    // the list.
    delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
    default_font = builtin_font();
    init_vector_font();
    init_memory_screen(kW, kH);
    reset_clip_region();
    ready = true;
}

// Searches upwards for the smallest scale whose height, taken as 0.32 of the size, reaches the
// wanted whole pixels. For height 14, size 43 gives 13.76, cut to 13, and size 44 gives 14.08, cut
// to 14, so 44 is returned.
long size_for_height(int height) {
    long size = 1;
    while ((int)(0.32f * (float)(size * 1024)) >> 10 < height) size++;
    return size;
}

// The text broken into lines that fit the screen's width at this size.
std::string laid_out(const char *text) {
    std::string out;
    int64_t x = 0;
    for (const char *p = text; *p; p++) {
        int64_t a = VCHAR::get_vchar_width(0, (unsigned char)*p);
        // The break goes in before the character that would pass 1016 pixels, and that character
        // then opens the new line at x = 0. The 8 pixels held back leave room for the margin of 4
        // at which the text is drawn.
        if ((x + a) >> 10 > kW - 8) {
            out += '\n';
            x = 0;
        }
        out += *p;
        x += a;
    }
    return out;
}

void BM_WriteStr(benchmark::State &state) {
    setup();
    VCHAR::scale_vchar(size_for_height((int)state.range(0)));
    // Must follow scale_vchar, because the widths that decide the line breaks depend on the
    // current scale.
    std::string text = laid_out(kText);
    int colour = 15;
    for (auto _ : state) {
        VCHAR::write_str(0, 4, 4, text.c_str(), colour, 1);
        // Flips between 15 and 9 (15 ^ 6 = 9), so successive passes write different pixel values
        // over the same strokes.
        colour ^= 6;
    }
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_WriteStr)->Arg(14)->Arg(40)->Arg(200);

// What write_str draws, as window pixels worked out once.
struct STROKES {
    struct LINE {
        int x1, y1, x2, y2;
    };
    // A curve keeps its unscaled control points in v, as two x, y pairs from each control line,
    // with the offset and scale that describe_curve needs to turn them into pixels.
    struct CURVE_ARGS {
        float v[8];
        int ox, oy, scale;
    };
    std::vector<LINE> lines;
    std::vector<CURVE_ARGS> curves;
    std::vector<LINE> boxes;
};

// Walks the text as a writer would, drawing each glyph once so its members take their places, then
// copies their coordinates as plain numbers. The copy has to be made before the next character, as
// a repeated letter may place the same members elsewhere.
STROKES strokes_of(const std::string &text) {
    STROKES s;
    VCHAR *v = vchar_list.get(0);
    // The pen starts at pixel 4, 4, the origin the write_str benchmarks use, held as 4096 so that
    // fractions of an advance add up instead of being lost at each character.
    int64_t x0 = 4 * 1024, px = x0, py = 4 * 1024;
    for (unsigned char c : text) {
        if (c == '\n') {
            px = x0;
            py += v->get_pixel_line_spacing();
            continue;
        }
        // Places the glyph's members where draw_vchar puts them.
        v->draw_vchar((int)(px >> 10), (int)(py >> 10), c, 0, 1);
        GROUP_OBJECT *g = v->char_to_vchar(c);
        for (int i = 0; i < g->get_item_cnt(); i++) {
            GRAPHIC_OBJECT_CORE *o = g->get_item(i);
            DDEV *d = o->get_ddev();
            if (o->get_type() == GRAPHIC_OBJECT_LINE) {
                LINE_OBJECT *l = get_line_object(o);
                // Subtracting the origin turns the object's coordinates into window pixels, the
                // form draw_line takes.
                s.lines.push_back({l->get_x1() - d->x_origin, l->get_y1() - d->y_origin, l->get_x2() - d->x_origin,
                                   l->get_y2() - d->y_origin});
            } else if (o->get_type() == GRAPHIC_OBJECT_CURVE) {
                CURVE_OBJECT *k = get_curve_object(o);
                LINE_OBJECT *a = k->get_ctl_line1(), *b = k->get_ctl_line2();
                s.curves.push_back({{a->get_sx1(), a->get_sy1(), a->get_sx2(), a->get_sy2(), b->get_sx1(),
                                     b->get_sy1(), b->get_sx2(), b->get_sy2()},
                                    -d->x_origin,
                                    -d->y_origin,
                                    d->scale});
            } else if (o->get_type() == GRAPHIC_OBJECT_RECTANGLE) {
                RECTANGLE_OBJECT *r = get_rectangle_object(o);
                s.boxes.push_back({r->get_x1() - d->x_origin, r->get_y1() - d->y_origin, r->get_x2() - d->x_origin,
                                   r->get_y2() - d->y_origin});
            }
        }
        px += v->get_pixel_advance(c);
    }
    return s;
}

// Replays the recorded strokes grouped by kind, lines first, then curves, then boxes, without any
// glyph lookup or placing. Curves are still described anew in each pass, so that work is part of
// the measured time.
void BM_StraightStrokes(benchmark::State &state) {
    setup();
    VCHAR::scale_vchar(size_for_height((int)state.range(0)));
    STROKES s = strokes_of(laid_out(kText));
    int colour = 15;
    for (auto _ : state) {
        for (const STROKES::LINE &l : s.lines) draw_line(l.x1, l.y1, l.x2, l.y2, colour, 1);
        for (const STROKES::CURVE_ARGS &c : s.curves) {
            CURVE *k = describe_curve(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7], c.ox, c.oy,
                                      c.scale);
            // describe_curve may yield null, in which case nothing is drawn; the free below
            // accepts null too.
            if (k) xdraw_curve(k, colour, 1);
            free(k);
        }
        for (const STROKES::LINE &b : s.boxes) draw_box(b.x1, b.y1, b.x2, b.y2, colour);
        colour ^= 6;
    }
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_StraightStrokes)->Arg(14)->Arg(40)->Arg(200);

void BM_WriteStrBitmapFallback(benchmark::State &state) {
    setup();
    VCHAR::scale_vchar(size_for_height(13));
    int colour = 15;
    for (auto _ : state) {
        // kText goes in unbroken, so this draws the same single line as BM_FontWriteXlatStr.
        VCHAR::write_str(0, 4, 4, kText, colour, 1);
        colour ^= 6;
    }
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_WriteStrBitmapFallback);

void BM_FontWriteXlatStr(benchmark::State &state) {
    setup();
    VCHAR::scale_vchar(size_for_height(13));
    // Fetched after the scale is set, so it is the bitmap font that belongs to the 13-pixel size.
    FONT *f = vchar_list.get(0)->get_bitmap_font();
    for (auto _ : state) f->write_xlat_str(4, 4, "%s", kText);
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_FontWriteXlatStr);

// Each line is 49 letters and a newline, 50 characters, and 40 lines make 2,000. The alphabet
// shifts by one per line, so neighbouring lines differ in every column.
std::string long_text() {
    std::string t;
    for (int line = 0; line < 40; line++) {
        for (int i = 0; i < 49; i++) t += (char)('a' + (line + i) % 26);
        t += '\n';
    }
    return t;  // 2,000 characters
}

void BM_KeystrokeAtTheEnd(benchmark::State &state) {
    setup();
    VCHAR::scale_vchar(size_for_height((int)state.range(0)));
    std::string old_text = long_text(), new_text = old_text + "x";
    for (auto _ : state) {
        // The pair adds the final "x" and takes it away again, so each turn starts from the same
        // text. That makes two updates per turn, hence the doubled item count.
        VCHAR::write_str_update(0, 4, 4, new_text.c_str(), old_text.c_str(), 15, 0, 1);
        VCHAR::write_str_update(0, 4, 4, old_text.c_str(), new_text.c_str(), 15, 0, 1);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_KeystrokeAtTheEnd)->Arg(14)->Arg(40);

void BM_WriteWholeLongText(benchmark::State &state) {
    setup();
    VCHAR::scale_vchar(size_for_height((int)state.range(0)));
    // The added "x" makes this the same text as the longer one in BM_KeystrokeAtTheEnd, so time
    // per item compares one whole writing with one update.
    std::string text = long_text() + "x";
    for (auto _ : state) VCHAR::write_str(0, 4, 4, text.c_str(), 15, 1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteWholeLongText)->Arg(14)->Arg(40);

// A zoom step: every standard set is rescaled when next used.
void BM_ZoomRescaleOfTheFourSets(benchmark::State &state) {
    setup();
    long sizes[2] = {size_for_height(40), size_for_height(41)};
    int k = 0;
    for (auto _ : state) {
        // k flips before use, so the first turn takes the size for 41 and the next the size for
        // 40. The scale thus changes on every turn and the sets cannot be reused as they are.
        VCHAR::scale_vchar(sizes[k ^= 1]);
        // Fetching a set is what triggers its rescale; without these calls only the change of
        // scale would be timed.
        for (int i = 0; i < 4; i++) benchmark::DoNotOptimize(vchar_list.get(i));
    }
}
BENCHMARK(BM_ZoomRescaleOfTheFourSets);

}  // namespace

BENCHMARK_MAIN();
