// GPH_OBJ: the object list of one drawing window, whose every object has
// its index as id, and the point selection the interaction modes share.
#ifndef VELM_EDITOR_GPH_OBJ_H
#define VELM_EDITOR_GPH_OBJ_H

#include "objects/object_list.h"

class DWIN;
class EDIT_OBJECT_CONTEXT;

// One candidate of a point selection.
struct SELECTION_ENTRY {
    int id;
    int distance;
};

class GPH_OBJ {
  public:
    static constexpr int SELECTION_MAX = 1000;
    // Objects count as near when their distance is below this (pixels).
    static constexpr int PICK_MARGIN = 8;

    GPH_OBJ(const char *guard, DWIN *owner);
    GPH_OBJ(const GPH_OBJ &) = delete;
    GPH_OBJ &operator=(const GPH_OBJ &) = delete;

    OBJECT_LIST *get_obj_list() { return &objects; }
    int get_len() const { return objects.get_len(); }
    GRAPHIC_OBJECT_CORE *get(int i);
    void set(int i, GRAPHIC_OBJECT_CORE *obj);
    GRAPHIC_OBJECT_CORE *extract(int i);
    void delete_item(int i);
    int squeeze();
    void swap(int i, int j);
    int append(GRAPHIC_OBJECT_CORE *obj);
    void insert_item(GRAPHIC_OBJECT_CORE *obj, int i);

    // Point selection at a screen point (the owner's origin makes it a
    // document pixel): the visible objects nearer than 8 pixels, nearest
    // first, ties in list order; at most the 1000 nearest are kept.
    int build_selected_object_list(int x, int y);
    GRAPHIC_OBJECT_CORE *next_selected_object();
    int build_first_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
    int build_next_object_list(EDIT_OBJECT_CONTEXT *ctx, int wx, int wy);
    int find_nearest_group_obj_id(int x, int y);
    // The index of the group other than `excluded` that holds the point; -1
    // none, -2 two selected groups, -3 several unselected and no selected.
    int find_bounding_group_object(int x, int y, GRAPHIC_OBJECT_CORE *excluded);

    DWIN *get_owner() const { return owner; }

    static SELECTION_ENTRY selection_list_arr[SELECTION_MAX];
    static int selection_list_len;
    static int selection_list_indx;
    // The object list whose objects the selection names.
    static GPH_OBJ *selection_owner;

  private:
    void check_index(int i, int which) const;
    void renumber_from(int i);
    int x_origin() const;
    int y_origin() const;

    DWIN *owner;
    OBJECT_LIST objects;
};

#endif
