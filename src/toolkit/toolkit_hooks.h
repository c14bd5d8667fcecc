// Hooks from the toolkit into the layers above it (the drawing window and
// the application).  Each is null until the program installs it at start-up;
// null means the default behaviour named beside it, so the toolkit links and
// runs without those layers.
#ifndef VELM_TOOLKIT_TOOLKIT_HOOKS_H
#define VELM_TOOLKIT_TOOLKIT_HOOKS_H

class CONTROL;
class CONTROL_FRAME;
class DWIN;

struct TOOLKIT_HOOKS {
    // Nonzero while a background drawing task is waiting for idle turns
    // (default: none).
    int (*background_pending)();
    // The drawing window of a frame, or null when the frame is none
    // (default: no frame is a drawing window).
    DWIN *(*get_dwin)(CONTROL_FRAME *frame);
    // Reads and sets a drawing window's background-redraw switch (default:
    // nothing to switch).
    int (*get_background_redraw)(DWIN *w);
    void (*set_background_redraw)(DWIN *w, int on);
    // Writes the area of the drawing window that has the focus as a screen
    // dump (Ctrl-T, periodic snapshots; default: nothing).
    void (*dump_focused_window)();
    // Writes the whole screen as a screen dump (Ctrl-L; default: the raster
    // layer's print_screen).
    void (*dump_screen)();
    // Told of every control being deleted, so that ids naming it elsewhere
    // die with it (default: nobody keeps such ids).
    void (*control_deleted)(CONTROL *c);
};

extern TOOLKIT_HOOKS toolkit_hooks;

#endif
