// The vector font: building sets from the glyph table, scaling them to the
// zoom, and writing, measuring, updating and printing text with them.
#include "shapes/vchar.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "objects/object_list.h"
#include "objects/write_object_list.h"
#include "printing/prt_param.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/screen.h"
#include "settings/err_log.h"
#include "shapes/circle.h"
#include "shapes/curve.h"
#include "shapes/elipse.h"
#include "shapes/group.h"
#include "shapes/line.h"
#include "shapes/rectangle.h"

VCHAR *VCHAR::vchar_tmpl = nullptr;
int VCHAR::init_flag = 0;
VCHAR_LIST vchar_list;

const VCHAR_FALLBACK_FONT vchar_fallback_fonts[20] = {
    {6, 4, 24, "fnt1_6x4"},     {6, 5, 30, "fnt1_6x5"},    {6, 6, 36, "fnt1_6x6"},    {8, 5, 40, "fnt1_8x5"},
    {8, 6, 48, "fnt1_8x6"},     {10, 5, 50, "fnt1_10x5"},  {8, 7, 56, "fnt1_8x7"},    {10, 6, 60, "fnt1_10x6"},
    {8, 8, 64, "fnt1_8x8"},     {10, 7, 70, "fnt1_10x7"},  {12, 6, 72, "fnt1_12x6"},  {13, 6, 78, "fnt1_13x6"},
    {10, 8, 80, "fnt1_10x8"},   {12, 7, 84, "fnt1_12x7"},  {12, 8, 96, "fnt1_12x8"},  {14, 7, 98, "fnt1_14x7"},
    {13, 8, 104, "fnt1_13x8"},  {14, 8, 112, "fnt1_14x8"}, {16, 8, 128, "fnt1_16x8"}, {15, 9, 135, "fnt1_15x9"},
};

namespace {

// The two properties every set starts from: strokes in colour 15 and
// thickness 1, and the cells invisible.
DEFAULT_PROPERTY *stroke_default = nullptr;
DEFAULT_PROPERTY *cell_default = nullptr;

DEFAULT_PROPERTY *init_default_group_bounding_rectangle_property() {
    LINE_END_PROPERTY plain;
    DEFAULT_PROPERTY *p = new DEFAULT_PROPERTY(&plain);
    p->set_colour(0);
    p->set_line_thickness(0);
    return p;
}

void make_default_properties() {
    if (!stroke_default) stroke_default = DEFAULT_PROPERTY::init_default_property();
    if (!cell_default) cell_default = init_default_group_bounding_rectangle_property();
}

[[noreturn]] void table_fault(const char *message) {
    fputs(message, stderr);
    xabort(1);
}

// A 22.10 pixel measure: the product in float, as the fields are, truncated
// toward zero and kept inside the field.
int32_t fixed_product(float value, long size) {
    float f = value * (float)((double)size * 1024.0);
    if (!(f < 2147483647.0f)) return f != f ? 0 : INT32_MAX;
    if (f < -2147483647.0f) return -INT32_MAX;
    return (int32_t)f;
}

int32_t clamp_int(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int32_t)v;
}

// A pen position in pixels.
int pixel_of(int64_t pen) { return clamp_int(pen >> 10); }

}  // namespace

// ---------------------------------------------------------------- building

VCHAR::VCHAR() {
    placement_frame.scale = 1;
    make_default_properties();
    scale = 1.0f;
    name = nullptr;
    set_name("tmpl_vchar");
    pending_size = -1;
    pending_flag = 0;
    for (int c = 0; c < 256; c++) advance[c] = 0, pixel_advance[c] = 0, screen_advance[c] = 0, bitmap_bearing[c] = 0;
    preprocess_vchar_list(vchar_init_list, vchar_init_list_len);
    widest_advance = 0;
    for (int c = 0; c < 256; c++)
        if (advance[c] > widest_advance) widest_advance = advance[c];
    pixel_char_height = fixed_product(char_height, 1);
    for (int c = 0; c < 256; c++) screen_advance[c] = pixel_advance[c] = fixed_product(advance[c], 1);
    line_spacing = 1.4f * char_height;
    pixel_line_spacing = fixed_product(line_spacing, 1);
    int at = 0;
    characters = process_vchar_list(vchar_init_list, vchar_init_list_len, at, 1);
    share_stroke_property();
}

VCHAR::VCHAR(VCHAR &tmpl, const char *set_name_text, long size, float set_scale) {
    set_name(set_name_text);
    bitmap_font = nullptr;
    scale = set_scale;
    pending_size = size;
    pending_flag = 1;
    characters = new OBJECT_LIST(&placement_frame, tmpl.characters);
    char_height = tmpl.char_height * scale;
    widest_advance = tmpl.widest_advance * scale;
    for (int c = 0; c < 256; c++) {
        advance[c] = tmpl.advance[c] * scale;
        pixel_advance[c] = screen_advance[c] = bitmap_bearing[c] = 0;
    }
    share_stroke_property();
    line_spacing = 1.4f * char_height;
}

// The glyphs hold the stroke property shared; it is a member and goes with
// the set, after them.
VCHAR::~VCHAR() {
    delete characters;
    characters = nullptr;
    delete[] name;
}

void VCHAR::share_stroke_property() {
    int n = characters ? characters->get_len() : 0;
    for (int c = 0; c < n; c++) {
        GRAPHIC_OBJECT_CORE *o = characters->get(c);
        if (!o || o->get_type() != GRAPHIC_OBJECT_GROUP) continue;
        GROUP_OBJECT *g = get_group_object(o);
        g->set_shared_property(&stroke_property);
        g->hide_bounding_rectangle();
    }
}

// The width pass: advances and the character height from the cells.
void VCHAR::preprocess_vchar_list(const INIT_OBJECT_ITEM *items, int count) {
    int chars = 0, depth = 0;
    char_height = 0;
    for (int i = 0; i < count && chars < 256; i++) {
        const INIT_OBJECT_ITEM &it = items[i];
        switch (it.type) {
        case ITEM_NO_GLYPH:
            if (depth == 0) advance[chars++] = 0;
            break;
        case ITEM_GROUP:
            if (i + 1 >= count || items[i + 1].type != ITEM_RECTANGLE)
                table_fault("bounding rectangle expected as first component of vchar\n");
            depth++;
            if (depth == 1) {
                advance[chars] = items[i + 1].v[2] - items[i + 1].v[0];
                float h = items[i + 1].v[3] - items[i + 1].v[1];
                if (h > char_height) char_height = h;
            }
            i++;
            break;
        case ITEM_END:
            if (depth > 0) {
                depth--;
                if (depth == 0) chars++;
            }
            break;
        case ITEM_LINE:
        case ITEM_CIRCLE:
        case ITEM_ELIPSE:
        case ITEM_CURVE:
        case ITEM_RECTANGLE:
            break;
        default:
            table_fault("void preprocess_vchar_list(INIT_OBJECT_ITEM *ptr, float fwidth[]): invalid object type\n");
        }
    }
}

OBJECT_LIST *VCHAR::process_vchar_list(const INIT_OBJECT_ITEM *items, int count, int &at, int counter) {
    OBJECT_LIST *list = new OBJECT_LIST();
    while (at < count && items[at].type != ITEM_END) {
        // The top level lists exactly the 256 codes.
        if (counter != 0 && list->get_len() >= 256) break;
        GRAPHIC_OBJECT_CORE *o = process_vchar_item(items, count, at, counter);
        list->append(o);
        counter++;
        at++;
    }
    return list;
}

GRAPHIC_OBJECT_CORE *VCHAR::process_vchar_item(const INIT_OBJECT_ITEM *items, int count, int &at, int counter) {
    const INIT_OBJECT_ITEM &it = items[at];
    const float w = widest_advance;
    const float *v = it.v;
    GRAPHIC_OBJECT_CORE *o = nullptr;
    switch (it.type) {
    case ITEM_LINE: {
        LINE_PROPERTY p(stroke_default);
        o = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, &placement_frame, v[0] / w, v[1] / w, v[2] / w,
                            v[3] / w, &p, nullptr);
        break;
    }
    case ITEM_CIRCLE: {
        CIRCLE_PROPERTY p(stroke_default);
        o = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &placement_frame, v[0] / w, v[1] / w, v[2] / w,
                              &p, nullptr);
        break;
    }
    case ITEM_ELIPSE: {
        ELIPSE_PROPERTY p(stroke_default);
        o = new ELIPSE_OBJECT(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, &placement_frame, v[0] / w, v[1] / w, v[2] / w,
                              v[3] / w, &p, nullptr);
        break;
    }
    case ITEM_CURVE: {
        CURVE_PROPERTY p(stroke_default);
        o = new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, &placement_frame, v[0] / w, v[1] / w, v[2] / w,
                             v[3] / w, v[4] / w, v[5] / w, v[6] / w, v[7] / w, &p, nullptr);
        break;
    }
    case ITEM_RECTANGLE:
        if (counter != 0) {
            RECTANGLE_PROPERTY p(stroke_default);
            o = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &placement_frame, v[0] / w,
                                     v[1] / w, v[2] / w, v[3] / w, &p, nullptr);
        } else {
            // The cell, in table units: every cell is as wide as the widest
            // advance, and the strokes are in units of that width.
            RECTANGLE_PROPERTY p(cell_default);
            o = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &placement_frame, v[0], v[1],
                                     v[0] + w, v[3], &p, nullptr);
        }
        break;
    case ITEM_GROUP: {
        at++;
        OBJECT_LIST *members = process_vchar_list(items, count, at, 0);
        o = new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, &placement_frame, members, -1);
        break;
    }
    case ITEM_NO_GLYPH:
        return nullptr;
    default:
        X_FATAL("invalid object type\n");
    }
    if (o) o->set_shared_property(&stroke_property);
    return o;
}

// ---------------------------------------------------------------- scaling

void VCHAR::scale_vchar_set(long size, float new_scale) {
    scale = new_scale;
    scale_vchar_set(size);
}

void VCHAR::scale_vchar_set(long size) {
    float s = scale * (float)size;
    placement_frame.scale = s >= 2147483647.0f ? INT32_MAX : s <= -2147483647.0f ? -INT32_MAX : (int32_t)s;
    placement_frame.x_origin = placement_frame.y_origin = 0;
    pixel_char_height = fixed_product(char_height, size);
    int n = characters ? characters->get_len() : 0;
    for (int c = 0; c < 256; c++) {
        if (c < n)
            if (GRAPHIC_OBJECT_CORE *o = characters->get(c)) o->scale_object();
        pixel_advance[c] = fixed_product(advance[c], size);
    }
    pixel_line_spacing = fixed_product(line_spacing, size);
    applied_size = size;
    xor_glyphs.clear();
    kept_glyphs.clear();
    bitmap_font = select_closest_bit_mapped_font();
    fit_advances_to_bitmap_glyphs();
}

// The bitmap glyphs come from fixed-width fonts and are wider than the
// narrow letters' zoomed advances (an "l" of a 7-pixel text advances by
// about a pixel): laid out by those alone, neighbours would run into each
// other.  Each bitmap glyph is therefore drawn from its first inked column
// and advances at least past its ink and one blank column; a glyph without
// ink keeps its advance, or takes the space's when it has none.
void VCHAR::fit_advances_to_bitmap_glyphs() {
    for (int c = 0; c < 256; c++) {
        screen_advance[c] = pixel_advance[c];
        bitmap_bearing[c] = 0;
    }
    if (uses_strokes() || !bitmap_font) return;
    for (int c = 0; c < 256; c++) {
        SCRN_BLK *g = bitmap_font->get_glyph(c);
        if (!g) continue;
        const int w = blk_xlen(g), h = blk_ylen(g);
        const unsigned char *p = blk_pixels(g);
        int first = -1, last = -1;
        for (int x = 0; x < w; x++)
            for (int y = 0; y < h; y++)
                if (p[(size_t)y * w + x] == 15) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        if (first < 0) {
            if (screen_advance[c] == 0) screen_advance[c] = pixel_advance[int(' ')];
            continue;
        }
        bitmap_bearing[c] = first;
        int32_t room = (int32_t)(last - first + 2) << 10;
        if (screen_advance[c] < room) screen_advance[c] = room;
    }
}

void VCHAR::apply_pending_scale() {
    if (!pending_flag) return;
    scale_vchar_set(pending_size);
    pending_size = -1;
    pending_flag = 0;
}

void VCHAR::scale_vchar(long size) {
    for (int i = 0; i < vchar_list.get_len(); i++) {
        VCHAR *v = vchar_list.get_but_dont_apply_pending_scale(i);
        if (v->applied_size == size && v->applied_size != -1) {
            v->pending_size = -1;
            v->pending_flag = 0;
        } else {
            v->pending_size = size;
            v->pending_flag = 1;
        }
    }
}

FONT *VCHAR::select_bit_mapped_font(const char *font_name) {
    int id = BIT_MAPPED_FONT_LIST::all_fonts.get_id(font_name);
    if (id < 0) X_FATAL("could not find font '%s'\n", font_name);
    return BIT_MAPPED_FONT_LIST::all_fonts.get_font(id);
}

// The closest font in the product of its sizes among those at least as tall
// as the text: a shorter one has glyphs too narrow to keep the strokes of
// an "m" apart.  Text taller than every font chooses among all of them.
FONT *VCHAR::select_closest_bit_mapped_font() {
    int64_t target = ((int64_t)pixel_char_height * (int64_t)pixel_advance[int(' ')]) >> 20;
    int height = pixel_char_height >> 10;
    int tallest = 0;
    for (int i = 0; i < VCHAR_FALLBACK_CHOSEN; i++)
        if (vchar_fallback_fonts[i].a > tallest) tallest = vchar_fallback_fonts[i].a;
    int best = 0;
    // Squares of differences up to 2^62 stay exact in unsigned 64 bits.
    uint64_t best_d = UINT64_MAX;
    for (int i = 0; i < VCHAR_FALLBACK_CHOSEN; i++) {
        if (vchar_fallback_fonts[i].a < height && height <= tallest) continue;
        int64_t diff = target - vchar_fallback_fonts[i].product;
        uint64_t m = diff < 0 ? (uint64_t)(-(diff + 1)) + 1 : (uint64_t)diff;
        uint64_t d = m > 0xFFFFFFFFull ? UINT64_MAX : m * m;
        if (d < best_d) best_d = d, best = i;
    }
    return select_bit_mapped_font(vchar_fallback_fonts[best].name);
}

// ---------------------------------------------------------------- names

void VCHAR::set_name(const char *new_name) {
    const char *src = new_name ? new_name : "";
    size_t n = strlen(src);
    char *copy = new char[n + 1];
    memcpy(copy, src, n + 1);
    delete[] name;
    name = copy;
}

void VCHAR::qualify_name(char *text) {
    if (!text) return;
    char *out = text;
    int in_blanks = 0;
    for (char *p = text; *p; p++) {
        char c = *p;
        if (c == ' ' || c == '\t') {
            if (in_blanks) continue;
            in_blanks = 1;
        } else {
            in_blanks = 0;
            if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        }
        *out++ = c;
    }
    *out = 0;
}

float VCHAR::get_font_scale(int n) { return vchar_list.get(n)->scale; }
const char *VCHAR::get_font_name(int n) { return vchar_list.get(n)->name; }
void VCHAR::set_font_name(int n, const char *new_name) { vchar_list.get(n)->set_name(new_name); }
VCHAR *VCHAR::create_vchar(const char *set_name_text, long size, float set_scale) {
    return new VCHAR(*vchar_tmpl, set_name_text, size, set_scale);
}

int VCHAR::get_vchar_width(int n, int c) {
    VCHAR *v = vchar_list.get(n);
    c &= 0xff;
    if (!v->characters || c >= v->characters->get_len() || !v->characters->get(c)) c = ' ';
    return v->screen_advance[c];
}

int VCHAR::get_vchar_height(int n, int) { return vchar_list.get(n)->pixel_char_height; }

// ---------------------------------------------------------------- drawing

GROUP_OBJECT *VCHAR::char_to_vchar(int c) {
    c &= 0xff;
    if (GROUP_OBJECT *g = glyph_groups[c]) return g;
    int n = characters ? characters->get_len() : 0;
    GRAPHIC_OBJECT_CORE *o = c < n ? characters->get(c) : nullptr;
    if (!o) o = n > 0 ? characters->get(0) : nullptr;
    if (!o || o->get_type() != GRAPHIC_OBJECT_GROUP) {
        fputs("GROUP_OBJECT * VCHAR::char_to_vchar(int ch) : graphic object is not group\n", stderr);
        xabort(1);
    }
    return glyph_groups[c] = get_group_object(o);
}

void VCHAR::draw_vchar(int x, int y, int c, int colour, int thickness) {
    placement_frame.x_origin = clamp_int(-(int64_t)x);
    placement_frame.y_origin = clamp_int(-(int64_t)y);
    stroke_property.set_line_thickness(thickness);
    stroke_property.set_colour(colour);
    GROUP_OBJECT *g = char_to_vchar(c);
    if (!draw_kept_glyph(g, x, y, c, colour, thickness)) g->draw_object(colour);
}

namespace {
// While one text is written the line tables of the drawing target stay as
// they are, so lines found one stride apart for one glyph need not be
// looked at again for the next: the lines of one table seen so, as one
// range (a range overlapping it is joined to it).
struct EVEN_LINES_SEEN {
    unsigned char *const *table = nullptr;
    int64_t stride = 0;
    int lo = 1, hi = 0;
};
EVEN_LINES_SEEN *even_lines_seen = nullptr;

// Opened by a writer of a text for its length.
struct EVEN_LINES_SCOPE {
    EVEN_LINES_SEEN seen;
    EVEN_LINES_SEEN *outer = even_lines_seen;
    EVEN_LINES_SCOPE() { even_lines_seen = &seen; }
    ~EVEN_LINES_SCOPE() { even_lines_seen = outer; }
    EVEN_LINES_SCOPE(const EVEN_LINES_SCOPE &) = delete;
    EVEN_LINES_SCOPE &operator=(const EVEN_LINES_SCOPE &) = delete;
};

// Lines top to bottom of the drawing target one stride apart on one bank,
// where a glyph's pixels can go as offsets from its first line.
bool lines_one_stride_apart(int top, int bottom) {
    unsigned char *const *rows = master_screen_map.line_addr;
    const int64_t stride = master_screen_map.bytes_per_line;
    if (master_screen_map.line_page_id[top] != master_screen_map.line_page_id[bottom]) return false;
    EVEN_LINES_SEEN *seen = even_lines_seen;
    const bool same = seen && seen->table == rows && seen->stride == stride && seen->lo <= seen->hi;
    if (same && top >= seen->lo && bottom <= seen->hi) return true;
    for (int r = top + 1; r <= bottom; r++)
        if (rows[r] - rows[r - 1] != stride) return false;
    if (!seen) return true;
    if (same && top <= seen->hi && bottom >= seen->lo) {
        seen->lo = std::min(seen->lo, top);
        seen->hi = std::max(seen->hi, bottom);
    } else {
        *seen = EVEN_LINES_SEEN{rows, stride, top, bottom};
    }
    return true;
}

// Turns over the pixels at offsets less above from at, four at a time: the
// loop's own steps were as many as the pixels'.
inline void turn_over_offsets(unsigned char *at, const int32_t *o, const int32_t *end, int64_t above, unsigned char c) {
    for (; end - o >= 4; o += 4) {
        at[o[0] - above] ^= c;
        at[o[1] - above] ^= c;
        at[o[2] - above] ^= c;
        at[o[3] - above] ^= c;
    }
    for (; o < end; o++) at[*o - above] ^= c;
}

// Room around a glyph's cell, where a stroke that inks past the cell shows.
const int kept_glyph_margin = 4;
// Glyphs larger than this across are drawn stroke by stroke.
const int kept_glyph_largest = 256;
}  // namespace

// A glyph's strokes are drawn at one offset from its writing position
// wherever it stands (their paths are moved, not built again), so they ink
// the same pixels about that position each time, and a region cuts a
// stroke one pixel wide to those of its pixels inside it.  In one plain
// colour the order and the overlaps of the strokes do not show: the
// pixels, drawn as one list, are what the strokes draw.
bool VCHAR::draw_kept_glyph(GROUP_OBJECT *g, int x, int y, int c, int colour, int thickness) {
    if (colour == 0 || is_xor_colour(colour) || is_pattern_colour(colour)) return false;
    // The cell and the stroke's reach around it, as the batch takes it.
    int t = (thickness > 0 ? thickness : 1) + 1;
    int64_t x1 = (int64_t)x - t, y1 = (int64_t)y - t;
    int64_t x2 = (int64_t)x + g->get_width() + t - 1, y2 = (int64_t)y + g->get_height() + t - 1;
    if (x2 < clip_region.x1 || y2 < clip_region.y1 || x1 > clip_region.x2 || y1 > clip_region.y2) {
        // A glyph kept at this size and thickness inks only within the box
        // (keep_glyph makes sure), so out of the region it draws nothing:
        // a redraw of a part of a picture full of text does not walk the
        // strokes of every glyph outside it.
        const KEPT_GLYPH *k = kept_glyphs.empty() ? nullptr : &kept_glyphs[(size_t)(c & 0xff)];
        return k && k->state == 1 && k->thickness == thickness;
    }
    if (x2 - x1 >= kept_glyph_largest || y2 - y1 >= kept_glyph_largest) return false;
    const bool inside =
        x1 >= clip_region.x1 && y1 >= clip_region.y1 && x2 <= clip_region.x2 && y2 <= clip_region.y2;
    // A thick stroke cut by the region is cut before it is widened, so it
    // does not ink what its whole width would there.
    if (!inside && thickness > 1) return false;
    c &= 0xff;
    if (kept_glyphs.empty()) kept_glyphs.resize(256);
    KEPT_GLYPH &k = kept_glyphs[c];
    if (k.state == 0 || k.thickness != thickness) {
        const int box[4] = {(int)x1, (int)y1, (int)x2, (int)y2};
        if (!keep_glyph(g, x, y, c, colour, thickness, box)) return false;
    }
    if (k.state != 1) return false;
    if (k.pixels.empty()) return true;
    // With all its columns in the region and the rows of it in the region
    // on lines one stride apart on one bank, those rows go as offsets from
    // the first line of the glyph's box (a glyph cut only above or below
    // does not pay for each row); else row by row, each row clipped (the
    // strokes clip to the pixels of theirs that lie in the region).
    const int top = y + k.y1, bottom = y + k.y2;
    unsigned char *const *rows = master_screen_map.line_addr;
    const int64_t stride = master_screen_map.bytes_per_line;
    const unsigned char ink = (unsigned char)colour;
    const int64_t cx1 = (int64_t)clip_region.x1 - x, cx2 = (int64_t)clip_region.x2 - x;
    const int64_t cy1 = (int64_t)clip_region.y1 - y, cy2 = (int64_t)clip_region.y2 - y;
    const bool across = k.x1 >= cx1 && k.x2 <= cx2;
    const int64_t first = std::max<int64_t>(k.y1, cy1), last = std::min<int64_t>(k.y2, cy2);
    if (first > last) return true;
    const int first_line = y + (int)first, last_line = y + (int)last;
    if (!across || !lines_one_stride_apart(first_line, last_line)) {
        // From the first row in the region to the last; where the pixels'
        // columns all lie in the region none is tested on its own.
        int dx1 = INT_MAX, dy1 = INT_MAX, dx2 = INT_MIN, dy2 = INT_MIN;
        for (int64_t ry = first; ry <= last; ry++) {
            const POINT *q = k.pixels.data() + k.row_start[(size_t)(ry - k.y1)];
            const POINT *end = k.pixels.data() + k.row_start[(size_t)(ry - k.y1 + 1)];
            if (q == end) continue;
            // A row's pixels were kept from left to right: a row wholly
            // beside the region is passed over as an empty one is, and one
            // wholly in it is written without a test.
            const bool whole = across || (q->x >= cx1 && end[-1].x <= cx2);
            if (!whole && (end[-1].x < cx1 || q->x > cx2)) continue;
            const int py = y + (int)ry;
            select_line_bank(py);
            unsigned char *line = screen_addr(0, py);
            int rx1 = INT_MAX, rx2 = INT_MIN;
            if (whole) {
                rx1 = x + q->x, rx2 = x + end[-1].x;
                for (; q < end; q++) line[x + q->x] = ink;
            } else {
                for (; q < end; q++) {
                    if (q->x < cx1 || q->x > cx2) continue;
                    int px = x + q->x;
                    line[px] = ink;
                    rx1 = std::min(rx1, px), rx2 = std::max(rx2, px);
                }
                if (rx1 > rx2) continue;
            }
            dx1 = std::min(dx1, rx1), dx2 = std::max(dx2, rx2);
            dy1 = std::min(dy1, py), dy2 = py;
        }
        if (target_is_screen() && dx1 <= dx2) x11_refresh_screen(dx1, dy1, dx2, dy2);
        return true;
    }
    if (k.stride != stride) {
        k.offsets.clear();
        for (const POINT &p : k.pixels) k.offsets.push_back((int32_t)((p.y - k.y1) * stride + (p.x - k.x1)));
        k.stride = stride;
    }
    // The offsets follow the pixels, row by row, and count from the box's
    // first line, which may lie above the region.
    const int32_t *o = k.offsets.data() + k.row_start[(size_t)(first - k.y1)];
    const int32_t *o_end = k.offsets.data() + k.row_start[(size_t)(last - k.y1 + 1)];
    if (o == o_end) return true;
    const int64_t above = (first - k.y1) * stride;
    select_line_bank(first_line);
    unsigned char *at = rows[first_line] + (x + k.x1);
    for (; o < o_end; o++) at[*o - above] = ink;
    if (!target_is_screen()) return true;
    if (first == k.y1 && last == k.y2) {
        x11_refresh_screen(x + k.x1, top, x + k.x2, bottom);
        return true;
    }
    // The box of the rows drawn.
    int dx1 = INT_MAX, dy1 = INT_MAX, dx2 = INT_MIN, dy2 = INT_MIN;
    for (int64_t ry = first; ry <= last; ry++) {
        const POINT *q = k.pixels.data() + k.row_start[(size_t)(ry - k.y1)];
        const POINT *end = k.pixels.data() + k.row_start[(size_t)(ry - k.y1 + 1)];
        if (q == end) continue;
        dx1 = std::min(dx1, x + q->x), dx2 = std::max(dx2, x + end[-1].x);
        dy1 = std::min(dy1, y + (int)ry), dy2 = y + (int)ry;
    }
    x11_refresh_screen(dx1, dy1, dx2, dy2);
    return true;
}

// Draws the glyph at its place into memory of its own and keeps what it
// inked; false when nothing was kept this time.
bool VCHAR::keep_glyph(GROUP_OBJECT *g, int x, int y, int c, int colour, int thickness, const int box[4]) {
    const int m = kept_glyph_margin;
    int ex1 = box[0] - m, ey1 = box[1] - m, ex2 = box[2] + m, ey2 = box[3] + m;
    if (ex1 < 0 || ey1 < 0 || ex2 >= MAX_SCREEN_MEM_XLEN || ey2 >= MAX_SCREEN_LINES) return false;
    // Lines of ex2 + 1 bytes from x = 0, so that the glyph draws at its own
    // coordinates; the lines above ey1 are never reached (the region starts
    // at ey1) and all name the first.
    const size_t stride = (size_t)ex2 + 1, rows = (size_t)(ey2 - ey1) + 1;
    const unsigned char ink = (unsigned char)colour, ground = (unsigned char)(ink ^ 1);
    std::vector<unsigned char> pixels(stride * rows, ground);
    std::vector<unsigned char *> lines((size_t)ey2 + 1, pixels.data());
    std::vector<uint16_t> banks((size_t)ey2 + 1, 0);
    for (size_t r = 0; r < rows; r++) lines[(size_t)ey1 + r] = pixels.data() + r * stride;
    SCREEN_MAP memory{};
    memory.base = pixels.data();
    memory.bytes_per_line = (int)stride;
    memory.lines = ey2 + 1;
    memory.line_addr = lines.data();
    memory.line_page_id = banks.data();
    SCREEN_MAP target = get_screen_map();
    CLIP_RECT region = clip_region;
    set_screen_map(memory);
    clip_region = CLIP_RECT{ex1, ey1, ex2, ey2};
    g->draw_object(colour);
    clip_region = region;
    set_screen_map(target);

    KEPT_GLYPH &k = kept_glyphs[c];
    k.thickness = thickness;
    k.pixels.clear();
    k.row_start.clear();
    k.offsets.clear();
    k.stride = 0;
    k.state = 1;
    for (int py = ey1; py <= ey2; py++) {
        const unsigned char *row = lines[(size_t)py];
        for (int px = ex1; px <= ex2; px++) {
            unsigned char v = row[px];
            if (v == ground) continue;
            // Another colour, or ink past the cell: drawn as it always was.
            if (v != ink || px < box[0] || px > box[2] || py < box[1] || py > box[3]) {
                k.pixels.clear();
                k.state = 2;
                return true;
            }
            POINT p{px - x, py - y};
            if (k.pixels.empty()) k.x1 = k.x2 = p.x, k.y1 = k.y2 = p.y;
            k.x1 = std::min(k.x1, p.x), k.x2 = std::max(k.x2, p.x), k.y2 = p.y;
            k.pixels.push_back(p);
        }
    }
    if (!k.pixels.empty()) {
        k.row_start.assign((size_t)(k.y2 - k.y1) + 2, 0);
        for (const POINT &p : k.pixels) k.row_start[(size_t)(p.y - k.y1) + 1]++;
        for (size_t r = 1; r < k.row_start.size(); r++) k.row_start[r] += k.row_start[r - 1];
    }
    return true;
}

void VCHAR::pdraw_vchar(PRT_PARAM *p, float s, float x, float y, int c, int colour, int thickness) {
    stroke_property.set_line_thickness(thickness);
    stroke_property.set_colour(colour);
    char_to_vchar(c)->pdraw_group_relative_object(p, s, x, y);
}

// Glyphs are kept up to this many pixels a side, with the room around the
// cell (strokes may leave it).
const int kept_glyph_side = 2048;

VCHAR::XOR_GLYPH *VCHAR::xor_glyph(int c, int thickness) {
    c &= 0xff;
    if (xor_glyphs.size() != 256) xor_glyphs.assign(256, XOR_GLYPH());
    XOR_GLYPH &g = xor_glyphs[c];
    if (g.state != 0 && g.thickness == thickness) return g.state == 1 ? &g : nullptr;
    g = XOR_GLYPH();
    g.thickness = thickness;
    g.state = 2;
    GROUP_OBJECT *group = char_to_vchar(c);
    int64_t cw = group->get_width(), ch = group->get_height();
    int64_t t = thickness > 0 ? thickness : 1;
    int64_t m = (cw > ch ? cw : ch) / 2 + 4 * t + 8;
    int64_t w = cw + 2 * m, h = ch + 2 * m;
    if (cw < 0 || ch < 0 || w > kept_glyph_side || h > kept_glyph_side) return nullptr;
    // The strokes drawn into memory at (m, m), each pixel turned over in
    // its lowest bit.
    std::vector<unsigned char> pix(size_t(w * h), 0);
    SCREEN_MAP former = get_screen_map();
    SCREEN_MAP map = gen_screen_map(pix.data(), int(w), int(h));
    set_screen_map(map);
    CLIP_RECT former_clip = clip_region;
    clip_region = CLIP_RECT{0, 0, int(w - 1), int(h - 1)};
    draw_vchar(int(m), int(m), c, 1 | XOR_COLOUR_FLAG, thickness);
    clip_region = former_clip;
    set_screen_map(former);
    free(map.alloc);
    for (int64_t y = 0; y < h; y++) {
        const unsigned char *row = &pix[size_t(y * w)];
        size_t at = g.rows.size();
        int32_t n = 0;
        for (int64_t x = 0; x < w; x++) {
            if (!(row[x] & 1)) continue;
            // Ink at the edge may have been cut: such a glyph is not kept.
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                g.rows.clear();
                return nullptr;
            }
            if (n++ == 0) g.rows.push_back(int32_t(y - m)), g.rows.push_back(0);
            g.rows.push_back(int32_t(x - m));
            if (g.x2 < g.x1) g.x1 = g.x2 = int(x - m), g.y1 = int(y - m);
            if (x - m < g.x1) g.x1 = int(x - m);
            if (x - m > g.x2) g.x2 = int(x - m);
            g.y2 = int(y - m);
        }
        if (n) g.rows[at + 1] = n;
    }
    if (g.x1 <= g.x2) {
        g.row_at.assign((size_t)(g.y2 - g.y1) + 2, (int32_t)g.rows.size());
        size_t r = 0;
        for (size_t e = 0; e < g.rows.size(); e += 2 + (size_t)g.rows[e + 1])
            for (; r <= (size_t)(g.rows[e] - g.y1); r++) g.row_at[r] = (int32_t)e;
    }
    g.state = 1;
    return &g;
}

void VCHAR::put_xor_glyph(XOR_GLYPH &g, int x, int y, int colour) {
    const CLIP_RECT &r = clip_region;
    int64_t bx1 = (int64_t)x + g.x1, bx2 = (int64_t)x + g.x2, by1 = (int64_t)y + g.y1, by2 = (int64_t)y + g.y2;
    if (g.x2 < g.x1 || bx2 < r.x1 || bx1 > r.x2 || by2 < r.y1 || by1 > r.y2 || r.x1 > r.x2 || r.y1 > r.y2) return;
    bool inside = bx1 >= r.x1 && bx2 <= r.x2;
    unsigned char c = (unsigned char)colour;
    const int64_t first = by1 > r.y1 ? by1 : r.y1, last = by2 < r.y2 ? by2 : r.y2;
    const int64_t stride = master_screen_map.bytes_per_line;
    // Across the region, on lines one stride apart on one bank, the pixels
    // of the rows in the region go as offsets from the first pixel of their
    // box; else row by row from the first row in the region.
    if (inside && (int64_t)(g.y2 - g.y1 + 1) * stride < INT32_MAX && lines_one_stride_apart(int(first), int(last))) {
        if (g.stride != stride) {
            g.offsets.clear();
            g.offset_at.assign((size_t)(g.y2 - g.y1) + 2, 0);
            const int32_t *p = g.rows.data(), *end = p + g.rows.size();
            for (; p < end; p += 2 + p[1]) {
                for (int32_t k = 0; k < p[1]; k++)
                    g.offsets.push_back((int32_t)((p[0] - g.y1) * stride + (p[2 + k] - g.x1)));
                g.offset_at[(size_t)(p[0] - g.y1) + 1] = (int32_t)g.offsets.size();
            }
            // A row without pixels starts where the one above it ended.
            for (size_t r = 1; r < g.offset_at.size(); r++)
                if (g.offset_at[r] < g.offset_at[r - 1]) g.offset_at[r] = g.offset_at[r - 1];
            g.stride = stride;
        }
        const int32_t *o = g.offsets.data() + g.offset_at[(size_t)(first - by1)];
        const int32_t *end = g.offsets.data() + g.offset_at[(size_t)(last - by1 + 1)];
        select_line_bank(int(first));
        unsigned char *at = screen_addr(int(bx1), int(first));
        // The offsets count from the box's first line, which may lie above
        // the region.
        turn_over_offsets(at, o, end, (first - by1) * stride, c);
    } else {
        // The columns of the region as offsets from x.
        const int64_t lo = (int64_t)r.x1 - x, hi = (int64_t)r.x2 - x;
        const int32_t *p = g.rows.data() + g.row_at[(size_t)(first - by1)];
        const int32_t *end = g.rows.data() + g.row_at[(size_t)(last - by1 + 1)];
        while (p < end) {
            int64_t py = (int64_t)y + p[0];
            int32_t n = p[1];
            p += 2;
            select_line_bank(int(py));
            unsigned char *line = screen_addr(0, int(py));
            // A row's pixels go from left to right: those in the region are
            // one stretch of them.
            if (inside || (n > 0 && p[0] >= lo && p[n - 1] <= hi))
                for (int32_t k = 0; k < n; k++) line[x + p[k]] ^= c;
            else {
                int32_t k = 0;
                while (k < n && p[k] < lo) k++;
                for (; k < n && p[k] <= hi; k++) line[(int64_t)x + p[k]] ^= c;
            }
            p += n;
        }
    }
    if (target_is_screen())
        x11_refresh_screen(int(bx1 > r.x1 ? bx1 : r.x1), int(by1 > r.y1 ? by1 : r.y1), int(bx2 < r.x2 ? bx2 : r.x2),
                           int(by2 < r.y2 ? by2 : r.y2));
}

void VCHAR::put_char(int x, int y, int c, int colour, int thickness, int strokes) {
    // Exclusive-or text (the feedback of a drag) turns over the kept pixels
    // of each glyph: one-pixel strokes are shifted whole with the origin,
    // within a range that no clamp cuts, and the region cuts them pixel by
    // pixel.  (A thicker stroke's brush is cut otherwise at the region's
    // edge.)
    const int far = 1 << 24;
    if (strokes && thickness == 1 && is_xor_colour(colour) && !is_pattern_colour(colour) && x > -far && x < far &&
        y > -far && y < far)
        if (XOR_GLYPH *g = xor_glyph(c, thickness)) {
            put_xor_glyph(*g, x, y, colour);
            return;
        }
    if (strokes)
        draw_vchar(x, y, c, colour, thickness);
    else if (bitmap_font)
        bitmap_font->write_char_outline(clamp_int((int64_t)x - bitmap_bearing[c & 0xff]), y, c, colour);
}

// What a character may ink: its cell (the glyph group's frame, as wide as
// the widest advance) and the stroke's thickness around it.
void VCHAR::touch_char(void *batch, int x, int y, int c, int thickness, int strokes) {
    TEXT_UPDATE_BATCH *b = static_cast<TEXT_UPDATE_BATCH *>(batch);
    if (!strokes) {
        SCRN_BLK *g = bitmap_font ? bitmap_font->get_glyph(c & 0xff) : nullptr;
        if (g) b->touch(clamp_int((int64_t)x - bitmap_bearing[c & 0xff]), y, blk_xlen(g), blk_ylen(g));
        return;
    }
    GROUP_OBJECT *g = char_to_vchar(c);
    int t = (thickness > 0 ? thickness : 1) + 1;
    int64_t w = (int64_t)g->get_width() + 2 * t, h = (int64_t)g->get_height() + 2 * t;
    b->touch(clamp_int((int64_t)x - t), clamp_int((int64_t)y - t), clamp_int(w), clamp_int(h));
}

VCHAR_EXTENT VCHAR::write_str(int n, int x, int y, const char *text, int colour, int thickness) {
    VCHAR *v = vchar_list.get(n);
    const int64_t x0 = (int64_t)x * 1024, y0 = (int64_t)y * 1024;
    int64_t px = x0, py = y0, widest = x0;
    const int strokes = v->uses_strokes();
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text ? text : "");
    TEXT_UPDATE_BATCH batch;
    EVEN_LINES_SCOPE even_lines;
    for (; *s; s++) {
        if (*s == '\n') {
            if (px > widest) widest = px;
            px = x0;
            py += v->pixel_line_spacing;
            continue;
        }
        int cx = pixel_of(px), cy = pixel_of(py);
        v->touch_char(&batch, cx, cy, *s, thickness, strokes);
        v->put_char(cx, cy, *s, colour, thickness, strokes);
        px += v->screen_advance[*s];
    }
    // The last line counts when it holds something, or when the text ends
    // in a newline (the cursor stands on that new line).
    const char *t = text ? text : "";
    size_t len = strlen(t);
    if (px > x0 || (len > 0 && t[len - 1] == '\n')) {
        if (px > widest) widest = px;
        py += v->pixel_line_spacing;
    }
    return {clamp_int((widest - x0) >> 10), clamp_int((py - y0) >> 10)};
}

VCHAR_EXTENT VCHAR::calc_area(int n, const char *text) {
    VCHAR *v = vchar_list.get(n);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text ? text : "");
    int64_t line = 0, widest = 0, lines = 0;
    int last = 0;
    for (; *s; s++) {
        last = *s;
        if (*s == '\n') {
            if (line > widest) widest = line;
            line = 0;
            lines++;
            continue;
        }
        line += v->screen_advance[*s];
    }
    if (line > 0 || last == '\n') {
        if (line > widest) widest = line;
        lines++;
    }
    return {clamp_int(widest >> 10), clamp_int((lines * v->pixel_line_spacing) >> 10)};
}

void VCHAR::pwrite_str(PRT_PARAM *p, DDEV *d, int n, int x, int y, const char *text, int colour, int thickness) {
    VCHAR *v = vchar_list.get(n);
    float ds = d && d->scale ? (float)d->scale : 1.0f;
    float x0 = (float)x / ds, px = x0, py = (float)y / ds;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(text ? text : ""); *s; s++) {
        if (*s == '\n') {
            px = x0;
            py += v->line_spacing;
            continue;
        }
        v->pdraw_vchar(p, v->scale, px, py, *s, colour, thickness);
        px += v->advance[*s];
    }
}

void VCHAR::write_str_update(int n, int x, int y, const char *new_text, const char *old_text, int colour,
                             int erase_colour, int thickness) {
    VCHAR *v = vchar_list.get(n);
    const unsigned char *a = reinterpret_cast<const unsigned char *>(new_text ? new_text : "");
    const unsigned char *b = reinterpret_cast<const unsigned char *>(old_text ? old_text : "");
    const int strokes = v->uses_strokes();
    const int64_t x0 = (int64_t)x * 1024;
    int64_t py = (int64_t)y * 1024;
    TEXT_UPDATE_BATCH batch;
    auto ended = [](const unsigned char *p) { return *p == 0 || *p == '\n'; };
    while (*a || *b) {
        // Bitmap glyphs: the old line is cleared from the first column that
        // differs to its end, and everything of the new line from there on
        // is drawn again (the clearing wiped what was alike too).
        int64_t redraw_from = INT64_MAX;
        if (!strokes) {
            const unsigned char *pa = a, *pb = b;
            int64_t from = x0;
            while (!ended(pa) && !ended(pb) && *pa == *pb) from += v->screen_advance[*pb], pa++, pb++;
            if (!(ended(pa) && ended(pb))) {
                redraw_from = from;
                int64_t to = from;
                for (; !ended(pb); pb++) to += v->screen_advance[*pb];
                int xf = pixel_of(from), xt = pixel_of(to);
                // An empty range (typing at the end of a line) clears nothing.
                if (xt > xf) {
                    int h = v->pixel_char_height >> 10;
                    if (v->bitmap_font && v->bitmap_font->get_height() > h) h = v->bitmap_font->get_height();
                    int cy = pixel_of(py);
                    batch.touch(xf, cy, xt - xf, h);
                    draw_solid_box(xf, cy, xt - 1, cy + h - 1, erase_colour);
                }
            }
        }
        int64_t pa_x = x0, pb_x = x0;
        while (!ended(a) || !ended(b)) {
            int ca = ended(a) ? ' ' : *a;
            int cb = ended(b) ? ' ' : *b;
            if (ca != cb || pa_x != pb_x || pa_x >= redraw_from) {
                int cy = pixel_of(py);
                // Bitmap glyphs from the first difference on went with the
                // cleared box; erasing one again could take ink from the new
                // character now standing where it stood.
                if (strokes) {
                    v->touch_char(&batch, pixel_of(pb_x), cy, cb, thickness, strokes);
                    v->put_char(pixel_of(pb_x), cy, cb, erase_colour, thickness, strokes);
                }
                v->touch_char(&batch, pixel_of(pa_x), cy, ca, thickness, strokes);
                v->put_char(pixel_of(pa_x), cy, ca, colour, thickness, strokes);
            }
            pa_x += v->screen_advance[ca];
            pb_x += v->screen_advance[cb];
            if (!ended(a)) a++;
            if (!ended(b)) b++;
        }
        if (*a == '\n') a++;
        if (*b == '\n') b++;
        py += v->pixel_line_spacing;
    }
}

VCHAR_CURSOR VCHAR::gen_cursor_details(int n, const char *text, int position) {
    VCHAR *v = vchar_list.get(n);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text ? text : "");
    int64_t x = 0, lines = 0;
    for (int i = 0; i < position; i++) {
        if (!*s) {
            x += v->screen_advance[int(' ')];
            continue;
        }
        if (*s == '\n') {
            x = 0;
            lines++;
        } else {
            x += v->screen_advance[*s];
        }
        s++;
    }
    int c = (*s == 0 || *s == '\n') ? ' ' : *s;
    return {clamp_int(x >> 10), clamp_int((lines * v->pixel_line_spacing) >> 10), v->screen_advance[c] >> 10,
            v->pixel_char_height >> 10};
}

// Each stroke of the written copy carries a property of its own kind (the
// stroke default's colour and thickness), as the readers of the kinds
// expect, rather than the set's shared one.
int VCHAR::dump_char_set(const char *file) {
    WRITE_OBJECT_LIST w(file, DATA_FILE_EXPORT, nullptr);
    if (!w.file_error()) {
        write_header(&w);
        int n = characters ? characters->get_len() : 0;
        for (int c = 0; c < n; c++) {
            GRAPHIC_OBJECT_CORE *o = characters->get(c);
            if (!o) continue;
            GROUP_OBJECT *copy = get_group_object(o->clone_object());
            OBJECT_LIST *m = copy->get_members();
            for (int i = 0; i < m->get_len(); i++)
                if (GRAPHIC_OBJECT_CORE *s = m->get(i))
                    s->set_uniq_property(
                        PROPERTY::build_property_object(PROPERTY::map(s->get_type()), stroke_default));
            copy->save_object(&w);
            delete copy;
        }
    }
    return w.finish();
}

// ---------------------------------------------------------------- the list

VCHAR_LIST::~VCHAR_LIST() { clear(); }

void VCHAR_LIST::clear() {
    for (int i = 0; i < length; i++) delete sets[i];
    delete[] sets;
    sets = nullptr;
    length = capacity = 0;
}

void VCHAR_LIST::check_index(int i) const {
    if (i < 0 || i >= length) X_FATAL("invalid VCHAR id (%d)\n", i);
}

VCHAR *VCHAR_LIST::get(int i) {
    check_index(i);
    sets[i]->apply_pending_scale();
    return sets[i];
}

VCHAR *VCHAR_LIST::get_but_dont_apply_pending_scale(int i) {
    check_index(i);
    return sets[i];
}

void VCHAR_LIST::extend(int k) {
    if (k <= 0) return;
    int grown = capacity + k;
    VCHAR **more = new VCHAR *[grown];
    for (int i = 0; i < length; i++) more[i] = sets[i];
    for (int i = length; i < grown; i++) more[i] = nullptr;
    delete[] sets;
    sets = more;
    capacity = grown;
}

int VCHAR_LIST::append(VCHAR *v) {
    if (length >= capacity) extend(16);
    sets[length] = v;
    return length++;
}

int VCHAR_LIST::find(const char *set_name) {
    if (!set_name) return -1;
    size_t n = strlen(set_name);
    char *q = new char[n + 1];
    memcpy(q, set_name, n + 1);
    VCHAR::qualify_name(q);
    int found = -1;
    for (int i = 0; i < length && found < 0; i++)
        if (sets[i] && sets[i]->get_name() && strcmp(sets[i]->get_name(), q) == 0) found = i;
    delete[] q;
    return found;
}

int VCHAR_LIST::modify(const char *set_name, long size, float scale) {
    const char *given = set_name ? set_name : "";
    X_REPORT("name = '%s'\n", given);
    size_t n = strlen(given);
    char *q = new char[n + 1];
    memcpy(q, given, n + 1);
    VCHAR::qualify_name(q);
    X_REPORT("tmp_name = '%s'\n", q);
    int slot = find(q);
    if (slot < 0) {
        if (length >= capacity) extend(16);
        slot = length++;
    } else {
        delete sets[slot];
    }
    sets[slot] = VCHAR::create_vchar(q, size, scale);
    delete[] q;
    return slot;
}

// ---------------------------------------------------------------- start-up

void init_vector_font() {
    make_default_properties();
    vchar_list.clear();
    delete VCHAR::vchar_tmpl;
    VCHAR::vchar_tmpl = new VCHAR();
    static const struct {
        const char *name;
        float scale;
    } standard[4] = {{"normal", 1.0f}, {"small", 0.1f}, {"very small", 0.05f}, {"ultra small", 0.018f}};
    for (const auto &s : standard) vchar_list.append(new VCHAR(*VCHAR::vchar_tmpl, s.name, 1, s.scale));
    VCHAR::init_flag = 1;
}

void check_vector_font_fallbacks() {
    for (int i = 0; i < VCHAR_FALLBACK_CHOSEN; i++)
        if (BIT_MAPPED_FONT_LIST::all_fonts.get_id(vchar_fallback_fonts[i].name) < 0) {
            x_report_error(__PRETTY_FUNCTION__, __LINE__, __FILE__, "could not find font '%s'\n",
                           vchar_fallback_fonts[i].name);
            xabort(1);
        }
}

int vchar_font_id(int id) {
    if (id >= 0 && id < vchar_list.get_len()) return id;
    X_REPORT("invalid VCHAR id (%d): font 2 is used instead\n", id);
    return 2;
}
