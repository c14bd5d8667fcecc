// POLYGON_OBJECT: the regular polygon of N sides from its centre and one
// vertex, a ring of owned lines; its edit objects are in polygon_edit.h,
// its N-side dialog in polygon_nside_dialog.h.
#ifndef VELM_SHAPES_POLYGON_H
#define VELM_SHAPES_POLYGON_H

#include <vector>

#include "shapes/kinds.h"
#include "shapes/line.h"

class POLYGON_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    // The side counts a polygon can have (the N-side spinner's bounds).
    static const int MIN_SIDES = 3;
    static const int MAX_SIDES = 255;

    POLYGON_OBJECT(const char *guard, POLYGON_OBJECT *source);
    POLYGON_OBJECT(const char *guard, DDEV *d, int n, int cx, int cy, int vx, int vy, int start, OBJ_ID id,
                   PROPERTY *p, int visible, int connected);
    POLYGON_OBJECT(const char *guard, DDEV *d, int n, float scx, float scy, float svx, float svy, PROPERTY *p,
                   GLUE_POINT_LIST *glue_points);
    ~POLYGON_OBJECT() override;

    uint32_t get_tag() const { return tag; }
    int get_num_sides() const { return n; }
    int get_x1() const { return cx; }
    int get_y1() const { return cy; }
    int get_x2() const { return vx; }
    int get_y2() const { return vy; }
    int get_radius() const { return radius; }
    float get_scx() const { return scx; }
    float get_scy() const { return scy; }
    float get_svx() const { return svx; }
    float get_svy() const { return svy; }
    float get_sradius() const { return sradius; }
    LINE_OBJECT *get_side(int i) const { return sides && i >= 0 && i < n ? sides[i] : nullptr; }
    int get_used() const { return used; }
    void set_used(int v) { used = v; }
    // The radius rule: each difference increased by 1.
    double radius_rule() const;
    static float find_max_sx(LINE_OBJECT **l, int n);
    static float find_min_sx(LINE_OBJECT **l, int n);
    static float find_max_sy(LINE_OBJECT **l, int n);
    static float find_min_sy(LINE_OBJECT **l, int n);

    void gen_poly_lines(float scx, float scy, float svx, float svy, int start);
    void gen_poly_lines(int cx, int cy, int vx, int vy, int start);
    void change_poly_lines(int n);
    void set_bounding_rectangle();
    float calc_param1(int x);
    float calc_param2(int x, int y);
    // The grab of a press: (side or vertex index, class) with class 1 a
    // vertex, 0 or 3 a side, (-1, -1) nothing.
    struct EDGE {
        int index;
        int cls;
    };
    EDGE get_polygon_edge(int x, int y);
    void build_polygon_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_polygon_item_resize(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int vertex);
    void build_polygon_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y);

    void x_draw_object(int colour);
    void x_draw_dither_object(int colour);
    void change_polygon_nside(int x, int y);
    void change_properties(int x, int y);
    void change_catagory_list(int x, int y);
    void add_to_group(int x, int y);

    void set_ddev(DDEV *d) override;
    MENU_OPT *get_object_menu() override;
    void *get_derived_object() override { return this; }
    void not_used() override { used = 0; }
    void scale_object() override;
    void transform_object(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_back(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_between_groups(DDEV *from, DDEV *to) override;
    void transform_object(T_MATRIX *m) override;
    float get_group_relative_placement_x() override { return find_min_sx(sides, n); }
    float get_group_relative_placement_y() override { return find_min_sy(sides, n); }
    float get_group_relative_placement_width() override { return find_max_sx(sides, n) - find_min_sx(sides, n); }
    float get_group_relative_placement_height() override { return find_max_sy(sides, n) - find_min_sy(sides, n); }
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
    GRAPHIC_OBJECT_CORE *clone_object() override { return new POLYGON_OBJECT(POLYGON_OBJECT_GUARD, this); }
    void notify_property_change(PROPERTY *p) override;
    void send_connect_signal() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override;
    int has_point(int, int) override { return 0; }
    VELM_SHAPE_DISPATCH_DECLS
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void attach_glue_point(GLUE_OBJECT *g) override;

    static void *load_object(READ_OBJECT_LIST *r);
    static const char POLYGON_OBJECT_GUARD[];

  private:
    void delete_sides();
    int plain_side_ends() const;
    // The sides' screen ends in one array and whether their ends are
    // plain, kept for drawing whenever the sides change.
    void cache_sides();
    // The centre, first corner and radius on the screen, from their places.
    void scale_own_view();
    std::vector<int32_t> side_ends;
    int32_t sides_plain = 1;
    LINE_OBJECT **sides = nullptr;
    int32_t cx = 0, cy = 0, vx = 0, vy = 0;
    int32_t radius = 0;
    float scx = 0, scy = 0, svx = 0, svy = 0;
    float sradius = 0;
    int32_t n = 0;
    int32_t used = 0;
    uint32_t tag = 0;
};

POLYGON_OBJECT *get_polygon_object(GRAPHIC_OBJECT_CORE *o);
POLYGON_OBJECT *get_polygon_object(void *p);

// The patterned outline of a polygon of n corners around (cx, cy) with
// corner 0 at angle a0, exclusive or in colour.
void draw_dither_polygon(int cx, int cy, int r, double a0, int n, int colour);

// Opens the N-side dialog (installed by the dialog's file; null: noted).
extern void (*open_polygon_nside_dialog)(POLYGON_OBJECT *p, int x, int y);

#endif
