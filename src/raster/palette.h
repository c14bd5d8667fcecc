// Screen palettes.
//
// Screen colours 0 to 63 are the system colours (16 to 31 the greys of grey
// display); screen colours 64 to 255 show the user palette now loaded, user
// colour i as screen colour 255 - i.  The colour map holds 6 bits per
// component: c goes in as c / 4 and comes back as 4 x the stored value.
#ifndef VELM_RASTER_PALETTE_H
#define VELM_RASTER_PALETTE_H

#include "raster/types.h"

class READ_OBJECT_LIST;
class WRITE_OBJECT_LIST;

struct PALETTE_ENTRY {
    int red;
    int green;
    int blue;
};

// Colour-map entry i with 6-bit components (0 to 63), and read back.
void set_palette_entry(int i, int r, int g, int b);
PALETTE_ENTRY get_palette_entry(int i);

// 256 bytes, every entry itself: the system table of a new palette.
const unsigned char *identity_table();

class SCREEN_PALETTE {
  public:
    // Every colour black, every table the identity, count 0.
    SCREEN_PALETTE();
    // The colours and the grey and halftone tables of the other palette;
    // the count is 0 and the system table the identity.
    explicit SCREEN_PALETTE(SCREEN_PALETTE *other);
    SCREEN_PALETTE(const SCREEN_PALETTE &) = default;
    SCREEN_PALETTE &operator=(const SCREEN_PALETTE &) = default;

    // Entry i outside 0 to 255: "invalid colour palette entry %d\n", fatal.
    void set_colour(int i, int r, int g, int b);
    int get_red(int i) const;
    int get_green(int i) const;
    int get_blue(int i) const;
    int get_count() const { return count; }
    void set_count(int n) { count = n; }

    static void set_hardware_palette_entry(int i, PALETTE_ENTRY e);
    static PALETTE_ENTRY get_hardware_palette_entry(int i);

    void load_hardware_palette();          // user colours into map entries 255 - i
    void dump_hardware_palette();          // the reverse; count = 192
    void add_palette_to_system_palette();  // user colours into the system palette
    void map_to_system_palette();          // fills the system table
    void generate_greyscale();             // grey and halftone tables
    void generate_greyscale(unsigned char *table, int levels, int percent);

    const PALETTE_ENTRY *get_colours() const { return colours; }
    unsigned char *get_system_xlat() { return system_xlat; }
    unsigned char *get_grey_xlat() { return grey_xlat; }
    unsigned char *get_halftone2_xlat() { return halftone2_xlat; }
    unsigned char *get_halftone5_xlat() { return halftone5_xlat; }
    unsigned char *get_halftone10_xlat() { return halftone10_xlat; }
    unsigned char *get_halftone17_xlat() { return halftone17_xlat; }

    // Fits the palette to an image block whose pixels index it and rewrites
    // the block in screen colours.
    void remap_image_colours(SCRN_BLK *blk);

    static void load_system_hardware_palette();
    static void dump_system_hardware_palette();
    static void init_palette_entries();
    // Applies the setting "colour_override.str": groups "{i=r,g,b}".
    static void colour_override();
    // The same for a given string (the setting's value).
    static void colour_override(const char *str);

    // The palette records, read and written with the document format: these
    // members are defined in objects/raster_records.cpp.
    void save_user_palette(WRITE_OBJECT_LIST *w);
    static void save_system_palette(WRITE_OBJECT_LIST *w);
    static void save_default_user_palette(WRITE_OBJECT_LIST *w);
    // Record pre-loaders.  A bad record fails the read and changes nothing.
    static void *load_system_palette(READ_OBJECT_LIST *r);
    static void *load_default_user_palette(READ_OBJECT_LIST *r);
    static void *load_user_palette(READ_OBJECT_LIST *r);
    // Reads n colours into a new palette; null when the read failed.
    static SCREEN_PALETTE *read_palette(READ_OBJECT_LIST *r, int n);
    // Frees a "user_palette" value that nobody took.
    static void discard_palette(void *p);

    static SCREEN_PALETTE system_palette;
    static SCREEN_PALETTE default_user_palette;

  private:
    int count;
    PALETTE_ENTRY colours[256];
    unsigned char system_xlat[256];
    unsigned char grey_xlat[256];
    unsigned char halftone2_xlat[256];
    unsigned char halftone5_xlat[256];
    unsigned char halftone10_xlat[256];
    unsigned char halftone17_xlat[256];
};

#endif
