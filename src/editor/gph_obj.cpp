// The drawing window's object list and the point selection.
#include "editor/gph_obj.h"

#include <cstring>
#include <vector>

#include "editor/dwin.h"
#include "script/code_object.h"
#include "settings/err_log.h"

namespace {
// Holds a drawing window's objects in an indexed list and finds those near a point. The operations
// that change the list first drop the cached connections through list_changed. Picking runs in
// steps: build_selected_object_list fills a static table with nearby positions,
// next_selected_object walks it, and build_first_object_list and build_next_object_list pass the
// object found to its own build_object_list. That table is shared by all lists, so a new pick on
// one replaces the pick of another.
const char kGuard[] = "GPH_OBJ Object Valiation";

// The code objects' cached connections name objects by position: any change
// of a list makes them stale.
void list_changed() { CODE_OBJECT::reset_exec_param_cache(); }
}

SELECTION_ENTRY GPH_OBJ::selection_list_arr[GPH_OBJ::SELECTION_MAX];
int GPH_OBJ::selection_list_len = 0;
int GPH_OBJ::selection_list_indx = 0;
// Tells which list the positions in the table refer to; compared by address only.
GPH_OBJ *GPH_OBJ::selection_owner = nullptr;

GPH_OBJ::GPH_OBJ(const char *guard, DWIN *w) : owner(w) {
    // The terminating zero is part of the guard.
    if (!guard || memcmp(guard, kGuard, sizeof kGuard) != 0)
        X_FATAL("invalid call to GPH_OBJ object contructor\n");
}

// Added to a window position to get object coordinates: x = 10 with an origin of 200 looks at 210.
// A list without a window uses 0.
int GPH_OBJ::x_origin() const { return owner ? owner->get_ddev()->x_origin : 0; }
int GPH_OBJ::y_origin() const { return owner ? owner->get_ddev()->y_origin : 0; }

// which: 0 a single index, 1 and 2 the first and second of a pair.
void GPH_OBJ::check_index(int i, int which) const {
    if (i >= 0 && i < objects.get_len())
        return;
    if (which == 1)
        X_FATAL("invalid indx1 %d\n", i);
    if (which == 2)
        X_FATAL("invalid indx2 %d\n", i);
    X_FATAL("invalid indx %d\n", i);
}

// The index must be in range, but the slot may hold null, which the loops below skip.
GRAPHIC_OBJECT_CORE *GPH_OBJ::get(int i) {
    check_index(i, 0);
    return objects.get(i);
}

void GPH_OBJ::set(int i, GRAPHIC_OBJECT_CORE *obj) {
    check_index(i, 0);
    list_changed();
    objects.set(i, obj);
}

GRAPHIC_OBJECT_CORE *GPH_OBJ::extract(int i) {
    check_index(i, 0);
    list_changed();
    return objects.extract(i);
}

void GPH_OBJ::renumber_from(int i) {
    for (int k = i; k < objects.get_len(); k++)
        if (GRAPHIC_OBJECT_CORE *o = objects.get(k)) {
            // set_id is fatal on an object that still has an id, so the old one is cleared first.
            // Null slots are skipped but keep their number.
            o->reset_id();
            o->set_id(k);
        }
}

void GPH_OBJ::delete_item(int i) {
    check_index(i, 0);
    list_changed();
    objects.delete_item(i);
    // Only the objects from i on have moved: after deleting 2, the former 3 becomes 2.
    renumber_from(i);
}

int GPH_OBJ::squeeze() {
    list_changed();
    if (objects.squeeze() == 0)
        return 0;
    // Any object may have moved, so numbering restarts at 0. The result is the new length, so a
    // list left empty also returns 0.
    renumber_from(0);
    return objects.get_len();
}

void GPH_OBJ::swap(int i, int j) {
    check_index(i, 1);
    check_index(j, 2);
    list_changed();
    objects.swap(i, j);
}

int GPH_OBJ::append(GRAPHIC_OBJECT_CORE *obj) {
    // The length before the append is the new object's position, and so its id.
    int i = objects.get_len();
    list_changed();
    objects.append(obj);
    if (obj)
        obj->set_id(i);  // fatal when the object already has an id
    return i;
}

void GPH_OBJ::insert_item(GRAPHIC_OBJECT_CORE *obj, int i) {
    list_changed();
    objects.insert_item(obj, i);
}

// The candidates are gathered first and then ordered by a counting sort on
// the distance (0 to 7), which is stable: ties keep list order.  Only the
// 1000 nearest fit the table; a pile of more near objects drops the farthest.
int GPH_OBJ::build_selected_object_list(int x, int y) {
    // Static so that its storage is reused from one pick to the next.
    static std::vector<SELECTION_ENTRY> found;
    found.clear();
    selection_list_len = 0;
    selection_list_indx = 0;
    selection_owner = this;
    int wx = x + x_origin(), wy = y + y_origin();
    int n = objects.get_len();
    for (int i = 0; i < n; i++) {
        GRAPHIC_OBJECT_CORE *o = objects.get(i);
        if (!o || !o->is_visible() || !o->inside_bounding_rectangle(wx, wy, PICK_MARGIN))
            continue;
        int d = o->distance_to_object(wx, wy, PICK_MARGIN);
        if (d >= 0 && d < PICK_MARGIN)
            found.push_back(SELECTION_ENTRY{i, d});
    }
    // Counts are stored one place up, so the running sum turns start[d] into the first slot for
    // distance d. Distances 2, 0, 2 give start[0] = 0 and start[2] = 1: the entries land in slots
    // 1, 0 and 2.
    int start[PICK_MARGIN + 1] = {};
    for (const SELECTION_ENTRY &e : found)
        start[e.distance + 1]++;
    for (int d = 1; d <= PICK_MARGIN; d++)
        start[d] += start[d - 1];
    for (const SELECTION_ENTRY &e : found) {
        int at = start[e.distance]++;
        if (at < SELECTION_MAX)
            selection_list_arr[at] = e;
    }
    selection_list_len = (int)found.size() < SELECTION_MAX ? (int)found.size() : SELECTION_MAX;
    return selection_list_len > 0;
}

GRAPHIC_OBJECT_CORE *GPH_OBJ::next_selected_object() {
    // A selection made over another window's list names none of ours.
    while (selection_owner == this && selection_list_indx < selection_list_len) {
        // The table holds positions, not pointers, so an entry whose slot has since gone or become
        // null is passed over.
        int id = selection_list_arr[selection_list_indx++].id;
        if (id >= 0 && id < objects.get_len())
            if (GRAPHIC_OBJECT_CORE *o = objects.get(id))
                return o;
    }
    return nullptr;
}

// Needs a pick made by build_selected_object_list on this same list, and goes on from wherever
// that walk stands. It takes window coordinates, while build_next_object_list expects the origin
// already added.
int GPH_OBJ::build_first_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    // A new search: whatever the shapes kept of the last one is stale.
    if (ctx) ctx->get_search_cache().reset();
    for (int i = 0; i < objects.get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *o = objects.get(i))
            o->not_used();
    return build_next_object_list(ctx, x + x_origin(), y + y_origin());
}

int GPH_OBJ::build_next_object_list(EDIT_OBJECT_CONTEXT *ctx, int wx, int wy) {
    GRAPHIC_OBJECT_CORE *o = next_selected_object();
    if (!o)
        return 0;
    o->build_object_list(ctx, wx, wy);
    return 1;
}

int GPH_OBJ::find_nearest_group_obj_id(int x, int y) {
    int wx = x + x_origin(), wy = y + y_origin();
    // The limit shrinks to the best distance so far, and an equal distance is refused, so the
    // earlier group wins a tie: 5, 3, 3 picks the second. A distance of 0 cannot be beaten and
    // ends the search. No hit gives -1.
    int limit = PICK_MARGIN, result = -1;
    for (int i = 0; i < objects.get_len(); i++) {
        GRAPHIC_OBJECT_CORE *o = objects.get(i);
        if (!o || o->get_type() != GRAPHIC_OBJECT_GROUP || !o->is_visible() ||
            !o->inside_bounding_rectangle(wx, wy, limit))
            continue;
        int d = o->distance_to_object(wx, wy, limit);
        if (d < 0 || d >= limit)
            continue;
        result = i;
        if (d == 0)
            break;
        limit = d;
    }
    return result;
}

// Returns the one group around the point, with connected groups preferred. Otherwise -1 means
// none, -2 two connected groups and -3 several groups of which none is connected.
int GPH_OBJ::find_bounding_group_object(int x, int y, GRAPHIC_OBJECT_CORE *excluded) {
    int wx = x + x_origin(), wy = y + y_origin();
    int choice = -1;
    bool ambiguous = false;
    for (int i = 0; i < objects.get_len(); i++) {
        GRAPHIC_OBJECT_CORE *o = objects.get(i);
        if (!o || o == excluded || o->get_type() != GRAPHIC_OBJECT_GROUP || !o->is_visible() ||
            !o->inside_bounding_rectangle(wx, wy, 0))
            continue;
        if (choice < 0) {
            choice = i;
            continue;
        }
        bool chosen_connected = objects.get(choice)->is_connected() != 0;
        if (chosen_connected) {
            if (o->is_connected())
                return -2;
        } else if (o->is_connected()) {
            // A connected group replaces an unconnected choice and settles the doubt: two
            // unconnected groups followed by a connected one return the third. Unconnected groups
            // after it are ignored.
            choice = i;
            ambiguous = false;
        } else {
            ambiguous = true;
        }
    }
    if (ambiguous)
        return -3;
    return choice;
}
