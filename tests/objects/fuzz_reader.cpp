// libFuzzer target of the document reader: any input must either read or
// fail cleanly, without a crash, a leak or undefined behaviour.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <unistd.h>

#include "objects/catagory.h"
#include "objects/input_macro.h"
#include "objects/glue_point_id.h"
#include "objects/glue_point_list.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "script/code_object.h"
#include "script/code_section.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/vchar.h"
#include "raster/palette.h"

namespace {

// Palette records as the palette loaders read them: a count and triples.
void *read_palette_record(READ_OBJECT_LIST *r) {
    long n = r->read_long();
    if (n < 0 || n > 256) {
        r->set_param_error();
        return nullptr;
    }
    for (long i = 0; i < n && !r->param_error(); i++)
        for (int k = 0; k < 3; k++) r->read_hex_byte();
    return nullptr;
}

// Takes whatever parameters a record has, as a generic loader would.
void *take_all(READ_OBJECT_LIST *r) {
    while (r->get_param_cnt() > 0 && !r->param_error()) {
        const char *type = r->get_param_type();
        if (!type) break;
        if (type[0] == 's' && type[1] == 't' && type[2] == 'r' && !type[3]) {
            r->get_param_long(r->get_param_cnt() - 1);
            if (r->param_error()) break;
            r->pop_param_str();
        } else {
            int kw = find_keyword(type);
            discard_record_value(kw, r->pop_param(type));
        }
    }
    return nullptr;
}

void font_sink(char *name, int, int, SCRN_BLK **glyphs) {
    for (int i = 0; i < 256; i++) free(glyphs[i]);
    delete[] glyphs;
    delete[] name;
}

bool init() {
    err_log = fopen("/dev/null", "w");
    init_memory_screen(64, 48);
    reset_clip_region();
    install_property_loaders();
    install_glue_loaders();
    install_shape_loaders();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    // Text boxes measure their text in the vector font, which falls back
    // to the shipped configuration's bitmap fonts at small sizes; the
    // palette records of the inputs stay with the reader's own loaders.
    int user_palette = find_keyword("user_palette");
    LOAD_DESC kept = load_desc_tbl[user_palette];
    DOCUMENT_HEADER_WRITERS headers = document_header_writers;
    install_raster_record_loaders();
    document_header_writers = headers;
    delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
    delete READ_OBJECT_LIST::get_comment();
    load_desc_tbl[user_palette] = kept;
    init_vector_font();
    install_record_loader("system_palette", read_palette_record, nullptr);
    install_record_loader("default_user_palette", read_palette_record, nullptr);
    for (const char *k : {"dwin_param"})
        install_record_loader(k, nullptr, take_all);
    install_code_section_record_loaders();
    install_code_objects();
    // Procedure texts compile while a document is read; a library line in
    // one looks its directories up in the settings.
    static char dir_template[] = "/tmp/velm_fuzz_XXXXXX";
    if (char *dir = mkdtemp(dir_template)) {
        std::string ini = std::string(dir) + "/velm.ini";
        if (FILE *f = fopen(ini.c_str(), "w")) {
            fputs("fuzz_key = 1\n", f);
            fclose(f);
        }
        launch_dir = dir;
        atexit([] {
            std::string d = launch_dir;
            unlink((d + "/velm.ini").c_str());
            rmdir(d.c_str());
        });
    }
    font_record_sink = font_sink;
    // "!!" belongs to input macros: in a document it must fail the read.
    install_record_loader("!!", INPUT_MACRO::get_input_macro_param, nullptr);
    return true;
}

// What a good read hands on must be usable: scaled at 1 and at the largest
// zoom, drawn plain, dithered and filled, hit-tested, saved as export and
// read back.
void exercise(OBJECT_LIST *l) {
    static DDEV frames[2];
    frames[0].scale = 1;
    frames[1].scale = 16384;
    frames[1].x_origin = -1000;
    frames[1].y_origin = 1000;
    for (DDEV &f : frames) {
        for (int i = 0; i < l->get_len(); i++) {
            GRAPHIC_OBJECT_CORE *o = l->get(i);
            if (!o) continue;
            o->set_ddev(&f);
            o->scale_object();
            o->draw_object(3);
            o->draw_dither_object(4 | 0x8000);
            o->draw_fill_object(5);
            o->erase_object(0);
            for (int x : {-5, 0, 17, 63}) o->distance_to_object(x, x / 2, 8);
        }
    }
    static char path[] = "/tmp/velm_fuzz_reader_XXXXXX";
    static int fd = mkstemp(path);
    if (fd < 0) return;
    {
        WRITE_OBJECT_LIST w(path, DATA_FILE_EXPORT, nullptr);
        for (int i = 0; i < l->get_len(); i++)
            if (l->get(i)) l->get(i)->save_object(&w);
        if (w.finish()) abort();
    }
    OBJECT_LIST *again = READ_OBJECT_LIST::read_object_list(path, nullptr);
    if (!again) abort();  // what was read must read again
    delete again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = init();
    (void)ready;
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(data, size, "fuzz", nullptr);
    if (l) exercise(l);
    delete l;
    delete READ_OBJECT_LIST::get_comment();
    // What a document adds to the category tables stays for the program's
    // life; between inputs it goes, so that memory stays bounded.
    CATAGORY_LIST::reset_all_catagory_tables();
    GLUE_POINT_ID::reset_xlat();
    release_loaded_code_section_tables();
    return 0;
}
