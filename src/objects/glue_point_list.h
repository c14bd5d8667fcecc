// GLUE_POINT_LIST: the glue points of one object, owned by it, with their
// record and the operations that pass through to every glue point.
#ifndef VELM_OBJECTS_GLUE_POINT_LIST_H
#define VELM_OBJECTS_GLUE_POINT_LIST_H

#include "objects/object_core.h"

extern const char glue_point_list_guard[];  // "Glue Point List Validation"

class GLUE_POINT_LIST {
  public:
    VELM_POOLED_ALLOCATION
    explicit GLUE_POINT_LIST(const char *guard);
    // A deep copy: every glue point cloned with a fresh id, the clones then
    // translating their own stored ids.
    explicit GLUE_POINT_LIST(GLUE_POINT_LIST *source);
    ~GLUE_POINT_LIST();
    GLUE_POINT_LIST(const GLUE_POINT_LIST &) = delete;
    GLUE_POINT_LIST &operator=(const GLUE_POINT_LIST &) = delete;

    int get_len() const;
    void squeeze();
    GLUE_OBJECT *get(int i);
    GLUE_OBJECT *extract(int i);
    void append(GLUE_OBJECT *g);
    void delete_item(int i);
    void delete_item(GLUE_OBJECT *g);
    int find(GLUE_OBJECT *g);
    int find(int x, int y, int start);
    void draw(int c);
    void erase(int c);
    void scale();
    void transform_glue_points_between_groups(DDEV *from, DDEV *to);
    void transform_glue_points_back(DDEV *to);
    void transform_glue_points(DDEV *to);
    void transform_glue_points(T_MATRIX *m);
    void set_glue_points_ddev(DDEV *d);
    void xlat_cloned_glue_point();
    void refresh_catagory_list();
    void fix_all_glue_point_params(GRAPHIC_OBJECT_CORE *host);
    void fix_line_glue_points(float x1, float y1, float x2, float y2);
    void fix_curve_glue_points(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    void fix_arc_glue_points(float cx, float cy, float r, float start, float span);
    void fix_rectangle_glue_points(float x1, float y1, float x2, float y2);
    void fix_circle_glue_points(float cx, float cy, float r);
    void fix_elipse_glue_points(float cx, float cy, float r);
    void fix_polygon_glue_points(float cx, float cy, float r);
    // Spreads the glue points evenly along a one-parameter host; a glue
    // point placed in two dimensions is reported and left where it is.
    void distribute_glue_points(GRAPHIC_OBJECT_CORE *host);
    void change_catagory_list(CATAGORY_LIST *l);
    void update_with_glue_point_list(CATAGORY_LIST *l);
    void modify_glue_point_list_catagory_list(CATAGORY_LIST *added, CATAGORY_LIST *removed, CATAGORY_LIST *order);

    void save(WRITE_OBJECT_LIST *w);
    static void *load(READ_OBJECT_LIST *r);
    // The trailing "glue_point_list" record of a kind's record, or null.
    static GLUE_POINT_LIST *optional_param(READ_OBJECT_LIST *r);

    // Installs the glue point list services of the object core and of
    // the edit objects.
    static void install_services();

  private:
    // Entry i, null for an emptied slot.
    GLUE_OBJECT *at(int i);
    OBJECT_LIST *list = nullptr;
};

// Registers the loaders of the "glue", "glue_point_list", "glue_point" and
// "glue_point_id" records (with the functions that free their values) and
// installs the glue services.  Called at start-up before velm.cfg.
void install_glue_loaders();

#endif
