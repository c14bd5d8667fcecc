// GLUEPOINT_OBJECT: a free glue point standing on its own in a drawing,
// carrying one glue object, and its two edit objects.
#ifndef VELM_OBJECTS_GLUEPOINT_OBJECT_H
#define VELM_OBJECTS_GLUEPOINT_OBJECT_H

#include "objects/edit_object.h"
#include "objects/glue_object.h"

// Makes one glue object behave like any other drawing object by wrapping it. Position, distance
// and hit questions go straight to the glue object, while the wrapper keeps its own property,
// frame, bounding rectangle and used flag. Other kinds meet it by double dispatch through
// connect_from and is_touched_by, where only lines have an effect on it. One edit object moves or
// copies an existing point, and a second one makes new points for the tool.
#define GLUEPOINT_OBJECT_VALID 0x12ef1abcu
extern const char gluepoint_object_guard[];       // "GluePoint Object Valiation"
extern const char gluepoint_edit_object_guard[];  // "GluePoint Edit Object Valiation"

class GLUEPOINT_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    GLUEPOINT_OBJECT(const char *guard, GLUEPOINT_OBJECT *source);
    // Makes its own glue object at x, y with the same id, frame, visibility and connected state,
    // but with a default glue property in place of p.
    GLUEPOINT_OBJECT(const char *guard, DDEV *frame, int x, int y, OBJ_ID id, PROPERTY *p, int visible, int connected);
    // Takes over g, which the destructor deletes, so the caller must neither delete it nor give it
    // to a second point.
    GLUEPOINT_OBJECT(const char *guard, DDEV *frame, GLUE_OBJECT *g, OBJ_ID id, PROPERTY *p, int visible,
                     int connected);
    // Also takes over g. The id is -1, the property is the one g carries, and the point is scaled
    // at once; load builds its points this way.
    GLUEPOINT_OBJECT(const char *guard, DDEV *frame, GLUE_OBJECT *g);
    ~GLUEPOINT_OBJECT() override;

    // Returns 0 for a valid glue point and nonzero otherwise, so a true result means failure.
    static int validate_gluepoint_pointer(const void *p);
    // The point keeps ownership, so the pointer is good only as long as the point lives.
    GLUE_OBJECT *get_own_glue_point() const { return glue; }
    int get_x1() const { return glue->get_x1(); }
    int get_y1() const { return glue->get_y1(); }
    int get_used() const { return used; }
    void change_properties(int x, int y) { glue->change_properties(x, y); }
    void change_catagory_list(int x, int y) { glue->change_catagory_list(x, y); }
    void add_to_group(int x, int y);
    void gather_to_group(int x, int y);
    // Does nothing if the point is already used. Otherwise it puts one edit object on the
    // context's list and then visits the neighbours.
    void build_glue_item_move(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    // Offers this point to each object in the context's list except host, through that object's
    // connect_from.
    void build_glue_edge_list(GRAPHIC_OBJECT_CORE *host, EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    // The post-loader of "glue_point".
    static void *load(READ_OBJECT_LIST *r);

    int cuts_rectangle(int x1, int y1, int x2, int y2) override { return glue->cuts_rectangle(x1, y1, x2, y2); }
    void set_ddev(DDEV *d) override;
    MENU_OPT *get_object_menu() override;
    // get_gluepoint_object reads this void pointer back as a GRAPHIC_OBJECT_CORE pointer, so the
    // base must stay at the very start of the object.
    void *get_derived_object() override { return this; }
    void not_used() override;
    void scale_object() override;
    // Going into a group and coming back are the same step, from the present frame to the given
    // one; only the argument tells them apart.
    void transform_object(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_back(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_between_groups(DDEV *from, DDEV *to) override;
    void transform_object(T_MATRIX *m) override;
    float get_group_relative_placement_x() override { return glue->get_group_relative_placement_x(); }
    float get_group_relative_placement_y() override { return glue->get_group_relative_placement_y(); }
    float get_group_relative_placement_width() override { return glue->get_group_relative_placement_width(); }
    float get_group_relative_placement_height() override { return glue->get_group_relative_placement_height(); }
    // Only the glue object changes here. The wrapper's rectangle keeps its old values until a call
    // such as scale_object or reregister_object_view copies it again.
    void set_group_relative_placement(float x, float y) override { glue->set_group_relative_placement(x, y); }
    void fix_object_from(GLUE_OBJECT *g) override;
    void reregister_object() override;
    void reregister_object_view() override { copy_bounding_rectangle(glue); }
    void draw_object(int colour) override;
    void erase_object(int colour) override;
    void draw_dither_object(int colour) override;
    void erase_dither_object(int colour) override;
    int distance_to_object(int x, int y, int limit) override { return glue->distance_to_object(x, y, limit); }
    void pdraw_object(PRT_PARAM *p) override;
    // Like pdraw_object, this puts nothing on a print.
    void pdraw_group_relative_object(PRT_PARAM *, float, float, float) override {}
    void save_object(WRITE_OBJECT_LIST *w) override;
    GRAPHIC_OBJECT_CORE *clone_object() override;
    void send_connect_signal() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override { build_glue_item_move(ctx, x, y); }
    int has_point(int x, int y) override { return glue->has_point(x, y); }
    // An empty overload means that moving an object of that kind does not take the free glue point
    // along.
    void connect_from(CIRCLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(LINE_OBJECT *l, EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void connect_from(CURVE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(RECTANGLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(ARC_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(GLUE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override;
    void connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    // Second half of the double dispatch: calling back with this typed as GLUEPOINT_OBJECT makes o
    // choose its own overload for free glue points.
    int is_touched_by(GRAPHIC_OBJECT_CORE *o) override { return o->is_touched_by(this); }
    int is_touched_by(CIRCLE_OBJECT *) override { return 0; }
    int is_touched_by(LINE_OBJECT *l) override;
    int is_touched_by(CURVE_OBJECT *) override { return 0; }
    int is_touched_by(ELIPSE_OBJECT *) override { return 0; }
    int is_touched_by(RECTANGLE_OBJECT *) override { return 0; }
    int is_touched_by(GROUP_OBJECT *) override { return 0; }
    int is_touched_by(TEXTBOX_OBJECT *) override { return 0; }
    int is_touched_by(POLYGON_OBJECT *) override { return 0; }
    int is_touched_by(ARC_OBJECT *) override { return 0; }
    int is_touched_by(IMAGE_OBJECT *) override { return 0; }
    int is_touched_by(GLUE_OBJECT *) override { return 0; }
    int is_touched_by(GLUEPOINT_OBJECT *) override { return 0; }
    int is_touched_by(CODE_OBJECT *) override { return 0; }
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void attach_glue_point(GLUE_OBJECT *g) override { glue->attach_glue_point(g); }

  private:
    void check_own_guard(const char *guard);
    void check_kind();
    GLUE_OBJECT *glue = nullptr;  // owned
    // Nonzero once the point has joined an edit list, until not_used is called; the copying
    // constructor carries it over.
    int32_t used = 0;
    // Set as the last member in each constructor, after the guard has passed and the glue object
    // is in place.
    uint32_t gluepoint_validity = 0;
};

GLUEPOINT_OBJECT *get_gluepoint_object(GRAPHIC_OBJECT_CORE *o);
GLUEPOINT_OBJECT *get_gluepoint_object(void *p);

// Moves and copies a free glue point through the edit object of its glue
// object.
class GLUEPOINT_EDIT_OBJECT : public EDIT_OBJECT {
  public:
    GLUEPOINT_EDIT_OBJECT(const char *guard, GLUEPOINT_OBJECT *gp, EDIT_OBJECT *inner);
    ~GLUEPOINT_EDIT_OBJECT() override;
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return gluepoint_edit_object_edit_object_type; }
    void adjust(int x, int y) override { inner->adjust(x, y); }
    void draw_alpha_object(int x, int y) override { inner->draw_alpha_object(x, y); }
    void erase_alpha_object(int x, int y) override { inner->erase_alpha_object(x, y); }
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;
    EDIT_OBJECT *get_inner() const { return inner; }

  private:
    // 0 until fix_object first succeeds and 0 again after reset_object; it decides whether a
    // result is wrapped.
    int fix_cnt = 0;
    EDIT_OBJECT *inner;  // owned
};

// The glue-point tool's edit object: a new free glue point at the pointer.
class GLUEPOINT_EDIT_OBJECT_NEW_OBJ : public EDIT_OBJECT {
  public:
    // The position comes with each draw_alpha_object and fix_object call, so this object stores
    // none from here.
    GLUEPOINT_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour);
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return gluepoint_edit_object_new_obj_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;

  private:
    // Goes to 1 when the point is made, and nothing in this class sets it back.
    int fix_cnt = 0;
    // Added to the pointer position both when drawing and when fixing, so that the point lands
    // where it was shown. A change to one use needs the same change in the other.
    int ox = 0, oy = 0;
    // Used for the moving picture and then set on the finished point's property.
    int colour;
};

// What free glue points need of the groups, installed by them.  Null: the
// option notes in the error log that groups are not available.
struct GLUEPOINT_GROUP_HOOKS {
    // Receives the free glue point itself as o, with the position that the menu option was given.
    void (*common_add_to_group)(GRAPHIC_OBJECT_CORE *o, int x, int y) = nullptr;
    void (*common_gather_to_group)(GRAPHIC_OBJECT_CORE *o, int x, int y) = nullptr;
};
// Both pointers start out null, so the menu options can be chosen before the groups have installed
// theirs.
extern GLUEPOINT_GROUP_HOOKS gluepoint_group_hooks;

#endif
