// The arc's edit objects: the arc each drag shows for the pointer, its
// status numbers, the place of glue points riding on it, and the
// replacement arc it builds.
#include "shapes/arc_edit.h"

#include <cmath>
#include <cstdio>

#include "objects/glue_edit_object.h"
#include "objects/glue_object.h"
#include "objects/property.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/geometry.h"
#include "raster/line.h"
#include "raster/screen.h"
#include "settings/err_log.h"
#include "shapes/big_outline.h"

// Turns a pointer position into an arc during a drag, and into a new ARC_OBJECT when the drag
// ends. The constructors store what moves as offsets from the pointer and what stays as positions
// less the frame origin; shape() joins the two for the current pointer. band() draws from shape()
// and fix_object() builds from it, so the arc shown and the arc built come from the same sums. The
// drag works in window pixels, and the frame origin is added back only when an object or its
// parameters are made. The first fix_object() call builds the arc, and a call made while the fixed
// flag is still set only reports the numbers kept in last_arc.
const char ARC_EDIT_OBJECT_GUARD[] = "Arc Edit Object Valiation";
ARC_STATUS_HOOKS arc_status_hooks;

namespace {
const char *edit_message() { return shape_kind(GRAPHIC_OBJECT_ARC)->edit_message; }
float xb() { return (float)shape_edit_xbase(); }
float yb() { return (float)shape_edit_ybase(); }
int rnd(double v) { return to_pixel(v, 1); }
// Allocates a new property on every call, so whoever calls it has to dispose of it; fix_object()
// deletes its own once the arc is built.
PROPERTY *default_arc_property() {
    return DEFAULT_PROPERTY::default_property ? new ARC_PROPERTY(DEFAULT_PROPERTY::default_property)
                                              : new ARC_PROPERTY();
}
// A glue point that is not on the object gives 0, the same answer as for the first one, so the
// result cannot be used to test membership.
int glue_index_of(GRAPHIC_OBJECT_CORE *o, GLUE_OBJECT *g) {
    for (int i = 0, n = glue_count(o); i < n; i++)
        if (glue_get(o, i) == g) return i;
    return 0;
}
// The arc each class built last, for the status of the next confirmation.
struct LAST_ARC {
    // True from remember() until the numbers have been shown once as stage 2.
    bool set = false;
    int xc = 0, yc = 0;
    double span = 0;
    float xs = 0, ys = 0, xe = 0, ye = 0;
};
// Indexed by MODE, so a new mode needs a larger array here and a further entry in the names table
// of band(). The slots are shared by all edit objects of a mode: a later arc overwrites an earlier
// one.
LAST_ARC last_arc[9];
}  // namespace

void display_arc_status(int stage, int xc, int yc, double span, float xs, float ys, float xe, float ye) {
    if (!arc_status_hooks.report_stage) {
        note_missing_hook("the arc status fields");
        return;
    }
    char text[256];
    // The span goes in as radians and is shown in degrees, so M_PI / 2 prints as 90.00. The last
    // two numbers are the distances of the start and the end from the whole-pixel centre, so they
    // may differ slightly on a true arc.
    snprintf(text, sizeof text, "T%d c%d,%d %.2f s%.2f,%.2f e%.2f,%.2f %.2f %.2f   ", stage, xc, yc,
             (double)(float)(span * 180 / M_PI), (double)xs, (double)ys, (double)xe, (double)ye,
             (double)calc_dist((float)xc, (float)yc, xs, ys), (double)calc_dist((float)xc, (float)yc, xe, ye));
    arc_status_hooks.report_stage(stage, text);
}

void report_arc_angle(double span) {
    if (!arc_status_hooks.report_angle) {
        note_missing_hook("the arc angle status field");
        return;
    }
    arc_status_hooks.report_angle((float)(span * 180 / M_PI));
}

double calc_arc_angle(float xc, float yc, float xs, float ys, float xe, float ye) {
    return abs_angle(calc_angle(xc, yc, xe, ye) - calc_angle(xc, yc, xs, ys));
}

void show_func_name(const char *name) {
    CLIP_RECT saved = clip_region;
    // The clip region is global, so it must be put back after the write, or later drawing would no
    // longer keep to its window. Its edges are inclusive, hence the - 1.
    clip_region = CLIP_RECT{0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1};
    write_debug_str(920, 100, "%s", name);
    clip_region = saved;
}

// Bent arcs can have radii of millions of pixels, whose dotted outline
// would take as many steps: those are drawn as clipped chords.
DPOINT draw_arc_band(float xs, float ys, float xe, float ye, double span, int colour) {
    DPOINT c = calc_arc_centre(xs, ys, xe, ye, span);
    // A centre that is not finite counts as radius 0 and goes to draw_dither_arc(), because
    // draw_big_arc() draws nothing for such a centre.
    double r = std::isfinite(c.x) && std::isfinite(c.y) ? std::hypot(xs - c.x, ys - c.y) : 0;
    if (r <= OUTLINE_LIMIT) return draw_dither_arc(xs, ys, xe, ye, span, colour);
    // draw_big_arc() measures its angle from the top of the circle, atan2 from the right, hence
    // the quarter turn. A start straight right of the centre has atan2 0 and a0 M_PI / 2, where
    // sin is 1 and cos is 0, which gives (c.x + r, c.y) again.
    double a0 = std::atan2(ys - c.y, xs - c.x) + M_PI / 2;
    draw_big_arc(c.x, c.y, r, r, a0, span, colour, 1, true);
    return c;
}

// The comma expression checks the guard before the base class is given the arc. The glue ids of
// both ends are copied here because fix_object() has to put them on the replacement arc.
ARC_EDIT_OBJECT_BASE::ARC_EDIT_OBJECT_BASE(const char *guard, ARC_OBJECT *a, MODE m, GLUE_OBJECT *g, int x0, int y0)
    : EDIT_OBJECT((check_shape_guard(guard, ARC_EDIT_OBJECT_GUARD, edit_message()), a)), mode(m),
      id1(a->get_p1_glued_to()), id2(a->get_p2_glued_to()) {
    float ox = (float)frame_x_origin(get_ddev()), oy = (float)frame_y_origin(get_ddev());
    DPOINT c = calc_arc_centre(a->get_xs(), a->get_ys(), a->get_xe(), a->get_ye(), a->get_angle());
    float ccx = (float)c.x, ccy = (float)c.y;
    float axs = a->get_xs(), ays = a->get_ys(), axe = a->get_xe(), aye = a->get_ye();
    span = a->get_angle();
    // With a start x of 120 grabbed at x0 = 100, sx is 20, and a pointer x of 130 puts the start
    // at 150. In the modes without a ray or a stored centre, shape() needs only the ends and the
    // span.
    switch (m) {
    case MCMEMS:
        sx = axs - x0, sy = ays - y0, ex = axe - x0, ey = aye - y0;
        break;
    case SCSEMS:
        cx = ccx - ox, cy = ccy - oy, ex = axe - ox, ey = aye - oy, sx = axs - x0, sy = ays - y0;
        // The angle of the end that is not dragged. Shifting the centre and the end together
        // leaves it unchanged, so it is worked out once and holds for any window position.
        ray = (float)calc_angle(ccx, ccy, axe, aye);
        break;
    case SCMESS:
        cx = ccx - ox, cy = ccy - oy, sx = axs - ox, sy = ays - oy, ex = axe - x0, ey = aye - y0;
        ray = (float)calc_angle(ccx, ccy, axs, ays);
        break;
    case MCSESS:
        cx = ccx - x0, cy = ccy - y0, sx = axs - ox, sy = ays - oy, ex = axe - ox, ey = aye - oy;
        break;
    case MPSESS:
        cx = ccx - ox, cy = ccy - oy, sx = axs - ox, sy = ays - oy, ex = axe - ox, ey = aye - oy;
        break;
    case SASCMESS:
        sx = axs - ox, sy = ays - oy, ex = axe - x0, ey = aye - y0;
        break;
    case SASCSEMS:
        sx = axs - x0, sy = ays - y0, ex = axe - ox, ey = aye - oy;
        break;
    case EDX:
        sx = axs - ox, sy = ays - oy, ex = axe - ox, ey = aye - oy, cx = ccx - ox, cy = ccy - oy;
        ray = (float)calc_angle(ccx, ccy, axs, ays);
        // Only map_glue_point() uses the radius, to bring the pointer back onto the arc.
        radius = (float)a->get_radius();
        break;
    case NEW_OBJ: break;
    }
    // The last branch hands over this object, since the arc under those glue points changes shape
    // during the drag. The modes that reach it are the ones get_ed_arc_param() accepts.
    if (m == MCMEMS)
        add_glue_edit_objects(a, this, [&](GLUE_OBJECT *p) { return new GLUE_EDIT_OBJECT_MCSR(glue_edit_object_guard, p, x0, y0); });
    else if (m == EDX)
        add_slide_glue_edit_objects(a, this, g ? glue_index_of(a, g) : 0, x0, y0);
    else
        add_glue_edit_objects(a, this, [&](GLUE_OBJECT *p) {
            return new GLUE_EDIT_OBJECT_ARCSR(glue_edit_object_guard, p, this, x0, y0);
        });
}

ARC_EDIT_OBJECT_BASE::ARC_EDIT_OBJECT_BASE(const char *guard, DDEV *d, int xc, int yc, int xs, int ys, int col)
    : EDIT_OBJECT((check_shape_guard(guard, ARC_EDIT_OBJECT_GUARD, edit_message()), d), default_arc_property()),
      mode(NEW_OBJ), sx((float)xs), sy((float)ys), cx((float)xc), cy((float)yc), colour(col) {
    // The first point given fixes only the direction of the start. shape() moves the start along
    // with the pointer's distance from the centre, as both ends must lie on one circle.
    ray = calc_angle(cx, cy, sx, sy);
}

// Not a pure query: in MPSESS it updates the stored centre and may exchange the ends and their
// glue ids, so code that reads those members must run after it.
ARC_EDIT_OBJECT_BASE::SHAPE ARC_EDIT_OBJECT_BASE::shape(int x, int y) {
    float px = (float)x, py = (float)y;
    SHAPE s{};
    switch (mode) {
    case MCMEMS:
        s = SHAPE{px + sx, py + sy, px + ex, py + ey, span};
        break;
    case SCSEMS: {
        float c1 = cx + xb(), c2 = cy + yb(), p1 = px + sx, p2 = py + sy;
        DPOINT e = recalc_arc_end_point(c1, c2, p1, p2, ex + xb(), ey + yb());
        s = SHAPE{p1, p2, (float)e.x, (float)e.y, abs_angle(ray - calc_angle(c1, c2, p1, p2))};
        break;
    }
    case SCMESS: {
        float c1 = cx + xb(), c2 = cy + yb(), p1 = px + ex, p2 = py + ey;
        DPOINT b = recalc_arc_start_point(c1, c2, sx + xb(), sy + yb(), p1, p2);
        s = SHAPE{(float)b.x, (float)b.y, p1, p2, abs_angle(calc_angle(c1, c2, p1, p2) - ray)};
        break;
    }
    case MCSESS: {
        float a1 = sx + xb(), a2 = sy + yb(), b1 = ex + xb(), b2 = ey + yb();
        // Both ends stay, so the centre must be equally far from each; the pointer only proposes a
        // place, and the span follows from the centre that comes back.
        DPOINT c = recalc_arc_centre_point(px + cx, py + cy, a1, a2, b1, b2);
        s = SHAPE{a1, a2, b1, b2, calc_arc_angle((float)c.x, (float)c.y, a1, a2, b1, b2)};
        break;
    }
    case MPSESS: {
        auto bend = [&](double *a1) {
            float a = sx + xb(), b = sy + yb(), c = ex + xb(), d = ey + yb();
            DPOINT k = calc_3_point_circle(px, py, a, b, c, d);
            // A centre equal to the start is taken to mean that no circle was found, and the last
            // accepted centre is used. Otherwise the new one is stored as the next fallback.
            if ((float)k.x == a && (float)k.y == b) k = DPOINT{cx + xb(), cy + yb()};
            else cx = (float)k.x - xb(), cy = (float)k.y - yb();
            *a1 = calc_angle((float)k.x, (float)k.y, a, b);
            return DPOINT{k.x, k.y};
        };
        double a1;
        DPOINT k = bend(&a1);
        // With the start at angle 0, the end at 1 and the pointer at 4, the pointer lies outside
        // the span of 1. After the exchange the start is at 1 and the span is 2 * M_PI - 1, about
        // 5.28, which holds the pointer at 3 from the start. bend() has to run again because a1
        // belongs to the old start.
        double sw = abs_angle(calc_angle((float)k.x, (float)k.y, ex + xb(), ey + yb()) - a1);
        if (abs_angle(calc_angle((float)k.x, (float)k.y, px, py) - a1) > sw) {
            // Bent past an end: the ends change roles, and their glue ids
            // with them, so that each id stays with its point.
            std::swap(sx, ex);
            std::swap(sy, ey);
            std::swap(id1, id2);
            k = bend(&a1);
            sw = abs_angle(calc_angle((float)k.x, (float)k.y, ex + xb(), ey + yb()) - a1);
        }
        s = SHAPE{sx + xb(), sy + yb(), ex + xb(), ey + yb(), sw};
        break;
    }
    case SASCMESS:
        // With the span kept, the radius grows in proportion to the distance between the ends:
        // twice the distance gives twice the radius.
        s = SHAPE{sx + xb(), sy + yb(), px + ex, py + ey, span};
        break;
    case SASCSEMS:
        s = SHAPE{px + sx, py + sy, ex + xb(), ey + yb(), span};
        break;
    case EDX:
        s = SHAPE{sx + xb(), sy + yb(), ex + xb(), ey + yb(), span};
        break;
    case NEW_OBJ: {
        float c1 = cx + xb(), c2 = cy + yb();
        DPOINT b = recalc_arc_start_point(c1, c2, sx + xb(), sy + yb(), px, py);
        s = SHAPE{(float)b.x, (float)b.y, px, py, abs_angle(calc_angle(c1, c2, px, py) - ray)};
        break;
    }
    }
    return s;
}

void ARC_EDIT_OBJECT_BASE::band(int x, int y) {
    // In the order of MODE; a null entry shows no name.
    static const char *names[9] = {nullptr, "SCSEMS", "SCMESS", "MCSESS", "MPSESS", nullptr, nullptr, nullptr, nullptr};
    if (names[mode]) show_func_name(names[mode]);
    SHAPE s = shape(x, y);
    int col = (mode == NEW_OBJ ? colour : get_colour()) | 0x8000;
    DPOINT c = draw_arc_band(s.xs, s.ys, s.xe, s.ye, s.span, col);
    // Sliding a glue point leaves the arc as it was, so there are no new numbers to report.
    if (mode == EDX) return;
    report_arc_angle(s.span);
    int icx = rnd(c.x), icy = rnd(c.y);
    display_arc_status(0, icx, icy, s.span, s.xs, s.ys, s.xe, s.ye);
    bool radii = mode == SASCMESS || mode == SASCSEMS || mode == NEW_OBJ || is_connected();
    if (radii && std::isfinite(c.x) && std::isfinite(c.y)) {
        draw_dither_line(icx, icy, rnd(s.xs), rnd(s.ys), col, 31, 7);
        draw_dither_line(icx, icy, rnd(s.xe), rnd(s.ye), col, 31, 7);
    }
}

void ARC_EDIT_OBJECT_BASE::draw_alpha_object(int x, int y) {
    band(x, y);
    if (mode != NEW_OBJ) draw_alpha_all_glued_objects(x, y);
}
void ARC_EDIT_OBJECT_BASE::erase_alpha_object(int x, int y) {
    if (mode == NEW_OBJ) {
        EDIT_OBJECT::erase_alpha_object(x, y);
        return;
    }
    band(x, y);
    erase_alpha_all_glued_objects(x, y);
}

void ARC_EDIT_OBJECT_BASE::reset_object(int x, int y) {
    if (mode != MCMEMS) {
        EDIT_OBJECT::reset_object(x, y);
        return;
    }
    fixed = 0;
    reset_all_glued_objects(x, y);
}

// Only for drags in which the arc changes shape or an end follows; the other modes stop with
// X_FATAL.
ED_ARC_PARAM ARC_EDIT_OBJECT_BASE::get_ed_arc_param(int x, int y) {
    if (mode == MCMEMS || mode == EDX || mode == NEW_OBJ) X_FATAL("this section of code is currently under review\n");
    float ox = (float)frame_x_origin(get_ddev()), oy = (float)frame_y_origin(get_ddev());
    SHAPE s = shape(x, y);
    float a = s.xs + ox, b = s.ys + oy;
    DPOINT c;
    // These two modes hold the centre still, so it is read directly rather than worked out again
    // from rounded ends.
    if (mode == SCSEMS || mode == SCMESS) c = DPOINT{cx + xb() + ox, cy + yb() + oy};
    else c = calc_arc_centre(a, b, s.xe + ox, s.ye + oy, s.span);
    float c1 = (float)c.x, c2 = (float)c.y;
    return ED_ARC_PARAM{c1, c2, calc_dist(c1, c2, a, b), (float)calc_angle(c1, c2, a, b), (float)s.span};
}

POINT ARC_EDIT_OBJECT_BASE::map_glue_point(int x, int y) {
    if (mode != EDX) return EDIT_OBJECT::map_glue_point(x, y);
    float c1 = cx + xb(), c2 = cy + yb();
    float d = calc_dist(c1, c2, (float)x, (float)y);
    // At the centre itself the pointer has no direction, and the next step would divide by zero.
    if (d == 0) return POINT{x, y};
    // Moves the pointer along its ray onto the circle: with the centre at (0, 0) and radius 50,
    // (60, 80) has d = 100 and becomes (30, 40).
    POINT p{rnd(c1 + (x - c1) * radius / d), rnd(c2 + (y - c2) * radius / d)};
    float a = (float)abs_angle(calc_angle(c1, c2, (float)p.x, (float)p.y) - ray);
    if (a > span) {
        // Past the end, the nearer end of the arc wins, decided at the middle of the gap. For a
        // span of M_PI / 2 the gap is 3 * M_PI / 2; a point at 3 * M_PI / 2 is M_PI past the end,
        // more than half the gap, so it goes to the start.
        if (a - span > (2 * M_PI - span) / 2) return POINT{rnd(sx + xb()), rnd(sy + yb())};
        return POINT{rnd(ex + xb()), rnd(ey + yb())};
    }
    return p;
}

// Reads the numbers back from the built arc, so it must run after construction, and takes the
// origin off to give window positions like those of the drag.
void ARC_EDIT_OBJECT_BASE::remember(ARC_OBJECT *a, DDEV *f) {
    int ox = frame_x_origin(f), oy = frame_y_origin(f);
    last_arc[mode] = LAST_ARC{true, a->get_xc() - ox, a->get_yc() - oy, a->get_angle(), a->get_xs() - ox,
                              a->get_ys() - oy, a->get_xe() - ox, a->get_ye() - oy};
}

GRAPHIC_OBJECT_CORE *ARC_EDIT_OBJECT_BASE::fix_object(int x, int y, DDEV *f) {
    float ox = (float)frame_x_origin(f), oy = (float)frame_y_origin(f);
    // The arc is already built: show its numbers once, then leave the rest to the glued objects. A
    // new arc has none to fix and returns null.
    if (fixed) {
        LAST_ARC &l = last_arc[mode];
        if (l.set && mode != EDX) display_arc_status(2, l.xc, l.yc, l.span, l.xs, l.ys, l.xe, l.ye);
        l.set = false;
        return mode == NEW_OBJ ? nullptr : fix_glued_object(x, y, f);
    }
    fixed = 1;
    SHAPE s = shape(x, y);
    if (mode == NEW_OBJ) {
        DPOINT c = calc_arc_centre(s.xs, s.ys, s.xe, s.ye, s.span);
        display_arc_status(0, rnd(c.x), rnd(c.y), s.span, s.xs, s.ys, s.xe, s.ye);
        PROPERTY *p = default_arc_property();
        ARC_OBJECT *a = new ARC_OBJECT(ARC_OBJECT::ARC_OBJECT_GUARD, f, s.xs + ox, s.ys + oy, s.xe + ox, s.ye + oy,
                                       s.span, -1, p, 1, 0);
        delete p;
        remember(a, f);
        LAST_ARC &l = last_arc[mode];
        display_arc_status(1, l.xc, l.yc, l.span, l.xs, l.ys, l.xe, l.ye);
        return a;
    }
    // Unlike a new arc, which gets id -1, the replacement takes over the id, property, visibility
    // and connected state of the arc being edited.
    ARC_OBJECT *a = new ARC_OBJECT(ARC_OBJECT::ARC_OBJECT_GUARD, f, s.xs + ox, s.ys + oy, s.xe + ox, s.ye + oy, s.span,
                                   get_id(), get_property(), is_visible(), is_connected());
    GLUE_POINT_ID parent = get_parent_glue_point_id();
    // The dragged end takes the parent glue point and the other keeps its own id. This must follow
    // the shape() call above, which may have exchanged id1 and id2 in a bend.
    switch (mode) {
    case SCSEMS:
    case SASCSEMS: a->set_p1_glued_to(parent), a->set_p2_glued_to(id2); break;
    case SCMESS:
    case SASCMESS: a->set_p1_glued_to(id1), a->set_p2_glued_to(parent); break;
    default: a->set_p1_glued_to(id1), a->set_p2_glued_to(id2); break;
    }
    if (mode != EDX) remember(a, f);
    fix_all_glue_points(a, x, y, f);
    if (mode == EDX && glue_count(a) > 0) {
        // Works the parameter out from where the point now lies, so it has to come after
        // fix_all_glue_points(); the count test covers an arc without glue points.
        GLUE_OBJECT *g = glue_get(a, 0);
        g->set_param1(a->calc_param(g->get_x1(), g->get_y1()));
    }
    glue_fix_all_params(a);
    return a;
}
