// Colour histograms for fitting the images of a printed page into one
// palette.
#ifndef VELM_RASTER_COLOUR_SPACE_H
#define VELM_RASTER_COLOUR_SPACE_H

#include "raster/palette.h"
#include "raster/types.h"

struct COLOUR_SPACE_ENTRY {
    int cnt;  // pixels of this colour
    unsigned char red, green, blue;
    unsigned char spare;
};

class COLOUR_SPACE {
  public:
    COLOUR_SPACE();
    // The histogram of a block whose pixels index the palette.
    COLOUR_SPACE(SCRN_BLK *blk, SCREEN_PALETTE *palette);
    // The union of a and b; both are changed and the caller deletes them.
    COLOUR_SPACE(COLOUR_SPACE *a, COLOUR_SPACE *b);
    ~COLOUR_SPACE();
    COLOUR_SPACE(const COLOUR_SPACE &) = delete;
    COLOUR_SPACE &operator=(const COLOUR_SPACE &) = delete;

    void subtract_system_palette();
    // Orders by pixel count, largest first (stable), dropping repeats.
    void sort();
    // A new palette of the first min(count, 256) colours.
    SCREEN_PALETTE *extract_palette();

    int get_cnt() const { return cnt; }
    const COLOUR_SPACE_ENTRY &get_entry(int i) const { return entries[i]; }

  private:
    int cnt = 0;
    COLOUR_SPACE_ENTRY *entries = nullptr;
};

#endif
