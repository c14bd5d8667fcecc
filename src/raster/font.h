// Bitmap fonts and the program-wide font list.
//
// A glyph is a pixel block whose pixels are 0 (background) and 15 (ink).
// Text is drawn into the drawing target first and, on the screen, the
// touched rectangle is then sent to the window once, so a string costs a
// bounded number of window requests whatever its length.
#ifndef VELM_RASTER_FONT_H
#define VELM_RASTER_FONT_H

#include "raster/types.h"
#include "settings/err_log.h"

#include "raster/screen.h"

class WRITE_OBJECT_LIST;
class READ_OBJECT_LIST;

// Groups text drawn on the screen into one window update: while a batch is
// open, every FONT operation draws into the frame buffer only, and closing
// the outermost batch sends the bounding rectangle of everything they drew
// to the window.  Only text may be drawn while one is open (other drawing
// would reach the frame buffer but not the window).  Nested batches hand
// their rectangles to the outermost one.
class TEXT_UPDATE_BATCH {
  public:
    TEXT_UPDATE_BATCH();
    ~TEXT_UPDATE_BATCH();
    TEXT_UPDATE_BATCH(const TEXT_UPDATE_BATCH &) = delete;
    TEXT_UPDATE_BATCH &operator=(const TEXT_UPDATE_BATCH &) = delete;

    // Adds a rectangle drawn while the batch is open to what it sends.
    void touch(int x, int y, int w, int h);

  private:
    SCREEN_MAP saved;
    bool screen;
    TEXT_UPDATE_BATCH *outer;
    int touched = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    static TEXT_UPDATE_BATCH *open_batch;
};

class FONT {
  public:
    // The built-in font: 9 x 16, gutter 0, "builtin font", from char_map
    // (its glyph blocks are made when the first one is asked for).
    FONT();
    // Takes ownership of the name (new[]) and of the glyph array (new[])
    // with its 256 blocks (malloc).
    FONT(char *name, int width, int height, int gutter, SCRN_BLK **glyphs);
    ~FONT();
    FONT(const FONT &) = delete;
    FONT &operator=(const FONT &) = delete;

    const char *get_name() const { return name; }
    int get_width() const { return width; }
    int get_height() const { return height; }
    int get_gutter() const { return gutter; }
    // Codes outside 0-255 have no glyph; callers holding a char pass it as
    // its unsigned byte.
    SCRN_BLK *get_glyph(int c) const {
        SCRN_BLK *const *g = glyphs ? glyphs : builtin_glyphs();
        return g && c >= 0 && c <= 255 ? g[c] : nullptr;
    }

    // Each returns 1 when the glyph exists (and was drawn), else 0.
    int write_char(int x, int y, int c);
    int write_xlat_char(int x, int y, int c);
    int write_char_outline(int x, int y, int c, int colour);
    int write_chisel_char(int x, int y, int c);

    // The string operations return the number of characters drawn.
    int write_str(int x, int y, const char *format, ...) VELM_PRINTF(4, 5);
    int write_xlat_str(int x, int y, const char *format, ...) VELM_PRINTF(4, 5);
    int write_xlat_str_len(int x, int y, const char *text, int n);
    int write_xlat_str_reset(int x, int y, int field_width, const char *text);
    int write_chisel_str(int x, int y, const char *text);
    // Status-line update: draws (and copies into shown) only the characters
    // of text that differ from shown; shown must hold strlen(text) bytes.
    int write_stat_str(int x, int y, const char *text, char *shown);

    // The "font" record; defined with the document format
    // (objects/raster_records.cpp).
    void save_object(WRITE_OBJECT_LIST *w);

    // Text formatted by write_str and write_xlat_str must fit this buffer
    // (terminator included); longer text is cut.
    static const int text_buff_len = 1024;

  private:
    int width;
    int height;
    int gutter;
    char *name;
    mutable SCRN_BLK **glyphs;
    bool builtin = false;

    SCRN_BLK *const *builtin_glyphs() const;
};

// The font used when a caller names none; the built-in font at start.
extern FONT *default_font;
// The built-in font itself (never deleted).
FONT *builtin_font();

// Makes the listed font named by the setting "default_font.name" the
// default font; the default stays as it is when no font has that name.
void select_default_font();
// The same for a given name.
void select_default_font(const char *name);

int write_debug_str(int x, int y, const char *format, ...) VELM_PRINTF(3, 4);
int write_debug_char(int x, int y, int c);

// The registry of bitmap fonts; it does not own its fonts.
class BIT_MAPPED_FONT_LIST {
  public:
    BIT_MAPPED_FONT_LIST() = default;
    ~BIT_MAPPED_FONT_LIST();
    BIT_MAPPED_FONT_LIST(const BIT_MAPPED_FONT_LIST &) = delete;
    BIT_MAPPED_FONT_LIST &operator=(const BIT_MAPPED_FONT_LIST &) = delete;

    int get_len() const { return count; }
    FONT *get_font(int i);              // "invalid indx = %d\n", fatal
    const char *get_name(int i);        // likewise
    int get_id(const char *name) const;  // -1 when none
    int append(FONT *f);
    // Registers a font; one named like a listed font is deleted and the
    // listed font's index returned.
    int create(FONT *f);
    // A "font" record per font (objects/raster_records.cpp).
    void save_object(WRITE_OBJECT_LIST *w);

    static BIT_MAPPED_FONT_LIST all_fonts;

  private:
    int count = 0;
    int capacity = 0;
    FONT **fonts = nullptr;
};

// Where the document reader's "font" records go: registers the font and
// makes it the default font.  Installed by install_raster_record_loaders()
// (objects/raster_records.h).
void font_record_loaded(char *name, int width, int height, SCRN_BLK **glyphs);

#endif
