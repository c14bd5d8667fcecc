// The image's editing modes on its grid zone: pen, paint and copy, and the
// pixel change they all go through.
#include <cstdlib>
#include <cstring>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/line.h"
#include "shapes/image.h"
#include "toolkit/dwin_object_hooks.h"
#include "toolkit/mouse.h"
#include "toolkit/palette_window.h"

// Mouse events on the image's grid zone become changes of single source pixels. A launch method
// gets the focus, then the mode method installs its handlers through set_grid_handlers, which
// first clears those of the mode before; some handlers swap in others as a button goes down or up.
// Pointer positions turn into source coordinates through source_x and source_y, and every change
// to the picture ends in set_pixel, run inside in_window_clip. The copied block is static, so what
// is taken from one image can be put into another; it is null until the first copy.
SCRN_BLK *IMAGE_OBJECT::image_copy_param = nullptr;

// Pixels change while a handler of the grid zone runs; they are drawn
// within the window's picture area like every drawing of its objects.
template <class F> void IMAGE_OBJECT::in_window_clip(F f) {
    // The clip is pushed through a hook, so it is popped only on the path that pushed it. With no
    // window or no hook, f still runs, under whatever clip is in force, because the pixel change
    // must happen either way.
    DWIN *w = window();
    if (w && dwin_object_hooks.push_clip_region) {
        dwin_object_hooks.push_clip_region(w);
        f();
        pop_clip_region();
        return;
    }
    f();
}

void IMAGE_OBJECT::set_pixel(int x, int y, int c) {
    SCRN_BLK *b = source.get_image();
    // Callers may pass coordinates outside the picture; they are dropped here, before the address
    // is formed.
    if (x < 0 || y < 0 || x >= b->xlen || y >= b->ylen) return;
    // The pixels follow the block's header directly, one byte each, row after row: in a picture
    // 100 wide, pixel (5, 2) is byte 205.
    unsigned char *p = reinterpret_cast<unsigned char *>(b + 1) + (size_t)y * b->xlen + x;
    // An unchanged pixel neither marks the image dirty nor redraws, which keeps a drag over
    // finished pixels cheap.
    if (*p == (unsigned char)c) return;
    *p = (unsigned char)c;
    dirty = 1;
    // The big pixel shows the change at once, with its share of the grid
    // when the grid is drawn.
    if (!grid_zone_arr || (size_t)x + 1 >= xarr.size() || (size_t)y + 1 >= yarr.size()) return;
    int L = area_left + xarr[(size_t)x], R = area_left + xarr[(size_t)x + 1];
    int T = area_top + yarr[(size_t)y], B = area_top + yarr[(size_t)y + 1];
    int top = T + 1 < B ? T + 1 : B;
    // The zooms are 16.16 fixed point, so the shift leaves the whole part. At 7 or less on either
    // axis the pixel is filled without grid lines.
    if ((x_zoom >> 16) <= 7 || (y_zoom >> 16) <= 7) {
        draw_solid_box(L + 1 < R ? L + 1 : R, top, R, B, c);
        return;
    }
    // With boundaries at L = 140 and R = 156 the box spans 140 to 155, and column 156 is left to
    // the next pixel's grid line. The comparisons keep a very narrow pixel from turning its box
    // inside out.
    int right = R - 1 > L ? R - 1 : L;
    draw_solid_box(L, top, right, B, c);
    // Grid lines use colour 0, except around a pixel that is itself 0, where 15 keeps them
    // visible.
    int line = c == 0 ? 15 : 0;
    draw_line(L, top, L, B, line);
    draw_line(L, B, right, B, line);
}

void IMAGE_OBJECT::display_coord(int x, int y) {
    // The pushed region is only there for reset_clip_region to replace, so the text is not cut by
    // the caller's clip, which the pop brings back.
    push_clip_region(0, 0, 0, 0);
    reset_clip_region();
    write_debug_str(500, 650, "%4d %4d", x, y);
    pop_clip_region();
}

void IMAGE_OBJECT::set_grid_handlers(TASK_MOUSE_FUNC left_press, TASK_MOUSE_FUNC left_release,
                                     TASK_MOUSE_FUNC right_press, TASK_MOUSE_FUNC right_release, int rubber_box) {
    if (!grid_zone) return;
    // Clearing first matters because a mode sets only some events: a pen's movement handler would
    // otherwise live on in the next mode.
    grid_zone->reset_all_mouse_events();
    if (rubber_box) {
        grid_zone->set_obj_draw_mouse_ptr(&TASK::draw_rbox_mouse_ptr);
        grid_zone->set_obj_erase_mouse_ptr(&TASK::erase_rbox_mouse_ptr);
    } else {
        grid_zone->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
        grid_zone->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
    }
    grid_zone->set_obj_left_button_pressed(left_press);
    grid_zone->set_obj_left_button_released(left_release);
    grid_zone->set_obj_right_button_pressed(right_press);
    grid_zone->set_obj_right_button_released(right_release);
}

// Orders the left button's point and the current one into inclusive corners. Source points (12, 3)
// and (5, 9) give x from 5 to 12 and y from 3 to 9, whichever way the drag went.
void IMAGE_OBJECT::dragged_rectangle(MOUSE *m, int *x1, int *y1, int *x2, int *y2) const {
    int ax = source_x(m->left_x), ay = source_y(m->left_y), bx = source_x(m->x), by = source_y(m->y);
    *x1 = ax < bx ? ax : bx;
    *x2 = ax < bx ? bx : ax;
    *y1 = ay < by ? ay : by;
    *y2 = ay < by ? by : ay;
}

// ---------------------------------------------------------------- launching
// Each mode needs the focus first: the grid zone comes up with it.
void IMAGE_OBJECT::launch_use_pen() {
    if (!focus) send_connect_signal();
    use_pen();
}
void IMAGE_OBJECT::launch_paint_image() {
    if (!focus) send_connect_signal();
    paint_image();
}
void IMAGE_OBJECT::launch_copy_image() {
    if (!focus) send_connect_signal();
    copy_image();
}

// ---------------------------------------------------------------- pen
void IMAGE_OBJECT::use_pen() {
    set_grid_handlers(task_func(&IMAGE_OBJECT::pen_draw_enabled), task_func(&IMAGE_OBJECT::pen_draw_disabled),
                      task_func(&IMAGE_OBJECT::pen_erase_enabled), task_func(&IMAGE_OBJECT::pen_erase_disabled), 0);
}

void IMAGE_OBJECT::pen_draw_enabled(MOUSE *m, MOUSE *p) {
    if (grid_zone) grid_zone->set_obj_mouse_moved_while_left_button_down(task_func(&IMAGE_OBJECT::pen_draw));
    // Drawing once here lets a click without movement set a pixel; the handler installed above
    // only serves later movement.
    pen_draw(m, p);
}
void IMAGE_OBJECT::pen_draw_disabled(MOUSE *, MOUSE *) {
    if (grid_zone) grid_zone->set_obj_mouse_moved_while_left_button_down(&TASK::dummy_func);
}
void IMAGE_OBJECT::pen_draw(MOUSE *m, MOUSE *) {
    int x = source_x(m->x), y = source_y(m->y);
    display_coord(x, y);
    in_window_clip([&] { set_pixel(x, y, PALETTE::primary_colour); });
}

void IMAGE_OBJECT::pen_erase_enabled(MOUSE *m, MOUSE *p) {
    if (grid_zone) grid_zone->set_obj_mouse_moved_while_right_button_down(task_func(&IMAGE_OBJECT::pen_erase));
    pen_erase(m, p);
}
void IMAGE_OBJECT::pen_erase_disabled(MOUSE *, MOUSE *) {
    if (grid_zone) grid_zone->set_obj_mouse_moved_while_right_button_down(&TASK::dummy_func);
}
void IMAGE_OBJECT::pen_erase(MOUSE *m, MOUSE *) {
    int x = source_x(m->x), y = source_y(m->y);
    display_coord(x, y);
    in_window_clip([&] { set_pixel(x, y, PALETTE::secondry_colour); });
}

// ---------------------------------------------------------------- paint
void IMAGE_OBJECT::paint_image() {
    // The palette editor holds the translation table the paint uses; when
    // the settings give it no layout it says so and the table stays.
    PALETTE::open("palette", 0);
    set_grid_handlers(task_func(&IMAGE_OBJECT::enter_paint_image_mode), &TASK::dummy_func, &TASK::dummy_func,
                      &TASK::dummy_func, 0);
}

// While the left button is held, the rubber box shows the area and a right press paints it. The
// release handler puts the solid pointer back and makes the right button idle again.
void IMAGE_OBJECT::enter_paint_image_mode(MOUSE *, MOUSE *) {
    if (!grid_zone) return;
    grid_zone->set_obj_draw_mouse_ptr(&TASK::draw_rbox_mouse_ptr);
    grid_zone->set_obj_erase_mouse_ptr(&TASK::erase_rbox_mouse_ptr);
    grid_zone->set_obj_left_button_released(task_func(&IMAGE_OBJECT::exit_paint_image_mode));
    grid_zone->set_obj_right_button_pressed(task_func(&IMAGE_OBJECT::paint_confirm_func));
}
void IMAGE_OBJECT::exit_paint_image_mode(MOUSE *, MOUSE *) {
    if (!grid_zone) return;
    grid_zone->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
    grid_zone->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
    grid_zone->set_obj_left_button_pressed(task_func(&IMAGE_OBJECT::enter_paint_image_mode));
    grid_zone->set_obj_right_button_pressed(&TASK::dummy_func);
}

void IMAGE_OBJECT::paint_confirm_func(MOUSE *m, MOUSE *) {
    int x1, y1, x2, y2;
    dragged_rectangle(m, &x1, &y1, &x2, &y2);
    const unsigned char *px = reinterpret_cast<const unsigned char *>(source.get_image() + 1);
    int w = source.get_image()->xlen;
    in_window_clip([&] {
        // The translation works in place. Each pixel is read before it is written and visited once
        // per press, so no value goes through the table twice; another right press translates the
        // area again.
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) set_pixel(x, y, PALETTE::xlat_tbl[px[(size_t)y * w + x]]);
    });
}

// ---------------------------------------------------------------- copy
void IMAGE_OBJECT::copy_image() {
    set_grid_handlers(task_func(&IMAGE_OBJECT::enter_copy_image_mode), &TASK::dummy_func,
                      task_func(&IMAGE_OBJECT::copy_to_image), &TASK::dummy_func, 0);
}

// The right button changes meaning with the left: held down, a right press takes the boxed area;
// released, it puts the block at the pointer.
void IMAGE_OBJECT::enter_copy_image_mode(MOUSE *, MOUSE *) {
    if (!grid_zone) return;
    grid_zone->set_obj_draw_mouse_ptr(&TASK::draw_rbox_mouse_ptr);
    grid_zone->set_obj_erase_mouse_ptr(&TASK::erase_rbox_mouse_ptr);
    grid_zone->set_obj_left_button_released(task_func(&IMAGE_OBJECT::exit_copy_image_mode));
    grid_zone->set_obj_right_button_pressed(task_func(&IMAGE_OBJECT::copy_from_image));
}
void IMAGE_OBJECT::exit_copy_image_mode(MOUSE *, MOUSE *) {
    if (!grid_zone) return;
    grid_zone->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
    grid_zone->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
    grid_zone->set_obj_left_button_pressed(task_func(&IMAGE_OBJECT::enter_copy_image_mode));
    grid_zone->set_obj_right_button_pressed(task_func(&IMAGE_OBJECT::copy_to_image));
}

void IMAGE_OBJECT::copy_from_image(MOUSE *m, MOUSE *) {
    int x1, y1, x2, y2;
    dragged_rectangle(m, &x1, &y1, &x2, &y2);
    SCRN_BLK *src = source.get_image();
    // Leaving before the free keeps the earlier block when the picture is empty.
    if (src->xlen == 0 || src->ylen == 0) return;
    free(image_copy_param);
    // Both corners belong to the area, so x from 2 to 5 is 4 pixels wide.
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    image_copy_param = mak_scrn_blk(w, h);
    const unsigned char *from = reinterpret_cast<const unsigned char *>(src + 1);
    unsigned char *to = reinterpret_cast<unsigned char *>(image_copy_param + 1);
    // Rows are copied singly because the block's rows are w bytes apart and the picture's are xlen
    // apart.
    for (int i = 0; i < h; i++) memcpy(to + (size_t)i * w, from + (size_t)(y1 + i) * src->xlen + x1, (size_t)w);
}

void IMAGE_OBJECT::copy_to_image(MOUSE *m, MOUSE *) {
    SCRN_BLK *src = source.get_image(), *blk = image_copy_param;
    if (!blk || src->xlen == 0 || src->ylen == 0) return;
    int x = source_x(m->x), y = source_y(m->y);
    if (x >= src->xlen || y >= src->ylen) return;
    const unsigned char *bp = reinterpret_cast<const unsigned char *>(blk + 1);
    in_window_clip([&] {
        // The block's top left pixel lands at the pointer, and the part beyond the right or bottom
        // edge is cut: a block 10 wide put at x = 95 of a picture 100 wide writes 5 columns.
        for (int i = 0; i < blk->ylen && y + i < src->ylen; i++)
            for (int j = 0; j < blk->xlen && x + j < src->xlen; j++)
                set_pixel(x + j, y + i, bp[(size_t)i * blk->xlen + j]);
    });
}
