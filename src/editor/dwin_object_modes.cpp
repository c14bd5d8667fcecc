// The drawing window's modes on whole objects: grouping by rubber box (also
// the temporary mode on the middle button), ungrouping, taking a member out
// of a group, deleting an object or a glue point, copying and grabbing a
// screen area as a new image.
#include <algorithm>

#include "editor/dwin.h"
#include "editor/status_display.h"
#include "objects/edit_object.h"
#include "objects/glue_object.h"
#include "objects/property.h"
#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/palette.h"
#include "shapes/group.h"
#include "shapes/image.h"
#include "toolkit/zone.h"

namespace {

// The selections live from a press to its confirm or release; one drag
// exists at a time, whichever window it is in.
int ungroup_selection = -1;
// An index into the window's object list, with -1 for no selection. The list can change between
// selecting and confirming, so users check the index against get_len() before fetching the object.
int remove_selection = -1;
// Held as a pointer, not an index, because the selection may be a glue point with id -1, which has
// no index in the drawing's list to be found by.
GRAPHIC_OBJECT_CORE *delete_selection = nullptr;
// Set when the selected glue point was reached through another object. It stays null for a whole
// object, and also for a glue point that was itself the nearest object.
GRAPHIC_OBJECT_CORE *glue_point_owner = nullptr;
// The copy being dragged, owned here from make_edit_obj until copy_obj_abort deletes it. Non-null
// means that a copy drag is under way, and the select, draw, erase and confirm handlers test it
// for that.
EDIT_OBJECT *copy_edit_object = nullptr;

void report_mode(const char *name) {
    if (dwin_mode_status)
        dwin_mode_status->report(name);
}

int default_colour() {
    return DEFAULT_PROPERTY::default_property ? DEFAULT_PROPERTY::default_property->get_colour() : 15;
}

// A null event and a list with nothing under the pointer both give null, so a caller that gets an
// object back may also use c without testing it.
GRAPHIC_OBJECT_CORE *nearest_object(GPH_OBJ *g, MOUSE *c) {
    if (!c || !g->build_selected_object_list(c->x, c->y))
        return nullptr;
    return g->next_selected_object();
}

} // namespace

GRAPHIC_OBJECT_CORE *DWIN::get_delete_selection() { return delete_selection; }
EDIT_OBJECT *DWIN::get_copy_edit_object() { return copy_edit_object; }

// The handlers in force between drags for remove, delete and copy. Their enter functions overwrite
// some of these slots while the left button is down, and their exit functions call this to put
// them back, so a slot newly taken by one of those enter functions must be restored here too.
void DWIN::set_idle_object_handlers() {
    if (ZONE *z = get_zone()) {
        z->set_obj_mouse_moved_while_left_button_down(nullptr);
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu_special));
        z->set_obj_mouse_moved_while_right_button_down(task_func(&DWIN::obj_menu_select));
        z->set_obj_middle_button_pressed(task_func(&DWIN::install_group_dwin_obj_mode2));
        z->set_obj_middle_button_2click(task_func(&DWIN::install_ungroup_dwin_obj_mode2));
        z->set_obj_left_button_2click(task_func(&DWIN::edit_obj_toggle_connected));
        z->set_obj_zone_deactivated(nullptr);
    }
}

// Setting bit 15 on top of the object's own colour marks the highlighted drawing: colour 5 is
// passed as 0x8005. No clip region is set up here, so the caller has to push one first, as
// select_group does.
void DWIN::highlight_object(GRAPHIC_OBJECT_CORE *o) {
    o->dwin_erase();
    o->draw_dither_object(o->get_colour() | 0x8000);
}

// Redraws the drawing inside one object's area, which takes off a highlight and brings back
// whatever the object overlaps.
void DWIN::redraw_object_area(GRAPHIC_OBJECT_CORE *o) {
    push_clip_region();
    o->clip_to_object();
    draw_objects(0);
    pop_clip_region();
    // The second pop belongs to clip_to_object, which leaves a clip region of its own on the
    // stack. Dropping either pop would unbalance the stack for later drawing.
    pop_clip_region();
}

// ---------------------------------------------------------------- group

void DWIN::install_group_dwin_obj() {
    // Remembers this function as the mode to go back to. The temporary middle-button modes leave
    // current_mode alone and call through it on release, which reinstalls the whole handler set.
    current_mode = &DWIN::install_group_dwin_obj;
    if (ZONE *z = get_zone()) {
        // The reset has to come before the setters, since it clears the previous mode's handlers
        // and would clear the new ones as well.
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_left_button_pressed(task_func(&DWIN::edit_obj_enter_group_mode));
        z->set_obj_left_button_released(task_func(&DWIN::edit_obj_exit_group_mode));
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu_special));
        z->set_obj_mouse_moved_while_right_button_down(task_func(&DWIN::obj_menu_select));
    }
    report_mode("group");
}

// While the left button is down the pointer becomes a rubber box and a right press means confirm
// instead of menu. The right-button drag handler is removed so that menu selection does not run
// during the box.
void DWIN::edit_obj_enter_group_mode(MOUSE *, MOUSE *) {
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(&TASK::draw_rbox_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_rbox_mouse_ptr);
        z->set_obj_right_button_pressed(task_func(&DWIN::edit_obj_group_confirm));
        z->set_obj_mouse_moved_while_right_button_down(nullptr);
    }
}

void DWIN::edit_obj_exit_group_mode(MOUSE *, MOUSE *) {
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu_special));
        z->set_obj_mouse_moved_while_right_button_down(task_func(&DWIN::obj_menu_select));
    }
}

// The box runs from where the left button went down to the present pointer position. Releasing the
// left button without this right press creates no group.
void DWIN::edit_obj_group_confirm(MOUSE *c, MOUSE *) {
    if (c)
        x_group_func(c->left_x, c->left_y, c->x, c->y);
}

// Takes window coordinates and adds the device origin to get drawing coordinates: with x_origin
// 100, a box edge at 20 becomes 120. Both ways of grouping, by left and by middle button, end
// here.
void DWIN::x_group_func(int x1, int y1, int x2, int y2) {
    push_clip_region();
    draw_box(x1, y1, x2, y2, 10);
    // The group erases and draws its members: inside the picture too.
    int id = GROUP_OBJECT::register_group(&gph_obj, &ddev, x1 + ddev.x_origin, y1 + ddev.y_origin,
                                          x2 + ddev.x_origin, y2 + ddev.y_origin, default_colour());
    pop_clip_region();
    // A negative id means that no group was registered, so the drawing is not marked as changed.
    if (id >= 0)
        set_drawing_changed(1);
}

// Replaces the current mode's handlers for as long as the middle button is held. The reset also
// removes the left-button handlers, so the interrupted mode cannot react until the release
// reinstalls it. current_mode must stay untouched here, or the way back is lost.
void DWIN::install_group_dwin_obj_mode2(MOUSE *, MOUSE *) {
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(&TASK::draw_rbox2_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_rbox2_mouse_ptr);
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_right_button_pressed(task_func(&DWIN::edit_obj_group_confirm_mode2));
        z->set_obj_middle_button_released(task_func(&DWIN::edit_obj_exit_group_mode2));
    }
    report_mode("group");
}

// Same as the left-button confirm, but the fixed corner is where the middle button was pressed.
void DWIN::edit_obj_group_confirm_mode2(MOUSE *c, MOUSE *) {
    if (c)
        x_group_func(c->middle_x, c->middle_y, c->x, c->y);
}

void DWIN::edit_obj_exit_group_mode2(MOUSE *, MOUSE *) { (this->*current_mode)(); }

// ---------------------------------------------------------------- ungroup

namespace {

// The rule ungroup and remove-from-group share: the nearest group under
// the pointer becomes the selection, highlighted, the previous one drawn
// normally again.
void select_group(DWIN *w, MOUSE *c, int &selection) {
    if (!c)
        return;
    GPH_OBJ *g = w->get_gph_obj();
    int found = g->find_nearest_group_obj_id(c->x, c->y);
    // Moving within the same group ends here, which spares a redraw on each mouse move.
    if ((found == -1 && selection == -1) || found == selection)
        return;
    // Traced: with selection 4 and found 7, object 4 is drawn normally, 7 is highlighted and
    // selection becomes 7. If the pointer then leaves all groups, found is -1, so 7 is drawn
    // normally and selection becomes -1.
    w->push_clip_region();
    if (selection >= 0 && selection < g->get_len())
        if (GRAPHIC_OBJECT_CORE *o = g->get(selection))
            o->dwin_draw();
    if (found >= 0)
        w->highlight_object(g->get(found));
    pop_clip_region();
    selection = found;
}

// Does no drawing when the selection is -1 or out of range, so the exit handlers can call it
// whether or not a confirm has already cleared the selection.
void unselect_group(DWIN *w, int &selection) {
    GPH_OBJ *g = w->get_gph_obj();
    if (selection >= 0 && selection < g->get_len())
        if (GRAPHIC_OBJECT_CORE *o = g->get(selection)) {
            w->push_clip_region();
            o->dwin_draw();
            pop_clip_region();
        }
    selection = -1;
}

} // namespace

void DWIN::install_ungroup_dwin_obj() {
    current_mode = &DWIN::install_ungroup_dwin_obj;
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_left_button_pressed(task_func(&DWIN::edit_obj_enter_ungroup_mode));
        z->set_obj_left_button_released(task_func(&DWIN::edit_obj_exit_ungroup_mode));
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu_special));
        z->set_obj_mouse_moved_while_right_button_down(task_func(&DWIN::obj_menu_select));
    }
    report_mode("ungroup");
}

void DWIN::edit_obj_enter_ungroup_mode(MOUSE *c, MOUSE *p) {
    // Selects at the press position, so that a right press confirms even if the mouse has not
    // moved since.
    edit_obj_ungroup_select(c, p);
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
        z->set_obj_mouse_moved_while_left_button_down(task_func(&DWIN::edit_obj_ungroup_select));
        z->set_obj_right_button_pressed(task_func(&DWIN::edit_obj_ungroup_confirm));
        z->set_obj_mouse_moved_while_right_button_down(nullptr);
    }
}

void DWIN::edit_obj_ungroup_select(MOUSE *c, MOUSE *) { select_group(this, c, ungroup_selection); }

void DWIN::edit_obj_ungroup_confirm(MOUSE *, MOUSE *) {
    if (ungroup_selection < 0 || ungroup_selection >= gph_obj.get_len())
        return;
    GRAPHIC_OBJECT_CORE *o = gph_obj.get(ungroup_selection);
    // Cleared before ungrouping, because the index need not name the same object afterwards. The
    // release that follows then finds nothing to unhighlight, while further dragging can select
    // another group.
    ungroup_selection = -1;
    if (!o)
        return;
    push_clip_region();
    // Takes the highlight off by drawing the group normally while it is still whole.
    o->dwin_draw();
    o->ungroup_object(ddev.scale);
    pop_clip_region();
    set_drawing_changed(1);
}

void DWIN::edit_obj_ungroup_abort() { unselect_group(this, ungroup_selection); }

void DWIN::edit_obj_exit_ungroup_mode(MOUSE *, MOUSE *) {
    edit_obj_ungroup_abort();
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
        z->set_obj_mouse_moved_while_left_button_down(nullptr);
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu_special));
        z->set_obj_mouse_moved_while_right_button_down(task_func(&DWIN::obj_menu_select));
    }
}

// The middle-button form of ungrouping. It installs the drag and confirm handlers at once instead
// of waiting for a press, then selects at the pointer, and leaves current_mode unchanged for the
// return.
void DWIN::install_ungroup_dwin_obj_mode2(MOUSE *c, MOUSE *p) {
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_mouse_moved_while_middle_button_down(task_func(&DWIN::edit_obj_ungroup_select));
        z->set_obj_right_button_pressed(task_func(&DWIN::edit_obj_ungroup_confirm));
        z->set_obj_middle_button_released(task_func(&DWIN::edit_obj_exit_ungroup_mode2));
    }
    report_mode("ungroup");
    edit_obj_ungroup_select(c, p);
}

void DWIN::edit_obj_exit_ungroup_mode2(MOUSE *, MOUSE *) {
    // The highlight comes off first, then the remembered mode is installed again.
    edit_obj_ungroup_abort();
    (this->*current_mode)();
}

// ---------------------------------------------------------------- remove from group

void DWIN::install_remove_from_group_dwin_obj() {
    current_mode = &DWIN::install_remove_from_group_dwin_obj;
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_left_button_pressed(task_func(&DWIN::edit_obj_enter_remove_from_group_mode));
        z->set_obj_left_button_released(task_func(&DWIN::edit_obj_exit_remove_from_group_mode));
    }
    // Has to follow reset_all_mouse_events, which would otherwise clear these handlers. The call
    // is repeated on every left release, to undo what the drag replaced.
    set_idle_object_handlers();
    report_mode("remove from group");
}

void DWIN::edit_obj_enter_remove_from_group_mode(MOUSE *c, MOUSE *p) {
    edit_obj_remove_from_group_select(c, p);
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
        z->set_obj_mouse_moved_while_left_button_down(task_func(&DWIN::edit_obj_remove_from_group_select));
        z->set_obj_right_button_pressed(task_func(&DWIN::edit_obj_remove_from_group_confirm));
        z->set_obj_mouse_moved_while_right_button_down(nullptr);
        // The middle-button handlers would install another mode and reset the zone's events,
        // losing the release handler that ends this drag. They and the left double click are
        // therefore off until the exit.
        z->set_obj_middle_button_pressed(nullptr);
        z->set_obj_middle_button_2click(nullptr);
        z->set_obj_left_button_2click(nullptr);
    }
}

void DWIN::edit_obj_remove_from_group_select(MOUSE *c, MOUSE *) { select_group(this, c, remove_selection); }

void DWIN::edit_obj_remove_from_group_confirm(MOUSE *c, MOUSE *) {
    if (!c || remove_selection < 0 || remove_selection >= gph_obj.get_len())
        return;
    GRAPHIC_OBJECT_CORE *o = gph_obj.get(remove_selection);
    // Each confirm uses up the selection. With the left button still down, the next mouse move
    // over a group selects it again, so several members can be removed in one drag.
    remove_selection = -1;
    // The type is checked before get_group_object is asked to treat the object as a group.
    if (!o || o->get_type() != GRAPHIC_OBJECT_GROUP)
        return;
    GROUP_OBJECT *g = get_group_object(o);
    push_clip_region();
    g->dwin_draw();
    // The pointer position at the right press picks the member, not the position where the group
    // was selected. A negative result leaves the group and the changed flag as they were.
    int member = g->get_id_of_closest_object_in_group(c->x, c->y);
    if (member >= 0) {
        g->remove_from_group_at(member);
        set_drawing_changed(1);
    }
    pop_clip_region();
}

void DWIN::edit_obj_remove_from_group_abort() { unselect_group(this, remove_selection); }

void DWIN::edit_obj_exit_remove_from_group_mode(MOUSE *, MOUSE *) {
    edit_obj_remove_from_group_abort();
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
    }
    set_idle_object_handlers();
}

// ---------------------------------------------------------------- delete

void DWIN::install_dwin_delete_obj() {
    current_mode = &DWIN::install_dwin_delete_obj;
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_left_button_pressed(task_func(&DWIN::enter_delete_mode));
        z->set_obj_left_button_released(task_func(&DWIN::exit_delete_mode));
    }
    set_idle_object_handlers();
    report_mode("delete");
}

void DWIN::enter_delete_mode(MOUSE *c, MOUSE *p) {
    if (ZONE *z = get_zone()) {
        z->set_obj_mouse_moved_while_left_button_down(task_func(&DWIN::delete_obj_select));
        z->set_obj_right_button_pressed(task_func(&DWIN::delete_obj_confirm));
        z->set_obj_mouse_moved_while_right_button_down(nullptr);
        z->set_obj_middle_button_pressed(nullptr);
        z->set_obj_middle_button_2click(nullptr);
        z->set_obj_left_button_2click(nullptr);
    }
    delete_obj_select(c, p);
}

// A glue point of the nearest object takes precedence over the object itself, so the object is
// selected where no glue point of it is hit. The object search takes window coordinates, while
// find_glue_point takes drawing coordinates, hence the added origin.
void DWIN::delete_obj_select(MOUSE *c, MOUSE *) {
    if (!c)
        return;
    GRAPHIC_OBJECT_CORE *candidate = nearest_object(&gph_obj, c);
    GRAPHIC_OBJECT_CORE *owner = nullptr;
    if (candidate && candidate->get_type() != GRAPHIC_OBJECT_GLUEPOINT) {
        int i = candidate->find_glue_point(c->x + ddev.x_origin, c->y + ddev.y_origin, 0);
        if (i >= 0)
            if (GLUE_OBJECT *g = candidate->get_glue_point(i)) {
                owner = candidate;
                candidate = g;
            }
    }
    if ((!candidate && !delete_selection) || candidate == delete_selection)
        return;
    push_clip_region();
    if (delete_selection) {
        // The owner of the previous selection, not of the new candidate,
        // says how its highlight comes off.
        if (glue_point_owner) {
            delete_selection->erase_highlighted(0);
            draw_objects(0);
        } else {
            redraw_object_area(delete_selection);
        }
    }
    if (candidate) {
        // Selecting changes the screen but not the drawing, so the changed flag is left for the
        // confirm to set.
        candidate->dwin_erase();
        candidate->draw_highlighted(candidate->get_colour() | 0x8000);
    }
    pop_clip_region();
    delete_selection = candidate;
    // Updated after the old highlight has been removed, since that step still needs the previous
    // owner.
    glue_point_owner = candidate ? owner : nullptr;
}

void DWIN::delete_obj_confirm(MOUSE *, MOUSE *) {
    GRAPHIC_OBJECT_CORE *s = delete_selection;
    if (!s)
        return;
    GRAPHIC_OBJECT_CORE *owner = glue_point_owner;
    // Both pointers are cleared before the deletion, so the abort that runs on the left release
    // does not touch an object that no longer exists.
    delete_selection = glue_point_owner = nullptr;
    push_clip_region();
    if (owner)
        s->erase_highlighted(0);
    // The clip is taken from the object while it still exists. It outlasts the deletion, so
    // draw_objects below repairs just the area the object occupied.
    s->clip_to_object();
    s->dwin_erase();
    // An owned glue point with id -1 is not an entry in the drawing's list, so its owner has to
    // delete it.
    if (owner && s->get_id() == -1) {
        owner->delete_glue_point(static_cast<GLUE_OBJECT *>(s));
    } else {
        OBJ_ID id = s->get_id();
        // The list must hold this very object at that index before the entry is deleted, otherwise
        // a mismatched id would remove a different object.
        if (id >= 0 && id < gph_obj.get_len() && gph_obj.get(id) == s)
            gph_obj.delete_item(id);
    }
    draw_objects(0);
    pop_clip_region();
    pop_clip_region();
    set_drawing_changed(1);
}

void DWIN::delete_obj_abort() {
    if (delete_selection)
        redraw_object_area(delete_selection);
    delete_selection = glue_point_owner = nullptr;
}

void DWIN::exit_delete_mode(MOUSE *, MOUSE *) {
    set_idle_object_handlers();
    delete_obj_abort();
}

// ---------------------------------------------------------------- copy

void DWIN::install_dwin_copy_obj() {
    current_mode = &DWIN::install_dwin_copy_obj;
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        // These pointer functions carry the dragged copy along with the pointer. Before an object
        // has been picked they show just the small solid pointer.
        z->set_obj_draw_mouse_ptr(task_func(&DWIN::copy_obj_draw_mouse_ptr));
        z->set_obj_erase_mouse_ptr(task_func(&DWIN::copy_obj_erase_mouse_ptr));
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_left_button_pressed(task_func(&DWIN::enter_copy_mode));
        z->set_obj_left_button_released(task_func(&DWIN::exit_copy_mode));
    }
    set_idle_object_handlers();
    report_mode("copy");
}

void DWIN::enter_copy_mode(MOUSE *c, MOUSE *p) {
    if (ZONE *z = get_zone()) {
        z->set_obj_mouse_moved_while_left_button_down(task_func(&DWIN::copy_obj_select));
        z->set_obj_right_button_pressed(task_func(&DWIN::copy_obj_confirm));
        // Leaving the window during the drag hands over to an overlay, so the copy can go on being
        // dragged outside it.
        z->set_obj_zone_deactivated(task_func(&DWIN::copy_obj_deactivated));
        z->set_obj_mouse_moved_while_right_button_down(nullptr);
        z->set_obj_middle_button_pressed(nullptr);
        z->set_obj_middle_button_2click(nullptr);
        z->set_obj_left_button_2click(nullptr);
    }
    copy_obj_select(c, p);
}

void DWIN::copy_obj_select(MOUSE *c, MOUSE *) {
    // The first object found is kept for the whole drag. If the press hit nothing, later moves
    // with the button down keep trying until one does.
    if (copy_edit_object)
        return;
    GRAPHIC_OBJECT_CORE *o = nearest_object(&gph_obj, c);
    if (!o)
        return;
    // The copy follows the pointer from where it was taken.
    edit_xbase = edit_ybase = 0;
    edit_xorg = ddev.x_origin;
    edit_yorg = ddev.y_origin;
    // The grab position is given in drawing coordinates, and c is known to be non-null here
    // because nearest_object returned an object.
    copy_edit_object = o->make_edit_obj(c->x + ddev.x_origin, c->y + ddev.y_origin);
}

// The copy is drawn first and the pointer on top of it. Erasing goes in the opposite order, so the
// two functions must be changed together.
void DWIN::copy_obj_draw_mouse_ptr(MOUSE *m) {
    if (copy_edit_object && m) {
        push_clip_region();
        copy_edit_object->predraw_alpha_object(m->x, m->y);
        copy_edit_object->draw_alpha_object(m->x, m->y);
        pop_clip_region();
    }
    draw_solid_small_mouse_ptr(m);
}

void DWIN::copy_obj_erase_mouse_ptr(MOUSE *m) {
    erase_solid_small_mouse_ptr(m);
    if (copy_edit_object && m) {
        push_clip_region();
        copy_edit_object->erase_alpha_object(m->x, m->y);
        pop_clip_region();
    }
}

void DWIN::copy_obj_confirm(MOUSE *c, MOUSE *) {
    if (!copy_edit_object || !c)
        return;
    push_clip_region();
    // One edit object may yield several drawing objects, so fix_object is called until it returns
    // null. Each result drops its id and is registered again before it joins the list, and is then
    // executed and drawn.
    while (GRAPHIC_OBJECT_CORE *o = copy_edit_object->fix_object(c->x, c->y, &ddev)) {
        o->reset_id();
        o->reregister_object();
        gph_obj.append(o);
        char section[] = "copy";
        o->execute_object(section);
        o->dwin_draw();
    }
    pop_clip_region();
    // The edit object survives the confirm and is reset to the present position, so each further
    // right press during the same drag places another copy.
    copy_edit_object->reset_object(c->x + ddev.x_origin, c->y + ddev.y_origin);
    set_drawing_changed(1);
}

void DWIN::copy_obj_abort() {
    if (!copy_edit_object)
        return;
    refresh_drawing();
    delete copy_edit_object;
    // Null lets copy_obj_select pick a new object on the next press, and stops the pointer
    // functions from using the deleted one.
    copy_edit_object = nullptr;
}

void DWIN::exit_copy_mode(MOUSE *, MOUSE *) {
    set_idle_object_handlers();
    copy_obj_abort();
}

// Runs when the pointer leaves the zone. An existing overlay means the handover has already
// happened, so a second one is not pushed. The overlay gets this window's own draw and erase
// functions, and handlers for coming back, releasing and confirming.
void DWIN::copy_obj_deactivated(MOUSE *, MOUSE *) {
    if (!copy_edit_object || overlay_zone_arr)
        return;
    push_drag_overlay(task_func(&DWIN::copy_obj_activated), task_func(&DWIN::copy_obj_draw_mouse_ptr),
                      task_func(&DWIN::copy_obj_erase_mouse_ptr), task_func(&DWIN::copy_obj_exit_interwindow_drag_mode),
                      task_func(&DWIN::copy_obj_confirm_interwindow_drag));
}

// The pointer is back in the window, so its own handlers take over again. Clearing
// overlay_zone_arr also allows a new overlay the next time the pointer leaves.
void DWIN::copy_obj_activated(MOUSE *, MOUSE *) {
    delete overlay_zone_arr;
    overlay_zone_arr = nullptr;
}

// Removes the overlay and takes the focus before placing the copy through the normal confirm. The
// edit object stays alive, so the drag goes on.
void DWIN::copy_obj_confirm_interwindow_drag(MOUSE *c, MOUSE *p) {
    delete overlay_zone_arr;
    overlay_zone_arr = nullptr;
    if (is_init_complete())
        set_frame_focus();
    copy_obj_confirm(c, p);
}

// Ends the drag outside the window: once the overlay is gone, the normal exit restores the idle
// handlers and deletes the edit object.
void DWIN::copy_obj_exit_interwindow_drag_mode(MOUSE *c, MOUSE *p) {
    delete overlay_zone_arr;
    overlay_zone_arr = nullptr;
    exit_copy_mode(c, p);
}

// ---------------------------------------------------------------- grab

void DWIN::install_dwin_grab_image_obj() {
    // Unlike the other install functions for a chosen mode, this one leaves current_mode alone, so
    // a later call through current_mode leads to the mode that was installed before grabbing.
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_left_button_pressed(task_func(&DWIN::enter_grab_image_mode));
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu));
    }
    report_mode("grab image");
}

void DWIN::enter_grab_image_mode(MOUSE *, MOUSE *) {
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(&TASK::draw_rbox_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_rbox_mouse_ptr);
        z->set_obj_left_button_released(task_func(&DWIN::exit_grab_image_mode));
        z->set_obj_right_button_pressed(task_func(&DWIN::grab_image_confirm));
    }
}

void DWIN::exit_grab_image_mode(MOUSE *, MOUSE *) {
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
        z->set_obj_left_button_pressed(task_func(&DWIN::enter_grab_image_mode));
        z->set_obj_right_button_pressed(task_func(&DWIN::dwin_obj_menu));
    }
}

void DWIN::grab_image_confirm(MOUSE *c, MOUSE *) {
    if (!c)
        return;
    // The picture's own pixels: the box is held to the picture area, so
    // that the image is as large as the block read.  The rubber box was
    // taken off the screen before this turn's handlers ran.
    int x1 = std::min(c->left_x, c->x), x2 = std::max(c->left_x, c->x);
    int y1 = std::min(c->left_y, c->y), y2 = std::max(c->left_y, c->y);
    // With a press at x 300, the pointer at 120 and a picture spanning 150 to 280, sorting gives
    // 120 to 300 and clamping gives 150 to 280.
    x1 = std::max(x1, get_scrn_x1());
    y1 = std::max(y1, get_scrn_y1());
    x2 = std::min(x2, get_scrn_x2());
    y2 = std::min(y2, get_scrn_y2());
    // A box wholly outside the picture comes out reversed: 300 to 320 against a right edge of 280
    // gives x1 300 and x2 280. Equal edges pass, as both ends belong to the box.
    if (x1 > x2 || y1 > y2)
        return;
    push_clip_region();
    SCRN_BLK *pixels = get_block(x1, y1, x2, y2);
    pop_clip_region();
    // Without a pixel block nothing is added and the drawing stays unchanged.
    if (!pixels)
        return;
    // The block was read in window coordinates, but the image is placed in drawing coordinates, so
    // the origin is added to both corners and the image lies exactly over the pixels it was taken
    // from.
    IMAGE_OBJECT *img = IMAGE_OBJECT::create_new_object(&ddev, x1 + ddev.x_origin, y1 + ddev.y_origin,
                                                        x2 + ddev.x_origin, y2 + ddev.y_origin, pixels,
                                                        &SCREEN_PALETTE::default_user_palette, default_colour());
    gph_obj.append(img);
    push_clip_region();
    img->draw_object(img->get_colour());
    pop_clip_region();
    set_drawing_changed(1);
}
