// ARC_OBJECT: the circular arc by start, end and span, with its two radius
// lines, glued ends, line ends and outline cache; its edit objects are in
// arc_edit.h.
#ifndef VELM_SHAPES_ARC_H
#define VELM_SHAPES_ARC_H

#include "raster/arc.h"
#include "shapes/kinds.h"

// Keeps one arc in two coordinate sets: document floats such as sxs, sxc and sbx1, and view values
// such as xs, xc and bx1 that are worked out from them for the current screen. A change to the
// document values therefore has to be followed by rescaling before drawing or hit testing can rely
// on the view values. Editing goes from a grab code found at a pixel to the edit object built for
// that code. Contact tests against glue, circles, ellipses and rectangles meet in one shared end
// test, and group placement is read from the document box alone.
class LINE_OBJECT;

class ARC_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    ARC_OBJECT(const char *guard, ARC_OBJECT *source);
    // Takes glue points but no id or visibility. The longer overload below takes those two and a
    // connected value instead of the list, so the argument count decides which one is called.
    ARC_OBJECT(const char *guard, DDEV *d, float xs, float ys, float xe, float ye, float angle, PROPERTY *p,
               GLUE_POINT_LIST *glue_points);
    ARC_OBJECT(const char *guard, DDEV *d, float xs, float ys, float xe, float ye, double angle, OBJ_ID id,
               PROPERTY *p, int visible, int connected);
    ~ARC_OBJECT() override;

    uint32_t get_tag() const { return tag; }
    int get_xc() const { return xc; }
    int get_yc() const { return yc; }
    int get_radius() const { return radius; }
    float get_xs() const { return xs; }
    float get_ys() const { return ys; }
    float get_xe() const { return xe; }
    float get_ye() const { return ye; }
    double get_angle() const { return angle; }
    double get_start_angle() const { return start_angle; }
    float get_sxc() const { return sxc; }
    float get_syc() const { return syc; }
    float get_sxs() const { return sxs; }
    float get_sys() const { return sys; }
    float get_sxe() const { return sxe; }
    float get_sye() const { return sye; }
    float get_sradius() const { return sradius; }
    // Writes through four pointers with no null test, so pass a valid address for each. The order
    // is x1, y1, x2, y2 in whole pixels.
    void get_bounds(int *a, int *b, int *c, int *d) const { *a = bx1, *b = by1, *c = bx2, *d = by2; }
    void get_document_bounds(float *a, float *b, float *c, float *d) const { *a = sbx1, *b = sby1, *c = sbx2, *d = sby2; }
    // Hands out the arc's own pointer, which can be null because the field starts that way. Don't
    // hold it across calls that may drop the outline.
    const ARC *get_outline_cache() const { return outline; }
    int get_outline_kind() const { return outline_kind; }
    LINE_OBJECT *get_start_radius() const { return start_radius; }
    LINE_OBJECT *get_end_radius() const { return end_radius; }
    int get_p1_used() const { return p1_used; }
    int get_p2_used() const { return p2_used; }
    GLUE_POINT_ID get_p1_glued_to() const { return p1_glued_to; }
    GLUE_POINT_ID get_p2_glued_to() const { return p2_glued_to; }
    // Stores the id only: the used counter and the end's coordinates stay as they were, so a
    // caller that needs those changed must do it separately.
    void set_p1_glued_to(GLUE_POINT_ID g) { p1_glued_to = g; }
    void set_p2_glued_to(GLUE_POINT_ID g) { p2_glued_to = g; }
    // The start and end pixels (rounded scaled coordinates).
    int start_x() const;
    int start_y() const;
    int end_x() const;
    int end_y() const;

    int calc_distance_to_arc(int x, int y);
    float calc_param(int x, int y);
    void x_draw_object(int colour);
    void x_draw_dither_object(int colour);
    void change_properties(int x, int y);
    void change_catagory_list(int x, int y);
    void add_to_group(int x, int y);
    void gather_to_group(int x, int y);
    void distribute_glue_points(int x, int y);
    void refix_object_from(GLUE_OBJECT *g) override;

    // Grabs (codes 1 to 7, -1 none) and the edit objects they build.
    int get_arc_edge(int x, int y);
    void build_edit_object(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int code);
    void build_arc_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_arc_item_move_start(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_arc_item_move_end(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_arc_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y);
    // Static with an explicit self, so its address fits an ordinary function pointer rather than a
    // member pointer.
    static void build_arc_edge_list(GRAPHIC_OBJECT_CORE *self, EDIT_OBJECT_CONTEXT *ctx, int x, int y);

    int p1_connected_to_glue_point(GLUE_OBJECT *g);
    int p2_connected_to_glue_point(GLUE_OBJECT *g);
    int p1_is_touched_by(GRAPHIC_OBJECT_CORE *o);
    int p2_is_touched_by(GRAPHIC_OBJECT_CORE *o);
    int xis_touched_by(GRAPHIC_OBJECT_CORE *o);
    int ends_on(GRAPHIC_OBJECT_CORE *o);
    // This and the next three convert their argument to the common core type and return what
    // ends_on gives, so a change there alters the four tests together.
    int test_glue(GLUE_OBJECT *g) { return ends_on(glue_core(g)); }
    int test_circle(CIRCLE_OBJECT *c) { return ends_on(as_core(c)); }
    int test_elipse(ELIPSE_OBJECT *e) { return ends_on(as_core(e)); }
    int test_rectangle(RECTANGLE_OBJECT *r) { return ends_on(as_core(r)); }

    int cuts_rectangle(int left, int top, int right, int bottom) override;
    void set_ddev(DDEV *d) override;
    MENU_OPT *get_object_menu() override;
    void *get_derived_object() override { return this; }
    // Clears both end counters but leaves the glued ids in place.
    void not_used() override { p1_used = p2_used = 0; }
    void scale_object() override;
    // The source is whatever get_ddev() returns at the moment of the call, so call this before
    // switching the arc to the new DDEV. The back version makes the same call; only the DDEV
    // passed in sets the direction.
    void transform_object(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_back(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_between_groups(DDEV *from, DDEV *to) override;
    void transform_object(T_MATRIX *m) override;
    // The box corners may be stored in either order, so the smaller one is the left edge. With
    // sbx1 = 5 and sbx2 = 2 the placement starts at 2 and the width below is 5 - 2 = 3, never
    // negative.
    float get_group_relative_placement_x() override { return sbx1 < sbx2 ? sbx1 : sbx2; }
    float get_group_relative_placement_y() override { return sby1 < sby2 ? sby1 : sby2; }
    float get_group_relative_placement_width() override { return sbx2 > sbx1 ? sbx2 - sbx1 : sbx1 - sbx2; }
    float get_group_relative_placement_height() override { return sby2 > sby1 ? sby2 - sby1 : sby1 - sby2; }
    void set_group_relative_placement(float x, float y) override;
    void fix_object_from(GLUE_OBJECT *g) override;
    void reregister_object() override;
    void reregister_object_view() override;
    void draw_object(int colour) override;
    void erase_object(int colour) override;
    void draw_dither_object(int colour) override;
    void erase_dither_object(int colour) override;
    int distance_to_object(int x, int y, int limit) override;
    void fix_loaded_glue_point_id() override;
    void xlat_cloned_glue_point() override;
    void pdraw_object(PRT_PARAM *p) override;
    void pdraw_group_relative_object(PRT_PARAM *p, float scale, float xo, float yo) override;
    void save_object(WRITE_OBJECT_LIST *w) override;
    // The copy is made with new and returned as a raw pointer, so the caller has to keep track of
    // it.
    GRAPHIC_OBJECT_CORE *clone_object() override { return new ARC_OBJECT(ARC_OBJECT_GUARD, this); }
    void send_connect_signal() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override;
    int has_point(int x, int y) override;
    VELM_SHAPE_DISPATCH_DECLS
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void attach_glue_point(GLUE_OBJECT *g) override;

    static void *load_object(READ_OBJECT_LIST *r);
    static void *load_object_v2_1(READ_OBJECT_LIST *r);
    static void *load_object_v2_2(READ_OBJECT_LIST *r);
    // Passed as the first constructor argument, as clone_object does. The array has no size here,
    // so sizeof can't be applied to it from this declaration.
    static const char ARC_OBJECT_GUARD[];

  private:
    // The centre, ends, radius and box on the screen, from their places.
    void scale_own_view();
    void set_bound();
    void set_sbound();
    void drop_outline();
    void connect_ends_from(GRAPHIC_OBJECT_CORE *o, EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    // LINE_OBJECT is only forward declared above, so code that follows or deletes these pointers
    // needs its full definition first.
    LINE_OBJECT *start_radius = nullptr;
    LINE_OBJECT *end_radius = nullptr;
    // View coordinates kept as floats, so the fraction survives until start_x() and its companions
    // round to a pixel.
    float xs = 0, ys = 0, xe = 0, ye = 0;
    double angle = 0;
    int32_t xc = 0, yc = 0;
    int32_t radius = 0;
    float sxc = 0, syc = 0;
    float sxs = 0, sys = 0, sxe = 0, sye = 0;
    float sradius = 0;
    double start_angle = 0;
    int32_t bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
    float sbx1 = 0, sby1 = 0, sbx2 = 0, sby2 = 0;
    ARC *outline = nullptr;
    int32_t outline_kind = 0;
    int32_t p1_used = 0, p2_used = 0;
    GLUE_POINT_ID p1_glued_to;
    GLUE_POINT_ID p2_glued_to;
    uint32_t tag = 0;
};

ARC_OBJECT *get_arc_object(GRAPHIC_OBJECT_CORE *o);
// Chosen when the compiler can't see that the argument derives from GRAPHIC_OBJECT_CORE, for
// example a pointer to a class that is only forward declared.
ARC_OBJECT *get_arc_object(void *p);

#endif
