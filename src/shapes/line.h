// LINE_OBJECT: the straight segment, building block of polygons, curves and
// the vector font; its edit objects are in line_edit.h.
#ifndef VELM_SHAPES_LINE_H
#define VELM_SHAPES_LINE_H

#include "objects/glue_point_id.h"
#include "shapes/kinds.h"

class LINE_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    LINE_OBJECT(const char *guard, LINE_OBJECT *source);
    LINE_OBJECT(const char *guard, DDEV *d, int x1, int y1, int x2, int y2, OBJ_ID id, PROPERTY *p, int visible,
                int connected);
    LINE_OBJECT(const char *guard, DDEV *d, float sx1, float sy1, float sx2, float sy2, PROPERTY *p,
                GLUE_POINT_LIST *glue_points);
    static LINE_OBJECT *create_new_object(DDEV *d, int x1, int y1, int x2, int y2, int colour);

    uint32_t get_tag() const { return tag; }
    int get_x1() const { return x1; }
    int get_y1() const { return y1; }
    int get_x2() const { return x2; }
    int get_y2() const { return y2; }
    void set_x1(int v) { x1 = v; }
    void set_y1(int v) { y1 = v; }
    void set_x2(int v) { x2 = v; }
    void set_y2(int v) { y2 = v; }
    float get_sx1() const { return sx1; }
    float get_sy1() const { return sy1; }
    float get_sx2() const { return sx2; }
    float get_sy2() const { return sy2; }
    int64_t get_squared_length() const { return length2; }
    int get_dx() const { return dx; }
    int get_dy() const { return dy; }
    int get_p1_used() const { return p1_used; }
    int get_p2_used() const { return p2_used; }
    void set_p1_used(int v) { p1_used = v; }
    void set_p2_used(int v) { p2_used = v; }
    GLUE_POINT_ID get_p1_glued_to() const { return p1_glued_to; }
    GLUE_POINT_ID get_p2_glued_to() const { return p2_glued_to; }
    void set_p1_glued_to(GLUE_POINT_ID g) { p1_glued_to = g; }
    void set_p2_glued_to(GLUE_POINT_ID g) { p2_glued_to = g; }
    float get_max_sx() const { return sx1 > sx2 ? sx1 : sx2; }
    float get_min_sx() const { return sx1 < sx2 ? sx1 : sx2; }
    float get_max_sy() const { return sy1 > sy2 ? sy1 : sy2; }
    float get_min_sy() const { return sy1 < sy2 ? sy1 : sy2; }

    float calc_param(int x, int y);
    int get_line_edge(int x, int y) { return xget_line_edge(x, y, 0); }
    int xget_line_edge(int x, int y, int mode);
    void x_draw_object(int colour);
    void x_draw_dither_object(int colour);
    void distribute_glue_points(int x, int y);
    void change_properties(int x, int y);
    void change_catagory_list(int x, int y);
    void add_to_group(int x, int y);
    void gather_to_group(int x, int y);

    // Contact tests that other kinds call while this line is dragged.
    int test_glue(GLUE_OBJECT *g);
    int test_circle(CIRCLE_OBJECT *c);
    int test_elipse(ELIPSE_OBJECT *e);
    int test_rectangle(RECTANGLE_OBJECT *r);
    int p1_connected_to_glue_point(GLUE_OBJECT *g);
    int p2_connected_to_glue_point(GLUE_OBJECT *g);
    int p1_is_touched_by(GRAPHIC_OBJECT_CORE *o);
    int p2_is_touched_by(GRAPHIC_OBJECT_CORE *o);
    int xis_touched_by(GRAPHIC_OBJECT_CORE *o);

    // Builders of the edit objects of a press.
    void build_line_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y);
    void build_line_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_p1_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_p2_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_p1_connected_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_p2_connected_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_broken_line_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    static void build_line_edge_list(LINE_OBJECT *line, EDIT_OBJECT_CONTEXT *ctx, int x, int y);

    int cuts_rectangle(int left, int top, int right, int bottom) override;
    void set_ddev(DDEV *d) override;
    MENU_OPT *get_object_menu() override;
    void *get_derived_object() override { return this; }
    void not_used() override { p1_used = p2_used = 0; }
    void scale_object() override;
    void transform_object(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_back(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_between_groups(DDEV *from, DDEV *to) override;
    void transform_object(T_MATRIX *m) override;
    float get_group_relative_placement_x() override { return get_min_sx(); }
    float get_group_relative_placement_y() override { return get_min_sy(); }
    float get_group_relative_placement_width() override { return get_max_sx() - get_min_sx(); }
    float get_group_relative_placement_height() override { return get_max_sy() - get_min_sy(); }
    void set_group_relative_placement(float x, float y) override;
    void fix_object_from(GLUE_OBJECT *g) override;
    void refix_object_from(GLUE_OBJECT *g) override;
    void reregister_object() override;
    void reregister_object_view() override;
    void draw_object(int colour) override;
    void erase_object(int colour) override;
    void draw_dither_object(int colour) override;
    void erase_dither_object(int colour) override;
    int distance_to_object(int x, int y, int limit) override;
    GLUE_POINT_POSITION map_glue_points(int x, int y) override;
    void fix_loaded_glue_point_id() override;
    void xlat_cloned_glue_point() override;
    void pdraw_object(PRT_PARAM *p) override;
    void pdraw_group_relative_object(PRT_PARAM *p, float scale, float xo, float yo) override;
    void save_object(WRITE_OBJECT_LIST *w) override;
    GRAPHIC_OBJECT_CORE *clone_object() override { return new LINE_OBJECT(LINE_OBJECT_GUARD, this); }
    void send_connect_signal() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override;
    int has_point(int x, int y) override;
    VELM_SHAPE_DISPATCH_DECLS
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void attach_glue_point(GLUE_OBJECT *g) override;

    static void *load_object(READ_OBJECT_LIST *r);
    static void *load_object_v2_1(READ_OBJECT_LIST *r);
    static void *load_object_v2_2(READ_OBJECT_LIST *r);

    static const char LINE_OBJECT_GUARD[];

  private:
    void derive();
    int connect_ends_from(GRAPHIC_OBJECT_CORE *e, EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    int64_t length2 = 0;  // kept wide: the square of a 2^31 difference
    int32_t dx = 0, dy = 0;
    int32_t p1_used = 0, p2_used = 0;
    GLUE_POINT_ID p1_glued_to;
    GLUE_POINT_ID p2_glued_to;
    uint32_t tag = 0;
};

// The checking casts.
LINE_OBJECT *get_line_object(GRAPHIC_OBJECT_CORE *o);
LINE_OBJECT *get_line_object(void *p);

// The distance of (x, y) from the segment (x1, y1)-(x2, y2), -1 when it is
// not below limit: what lines, polygon sides, arc radius lines and
// rectangle sides share.
// zero_length_is_point: a segment of one pixel answers the distance to
// it (else -1).
int segment_distance(int x1, int y1, int x2, int y2, int x, int y, int limit, int zero_length_is_point);
// The squared distance of (x, y) from the segment, truncated, into *d2
// when it is below limit^2 (1); else 0 and *d2 untouched.  A segment of
// one pixel is that pixel.
int segment_squared_distance(int x1, int y1, int x2, int y2, int x, int y, int limit, wide_t *d2);
// The grab class of a press on a segment in sevenths: 0 whole, 1 the first
// end, 2 the second end, 3 break, -1 nothing.
int segment_edge(int x1, int y1, int x2, int y2, int x, int y);

#endif
