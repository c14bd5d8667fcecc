// Overlapping base frames: raising with the exchange of saved images, the
// active border, move and resize drags, and the layout of frames.
#include <cstdlib>
#include <cstring>

#include "raster/block.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/err_log.h"
#include "toolkit/control_frame.h"
#include "toolkit/pointer.h"

namespace {

// Copies a w x h rectangle between two blocks, cut to both.
void copy_blk_rect(const SCRN_BLK *src, int sx, int sy, SCRN_BLK *dst, int dx, int dy, int w, int h) {
    if (!src || !dst)
        return;
    // A negative start on one side is cut from the width and pushes the other side along, so
    // pixels stay paired: sx = -3, dx = 5, w = 10 becomes sx = 0, dx = 8, w = 7. The far ends are
    // cut afterwards, once both starts are final.
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    if (sx + w > blk_xlen(src)) w = blk_xlen(src) - sx;
    if (sy + h > blk_ylen(src)) h = blk_ylen(src) - sy;
    if (dx + w > blk_xlen(dst)) w = blk_xlen(dst) - dx;
    if (dy + h > blk_ylen(dst)) h = blk_ylen(dst) - dy;
    if (w <= 0 || h <= 0)
        return;
    // Blocks hold one byte per pixel, with rows packed at blk_xlen bytes. The two blocks may
    // differ in width, so each row is copied on its own with each block's own row length.
    const unsigned char *s = blk_pixels(src);
    unsigned char *d = blk_pixels(dst);
    for (int r = 0; r < h; r++)
        memcpy(d + (long)(dy + r) * blk_xlen(dst) + dx, s + (long)(sy + r) * blk_xlen(src) + sx, (size_t)w);
}

// The screen over a rectangle into a block at the rectangle's place
// relative to (bx, by).
void screen_into_blk(SCRN_BLK *dst, int bx, int by, int x1, int y1, int x2, int y2) {
    if (x1 > x2 || y1 > y2)
        return;
    SCRN_BLK *piece = get_block_regardless(x1, y1, x2, y2);
    // The offset x1 - bx may be negative or reach past dst, because copy_blk_rect cuts it. xredraw
    // relies on this when a step is wider than the frame.
    copy_blk_rect(piece, 0, 0, dst, x1 - bx, y1 - by, blk_xlen(piece), blk_ylen(piece));
    free(piece);
}

// Puts the part of a block that lies at (x1, y1)-(x2, y2) on the screen,
// where the block's top left is at (bx, by).
void blk_onto_screen(SCRN_BLK *src, int bx, int by, int x1, int y1, int x2, int y2) {
    if (x1 > x2 || y1 > y2)
        return;
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    SCRN_BLK *piece = mak_scrn_blk(w, h);
    // The copy may fill only part of the piece, so it is zeroed first; pixels outside src then
    // show as 0 instead of leftover memory.
    set_block(piece, 0, 0, w, h, 0);
    copy_blk_rect(src, x1 - bx, y1 - by, piece, 0, 0, w, h);
    put_block(x1, y1, piece);
    free(piece);
}

// Edges are inclusive, so rectangles that share a single column do overlap. The result is written
// to out even when the answer is false, so use it only after true.
bool overlap(const RECT &a, int x1, int y1, int x2, int y2, RECT &out) {
    out = a;
    out.x1 = a.x1 > x1 ? a.x1 : x1;
    out.y1 = a.y1 > y1 ? a.y1 : y1;
    out.x2 = a.x2 < x2 ? a.x2 : x2;
    out.y2 = a.y2 < y2 ? a.y2 : y2;
    return out.x1 <= out.x2 && out.y1 <= out.y2;
}

int sign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

// ---------------------------------------------------------------------------
// Raising

void CONTROL_FRAME::frame_to_top() {
    if (has_frame_focus())
        return;
    int pos = stack_position();
    if (pos < 0)
        X_FATAL("base CONTROL_FRAME cannot be found in ctl_frame_stk\n");
    frame_to_top(pos);
}

// Positions count from 1 at the bottom while get_control_frame counts from 0, hence a - 1. The
// saved images are exchanged while stack and screen still have the old order; only then does the
// stack change and the frame get drawn.
void CONTROL_FRAME::frame_to_top(int a) {
    int cnt = get_count();
    if (a < 1 || a > cnt || get_control_frame(a - 1) != this)
        X_FATAL("invalid frame_indx\n");
    if (a == cnt)
        return;
    // The old top must lose its active border before the screen is read below. Otherwise this
    // frame's saved image would hold the active colours and bring them back when the frame moves
    // away.
    get_control_frame(cnt - 1)->remove_frame_focus_colour();

    // V: the parts of this frame visible now; H: the parts hidden by the
    // frames above it.
    JSECT_RECT *v = get_exposed(a);
    JSECT_RECT h(x1, y1, x2, y2, *v);
    JSECT_RECT r(h);

    // Where a frame above holds this frame's pixels in its saved image, it
    // now gets what lies beneath this frame.
    for (int g = a + 1; g <= cnt && r.get_cnt() > 0; g++) {
        // Going upwards, the first frame that covers a hidden pixel is the one whose saved image
        // holds this frame's pixel there. With A, B and C stacked over one point and A raised, B
        // receives A's saved pixel, C keeps B's, and A later takes C's from the screen.
        CONTROL_FRAME *gf = get_control_frame(g - 1);
        int n = r.get_cnt();
        RECT *pieces = new RECT[(size_t)n];
        int np = 0;
        for (int i = 0; i < n; i++) {
            RECT o;
            if (overlap(r.get_seg(i), gf->x1, gf->y1, gf->x2, gf->y2, o))
                pieces[np++] = o;
        }
        // The overlaps were gathered beforehand because isect changes r's pieces. Taking each one
        // out of r stops higher frames from being changed at the same pixels: their saved images
        // hold another covering frame there, not this one.
        for (int i = 0; i < np; i++) {
            const RECT &o = pieces[i];
            if (saved_image && gf->saved_image)
                copy_blk_rect(saved_image, o.x1 - x1, o.y1 - y1, gf->saved_image, o.x1 - gf->x1, o.y1 - gf->y1,
                              o.x2 - o.x1 + 1, o.y2 - o.y1 + 1);
            r.isect(o.x1, o.y1, o.x2, o.y2);
        }
        delete[] pieces;
    }

    // This frame will lie over what the screen shows in the hidden parts.
    if (saved_image)
        for (int i = 0; i < h.get_cnt(); i++) {
            RECT s = h.get_seg(i);
            screen_into_blk(saved_image, x1, y1, s.x1, s.y1, s.x2, s.y2);
        }

    // v and h had to be worked out before this call, since afterwards nothing lies above the frame
    // and its old position is no longer valid. From here on has_frame_focus() is true, also during
    // the drawing below.
    move_to_stack_top();

    for (int i = 0; i < h.get_cnt(); i++) {
        RECT s = h.get_seg(i);
        draw_clipped(s.x1, s.y1, s.x2, s.y2);
    }
    // Parts that were already visible keep their contents and need only the new border colours.
    // pop_clip_region runs whatever push_clip_region answers, so the two calls stay paired.
    for (int i = 0; i < v->get_cnt(); i++) {
        RECT s = v->get_seg(i);
        if (push_clip_region(s.x1, s.y1, s.x2, s.y2))
            add_frame_focus_colour();
        pop_clip_region();
    }
    delete v;
    move_zone_arr_to_top();
}

// ---------------------------------------------------------------------------
// Active border

void CONTROL_FRAME::build_active_border_zones() {
    // Indexed like border_zone: 0 is the interior, 1 to 4 are the corners and 5 is the whole
    // frame. Entry 0 is not read, since the interior gets pointer functions but no press handler.
    static const TASK_MOUSE_FUNC press[6] = {
        nullptr,
        task_func(&CONTROL_FRAME::activate_resize_frame_TL),
        task_func(&CONTROL_FRAME::activate_resize_frame_TR),
        task_func(&CONTROL_FRAME::activate_resize_frame_BL),
        task_func(&CONTROL_FRAME::activate_resize_frame_BR),
        task_func(&CONTROL_FRAME::activate_move_frame),
    };
    for (int i = 0; i < 6; i++) {
        // Zones that exist are kept, so a repeated call creates just the missing ones and then
        // places them all again.
        if (border_zone[i])
            continue;
        ZONE *z = new ZONE();
        z->set_context(static_cast<TASK *>(this));
        if (i == 0) {
            z->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
            z->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
        } else if (i < 5) {
            z->set_obj_draw_mouse_ptr(&TASK::draw_resize_mouse_ptr);
            z->set_obj_erase_mouse_ptr(&TASK::erase_resize_mouse_ptr);
            z->set_obj_left_button_pressed(press[i]);
        } else {
            z->set_obj_draw_mouse_ptr(&TASK::draw_move_mouse_ptr);
            z->set_obj_erase_mouse_ptr(&TASK::erase_move_mouse_ptr);
            z->set_obj_left_button_pressed(press[i]);
        }
        border_zone[i] = z;
        append_zone(z);
    }
    set_active_border_control_coord(x1, y1, x2, y2);
}

void CONTROL_FRAME::set_active_border_control_coord(int bx1, int by1, int bx2, int by2) {
    // The rows follow the order of border_zone. A frame at (100, 50)-(299, 199) gets the interior
    // (106, 56)-(293, 193) and the top left corner (100, 50)-(110, 60), which is 11 pixels square
    // because edges are inclusive. Corners and interior overlap, and both lie within the last
    // region.
    const int r[6][4] = {
        {bx1 + 6, by1 + 6, bx2 - 6, by2 - 6},  {bx1, by1, bx1 + 10, by1 + 10}, {bx2 - 10, by1, bx2, by1 + 10},
        {bx1, by2 - 10, bx1 + 10, by2},        {bx2 - 10, by2 - 10, bx2, by2}, {bx1, by1, bx2, by2},
    };
    for (int i = 0; i < 6; i++)
        if (border_zone[i])
            border_zone[i]->set_region(r[i][0], r[i][1], r[i][2], r[i][3]);
}

// ---------------------------------------------------------------------------
// Drags

void CONTROL_FRAME::create_drag_layer(TASK_PTR_FUNC draw_ptr, TASK_PTR_FUNC erase_ptr, TASK_MOUSE_FUNC moved,
                                      TASK_MOUSE_FUNC done) {
    delete_drag_layer();
    ZONE *z = new ZONE();
    // The zone spans the whole screen, so a pointer that runs ahead of the frame is still over it
    // and the drag goes on.
    z->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    z->set_context(static_cast<TASK *>(this));
    z->set_obj_draw_mouse_ptr(draw_ptr);
    z->set_obj_erase_mouse_ptr(erase_ptr);
    z->set_obj_mouse_moved(moved);
    z->set_obj_left_button_released(done);
    // Losing the zone ends the drag just as releasing the button does, so the layer and the moving
    // image are not left behind.
    z->set_obj_zone_deactivated(done);
    drag_zone_arr = new ZONE_ARR();
    drag_zone_arr->push(z);
    ZONE_ARR::push_zone_layer(drag_zone_arr);
}

void CONTROL_FRAME::delete_drag_layer() {
    if (!drag_zone_arr)
        return;
    // The done handler is detached first. If deleting the layer reported a deactivation, that
    // handler would call delete_drag_layer again while drag_zone_arr still points to the array
    // being deleted.
    for (int i = 0; i < drag_zone_arr->get_cnt(); i++)
        if (ZONE *z = drag_zone_arr->get(i))
            z->set_obj_zone_deactivated(&TASK::dummy_func);
    delete drag_zone_arr;
    drag_zone_arr = nullptr;
}

void CONTROL_FRAME::activate_move_frame(MOUSE *, MOUSE *) {
    create_drag_layer(&TASK::draw_move_mouse_ptr, &TASK::erase_move_mouse_ptr,
                      task_func(&CONTROL_FRAME::mouse_moved_while_move_frame_active),
                      task_func(&CONTROL_FRAME::deactivate_move_frame));
}

void CONTROL_FRAME::mouse_moved_while_move_frame_active(MOUSE *current, MOUSE *previous) {
    // The distance is measured from the previous mouse position, not from the start of the drag,
    // so each event moves the frame by one more step.
    move(current->x - previous->x, current->y - previous->y);
}

void CONTROL_FRAME::deactivate_move_frame(MOUSE *, MOUSE *) {
    delete_drag_layer();
    // The image serves one drag only. The frame's contents may change before the next drag, which
    // must start from a fresh copy.
    release_image();
}

// Each of these four functions moves just the two edges that meet at its corner. They add to the
// edges, so a second call with a correction takes back part of the first.
void CONTROL_FRAME::adjust_bounding_rectangle_TL(int &ax1, int &ay1, int &, int &, int dx, int dy) {
    ax1 += dx;
    ay1 += dy;
}
void CONTROL_FRAME::adjust_bounding_rectangle_TR(int &, int &ay1, int &ax2, int &, int dx, int dy) {
    ax2 += dx;
    ay1 += dy;
}
void CONTROL_FRAME::adjust_bounding_rectangle_BL(int &ax1, int &, int &, int &ay2, int dx, int dy) {
    ax1 += dx;
    ay2 += dy;
}
void CONTROL_FRAME::adjust_bounding_rectangle_BR(int &, int &, int &ax2, int &ay2, int dx, int dy) {
    ax2 += dx;
    ay2 += dy;
}

void CONTROL_FRAME::activate_resize_frame_TL(MOUSE *, MOUSE *) {
    activate_resize_frame(&CONTROL_FRAME::adjust_bounding_rectangle_TL);
}
void CONTROL_FRAME::activate_resize_frame_TR(MOUSE *, MOUSE *) {
    activate_resize_frame(&CONTROL_FRAME::adjust_bounding_rectangle_TR);
}
void CONTROL_FRAME::activate_resize_frame_BL(MOUSE *, MOUSE *) {
    activate_resize_frame(&CONTROL_FRAME::adjust_bounding_rectangle_BL);
}
void CONTROL_FRAME::activate_resize_frame_BR(MOUSE *, MOUSE *) {
    activate_resize_frame(&CONTROL_FRAME::adjust_bounding_rectangle_BR);
}

void CONTROL_FRAME::activate_resize_frame(RESIZE_CORNER_FUNC corner) {
    resize_corner = corner;
    create_drag_layer(&TASK::draw_resize_mouse_ptr, &TASK::erase_resize_mouse_ptr,
                      task_func(&CONTROL_FRAME::mouse_moved_while_resize_frame_active),
                      task_func(&CONTROL_FRAME::deactivate_resize_frame));
}

void CONTROL_FRAME::mouse_moved_while_resize_frame_active(MOUSE *current, MOUSE *previous) {
    if (!resize_corner)
        return;
    int dx = current->x - previous->x, dy = current->y - previous->y;
    int nx1 = x1, ny1 = y1, nx2 = x2, ny2 = y2;
    (this->*resize_corner)(nx1, ny1, nx2, ny2, dx, dy);
    // The corner function has changed only local copies so far; the frame keeps its old edges
    // until the limits have been applied.
    long w = (long)nx2 - nx1 + 1, h = (long)ny2 - ny1 + 1;
    int cx = 0, cy = 0;
    // The sign of the step makes one formula serve left and right edges. With min_width 100 and a
    // width of 105, pulling the right edge by dx = -12 gives w = 93 and cx = +7; pushing the left
    // edge by dx = 12 gives cx = -7. Both end at 100. An axis without movement gets no correction.
    if (w < min_width)
        cx = sign(dx) * (int)(w - min_width);
    else if (w > max_width)
        cx = sign(dx) * (int)(max_width - w);
    if (h < min_height)
        cy = sign(dy) * (int)(h - min_height);
    else if (h > max_height)
        cy = sign(dy) * (int)(max_height - h);
    if (cx || cy) {
        // The pointer is set back by the same amount as the edges, so it stays at the corner
        // instead of drifting away once a limit is reached.
        current->x += cx;
        current->y += cy;
        ZONE::set_mouse_coord(current->x, current->y);
        (this->*resize_corner)(nx1, ny1, nx2, ny2, cx, cy);
    }
    if (current->x == previous->x && current->y == previous->y)
        return;
    int d1 = nx1 - x1, d2 = ny1 - y1, d3 = nx2 - x2, d4 = ny2 - y2;
    if (!d1 && !d2 && !d3 && !d4)
        return;
    // resize_redraw must come first: it reads the old edges from x1 to y2 and the screen as it
    // was. The layout then changes the edges, and drawing comes last, over background that is
    // already saved.
    resize_redraw(d1, d2, d3, d4);
    resize_control_parent_relative(d1, d2, d3, d4);
    draw();
}

void CONTROL_FRAME::deactivate_resize_frame(MOUSE *, MOUSE *) {
    delete_drag_layer();
    release_image();
}

// ---------------------------------------------------------------------------
// Moving

void CONTROL_FRAME::move(int dx, int dy) { redraw(x1 + dx, y1 + dy); }

void CONTROL_FRAME::release_image() {
    if (moving_image) {
        free(moving_image);
        moving_image = nullptr;
    }
}

void CONTROL_FRAME::redraw(int new_x1, int new_y1) {
    if (is_nested())
        return;
    if (new_x1 == x1 && new_y1 == y1)
        return;
    // The first step of a drag copies the frame from the screen, and later steps reuse the copy.
    // vis_xoff and vis_xlen tell which part was inside the clip region: a frame spanning x = -20
    // to 179, clipped at 0, gives offset 20 and length 180.
    if (!moving_image) {
        moving_image = get_block(x1, y1, x2, y2);
        int cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
        if (clip_xy(cx1, cy1, cx2, cy2) && cx1 <= cx2 && cy1 <= cy2) {
            vis_xlen = cx2 - cx1 + 1;
            vis_ylen = cy2 - cy1 + 1;
            vis_xoff = cx1 - x1;
            vis_yoff = cy1 - y1;
        } else {
            vis_xlen = vis_ylen = vis_xoff = vis_yoff = 0;
        }
    }
    if (!saved_image)
        X_FATAL("no saved image\n");
    check_corners("redraw");

    int dx = new_x1 - x1, dy = new_y1 - y1;
    // This runs before the frame's image is put down, because it reads from the screen the
    // background that the frame is about to cover. Equal deltas for opposite edges then move the
    // frame without resizing it.
    xredraw(x1, y1, new_x1, new_y1);
    reposition_control(dx, dy, dx, dy);
    int w = x2 - x1 + 1, h = y2 - y1 + 1;

    if (vis_xlen > 0 && vis_ylen > 0)
        put_block(x1 + vis_xoff, y1 + vis_yoff, moving_image);
    // If the frame with offset 20 moves right to x = 0, the image fills columns 20 to 199 and
    // columns 0 to 19 must be drawn. The pieces are the clip region less the image, cut to the
    // frame.
    if (vis_xoff != 0 || vis_yoff != 0 || vis_xlen < w || vis_ylen < h) {
        // Draw what the moving image did not cover.
        JSECT_RECT pieces(clip_region.x1, clip_region.y1, clip_region.x2, clip_region.y2);
        if (vis_xlen > 0 && vis_ylen > 0)
            pieces.isect(x1 + vis_xoff, y1 + vis_yoff, x1 + vis_xoff + vis_xlen - 1, y1 + vis_yoff + vis_ylen - 1);
        for (int i = 0; i < pieces.get_cnt(); i++) {
            RECT o;
            if (overlap(pieces.get_seg(i), x1, y1, x2, y2, o))
                draw_clipped(o.x1, o.y1, o.x2, o.y2);
        }
    }
    int cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
    if (clip_xy(cx1, cy1, cx2, cy2) && cx1 <= cx2 && cy1 <= cy2) {
        // More of the frame is visible now than the image holds. Dropping it here, after the gaps
        // were drawn, lets the next step copy the fuller picture.
        if (cx2 - cx1 + 1 > vis_xlen || cy2 - cy1 + 1 > vis_ylen)
            release_image();  // the next step takes a fresh one
    }
}

void CONTROL_FRAME::xredraw(int ox1, int oy1, int new_x1, int new_y1) {
    if (!saved_image)
        X_FATAL("no saved image\n");
    int w = blk_xlen(saved_image), h = blk_ylen(saved_image);
    // The move is done as a horizontal step followed by a vertical one, each uncovering at most
    // one strip; hence two entries. Strips are cut from the saved image before the shift
    // overwrites them.
    struct STRIP {
        SCRN_BLK *blk;
        int x, y;
    } strips[2];
    int ns = 0;

    int dx = new_x1 - ox1;
    if (dx > 0) {
        // With ox1 = 100, w = 200 and dx = 30, the first 30 saved columns return to x = 100 to
        // 129, the rest shift left, and screen columns 300 to 329 fill block columns 170 to 199.
        // For dx = 250, n stops at 200 and the whole image goes back.
        int n = dx < w ? dx : w;
        strips[ns++] = {extract_block(saved_image, 0, 0, n, h), ox1, oy1};
        shift_block_left(saved_image, dx);
        screen_into_blk(saved_image, new_x1, oy1, ox1 + w, oy1, ox1 + w + dx - 1, oy1 + h - 1);
    } else if (dx < 0) {
        int n = -dx < w ? -dx : w;
        strips[ns++] = {extract_block(saved_image, w - n, 0, n, h), ox1 + w - n, oy1};
        shift_block_right(saved_image, -dx);
        screen_into_blk(saved_image, new_x1, oy1, new_x1, oy1, ox1 - 1, oy1 + h - 1);
    }
    // The saved image already stands for the place (new_x1, oy1), so the vertical step uses new_x1
    // throughout. With oy1 = 50, h = 150 and dy = 10, rows 200 to 209 are read into block rows 140
    // to 149.
    int dy = new_y1 - oy1;
    if (dy > 0) {
        int n = dy < h ? dy : h;
        strips[ns++] = {extract_block(saved_image, 0, 0, w, n), new_x1, oy1};
        shift_block_up(saved_image, dy);
        screen_into_blk(saved_image, new_x1, new_y1, new_x1, oy1 + h, new_x1 + w - 1, oy1 + h + dy - 1);
    } else if (dy < 0) {
        int n = -dy < h ? -dy : h;
        strips[ns++] = {extract_block(saved_image, 0, h - n, w, n), new_x1, oy1 + h - n};
        shift_block_down(saved_image, -dy);
        debug("get_block_regardless(%d, %d, %d, %d)\n", new_x1, new_y1, new_x1 + w - 1, oy1 - 1);
        screen_into_blk(saved_image, new_x1, new_y1, new_x1, new_y1, new_x1 + w - 1, oy1 - 1);
    }
    for (int i = 0; i < ns; i++) {
        put_block(strips[i].x, strips[i].y, strips[i].blk);
        free(strips[i].blk);
    }
}

// ---------------------------------------------------------------------------
// Resizing

void CONTROL_FRAME::resize_redraw(int dx1, int dy1, int dx2, int dy2) {
    if (!saved_image)
        X_FATAL("no saved image\n");
    check_corners("resize_redraw");
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    int nx1 = x1 + dx1, ny1 = y1 + dy1, nx2 = x2 + dx2, ny2 = y2 + dy2;
    int nw = nx2 - nx1 + 1, nh = ny2 - ny1 + 1;
    if (nw <= 0 || nh <= 0)
        X_FATAL("image->xlen=%d image->ylen=%d nxlen=%d nylen=%d\n", blk_xlen(saved_image), blk_ylen(saved_image),
                nw, nh);

    // keep is the part of the saved image that both the old and the new rectangle cover. With w =
    // 200, dx1 = 30 and dx2 = -20, it starts at column 30 and is 150 wide.
    int kx = dx1 > 0 ? dx1 : 0, ky = dy1 > 0 ? dy1 : 0;
    int kw = w - kx + (dx2 < 0 ? dx2 : 0), kh = h - ky + (dy2 < 0 ? dy2 : 0);
    SCRN_BLK *keep = nullptr;
    if (kw > 0 && kh > 0)
        keep = extract_block(saved_image, kx, ky, kw, kh);

    // Areas the frame gives up get their background back. This needs the old saved image, so it
    // must precede the growth step, which frees it.
    if (dx1 > 0 || dx2 < 0 || dy1 > 0 || dy2 < 0) {
        JSECT_RECT out(x1, y1, x2, y2);
        out.isect(nx1, ny1, nx2, ny2);
        for (int i = 0; i < out.get_cnt(); i++) {
            RECT s = out.get_seg(i);
            blk_onto_screen(saved_image, x1, y1, s.x1, s.y1, s.x2, s.y2);
        }
    }
    // Areas the frame gains are read from the screen before the frame is drawn over them. One edge
    // may grow while another shrinks, so both steps can run in one call.
    if (dx1 < 0 || dx2 > 0 || dy1 < 0 || dy2 > 0) {
        SCRN_BLK *img = mak_scrn_blk(nw, nh);
        set_block(img, 0, 0, nw, nh, 0);
        JSECT_RECT in(nx1, ny1, nx2, ny2);
        in.isect(x1, y1, x2, y2);
        for (int i = 0; i < in.get_cnt(); i++) {
            RECT s = in.get_seg(i);
            screen_into_blk(img, nx1, ny1, s.x1, s.y1, s.x2, s.y2);
        }
        free(saved_image);
        saved_image = img;
    }
    if (keep) {
        // The sizes match when no edge has grown, and keep then simply becomes the saved image.
        // Otherwise it is copied into the larger block, moved in by the columns and rows gained at
        // the left and top: dx1 = -40 puts it at column 40.
        if (blk_xlen(keep) == nw && blk_ylen(keep) == nh) {
            free(saved_image);
            saved_image = keep;
        } else {
            copy_blk_rect(keep, 0, 0, saved_image, dx1 < 0 ? -dx1 : 0, dy1 < 0 ? -dy1 : 0, blk_xlen(keep),
                          blk_ylen(keep));
            free(keep);
        }
    }
    if (blk_xlen(saved_image) != nw || blk_ylen(saved_image) != nh)
        X_FATAL("image->xlen=%d image->ylen=%d nxlen=%d nylen=%d\n", blk_xlen(saved_image), blk_ylen(saved_image),
                nw, nh);
}

// ---------------------------------------------------------------------------
// Layout

void CONTROL_FRAME::reposition_control(int dx1, int dy1, int dx2, int dy2) {
    CONTROL::reposition_control(dx1, dy1, dx2, dy2);
    reposition_orphan_zones(dx1, dy1, dx2, dy2);
    // Four times -1 marks a focus zone that is switched off. Shifting it by 10 would give 9, 9, 9,
    // 9, which is no longer recognised as the mark.
    if (focus_zone && !(focus_zone->x1 == -1 && focus_zone->y1 == -1 && focus_zone->x2 == -1 && focus_zone->y2 == -1)) {
        focus_zone->x1 += dx1;
        focus_zone->y1 += dy1;
        focus_zone->x2 += dx2;
        focus_zone->y2 += dy2;
    }
    for (int i = 0; i < child_cnt; i++)
        children[i]->reposition_control(dx1, dy1, dx2, dy2);
}

void CONTROL_FRAME::place_control(int dx1, int dy1, int dx2, int dy2) {
    place_control_level++;
    // The old edges are kept so that the children are given the movement that really took place,
    // which need not equal the deltas asked for.
    int ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
    CONTROL::place_control(dx1, dy1, dx2, dy2);
    int m1 = x1 - ox1, m2 = y1 - oy1, m3 = x2 - ox2, m4 = y2 - oy2;
    lay_out_after_edge_moves(m1, m2, m3, m4);
    // The counter makes nested calls wait: the parent-relative coordinates are set once, when the
    // outermost call has finished the layout.
    if (--place_control_level == 0)
        set_parent_relative_coord();
}

void CONTROL_FRAME::resize_control_parent_relative(int dx1, int dy1, int dx2, int dy2) {
    int ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
    CONTROL::resize_control_parent_relative(dx1, dy1, dx2, dy2);
    lay_out_after_edge_moves(x1 - ox1, y1 - oy1, x2 - ox2, y2 - oy2);
}

void CONTROL_FRAME::lay_out_after_edge_moves(int m1, int m2, int m3, int m4) {
    reposition_orphan_zones(m1, m2, m3, m4);
    // The border zones are placed afresh from the new edges because their corner squares keep a
    // fixed size. Children instead get the edge movements and work out their own place.
    set_active_border_control_coord(x1, y1, x2, y2);
    if (focus_zone && !(focus_zone->x1 == -1 && focus_zone->y1 == -1 && focus_zone->x2 == -1 && focus_zone->y2 == -1))
        focus_zone->set_region(x1, y1, x2, y2);
    for (int i = 0; i < child_cnt; i++)
        children[i]->resize_control_parent_relative(m1, m2, m3, m4);
}
