// The polygon's edit objects: rubber bands, the turn record of its glue
// points and fixing into the replacement polygon.
#include "shapes/polygon_edit.h"

#include <cmath>
#include <cstdint>

#include "objects/glue_edit_object.h"
#include "objects/property.h"
#include "raster/geometry.h"
#include "settings/err_log.h"

// Turns a drag on a polygon into a rubber band and then into a new POLYGON_OBJECT. The
// constructors keep the centre, and where needed the vertex, free of the frame origin or relative
// to the press. The draw methods turn these into a radius and direction for draw_dither_polygon,
// and fix_object adds the frame origin back and builds the polygon. Erasing repeats the draw call,
// so it needs the position of the last drawing. The first fix_object call builds the polygon;
// later ones serve the glued objects or, for a new polygon, return null.
const char POLYGON_EDIT_OBJECT_GUARD[] = "Polygon Edit Object Valiation";

namespace {
const char *edit_message() { return shape_kind(GRAPHIC_OBJECT_POLYGON)->edit_message; }
int xb() { return shape_edit_xbase(); }
int yb() { return shape_edit_ybase(); }
// A sum of positions and offsets, taken in 64 bits and held to the int
// range: a polygon saturated far out stays there while it is dragged.
int at(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v; }
// Makes a fresh heap object at each call, built from the default property when one is set and from
// the class's own initial values otherwise.
PROPERTY *default_polygon_property() {
    return DEFAULT_PROPERTY::default_property ? new POLYGON_PROPERTY(DEFAULT_PROPERTY::default_property)
                                              : new POLYGON_PROPERTY();
}
// The differences are taken in double, so far apart points cannot overflow. The fraction is cut
// off: (0, 0) to (3, 4) gives 5, but (0, 0) to (1, 1) gives 1.
int whole_distance(double ax, double ay, double bx, double by) {
    double d = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
    return d >= PIXEL_LIMIT ? PIXEL_LIMIT : (int)d;
}
}  // namespace

// The comma expression runs the guard check while the base's arguments are evaluated, so it
// happens before any part of the edit object is built.
POLYGON_EDIT_OBJECT_BASE::POLYGON_EDIT_OBJECT_BASE(const char *guard, POLYGON_OBJECT *p)
    : EDIT_OBJECT((check_shape_guard(guard, POLYGON_EDIT_OBJECT_GUARD, edit_message()), p)) {}
POLYGON_EDIT_OBJECT_BASE::POLYGON_EDIT_OBJECT_BASE(const char *guard, DDEV *d, PROPERTY *p)
    : EDIT_OBJECT((check_shape_guard(guard, POLYGON_EDIT_OBJECT_GUARD, edit_message()), d), p) {}

// The replacement takes over the id, property, visibility and connected flag held by the edit
// object, so it stands in for the polygon that was dragged.
POLYGON_OBJECT *POLYGON_EDIT_OBJECT_BASE::new_polygon(DDEV *f, int n, int cx, int cy, int vx, int vy, int start) {
    return new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, f, n, cx, cy, vx, vy, start, get_id(),
                              get_property(), is_visible(), is_connected());
}

// ---------------------------------------------------------------- SCCR
POLYGON_EDIT_OBJECT_SCCR::POLYGON_EDIT_OBJECT_SCCR(const char *guard, POLYGON_OBJECT *p, int x, int y, int vertex)
    : POLYGON_EDIT_OBJECT_BASE(guard, p) {
    // Without the frame origin the centre can be used directly for drawing; fix_object adds the
    // origin of the frame it is given, which is passed separately.
    cx = at((int64_t)p->get_x1() - frame_x_origin(get_ddev()));
    cy = at((int64_t)p->get_y1() - frame_y_origin(get_ddev()));
    n = p->get_num_sides();
    k = vertex;
    // The test for n keeps a polygon without sides from dividing by zero.
    float step = n > 0 ? 6.2831855f / n : 0;
    vertex_angle = k * step;
    double a0 = calc_angle((float)p->get_x1(), (float)p->get_y1(), (float)p->get_x2(), (float)p->get_y2());
    // Cancels the direction the dragged corner had at the press. With four sides, corner 1 and a
    // first corner at angle 0, the dragged corner lies at a quarter turn; adding turn to that
    // angle gives no rotation, and moving the pointer on by 0.1 gives 0.1.
    turn = (float)abs_angle(-(a0 + vertex_angle));
    add_glue_edit_objects(p, this, [&](GLUE_OBJECT *g) { return new GLUE_EDIT_OBJECT_PRCSR(glue_edit_object_guard, g, this, x, y); });
}
void POLYGON_EDIT_OBJECT_SCCR::draw_alpha_object(int x, int y) {
    // With a radius of 0 the pointer is on the centre and gives no direction, so no outline is
    // drawn; the glued objects are still drawn.
    int r = whole_distance(cx, cy, x, y);
    if (r != 0) draw_dither_polygon(cx, cy, r, calc_angle((float)cx, (float)cy, (float)x, (float)y), n, get_colour());
    draw_alpha_all_glued_objects(x, y);
}
void POLYGON_EDIT_OBJECT_SCCR::erase_alpha_object(int x, int y) {
    int r = whole_distance(cx, cy, x, y);
    if (r != 0) draw_dither_polygon(cx, cy, r, calc_angle((float)cx, (float)cy, (float)x, (float)y), n, get_colour());
    erase_alpha_all_glued_objects(x, y);
}
ED_POLYGON_PARAM POLYGON_EDIT_OBJECT_SCCR::get_ed_polygon_param(int x, int y) {
    ED_POLYGON_PARAM p;
    p.xc = (float)at((int64_t)cx + frame_x_origin(get_ddev()));
    p.yc = (float)at((int64_t)cy + frame_y_origin(get_ddev()));
    // The pointer is compared with the centre moved by the edit bases, while xc and yc above are
    // the centre with the frame origin.
    float ccx = (float)at((int64_t)cx + xb()), ccy = (float)at((int64_t)cy + yb());
    p.r = calc_dist(ccx, ccy, (float)x, (float)y);
    p.vertex_angle = vertex_angle;
    p.angle = (float)abs_angle(calc_angle(ccx, ccy, (float)x, (float)y) + turn);
    return p;
}
GRAPHIC_OBJECT_CORE *POLYGON_EDIT_OBJECT_SCCR::fix_object(int x, int y, DDEV *f) {
    // The counter is raised even on the first call, so the polygon is built once and each later
    // call goes to the glued objects.
    if (fixed++) return fix_glued_object(x, y, f);
    int ox = frame_x_origin(f), oy = frame_y_origin(f);
    // The pointer becomes the given vertex and k its start index, since the dragged corner need
    // not be corner 0.
    POLYGON_OBJECT *p = new_polygon(f, n, at((int64_t)cx + ox), at((int64_t)cy + oy), at((int64_t)x + ox),
                                    at((int64_t)y + oy), k);
    fix_all_glue_points(p, x, y, f);
    glue_fix_all_params(p);
    return p;
}

// ---------------------------------------------------------------- MCSR
POLYGON_EDIT_OBJECT_MCSR::POLYGON_EDIT_OBJECT_MCSR(const char *guard, POLYGON_OBJECT *p, int x, int y)
    : POLYGON_EDIT_OBJECT_BASE(guard, p) {
    // Offsets from the press, not positions: a centre at 200 pressed at 210 gives -10, and a drop
    // at 260 in a frame with origin 0 puts the centre at 250. Centre and vertex shift alike, so
    // size and direction stay.
    cx = at((int64_t)p->get_x1() - x);
    cy = at((int64_t)p->get_y1() - y);
    vx = at((int64_t)p->get_x2() - x);
    vy = at((int64_t)p->get_y2() - y);
    n = p->get_num_sides();
    add_glue_edit_objects(p, this, [&](GLUE_OBJECT *g) { return new GLUE_EDIT_OBJECT_MCSR(glue_edit_object_guard, g, x, y); });
}
void POLYGON_EDIT_OBJECT_MCSR::draw_alpha_object(int x, int y) {
    int r = whole_distance(cx, cy, vx, vy);
    if (r != 0)
        draw_dither_polygon(at((int64_t)x + cx), at((int64_t)y + cy), r,
                            calc_angle((float)cx, (float)cy, (float)vx, (float)vy), n,
                            get_colour());
    draw_alpha_all_glued_objects(x, y);
}
void POLYGON_EDIT_OBJECT_MCSR::erase_alpha_object(int x, int y) {
    int r = whole_distance(cx, cy, vx, vy);
    if (r != 0)
        draw_dither_polygon(at((int64_t)x + cx), at((int64_t)y + cy), r,
                            calc_angle((float)cx, (float)cy, (float)vx, (float)vy), n,
                            get_colour());
    erase_alpha_all_glued_objects(x, y);
}
void POLYGON_EDIT_OBJECT_MCSR::reset_object(int x, int y) {
    // Without this the next fix_object would take the branch for glued objects and build no
    // polygon.
    fixed = 0;
    reset_all_glued_objects(x, y);
}
GRAPHIC_OBJECT_CORE *POLYGON_EDIT_OBJECT_MCSR::fix_object(int x, int y, DDEV *f) {
    if (fixed++) return fix_glued_object(x, y, f);
    int ox = frame_x_origin(f), oy = frame_y_origin(f);
    POLYGON_OBJECT *p = new_polygon(f, n, at((int64_t)x + cx + ox), at((int64_t)y + cy + oy),
                                    at((int64_t)x + vx + ox), at((int64_t)y + vy + oy), 0);
    fix_all_glue_points(p, x, y, f);
    glue_fix_all_params(p);
    return p;
}

// ---------------------------------------------------------------- NEW_OBJ
POLYGON_EDIT_OBJECT_NEW_OBJ::POLYGON_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int c, int k)
    : POLYGON_EDIT_OBJECT_BASE(guard, d, default_polygon_property()), ax(x), ay(y), n(k), colour(c) {}
void POLYGON_EDIT_OBJECT_NEW_OBJ::draw_alpha_object(int x, int y) {
    int r = whole_distance(ax, ay, x, y);
    if (r != 0) draw_dither_polygon(ax, ay, r, calc_angle((float)ax, (float)ay, (float)x, (float)y), n, colour);
}
GRAPHIC_OBJECT_CORE *POLYGON_EDIT_OBJECT_NEW_OBJ::fix_object(int x, int y, DDEV *f) {
    // A new polygon has no glued objects to fix, so a repeated call has nothing to return.
    if (fixed++) return nullptr;
    int ox = frame_x_origin(f), oy = frame_y_origin(f);
    // Needed only while the constructor runs and deleted right after it. The polygon starts with
    // id -1, visible and not connected.
    PROPERTY *p = default_polygon_property();
    POLYGON_OBJECT *o = new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, f, n, at((int64_t)ax + ox),
                                           at((int64_t)ay + oy), at((int64_t)x + ox), at((int64_t)y + oy), 0, -1, p,
                                           1, 0);
    delete p;
    return o;
}

// ---------------------------------------------------------------- EDX
POLYGON_EDIT_OBJECT_EDX::POLYGON_EDIT_OBJECT_EDX(const char *guard, POLYGON_OBJECT *p, int glue, int x, int y)
    : POLYGON_EDIT_OBJECT_BASE(guard, p) {
    n = p->get_num_sides();
    cx = at((int64_t)p->get_x1() - frame_x_origin(get_ddev()));
    cy = at((int64_t)p->get_y1() - frame_y_origin(get_ddev()));
    vx = at((int64_t)p->get_x2() - frame_x_origin(get_ddev()));
    vy = at((int64_t)p->get_y2() - frame_y_origin(get_ddev()));
    // The radius comes from the polygon's own rule and not from whole_distance. It is worked out
    // once, as neither centre nor vertex moves while a glue point slides.
    double rr = p->radius_rule();
    r = rr >= PIXEL_LIMIT ? PIXEL_LIMIT : (int)rr;
    direction = r == 0 ? 0 : calc_angle((float)cx, (float)cy, (float)vx, (float)vy);
    add_slide_glue_edit_objects(p, this, glue, x, y);
}
void POLYGON_EDIT_OBJECT_EDX::draw_alpha_object(int x, int y) {
    if (r != 0) draw_dither_polygon(at((int64_t)cx + xb()), at((int64_t)cy + yb()), r, direction, n, get_colour());
    draw_alpha_all_glued_objects(x, y);
}
void POLYGON_EDIT_OBJECT_EDX::erase_alpha_object(int x, int y) {
    if (r != 0) draw_dither_polygon(at((int64_t)cx + xb()), at((int64_t)cy + yb()), r, direction, n, get_colour());
    erase_alpha_all_glued_objects(x, y);
}
POINT POLYGON_EDIT_OBJECT_EDX::map_glue_point(int x, int y) {
    double dx = (double)x - ((int64_t)cx + xb()), dy = (double)y - ((int64_t)cy + yb());
    POINT p;
    // A pointer outside the circle of radius r is pulled back along its ray to the centre; one
    // inside is returned as it is. The strict comparison also means that d is never 0 in the
    // divisions.
    if (dx * dx + dy * dy > (double)r * r) {
        float d = (float)std::sqrt(dx * dx + dy * dy);
        // With the centre at 100, r = 50 and a pointer 100 to the right, 100 * 50 / 100 + 0.5 is
        // cut to 50 and the point lands at 150.
        p.x = clamp_pixel((int64_t)cx + xb() + (int64_t)(dx * r / d + 0.5));
        p.y = clamp_pixel((int64_t)cy + yb() + (int64_t)(dy * r / d + 0.5));
    } else {
        p.x = x;
        p.y = y;
    }
    return p;
}
GRAPHIC_OBJECT_CORE *POLYGON_EDIT_OBJECT_EDX::fix_object(int x, int y, DDEV *f) {
    if (fixed++) return fix_glued_object(x, y, f);
    // The edit bases used for drawing are added here too, so the polygon is built where its
    // outline was shown.
    int ox = at((int64_t)frame_x_origin(f) + xb()), oy = at((int64_t)frame_y_origin(f) + yb());
    POLYGON_OBJECT *p = new_polygon(f, n, at((int64_t)cx + ox), at((int64_t)cy + oy), at((int64_t)vx + ox),
                                    at((int64_t)vy + oy), 0);
    fix_all_glue_points(p, x, y, f);
    // Runs after fix_all_glue_points because it reads the new polygon's glue list. Entry 0 is
    // taken as the slid point, and its parameters are computed again from where it now lies,
    // before glue_fix_all_params.
    if (glue_count(p) > 0 && shape_glue.set_param1 && edit_object_services.glue_x1) {
        GLUE_OBJECT *g = glue_get(p, 0);
        int gx = edit_object_services.glue_x1(g), gy = edit_object_services.glue_y1(g);
        shape_glue.set_param1(g, p->calc_param1(gx));
        shape_glue.set_param2(g, p->calc_param2(gx, gy));
    }
    glue_fix_all_params(p);
    return p;
}
