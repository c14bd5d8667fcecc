// ELIPSE_OBJECT: the axis-parallel elipse by its centre and a corner point
// whose distance is the larger radius; its edit objects are in
// elipse_edit.h.
#ifndef VELM_SHAPES_ELIPSE_H
#define VELM_SHAPES_ELIPSE_H

#include "shapes/kinds.h"

// Describes an elipse by two points, centre and corner, each kept as integer pixels and as floats
// without the frame's scale. The radii are derived values: they become current when scale_object,
// reregister_object or reregister_object_view runs, not when a point is set. Edit code reads the
// pixel getters and builds a replacement through the pixel constructor, while a loaded record goes
// through the float constructor. The build functions turn a press into edit objects and share the
// used mark, which not_used clears.
class ELIPSE_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    ELIPSE_OBJECT(const char *guard, ELIPSE_OBJECT *source);
    ELIPSE_OBJECT(const char *guard, DDEV *d, int x1, int y1, int x2, int y2, OBJ_ID id, PROPERTY *p, int visible,
                  int connected);
    ELIPSE_OBJECT(const char *guard, DDEV *d, float x1, float y1, float x2, float y2, PROPERTY *p,
                  GLUE_POINT_LIST *glue_points);

    uint32_t get_tag() const { return tag; }
    int get_x1() const { return x1; }
    int get_y1() const { return y1; }
    int get_x2() const { return x2; }
    int get_y2() const { return y2; }
    // Changes this one field, without the clamping of the constructor. After a batch of setters
    // call reregister_object, which carries the pixels into the floats and radii; scale_object
    // would overwrite them from the old floats.
    void set_x1(int v) { x1 = v; }
    void set_y1(int v) { y1 = v; }
    void set_x2(int v) { x2 = v; }
    void set_y2(int v) { y2 = v; }
    float get_sx1() const { return sx1; }
    float get_sy1() const { return sy1; }
    float get_sx2() const { return sx2; }
    float get_sy2() const { return sy2; }
    float get_distance() const { return distance; }
    int get_major_radius() const { return major; }
    int get_x_radius() const { return rx; }
    int get_y_radius() const { return ry; }
    int get_used() const { return used; }
    void set_used(int v) { used = v; }
    float calc_param1(int x, int y);
    float calc_param2(int x, int y);

    void x_draw_object(int colour);
    void x_draw_dither_object(int colour);
    void change_properties(int x, int y);
    void change_catagory_list(int x, int y);
    void add_to_group(int x, int y);
    void gather_to_group(int x, int y);

    void build_elipse_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_elipse_item_resize(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_elipse_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y);
    // Static and given a core pointer, which passes through the checking cast get_elipse_object
    // before use.
    static void build_elipse_edge_list(GRAPHIC_OBJECT_CORE *self, EDIT_OBJECT_CONTEXT *ctx, int x, int y);

    int test_glue(GLUE_OBJECT *g);
    // A constant no for these three kinds, in line with is_touched_by, which also answers 0 for
    // them.
    int test_circle(CIRCLE_OBJECT *) { return 0; }
    int test_elipse(ELIPSE_OBJECT *) { return 0; }
    int test_rectangle(RECTANGLE_OBJECT *) { return 0; }
    // Whether the press lies inside the elipse shrunk by 4 pixels.
    int inside_resize_zone(int x, int y) const;

    int cuts_rectangle(int left, int top, int right, int bottom) override;
    void set_ddev(DDEV *d) override;
    MENU_OPT *get_object_menu() override;
    void *get_derived_object() override { return this; }
    // Has to run between two drags: while used is set, the move and resize builders return without
    // adding anything.
    void not_used() override { used = 0; }
    void scale_object() override;
    // Forward and back are the same mapping: the source is the frame the elipse is in at the time,
    // so the target alone decides the direction.
    void transform_object(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_back(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_between_groups(DDEV *from, DDEV *to) override;
    void transform_object(T_MATRIX *m) override;
    float get_group_relative_placement_x() override;
    float get_group_relative_placement_y() override;
    float get_group_relative_placement_width() override;
    float get_group_relative_placement_height() override;
    void set_group_relative_placement(float x, float y) override;
    void fix_object_from(GLUE_OBJECT *g) override;
    void reregister_object() override;
    void reregister_object_view() override;
    void draw_object(int colour) override;
    void draw_fill_object(int colour) override;
    void erase_object(int colour) override;
    void draw_dither_object(int colour) override;
    void erase_dither_object(int colour) override;
    int distance_to_object(int x, int y, int limit) override;
    void pdraw_object(PRT_PARAM *p) override;
    void pdraw_group_relative_object(PRT_PARAM *p, float scale, float xo, float yo) override;
    void save_object(WRITE_OBJECT_LIST *w) override;
    GRAPHIC_OBJECT_CORE *clone_object() override { return new ELIPSE_OBJECT(ELIPSE_OBJECT_GUARD, this); }
    void send_connect_signal() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override;
    int has_point(int x, int y) override;
    VELM_SHAPE_DISPATCH_DECLS
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void attach_glue_point(GLUE_OBJECT *g) override;

    static void *load_object(READ_OBJECT_LIST *r);
    static const char ELIPSE_OBJECT_GUARD[];

  private:
    // major, x1 and y1 have to be current before the call: the radii are scaled by the first, and
    // the bounding rectangle is laid around the other two.
    void radii(int64_t dx, int64_t dy);
    // `holds` is the finished answer of a touch test; zero leaves the elipse out of the drag.
    void move_if(int holds, EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    // The band between the elipse shrunk by `in` and grown by `out` pixels.
    int in_band(int x, int y, int64_t in, int64_t out) const;
    // Centre, then corner, counted in the frame's pixels; taking off the frame origin gives window
    // positions.
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The larger radius in pixels. After radii has run, rx or ry equals it, or both do.
    int32_t major = 0;
    // The same two points divided by the frame scale: pixel 100 at scale 2 is held as 50.
    float sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    // major without the frame scale. Kept as a float so that a change of scale starts from the
    // unrounded length.
    float distance = 0;
    int32_t used = 0;
    // Both 0 until radii has run, and the hit tests depend on them.
    int32_t rx = 0, ry = 0;
    uint32_t tag = 0;
};

// Reaches the overload below by way of get_derived_object, so both end in the same check of kind
// and tag.
ELIPSE_OBJECT *get_elipse_object(GRAPHIC_OBJECT_CORE *o);
ELIPSE_OBJECT *get_elipse_object(void *p);

// (u / a)^2 + (v / b)^2 with integer division, u and v being offsets from
// the centre in thousandths of a pixel; -1 when a or b is 0.
wide_t thousandths_sum(int64_t u, int64_t v, int64_t a, int64_t b);

#endif
