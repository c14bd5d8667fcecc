// IMAGE_OBJECT: the shared source, construction, scaling within the screen
// picture budget, big-pixel boundaries and grid, drawing, printing, the
// "image" and "import_image" records and the image's connections.
#include "shapes/image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "printing/prt_param.h"
#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/geometry.h"
#include "raster/line.h"
#include "settings/err_log.h"
#include "toolkit/dwin_object_hooks.h"
#include "toolkit/message_field.h"
#include "shapes/group.h"
#include "shapes/line.h"
#include "shapes/shape_common.h"
#include "toolkit/menu.h"

const char IMAGE_OBJECT::IMAGE_OBJECT_GUARD[] = "Image Object Valiation";

// ---------------------------------------------------------------- source
namespace {

// The source palettes in use, each once, with the number of sources that
// hold it: a palette is 4.6 KB, and a document's images mostly share one.
// Palettes are equal when their count, every colour and every table are.
struct SHARED_PALETTE {
    uint64_t sum;
    long holders;
};
struct PALETTE_POOL {
    std::unordered_multimap<uint64_t, SCREEN_PALETTE *> by_sum;
    std::unordered_map<SCREEN_PALETTE *, SHARED_PALETTE> in_use;
};
PALETTE_POOL &palette_pool() {
    static PALETTE_POOL *pool = new PALETTE_POOL();
    return *pool;
}

// What a pooled palette is compared and summed by: its count, colours and
// six tables.  A copy made of another palette is described without being
// made (see source_palette_copy).
struct PALETTE_VIEW {
    int count;
    const PALETTE_ENTRY *colours;
    const unsigned char *tables[6];
};

// The six tables in order: system, grey, halftones 2, 5, 10 and 17.
PALETTE_VIEW view_of(SCREEN_PALETTE *p) {
    return PALETTE_VIEW{p->get_count(), p->get_colours(),
                        {p->get_system_xlat(), p->get_grey_xlat(), p->get_halftone2_xlat(), p->get_halftone5_xlat(),
                         p->get_halftone10_xlat(), p->get_halftone17_xlat()}};
}

// What SCREEN_PALETTE(p) would hold: p's colours and tables, count 0 and
// the system table the identity.
PALETTE_VIEW view_of_copy(SCREEN_PALETTE *p) {
    PALETTE_VIEW v = view_of(p);
    v.count = 0;
    v.tables[0] = identity_table();
    return v;
}

// Four lanes, each over every fourth word, so that the multiplications
// of a palette's 5 KB do not wait on one another.
uint64_t palette_sum(const PALETTE_VIEW &p) {
    uint64_t h[4] = {1469598103934665603ull ^ (uint32_t)p.count, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full,
                     0x165667b19e3779f9ull};
    auto mix = [&h](const void *data, size_t n) {
        const unsigned char *b = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i + 32 <= n; i += 32)
            for (int k = 0; k < 4; k++) {
                uint64_t w;
                memcpy(&w, b + i + 8 * k, 8);
                h[k] = (h[k] ^ w) * 1099511628211ull;
                h[k] ^= h[k] >> 29;
            }
    };
    static_assert(256 * sizeof(PALETTE_ENTRY) % 32 == 0, "the colours are whole runs of four words");
    mix(p.colours, 256 * sizeof(PALETTE_ENTRY));
    for (const unsigned char *table : p.tables) mix(table, 256);
    return ((h[0] * 31 + h[1]) * 31 + h[2]) * 31 + h[3];
}

bool same_palette(SCREEN_PALETTE *a, const PALETTE_VIEW &b) {
    if (a->get_count() != b.count) return false;
    // The entries are three ints with nothing between them, so equal
    // colours are equal bytes.
    static_assert(sizeof(PALETTE_ENTRY) == 3 * sizeof(int), "a colour is its three components");
    if (memcmp(a->get_colours(), b.colours, 256 * sizeof(PALETTE_ENTRY)) != 0) return false;
    PALETTE_VIEW va = view_of(a);
    for (int i = 0; i < 6; i++)
        if (memcmp(va.tables[i], b.tables[i], 256) != 0) return false;
    return true;
}

// Takes over p: the palette equal to it that is in use (p is deleted), or
// p itself, now in use.
SCREEN_PALETTE *share_palette(SCREEN_PALETTE *p) {
    if (!p) return p;
    PALETTE_POOL &pool = palette_pool();
    auto held = pool.in_use.find(p);
    if (held != pool.in_use.end()) {
        held->second.holders++;
        return p;
    }
    PALETTE_VIEW v = view_of(p);
    uint64_t h = palette_sum(v);
    auto range = pool.by_sum.equal_range(h);
    for (auto it = range.first; it != range.second; ++it)
        if (same_palette(it->second, v)) {
            pool.in_use[it->second].holders++;
            delete p;
            return it->second;
        }
    pool.by_sum.emplace(h, p);
    pool.in_use[p] = SHARED_PALETTE{h, 1};
    return p;
}

// The source palette of an image made with palette p (null: the default
// user palette): the one in use that equals a copy of p, or a new copy.
// Spares making and dropping a copy for each image of a document whose
// images share their palette.  The copy is looked for by what it would
// hold, so a palette already in use is found without making one.
SCREEN_PALETTE *source_palette_copy(SCREEN_PALETTE *p) {
    if (!p) p = &SCREEN_PALETTE::default_user_palette;
    PALETTE_VIEW model = view_of_copy(p);
    PALETTE_POOL &pool = palette_pool();
    // Images read in a row mostly have the same palette: the one found
    // last, while it is still in use, is compared before anything is summed.
    static SCREEN_PALETTE *found_last = nullptr;
    if (found_last && pool.in_use.count(found_last) && same_palette(found_last, model)) return found_last;
    auto range = pool.by_sum.equal_range(palette_sum(model));
    for (auto it = range.first; it != range.second; ++it)
        if (same_palette(it->second, model)) return found_last = it->second;
    return new SCREEN_PALETTE(p);
}

void release_palette(SCREEN_PALETTE *p) {
    if (!p) return;
    PALETTE_POOL &pool = palette_pool();
    auto held = pool.in_use.find(p);
    if (held == pool.in_use.end()) X_FATAL("~ORIGINAL_IMAGE_OBJECT : palette not in use\n");
    if (--held->second.holders > 0) return;
    auto range = pool.by_sum.equal_range(held->second.sum);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == p) {
            pool.by_sum.erase(it);
            break;
        }
    pool.in_use.erase(held);
    delete p;
}

}  // namespace

ORIGINAL_IMAGE_OBJECT::ORIGINAL_IMAGE_OBJECT(SCRN_BLK *picture, SCREEN_PALETTE *p)
    : lnk(new BODY{1, picture, share_palette(p)}) {}
ORIGINAL_IMAGE_OBJECT::ORIGINAL_IMAGE_OBJECT(ORIGINAL_IMAGE_OBJECT &other) : lnk(other.lnk) { lnk->lnk_cnt++; }
ORIGINAL_IMAGE_OBJECT::~ORIGINAL_IMAGE_OBJECT() {
    lnk->lnk_cnt--;
    if (lnk->lnk_cnt < 0) X_FATAL("~ORIGINAL_IMAGE_OBJECT : lnk->lnk_cnt < 0\n");
    if (lnk->lnk_cnt == 0) {
        free(lnk->image);
        release_palette(lnk->palette);
        delete lnk;
    }
}

// ---------------------------------------------------------------- construction
namespace {
const char *checked(const char *guard) {
    check_shape_guard(guard, IMAGE_OBJECT::IMAGE_OBJECT_GUARD, shape_kind(GRAPHIC_OBJECT_IMAGE)->object_message);
    return graphic_object_core_guard;
}
SCREEN_PALETTE *palette_copy(SCREEN_PALETTE *p) {
    return new SCREEN_PALETTE(p ? p : &SCREEN_PALETTE::default_user_palette);
}
SCRN_BLK *picture_or_blank(SCRN_BLK *p) { return p ? p : mak_scrn_blk(0, 0); }
}  // namespace

IMAGE_OBJECT::IMAGE_OBJECT(const char *guard, IMAGE_OBJECT *s)
    : GRAPHIC_OBJECT_CORE(checked(guard), s), used(s->used), source(s->source) {
    frame = get_rectangle_object(s->frame->clone_object());
    set_glue_point_list(frame->get_glue_point_list());
    copy_bounding_rectangle(s);
    screen = s->screen ? dup_block(s->screen) : nullptr;
    picture_pending = s->picture_pending;
    // Each image owns its palette copy and frees it with itself.
    palette = new SCREEN_PALETTE(s->palette);
    tag = IMAGE_OBJECT_TAG;
}

IMAGE_OBJECT::IMAGE_OBJECT(const char *guard, DDEV *d, int x1, int y1, int x2, int y2, SCRN_BLK *picture,
                           SCREEN_PALETTE *p, PROPERTY *prop)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_IMAGE, -1, prop, 1, 0, nullptr),
      source(picture_or_blank(picture), source_palette_copy(p)) {
    frame = RECTANGLE_OBJECT::create_new_object(d, x1, y1, x2, y2, get_colour());
    set_glue_point_list(frame->get_glue_point_list());
    palette = palette_copy(p);
    tag = IMAGE_OBJECT_TAG;
    reregister_object();
    refresh_image();
}

IMAGE_OBJECT::IMAGE_OBJECT(const char *guard, DDEV *d, float x1, float y1, float x2, float y2, SCRN_BLK *picture,
                           SCREEN_PALETTE *p, PROPERTY *prop, GLUE_POINT_LIST *glue_points, bool take_palette)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_IMAGE, -1, prop, 1, 0, nullptr),
      source(picture_or_blank(picture), source_palette_copy(p)) {
    // The frame holds a property equal to the image's (a property handed
    // over by a loader may be gone once the image holds its equal).
    frame = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, d, x1, y1, x2, y2,
                                 const_cast<PROPERTY *>(read_property()), glue_points);
    set_glue_point_list(frame->get_glue_point_list());
    if (take_palette && p) {
        p->set_count(0);  // as a copy has it
        // The source's palette was found or made as a copy of p; it holds
        // what p does unless p's system table is not the identity a copy
        // starts with.
        if (memcmp(p->get_system_xlat(), identity_table(), 256) == 0) {
            delete p;
            palette = source.get_palette();
            palette_is_source = true;
        } else {
            palette = p;
        }
    } else {
        palette = palette_copy(p);
    }
    tag = IMAGE_OBJECT_TAG;
    // As scale_object (the frame was scaled as it was made), with the
    // picture left for the first draw.
    adopt_bounds();
    picture_pending = 1;
}

IMAGE_OBJECT::IMAGE_OBJECT(const char *guard, DDEV *d, RECTANGLE_OBJECT *f, SCRN_BLK *scr, SCREEN_PALETTE *p,
                           ORIGINAL_IMAGE_OBJECT &src, OBJ_ID id, PROPERTY *prop, int visible, int connected)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_IMAGE, id, prop, visible, connected, nullptr),
      frame(f), source(src), screen(scr), palette(p) {
    set_glue_point_list(frame->get_glue_point_list());
    adopt_bounds();
    tag = IMAGE_OBJECT_TAG;
}

IMAGE_OBJECT::IMAGE_OBJECT(const char *guard, DDEV *d, int x1, int y1, int x2, int y2, SCRN_BLK *scr,
                           SCREEN_PALETTE *p, ORIGINAL_IMAGE_OBJECT &src, OBJ_ID id, PROPERTY *prop, int visible,
                           int connected)
    : GRAPHIC_OBJECT_CORE(checked(guard), d, GRAPHIC_OBJECT_IMAGE, id, prop, visible, connected, nullptr),
      source(src), screen(scr), palette(p) {
    PROPERTY *rp = DEFAULT_PROPERTY::default_property ? new RECTANGLE_PROPERTY(DEFAULT_PROPERTY::default_property)
                                                      : new RECTANGLE_PROPERTY();
    frame = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, d, x1, y1, x2, y2, id, rp, visible,
                                 connected);
    delete rp;
    set_glue_point_list(frame->get_glue_point_list());
    adopt_bounds();
    tag = IMAGE_OBJECT_TAG;
}

IMAGE_OBJECT *IMAGE_OBJECT::create_new_object(DDEV *d, int x1, int y1, int x2, int y2, SCRN_BLK *picture,
                                              SCREEN_PALETTE *p, int colour) {
    IMAGE_PROPERTY prop;
    prop.set_colour(colour);
    return new IMAGE_OBJECT(IMAGE_OBJECT_GUARD, d, x1, y1, x2, y2, picture, p, &prop);
}

// A dying image only detaches: the window forgets it without a redraw of
// a list that may be half freed.
IMAGE_OBJECT::~IMAGE_OBJECT() {
    remove_grid_zone();
    if (focus && shape_hooks.end_window_links) shape_hooks.end_window_links(this);
    delete file_selector;
    set_glue_point_list(get_own_glue_point_list());
    free(screen);
    if (!palette_is_source) delete palette;
    delete frame;
}

IMAGE_OBJECT *get_image_object(GRAPHIC_OBJECT_CORE *o) {
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return get_image_object(o->get_derived_object());
}
IMAGE_OBJECT *get_image_object(void *p) {
    GRAPHIC_OBJECT_CORE *o = get_graphic_object_core(p);
    uint32_t tag = o->get_type() == GRAPHIC_OBJECT_IMAGE ? static_cast<IMAGE_OBJECT *>(o)->get_tag() : 0;
    check_shape_kind(o, GRAPHIC_OBJECT_IMAGE, tag);
    return static_cast<IMAGE_OBJECT *>(o);
}

// ---------------------------------------------------------------- geometry
void IMAGE_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    frame->set_ddev(d);
}
void IMAGE_OBJECT::not_used() {
    frame->not_used();
    used = 0;
}
void IMAGE_OBJECT::reregister_object() {
    frame->reregister_object();
    reregister_object_view();
}
void IMAGE_OBJECT::reregister_object_view() { adopt_bounds(); }

void IMAGE_OBJECT::scale_object() {
    frame->scale_object();
    adopt_bounds();
    if (focus) calc_big_pixel_boundry();
    // A picture not yet made (an image read and not drawn since, such as a
    // group's member rescaled as the group is read) is made at the first
    // draw, at the frame it has then.
    if (!picture_pending) refresh_image();
}

void IMAGE_OBJECT::transform_object(T_MATRIX *m) {
    frame->transform_object(m);
    adopt_bounds();
}

void IMAGE_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    frame->transform_object_between_groups(from, to);
    set_frame(to);
    scale_object();
}

// The screen picture is kept only within the budget and within the sides a
// block can have; otherwise drawing scales the source as it puts it.
int IMAGE_OBJECT::within_screen_budget(int64_t w, int64_t h) {
    return w >= 0 && h >= 0 && w <= MAX_BLOCK_DIM && h <= MAX_BLOCK_DIM && w * h <= IMAGE_SCREEN_PICTURE_BUDGET;
}

SCRN_BLK *IMAGE_OBJECT::scaled_screen_picture(SCRN_BLK *src, int64_t w, int64_t h) {
    return within_screen_budget(w, h) ? scale_image(src, (int)w, (int)h) : nullptr;
}

void IMAGE_OBJECT::refresh_image() {
    picture_pending = 0;
    free(screen);
    screen = scaled_screen_picture(source.get_image(), frame->get_width(), frame->get_height());
}

void IMAGE_OBJECT::area(int *l, int *t, int *r, int *b) const {
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    *l = clamp_pixel((int64_t)frame->get_x1() - ox);
    *t = clamp_pixel((int64_t)frame->get_y1() - oy);
    *r = clamp_pixel((int64_t)frame->get_x2() - ox);
    *b = clamp_pixel((int64_t)frame->get_y2() - oy);
}

// ---------------------------------------------------------------- boundaries and grid
void IMAGE_OBJECT::calc_big_pixel_boundry() {
    int l, t, r, b;
    area(&l, &t, &r, &b);
    int64_t W = (int64_t)r - l + 1, H = (int64_t)b - t + 1;
    SCRN_BLK *src = source.get_image();
    int64_t w = src->xlen, h = src->ylen;
    xarr.assign((size_t)w + 1, 0);
    yarr.assign((size_t)h + 1, 0);
    // A side of 0 has no boundaries (the ratios would divide by it).
    if (w == 0 || h == 0 || W <= 0 || H <= 0) {
        x_zoom = y_zoom = x_ratio = y_ratio = 0;
        return;
    }
    x_zoom = (W << 16) / w;
    y_zoom = (H << 16) / h;
    x_ratio = (w << 16) / W;
    y_ratio = (h << 16) / H;
    // Each boundary is the last screen row the row-to-source mapping still
    // gives to the source row before it; the search stops at the area's
    // last row, so a ratio of 0 cannot run it away.
    auto fill = [](std::vector<int32_t> &arr, int64_t n, int64_t zoom, int64_t ratio, int64_t last) {
        for (int64_t i = 1; i <= n; i++) {
            int64_t s = (i * zoom) >> 16;
            while (s < last && ((ratio * (s + 1)) >> 16) < i) s++;
            arr[(size_t)i] = (int32_t)(s > last ? last : s);
        }
    };
    fill(xarr, w, x_zoom, x_ratio, W);
    fill(yarr, h, y_zoom, y_ratio, H);
}

int IMAGE_OBJECT::shows_grid() const { return (x_zoom >> 16) > 7 && (y_zoom >> 16) > 7; }

int IMAGE_OBJECT::grid_colour() {
    SCRN_BLK *b = source.get_image();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(b + 1);
    int64_t n = (int64_t)b->xlen * b->ylen, zeros = 0;
    for (int64_t i = 0; i < n; i++) zeros += p[i] == 0;
    return zeros * 2 > n ? 15 : 0;
}

// Only the source rows and columns whose boundaries can reach the clip
// region are walked: the lines outside it would be clipped away whole, so
// a huge zoomed picture costs what shows.
void IMAGE_OBJECT::draw_object_grid() {
    if (!focus || !shows_grid()) return;
    int l, t, r, b;
    area(&l, &t, &r, &b);
    SCRN_BLK *src = source.get_image();
    int w = src->xlen, h = src->ylen;
    if ((int)xarr.size() != w + 1 || (int)yarr.size() != h + 1) return;
    int grid = grid_colour(), contrast = grid == 0 ? 15 : 0;
    CLIP_RECT c = get_clip_region();
    if (c.x1 > c.x2 || c.y1 > c.y2) return;
    for (int i = 0; i < h; i++)
        if (t + (int64_t)yarr[i] >= c.y1 && t + (int64_t)yarr[i] <= c.y2) draw_line(l, t + yarr[i], r, t + yarr[i], grid);
    for (int i = 0; i < w; i++)
        if (l + (int64_t)xarr[i] >= c.x1 && l + (int64_t)xarr[i] <= c.x2) draw_line(l + xarr[i], t, l + xarr[i], b, grid);
    // The cells [first, last] of a side whose span meets [lo, hi].
    auto span = [](const std::vector<int32_t> &arr, int n, int64_t origin, int lo, int hi, int *first, int *last) {
        *first = (int)(std::lower_bound(arr.begin() + 1, arr.end(), (int64_t)lo - origin,
                                        [](int32_t a, int64_t v) { return a < v; }) -
                       arr.begin()) -
                 1;
        *last = (int)(std::upper_bound(arr.begin(), arr.begin() + n, (int64_t)hi - origin,
                                       [](int64_t v, int32_t a) { return v < a; }) -
                      arr.begin()) -
                1;
    };
    int x_first, x_last, y_first, y_last;
    span(xarr, w, l, c.x1, c.x2, &x_first, &x_last);
    span(yarr, h, t, c.y1, c.y2, &y_first, &y_last);
    const unsigned char *px = reinterpret_cast<const unsigned char *>(src + 1);
    auto contrasts = [&](int x, int y) {
        unsigned char v = px[(size_t)y * w + x];
        return grid == 0 ? v == 0 : v != 0;
    };
    for (int y = 0; y < h; y++) {
        int64_t row = t + (int64_t)yarr[(size_t)y + 1];
        if (row < c.y1 || row > c.y2) continue;
        for (int x = x_first; x <= x_last;) {
            if (!contrasts(x, y)) {
                x++;
                continue;
            }
            int first = x;
            while (x <= x_last && contrasts(x, y)) x++;
            draw_line(l + xarr[first], t + yarr[y + 1], l + xarr[x], t + yarr[y + 1], contrast);
        }
    }
    for (int x = 0; x < w; x++) {
        int64_t column = l + (int64_t)xarr[(size_t)x];
        if (column < c.x1 || column > c.x2) continue;
        for (int y = y_first; y <= y_last;) {
            if (!contrasts(x, y)) {
                y++;
                continue;
            }
            int first = y;
            while (y <= y_last && contrasts(x, y)) y++;
            draw_line(l + xarr[x], t + yarr[first], l + xarr[x], t + yarr[y], contrast);
        }
    }
}

// ---------------------------------------------------------------- focus and grid zone
DWIN *IMAGE_OBJECT::window() const { return get_ddev() ? get_ddev()->dwin : nullptr; }

void IMAGE_OBJECT::set_image_focus() {
    if (DWIN *w = window())
        if (shape_hooks.set_focus_image) shape_hooks.set_focus_image(w, this);
    focus = 1;
    calc_big_pixel_boundry();
    overlay_grid_zone();
    make_connected(1);
}

void IMAGE_OBJECT::unset_image_focus() {
    remove_grid_zone();
    focus = 0;
    if (shape_hooks.end_window_links) shape_hooks.end_window_links(this);
    make_connected(0);
    if (DWIN *w = window())
        if (shape_hooks.draw_all_dwin_objects_safe) shape_hooks.draw_all_dwin_objects_safe(w);
}

void IMAGE_OBJECT::detach_focus() {
    remove_grid_zone();
    focus = 0;
    make_connected(0);
}

void IMAGE_OBJECT::take_image_focus() {
    DWIN *w = window();
    IMAGE_OBJECT *other = w && shape_hooks.get_focus_image ? shape_hooks.get_focus_image(w) : nullptr;
    if (other) get_image_object(static_cast<GRAPHIC_OBJECT_CORE *>(other))->unset_image_focus();
    else if (focus) unset_image_focus();
    set_image_focus();
}

namespace {
// Where a grid layer goes back in the stack: its old place, but never
// under the window's own layers (a window moved to the top meanwhile).
int grid_layer_place(DWIN *w, int old_place) {
    int top = w && shape_hooks.window_layer_top ? shape_hooks.window_layer_top(w) : 0;
    return old_place > top ? old_place : top + 1;
}
}  // namespace

void IMAGE_OBJECT::overlay_grid_zone() {
    if (grid_zone_arr) X_FATAL("void IMAGE_OBJECT::overlay_grid_zone(void) : invalid call zone_arr in use\n");
    SCRN_BLK *src = source.get_image();
    int l, t, r, b;
    area(&l, &t, &r, &b);
    area_left = l;
    area_top = t;
    x_ratio = y_ratio = x_zoom = y_zoom = 0;
    // An empty picture or area has nothing to edit: the ratios would
    // divide by its side.
    int64_t W = (int64_t)r - l + 1, H = (int64_t)b - t + 1;
    if (src->xlen == 0 || src->ylen == 0 || W <= 0 || H <= 0) return;
    x_zoom = (W << 16) / src->xlen;
    y_zoom = (H << 16) / src->ylen;
    x_ratio = ((int64_t)src->xlen << 16) / W;
    y_ratio = ((int64_t)src->ylen << 16) / H;
    grid_zone_arr = new ZONE_ARR();
    grid_zone = new ZONE();
    grid_zone->set_context(this);
    int zx1 = l, zy1 = t, zx2 = r, zy2 = b;
    DWIN *w = window();
    if (w && dwin_object_hooks.push_clip_region) {
        dwin_object_hooks.push_clip_region(w);
        if (!clip_xy(zx1, zy1, zx2, zy2)) zx1 = zy1 = 1, zx2 = zy2 = 0;
        pop_clip_region();
    } else if (!clip_xy(zx1, zy1, zx2, zy2)) {
        zx1 = zy1 = 1, zx2 = zy2 = 0;
    }
    grid_zone->set_region(zx1, zy1, zx2, zy2);
    use_pen();
    grid_zone_arr->push(grid_zone);
    int place = grid_layer_rebuild_place > 0 ? grid_layer_place(w, grid_layer_rebuild_place) : 0;
    grid_layer_rebuild_place = 0;
    if (place <= 0 || place > ZONE_ARR::get_zone_layer_cnt()) ZONE_ARR::push_zone_layer(grid_zone_arr);
    else ZONE_ARR::insert_zone_layer(place, grid_zone_arr);
}

void IMAGE_OBJECT::remove_grid_zone() {
    delete grid_zone_arr;
    grid_zone_arr = nullptr;
    grid_zone = nullptr;
}

// The grid zone is rebuilt at each draw of the focus image (its area may
// have moved); it goes back where it was, under frames opened after it.
void IMAGE_OBJECT::draw_focus_additions() {
    draw_object_grid();
    int place = grid_zone_arr ? ZONE_ARR::find_zone_layer(grid_zone_arr) : 0;
    remove_grid_zone();
    grid_layer_rebuild_place = place > 0 ? place : 0;
    overlay_grid_zone();
}

int IMAGE_OBJECT::source_x(int px) const {
    int w = source.get_image()->xlen;
    int64_t x = (((int64_t)px - area_left) * x_ratio) >> 16;
    return (int)(x < 0 ? 0 : x >= w ? (w > 0 ? w - 1 : 0) : x);
}
int IMAGE_OBJECT::source_y(int py) const {
    int h = source.get_image()->ylen;
    int64_t y = (((int64_t)py - area_top) * y_ratio) >> 16;
    return (int)(y < 0 ? 0 : y >= h ? (h > 0 ? h - 1 : 0) : y);
}

// ---------------------------------------------------------------- drawing
void IMAGE_OBJECT::put_picture(int own_colours) {
    int l, t, r, b;
    area(&l, &t, &r, &b);
    if (screen) {
        if (own_colours) put_block(l, t, screen);
        else put_grey_block(l, t, screen, palette->get_grey_xlat());
        return;
    }
    // Past the budget the source is scaled as it is put, clipped as usual.
    int64_t W = (int64_t)r - l + 1, H = (int64_t)b - t + 1;
    if (W <= 0 || H <= 0 || W > INT32_MAX || H > INT32_MAX) return;
    if (own_colours) put_block(l, t, source.get_image(), (int)W, (int)H);
    else put_grey_block(l, t, source.get_image(), (int)W, (int)H, palette->get_grey_xlat());
}

void IMAGE_OBJECT::draw_object(int c) {
    check_shape_type(this, GRAPHIC_OBJECT_IMAGE);
    if (dirty || picture_pending) {
        dirty = 0;
        refresh_image();
    }
    put_picture(is_connected());
    if (is_connected() && focus) draw_focus_additions();
    frame->draw_object(c);
}

void IMAGE_OBJECT::erase_object(int) {
    check_shape_type(this, GRAPHIC_OBJECT_IMAGE);
    if (focus) remove_grid_zone();
    int l, t, r, b;
    area(&l, &t, &r, &b);
    reset_solid_box(l, t, r, b);
}

void IMAGE_OBJECT::draw_dither_object(int c) {
    check_shape_type(this, GRAPHIC_OBJECT_IMAGE);
    if (dirty || picture_pending) {
        dirty = 0;
        refresh_image();
    }
    put_picture(1);
    if (focus) draw_focus_additions();
    frame->draw_dither_object(c);
}

void IMAGE_OBJECT::erase_dither_object(int c) { erase_object(c); }

// ---------------------------------------------------------------- printing
void IMAGE_OBJECT::pdraw_object(PRT_PARAM *p) {
    p->draw_image(frame->get_sx1(), frame->get_sy1(), frame->get_sx2(), frame->get_sy2(), source.get_image(),
                  source.get_palette());
    frame->pdraw_object(p);
}

// As a member of a group the picture goes into x + its corners * scale.
void IMAGE_OBJECT::pdraw_group_relative_object(PRT_PARAM *p, float s, float x, float y) {
    p->draw_image(x + frame->get_sx1() * s, y + frame->get_sy1() * s, x + frame->get_sx2() * s,
                  y + frame->get_sy2() * s, source.get_image(), source.get_palette());
    frame->pdraw_group_relative_object(p, s, x, y);
}

void IMAGE_OBJECT::pdraw_prepare_colour_map(PRT_PARAM *p) {
    p->add_image_palette_to_colour_map(source.get_image(), source.get_palette());
}

void IMAGE_OBJECT::map_palette_to_system_palette() {
    if (palette_is_source) {
        palette = new SCREEN_PALETTE(*palette);
        palette_is_source = false;
    }
    palette->map_to_system_palette();
}

// ---------------------------------------------------------------- records
void IMAGE_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    w->write_func_start("image");
    w->write(frame->get_sx1());
    w->write(frame->get_sy1());
    w->write(frame->get_sx2());
    w->write(frame->get_sy2());
    if (const PROPERTY *p = read_property()) p->save_record(w);
    else {
        IMAGE_PROPERTY ip;
        ip.save(w);
    }
    glue_save(frame, w);
    w->write(source.get_image());
    source.get_palette()->save_user_palette(w);
    w->write_func_end(0);
}

void *IMAGE_OBJECT::load_object(READ_OBJECT_LIST *r) {
    SCREEN_PALETTE *pal = nullptr;
    int n = r->get_param_cnt();
    if (n > 0) {
        const char *t = r->get_param_type(n - 1);
        if (t && std::strcmp(t, "user_palette") == 0) pal = static_cast<SCREEN_PALETTE *>(r->pop_param("user_palette"));
    }
    SCRN_BLK *pic = static_cast<SCRN_BLK *>(r->pop_param("!1"));
    GLUE_POINT_LIST *glue = glue_optional_param(r, 2);
    PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("image_property"));
    float y2 = checked_document_value(r, r->pop_param_float());
    float x2 = checked_document_value(r, r->pop_param_float());
    float y1 = checked_document_value(r, r->pop_param_float());
    float x1 = checked_document_value(r, r->pop_param_float());
    IMAGE_OBJECT *o = nullptr;
    PROPERTY_HANDOVER handover(p);
    if (!r->param_error()) {
        o = new IMAGE_OBJECT(IMAGE_OBJECT_GUARD, r->get_ddev(), x1, y1, x2, y2, pic, pal, p, glue, true);
        pic = nullptr;
        pal = nullptr;
    }
    free(pic);
    delete pal;
    if (!handover.taken()) PROPERTY::release(p);
    glue_delete_list(glue);
    return o;
}

void *IMAGE_OBJECT::load_import_object(READ_OBJECT_LIST *r) {
    SCREEN_PALETTE *pal = static_cast<SCREEN_PALETTE *>(r->pop_param("user_palette"));
    SCRN_BLK *pic = static_cast<SCRN_BLK *>(r->pop_param("!1"));
    PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("image_property"));
    float y2 = checked_document_value(r, r->pop_param_float());
    float x2 = checked_document_value(r, r->pop_param_float());
    float y1 = checked_document_value(r, r->pop_param_float());
    float x1 = checked_document_value(r, r->pop_param_float());
    IMAGE_OBJECT *o = nullptr;
    PROPERTY_HANDOVER handover(p);
    if (!r->param_error() && pal && pic) {
        pal->remap_image_colours(pic);
        o = new IMAGE_OBJECT(IMAGE_OBJECT_GUARD, r->get_ddev(), x1, y1, x2, y2, pic, pal, p, nullptr);
        pic = nullptr;
    }
    free(pic);
    delete pal;
    if (!handover.taken()) PROPERTY::release(p);
    return o;
}

int IMAGE_OBJECT::save_to_file(const char *path, int native, char *message, int size) {
    return save_shape_alone(this, path, native, message, size);
}

void IMAGE_OBJECT::save_dialog_launch() {
    if (file_selector) return;
    file_selector = new FILE_SELECTOR("file_selector", 50, 50, "save image", "",
                                      task_func(&IMAGE_OBJECT::save_dialog_completed),
                                      task_func(&IMAGE_OBJECT::save_dialog_aborted), this);
    file_selector->draw();
}
void IMAGE_OBJECT::export_dialog_launch() {
    if (file_selector) return;
    file_selector = new FILE_SELECTOR("file_selector", 50, 50, "export image", "",
                                      task_func(&IMAGE_OBJECT::export_dialog_completed),
                                      task_func(&IMAGE_OBJECT::export_dialog_aborted), this);
    file_selector->draw();
}
void IMAGE_OBJECT::file_dialog_completed(FILE_SELECTOR *f, int native) {
    char message[4200];
    if (save_to_file(f->get_filename(), native, message, sizeof message)) {
        // The selector stays open with the reason; the old file is intact.
        if (MESSAGE_FIELD *m = f->get_message_field()) m->set_control_text(message);
        return;
    }
    file_dialog_aborted(f);
}
void IMAGE_OBJECT::file_dialog_aborted(FILE_SELECTOR *f) {
    if (f == file_selector) file_selector = nullptr;
    delete f;
}

// ---------------------------------------------------------------- focus, menu, properties
void IMAGE_OBJECT::send_connect_signal() {
    dwin_erase();
    make_connected(!is_connected());
    if (!is_connected()) {
        unset_image_focus();
        return;
    }
    take_image_focus();
    palette->load_hardware_palette();
    dwin_draw();
}

// The replacing image takes the focus and the grid layer's place.
void IMAGE_OBJECT::notify_replace(GRAPHIC_OBJECT_CORE *n) {
    if (!focus) return;
    int place = grid_zone_arr ? ZONE_ARR::find_zone_layer(grid_zone_arr) : 0;
    remove_grid_zone();
    focus = 0;
    if (shape_hooks.end_window_links) shape_hooks.end_window_links(this);
    IMAGE_OBJECT *r = get_image_object(n);
    if (r->focus) return;
    r->grid_layer_rebuild_place = place > 0 ? place : 0;
    r->set_image_focus();
}

void IMAGE_OBJECT::add_to_group(int x, int y) {
    if (focus) unset_image_focus();
    GROUP_OBJECT::common_add_to_group(this, x, y);
}

void IMAGE_OBJECT::change_properties(int x, int y) { change_shape_properties(this, x, y); }
void IMAGE_OBJECT::change_catagory_list(int, int) { change_shape_catagory_list(this); }


namespace {
IMAGE_OBJECT *image_of(void *o) { return get_image_object(as_core(o)); }
void edit_it(void *o) {
    if (shape_hooks.install_dwin_edit_obj) shape_hooks.install_dwin_edit_obj(as_core(o));
    else note_missing_hook("the drawing window's edit mode");
}
}  // namespace

MENU_OPT *IMAGE_OBJECT::get_object_menu() {
    MENU_OPT *opts[] = {
        new EXEC_FUNC("edit object", edit_it, this),
        new EXEC_FUNC("select object", [](void *o) { as_core(o)->select_object(); }, this),
        new EXEC_FUNC("delete object", [](void *o) { as_core(o)->delete_object(); }, this),
        new EXEC_FUNC("use pen", [](void *o) { image_of(o)->launch_use_pen(); }, this),
        new EXEC_FUNC("paint image", [](void *o) { image_of(o)->launch_paint_image(); }, this),
        new EXEC_FUNC("copy image", [](void *o) { image_of(o)->launch_copy_image(); }, this),
        new EXEC_FLOAT_FUNC("properties", [](int x, int y, void *o) { image_of(o)->change_properties(x, y); }, this),
        new EXEC_FLOAT_FUNC("level", [](int x, int y, void *o) { as_core(o)->change_level(x, y); }, this),
        new EXEC_POSITIONAL_FUNC("category", [](int x, int y, void *o) { image_of(o)->change_catagory_list(x, y); },
                                 this),
        new EXEC_POSITIONAL_FUNC("add to group", [](int x, int y, void *o) { image_of(o)->add_to_group(x, y); }, this),
        new EXEC_FUNC("save", [](void *o) { image_of(o)->save_dialog_launch(); }, this),
        new EXEC_FUNC("export", [](void *o) { image_of(o)->export_dialog_launch(); }, this),
    };
    MENU_OPT *const *list = opts;
    return new FAST_NEXT_MENU(shape_kind(GRAPHIC_OBJECT_IMAGE)->menu_title, list, 12);
}

// ---------------------------------------------------------------- connections
// Images take part in no other object's drag.
void IMAGE_OBJECT::connect_from(CIRCLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(LINE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(CURVE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(RECTANGLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(ARC_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(GLUE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void IMAGE_OBJECT::connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }

namespace {
int later_touch(GRAPHIC_OBJECT_CORE *dragged, GRAPHIC_OBJECT_CORE *r) {
    if (!shape_hooks.ends_touch) {
        note_missing_hook("the end test of this kind");
        return 0;
    }
    return shape_hooks.ends_touch(dragged, r);
}
}  // namespace

int IMAGE_OBJECT::is_touched_by(GRAPHIC_OBJECT_CORE *o) { return o->is_touched_by(this); }
int IMAGE_OBJECT::is_touched_by(LINE_OBJECT *a) { return a->xis_touched_by(frame); }
int IMAGE_OBJECT::is_touched_by(CURVE_OBJECT *a) { return later_touch(as_core(a), frame); }
int IMAGE_OBJECT::is_touched_by(ARC_OBJECT *a) { return later_touch(as_core(a), frame); }
int IMAGE_OBJECT::is_touched_by(CIRCLE_OBJECT *) { return 0; }
int IMAGE_OBJECT::is_touched_by(ELIPSE_OBJECT *) { return 0; }
int IMAGE_OBJECT::is_touched_by(RECTANGLE_OBJECT *) { return 0; }
int IMAGE_OBJECT::is_touched_by(GROUP_OBJECT *) { return 0; }
int IMAGE_OBJECT::is_touched_by(TEXTBOX_OBJECT *) { return 0; }
int IMAGE_OBJECT::is_touched_by(POLYGON_OBJECT *) { return 0; }
int IMAGE_OBJECT::is_touched_by(IMAGE_OBJECT *) { return 0; }
int IMAGE_OBJECT::is_touched_by(GLUE_OBJECT *) { return 0; }
int IMAGE_OBJECT::is_touched_by(GLUEPOINT_OBJECT *) { return 0; }
int IMAGE_OBJECT::is_touched_by(CODE_OBJECT *) { return 0; }
