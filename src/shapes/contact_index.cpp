// The contact boxes of the kinds and the grid that narrows a neighbour
// search to the objects near the dragged one.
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

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "objects/glue_object.h"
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
constexpr int64_t MAX_CELLS_PER_AXIS = 512;
constexpr int64_t MAX_CELLS_PER_BOX = 64;

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The value at fraction f of the sorted v (v is reordered).
int64_t quantile(std::vector<int64_t> &v, double f) {
    size_t k = (size_t)((double)(v.size() - 1) * f);
    std::nth_element(v.begin(), v.begin() + (long)k, v.end());
    return v[k];
}
}  // namespace

// The grid covers the middle of the drawing; boxes beyond it go to its
// border cells (the cell of a coordinate is clamped), so boxes that meet
// still share a cell, and a far outlier does not coarsen the grid.
CONTACT_INDEX::CONTACT_INDEX(EDIT_OBJECT_CONTEXT *ctx) {
    count = window_object_count(ctx);
    boxes.resize((size_t)count);
    reach.resize((size_t)count);
    std::vector<int64_t> xs, ys, sides;
    for (int i = 0; i < count; i++) {
        GRAPHIC_OBJECT_CORE *o = window_object(ctx, i);
        CONTACT_REACH r = o ? contact_box(o, &boxes[(size_t)i]) : CONTACT_NEVER;
        reach[(size_t)i] = (uint8_t)r;
        if (r == CONTACT_UNBOUNDED) always.push_back(i);
        if (r != CONTACT_BOUNDED) continue;
        const CONTACT_BOX &b = boxes[(size_t)i];
        xs.push_back(b.x1), xs.push_back(b.x2), ys.push_back(b.y1), ys.push_back(b.y2);
        sides.push_back(std::max(b.x2 - b.x1, b.y2 - b.y1) + 1);
    }
    if (sides.empty()) return;
    int64_t xa = quantile(xs, 0.02), xb = quantile(xs, 0.98);
    int64_t ya = quantile(ys, 0.02), yb = quantile(ys, 0.98);
    cell = std::max<int64_t>(4, quantile(sides, 0.5));
    // The spans are below 2^33 (int coordinates and margins), so this is exact.
    int64_t w = xb - xa + 1, h = yb - ya + 1;
    cell = std::max({cell, w / (MAX_CELLS_PER_AXIS - 1) + 1, h / (MAX_CELLS_PER_AXIS - 1) + 1});
    x0 = xa, y0 = ya;
    cols = w / cell + 1, rows = h / cell + 1;
    cell_start.assign((size_t)(cols * rows + 1), 0);
    // Two passes: count what each cell holds, then place it.
    for (int pass = 0; pass < 2; pass++) {
        std::vector<int> fill;
        if (pass == 1) {
            for (size_t c = 1; c < cell_start.size(); c++) cell_start[c] += cell_start[c - 1];
            cell_items.resize((size_t)cell_start.back());
            fill.assign(cell_start.begin(), cell_start.end() - 1);
        }
        for (int i = 0; i < count; i++) {
            if (reach[(size_t)i] != CONTACT_BOUNDED) continue;
            const CONTACT_BOX &b = boxes[(size_t)i];
            int64_t cx1 = cell_x(b.x1), cx2 = cell_x(b.x2), cy1 = cell_y(b.y1), cy2 = cell_y(b.y2);
            if ((cx2 - cx1 + 1) * (cy2 - cy1 + 1) > MAX_CELLS_PER_BOX) {
                if (pass == 1) always.push_back(i);
                continue;
            }
            for (int64_t cy = cy1; cy <= cy2; cy++)
                for (int64_t cx = cx1; cx <= cx2; cx++) {
                    size_t c = (size_t)(cy * cols + cx);
                    if (pass == 0) cell_start[c + 1]++;
                    else cell_items[(size_t)fill[c]++] = i;
                }
        }
    }
}

int64_t CONTACT_INDEX::cell_x(int64_t x) const { return std::clamp<int64_t>(floor_div(x - x0, cell), 0, cols - 1); }
int64_t CONTACT_INDEX::cell_y(int64_t y) const { return std::clamp<int64_t>(floor_div(y - y0, cell), 0, rows - 1); }

void CONTACT_INDEX::near(const CONTACT_BOX &b, std::vector<int> *out) const {
    out->clear();
    for (int i : always)
        if (reach[(size_t)i] == CONTACT_UNBOUNDED || meets(b, boxes[(size_t)i])) out->push_back(i);
    if (!cell_items.empty()) {
        int64_t cx1 = cell_x(b.x1), cx2 = cell_x(b.x2), cy1 = cell_y(b.y1), cy2 = cell_y(b.y2);
        for (int64_t cy = cy1; cy <= cy2; cy++)
            for (int64_t cx = cx1; cx <= cx2; cx++) {
                size_t c = (size_t)(cy * cols + cx);
                for (int k = cell_start[c]; k < cell_start[c + 1]; k++) {
                    int i = cell_items[(size_t)k];
                    if (meets(b, boxes[(size_t)i])) out->push_back(i);
                }
            }
    }
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
}

namespace {
bool refusals_reported() {
    int *flag = shape_hooks.show_invalid_connections ? shape_hooks.show_invalid_connections : &show_invalid_connections_flg;
    return *flag != 0;
}
}  // namespace

bool contact_candidates(GRAPHIC_OBJECT_CORE *dragged, EDIT_OBJECT_CONTEXT *ctx, std::vector<int> *out) {
    if (contact_search_tuning.ask_all || refusals_reported() || !shape_hooks.test_rectangle) return false;
    if (!ctx->get_object_list()) return false;
    CONTACT_BOX b;
    if (contact_box(dragged, &b) != CONTACT_BOUNDED) return false;
    // One index serves the whole search of a press: the objects do not
    // move until the drag is released, and a list of another length
    // means the search is not the one the index was built for.
    std::shared_ptr<void> &cache = ctx->get_search_cache();
    CONTACT_INDEX *index = static_cast<CONTACT_INDEX *>(cache.get());
    if (!index || index->get_count() != window_object_count(ctx)) {
        auto fresh = std::make_shared<CONTACT_INDEX>(ctx);
        index = fresh.get();
        cache = fresh;
    }
    index->near(b, out);
    return true;
}
