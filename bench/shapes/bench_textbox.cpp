// A keystroke at the end of a text box of 2,000 characters (the character
// typed and taken away again with Backspace: insert, cursor, the update of
// what changed and the measure of the text) against drawing the box whole.
//
// Target: BM_TextboxKeystrokeAtTheEnd, per keystroke, within 0.2x of
// BM_TextboxDrawnWhole at 14 and 40 pixels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objects/glue_point_list.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "shapes/kinds.h"
#include "shapes/textbox.h"
#include "shapes/vchar.h"

namespace {

const int kW = 1024, kH = 1024;

void setup() {
    static bool ready = false;
    if (ready) return;
    err_log = fopen("/dev/null", "w");
    install_property_loaders();
    install_glue_loaders();
    install_shape_loaders();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    free(launch_dir);
    launch_dir = strdup(VELM_SOURCE_DIR "/data");
    install_raster_record_loaders();
    delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
    default_font = builtin_font();
    init_vector_font();
    init_memory_screen(kW, kH);
    reset_clip_region();
    ready = true;
}

// The zoom at which "normal" is `height` pixels high.
long size_for_height(int height) {
    long size = 1;
    while ((int)(0.32f * (float)(size * 1024)) >> 10 < height) size++;
    return size;
}

// 40 lines of 49 letters and a line break: 2,000 characters.
std::string long_text() {
    std::string t;
    for (int line = 0; line < 40; line++) {
        for (int i = 0; i < 49; i++) t += (char)('a' + (line + i) % 26);
        t += '\n';
    }
    return t;
}

DDEV frame{1, 0, 0, nullptr};

TEXTBOX_OBJECT *long_box(int height) {
    setup();
    VCHAR::scale_vchar(size_for_height(height));
    TEXTBOX_PROPERTY p;
    p.set_colour(15);
    p.set_line_thickness(1);
    TEXTBOX_OBJECT *b =
        new TEXTBOX_OBJECT(TEXTBOX_OBJECT::TEXTBOX_OBJECT_GUARD, &frame, 0, long_text().c_str(), 2, 2, 1000, 1000, -1,
                           &p, 1, 0);
    b->reregister_object();
    return b;
}

void BM_TextboxKeystrokeAtTheEnd(benchmark::State &state) {
    TEXTBOX_OBJECT *b = long_box((int)state.range(0));
    b->cursor_end();
    b->cursor_on();
    for (auto _ : state) {
        b->write_char_to_textbox('x');
        b->write_char_to_textbox(8);
    }
    if (std::strlen(b->get_text()) != 2000) state.SkipWithError("the text changed");
    state.SetItemsProcessed(state.iterations() * 2);
    delete b;
}
BENCHMARK(BM_TextboxKeystrokeAtTheEnd)->Arg(14)->Arg(40);

void BM_TextboxDrawnWhole(benchmark::State &state) {
    TEXTBOX_OBJECT *b = long_box((int)state.range(0));
    for (auto _ : state) b->draw_object(15);
    state.SetItemsProcessed(state.iterations());
    delete b;
}
BENCHMARK(BM_TextboxDrawnWhole)->Arg(14)->Arg(40);

}  // namespace

BENCHMARK_MAIN();
