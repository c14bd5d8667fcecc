// The two drag states of a group: the whole frame or a corner moves and
// the members follow at the frame's width, or one edge moves and the
// members stay where they are on the window.
#ifndef VELM_SHAPES_GROUP_EDIT_H
#define VELM_SHAPES_GROUP_EDIT_H

#include "objects/edit_object.h"
#include "shapes/group.h"

// Declares two edit states that each wrap another edit object, frame_edit, which works out the
// rectangle being dragged. Questions about corners and edit lists go straight to frame_edit, while
// drawing, erasing, resetting and fixing are each state's own work. Both keep a member list and a
// DDEV of their own beside the group's frame.
extern const char GROUP_EDIT_OBJECT_GUARD[];  // "Group Edit Object Valiation"

class GROUP_EDIT_OBJECT : public EDIT_OBJECT {
  public:
    GROUP_EDIT_OBJECT(const char *guard, GROUP_OBJECT *g, int x, int y, EDIT_OBJECT *frame_edit,
                      OBJECT_LIST *members);
    ~GROUP_EDIT_OBJECT() override;
    // The void pointer loses the type, so a caller must cast back to exactly this class;
    // get_edit_object_type tells which of the two states it holds.
    void *get_derived_object() override { return this; }
    void connect_all_group_glue_points() override {}
    int get_edit_object_type() override { return group_edit_object_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;
    // No list is kept here: what set_parent_edit_object_list stores is read back through the same
    // frame_edit. The forwarders don't test the pointer, so it must be set before any of them is
    // called.
    EDIT_OBJECT_LIST *get_edit_object_list() override { return frame_edit->get_edit_object_list(); }
    EDIT_OBJECT_LIST *get_parent_edit_object_list() override { return frame_edit->get_parent_edit_object_list(); }
    void set_parent_edit_object_list(EDIT_OBJECT_LIST *l) override { frame_edit->set_parent_edit_object_list(l); }
    int get_x1(int x, int y) override { return frame_edit->get_x1(x, y); }
    int get_y1(int x, int y) override { return frame_edit->get_y1(x, y); }
    int get_x2(int x, int y) override { return frame_edit->get_x2(x, y); }
    int get_y2(int x, int y) override { return frame_edit->get_y2(x, y); }

    int get_width() const { return width; }
    // Hands out the list itself, not a duplicate, and null as long as none has been made.
    OBJECT_LIST *get_member_copies() const { return member_copies; }
    // Points into this object, so the address must not be used after the edit object is deleted.
    DDEV *get_member_frame() { return &member_frame; }

  private:
    // The band's ordered corners, less the frame's origin.
    void band(int x, int y, int *l, int *t, int *r, int *b);
    void show(int x, int y, int erase);
    int32_t width = 0, height = 0;
    EDIT_OBJECT *frame_edit;
    int32_t fixed = 0;
    OBJECT_LIST *member_copies = nullptr;
    OBJECT_LIST *glue_copies = nullptr;
    // Held by value, so it outlives the destructor's body: whatever the body deletes can still
    // refer to it.
    DDEV member_frame;
    RECTANGLE_OBJECT *frame;
};

// A sibling of GROUP_EDIT_OBJECT, not a subclass, so neither may be cast to the other. It has no
// list of glue copies and offers no access to its members, width or DDEV.
class GROUP_EDIT_OBJECT_SC : public EDIT_OBJECT {
  public:
    GROUP_EDIT_OBJECT_SC(const char *guard, GROUP_OBJECT *g, int x, int y, EDIT_OBJECT *frame_edit,
                         OBJECT_LIST *members);
    ~GROUP_EDIT_OBJECT_SC() override;
    void *get_derived_object() override { return this; }
    void connect_all_group_glue_points() override {}
    int get_edit_object_type() override { return group_edit_object_sc_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;
    EDIT_OBJECT_LIST *get_edit_object_list() override { return frame_edit->get_edit_object_list(); }
    EDIT_OBJECT_LIST *get_parent_edit_object_list() override { return frame_edit->get_parent_edit_object_list(); }
    void set_parent_edit_object_list(EDIT_OBJECT_LIST *l) override { frame_edit->set_parent_edit_object_list(l); }
    int get_x1(int x, int y) override { return frame_edit->get_x1(x, y); }
    int get_y1(int x, int y) override { return frame_edit->get_y1(x, y); }
    int get_x2(int x, int y) override { return frame_edit->get_x2(x, y); }
    int get_y2(int x, int y) override { return frame_edit->get_y2(x, y); }

  private:
    int32_t width = 0, height = 0;
    // Has no default, unlike the fields around it, so the constructor must set it.
    EDIT_OBJECT *frame_edit;
    int32_t fixed = 0;
    OBJECT_LIST *member_copies = nullptr;
    DDEV member_frame;
    RECTANGLE_OBJECT *frame;
};

#endif
