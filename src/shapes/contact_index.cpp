// The contact boxes of the kinds and the grid that narrows a neighbour
// search to the objects near the dragged one, and the workers that gather
// from it ahead of a long search.
//
// Why the boxes are enough: every connect_from that does more than report
// a refusal holds only when one of these tests holds between the dragged
// object E and the asked object O, and each test needs the two boxes to
// meet:
// - O's end lies on E, or E's end on O (has_point of the one at an end of
//   the other): the end is in both boxes;
// - two circles: the integer square root of the centres' squared distance
//   is at most r1 + r2 + 2, so each axis offset is too, and the boxes
//   (centre +- |r| + 2) meet;
// - a circle and a rectangle: the centre lies within |r| + 2 of the
//   rectangle's corners' hull, so the circle's box meets the hull;
// - two rectangles: a side of one on a side line of the other, with the
//   other axis overlapping, so their hulls meet.
// Glue points follow through their own search (glue objects and free glue
// points have no box and are always asked).
#include "shapes/contact_index.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>

#include "objects/glue_object.h"
#include "raster/geometry.h"
#include "shapes/arc.h"
#include "shapes/circle.h"
#include "shapes/curve.h"
#include "shapes/elipse.h"
#include "shapes/group.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/rectangle.h"
#include "shapes/shape_common.h"
#include "shapes/textbox.h"

CONTACT_SEARCH_TUNING contact_search_tuning;

namespace {
// Line, rectangle and curve ends count within 2 pixels (has_point).
constexpr int64_t END_REACH = 2;

CONTACT_BOX hull(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t margin) {
    return CONTACT_BOX{std::min(ax, bx) - margin, std::min(ay, by) - margin, std::max(ax, bx) + margin,
                       std::max(ay, by) + margin};
}
CONTACT_BOX around(int64_t x, int64_t y, int64_t hx, int64_t hy) { return CONTACT_BOX{x - hx, y - hy, x + hx, y + hy}; }

bool meets(const CONTACT_BOX &a, const CONTACT_BOX &b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// has_point needs the outer sum of thousandths, (1000 dx / a)^2 + (1000 dy
// / b)^2 with a = radius + 2 and each quotient truncated, at most 10^6; so
// |1000 dx / a| <= 1000, that is 1000 |dx| < 1001 |a|.
int64_t elipse_reach(int64_t radius) {
    int64_t a = std::llabs(radius + 2);
    return a ? (1001 * a - 1) / 1000 : 0;
}

template <class KIND> KIND *as_kind(GRAPHIC_OBJECT_CORE *o) { return dynamic_cast<KIND *>(o); }
}  // namespace

CONTACT_REACH contact_box(GRAPHIC_OBJECT_CORE *o, CONTACT_BOX *b) {
    CONTACT_REACH r = CONTACT_BOUNDED;
    switch (o->get_type()) {
    case GRAPHIC_OBJECT_LINE:
        if (LINE_OBJECT *l = as_kind<LINE_OBJECT>(o))
            *b = hull(l->get_x1(), l->get_y1(), l->get_x2(), l->get_y2(), END_REACH);
        else r = CONTACT_UNBOUNDED;
        break;
    case GRAPHIC_OBJECT_CIRCLE:
        // has_point: the squared distance within (r + 2)^2; below r = 0
        // it holds nowhere, so |r| + 2 bounds it either way.
        if (CIRCLE_OBJECT *c = as_kind<CIRCLE_OBJECT>(o)) {
            int64_t h = std::llabs((int64_t)c->get_radius()) + END_REACH;
            *b = around(c->get_x1(), c->get_y1(), h, h);
        } else r = CONTACT_UNBOUNDED;
        break;
    case GRAPHIC_OBJECT_ELIPSE:
        if (ELIPSE_OBJECT *e = as_kind<ELIPSE_OBJECT>(o))
            *b = around(e->get_x1(), e->get_y1(), elipse_reach(e->get_x_radius()), elipse_reach(e->get_y_radius()));
        else r = CONTACT_UNBOUNDED;
        break;
    case GRAPHIC_OBJECT_CURVE:
        // Only the two ends count, as for a line.
        if (CURVE_OBJECT *c = as_kind<CURVE_OBJECT>(o))
            *b = hull(c->get_x1(), c->get_y1(), c->get_x2(), c->get_y2(), END_REACH);
        else r = CONTACT_UNBOUNDED;
        break;
    case GRAPHIC_OBJECT_ARC:
        // has_point is the start or the end pixel exactly.
        if (ARC_OBJECT *a = as_kind<ARC_OBJECT>(o)) *b = hull(a->start_x(), a->start_y(), a->end_x(), a->end_y(), 0);
        else r = CONTACT_UNBOUNDED;
        break;
    case GRAPHIC_OBJECT_RECTANGLE:
        if (RECTANGLE_OBJECT *q = as_kind<RECTANGLE_OBJECT>(o))
            *b = hull(q->get_x1(), q->get_y1(), q->get_x2(), q->get_y2(), END_REACH);
        else r = CONTACT_UNBOUNDED;
        break;
    case GRAPHIC_OBJECT_TEXTBOX:
    case GRAPHIC_OBJECT_CODE:
    case GRAPHIC_OBJECT_INST_CODE:
        // Text boxes and code objects answer through their frame rectangle.
        if (TEXTBOX_OBJECT *t = as_kind<TEXTBOX_OBJECT>(o))
            *b = hull(t->get_x1(), t->get_y1(), t->get_x2(), t->get_y2(), END_REACH);
        else r = CONTACT_UNBOUNDED;
        break;
    case GRAPHIC_OBJECT_GROUP:
        // Its frame, and only while drawn; the box holds either way.
        if (GROUP_OBJECT *g = as_kind<GROUP_OBJECT>(o))
            *b = hull(g->get_x1(), g->get_y1(), g->get_x2(), g->get_y2(), END_REACH);
        else r = CONTACT_UNBOUNDED;
        break;
    case GRAPHIC_OBJECT_POLYGON:
    case GRAPHIC_OBJECT_IMAGE: r = CONTACT_NEVER; break;
    default: r = CONTACT_UNBOUNDED; break;
    }
    if (r == CONTACT_BOUNDED && contact_search_tuning.slack &&
        (!contact_search_tuning.slack_kind || contact_search_tuning.slack_kind == (int)o->get_type())) {
        int64_t s = contact_search_tuning.slack;
        b->x1 -= s, b->y1 -= s, b->x2 += s, b->y2 += s;
    }
    return r;
}

namespace {
// The boxes of a level are at most FINEST_CELL << level pixels a side, twice
// as large as the level below; its cells kept by position are half that
// (the documents are dense: more, smaller cells hold fewer boxes that miss
// the query).
constexpr int64_t FINEST_CELL = 4;
constexpr int CELL_SPLIT = 1;
// In a grid the cells are an eighth of the level's widest box wide and half
// its highest box high: a search reads a row of cells as one run, so
// narrow cells cost nothing and leave out most of what lies beside the
// reach, while each row costs a little.
constexpr int64_t FINE_SPLIT_X = 8, FINE_SPLIT_Y = 2;
// A level's cells lie in a grid while it has at most this many cells a box
// (and a few to spare), else in a table of the cells that hold boxes.
constexpr size_t GRID_CELLS = 8;
constexpr size_t GRID_SPARE = 256;

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

uint64_t cell_key(int64_t cx, int64_t cy) { return (uint64_t)(uint32_t)cx << 32 | (uint32_t)cy; }

int32_t narrow(int64_t v) { return (int32_t)std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX); }
}  // namespace

// Every connect_from of these kinds does nothing once the flags named
// here are set: each test is behind them (or, for a text box, its
// build_edit_object is).  Kinds derived from them (code objects) may do
// more, so only the exact classes count.
CONTACT_INDEX::USE CONTACT_INDEX::use_of(GRAPHIC_OBJECT_CORE *o) {
    const std::type_info &t = typeid(*o);
    if (t == typeid(LINE_OBJECT)) return USE{GRAPHIC_OBJECT_LINE, static_cast<LINE_OBJECT *>(o)};
    if (t == typeid(CURVE_OBJECT)) return USE{GRAPHIC_OBJECT_CURVE, static_cast<CURVE_OBJECT *>(o)};
    if (t == typeid(ARC_OBJECT)) return USE{GRAPHIC_OBJECT_ARC, static_cast<ARC_OBJECT *>(o)};
    if (t == typeid(CIRCLE_OBJECT)) return USE{GRAPHIC_OBJECT_CIRCLE, static_cast<CIRCLE_OBJECT *>(o)};
    if (t == typeid(ELIPSE_OBJECT)) return USE{GRAPHIC_OBJECT_ELIPSE, static_cast<ELIPSE_OBJECT *>(o)};
    if (t == typeid(RECTANGLE_OBJECT))
        return USE{GRAPHIC_OBJECT_RECTANGLE, static_cast<RECTANGLE_OBJECT *>(o)};
    if (t == typeid(TEXTBOX_OBJECT)) return USE{GRAPHIC_OBJECT_TEXTBOX, static_cast<TEXTBOX_OBJECT *>(o)};
    if (t == typeid(GROUP_OBJECT)) return USE{GRAPHIC_OBJECT_GROUP, static_cast<GROUP_OBJECT *>(o)};
    return USE{0, nullptr};
}

// The dragged kinds whose connect_from does more than nothing (or than
// report a refusal, which is only done by the plain search) in each of
// these classes; every other class answers every kind.
uint32_t CONTACT_INDEX::answers_of(const USE &u) {
    const uint32_t ends = 1u << GRAPHIC_OBJECT_LINE | 1u << GRAPHIC_OBJECT_CURVE | 1u << GRAPHIC_OBJECT_ARC;
    switch (u.kind) {
    case GRAPHIC_OBJECT_CIRCLE:
    case GRAPHIC_OBJECT_RECTANGLE: return ends | 1u << GRAPHIC_OBJECT_CIRCLE | 1u << GRAPHIC_OBJECT_RECTANGLE;
    case GRAPHIC_OBJECT_ELIPSE:
    case GRAPHIC_OBJECT_TEXTBOX:
    case GRAPHIC_OBJECT_GROUP: return ends;
    default: return ~0u;
    }
}

// The pre-test.
//
// What each connect_from of the exact classes does for a drag of another
// of them, read from the kinds' sources: a line, a curve or an arc joins
// only where the dragged object's has_point holds at one of its ends
// (connect_ends_from); a circle, a rectangle and a text box only where
// one of these holds: for a dragged line, curve or arc, has_point of the
// asked object (a text box's frame) at one of its ends; for two circles,
// their rims within 2; for a circle and a rectangle, the circle's
// test_rectangle; for two rectangles, test_rectangle.  Those of a curve,
// an arc or a circle against a rectangle go through
// shape_hooks.test_rectangle, so they are known only while it is the
// kinds' own (dragged_touches_rectangle).  Any other pair is kept.  None
// of these reads a used flag, a property or a glue point, so what the
// index took when it was built tells it; and none calls anything that
// keeps state, so the workers may run it.
CONTACT_FORM CONTACT_INDEX::form_of(const USE &u) {
    switch (u.kind) {
    case GRAPHIC_OBJECT_LINE: {
        LINE_OBJECT *l = static_cast<LINE_OBJECT *>(u.object);
        return CONTACT_FORM{GRAPHIC_OBJECT_LINE, l->get_x1(), l->get_y1(), l->get_x2(), l->get_y2()};
    }
    case GRAPHIC_OBJECT_CURVE: {
        CURVE_OBJECT *c = static_cast<CURVE_OBJECT *>(u.object);
        return CONTACT_FORM{GRAPHIC_OBJECT_CURVE, c->get_x1(), c->get_y1(), c->get_x2(), c->get_y2()};
    }
    case GRAPHIC_OBJECT_ARC: {
        ARC_OBJECT *a = static_cast<ARC_OBJECT *>(u.object);
        return CONTACT_FORM{GRAPHIC_OBJECT_ARC, a->start_x(), a->start_y(), a->end_x(), a->end_y()};
    }
    case GRAPHIC_OBJECT_CIRCLE: {
        CIRCLE_OBJECT *c = static_cast<CIRCLE_OBJECT *>(u.object);
        return CONTACT_FORM{GRAPHIC_OBJECT_CIRCLE, c->get_x1(), c->get_y1(), c->get_radius(), 0};
    }
    case GRAPHIC_OBJECT_RECTANGLE: {
        RECTANGLE_OBJECT *r = static_cast<RECTANGLE_OBJECT *>(u.object);
        return CONTACT_FORM{GRAPHIC_OBJECT_RECTANGLE, r->get_x1(), r->get_y1(), r->get_x2(), r->get_y2()};
    }
    case GRAPHIC_OBJECT_TEXTBOX: {
        // Its has_point and its tests are its frame's.
        RECTANGLE_OBJECT *r = static_cast<TEXTBOX_OBJECT *>(u.object)->get_rectangle();
        if (!r || typeid(*r) != typeid(RECTANGLE_OBJECT)) break;
        return CONTACT_FORM{GRAPHIC_OBJECT_TEXTBOX, r->get_x1(), r->get_y1(), r->get_x2(), r->get_y2()};
    }
    default: break;
    }
    return CONTACT_FORM{0, 0, 0, 0, 0};
}

namespace {
constexpr bool has_ends(int kind) {
    return kind == GRAPHIC_OBJECT_LINE || kind == GRAPHIC_OBJECT_CURVE || kind == GRAPHIC_OBJECT_ARC;
}
// Within 2 of an end, as the line's and the curve's has_point take it.
inline bool near_end(int64_t px, int64_t py, int64_t x, int64_t y) {
    int64_t dx = x - px, dy = y - py;
    return std::llabs(dx) <= 2 && std::llabs(dy) <= 2 && dx * dx + dy * dy <= 4;
}
// has_point of kind K, on what the index took of the object.
template <int K> inline bool form_has_point(const CONTACT_FORM &f, int64_t x, int64_t y) {
    if constexpr (K == GRAPHIC_OBJECT_LINE || K == GRAPHIC_OBJECT_CURVE) {
        return near_end(f.a, f.b, x, y) || near_end(f.c, f.d, x, y);
    } else if constexpr (K == GRAPHIC_OBJECT_ARC) {
        return (x == f.a && y == f.b) || (x == f.c && y == f.d);
    } else if constexpr (K == GRAPHIC_OBJECT_CIRCLE) {
        uint64_t d2 = squared_offset(x - f.a, y - f.b);
        int64_t in = (int64_t)f.c - 2, out = (int64_t)f.c + 2;
        return (uint64_t)(in * in) <= d2 && d2 <= (uint64_t)(out * out);
    } else {
        // The rectangle's, and the text box's frame's.
        if (x < (int64_t)f.a - 2 || x > (int64_t)f.c + 2 || y < (int64_t)f.b - 2 || y > (int64_t)f.d + 2) return false;
        return x < (int64_t)f.a + 2 || x > (int64_t)f.c - 2 || y < (int64_t)f.b + 2 || y > (int64_t)f.d - 2;
    }
}
// has_point of the kind K at one of the ends of `ends`.
template <int K> inline bool ends_on(const CONTACT_FORM &ends, const CONTACT_FORM &f) {
    return form_has_point<K>(f, ends.a, ends.b) || form_has_point<K>(f, ends.c, ends.d);
}
// CIRCLE_OBJECT::test_rectangle of circle c against rectangle r.
inline bool circle_meets_rectangle(const CONTACT_FORM &c, const CONTACT_FORM &r) {
    int64_t x = c.a, y = c.b, g = (int64_t)c.c + 2, h = (int64_t)c.c - 2;
    if (!(r.a - g <= x && x <= r.c + g && r.b - g <= y && y <= r.d + g)) return false;
    return x < r.a - h || x > r.c + h || y < r.b - h || y > r.d + h;
}
// CIRCLE_OBJECT::test_circle: the integer square root d of the centres'
// squared distance within 2 of the radii's sum s, that is (s - 2)^2 <= d2
// where s > 2, and d2 < (s + 3)^2.
inline bool rims_meet(const CONTACT_FORM &p, const CONTACT_FORM &q) {
    __int128 d2 = (__int128)squared_offset((int64_t)q.a - p.a, (int64_t)q.b - p.b);
    int64_t s = (int64_t)p.c + q.c;
    if (s + 2 < 0) return false;
    if (d2 >= (__int128)(s + 3) * (s + 3)) return false;
    return s - 2 <= 0 || d2 >= (__int128)(s - 2) * (s - 2);
}
// RECTANGLE_OBJECT::test_rectangle: a side of one on a side line of the
// other, the other axis overlapping.
inline bool sides_meet(const CONTACT_FORM &p, const CONTACT_FORM &q) {
    auto overlap = [](int a1, int a2, int b1, int b2) {
        return (a1 >= b1 && a1 <= b2) || (a2 >= b1 && a2 <= b2) || (b1 >= a1 && b1 <= a2) || (b2 >= a1 && b2 <= a2);
    };
    if ((p.b == q.b || p.b == q.d || p.d == q.b || p.d == q.d) && overlap(p.a, p.c, q.a, q.c)) return true;
    return (p.a == q.a || p.a == q.c || p.c == q.a || p.c == q.c) && overlap(p.b, p.d, q.b, q.d);
}

// Whether o's connect_from may do anything for a drag of e, of kind E.
template <int E> inline bool may_join_as(const CONTACT_FORM &e, const CONTACT_FORM &o, bool rectangle_test_known) {
    if (has_ends(o.kind)) return ends_on<E>(o, e);
    switch (o.kind) {
    case GRAPHIC_OBJECT_CIRCLE:
        if constexpr (has_ends(E)) return ends_on<GRAPHIC_OBJECT_CIRCLE>(e, o);
        if constexpr (E == GRAPHIC_OBJECT_CIRCLE) return rims_meet(e, o);
        if constexpr (E == GRAPHIC_OBJECT_RECTANGLE) return !rectangle_test_known || circle_meets_rectangle(o, e);
        return true;
    case GRAPHIC_OBJECT_RECTANGLE:
        if constexpr (E == GRAPHIC_OBJECT_LINE) return ends_on<GRAPHIC_OBJECT_RECTANGLE>(e, o);
        if constexpr (E == GRAPHIC_OBJECT_RECTANGLE) return sides_meet(o, e);
        if constexpr (E == GRAPHIC_OBJECT_CIRCLE) return !rectangle_test_known || circle_meets_rectangle(e, o);
        if constexpr (has_ends(E)) return !rectangle_test_known || ends_on<GRAPHIC_OBJECT_RECTANGLE>(e, o);
        return true;
    case GRAPHIC_OBJECT_TEXTBOX:
        if constexpr (E == GRAPHIC_OBJECT_LINE) return ends_on<GRAPHIC_OBJECT_RECTANGLE>(e, o);
        if constexpr (has_ends(E)) return !rectangle_test_known || ends_on<GRAPHIC_OBJECT_RECTANGLE>(e, o);
        return true;
    default: return true;  // a class whose tests are not known here
    }
}

// The kept ones of [first, last) moved to its front, in order; form(p)
// is what the index took of the object at p.
template <int E, class FORM_AT>
int *keep_joinable_as(const CONTACT_FORM &e, int *first, int *last, FORM_AT form, bool known) {
    int *to = first;
    for (int *p = first; p < last; p++)
        if (may_join_as<E>(e, form(p), known)) *to++ = *p;
    return to;
}
template <class FORM_AT>
int *keep_joinable_of(const CONTACT_FORM &e, int *first, int *last, FORM_AT form, bool known) {
    switch (e.kind) {
    case GRAPHIC_OBJECT_LINE: return keep_joinable_as<GRAPHIC_OBJECT_LINE>(e, first, last, form, known);
    case GRAPHIC_OBJECT_CURVE: return keep_joinable_as<GRAPHIC_OBJECT_CURVE>(e, first, last, form, known);
    case GRAPHIC_OBJECT_ARC: return keep_joinable_as<GRAPHIC_OBJECT_ARC>(e, first, last, form, known);
    case GRAPHIC_OBJECT_CIRCLE: return keep_joinable_as<GRAPHIC_OBJECT_CIRCLE>(e, first, last, form, known);
    case GRAPHIC_OBJECT_RECTANGLE: return keep_joinable_as<GRAPHIC_OBJECT_RECTANGLE>(e, first, last, form, known);
    case GRAPHIC_OBJECT_TEXTBOX: return keep_joinable_as<GRAPHIC_OBJECT_TEXTBOX>(e, first, last, form, known);
    default: return last;
    }
}
}  // namespace

void CONTACT_INDEX::keep_joinable(int dragged, std::vector<int> *v, size_t from, const CONTACT_FORM *found) const {
    const CONTACT_FORM &e = forms[(size_t)dragged];
    if (!contact_search_tuning.pretest || !e.kind || from >= v->size()) return;
    int *first = v->data() + from, *last = v->data() + v->size(), *to;
    if (found) to = keep_joinable_of(e, first, last, [&](const int *p) -> const CONTACT_FORM & { return found[p - first]; },
                                     rectangle_test_known);
    else to = keep_joinable_of(e, first, last, [&](const int *p) -> const CONTACT_FORM & { return forms[(size_t)*p]; },
                               rectangle_test_known);
    if (to == last) return;
    contact_candidates_passed_over.fetch_add(last - to, std::memory_order_relaxed);
    v->resize((size_t)(to - v->data()));
}

bool CONTACT_INDEX::note_spent(int i) {
    if (!spent_now(uses[(size_t)i])) return false;
    found_spent[(size_t)i] = 1;
    return true;
}

bool CONTACT_INDEX::spent_now(const USE &u) {
    switch (u.kind) {
    case GRAPHIC_OBJECT_LINE: {
        LINE_OBJECT *l = static_cast<LINE_OBJECT *>(u.object);
        return l->get_p1_used() && l->get_p2_used();
    }
    case GRAPHIC_OBJECT_CURVE: {
        CURVE_OBJECT *c = static_cast<CURVE_OBJECT *>(u.object);
        return c->get_p1_used() && c->get_p2_used();
    }
    case GRAPHIC_OBJECT_ARC: {
        ARC_OBJECT *a = static_cast<ARC_OBJECT *>(u.object);
        return a->get_p1_used() && a->get_p2_used();
    }
    case GRAPHIC_OBJECT_CIRCLE: return static_cast<CIRCLE_OBJECT *>(u.object)->get_used() != 0;
    case GRAPHIC_OBJECT_ELIPSE: return static_cast<ELIPSE_OBJECT *>(u.object)->get_used() != 0;
    case GRAPHIC_OBJECT_RECTANGLE: return static_cast<RECTANGLE_OBJECT *>(u.object)->get_used() != 0;
    case GRAPHIC_OBJECT_TEXTBOX: return static_cast<TEXTBOX_OBJECT *>(u.object)->get_used() != 0;
    case GRAPHIC_OBJECT_GROUP: return static_cast<GROUP_OBJECT *>(u.object)->get_used() != 0;
    default: return false;
    }
}

// A box goes to the first level whose boxes may be as large as it, into
// the one cell that holds its top left corner; so a box meeting a given
// one lies in the cells from the level's widest (highest) box less one to
// the left of (above) that box's corner to the cell of its far corner.
// Cells are kept in a hash of their position, so that far-off boxes do not
// stretch a grid.
namespace {
uint64_t cell_hash(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }
}  // namespace

CONTACT_INDEX::CELL *CONTACT_INDEX::LEVEL::find(uint64_t key) {
    size_t mask = table.size() - 1;
    for (size_t h = (size_t)(cell_hash(key) >> shift);; h = (h + 1) & mask) {
        int32_t c = table[h];
        if (c < 0) return nullptr;
        if (keys[(size_t)c] == key) return &cells[(size_t)c];
    }
}

CONTACT_INDEX::CONTACT_INDEX(EDIT_OBJECT_CONTEXT *ctx) {
    count = window_object_count(ctx);
    objects.resize((size_t)count);
    boxes.resize((size_t)count);
    reach.resize((size_t)count);
    uses.resize((size_t)count);
    found_spent.resize((size_t)count);
    forms.resize((size_t)count);
    rectangle_test_known = shape_hooks.test_rectangle == dragged_touches_rectangle;
    // Each box's level and cell first, then each level's boxes in cell order.
    struct PLACE {
        int64_t cx, cy;
        uint64_t key;
        int object;
    };
    std::vector<std::vector<PLACE>> placed;
    // Each class of answers met and, by size, the level of its boxes.
    const size_t NO_LEVEL = ~(size_t)0;
    std::vector<uint32_t> classes;
    std::vector<std::vector<size_t>> slots;
    for (int i = 0; i < count; i++) {
        GRAPHIC_OBJECT_CORE *o = window_object(ctx, i);
        objects[(size_t)i] = o;
        if (o) {
            uses[(size_t)i] = use_of(o);
            forms[(size_t)i] = form_of(uses[(size_t)i]);
        }
        CONTACT_REACH r = o ? contact_box(o, &boxes[(size_t)i]) : CONTACT_NEVER;
        reach[(size_t)i] = (uint8_t)r;
        if (r == CONTACT_UNBOUNDED) always.push_back(i);
        if (r != CONTACT_BOUNDED) continue;
        const CONTACT_BOX &b = boxes[(size_t)i];
        // The sides are below 2^35 (int coordinates and margins).
        int64_t side = std::max(b.x2 - b.x1, b.y2 - b.y1) + 1;
        size_t size = 0;
        while ((FINEST_CELL << size) < side) size++;
        uint32_t answers = answers_of(uses[(size_t)i]);
        size_t c = 0;
        while (c < classes.size() && classes[c] != answers) c++;
        if (c == classes.size()) {
            classes.push_back(answers);
            slots.emplace_back();
        }
        std::vector<size_t> &slot = slots[c];
        if (slot.size() <= size) slot.resize(size + 1, NO_LEVEL);
        if (slot[size] == NO_LEVEL) {
            LEVEL v;
            v.answers = answers;
            v.coarse = std::max<int64_t>(1, (FINEST_CELL << size) >> CELL_SPLIT);
            v.extent = b;
            v.wide = v.high = 1;
            slot[size] = levels.size();
            levels.push_back(std::move(v));
            placed.emplace_back();
        }
        size_t l = slot[size];
        LEVEL &v = levels[l];
        placed[l].push_back(PLACE{0, 0, 0, i});
        v.wide = std::max(v.wide, b.x2 - b.x1 + 1);
        v.high = std::max(v.high, b.y2 - b.y1 + 1);
        v.extent = CONTACT_BOX{std::min(v.extent.x1, b.x1), std::min(v.extent.y1, b.y1), std::max(v.extent.x2, b.x2),
                               std::max(v.extent.y2, b.y2)};
    }
    for (size_t l = 0; l < levels.size(); l++) {
        LEVEL &v = levels[l];
        std::vector<PLACE> &p = placed[l];
        if (p.empty()) continue;
        // Fine cells where a grid of them is small enough (a search reads
        // a grid a row at a time, whatever its cells), else the level's
        // coarse ones.
        int64_t cx0 = 0, cx1 = 0, cy0 = 0, cy1 = 0;
        auto divide = [&](int64_t wide, int64_t high) {
            v.cell_x = std::max<int64_t>(1, wide), v.cell_y = std::max<int64_t>(1, high);
            for (PLACE &q : p) {
                const CONTACT_BOX &b = boxes[(size_t)q.object];
                q.cx = floor_div(b.x1, v.cell_x), q.cy = floor_div(b.y1, v.cell_y);
            }
            cx0 = cx1 = p[0].cx, cy0 = cy1 = p[0].cy;
            for (const PLACE &q : p) {
                cx0 = std::min(cx0, q.cx), cx1 = std::max(cx1, q.cx);
                cy0 = std::min(cy0, q.cy), cy1 = std::max(cy1, q.cy);
            }
            // A grid where it holds at most GRID_CELLS cells a box; both
            // spans are below 2^35 (sides below 2^35, cells at least 1).
            return (double)(cx1 - cx0 + 1) * (double)(cy1 - cy0 + 1) <= (double)(GRID_CELLS * p.size() + GRID_SPARE);
        };
        v.grid = divide(v.wide / FINE_SPLIT_X, v.high / FINE_SPLIT_Y) || divide(v.coarse, v.coarse);
        if (v.grid) {
            v.cx0 = cx0, v.cy0 = cy0, v.nx = cx1 - cx0 + 1, v.ny = cy1 - cy0 + 1;
            for (PLACE &q : p) q.key = (uint64_t)((q.cy - cy0) * v.nx + (q.cx - cx0));
        } else {
            for (PLACE &q : p) q.key = cell_key(q.cx, q.cy);
        }
        std::sort(p.begin(), p.end(), [](const PLACE &a, const PLACE &b) { return a.key < b.key; });
        v.entries.reserve(p.size());
        v.forms.reserve(p.size());
        if (v.grid) {
            // Every cell's place, empty or not, so that a row of cells is
            // one run of entries.
            v.cells.resize((size_t)(v.nx * v.ny));
            size_t j = 0;
            for (size_t k = 0; k < v.cells.size(); k++) {
                v.cells[k].begin = (uint32_t)j;
                for (; j < p.size() && p[j].key == k; j++) {
                    const CONTACT_BOX &b = boxes[(size_t)p[j].object];
                    v.entries.push_back(ENTRY{narrow(b.x1), narrow(b.y1), narrow(b.x2), narrow(b.y2), p[j].object});
                    v.forms.push_back(forms[(size_t)p[j].object]);
                }
                v.cells[k].end = (uint32_t)j;
            }
            continue;
        }
        for (const PLACE &q : p) {
            const CONTACT_BOX &b = boxes[(size_t)q.object];
            uint32_t at = (uint32_t)v.entries.size();
            if (v.keys.empty() || v.keys.back() != q.key) {
                v.keys.push_back(q.key);
                v.cells.push_back(CELL{at, at});
            }
            v.entries.push_back(ENTRY{narrow(b.x1), narrow(b.y1), narrow(b.x2), narrow(b.y2), q.object});
            v.forms.push_back(forms[(size_t)q.object]);
            v.cells.back().end++;
        }
        // At most half full.
        size_t size = 2;
        int bits = 1;
        while (size < 2 * v.cells.size() + 1) size <<= 1, bits++;
        v.table.assign(size, -1);
        v.shift = 64 - bits;
        for (size_t c = 0; c < v.cells.size(); c++) {
            size_t h = (size_t)(cell_hash(v.keys[c]) >> v.shift);
            while (v.table[h] >= 0) h = (h + 1) & (size - 1);
            v.table[h] = (int32_t)c;
        }
    }
}

void CONTACT_INDEX::near(const CONTACT_BOX &b, int dragged_as, std::vector<int> *out) {
    size_t from = out->size();
    if (ahead) gather<KEEP>(b, dragged_as, out, own);
    else gather<DROP>(b, dragged_as, out, own);
    order(out, from, out->size(), own);
}

template <CONTACT_INDEX::SPENT MODE>
void CONTACT_INDEX::gather(const CONTACT_BOX &b, int dragged_as, std::vector<int> *out, SCRATCH &s) {
    for (int i : always) out->push_back(i);
    const uint32_t as = dragged_as > 0 && dragged_as < 32 ? 1u << dragged_as : ~0u;
    // A cell's order does not matter, so a box found spent gives its place
    // to the cell's last live one.  The search reads only the notes (the
    // objects lie all over memory); the caller asks is_spent of what it is
    // given.  Each object is in one cell, so nothing is found twice, and
    // the finds are no more than the objects.
    if (s.found.size() < (size_t)count) s.found.resize((size_t)count);
    int *to = s.found.data();
    // A worker takes the forms of its finds as it goes, from beside their
    // entries, for the pre-test.
    if (MODE == ALL && s.forms.size() < (size_t)count) s.forms.resize((size_t)count);
    CONTACT_FORM *form_to = s.forms.data();
    const int32_t qx1 = narrow(b.x1), qy1 = narrow(b.y1), qx2 = narrow(b.x2), qy2 = narrow(b.y2);
    auto take = [&](LEVEL &v, CELL &c) {
        ENTRY *items = v.entries.data();
        for (uint32_t k = c.begin; k < c.end;) {
            const ENTRY &e = items[k];
            if (!(e.x1 <= qx2 && qx1 <= e.x2 && e.y1 <= qy2 && qy1 <= e.y2)) {
                k++;
            } else if (MODE != ALL && found_spent[(size_t)e.object]) {
                if (MODE == DROP) {
                    --c.end;
                    items[k] = items[c.end];
                    v.forms[k] = v.forms[c.end];
                } else {
                    k++;
                }
            } else {
                *to++ = e.object;
                if (MODE == ALL) *form_to++ = v.forms[k];
                k++;
            }
        }
    };
    for (LEVEL &v : levels) {
        if (!(v.answers & as) || v.cells.empty() || !meets(b, v.extent)) continue;
        int64_t cx1 = floor_div(b.x1 - v.wide + 1, v.cell_x), cx2 = floor_div(b.x2, v.cell_x);
        int64_t cy1 = floor_div(b.y1 - v.high + 1, v.cell_y), cy2 = floor_div(b.y2, v.cell_y);
        if (v.grid) {
            cx1 = std::max(cx1, v.cx0), cx2 = std::min(cx2, v.cx0 + v.nx - 1);
            cy1 = std::max(cy1, v.cy0), cy2 = std::min(cy2, v.cy0 + v.ny - 1);
            if (cx1 > cx2) continue;
            // A spent box stays in its place with sides that meet nothing
            // (a search over every coordinate still asks the notes).
            ENTRY *items = v.entries.data();
            for (int64_t cy = cy1; cy <= cy2; cy++) {
                const CELL *row = v.cells.data() + (cy - v.cy0) * v.nx;
                for (ENTRY *e = items + row[cx1 - v.cx0].begin, *last = items + row[cx2 - v.cx0].end; e < last; e++) {
                    if (!(e->x1 <= qx2 && qx1 <= e->x2 && e->y1 <= qy2 && qy1 <= e->y2)) continue;
                    if (MODE != ALL && found_spent[(size_t)e->object]) {
                        if (MODE == DROP) {
                            e->x1 = e->y1 = INT32_MAX;
                            e->x2 = e->y2 = INT32_MIN;
                        }
                    } else {
                        *to++ = e->object;
                        if (MODE == ALL) *form_to++ = v.forms[(size_t)(e - items)];
                    }
                }
            }
            continue;
        }
        // A box over more cells than the level holds: every cell is cheaper.
        if ((double)(cx2 - cx1 + 1) * (double)(cy2 - cy1 + 1) > (double)v.cells.size()) {
            for (CELL &c : v.cells) take(v, c);
            continue;
        }
        for (int64_t cy = cy1; cy <= cy2; cy++)
            for (int64_t cx = cx1; cx <= cx2; cx++)
                if (CELL *c = v.find(cell_key(cx, cy))) take(v, *c);
    }
    out->insert(out->end(), s.found.data(), to);
}

// The positions are distinct, so marking them in a bit map and reading it
// back gives them in order, at a cost that grows with their number, not
// with the length of the list: a word of summary tells which words of the
// map hold marks.
void CONTACT_INDEX::order(std::vector<int> *v, size_t from, size_t end, SCRATCH &s) const {
    int *first = v->data() + from, *last = v->data() + end;
    if (last - first < 8) {
        std::sort(first, last);
        return;
    }
    // A worker's scratch serves indexes of any length; the marks are
    // left clear, so only the new words need clearing.
    if (s.marks.size() < (size_t)count / 64 + 1) {
        s.marks.resize((size_t)count / 64 + 1);
        s.summary.resize(s.marks.size() / 64 + 1);
    }
    uint64_t *m = s.marks.data(), *top = s.summary.data();
    for (const int *p = first; p < last; p++) {
        size_t w = (size_t)*p >> 6;
        m[w] |= 1ull << (*p & 63);
        top[w >> 6] |= 1ull << (w & 63);
    }
    int *to = first;
    for (size_t t = 0, tn = ((size_t)count / 64 + 1) / 64 + 1; t < tn; t++) {
        for (uint64_t words = top[t]; words; words &= words - 1) {
            size_t w = t << 6 | (size_t)__builtin_ctzll(words);
            for (uint64_t bits = m[w]; bits; bits &= bits - 1) *to++ = (int)(w << 6) + __builtin_ctzll(bits);
            m[w] = 0;
        }
        top[t] = 0;
    }
}

// Gathering ahead.
//
// Why it may: a query's answer depends only on the querying object's box
// and kind and on the boxes of the index, none of which change during a
// press, and the spent notes are the search's alone: it asks is_spent of
// every candidate before its answer anyway, so a list gathered without
// them gives the same answers.  A chain's search asks one object after
// another, each query right after the object joined, so nothing is known
// ahead of it but the index: the workers sweep the whole list, gathering
// for every object that would ask, while the search goes on; it takes a
// list that is ready and gathers any other itself, so it waits for a
// worker only while one is finishing the very list it needs.

long contact_lists_taken_ahead = 0;
std::atomic<long> contact_candidates_passed_over{0};

namespace {
// Where it pays: drawings of at least AHEAD_OBJECTS objects, in a search
// that has made AHEAD_QUERIES queries already (a press on a lone object or
// a short chain never wakes a worker).
constexpr int AHEAD_OBJECTS = 2000;
constexpr int AHEAD_QUERIES = 32;
constexpr int AHEAD_WORKERS = 3;
// The objects a worker takes at a time.
constexpr int AHEAD_RUN = 32;
// A worker's lists lie in blocks of this many positions, that never move.
constexpr size_t AHEAD_BLOCK = 1 << 16;
// How long the search waits for the list a worker is gathering (a few
// microseconds, unless the worker was put off its processor).
constexpr std::chrono::microseconds AHEAD_WAIT(50);

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
}  // namespace

struct CONTACT_AHEAD {
    // An object's list: nobody has it yet, a worker is gathering it, it is
    // ready, or the search gathered it itself.
    enum : uint8_t { NONE, WORKING, READY, TAKEN };
    struct SLOT {
        std::atomic<uint8_t> state{NONE};
        uint32_t n = 0;
        const int *list = nullptr;
    };
    struct ARENA {
        std::vector<std::unique_ptr<int[]>> blocks;
        size_t used = 0, size = 0;
        int *room(size_t n) {
            if (blocks.empty() || size - used < n) {
                size = std::max(n, AHEAD_BLOCK);
                blocks.emplace_back(new int[size]);
                used = 0;
            }
            used += n;
            return blocks.back().get() + used - n;
        }
    };
    using SCRATCH = CONTACT_INDEX::SCRATCH;
    explicit CONTACT_AHEAD(CONTACT_INDEX *index) : index(index), slots(new SLOT[(size_t)index->count]) {}
    // Gathers for the objects of the next run the sweep has not reached;
    // false when the sweep is done or stopped.
    bool sweep(int worker, SCRATCH &s, std::vector<int> &list);
    // The state of the slot a worker is gathering, once it is done (or,
    // if it takes long, still WORKING).
    uint8_t wait(SLOT &slot);

    CONTACT_INDEX *index;
    std::unique_ptr<SLOT[]> slots;
    ARENA arenas[AHEAD_WORKERS];
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    bool running = false;  // the search's own view: the pool is on it
};

bool CONTACT_AHEAD::sweep(int worker, SCRATCH &s, std::vector<int> &list) {
    if (stop.load(std::memory_order_relaxed)) return false;
    int from = next.fetch_add(AHEAD_RUN, std::memory_order_relaxed);
    if (from >= index->count) return false;
    for (int i = from, end = std::min(index->count, from + AHEAD_RUN); i < end; i++) {
        if (!index->asks_ahead(i)) continue;
        if (stop.load(std::memory_order_relaxed)) return false;
        SLOT &slot = slots[(size_t)i];
        uint8_t none = NONE;
        if (!slot.state.compare_exchange_strong(none, WORKING, std::memory_order_acquire)) continue;
        try {
            list.clear();
            index->gather_ahead(i, &list, s);
            int *to = arenas[worker].room(list.size());
            std::copy(list.begin(), list.end(), to);
            slot.list = to;
            slot.n = (uint32_t)list.size();
            slot.state.store(READY, std::memory_order_release);
        } catch (...) {
            // The search gathers it itself, as it would without workers;
            // the rest of the sweep is given up.
            slot.state.store(NONE, std::memory_order_release);
            stop.store(true);
            return false;
        }
    }
    return true;
}

uint8_t CONTACT_AHEAD::wait(SLOT &slot) {
    auto until = std::chrono::steady_clock::now() + AHEAD_WAIT;
    for (int k = 1;; k++) {
        uint8_t st = slot.state.load(std::memory_order_acquire);
        if (st != WORKING) return st;
        if (k % 64 == 0 && std::chrono::steady_clock::now() > until) return st;
        cpu_relax();
    }
}

void CONTACT_INDEX::gather_ahead(int i, std::vector<int> *out, SCRATCH &s) {
    // The objects without a box come first, and the pre-test knows none.
    gather<ALL>(boxes[(size_t)i], uses[(size_t)i].kind, out, s);
    keep_joinable(i, out, always.size(), s.forms.data());
    order(out, 0, out->size(), s);
}

namespace {
// A few threads, started when a search first wants them and kept for the
// program's life, that sweep for one search at a time.
class CONTACT_WORKERS {
  public:
    static CONTACT_WORKERS &pool() {
        static CONTACT_WORKERS p;
        return p;
    }
    // Whether the workers took up job (false where there are none).
    bool begin(CONTACT_AHEAD *job);
    // Stops the sweep and returns once no worker reads the job's index.
    void end(CONTACT_AHEAD *job);
    ~CONTACT_WORKERS();

  private:
    void work(int worker);
    std::mutex lock;
    std::condition_variable wake, left;
    CONTACT_AHEAD *job = nullptr;
    unsigned round = 0;  // a new job, so that a worker takes part in each once
    int inside = 0;      // workers sweeping for the job
    bool quit = false, started = false;
    std::vector<std::thread> threads;
};

// The job being swept, on the search's side (set and cleared only there).
CONTACT_AHEAD *running_job = nullptr;

int processors_free() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

bool CONTACT_WORKERS::begin(CONTACT_AHEAD *j) {
    std::lock_guard<std::mutex> hold(lock);
    if (job) return false;
    if (!started) {
        started = true;
        int n = std::min(AHEAD_WORKERS, processors_free() - 1);
        try {
            for (int k = 0; k < n; k++) threads.emplace_back([this, k] { work(k); });
        } catch (...) {
            // Fewer workers, or none: the search does what they leave.
        }
    }
    if (threads.empty()) return false;
    j->stop.store(false);
    job = j;
    round++;
    wake.notify_all();
    return true;
}

void CONTACT_WORKERS::end(CONTACT_AHEAD *j) {
    std::unique_lock<std::mutex> hold(lock);
    if (job != j) return;
    j->stop.store(true);
    left.wait(hold, [this] { return inside == 0; });
    job = nullptr;
}

CONTACT_WORKERS::~CONTACT_WORKERS() {
    {
        std::lock_guard<std::mutex> hold(lock);
        quit = true;
        wake.notify_all();
    }
    for (std::thread &t : threads) t.join();
}

void CONTACT_WORKERS::work(int worker) {
    CONTACT_AHEAD::SCRATCH scratch;
    std::vector<int> list;
    unsigned seen = 0;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [&] { return quit || (job && round != seen); });
        if (quit) return;
        seen = round;
        CONTACT_AHEAD *j = job;
        inside++;
        hold.unlock();
        while (j->sweep(worker, scratch, list)) {
        }
        hold.lock();
        if (--inside == 0) left.notify_all();
    }
}
}  // namespace

CONTACT_INDEX::~CONTACT_INDEX() {
    if (ahead && ahead->running) {
        CONTACT_WORKERS::pool().end(ahead.get());
        if (running_job == ahead.get()) running_job = nullptr;
    }
}

void end_contact_search_ahead() {
    if (!running_job) return;
    CONTACT_WORKERS::pool().end(running_job);
    running_job->running = false;
    running_job = nullptr;
}

void CONTACT_INDEX::near_of(GRAPHIC_OBJECT_CORE *dragged, const CONTACT_BOX &b, int dragged_as,
                            std::vector<int> *out) {
    int a = asked;
    asked = -1;
    // Whether the query is object a's own, as a worker would gather it.
    bool own_query = false;
    if (a >= 0 && a < count && objects[(size_t)a] == dragged && asks_ahead(a) && uses[(size_t)a].kind == dragged_as) {
        const CONTACT_BOX &k = boxes[(size_t)a];
        own_query = k.x1 == b.x1 && k.y1 == b.y1 && k.x2 == b.x2 && k.y2 == b.y2;
    }
    if (ahead && own_query) {
        CONTACT_AHEAD::SLOT &slot = ahead->slots[(size_t)a];
        uint8_t st = slot.state.load(std::memory_order_acquire);
        if (st == CONTACT_AHEAD::NONE &&
            !slot.state.compare_exchange_strong(st, CONTACT_AHEAD::TAKEN, std::memory_order_acquire))
            st = slot.state.load(std::memory_order_acquire);
        if (st == CONTACT_AHEAD::WORKING) st = ahead->wait(slot);
        if (st == CONTACT_AHEAD::READY) {
            out->insert(out->end(), slot.list, slot.list + slot.n);
            contact_lists_taken_ahead++;
            return;
        }
    }
    size_t from = out->size();
    near(b, dragged_as, out);
    if (own_query) keep_joinable(a, out, from);
    queries++;
    if (ahead && ahead->running) return;
    int mode = contact_search_tuning.ahead;
    if (mode == CONTACT_SEARCH_TUNING::AHEAD_NEVER || running_job) return;
    if (mode == CONTACT_SEARCH_TUNING::AHEAD_AUTO && (count < AHEAD_OBJECTS || queries < AHEAD_QUERIES)) return;
    if (!ahead) {
        if (ahead_refused) return;
        ahead.reset(new CONTACT_AHEAD(this));
    }
    if (CONTACT_WORKERS::pool().begin(ahead.get())) {
        ahead->running = true;
        running_job = ahead.get();
    } else if (!ahead->next.load()) {
        // No workers to be had: the grid is the search's alone again.
        ahead.reset();
        ahead_refused = true;
    }
}

namespace {
bool refusals_reported() {
    int *flag = shape_hooks.show_invalid_connections ? shape_hooks.show_invalid_connections : &show_invalid_connections_flg;
    return *flag != 0;
}
}  // namespace

std::shared_ptr<CONTACT_INDEX> contact_candidates(GRAPHIC_OBJECT_CORE *dragged, int dragged_as,
                                                  EDIT_OBJECT_CONTEXT *ctx, std::vector<int> *out) {
    if (contact_search_tuning.ask_all || refusals_reported() || !shape_hooks.test_rectangle) return nullptr;
    if (!ctx->get_object_list()) return nullptr;
    CONTACT_BOX b;
    if (contact_box(dragged, &b) != CONTACT_BOUNDED) return nullptr;
    // One index serves the whole search of a press: the objects do not
    // move until the drag is released, and a list of another length
    // means the search is not the one the index was built for.
    std::shared_ptr<void> &cache = ctx->get_search_cache();
    std::shared_ptr<CONTACT_INDEX> index = std::static_pointer_cast<CONTACT_INDEX>(cache);
    if (!index || index->get_count() != window_object_count(ctx)) {
        index = std::make_shared<CONTACT_INDEX>(ctx);
        cache = index;
    }
    index->near_of(dragged, b, dragged_as, out);
    return index;
}
