// The abstract graphic object, the coordinate frame and the shared names of
// the object model.
#ifndef VELM_OBJECTS_OBJECT_CORE_H
#define VELM_OBJECTS_OBJECT_CORE_H

#include <cstdint>

#include "objects/object_pool.h"
#include "toolkit/task.h"

// Classes of other parts of the program that objects refer to.
class DWIN;
class GRAPHIC_OBJECT_CORE;
class GPH_OBJ;
class PROPERTY;
class CATAGORY_LIST;
class GLUE_POINT_LIST;
class GLUE_OBJECT;
class GLUEPOINT_OBJECT;
class EDIT_OBJECT;
class EDIT_OBJECT_LIST;
class EDIT_OBJECT_CONTEXT;
class PRT_PARAM;
class T_MATRIX;
class WRITE_OBJECT_LIST;
class READ_OBJECT_LIST;
class OBJECT_LIST;
class MENU_OPT;
class MENU_DESC;
struct MOUSE;

class LINE_OBJECT;
class CIRCLE_OBJECT;
class CURVE_OBJECT;
class ELIPSE_OBJECT;
class RECTANGLE_OBJECT;
class GROUP_OBJECT;
class TEXTBOX_OBJECT;
class POLYGON_OBJECT;
class ARC_OBJECT;
class IMAGE_OBJECT;
class CODE_OBJECT;
class INST_CODE_OBJECT;

// The coordinate frame an object lives in.  A document coordinate r is the
// pixel (int)(r * scale + 0.5); a pixel p is shown at p - origin.
struct DDEV {
    int32_t scale = 0;
    int32_t x_origin = 0;
    int32_t y_origin = 0;
    DWIN *dwin = nullptr;  // the drawing window showing the frame, or null
};

typedef int32_t OBJ_ID;

enum GRAPHIC_OBJECT_TYPE {
    GRAPHIC_OBJECT_LINE = 1,
    GRAPHIC_OBJECT_CIRCLE = 2,
    GRAPHIC_OBJECT_ELIPSE = 3,
    GRAPHIC_OBJECT_CURVE = 4,
    GRAPHIC_OBJECT_RECTANGLE = 5,
    GRAPHIC_OBJECT_GROUP = 6,
    GRAPHIC_OBJECT_TEXTBOX = 7,
    GRAPHIC_OBJECT_POLYGON = 8,
    GRAPHIC_OBJECT_ARC = 9,
    GRAPHIC_OBJECT_IMAGE = 10,
    GRAPHIC_OBJECT_GLUE = 11,
    GRAPHIC_OBJECT_GLUEPOINT = 12,
    GRAPHIC_OBJECT_CODE = 13,
    GRAPHIC_OBJECT_INST_CODE = 14
};

#define GRAPHIC_OBJECT_CORE_VALID 0x12345abcu
extern const char graphic_object_core_guard[];  // "Graphic Object Core Object Valiation"

// Where a glue point would go for a pointer position, and whether it may.
struct GLUE_POINT_POSITION {
    int x;
    int y;
    int valid;
};

// Services of the parts built above the object core (properties, glue
// point lists, the drawing window, menus and dialogs).  Each is installed by
// its owner at start-up; a null entry gives the behaviour described beside
// it, so the core is linked and tested without them.
struct OBJECT_CORE_SERVICES {
    // Properties.  Without them a property pointer is only carried along.
    // Equal properties of objects may be one shared property: holding
    // one for a new object may give back a shared one, letting it go
    // deletes it only with its last holder, and an object about to change
    // its property first makes it its own (a copy while others hold it).
    PROPERTY *(*clone_property)(PROPERTY *) = nullptr;          // null: the same pointer
    void (*delete_property)(PROPERTY *) = nullptr;              // null: nothing
    PROPERTY *(*share_property)(PROPERTY *) = nullptr;          // a taken property; null: itself
    PROPERTY *(*own_property)(PROPERTY *) = nullptr;            // null: itself
    int (*property_colour)(PROPERTY *) = nullptr;               // null: 15
    void (*set_property_colour)(PROPERTY *, int) = nullptr;     // null: nothing
    int (*property_filled)(PROPERTY *) = nullptr;               // null: not filled
    void (*copy_property)(PROPERTY *to, PROPERTY *from) = nullptr;  // null: nothing
    const char *(*first_catagory)(PROPERTY *) = nullptr;        // null: none
    void (*change_property_catagory_list)(PROPERTY *, CATAGORY_LIST *) = nullptr;  // null: nothing
    // Glue point lists.  Without them an object has no glue point list.
    GLUE_POINT_LIST *(*new_glue_point_list)() = nullptr;
    GLUE_POINT_LIST *(*copy_glue_point_list)(GLUE_POINT_LIST *) = nullptr;
    void (*delete_glue_point_list)(GLUE_POINT_LIST *) = nullptr;
    // moves every glue object of `from` to the end of `to`, then squeezes `from`
    void (*take_glue_points)(GLUE_POINT_LIST *to, GLUE_POINT_LIST *from) = nullptr;
    int (*glue_point_cnt)(GLUE_POINT_LIST *) = nullptr;
    void (*append_glue_point)(GLUE_POINT_LIST *, GLUE_OBJECT *) = nullptr;
    void (*xlat_cloned_glue_point)(GLUE_POINT_LIST *) = nullptr;
    void (*refresh_glue_catagory_list)(GLUE_POINT_LIST *) = nullptr;
    void (*change_glue_catagory_list)(GLUE_POINT_LIST *, CATAGORY_LIST *) = nullptr;
    // The effective property of an object from its categories (a new
    // property the caller deletes, or null).
    PROPERTY *(*effective_property)(GRAPHIC_OBJECT_CORE *) = nullptr;
    // The drawing window: its clip region around fn, deleting an object
    // from its list, the exposed-rectangle loops, redraws, dirty mark.
    typedef void (*CORE_FN)(GRAPHIC_OBJECT_CORE *, void *context);
    void (*with_dwin_clip)(GRAPHIC_OBJECT_CORE *, CORE_FN fn, void *context) = nullptr;  // null: fn alone
    void (*dwin_delete_item)(GRAPHIC_OBJECT_CORE *) = nullptr;
    // The drawing of the object's window has changed (to be saved: a glue
    // point deleted, a property or colour changed); null: no window keeps
    // the mark.
    void (*dwin_drawing_changed)(GRAPHIC_OBJECT_CORE *) = nullptr;
    void (*for_each_exposed)(GRAPHIC_OBJECT_CORE *, CORE_FN fn, void *context) = nullptr;  // null: fn once
    void (*dwin_draw_extern)(GRAPHIC_OBJECT_CORE *, int erase) = nullptr;
    void (*dwin_redraw_area)(GRAPHIC_OBJECT_CORE *) = nullptr;  // redraw the objects in the visible rectangle
    // A category change of an object: the window erases its objects,
    // lets apply(object, context) take the new list, refreshes every
    // object's categories and draws.  Null: apply, then the object's own
    // refresh.
    void (*dwin_catagory_list_change)(GRAPHIC_OBJECT_CORE *, CORE_FN apply, void *context) = nullptr;
    // Menus and dialogs.
    MENU_OPT *(*make_object_menu_option)(GRAPHIC_OBJECT_CORE *, int which) = nullptr;  // null: no option
    MENU_OPT *(*make_object_menu)(GRAPHIC_OBJECT_CORE *) = nullptr;                    // null: no menu
    void (*activate_menu)(GRAPHIC_OBJECT_CORE *, MENU_OPT *, MOUSE *now) = nullptr;
    void (*change_object_colour)(GRAPHIC_OBJECT_CORE *, int x, int y) = nullptr;
    void (*change_level)(GRAPHIC_OBJECT_CORE *, int x, int y) = nullptr;
    void (*push_clip)(int x1, int y1, int x2, int y2) = nullptr;
    void (*pop_clip)() = nullptr;
    // An object goes away: whatever names it by id (script handles)
    // forgets it.  Null: nothing names objects.
    void (*object_deleted)(GRAPHIC_OBJECT_CORE *) = nullptr;
};
extern OBJECT_CORE_SERVICES object_core_services;

// The standard options of the object menus (make_object_menu_option).
enum { OBJECT_OPTION_EDIT, OBJECT_OPTION_SELECT, OBJECT_OPTION_DELETE, OBJECT_OPTION_COLOUR, OBJECT_OPTION_LEVEL };

class GRAPHIC_OBJECT_CORE : public TASK {
  public:
    VELM_POOLED_ALLOCATION
    GRAPHIC_OBJECT_CORE(const char *guard, DDEV *frame, GRAPHIC_OBJECT_TYPE type, OBJ_ID id, PROPERTY *property,
                        int visible, int connected, GLUE_POINT_LIST *glue_points);
    GRAPHIC_OBJECT_CORE(const char *guard, GRAPHIC_OBJECT_CORE *source);
    GRAPHIC_OBJECT_CORE(const GRAPHIC_OBJECT_CORE &) = delete;
    GRAPHIC_OBJECT_CORE &operator=(const GRAPHIC_OBJECT_CORE &) = delete;

    int validate_core_object() const { return validity != GRAPHIC_OBJECT_CORE_VALID; }
    // The same test on a pointer that may not point to an object at all
    // (the checking casts): reads the word without touching the vtable.
    static int validate_core_pointer(const void *p);
    GRAPHIC_OBJECT_TYPE get_type() const { return GRAPHIC_OBJECT_TYPE(type); }
    void change_object_type(GRAPHIC_OBJECT_TYPE from, GRAPHIC_OBJECT_TYPE to);
    OBJ_ID get_id() const { return id; }
    void set_id(OBJ_ID new_id);
    void reset_id() { id = -1; }
    int is_visible() const { return visible; }
    void make_visible(int v) { visible = v != 0; }
    int is_connected() const { return connected; }
    void make_connected(int v) { connected = v != 0; }
    int is_being_edited() const { return being_edited; }
    void make_being_edited(int v) { being_edited = v != 0; }
    // The property for a change: the object's own from then on, never
    // shared with another object (a copy is made if it was).
    PROPERTY *get_property();
    // The property for reading only (drawing, printing, saving): it may be
    // shared with other objects, so nothing may change through it.
    const PROPERTY *read_property() const { return property; }
    int is_property_shared() const { return property_shared; }
    int get_colour() const;
    void set_uniq_property(PROPERTY *p);
    const char *get_cat() const;
    DDEV *get_ddev() const { return frame; }

    void set_bounding_rectangle(int x1, int y1, int x2, int y2);
    void set_visible_bounding_rectangle(int x1, int y1, int x2, int y2);
    void copy_bounding_rectangle(GRAPHIC_OBJECT_CORE *other);
    int inside_bounding_rectangle(int x, int y, int margin) const;
    int bound_by_rectangle(int x1, int y1, int x2, int y2) const;
    void clip_to_object();
    int get_bx1() const { return bx1; }
    int get_by1() const { return by1; }
    int get_bx2() const { return bx2; }
    int get_by2() const { return by2; }
    int get_vx1() const { return vx1; }
    int get_vy1() const { return vy1; }
    int get_vx2() const { return vx2; }
    int get_vy2() const { return vy2; }

    // Glue points: the current glue point list (normally the own list).
    // The forwarding operations are defined with the glue point list.  Most
    // objects never have a glue point: the own list is made when first
    // asked for (or appended to), and until then counts as empty.
    GLUE_POINT_LIST *get_glue_point_list() const;
    GLUE_POINT_LIST *get_own_glue_point_list() const;
    void set_glue_point_list(GLUE_POINT_LIST *list);
    int get_glue_point_cnt();
    GLUE_OBJECT *get_glue_point(int i);
    void append_glue_point(GLUE_OBJECT *g);
    void delete_glue_point(int i);
    void delete_glue_point(GLUE_OBJECT *g);
    int find_glue_point(int x, int y, int start);
    int find_glue_point(GLUE_OBJECT *g);
    int find_glue_point(RECTANGLE_OBJECT *r);
    int find_nearest_glue_point_distance(int x, int y, int bound);
    void draw_glue_points(int mode);
    void erase_glue_points(int mode);
    void save_glue_points(WRITE_OBJECT_LIST *w);
    void scale_glue_points();
    void set_glue_points_ddev(DDEV *d);
    void transform_glue_points(T_MATRIX *m);
    void transform_glue_points(DDEV *to);
    void transform_glue_points_back(DDEV *to);
    void transform_glue_points_between_groups(DDEV *from, DDEV *to);
    void fix_all_glue_point_params();
    void fix_curve_glue_points(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    void fix_line_glue_points(float sx1, float sy1, float sx2, float sy2);
    void fix_rectangle_glue_points(float x1, float y1, float x2, float y2);
    void fix_circle_glue_points(float x, float y, float r);
    void fix_elipse_glue_points(float x, float y, float d);
    void fix_polygon_glue_points(float cx, float cy, float r);
    void fix_arc_glue_points(float xc, float yc, float r, float start, float span);
    void update_with_glue_point_list(CATAGORY_LIST *list);
    void modify_glue_point_list_catagory_list(CATAGORY_LIST *a, CATAGORY_LIST *b, CATAGORY_LIST *c);

    // Menu options of the kinds' pop-up menus.
    MENU_OPT *make_edit_object_option();
    MENU_OPT *make_select_object_option();
    MENU_OPT *make_delete_object_option();
    MENU_OPT *make_change_object_colour_option();
    MENU_OPT *make_change_level_option();
    void activate_menu(MOUSE *now, MOUSE *last);
    void select_object();
    void delete_object();
    void change_object_colour(int x, int y);
    void change_object_colour_confirm(int colour);
    void change_level(int x, int y);

    // Drawing through the window of the frame; nothing while invisible.
    void dwin_xdraw(int colour);
    void dwin_xerase();
    void dwin_xdraw_dither(int colour);
    void dwin_xerase_dither();
    void dwin_draw();
    void dwin_erase();
    void dwin_draw_xor();
    void dwin_draw_dither_xor();
    void dwin_draw_dither();
    void dwin_erase_dither();
    void dwin_draw_safe();
    void dwin_erase_safe();
    void dwin_draw_extern_safe();
    void dwin_erase_extern_safe();

    // The virtual operations, in slot order.
    virtual ~GRAPHIC_OBJECT_CORE();                                                       // 1
    virtual int same_object(GRAPHIC_OBJECT_CORE *other);                                  // 2
    virtual void set_shared_property(PROPERTY *p);                                        // 3
    virtual int cuts_rectangle(int x1, int y1, int x2, int y2);                           // 4
    virtual void set_ddev(DDEV *d) = 0;                                                   // 5
    virtual MENU_OPT *get_object_menu();                                                  // 6
    virtual void notify_replace(GRAPHIC_OBJECT_CORE *replacement);                        // 7
    virtual void *get_derived_object() = 0;                                               // 8
    virtual void not_used() = 0;                                                          // 9
    virtual void scale_object() = 0;                                                      // 10
    virtual void transform_object(DDEV *to) = 0;                                          // 11
    virtual void transform_object_back(DDEV *to) = 0;                                     // 12
    virtual void transform_object_between_groups(DDEV *from, DDEV *to);                   // 13
    virtual void rotate_object(T_MATRIX *m, float angle);                                 // 14
    virtual void transform_object(T_MATRIX *m) = 0;                                       // 15
    virtual void transform_group_relative_object(T_MATRIX *m1, T_MATRIX *m2, float a, float b, float c, float d,
                                                 float e, float f);                       // 16
    virtual float get_group_relative_placement_x();                                       // 17
    virtual float get_group_relative_placement_y();                                       // 18
    virtual float get_group_relative_placement_width();                                   // 19
    virtual float get_group_relative_placement_height();                                  // 20
    virtual void set_group_relative_placement(float x, float y);                          // 21
    virtual void fix_object_from(GLUE_OBJECT *g) = 0;                                     // 22
    virtual void refix_object_from(GLUE_OBJECT *g);                                       // 23
    virtual void reregister_object() = 0;                                                 // 24
    virtual void reregister_object_view() = 0;                                            // 25
    virtual void draw_object(int colour) = 0;                                             // 26
    virtual void draw_fill_object(int colour);                                            // 27
    virtual void erase_object(int mode) = 0;                                              // 28
    virtual void erase_fill_object(int colour);                                           // 29
    virtual void draw_dither_object(int colour) = 0;                                      // 30
    virtual void erase_dither_object(int mode) = 0;                                       // 31
    virtual void draw_highlighted(int colour);                                            // 32
    virtual void erase_highlighted(int mode);                                             // 33
    virtual int distance_to_object(int x, int y, int limit) = 0;                          // 34
    virtual GLUE_POINT_POSITION map_glue_points(int x, int y);                            // 35
    virtual void fix_loaded_glue_point_id();                                              // 36
    virtual void xlat_cloned_glue_point();                                                // 37
    virtual void map_palette_to_system_palette();                                         // 38
    virtual void pdraw_prepare_colour_map(PRT_PARAM *p);                                  // 39
    virtual void pdraw_object(PRT_PARAM *p) = 0;                                          // 40
    virtual void pdraw_group_relative_object(PRT_PARAM *p, float a, float b, float c) = 0;  // 41
    virtual void save_object(WRITE_OBJECT_LIST *w) = 0;                                   // 42
    virtual GRAPHIC_OBJECT_CORE *clone_object() = 0;                                      // 43
    virtual void notify_property_change(PROPERTY *new_property);                          // 44
    virtual void notify_property_change_and_refresh(PROPERTY *new_property);              // 45
    virtual void notify_catagory_list_change(CATAGORY_LIST *list);                        // 46
    virtual void refresh_catagory_list();                                                 // 47
    virtual void send_connect_signal() = 0;                                               // 48
    virtual void send_change_font_signal(int font_index);                                 // 49
    virtual void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) = 0;           // 50
    virtual int has_point(int x, int y) = 0;                                              // 51
    virtual void connect_from(CIRCLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;  // 52
    virtual void connect_from(LINE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;
    virtual void connect_from(CURVE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;
    virtual void connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;
    virtual void connect_from(RECTANGLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;
    virtual void connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;
    virtual void connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;
    virtual void connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;
    virtual void connect_from(ARC_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;
    virtual void connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;
    virtual void connect_from(GLUE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;
    virtual void connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;
    virtual void connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) = 0;  // 64
    virtual int is_touched_by(GRAPHIC_OBJECT_CORE *other) = 0;                          // 65
    virtual int is_touched_by(CIRCLE_OBJECT *) = 0;                                     // 66
    virtual int is_touched_by(LINE_OBJECT *) = 0;
    virtual int is_touched_by(CURVE_OBJECT *) = 0;
    virtual int is_touched_by(ELIPSE_OBJECT *) = 0;
    virtual int is_touched_by(RECTANGLE_OBJECT *) = 0;
    virtual int is_touched_by(GROUP_OBJECT *) = 0;
    virtual int is_touched_by(TEXTBOX_OBJECT *) = 0;
    virtual int is_touched_by(POLYGON_OBJECT *) = 0;
    virtual int is_touched_by(ARC_OBJECT *) = 0;
    virtual int is_touched_by(IMAGE_OBJECT *) = 0;
    virtual int is_touched_by(GLUE_OBJECT *) = 0;
    virtual int is_touched_by(GLUEPOINT_OBJECT *) = 0;
    virtual int is_touched_by(CODE_OBJECT *) = 0;                                       // 78
    virtual EDIT_OBJECT *make_edit_obj(int x, int y);                                   // 79
    virtual void ungroup_object(int mode);                                              // 80
    virtual void execute_object(char *section);                                         // 81
    virtual void attach_glue_point(GLUE_OBJECT *g) = 0;                                 // 82

  protected:
    // The base operation of the same name: appends to the current list.
    void attach_glue_point_to_list(GLUE_OBJECT *g);
    // Where a kind's set_ddev stores the new frame.
    void set_frame(DDEV *d) { frame = d; }

  private:
    int32_t bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;  // bounding rectangle, pixels of the frame
    int32_t vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;  // what drawing may touch
    uint32_t validity = 0;
    OBJ_ID id = -1;
    // The kind (1 to 14) and flags of 0 and 1 only, in bytes: with the one
    // below they fill the word after the id, so that the pointers start at
    // 56 and the common kinds' objects end a 16-byte pool class lower.
    uint8_t type;
    int8_t visible = 0;
    int8_t connected = 0;
    int8_t being_edited = 0;
    int8_t property_shared = 0;
    mutable bool current_is_own = true;  // the current list is the own one, made or not
    PROPERTY *property = nullptr;
    mutable GLUE_POINT_LIST *current_glue_points = nullptr;
    mutable GLUE_POINT_LIST *own_glue_points = nullptr;  // owned, made on first need
    DDEV *frame = nullptr;
};

// The checking cast of the core from an untyped pointer: stops the program
// with "invalid GRAPHIC_OBJECT_CORE\n" unless it is a valid object.
// A record loader builds the properties of the object it then makes.
// Handed over for that construction, each is taken by the first object core
// made with it instead of being copied: the core keeps it, or holds its
// shared equal and deletes it, so once taken the loader may not use it
// again.  A property read already shared (as the shapes' are) is kept with
// the hold the reader took for it.  The loader lets one go (the property
// services' delete_property: the last holder deletes it) only when no
// object took it.  A handover ends with its scope.
class PROPERTY_HANDOVER {
  public:
    explicit PROPERTY_HANDOVER(PROPERTY *p);
    ~PROPERTY_HANDOVER();
    PROPERTY_HANDOVER(const PROPERTY_HANDOVER &) = delete;
    PROPERTY_HANDOVER &operator=(const PROPERTY_HANDOVER &) = delete;
    int taken() const { return is_taken; }
    // The property itself when an open handover offers it (taken from then
    // on), else null.
    static PROPERTY *take(PROPERTY *p);

  private:
    static PROPERTY_HANDOVER *open;
    PROPERTY *offered;
    PROPERTY_HANDOVER *outer;
    int is_taken = 0;
};

GRAPHIC_OBJECT_CORE *get_graphic_object_core(void *p);
// The first half of every kind's checking cast: the validity word, then
// the kind ("invalid GRAPHIC_OBJECT_CORE\n" or kind_message, both fatal).
void *check_graphic_object_kind(GRAPHIC_OBJECT_CORE *o, GRAPHIC_OBJECT_TYPE type, const char *kind_message);

#endif
