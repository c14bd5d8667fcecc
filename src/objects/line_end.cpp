// Line ends: plain ends, arrow heads and balls.
#include "objects/line_end.h"

#include <climits>
#include <cstdint>
#include <cmath>
#include <map>
#include <tuple>
#include <typeindex>
#include <typeinfo>

#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/circle.h"
#include "raster/polygon.h"
#include "settings/err_log.h"

int float_to_pixel(double v) {
    if (std::isnan(v)) return 0;
    double r = std::trunc(v + 0.5);
    if (r >= (double)INT_MAX) return INT_MAX;
    if (r <= (double)INT_MIN) return INT_MIN;
    return (int)r;
}

// The length of a direction, as the heads use it; 0 draws nothing.  The
// direction and its products are wide so that far-apart points cannot
// overflow.
static float direction_length(int64_t dx, int64_t dy) {
    double sq = (double)dx * (double)dx + (double)dy * (double)dy;
    return (float)std::sqrt(sq);
}

// The corners of an arrow head at (x, y) for direction (dx, dy).
static void arrow_corners(int x, int y, int64_t dx, int64_t dy, int length, int half_width, float len, int c[6]) {
    double a = (double)(length * dx) / len, b = (double)(length * dy) / len;
    double s = (double)(half_width * dy) / len, d = (double)(half_width * dx) / len;
    c[0] = x;
    c[1] = y;
    c[2] = float_to_pixel(x - a - s);
    c[3] = float_to_pixel(y - b + d);
    c[4] = float_to_pixel(x - a + s);
    c[5] = float_to_pixel(y - b - d);
}

static void draw_arrow(int x, int y, int64_t dx, int64_t dy, int length, int half_width, int colour) {
    float len = direction_length(dx, dy);
    if (len == 0) return;
    int c[6];
    arrow_corners(x, y, dx, dy, length, half_width, len, c);
    draw_fill_triangle(c[0], c[1], c[2], c[3], c[4], c[5], colour);
}

static void draw_ball(int x, int y, int64_t dx, int64_t dy, int radius, int colour) {
    float len = direction_length(dx, dy);
    if (len == 0) return;
    double ox = (double)(radius * dx) / len, oy = (double)(radius * dy) / len;
    draw_solid_circle(float_to_pixel(x - ox), float_to_pixel(y - oy), radius, colour);
}

// The paper heads are not finished; nothing prints line ends, so reaching
// one is a broken invariant.
static void paper_head(int64_t dx, int64_t dy) {
    if (direction_length(dx, dy) == 0) return;
    X_FATAL("this section of code is currently under review\n");
}

// ---------------------------------------------------------------- plain end

void LINE_END_OBJECT::draw_object(int, int, int, int, int) {}
void LINE_END_OBJECT::erase_object(int, int, int, int) {}
void LINE_END_OBJECT::draw_object_slope(int, int, int, int, int) {}
void LINE_END_OBJECT::erase_object_slope(int, int, int, int) {}
void LINE_END_OBJECT::pdraw_object(PRT_PARAM *, int, int, int, int, int) {}
void LINE_END_OBJECT::pdraw_object_slope(PRT_PARAM *, int, int, int, int, int) {}

LINE_END_OBJECT *LINE_END_OBJECT::clone_object() {
    LINE_END_OBJECT *e = new LINE_END_OBJECT();
    e->type = type;
    return e;
}

LINE_END_OBJECT *LINE_END_OBJECT::create(int type) {
    LINE_END_OBJECT *e;
    switch (type) {
    case -1:
        return nullptr;
    case 2:
        e = new LINE_END_OBJECT_ARROW(10, 3);
        break;
    case 3:
        e = new LINE_END_OBJECT_ARROW(10, 5);
        break;
    case 4:
        e = new LINE_END_OBJECT_BALL(7);
        break;
    case 5:
        e = new LINE_END_OBJECT_BALL(3);
        break;
    default:
        e = new LINE_END_OBJECT();
        break;
    }
    e->type = type;
    return e;
}

int LINE_END_OBJECT::get_line_end_type(const LINE_END_OBJECT *e) { return e ? e->type : -1; }

namespace {
// What makes two ends draw and save alike: the class, the type and the
// head's size.
typedef std::tuple<std::type_index, int, int, int> END_KEY;

// The ends found last, by the address of their class's type_info: a
// document's lines have a handful of ends, met over and over.  Two
// addresses that differ may still name one class; that is only a miss,
// and the pool decides.
struct RECENT_END {
    const std::type_info *cls;
    int type, a, b;
    LINE_END_OBJECT *found;
};
}  // namespace

LINE_END_OBJECT *LINE_END_OBJECT::shared(LINE_END_OBJECT *e) {
    if (!e) return nullptr;
    // Kept for the whole run: pairs may still hold ends while static
    // objects go away at exit.  A file can name any number of types; each
    // distinct one is one small entry.
    static std::map<END_KEY, LINE_END_OBJECT *> *pool = new std::map<END_KEY, LINE_END_OBJECT *>;
    static RECENT_END recent[4] = {};
    static unsigned next = 0;
    const std::type_info *cls = &typeid(*e);
    int a, b;
    e->head_size(a, b);
    for (const RECENT_END &r : recent)
        if (r.found && r.cls == cls && r.type == e->type && r.a == a && r.b == b) return r.found;
    END_KEY k(std::type_index(*cls), e->type, a, b);
    auto it = pool->find(k);
    LINE_END_OBJECT *found;
    if (it != pool->end()) {
        found = it->second;
    } else {
        found = e->clone_object();
        pool->emplace(k, found);
    }
    recent[next++ % 4] = RECENT_END{cls, e->type, a, b, found};
    return found;
}

LINE_END_OBJECT *LINE_END_OBJECT::shared(int type) {
    // The shared end of a type never changes once found: every new
    // property asks for two of the usual few.
    static LINE_END_OBJECT *of_type[16] = {};
    bool usual = type >= 0 && type < 16;
    if (usual && of_type[type]) return of_type[type];
    LINE_END_OBJECT *e = create(type);
    LINE_END_OBJECT *s = shared(e);
    delete e;
    if (usual) of_type[type] = s;
    return s;
}

void LINE_END_OBJECT::save(WRITE_OBJECT_LIST *w) {
    w->write_func_start("line_end");
    w->write(type);
    w->write_func_end(1);
}

void *LINE_END_OBJECT::load(READ_OBJECT_LIST *r) {
    long type = r->pop_param_long();
    if (r->param_error()) return nullptr;
    if (type < INT_MIN || type > INT_MAX) {
        r->set_param_error("invalid line end type %ld in '%s'\n", type, r->record_name());
        return nullptr;
    }
    // "No end" would leave a property without the object its shapes draw
    // through: such a record reads as the plain end.
    if (type == -1) type = 0;
    // Pairs hold shared ends only, and a document's few types are read
    // over and over: the record gives the shared end, which no one deletes.
    return shared((int)type);
}

// ---------------------------------------------------------------- arrow

LINE_END_OBJECT_ARROW::LINE_END_OBJECT_ARROW(int l, int hw) : length(l), half_width(hw) {}

void LINE_END_OBJECT_ARROW::draw_object(int x1, int y1, int x2, int y2, int colour) {
    draw_arrow(x2, y2, (int64_t)x2 - x1, (int64_t)y2 - y1, length, half_width, colour);
}
void LINE_END_OBJECT_ARROW::erase_object(int x1, int y1, int x2, int y2) { draw_object(x1, y1, x2, y2, 0); }
void LINE_END_OBJECT_ARROW::draw_object_slope(int x, int y, int dx, int dy, int colour) {
    draw_arrow(x, y, dx, dy, length, half_width, colour);
}
void LINE_END_OBJECT_ARROW::erase_object_slope(int x, int y, int dx, int dy) { draw_object_slope(x, y, dx, dy, 0); }
void LINE_END_OBJECT_ARROW::pdraw_object(PRT_PARAM *, int x1, int y1, int x2, int y2, int) {
    paper_head((int64_t)x2 - x1, (int64_t)y2 - y1);
}
void LINE_END_OBJECT_ARROW::pdraw_object_slope(PRT_PARAM *, int, int, int dx, int dy, int) { paper_head(dx, dy); }

LINE_END_OBJECT *LINE_END_OBJECT_ARROW::clone_object() {
    LINE_END_OBJECT_ARROW *e = new LINE_END_OBJECT_ARROW(length, half_width);
    e->type = type;
    return e;
}

// ---------------------------------------------------------------- ball

LINE_END_OBJECT_BALL::LINE_END_OBJECT_BALL(int r) : radius(r) {}

void LINE_END_OBJECT_BALL::draw_object(int x1, int y1, int x2, int y2, int colour) {
    draw_ball(x2, y2, (int64_t)x2 - x1, (int64_t)y2 - y1, radius, colour);
}
void LINE_END_OBJECT_BALL::erase_object(int x1, int y1, int x2, int y2) { draw_object(x1, y1, x2, y2, 0); }
void LINE_END_OBJECT_BALL::draw_object_slope(int x, int y, int dx, int dy, int colour) {
    draw_ball(x, y, dx, dy, radius, colour);
}
void LINE_END_OBJECT_BALL::erase_object_slope(int x, int y, int dx, int dy) { draw_object_slope(x, y, dx, dy, 0); }
void LINE_END_OBJECT_BALL::pdraw_object(PRT_PARAM *, int x1, int y1, int x2, int y2, int) {
    paper_head((int64_t)x2 - x1, (int64_t)y2 - y1);
}
void LINE_END_OBJECT_BALL::pdraw_object_slope(PRT_PARAM *, int, int, int dx, int dy, int) { paper_head(dx, dy); }

LINE_END_OBJECT *LINE_END_OBJECT_BALL::clone_object() {
    LINE_END_OBJECT_BALL *e = new LINE_END_OBJECT_BALL(radius);
    e->type = type;
    return e;
}
