// Bitmap fonts, text drawing and the font list.
#include "raster/font.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font_data.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "settings/err_log.h"

// While a batch is open on the screen, text goes into the frame buffer only
// and the rectangle it touched goes to the window once, when the batch
// closes.  Batches opened inside it hand their rectangles to it, so a
// caller that draws many strings can make them one window request.
TEXT_UPDATE_BATCH *TEXT_UPDATE_BATCH::open_batch = nullptr;

// Only the outermost batch on a screen target takes charge. It installs a copy of the map with
// is_screen cleared, so that drawing does not count as screen drawing until the batch closes. A
// batch inside another, or on a target that is not the screen, leaves the map alone.
TEXT_UPDATE_BATCH::TEXT_UPDATE_BATCH() : saved(get_screen_map()), screen(false), outer(open_batch) {
    if (outer || !saved.is_screen)
        return;
    screen = true;
    open_batch = this;
    SCREEN_MAP quiet = saved;
    quiet.is_screen = 0;
    set_screen_map(quiet);
}

// The saved map must be back before the refresh, so that clipping and the window request work on
// the real screen. An inner batch returns at once, since its rectangles have already gone to the
// outer one.
TEXT_UPDATE_BATCH::~TEXT_UPDATE_BATCH() {
    if (!screen)
        return;
    open_batch = nullptr;
    set_screen_map(saved);
    if (!touched)
        return;
    int cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
    if (clip_xy(cx1, cy1, cx2, cy2) && cx1 <= cx2 && cy1 <= cy2)
        x11_refresh_screen(cx1, cy1, cx2, cy2);
}

// Grows one bounding box around everything drawn. A 9 by 16 cell at (10, 5) gives 10 to 18 by 5 to
// 20, corners inclusive; a second cell at (19, 5) moves only the right edge, to 27.
void TEXT_UPDATE_BATCH::touch(int x, int y, int w, int h) {
    if (outer) {
        outer->touch(x, y, w, h);
        return;
    }
    if (!screen || w <= 0 || h <= 0)
        return;
    // The far corner is worked out in long, so that a cell near the end of the int range does not
    // overflow in the addition.
    long xe = long(x) + w - 1, ye = long(y) + h - 1;
    if (!touched) {
        x1 = x, y1 = y, x2 = int(xe), y2 = int(ye);
        touched = 1;
        return;
    }
    if (x < x1) x1 = x;
    if (y < y1) y1 = y;
    if (xe > x2) x2 = int(xe);
    if (ye > y2) y2 = int(ye);
}

namespace {

enum GLYPH_MODE { GLYPH_PLAIN, GLYPH_XLAT, GLYPH_OUTLINE, GLYPH_CHISEL };

// Returns 1 for a glyph drawn and 0 for a missing one, so callers can add up or pass on the
// result. The colour is used by the outline mode alone.
int put_glyph(SCRN_BLK *g, int x, int y, GLYPH_MODE mode, int colour) {
    if (!g) return 0;
    switch (mode) {
    case GLYPH_PLAIN:
        put_block(x, y, g);
        break;
    case GLYPH_XLAT:
        put_xlat_block(x, y, g);
        break;
    case GLYPH_OUTLINE:
        put_outline_block(x, y, g, colour);
        break;
    case GLYPH_CHISEL:
        put_chisel_block(x, y, g);
        break;
    }
    return 1;
}

}  // namespace

// The name is copied to the heap because the destructor releases it with delete[].
FONT::FONT() : width(9), height(16), gutter(0), glyphs(nullptr), builtin(true) {
    static const char builtin_name[] = "builtin font";
    name = new char[sizeof builtin_name];
    memcpy(name, builtin_name, sizeof builtin_name);
}

// The built-in font is made at start (it is the default font) but most runs
// of a script never draw a character: its blocks wait for the first glyph.
SCRN_BLK *const *FONT::builtin_glyphs() const {
    if (!builtin)
        return nullptr;
    glyphs = new SCRN_BLK *[256];
    for (int i = 0; i < 256; i++) {
        SCRN_BLK *b = mak_scrn_blk(9, 16);
        unsigned char *p = blk_pixels(b);
        memset(p, 0, 9 * 16);
        for (int row = 0; row < 16; row++) {
            // Each character has 16 bytes in char_map, one per row, so character 65 starts at byte
            // 1040.
            unsigned bits = char_map[16 * i + row];
            // The top bit is the leftmost pixel: 0xC0 sets columns 0 and 1. Only 8 of the 9
            // columns are filled; the last stays 0 and separates neighbouring characters.
            for (int k = 0; k < 8; k++)
                if (bits & (0x80u >> k)) p[row * 9 + k] = 15;
        }
        glyphs[i] = b;
    }
    return glyphs;
}

// The font takes over the name and the glyph array. Both must come from new[], the array must have
// 256 slots, and each slot must hold null or a block that free() can release.
FONT::FONT(char *name_, int width_, int height_, int gutter_, SCRN_BLK **glyphs_)
    : width(width_), height(height_), gutter(gutter_), name(name_), glyphs(glyphs_) {}

// The blocks go back with free() but their array with delete[]. For a built-in font that never
// drew anything glyphs is still null, and the loop is skipped.
FONT::~FONT() {
    if (glyphs)
        for (int i = 0; i < 256; i++) free(glyphs[i]);
    delete[] glyphs;
    delete[] name;
}

int FONT::write_char(int x, int y, int c) {
    // The batch is declared first so that it closes last: its destructor runs after the glyph is
    // in the frame buffer, and the window then gets the finished cell. The other single character
    // methods depend on the same order.
    TEXT_UPDATE_BATCH batch;
    SCRN_BLK *g = get_glyph(c);
    if (g) batch.touch(x, y, blk_xlen(g), blk_ylen(g));
    return put_glyph(g, x, y, GLYPH_PLAIN, 0);
}

int FONT::write_xlat_char(int x, int y, int c) {
    TEXT_UPDATE_BATCH batch;
    SCRN_BLK *g = get_glyph(c);
    if (g) batch.touch(x, y, blk_xlen(g), blk_ylen(g));
    return put_glyph(g, x, y, GLYPH_XLAT, 0);
}

int FONT::write_char_outline(int x, int y, int c, int colour) {
    TEXT_UPDATE_BATCH batch;
    SCRN_BLK *g = get_glyph(c);
    if (g) batch.touch(x, y, blk_xlen(g), blk_ylen(g));
    return put_glyph(g, x, y, GLYPH_OUTLINE, colour);
}

int FONT::write_chisel_char(int x, int y, int c) {
    TEXT_UPDATE_BATCH batch;
    SCRN_BLK *g = get_glyph(c);
    if (g) batch.touch(x, y, blk_xlen(g), blk_ylen(g));
    return put_glyph(g, x, y, GLYPH_CHISEL, 0);
}

namespace {

// The cells advance in 64 bits: a text that starts near the end of the
// int range runs out of it, and its glyphs past the end are not drawn.
int draw_text(FONT *f, int x, int y, const char *text, long n, GLYPH_MODE mode) {
    // One batch spans the whole text, so a string costs one window refresh and not one per
    // character.
    TEXT_UPDATE_BATCH batch;
    int drawn = 0;
    long long cx = x;
    // A negative n means up to the closing zero; otherwise n is an upper limit, and a zero byte
    // still ends the text earlier.
    for (long i = 0; (n < 0 || i < n) && text[i] && cx <= INT_MAX; i++) {
        SCRN_BLK *g = f->get_glyph((unsigned char)text[i]);
        // A character without a glyph takes no room: the next one is drawn in its place, and it is
        // not counted.
        if (!g) continue;
        batch.touch(int(cx), y, blk_xlen(g), blk_ylen(g));
        put_glyph(g, int(cx), y, mode, 0);
        drawn++;
        cx += f->get_width();
    }
    return drawn;
}

// Formats into the text buffer (what does not fit is cut) and draws.
VELM_PRINTF(5, 0) int draw_formatted(FONT *f, int x, int y, GLYPH_MODE mode, const char *format, va_list ap) {
    char buff[FONT::text_buff_len];
    vsnprintf(buff, sizeof buff, format, ap);
    return draw_text(f, x, y, buff, -1, mode);
}

}  // namespace

// The result is the number of glyphs drawn, which is less than the length of the text when
// characters have no glyph or run past the int range.
int FONT::write_str(int x, int y, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int drawn = draw_formatted(this, x, y, GLYPH_PLAIN, format, ap);
    va_end(ap);
    return drawn;
}

int FONT::write_xlat_str(int x, int y, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int drawn = draw_formatted(this, x, y, GLYPH_XLAT, format, ap);
    va_end(ap);
    return drawn;
}

int FONT::write_xlat_str_len(int x, int y, const char *text, int n) {
    // A count of 0 or less must stop here, because draw_text would take a negative n as no limit
    // at all.
    if (!text || n <= 0) return 0;
    return draw_text(this, x, y, text, n, GLYPH_XLAT);
}

// Draws what fits and fills the rest of the field, so a shorter text leaves nothing of a longer
// one. With cells 9 wide and a field of 50, at most 5 characters fit; "abc" covers 27 pixels, and
// offsets 27 to 49 are filled.
int FONT::write_xlat_str_reset(int x, int y, int field_width, const char *text) {
    TEXT_UPDATE_BATCH batch;
    // The whole field is touched at the start, so the text and the fill reach the window in one
    // refresh.
    batch.touch(x, y, field_width, height);
    int max = width > 0 ? field_width / width : 0;
    // A null text counts as empty, which clears the whole field.
    int drawn = write_xlat_str_len(x, y, text ? text : "", max);
    long from = long(x) + long(drawn) * width, to = long(x) + field_width - 1;
    if (from <= to && height > 0 && from <= INT_MAX) {
        long bottom = long(y) + height - 1;
        draw_solid_box(int(from), y, int(to > INT_MAX ? INT_MAX : to), int(bottom > INT_MAX ? INT_MAX : bottom),
                       get_xlat_colour(0));
    }
    return drawn;
}

int FONT::write_chisel_str(int x, int y, const char *text) {
    if (!text) return 0;
    return draw_text(this, x, y, text, -1, GLYPH_CHISEL);
}

// Redraws only the characters that differ from shown, the caller's record of what is on display.
// Going from "12:04" to "12:05" draws one glyph, at x + 4 * width. shown needs at least as many
// bytes as text has characters; its bytes beyond that are neither read nor written.
int FONT::write_stat_str(int x, int y, const char *text, char *shown) {
    if (!text || !shown) return 0;
    TEXT_UPDATE_BATCH batch;
    int drawn = 0;
    for (long i = 0; text[i]; i++) {
        if (text[i] == shown[i]) continue;
        SCRN_BLK *g = get_glyph((unsigned char)text[i]);
        // The cell follows from the index, so an unchanged or missing character still keeps its
        // place, unlike in draw_text.
        long cx = x + i * width;
        if (g && cx <= INT_MAX) {
            batch.touch(int(cx), y, blk_xlen(g), blk_ylen(g));
            put_glyph(g, int(cx), y, GLYPH_PLAIN, 0);
            drawn++;
        }
        // Recorded even if no glyph was drawn, so such a character is not tried again on the next
        // call.
        shown[i] = text[i];
    }
    return drawn;
}

FONT *builtin_font() {
    // Made on the first call, so that other static initialisers can use it whatever order they run
    // in, and never deleted.
    static FONT *f = new FONT();
    return f;
}

FONT *default_font = builtin_font();

int write_debug_str(int x, int y, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    // The default font is looked up at each call, so debug text follows a later change of font.
    int drawn = draw_formatted(default_font, x, y, GLYPH_PLAIN, format, ap);
    va_end(ap);
    return drawn;
}

int write_debug_char(int x, int y, int c) { return default_font->write_char(x, y, c); }

// ---- the font list ----

BIT_MAPPED_FONT_LIST BIT_MAPPED_FONT_LIST::all_fonts;

// Releases the array of pointers but not the fonts, which other pointers such as default_font may
// still refer to.
BIT_MAPPED_FONT_LIST::~BIT_MAPPED_FONT_LIST() { delete[] fonts; }

FONT *BIT_MAPPED_FONT_LIST::get_font(int i) {
    if (i < 0 || i >= count) X_FATAL("invalid indx = %d\n", i);
    return fonts[i];
}

const char *BIT_MAPPED_FONT_LIST::get_name(int i) { return get_font(i)->get_name(); }

// Returns the first font whose name matches exactly, or -1 if there is none or the name is null.
int BIT_MAPPED_FONT_LIST::get_id(const char *n) const {
    if (!n) return -1;
    for (int i = 0; i < count; i++)
        if (fonts[i]->get_name() && strcmp(fonts[i]->get_name(), n) == 0) return i;
    return -1;
}

// The array grows by 16 slots when full. Fonts are added at the end, so ids handed out earlier
// stay valid.
int BIT_MAPPED_FONT_LIST::append(FONT *f) {
    if (count >= capacity) {
        FONT **nf = new FONT *[capacity + 16];
        for (int i = 0; i < count; i++) nf[i] = fonts[i];
        delete[] fonts;
        fonts = nf;
        capacity += 16;
    }
    fonts[count] = f;
    return count++;
}

// Names are unique here: if another font already has the name, f is deleted and the id of the
// older one returned. The caller must therefore go on with the font found by id, not with f.
int BIT_MAPPED_FONT_LIST::create(FONT *f) {
    int id = get_id(f->get_name());
    if (id >= 0) {
        if (fonts[id] != f) delete f;
        return id;
    }
    return append(f);
}

namespace {

// Fonts read from records live for the rest of the run (the font list does
// not own them); they are kept here as well.
std::vector<FONT *> &record_fonts() {
    // The vector is allocated and never destroyed, so it stays usable while static objects are
    // torn down at exit.
    static std::vector<FONT *> *fonts = new std::vector<FONT *>;
    return *fonts;
}

}  // namespace

// The name and glyphs pass to the new font, so if the name is already listed they are freed with
// it.
void font_record_loaded(char *name, int width, int height, SCRN_BLK **glyphs) {
    FONT *f = new FONT(name, width, height, 0, glyphs);
    int id = BIT_MAPPED_FONT_LIST::all_fonts.create(f);
    if (BIT_MAPPED_FONT_LIST::all_fonts.get_font(id) == f) record_fonts().push_back(f);
    // The default becomes the listed font of that name, whether it was just added or was there
    // before.
    default_font = BIT_MAPPED_FONT_LIST::all_fonts.get_font(id);
}

// An unknown or null name leaves the current default in place.
void select_default_font(const char *name) {
    int id = BIT_MAPPED_FONT_LIST::all_fonts.get_id(name);
    if (id >= 0) default_font = BIT_MAPPED_FONT_LIST::all_fonts.get_font(id);
}

void select_default_font() {
    char *name = nullptr;
    get_db_val("default_font.name", name);
    select_default_font(name);
    // The name is needed only for the comparison, so it can be released here; delete[] accepts
    // null if no value was set.
    delete[] name;
}
