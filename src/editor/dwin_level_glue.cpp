// The drawing window's level modes (an object moved up or down the drawing
// order, its index shown in a label beside the pointer) and the glue mode
// (a glue point added to an outline where the pointer is nearest).
#include <algorithm>
#include <cstdlib>

#include "editor/dwin.h"
#include "editor/status_display.h"
#include "objects/glue_object.h"
#include "objects/property.h"
#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/glue_mark.h"
#include "toolkit/zone.h"

namespace {

// Works two pointer modes of the drawing window by swapping the handlers on its zone: an install
// method sets the resting handlers, a left press adds those of the drag, and the left release
// drops the selection again. While the button is held, the nearest object is selected and
// highlighted; right or middle presses then swap it with its neighbour in the drawing order, or a
// right press attaches a glue point to it. The selections and the label blocks are file-wide, so
// the windows share one of each. The pointer's draw and erase handlers also carry the label and
// the glue mark, and must come in pairs.
GRAPHIC_OBJECT_CORE *level_selection = nullptr;
// The screen under the label while it shows, and where it was taken.
SCRN_BLK *label_background = nullptr;
int label_background_x = 0, label_background_y = 0;
// The drawn label of the selection, kept while the selection and its
// index stay.
SCRN_BLK *label_image = nullptr;
// Borrowed from the drawing, never deleted here; null while nothing is near the pointer or no glue
// drag runs.
GRAPHIC_OBJECT_CORE *glue_selection = nullptr;

void report_mode(const char *name) {
    if (dwin_mode_status)
        dwin_mode_status->report(name);
}

// Called whenever the selection or its index changes, so that the next pointer draw renders the
// number afresh. Freeing a null pointer does nothing, so it may be called with no label kept.
void drop_label_image() {
    free(label_image);
    label_image = nullptr;
}

// Building the list returns zero when nothing is selected at the place, and the answer is then
// null; otherwise the first entry of the list is taken. The coordinates are those of the screen,
// as the mouse gives them.
GRAPHIC_OBJECT_CORE *nearest_object(GPH_OBJ *g, int x, int y) {
    if (!g->build_selected_object_list(x, y))
        return nullptr;
    return g->next_selected_object();
}

} // namespace

GRAPHIC_OBJECT_CORE *DWIN::get_level_selection() { return level_selection; }
GRAPHIC_OBJECT_CORE *DWIN::get_glue_selection() { return glue_selection; }

// ---------------------------------------------------------------- level

void DWIN::install_dwin_level_obj_forward() {
    // The mode records its own installer, so a call through current_mode sets the same handlers
    // again.
    current_mode = &DWIN::install_dwin_level_obj_forward;
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(task_func(&DWIN::level_obj_draw_mouse_ptr));
        z->set_obj_erase_mouse_ptr(task_func(&DWIN::level_obj_erase_mouse_ptr));
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_left_button_pressed(task_func(&DWIN::enter_level_mode));
        z->set_obj_left_button_released(task_func(&DWIN::exit_level_mode));
    }
    set_idle_object_handlers();
    report_mode("level up");
}

void DWIN::install_dwin_level_obj_backward() {
    current_mode = &DWIN::install_dwin_level_obj_backward;
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(task_func(&DWIN::level_obj_draw_mouse_ptr));
        z->set_obj_erase_mouse_ptr(task_func(&DWIN::level_obj_erase_mouse_ptr));
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        // Only this press handler differs from the upward mode: enter_level_mode2 exchanges what
        // the right and middle buttons do. Selection, label and release are shared.
        z->set_obj_left_button_pressed(task_func(&DWIN::enter_level_mode2));
        z->set_obj_left_button_released(task_func(&DWIN::exit_level_mode));
    }
    set_idle_object_handlers();
    report_mode("level down");
}

namespace {

// The caller decides the direction by the order of the two functions. The right drag and the
// double clicks are cleared, so that pressing those buttons with the left one held only changes
// the level.
void level_drag_handlers(ZONE *z, TASK_MOUSE_FUNC right, TASK_MOUSE_FUNC middle) {
    z->set_obj_mouse_moved_while_left_button_down(task_func(&DWIN::level_obj_select));
    z->set_obj_right_button_pressed(right);
    z->set_obj_middle_button_pressed(middle);
    z->set_obj_mouse_moved_while_right_button_down(nullptr);
    z->set_obj_middle_button_2click(nullptr);
    z->set_obj_left_button_2click(nullptr);
}

} // namespace

void DWIN::enter_level_mode(MOUSE *c, MOUSE *p) {
    if (ZONE *z = get_zone())
        level_drag_handlers(z, task_func(&DWIN::level_obj_inc_level), task_func(&DWIN::level_obj_dec_level));
    // The press selects at once; without this call an object would be taken only after the first
    // movement.
    level_obj_select(c, p);
}

void DWIN::enter_level_mode2(MOUSE *c, MOUSE *p) {
    if (ZONE *z = get_zone())
        level_drag_handlers(z, task_func(&DWIN::level_obj_dec_level), task_func(&DWIN::level_obj_inc_level));
    level_obj_select(c, p);
}

// Runs on the press and on each move with the left button held. An unchanged candidate returns
// early, so nothing is redrawn while the pointer stays with one object. Moving to where nothing is
// near clears the selection, with the old object's area redrawn and no new highlight.
void DWIN::level_obj_select(MOUSE *c, MOUSE *) {
    if (!c)
        return;
    GRAPHIC_OBJECT_CORE *candidate = nearest_object(&gph_obj, c->x, c->y);
    if ((!candidate && !level_selection) || candidate == level_selection)
        return;
    push_clip_region();
    // The old object is redrawn before the new one is highlighted; the other way round, the redraw
    // could wipe part of the new highlight where the two overlap.
    if (level_selection)
        redraw_object_area(level_selection);
    drop_label_image();
    if (candidate)
        highlight_object(candidate);
    pop_clip_region();
    level_selection = candidate;
}

void DWIN::change_level(int delta) {
    if (!level_selection)
        return;
    int id = level_selection->get_id();
    // Kept within 0 and the last index. With five objects, index 4 and a step of 1 gives min(5, 4)
    // = 4, and index 0 with a step of -1 gives max(0, -1) = 0; both equal the present index, so
    // neither redraws nor marks the drawing as changed.
    int target = std::max(0, std::min(id + delta, gph_obj.get_len() - 1));
    if (target == id)
        return;
    gph_obj.swap(id, target);
    redraw_object_area(level_selection);
    // The kept label still shows the index from before the swap.
    drop_label_image();
    set_drawing_changed(1);
}

void DWIN::level_obj_inc_level(MOUSE *, MOUSE *) { change_level(1); }
void DWIN::level_obj_dec_level(MOUSE *, MOUSE *) { change_level(-1); }

void DWIN::level_obj_abort() {
    if (level_selection)
        redraw_object_area(level_selection);
    level_selection = nullptr;
    drop_label_image();
}

void DWIN::exit_level_mode(MOUSE *, MOUSE *) {
    // The drag's handlers go before the selection does, so the label and the highlight are dropped
    // with the window already back at rest. No level change is undone here.
    set_idle_object_handlers();
    level_obj_abort();
}

void DWIN::level_obj_draw_mouse_ptr(MOUSE *m) {
    if (!m)
        return;
    // Without a font the box is sized for characters of 9 by 16 and stays without a number.
    int w = default_font ? default_font->get_width() : 9, h = default_font ? default_font->get_height() : 16;
    // Both corners are inclusive. With a 9 by 16 font the box runs from x + 12 to x + 51 and from
    // y + 4 to y + 23, that is 40 by 20 pixels: four characters, a border and one pixel of margin
    // on each side.
    int x1 = m->x + 12, y1 = m->y + 4, x2 = m->x + 12 + 4 * w + 3, y2 = m->y + 4 + h + 3;
    // A block left from a draw that had no erase after it is released here, before its pointer is
    // overwritten. The new block must be taken before the box is drawn, or the erase would put the
    // box back.
    free(label_background);
    label_background = get_block_regardless(x1, y1, x2, y2);
    label_background_x = x1;
    label_background_y = y1;
    if (level_selection) {
        if (label_image) {
            put_block(x1, y1, label_image);
        } else {
            draw_box(x1, y1, x2, y2, 0);
            draw_solid_box(m->x + 13, m->y + 5, x2 - 1, y2 - 1, 26);
            // The label's own colours for the font, and the caller's back
            // afterwards: other text must not come out in them.
            int saved_background = get_xlat_colour(0), saved_ink = get_xlat_colour(15);
            set_xlat_colour_tbl(0, 26);
            set_xlat_colour_tbl(15, 0);
            if (default_font)
                default_font->write_xlat_str(m->x + 14, m->y + 6, "%4d", (int)level_selection->get_id());
            set_xlat_colour_tbl(0, saved_background);
            set_xlat_colour_tbl(15, saved_ink);
            label_image = get_block(x1, y1, x2, y2);
            // Only a block of the full size is kept. One of another size would not match the box
            // on later draws, so it is dropped and the label is rendered again next time.
            if (label_image && (blk_xlen(label_image) != 4 * w + 4 || blk_ylen(label_image) != h + 4))
                drop_label_image();
        }
    } else {
        draw_box(x1, y1, x2, y2, 0);
        draw_solid_box(x1 + 1, y1 + 1, x2 - 1, y2 - 1, 26);
    }
    draw_solid_small_mouse_ptr(m);
}

void DWIN::level_obj_erase_mouse_ptr(MOUSE *m) {
    if (label_background) {
        // Put back at the remembered place and not at the pointer's, so the block lands where it
        // was taken even if the coordinates have changed.
        put_block(label_background_x, label_background_y, label_background);
        free(label_background);
        label_background = nullptr;
    }
    erase_solid_small_mouse_ptr(m);
}

// ---------------------------------------------------------------- glue

void DWIN::install_dwin_glue_obj() {
    current_mode = &DWIN::install_dwin_glue_obj;
    if (ZONE *z = get_zone()) {
        z->reset_all_mouse_events();
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
        z->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
        z->set_obj_left_button_pressed(task_func(&DWIN::enter_glue_mode));
        z->set_obj_left_button_released(task_func(&DWIN::exit_glue_mode));
    }
    set_idle_object_handlers();
    report_mode("glue");
}

void DWIN::enter_glue_mode(MOUSE *c, MOUSE *) {
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(task_func(&DWIN::glue_obj_draw_mouse_ptr));
        z->set_obj_erase_mouse_ptr(task_func(&DWIN::glue_obj_erase_mouse_ptr));
        z->set_obj_right_button_pressed(task_func(&DWIN::glue_obj_confirm));
        z->set_obj_mouse_moved_while_right_button_down(nullptr);
        z->set_obj_middle_button_pressed(nullptr);
        z->set_obj_middle_button_2click(nullptr);
        z->set_obj_left_button_2click(nullptr);
    }
    // The release is not handled here: install_dwin_glue_obj has already set it to exit_glue_mode,
    // which takes the pointer handlers below off again.
    if (c)
        glue_obj_select(c->x, c->y);
}

void DWIN::glue_obj_select(int x, int y) {
    GRAPHIC_OBJECT_CORE *candidate = nearest_object(&gph_obj, x, y);
    if ((!candidate && !glue_selection) || candidate == glue_selection)
        return;
    push_clip_region();
    if (glue_selection)
        redraw_object_area(glue_selection);
    if (candidate)
        highlight_object(candidate);
    pop_clip_region();
    glue_selection = candidate;
}

void DWIN::glue_obj_draw_mouse_ptr(MOUSE *m) {
    if (!m)
        return;
    // Selection follows the pointer from inside the draw, so this mode needs no handler for moves
    // with the left button held. It has to come before the mark, which belongs to the object
    // selected now.
    glue_obj_select(m->x, m->y);
    if (glue_selection) {
        // Glue places are reckoned in the drawing's coordinates, so the view's origin is added
        // going in and taken off coming out. With an origin of 40, a pointer at 100 asks for 140,
        // and an answer of 150 is marked at 110 on the screen.
        GLUE_POINT_POSITION at = glue_selection->map_glue_points(m->x + ddev.x_origin, m->y + ddev.y_origin);
        if (at.valid) {
            push_clip_region();
            draw_highlight_glue_point(at.x - ddev.x_origin, at.y - ddev.y_origin, 0x8005);
            pop_clip_region();
        }
    }
    draw_solid_small_mouse_ptr(m);
}

void DWIN::glue_obj_erase_mouse_ptr(MOUSE *m) {
    // The reverse of the drawing order: the pointer was laid over the mark and comes off first.
    // The mark is worked out again from the pointer and the selection, so both must still be those
    // of the draw.
    erase_solid_small_mouse_ptr(m);
    if (!m || !glue_selection)
        return;
    // The mark was drawn by exclusive or: drawn again, it goes.
    GLUE_POINT_POSITION at = glue_selection->map_glue_points(m->x + ddev.x_origin, m->y + ddev.y_origin);
    if (at.valid) {
        push_clip_region();
        draw_highlight_glue_point(at.x - ddev.x_origin, at.y - ddev.y_origin, 0x8005);
        pop_clip_region();
    }
}

void DWIN::glue_obj_confirm(MOUSE *c, MOUSE *) {
    if (!c || !glue_selection)
        return;
    GLUE_POINT_POSITION at = glue_selection->map_glue_points(c->x + ddev.x_origin, c->y + ddev.y_origin);
    if (!at.valid)
        return;
    push_clip_region();
    // A copy of the default property, or a plain one if there is no default, serves only the
    // construction and is deleted right after. The colour is therefore set through the new
    // object's own property.
    GLUE_PROPERTY *property = DEFAULT_PROPERTY::default_property ? new GLUE_PROPERTY(DEFAULT_PROPERTY::default_property)
                                                                 : new GLUE_PROPERTY();
    GLUE_OBJECT *g = new GLUE_OBJECT(glue_object_guard, &ddev, at.x, at.y, -1, property, 1, 0);
    delete property;
    g->reregister_object();
    if (PROPERTY *p = g->get_property())
        p->set_colour(5);
    // The point goes to the selected object and is not appended to the window's list here.
    glue_selection->attach_glue_point(g);
    g->dwin_draw();
    pop_clip_region();
    // The next pointer draw selects afresh, so further right presses in the same drag can add more
    // points.
    glue_selection = nullptr;
    set_drawing_changed(1);
}

void DWIN::glue_obj_abort() {
    if (glue_selection)
        redraw_object_area(glue_selection);
    glue_selection = nullptr;
}

void DWIN::exit_glue_mode(MOUSE *, MOUSE *) {
    if (ZONE *z = get_zone()) {
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
    }
    set_idle_object_handlers();
    // Leaving without a confirm only redraws the selected object's area, which removes its
    // highlight. Points already attached stay.
    glue_obj_abort();
}
