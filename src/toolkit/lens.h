// LENS: a screen magnifier that follows the pointer over the whole screen
// until a mouse button is pressed; used to pick a colour from anywhere.
#ifndef VELM_TOOLKIT_LENS_H
#define VELM_TOOLKIT_LENS_H

#include "raster/types.h"
#include "toolkit/task.h"

class ZONE;
class ZONE_ARR;

class LENS : public TASK {
  public:
    // Each callback is called as callback(this turn, last turn); they
    // usually delete the lens.
    LENS(TASK_MOUSE_FUNC left, TASK_MOUSE_FUNC middle, TASK_MOUSE_FUNC right, TASK *receiver);
    ~LENS();
    LENS(const LENS &) = delete;
    LENS &operator=(const LENS &) = delete;

    // Zone handlers.
    void mouse_moved(MOUSE *current, MOUSE *previous);
    void zone_activated(MOUSE *current, MOUSE *previous);
    void zone_deactivated(MOUSE *current, MOUSE *previous);
    void left_pressed(MOUSE *current, MOUSE *previous);
    void middle_pressed(MOUSE *current, MOUSE *previous);
    void right_pressed(MOUSE *current, MOUSE *previous);

    // Moves the square to the pointer at (x, y), restoring what it uncovers.
    void move_mouse_ptr(int x, int y);

    int get_left() const { return left; }
    int get_right() const { return right; }
    int is_shown() const { return saved != nullptr; }
    ZONE *get_zone() const { return zone; }

  private:
    // Saves the screen under the square at (x, y) and draws the lens there.
    void show_at(int x, int y);
    // Puts the saved screen back.
    void take_off();
    void draw_lens();
    void press(TASK_MOUSE_FUNC f, MOUSE *current, MOUSE *previous);

    int radius;
    int magnification;
    int left, top, right, bottom;  // the square's offsets from the pointer
    int src_offset, src_size;      // the magnified part inside the saved square
    int last_x, last_y;
    SCRN_BLK *saved;
    TASK_MOUSE_FUNC left_cb, middle_cb, right_cb;
    TASK *receiver;
    ZONE_ARR *layer;
    ZONE *zone;
    bool *deleted_flag;  // set by the destructor while a callback runs
};

#endif
