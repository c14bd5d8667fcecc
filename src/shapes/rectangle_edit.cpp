// The rectangle's edit objects: rubber bands and fixing into the
// replacement rectangle.
#include "shapes/rectangle_edit.h"

#include "objects/glue_edit_object.h"
#include "objects/property.h"
#include "raster/line.h"
#include "settings/err_log.h"

// Carries a rectangle through a drag, from the press to the replacement object. The constructors
// reduce the press to up to four numbers, a to d, whose meaning depends on the mode, and corners()
// turns them back into window positions for a given pointer. Drawing, erasing, fixing, glue
// mapping and the coordinate getters all go through corners(), so they agree on where the
// rectangle is. The count in fixed makes the first fix_object() call build the rectangle and later
// ones behave differently until a reset.
const char RECTANGLE_EDIT_OBJECT_GUARD[] = "Rectangle Edit Object Valiation";

namespace {
const char *edit_message() { return shape_kind(GRAPHIC_OBJECT_RECTANGLE)->edit_message; }
int xb() { return shape_edit_xbase(); }
int yb() { return shape_edit_ybase(); }
// Allocates a new property on each call. fix_object() deletes its copy right after building the
// rectangle, so the rectangle must not hold on to that pointer.
PROPERTY *default_rectangle_property() {
    return DEFAULT_PROPERTY::default_property ? new RECTANGLE_PROPERTY(DEFAULT_PROPERTY::default_property)
                                              : new RECTANGLE_PROPERTY();
}
}  // namespace

// Runs round the outline, each side starting where the last one ended, so the corners may come in
// any order.
void draw_dither_rectangle_sides(int ax, int ay, int bx, int by, int colour) {
    draw_dither_line(ax, ay, bx, ay, colour, 31, 7);
    draw_dither_line(bx, ay, bx, by, colour, 31, 7);
    draw_dither_line(bx, by, ax, by, colour, 31, 7);
    draw_dither_line(ax, by, ax, ay, colour, 31, 7);
}

namespace {
// A window position plus an origin, held to the pixel range.
int32_t add(int64_t a, int64_t b) { return clamp_pixel(a + b); }
}  // namespace

// The comma expression checks the guard before the base class receives r. A coordinate that
// follows the pointer is stored as its distance from the press, one that stays as its distance
// from the frame origin; the casts keep the subtractions in 64 bits.
RECTANGLE_EDIT_OBJECT_BASE::RECTANGLE_EDIT_OBJECT_BASE(const char *guard, RECTANGLE_OBJECT *r, MODE m, int ax,
                                                       int ay, int bx, int by, int x, int y, int glue)
    : EDIT_OBJECT((check_shape_guard(guard, RECTANGLE_EDIT_OBJECT_GUARD, edit_message()), r)), mode(m) {
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    switch (m) {
    // Corner A moves, B stays. With origin 10, ax 100, bx 200 and a press at 105, a is -5 and c is
    // 190. A later window x of 115 gives ax 110, and fixing adds the origin for 120; B comes back
    // as 190 + 10 = 200 when xb() is 0.
    case MASB:
        a = (int64_t)ax - x, b = (int64_t)ay - y, c = (int64_t)bx - ox, d = (int64_t)by - oy;
        add_glue_edit_objects(r, this, [&](GLUE_OBJECT *g) {
            return new GLUE_EDIT_OBJECT_RRCSR(glue_edit_object_guard, g, ax, ay, bx, by, x, y);
        });
        break;
    // Both corners are kept relative to the press, so width and height cannot change during the
    // move, short of pixel clamping.
    case MAMB:
        a = (int64_t)ax - x, b = (int64_t)ay - y, c = (int64_t)bx - x, d = (int64_t)by - y;
        add_glue_edit_objects(r, this, [&](GLUE_OBJECT *g) { return new GLUE_EDIT_OBJECT_MCSR(glue_edit_object_guard, g, x, y); });
        break;
    // Only the x of corner A follows the pointer; its y is stored against the origin like corner
    // B. The next case is the same with x and y exchanged.
    case MAXSB:
        a = (int64_t)ax - x, b = (int64_t)ay - oy, c = (int64_t)bx - ox, d = (int64_t)by - oy;
        add_glue_edit_objects(r, this, [&](GLUE_OBJECT *g) {
            return new GLUE_EDIT_OBJECT_RRCSRx(glue_edit_object_guard, g, ax, ay, bx, by, x, y);
        });
        break;
    case MAYSB:
        a = (int64_t)ax - ox, b = (int64_t)ay - y, c = (int64_t)bx - ox, d = (int64_t)by - oy;
        add_glue_edit_objects(r, this, [&](GLUE_OBJECT *g) {
            return new GLUE_EDIT_OBJECT_RRCSRy(glue_edit_object_guard, g, ax, ay, bx, by, x, y);
        });
        break;
    // No corner depends on the pointer here: the rectangle stands still while the glue point given
    // by glue slides.
    case EDX:
        a = (int64_t)ax - ox, b = (int64_t)ay - oy, c = (int64_t)bx - ox, d = (int64_t)by - oy;
        add_slide_glue_edit_objects(r, this, glue, x, y);
        break;
    case NEW_OBJ: break;
    }
}

// Keeps the press as corner A with no origin taken off; corner B is the pointer itself, so c and d
// are not needed. The colour is stored because band() uses it instead of get_colour() in this
// mode.
RECTANGLE_EDIT_OBJECT_BASE::RECTANGLE_EDIT_OBJECT_BASE(const char *guard, DDEV *dv, int x, int y, int col)
    : EDIT_OBJECT((check_shape_guard(guard, RECTANGLE_EDIT_OBJECT_GUARD, edit_message()), dv),
                  default_rectangle_property()),
      mode(NEW_OBJ), a(x), b(y), colour(col) {}

// The table is indexed by mode, so its order must match the values of MODE, and a new mode needs
// an entry at its own place.
int RECTANGLE_EDIT_OBJECT_BASE::get_edit_object_type() {
    static const int types[] = {rectangle_edit_object_masb_edit_object_type,  rectangle_edit_object_mamb_edit_object_type,
                                rectangle_edit_object_maxsb_edit_object_type, rectangle_edit_object_maysb_edit_object_type,
                                rectangle_edit_object_new_obj_edit_object_type, rectangle_edit_object_edx_edit_object_type};
    return types[mode];
}

// Sums are made wide and clamped to the pixel range only at the end. The corners are not sorted:
// dragging A past B gives ax greater than bx, and callers must cope with that.
void RECTANGLE_EDIT_OBJECT_BASE::corners(int x, int y, int *pax, int *pay, int *pbx, int *pby) {
    int64_t ax = 0, ay = 0, bx = 0, by = 0;
    switch (mode) {
    case MASB: ax = x + a, ay = y + b, bx = c + xb(), by = d + yb(); break;
    case MAMB: ax = x + a, ay = y + b, bx = x + c, by = y + d; break;
    case MAXSB: ax = x + a, ay = b + yb(), bx = c + xb(), by = d + yb(); break;
    case MAYSB: ax = a + xb(), ay = y + b, bx = c + xb(), by = d + yb(); break;
    case NEW_OBJ: ax = a + xb(), ay = b + yb(), bx = x, by = y; break;
    case EDX: ax = a + xb(), ay = b + yb(), bx = c + xb(), by = d + yb(); break;
    }
    *pax = clamp_pixel(ax), *pay = clamp_pixel(ay), *pbx = clamp_pixel(bx), *pby = clamp_pixel(by);
}

// Drawing and erasing both come here, so an erase needs the same x and y as the draw before it to
// cover the same lines.
void RECTANGLE_EDIT_OBJECT_BASE::band(int x, int y) {
    int ax, ay, bx, by;
    corners(x, y, &ax, &ay, &bx, &by);
    draw_dither_rectangle_sides(ax, ay, bx, by, (mode == NEW_OBJ ? colour : get_colour()) | 0x8000);
}

void RECTANGLE_EDIT_OBJECT_BASE::draw_alpha_object(int x, int y) {
    band(x, y);
    if (mode != NEW_OBJ) draw_alpha_all_glued_objects(x, y);
}
void RECTANGLE_EDIT_OBJECT_BASE::erase_alpha_object(int x, int y) {
    band(x, y);
    if (mode != NEW_OBJ) erase_alpha_all_glued_objects(x, y);
}

// A move or a glue slide skips the base class reset and clears fixed itself, so the next
// fix_object() builds a rectangle again.
void RECTANGLE_EDIT_OBJECT_BASE::reset_object(int x, int y) {
    if (mode != MAMB && mode != EDX) {
        EDIT_OBJECT::reset_object(x, y);
        return;
    }
    fixed = 0;
    reset_all_glued_objects(x, y);
}

// Uses the origin of the target frame f, not that of the frame the edit began in.
GRAPHIC_OBJECT_CORE *RECTANGLE_EDIT_OBJECT_BASE::fix_object(int x, int y, DDEV *f) {
    int ox = frame_x_origin(f), oy = frame_y_origin(f);
    int ax, ay, bx, by;
    corners(x, y, &ax, &ay, &bx, &by);
    if (mode == NEW_OBJ) {
        // A new rectangle has no glue to fix, so calls after the first yield null.
        if (fixed++) return nullptr;
        PROPERTY *p = default_rectangle_property();
        RECTANGLE_OBJECT *r = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, f, add(ax, ox), add(ay, oy),
                                                   add(bx, ox), add(by, oy), -1, p, 1, 0);
        delete p;
        return r;
    }
    // The first call falls through and builds the replacement; later calls go on to the glued
    // objects.
    if (fixed++) return fix_glued_object(x, y, f);
    RECTANGLE_OBJECT *r = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, f, add(ax, ox), add(ay, oy),
                                               add(bx, ox), add(by, oy), get_id(), get_property(), is_visible(),
                                               is_connected());
    // Must come before the glue count below, which looks for glue on the new rectangle.
    fix_all_glue_points(r, x, y, f);
    // The slid glue point gets its parameters from its position measured on the new rectangle,
    // before glue_fix_all_params() runs over all of them.
    if (mode == EDX && glue_count(r) > 0 && shape_glue.set_param1 && edit_object_services.glue_x1) {
        GLUE_OBJECT *g = glue_get(r, 0);
        int gx = edit_object_services.glue_x1(g), gy = edit_object_services.glue_y1(g);
        shape_glue.set_param1(g, r->calc_param1(gx));
        shape_glue.set_param2(g, r->calc_param2(gx, gy));
    }
    glue_fix_all_params(r);
    return r;
}

// While glue slides, the pointer is held within the rectangle: for a box from 100,50 to 200,150, a
// pointer at 250,70 maps to 200,70. A point already inside is left alone, not pulled to an edge.
POINT RECTANGLE_EDIT_OBJECT_BASE::map_glue_point(int x, int y) {
    if (mode != EDX) return EDIT_OBJECT::map_glue_point(x, y);
    int ax, ay, bx, by;
    corners(x, y, &ax, &ay, &bx, &by);
    auto clamp = [](int v, int lo, int hi) {
        // The corners may be reversed, so the limits are swapped first; without this, limits 200
        // and 100 would turn a value of 150 into 200.
        if (lo > hi) {
            int t = lo;
            lo = hi;
            hi = t;
        }
        return v < lo ? lo : v > hi ? hi : v;
    };
    POINT p;
    p.x = clamp(x, ax, bx);
    p.y = clamp(y, ay, by);
    return p;
}

// Gives the corner in frame coordinates, by adding the origin of the edit object's own frame to
// the window position.
int RECTANGLE_EDIT_OBJECT_BASE::get_x1(int x, int y) {
    int ax, ay, bx, by;
    corners(x, y, &ax, &ay, &bx, &by);
    return add(ax, frame_x_origin(get_ddev()));
}
int RECTANGLE_EDIT_OBJECT_BASE::get_y1(int x, int y) {
    int ax, ay, bx, by;
    corners(x, y, &ax, &ay, &bx, &by);
    return add(ay, frame_y_origin(get_ddev()));
}
// Corner B follows the pointer only when moving the whole rectangle or drawing a new one; in the
// other modes x and y do not affect the result.
int RECTANGLE_EDIT_OBJECT_BASE::get_x2(int x, int y) {
    int ax, ay, bx, by;
    corners(x, y, &ax, &ay, &bx, &by);
    return add(bx, frame_x_origin(get_ddev()));
}
int RECTANGLE_EDIT_OBJECT_BASE::get_y2(int x, int y) {
    int ax, ay, bx, by;
    corners(x, y, &ax, &ay, &bx, &by);
    return add(by, frame_y_origin(get_ddev()));
}
