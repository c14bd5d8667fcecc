// ARC_OBJECT: geometry, bounds, transforms, drawing, printing, the "arc"
// record in its two layouts, hit testing, grabs and connections.
#include "shapes/arc.h"

#include <cmath>
#include <cstdlib>

#include "objects/glue_object.h"
#include "objects/glue_point_list.h"
#include "objects/line_end.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "printing/prt_param.h"
#include "raster/geometry.h"
#include "settings/err_log.h"
#include "shapes/arc_bounds.h"
#include "shapes/arc_edit.h"
#include "shapes/big_outline.h"
#include "shapes/line.h"
#include "shapes/shape_common.h"

// Keeps an arc in two coordinate sets: unscaled ones (sxs, sxc, sradius), which are saved and
// printed, and view ones (xs, xc, radius), which are drawn and hit-tested. scale_object derives
// the view set from the unscaled one and reregister_object goes the other way, so a change to one
// set needs the matching call. The arc owns two lines from its centre to its ends, drawn while it
// is connected, and one cached outline. For editing, get_arc_edge turns a position into a code and
// build_edit_object turns the code into an edit object; p1_used and p2_used mark the ends already
// being moved.
const char ARC_OBJECT::ARC_OBJECT_GUARD[] = "Arc Object Valiation";

namespace {
const char *object_message() { return shape_kind(GRAPHIC_OBJECT_ARC)->object_message; }
// View coordinates already carry the frame's scale, hence the factor 1.
int px(float v) { return to_pixel(v, 1); }
int thickness_of(GRAPHIC_OBJECT_CORE *o) {
    const PROPERTY *p = o->read_property();
    return p ? p->get_line_thickness() : 1;
}
// In an XOR or pattern colour a line thicker than 1 is drawn 1 wide; otherwise the property's
// thickness stands.
int outline_width(GRAPHIC_OBJECT_CORE *o, int colour) {
    int t = thickness_of(o);
    return t > 1 && (is_xor_colour(colour) || is_pattern_colour(colour)) ? 1 : t;
}
// The cast comes before the test, because a finite double can exceed the float range: 1e39 becomes
// an infinite float and so 0.
float finite_or_zero(double v) { return std::isfinite((float)v) ? (float)v : 0.f; }
}  // namespace

// ---------------------------------------------------------------- constructors
ARC_OBJECT::ARC_OBJECT(const char *guard, DDEV *d, float a, float b, float c, float e, float span, PROPERTY *p,
                       GLUE_POINT_LIST *glue_points)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, ARC_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_ARC, -1, p, 1, 0, glue_points),
      angle(span), sxs(a), sys(b), sxe(c), sye(e) {
    // This constructor takes unscaled coordinates. Centre, radius and start angle are derived from
    // the ends and the span, in this order, since each step reads the one before, and set_sbound
    // and fix_arc_glue_points below need the results.
    DPOINT ctr = calc_arc_centre(sxs, sys, sxe, sye, angle);
    sxc = finite_or_zero(ctr.x);
    syc = finite_or_zero(ctr.y);
    sradius = finite_or_zero(calc_dist(sxc, syc, sxs, sys));
    start_angle = calc_angle(sxc, syc, sxs, sys);
    set_sbound();
    // The radii hold properties equal to the arc's.
    PROPERTY *own = const_cast<PROPERTY *>(read_property());
    start_radius = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, d, sxc, syc, sxs, sys, own, nullptr);
    end_radius = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, d, sxc, syc, sxe, sye, own, nullptr);
    for (LINE_OBJECT *l : {start_radius, end_radius}) {
        l->make_visible(1);
        l->make_connected(1);
    }
    // get_arc_object passes this tag to check_shape_kind, so every constructor has to set it.
    tag = ARC_OBJECT_TAG;
    fix_arc_glue_points(sxc, syc, sradius, (float)start_angle, (float)angle);
    // The radii were scaled as they were made, in this frame.
    scale_own_view();
    // Has to follow scale_own_view, which fills the view bounds passed here.
    set_bounding_rectangle(bx1, by1, bx2, by2);
    glue_scale(this);
}

ARC_OBJECT::ARC_OBJECT(const char *guard, DDEV *d, float a, float b, float c, float e, double span, OBJ_ID id,
                       PROPERTY *p, int visible, int connected)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, ARC_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_ARC, id, p, visible, connected, nullptr),
      xs(a), ys(b), xe(c), ye(e), angle(span) {
    // This constructor takes view coordinates and a double span and fills only the view set;
    // reregister_object derives the unscaled one.
    DPOINT ctr = calc_arc_centre(xs, ys, xe, ye, angle);
    xc = px(finite_or_zero(ctr.x));
    yc = px(finite_or_zero(ctr.y));
    // The angle is measured from the unrounded centre, but the radius from the pixel centre, which
    // is the one that drawing and hit testing use.
    start_angle = calc_angle(finite_or_zero(ctr.x), finite_or_zero(ctr.y), xs, ys);
    radius = to_pixel_down(calc_dist((float)xc, (float)yc, xs, ys), 1);
    set_bound();
    start_radius = LINE_OBJECT::create_new_object(d, xc, yc, px(xs), px(ys), get_colour());
    end_radius = LINE_OBJECT::create_new_object(d, xc, yc, px(xe), px(ye), get_colour());
    for (LINE_OBJECT *l : {start_radius, end_radius}) {
        l->make_visible(0);
        l->make_connected(0);
    }
    set_bounding_rectangle(bx1, by1, bx2, by2);
    tag = ARC_OBJECT_TAG;
}

ARC_OBJECT::ARC_OBJECT(const char *guard, ARC_OBJECT *s)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, ARC_OBJECT_GUARD, object_message()), graphic_object_core_guard),
                          s),
      xs(s->xs), ys(s->ys), xe(s->xe), ye(s->ye), angle(s->angle), xc(s->xc), yc(s->yc), radius(s->radius),
      sxc(s->sxc), syc(s->syc), sxs(s->sxs), sys(s->sys), sxe(s->sxe), sye(s->sye), sradius(s->sradius),
      start_angle(s->start_angle), bx1(s->bx1), by1(s->by1), bx2(s->bx2), by2(s->by2), sbx1(s->sbx1),
      sby1(s->sby1), sbx2(s->sbx2), sby2(s->sby2), p1_used(s->p1_used), p2_used(s->p2_used),
      p1_glued_to(s->p1_glued_to), p2_glued_to(s->p2_glued_to) {
    // The clone gets radii of its own because each arc deletes its pair. The cached outline, which
    // the destructor frees as well, is likewise not among the copied members.
    start_radius = get_line_object(s->start_radius->clone_object());
    end_radius = get_line_object(s->end_radius->clone_object());
    set_bounding_rectangle(bx1, by1, bx2, by2);
    tag = ARC_OBJECT_TAG;
}

ARC_OBJECT::~ARC_OBJECT() {
    free_arc(outline);
    delete start_radius;
    delete end_radius;
}

ARC_OBJECT *get_arc_object(GRAPHIC_OBJECT_CORE *o) {
    // A nonzero answer from validate_core_pointer means a bad pointer.
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return get_arc_object(o->get_derived_object());
}
ARC_OBJECT *get_arc_object(void *p) {
    GRAPHIC_OBJECT_CORE *o = get_graphic_object_core(p);
    // The tag is read only once the type says arc; on another kind the cast would read a member
    // that is not there.
    uint32_t tag = o->get_type() == GRAPHIC_OBJECT_ARC ? static_cast<ARC_OBJECT *>(o)->get_tag() : 0;
    check_shape_kind(o, GRAPHIC_OBJECT_ARC, tag);
    return static_cast<ARC_OBJECT *>(o);
}

int ARC_OBJECT::start_x() const { return px(xs); }
int ARC_OBJECT::start_y() const { return px(ys); }
int ARC_OBJECT::end_x() const { return px(xe); }
int ARC_OBJECT::end_y() const { return px(ye); }

// ---------------------------------------------------------------- bounds
void ARC_OBJECT::set_bound() {
    // A connected arc is drawn with its two radii, so its bounds are worked out by another
    // function than those of the bare curve. They go stale when the ends, the centre or the
    // connected state change.
    ARC_BOUNDS b = is_connected() ? calc_arc_segment_bounds((float)xc, (float)yc, xs, ys, xe, ye)
                                  : calc_arc_bounds((float)xc, (float)yc, xs, ys, xe, ye);
    if (b.x2 < b.x1 || b.y2 < b.y1) X_FATAL("invalid bounds returned\n");
    bx1 = px(b.x1), by1 = px(b.y1), bx2 = px(b.x2), by2 = px(b.y2);
}
// The same choice as set_bound, made on the unscaled coordinates and kept unrounded.
void ARC_OBJECT::set_sbound() {
    ARC_BOUNDS b = is_connected() ? calc_arc_segment_bounds(sxc, syc, sxs, sys, sxe, sye)
                                  : calc_arc_bounds(sxc, syc, sxs, sys, sxe, sye);
    if (b.x2 < b.x1 || b.y2 < b.y1) X_FATAL("invalid bounds returned\n");
    sbx1 = b.x1, sby1 = b.y1, sbx2 = b.x2, sby2 = b.y2;
}

void ARC_OBJECT::drop_outline() {
    // Counts only a real removal, so a call with nothing cached leaves the counter alone.
    if (outline)
        shape_outline_changes++;
    free_arc(outline);
    outline = nullptr;
    outline_kind = 0;
}

// ---------------------------------------------------------------- geometry
void ARC_OBJECT::scale_own_view() {
    // Without a frame the scale is 1.
    int s = get_ddev() ? get_ddev()->scale : 1;
    xc = to_pixel(sxc, s);
    yc = to_pixel(syc, s);
    // Multiplied as doubles so that a product past the float range is caught: 3e38 at scale 2 is
    // 6e38, which becomes 0 rather than an infinity.
    xs = finite_or_zero((double)sxs * s), ys = finite_or_zero((double)sys * s);
    xe = finite_or_zero((double)sxe * s), ye = finite_or_zero((double)sye * s);
    radius = to_pixel_down(sradius, s);
    bx1 = to_pixel(sbx1, s), by1 = to_pixel(sby1, s), bx2 = to_pixel(sbx2, s), by2 = to_pixel(sby2, s);
}

// Brings everything in view after a change of the unscaled coordinates or of the frame's scale.
// The bounding rectangle is set after scale_own_view because it takes the bounds computed there.
void ARC_OBJECT::scale_object() {
    scale_own_view();
    start_radius->scale_object();
    end_radius->scale_object();
    set_bounding_rectangle(bx1, by1, bx2, by2);
    glue_scale(this);
}

// Takes the view coordinates back into unscaled ones: at scale 2 an xs of 101 gives an sxs of
// 50.5. An end glued to a glue point that can be found takes that point's unscaled position
// instead, so it stays exactly on it.
void ARC_OBJECT::reregister_object() {
    float s = (float)frame_scale(get_ddev());
    GLUE_OBJECT *g1 = p1_glued_to.valid() ? p1_glued_to.get_glue_point() : nullptr;
    GLUE_OBJECT *g2 = p2_glued_to.valid() ? p2_glued_to.get_glue_point() : nullptr;
    if (g1) sxs = g1->get_sx1(), sys = g1->get_sy1();
    else sxs = xs / s, sys = ys / s;
    if (g2) sxe = g2->get_sx1(), sye = g2->get_sy1();
    else sxe = xe / s, sye = ye / s;
    // With a glued end the unscaled ends lead, so the centre is computed from them and then scaled
    // for the view. Otherwise the view ends lead, and the unscaled centre is the rounded pixel
    // centre divided by the scale.
    if (g1 || g2) {
        DPOINT c = calc_arc_centre(sxs, sys, sxe, sye, angle);
        sxc = finite_or_zero(c.x), syc = finite_or_zero(c.y);
        xc = to_pixel(sxc, (int)s), yc = to_pixel(syc, (int)s);
    } else {
        DPOINT c = calc_arc_centre(xs, ys, xe, ye, angle);
        xc = px(finite_or_zero(c.x)), yc = px(finite_or_zero(c.y));
        sxc = xc / s, syc = yc / s;
    }
    // The view radius and bounds are divided as they stand, not worked out again, so they have to
    // be current before this method is called.
    sradius = radius / s;
    sbx1 = bx1 / s, sby1 = by1 / s, sbx2 = bx2 / s, sby2 = by2 / s;
    start_radius->reregister_object();
    end_radius->reregister_object();
    reregister_object_view();
}

void ARC_OBJECT::reregister_object_view() { set_bounding_rectangle(bx1, by1, bx2, by2); }

// Arc, radii and glue points have to change frame together. The arc's own coordinates are not
// rescaled here; that takes a scale_object call.
void ARC_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    start_radius->set_ddev(d);
    end_radius->set_ddev(d);
    glue_set_ddev(this, d);
}

void ARC_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    float fs = (float)frame_scale(from), ts = (float)frame_scale(to);
    // Goes through pixels: old scale, difference of origins, new scale. With scales 2 and 1 and
    // origins 100 and 40, a value of 10 becomes (20 + 100 - 40) / 1 = 80. The radius is a length,
    // so below it takes the scales but not the origins.
    auto mx = [&](float &v) { v = (v * fs + frame_x_origin(from) - frame_x_origin(to)) / ts; };
    auto my = [&](float &v) { v = (v * fs + frame_y_origin(from) - frame_y_origin(to)) / ts; };
    mx(sxc), my(syc), mx(sxs), my(sys), mx(sxe), my(sye), mx(sbx1), my(sby1), mx(sbx2), my(sby2);
    sradius = sradius * fs / ts;
    start_radius->transform_object_between_groups(from, to);
    end_radius->transform_object_between_groups(from, to);
    // The frame has to be switched before scale_object, which reads the scale of the current one.
    set_frame(to);
    glue_transform_between_groups(this, from, to);
    scale_object();
}

// A group's rotation or mirror: the start angle, radius and bounds follow
// the turned points, the cached outline goes, and a reflection, which
// would run the arc backwards, swaps its ends with their glue ids, line
// ends and the glue points' places along it.
void ARC_OBJECT::transform_object(T_MATRIX *m) {
    m->apply(sxc, syc);
    m->apply(sxs, sys);
    m->apply(sxe, sye);
    start_radius->transform_object(m);
    end_radius->transform_object(m);
    glue_transform(this, m);
    // A negative determinant marks a reflection: a mirror with diagonal -1 and 1 gives -1, while a
    // plain rotation gives 1.
    double det = (double)m->m[0][0] * m->m[1][1] - (double)m->m[0][1] * m->m[1][0];
    if (det < 0) {
        std::swap(sxs, sxe);
        std::swap(sys, sye);
        std::swap(start_radius, end_radius);
        std::swap(p1_glued_to, p2_glued_to);
        if (PROPERTY *p = get_property())
            if (LINE_END_PROPERTY *e = p->get_line_end_property()) {
                // A copy is needed because setting the start overwrites the value that the end is
                // to receive.
                LINE_END_PROPERTY was(e);
                e->set_line_start(was.get_line_end());
                e->set_line_end(was.get_line_start());
            }
        // The parameter runs from 0 at the start to 1 at the end, so after the swap a point at
        // 0.25 belongs at 0.75.
        for (int i = 0, n = glue_count(this); i < n; i++)
            if (GLUE_OBJECT *g = glue_get(this, i)) g->set_param1(1 - g->get_param1());
    }
    // Measured after the swap, so that the start angle belongs to the new start; the bounds and
    // then the view coordinates build on these values.
    sradius = finite_or_zero(calc_dist(sxc, syc, sxs, sys));
    start_angle = calc_angle(sxc, syc, sxs, sys);
    set_sbound();
    drop_outline();
    scale_object();
}

void ARC_OBJECT::set_group_relative_placement(float x, float y) {
    // Both shifts are taken from the present placement before anything moves. Only unscaled
    // members of the arc are shifted here, so its view coordinates follow at the next
    // scale_object.
    float dx = x - get_group_relative_placement_x(), dy = y - get_group_relative_placement_y();
    sbx1 += dx, sbx2 += dx, sby1 += dy, sby2 += dy;
    sxs += dx, sxe += dx, sys += dy, sye += dy, sxc += dx, syc += dy;
    // Each radius has a placement of its own, so it is moved by the same shift; giving it x and y
    // directly would pull it to the arc's placement.
    for (LINE_OBJECT *l : {start_radius, end_radius})
        l->set_group_relative_placement(l->get_group_relative_placement_x() + dx,
                                        l->get_group_relative_placement_y() + dy);
    fix_arc_glue_points(sxc, syc, sradius, (float)start_angle, (float)angle);
}

int ARC_OBJECT::cuts_rectangle(int left, int top, int right, int bottom) {
    // Tests the centre against the rectangle widened by the radius: with left 100 and radius 30 a
    // centre at x 75 passes, as 70 <= 75. This judges the box of the whole circle, so it can hold
    // where the arc itself does not reach. The 64-bit type keeps the sums from overflowing.
    int64_t r = radius;
    return (int64_t)left - r <= xc && xc <= (int64_t)right + r && (int64_t)top - r <= yc && yc <= (int64_t)bottom + r;
}

// The result is signed: negative inside the circle, positive outside. With radius 50, a point 47
// from the centre gives -3. It is held to the pixel limits before the cast to int.
int ARC_OBJECT::calc_distance_to_arc(int x, int y) {
    double d = (double)calc_dist((float)xc, (float)yc, (float)x, (float)y) - radius;
    return (int)std::fmax(-(double)PIXEL_LIMIT, std::fmin((double)PIXEL_LIMIT, std::trunc(d)));
}

// A zero span (an arc released on its start's ray) would give 0 / 0.
float ARC_OBJECT::calc_param(int x, int y) {
    // Written as a negation so that a NaN span returns 0 as well.
    if (!(angle > 0)) return 0;
    DPOINT c = calc_arc_centre(xs, ys, xe, ye, angle);
    // The share of the span passed since the start: an angle 0.5 past the start on a span of 2.0
    // gives 0.25. Anything beyond the end is held at 1.
    float a = (float)abs_angle(calc_angle((float)c.x, (float)c.y, (float)x, (float)y) - start_angle);
    float t = (float)(a / angle);
    if (!(t > 0)) return 0;
    return t > 1 ? 1 : t;
}

void ARC_OBJECT::attach_glue_point(GLUE_OBJECT *g) {
    // Set before attaching, so that the hook or the list receives a point that already knows its
    // place along the arc.
    g->set_param1(calc_param(g->get_x1(), g->get_y1()));
    if (shape_glue.attach) shape_glue.attach(this, g);
    else attach_glue_point_to_list(g);
}

void ARC_OBJECT::fix_object_from(GLUE_OBJECT *g) {
    // Works from the view ends, also renewing xc and yc, and divides by the frame's scale for the
    // glue point. refix_object_from uses the stored unscaled geometry instead, so it suits an arc
    // whose unscaled set is current.
    DPOINT c = calc_arc_centre(xs, ys, xe, ye, angle);
    xc = px(finite_or_zero(c.x)), yc = px(finite_or_zero(c.y));
    float s = (float)frame_scale(get_ddev());
    g->fix_to_arc(xc / s, yc / s, radius / s, (float)start_angle, (float)angle);
}
void ARC_OBJECT::refix_object_from(GLUE_OBJECT *g) {
    g->fix_to_arc(sxc, syc, sradius, (float)start_angle, (float)angle);
}

void ARC_OBJECT::fix_loaded_glue_point_id() {
    p1_glued_to.xlat_id();
    p2_glued_to.xlat_id();
}
void ARC_OBJECT::xlat_cloned_glue_point() {
    p1_glued_to.xlat_id();
    p2_glued_to.xlat_id();
    GRAPHIC_OBJECT_CORE::xlat_cloned_glue_point();
}

// ---------------------------------------------------------------- drawing
namespace {
// The octet lists are built around the window points, and the raster
// takes their distance for the radius: when the arc's radius went past
// the float range (and counts as 0) or its points were held at the pixel
// limits, that distance can be far larger than the arc's own radius.
bool window_radius_too_large(int cx, int cy, int sx, int sy) {
    return std::hypot((double)sx - cx, (double)sy - cy) > OUTLINE_LIMIT;
}
// Whether the cached outline has the start and end offsets of the window
// points (differences of held pixels can pass the int range).
bool same_offsets(const ARC *o, int cx, int cy, int sx, int sy, int ex, int ey) {
    auto d = [](int a, int b) { return (int64_t)a - b; };
    // Offsets from the centre are compared, not positions, so an arc that has merely moved keeps
    // its outline and relocate_arc shifts it.
    return d(o->xs, o->xc) == d(sx, cx) && d(o->ys, o->yc) == d(sy, cy) && d(o->xe, o->xc) == d(ex, cx) &&
           d(o->ye, o->yc) == d(ey, cy);
}
}  // namespace

void ARC_OBJECT::x_draw_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_ARC);
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    // Window positions are view positions less the frame's origin; the subtraction is done in 64
    // bits and then held to the pixel limits. They are computed ahead of the clip test because the
    // line ends further down need them too.
    int cx = clamp_pixel((int64_t)xc - ox), cy = clamp_pixel((int64_t)yc - oy);
    int sx = clamp_pixel((int64_t)px(xs) - ox), sy = clamp_pixel((int64_t)px(ys) - oy);
    int ex = clamp_pixel((int64_t)px(xe) - ox), ey = clamp_pixel((int64_t)px(ye) - oy);
    // Only the curve is skipped when its bounds miss the clip; the radii and line ends below are
    // drawn regardless of this test.
    if (box_meets_clip((double)bx1 - ox, (double)by1 - oy, (double)bx2 - ox, (double)by2 - oy)) {
        // An arc past OUTLINE_LIMIT is drawn directly from its unclamped centre and is not cached.
        if (radius > OUTLINE_LIMIT || window_radius_too_large(cx, cy, sx, sy)) {
            // The start's direction plus a quarter turn: a start straight to the right of the
            // centre gives pi / 2.
            double a0 = std::atan2((double)ys - yc, (double)xs - xc) + M_PI / 2;
            draw_big_arc((double)xc - ox, (double)yc - oy, radius, radius, a0, angle, colour, thickness_of(this), false);
        } else {
            // One cache slot serves both ways of drawing, with kind 1 for solid and 2 for
            // dithered. Changing between them, or a new radius or end offset, forces a rebuild.
            if (outline && (outline_kind != 1 || outline->radius != radius || !same_offsets(outline, cx, cy, sx, sy, ex, ey)))
                drop_outline();
            if (!outline) {
                shape_outline_changes++;
                // The description may fail; then the kind stays 0, nothing is drawn, and the next
                // call tries again.
                outline = describe_arc(cx, cy, sx, sy, ex, ey);
                outline_kind = outline ? 1 : 0;
            }
            if (outline) {
                if (outline->xc != cx || outline->yc != cy) relocate_arc(outline, cx, cy);
                xdraw_arc(outline, colour, outline_width(this, colour));
            }
        }
    }
    if (is_connected()) {
        start_radius->x_draw_object(colour);
        end_radius->x_draw_object(colour);
    }
    if (const PROPERTY *p = read_property()) {
        LINE_END_PROPERTY *e = p->get_line_end_property();
        if (LINE_END_PROPERTY::has_drawn_ends(e)) {
            // The slope is the radius turned by a quarter, which is the tangent. With (rx, ry)
            // from centre to end, the start gets (ry, -rx) and the end gets (-ry, rx), so the two
            // point opposite ways round the circle: for (50, 0) these are (0, -50) and (0, 50).
            if (LINE_END_OBJECT *s = drawn_line_end(LINE_END_PROPERTY::get_line_start(e)))
                s->draw_object_slope(sx, sy, to_pixel_down(ys - yc, 1), to_pixel_down(xc - xs, 1), colour);
            if (LINE_END_OBJECT *t = drawn_line_end(LINE_END_PROPERTY::get_line_end(e)))
                t->draw_object_slope(ex, ey, to_pixel_down(yc - ye, 1), to_pixel_down(xe - xc, 1), colour);
        }
    }
}

// Follows the same path as x_draw_object, but with a dithered outline that is always 1 wide,
// whatever the property's thickness. Line ends are drawn by the same calls as there.
void ARC_OBJECT::x_draw_dither_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_ARC);
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    int cx = clamp_pixel((int64_t)xc - ox), cy = clamp_pixel((int64_t)yc - oy);
    int sx = clamp_pixel((int64_t)px(xs) - ox), sy = clamp_pixel((int64_t)px(ys) - oy);
    int ex = clamp_pixel((int64_t)px(xe) - ox), ey = clamp_pixel((int64_t)px(ye) - oy);
    if (box_meets_clip((double)bx1 - ox, (double)by1 - oy, (double)bx2 - ox, (double)by2 - oy)) {
        if (radius > OUTLINE_LIMIT || window_radius_too_large(cx, cy, sx, sy)) {
            double a0 = std::atan2((double)ys - yc, (double)xs - xc) + M_PI / 2;
            draw_big_arc((double)xc - ox, (double)yc - oy, radius, radius, a0, angle, colour, 1, true);
        } else {
            // Kind 2 is the dithered outline; a solid one left by x_draw_object is dropped here.
            if (outline && (outline_kind != 2 || outline->radius != radius || !same_offsets(outline, cx, cy, sx, sy, ex, ey)))
                drop_outline();
            if (!outline) {
                shape_outline_changes++;
                outline = describe_dither_arc(cx, cy, sx, sy, ex, ey);
                outline_kind = outline ? 2 : 0;
            }
            if (outline) {
                if (outline->xc != cx || outline->yc != cy) relocate_arc(outline, cx, cy);
                xdraw_arc(outline, colour, 1);
            }
        }
    }
    if (is_connected()) {
        start_radius->x_draw_dither_object(colour);
        end_radius->x_draw_dither_object(colour);
    }
    if (const PROPERTY *p = read_property()) {
        LINE_END_PROPERTY *e = p->get_line_end_property();
        if (LINE_END_PROPERTY::has_drawn_ends(e)) {
            if (LINE_END_OBJECT *s = drawn_line_end(LINE_END_PROPERTY::get_line_start(e)))
                s->draw_object_slope(sx, sy, to_pixel_down(ys - yc, 1), to_pixel_down(xc - xs, 1), colour);
            if (LINE_END_OBJECT *t = drawn_line_end(LINE_END_PROPERTY::get_line_end(e)))
                t->draw_object_slope(ex, ey, to_pixel_down(yc - ye, 1), to_pixel_down(xe - xc, 1), colour);
        }
    }
}

// Glue points are drawn after the arc, so they lie on top; erase_object takes them away first, in
// the reverse order.
void ARC_OBJECT::draw_object(int colour) {
    x_draw_object(colour);
    glue_draw(this, colour);
}
// The arc is erased by drawing it again, so the geometry has to be the same as when it was drawn
// and the colour has to be one that removes it.
void ARC_OBJECT::erase_object(int colour) {
    glue_erase(this, colour);
    x_draw_object(colour);
}
void ARC_OBJECT::draw_dither_object(int colour) {
    x_draw_dither_object(colour);
    glue_draw(this, colour);
}
void ARC_OBJECT::erase_dither_object(int colour) {
    glue_erase(this, colour);
    x_draw_dither_object(colour);
}

// Printing uses the unscaled coordinates, so the output does not depend on the view's scale or its
// pixel rounding.
void ARC_OBJECT::pdraw_object(PRT_PARAM *p) {
    p->draw_arc(sxc, syc, sxs, sys, sxe, sye, get_colour(), thickness_of(this));
}
void ARC_OBJECT::pdraw_group_relative_object(PRT_PARAM *p, float s, float dx, float dy) {
    // Points are scaled first and shifted afterwards: sxc 5 with s 2 and dx 10 prints at 20. The
    // line thickness is passed unscaled.
    p->draw_arc(sxc * s + dx, syc * s + dy, sxs * s + dx, sys * s + dy, sxe * s + dx, sye * s + dy, get_colour(),
                thickness_of(this));
}

void ARC_OBJECT::send_connect_signal() {
    // Erased before the state changes, because what is drawn depends on is_connected().
    dwin_erase();
    start_radius->make_visible(is_connected());
    start_radius->make_connected(is_connected());
    end_radius->make_visible(is_connected());
    end_radius->make_connected(is_connected());
    make_connected(!is_connected());
    // Both bounds come after the flip, as they are chosen by the connected state; the rectangle
    // has to be current before the redraw.
    set_bound();
    set_sbound();
    set_bounding_rectangle(bx1, by1, bx2, by2);
    dwin_draw();
}

// ---------------------------------------------------------------- record
void ARC_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    // load_arc pops these values in the reverse order, so a change here needs its mirror image
    // there. Only unscaled coordinates are written; centre, radius and bounds are derived again on
    // loading.
    w->write_func_start("arc");
    w->write(sxs);
    w->write(sys);
    w->write(sxe);
    w->write(sye);
    w->write(angle);
    if (const PROPERTY *p = read_property()) p->save_record(w);
    p1_glued_to.save(w);
    p2_glued_to.save(w);
    glue_save(this, w);
    w->write_func_end(0);
}

namespace {
void *load_arc(READ_OBJECT_LIST *r, int with_ids) {
    // The glue list was written last and is optional, so it has to be taken off first.
    GLUE_POINT_LIST *glue = glue_optional_param(r, 1);
    GLUE_POINT_ID id1, id2;
    if (with_ids) {
        // The second end's id was written after the first's and therefore comes off first. The
        // values are copied out so that both popped objects can be deleted at once.
        GLUE_POINT_ID *b = static_cast<GLUE_POINT_ID *>(r->pop_param("glue_point_id"));
        GLUE_POINT_ID *a = static_cast<GLUE_POINT_ID *>(r->pop_param("glue_point_id"));
        if (a) id1 = *a;
        if (b) id2 = *b;
        delete a;
        delete b;
        // A missing id counts as an error of its own only if nothing failed before, which keeps
        // the earlier error.
        if (!r->param_error() && (!a || !b)) r->set_param_error();
    }
    PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("arc_property"));
    double span = r->pop_param_float();
    float ye = checked_document_value(r, r->pop_param_float());
    float xe = checked_document_value(r, r->pop_param_float());
    float ys = checked_document_value(r, r->pop_param_float());
    float xs = checked_document_value(r, r->pop_param_float());
    // A span is never written outside one turn.
    if (!r->param_error() && !(span >= 0 && span <= 2 * M_PI + 1e-6)) {
        // The negated range test also refuses a NaN. The margin of 1e-6 admits a full turn that
        // was rounded slightly upward in writing; a span of 7 is refused, as one turn is about
        // 6.283.
        r->set_param_error("'%s' span %g is not within one turn\n", r->record_name(), span);
    }
    ARC_OBJECT *o = nullptr;
    PROPERTY_HANDOVER handover(p);
    if (!r->param_error()) {
        // The float span without an id selects the constructor for unscaled coordinates, which is
        // what the record holds.
        o = new ARC_OBJECT(ARC_OBJECT::ARC_OBJECT_GUARD, r->get_ddev(), xs, ys, xe, ye, (float)span, p, glue);
        o->set_p1_glued_to(id1);
        o->set_p2_glued_to(id2);
    }
    // On an error, or if the arc did not take the property, it is still owned here and has to be
    // released.
    if (!handover.taken()) PROPERTY::release(p);
    glue_delete_list(glue);
    return o;
}
}  // namespace

void *ARC_OBJECT::load_object(READ_OBJECT_LIST *r) {
    // A positive answer selects the layout with the two glue ids; any other is read without them,
    // leaving both ids at their defaults.
    return r->check_version(2, 1) > 0 ? load_object_v2_2(r) : load_object_v2_1(r);
}
void *ARC_OBJECT::load_object_v2_1(READ_OBJECT_LIST *r) { return load_arc(r, 0); }
void *ARC_OBJECT::load_object_v2_2(READ_OBJECT_LIST *r) { return load_arc(r, 1); }

// ---------------------------------------------------------------- hit testing
int ARC_OBJECT::distance_to_object(int x, int y, int limit) {
    // Minus one means no hit. As an unsigned number it is the largest there is, so any real
    // distance beats it in the comparisons below, and it turns back into -1 on return.
    unsigned best = (unsigned)-1;
    if (is_connected()) {
        unsigned a = (unsigned)start_radius->distance_to_object(x, y, limit);
        unsigned b = (unsigned)end_radius->distance_to_object(x, y, limit);
        best = a < b ? a : b;
    }
    int d = std::abs(calc_distance_to_arc(x, y));
    // The curve counts only within 12 pixels, and only when it is nearer than the radii; checking
    // this first avoids the angle work for most positions.
    if (d > 12 || (unsigned)d >= best) return (int)best;
    DPOINT c = calc_arc_centre(xs, ys, xe, ye, angle);
    double a = abs_angle(calc_angle((float)c.x, (float)c.y, (float)x, (float)y) - start_angle);
    // Being near the circle is not enough, the point must also lie strictly within the span: with
    // a quarter-turn span, a point half a turn past the start is no hit on the curve.
    if (a > 0 && a < angle) best = (unsigned)d;
    return (int)best;
}

// Only the two ends count, and only at the exact pixel; other points along the curve answer 0.
int ARC_OBJECT::has_point(int x, int y) { return (x == start_x() && y == start_y()) || (x == end_x() && y == end_y()); }

// Turns a position into the code that build_edit_object expects, or -1 for none. A connected arc
// tries its radii first, and an open one its two ends, before either falls back to the curve.
int ARC_OBJECT::get_arc_edge(int x, int y) {
    if (is_connected()) {
        unsigned a = (unsigned)start_radius->distance_to_object(x, y, 12);
        unsigned b = (unsigned)end_radius->distance_to_object(x, y, 12);
        if (a != (unsigned)-1 || b != (unsigned)-1) {
            // Compared as unsigned, so a radius that was not hit loses; a tie goes to the start
            // radius.
            bool end = b < a;
            int edge = (end ? end_radius : start_radius)->get_line_edge(x, y);
            switch (edge) {
            case 0:
            case 3: return 1;
            // Both radii begin at the centre, so line edge 1 means the same grab for either. Edge
            // 2 is the outer end, where the code has to tell start from end.
            case 1: return 4;
            case 2: return end ? 3 : 2;
            default: return -1;
            }
        }
    } else {
        // The start is tested first, so it wins on an arc so short that both ends are in reach.
        if (std::llabs((int64_t)x - start_x()) < 12 && std::llabs((int64_t)y - start_y()) < 12) return 7;
        if (std::llabs((int64_t)x - end_x()) < 12 && std::llabs((int64_t)y - end_y()) < 12) return 6;
    }
    int d = calc_distance_to_arc(x, y);
    // On or just inside the circle gives 5, just outside gives 1, the whole move. With radius 50,
    // a point 45 from the centre gives 5 and one at 55 gives 1.
    if (std::abs(d) <= 12) return d <= 0 ? 5 : 1;
    return -1;
}

namespace {
void append_and_connect(EDIT_OBJECT_CONTEXT *ctx, EDIT_OBJECT *e, GRAPHIC_OBJECT_CORE *o) {
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(o);
}
}  // namespace

void ARC_OBJECT::build_edit_object(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int code) {
    const char *g = ARC_EDIT_OBJECT_GUARD;
    EDIT_OBJECT *e = nullptr;
    // Codes come from get_arc_edge, or are 6 and 7 from the methods that move one end. Code 1
    // returns at once because build_arc_item_move appends its own object; an unknown code, such as
    // -1, adds nothing.
    switch (code) {
    case 1: build_arc_item_move(ctx, x, y); return;
    case 2: e = new ARC_EDIT_OBJECT_SCSEMS(g, this, x, y); break;
    case 3: e = new ARC_EDIT_OBJECT_SCMESS(g, this, x, y); break;
    case 4: e = new ARC_EDIT_OBJECT_MCSESS(g, this, x, y); break;
    case 5: e = new ARC_EDIT_OBJECT_MPSESS(g, this, x, y); break;
    case 6: e = new ARC_EDIT_OBJECT_SASCMESS(g, this, x, y); break;
    case 7: e = new ARC_EDIT_OBJECT_SASCSEMS(g, this, x, y); break;
    default: return;
    }
    append_and_connect(ctx, e, this);
}

void ARC_OBJECT::build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // A glue point under the position takes precedence over the arc's edges; index 0 is a valid
    // find.
    int g = glue_find(this, x, y, 0);
    if (g >= 0) build_arc_edx_item(ctx, g, x, y);
    else build_edit_object(ctx, x, y, get_arc_edge(x, y));
}

void ARC_OBJECT::build_arc_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y) {
    if (p1_used || p2_used) {
        X_REPORT("invalid use of method, cannot cope with 'p1_used==TRUE' or 'p2_used==TRUE'\n");
        return;
    }
    // Moving a glue point claims both ends, so a later request to move either of them returns
    // without adding a second edit object.
    p1_used = p2_used = 1;
    append_and_connect(ctx, new ARC_EDIT_OBJECT_EDX(ARC_EDIT_OBJECT_GUARD, this, glue_get(this, glue), x, y), this);
}

void ARC_OBJECT::build_arc_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // Both ends claimed means the arc is already dealt with. This also ends the recursion when
    // connected objects form a ring and lead back here.
    if (p1_used && p2_used) return;
    if (p1_used || p2_used) {
        // A follower built for one end gives way to the whole move.
        EDIT_OBJECT *partial = ctx->get_edit_object_list()->find_item(get_id());
        // One claimed end implies a follower in the list, so its absence is treated as fatal.
        if (!partial) X_FATAL("could not find object edit param for arc %d\n", (int)get_id());
        delete partial;
    }
    // The flags have to be set before build_arc_edge_list asks the neighbours, since one of them
    // may call back into this arc.
    p1_used = p2_used = 1;
    append_and_connect(ctx, new ARC_EDIT_OBJECT_MCMEMS(ARC_EDIT_OBJECT_GUARD, this, x, y), this);
    build_arc_edge_list(this, ctx, x, y);
}

void ARC_OBJECT::build_arc_item_move_start(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (p1_used) return;
    // A connected arc, or one whose other end already follows, cannot move just its start, so the
    // request becomes a move of the whole arc.
    if (is_connected() || p2_used) {
        build_arc_item_move(ctx, x, y);
        return;
    }
    // Claimed before the edit object is built, because connecting its glue points may reach this
    // arc again.
    p1_used = 1;
    build_edit_object(ctx, x, y, 7);
}
void ARC_OBJECT::build_arc_item_move_end(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (p2_used) return;
    if (is_connected() || p1_used) {
        build_arc_item_move(ctx, x, y);
        return;
    }
    p2_used = 1;
    build_edit_object(ctx, x, y, 6);
}
void ARC_OBJECT::build_arc_edge_list(GRAPHIC_OBJECT_CORE *self, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    ask_neighbours(get_arc_object(self), ctx, x, y);
}

// Only creates the whole-move object; the caller has to place it in a list, and the used flags are
// left as they are.
EDIT_OBJECT *ARC_OBJECT::make_edit_obj(int x, int y) {
    return new ARC_EDIT_OBJECT_MCMEMS(ARC_EDIT_OBJECT_GUARD, this, x, y);
}

// ---------------------------------------------------------------- connections
namespace {
int end_connected_to_glue_point(GLUE_POINT_ID id, GLUE_OBJECT *g, int x, int y, const char *which) {
    // A glued end answers only for its own glue point, and that point must still lie on the end; a
    // mismatch is reported and counts as unconnected. An end without an id is judged by position
    // alone.
    if (id.valid()) {
        if (!id.match(g)) return 0;
        if (g->has_point(x, y)) return 1;
        X_REPORT("problem with %s, GLUE_OBJECT = 0x%08X, GLUE_POINT_ID = %d\n", which, (unsigned)(uintptr_t)g,
                 id.as_int());
        return 0;
    }
    return g->has_point(x, y);
}
int end_touched_by(GLUE_POINT_ID id, GRAPHIC_OBJECT_CORE *o, int x, int y, const char *which) {
    if (id.valid()) {
        GLUE_OBJECT *g = id.get_glue_point();
        // A glued end touches only the object that holds its glue point, wherever else it may
        // happen to lie.
        if (!g || o->find_glue_point(g) < 0) return 0;
        if (g->has_point(x, y)) return 1;
        X_REPORT("problem with %s, GLUE_OBJECT = 0x%08X, GLUE_POINT_ID = %d\n", which, (unsigned)(uintptr_t)g,
                 id.as_int());
        return 0;
    }
    // For an unglued end, an object with neither a line nor a filling cannot be touched.
    const PROPERTY *p = o->read_property();
    return p && (p->get_line_thickness() > 0 || p->is_filled()) && o->has_point(x, y);
}
}  // namespace

int ARC_OBJECT::p1_connected_to_glue_point(GLUE_OBJECT *g) {
    return end_connected_to_glue_point(p1_glued_to, g, start_x(), start_y(), "p1_glued_to");
}
int ARC_OBJECT::p2_connected_to_glue_point(GLUE_OBJECT *g) {
    return end_connected_to_glue_point(p2_glued_to, g, end_x(), end_y(), "p2_glued_to");
}
int ARC_OBJECT::p1_is_touched_by(GRAPHIC_OBJECT_CORE *o) {
    return end_touched_by(p1_glued_to, o, start_x(), start_y(), "p1_glued_to");
}
int ARC_OBJECT::p2_is_touched_by(GRAPHIC_OBJECT_CORE *o) {
    return end_touched_by(p2_glued_to, o, end_x(), end_y(), "p2_glued_to");
}
int ARC_OBJECT::xis_touched_by(GRAPHIC_OBJECT_CORE *o) { return p1_is_touched_by(o) || p2_is_touched_by(o); }
// Goes by position alone; the glue ids are not consulted.
int ARC_OBJECT::ends_on(GRAPHIC_OBJECT_CORE *o) {
    return o->has_point(start_x(), start_y()) || o->has_point(end_x(), end_y());
}

void ARC_OBJECT::connect_ends_from(GRAPHIC_OBJECT_CORE *o, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // The flags are read again between the two tests. If o touches both ends of an open arc, the
    // first call adds a follower for the start, and the second finds p1_used set and replaces it
    // with a whole move. On a connected arc the first call claims both ends and the second is
    // skipped.
    if (!p1_used && o->has_point(start_x(), start_y())) build_arc_item_move_start(ctx, x, y);
    if (!p2_used && o->has_point(end_x(), end_y())) build_arc_item_move_end(ctx, x, y);
}

void ARC_OBJECT::connect_from(CIRCLE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void ARC_OBJECT::connect_from(LINE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(e, c, x, y); }
void ARC_OBJECT::connect_from(CURVE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void ARC_OBJECT::connect_from(ELIPSE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void ARC_OBJECT::connect_from(RECTANGLE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void ARC_OBJECT::connect_from(GROUP_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void ARC_OBJECT::connect_from(TEXTBOX_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void ARC_OBJECT::connect_from(ARC_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(e, c, x, y); }
void ARC_OBJECT::connect_from(CODE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
// Unlike the overloads for shapes, this one respects the glue ids, so an end glued to another
// point does not follow g.
void ARC_OBJECT::connect_from(GLUE_OBJECT *g, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!p1_used && p1_connected_to_glue_point(g)) build_arc_item_move_start(c, x, y);
    if (!p2_used && p2_connected_to_glue_point(g)) build_arc_item_move_end(c, x, y);
}
// is_touched_by answers 0 for these three kinds, so a connection from them is refused.
void ARC_OBJECT::connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void ARC_OBJECT::connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void ARC_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }

// Turns the question round: passing this as an ARC_OBJECT selects the arc overload of the other
// object, which knows its own kind.
int ARC_OBJECT::is_touched_by(GRAPHIC_OBJECT_CORE *o) { return o->is_touched_by(this); }
int ARC_OBJECT::is_touched_by(CIRCLE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int ARC_OBJECT::is_touched_by(LINE_OBJECT *o) { return xis_touched_by(o); }
int ARC_OBJECT::is_touched_by(CURVE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int ARC_OBJECT::is_touched_by(ELIPSE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int ARC_OBJECT::is_touched_by(RECTANGLE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int ARC_OBJECT::is_touched_by(GROUP_OBJECT *o) { return xis_touched_by(as_core(o)); }
int ARC_OBJECT::is_touched_by(TEXTBOX_OBJECT *o) { return xis_touched_by(as_core(o)); }
int ARC_OBJECT::is_touched_by(ARC_OBJECT *o) { return xis_touched_by(o); }
int ARC_OBJECT::is_touched_by(CODE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int ARC_OBJECT::is_touched_by(GLUE_OBJECT *g) { return p1_connected_to_glue_point(g) || p2_connected_to_glue_point(g); }
int ARC_OBJECT::is_touched_by(POLYGON_OBJECT *) { return 0; }
int ARC_OBJECT::is_touched_by(IMAGE_OBJECT *) { return 0; }
int ARC_OBJECT::is_touched_by(GLUEPOINT_OBJECT *) { return 0; }

// ---------------------------------------------------------------- menu
MENU_OPT *ARC_OBJECT::get_object_menu() { return build_shape_menu(this); }
void ARC_OBJECT::change_properties(int x, int y) { change_shape_properties(this, x, y); }
void ARC_OBJECT::change_catagory_list(int, int) { change_shape_catagory_list(this); }
void ARC_OBJECT::add_to_group(int x, int y) { shape_add_to_group(this, x, y); }
void ARC_OBJECT::gather_to_group(int x, int y) { shape_gather_to_group(this, x, y); }
void ARC_OBJECT::distribute_glue_points(int, int) {
    // Without glue points nothing moves, so the erase and redraw are skipped as well. Otherwise
    // the erase has to come first, while the points are still in their old places.
    if (!get_glue_point_list()) return;
    dwin_erase();
    get_glue_point_list()->distribute_glue_points(this);
    dwin_draw();
}
