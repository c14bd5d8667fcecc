// Colour histograms: the colours of images with their pixel counts, merged,
// cleared of the system colours and ordered by use.
#include "raster/colour_space.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "raster/block.h"
#include "settings/err_log.h"

namespace {

bool same_colour(const COLOUR_SPACE_ENTRY &a, const COLOUR_SPACE_ENTRY &b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// calloc zeroes the entries, so counts start at 0. With n of 0 the result is null, which the
// destructor's free accepts.
COLOUR_SPACE_ENTRY *alloc_entries(int n) {
    if (n <= 0) return nullptr;
    COLOUR_SPACE_ENTRY *e = static_cast<COLOUR_SPACE_ENTRY *>(calloc(size_t(n), sizeof(COLOUR_SPACE_ENTRY)));
    if (!e) X_FATAL("could not allocate %d bytes for COLOUR_SPACE\n", int(n * sizeof(COLOUR_SPACE_ENTRY)));
    return e;
}

}  // namespace

COLOUR_SPACE::COLOUR_SPACE() = default;

// Entry i holds palette colour i, so a pixel value is itself the index of its entry, and 256
// entries cover every unsigned char. A null block leaves all counts at 0.
COLOUR_SPACE::COLOUR_SPACE(SCRN_BLK *blk, SCREEN_PALETTE *palette) {
    cnt = 256;
    entries = alloc_entries(256);
    for (int i = 0; i < 256; i++) {
        entries[i].red = (unsigned char)palette->get_red(i);
        entries[i].green = (unsigned char)palette->get_green(i);
        entries[i].blue = (unsigned char)palette->get_blue(i);
    }
    if (!blk) return;
    long n = long(blk_xlen(blk)) * blk_ylen(blk);
    const unsigned char *px = blk_pixels(blk);
    for (long k = 0; k < n; k++) entries[px[k]].cnt++;
}

// Counts of b first move into matching entries of a, then what b still holds is appended. With a =
// {red 5} and b = {red 3, blue 2, green 0}, the union is {red 8, blue 2}; entries of a are kept
// even at count 0.
COLOUR_SPACE::COLOUR_SPACE(COLOUR_SPACE *a, COLOUR_SPACE *b) {
    if (a->cnt == 0 && b->cnt == 0) X_FATAL("problem\n");
    for (int i = 0; i < a->cnt; i++)
        for (int j = 0; j < b->cnt; j++) {
            COLOUR_SPACE_ENTRY &eb = b->entries[j];
            if (eb.cnt != 0 && same_colour(a->entries[i], eb)) {
                a->entries[i].cnt += eb.cnt;
                // Zero marks the entry as taken: a later repeat in a does not get it again, and
                // the passes below skip it.
                eb.cnt = 0;
            }
        }
    int n = a->cnt;
    for (int j = 0; j < b->cnt; j++)
        if (b->entries[j].cnt != 0) n++;
    entries = alloc_entries(n);
    cnt = 0;
    for (int i = 0; i < a->cnt; i++) entries[cnt++] = a->entries[i];
    for (int j = 0; j < b->cnt; j++)
        if (b->entries[j].cnt != 0) entries[cnt++] = b->entries[j];
}

COLOUR_SPACE::~COLOUR_SPACE() { free(entries); }

void COLOUR_SPACE::subtract_system_palette() {
    SCREEN_PALETTE &sys = SCREEN_PALETTE::system_palette;
    // Kept entries move down in place, in their old order; out never passes i, so no unread entry
    // is overwritten.
    int out = 0;
    for (int i = 0; i < cnt; i++) {
        const COLOUR_SPACE_ENTRY &e = entries[i];
        bool system = false;
        for (int s = 0; s < 64 && !system; s++)
            system = e.red == sys.get_red(s) && e.green == sys.get_green(s) && e.blue == sys.get_blue(s);
        if (!system) entries[out++] = e;
    }
    cnt = out;
}

void COLOUR_SPACE::sort() {
    if (cnt <= 0) return;
    std::stable_sort(entries, entries + cnt,
                     [](const COLOUR_SPACE_ENTRY &a, const COLOUR_SPACE_ENTRY &b) { return a.cnt > b.cnt; });
    int out = 0;
    for (int i = 0; i < cnt; i++) {
        if (i > 0 && same_colour(entries[i], entries[i - 1])) continue;
        entries[out++] = entries[i];
    }
    cnt = out;
}

SCREEN_PALETTE *COLOUR_SPACE::extract_palette() {
    SCREEN_PALETTE *p = new (std::nothrow) SCREEN_PALETTE();
    if (!p) X_FATAL("could not allocate SCREEN_PALETTE\n");
    // Entries past the 256th are left out, so calling sort() first makes the most used colours the
    // ones that stay.
    int n = cnt < 256 ? cnt : 256;
    for (int i = 0; i < n; i++) p->set_colour(i, entries[i].red, entries[i].green, entries[i].blue);
    p->set_count(n);
    return p;
}
