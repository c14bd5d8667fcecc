// Edit objects: one object's part in a mouse drag (rubber band, dependent
// edit objects of glued ends and glue points, the objects the drag
// produces), their owning lists and the context a drag is set up in.
#ifndef VELM_OBJECTS_EDIT_OBJECT_H
#define VELM_OBJECTS_EDIT_OBJECT_H

#include <cstdint>
#include <memory>

#include "objects/glued_to_list.h"
#include "objects/object_core.h"
#include "objects/object_pool.h"
#include "raster/types.h"

// The type numbers of the edit-object classes; the debug name of a type is
// its constant's name without "_edit_object_type".  Gaps (50, 69) belong to
// no class; 54 has a name but no class, 70 and 71 a class but no name.
#define VELM_EDIT_OBJECT_TYPES(X)                                                                                      \
    X(arc_edit_object_mcmems, 0, 1) X(arc_edit_object_scsems, 1, 1) X(arc_edit_object_scmess, 2, 1)                    \
    X(arc_edit_object_mcsess, 3, 1) X(arc_edit_object_mpsess, 4, 1) X(arc_edit_object_new_obj, 5, 1)                   \
    X(arc_edit_object_sascmess, 6, 1) X(arc_edit_object_sascsems, 7, 1) X(arc_edit_object_edx, 8, 1)                   \
    X(circle_edit_object_scsr, 9, 1) X(circle_edit_object_mcsr, 10, 1) X(circle_edit_object_sccr, 11, 1)               \
    X(circle_edit_object_new_obj, 12, 1) X(circle_edit_object_edx, 13, 1) X(elipse_edit_object_scsr, 14, 1)            \
    X(elipse_edit_object_mcsr, 15, 1) X(elipse_edit_object_sccr, 16, 1) X(elipse_edit_object_new_obj, 17, 1)           \
    X(elipse_edit_object_edx, 18, 1) X(image_edit_object, 19, 1) X(image_edit_object_new_obj, 20, 1)                   \
    X(group_edit_object, 21, 1) X(group_edit_object_sc, 22, 1) X(line_edit_object_sasb, 23, 1)                         \
    X(line_edit_object_masb, 24, 1) X(line_edit_object_samb, 25, 1) X(line_edit_object_mamb, 26, 1)                    \
    X(line_edit_object_sasbmc, 27, 1) X(line_edit_object_new_obj, 28, 1) X(line_edit_object_adja, 29, 1)               \
    X(line_edit_object_adjb, 30, 1) X(line_edit_object_edx, 31, 1) X(polygon_edit_object_sccr, 32, 1)                  \
    X(polygon_edit_object_mcsr, 33, 1) X(polygon_edit_object_new_obj, 34, 1) X(polygon_edit_object_edx, 35, 1)         \
    X(rectangle_edit_object_masb, 36, 1) X(rectangle_edit_object_mamb, 37, 1) X(rectangle_edit_object_maxsb, 38, 1)    \
    X(rectangle_edit_object_maysb, 39, 1) X(rectangle_edit_object_new_obj, 40, 1) X(rectangle_edit_object_edx, 41, 1)  \
    X(textbox_edit_object, 42, 1) X(textbox_edit_object_new_obj, 43, 1) X(curve_edit_object_scss, 44, 1)               \
    X(curve_edit_object_mcss, 45, 1) X(curve_edit_object_new_obj, 46, 1) X(curve_edit_object_adja, 47, 1)              \
    X(curve_edit_object_adjb, 48, 1) X(curve_edit_object_edx, 49, 1) X(glue_edit_object_scsr, 51, 1)                   \
    X(glue_edit_object_mcsr, 52, 1) X(glue_edit_object_mcsrconf, 53, 1) X(glue_edit_object_sccr, 54, 1)                \
    X(glue_edit_object_new_obj, 55, 1) X(glue_edit_object_lrcsr, 56, 1) X(glue_edit_object_lrcsra, 57, 1)              \
    X(glue_edit_object_lrcsrb, 58, 1) X(glue_edit_object_lrcsrc, 59, 1) X(glue_edit_object_crcsr, 60, 1)               \
    X(glue_edit_object_rrcsr, 61, 1) X(glue_edit_object_rrcsrx, 62, 1) X(glue_edit_object_rrcsry, 63, 1)              \
    X(glue_edit_object_grcsr, 64, 1) X(glue_edit_object_vrcsr, 65, 1) X(glue_edit_object_arcsr, 66, 1)                 \
    X(glue_edit_object_prcsr, 67, 1) X(glue_edit_object_ercsr, 68, 1) X(gluepoint_edit_object, 70, 0)                  \
    X(gluepoint_edit_object_new_obj, 71, 0) X(code_edit_object, 72, 1) X(code_edit_object_new_obj, 73, 1)

#define VELM_EDIT_OBJECT_TYPE_CONSTANT(name, number, named) name##_edit_object_type = number,
enum EDIT_OBJECT_TYPE { VELM_EDIT_OBJECT_TYPES(VELM_EDIT_OBJECT_TYPE_CONSTANT) };
#undef VELM_EDIT_OBJECT_TYPE_CONSTANT

// An arc as a reshaping edit object sees it: centre, radius in pixels of
// the frame, start angle and span in radians.
struct ED_ARC_PARAM {
    float xc, yc, r, start, span;
};
// A polygon being reshaped: centre, distance to the pointer, the dragged
// vertex's angle and the pointer's angle with the kept offset.
struct ED_POLYGON_PARAM {
    float xc, yc, r, vertex_angle, angle;
};

#define EDIT_OBJECT_VALID 0x12012abcu

// An owning list of edit objects; the parent is the edit object whose
// dependents they are, null for a window's top-level list.
class EDIT_OBJECT_LIST {
  public:
    explicit EDIT_OBJECT_LIST(EDIT_OBJECT *parent);
    ~EDIT_OBJECT_LIST();
    EDIT_OBJECT_LIST(const EDIT_OBJECT_LIST &) = delete;
    EDIT_OBJECT_LIST &operator=(const EDIT_OBJECT_LIST &) = delete;

    void extend(int n);
    int get_len() const { return len; }
    EDIT_OBJECT *get(int i);
    EDIT_OBJECT *get_parent() const { return parent; }
    void append(EDIT_OBJECT *e);
    // Takes e out (closing the gap); it then belongs to no list.
    EDIT_OBJECT *extract(EDIT_OBJECT *e);
    // Takes slot i out, leaving it null.
    EDIT_OBJECT *extract(int i);
    void delete_item(int i);
    void reset_len();
    // The first edit object of the whole tree of the window's top-level
    // list whose id is id, depth first; null when none.  A window's list
    // (no parent) keeps, from the first search on, how many edit objects
    // of its tree hold each id, so that an id held once is one look-up.
    EDIT_OBJECT *find_item(OBJ_ID id);
    // The same by walking this list's tree.
    EDIT_OBJECT *xfind_item(OBJ_ID id);
    EDIT_OBJECT_LIST *get_top_list();

    void adjust_all_objects(int x, int y);
    void draw_alpha_all_objects(int x, int y);
    void erase_alpha_all_objects(int x, int y);
    void reset_all_objects(int x, int y);
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *frame);
    void dump();

  private:
    void dump(int level);
    // Takes the last member out and deletes it.
    void delete_last();
    // e and the tree the walk reaches below it join or leave the id count
    // of the window list whose walk reaches this list.
    void enter(EDIT_OBJECT *e);
    void leave(EDIT_OBJECT *e);
    // Closes the places left by extract(e) (see `end`).
    void settle();
    // A counted window list about to be emptied forgets its count, and its
    // tree the walk that reached it, at once instead of one id at a time; a
    // later find_item counts afresh.
    void drop_count();
    void forget_walk();
    struct ID_INDEX;
    int len = 0;
    // extract(e) leaves a taken mark in the member's place instead of
    // shifting the members after it (a press gathering thousands of
    // objects takes many out of the middle); the places up to `end` are
    // used, len of them by members (or nulls), and every other use of the
    // list closes the marks first, so that what it sees has no gaps.
    int end = 0;
    int capacity = 0;
    EDIT_OBJECT **slots = nullptr;
    EDIT_OBJECT *parent;
    // The counted window list whose depth-first walk reaches this list
    // (itself for that list); null when none.
    EDIT_OBJECT_LIST *walk_top = nullptr;
    std::unique_ptr<ID_INDEX> ids;  // on a counted window list only
};

class EDIT_OBJECT_CONTEXT {
  public:
    EDIT_OBJECT_CONTEXT(GPH_OBJ *objects, EDIT_OBJECT_LIST *list) : object_list(objects), edit_list(list) {}
    GPH_OBJ *get_object_list() const { return object_list; }
    EDIT_OBJECT_LIST *get_edit_object_list() const { return edit_list; }
    // Whatever the shapes keep to speed up the neighbour search of one
    // press (they own its type); dropped when a new search starts.
    std::shared_ptr<void> &get_search_cache() { return search_cache; }

  private:
    GPH_OBJ *object_list;
    EDIT_OBJECT_LIST *edit_list;
    std::shared_ptr<void> search_cache;
};

// A press on a long chain makes tens of thousands of these and the release
// frees them all at once: they come from the object pools.
class EDIT_OBJECT {
  public:
    VELM_POOLED_ALLOCATION
    EDIT_OBJECT(DDEV *frame, PROPERTY *property);
    explicit EDIT_OBJECT(GRAPHIC_OBJECT_CORE *object);
    EDIT_OBJECT(const EDIT_OBJECT &) = delete;
    EDIT_OBJECT &operator=(const EDIT_OBJECT &) = delete;

    int validate_edit_object() const { return validity != EDIT_OBJECT_VALID; }
    DDEV *get_ddev() const { return frame; }
    OBJ_ID get_id() const { return id; }
    int get_colour() const { return colour; }
    int is_visible() const { return visible; }
    void make_visible(int v) { visible = v; }
    int is_connected() const { return connected; }
    // The property the object fixed from this one is made with.  It is the
    // window object's own while that one is shared: nothing changes it.
    PROPERTY *get_property() const { return property; }
    int get_x() const { return x; }
    int get_y() const { return y; }
    GLUED_TO_LIST *get_glued_to_list() { return &glued_to; }
    GLUE_OBJECT *get_original_glue_object() const { return original_glue_object; }
    void set_original_glue_object(GLUE_OBJECT *g);
    GLUE_OBJECT *get_fixed_glue_object() const { return fixed_glue_object; }
    void set_fixed_glue_object(GLUE_OBJECT *g) { fixed_glue_object = g; }
    EDIT_OBJECT *get_parent();
    GLUE_OBJECT *get_parent_glue_object();
    GLUE_OBJECT *get_parent_original_glue_object();
    GLUE_POINT_ID get_parent_glue_point_id();
    int is_anticedent(EDIT_OBJECT *e);

    void adjust_all_glued_objects(int x, int y) { own_list.adjust_all_objects(x, y); }
    void draw_alpha_all_glued_objects(int x, int y) { own_list.draw_alpha_all_objects(x, y); }
    void erase_alpha_all_glued_objects(int x, int y) { own_list.erase_alpha_all_objects(x, y); }
    void reset_all_glued_objects(int x, int y) { own_list.reset_all_objects(x, y); }
    GRAPHIC_OBJECT_CORE *fix_glued_object(int x, int y, DDEV *f) { return own_list.fix_object(x, y, f); }
    void fix_all_glue_points(GRAPHIC_OBJECT_CORE *new_object, int x, int y, DDEV *f);
    void connect_all_glue_points(GRAPHIC_OBJECT_CORE *object) { connect_all_glue_points(object, &own_list); }
    void connect_all_glue_points(GRAPHIC_OBJECT_CORE *object, EDIT_OBJECT_LIST *list);

    // The debug name of a type (null when it has none).
    static const char *get_debug_name(int type);

    // The virtual operations, in slot order.
    virtual ~EDIT_OBJECT();                                              // 1
    virtual void *get_derived_object() = 0;                              // 2
    virtual int is_p1_being_edited();                                    // 3
    virtual int is_p2_being_edited();                                    // 4
    virtual POINT map_glue_point(int x, int y);                          // 5
    virtual void adjust();                                               // 6
    virtual void adjust(int x, int y);                                   // 7
    virtual const char *get_dump_info();                                 // 8
    virtual void connect_all_group_glue_points();                        // 9
    virtual int get_edit_object_type() = 0;                              // 10
    virtual void clean_alpha_object();                                   // 11
    virtual void predraw_alpha_object(int x, int y);                     // 12
    virtual void draw_alpha_object(int x, int y) = 0;                    // 13
    virtual void erase_alpha_object(int x, int y);                       // 14
    virtual void reset_object(int x, int y);                             // 15
    virtual GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) = 0;  // 16
    virtual GRAPHIC_OBJECT_CORE *get_fixed_object();                     // 17
    virtual EDIT_OBJECT_LIST *get_edit_object_list();                    // 18
    virtual EDIT_OBJECT_LIST *get_parent_edit_object_list();             // 19
    virtual void set_parent_edit_object_list(EDIT_OBJECT_LIST *l);       // 20
    virtual int get_x1(int x, int y);                                    // 21
    virtual int get_y1(int x, int y);
    virtual int get_x2(int x, int y);
    virtual int get_y2(int x, int y);  // 24
    virtual int get_ax();              // 25
    virtual int get_ay();
    virtual int get_bx();
    virtual int get_by();              // 28
    virtual void set_ax(int v);        // 29
    virtual void set_ay(int v);
    virtual void set_bx(int v);
    virtual void set_by(int v);                               // 32
    virtual ED_ARC_PARAM get_ed_arc_param(int x, int y);      // 33
    virtual ED_POLYGON_PARAM get_ed_polygon_param(int x, int y);  // 34

  protected:
    // What adjust(x, y) records, for kinds whose dependents follow another point.
    void set_adjust_position(int ax, int ay) {
        x = ax;
        y = ay;
    }

  private:
    friend class EDIT_OBJECT_LIST;
    DDEV *frame;
    OBJ_ID id;
    int32_t visible;
    int32_t connected;
    PROPERTY *property;  // held while shared, else its own
    int32_t colour;
    int32_t x = 0, y = 0;
    GLUED_TO_LIST glued_to;
    GLUE_OBJECT *original_glue_object = nullptr;
    EDIT_OBJECT_LIST own_list;
    EDIT_OBJECT_LIST *parent_list = nullptr;
    int slot_hint = -1;  // where it was appended to parent_list
    GLUE_OBJECT *fixed_glue_object = nullptr;
    uint32_t validity;
};

// What edit objects need of glue objects and the drawing window, installed
// by them.  A null entry is noted in the error log where it is needed.
struct EDIT_OBJECT_SERVICES {
    // The glue object as a graphic object, and the checking cast back.
    GRAPHIC_OBJECT_CORE *(*glue_core)(GLUE_OBJECT *) = nullptr;
    GLUE_OBJECT *(*get_glue_object)(GRAPHIC_OBJECT_CORE *) = nullptr;
    int (*glue_x1)(GLUE_OBJECT *) = nullptr;
    int (*glue_y1)(GLUE_OBJECT *) = nullptr;
    // Adds edit objects for whatever is glued to g at (x, y).
    void (*build_glue_edge_list)(GLUE_OBJECT *g, GRAPHIC_OBJECT_CORE *host, EDIT_OBJECT_CONTEXT *ctx, int x,
                                 int y) = nullptr;
    // The object list of the window showing a frame.
    GPH_OBJ *(*window_object_list)(DDEV *frame) = nullptr;
};
extern EDIT_OBJECT_SERVICES edit_object_services;

#endif
