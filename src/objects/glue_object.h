// GLUE_OBJECT: a glue point on the outline of a host object, to which the
// ends of lines, arcs and curves are glued; its place on the host, its
// record, its mark and its part in drags.
#ifndef VELM_OBJECTS_GLUE_OBJECT_H
#define VELM_OBJECTS_GLUE_OBJECT_H

#include <cstdint>

#include "objects/glue_point_id.h"
#include "objects/object_core.h"

#define GLUE_OBJECT_VALID 0x12ef0abcu
extern const char glue_object_guard[];  // "Glue Object Valiation"

class GLUE_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    GLUE_OBJECT(const char *guard, GLUE_OBJECT *source);
    GLUE_OBJECT(const char *guard, DDEV *frame, int x, int y, OBJ_ID id, PROPERTY *p, int visible, int connected);
    GLUE_OBJECT(const char *guard, DDEV *frame, PROPERTY *p, float p1, GLUE_POINT_LIST *list);
    GLUE_OBJECT(const char *guard, DDEV *frame, PROPERTY *p, float p1, float p2, GLUE_POINT_LIST *list);
    ~GLUE_OBJECT() override;

    int validate_glue_object() const { return glue_validity != GLUE_OBJECT_VALID; }
    // The same test on a graphic object that may be of another kind (the
    // checking casts): reads the word without the type checks.
    static int validate_glue_pointer(const void *p);
    GLUE_POINT_ID get_glue_point_id() const { return glue_id; }
    int get_x1() const { return x1; }
    int get_y1() const { return y1; }
    void set_x1(int v) { x1 = v; }
    void set_y1(int v) { y1 = v; }
    float get_sx1() const { return sx1; }
    float get_sy1() const { return sy1; }
    int is_param1_valid() const { return param1_valid; }
    int is_param2_valid() const { return param2_valid; }
    float get_param1() const;
    float get_param2() const;
    void set_param1(float v);
    void set_param2(float v);
    int get_used() const { return used; }
    int get_radius() const { return 3; }
    void set_menu_dispatch_param(GRAPHIC_OBJECT_CORE *host) { menu_host = host; }
    GRAPHIC_OBJECT_CORE *get_menu_host() const { return menu_host; }

    // Placement on a host, from its float geometry in document units.
    void fix_to_line(float x1, float y1, float x2, float y2);
    void fix_to_curve(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    void fix_to_arc(float cx, float cy, float r, float start, float span);
    void fix_to_rectangle(float x1, float y1, float x2, float y2);
    void fix_to_circle(float cx, float cy, float r);
    void fix_to_elipse(float cx, float cy, float r);
    void fix_to_polygon(float cx, float cy, float r);

    // Menu actions.
    void change_properties(int x, int y);
    void change_catagory_list(int x, int y);
    void delete_object();

    // Hit tests in pixels of the frame.
    int test_glue(GLUE_OBJECT *other);
    // Joining a drag.
    void build_glue_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_glue_edge_list(GRAPHIC_OBJECT_CORE *host, EDIT_OBJECT_CONTEXT *ctx, int x, int y);

    // The post-loader of "glue".
    static void *load(READ_OBJECT_LIST *r);

    int cuts_rectangle(int x1, int y1, int x2, int y2) override;
    void set_ddev(DDEV *d) override;
    MENU_OPT *get_object_menu() override;
    void *get_derived_object() override { return this; }
    void not_used() override { used = 0; }
    void scale_object() override;
    void transform_object(DDEV *to) override;
    void transform_object_back(DDEV *to) override;
    void transform_object_between_groups(DDEV *from, DDEV *to) override;
    void transform_object(T_MATRIX *m) override;
    float get_group_relative_placement_x() override { return sx1; }
    float get_group_relative_placement_y() override { return sy1; }
    float get_group_relative_placement_width() override { return 0; }
    float get_group_relative_placement_height() override { return 0; }
    void set_group_relative_placement(float x, float y) override;
    void fix_object_from(GLUE_OBJECT *g) override;
    void reregister_object() override;
    void reregister_object_view() override;
    void draw_object(int colour) override;
    void draw_fill_object(int colour) override;
    void erase_object(int colour) override;
    void draw_dither_object(int colour) override;
    void erase_dither_object(int colour) override;
    void draw_highlighted(int colour) override;
    void erase_highlighted(int colour) override;
    int distance_to_object(int x, int y, int limit) override;
    void pdraw_object(PRT_PARAM *) override {}
    void pdraw_group_relative_object(PRT_PARAM *, float, float, float) override {}
    void save_object(WRITE_OBJECT_LIST *w) override;
    GRAPHIC_OBJECT_CORE *clone_object() override;
    void send_connect_signal() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override { build_glue_item_move(ctx, x, y); }
    int has_point(int x, int y) override;
    void connect_from(CIRCLE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(LINE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(CURVE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(ELIPSE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(RECTANGLE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(GROUP_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(TEXTBOX_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(POLYGON_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(ARC_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(IMAGE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(GLUE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(GLUEPOINT_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(CODE_OBJECT *k, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    int is_touched_by(GRAPHIC_OBJECT_CORE *o) override;
    int is_touched_by(CIRCLE_OBJECT *k) override;
    int is_touched_by(LINE_OBJECT *k) override;
    int is_touched_by(CURVE_OBJECT *k) override;
    int is_touched_by(ELIPSE_OBJECT *k) override;
    int is_touched_by(RECTANGLE_OBJECT *k) override;
    int is_touched_by(GROUP_OBJECT *) override { return 0; }
    int is_touched_by(TEXTBOX_OBJECT *) override { return 0; }
    int is_touched_by(POLYGON_OBJECT *) override { return 0; }
    int is_touched_by(ARC_OBJECT *k) override;
    int is_touched_by(IMAGE_OBJECT *) override { return 0; }
    int is_touched_by(GLUE_OBJECT *k) override { return k->test_glue(this); }
    int is_touched_by(GLUEPOINT_OBJECT *) override { return 0; }
    int is_touched_by(CODE_OBJECT *) override { return 0; }
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void attach_glue_point(GLUE_OBJECT *g) override;

  private:
    void check_own_guard(const char *guard);
    void x_draw_object(int colour);
    void x_draw_dither_object(int colour);
    void connect_touching(GRAPHIC_OBJECT_TYPE kind, void *k, EDIT_OBJECT_CONTEXT *c, int x, int y);
    int touched_by_kind(GRAPHIC_OBJECT_TYPE kind, void *k);
    GLUE_POINT_ID glue_id;
    int32_t x1 = 0, y1 = 0;
    float sx1 = 0, sy1 = 0;
    float param1 = 0;
    int32_t param1_valid = 0;
    float param2 = 0;
    int32_t param2_valid = 0;
    int32_t used = 0;
    GRAPHIC_OBJECT_CORE *menu_host = nullptr;
    uint32_t glue_validity = 0;
};

// The checking casts.
GLUE_OBJECT *get_glue_object(GRAPHIC_OBJECT_CORE *o);
GLUE_OBJECT *get_glue_object(void *p);

// What glue objects need of layers built above them, installed by those.
// Null entries: a shape kind never touches a glue point, a glue point
// joins no drag (both noted in the error log), the window has no objects.
struct GLUE_CONNECTION_HOOKS {
    // The shape's own test_glue with g; the object comes as its own class.
    int (*kind_touches)(GRAPHIC_OBJECT_TYPE kind, void *object, GLUE_OBJECT *g) = nullptr;
    // The edit object that moves g in a drag pressed at (x, y).
    EDIT_OBJECT *(*make_move_edit_object)(GLUE_OBJECT *g, int x, int y) = nullptr;
    // Every object of a window's object list, in order.
    void (*for_each_object)(GPH_OBJ *list, void (*fn)(GRAPHIC_OBJECT_CORE *, void *), void *context) = nullptr;
};
extern GLUE_CONNECTION_HOOKS glue_connection_hooks;

// Shows invalid connections ("invalid connection") when set (command line).
extern int show_invalid_connections_flg;

#endif
