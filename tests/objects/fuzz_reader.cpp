// libFuzzer target of the document reader: any input must either read or
// fail cleanly, without a crash, a leak or undefined behaviour, and what a
// good read hands on must take everything a user does with it.
//
// The loaders are the ones the program installs (palettes, fonts, shapes,
// glue, categories, code objects, section tables, custom menus and the
// window's dwin_param records); what a document changes in the program's
// tables is put back after every input, so that inputs stay independent.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "editor/dwin.h"
#include "editor/gph_obj.h"
#include "objects/catagory.h"
#include "objects/custom_menu_record.h"
#include "objects/edit_object.h"
#include "objects/glue_point_id.h"
#include "objects/glue_point_list.h"
#include "objects/import_filter.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "printing/postscript.h"
#include "printing/prt_param.h"
#include "printing/rasteriser.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "script/code_object.h"
#include "script/code_section.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "shapes/kinds.h"
#include "shapes/vchar.h"
#include "toolkit/custom_menu.h"

namespace {

const char kGphGuard[] = "GPH_OBJ Object Valiation";

// The colour map and the palettes as the shipped configuration left them.
unsigned char hardware[256][3];
SCREEN_PALETTE *system_palette;
SCREEN_PALETTE *default_user_palette;

// A document's font record becomes the default font, as it does in the
// program, for as long as its input is exercised; it is drawn with and
// then goes (the program keeps such fonts for its whole run, which a run
// of millions of inputs cannot).
FONT *document_font;

void font_sink(char *name, int width, int height, SCRN_BLK **glyphs) {
    delete document_font;
    document_font = new FONT(name, width, height, 0, glyphs);
    default_font = document_font;
}

void restore_program_state() {
    if (document_font) {
        default_font = builtin_font();
        delete document_font;
        document_font = nullptr;
    }
    SCREEN_PALETTE::system_palette = *system_palette;
    SCREEN_PALETTE::default_user_palette = *default_user_palette;
    x11_store_colours(0, 256, hardware);
    DWIN::code_section_table = CODE_SECTION_TABLE();
    DWIN::proc_table = PROC_TABLE();
    DWIN::custom_menu = CUSTOM_MENU();
    // What a document adds to the category tables stays for the program's
    // life; between inputs it goes, so that memory stays bounded.
    CATAGORY_LIST::reset_all_catagory_tables();
    GLUE_POINT_ID::reset_xlat();
    release_loaded_code_section_tables();
}

bool init() {
    // The reports go nowhere, unless VELM_FUZZ_REPORTS asks for them (to
    // see why an input failed).
    err_log = getenv("VELM_FUZZ_REPORTS") ? stderr : fopen("/dev/null", "w");
    init_memory_screen(64, 48);
    reset_clip_region();
    SCREEN_PALETTE::init_palette_entries();
    // The palettes of the program go into the header of every document it
    // writes; the inputs' own palette records are read with the real
    // loaders, but the header of what is written back is left out (it
    // would double the work of every input).
    DOCUMENT_HEADER_WRITERS headers = document_header_writers;
    install_raster_record_loaders();
    document_header_writers = headers;
    install_import_record_loaders();
    install_property_loaders();
    install_glue_loaders();
    install_shape_loaders();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    init_vector_font();
    install_custom_menu_record_loader();
    install_code_section_record_loaders();
    install_code_objects();
    install_dwin_param_record_loader();
    // Text boxes measure their text in the vector font, which falls back
    // to the shipped configuration's bitmap fonts at small sizes.
    delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
    delete READ_OBJECT_LIST::get_comment();
    check_vector_font_fallbacks();
    font_record_sink = font_sink;
    for (int i = 0; i < 256; i++) {
        PALETTE_ENTRY e = get_palette_entry(i);
        hardware[i][0] = (unsigned char)e.red, hardware[i][1] = (unsigned char)e.green, hardware[i][2] = (unsigned char)e.blue;
    }
    system_palette = new SCREEN_PALETTE(SCREEN_PALETTE::system_palette);
    default_user_palette = new SCREEN_PALETTE(SCREEN_PALETTE::default_user_palette);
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
    return true;
}

// The frames a window shows a drawing in: the smallest scale, a window at
// its first zoom, the largest zoom scrolled to either end of its range.
const DDEV kFrames[] = {
    {1, 0, 0, nullptr},
    {640, -20, -10, nullptr},
    {6400, 5700, 5800, nullptr},
    {16384, -1000, 1000, nullptr},
};

void draw_in(GPH_OBJ &g, DDEV *f) {
    for (int i = 0; i < g.get_len(); i++) {
        GRAPHIC_OBJECT_CORE *o = g.get(i);
        if (!o) continue;
        o->set_ddev(f);
        o->scale_object();
        o->draw_object(3);
        o->draw_dither_object(4 | 0x8000);
        o->draw_fill_object(5);
        o->draw_highlighted(6);
        o->erase_highlighted(0);
        o->erase_object(0);
        for (int x : {-5, 0, 17, 63}) {
            o->distance_to_object(x, x / 2, 8);
            o->has_point(x, x / 2);
            o->map_glue_points(x, x / 2);
        }
        o->cuts_rectangle(-3, -3, 40, 30);
    }
}

// The middle of a box, kept far enough from the int range's ends for the
// presses and drags a few pixels from it below, in any of the frames.
int box_middle(int a, int b) { return std::clamp(a / 2 + b / 2, INT_MIN + 65536, INT_MAX - 65536); }

// Picks the first objects as the edit mode does, drags what it picked a
// few pixels and lets it go again.
void edit_in(GPH_OBJ &g) {
    EDIT_OBJECT_LIST list(nullptr);
    for (int i = 0; i < g.get_len() && i < 4; i++) {
        GRAPHIC_OBJECT_CORE *o = g.get(i);
        if (!o) continue;
        int x = box_middle(o->get_bx1(), o->get_bx2()), y = box_middle(o->get_by1(), o->get_by2());
        if (!g.build_selected_object_list(x, y)) continue;
        EDIT_OBJECT_CONTEXT ctx(&g, &list);
        g.build_first_object_list(&ctx, x, y);
        list.draw_alpha_all_objects(x + 7, y + 5);
        list.erase_alpha_all_objects(x + 7, y + 5);
        list.reset_len();
    }
}

// Copies the first objects as the copy mode does, to a point a few pixels
// away; the copies go again.
void copy_in(GPH_OBJ &g, DDEV *f) {
    for (int i = 0; i < g.get_len() && i < 4; i++) {
        GRAPHIC_OBJECT_CORE *o = g.get(i);
        if (!o) continue;
        int x = box_middle(o->get_bx1(), o->get_bx2()), y = box_middle(o->get_by1(), o->get_by2());
        EDIT_OBJECT *e = o->make_edit_obj(x + f->x_origin, y + f->y_origin);
        if (!e) continue;
        e->predraw_alpha_object(x + 9, y + 3);
        e->draw_alpha_object(x + 9, y + 3);
        e->erase_alpha_object(x + 9, y + 3);
        while (GRAPHIC_OBJECT_CORE *c = e->fix_object(x + 9, y + 3, f)) {
            c->reset_id();
            c->reregister_object();
            c->draw_object(7);
            delete c;
        }
        delete e;
    }
}

// One small sheet, through a driver and rasteriser the input picks.
void print_in(OBJECT_LIST *l, size_t pick) {
    RASTERISER *r;
    switch (pick % 5) {
    case 0: r = new RASTER_C8(); break;
    case 1: r = new RASTER_C24(); break;
    case 2: r = new RASTER_GREY(5, 0.5f, 0.5f); break;
    case 3: r = new RASTER_MONO(2); break;
    default: r = new RASTER_CMY(10, 0.5f, 0.5f); break;
    }
    PRT_PARAM *p;
    if (pick % 7 == 6)
        p = new POSTSCRIPT_DRIVER(r, 0, 0, 1.5f, 1.25f, 0.5f, 0.5f, 64, 10, 1.0f, 0.75f, 0, "/dev/null");
    else
        p = new NULL_PRT_PARAM(r, int(pick % 3), 0, 1.5f, 1.25f, 0.5f, 0.5f, 64, 1.0f, 0.75f, int(pick % 2));
    print_sheet(p, r, l);
}

void exercise(OBJECT_LIST *l, size_t pick) {
    GPH_OBJ g(kGphGuard, nullptr);
    while (l->get_len() > 0) {
        GRAPHIC_OBJECT_CORE *o = l->extract(0);
        l->squeeze();
        if (!o) continue;
        o->fix_loaded_glue_point_id();
        o->reset_id();
        g.append(o);
    }
    static DDEV frames[sizeof kFrames / sizeof kFrames[0]];
    for (size_t k = 0; k < sizeof kFrames / sizeof kFrames[0]; k++) {
        frames[k] = kFrames[k];
        draw_in(g, &frames[k]);
    }
    DDEV *window = &frames[1];
    g.get_obj_list()->set_ddev(window);
    for (int i = 0; i < g.get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *o = g.get(i)) o->scale_object();
    edit_in(g);
    copy_in(g, window);
    // The group menu's rotation turns the members inside their frame.
    for (int i = 0; i < g.get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *o = g.get(i))
            if (o->get_type() == GRAPHIC_OBJECT_GROUP) {
                o->rotate_object(nullptr, 90);
                o->draw_object(3);
            }
    print_in(g.get_obj_list(), pick);
    if (document_font) document_font->write_str(2, 2, "%s", "Fuzz 0123");

    static char path[] = "/tmp/velm_fuzz_reader_XXXXXX";
    static int fd = mkstemp(path);
    if (fd < 0) return;
    {
        WRITE_OBJECT_LIST w(path, DATA_FILE_EXPORT, nullptr);
        for (int i = 0; i < g.get_len(); i++)
            if (g.get(i)) g.get(i)->save_object(&w);
        DWIN::save_dwin_code_section_table(&w);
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
    if (l) exercise(l, size);
    delete l;
    delete READ_OBJECT_LIST::get_comment();
    restore_program_state();
    reset_clip_region();
    return 0;
}
