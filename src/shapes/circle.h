// CIRCLE_OBJECT: the circle by centre and radius, outline or filled, with
// its outline cache; its edit objects are in circle_edit.h.
#ifndef VELM_SHAPES_CIRCLE_H
#define VELM_SHAPES_CIRCLE_H

#include "raster/circle.h"
#include "shapes/kinds.h"

// Holds the circle's float and pixel fields together with its hold on a shared outline record. The
// plain setters change one pixel field and nothing else, so a caller must finish with
// reregister_object to bring the floats, the squared radius and the bounding rectangle into line.
// Virtual methods serve the generic object code, while the test, build and connect methods work
// between shapes during a drag. Each circle gives back its outline in the destructor.
class CIRCLE_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    CIRCLE_OBJECT(const char *guard, CIRCLE_OBJECT *source);
    CIRCLE_OBJECT(const char *guard, DDEV *d, int x, int y, int radius, OBJ_ID id, PROPERTY *p, int visible,
                  int connected);
    CIRCLE_OBJECT(const char *guard, DDEV *d, float x, float y, float radius, PROPERTY *p,
                  GLUE_POINT_LIST *glue_points);
    ~CIRCLE_OBJECT() override;

    uint32_t get_tag() const { return tag; }
    int get_x1() const { return x1; }
    int get_y1() const { return y1; }
    int get_radius() const { return radius; }
    void set_x1(int v) { x1 = v; }
    void set_y1(int v) { y1 = v; }
    // Takes the value as it is, without a sign check or clamp. An outline of the old radius is
    // noticed and exchanged at the next draw.
    void set_radius(int v) { radius = v; }
    float get_sx() const { return sx; }
    float get_sy() const { return sy; }
    float get_sr() const { return sr; }
    int64_t get_radius_squared() const { return radius2; }
    int get_used() const { return used; }
    // Nonzero while the circle belongs to a drag; the build methods then decline to add it again.
    void set_used(int v) { used = v; }
    // The outline cache and its kind (1 plain and filled, 2 dithered).
    // Circles of one kind and radius share one record.
    const ELIPSE *get_outline_cache() const { return cache; }
    int get_outline_cache_kind() const { return cache_kind; }
    // The records held by circles now.
    static int shared_outline_count();
    float calc_param1(int x, int y);
    float calc_param2(int x, int y);

    void x_draw_object(int colour);
    void x_draw_dither_object(int colour);
    void change_properties(int x, int y);
    void change_catagory_list(int x, int y);
    void add_to_group(int x, int y);
    void gather_to_group(int x, int y);

    void build_circle_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_circle_item_resize(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    void build_circle_edx_item(EDIT_OBJECT_CONTEXT *ctx, int glue, int x, int y);
    static void build_circle_edge_list(GRAPHIC_OBJECT_CORE *self, EDIT_OBJECT_CONTEXT *ctx, int x, int y);

    int test_glue(GLUE_OBJECT *g);
    int test_circle(CIRCLE_OBJECT *c);
    // Circles and ellipses never connect, so this is 0 for any pair.
    int test_elipse(ELIPSE_OBJECT *) { return 0; }
    int test_rectangle(RECTANGLE_OBJECT *r);

    int cuts_rectangle(int left, int top, int right, int bottom) override;
    void set_ddev(DDEV *d) override;
    MENU_OPT *get_object_menu() override;
    void *get_derived_object() override { return this; }
    // Frees the circle for the next drag. While used stays set, a move or resize adds no edit
    // object.
    void not_used() override { used = 0; }
    void scale_object() override;
    // Both directions run the same conversion, from the current frame to the given one, so the
    // current frame must still be the old one at the call.
    void transform_object(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_back(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_between_groups(DDEV *from, DDEV *to) override;
    void transform_object(T_MATRIX *m) override;
    // The box's upper left corner in float units. set_group_relative_placement adds the radius
    // again, so reading and setting the same corner leaves the centre in place.
    float get_group_relative_placement_x() override { return sx - sr; }
    float get_group_relative_placement_y() override { return sy - sr; }
    float get_group_relative_placement_width() override { return 2 * sr; }
    float get_group_relative_placement_height() override { return 2 * sr; }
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
    // The caller receives a new object with the same geometry and no outline record yet.
    GRAPHIC_OBJECT_CORE *clone_object() override { return new CIRCLE_OBJECT(CIRCLE_OBJECT_GUARD, this); }
    void send_connect_signal() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override;
    int has_point(int x, int y) override;
    VELM_SHAPE_DISPATCH_DECLS
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void attach_glue_point(GLUE_OBJECT *g) override;

    // Returns the new circle, or null when the record's parameters were in error.
    static void *load_object(READ_OBJECT_LIST *r);
    static const char CIRCLE_OBJECT_GUARD[];

  private:
    // The cache of the kind for the window centre, or null when the
    // circle is too large for octet lists (drawn as chords then).
    ELIPSE *outline(int kind, int cx, int cy);
    // A radius of 32767 still gets a record; 32768 is drawn as chords.
    bool too_large() const { return radius > 32767; }
    void move_if(int holds, EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    // Centre and radius in page pixels, before the frame origin is taken off. Drawing and hit
    // tests use these.
    int32_t x1 = 0, y1 = 0, radius = 0;
    // The same circle in the frame's unscaled units. Saving and printing use these, so they must
    // be current before either.
    float sx = 0, sy = 0, sr = 0;
    // One counted hold on a table entry, not sole ownership: it must go back through the table and
    // never straight to free().
    ELIPSE *cache = nullptr;
    // The kind the record was taken with, needed to find its entry again; without meaning while
    // cache is null.
    int32_t cache_kind = 0;
    int32_t used = 0;
    // Square of the pixel radius, set by reregister_object_view and 0 until then.
    int64_t radius2 = 0;
    uint32_t tag = 0;
};

CIRCLE_OBJECT *get_circle_object(GRAPHIC_OBJECT_CORE *o);
CIRCLE_OBJECT *get_circle_object(void *p);

#endif
