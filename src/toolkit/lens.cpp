// LENS: the magnifier square that follows the pointer.
#include "toolkit/lens.h"

#include <cstdlib>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/cursor.h"
#include "raster/screen.h"
#include "toolkit/button.h"
#include "toolkit/pointer.h"
#include "toolkit/zone.h"

// Paints an enlarged view of the pixels around the pointer while keeping a copy of the screen
// beneath it. That copy, saved, is non-null exactly while the square is shown; it is both the
// source of the enlarged picture and what take_off puts back. A zone over the whole screen sends
// pointer moves to move_mouse_ptr and button presses through press to the receiver. The saved
// block and last_x, last_y must always describe the same position, since restoring depends on
// both.
LENS::LENS(TASK_MOUSE_FUNC l, TASK_MOUSE_FUNC m, TASK_MOUSE_FUNC r, TASK *recv)
    : radius(8), magnification(4), left(0), top(0), right(0), bottom(0), src_offset(0), src_size(0), last_x(0),
      last_y(0), saved(nullptr), left_cb(l), middle_cb(m), right_cb(r), receiver(recv), layer(nullptr),
      zone(nullptr), deleted_flag(nullptr) {
    // With radius 8 and magnification 4 the offsets run from -34 to 33, a square of 68 pixels. The
    // source is 17 pixels wide and starts at 26, so the pointer's pixel (34 in the square) is its
    // middle one, and 17 times 4 fills the 68 exactly.
    left = top = -(4 * radius + 2);
    right = bottom = radius * magnification + magnification / 2 - 1;
    src_offset = (right - left + 1) / 2 - radius;
    src_size = 2 * radius + 1;
    init_mouse_pointers();

    layer = new ZONE_ARR();
    zone = new ZONE();
    zone->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    zone->set_context(this);
    // The lens shows its own pointer.
    zone->set_obj_draw_mouse_ptr(&TASK::dummy_func);
    zone->set_obj_erase_mouse_ptr(&TASK::dummy_func);
    zone->set_obj_mouse_moved(task_func(&LENS::mouse_moved));
    zone->set_obj_zone_activated(task_func(&LENS::zone_activated));
    zone->set_obj_zone_deactivated(task_func(&LENS::zone_deactivated));
    zone->set_obj_left_button_pressed(task_func(&LENS::left_pressed));
    zone->set_obj_middle_button_pressed(task_func(&LENS::middle_pressed));
    zone->set_obj_right_button_pressed(task_func(&LENS::right_pressed));
    layer->push(zone);
    // The layer goes in last, once the zone has its region and handlers.
    ZONE_ARR::push_zone_layer(layer);
}

LENS::~LENS() {
    // Tells a press() still waiting for its callback that the object is gone.
    if (deleted_flag)
        *deleted_flag = true;
    take_off();
    if (zone) {
        // The handlers are detached before the layer is deleted, so that a zone event during the
        // deletion cannot call into a half-destroyed lens.
        zone->set_obj_mouse_moved(task_dummy());
        zone->set_obj_zone_activated(task_dummy());
        zone->set_obj_zone_deactivated(task_dummy());
    }
    delete layer;
    layer = nullptr;
    zone = nullptr;
}

void LENS::take_off() {
    if (!saved)
        return;
    put_block(last_x + left, last_y + top, saved);
    free(saved);
    saved = nullptr;
}

void LENS::show_at(int x, int y) {
    // The old square has to go first, or the new copy would contain the lens's own picture.
    take_off();
    saved = get_block_regardless(x + left, y + top, x + right, y + bottom);
    last_x = x;
    last_y = y;
    draw_lens();
}

void LENS::draw_lens() {
    int x = last_x, y = last_y;
    // The pixels come from the saved copy because the screen there may already show the lens.
    SCRN_BLK *src = extract_block(saved, src_offset, src_offset, src_size, src_size);
    if (src) {
        put_block(x + left, y + top, src, right - left + 1, bottom - top + 1);
        free(src);
    }
    set_box(x + left, y + top, x + right, y + bottom);
    if (small_mouse1 && small_mouse2) {
        // The AND mask clears the pointer's shape and the OR then fills it in. It starts at x + 2,
        // just past the enlarged middle pixel, which covers x - 2 to x + 1.
        and_block(x + magnification / 2, y + magnification / 2, small_mouse2);
        or_block(x + magnification / 2, y + magnification / 2, small_mouse1);
        x11_define_mouse(small_mouse2, small_mouse1, 0, 0);
    }
}

void LENS::move_mouse_ptr(int x, int y) {
    if (!saved) {
        show_at(x, y);
        return;
    }
    const int w = right - left + 1, h = bottom - top + 1;
    // Working from the old position restores and reads just the strips that changed instead of the
    // whole square. The old lens picture stays on the screen meanwhile and is covered by draw_lens
    // at the end.
    int px = last_x, py = last_y;

    // Sideways: put back the columns left behind, shift, read the columns
    // newly covered (all of them after a jump wider than the square).
    int dx = x - px;
    if (dx != 0) {
        int n = dx > 0 ? dx : -dx;
        if (n > w)
            n = w;
        SCRN_BLK *fresh;
        if (dx > 0) {
            // For a move of 3 to the right, saved columns 0 to 2 go back to the screen before the
            // shift drops them. Screen columns x + 31 to x + 33, which the old square did not
            // cover, then fill columns 65 to 67.
            SCRN_BLK *back = extract_block(saved, 0, 0, n, h);
            put_block(px + left, py + top, back);
            free(back);
            shift_block_left(saved, n);
            fresh = get_block_regardless(x + right - n + 1, py + top, x + right, py + bottom);
            merge_block(saved, fresh, w - n, 0);
        } else {
            SCRN_BLK *back = extract_block(saved, w - n, 0, n, h);
            put_block(px + right - n + 1, py + top, back);
            free(back);
            shift_block_right(saved, n);
            fresh = get_block_regardless(x + left, py + top, x + left + n - 1, py + bottom);
            merge_block(saved, fresh, 0, 0);
        }
        free(fresh);
    }

    // Then up or down, at the new x.
    int dy = y - py;
    if (dy != 0) {
        int n = dy > 0 ? dy : -dy;
        if (n > h)
            n = h;
        SCRN_BLK *fresh;
        if (dy > 0) {
            // By now saved matches the new x but still the old y, hence x with py here.
            SCRN_BLK *back = extract_block(saved, 0, 0, w, n);
            put_block(x + left, py + top, back);
            free(back);
            shift_block_up(saved, n);
            fresh = get_block_regardless(x + left, y + bottom - n + 1, x + right, y + bottom);
            merge_block(saved, fresh, 0, h - n);
        } else {
            SCRN_BLK *back = extract_block(saved, 0, h - n, w, n);
            put_block(x + left, py + bottom - n + 1, back);
            free(back);
            shift_block_down(saved, n);
            fresh = get_block_regardless(x + left, y + top, x + right, y + top + n - 1);
            merge_block(saved, fresh, 0, 0);
        }
        free(fresh);
    }
    last_x = x;
    last_y = y;
    draw_lens();
}

void LENS::mouse_moved(MOUSE *current, MOUSE *) {
    if (current)
        move_mouse_ptr(current->x, current->y);
}

void LENS::zone_activated(MOUSE *current, MOUSE *) {
    if (current)
        show_at(current->x, current->y);
}

void LENS::zone_deactivated(MOUSE *, MOUSE *) { take_off(); }

// The callback may paint where the square lies, or delete the lens: the
// square is taken off around it and shown again, over what was painted,
// when the lens is still there.
void LENS::press(TASK_MOUSE_FUNC f, MOUSE *current, MOUSE *previous) {
    // Read before take_off clears saved; a lens that was hidden stays hidden afterwards.
    bool shown = saved != nullptr;
    int x = current ? current->x : last_x, y = current ? current->y : last_y;
    take_off();
    bool gone = false;
    deleted_flag = &gone;
    call_task(receiver, f, current, previous);
    // After deletion no member may be touched, so the flag lives on the stack. For the same reason
    // x and y are locals.
    if (gone)
        return;
    // The flag's variable ends with this call, so the pointer to it must not remain.
    deleted_flag = nullptr;
    if (shown)
        show_at(x, y);
}

void LENS::left_pressed(MOUSE *current, MOUSE *previous) { press(left_cb, current, previous); }
void LENS::middle_pressed(MOUSE *current, MOUSE *previous) { press(middle_cb, current, previous); }
void LENS::right_pressed(MOUSE *current, MOUSE *previous) { press(right_cb, current, previous); }
