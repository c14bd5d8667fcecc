// RECTANGLE_OBJECT: geometry, drawing, printing, the "rectangle" record,
// hit testing, grab classes, frames' edit objects and connections.
#include "shapes/rectangle.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "printing/prt_param.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/geometry.h"
#include "raster/line.h"
#include "settings/err_log.h"
#include "shapes/line.h"
#include "shapes/rectangle_edit.h"
#include "shapes/shape_common.h"

// Keeps a rectangle in two forms, float corners in document units and int corners in pixels:
// scale_object goes from floats to pixels and reregister_object goes back, and both refresh the
// registered sides used for measuring distances. A press runs through the glue points and then the
// edge classes to choose an edit object. The used flag lets a rectangle join a drag once. A moved
// rectangle asks its neighbours, whose connect_from methods test for contact and may start their
// own move, so a drag spreads through touching shapes.
const char RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD[] = "Rectangle Object Valiation";

namespace {
const char *object_message() { return shape_kind(GRAPHIC_OBJECT_RECTANGLE)->object_message; }
template <class T> void order_pair(T &a, T &b) {
    if (b < a) {
        T t = a;
        a = b;
        b = t;
    }
}
}  // namespace

// ---------------------------------------------------------------- sides
void RECTANGLE_OBJECT::COMPONENT_LINE_DIST::register_component_line(int ax, int ay, int bx, int by) {
    x1 = ax;
    y1 = ay;
    x2 = bx;
    y2 = by;
    // The ends keep their direction, but the box needs ordered bounds: the bottom and left sides
    // are registered running backwards.
    bx1 = ax < bx ? ax : bx;
    by1 = ay < by ? ay : by;
    bx2 = ax < bx ? bx : ax;
    by2 = ay < by ? by : ay;
    dx = clamp_pixel((int64_t)bx - ax);
    dy = clamp_pixel((int64_t)by - ay);
    int64_t l = (int64_t)dx * dx + (int64_t)dy * dy;
    // Squares outgrow an int quickly: a side 46341 pixels long already exceeds the limit and is
    // held at INT32_MAX.
    length2 = l > INT32_MAX ? INT32_MAX : (int32_t)l;
}
int RECTANGLE_OBJECT::COMPONENT_LINE_DIST::inside_bounding_rectangle(int x, int y, int margin) const {
    // The 64-bit bounds keep the margin from overflowing near the ends of the int range.
    return x >= (int64_t)bx1 - margin && x <= (int64_t)bx2 + margin && y >= (int64_t)by1 - margin &&
           y <= (int64_t)by2 + margin;
}
int RECTANGLE_OBJECT::COMPONENT_LINE_DIST::distance_to_object(int x, int y, int limit) const {
    return segment_distance(x1, y1, x2, y2, x, y, limit, 0);
}
int RECTANGLE_OBJECT::COMPONENT_LINE_DIST::get_line_edge(int x, int y) const {
    return segment_edge(x1, y1, x2, y2, x, y);
}

// ---------------------------------------------------------------- constructors
RECTANGLE_OBJECT::RECTANGLE_OBJECT(const char *guard, RECTANGLE_OBJECT *s)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, RECTANGLE_OBJECT_GUARD, object_message()),
                           graphic_object_core_guard),
                          s),
      x1(s->x1), y1(s->y1), x2(s->x2), y2(s->y2), sx1(s->sx1), sy1(s->sy1), sx2(s->sx2), sy2(s->sy2),
      used(s->used) {
    // The registered sides are copied and not derived again, so the copy answers distance tests
    // exactly as its source does.
    for (int i = 0; i < 4; i++) side_box[i] = s->side_box[i];
    tag = RECTANGLE_OBJECT_TAG;
}

RECTANGLE_OBJECT::RECTANGLE_OBJECT(const char *guard, DDEV *d, int ax, int ay, int bx, int by, OBJ_ID id,
                                   PROPERTY *p, int visible, int connected)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, RECTANGLE_OBJECT_GUARD, object_message()),
                           graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_RECTANGLE, id, p, visible, connected, nullptr),
      x1(clamp_pixel(ax)), y1(clamp_pixel(ay)), x2(clamp_pixel(bx)), y2(clamp_pixel(by)) {
    // Only the pixel corners are set here. The float corners and registered sides follow in
    // reregister_object, which must run before the rectangle is saved or tested for distance.
    order();
    tag = RECTANGLE_OBJECT_TAG;
}

RECTANGLE_OBJECT::RECTANGLE_OBJECT(const char *guard, DDEV *d, float a, float b, float c, float e, PROPERTY *p,
                                   GLUE_POINT_LIST *glue_points)
    : GRAPHIC_OBJECT_CORE((check_shape_guard(guard, RECTANGLE_OBJECT_GUARD, object_message()),
                           graphic_object_core_guard),
                          d, GRAPHIC_OBJECT_RECTANGLE, -1, p, 1, 0, glue_points),
      sx1(a), sy1(b), sx2(c), sy2(e) {
    // Ordered first, so that the glue hook and scale_object below both get the smaller corner
    // first.
    order_pair(sx1, sx2);
    order_pair(sy1, sy2);
    tag = RECTANGLE_OBJECT_TAG;
    // Comes before scale_object, which ends by scaling the glue points.
    if (shape_glue.fix_rectangle) shape_glue.fix_rectangle(this, sx1, sy1, sx2, sy2);
    scale_object();
}

RECTANGLE_OBJECT *RECTANGLE_OBJECT::create_new_object(DDEV *d, int ax, int ay, int bx, int by, int colour) {
    RECTANGLE_PROPERTY p;
    p.set_colour(colour);
    RECTANGLE_OBJECT *r = new RECTANGLE_OBJECT(RECTANGLE_OBJECT_GUARD, d, ax, ay, bx, by, -1, &p, 1, 0);
    // Derives the float corners and the registered sides that the pixel constructor leaves unset.
    r->reregister_object();
    return r;
}

RECTANGLE_OBJECT *get_rectangle_object(GRAPHIC_OBJECT_CORE *o) {
    // The pointer is validated before the virtual call below, which would go through the object's
    // table.
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return get_rectangle_object(o->get_derived_object());
}
RECTANGLE_OBJECT *get_rectangle_object(void *p) {
    GRAPHIC_OBJECT_CORE *o = get_graphic_object_core(p);
    // The tag is read only once the type matches, because the cast would otherwise read a field
    // that another kind does not have; a wrong kind is checked with tag 0.
    uint32_t tag = o->get_type() == GRAPHIC_OBJECT_RECTANGLE ? static_cast<RECTANGLE_OBJECT *>(o)->get_tag() : 0;
    check_shape_kind(o, GRAPHIC_OBJECT_RECTANGLE, tag);
    return static_cast<RECTANGLE_OBJECT *>(o);
}

// ---------------------------------------------------------------- geometry
void RECTANGLE_OBJECT::order() {
    order_pair(x1, x2);
    order_pair(y1, y2);
}

void RECTANGLE_OBJECT::register_sides() {
    // Order is left, top, right, bottom. get_sides works from this copy, so after a change of x1
    // to y2 the distance tests keep the old place until this runs.
    side_box[0] = x1;
    side_box[1] = y1;
    side_box[2] = x2;
    side_box[3] = y2;
    set_bounding_rectangle(x1, y1, x2, y2);
}

void RECTANGLE_OBJECT::get_sides(COMPONENT_LINE_DIST s[4]) const {
    // The sides run round the rectangle: 0 top, 1 right, 2 bottom, 3 left, each starting where the
    // one before ended. get_rectangle_edge relies on this to turn a side and an end into a corner
    // number.
    int ax = side_box[0], ay = side_box[1], bx = side_box[2], by = side_box[3];
    s[0].register_component_line(ax, ay, bx, ay);
    s[1].register_component_line(bx, ay, bx, by);
    s[2].register_component_line(bx, by, ax, by);
    s[3].register_component_line(ax, by, ax, ay);
}

RECTANGLE_OBJECT::COMPONENT_LINE_DIST RECTANGLE_OBJECT::get_side(int i) const {
    COMPONENT_LINE_DIST s[4];
    get_sides(s);
    // The mask wraps the index, so 4 gives the top side again and -1 the left one.
    return s[i & 3];
}

void RECTANGLE_OBJECT::scale_object() {
    // A rectangle without a frame is taken at scale 1.
    int s = get_ddev() ? get_ddev()->scale : 1;
    x1 = to_pixel(sx1, s);
    y1 = to_pixel(sy1, s);
    x2 = to_pixel(sx2, s);
    y2 = to_pixel(sy2, s);
    order();
    register_sides();
    glue_scale(this);
}

void RECTANGLE_OBJECT::reregister_object() {
    order();
    float s = (float)frame_scale(get_ddev());
    // The scale is a float so that the division keeps fractions: pixel 21 at scale 2 gives 10.5,
    // where int division would lose the half.
    sx1 = x1 / s;
    sy1 = y1 / s;
    sx2 = x2 / s;
    sy2 = y2 / s;
    reregister_object_view();
}

void RECTANGLE_OBJECT::reregister_object_view() {
    // Refreshes the sides from the pixels and leaves the float corners alone, for changes that
    // concern only the view.
    order();
    register_sides();
}

void RECTANGLE_OBJECT::fix_object_from(GLUE_OBJECT *g) {
    order();
    float s = (float)frame_scale(get_ddev());
    // Divides the pixel corners instead of passing sx1 to sy2, so the glue point follows the
    // current pixels even when the floats have not been refreshed.
    if (shape_glue.fix_to_rectangle) shape_glue.fix_to_rectangle(g, x1 / s, y1 / s, x2 / s, y2 / s);
}

void RECTANGLE_OBJECT::transform_object(T_MATRIX *m) {
    // Only two opposite corners are mapped, so the result is the upright box they span. A quarter
    // turn that takes (4, 2) to (-2, 4) makes (0, 0)-(4, 2) into (-2, 0)-(0, 4) after ordering.
    // The pixels change only when scale_object runs.
    m->apply(sx1, sy1);
    m->apply(sx2, sy2);
    order_pair(sx1, sx2);
    order_pair(sy1, sy2);
    glue_transform(this, m);
}

void RECTANGLE_OBJECT::transform_object_between_groups(DDEV *from, DDEV *to) {
    float fs = (float)frame_scale(from), ts = (float)frame_scale(to);
    // Goes through pixels shared by both frames. A value of 10 at scale 2 with origin 100 lies at
    // 120; in a frame with origin 20 and scale 4 it becomes (120 - 20) / 4 = 25.
    auto mx = [&](float v) { return (v * fs + frame_x_origin(from) - frame_x_origin(to)) / ts; };
    auto my = [&](float v) { return (v * fs + frame_y_origin(from) - frame_y_origin(to)) / ts; };
    sx1 = mx(sx1);
    sy1 = my(sy1);
    sx2 = mx(sx2);
    sy2 = my(sy2);
    // Must come before scale_object, which takes its scale from the current frame.
    set_frame(to);
    glue_transform_between_groups(this, from, to);
    scale_object();
}

void RECTANGLE_OBJECT::set_group_relative_placement(float x, float y) {
    // Both offsets are taken before a corner moves. Adding the same offset to both ends keeps the
    // size, and the glue points are then placed again from the new corners.
    float ox = x - get_group_relative_placement_x(), oy = y - get_group_relative_placement_y();
    sx1 += ox;
    sx2 += ox;
    sy1 += oy;
    sy2 += oy;
    if (shape_glue.fix_rectangle) shape_glue.fix_rectangle(this, sx1, sy1, sx2, sy2);
}

void RECTANGLE_OBJECT::set_ddev(DDEV *d) {
    set_frame(d);
    glue_set_ddev(this, d);
}

// Sides at the two pixel limits are 2^31 + 1 pixels apart: held at the
// largest int.
int RECTANGLE_OBJECT::get_width() const {
    // Both end pixels count, so 10 to 19 is 10 wide; the absolute value makes the order of the
    // corners irrelevant.
    return (int)std::min<int64_t>(std::llabs((int64_t)x2 - x1) + 1, INT32_MAX);
}
int RECTANGLE_OBJECT::get_height() const {
    return (int)std::min<int64_t>(std::llabs((int64_t)y2 - y1) + 1, INT32_MAX);
}
// The share of the way from the first side to the second: the glue point
// is put back at x1 + param * (x2 - x1), so a point on a side stays on it.
float RECTANGLE_OBJECT::calc_param1(int x) {
    double w = (double)x2 - x1;
    // With sides at 100 and 300, a point at 150 gives 0.25. A rectangle of zero width has no share
    // to measure and gives 0.
    return w == 0 ? 0 : (float)(((double)x - x1) / w);
}
float RECTANGLE_OBJECT::calc_param2(int, int y) {
    double h = (double)y2 - y1;
    return h == 0 ? 0 : (float)(((double)y - y1) / h);
}

void RECTANGLE_OBJECT::attach_glue_point(GLUE_OBJECT *g) {
    // The parameters are set from the point's present position before it is attached. Without an
    // attach hook the point goes straight into the object's own list.
    if (shape_glue.set_param1 && shape_glue.set_param2 && edit_object_services.glue_x1) {
        int gx = edit_object_services.glue_x1(g), gy = edit_object_services.glue_y1(g);
        shape_glue.set_param1(g, calc_param1(gx));
        shape_glue.set_param2(g, calc_param2(gx, gy));
    }
    if (shape_glue.attach) shape_glue.attach(this, g);
    else attach_glue_point_to_list(g);
}

int RECTANGLE_OBJECT::cuts_rectangle(int left, int top, int right, int bottom) {
    // Bounds are inclusive, so a shared edge counts, and so does an area lying wholly inside the
    // rectangle. The corners must be ordered.
    return x1 <= right && x2 >= left && y1 <= bottom && y2 >= top;
}

// ---------------------------------------------------------------- drawing
void RECTANGLE_OBJECT::x_draw_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_RECTANGLE);
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    int64_t l = (int64_t)x1 - ox, t = (int64_t)y1 - oy, r = (int64_t)x2 - ox, b = (int64_t)y2 - oy;
    const PROPERTY *p = read_property();
    int n = p ? p->get_line_thickness() : 1;
    // The border grows inward and stops where the boxes meet, so that it
    // never reaches outside the rectangle: ring k is the box inset by k.
    int64_t last = std::min<int64_t>({(int64_t)n - 1, (r - l) / 2, (b - t) / 2});
    // Thickness 5 on a box with r - l = 9 and b - t = 3 gives the smallest of 4, 4 and 1, so rings
    // 0 and 1 are drawn. A thickness below 1 makes last negative and draws nothing.
    if (last < 0 || clip_region_is_empty()) return;
    // Only a ring with a side in the clip region shows, and each side
    // passes it for a run of k as long as the region: a thick border of a
    // large rectangle costs what can show, not its thickness.
    CLIP_RECT c = get_clip_region();
    // Each pair is the range of k that puts one side inside the clip region. The left side of ring
    // k is at l + k, so with l = 0 and a region from 100 to 199 it shows for k from 100 to 199;
    // the right and bottom sides move the other way.
    std::pair<int64_t, int64_t> runs[4] = {{c.x1 - l, c.x2 - l}, {r - c.x2, r - c.x1}, {c.y1 - t, c.y2 - t},
                                           {b - c.y2, b - c.y1}};
    if (last == 0) {
        // One ring: it shows when one of its sides does.
        for (auto &run : runs)
            if (run.first <= 0 && run.second >= 0) {
                draw_box(clamp_pixel(l), clamp_pixel(t), clamp_pixel(r), clamp_pixel(b), colour);
                // Several sides may show, but the box is drawn once.
                break;
            }
        return;
    }
    // Sorted by start, so a single counter is enough to keep overlapping runs from drawing a ring
    // twice.
    std::sort(std::begin(runs), std::end(runs));
    int64_t next = 0;  // rings below it are drawn or known to be hidden
    for (auto &run : runs) {
        int64_t from = std::max(run.first, next), to = std::min(run.second, last);
        for (int64_t k = from; k <= to; k++)
            draw_box(clamp_pixel(l + k), clamp_pixel(t + k), clamp_pixel(r - k), clamp_pixel(b - k), colour);
        // With runs 0 to 50 and 30 to 80 and last = 60, the first draws rings 0 to 50 and the
        // second only 51 to 60. A run that ends below 0 leaves next unchanged.
        next = std::max(next, to + 1);
    }
}

void RECTANGLE_OBJECT::draw_fill_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_RECTANGLE);
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    draw_solid_box(clamp_pixel((int64_t)x1 - ox), clamp_pixel((int64_t)y1 - oy), clamp_pixel((int64_t)x2 - ox),
                   clamp_pixel((int64_t)y2 - oy), colour);
    // Glue points are drawn after the fill, which would otherwise cover them.
    glue_draw(this, colour);
}

void RECTANGLE_OBJECT::x_draw_dither_object(int colour) {
    check_shape_type(this, GRAPHIC_OBJECT_RECTANGLE);
    int ox = frame_x_origin(get_ddev()), oy = frame_y_origin(get_ddev());
    draw_dither_rectangle_sides(clamp_pixel((int64_t)x1 - ox), clamp_pixel((int64_t)y1 - oy),
                                clamp_pixel((int64_t)x2 - ox), clamp_pixel((int64_t)y2 - oy), colour);
}

void RECTANGLE_OBJECT::draw_object(int colour) {
    x_draw_object(colour);
    glue_draw(this, colour);
}
// Undoes draw_object in reverse order: glue points first, then the outline. The dithered pair
// below keeps the same order.
void RECTANGLE_OBJECT::erase_object(int colour) {
    glue_erase(this, colour);
    x_draw_object(colour);
}
void RECTANGLE_OBJECT::draw_dither_object(int colour) {
    x_draw_dither_object(colour);
    glue_draw(this, colour);
}
void RECTANGLE_OBJECT::erase_dither_object(int colour) {
    glue_erase(this, colour);
    x_draw_dither_object(colour);
}

void RECTANGLE_OBJECT::pdraw_object(PRT_PARAM *p) {
    const PROPERTY *pr = read_property();
    // Prints from the float corners, so the pixel rounding of the screen does not reach the paper.
    // Without a property the thickness is 1.
    p->draw_rectangle(sx1, sy1, sx2, sy2, get_colour(), pr ? pr->get_line_thickness() : 1);
}
void RECTANGLE_OBJECT::pdraw_group_relative_object(PRT_PARAM *p, float s, float xo, float yo) {
    const PROPERTY *pr = read_property();
    // Scales about the group's origin and then shifts: an offset of 100, a scale of 0.5 and a
    // corner at 40 give 120.
    p->draw_rectangle(xo + s * sx1, yo + s * sy1, xo + s * sx2, yo + s * sy2, get_colour(),
                      pr ? pr->get_line_thickness() : 1);
}

// ---------------------------------------------------------------- record
void RECTANGLE_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    // The order written here is fixed by load_object, which pops the same values from the last to
    // the first.
    w->write_func_start("rectangle");
    w->write(sx1);
    w->write(sy1);
    w->write(sx2);
    w->write(sy2);
    if (const PROPERTY *p = read_property()) p->save_record(w);
    glue_save(this, w);
    w->write_func_end(0);
}

void *RECTANGLE_OBJECT::load_object(READ_OBJECT_LIST *r) {
    // Glue points are saved last and so are popped first; the corners below come off as y2, x2,
    // y1, x1 for the same reason.
    GLUE_POINT_LIST *glue = glue_optional_param(r, 2);
    PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("rectangle_property"));
    float y2 = checked_document_value(r, r->pop_param_float());
    float x2 = checked_document_value(r, r->pop_param_float());
    float y1 = checked_document_value(r, r->pop_param_float());
    float x1 = checked_document_value(r, r->pop_param_float());
    RECTANGLE_OBJECT *o = nullptr;
    // Watches whether the constructor takes the property over. After a parameter error no object
    // is built, so the property is released below and null is returned. The glue list is deleted
    // in both cases.
    PROPERTY_HANDOVER handover(p);
    if (!r->param_error())
        o = new RECTANGLE_OBJECT(RECTANGLE_OBJECT_GUARD, r->get_ddev(), x1, y1, x2, y2, p, glue);
    if (!handover.taken()) PROPERTY::release(p);
    glue_delete_list(glue);
    return o;
}

// ---------------------------------------------------------------- hit testing
int RECTANGLE_OBJECT::distance_to_object(int x, int y, int limit) {
    // As unsigned, -1 is the largest value, so a side that answers -1 never beats a real distance.
    // If nothing is near, the same value goes back to the caller as -1.
    unsigned best = (unsigned)-1;
    COMPONENT_LINE_DIST sides[4];
    get_sides(sides);
    for (const COMPONENT_LINE_DIST &s : sides) {
        unsigned d = (unsigned)s.distance_to_object(x, y, limit);
        if (d < best) best = d;
    }
    // Nothing can be nearer than 0, so the glue points are then not searched.
    if (best != 0) {
        // The second test is needed because an unset best reads as -1 and would pass as smaller
        // than the limit. Otherwise glue points are searched only up to the distance already
        // found.
        int bound = (int)best < limit && best != (unsigned)-1 ? (int)best : limit;
        int g = glue_nearest_distance(this, x, y, bound);
        if ((unsigned)g < best) best = (unsigned)g;
    }
    return (int)best;
}

int RECTANGLE_OBJECT::has_point(int x, int y) {
    int64_t X = x, Y = y;
    // First rejects points more than 2 pixels outside; the line below then accepts only those near
    // a side. With the left side at 10, x from 8 to 11 counts, and a point well inside does not.
    if (X < (int64_t)x1 - 2 || X > (int64_t)x2 + 2 || Y < (int64_t)y1 - 2 || Y > (int64_t)y2 + 2) return 0;
    return X < (int64_t)x1 + 2 || X > (int64_t)x2 - 2 || Y < (int64_t)y1 + 2 || Y > (int64_t)y2 - 2;
}

int RECTANGLE_OBJECT::get_rectangle_edge(int x, int y) {
    // Result 0 is a press outside the box, 1 to 4 a corner, 5 to 8 a side, and -1 a press inside
    // that is not near enough to a side.
    if (!inside_bounding_rectangle(x, y, 0)) return 0;
    unsigned best = (unsigned)-1;
    int side = -1;
    COMPONENT_LINE_DIST sides[4];
    get_sides(sides);
    for (int s = 0; s < 4; s++) {
        unsigned d = (unsigned)sides[s].distance_to_object(x, y, 12);
        // The strict comparison lets the lower side win a tie: at the top left corner the top and
        // left sides are equally near, and the top one is taken.
        if (d < best) {
            best = d;
            side = s;
        }
    }
    if (side < 0) return -1;
    switch (sides[side].get_line_edge(x, y)) {
    case 1: return side + 1;
    // The second end of a side is the first corner of the next. For the left side, 3, this gives
    // (4 % 4) + 1 = 1, the top left corner again.
    case 2: return ((side + 1) % 4) + 1;
    case 0:
    case 3: return 5 + side;
    default: return -1;
    }
}

void RECTANGLE_OBJECT::grab_corners(int cls, int *ax, int *ay, int *bx, int *by) const {
    int L = x1, T = y1, R = x2, B = y2;
    // The first point is the grabbed corner and the second the one diagonally opposite. A side
    // shares the case of the corner it starts from, so the first point also holds the coordinate
    // that moves: for the right side, 6, that is R.
    switch (cls) {
    case 1:
    case 5: *ax = L, *ay = T, *bx = R, *by = B; break;
    case 2:
    case 6: *ax = R, *ay = T, *bx = L, *by = B; break;
    case 3:
    case 7: *ax = R, *ay = B, *bx = L, *by = T; break;
    default: *ax = L, *ay = B, *bx = R, *by = T; break;  // 4 and 8
    }
}

// ---------------------------------------------------------------- building
void RECTANGLE_OBJECT::build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // Glue points are tried first, since one lying on the outline would otherwise be taken as a
    // side or corner.
    int g = glue_find(this, x, y, 0);
    if (g >= 0) {
        build_rectangle_edx_item(ctx, g, x, y);
        return;
    }
    int c = get_rectangle_edge(x, y);
    if (c == 0) build_rectangle_item_move(ctx, x, y);
    else if (c >= 1 && c <= 4) build_rectangle_item_resize(ctx, x, y, c);
    else if (c == 5 || c == 7) build_rectangle_item_resize_y(ctx, x, y, c);
    else if (c == 6 || c == 8) build_rectangle_item_resize_x(ctx, x, y, c);
}

namespace {
void append_and_connect(EDIT_OBJECT_CONTEXT *ctx, EDIT_OBJECT *e, GRAPHIC_OBJECT_CORE *o) {
    ctx->get_edit_object_list()->append(e);
    e->connect_all_glue_points(o);
}
}  // namespace

void RECTANGLE_OBJECT::build_rectangle_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (used) return;
    // Set before the neighbours are asked. Two touching rectangles would otherwise keep starting
    // each other's move without end.
    used = 1;
    append_and_connect(ctx, build_move_edit_object(x, y), this);
    build_rectangle_edge_list(this, ctx, x, y);
}
// Resizing does not ask the neighbours, unlike a move; only the glue points are connected.
void RECTANGLE_OBJECT::build_rectangle_item_resize(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int corner) {
    if (used) return;
    used = 1;
    append_and_connect(ctx, build_resize_edit_object(x, y, corner), this);
}
void RECTANGLE_OBJECT::build_rectangle_item_resize_x(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int side) {
    if (used) return;
    used = 1;
    append_and_connect(ctx, build_resize_x_edit_object(x, y, side), this);
}
void RECTANGLE_OBJECT::build_rectangle_item_resize_y(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int side) {
    if (used) return;
    used = 1;
    append_and_connect(ctx, build_resize_y_edit_object(x, y, side), this);
}
void RECTANGLE_OBJECT::build_rectangle_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y) {
    if (used) {
        // Drawn into this drag by a neighbour already.
        X_REPORT("invalid use of method, cannot cope with 'used==TRUE\n");
        return;
    }
    used = 1;
    append_and_connect(ctx, build_rectangle_edx_edit_object(glue, x, y), this);
}
void RECTANGLE_OBJECT::build_rectangle_edge_list(RECTANGLE_OBJECT *r, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    ask_neighbours(r, ctx, x, y);
}

// The single edit objects; a frame asking twice in one drag is told so.
EDIT_OBJECT *RECTANGLE_OBJECT::build_move_edit_object(int x, int y) {
    // Set here as well, because build_edit_object calls these builders without going through the
    // methods above.
    used = 1;
    return new RECTANGLE_EDIT_OBJECT_MAMB(RECTANGLE_EDIT_OBJECT_GUARD, this, x1, y1, x2, y2, x, y);
}
EDIT_OBJECT *RECTANGLE_OBJECT::build_resize_edit_object(int x, int y, int corner) {
    int ax, ay, bx, by;
    grab_corners(corner, &ax, &ay, &bx, &by);
    used = 1;
    return new RECTANGLE_EDIT_OBJECT_MASB(RECTANGLE_EDIT_OBJECT_GUARD, this, ax, ay, bx, by, x, y);
}
EDIT_OBJECT *RECTANGLE_OBJECT::build_resize_x_edit_object(int x, int y, int side) {
    int ax, ay, bx, by;
    grab_corners(side, &ax, &ay, &bx, &by);
    used = 1;
    return new RECTANGLE_EDIT_OBJECT_MAxSB(RECTANGLE_EDIT_OBJECT_GUARD, this, ax, ay, bx, by, x, y);
}
EDIT_OBJECT *RECTANGLE_OBJECT::build_resize_y_edit_object(int x, int y, int side) {
    int ax, ay, bx, by;
    grab_corners(side, &ax, &ay, &bx, &by);
    used = 1;
    return new RECTANGLE_EDIT_OBJECT_MAySB(RECTANGLE_EDIT_OBJECT_GUARD, this, ax, ay, bx, by, x, y);
}
EDIT_OBJECT *RECTANGLE_OBJECT::build_rectangle_edx_edit_object(int glue, int x, int y) {
    used = 1;
    return new RECTANGLE_EDIT_OBJECT_EDX(RECTANGLE_EDIT_OBJECT_GUARD, this, x1, y1, x2, y2, x, y, glue);
}

EDIT_OBJECT *RECTANGLE_OBJECT::build_edit_object(int x, int y) {
    // Only reports: an edit object is still built and returned.
    if (used) X_REPORT("object already being edited\n");
    int g = glue_find(this, x, y, 0);
    if (g >= 0) return build_rectangle_edx_edit_object(g, x, y);
    int c = get_rectangle_edge(x, y);
    if (c >= 1 && c <= 4) return build_resize_edit_object(x, y, c);
    if (c == 5 || c == 7) return build_resize_y_edit_object(x, y, c);
    if (c == 6 || c == 8) return build_resize_x_edit_object(x, y, c);
    // Takes both 0 and -1, so a press well inside moves the rectangle here, while
    // build_object_list ignores it.
    return build_move_edit_object(x, y);
}

EDIT_OBJECT *RECTANGLE_OBJECT::make_edit_obj(int x, int y) {
    // Makes a move for any position and does not mark the rectangle as used.
    return new RECTANGLE_EDIT_OBJECT_MAMB(RECTANGLE_EDIT_OBJECT_GUARD, this, x1, y1, x2, y2, x, y);
}

// ---------------------------------------------------------------- contact
int RECTANGLE_OBJECT::test_glue(GLUE_OBJECT *g) {
    return shape_glue.test_rectangle ? shape_glue.test_rectangle(g, this) : 0;
}
int RECTANGLE_OBJECT::test_circle(CIRCLE_OBJECT *c) {
    if (!shape_hooks.test_rectangle) {
        note_missing_hook("the circle's contact test");
        return 0;
    }
    return shape_hooks.test_rectangle(as_core(c), this);
}

int RECTANGLE_OBJECT::test_rectangle(RECTANGLE_OBJECT *r) {
    auto overlap = [](int a1, int a2, int b1, int b2) {
        // The last two comparisons catch a first range that contains the second, where neither of
        // its own ends lies inside.
        return (a1 >= b1 && a1 <= b2) || (a2 >= b1 && a2 <= b2) || (b1 >= a1 && b1 <= a2) || (b2 >= a1 && b2 <= a2);
    };
    // Contact means that two edges lie on the same line and overlap there. (0, 0)-(10, 10) touches
    // (10, 5)-(20, 15) along x = 10, but not once the second starts at x = 11; rectangles that
    // merely overlap do not touch.
    if ((y1 == r->y1 || y1 == r->y2 || y2 == r->y1 || y2 == r->y2) && overlap(x1, x2, r->x1, r->x2)) return 1;
    if ((x1 == r->x1 || x1 == r->x2 || x2 == r->x1 || x2 == r->x2) && overlap(y1, y2, r->y1, r->y2)) return 1;
    return 0;
}

void RECTANGLE_OBJECT::move_if(int holds, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (!used && holds) build_rectangle_item_move(ctx, x, y);
}

namespace {
int later_kind_test(GRAPHIC_OBJECT_CORE *dragged, RECTANGLE_OBJECT *r) {
    // Without the installed hook the kind counts as not touching, so the drag goes on without this
    // rectangle.
    if (!shape_hooks.test_rectangle) {
        note_missing_hook("the contact test of this kind");
        return 0;
    }
    return shape_hooks.test_rectangle(dragged, r);
}
}  // namespace

void RECTANGLE_OBJECT::connect_from(CIRCLE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    // Testing used out here saves the contact test, because the argument of move_if is evaluated
    // before its own check.
    if (!used) move_if(later_kind_test(as_core(e), this), c, x, y);
}
void RECTANGLE_OBJECT::connect_from(CURVE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(later_kind_test(as_core(e), this), c, x, y);
}
void RECTANGLE_OBJECT::connect_from(ARC_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(later_kind_test(as_core(e), this), c, x, y);
}
void RECTANGLE_OBJECT::connect_from(LINE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    // The line does the test itself; the rectangle only acts on the answer.
    if (!used) move_if(e->test_rectangle(this), c, x, y);
}
void RECTANGLE_OBJECT::connect_from(GLUE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(test_glue(e), c, x, y);
}
void RECTANGLE_OBJECT::connect_from(RECTANGLE_OBJECT *e, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    if (!used) move_if(test_rectangle(e), c, x, y);
}
void RECTANGLE_OBJECT::connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void RECTANGLE_OBJECT::connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void RECTANGLE_OBJECT::connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void RECTANGLE_OBJECT::connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void RECTANGLE_OBJECT::connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void RECTANGLE_OBJECT::connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }
void RECTANGLE_OBJECT::connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) { SHAPE_REFUSED_CONNECTION(); }

namespace {
int later_ends(GRAPHIC_OBJECT_CORE *ends, GRAPHIC_OBJECT_CORE *other) {
    // Used for curves and arcs, with the shape whose ends are tested as the first argument. A hook
    // that is not installed is noted and counts as no contact.
    if (!shape_hooks.ends_touch) {
        note_missing_hook("the end test of this kind");
        return 0;
    }
    return shape_hooks.ends_touch(ends, other);
}
}  // namespace

// Second half of a double dispatch: passing this with its static type makes o choose its overload
// for rectangles, so both kinds are known without a cast.
int RECTANGLE_OBJECT::is_touched_by(GRAPHIC_OBJECT_CORE *o) { return o->is_touched_by(this); }
int RECTANGLE_OBJECT::is_touched_by(CIRCLE_OBJECT *a) { return later_kind_test(as_core(a), this); }
int RECTANGLE_OBJECT::is_touched_by(LINE_OBJECT *a) { return a->xis_touched_by(this); }
int RECTANGLE_OBJECT::is_touched_by(CURVE_OBJECT *a) { return later_ends(as_core(a), this); }
int RECTANGLE_OBJECT::is_touched_by(ARC_OBJECT *a) { return later_ends(as_core(a), this); }
int RECTANGLE_OBJECT::is_touched_by(RECTANGLE_OBJECT *a) { return a->test_rectangle(this); }
int RECTANGLE_OBJECT::is_touched_by(GLUE_OBJECT *a) { return test_glue(a); }
// The kinds from here on never count as touching, in line with the refused connections above.
int RECTANGLE_OBJECT::is_touched_by(ELIPSE_OBJECT *) { return 0; }
int RECTANGLE_OBJECT::is_touched_by(GROUP_OBJECT *) { return 0; }
int RECTANGLE_OBJECT::is_touched_by(TEXTBOX_OBJECT *) { return 0; }
int RECTANGLE_OBJECT::is_touched_by(POLYGON_OBJECT *) { return 0; }
int RECTANGLE_OBJECT::is_touched_by(IMAGE_OBJECT *) { return 0; }
int RECTANGLE_OBJECT::is_touched_by(GLUEPOINT_OBJECT *) { return 0; }
int RECTANGLE_OBJECT::is_touched_by(CODE_OBJECT *) { return 0; }

// ---------------------------------------------------------------- menu
MENU_OPT *RECTANGLE_OBJECT::get_object_menu() { return build_shape_menu(this); }
void RECTANGLE_OBJECT::send_connect_signal() { shape_send_connect_signal(this); }
void RECTANGLE_OBJECT::change_properties(int x, int y) { change_shape_properties(this, x, y); }
// The position is dropped here, while the neighbouring menu actions pass it on to the shared shape
// functions.
void RECTANGLE_OBJECT::change_catagory_list(int, int) { change_shape_catagory_list(this); }
void RECTANGLE_OBJECT::add_to_group(int x, int y) { shape_add_to_group(this, x, y); }
void RECTANGLE_OBJECT::gather_to_group(int x, int y) { shape_gather_to_group(this, x, y); }
