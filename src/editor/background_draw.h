// BACKGROUND_DRAW: a repaint of a drawing window done step by step on idle
// turns, built off screen and shown in one piece.
#ifndef VELM_EDITOR_BACKGROUND_DRAW_H
#define VELM_EDITOR_BACKGROUND_DRAW_H

#include "raster/screen.h"
#include "raster/types.h"

class DWIN;

class BACKGROUND_DRAW {
  public:
    typedef void (DWIN::*STEP)(BACKGROUND_DRAW *);
    static const int STEP_CNT = 16;
    // Pixels one idle turn clears, or at least combines in the last pass.
    static const int CLEAR_CHUNK = 4096;

    // Replaces a task of the same window; the new task goes to the head.
    // Unused step slots run DWIN::invalid_bgnd_func.
    BACKGROUND_DRAW(DWIN *window, const STEP *steps, int n);
    ~BACKGROUND_DRAW();
    BACKGROUND_DRAW(const BACKGROUND_DRAW &) = delete;
    BACKGROUND_DRAW &operator=(const BACKGROUND_DRAW &) = delete;

    // One step of the task (the main loop calls it for the head on an idle
    // turn).
    void dispatch();
    static void dispatch_root();
    static int pending() { return root != nullptr; }
    // Deletes every task of the window.
    static void delete_window_tasks(DWIN *window);
    static BACKGROUND_DRAW *find(DWIN *window);
    // Ends the window's full redraw, if one is under way: a picture of the
    // whole view drawn at once makes it stale, and its block, finished
    // later, would be copied over the newer picture.  Whether one was.
    static bool end_full_redraw(DWIN *window);
    static int count();

    static BACKGROUND_DRAW *root;

    // Moves the current block into the image or the mask block; each block
    // has one owner at a time.
    void current_to_image();
    void current_to_mask();

    BACKGROUND_DRAW *next;
    int bytes_left;
    unsigned char *clear_position;
    int fill_colour;
    int row;
    SCREEN_MAP block_map;
    int block_map_valid;
    SCRN_BLK *current_block;
    SCRN_BLK *image_block;
    SCRN_BLK *mask_block;
    DWIN *window;
    int step;
    int object;
    STEP steps[STEP_CNT];
};

#endif
