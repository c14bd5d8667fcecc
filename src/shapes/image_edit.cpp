// The image's edit objects, its drag list and its edit object for a drag
// started from its menu.
#include "shapes/image_edit.h"

#include <cstdlib>
#include <cstring>

#include "objects/property.h"
#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "settings/err_log.h"
#include "shapes/shape_common.h"

const char IMAGE_EDIT_OBJECT_GUARD[] = "Image Edit Object Valiation";

namespace {
const char *checked_guard(const char *guard) {
    check_shape_guard(guard, IMAGE_EDIT_OBJECT_GUARD, shape_kind(GRAPHIC_OBJECT_IMAGE)->edit_message);
    return guard;
}
GRAPHIC_OBJECT_CORE *checked(const char *guard, IMAGE_OBJECT *img) {
    checked_guard(guard);
    return img;
}
PROPERTY *default_image_property() {
    return DEFAULT_PROPERTY::default_property ? new IMAGE_PROPERTY(DEFAULT_PROPERTY::default_property)
                                              : new IMAGE_PROPERTY();
}
void order(int &a, int &b) {
    if (b < a) {
        int t = a;
        a = b;
        b = t;
    }
}
}  // namespace

// ---------------------------------------------------------------- moving or reshaping
IMAGE_EDIT_OBJECT::IMAGE_EDIT_OBJECT(const char *guard, IMAGE_OBJECT *img, int, int, EDIT_OBJECT *fe)
    : EDIT_OBJECT(checked(guard, img)), frame_edit(fe), source(img->get_source()) {}

IMAGE_EDIT_OBJECT::~IMAGE_EDIT_OBJECT() {
    frame_edit->set_parent_edit_object_list(nullptr);
    delete frame_edit;
}

void IMAGE_EDIT_OBJECT::band(int x, int y, int *l, int *t, int *r, int *b) {
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    *l = clamp_pixel((int64_t)frame_edit->get_x1(x, y) - ox);
    *t = clamp_pixel((int64_t)frame_edit->get_y1(x, y) - oy);
    *r = clamp_pixel((int64_t)frame_edit->get_x2(x, y) - ox);
    *b = clamp_pixel((int64_t)frame_edit->get_y2(x, y) - oy);
    order(*l, *r);
    order(*t, *b);
}

// The picture follows the band in its own colours, scaled as it is put;
// the put is clipped, so a band of any size costs only what shows.
void IMAGE_EDIT_OBJECT::draw_alpha_object(int x, int y) {
    frame_edit->draw_alpha_object(x, y);
    int l, t, r, b;
    band(x, y, &l, &t, &r, &b);
    int64_t w = (int64_t)r - l + 1, h = (int64_t)b - t + 1;
    if (w > 0 && h > 0 && w <= INT32_MAX && h <= INT32_MAX) put_block(l, t, source.get_image(), (int)w, (int)h);
}

// The old picture stays until the next draw knows what the new band
// covers, so that the picture does not flicker while it moves.
void IMAGE_EDIT_OBJECT::erase_alpha_object(int x, int y) {
    frame_edit->erase_alpha_object(x, y);
    int l, t, r, b;
    band(x, y, &l, &t, &r, &b);
    ax1 = l, ay1 = t, ax2 = r, ay2 = b;
    area_pending = 1;
}

void IMAGE_EDIT_OBJECT::predraw_alpha_object(int x, int y) {
    if (!area_pending) return;
    area_pending = 0;
    int l, t, r, b;
    band(x, y, &l, &t, &r, &b);
    CLIP_RECT c = get_clip_region();
    ISECT_RECT left(c.x1, c.y1, c.x2, c.y2, l, t, r, b);
    for (int i = 0; i < left.get_cnt(); i++) {
        RECT p = left.isect(i, ax1, ay1, ax2, ay2);
        if (p.valid) reset_solid_box(p.x1, p.y1, p.x2, p.y2);
    }
}

void IMAGE_EDIT_OBJECT::clean_alpha_object() {
    if (!area_pending) return;
    area_pending = 0;
    reset_solid_box(ax1, ay1, ax2, ay2);
}

void IMAGE_EDIT_OBJECT::reset_object(int x, int y) {
    fixed = 0;
    frame_edit->reset_object(x, y);
}

GRAPHIC_OBJECT_CORE *IMAGE_EDIT_OBJECT::fix_object(int x, int y, DDEV *d) {
    if (fixed) return frame_edit->fix_object(x, y, d);
    RECTANGLE_OBJECT *nf = get_rectangle_object(frame_edit->fix_object(x, y, d));
    // Scaled from the shared source: the old image's screen picture may
    // have been rescaled or freed during the drag.  Past the budget there
    // is none, and the image draws from the source.
    SCRN_BLK *pic = IMAGE_OBJECT::scaled_screen_picture(source.get_image(), nf->get_width(), nf->get_height());
    // The new image owns its palette: a copy, never the source's own.
    IMAGE_OBJECT *img = new IMAGE_OBJECT(IMAGE_OBJECT::IMAGE_OBJECT_GUARD, d, nf, pic,
                                         new SCREEN_PALETTE(source.get_palette()), source, get_id(), get_property(),
                                         is_visible(), is_connected());
    fixed++;
    return img;
}

// ---------------------------------------------------------------- a new blank picture
IMAGE_EDIT_OBJECT_NEW_OBJ::IMAGE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int c)
    : EDIT_OBJECT((checked_guard(guard), d), default_image_property()), colour(c),
      band(new RECTANGLE_EDIT_OBJECT_NEW_OBJ(RECTANGLE_EDIT_OBJECT_GUARD, d, x, y, c)) {}

IMAGE_EDIT_OBJECT_NEW_OBJ::~IMAGE_EDIT_OBJECT_NEW_OBJ() {
    band->set_parent_edit_object_list(nullptr);
    delete band;
}

GRAPHIC_OBJECT_CORE *IMAGE_EDIT_OBJECT_NEW_OBJ::fix_object(int x, int y, DDEV *d) {
    if (fixed) return nullptr;
    fixed++;
    int x1 = band->get_x1(x, y), y1 = band->get_y1(x, y), x2 = band->get_x2(x, y), y2 = band->get_y2(x, y);
    order(x1, x2);
    order(y1, y2);
    int64_t w = (int64_t)x2 - x1 + 1, h = (int64_t)y2 - y1 + 1;
    // A picture has at most MAX_BLOCK_DIM pixels a side and a bounded
    // count; a larger band makes no image.
    if (w > MAX_BLOCK_DIM || h > MAX_BLOCK_DIM || w * h > IMAGE_SOURCE_PIXEL_LIMIT) {
        X_REPORT("an image of %lld x %lld pixels is too large\n", (long long)w, (long long)h);
        return nullptr;
    }
    SCRN_BLK *blank = mak_scrn_blk((int)w, (int)h);
    memset(blank + 1, 0, (size_t)(w * h));
    ORIGINAL_IMAGE_OBJECT src(blank, new SCREEN_PALETTE(&SCREEN_PALETTE::default_user_palette));
    PROPERTY *p = default_image_property();
    IMAGE_OBJECT *img = new IMAGE_OBJECT(IMAGE_OBJECT::IMAGE_OBJECT_GUARD, d, x1, y1, x2, y2,
                                         IMAGE_OBJECT::scaled_screen_picture(blank, w, h),
                                         new SCREEN_PALETTE(&SCREEN_PALETTE::default_user_palette), src, -1, p, 1, 0);
    delete p;
    return img;
}

// ---------------------------------------------------------------- the image's drags
void IMAGE_OBJECT::build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    EDIT_OBJECT *e = new IMAGE_EDIT_OBJECT(IMAGE_EDIT_OBJECT_GUARD, this, x, y, get_frame()->build_edit_object(x, y));
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this, e->get_edit_object_list());
}

EDIT_OBJECT *IMAGE_OBJECT::make_edit_obj(int x, int y) {
    return new IMAGE_EDIT_OBJECT(IMAGE_EDIT_OBJECT_GUARD, this, x, y, get_frame()->make_edit_obj(x, y));
}
