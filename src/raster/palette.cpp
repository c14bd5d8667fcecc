// Screen palettes: the system and default user palettes, the translation
// tables, the colour map and image colour fitting.
#include "raster/palette.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "raster/font.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "settings/db.h"
#include "settings/err_log.h"

// Holds the program's shared palettes and turns palette colours into colour-map entries and lookup
// tables. Components are meant to run from 0 to 255 and are cut to 6 bits only on the way to the X
// layer. Loading a user palette also copies it, reversed, into system_palette, so nearest-colour
// searches there see the colours on show. The grey and halftone tables come from the user colours
// and system entries 0 to 63, and must be made again after either changes. For an image,
// remap_image_colours reorders the palette, rewrites the pixels, then remakes the tables and loads
// the map.
SCREEN_PALETTE SCREEN_PALETTE::system_palette;
SCREEN_PALETTE SCREEN_PALETTE::default_user_palette;

// Made once: a palette is made for each image a document reads, and its
// six tables start as copies of this one.
const unsigned char *identity_table() {
    // Built on the first call, so it is ready even for the constructors of the static palettes
    // above, which run before main.
    static const struct IDENTITY {
        unsigned char at[256];
        IDENTITY() {
            for (int i = 0; i < 256; i++) at[i] = (unsigned char)i;
        }
    } table;
    return table.at;
}

namespace {

void identity(unsigned char *t) { memcpy(t, identity_table(), 256); }

int clamp_component(int c) { return c < 0 ? 0 : c > 255 ? 255 : c; }

long distance(const PALETTE_ENTRY &a, int r, int g, int b) {
    long dr = a.red - r, dg = a.green - g, db = a.blue - b;
    return dr * dr + dg * dg + db * db;
}

// The system palette entry nearest to (r, g, b): the first of equal
// distances wins.
int nearest(const SCREEN_PALETTE &pal, int r, int g, int b) {
    // 0x30000 is 196608, above 3 x 255 x 255 = 195075, the largest distance between colours in
    // range, so some entry is then sure to be taken.
    long best = 0x30000;
    int best_j = 0;
    for (int j = 0; j < 256; j++) {
        PALETTE_ENTRY e = {pal.get_red(j), pal.get_green(j), pal.get_blue(j)};
        long d = distance(e, r, g, b);
        if (d < best) {
            best = d;
            best_j = j;
        }
    }
    return best_j;
}

}  // namespace

SCREEN_PALETTE::SCREEN_PALETTE() : count(0) {
    memset(colours, 0, sizeof colours);
    identity(system_xlat);
    identity(grey_xlat);
    identity(halftone2_xlat);
    identity(halftone5_xlat);
    identity(halftone10_xlat);
    identity(halftone17_xlat);
}

// Unlike the defaulted copy by reference, which takes over every member, this leaves system_xlat
// to be filled by map_to_system_palette.
SCREEN_PALETTE::SCREEN_PALETTE(SCREEN_PALETTE *other) : count(0) {
    memcpy(colours, other->colours, sizeof colours);
    identity(system_xlat);
    memcpy(grey_xlat, other->grey_xlat, 256);
    memcpy(halftone2_xlat, other->halftone2_xlat, 256);
    memcpy(halftone5_xlat, other->halftone5_xlat, 256);
    memcpy(halftone10_xlat, other->halftone10_xlat, 256);
    memcpy(halftone17_xlat, other->halftone17_xlat, 256);
}

void SCREEN_PALETTE::set_colour(int i, int r, int g, int b) {
    if (i < 0 || i > 255) X_FATAL("invalid colour palette entry %d\n", i);
    colours[i].red = r;
    colours[i].green = g;
    colours[i].blue = b;
}

int SCREEN_PALETTE::get_red(int i) const {
    if (i < 0 || i > 255) X_FATAL("invalid colour palette entry %d\n", i);
    return colours[i].red;
}

int SCREEN_PALETTE::get_green(int i) const {
    if (i < 0 || i > 255) X_FATAL("invalid colour palette entry %d\n", i);
    return colours[i].green;
}

int SCREEN_PALETTE::get_blue(int i) const {
    if (i < 0 || i > 255) X_FATAL("invalid colour palette entry %d\n", i);
    return colours[i].blue;
}

// Masks rather than clamps: a component of 64 would wrap to 0, so 8-bit values must be divided by
// 4 first.
void set_palette_entry(int i, int r, int g, int b) {
    if (i < 0 || i > 255) X_FATAL("invalid colour palette entry %d\n", i);
    x11_store_colour(i, r & 63, g & 63, b & 63);
}

PALETTE_ENTRY get_palette_entry(int i) {
    if (i < 0 || i > 255) X_FATAL("invalid colour palette entry %d\n", i);
    int r = 0, g = 0, b = 0;
    x11_get_colour(i, r, g, b);
    PALETTE_ENTRY e = {r, g, b};
    return e;
}

// Clamping before the division keeps the result within 0 to 63: 300 goes in as 63 and -5 as 0.
void SCREEN_PALETTE::set_hardware_palette_entry(int i, PALETTE_ENTRY e) {
    set_palette_entry(i, clamp_component(e.red) / 4, clamp_component(e.green) / 4, clamp_component(e.blue) / 4);
}

PALETTE_ENTRY SCREEN_PALETTE::get_hardware_palette_entry(int i) {
    PALETTE_ENTRY e = get_palette_entry(i);
    e.red *= 4;
    e.green *= 4;
    e.blue *= 4;
    return e;
}

// Stores the colours of entries first .. first + n - 1 of the colour map in
// one request, so a window that repaints on a palette change does so once.
static void store_hardware_entries(int first, int n, const PALETTE_ENTRY *by_entry) {
    unsigned char rgb6[256][3];
    for (int k = 0; k < n; k++) {
        rgb6[k][0] = (unsigned char)(clamp_component(by_entry[k].red) / 4);
        rgb6[k][1] = (unsigned char)(clamp_component(by_entry[k].green) / 4);
        rgb6[k][2] = (unsigned char)(clamp_component(by_entry[k].blue) / 4);
    }
    x11_store_colours(first, n, rgb6);
}

void SCREEN_PALETTE::load_hardware_palette() {
    // User colour i goes to entry 255 - i.  The entries made last are kept
    // with the colours they were made of: a document's images mostly share
    // their palette, and each image read loads it.
    static struct {
        bool valid = false;
        PALETTE_ENTRY user[192];
        PALETTE_ENTRY by_entry[192];
        unsigned char rgb6[192][3];
    } last;
    if (!last.valid || memcmp(last.user, colours, sizeof last.user) != 0) {
        // by_entry[k] belongs to map entry 64 + k: user colour 0 lands at k = 191, entry 255, and
        // user colour 191 at k = 0, entry 64.
        for (int i = 0; i < 192; i++) last.by_entry[191 - i] = colours[i];
        for (int k = 0; k < 192; k++) {
            last.rgb6[k][0] = (unsigned char)(clamp_component(last.by_entry[k].red) / 4);
            last.rgb6[k][1] = (unsigned char)(clamp_component(last.by_entry[k].green) / 4);
            last.rgb6[k][2] = (unsigned char)(clamp_component(last.by_entry[k].blue) / 4);
        }
        memcpy(last.user, colours, sizeof last.user);
        last.valid = true;
    }
    x11_store_colours(64, 192, last.rgb6);
    if (this == &system_palette)
        add_palette_to_system_palette();  // entries read while they are written, as ever
    else
        memcpy(system_palette.colours + 64, last.by_entry, sizeof last.by_entry);
}

// Components come back as multiples of 4, so a dump after a load can differ from what was loaded:
// 255 returns as 252.
void SCREEN_PALETTE::dump_hardware_palette() {
    for (int i = 0; i < 192; i++) colours[i] = get_hardware_palette_entry(255 - i);
    count = 192;
}

void SCREEN_PALETTE::add_palette_to_system_palette() {
    for (int i = 0; i < 192; i++) system_palette.colours[255 - i] = colours[i];
}

// System colours keep their own index in the map, unlike user colours, which run backwards from
// 255.
void SCREEN_PALETTE::load_system_hardware_palette() { store_hardware_entries(0, 64, system_palette.colours); }

void SCREEN_PALETTE::dump_system_hardware_palette() {
    for (int s = 0; s < 64; s++) system_palette.colours[s] = get_hardware_palette_entry(s);
    system_palette.count = 64;
}

void SCREEN_PALETTE::init_palette_entries() {
    dump_system_hardware_palette();
    default_user_palette.dump_hardware_palette();
}

// The search covers all 256 entries of system_palette, so the table goes stale when another user
// palette is loaded as well as when a system colour changes.
void SCREEN_PALETTE::map_to_system_palette() {
    for (int i = 0; i < 256; i++)
        system_xlat[255 - i] =
            (unsigned char)nearest(system_palette, colours[i].red, colours[i].green, colours[i].blue);
}

// Fills the table by screen colour with brightness levels 0 to levels - 1; percent brightens
// before the rounding. Luminance 200 with 5 levels and 50 percent gives 200 x 1.5 x 4 / 255 + 0.5,
// about 5.2, held to 4; luminance 60 gives about 1.9, level 1.
void SCREEN_PALETTE::generate_greyscale(unsigned char *table, int levels, int percent) {
    auto level = [&](const PALETTE_ENTRY &c) {
        float lum = 0.299f * float(c.red) + 0.587f * float(c.green) + 0.114f * float(c.blue);
        double v = double(lum) * (1.0 + percent / 100.0) * (levels - 1) / 255.0 + 0.5;
        int l = v < 0 ? 0 : v > levels - 1 ? levels - 1 : int(v);
        return (unsigned char)l;
    };
    for (int i = 0; i < 192; i++) table[255 - i] = level(colours[i]);
    for (int s = 0; s < 64; s++) table[s] = level(system_palette.colours[s]);
}

void SCREEN_PALETTE::generate_greyscale() {
    // The tables depend only on the user colours and the system palette,
    // and the images of a drawing mostly share one palette: the tables of
    // the colours seen last are kept and copied when they come again.
    static struct {
        bool valid = false;
        PALETTE_ENTRY user[192];
        PALETTE_ENTRY system[64];
        unsigned char grey[256], h2[256], h5[256], h10[256], h17[256];
    } last;
    // The key is exactly what the table maker reads: user colours 192 to 255 may differ without
    // effect, but a changed system colour forces new tables.
    if (last.valid && memcmp(last.user, colours, sizeof last.user) == 0 &&
        memcmp(last.system, system_palette.colours, sizeof last.system) == 0) {
        memcpy(grey_xlat, last.grey, 256);
        memcpy(halftone2_xlat, last.h2, 256);
        memcpy(halftone5_xlat, last.h5, 256);
        memcpy(halftone10_xlat, last.h10, 256);
        memcpy(halftone17_xlat, last.h17, 256);
        return;
    }
    generate_greyscale(grey_xlat, 16, 0);
    // Moves levels 0 to 15 to screen colours 16 to 31, the system greys.
    for (int i = 0; i < 256; i++) grey_xlat[i] = (unsigned char)(grey_xlat[i] + 16);
    struct {
        unsigned char *t;
        int levels;
    } ht[4] = {{halftone2_xlat, 2}, {halftone5_xlat, 5}, {halftone10_xlat, 10}, {halftone17_xlat, 17}};
    for (auto &h : ht) {
        generate_greyscale(h.t, h.levels, 50);
        // Turned round, so the brightest colours get 0 and the darkest levels - 1: with 17 levels,
        // white gives 0 and black 16.
        for (int i = 0; i < 256; i++) h.t[i] = (unsigned char)(h.levels - 1 - h.t[i]);
    }
    memcpy(last.user, colours, sizeof last.user);
    memcpy(last.system, system_palette.colours, sizeof last.system);
    memcpy(last.grey, grey_xlat, 256);
    memcpy(last.h2, halftone2_xlat, 256);
    memcpy(last.h5, halftone5_xlat, 256);
    memcpy(last.h10, halftone10_xlat, 256);
    memcpy(last.h17, halftone17_xlat, 256);
    last.valid = true;
}

// The 192 colours ranked first by pixel count get user entries; the rest are matched to the
// nearest colour kept. The pixels must still be palette indexes, so a second call on the same
// block would misread screen colours as indexes. With a null block no pixels are touched, but the
// palette is still reordered and loaded.
void SCREEN_PALETTE::remap_image_colours(SCRN_BLK *blk) {
    long cnt[256] = {};
    unsigned char *px = blk ? blk_pixels(blk) : nullptr;
    long n = blk ? long(blk_xlen(blk)) * blk_ylen(blk) : 0;
    for (long k = 0; k < n; k++) cnt[px[k]]++;
    // A colour equal to the system colour of its index needs no user entry, so a negative count
    // puts it behind even unused colours. Colour 0 gets -64 and colour 63 gets -1: if all 64
    // match, they take ranks 255 down to 192, just where the system colours are stored below.
    for (int s = 0; s < 64; s++) {
        const PALETTE_ENTRY &c = colours[s], &sc = system_palette.colours[s];
        if (c.red == sc.red && c.green == sc.green && c.blue == sc.blue) cnt[s] = s - 64;
    }
    int order[256];
    for (int i = 0; i < 256; i++) order[i] = i;
    std::stable_sort(order, order + 256, [&](int a, int b) { return cnt[a] > cnt[b]; });
    PALETTE_ENTRY old[256];
    memcpy(old, colours, sizeof old);
    for (int r = 0; r < 256; r++) colours[r] = old[order[r]];
    // Palette index 255 - s shows as screen colour s, so the system colours can be found by the
    // search below like any others. The colours they overwrite survive in old.
    for (int s = 0; s < 64; s++) colours[255 - s] = system_palette.colours[s];
    int map[256];  // old index -> entry of the new palette
    for (int r = 0; r < 192; r++) map[order[r]] = r;
    for (int r = 192; r < 256; r++) {
        const PALETTE_ENTRY &c = old[order[r]];
        long best = 0x30000;
        int k = 0;
        for (int j = 0; j < 256; j++) {
            long d = distance(colours[j], c.red, c.green, c.blue);
            if (d < best) {
                best = d;
                k = j;
            }
        }
        map[order[r]] = k;
    }
    // From palette index to screen colour: the most used colour has rank 0 and its pixels become
    // 255, while an index of 192 or more becomes a system colour, 63 or less.
    for (long k = 0; k < n; k++) px[k] = (unsigned char)(255 - map[px[k]]);
    generate_greyscale();
    load_hardware_palette();
}

// ---- colour_override ----

void SCREEN_PALETTE::colour_override() {
    char *s = nullptr;
    get_db_val("colour_override.str", s);
    colour_override(s ? s : "");
    delete[] s;
}

// Groups follow each other with nothing between, as in {5=255,0,0}{6=0,0,255}. Each changes
// system_palette at once, but the map is written a single time at the end, and only for entries 0
// to 63.
void SCREEN_PALETTE::colour_override(const char *str) {
    if (!str || !*str) return;
    const char *p = str;
    auto number = [&](long &v) {
        char *end = nullptr;
        errno = 0;
        // Base 0 also takes hexadecimal and octal, so 010 is 8. White space is skipped before a
        // number but not before a sign that expect looks for.
        v = strtol(p, &end, 0);
        if (end == p) X_FATAL("problem with colour_override '%s'\n", p);
        p = end;
    };
    auto expect = [&](char c) {
        if (*p != c) {
            switch (c) {
            case '{':
                X_FATAL("'{' expected in colour_override, found '%s'\n", p);
            case '=':
                X_FATAL("'=' expected in colour_override, found '%s'\n", p);
            case ',':
                X_FATAL("',' expected in colour_override, found '%s'\n", p);
            default:
                X_FATAL("'}' expected in colour_override, found '%s'\n", p);
            }
        }
        p++;
    };
    while (*p) {
        long i, r, g, b;
        expect('{');
        number(i);
        expect('=');
        number(r);
        expect(',');
        number(g);
        expect(',');
        number(b);
        expect('}');
        // Tested while still long, as narrowing to int could bring a huge value back into range.
        if (i < 0 || i > 255) X_FATAL("invalid colour palette entry %ld\n", i);
        system_palette.set_colour(int(i), int(r), int(g), int(b));
    }
    load_system_hardware_palette();
}
