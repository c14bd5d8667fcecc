// VCHAR: one set of the vector font (256 characters, each a group of
// strokes drawn at any size), and VCHAR_LIST, the program's list of sets.
#ifndef VELM_SHAPES_VCHAR_H
#define VELM_SHAPES_VCHAR_H

#include <cstdint>
#include <vector>

#include "objects/object_core.h"
#include "objects/property.h"
#include "raster/types.h"

class FONT;
class OBJECT_LIST;
class GROUP_OBJECT;
class PRT_PARAM;

// What a text covers, in pixels.
struct VCHAR_EXTENT {
    int width;
    int height;
};

// The cell of the text cursor, in pixels from the text's top-left corner.
struct VCHAR_CURSOR {
    int x;
    int y;
    int width;
    int height;
};

class VCHAR {
  public:
    // One item of the glyph table: ten 32-bit words.
    struct INIT_OBJECT_ITEM {
        int32_t type;
        float v[8];
        int32_t colour;  // 15 on strokes, 0 elsewhere; not read
    };
    enum {
        ITEM_NO_GLYPH = -2,
        ITEM_END = -1,
        ITEM_LINE = 1,
        ITEM_CIRCLE = 2,
        ITEM_ELIPSE = 3,
        ITEM_CURVE = 4,
        ITEM_RECTANGLE = 5,
        ITEM_GROUP = 6
    };
    // The glyph table (generated into vchar_table.cpp) and its length.
    static const INIT_OBJECT_ITEM vchar_init_list[];
    static const int vchar_init_list_len;

    // Below this many pixels of character height a set writes bitmap glyphs.
    static const int smallest_stroked_height = 14;

    VCHAR();  // the template, from the glyph table
    VCHAR(VCHAR &tmpl, const char *name, long size, float scale);
    ~VCHAR();
    VCHAR(const VCHAR &) = delete;
    VCHAR &operator=(const VCHAR &) = delete;

    // The static operations: the set is the index n in vchar_list, fetched
    // with VCHAR_LIST::get (which applies a pending size first).
    static VCHAR_EXTENT write_str(int n, int x, int y, const char *text, int colour, int thickness);
    static VCHAR_EXTENT calc_area(int n, const char *text);
    static void pwrite_str(PRT_PARAM *p, DDEV *d, int n, int x, int y, const char *text, int colour, int thickness);
    static void write_str_update(int n, int x, int y, const char *new_text, const char *old_text, int colour,
                                 int erase_colour, int thickness);
    static VCHAR_CURSOR gen_cursor_details(int n, const char *text, int position);
    static int get_vchar_width(int n, int c);
    static int get_vchar_height(int n, int c = 0);
    static float get_font_scale(int n);
    static const char *get_font_name(int n);
    static void set_font_name(int n, const char *name);
    static VCHAR *create_vchar(const char *name, long size, float scale);
    // Gives every set the pending size; a set already at that size keeps
    // its glyphs as they are, so a window may call this on every redraw.
    static void scale_vchar(long size);
    static void qualify_name(char *name);

    // The set's own operations.
    void draw_vchar(int x, int y, int c, int colour, int thickness);
    void pdraw_vchar(PRT_PARAM *p, float s, float x, float y, int c, int colour, int thickness);
    GROUP_OBJECT *char_to_vchar(int c);
    void scale_vchar_set(long size, float new_scale);
    void scale_vchar_set(long size);
    void apply_pending_scale();
    FONT *select_bit_mapped_font(const char *font_name);
    FONT *select_closest_bit_mapped_font();
    const char *get_name() const { return name; }
    void set_name(const char *new_name);
    // Writes every glyph group as records of a document; 0 when written.
    int dump_char_set(const char *file);

    // Read-only views for the text layout and the tests.
    float get_widest_advance() const { return widest_advance; }
    float get_advance(int c) const { return advance[c & 0xff]; }
    int get_pixel_advance(int c) const { return pixel_advance[c & 0xff]; }
    float get_char_height() const { return char_height; }
    int get_pixel_char_height() const { return pixel_char_height; }
    float get_line_spacing() const { return line_spacing; }
    int get_pixel_line_spacing() const { return pixel_line_spacing; }
    float get_scale() const { return scale; }
    const DDEV &get_placement_frame() const { return placement_frame; }
    DEFAULT_PROPERTY *get_stroke_property() { return &stroke_property; }
    long get_pending_size() const { return pending_size; }
    int get_pending_flag() const { return pending_flag; }
    long get_applied_size() const { return applied_size; }
    FONT *get_bitmap_font() const { return bitmap_font; }
    OBJECT_LIST *get_characters() const { return characters; }
    // True when this set currently writes strokes (not bitmap glyphs).
    int uses_strokes() const { return (pixel_char_height >> 10) >= smallest_stroked_height; }

    // The template set and whether the standard sets are registered.
    static VCHAR *vchar_tmpl;
    static int init_flag;

  private:
    void preprocess_vchar_list(const INIT_OBJECT_ITEM *items, int count);
    OBJECT_LIST *process_vchar_list(const INIT_OBJECT_ITEM *items, int count, int &at, int counter);
    GRAPHIC_OBJECT_CORE *process_vchar_item(const INIT_OBJECT_ITEM *items, int count, int &at, int counter);
    void share_stroke_property();
    // Draws one character at a pixel position: strokes or a bitmap glyph.
    void put_char(int x, int y, int c, int colour, int thickness, int strokes);
    void touch_char(void *batch, int x, int y, int c, int thickness, int strokes);
    // A glyph's strokes written in exclusive-or, kept as the pixels they
    // turn over from the pixel the character is placed at (where an even
    // number of strokes cross, nothing changes).  Made on the first such
    // write at the set's size and the thickness; null when the glyph is too
    // large to keep, and its strokes are drawn one by one.
    struct XOR_GLYPH {
        int state = 0;  // 0: not made yet, 1: kept, 2: not kept
        int thickness = 0;
        int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // the pixels' box
        std::vector<int32_t> rows;  // per row: its y, its count, then each pixel's x
        // Where the entry of each row of the box from y1 starts in rows (a
        // row without pixels: the next one's), and rows.size() after the
        // last, so that a region cutting the glyph starts at its first row.
        std::vector<int32_t> row_at;
        // The pixels as byte offsets from the box's first pixel for lines
        // of stride bytes (0: not made yet).
        int64_t stride = 0;
        std::vector<int32_t> offsets;
        // Where the offsets of each row of the box start, as row_at does.
        std::vector<int32_t> offset_at;
    };
    XOR_GLYPH *xor_glyph(int c, int thickness);
    static void put_xor_glyph(XOR_GLYPH &g, int x, int y, int colour);
    void fit_advances_to_bitmap_glyphs();
    // A glyph drawn in one plain colour from the pixels it drew the first
    // time at this size and thickness; false when it must be drawn stroke
    // by stroke.
    bool draw_kept_glyph(GROUP_OBJECT *g, int x, int y, int c, int colour, int thickness);
    bool keep_glyph(GROUP_OBJECT *g, int x, int y, int c, int colour, int thickness, const int box[4]);

    float widest_advance = 0;
    OBJECT_LIST *characters = nullptr;
    // Each code's glyph group once looked up (the list of characters stays
    // as it was made for the set's life); null: not looked up yet.
    GROUP_OBJECT *glyph_groups[256] = {};
    float advance[256];
    int32_t pixel_advance[256];
    // The advances of the screen's layout (22.10): the pixel advances, or
    // more where a bitmap glyph needs the room to stand apart.
    int32_t screen_advance[256];
    // Blank columns left of each bitmap glyph's ink, skipped when it is drawn.
    int32_t bitmap_bearing[256];
    float char_height = 0;
    int32_t pixel_char_height = 0;
    float line_spacing = 0;
    int32_t pixel_line_spacing = 0;
    float scale = 1.0f;
    char *name = nullptr;
    DDEV placement_frame;
    DEFAULT_PROPERTY stroke_property;
    long pending_size = -1;
    int32_t pending_flag = 0;
    FONT *bitmap_font = nullptr;
    long applied_size = -1;  // the size of the last scaling, -1 before it
    std::vector<XOR_GLYPH> xor_glyphs;  // by character; emptied by each scaling
    // What each glyph inks at the applied size, from its writing position:
    // state 0 not taken yet, 1 taken, 2 drawn stroke by stroke.
    // The pixels go row by row, and also as byte offsets from the first
    // pixel of their box for lines of stride bytes.
    struct KEPT_GLYPH {
        int32_t state = 0;
        int32_t thickness = 0;
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the box of the pixels
        std::vector<POINT> pixels;
        // Where each row of the box from y1 starts in pixels (a row without
        // pixels: the next one's), and the pixels' count after the last.
        std::vector<int32_t> row_start;
        int64_t stride = 0;
        std::vector<int32_t> offsets;
    };
    std::vector<KEPT_GLYPH> kept_glyphs;
};

class VCHAR_LIST {
  public:
    VCHAR_LIST() = default;
    ~VCHAR_LIST();
    VCHAR_LIST(const VCHAR_LIST &) = delete;
    VCHAR_LIST &operator=(const VCHAR_LIST &) = delete;

    // Both stop the program with "invalid VCHAR id (%d)\n" for an index
    // outside the list; ids read from outside go through vchar_font_id first.
    VCHAR *get(int i);
    VCHAR *get_but_dont_apply_pending_scale(int i);
    int get_len() const { return length; }
    int append(VCHAR *v);
    void extend(int k);
    int find(const char *name);
    int modify(const char *name, long size, float scale);
    // Deletes every set (the end of a test).
    void clear();

  private:
    void check_index(int i) const;
    int length = 0;
    int capacity = 0;
    VCHAR **sets = nullptr;
};

extern VCHAR_LIST vchar_list;

// Builds the template and the four standard sets ("normal", "small", "very
// small", "ultra small") and installs the drawing window's font hooks; run
// once at start-up, after the program's default property exists.
void init_vector_font();
// After velm.cfg is read: every bitmap font the small sizes may fall back
// to must be listed, else "could not find font '%s'\n" and status 1.
void check_vector_font_fallbacks();
// A font id read from a document or given by a script: itself when it
// names a set, else font 2 (reported), so that no file stops the program.
int vchar_font_id(int id);

// The bitmap fonts written below 14 pixels, by the product of their two
// sizes (rows 0 to 18 are chosen from).
struct VCHAR_FALLBACK_FONT {
    int a;
    int b;
    int product;
    const char *name;
};
extern const VCHAR_FALLBACK_FONT vchar_fallback_fonts[20];
const int VCHAR_FALLBACK_CHOSEN = 19;

#endif
