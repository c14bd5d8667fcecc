// The elipse's edit objects: rubber bands and fixing into the replacement
// elipse.
#include "shapes/elipse_edit.h"

#include <cmath>
#include <cstdlib>

#include "objects/glue_edit_object.h"
#include "objects/glue_object.h"
#include "objects/property.h"
#include "raster/circle.h"
#include "raster/geometry.h"
#include "settings/err_log.h"
#include "shapes/big_outline.h"

// Runs four kinds of drag through one class, with mode choosing between them: moving the whole
// elipse, pulling its corner about a fixed centre, sliding a glue point while the shape stays, and
// drawing a new one. The constructor stores positions or offsets, and points combines them with
// the pointer into a window centre and corner. Drawing and fixing both start from points, so the
// fixed elipse lands where the band was. fix_object adds the frame origin and builds the elipse on
// the first call alone, until a reset.
const char ELIPSE_EDIT_OBJECT_GUARD[] = "Elipse Edit Object Valiation";

namespace {
const char *edit_message() { return shape_kind(GRAPHIC_OBJECT_ELIPSE)->edit_message; }
// Asked for again on each use, not stored, so positions kept since the press follow the base if it
// changes during the drag.
int xb() { return shape_edit_xbase(); }
int yb() { return shape_edit_ybase(); }
PROPERTY *default_elipse_property() {
    // Gives a new property either way, copied from the default if there is one; the receiver has
    // to see to its release.
    return DEFAULT_PROPERTY::default_property ? new ELIPSE_PROPERTY(DEFAULT_PROPERTY::default_property)
                                              : new ELIPSE_PROPERTY();
}
int32_t add(int64_t a, int64_t b) { return clamp_pixel(a + b); }
}  // namespace

// Puts the band up and takes it away: erase_alpha_object makes the same call again. Whatever is
// drawn here must therefore follow from the arguments alone, or the second call would not cancel
// the first.
void draw_elipse_band(int cx, int cy, int kx, int ky, int colour) {
    double dx = std::fabs((double)kx - cx), dy = std::fabs((double)ky - cy);
    if (dx == 0 || dy == 0) return;
    double r = std::hypot(dx, dy), rx = dx >= dy ? r : r * dx / dy, ry = dy >= dx ? r : r * dy / dx;
    if (!box_meets_clip(cx - rx, cy - ry, cx + rx, cy + ry)) return;
    if (r > OUTLINE_LIMIT) {
        draw_big_arc(cx, cy, rx, ry, 0, 2 * M_PI, colour | 0x8000, 1, true);
        return;
    }
    ELIPSE *e = describe_dither_elipse(cx, cy, kx, ky);
    if (!e) return;
    xdraw_elipse(e, colour | 0x8000, 1);
    // The description is released with free, not delete; a null one has already left above.
    free(e);
}

ELIPSE_EDIT_OBJECT_BASE::ELIPSE_EDIT_OBJECT_BASE(const char *guard, ELIPSE_OBJECT *e, MODE m, int glue, int x, int y)
    : EDIT_OBJECT((check_shape_guard(guard, ELIPSE_EDIT_OBJECT_GUARD, edit_message()), e)), mode(m) {
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    switch (m) {
    case MCSR:
        // Offsets from the press: centre 100 and press 110 store -10, so a pointer at 150 puts the
        // centre at 140 and the elipse does not jump to the pointer.
        xc = add(e->get_x1(), -(int64_t)x);
        yc = add(e->get_y1(), -(int64_t)y);
        xk = add(e->get_x2(), -(int64_t)x);
        yk = add(e->get_y2(), -(int64_t)y);
        add_glue_edit_objects(e, this, [&](GLUE_OBJECT *g) { return new GLUE_EDIT_OBJECT_MCSR(glue_edit_object_guard, g, x, y); });
        break;
    case SCCR:
        // Here the centre is stored without the frame origin. The corner is not stored, because
        // points takes the pointer for it.
        xc = add(e->get_x1(), -(int64_t)ox);
        yc = add(e->get_y1(), -(int64_t)oy);
        add_glue_edit_objects(e, this, [&](GLUE_OBJECT *g) {
            return new GLUE_EDIT_OBJECT_ERCSR(glue_edit_object_guard, g, e->get_x2(), e->get_y2(), e->get_x1(),
                                              e->get_y1(), x, y);
        });
        break;
    case EDX: {
        xc = add(e->get_x1(), -(int64_t)ox);
        yc = add(e->get_y1(), -(int64_t)oy);
        xk = add(e->get_x2(), -(int64_t)ox);
        yk = add(e->get_y2(), -(int64_t)oy);
        int64_t dx = (int64_t)e->get_x2() - e->get_x1() + 1, dy = (int64_t)e->get_y2() - e->get_y1() + 1;
        // The limit for map_glue_point, measured with the same extra pixel as the elipse's own
        // larger radius.
        radius = clamp_pixel((int64_t)isqrt(squared_offset(dx, dy)));
        add_slide_glue_edit_objects(e, this, glue, x, y);
        break;
    }
    // New elipses come through the other constructor, so there is nothing to set up.
    case NEW_OBJ: break;
    }
}

ELIPSE_EDIT_OBJECT_BASE::ELIPSE_EDIT_OBJECT_BASE(const char *guard, DDEV *dv, int x, int y, int col)
    : EDIT_OBJECT((check_shape_guard(guard, ELIPSE_EDIT_OBJECT_GUARD, edit_message()), dv), default_elipse_property()),
      mode(NEW_OBJ), xc(x), yc(y), colour(col) {}

int ELIPSE_EDIT_OBJECT_BASE::get_edit_object_type() {
    // Indexed by mode, so the order here has to match the order of the MODE values.
    static const int types[] = {elipse_edit_object_mcsr_edit_object_type, elipse_edit_object_sccr_edit_object_type,
                                elipse_edit_object_new_obj_edit_object_type, elipse_edit_object_edx_edit_object_type};
    return types[mode];
}

void ELIPSE_EDIT_OBJECT_BASE::points(int x, int y, int *cx, int *cy, int *kx, int *ky) const {
    switch (mode) {
    case MCSR:
        *cx = add(x, xc), *cy = add(y, yc), *kx = add(x, xk), *ky = add(y, yk);
        break;
    case SCCR:
    case NEW_OBJ:
        *cx = add(xc, xb()), *cy = add(yc, yb()), *kx = x, *ky = y;
        break;
    case EDX:
        *cx = add(xc, xb()), *cy = add(yc, yb()), *kx = add(xk, xb()), *ky = add(yk, yb());
        break;
    }
}

void ELIPSE_EDIT_OBJECT_BASE::draw_alpha_object(int x, int y) {
    int cx, cy, kx, ky;
    points(x, y, &cx, &cy, &kx, &ky);
    // A new elipse has no object to take a colour from, so it brings its own, and it has no glue
    // points to draw.
    draw_elipse_band(cx, cy, kx, ky, mode == NEW_OBJ ? colour : get_colour());
    if (mode != NEW_OBJ) draw_alpha_all_glued_objects(x, y);
}
void ELIPSE_EDIT_OBJECT_BASE::erase_alpha_object(int x, int y) {
    if (mode == NEW_OBJ) {
        EDIT_OBJECT::erase_alpha_object(x, y);
        return;
    }
    int cx, cy, kx, ky;
    points(x, y, &cx, &cy, &kx, &ky);
    // x and y have to be those of the last draw, or the old band stays and a second one appears.
    draw_elipse_band(cx, cy, kx, ky, get_colour());
    erase_alpha_all_glued_objects(x, y);
}

void ELIPSE_EDIT_OBJECT_BASE::reset_object(int x, int y) {
    if (mode != MCSR) {
        EDIT_OBJECT::reset_object(x, y);
        return;
    }
    // Lets fix_object build a replacement again; without it the next fix would go to
    // fix_glued_object.
    fixed = 0;
    reset_all_glued_objects(x, y);
}

GRAPHIC_OBJECT_CORE *ELIPSE_EDIT_OBJECT_BASE::fix_object(int x, int y, DDEV *f) {
    int ox = frame_x_origin(f), oy = frame_y_origin(f);
    int cx, cy, kx, ky;
    points(x, y, &cx, &cy, &kx, &ky);
    // points answers in window positions, while an elipse is stored in frame pixels.
    cx = add(cx, ox), cy = add(cy, oy), kx = add(kx, ox), ky = add(ky, oy);
    if (mode == NEW_OBJ) {
        if (fixed++) return nullptr;
        PROPERTY *p = default_elipse_property();
        ELIPSE_OBJECT *e = new ELIPSE_OBJECT(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, f, cx, cy, kx, ky, -1, p, 1, 0);
        // Deleted as soon as the elipse stands, so the elipse must not rely on p itself.
        delete p;
        return e;
    }
    // The first call sees 0 and builds the replacement, which keeps the old id, property and
    // flags; later calls must not make a second one.
    if (fixed++) return fix_glued_object(x, y, f);
    ELIPSE_OBJECT *e = new ELIPSE_OBJECT(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, f, cx, cy, kx, ky, get_id(),
                                         get_property(), is_visible(), is_connected());
    fix_all_glue_points(e, x, y, f);
    // The slid glue point has a new place on the elipse, so its parameters are measured again.
    // This needs the glue points already fixed to e, and the slid one at index 0.
    if (mode == EDX && glue_count(e) > 0) {
        GLUE_OBJECT *g = glue_get(e, 0);
        g->set_param1(e->calc_param1(g->get_x1(), g->get_y1()));
        g->set_param2(e->calc_param2(g->get_x1(), g->get_y1()));
    }
    glue_fix_all_params(e);
    return e;
}

POINT ELIPSE_EDIT_OBJECT_BASE::map_glue_point(int x, int y) {
    if (mode != EDX) return EDIT_OBJECT::map_glue_point(x, y);
    int cx = add(xc, xb()), cy = add(yc, yb());
    int64_t dx = (int64_t)x - cx, dy = (int64_t)y - cy;
    // Compares squares, so no root is needed for a point within the larger radius; such a point is
    // returned as it is, and f below cannot be 0.
    if (squared_offset(dx, dy) <= (uint64_t)((int64_t)radius * radius)) return POINT{x, y};
    float f = (float)std::sqrt((double)dx * dx + (double)dy * dy);
    // Pulls the point back along the line to the centre: radius 50 and offset (60, 80) give f =
    // 100 and a new offset of (30, 40).
    return POINT{clamp_pixel(cx + (int64_t)(radius * dx / f + 0.5)), clamp_pixel(cy + (int64_t)(radius * dy / f + 0.5))};
}
