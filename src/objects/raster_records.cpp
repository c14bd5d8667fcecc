// The document records of the screen palettes and the bitmap fonts: the
// "system_palette", "default_user_palette", "user_palette" and "font"
// records, read and written here with the document format and wired into
// the reader and the document header.
#include "objects/raster_records.h"

#include <new>
#include <type_traits>

#include "objects/keywords.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/block.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "settings/err_log.h"

// ---- palettes ----

namespace {

void save_colours(WRITE_OBJECT_LIST *w, const char *keyword, const SCREEN_PALETTE &p, int n) {
    w->write_func_start(keyword);
    w->write(n);
    w->write_nl();
    if (n <= 256) {
        w->write_colour_lines(p.get_colours(), n);
    } else {
        for (int i = 0; i < n; i++) {
            w->write_triple(p.get_red(i), p.get_green(i), p.get_blue(i));
            w->write_nl();
        }
    }
    w->write_func_end(0);
}

// A palette record: its colour count, then the colours; null after an error.
SCREEN_PALETTE *read_palette_record(READ_OBJECT_LIST *r) {
    long n = r->read_long();
    if (r->param_error()) return nullptr;
    if (n < 0) {
        r->set_param_error("invalid palette length %ld\n", n);
        return nullptr;
    }
    return SCREEN_PALETTE::read_palette(r, n > 0x7fffffff ? 0x7fffffff : int(n));
}

}  // namespace

void SCREEN_PALETTE::save_user_palette(WRITE_OBJECT_LIST *w) { save_colours(w, "user_palette", *this, 192); }

void SCREEN_PALETTE::save_system_palette(WRITE_OBJECT_LIST *w) {
    save_colours(w, "system_palette", system_palette, 64);
}

void SCREEN_PALETTE::save_default_user_palette(WRITE_OBJECT_LIST *w) {
    save_colours(w, "default_user_palette", default_user_palette, 192);
}

SCREEN_PALETTE *SCREEN_PALETTE::read_palette(READ_OBJECT_LIST *r, int n) {
    SCREEN_PALETTE *p = new (std::nothrow) SCREEN_PALETTE();
    if (!p) X_FATAL("could not allocate SCREEN_PALETTE\n");
    if (n > 256)
        X_REPORT("Some palette entries are being truncated\nMAX Palette len %d\n    Palette len %d\n", 256, n);
    // The first 256 colours go straight into the palette in one pass; those
    // past them are read in runs of up to 256 and dropped.
    static_assert(sizeof(PALETTE_ENTRY) == 3 * sizeof(int) && std::is_standard_layout<PALETTE_ENTRY>::value,
                  "a colour is its three components, one after another");
    int kept = n < 256 ? n : 256;
    if (r->read_hex_bytes(reinterpret_cast<int *>(p->colours), 3 * kept) < 0 || r->param_error()) {
        r->set_param_error();
        delete p;
        return nullptr;
    }
    p->count = kept;
    unsigned char rgb[3 * 256];
    for (long k = kept; k < n;) {
        int run = n - k < 256 ? int(n - k) : 256;
        if (r->read_hex_bytes(rgb, 3 * run) < 0 || r->param_error()) {
            r->set_param_error();
            delete p;
            return nullptr;
        }
        k += run;
    }
    return p;
}

void *SCREEN_PALETTE::load_system_palette(READ_OBJECT_LIST *r) {
    SCREEN_PALETTE *p = read_palette_record(r);
    if (!p) return nullptr;
    system_palette = *p;
    delete p;
    load_system_hardware_palette();
    return nullptr;
}

void *SCREEN_PALETTE::load_user_palette(READ_OBJECT_LIST *r) {
    SCREEN_PALETTE *p = read_palette_record(r);
    if (!p) return nullptr;
    p->generate_greyscale();
    p->load_hardware_palette();
    return p;
}

void *SCREEN_PALETTE::load_default_user_palette(READ_OBJECT_LIST *r) {
    SCREEN_PALETTE *p = static_cast<SCREEN_PALETTE *>(load_user_palette(r));
    if (!p) return nullptr;
    default_user_palette = *p;
    delete p;
    return nullptr;
}

void SCREEN_PALETTE::discard_palette(void *p) { delete static_cast<SCREEN_PALETTE *>(p); }

// ---- fonts ----

namespace {

bool glyph_has_ink(const SCRN_BLK *g) {
    if (!g) return false;
    long n = long(blk_xlen(g)) * blk_ylen(g);
    const unsigned char *p = blk_pixels(g);
    for (long i = 0; i < n; i++)
        if (p[i]) return true;
    return false;
}

}  // namespace

void FONT::save_object(WRITE_OBJECT_LIST *w) {
    int g = 0;
    for (int i = 0; i < 256; i++)
        if (glyph_has_ink(get_glyph(i))) g++;
    w->write_func_start("font");
    w->write(name);
    w->write_nl();
    w->write(g);
    w->write(height);
    w->write(gutter);
    w->write_nl();
    for (int i = 0; i < 256; i++) {
        SCRN_BLK *b = get_glyph(i);
        if (!glyph_has_ink(b)) continue;
        // Each glyph is written with its own width, so that its rows read
        // back whole even when the glyphs of a font differ in width.
        int bw = blk_xlen(b), bh = blk_ylen(b);
        w->write(i);
        w->write(bw);
        w->write_nl();
        const unsigned char *p = blk_pixels(b);
        for (int row = 0; row < height; row++) {
            for (int col = 0; col < bw; col++) w->write(row < bh ? int(p[row * bw + col]) : 0);
            w->write_nl();
        }
        w->write_nl();
    }
    w->write_func_end(0);
}

void BIT_MAPPED_FONT_LIST::save_object(WRITE_OBJECT_LIST *w) {
    for (int i = 0; i < count; i++) fonts[i]->save_object(w);
}

// ---- wiring into the document reader and writer ----

void install_raster_record_loaders() {
    install_record_loader("system_palette", SCREEN_PALETTE::load_system_palette, nullptr);
    install_record_loader("default_user_palette", SCREEN_PALETTE::load_default_user_palette, nullptr);
    install_record_loader("user_palette", SCREEN_PALETTE::load_user_palette, nullptr,
                          SCREEN_PALETTE::discard_palette);
    font_record_sink = font_record_loaded;
    document_header_writers.save_system_palette = SCREEN_PALETTE::save_system_palette;
    document_header_writers.save_default_user_palette = SCREEN_PALETTE::save_default_user_palette;
}
