// The operations that every shape kind implements alike, written once and
// called by each kind.
#ifndef VELM_SHAPES_SHAPE_COMMON_H
#define VELM_SHAPES_SHAPE_COMMON_H

#include <memory>
#include <vector>

#include "shapes/contact_index.h"
#include "shapes/kinds.h"

// Counts the outlines curves and arcs build or drop.  An outline is kept
// from one draw to the next and only moved, and its pixels depend on the
// view it was built in: a picture drawn while the count stayed the same
// is what drawing it again gives, one drawn before a change need not be.
extern unsigned long shape_outline_changes;
// Counts the curve outlines built in a draw whose next draw in the same
// view moves them instead of building them again: that draw is from the
// packed path, which need not set exactly the pixels the building draw
// set, so a picture with one of them is not what drawing it again gives.
extern unsigned long shape_settling_outlines;

// The property dialog at (x - 8, y - 8), completing through the object's
// notify_property_change_and_refresh.
void change_shape_properties(GRAPHIC_OBJECT_CORE *o, int x, int y);
// The category dialog, completing through notify_catagory_list_change.
void change_shape_catagory_list(GRAPHIC_OBJECT_CORE *o);
void shape_add_to_group(GRAPHIC_OBJECT_CORE *o, int x, int y);
void shape_gather_to_group(GRAPHIC_OBJECT_CORE *o, int x, int y);
// Erase, flip the selection mark, draw again, through the window.
void shape_send_connect_signal(GRAPHIC_OBJECT_CORE *o);
// Writes one object as a document of its own; on failure the message holds
// the reason and the old file is intact.
int save_shape_alone(GRAPHIC_OBJECT_CORE *o, const char *path, int native, char *message, int size);
// Asks the other objects of the context's window list for their part in
// the drag of `dragged` (connect_from), in list order; those whose contact
// box does not meet the dragged one's are passed over, as their answer
// would be to do nothing.
template <class KIND> void ask_neighbours(KIND *dragged, EDIT_OBJECT_CONTEXT *ctx, int x, int y);
// The same, passing over the objects that are `me` (same_object) instead
// of those that are `dragged`.
template <class KIND>
void ask_neighbours(KIND *dragged, GRAPHIC_OBJECT_CORE *me, EDIT_OBJECT_CONTEXT *ctx, int x, int y);
int window_object_count(EDIT_OBJECT_CONTEXT *ctx);
GRAPHIC_OBJECT_CORE *window_object(EDIT_OBJECT_CONTEXT *ctx, int i);
void hand_on_press(EDIT_OBJECT_CONTEXT *ctx, int x, int y);
// The end when it draws a head (an arrow or a ball), else null: a plain
// end draws nothing, so the outlines skip working out its direction.
class LINE_END_OBJECT;
LINE_END_OBJECT *drawn_line_end(LINE_END_OBJECT *e);

// A chain of touching objects is drawn in depth first: each object that
// joins asks its own neighbours before its elder's next neighbour is
// asked, one level of calls per object. Past a few hundred levels
// (contact_search_tuning.deep_level) the search goes on on a stack of its
// own, reserved for every object of the window and taken up only as far
// as it is used, so that no length of chain runs the editor out of stack.
extern int neighbour_search_level;
// Runs run(arg) on that stack and returns when it is done; where no such
// stack can be had, runs it here.
void run_on_search_stack(EDIT_OBJECT_CONTEXT *ctx, void (*run)(void *), void *arg);

template <class KIND>
void ask_neighbours_here(KIND *dragged, GRAPHIC_OBJECT_CORE *me, EDIT_OBJECT_CONTEXT *ctx, int x, int y);

template <class KIND>
void ask_neighbours(KIND *dragged, GRAPHIC_OBJECT_CORE *me, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (neighbour_search_level != contact_search_tuning.deep_level) {
        ask_neighbours_here(dragged, me, ctx, x, y);
        return;
    }
    struct ASK {
        KIND *dragged;
        GRAPHIC_OBJECT_CORE *me;
        EDIT_OBJECT_CONTEXT *ctx;
        int x, y;
    } ask{dragged, me, ctx, x, y};
    run_on_search_stack(
        ctx,
        [](void *p) {
            ASK *a = static_cast<ASK *>(p);
            ask_neighbours_here(a->dragged, a->me, a->ctx, a->x, a->y);
        },
        &ask);
}

// The candidates of every level of the search, each level's after its
// elder's, taken off again when the level is done.
extern std::vector<int> neighbour_candidates;
// The outermost level is done: what the search kept for its levels is let go.
void end_neighbour_search();

// Only the objects near `dragged` can answer (contact_index.h); the rest
// would do nothing, so they are skipped, and the order stays the list's.
// So are those that joined the drag wholly while the earlier ones answered.
template <class KIND>
void ask_neighbours_here(KIND *dragged, GRAPHIC_OBJECT_CORE *me, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    struct LEVEL {
        size_t from = neighbour_candidates.size();
        LEVEL() { neighbour_search_level++; }
        ~LEVEL() {
            neighbour_candidates.resize(from);
            if (--neighbour_search_level == 0) end_neighbour_search();
        }
    } level;
    if (std::shared_ptr<CONTACT_INDEX> index =
            contact_candidates(dragged, DRAGGED_AS<KIND>::kind, ctx, &neighbour_candidates)) {
        // The later levels grow the vector: read it by position.
        for (size_t k = level.from, end = neighbour_candidates.size(); k < end; k++) {
            int i = neighbour_candidates[k];
            if (index->is_spent(i)) continue;
            GRAPHIC_OBJECT_CORE *o = index->object(i);
            if (o && !o->same_object(me)) {
                index->asking(i);
                o->connect_from(dragged, ctx, x, y);
                index->is_spent(i);  // noted while the object is at hand
            }
        }
        return;
    }
    int n = window_object_count(ctx);
    for (int i = 0; i < n; i++) {
        GRAPHIC_OBJECT_CORE *o = window_object(ctx, i);
        if (o && !o->same_object(me)) o->connect_from(dragged, ctx, x, y);
    }
}
template <class KIND> void ask_neighbours(KIND *dragged, EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    ask_neighbours(dragged, dragged, ctx, x, y);
}

#endif
