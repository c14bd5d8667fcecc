// RECTANGLE_OBJECT: the axis-parallel rectangle, also the frame of text
// boxes, images, groups and code objects; its edit objects are in
// rectangle_edit.h.
#ifndef VELM_SHAPES_RECTANGLE_H
#define VELM_SHAPES_RECTANGLE_H

#include "shapes/kinds.h"

// Keeps one rectangle as two opposite corners, in whole pixels (x1 to y2) and again as floats (sx1
// to sy2) from which the group relative placement is read. A third copy, side_box, holds the
// corners of the last registration, and the sides used for picking are made from it. The three
// copies are separate fields, so a change to one does not reach the others by itself. Editing goes
// through separate edit objects, whose fix builds a new rectangle instead of altering this one.
class RECTANGLE_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    // One side as a segment for hit testing.
    struct COMPONENT_LINE_DIST {
        int32_t x1, y1, x2, y2;
        int32_t bx1, by1, bx2, by2;
        int32_t length2;  // as stored; the distance works from the ends in 64 bits
        int32_t dx, dy;
        void register_component_line(int x1, int y1, int x2, int y2);
        int inside_bounding_rectangle(int x, int y, int margin) const;
        int distance_to_object(int x, int y, int limit) const;
        int get_line_edge(int x, int y) const;
    };

    // Copies from source; clone_object() passes the class guard and itself.
    RECTANGLE_OBJECT(const char *guard, RECTANGLE_OBJECT *source);
    // Takes corners in frame pixels, with the frame origin already added. The edit objects pass
    // the old id and property when they replace a rectangle, and id -1 for a newly drawn one.
    RECTANGLE_OBJECT(const char *guard, DDEV *d, int x1, int y1, int x2, int y2, OBJ_ID id, PROPERTY *p,
                     int visible, int connected);
    RECTANGLE_OBJECT(const char *guard, DDEV *d, float sx1, float sy1, float sx2, float sy2, PROPERTY *p,
                     GLUE_POINT_LIST *glue_points);
    static RECTANGLE_OBJECT *create_new_object(DDEV *d, int x1, int y1, int x2, int y2, int colour);

    uint32_t get_tag() const { return tag; }
    int get_x1() const { return x1; }
    int get_y1() const { return y1; }
    int get_x2() const { return x2; }
    int get_y2() const { return y2; }
    // Writes the pixel corner alone: sx1 and side_box keep their old values, so the group
    // placement and the registered sides lag behind until they are updated too. The same holds for
    // the other three setters.
    void set_x1(int v) { x1 = v; }
    void set_y1(int v) { y1 = v; }
    void set_x2(int v) { x2 = v; }
    void set_y2(int v) { y2 = v; }
    float get_sx1() const { return sx1; }
    float get_sy1() const { return sy1; }
    float get_sx2() const { return sx2; }
    float get_sy2() const { return sy2; }
    int get_used() const { return used; }
    void set_used(int v) { used = v; }
    // Hands back the stored number as it is, not reduced to 0 or 1, so test it for zero rather
    // than comparing it with 1.
    int is_used() const { return used; }
    // Returned by value, so changing the result does not alter the rectangle.
    COMPONENT_LINE_DIST get_side(int i) const;
    // The four sides as they stood at the last registration.
    void get_sides(COMPONENT_LINE_DIST s[4]) const;
    int get_width() const;
    int get_height() const;
    // After a glue point slides along the rectangle, the edit object's fix feeds the glue position
    // to this and to calc_param2() on the new rectangle and stores both results in the glue.
    float calc_param1(int x);
    float calc_param2(int x, int y);
    int get_rectangle_edge(int x, int y);

    void x_draw_object(int colour);
    void x_draw_dither_object(int colour);
    void change_properties(int x, int y);
    void change_catagory_list(int x, int y);
    void add_to_group(int x, int y);
    void gather_to_group(int x, int y);

    // The edit object of a press on a frame, returned to the caller.
    EDIT_OBJECT *build_edit_object(int x, int y);
    EDIT_OBJECT *build_move_edit_object(int x, int y);
    EDIT_OBJECT *build_resize_edit_object(int x, int y, int corner);
    EDIT_OBJECT *build_resize_x_edit_object(int x, int y, int side);
    EDIT_OBJECT *build_resize_y_edit_object(int x, int y, int side);
    EDIT_OBJECT *build_rectangle_edx_edit_object(int glue, int x, int y);
    // The list builders.
    void build_rectangle_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_rectangle_item_resize(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int corner);
    void build_rectangle_item_resize_x(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int side);
    void build_rectangle_item_resize_y(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int side);
    void build_rectangle_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y);
    static void build_rectangle_edge_list(RECTANGLE_OBJECT *r, EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    // The moving and staying corners of a corner (1 to 4) or side (5 to 8).
    void grab_corners(int cls, int *ax, int *ay, int *bx, int *by) const;

    int test_glue(GLUE_OBJECT *g);
    int test_circle(CIRCLE_OBJECT *c);
    // Reports no hit for every ellipse, without looking at the argument.
    int test_elipse(ELIPSE_OBJECT *) { return 0; }
    int test_rectangle(RECTANGLE_OBJECT *r);

    int cuts_rectangle(int left, int top, int right, int bottom) override;
    void set_ddev(DDEV *d) override;
    MENU_OPT *get_object_menu() override;
    // The void pointer holds a RECTANGLE_OBJECT address, so it must be cast back to that type and
    // not straight to a base class.
    void *get_derived_object() override { return this; }
    void not_used() override { used = 0; }
    void scale_object() override;
    // The source frame is read from get_ddev() at the time of the call, so the object must still
    // belong to the old frame when this runs.
    void transform_object(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    // Same call as transform_object(): the direction depends only on the current frame and on the
    // one passed in.
    void transform_object_back(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_between_groups(DDEV *from, DDEV *to) override;
    void transform_object(T_MATRIX *m) override;
    // The corners may stand in either order, so the smaller value is taken as the left edge. With
    // sx1 0.75 and sx2 0.25 this gives 0.25, and the width below gives 0.5.
    float get_group_relative_placement_x() override { return sx1 < sx2 ? sx1 : sx2; }
    float get_group_relative_placement_y() override { return sy1 < sy2 ? sy1 : sy2; }
    // The subtraction is turned round when the corners are reversed, so the width is not negative
    // for ordinary numbers; equal corners give 0.
    float get_group_relative_placement_width() override { return sx2 > sx1 ? sx2 - sx1 : sx1 - sx2; }
    float get_group_relative_placement_height() override { return sy2 > sy1 ? sy2 - sy1 : sy1 - sy2; }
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
    // Each call allocates a new object with new and returns a plain pointer, so the receiver has
    // to take care of its lifetime.
    GRAPHIC_OBJECT_CORE *clone_object() override { return new RECTANGLE_OBJECT(RECTANGLE_OBJECT_GUARD, this); }
    void send_connect_signal() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override;
    int has_point(int x, int y) override;
    VELM_SHAPE_DISPATCH_DECLS
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void attach_glue_point(GLUE_OBJECT *g) override;

    static void *load_object(READ_OBJECT_LIST *r);
    static const char RECTANGLE_OBJECT_GUARD[];

  private:
    void order();
    void register_sides();
    void move_if(int holds, EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Float counterparts of the pixel corners, in no guaranteed order as far as the placement
    // getters are concerned.
    float sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
    // The corners the sides (top, right, bottom, left) were last registered
    // with; the sides themselves are made from them when a pick needs them.
    int32_t side_box[4] = {};
    int32_t used = 0;
    uint32_t tag = 0;
};

// A RECTANGLE_OBJECT pointer passed here selects this overload, since conversion to a base class
// ranks above conversion to void. A bare nullptr fits both overloads equally and does not compile
// without a cast.
RECTANGLE_OBJECT *get_rectangle_object(GRAPHIC_OBJECT_CORE *o);
RECTANGLE_OBJECT *get_rectangle_object(void *p);

#endif
