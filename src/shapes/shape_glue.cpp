// The shapes' glue interface filled from the object core's glue point
// operations and GLUE_OBJECT, the glue objects' contact test with the kinds
// built here, and the free glue point's group operations.
#include "objects/glue_object.h"
#include "objects/glue_point_list.h"
#include "objects/gluepoint_object.h"
#include "shapes/arc.h"
#include "shapes/circle.h"
#include "shapes/curve.h"
#include "shapes/elipse.h"
#include "shapes/group.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/rectangle.h"

// The glue point lies within 5 pixels of the outline: inside the rectangle
// grown by 5 and not inside it shrunk by 5.
static int glue_test_rectangle(GLUE_OBJECT *g, RECTANGLE_OBJECT *r) {
    // The sums below are done in 64 bits, so adding or taking 5 from a corner close to the integer
    // limits cannot overflow.
    int64_t x = g->get_x1(), y = g->get_y1();
    int64_t x1 = r->get_x1(), y1 = r->get_y1(), x2 = r->get_x2(), y2 = r->get_y2();
    // For a rectangle from (100, 50) to (200, 90) the grown one takes in x 95 to 205 and y 45 to
    // 95, its edges included.
    int outer = x >= x1 - 5 && x <= x2 + 5 && y >= y1 - 5 && y <= y2 + 5;
    // The shrunk rectangle leaves its own edges out: in the same example x 105 still touches,
    // while x 106 at y 70 does not. A rectangle at most 10 pixels wide or high has no such inside,
    // so a point anywhere in it touches.
    int inner = x > x1 + 5 && x < x2 - 5 && y > y1 + 5 && y < y2 - 5;
    return outer && !inner;
}

// Fills global tables with plain function pointers; the lambdas capture nothing, which is what
// lets them convert. Running it again stores equivalent entries, so a repeated call does no harm.
void install_shape_glue() {
    SHAPE_GLUE &s = shape_glue;
    s.find_glue_point = [](GRAPHIC_OBJECT_CORE *o, int x, int y, int start) { return o->find_glue_point(x, y, start); };
    // The core overloads find_glue_point for a position and for a glue object. A table entry has
    // one signature, so each overload gets an entry of its own.
    s.find_glue_object = [](GRAPHIC_OBJECT_CORE *o, GLUE_OBJECT *g) { return o->find_glue_point(g); };
    s.nearest_distance = [](GRAPHIC_OBJECT_CORE *o, int x, int y, int bound) {
        return o->find_nearest_glue_point_distance(x, y, bound);
    };
    s.count = [](GRAPHIC_OBJECT_CORE *o) { return o->get_glue_point_cnt(); };
    s.get = [](GRAPHIC_OBJECT_CORE *o, int i) { return o->get_glue_point(i); };
    s.draw = [](GRAPHIC_OBJECT_CORE *o, int c) { o->draw_glue_points(c); };
    s.erase = [](GRAPHIC_OBJECT_CORE *o, int c) { o->erase_glue_points(c); };
    s.scale = [](GRAPHIC_OBJECT_CORE *o) { o->scale_glue_points(); };
    s.set_ddev = [](GRAPHIC_OBJECT_CORE *o, DDEV *d) { o->set_glue_points_ddev(d); };
    s.transform = [](GRAPHIC_OBJECT_CORE *o, T_MATRIX *m) { o->transform_glue_points(m); };
    s.transform_between_groups = [](GRAPHIC_OBJECT_CORE *o, DDEV *f, DDEV *t) {
        o->transform_glue_points_between_groups(f, t);
    };
    s.save = [](GRAPHIC_OBJECT_CORE *o, WRITE_OBJECT_LIST *w) { o->save_glue_points(w); };
    s.optional_param = [](READ_OBJECT_LIST *r) { return GLUE_POINT_LIST::optional_param(r); };
    s.delete_list = [](GLUE_POINT_LIST *l) { delete l; };
    s.fix_line = [](GRAPHIC_OBJECT_CORE *o, float a, float b, float c, float d) { o->fix_line_glue_points(a, b, c, d); };
    s.fix_rectangle = [](GRAPHIC_OBJECT_CORE *o, float a, float b, float c, float d) {
        o->fix_rectangle_glue_points(a, b, c, d);
    };
    s.fix_polygon = [](GRAPHIC_OBJECT_CORE *o, float a, float b, float c) { o->fix_polygon_glue_points(a, b, c); };
    s.fix_all_params = [](GRAPHIC_OBJECT_CORE *o) { o->fix_all_glue_point_params(); };
    // The return type is spelled out because the lambda would otherwise return a GLUE_OBJECT
    // pointer. The conversion to the base needs the full class, which this file includes.
    s.core = [](GLUE_OBJECT *g) -> GRAPHIC_OBJECT_CORE * { return g; };
    s.id = [](GLUE_OBJECT *g) { return g->get_glue_point_id(); };
    s.sx1 = [](GLUE_OBJECT *g) { return g->get_sx1(); };
    s.sy1 = [](GLUE_OBJECT *g) { return g->get_sy1(); };
    s.set_param1 = [](GLUE_OBJECT *g, float v) { g->set_param1(v); };
    s.set_param2 = [](GLUE_OBJECT *g, float v) { g->set_param2(v); };
    s.fix_to_line = [](GLUE_OBJECT *g, float a, float b, float c, float d) { g->fix_to_line(a, b, c, d); };
    s.fix_to_rectangle = [](GLUE_OBJECT *g, float a, float b, float c, float d) { g->fix_to_rectangle(a, b, c, d); };
    s.fix_to_polygon = [](GLUE_OBJECT *g, float a, float b, float c) { g->fix_to_polygon(a, b, c); };
    s.test_rectangle = glue_test_rectangle;
    // The two coordinate services are set as a pair and only when the x one is still empty, so a
    // pair installed earlier stays in force.
    if (!edit_object_services.glue_x1) {
        edit_object_services.glue_x1 = [](GLUE_OBJECT *g) { return g->get_x1(); };
        edit_object_services.glue_y1 = [](GLUE_OBJECT *g) { return g->get_y1(); };
    }
    // A glue point dragged asks the kinds whether they touch it.
    glue_connection_hooks.kind_touches = [](GRAPHIC_OBJECT_TYPE kind, void *object, GLUE_OBJECT *g) {
        // The object arrives as a bare pointer, and the cast back is right only if it was made
        // from a pointer to exactly the class that the kind names. A kind without a case, a text
        // box for one, answers 0 and counts as not touched.
        switch (kind) {
        case GRAPHIC_OBJECT_LINE: return static_cast<LINE_OBJECT *>(object)->test_glue(g);
        case GRAPHIC_OBJECT_RECTANGLE: return static_cast<RECTANGLE_OBJECT *>(object)->test_glue(g);
        case GRAPHIC_OBJECT_CIRCLE: return static_cast<CIRCLE_OBJECT *>(object)->test_glue(g);
        case GRAPHIC_OBJECT_ELIPSE: return static_cast<ELIPSE_OBJECT *>(object)->test_glue(g);
        case GRAPHIC_OBJECT_ARC: return static_cast<ARC_OBJECT *>(object)->test_glue(g);
        case GRAPHIC_OBJECT_CURVE: return static_cast<CURVE_OBJECT *>(object)->test_glue(g);
        default: return 0;
        }
    };
    // A free glue point's menu adds it to the group under the pointer and
    // gathers as the kinds' menus do.
    gluepoint_group_hooks.common_add_to_group = GROUP_OBJECT::common_add_to_group;
    gluepoint_group_hooks.common_gather_to_group = GROUP_OBJECT::common_gather_to_group;
}
