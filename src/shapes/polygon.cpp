// POLYGON_OBJECT: side generation, geometry, drawing, printing, the
// "polygon" record, hit testing, grabbing and (refused) connections.
#include "shapes/polygon.h"

#include <cmath>
#include <optional>
#include <vector>

#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/geometry.h"
#include "raster/line.h"
#include "raster/polygon.h"
#include "raster/thick_line.h"
#include "settings/err_log.h"
#include "shapes/polygon_edit.h"
#include "shapes/shape_common.h"

// Keeps a regular polygon as a centre, one vertex and a side count, and builds from these an array
// of LINE_OBJECT sides that do the drawing, printing and distance work. Coordinates exist twice:
// scaled floats in frame units and pixel integers, with scale_object going from the first to the
// second and reregister_object going back. A flat cache of side ends speeds up drawing and has to
// be rebuilt after the sides or their property change. Grabbing picks a glue point, a corner or a
// side and appends the matching edit object to the context's list.
const char POLYGON_OBJECT::POLYGON_OBJECT_GUARD[] = "Polygon Object Valiation";
// Null until a dialog is installed; change_polygon_nside tests it before the call.
void (*open_polygon_nside_dialog)(POLYGON_OBJECT *, int, int) = nullptr;

namespace {
const char *object_message() { return shape_kind(GRAPHIC_OBJECT_POLYGON)->object_message; }
const double two_pi = 6.283185307179586;
}  // namespace

// Makes a deep copy: each side is cloned, so the two polygons can be changed and deleted
// independently. The guard is checked inside the base initialiser, before any member is copied.
// The cache is rebuilt from the clones, not copied.
POLYGON_OBJECT::POLYGON_OBJECT(const char *guard, POLYGON_OBJECT *s)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, POLYGON_OBJECT_GUARD, object_message()),
                           graphic_object_core_guard),
                          s),
      cx(s->cx), cy(s->cy), vx(s->vx), vy(s->vy), radius(s->radius), scx(s->scx), scy(s->scy), svx(s->svx),
      svy(s->svy), sradius(s->sradius), n(s->n), used(s->used) {
    if (n > 0 && s->sides) {
        sides = new LINE_OBJECT *[n];
        for (int i = 0; i < n; i++) sides[i] = get_line_object(s->sides[i]->clone_object());
    }
    cache_sides();
    set_bounding_rectangle();
    tag = POLYGON_OBJECT_TAG;
}

// Takes pixel positions, and start names the side that begins at the given vertex. The scaled svx
// and svy come from the generated sides, while scx, scy and sradius are derived from the pixels by
// reregister_object.
POLYGON_OBJECT::POLYGON_OBJECT(const char *guard, DDEV *d, int nn, int ax, int ay, int bx, int by, int start,
                               OBJ_ID id, PROPERTY *p, int visible, int connected)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, POLYGON_OBJECT_GUARD, object_message()),
                           graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_POLYGON, id, p, visible, connected, nullptr),
      cx(clamp_pixel(ax)), cy(clamp_pixel(ay)), vx(clamp_pixel(bx)), vy(clamp_pixel(by)), n(nn) {
    // A negative count becomes 0, which leaves the polygon without sides and keeps the array size
    // and the side loops valid.
    if (n < 0) n = 0;
    radius = clamp_pixel((int64_t)radius_rule());
    tag = POLYGON_OBJECT_TAG;
    if (n > 0) gen_poly_lines(cx, cy, vx, vy, start);
    set_bounding_rectangle();
}

// Takes positions in frame units, as load_object supplies them, and gives the object the id -1,
// visible and not connected.
POLYGON_OBJECT::POLYGON_OBJECT(const char *guard, DDEV *d, int nn, float a, float b, float c, float e, PROPERTY *p,
                               GLUE_POINT_LIST *glue_points)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, POLYGON_OBJECT_GUARD, object_message()),
                           graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_POLYGON, -1, p, 1, 0, glue_points),
      scx(a), scy(b), svx(c), svy(e), n(nn) {
    if (n < 0) n = 0;
    int s = get_ddev() ? get_ddev()->scale : 1;
    cx = to_pixel_down(scx, s);
    cy = to_pixel_down(scy, s);
    vx = to_pixel_down(svx, s);
    vy = to_pixel_down(svy, s);
    // radius_rule measures pixels, so cx to vy must be set before this line. The result is then
    // divided back into frame units.
    sradius = (float)(radius_rule() / frame_scale(get_ddev()));
    radius = to_pixel_down(sradius, s);
    tag = POLYGON_OBJECT_TAG;
    if (n > 0) gen_poly_lines(scx, scy, svx, svy, 0);
    // Glue points are fitted to the scaled centre and radius first and converted to pixels by
    // glue_scale at the end, once the polygon's own pixel fields are final.
    if (shape_glue.fix_polygon) shape_glue.fix_polygon(this, scx, scy, sradius);
    // The sides were scaled as they were made, in this frame.
    scale_own_view();
    set_bounding_rectangle();
    glue_scale(this);
}

POLYGON_OBJECT::~POLYGON_OBJECT() { delete_sides(); }

// Runs over n entries, so n must still be the count the array was made with; change n only after
// this call. The cached ends go too, as they describe the deleted sides. A second call finds null
// and returns.
void POLYGON_OBJECT::delete_sides() {
    side_ends.clear();
    if (!sides) return;
    for (int i = 0; i < n; i++) delete sides[i];
    delete[] sides;
    sides = nullptr;
}

// Null or a pointer that fails validation is fatal, so callers get a usable polygon or do not get
// a return value to test.
POLYGON_OBJECT *get_polygon_object(GRAPHIC_OBJECT_CORE *o) {
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return get_polygon_object(o->get_derived_object());
}
POLYGON_OBJECT *get_polygon_object(void *p) {
    GRAPHIC_OBJECT_CORE *o = get_graphic_object_core(p);
    // The polygon tag is read only if the type already says polygon. For another kind the cast
    // would read a field that is not there, so 0 is passed to the check instead.
    uint32_t tag = o->get_type() == GRAPHIC_OBJECT_POLYGON ? static_cast<POLYGON_OBJECT *>(o)->get_tag() : 0;
    check_shape_kind(o, GRAPHIC_OBJECT_POLYGON, tag);
    return static_cast<POLYGON_OBJECT *>(o);
}

// Distance from centre to vertex in pixels, with 1 added on both axes. A centre of (10,10) and a
// vertex of (12,13) give 3 and 4, so the radius is 5. A vertex on the centre gives about 1.41, not
// 0.
double POLYGON_OBJECT::radius_rule() const {
    double ex = (double)vx - cx + 1, ey = (double)vy - cy + 1;
    return std::sqrt(ex * ex + ey * ey);
}

// ---------------------------------------------------------------- sides
void POLYGON_OBJECT::gen_poly_lines(int ax, int ay, int bx, int by, int start) {
    // Pixels are divided by the frame scale, so both forms of gen_poly_lines build the sides in
    // frame units.
    float s = (float)frame_scale(get_ddev());
    gen_poly_lines(ax / s, ay / s, bx / s, by / s, start);
}

// Places n corners evenly on a circle round the centre, starting at the given vertex, and joins
// them with new sides. With centre (0,0), vertex (2,0) and n of 4 the corners are (2,0), (0,2),
// (-2,0) and (0,-2), apart from float rounding. A count of 0 returns at once and leaves existing
// sides alone.
void POLYGON_OBJECT::gen_poly_lines(float ccx, float ccy, float cvx, float cvy, int start) {
    if (n <= 0) return;
    LINE_OBJECT **made = new LINE_OBJECT *[n];
    // The plain distance, without the extra 1 of radius_rule, so that corner 0 falls on the given
    // vertex.
    double r = std::sqrt(((double)cvx - ccx) * ((double)cvx - ccx) + ((double)cvy - ccy) * ((double)cvy - ccy));
    double step = two_pi / n;
    double a0 = calc_angle(ccx, ccy, cvx, cvy);
    // The corners, x then y; most polygons have a few sides.
    const int few = 32;
    float near_corners[2 * few];
    std::vector<float> far_corners;
    float *px = near_corners;
    // Up to 32 sides fit in the stack array of 64 floats; a larger count moves both coordinate
    // blocks to the vector.
    if (n > few) {
        far_corners.resize(2 * (size_t)n);
        px = far_corners.data();
    }
    // The y values follow directly after the n x values. With n of 5, px uses places 0 to 4 and py
    // places 5 to 9, so px[n] is already a y value.
    float *py = px + n;
    for (int k = 0; k < n; k++) {
        px[k] = (float)(r * std::cos(k * step + a0) + ccx);
        py[k] = (float)(r * std::sin(k * step + a0) + ccy);
    }
    // The sides get a line property modelled on the polygon's, or a default one when the polygon
    // has none. The model is local and ends with this call, so the polygon's own property is not
    // altered by the changes below.
    const PROPERTY *pp = read_property();
    std::optional<LINE_PROPERTY> lp_model;
    if (pp)
        lp_model.emplace(const_cast<PROPERTY *>(pp));
    else
        lp_model.emplace();
    LINE_PROPERTY *lp = &*lp_model;
    // A polygon's record keeps no line ends: its sides have none, whatever
    // the line ends of new lines are when it is made or read.
    if (LINE_END_PROPERTY *ends = lp->get_line_end_property()) {
        ends->set_line_start(0);
        ends->set_line_end(0);
    }
    // Brings any start into 0 to n-1, negative ones included: with n of 5, a start of -1 gives 4
    // and a start of 7 gives 2.
    int e = ((start % n) + n) % n;
    // The side just before the first one, wrapping round: for e of 0 and n of 5 this is 4.
    int last = ((e - 1) % n + n) % n;
    int k = 0;
    // Every side holds the property the first one holds (the shared equal
    // of lp), which the others would look up and find again.
    PROPERTY *side_property = lp;
    // Makes n-1 sides, with k counting corners and e counting array places. With n of 4 and start
    // 1, places 1, 2 and 3 get corners 0-1, 1-2 and 2-3. With n of 1 the loop does not run.
    while (e != last) {
        made[e] = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, get_ddev(), px[k], py[k], px[k + 1], py[k + 1],
                                  side_property, nullptr);
        side_property = const_cast<PROPERTY *>(made[e]->read_property());
        k++;
        e = (e + 1) % n;
    }
    // The closing side is made apart because it must end at corner 0; px[k + 1] would run past the
    // x values here.
    made[last] = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, get_ddev(), px[k], py[k], px[0], py[0],
                                 side_property, nullptr);
    // The old sides go only after the new ones exist. delete_sides counts with n, so a caller that
    // changes n must have deleted the old array beforehand, as change_poly_lines does.
    delete_sides();
    sides = made;
    // The stored vertex is where side 0 begins, which is corner 0 only when start is a multiple of
    // n. With n of 4 and start 1, side 0 begins at corner 3.
    svx = sides[0]->get_sx1();
    svy = sides[0]->get_sy1();
    cache_sides();
}

void POLYGON_OBJECT::change_poly_lines(int nn) {
    // Must come before n changes, as the old count is needed to free the old array.
    delete_sides();
    n = nn < 0 ? 0 : nn;
    if (n != 0) {
        // Reuses the stored centre and vertex, so the polygon keeps its size and orientation with
        // the new count. A count of 0 skips this and leaves the bounding rectangle as it was.
        gen_poly_lines(scx, scy, svx, svy, 0);
        scale_object();
        set_bounding_rectangle();
    }
}

void POLYGON_OBJECT::set_bounding_rectangle() {
    // The box encloses the circle round the polygon, not the sides themselves, so it does not
    // depend on the orientation. A centre of (100,80) with radius 30 gives 70, 50, 130, 110. Sums
    // are made in 64 bits so they cannot overflow before being clamped.
    GRAPHIC_OBJECT_CORE::set_bounding_rectangle(clamp_pixel((int64_t)cx - radius), clamp_pixel((int64_t)cy - radius),
                                                clamp_pixel((int64_t)cx + radius), clamp_pixel((int64_t)cy + radius));
}

// Starts from the first side, not from 0, so polygons lying wholly at negative coordinates give
// the right maximum. A count of 0 returns 0; otherwise l must hold k sides. The three functions
// below follow the same rule.
float POLYGON_OBJECT::find_max_sx(LINE_OBJECT **l, int k) {
    float m = k > 0 ? l[0]->get_max_sx() : 0;
    for (int i = 1; i < k; i++) m = std::fmax(m, l[i]->get_max_sx());
    return m;
}
float POLYGON_OBJECT::find_min_sx(LINE_OBJECT **l, int k) {
    float m = k > 0 ? l[0]->get_min_sx() : 0;
    for (int i = 1; i < k; i++) m = std::fmin(m, l[i]->get_min_sx());
    return m;
}
float POLYGON_OBJECT::find_max_sy(LINE_OBJECT **l, int k) {
    float m = k > 0 ? l[0]->get_max_sy() : 0;
    for (int i = 1; i < k; i++) m = std::fmax(m, l[i]->get_max_sy());
    return m;
}
float POLYGON_OBJECT::find_min_sy(LINE_OBJECT **l, int k) {
    float m = k > 0 ? l[0]->get_min_sy() : 0;
    for (int i = 1; i < k; i++) m = std::fmin(m, l[i]->get_min_sy());
    return m;
}

// ---------------------------------------------------------------- geometry
void POLYGON_OBJECT::scale_own_view() {
    // Converts the polygon's own fields and leaves the sides alone. Without a frame the scale is
    // taken as 1.
    int s = get_ddev() ? get_ddev()->scale : 1;
    cx = to_pixel(scx, s);
    cy = to_pixel(scy, s);
    vx = to_pixel(svx, s);
    vy = to_pixel(svy, s);
    radius = to_pixel(sradius, s);
}

void POLYGON_OBJECT::scale_object() {
    scale_own_view();
    for (int i = 0; i < n && sides; i++) sides[i]->scale_object();
    // The cache copies pixel ends, so it has to follow the scaling of the sides; taken earlier,
    // the fast drawing path would use the old positions.
    cache_sides();
    set_bounding_rectangle();
    glue_scale(this);
}

// The reverse of scale_object: the pixel fields are the source and the scaled ones are recomputed.
// Call it after the pixels were edited, since scaling first would overwrite them with the old
// scaled values.
void POLYGON_OBJECT::reregister_object() {
    float s = (float)frame_scale(get_ddev());
    scx = cx / s;
    scy = cy / s;
    svx = vx / s;
    svy = vy / s;
    sradius = (float)(radius_rule() / s);
    for (int i = 0; i < n && sides; i++) sides[i]->reregister_object();
    reregister_object_view();
}

// Refreshes what is derived: the pixel radius, the views of the sides, the cached ends and the
// box. The centre and vertex are not touched.
void POLYGON_OBJECT::reregister_object_view() {
    radius = to_pixel_down(sradius, get_ddev() ? get_ddev()->scale : 1);
    for (int i = 0; i < n && sides; i++) sides[i]->reregister_object_view();
    cache_sides();
    set_bounding_rectangle();
}

// Applies the matrix to the scaled points and leaves sradius and the polygon's pixel fields
// unchanged; scale_object brings the pixels up to date.
void POLYGON_OBJECT::transform_object(T_MATRIX *m) {
    m->apply(scx, scy);
    m->apply(svx, svy);
    for (int i = 0; i < n && sides; i++) sides[i]->transform_object(m);
    glue_transform(this, m);
}

void POLYGON_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    float fs = (float)frame_scale(from), ts = (float)frame_scale(to);
    // Goes to pixels in the old frame, shifts by the difference of the origins and divides by the
    // new scale. A v of 10 with scales 2 and 4 and origins 100 and 20 gives (20 + 100 - 20) / 4 =
    // 25.
    auto mx = [&](float v) { return (v * fs + frame_x_origin(from) - frame_x_origin(to)) / ts; };
    auto my = [&](float v) { return (v * fs + frame_y_origin(from) - frame_y_origin(to)) / ts; };
    scx = mx(scx);
    scy = my(scy);
    svx = mx(svx);
    svy = my(svy);
    // A length has no origin, so only the scales count: 8 with scales 2 and 4 becomes 4.
    sradius = sradius * fs / ts;
    for (int i = 0; i < n && sides; i++) sides[i]->transform_object_between_groups(from, to);
    // Has to come before scale_object, which reads the scale from the polygon's current frame.
    set_frame(to);
    glue_transform_between_groups(this, from, to);
    scale_object();
}

void POLYGON_OBJECT::set_group_relative_placement(float x, float y) {
    // The target is the upper left of the sides' extent. The offset is worked out once before any
    // side moves, as the minimum changes during the loop. A minimum x of 3 and a target of 10 give
    // 7, so a side starting at 5 goes to 12.
    float ox = x - find_min_sx(sides, n), oy = y - find_min_sy(sides, n);
    for (int i = 0; i < n && sides; i++)
        sides[i]->set_group_relative_placement(sides[i]->get_min_sx() + ox, sides[i]->get_min_sy() + oy);
    scx += ox;
    scy += oy;
    svx += ox;
    svy += oy;
    if (shape_glue.fix_polygon) shape_glue.fix_polygon(this, scx, scy, sradius);
}

// Switches the frame of the polygon, its sides and its glue points together, without converting
// coordinates; transform_object_between_groups does that.
void POLYGON_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    for (int i = 0; i < n && sides; i++) sides[i]->set_ddev(d);
    glue_set_ddev(this, d);
}

void POLYGON_OBJECT::notify_property_change(PROPERTY *p) {
    for (int i = 0; i < n && sides; i++) sides[i]->notify_property_change(p);
    GRAPHIC_OBJECT_CORE::notify_property_change(p);
    // Comes last because the cache compares the thickness of polygon and side and checks the line
    // ends, all of which may just have changed.
    cache_sides();
}

void POLYGON_OBJECT::fix_object_from(GLUE_OBJECT *g) {
    float s = (float)frame_scale(get_ddev());
    // Passes centre and radius in frame units derived from the pixel fields, so it reflects the
    // current pixels even if the scaled fields have not been brought up to date.
    if (shape_glue.fix_to_polygon) shape_glue.fix_to_polygon(g, cx / s, cy / s, (float)radius_rule() / s);
}

// Position relative to the centre, measured in radii: with cx of 100 and a radius of 50, x of 125
// gives 0.5. A zero radius gives 0 to avoid the division.
float POLYGON_OBJECT::calc_param1(int x) {
    float r = (float)radius_rule();
    return r == 0 ? 0 : (float)(((double)x - cx) / r);
}
float POLYGON_OBJECT::calc_param2(int, int y) {
    float r = (float)radius_rule();
    return r == 0 ? 0 : (float)(((double)y - cy) / r);
}
void POLYGON_OBJECT::attach_glue_point(GLUE_OBJECT *g) {
    // The two parameters are stored before attaching, and only when all the hooks tested here are
    // present. Attaching itself still happens without them, through the hook or the plain list.
    if (shape_glue.set_param1 && shape_glue.set_param2 && edit_object_services.glue_x1) {
        int gx = edit_object_services.glue_x1(g), gy = edit_object_services.glue_y1(g);
        shape_glue.set_param1(g, calc_param1(gx));
        shape_glue.set_param2(g, calc_param2(gx, gy));
    }
    if (shape_glue.attach) shape_glue.attach(this, g);
    else attach_glue_point_to_list(g);
}

// ---------------------------------------------------------------- drawing
void POLYGON_OBJECT::x_draw_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_POLYGON);
    if (!sides) return;
    // The sides are made without glue points, so their own drawing is all;
    // sides whose ends draw nothing go straight to the line primitive.
    if (sides_plain && (int)side_ends.size() == 4 * n) {
        const PROPERTY *p = read_property();
        int thickness = p ? p->get_line_thickness() : 1;
        // Cached ends are window positions, while the line primitive draws relative to the frame,
        // so the origin is subtracted in 64 bits and then clamped.
        int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
        const int32_t *e = side_ends.data();
        for (int i = 0; i < n; i++, e += 4)
            draw_line(clamp_pixel((int64_t)e[0] - ox), clamp_pixel((int64_t)e[1] - oy), clamp_pixel((int64_t)e[2] - ox),
                      clamp_pixel((int64_t)e[3] - oy), colour, thickness);
        return;
    }
    for (int i = 0; i < n; i++) sides[i]->x_draw_object(colour);
}
void POLYGON_OBJECT::x_draw_dither_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_POLYGON);
    if (!sides) return;
    // Chooses between cache and sides as x_draw_object does, so a change to that condition belongs
    // in both places.
    if (sides_plain && (int)side_ends.size() == 4 * n) {
        int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
        const int32_t *e = side_ends.data();
        for (int i = 0; i < n; i++, e += 4)
            draw_dither_line(clamp_pixel((int64_t)e[0] - ox), clamp_pixel((int64_t)e[1] - oy),
                             clamp_pixel((int64_t)e[2] - ox), clamp_pixel((int64_t)e[3] - oy), colour, 31, 7);
        return;
    }
    for (int i = 0; i < n; i++) sides[i]->x_draw_dither_object(colour);
}
// Every side takes a copy of the same property (and property changes reach
// them all): their ends draw nothing when the first side's ends are plain,
// as the pair keeps noted (an arrow and a ball are the ends that draw).
int POLYGON_OBJECT::plain_side_ends() const {
    const PROPERTY *p = n > 0 && sides ? sides[0]->read_property() : nullptr;
    return !LINE_END_PROPERTY::has_drawn_ends(p ? p->get_line_end_property() : nullptr);
}

// Stores x1, y1, x2, y2 for each side in turn, so side 2 takes places 8 to 11. Call it after
// anything that moves the sides or changes a property. Clearing first means a polygon without
// sides keeps no stale ends.
void POLYGON_OBJECT::cache_sides() {
    side_ends.clear();
    sides_plain = plain_side_ends();
    if (!sides) return;
    const PROPERTY *p = read_property(), *q = n > 0 ? sides[0]->read_property() : nullptr;
    // The fast path draws with the polygon's thickness: only when the sides agree.
    if (p && q && p->get_line_thickness() != q->get_line_thickness()) sides_plain = 0;
    side_ends.resize(4 * (size_t)n);
    for (int i = 0; i < n; i++) {
        side_ends[4 * i] = sides[i]->get_x1();
        side_ends[4 * i + 1] = sides[i]->get_y1();
        side_ends[4 * i + 2] = sides[i]->get_x2();
        side_ends[4 * i + 3] = sides[i]->get_y2();
    }
}

void POLYGON_OBJECT::draw_fill_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_POLYGON);
    if (n > 0 && sides) {
        int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
        // The start of each side is enough to give the outline, because each side ends where the
        // next begins and the last one closes at the first corner.
        std::vector<POINT> pts(n);
        for (int i = 0; i < n; i++) {
            pts[i].x = clamp_pixel((int64_t)sides[i]->get_x1() - ox);
            pts[i].y = clamp_pixel((int64_t)sides[i]->get_y1() - oy);
        }
        draw_fill_poly(n, pts.data(), colour);
    }
    glue_draw(this, colour);
}
void POLYGON_OBJECT::draw_object(int colour) {
    x_draw_object(colour);
    glue_draw(this, colour);
}
// Works in the opposite order to draw_object, glue points first and then sides, and erases by
// drawing the same sides again in the colour passed in.
void POLYGON_OBJECT::erase_object(int colour) {
    glue_erase(this, colour);
    x_draw_object(colour);
}
void POLYGON_OBJECT::draw_dither_object(int colour) {
    x_draw_dither_object(colour);
    glue_draw(this, colour);
}
void POLYGON_OBJECT::erase_dither_object(int colour) {
    glue_erase(this, colour);
    x_draw_dither_object(colour);
}

// Printing hands over to the sides; the polygon adds neither a fill nor glue points here.
void POLYGON_OBJECT::pdraw_object(PRT_PARAM *p) {
    check_shape_type(this, GRAPHIC_OBJECT_POLYGON);
    for (int i = 0; i < n && sides; i++) sides[i]->pdraw_object(p);
}
void POLYGON_OBJECT::pdraw_group_relative_object(PRT_PARAM *p, float s, float xo, float yo) {
    check_shape_type(this, GRAPHIC_OBJECT_POLYGON);
    for (int i = 0; i < n && sides; i++) sides[i]->pdraw_group_relative_object(p, s, xo, yo);
}

// Needs no polygon object: the outline is computed from centre, radius, start angle and count. A
// count of 0 or less draws nothing. Corners lose their fraction, so 10.9 becomes 10.
void draw_dither_polygon(int ccx, int ccy, int r, double a0, int k, int colour) {
    if (k <= 0) return;
    double step = two_pi / k;
    std::vector<POINT> c(k);
    for (int i = 0; i < k; i++) {
        c[i].x = clamp_pixel((int64_t)(ccx + r * std::cos(a0 + i * step)));
        c[i].y = clamp_pixel((int64_t)(ccy + r * std::sin(a0 + i * step)));
    }
    for (int i = 0; i < k; i++) {
        // The remainder closes the outline: with k of 5, the side from corner 4 goes back to
        // corner 0.
        const POINT &a = c[i], &b = c[(i + 1) % k];
        draw_dither_line(a.x, a.y, b.x, b.y, colour | 0x8000, 31, 7);
    }
}

// ---------------------------------------------------------------- record
void POLYGON_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    // Writes centre, vertex, count, property and glue points in the order load_object relies on.
    // The radius is not written, since the constructor works it out again from centre and vertex.
    w->write_func_start("polygon");
    w->write(scx);
    w->write(scy);
    w->write(svx);
    w->write(svy);
    w->write((int)n);
    if (const PROPERTY *p = read_property()) p->save_record(w);
    glue_save(this, w);
    w->write_func_end(0);
}

void *POLYGON_OBJECT::load_object(READ_OBJECT_LIST *r) {
    // Parameters come off in the reverse of the order they were saved: glue points first, then
    // property, count, vertex y and x, and centre y and x. Changing the order in save_object means
    // changing it here too.
    GLUE_POINT_LIST *glue = glue_optional_param(r, 2);
    PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("polygon_property"));
    long k = r->pop_param_long();
    float b = checked_document_value(r, r->pop_param_float());
    float a = checked_document_value(r, r->pop_param_float());
    float yc = checked_document_value(r, r->pop_param_float());
    float xc = checked_document_value(r, r->pop_param_float());
    if (!r->param_error() && (k < MIN_SIDES || k > MAX_SIDES)) {
        // The sides are generated by dividing by N and indexed modulo N.
        r->set_param_error("'%s' side count %ld outside %d to %d\n", r->record_name(), k, MIN_SIDES, MAX_SIDES);
    }
    // Stays null when a parameter was in error, and that null is what the caller gets.
    POLYGON_OBJECT *o = nullptr;
    PROPERTY_HANDOVER handover(p);
    if (!r->param_error())
        o = new POLYGON_OBJECT(POLYGON_OBJECT_GUARD, r->get_ddev(), (int)k, xc, yc, a, b, p, glue);
    // The property is released here unless it was taken over, which covers the failing path where
    // no polygon was made. The glue list is deleted in both cases.
    if (!handover.taken()) PROPERTY::release(p);
    glue_delete_list(glue);
    return o;
}

// ---------------------------------------------------------------- hit testing
int POLYGON_OBJECT::distance_to_object(int x, int y, int limit) {
    // The largest unsigned value stands for nothing found yet. Distances are compared as unsigned,
    // so a negative result from a side would count as very far and not as nearest.
    unsigned best = (unsigned)-1;
    for (int i = 0; i < n && sides; i++) {
        unsigned d = (unsigned)sides[i]->distance_to_object(x, y, limit);
        if (d == 0) return 0;
        if (d < best) best = d;
    }
    if (best > (unsigned)limit) best = (unsigned)limit;
    // The best side distance becomes the limit for the glue points, so they count only when
    // nearer. With a limit of 12, a side at 9 and a glue point at 4, the result is 4.
    int g = glue_nearest_distance(this, x, y, (int)best);
    if ((unsigned)g < best) best = (unsigned)g;
    return (int)best;
}

// Finds the nearest side, the lower index winning a tie, and reports either a corner (class 1) or
// the side itself (0 or 3). Without sides the result is -1, -1, which build_object_list ignores.
POLYGON_OBJECT::EDGE POLYGON_OBJECT::get_polygon_edge(int x, int y) {
    unsigned best = (unsigned)-1;
    int b = -1;
    for (int i = 0; i < n && sides; i++) {
        unsigned d = (unsigned)sides[i]->distance_to_object(x, y, 12);
        if (d < best) {
            best = d;
            b = i;
        }
    }
    if (b < 0) return EDGE{-1, -1};
    switch (sides[b]->get_line_edge(x, y)) {
    case 1: return EDGE{b, 1};
    // The far end of a side is the corner where the next side starts. With n of 5, the end of side
    // 4 is corner 0.
    case 2: return EDGE{(b + 1) % n, 1};
    case 0: return EDGE{b, 0};
    case 3: return EDGE{b, 3};
    default: return EDGE{0, 0};
    }
}

void POLYGON_OBJECT::build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // Glue points are tried first, because one lying on a side or corner would otherwise be
    // unreachable by the pointer.
    int g = glue_find(this, x, y, 0);
    if (g >= 0) {
        build_polygon_edx_item(ctx, g, x, y);
        return;
    }
    EDGE e = get_polygon_edge(x, y);
    // Grabbing a side moves the whole polygon; grabbing a corner resizes it and passes on which
    // corner was held.
    if (e.cls == 0 || e.cls == 3) build_polygon_item_move(ctx, x, y);
    else if (e.cls == 1) build_polygon_item_resize(ctx, x, y, e.index);
}

void POLYGON_OBJECT::build_polygon_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    EDIT_OBJECT *e = new POLYGON_EDIT_OBJECT_MCSR(POLYGON_EDIT_OBJECT_GUARD, this, x, y);
    ctx->get_edit_object_list()->append(e);
    // Glue points are connected after the edit object is in the context's list; the resize and
    // glue variants keep the same order.
    e->connect_all_glue_points(this);
}
void POLYGON_OBJECT::build_polygon_item_resize(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int vertex) {
    EDIT_OBJECT *e = new POLYGON_EDIT_OBJECT_SCCR(POLYGON_EDIT_OBJECT_GUARD, this, x, y, vertex);
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this);
}
void POLYGON_OBJECT::build_polygon_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y) {
    // Marks the polygon when one of its glue points is grabbed. The mark is carried along by the
    // copy constructor.
    used = 1;
    EDIT_OBJECT *e = new POLYGON_EDIT_OBJECT_EDX(POLYGON_EDIT_OBJECT_GUARD, this, glue, x, y);
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(this);
}

// Only makes the move object: unlike build_polygon_item_move it neither appends it to a list nor
// connects glue points, which is left to the caller.
EDIT_OBJECT *POLYGON_OBJECT::make_edit_obj(int x, int y) {
    return new POLYGON_EDIT_OBJECT_MCSR(POLYGON_EDIT_OBJECT_GUARD, this, x, y);
}

// ---------------------------------------------------------------- connections
void POLYGON_OBJECT::connect_from(CIRCLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
// A polygon refuses a connection from each of these kinds in the same way, whatever the position.
void POLYGON_OBJECT::connect_from(LINE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void POLYGON_OBJECT::connect_from(CURVE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void POLYGON_OBJECT::connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void POLYGON_OBJECT::connect_from(RECTANGLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void POLYGON_OBJECT::connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void POLYGON_OBJECT::connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void POLYGON_OBJECT::connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void POLYGON_OBJECT::connect_from(ARC_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void POLYGON_OBJECT::connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void POLYGON_OBJECT::connect_from(GLUE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void POLYGON_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void POLYGON_OBJECT::connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }

// Asks the other object in turn, now with a pointer whose static type is POLYGON_OBJECT, so the
// other kind's polygon overload is chosen.
int POLYGON_OBJECT::is_touched_by(GRAPHIC_OBJECT_CORE *o) { return o->is_touched_by(this); }
int POLYGON_OBJECT::is_touched_by(LINE_OBJECT *a) { return a->xis_touched_by(this); }
int POLYGON_OBJECT::is_touched_by(CURVE_OBJECT *a) {
    // Curves are tested through the hook that install_shape_loaders fills; until then the answer
    // is 0. The arc version works alike.
    if (!shape_hooks.ends_touch) return 0;
    return shape_hooks.ends_touch(as_core(a), this);
}
int POLYGON_OBJECT::is_touched_by(ARC_OBJECT *a) {
    if (!shape_hooks.ends_touch) return 0;
    return shape_hooks.ends_touch(as_core(a), this);
}
// From here on the answer is fixed at 0, as touching is tested from the ends of a line, curve or
// arc.
int POLYGON_OBJECT::is_touched_by(CIRCLE_OBJECT *) { return 0; }
int POLYGON_OBJECT::is_touched_by(ELIPSE_OBJECT *) { return 0; }
int POLYGON_OBJECT::is_touched_by(RECTANGLE_OBJECT *) { return 0; }
int POLYGON_OBJECT::is_touched_by(GROUP_OBJECT *) { return 0; }
int POLYGON_OBJECT::is_touched_by(TEXTBOX_OBJECT *) { return 0; }
int POLYGON_OBJECT::is_touched_by(POLYGON_OBJECT *) { return 0; }
int POLYGON_OBJECT::is_touched_by(IMAGE_OBJECT *) { return 0; }
int POLYGON_OBJECT::is_touched_by(GLUE_OBJECT *) { return 0; }
int POLYGON_OBJECT::is_touched_by(GLUEPOINT_OBJECT *) { return 0; }
int POLYGON_OBJECT::is_touched_by(CODE_OBJECT *) { return 0; }

// ---------------------------------------------------------------- menu
MENU_OPT *POLYGON_OBJECT::get_object_menu() { return build_shape_menu(this); }
void POLYGON_OBJECT::send_connect_signal() { shape_send_connect_signal(this); }
void POLYGON_OBJECT::change_properties(int x, int y) { change_shape_properties(this, x, y); }
void POLYGON_OBJECT::change_catagory_list(int, int) { change_shape_catagory_list(this); }
void POLYGON_OBJECT::add_to_group(int x, int y) { shape_add_to_group(this, x, y); }
void POLYGON_OBJECT::change_polygon_nside(int x, int y) {
    // The dialog opens 8 pixels left of and above the given point, so (108,58) becomes (100,50).
    // Without an installed dialog the call is noted and the polygon stays unchanged.
    if (open_polygon_nside_dialog) open_polygon_nside_dialog(this, x - 8, y - 8);
    else note_missing_hook("the N-side dialog");
}
