// The curve's edit objects: the band through the control line edit
// objects' points, the replacement curve and its glued ends, the glue
// point slide, the new curve and the end pulled after a glue point.
#include "shapes/curve_edit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "objects/glue_edit_object.h"
#include "objects/glue_object.h"
#include "objects/property.h"
#include "raster/curve.h"
#include "raster/line.h"
#include "settings/err_log.h"
#include "shapes/big_outline.h"
#include "shapes/line.h"

// The constructors below hand this to check_shape_guard together with the caller's guard. The
// check stands in a comma expression inside the base initialiser, so it runs before any part of
// the object is built.
const char CURVE_EDIT_OBJECT_GUARD[] = "Curve Edit Object Valiation";

namespace {
const char *edit_message() { return shape_kind(GRAPHIC_OBJECT_CURVE)->edit_message; }
PROPERTY *default_curve_property() {
    // Gives a new property each time, built from the default one if there is one. fix_object of
    // the new curve deletes the one it gets here after use.
    return DEFAULT_PROPERTY::default_property ? new CURVE_PROPERTY(DEFAULT_PROPERTY::default_property)
                                              : new CURVE_PROPERTY();
}
PROPERTY *default_line_property() {
    return DEFAULT_PROPERTY::default_property ? new LINE_PROPERTY(DEFAULT_PROPERTY::default_property)
                                              : new LINE_PROPERTY();
}
int glue_index_of(GRAPHIC_OBJECT_CORE *o, GLUE_OBJECT *g) {
    for (int i = 0, n = glue_count(o); i < n; i++)
        if (glue_get(o, i) == g) return i;
    // A glue object that isn't on o gives 0, the same answer as the first one, so the caller can't
    // tell the two apart.
    return 0;
}
// The four points of the two control line edit objects for the pointer,
// document pixels.
void drag_points(EDIT_OBJECT *a, EDIT_OBJECT *b, int x, int y, POINT p[4]) {
    // Line a runs from the curve's start to its first control point and line b from the second
    // control point to its end, so reading them in turn gives the four curve points in drawing
    // order.
    p[0] = POINT{a->get_x1(x, y), a->get_y1(x, y)};
    p[1] = POINT{a->get_x2(x, y), a->get_y2(x, y)};
    p[2] = POINT{b->get_x1(x, y), b->get_y1(x, y)};
    p[3] = POINT{b->get_x2(x, y), b->get_y2(x, y)};
}
void band(EDIT_OBJECT *self, EDIT_OBJECT *a, EDIT_OBJECT *b, int x, int y) {
    POINT p[4];
    drag_points(a, b, x, y, p);
    // The points are document pixels and the band is drawn in the window, so the frame origin is
    // taken off each one.
    float ox = (float)frame_x_origin(self->get_ddev()), oy = (float)frame_y_origin(self->get_ddev());
    draw_curve_band(p[0].x - ox, p[0].y - oy, p[1].x - ox, p[1].y - oy, p[2].x - ox, p[2].y - oy, p[3].x - ox,
                    p[3].y - oy, self->get_colour());
}
// The curve the two control line edit objects build (their first fix).
CURVE_OBJECT *fix_curve(EDIT_OBJECT *self, EDIT_OBJECT *a, EDIT_OBJECT *b, int x, int y, DDEV *d) {
    // Both lines are fixed for the same pointer and handed to the new curve. It keeps the id,
    // property, visibility and connected state of the edited one, so what refers to the curve by
    // id still finds it. Callers guard this with their fixed count.
    LINE_OBJECT *l1 = get_line_object(a->fix_object(x, y, d));
    LINE_OBJECT *l2 = get_line_object(b->fix_object(x, y, d));
    return new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, d, l1, l2, self->get_id(), self->get_property(),
                            self->is_visible(), self->is_connected());
}
}  // namespace

void draw_curve_band(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int colour) {
    CURVE_BOX b = curve_extent(x0, y0, x1, y1, x2, y2, x3, y3);
    // The box is widened to take in the control points, so a curve that is itself small but has a
    // distant control point is also measured as large below.
    for (double v : {x1, x2}) b.x1 = std::fmin(b.x1, v), b.x2 = std::fmax(b.x2, v);
    for (double v : {y1, y2}) b.y1 = std::fmin(b.y1, v), b.y2 = std::fmax(b.y2, v);
    if (!box_meets_clip(b.x1, b.y1, b.x2, b.y2)) return;
    // Only a box within OUTLINE_LIMIT both ways goes to the curve raster in one piece; anything
    // larger is drawn as straight chords.
    if (b.x2 - b.x1 <= OUTLINE_LIMIT && b.y2 - b.y1 <= OUTLINE_LIMIT) {
        draw_dither_curve(x0, y0, x1, y1, x2, y2, x3, y3, 0, 0, 1, colour | 0x8000);
        return;
    }
    FPOINT prev{x0, y0};
    // The parameter runs from 1/23 to 23/23, which is exactly 1, so the last chord ends on the
    // curve's end. Each chord starts where the previous one stopped, which leaves no gaps.
    for (int i = 1; i <= 23; i++) {
        FPOINT q = fcalc_curv_point(x0, y0, x1, y1, x2, y2, x3, y3, (float)i / 23);
        draw_dither_line(to_pixel(prev.x, 1), to_pixel(prev.y, 1), to_pixel(q.x, 1), to_pixel(q.y, 1),
                         colour | 0x8000, 31, 7);
        prev = q;
    }
}

// ---------------------------------------------------------------- MCSS
CURVE_EDIT_OBJECT_MCSS::CURVE_EDIT_OBJECT_MCSS(const char *guard, CURVE_OBJECT *c, int x, int y, EDIT_OBJECT *e1,
                                               EDIT_OBJECT *e2)
    : EDIT_OBJECT((check_shape_guard(guard, CURVE_EDIT_OBJECT_GUARD, edit_message()), c)), ctl1(e1), ctl2(e2),
      p1_glued_to(c->get_p1_glued_to()), p2_glued_to(c->get_p2_glued_to()), start_edited(e1->is_p1_being_edited()),
      end_edited(e2->is_p2_being_edited()) {
    // The glue points follow the control line edit objects held at the
    // time, also after they are replaced.
    add_glue_edit_objects(c, this, [&](GLUE_OBJECT *g) {
        // The glue edit object is given ctl1 and ctl2 as they are now and the glue point's param1,
        // its place along the curve.
        return new GLUE_EDIT_OBJECT_VRCSR(glue_edit_object_guard, g, ctl1, ctl2, g->get_param1(), x, y);
    });
    // Set once everything else is in place and zeroed by the destructor.
    // get_mcss_curve_edit_object accepts an object only if it carries this value.
    tag = 0x12230abcu;
}

CURVE_EDIT_OBJECT_MCSS::~CURVE_EDIT_OBJECT_MCSS() {
    // The control line edit objects belong to this one from construction on, including those put
    // in later through set_ctl_line1 and set_ctl_line2.
    delete ctl1;
    delete ctl2;
    tag = 0;
}

CURVE_EDIT_OBJECT_MCSS *get_mcss_curve_edit_object(EDIT_OBJECT *e) {
    // validate_edit_object answers nonzero for a bad object. The derived object's address then
    // goes to the void overload, which repeats the check and adds type and tag.
    if (!e || e->validate_edit_object()) X_FATAL("invalid EDIT_OBJECT\n");
    return get_mcss_curve_edit_object(e->get_derived_object());
}
CURVE_EDIT_OBJECT_MCSS *get_mcss_curve_edit_object(void *p) {
    // The pointer must have been an EDIT_OBJECT before it became void, as the cast can't check
    // that. The type is compared before the cast down and the tag after it, since the tag exists
    // only in the MCSS type.
    EDIT_OBJECT *e = static_cast<EDIT_OBJECT *>(p);
    if (!e || e->validate_edit_object()) X_FATAL("invalid EDIT_OBJECT\n");
    CURVE_EDIT_OBJECT_MCSS *m = e->get_edit_object_type() == curve_edit_object_mcss_edit_object_type
                                    ? static_cast<CURVE_EDIT_OBJECT_MCSS *>(e)
                                    : nullptr;
    if (!m || m->get_tag() != 0x12230abcu) X_FATAL("invalid CURVE_EDIT_OBJECT_MCSS\n");
    return m;
}

void CURVE_EDIT_OBJECT_MCSS::set_ctl_line1(EDIT_OBJECT *e) {
    // The old edit object is deleted first, so e must be a different one, and anything to be taken
    // from the old one has to be read before the call.
    delete ctl1;
    ctl1 = e;
}
void CURVE_EDIT_OBJECT_MCSS::set_ctl_line2(EDIT_OBJECT *e) {
    delete ctl2;
    ctl2 = e;
}

void CURVE_EDIT_OBJECT_MCSS::draw_alpha_object(int x, int y) {
    band(this, ctl1, ctl2, x, y);
    if (ctl1->is_visible()) ctl1->draw_alpha_object(x, y);
    if (ctl2->is_visible()) ctl2->draw_alpha_object(x, y);
    draw_alpha_all_glued_objects(x, y);
}
void CURVE_EDIT_OBJECT_MCSS::erase_alpha_object(int x, int y) {
    // Erasing goes through the same steps as drawing, the same band in the same colour included,
    // so it needs the x and y of the draw it takes back.
    band(this, ctl1, ctl2, x, y);
    if (ctl1->is_visible()) ctl1->erase_alpha_object(x, y);
    if (ctl2->is_visible()) ctl2->erase_alpha_object(x, y);
    erase_alpha_all_glued_objects(x, y);
}

void CURVE_EDIT_OBJECT_MCSS::reset_object(int x, int y) {
    // Clearing the count lets fix_object build a curve again. The control lines are reset along
    // with it, because that curve is made from their fixed lines.
    fixed = 0;
    ctl1->reset_object(x, y);
    ctl2->reset_object(x, y);
    reset_all_glued_objects(x, y);
}

GRAPHIC_OBJECT_CORE *CURVE_EDIT_OBJECT_MCSS::fix_object(int x, int y, DDEV *d) {
    // The first call returns the curve and later ones go on to the glued objects, so a caller can
    // keep calling to collect what the drag made.
    if (fixed) return fix_glued_object(x, y, d);
    CURVE_OBJECT *c = fix_curve(this, ctl1, ctl2, x, y, d);
    // Kept for get_fixed_object, through which an end pulled after a glue point finds this curve
    // and sets its glue id.
    fixed_curve = c;
    GLUE_OBJECT *parent = get_parent_glue_object();
    auto keep = [&](GLUE_POINT_ID id, int edited, int px, int py) {
        // Decides what an end is glued to after the move. An edited end lying on the parent glue
        // object takes that one's id. Otherwise the old id stays if its glue object is still at
        // the end, and an end dragged away from it comes out with an empty id.
        if (parent && edited && parent->has_point(px, py)) return parent->get_glue_point_id();
        if (id.valid()) {
            GLUE_OBJECT *g = id.get_glue_point();
            if (g && g->has_point(px, py)) return id;
        }
        return GLUE_POINT_ID();
    };
    // The ends are tested where the new curve has them, not where the pointer is, so this has to
    // follow fix_curve.
    c->set_p1_glued_to(keep(p1_glued_to, start_edited, c->get_x1(), c->get_y1()));
    c->set_p2_glued_to(keep(p2_glued_to, end_edited, c->get_x2(), c->get_y2()));
    fix_all_glue_points(c, x, y, d);
    glue_fix_all_params(c);
    fixed++;
    return c;
}

GRAPHIC_OBJECT_CORE *CURVE_EDIT_OBJECT_MCSS::get_fixed_object() { return fixed_curve; }

int CURVE_EDIT_OBJECT_MCSS::get_ax() { return ctl1->get_ax(); }
int CURVE_EDIT_OBJECT_MCSS::get_ay() { return ctl1->get_ay(); }
int CURVE_EDIT_OBJECT_MCSS::get_bx() { return ctl2->get_bx(); }
int CURVE_EDIT_OBJECT_MCSS::get_by() { return ctl2->get_by(); }
// Moving an end moves its whole control line, so the control point keeps
// its place beside it.
void CURVE_EDIT_OBJECT_MCSS::set_ax(int v) {
    // Both values are read before either is set, since the shift is worked out from the old
    // position. With the end at 10, the control point at 30 and v = 15, the control point goes to
    // 30 + 15 - 10 = 35. The sum is done in 64 bits and then clamped, so it can't wrap.
    int a = ctl1->get_ax(), b = ctl1->get_bx();
    ctl1->set_ax(v);
    ctl1->set_bx(clamp_pixel((int64_t)b + v - a));
}
void CURVE_EDIT_OBJECT_MCSS::set_ay(int v) {
    int a = ctl1->get_ay(), b = ctl1->get_by();
    ctl1->set_ay(v);
    ctl1->set_by(clamp_pixel((int64_t)b + v - a));
}
void CURVE_EDIT_OBJECT_MCSS::set_bx(int v) {
    int a = ctl2->get_ax(), b = ctl2->get_bx();
    ctl2->set_ax(clamp_pixel((int64_t)a + v - b));
    ctl2->set_bx(v);
}
void CURVE_EDIT_OBJECT_MCSS::set_by(int v) {
    int a = ctl2->get_ay(), b = ctl2->get_by();
    ctl2->set_ay(clamp_pixel((int64_t)a + v - b));
    ctl2->set_by(v);
}

// ---------------------------------------------------------------- NEW_OBJ
CURVE_EDIT_OBJECT_NEW_OBJ::CURVE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int a, int b, int c, int e, int col)
    : EDIT_OBJECT((check_shape_guard(guard, CURVE_EDIT_OBJECT_GUARD, edit_message()), d), default_curve_property()),
      x1(a), y1(b), x4(c), y4(e), colour(col) {}

void CURVE_EDIT_OBJECT_NEW_OBJ::draw_alpha_object(int x, int y) {
    // The stored ends are relative to the edit base, which is added here, while the pointer is
    // used as it comes. It serves as both control points, so the curve bends towards it.
    float xb = (float)shape_edit_xbase(), yb = (float)shape_edit_ybase();
    draw_curve_band(x1 + xb, y1 + yb, (float)x, (float)y, (float)x, (float)y, x4 + xb, y4 + yb, colour);
}

GRAPHIC_OBJECT_CORE *CURVE_EDIT_OBJECT_NEW_OBJ::fix_object(int x, int y, DDEV *d) {
    // Only the first call makes a curve; later ones return null.
    if (fixed++) return nullptr;
    // The ends need both the frame origin and the edit base to become document pixels, the pointer
    // only the origin. With an origin of 100 and a base of 5, a stored 20 becomes 125 and a
    // pointer at 40 becomes 140. The 64 bit operands keep the sums from overflowing before the
    // clamp.
    int64_t ox = frame_x_origin(d), oy = frame_y_origin(d), xb = shape_edit_xbase(), yb = shape_edit_ybase();
    int sx = clamp_pixel(x1 + ox + xb), sy = clamp_pixel(y1 + oy + yb);
    int ex = clamp_pixel(x4 + ox + xb), ey = clamp_pixel(y4 + oy + yb);
    int px = clamp_pixel(x + ox), py = clamp_pixel(y + oy);
    PROPERTY *lp = default_line_property();
    // The two lines meet at the pointer: the first ends there and the second starts there, which
    // puts both control points on one pixel.
    LINE_OBJECT *l1 = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, d, sx, sy, px, py, -1, lp, 0, 0);
    LINE_OBJECT *l2 = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, d, px, py, ex, ey, -1, lp, 0, 0);
    // One property serves both lines, so it can go only after the second has been built.
    delete lp;
    PROPERTY *cp = default_curve_property();
    CURVE_OBJECT *c = new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, d, l1, l2, -1, cp, 1, 0);
    delete cp;
    return c;
}

// ---------------------------------------------------------------- ADJA / ADJB
CURVE_EDIT_OBJECT_ADJ::CURVE_EDIT_OBJECT_ADJ(const char *guard, CURVE_OBJECT *c, EDIT_OBJECT *p, int b)
    : EDIT_OBJECT((check_shape_guard(guard, CURVE_EDIT_OBJECT_GUARD, edit_message()), c)), partner(p), end_b(b) {}

// The partner's end closes in on (x, y) by halves of the gap, its whole
// control line with it, until within a pixel or no longer moving.
void CURVE_EDIT_OBJECT_ADJ::adjust(int x, int y) {
    set_adjust_position(x, y);
    // The end is read again through these each time, because the setters and the partner's adjust
    // may leave it somewhere other than asked. end_b picks the curve's second end.
    auto gx = [&] { return end_b ? partner->get_bx() : partner->get_ax(); };
    auto gy = [&] { return end_b ? partner->get_by() : partner->get_ay(); };
    int64_t dx = (int64_t)x - gx(), dy = (int64_t)y - gy();
    // Division drops the fraction, so a gap of 10 shrinks to 5, 3, 2 and then 1, where the loop
    // stops. A gap of 2 or more still gives a step of at least 1.
    while (std::llabs(dx) > 1 || std::llabs(dy) > 1) {
        int a = gx(), b = gy();
        int nx = clamp_pixel(a + dx / 2), ny = clamp_pixel(b + dy / 2);
        if (end_b) {
            partner->set_bx(nx);
            partner->set_by(ny);
        } else {
            partner->set_ax(nx);
            partner->set_ay(ny);
        }
        partner->adjust();
        int a2 = gx(), b2 = gy();
        // Ends the loop if the end is held back, by the clamp or by the partner's adjust; without
        // this it would go on asking for the same step.
        if (a2 == a && b2 == b) break;
        dx = (int64_t)x - a2;
        dy = (int64_t)y - b2;
    }
}

const char *CURVE_EDIT_OBJECT_ADJ::get_dump_info() {
    // The text lives in a buffer of this object, so the pointer is good until the next call or the
    // object's end.
    snprintf(info, sizeof info, " -> 0x%08X", (unsigned)(uintptr_t)partner);
    return info;
}

GRAPHIC_OBJECT_CORE *CURVE_EDIT_OBJECT_ADJ::fix_object(int, int, DDEV *) {
    // The partner stands earlier in the drag and has built its curve by now.
    GRAPHIC_OBJECT_CORE *made = partner->get_fixed_object();
    // This edit object makes nothing of its own and always returns null. On the first call it
    // overwrites the glue id the partner's fix gave the pulled end with the id of the glue point
    // that pulled it; if the partner has no curve, nothing is set.
    if (!fixed++ && made) {
        CURVE_OBJECT *c = get_curve_object(made);
        if (end_b) c->set_p2_glued_to(get_parent_glue_point_id());
        else c->set_p1_glued_to(get_parent_glue_point_id());
    }
    return nullptr;
}

// ---------------------------------------------------------------- EDX
CURVE_EDIT_OBJECT_EDX::CURVE_EDIT_OBJECT_EDX(const char *guard, CURVE_OBJECT *c, GLUE_OBJECT *g, int x, int y,
                                             EDIT_OBJECT *e1, EDIT_OBJECT *e2)
    : EDIT_OBJECT((check_shape_guard(guard, CURVE_EDIT_OBJECT_GUARD, edit_message()), c)), ctl1(e1), ctl2(e2),
      p1_glued_to(c->get_p1_glued_to()), p2_glued_to(c->get_p2_glued_to()) {
    // With no glue object given, the slide takes the glue point at index 0.
    add_slide_glue_edit_objects(c, this, g ? glue_index_of(c, g) : 0, x, y);
}

CURVE_EDIT_OBJECT_EDX::~CURVE_EDIT_OBJECT_EDX() {
    // As in MCSS, the two control line edit objects belong to this one.
    delete ctl1;
    delete ctl2;
}

void CURVE_EDIT_OBJECT_EDX::draw_alpha_object(int x, int y) {
    band(this, ctl1, ctl2, x, y);
    if (ctl1->is_visible()) ctl1->draw_alpha_object(x, y);
    if (ctl2->is_visible()) ctl2->draw_alpha_object(x, y);
    draw_alpha_all_glued_objects(x, y);
}
void CURVE_EDIT_OBJECT_EDX::erase_alpha_object(int x, int y) {
    band(this, ctl1, ctl2, x, y);
    if (ctl1->is_visible()) ctl1->erase_alpha_object(x, y);
    if (ctl2->is_visible()) ctl2->erase_alpha_object(x, y);
    erase_alpha_all_glued_objects(x, y);
}

namespace {
// The raster's parameter extrapolates along its nearest chord: held to the
// curve, and its start where it finds none.
float clamped_param(float t) { return t > 1 ? 1.f : t > 0 ? t : 0.f; }
}  // namespace

POINT CURVE_EDIT_OBJECT_EDX::map_glue_point(int x, int y) {
    POINT p[4];
    // The control lines were built as ones that stay, so the pointer passed makes no difference
    // and (0, 0) will do.
    drag_points(ctl1, ctl2, 0, 0, p);
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    // x and y are window pixels, so the curve is moved into the window before the nearest
    // parameter is sought. The point returned is therefore a window pixel too, on the curve.
    for (POINT &q : p) q = POINT{clamp_pixel((int64_t)q.x - ox), clamp_pixel((int64_t)q.y - oy)};
    float t = clamped_param(calc_curve_param((float)p[0].x, (float)p[0].y, (float)p[1].x, (float)p[1].y,
                                             (float)p[2].x, (float)p[2].y, (float)p[3].x, (float)p[3].y, (float)x,
                                             (float)y));
    return calc_curv_point(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, t);
}

GRAPHIC_OBJECT_CORE *CURVE_EDIT_OBJECT_EDX::fix_object(int x, int y, DDEV *d) {
    if (fixed) return fix_glued_object(x, y, d);
    CURVE_OBJECT *c = fix_curve(this, ctl1, ctl2, x, y, d);
    // The ends don't move in a slide, so their glue ids carry over without the position test that
    // MCSS makes.
    c->set_p1_glued_to(p1_glued_to);
    c->set_p2_glued_to(p2_glued_to);
    fix_all_glue_points(c, x, y, d);
    // Works the parameter out again from where the glue point now lies on the new curve. Both are
    // in document pixels here, so no origin is taken off. It has to come after
    // fix_all_glue_points, which settles the position read here, and a curve without glue points
    // skips it.
    if (glue_count(c) > 0) {
        GLUE_OBJECT *g = glue_get(c, 0);
        POINT p[4];
        c->get_points(p);
        g->set_param1(clamped_param(calc_curve_param((float)p[0].x, (float)p[0].y, (float)p[1].x, (float)p[1].y,
                                                     (float)p[2].x, (float)p[2].y, (float)p[3].x, (float)p[3].y,
                                                     (float)g->get_x1(), (float)g->get_y1())));
    }
    glue_fix_all_params(c);
    fixed++;
    return c;
}
