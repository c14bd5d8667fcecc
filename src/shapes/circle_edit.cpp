// The circle's edit objects: rubber bands and fixing into the replacement
// circle.
#include "shapes/circle_edit.h"

#include <cmath>
#include <cstdlib>

#include "objects/glue_edit_object.h"
#include "objects/glue_object.h"
#include "objects/property.h"
#include "raster/geometry.h"
#include "settings/err_log.h"
#include "shapes/big_outline.h"

// Shows a dragged circle as a dithered band and, when the drag ends, builds the circle that
// replaces it. circle() turns the pointer position into centre and radius for the current mode,
// and drawing, erasing and fixing all go through it. Erasing therefore needs the same pointer
// position as the draw it undoes. Glue edit objects made in the constructor follow the circle
// through each of these steps.
const char CIRCLE_EDIT_OBJECT_GUARD[] = "Circle Edit Object Valiation";

namespace {
const char *edit_message() { return shape_kind(GRAPHIC_OBJECT_CIRCLE)->edit_message; }
int xb() { return shape_edit_xbase(); }
int yb() { return shape_edit_ybase(); }
// Returns a new property that the caller must dispose of or hand on, built from the default one
// when that exists.
PROPERTY *default_circle_property() {
    return DEFAULT_PROPERTY::default_property ? new CIRCLE_PROPERTY(DEFAULT_PROPERTY::default_property)
                                              : new CIRCLE_PROPERTY();
}
// Distance from the centre to the pointer, worked out in 64 bits: centre (100, 100) and pointer
// (130, 140) give 50.
int32_t radius_to(int64_t cx, int64_t cy, int x, int y) {
    int64_t dx = cx - x, dy = cy - y;
    return clamp_pixel((int64_t)isqrt(squared_offset(dx, dy)));
}
// Position of the glue in the circle's list, or -1 when it isn't there.
int glue_index_of(CIRCLE_OBJECT *c, GLUE_OBJECT *g) {
    for (int i = 0, n = glue_count(c); i < n; i++)
        if (glue_get(c, i) == g) return i;
    return -1;
}
}  // namespace

void draw_circle_band(int cx, int cy, int r, int colour) {
    // Needs no clip test of its own, since the chord drawing is limited to the clip region.
    if (r > OUTLINE_LIMIT) {
        draw_big_arc(cx, cy, r, r, 0, 2 * M_PI, colour | 0x8000, 1, true);
        return;
    }
    if (!box_meets_clip((double)cx - r, (double)cy - r, (double)cx + r, (double)cy + r)) return;
    // Described in place and freed after one use. The radius may change with every pointer step,
    // so sharing a record would gain little.
    ELIPSE *e = describe_dither_circle(cx, cy, r);
    if (!e) return;
    xdraw_elipse(e, colour | 0x8000, 1);
    free(e);
}

CIRCLE_EDIT_OBJECT_BASE::CIRCLE_EDIT_OBJECT_BASE(const char *guard, CIRCLE_OBJECT *c, MODE m, GLUE_OBJECT *g, int x,
                                                 int y)
    : EDIT_OBJECT((check_shape_guard(guard, CIRCLE_EDIT_OBJECT_GUARD, edit_message()), c)), mode(m),
      radius(c->get_radius()) {
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    switch (m) {
    case MCSR:
        // Here xc and yc are the offset from pointer to centre, so the circle doesn't jump to the
        // pointer. A centre at 100 gripped at 90 stores 10, and a pointer at 120 puts the centre
        // at 130.
        xc = clamp_pixel((int64_t)c->get_x1() - x);
        yc = clamp_pixel((int64_t)c->get_y1() - y);
        add_glue_edit_objects(c, this, [&](GLUE_OBJECT *g) { return new GLUE_EDIT_OBJECT_MCSR(glue_edit_object_guard, g, x, y); });
        break;
    case SCCR:
        // Here the centre stays put, so xc and yc hold its place relative to the frame origin, and
        // circle() adds the edit base.
        xc = clamp_pixel((int64_t)c->get_x1() - ox);
        yc = clamp_pixel((int64_t)c->get_y1() - oy);
        add_glue_edit_objects(c, this, [&](GLUE_OBJECT *g) {
            return new GLUE_EDIT_OBJECT_CRCSR(glue_edit_object_guard, g, c->get_x1(), c->get_y1(), x, y);
        });
        break;
    case EDX:
        xc = clamp_pixel((int64_t)c->get_x1() - ox);
        yc = clamp_pixel((int64_t)c->get_y1() - oy);
        // Without a given glue the first in the list is taken.
        add_slide_glue_edit_objects(c, this, g ? glue_index_of(c, g) : 0, x, y);
        break;
    case NEW_OBJ: break;
    }
}

CIRCLE_EDIT_OBJECT_BASE::CIRCLE_EDIT_OBJECT_BASE(const char *guard, DDEV *dv, int x, int y, int col)
    : EDIT_OBJECT((check_shape_guard(guard, CIRCLE_EDIT_OBJECT_GUARD, edit_message()), dv), default_circle_property()),
      mode(NEW_OBJ), xc(x), yc(y), radius(0), colour(col) {}

int CIRCLE_EDIT_OBJECT_BASE::get_edit_object_type() {
    // Indexed by mode, so the entries must stand in the order of the MODE enumerators.
    static const int types[] = {circle_edit_object_mcsr_edit_object_type, circle_edit_object_sccr_edit_object_type,
                                circle_edit_object_new_obj_edit_object_type, circle_edit_object_edx_edit_object_type};
    return types[mode];
}

void CIRCLE_EDIT_OBJECT_BASE::circle(int x, int y, int *cx, int *cy, int *r) {
    if (mode == MCSR) {
        *cx = clamp_pixel((int64_t)x + xc);
        *cy = clamp_pixel((int64_t)y + yc);
        *r = radius;
        return;
    }
    *cx = clamp_pixel((int64_t)xc + xb());
    *cy = clamp_pixel((int64_t)yc + yb());
    // The radius is kept in the field as well as returned, so it reflects the latest pointer
    // position. In EDX mode it stays as the circle had it.
    if (mode == SCCR || mode == NEW_OBJ) radius = radius_to(*cx, *cy, x, y);
    *r = radius;
}

void CIRCLE_EDIT_OBJECT_BASE::draw_alpha_object(int x, int y) {
    int cx, cy, r;
    circle(x, y, &cx, &cy, &r);
    draw_circle_band(cx, cy, r, mode == NEW_OBJ ? colour : get_colour());
    // A new circle has no glued objects to draw yet.
    if (mode != NEW_OBJ) draw_alpha_all_glued_objects(x, y);
}
void CIRCLE_EDIT_OBJECT_BASE::erase_alpha_object(int x, int y) {
    if (mode == NEW_OBJ) {
        EDIT_OBJECT::erase_alpha_object(x, y);
        return;
    }
    int cx, cy, r;
    circle(x, y, &cx, &cy, &r);
    draw_circle_band(cx, cy, r, get_colour());
    erase_alpha_all_glued_objects(x, y);
}

void CIRCLE_EDIT_OBJECT_BASE::reset_object(int x, int y) {
    if (mode != MCSR) {
        EDIT_OBJECT::reset_object(x, y);
        return;
    }
    // Clears the fixed count, so the next fix_object builds a circle again instead of going to the
    // glued objects.
    fixed = 0;
    reset_all_glued_objects(x, y);
}

GRAPHIC_OBJECT_CORE *CIRCLE_EDIT_OBJECT_BASE::fix_object(int x, int y, DDEV *f) {
    int ox = frame_x_origin(f), oy = frame_y_origin(f);
    int cx, cy, r;
    circle(x, y, &cx, &cy, &r);
    // circle() answers without the frame origin; the finished circle is stored with it.
    cx = clamp_pixel((int64_t)cx + ox);
    cy = clamp_pixel((int64_t)cy + oy);
    if (mode == NEW_OBJ) {
        // A new circle is made once; further calls return null until the count is reset.
        if (fixed++) return nullptr;
        PROPERTY *p = default_circle_property();
        CIRCLE_OBJECT *c = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, f, cx, cy, r, -1, p, 1, 0);
        delete p;
        return c;
    }
    // The first call builds the replacement, and later calls deal with the glued objects. The
    // replacement takes over id, property, visibility and connection state.
    if (fixed++) return fix_glued_object(x, y, f);
    CIRCLE_OBJECT *c = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, f, cx, cy, r, get_id(), get_property(),
                                         is_visible(), is_connected());
    // Glue is fixed before any parameters are worked out, because calc_param1 and calc_param2 read
    // its pixel place.
    fix_all_glue_points(c, x, y, f);
    if (mode == EDX && glue_count(c) > 0) {
        GLUE_OBJECT *g = glue_get(c, 0);
        g->set_param1(c->calc_param1(g->get_x1(), g->get_y1()));
        g->set_param2(c->calc_param2(g->get_x1(), g->get_y1()));
    }
    glue_fix_all_params(c);
    return c;
}

// In EDX mode, keeps the dragged glue inside the circle: a point within the radius stays, one
// outside is pulled back to the curve along the line to the centre. Centre (100, 100), radius 50
// and pointer (160, 180) give (130, 140).
POINT CIRCLE_EDIT_OBJECT_BASE::map_glue_point(int x, int y) {
    if (mode != EDX) return EDIT_OBJECT::map_glue_point(x, y);
    int cx = clamp_pixel((int64_t)xc + xb()), cy = clamp_pixel((int64_t)yc + yb());
    int64_t dx = (int64_t)x - cx, dy = (int64_t)y - cy;
    if (squared_offset(dx, dy) <= (uint64_t)((int64_t)radius * radius)) return POINT{x, y};
    // Never zero here, since the centre itself has already returned above.
    float f = (float)std::sqrt((double)dx * dx + (double)dy * dy);
    return POINT{clamp_pixel(cx + (int64_t)(radius * dx / f + 0.5)), clamp_pixel(cy + (int64_t)(radius * dy / f + 0.5))};
}
