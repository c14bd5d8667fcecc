// CURVE_OBJECT: the cubic curve held as two control lines, with its
// flattened segment cache, packed outline cache and glued ends; its edit objects
// are in curve_edit.h.
#ifndef VELM_SHAPES_CURVE_H
#define VELM_SHAPES_CURVE_H

#include "raster/geometry.h"
#include "shapes/kinds.h"

class LINE_OBJECT;

// One straight piece of the flattened curve, in document pixels.
struct CURVE_SEG_ELEMENT {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the piece's box
    int32_t xs = 0, ys = 0;
    int32_t xe = 0, ye = 0;
    float ts = 0, te = 0;
    int64_t squared_length = 0;  // wide: pieces of a large curve square past 2^31
    int32_t dx = 0, dy = 0;
    void set_bounding_rectangle();
    int inside_bounding_rectangle(int x, int y, int margin) const;
};

struct CURVE_SEG {
    enum { ROOM = 11 };  // the twelve samples at t = k / 11 make at most eleven pieces
    int32_t len = 0;
    CURVE_SEG_ELEMENT seg[ROOM];
};

// Samples the curve through the four document pixels at t = k / 11.
void reregister_curve_seg(CURVE_SEG *s, POINT p0, POINT p1, POINT p2, POINT p3);
// How far from the curve a point may lie and still have a curve
// parameter: the drawing window's pick distance.
constexpr int CURVE_PICK_LIMIT = 8;
// The curve parameter of (x, y) refined on the curve through p, from the
// nearest piece within CURVE_PICK_LIMIT (-1: none).
float get_curve_point(const CURVE_SEG *s, const POINT p[4], int x, int y);
// The distance of (x, y) from the nearest piece of the flattened curve,
// its ends included, -1 when none is below limit.
int distance_to_curve_seg(const CURVE_SEG *s, int x, int y, int limit);
// Moves a path to new control points when they differ from its own by
// one common offset; 0 (path unchanged) otherwise.
int relocate_curve(CURVE *c, POINT p0, POINT p1, POINT p2, POINT p3);
// A drawn curve's pixel path kept for its next draw: the first pixel, then
// a four-bit code a step: dx + 1 in its low two bits and dy + 1 in the
// high two for a step to a neighbour (or none); 3 jumps by the two signed
// bytes in the next four codes, 7 by the two 32-bit wrapping differences
// in the next sixteen (low nibble first).  A joined outline steps to a neighbour
// almost everywhere (a patterned one jumps its gaps), so the path holds
// about half a byte a pixel where the joined CURVE holds eight.  One
// malloc'ed piece, the codes after the header.
struct CURVE_PATH {
    POINT ctl[4];  // the window points it was made for
    POINT first;
    int32_t count;  // pixels
    int32_t codes;
    const uint8_t *code_bytes() const { return reinterpret_cast<const uint8_t *>(this + 1); }
};
// The path of a joined curve (null for null); the caller frees it with free().
CURVE_PATH *pack_curve_path(const CURVE *c);
// The path's pixels, exactly those of the curve it was packed from, in a
// buffer of this module's that the next call reuses; *count their number.
POINT *unpack_curve_path(const CURVE_PATH *p, int *count);
// relocate_curve for a packed path.
int relocate_curve_path(CURVE_PATH *p, POINT p0, POINT p1, POINT p2, POINT p3);
void draw_curve_path(const CURVE_PATH *p, int colour, int width);
// The box of the curve itself (its turning points included), in the
// points' own units.
struct CURVE_BOX {
    double x1, y1, x2, y2;
};
CURVE_BOX curve_extent(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);

class CURVE_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    CURVE_OBJECT(const char *guard, CURVE_OBJECT *source);
    CURVE_OBJECT(const char *guard, DDEV *d, LINE_OBJECT *l1, LINE_OBJECT *l2, OBJ_ID id, PROPERTY *p, int visible,
                 int connected);
    CURVE_OBJECT(const char *guard, DDEV *d, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                 float y4, PROPERTY *p, GLUE_POINT_LIST *glue_points);
    ~CURVE_OBJECT() override;

    uint32_t get_tag() const { return tag; }
    LINE_OBJECT *get_ctl_line1() const { return ctl_line1; }
    LINE_OBJECT *get_ctl_line2() const { return ctl_line2; }
    const CURVE_PATH *get_outline_cache() const { return outline; }
    int get_outline_kind() const { return outline_kind; }
    // The pieces of the curve as it stood at its last rebuild, flattened
    // on first use.
    const CURVE_SEG &get_curve_seg() const;
    int get_p1_used() const { return p1_used; }
    int get_p2_used() const { return p2_used; }
    GLUE_POINT_ID get_p1_glued_to() const { return p1_glued_to; }
    GLUE_POINT_ID get_p2_glued_to() const { return p2_glued_to; }
    void set_p1_glued_to(GLUE_POINT_ID g) { p1_glued_to = g; }
    void set_p2_glued_to(GLUE_POINT_ID g) { p2_glued_to = g; }
    // P0 and P3 in document pixels.
    int get_x1() const;
    int get_y1() const;
    int get_x2() const;
    int get_y2() const;
    // P0 to P3 in document pixels.
    void get_points(POINT p[4]) const;

    float calc_param(int x, int y);
    void x_draw_object(int colour);
    void x_draw_dither_object(int colour);
    void change_properties(int x, int y);
    void change_catagory_list(int x, int y);
    void add_to_group(int x, int y);
    void gather_to_group(int x, int y);
    void distribute_glue_points(int x, int y);

    // Grabs (codes -1 to 6) and the edit objects they build.
    int get_curve_edge(int x, int y);
    void build_curve_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y, int code);
    void build_curve_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_curve_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y);
    static void build_curve_edge_list(GRAPHIC_OBJECT_CORE *self, EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_p1_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_p2_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_p1_connected_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_p2_connected_edge_item(EDIT_OBJECT_CONTEXT *ctx, int x, int y);

    int test_glue(GLUE_OBJECT *g);
    int test_circle(CIRCLE_OBJECT *c) { return ends_on(as_core(c)); }
    int test_elipse(ELIPSE_OBJECT *e) { return ends_on(as_core(e)); }
    int test_rectangle(RECTANGLE_OBJECT *r) { return ends_on(as_core(r)); }
    int p1_connected_to_glue_point(GLUE_OBJECT *g);
    int p2_connected_to_glue_point(GLUE_OBJECT *g);
    int p1_is_touched_by(GRAPHIC_OBJECT_CORE *o);
    int p2_is_touched_by(GRAPHIC_OBJECT_CORE *o);
    int xis_touched_by(GRAPHIC_OBJECT_CORE *o);

    int same_object(GRAPHIC_OBJECT_CORE *o) override;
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
    float get_group_relative_placement_x() override;
    float get_group_relative_placement_y() override;
    float get_group_relative_placement_width() override;
    float get_group_relative_placement_height() override;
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
    GRAPHIC_OBJECT_CORE *clone_object() override { return new CURVE_OBJECT(CURVE_OBJECT_GUARD, this); }
    void send_connect_signal() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override;
    int has_point(int x, int y) override;
    VELM_SHAPE_DISPATCH_DECLS
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void attach_glue_point(GLUE_OBJECT *g) override;

    static void *load_object(READ_OBJECT_LIST *r);
    static void *load_object_v2_1(READ_OBJECT_LIST *r);
    static void *load_object_v2_2(READ_OBJECT_LIST *r);
    static const char CURVE_OBJECT_GUARD[];

  private:
    void rebuild_curve_seg();
    void set_bound();
    void drop_outline();
    int ends_on(GRAPHIC_OBJECT_CORE *o);
    void connect_ends_from(GRAPHIC_OBJECT_CORE *o, EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void draw_line_ends(const POINT w[4], int colour);
    LINE_OBJECT *ctl_line1 = nullptr;
    LINE_OBJECT *ctl_line2 = nullptr;
    CURVE_PATH *outline = nullptr;
    int32_t outline_kind = 0;
    int32_t p1_used = 0, p2_used = 0;
    GLUE_POINT_ID p1_glued_to;
    GLUE_POINT_ID p2_glued_to;
    // The segment cache is made only when a pick, a selection or a glue
    // point asks for it: most curves of a loaded drawing never need it.
    // seg_points are the points it is made from.
    POINT seg_points[4] = {};
    mutable CURVE_SEG *curve_seg = nullptr;  // owned; null until asked for
    mutable bool curve_seg_stale = true;
    uint32_t tag = 0;
};

CURVE_OBJECT *get_curve_object(GRAPHIC_OBJECT_CORE *o);
CURVE_OBJECT *get_curve_object(void *p);

#endif
