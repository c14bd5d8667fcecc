// CURVE_OBJECT under the pointer: the hit distance, the grab codes and the
// edit objects they build, the ends following other objects, and the
// curve's answers to the contact and touch questions.
#include <cstdlib>
#include <initializer_list>

#include "objects/glue_object.h"
#include "objects/property.h"
#include "settings/err_log.h"
#include "shapes/curve.h"
#include "shapes/curve_edit.h"
#include "shapes/line.h"
#include "shapes/line_edit.h"
#include "shapes/shape_common.h"

// ---------------------------------------------------------------- hit testing
int CURVE_OBJECT::distance_to_object(int x, int y, int limit) {
    // Distances are compared as unsigned, so a miss of -1 becomes the largest value and loses to
    // every real distance. When the curve and its visible control lines all miss, best is still
    // that value and the cast back on return gives -1 again.
    unsigned best;
    const CURVE_SEG &s = get_curve_seg();
    // A segment of length 0 is measured here as a plain point distance and never reaches
    // distance_to_curve_seg.
    if (s.len == 0) {
        // A curve on one pixel is that pixel.
        wide_t ex = (wide_t)x - get_x1(), ey = (wide_t)y - get_y1();
        best = (unsigned)wide_distance_result(ex * ex + ey * ey, limit);
    } else {
        best = (unsigned)distance_to_curve_seg(&s, x, y, limit);
    }
    // A hidden control line can't be hit, so with both hidden only the curve itself counts.
    for (LINE_OBJECT *l : {ctl_line1, ctl_line2})
        if (l->is_visible()) {
            unsigned d = (unsigned)l->distance_to_object(x, y, limit);
            if (d < best) best = d;
        }
    return (int)best;
}

int CURVE_OBJECT::has_point(int x, int y) {
    // Only the two ends count, not the body of the curve or its control points. The squared offset
    // may be at most 4: a pointer off by (1, 1) gives 2 and matches, one off by (2, 1) gives 5 and
    // does not. The differences are taken in 64 bits so that far apart coordinates can't overflow.
    auto near = [&](int px, int py) {
        int64_t dx = (int64_t)x - px, dy = (int64_t)y - py;
        return squared_offset(dx, dy) <= 4;
    };
    return near(get_x1(), get_y1()) || near(get_x2(), get_y2());
}

int CURVE_OBJECT::get_curve_edge(int x, int y) {
    const CURVE_SEG &s = get_curve_seg();
    unsigned r0 = (unsigned)(s.len ? distance_to_curve_seg(&s, x, y, 12)
                                           : wide_distance_result(((wide_t)x - get_x1()) * ((wide_t)x - get_x1()) +
                                                                      ((wide_t)y - get_y1()) * ((wide_t)y - get_y1()),
                                                                  12));
    // A hidden control line gets the same value as a miss, so it can't win below.
    unsigned r1 = ctl_line1->is_visible() ? (unsigned)ctl_line1->distance_to_object(x, y, 12) : (unsigned)-1;
    unsigned r2 = ctl_line2->is_visible() ? (unsigned)ctl_line2->distance_to_object(x, y, 12) : (unsigned)-1;
    if (r0 == (unsigned)-1 && r1 == (unsigned)-1 && r2 == (unsigned)-1) return -1;
    // Ties go to the control lines, and to the second over the first.
    int chosen = 0;
    if (r1 <= r0) chosen = 1;
    if ((r0 < r1 ? r0 : r1) >= r2) chosen = 2;
    if (chosen == 0) return 0;
    if (chosen == 1) {
        switch (ctl_line1->get_line_edge(x, y)) {
        case 1: return 1;
        case 2: return 2;
        case -1: return -1;
        default: return 5;
        }
    }
    switch (ctl_line2->get_line_edge(x, y)) {
    case 1: return 4;
    case 2: return 3;
    case -1: return -1;
    default: return 6;
    }
}

// ---------------------------------------------------------------- grabs
namespace {
void append_and_connect(EDIT_OBJECT_CONTEXT *ctx, EDIT_OBJECT *e, GRAPHIC_OBJECT_CORE *o) {
    // The list is the context's own, so the object becomes part of the current drag before its
    // glue points are connected to o.
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(o);
}
EDIT_OBJECT *line_edit(int kind, LINE_OBJECT *l, int x, int y) {
    const char *g = LINE_EDIT_OBJECT_GUARD;
    // The letters are those of the table in build_curve_item; 'S' has no case of its own and takes
    // the default, a line that stays put.
    switch (kind) {
    case 'M': return new LINE_EDIT_OBJECT_MASB(g, l, x, y);
    case 'm': return new LINE_EDIT_OBJECT_SAMB(g, l, x, y);
    case 'W': return new LINE_EDIT_OBJECT_MAMB(g, l, x, y);
    default: return new LINE_EDIT_OBJECT_SASB(g, l, x, y);
    }
}
}  // namespace

void CURVE_OBJECT::build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // The code decides first whether the curve is hit at all. A glue point under the pointer then
    // takes precedence over it and starts a slide along the curve, and only without one does the
    // code choose what moves.
    int code = get_curve_edge(x, y);
    if (code == -1) return;
    int g = glue_find(this, x, y, 0);
    if (g >= 0) build_curve_edx_item(ctx, g, x, y);
    else build_curve_item(ctx, x, y, code);
}

void CURVE_OBJECT::build_curve_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int code) {
    // Per code: the edit objects of control lines 1 and 2 (M: first end
    // moves, m: second end moves, W: whole line, S: stays) and the end
    // whose used flag it sets.
    static const struct {
        char l1, l2;
        int end;
    } table[] = {{0, 0, 0}, {'M', 'S', 1}, {'m', 'S', 1}, {'S', 'm', 2}, {'S', 'M', 2}, {'W', 'S', 1}, {'S', 'W', 2}};
    // Code 0 is the whole curve and leaves here, so row 0 of the table is only there to let the
    // codes index it directly.
    if (code == 0) {
        build_curve_item_move(ctx, x, y);
        return;
    }
    if (code == -1) return;
    // This check keeps the table index in range and has to stay ahead of the first use of
    // table[code].
    if (code < 1 || code > 6) X_FATAL("invalid curve edit object type = %d\n", code);
    if (table[code].end == 1) p1_used = 1;
    else p2_used = 1;
    EDIT_OBJECT *e1 = line_edit(table[code].l1, ctl_line1, x, y);
    EDIT_OBJECT *e2 = line_edit(table[code].l2, ctl_line2, x, y);
    // The new edit object takes over e1 and e2 and deletes them in its destructor.
    append_and_connect(ctx, new CURVE_EDIT_OBJECT_MCSS(CURVE_EDIT_OBJECT_GUARD, this, x, y, e1, e2), this);
}

void CURVE_OBJECT::build_curve_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y) {
    // A slide needs the whole curve at rest, so it is refused, with a report, once either end
    // belongs to another edit object.
    if (p1_used || p2_used) {
        X_REPORT("invalid use of method, cannot cope with 'p1_used==TRUE or p2_used==TRUE'\n");
        return;
    }
    // Both flags are set although neither end moves. That makes later requests to pull an end or
    // move the curve return early, and the slide keeps a fixed curve to run along.
    p1_used = p2_used = 1;
    EDIT_OBJECT *e1 = line_edit('S', ctl_line1, x, y);
    EDIT_OBJECT *e2 = line_edit('S', ctl_line2, x, y);
    append_and_connect(
        ctx, new CURVE_EDIT_OBJECT_EDX(CURVE_EDIT_OBJECT_GUARD, this, glue_get(this, glue), x, y, e1, e2), this);
}

void CURVE_OBJECT::build_curve_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // Both ends are already taken, by a whole move or a slide, so there is nothing left to add.
    if (p1_used && p2_used) return;
    EDIT_OBJECT_LIST *own = ctx->get_edit_object_list();
    if (p1_used || p2_used) {
        // One used flag means that an edit object with this curve's id was built earlier, so
        // failing to find it is fatal.
        EDIT_OBJECT *e = own->find_item(get_id());
        if (!e) X_FATAL("could not find object edit param for line %d\n", (int)get_id());
        if (e->get_parent_edit_object_list() != own) {
            // One end already follows a glue point elsewhere in the drag:
            // the other end is pulled after this glue point, each control
            // line keeping its shape.
            EDIT_OBJECT *owner = own->get_parent();
            // The checks on the owner come before any flag is changed, so a return here leaves the
            // free end open to a later request.
            if (!owner) return;
            int t = owner->get_edit_object_type();
            if (t < 50 || t > 69) return;
            // The cast is fatal for anything but an MCSS object. A slide sets both flags and so
            // never gets this far.
            CURVE_EDIT_OBJECT_MCSS *m = get_mcss_curve_edit_object(e);
            EDIT_OBJECT *adj;
            if (!p1_used) {
                p1_used = 1;
                adj = new CURVE_EDIT_OBJECT_ADJA(CURVE_EDIT_OBJECT_GUARD, this, m);
                m->set_ctl_line2(new LINE_EDIT_OBJECT_MAMB(LINE_EDIT_OBJECT_GUARD, ctl_line2, m->get_ctl_line2()));
            } else {
                p2_used = 1;
                adj = new CURVE_EDIT_OBJECT_ADJB(CURVE_EDIT_OBJECT_GUARD, this, m);
                m->set_ctl_line1(new LINE_EDIT_OBJECT_MAMB(LINE_EDIT_OBJECT_GUARD, ctl_line1, m->get_ctl_line1()));
            }
            own->append(adj);
            return;
        }
        // A follower built for one end gives way to the whole move.
        delete e;
    }
    // The flags are set before the neighbours are asked. A request that comes back to this curve
    // through a ring of connected shapes then stops at the first line instead of building a second
    // move.
    p1_used = p2_used = 1;
    EDIT_OBJECT *e1 = line_edit('W', ctl_line1, x, y);
    EDIT_OBJECT *e2 = line_edit('W', ctl_line2, x, y);
    append_and_connect(ctx, new CURVE_EDIT_OBJECT_MCSS(CURVE_EDIT_OBJECT_GUARD, this, x, y, e1, e2), this);
    build_curve_edge_list(this, ctx, x, y);
}

void CURVE_OBJECT::build_curve_edge_list(GRAPHIC_OBJECT_CORE *self, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    ask_neighbours(get_curve_object(self), ctx, x, y);
}

void CURVE_OBJECT::build_p1_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // The start can follow on its own only while the curve is not connected and its other end is
    // free; otherwise the whole curve moves. Code 1 is the start, and the grab position is the
    // end's own pixel rather than the pointer.
    if (p1_used) return;
    if (is_connected() || p2_used) build_curve_item_move(ctx, x, y);
    else build_curve_item(ctx, get_x1(), get_y1(), 1);
}
void CURVE_OBJECT::build_p2_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (p2_used) return;
    if (is_connected() || p1_used) build_curve_item_move(ctx, x, y);
    else build_curve_item(ctx, get_x2(), get_y2(), 3);
}
void CURVE_OBJECT::build_p1_connected_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // Differs from build_p1_edge_item only in the grab position: the single end is grabbed at the
    // x and y passed in.
    if (p1_used) return;
    if (is_connected() || p2_used) build_curve_item_move(ctx, x, y);
    else build_curve_item(ctx, x, y, 1);
}
void CURVE_OBJECT::build_p2_connected_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (p2_used) return;
    if (is_connected() || p1_used) build_curve_item_move(ctx, x, y);
    else build_curve_item(ctx, x, y, 3);
}

EDIT_OBJECT *CURVE_OBJECT::make_edit_obj(int x, int y) {
    // Builds the same whole move as build_curve_item_move, but adds it to no list and leaves the
    // used flags alone. The caller has to take charge of the result.
    return new CURVE_EDIT_OBJECT_MCSS(CURVE_EDIT_OBJECT_GUARD, this, x, y, line_edit('W', ctl_line1, x, y),
                                      line_edit('W', ctl_line2, x, y));
}

// ---------------------------------------------------------------- end tests
namespace {
void report_end(const char *which, GLUE_OBJECT *g, GLUE_POINT_ID id, CURVE_OBJECT *c) {
    // Called when the stored id matches the glue object but the glue object no longer lies on the
    // curve's end. It only writes a report, and the caller then answers no.
    X_REPORT("problem with %s, GLUE_OBJECT = 0x%08X, GLUE_POINT_ID = %d\n", which, (unsigned)(uintptr_t)g,
             g->get_glue_point_id().as_int());
    report("glue object: x1=%d, y1=%d\n", g->get_x1(), g->get_y1());
    GLUE_OBJECT *named = id.valid() ? id.get_glue_point() : nullptr;
    if (named) report("%s = 0x%08X : x1=%d, y1=%d\n", which, (unsigned)(uintptr_t)named, named->get_x1(), named->get_y1());
    else report("%s = <<NULL>>\n", which);
    POINT p[4];
    c->get_points(p);
    report("curve object: x1=%d, y1=%d, x2=%d, y2=%d\n", p[0].x, p[0].y, p[3].x, p[3].y);
    report("curve object control points:\nx1=%d, y1=%d, x2=%d, y2=%d, x3=%d, y3=%d, x4=%d, y4=%d\n", p[0].x, p[0].y,
           p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
}
}  // namespace

namespace {
int connected_to(CURVE_OBJECT *c, GLUE_POINT_ID id, GLUE_OBJECT *g, int x, int y, const char *which) {
    // A stored id settles the question: another glue point is refused even if it lies on the same
    // pixel, and the named one must still be at the end. Position alone counts only for an end
    // with no valid id.
    if (id.valid()) {
        if (!id.match(g)) return 0;
        if (g->has_point(x, y)) return 1;
        report_end(which, g, id, c);
        return 0;
    }
    return g->has_point(x, y);
}
int touched_by(GLUE_POINT_ID id, GRAPHIC_OBJECT_CORE *o, int x, int y, const char *which) {
    if (id.valid()) {
        GLUE_OBJECT *g = id.get_glue_point();
        // An end glued to something touches only the object that owns that glue point, however
        // close other shapes are. An id that leads to no glue object touches nothing.
        if (!g || o->find_glue_point(g) < 0) return 0;
        if (g->has_point(x, y)) return 1;
        X_REPORT("problem with %s, GLUE_OBJECT = 0x%08X, GLUE_POINT_ID = %d\n", which, (unsigned)(uintptr_t)g,
                 id.as_int());
        return 0;
    }
    // A free end goes by position, and the object must have something to touch: a line thickness
    // above 0 or a fill. One with neither, or without a property, is passed through.
    const PROPERTY *p = o->read_property();
    return p && (p->get_line_thickness() > 0 || p->is_filled()) && o->has_point(x, y);
}
}  // namespace

int CURVE_OBJECT::p1_connected_to_glue_point(GLUE_OBJECT *g) {
    return connected_to(this, p1_glued_to, g, get_x1(), get_y1(), "p1_glued_to");
}
int CURVE_OBJECT::p2_connected_to_glue_point(GLUE_OBJECT *g) {
    return connected_to(this, p2_glued_to, g, get_x2(), get_y2(), "p2_glued_to");
}
int CURVE_OBJECT::p1_is_touched_by(GRAPHIC_OBJECT_CORE *o) {
    return touched_by(p1_glued_to, o, get_x1(), get_y1(), "p1_glued_to");
}
int CURVE_OBJECT::p2_is_touched_by(GRAPHIC_OBJECT_CORE *o) {
    return touched_by(p2_glued_to, o, get_x2(), get_y2(), "p2_glued_to");
}
int CURVE_OBJECT::xis_touched_by(GRAPHIC_OBJECT_CORE *o) { return p1_is_touched_by(o) || p2_is_touched_by(o); }
// Unlike xis_touched_by this goes by position alone; stored glue ids and the object's line or fill
// play no part.
int CURVE_OBJECT::ends_on(GRAPHIC_OBJECT_CORE *o) { return o->has_point(get_x1(), get_y1()) || o->has_point(get_x2(), get_y2()); }
int CURVE_OBJECT::test_glue(GLUE_OBJECT *g) { return ends_on(glue_core(g)); }

// ---------------------------------------------------------------- connections
void CURVE_OBJECT::connect_ends_from(GRAPHIC_OBJECT_CORE *e, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // If both ends lie on e, the first line may take only the start. The second then finds p1_used
    // set and asks for a whole move, which replaces a follower found in this same list. If the
    // first line already moved the whole curve, both flags are set and the second is skipped.
    if (!p1_used && e->has_point(get_x1(), get_y1())) build_p1_connected_edge_item(ctx, x, y);
    if (!p2_used && e->has_point(get_x2(), get_y2())) build_p2_connected_edge_item(ctx, x, y);
}

void CURVE_OBJECT::connect_from(CIRCLE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void CURVE_OBJECT::connect_from(LINE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(e, c, x, y); }
void CURVE_OBJECT::connect_from(CURVE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(e, c, x, y); }
void CURVE_OBJECT::connect_from(ELIPSE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void CURVE_OBJECT::connect_from(RECTANGLE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void CURVE_OBJECT::connect_from(GROUP_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void CURVE_OBJECT::connect_from(TEXTBOX_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void CURVE_OBJECT::connect_from(ARC_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void CURVE_OBJECT::connect_from(CODE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) { connect_ends_from(as_core(e), c, x, y); }
void CURVE_OBJECT::connect_from(GLUE_OBJECT *g, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    // A glue object is matched by stored id first and uses the variants that grab an end at its
    // own pixel, where the shapes above use the pointer.
    if (!p1_used && p1_connected_to_glue_point(g)) build_p1_edge_item(c, x, y);
    if (!p2_used && p2_connected_to_glue_point(g)) build_p2_edge_item(c, x, y);
}
// Polygons, images and glue point objects don't pull a curve's ends, in step with the
// is_touched_by overloads for them that return 0.
void CURVE_OBJECT::connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void CURVE_OBJECT::connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void CURVE_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }

// Second half of a double dispatch: o is known only by its base type, so the call is handed back
// to it with this as a CURVE_OBJECT, which selects its overload for curves.
int CURVE_OBJECT::is_touched_by(GRAPHIC_OBJECT_CORE *o) { return o->is_touched_by(this); }
int CURVE_OBJECT::is_touched_by(CIRCLE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int CURVE_OBJECT::is_touched_by(LINE_OBJECT *o) { return xis_touched_by(o); }
int CURVE_OBJECT::is_touched_by(CURVE_OBJECT *o) { return xis_touched_by(o); }
int CURVE_OBJECT::is_touched_by(ELIPSE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int CURVE_OBJECT::is_touched_by(RECTANGLE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int CURVE_OBJECT::is_touched_by(GROUP_OBJECT *o) { return xis_touched_by(as_core(o)); }
int CURVE_OBJECT::is_touched_by(TEXTBOX_OBJECT *o) { return xis_touched_by(as_core(o)); }
int CURVE_OBJECT::is_touched_by(ARC_OBJECT *o) { return xis_touched_by(as_core(o)); }
int CURVE_OBJECT::is_touched_by(CODE_OBJECT *o) { return xis_touched_by(as_core(o)); }
int CURVE_OBJECT::is_touched_by(GLUE_OBJECT *g) { return p1_connected_to_glue_point(g) || p2_connected_to_glue_point(g); }
int CURVE_OBJECT::is_touched_by(POLYGON_OBJECT *) { return 0; }
int CURVE_OBJECT::is_touched_by(IMAGE_OBJECT *) { return 0; }
int CURVE_OBJECT::is_touched_by(GLUEPOINT_OBJECT *) { return 0; }
