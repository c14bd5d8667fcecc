// MOUSE: the input record of one turn of the event pump.
//
// Sixteen 32-bit signed integers.  The zone under the pointer is kept as a
// 32-bit handle (never a pointer cut to 32 bits); get_mouse_zone() maps it
// back.  A handle whose zone has been freed maps to null.
#ifndef VELM_TOOLKIT_MOUSE_H
#define VELM_TOOLKIT_MOUSE_H

#include <cstdint>

class ZONE;

struct MOUSE {
    int32_t zone;        // handle of the ZONE under the pointer, 0 for none
    int32_t key;         // key code of the turn, -1 when none
    int32_t x, y;        // pointer position in screen pixels
    int32_t left, right, middle;  // button states, 0 or 1
    int32_t left_x, left_y;       // position of the press that started the
    int32_t right_x, right_y;     // current click series of each button
    int32_t middle_x, middle_y;
    int32_t left_cnt, right_cnt, middle_cnt;  // click counts (1, 2, 3, ...)
};
static_assert(sizeof(MOUSE) == 16 * 4, "MOUSE is sixteen 32-bit fields");

// Key codes above 255 (256 + PC scan code).
enum {
    KEY_NONE = -1,
    KEY_HOME = 327,
    KEY_UP = 328,
    KEY_PAGE_UP = 329,
    KEY_LEFT = 331,
    KEY_RIGHT = 333,
    KEY_END = 335,
    KEY_DOWN = 336,
    KEY_PAGE_DOWN = 337,
    KEY_DELETE = 339,
};

ZONE *get_mouse_zone(const MOUSE *m);
void set_mouse_zone(MOUSE *m, ZONE *z);

// The handle of a live zone (0 for null) and its zone (null when the handle
// is 0, unknown or its zone has been freed).
int32_t zone_to_handle(const ZONE *z);
ZONE *handle_to_zone(int32_t h);

#endif
