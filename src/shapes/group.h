// GROUP_OBJECT: objects held inside a frame rectangle, kept in units of the
// frame's width so that stretching the frame stretches them; its edit
// objects are in group_edit.h.
#ifndef VELM_SHAPES_GROUP_H
#define VELM_SHAPES_GROUP_H

#include "objects/glue_point_id.h"
#include "objects/object_list.h"
#include "shapes/kinds.h"
#include "toolkit/file_selector.h"
#include "shapes/rectangle.h"

class GROUP_PROPERTY;
class GROUP_BACKGROUND_PROPERTY;

// How deeply groups may nest: a document nests each group's record one
// deeper and its members' properties two deeper, and the reader refuses
// records past its own limit, so a deeper drawing would save and never load.
constexpr int GROUP_NESTING_LIMIT = 90;

class GROUP_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    static const char GROUP_OBJECT_GUARD[];  // "Group Object Valiation"

    GROUP_OBJECT(const char *guard, GROUP_OBJECT *source);
    // Adopts a frame and a member list (a confirmed drag).
    GROUP_OBJECT(const char *guard, DDEV *d, RECTANGLE_OBJECT *frame, PROPERTY *p, OBJECT_LIST *members, OBJ_ID id);
    // The first object of the list is the frame, the rest the members.
    GROUP_OBJECT(const char *guard, DDEV *d, OBJECT_LIST *list, OBJ_ID id);
    // From a rectangle of window pixels; the members move into it.
    GROUP_OBJECT(const char *guard, DDEV *d, int x1, int y1, int x2, int y2, OBJECT_LIST *members, OBJ_ID id);
    // Read from a document (the one-property and the two-property forms).
    GROUP_OBJECT(const char *guard, DDEV *d, float x1, float y1, float x2, float y2, PROPERTY *p,
                 OBJECT_LIST *members, GLUE_POINT_LIST *glue_points);
    GROUP_OBJECT(const char *guard, DDEV *d, float x1, float y1, float x2, float y2, GROUP_PROPERTY *p,
                 GROUP_BACKGROUND_PROPERTY *background, OBJECT_LIST *members, GLUE_POINT_LIST *glue_points);
    ~GROUP_OBJECT() override;

    static PROPERTY *use_own_group_property();
    static int register_group(GPH_OBJ *g, DDEV *d, int x1, int y1, int x2, int y2, int colour);

    uint32_t get_tag() const { return tag; }
    RECTANGLE_OBJECT *get_frame() const { return frame; }
    OBJECT_LIST *get_members() const { return members; }
    DDEV *get_member_frame() { return &member_frame; }
    int get_x1() const { return frame->get_x1(); }
    int get_y1() const { return frame->get_y1(); }
    int get_x2() const { return frame->get_x2(); }
    int get_y2() const { return frame->get_y2(); }
    int get_width() const { return frame->get_width(); }
    int get_height() const { return frame->get_height(); }
    int get_item_cnt() const { return members->get_len(); }
    GRAPHIC_OBJECT_CORE *get_item(int i);
    GLUE_POINT_ID get_glued_to() const { return glued_to; }
    void set_glued_to(GLUE_POINT_ID id) { glued_to = id; }
    int get_used() const { return used; }
    DWIN *get_editing_window() const { return editing_window; }
    void set_editing_window(DWIN *w) { editing_window = w; }
    // How many groups nest inside this one, itself included.
    int nesting_depth();

    void set_origin_for_conversion();
    void set_origin_for_drawing();
    void hide_bounding_rectangle();
    int is_group_outline_active();
    int frame_thickness() const;

    // Membership.
    static void common_add_to_group(GRAPHIC_OBJECT_CORE *o, int x, int y);
    static void common_gather_to_group(GRAPHIC_OBJECT_CORE *o, int x, int y);
    // Takes o into the members; 0 (nothing changed, reported) when the
    // nesting would pass the limit.
    int add_to_group(GRAPHIC_OBJECT_CORE *o);
    void add_to_group(int x, int y) { common_add_to_group(this, x, y); }
    void ind_add_to_group(int x, int y) { common_add_to_group(this, x, y); }
    void gather_to_group(int x, int y) { common_gather_to_group(this, x, y); }
    int get_id_of_closest_object_in_group(int x, int y);
    void remove_from_group(int x, int y);
    void ind_remove_from_group(int x, int y) { remove_from_group(x, y); }
    void remove_from_group_at(int i);
    void launch_ungroup_object();
    CATAGORY_LIST *generate_group_catagory_list();
    void refresh_catagory_list_of_bounding_rectangle();

    // Alignment, distribution, rotation and mirroring of the members.
    void launch_align_left();
    void launch_align_right();
    void launch_align_top();
    void launch_align_bottom();
    void launch_align_centreX();
    void launch_align_centreY();
    void launch_align_distributeX();
    void launch_align_distributeY();
    void launch_rotate_90() { launch_rotate(90); }
    void launch_rotate_180() { launch_rotate(180); }
    void launch_rotate_270() { launch_rotate(270); }
    void launch_mirror_x();
    void launch_mirror_y();
    float height_in_member_units() const;

    void change_properties(int x, int y);
    void change_catagory_list(int x, int y);
    void open_dwin();
    void open_dwin_complete(OBJECT_LIST *l);
    void open_dwin_abort() { editing_window = nullptr; }
    // Writes the group alone as a document; 0 when written, else the
    // message shown in the file selector.
    int save_to_file(const char *path, int native, char *message, int size);
    void save_dialog_launch();
    void export_dialog_launch();
    // The file selectors of "save" and "export"; one at a time, closed
    // with the object so that it never calls back into a freed one.
    void save_dialog_completed(FILE_SELECTOR *f) { file_dialog_completed(f, 1); }
    void export_dialog_completed(FILE_SELECTOR *f) { file_dialog_completed(f, 0); }
    void save_dialog_aborted(FILE_SELECTOR *f) { file_dialog_aborted(f); }
    void export_dialog_aborted(FILE_SELECTOR *f) { file_dialog_aborted(f); }
    FILE_SELECTOR *get_file_selector() const { return file_selector; }

    EDIT_OBJECT *build_edit_object(EDIT_OBJECT_CONTEXT *c, int x, int y);
    void build_group_edge_list(GRAPHIC_OBJECT_CORE *me, EDIT_OBJECT_CONTEXT *c, int x, int y);
    int connected_to_glue_point(GLUE_OBJECT *g);
    int test_glue(GLUE_OBJECT *) { return 0; }

    void set_shared_property(PROPERTY *p) override;
    int cuts_rectangle(int x1, int y1, int x2, int y2) override;
    void set_ddev(DDEV *d) override;
    MENU_OPT *get_object_menu() override;
    void notify_replace(GRAPHIC_OBJECT_CORE *replacement) override;
    void *get_derived_object() override { return this; }
    void not_used() override;
    void scale_object() override;
    void transform_object(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_back(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_between_groups(DDEV *from, DDEV *to) override;
    void rotate_object(T_MATRIX *m, float angle) override;
    void transform_object(T_MATRIX *m) override;
    void transform_group_relative_object(T_MATRIX *m, T_MATRIX *outer, float s1, float x1, float y1, float s2,
                                         float x2, float y2) override;
    float get_group_relative_placement_x() override { return frame->get_group_relative_placement_x(); }
    float get_group_relative_placement_y() override { return frame->get_group_relative_placement_y(); }
    float get_group_relative_placement_width() override { return frame->get_group_relative_placement_width(); }
    float get_group_relative_placement_height() override { return frame->get_group_relative_placement_height(); }
    void set_group_relative_placement(float x, float y) override { frame->set_group_relative_placement(x, y); }
    void fix_object_from(GLUE_OBJECT *g) override { frame->fix_object_from(g); }
    void reregister_object() override;
    void reregister_object_view() override;
    void draw_object(int colour) override;
    void erase_object(int mode) override;
    void draw_dither_object(int colour) override;
    void erase_dither_object(int mode) override;
    int distance_to_object(int x, int y, int limit) override;
    void fix_loaded_glue_point_id() override;
    void xlat_cloned_glue_point() override;
    void pdraw_prepare_colour_map(PRT_PARAM *p) override;
    void pdraw_object(PRT_PARAM *p) override;
    void pdraw_group_relative_object(PRT_PARAM *p, float s, float x, float y) override;
    void save_object(WRITE_OBJECT_LIST *w) override;
    GRAPHIC_OBJECT_CORE *clone_object() override { return new GROUP_OBJECT(GROUP_OBJECT_GUARD, this); }
    void notify_property_change(PROPERTY *p) override;
    void refresh_catagory_list() override;
    void send_connect_signal() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override { build_edit_object(ctx, x, y); }
    int has_point(int x, int y) override;
    VELM_SHAPE_DISPATCH_DECLS
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void ungroup_object(int mode) override;
    void execute_object(char *) override {}
    void attach_glue_point(GLUE_OBJECT *g) override;

    static void *load_object(READ_OBJECT_LIST *r);
    static void *load_object_v2_0(READ_OBJECT_LIST *r);
    static void *load_object_v2_1(READ_OBJECT_LIST *r);
    static void *load_object_v2_3(READ_OBJECT_LIST *r);

  private:
    void file_dialog_completed(FILE_SELECTOR *f, int native);
    void file_dialog_aborted(FILE_SELECTOR *f);
    FILE_SELECTOR *file_selector = nullptr;
    void adopt_bounds();
    // scale_object without the frame's own scaling, for a frame just made.
    void scale_members();
    void launch_rotate(float degrees);
    void place_members(float (*nx)(GRAPHIC_OBJECT_CORE *, float H), float (*ny)(GRAPHIC_OBJECT_CORE *, float H));
    void distribute(int vertical);
    void transform_members(T_MATRIX *m);
    float parent_unit() const;

    int32_t used = 0;
    GLUE_POINT_ID glued_to;
    DWIN *editing_window = nullptr;
    DDEV member_frame;
    RECTANGLE_OBJECT *frame = nullptr;
    OBJECT_LIST *members = nullptr;
    uint32_t tag = 0;
};

GROUP_OBJECT *get_group_object(GRAPHIC_OBJECT_CORE *o);
GROUP_OBJECT *get_group_object(void *p);

#endif
