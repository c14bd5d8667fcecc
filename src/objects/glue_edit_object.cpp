// Glue edit objects: where a glue point goes while its host is dragged.
#include "objects/glue_edit_object.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "objects/line_end.h"
#include "raster/geometry.h"
#include "raster/glue_mark.h"
#include "settings/err_log.h"

// Turns each pointer position of a drag into the place where a glue point goes, and at the end of
// the drag into a new glue object. The base class keeps the old parameters and drives everything
// through two virtual steps: calc_position gives Q in screen pixels, and set_new_params fills in
// the parameters of the object made at Q. Q also goes to the objects glued to the point, which are
// adjusted, drawn, erased and fixed from it. Some classes leave results of calc_position in fields
// that set_new_params reads, so the position must be computed first and for the final pointer.
const char glue_edit_object_guard[] = "Glue Edit Object Valiation";

// Uses the same float_to_pixel that GLUE_OBJECT::scale_object uses to place a point, so lines,
// arcs and polygons agree with it. Circles and rectangles cut with whole instead.
static int round_pixel(double v) { return float_to_pixel(v); }

// The whole part toward zero, held to the int range.
static int whole(double v) {
    // Converting NaN or a value outside the int range to int is undefined in C++, so both are
    // settled before the cast. Otherwise 3.7 gives 3 and -3.7 gives -3.
    if (std::isnan(v)) return 0;
    double t = std::trunc(v);
    if (t >= 2147483647.0) return 2147483647;
    if (t <= -2147483648.0) return -2147483647 - 1;
    return (int)t;
}

// A sum of pixel positions held to the int range: a glue point far out
// saturates where it is scaled, and a drag must not carry it past.
static int sum(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v; }

// ---------------------------------------------------------------- the pattern

GLUE_EDIT_OBJECT::GLUE_EDIT_OBJECT(const char *guard, GLUE_OBJECT *g) : EDIT_OBJECT(g) {
    // The guard is compared by its text, so an equal string at another address also passes, while
    // null is refused.
    if (!guard || strcmp(guard, glue_edit_object_guard) != 0)
        X_FATAL("invalid call to glue edit object contructor\n");
    set_original_glue_object(g);
    // The flags are read before the values because get_param1 and get_param2 are fatal on a
    // parameter that was never set. An absent one leaves p1 or p2 at 0.
    p1_valid = g->is_param1_valid();
    p2_valid = g->is_param2_valid();
    if (p1_valid) p1 = g->get_param1();
    if (p2_valid) p2 = g->get_param2();
}

int GLUE_EDIT_OBJECT::origin_x() const { return get_ddev() ? get_ddev()->x_origin : 0; }
int GLUE_EDIT_OBJECT::origin_y() const { return get_ddev() ? get_ddev()->y_origin : 0; }

// The raw pointer is stored as the adjust position, but the glued objects receive Q: they follow
// the glue point, not the pointer.
void GLUE_EDIT_OBJECT::adjust(int x, int y) {
    set_adjust_position(x, y);
    POINT q = calc_position(x, y);
    adjust_all_glued_objects(q.x, q.y);
}

void GLUE_EDIT_OBJECT::draw_mark(POINT q) { draw_glue_point(q.x, q.y, get_colour() | 0x8000); }

void GLUE_EDIT_OBJECT::draw_alpha_object(int x, int y) {
    POINT q = calc_position(x, y);
    draw_mark(q);
    draw_alpha_all_glued_objects(q.x, q.y);
}

// Q is computed afresh rather than remembered. The caller must pass the position last drawn, and
// the host data that calc_position reads must not have changed in between, or the second mark
// lands elsewhere and both stay visible.
void GLUE_EDIT_OBJECT::erase_alpha_object(int x, int y) {
    POINT q = calc_position(x, y);
    draw_mark(q);  // exclusive or: drawn again, it goes
    erase_alpha_all_glued_objects(q.x, q.y);
}

// Zeroing the count lets the next fix_object make a glue object again instead of going on to the
// glued objects.
void GLUE_EDIT_OBJECT::reset_object(int x, int y) {
    fix_cnt = 0;
    reset_all_glued_objects(x, y);
}

// Q is a screen position, so the origin of the target frame is added back: Q.x 10 with x_origin
// 100 makes an object at 110. The result has no valid parameters yet; the caller sets them and
// receives the new object.
GLUE_OBJECT *GLUE_EDIT_OBJECT::make_glue_object(POINT q, DDEV *d) {
    if (!d) d = get_ddev();
    int ox = d ? d->x_origin : 0, oy = d ? d->y_origin : 0;
    return new GLUE_OBJECT(glue_object_guard, d, (int)((int64_t)q.x + ox), (int)((int64_t)q.y + oy), get_id(),
                           get_property(), is_visible(), is_connected());
}

GRAPHIC_OBJECT_CORE *GLUE_EDIT_OBJECT::fix_object(int x, int y, DDEV *d) {
    // This must run before set_new_params: the rectangle and polygon classes store the moved
    // corner or the turn here and read it there.
    POINT q = calc_position(x, y);
    // The first call yields the glue point itself. Later calls leave it alone and pass Q to the
    // objects glued to it.
    if (fix_cnt == 0) {
        GLUE_OBJECT *n = make_glue_object(q, d);
        set_new_params(n);
        fix_cnt++;
        return n;
    }
    return fix_glued_object(q.x, q.y, d);
}

// The kept parameters, each only when it was valid.
static void keep_params(GLUE_OBJECT *n, float p1, int v1, float p2, int v2) {
    // An absent parameter stays absent. This matters on saving, where a valid param2 adds a second
    // number to the record.
    if (v1) n->set_param1(p1);
    if (v2) n->set_param2(p2);
}

// ---------------------------------------------------------------- slide, move

GLUE_EDIT_OBJECT_SCSR::GLUE_EDIT_OBJECT_SCSR(const char *guard, GLUE_OBJECT *g, int, int)
    : GLUE_EDIT_OBJECT(guard, g) {
    // Fixed once, from the pixel position less the frame origin. The press point has no part in
    // it, and calc_position ignores the pointer as well.
    s = POINT{(int)((int64_t)g->get_x1() - origin_x()), (int)((int64_t)g->get_y1() - origin_y())};
}
POINT GLUE_EDIT_OBJECT_SCSR::calc_position(int, int) { return s; }
void GLUE_EDIT_OBJECT_SCSR::set_new_params(GLUE_OBJECT *n) { keep_params(n, p1, p1_valid, p2, p2_valid); }

// Keeps the distance from the press point to the glue point. With x1 at 120 and px at 100, ox is
// 20, and a pointer at 130 puts Q at 150. No origin is subtracted, so px must be measured like x1,
// while the later pointer is measured like Q.
GLUE_EDIT_OBJECT_MCSR::GLUE_EDIT_OBJECT_MCSR(const char *guard, GLUE_OBJECT *g, int px, int py)
    : GLUE_EDIT_OBJECT(guard, g), ox((int64_t)g->get_x1() - px), oy((int64_t)g->get_y1() - py) {}
POINT GLUE_EDIT_OBJECT_MCSR::calc_position(int x, int y) { return POINT{sum(x + ox), sum(y + oy)}; }
void GLUE_EDIT_OBJECT_MCSR::set_new_params(GLUE_OBJECT *n) { keep_params(n, p1, p1_valid, p2, p2_valid); }

GLUE_EDIT_OBJECT_MCSRconf::GLUE_EDIT_OBJECT_MCSRconf(const char *guard, GLUE_OBJECT *g, EDIT_OBJECT *host, int px,
                                                     int py)
    : GLUE_EDIT_OBJECT(guard, g), h(host), ox((int64_t)g->get_x1() - px), oy((int64_t)g->get_y1() - py) {}
// The point is first shifted as in a plain move, then the host's map_glue_point has the last word
// on where it lies.
POINT GLUE_EDIT_OBJECT_MCSRconf::calc_position(int x, int y) {
    return h->map_glue_point(sum(x + ox), sum(y + oy));
}
// Drawing and erasing both call draw_mark, so this override changes the two together and they
// still cancel.
void GLUE_EDIT_OBJECT_MCSRconf::draw_mark(POINT q) { draw_highlight_glue_point(q.x, q.y, get_colour() | 0x8000); }

// The glued objects restart from the point the host maps, not from the bare pointer as in the base
// class.
void GLUE_EDIT_OBJECT_MCSRconf::reset_object(int x, int y) {
    fix_cnt = 0;
    POINT q = h->map_glue_point(x, y);
    reset_all_glued_objects(q.x, q.y);
}

// ---------------------------------------------------------------- lines

GLUE_EDIT_OBJECT_LRCSR::GLUE_EDIT_OBJECT_LRCSR(const char *guard, GLUE_OBJECT *g, int px, int py)
    : GLUE_EDIT_OBJECT(guard, g), ox((int64_t)g->get_x1() - px), oy((int64_t)g->get_y1() - py) {}
POINT GLUE_EDIT_OBJECT_LRCSR::calc_position(int x, int y) { return POINT{sum(x + ox), sum(y + oy)}; }
// A position on a line needs one number, the share of the way from A to B, so param2 stays unset.
void GLUE_EDIT_OBJECT_LRCSR::set_new_params(GLUE_OBJECT *n) { n->set_param1(p1); }

// End B follows the pointer while A is read through the given addresses on each call. The two ints
// must therefore outlive this object, and a change to them moves the glue point.
GLUE_EDIT_OBJECT_LRCSRA::GLUE_EDIT_OBJECT_LRCSRA(const char *guard, GLUE_OBJECT *g, int &a_x, int &a_y, int bx_,
                                                 int by_, int px, int py)
    : GLUE_EDIT_OBJECT(guard, g), ax(&a_x), ay(&a_y), obx((int64_t)bx_ - px), oby((int64_t)by_ - py) {}

POINT GLUE_EDIT_OBJECT_LRCSRA::calc_position(int x, int y) {
    // Q is A plus the share p1 of the way to the moved B. With A at 0, obx 0, the pointer at 140
    // and p1 0.25, Q is 35. The difference is taken in double so that far ends cannot overflow an
    // int.
    return POINT{sum((int64_t)*ax + round_pixel(p1 * ((double)x + obx - *ax))),
                 sum((int64_t)*ay + round_pixel(p1 * ((double)y + oby - *ay)))};
}
void GLUE_EDIT_OBJECT_LRCSRA::set_new_params(GLUE_OBJECT *n) { n->set_param1(p1); }

GLUE_EDIT_OBJECT_LRCSRB::GLUE_EDIT_OBJECT_LRCSRB(const char *guard, GLUE_OBJECT *g, int ax_, int ay_, int &b_x,
                                                 int &b_y, int px, int py)
    : GLUE_EDIT_OBJECT(guard, g), bx(&b_x), by(&b_y), oax((int64_t)ax_ - px), oay((int64_t)ay_ - py) {}

POINT GLUE_EDIT_OBJECT_LRCSRB::calc_position(int x, int y) {
    // The mirror case: A follows the pointer and B is read through its addresses. With A moved to
    // 20, B at 100 and p1 0.25, Q is 20 + 0.25 * 80 = 40.
    int a_x = sum(x + oax), a_y = sum(y + oay);
    return POINT{sum((int64_t)a_x + round_pixel(p1 * ((double)*bx - a_x))),
                 sum((int64_t)a_y + round_pixel(p1 * ((double)*by - a_y)))};
}
void GLUE_EDIT_OBJECT_LRCSRB::set_new_params(GLUE_OBJECT *n) { n->set_param1(p1); }

GLUE_EDIT_OBJECT_LRCSRC::GLUE_EDIT_OBJECT_LRCSRC(const char *guard, GLUE_OBJECT *g, int &a_x, int &a_y, int &b_x,
                                                 int &b_y, int, int)
    : GLUE_EDIT_OBJECT(guard, g), ax(&a_x), ay(&a_y), bx(&b_x), by(&b_y) {}

// The line is broken at the pointer into A to pointer and pointer to B, and c is the first part's
// share of the joint length. With A (0,0), B (120,0) and the pointer at (60,80), both parts are
// 100 long and c is 0.5.
float GLUE_EDIT_OBJECT_LRCSRC::share(int x, int y) {
    float dax = (float)x - *ax, day = (float)y - *ay, dbx = (float)x - *bx, dby = (float)y - *by;
    float d1 = std::sqrt(dax * dax + day * day), d2 = std::sqrt(dbx * dbx + dby * dby);
    // A, B and the pointer all in one place: the glue point stays at A.
    return d1 + d2 > 0 ? d1 / (d1 + d2) : 0;
}

POINT GLUE_EDIT_OBJECT_LRCSRC::calc_position(int x, int y) {
    float c = share(x, y), e = p1;
    // The old share e is laid along the broken line. Up to c it falls on the first part, at e / c
    // from A. Beyond c it falls on the second, at (1 - e) / (1 - c) from B. With c 0.5, e 0.25
    // lies halfway from A to the pointer and e 0.75 halfway from B to it.
    if (e <= c) {
        if (c <= 0) return POINT{*ax, *ay};  // the pointer on A
        return POINT{sum((int64_t)*ax + round_pixel(((double)x - *ax) * e / c)),
                     sum((int64_t)*ay + round_pixel(((double)y - *ay) * e / c))};
    }
    // Reached only when e is above c, and needed because the next step divides by 1 - c.
    if (c >= 1) return POINT{*bx, *by};  // the pointer on B
    return POINT{sum((int64_t)*bx + round_pixel(((double)x - *bx) * (1 - e) / (1 - c))),
                 sum((int64_t)*by + round_pixel(((double)y - *by) * (1 - e) / (1 - c)))};
}

// The first two calls stand for the two new lines, and just one of them returns the glue object;
// the other returns null. From the third call on, Q goes to the glued objects.
GRAPHIC_OBJECT_CORE *GLUE_EDIT_OBJECT_LRCSRC::fix_object(int x, int y, DDEV *d) {
    POINT q = calc_position(x, y);
    float c = share(x, y), e = p1;
    if (fix_cnt == 0) {
        // Counted before the null return, so that the next call is taken for the second line.
        fix_cnt++;
        if (c < e) return nullptr;
        GLUE_OBJECT *n = make_glue_object(q, d);
        // The share is restated for the first line alone: e 0.25 with c 0.5 becomes 0.5. A tie of
        // e and c belongs to this line, as in calc_position.
        n->set_param1(c > 0 ? e / c : 0);
        return n;
    }
    if (fix_cnt == 1) {
        fix_cnt++;
        if (!(c < e)) return nullptr;
        GLUE_OBJECT *n = make_glue_object(q, d);
        // The same for the second line, measured from the pointer: e 0.9 with c 0.5 gives 1 - 0.1
        // / 0.5 = 0.8.
        n->set_param1(1 - (1 - e) / (1 - c));
        return n;
    }
    return fix_glued_object(q.x, q.y, d);
}

// ---------------------------------------------------------------- circles, rectangles

GLUE_EDIT_OBJECT_CRCSR::GLUE_EDIT_OBJECT_CRCSR(const char *guard, GLUE_OBJECT *g, int cx_, int cy_, int, int)
    : GLUE_EDIT_OBJECT(guard, g), cx(sum((int64_t)cx_ - origin_x())), cy(sum((int64_t)cy_ - origin_y())) {}

POINT GLUE_EDIT_OBJECT_CRCSR::calc_position(int x, int y) {
    // The pointer's distance from the centre is the new radius, and p1 and p2 are offsets in
    // radii. With the centre at (100,100), the pointer at (130,140) and parameters 1 and 0, the
    // radius is 50 and Q is (150,100).
    float dx = (float)x - cx, dy = (float)y - cy;
    float r = std::sqrt(dx * dx + dy * dy);
    return POINT{sum((int64_t)cx + whole(r * p1)), sum((int64_t)cy + whole(r * p2))};
}
void GLUE_EDIT_OBJECT_CRCSR::set_new_params(GLUE_OBJECT *n) {
    n->set_param1(p1);
    n->set_param2(p2);
}

GLUE_EDIT_OBJECT_RRCSR::GLUE_EDIT_OBJECT_RRCSR(const char *guard, GLUE_OBJECT *g, int ax, int ay, int bx, int by,
                                               int px, int py)
    : GLUE_EDIT_OBJECT(guard, g), oax((int64_t)ax - px), oay((int64_t)ay - py),
      ay_screen(sum((int64_t)ay - origin_y())), ax_screen(sum((int64_t)ax - origin_x())),
      bx_screen(sum((int64_t)bx - origin_x())), by_screen(sum((int64_t)by - origin_y())) {
    // The parameters count from the left and top edges, so they are turned round when B lies left
    // of or above A. With A at 200, B at 100 and p1 0.25, the point is at 125; q1 becomes 0.75,
    // and 200 - 0.75 * 100 is 125 again.
    q1 = bx < ax ? 1 - p1 : p1;
    q2 = by < ay ? 1 - p2 : p2;
}

POINT GLUE_EDIT_OBJECT_RRCSR::calc_position(int x, int y) {
    // The moved corner A is kept for set_new_params, which must know on which side of B it ended.
    last_ax = sum(x + oax);
    last_ay = sum(y + oay);
    return POINT{sum((int64_t)last_ax + whole(q1 * ((double)bx_screen - last_ax))),
                 sum((int64_t)last_ay + whole(q2 * ((double)by_screen - last_ay)))};
}

// A may have crossed B during the drag, so the side is judged again. With B at 100 and q1 0.75, A
// moved to 60 gives param1 0.75, while A at 200 gives 0.25.
void GLUE_EDIT_OBJECT_RRCSR::set_new_params(GLUE_OBJECT *n) {
    // A new rectangle starts with its left and top edges: measured from there.
    n->set_param1(bx_screen < last_ax ? 1 - q1 : q1);
    n->set_param2(by_screen < last_ay ? 1 - q2 : q2);
}

GLUE_EDIT_OBJECT_RRCSRx::GLUE_EDIT_OBJECT_RRCSRx(const char *guard, GLUE_OBJECT *g, int ax, int ay, int bx, int by,
                                                 int px, int py)
    : GLUE_EDIT_OBJECT_RRCSR(guard, g, ax, ay, bx, by, px, py) {
    // Only x follows the pointer, so y is settled once. The base constructor has already set q2
    // and ay_screen, and the origin cancels out of by - ay.
    fixed_y = sum((int64_t)ay_screen + whole(q2 * ((double)by - ay)));
}

POINT GLUE_EDIT_OBJECT_RRCSRx::calc_position(int x, int) {
    last_ax = sum(x + oax);
    return POINT{sum((int64_t)last_ax + whole(q1 * ((double)bx_screen - last_ax))), fixed_y};
}

void GLUE_EDIT_OBJECT_RRCSRx::set_new_params(GLUE_OBJECT *n) {
    n->set_param1(bx_screen < last_ax ? 1 - q1 : q1);
    // last_ay is not updated in this class, so the unmoved ay_screen decides the side for y.
    n->set_param2(by_screen < ay_screen ? 1 - q2 : q2);
}

GLUE_EDIT_OBJECT_RRCSRy::GLUE_EDIT_OBJECT_RRCSRy(const char *guard, GLUE_OBJECT *g, int ax, int ay, int bx, int by,
                                                 int px, int py)
    : GLUE_EDIT_OBJECT_RRCSR(guard, g, ax, ay, bx, by, px, py) {
    // The mirror of the x class: here x is settled once and only y follows the pointer.
    fixed_x = sum((int64_t)ax_screen + whole(q1 * ((double)bx - ax)));
}

POINT GLUE_EDIT_OBJECT_RRCSRy::calc_position(int, int y) {
    last_ay = sum(y + oay);
    return POINT{fixed_x, sum((int64_t)last_ay + whole(q2 * ((double)by_screen - last_ay)))};
}

void GLUE_EDIT_OBJECT_RRCSRy::set_new_params(GLUE_OBJECT *n) {
    // last_ax is not updated here, so the side for x comes from ax_screen.
    n->set_param1(bx_screen < ax_screen ? 1 - q1 : q1);
    n->set_param2(by_screen < last_ay ? 1 - q2 : q2);
}

// ---------------------------------------------------------------- groups, curves, arcs, polygons

GLUE_EDIT_OBJECT_GRCSR::GLUE_EDIT_OBJECT_GRCSR(const char *guard, GLUE_OBJECT *g, EDIT_OBJECT *box, int, int)
    : GLUE_EDIT_OBJECT(guard, g), r(box) {}

POINT GLUE_EDIT_OBJECT_GRCSR::calc_position(int x, int y) {
    // The corners come from the box object, so its own frame supplies the origin, not that of the
    // glue point.
    int ox = r->get_ddev() ? r->get_ddev()->x_origin : 0, oy = r->get_ddev() ? r->get_ddev()->y_origin : 0;
    int64_t x1 = (int64_t)r->get_x1(x, y) - ox, y1 = (int64_t)r->get_y1(x, y) - oy;
    int64_t x2 = (int64_t)r->get_x2(x, y) - ox, y2 = (int64_t)r->get_y2(x, y) - oy;
    // The corners may arrive in either order, so they are sorted before measuring from the smaller
    // one.
    int64_t xmin = x1 < x2 ? x1 : x2, xmax = x1 < x2 ? x2 : x1, ymin = y1 < y2 ? y1 : y2, ymax = y1 < y2 ? y2 : y1;
    // Both edge pixels count, hence the + 1: corners 10 and 109 are 100 wide, and p1 0.5 gives 10
    // + 50 = 60. The offset is cut before it is added, so the cut does not depend on the sign of
    // xmin.
    return POINT{whole((double)xmin + std::trunc(p1 * (double)(xmax - xmin + 1))),
                 whole((double)ymin + std::trunc(p2 * (double)(ymax - ymin + 1)))};
}

GRAPHIC_OBJECT_CORE *GLUE_EDIT_OBJECT_GRCSR::fix_object(int x, int y, DDEV *d) {
    // The first call makes nothing for the glue point itself, but is still counted so that later
    // calls reach the glued objects.
    if (fix_cnt == 0) {
        fix_cnt++;
        return nullptr;
    }
    POINT q = calc_position(x, y);
    return fix_glued_object(q.x, q.y, d);
}

GLUE_EDIT_OBJECT_VRCSR::GLUE_EDIT_OBJECT_VRCSR(const char *guard, GLUE_OBJECT *g, EDIT_OBJECT *&c1,
                                               EDIT_OBJECT *&c2, float tt, int, int)
    : GLUE_EDIT_OBJECT(guard, g), e1(&c1), e2(&c2), t(tt) {}

POINT GLUE_EDIT_OBJECT_VRCSR::calc_position(int x, int y) {
    int ox = origin_x(), oy = origin_y();
    // Read through the caller's variables each time, so a control object replaced there is picked
    // up.
    EDIT_OBJECT *a = *e1, *b = *e2;
    auto sx = [ox](int v) { return sum((int64_t)v - ox); };
    auto sy = [oy](int v) { return sum((int64_t)v - oy); };
    // The two ends of each of the two edit objects give the four points of the curve, and the
    // point at t is taken from them.
    return calc_curv_point(sx(a->get_x1(x, y)), sy(a->get_y1(x, y)), sx(a->get_x2(x, y)), sy(a->get_y2(x, y)),
                           sx(b->get_x1(x, y)), sy(b->get_y1(x, y)), sx(b->get_x2(x, y)), sy(b->get_y2(x, y)), t);
}

GLUE_EDIT_OBJECT_ARCSR::GLUE_EDIT_OBJECT_ARCSR(const char *guard, GLUE_OBJECT *g, EDIT_OBJECT *arc, int, int)
    : GLUE_EDIT_OBJECT(guard, g), e(arc) {}

POINT GLUE_EDIT_OBJECT_ARCSR::calc_position(int x, int y) {
    ED_ARC_PARAM a = e->get_ed_arc_param(x, y);
    // p1 is a share of the span, as in GLUE_OBJECT::fix_to_arc. With start 0 and p1 0.5 on a half
    // turn, the angle is a quarter turn and Q lies one radius from the centre along y.
    double ang = abs_angle(a.start + a.span * p1);
    return POINT{round_pixel(cos(ang) * a.r + a.xc - origin_x()), round_pixel(sin(ang) * a.r + a.yc - origin_y())};
}

GLUE_EDIT_OBJECT_PRCSR::GLUE_EDIT_OBJECT_PRCSR(const char *guard, GLUE_OBJECT *g, EDIT_OBJECT *poly, int, int)
    : GLUE_EDIT_OBJECT(guard, g), e(poly) {}

POINT GLUE_EDIT_OBJECT_PRCSR::calc_position(int x, int y) {
    ED_POLYGON_PARAM pp = e->get_ed_polygon_param(x, y);
    T_MATRIX m;
    m.rotate_RAD(pp.angle);
    m.scale(pp.r, pp.r);
    // apply writes its result into its arguments, so copies are passed and p1 and p2 stay good for
    // the next pointer position.
    float u = p1, v = p2;
    m.apply(u, v);
    // Kept for set_new_params, which has no pointer position from which to ask for the angles
    // again.
    turn = pp.vertex_angle + pp.angle;
    return POINT{round_pixel(pp.xc - origin_x() + u), round_pixel(pp.yc - origin_y() + v)};
}

// The parameters are turned but not scaled: they stay in radii, the form fix_to_polygon multiplies
// by r.
void GLUE_EDIT_OBJECT_PRCSR::set_new_params(GLUE_OBJECT *n) {
    T_MATRIX m;
    m.rotate_RAD((float)abs_angle(turn));
    float u = p1, v = p2;
    m.apply(u, v);
    n->set_param1(u);
    n->set_param2(v);
}
