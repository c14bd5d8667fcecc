// The mouse pointer: shapes, the pointer rectangle and the screen copy
// under it.
//
// The shape is shown as the X cursor of the window; the toolkit keeps the
// pointer rectangle and a copy of the screen under it so that code copying
// pixels to the screen can tell whether it touches the pointer.
#ifndef VELM_TOOLKIT_POINTER_H
#define VELM_TOOLKIT_POINTER_H

#include "raster/types.h"
#include "toolkit/mouse.h"

extern int mouse_ptr_x, mouse_ptr_y;     // top-left corner of the pointer rectangle
extern SCRN_BLK *mouse_ptr_and_blk;      // blocks of the current shape (not owned)
extern SCRN_BLK *mouse_ptr_or_blk;
extern SCRN_BLK *save_ptr;               // screen under the pointer while shown

// The shapes: AND block (0 marks the pointer's pixels, 255 the others) and
// OR block (15 white, anything else black).
extern SCRN_BLK *mouse1, *mouse2;                          // solid arrow
extern SCRN_BLK *small_mouse1, *small_mouse2;              // small arrow
extern SCRN_BLK *hand_pointer_1, *hand_pointer_2;          // hand
extern SCRN_BLK *press_pointer_1, *press_pointer_2;        // pressed hand
extern SCRN_BLK *resize_pointer_1, *resize_pointer_2;      // diagonal double arrow
extern SCRN_BLK *move_pointer_1, *move_pointer_2;          // four-way cross
extern SCRN_BLK *drag_object_mouse1, *drag_object_mouse2;  // pointer with object outline

// Builds the shape blocks (done on first use; safe to call again).
void init_mouse_pointers();

void draw_mouse(int x, int y, SCRN_BLK *and_blk, SCRN_BLK *or_blk, int hot_x, int hot_y);
void redraw_mouse();
void erase_mouse(int x, int y);
void erase_mouse();
int mouse_intersects_rectangle(int x1, int y1, int x2, int y2);
int is_mouse_drawn();  // 1 while the pointer is shown (save_ptr set)

// Plain pointer handlers (zone slots); TASK has member twins of each.
void draw_solid_mouse_ptr(MOUSE *m);
void erase_solid_mouse_ptr(MOUSE *m);
void draw_solid_small_mouse_ptr(MOUSE *m);
void erase_solid_small_mouse_ptr(MOUSE *m);
void draw_hand_mouse_ptr(MOUSE *m);
void draw_hand2_mouse_ptr(MOUSE *m);
void erase_hand_mouse_ptr(MOUSE *m);
void draw_resize_mouse_ptr(MOUSE *m);
void erase_resize_mouse_ptr(MOUSE *m);
void draw_move_mouse_ptr(MOUSE *m);
void erase_move_mouse_ptr(MOUSE *m);
void draw_object_mouse_ptr(MOUSE *m);
void erase_object_mouse_ptr(MOUSE *m);
void draw_rbox_mouse_ptr(MOUSE *m);
void erase_rbox_mouse_ptr(MOUSE *m);
void draw_rbox2_mouse_ptr(MOUSE *m);
void erase_rbox2_mouse_ptr(MOUSE *m);

#endif
