// Pointer shapes and the pointer's screen copy.
#include "toolkit/pointer.h"

#include <cstdlib>
#include <cstring>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/cursor.h"
#include "raster/screen.h"
#include "settings/err_log.h"
#include "toolkit/task.h"

// Screen position of the pointer block's top-left pixel, with the hot spot already taken off, so
// it can differ from the mouse position.
int mouse_ptr_x, mouse_ptr_y;
// The blocks last given to draw_mouse. They are borrowed, not owned: redraw_mouse reads the AND
// block's size again on every call, so a block must stay allocated while it is current. Null until
// the first draw.
SCRN_BLK *mouse_ptr_and_blk;
SCRN_BLK *mouse_ptr_or_blk;
// Copy of the screen under the pointer, owned here and released with free(). It doubles as the
// drawn flag: non-null means the pointer counts as drawn, null means it is erased.
SCRN_BLK *save_ptr;

// In each pair below, the name ending in 1 is the OR block and the one ending in 2 is the AND
// block. All stay null until init_mouse_pointers has run.
SCRN_BLK *mouse1, *mouse2;
SCRN_BLK *small_mouse1, *small_mouse2;
SCRN_BLK *hand_pointer_1, *hand_pointer_2;
SCRN_BLK *press_pointer_1, *press_pointer_2;
SCRN_BLK *resize_pointer_1, *resize_pointer_2;
SCRN_BLK *move_pointer_1, *move_pointer_2;
SCRN_BLK *drag_object_mouse1, *drag_object_mouse2;

namespace {

// The shapes, drawn at the size of their AND block:
//   '.' not part of the pointer, '#' black, 'o' white.
// The OR block is the top-left part of the picture of its own size.

const char *const arrow_art[] = {
    "#...............",
    "##..............",
    "#o#.............",
    "#oo#............",
    "#ooo#...........",
    "#oooo#..........",
    "#ooooo#.........",
    "#oooooo#........",
    "#ooooooo#.......",
    "#oooooooo#......",
    "#ooooo#####.....",
    "#oo#oo#.........",
    "#o#.#oo#........",
    "##..#oo#........",
    "#....#o#........",
    ".....###........",
};

// Both blocks of this shape take the full 8 by 8 picture.
const char *const small_arrow_art[] = {
    "#.......",
    "##......",
    "#o#.....",
    "#oo#....",
    "#ooo#...",
    "#o###...",
    "##......",
    "#.......",
};

// The fingertip is in the top-left corner, which is where the 0, 0 hot spot used by draw_hand
// expects it.
const char *const hand_art[] = {
    "###.............................",
    "#oo##...........................",
    "#oooo##.........................",
    ".#ooooo##.......................",
    "..##ooooo#......................",
    "....##oooo#.....................",
    "......#oooo#....................",
    ".......#oooo#...................",
    "........#oooo#..................",
    ".........#oooo#.................",
    "..........#oooo###..............",
    "...........#oooo#o##............",
    "............#oooo#oo###.........",
    ".............#oooo#oo#o##.......",
    "..............#ooooooo#oo#......",
    ".............##oooooooo#oo#.....",
    "............#o#oooooooooooo#....",
    "............#oo#oooooooooooo#...",
    "............#ooo#ooooooooooo#...",
    ".............#oooooooooooooo#...",
    ".............#ooooooooooooooo#..",
    "..............#oooooooooooooo#..",
    "...............#ooooooooooooo#..",
    "................#oooooooooooo#..",
    ".................#ooooooooooo#..",
    "..................#ooooooooo#...",
    "...................#oooooooo#...",
    "....................#oooooo#....",
    ".....................#oooo#.....",
    "......................####......",
    "................................",
    "................................",
};

// The first six rows show the same fingertip as hand_art, and both use hot spot 0, 0, so the tip
// stays in place when the picture changes on a button press.
const char *const press_art[] = {
    "###..................",
    "#oo##................",
    "#oooo##..............",
    ".#ooooo##............",
    "..##ooooo#...........",
    "....##oooo#..........",
    "......#oooo###.......",
    ".......#oooo#o##.....",
    "........#oooo#oo#....",
    ".........#oooo#oo##..",
    "........##ooooo#o#o#.",
    ".......#o#oooooooooo#",
    ".......#oo#ooooooooo#",
    ".......#ooo#oooooooo#",
    "........#ooooooooooo#",
    "........#ooooooooooo#",
    ".........#oooooooooo#",
    ".........#oooooooooo#",
    "..........#ooooooooo#",
    "..........#ooooooooo#",
    "...........#oooooooo#",
    "...........#oooooooo#",
    "............#ooooooo#",
    ".............#oooooo#",
    "..............#ooooo#",
    "...............#ooo#.",
    "................###..",
    ".....................",
};

const char *const resize_art[] = {
    "#########...........",
    "#ooooooo#...........",
    "#oooooo##...........",
    "#ooooo##............",
    "#ooooo##............",
    "#oooooo##...........",
    "#oo##ooo##..........",
    "#o####ooo##.........",
    "###..##ooo##........",
    "......##ooo##.......",
    ".......##ooo##......",
    "........##ooo#######",
    ".........##ooo##ooo#",
    "..........##ooooooo#",
    "...........##oooooo#",
    "...........##oooooo#",
    "...........#ooooooo#",
    "...........#ooooooo#",
    "...........#ooooooo#",
    "...........#########",
};

// Symmetrical about its middle pixel, column 18 of row 18 counted from 0, which
// draw_move_mouse_ptr uses as the hot spot.
const char *const move_art[] = {
    ".................###.................",
    "................##o##................",
    "...............##ooo##...............",
    "..............##ooooo##..............",
    ".............##ooooooo##.............",
    "............##ooooooooo##............",
    "...........##ooooooooooo##...........",
    "...........#ooooooooooooo#...........",
    "...........######ooo######...........",
    "................#ooo#................",
    "................#ooo#................",
    "......###.......#ooo#.......###......",
    ".....##o#.......#ooo#.......#o##.....",
    "....##oo#.......#ooo#.......#oo##....",
    "...##ooo#.......#ooo#.......#ooo##...",
    "..##oooo#.......#ooo#.......#oooo##..",
    ".##ooooo#########ooo#########ooooo##.",
    "##ooooooooooooooooooooooooooooooooo##",
    "#ooooooooooooooooooooooooooooooooooo#",
    "##ooooooooooooooooooooooooooooooooo##",
    ".##ooooo#########ooo#########ooooo##.",
    "..##oooo#.......#ooo#.......#oooo##..",
    "...##ooo#.......#ooo#.......#ooo##...",
    "....##oo#.......#ooo#.......#oo##....",
    ".....##o#.......#ooo#.......#o##.....",
    "......###.......#ooo#.......###......",
    "................#ooo#................",
    "................#ooo#................",
    "...........######ooo######...........",
    "...........#ooooooooooooo#...........",
    "...........##ooooooooooo##...........",
    "............##ooooooooo##............",
    ".............##ooooooo##.............",
    "..............##ooooo##..............",
    "...............##ooo##...............",
    "................##o##................",
    ".................###.................",
};

// An arrow with its tip at the top left, and a dashed outline that runs off the right and bottom
// edges of the picture.
const char *const drag_object_art[] = {
    "#...........................................................",
    "##..........................................................",
    "#o#.........................................................",
    "#oo#........................................................",
    "#ooo#.......................................................",
    "#oooo#......................................................",
    "#ooooo#.....................................................",
    "#oooooo#....................................................",
    "#ooooooo#...................................................",
    "#oooooooo#..................................................",
    "#ooooo#####.................................................",
    "#oo#oo##.......######..######..######..######..######..#####",
    "#o#.#oo#.......#oooo#..#oooo#..#oooo#..#oooo#..#oooo#..#oooo",
    "###.#oo##......######..######..######..######..######..#####",
    "#...##oo#...................................................",
    ".....####....###..........................................##",
    ".............#o#..........................................#o",
    ".............#o#..........................................#o",
    ".............#o#..........................................#o",
    ".............#o#..........................................#o",
    ".............###..........................................##",
    "............................................................",
    "............................................................",
    ".............###..........................................##",
    ".............#o#..........................................#o",
    ".............#o#..........................................#o",
    ".............#o#..........................................#o",
    ".............#o#..........................................#o",
    ".............###..........................................##",
    "............................................................",
    "............................................................",
    ".............###..........................................##",
    ".............#o#..........................................#o",
    ".............#o#..........................................#o",
    ".............#o#..........................................#o",
    ".............#o######..######..######..######..######..####o",
    ".............###oooo#..#oooo#..#oooo#..#oooo#..#oooo#..#oooo",
};

// A block from a picture: AND (0 for the pointer's pixels, 255 elsewhere) or
// OR (15 for white, 0 elsewhere) of the given size.
SCRN_BLK *make_shape(const char *const *art, int w, int h, bool and_blk) {
    // The picture must have at least h rows of at least w characters, as nothing checks the reads
    // below. A smaller w or h simply crops on the right and at the bottom. The caller keeps the
    // returned block.
    SCRN_BLK *b = mak_scrn_blk(w, h);
    unsigned char *p = blk_pixels(b);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            char ch = art[y][x];
            // Pixels lie row by row, w bytes to a row. Combining a screen pixel as (screen AND
            // and) OR or gives: '.' has 255 and 0, so the screen shows through; '#' has 0 and 0,
            // giving 0, black; 'o' has 0 and 15, giving 15, white.
            p[y * w + x] = and_blk ? (ch == '.' ? 255 : 0) : (ch == 'o' ? 15 : 0);
        }
    return b;
}

// Guards the one-time build in init_mouse_pointers.
bool shapes_ready;

}  // namespace

// Builds every shape on the first call and returns at once on later ones. The draw handlers below
// call it before they read a shape pointer, so they need no separate set-up step. A new handler
// must do the same, or it may pass null blocks to draw_mouse.
void init_mouse_pointers() {
    if (shapes_ready)
        return;
    shapes_ready = true;
    // Both blocks of a pair come from the same picture and share its top-left corner, so they line
    // up although the OR block may be smaller, here 15 by 14 against 16 by 16.
    mouse2 = make_shape(arrow_art, 16, 16, true);
    mouse1 = make_shape(arrow_art, 15, 14, false);
    small_mouse2 = make_shape(small_arrow_art, 8, 8, true);
    small_mouse1 = make_shape(small_arrow_art, 8, 8, false);
    hand_pointer_2 = make_shape(hand_art, 32, 32, true);
    hand_pointer_1 = make_shape(hand_art, 29, 31, false);
    press_pointer_2 = make_shape(press_art, 21, 28, true);
    press_pointer_1 = make_shape(press_art, 20, 27, false);
    resize_pointer_2 = make_shape(resize_art, 20, 20, true);
    resize_pointer_1 = make_shape(resize_art, 20, 20, false);
    move_pointer_2 = make_shape(move_art, 37, 37, true);
    move_pointer_1 = make_shape(move_art, 37, 37, false);
    drag_object_mouse2 = make_shape(drag_object_art, 60, 37, true);
    drag_object_mouse1 = make_shape(drag_object_art, 60, 37, false);
}

// ---------------------------------------------------------------------------

void draw_mouse(int x, int y, SCRN_BLK *and_blk, SCRN_BLK *or_blk, int hot_x, int hot_y) {
    // Turns the mouse position into the block's corner. With the move pointer, hot spot 18, 18, a
    // mouse at 100, 100 puts the corner at 82, 82.
    mouse_ptr_x = x - hot_x;
    mouse_ptr_y = y - hot_y;
    mouse_ptr_and_blk = and_blk;
    mouse_ptr_or_blk = or_blk;
    x11_define_mouse(and_blk, or_blk, hot_x, hot_y);
    // Must come last, since it works from the position and AND block stored above. It also drops
    // the copy from an earlier draw, so drawing twice without an erase between leaks nothing.
    redraw_mouse();
}

// Takes a fresh screen copy at the stored position. Because erase_mouse leaves the position and
// blocks alone, this brings the pointer back after an erase without the caller passing them again.
void redraw_mouse() {
    if (save_ptr) {
        free(save_ptr);
        save_ptr = nullptr;
    }
    // No pointer has been set yet: save_ptr stays null and the pointer still counts as not drawn.
    if (!mouse_ptr_and_blk)
        return;
    int w = blk_xlen(mouse_ptr_and_blk), h = blk_ylen(mouse_ptr_and_blk);
    // The corners are inclusive, hence the - 1: a block 16 wide at x 100 covers 100 to 115.
    save_ptr = get_block_regardless(mouse_ptr_x, mouse_ptr_y, mouse_ptr_x + w - 1, mouse_ptr_y + h - 1);
}

// The coordinates are ignored; erasing depends only on save_ptr.
void erase_mouse(int, int) { erase_mouse(); }

// Drops the screen copy and so marks the pointer as erased; no pixels are written back here. Each
// erase needs a draw or redraw before it, as a second erase in a row finds save_ptr null and ends
// in the fatal report. Use is_mouse_drawn to check first when unsure.
void erase_mouse() {
    if (!save_ptr)
        X_FATAL("trying to restore area with NULL saved area\n");
    free(save_ptr);
    save_ptr = nullptr;
}

int is_mouse_drawn() { return save_ptr != nullptr; }

// Returns 1 when the top-left or the bottom-right pixel of the pointer block lies in the
// rectangle, edges included. An erased pointer gives 0. For example, a 16 by 16 pointer at 10, 10
// ends at 25, 25, so a rectangle from 20, 20 to 30, 30 gives 1 through the second test.
int mouse_intersects_rectangle(int x1, int y1, int x2, int y2) {
    if (!save_ptr)
        return 0;
    // The corners may come in either order; they are sorted here so that the range tests below
    // work.
    if (x1 > x2) {
        int t = x1;
        x1 = x2;
        x2 = t;
    }
    if (y1 > y2) {
        int t = y1;
        y1 = y2;
        y2 = t;
    }
    int ax = mouse_ptr_x, ay = mouse_ptr_y;
    // The size comes from the screen copy, which has the size of the AND block it was taken for
    // and is known to be non-null here.
    int bx = mouse_ptr_x + blk_xlen(save_ptr) - 1, by = mouse_ptr_y + blk_ylen(save_ptr) - 1;
    if (x1 <= ax && ax <= x2 && y1 <= ay && ay <= y2)
        return 1;
    if (x1 <= bx && bx <= x2 && y1 <= by && by <= y2)
        return 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Pointer handlers.

void draw_solid_mouse_ptr(MOUSE *m) {
    init_mouse_pointers();
    // The AND block goes first, so the name ending in 2 comes before the one ending in 1. The hot
    // spot is 0, 0 because the arrow's tip is the first pixel of the picture.
    draw_mouse(m->x, m->y, mouse2, mouse1, 0, 0);
}
void erase_solid_mouse_ptr(MOUSE *) { erase_mouse(); }

void draw_solid_small_mouse_ptr(MOUSE *m) {
    init_mouse_pointers();
    draw_mouse(m->x, m->y, small_mouse2, small_mouse1, 0, 0);
}
void erase_solid_small_mouse_ptr(MOUSE *) { erase_mouse(); }

// The hand, closed while pressed.
static void draw_hand(MOUSE *m, bool pressed) {
    init_mouse_pointers();
    // The choice is made anew on each draw, so a button change shows only once the pointer is
    // drawn again.
    if (pressed)
        draw_mouse(m->x, m->y, press_pointer_2, press_pointer_1, 0, 0);
    else
        draw_mouse(m->x, m->y, hand_pointer_2, hand_pointer_1, 0, 0);
}

// Only the left button closes this hand; the right button leaves it open.
void draw_hand_mouse_ptr(MOUSE *m) { draw_hand(m, m->left != 0); }

// Here either the left or the right button closes the hand.
void draw_hand2_mouse_ptr(MOUSE *m) { draw_hand(m, m->left || m->right); }
void erase_hand_mouse_ptr(MOUSE *) { erase_mouse(); }

void draw_resize_mouse_ptr(MOUSE *m) {
    init_mouse_pointers();
    draw_mouse(m->x, m->y, resize_pointer_2, resize_pointer_1, 0, 0);
}
void erase_resize_mouse_ptr(MOUSE *) { erase_mouse(); }

void draw_move_mouse_ptr(MOUSE *m) {
    init_mouse_pointers();
    // The hot spot is the centre of the 37 by 37 picture, so the four arrows spread evenly around
    // the mouse position.
    draw_mouse(m->x, m->y, move_pointer_2, move_pointer_1, 18, 18);
}
void erase_move_mouse_ptr(MOUSE *) { erase_mouse(); }

void draw_object_mouse_ptr(MOUSE *m) {
    init_mouse_pointers();
    draw_mouse(m->x, m->y, drag_object_mouse2, drag_object_mouse1, 0, 0);
}
void erase_object_mouse_ptr(MOUSE *) { erase_mouse(); }

void draw_rbox_mouse_ptr(MOUSE *m) {
    // The box runs from the left_x, left_y corner to the current position. It is drawn before the
    // pointer so that the screen copy taken for the pointer already includes it.
    xor_box(m->left_x, m->left_y, m->x, m->y);
    draw_solid_small_mouse_ptr(m);
}
void erase_rbox_mouse_ptr(MOUSE *m) {
    // Undoes the draw in reverse order: pointer first, then box.
    erase_mouse();
    // A second XOR over the same pixels removes the box, so m must hold the same four coordinates
    // as at the draw; otherwise the old box stays and another one appears.
    xor_box(m->left_x, m->left_y, m->x, m->y);
}

void draw_rbox2_mouse_ptr(MOUSE *m) {
    // Same scheme as the rbox pair above, with the box anchored at middle_x, middle_y. A draw from
    // one pair must be matched by the erase of the same pair, as their anchors can differ.
    xor_box(m->middle_x, m->middle_y, m->x, m->y);
    draw_solid_small_mouse_ptr(m);
}
void erase_rbox2_mouse_ptr(MOUSE *m) {
    erase_mouse();
    xor_box(m->middle_x, m->middle_y, m->x, m->y);
}

// Member twins: the receiver is not used.
void TASK::draw_solid_mouse_ptr(MOUSE *m) { ::draw_solid_mouse_ptr(m); }
// The leading :: is essential in all of these: without it the name would find the member itself,
// and the call would recurse without end.
void TASK::erase_solid_mouse_ptr(MOUSE *m) { ::erase_solid_mouse_ptr(m); }
void TASK::draw_solid_small_mouse_ptr(MOUSE *m) { ::draw_solid_small_mouse_ptr(m); }
void TASK::erase_solid_small_mouse_ptr(MOUSE *m) { ::erase_solid_small_mouse_ptr(m); }
void TASK::draw_hand_mouse_ptr(MOUSE *m) { ::draw_hand_mouse_ptr(m); }
void TASK::draw_hand2_mouse_ptr(MOUSE *m) { ::draw_hand2_mouse_ptr(m); }
void TASK::erase_hand_mouse_ptr(MOUSE *m) { ::erase_hand_mouse_ptr(m); }
void TASK::draw_resize_mouse_ptr(MOUSE *m) { ::draw_resize_mouse_ptr(m); }
void TASK::erase_resize_mouse_ptr(MOUSE *m) { ::erase_resize_mouse_ptr(m); }
void TASK::draw_move_mouse_ptr(MOUSE *m) { ::draw_move_mouse_ptr(m); }
void TASK::erase_move_mouse_ptr(MOUSE *m) { ::erase_move_mouse_ptr(m); }
void TASK::draw_object_mouse_ptr(MOUSE *m) { ::draw_object_mouse_ptr(m); }
void TASK::erase_object_mouse_ptr(MOUSE *m) { ::erase_object_mouse_ptr(m); }
void TASK::draw_rbox_mouse_ptr(MOUSE *m) { ::draw_rbox_mouse_ptr(m); }
void TASK::erase_rbox_mouse_ptr(MOUSE *m) { ::erase_rbox_mouse_ptr(m); }
void TASK::draw_rbox2_mouse_ptr(MOUSE *m) { ::draw_rbox2_mouse_ptr(m); }
void TASK::erase_rbox2_mouse_ptr(MOUSE *m) { ::erase_rbox2_mouse_ptr(m); }
