// The drawing window's services to the toolkit dialogs that change its
// drawing: the object list, the window's clip region, the redraw of all its
// objects and its dirty mark.
#ifndef VELM_TOOLKIT_DWIN_OBJECT_HOOKS_H
#define VELM_TOOLKIT_DWIN_OBJECT_HOOKS_H

class CONTROL_FRAME;
class DWIN;
class GRAPHIC_OBJECT_CORE;

// The drawing window installs every entry at start-up.  Until it does, each
// entry notes in err_log that no window provides it and changes nothing, so
// the dialogs link and run without a window.
struct DWIN_OBJECT_HOOKS {
    // The window as a frame of the frame stack (default: none).
    CONTROL_FRAME *(*frame)(DWIN *w);
    // The window's object list, in drawing order; an object's index is its
    // id.  The same operations as the list's own: get_len, swap (both get
    // their new ids), extract (the slot stays, empty), delete_item (closes
    // the gap and renumbers the objects behind it), append (the last id),
    // insert_item (id i, the objects from i on one id up).  Defaults: an
    // empty list that ignores every change.
    int (*get_len)(DWIN *w);
    void (*swap)(DWIN *w, int i, int j);
    GRAPHIC_OBJECT_CORE *(*extract)(DWIN *w, int i);
    void (*delete_item)(DWIN *w, int i);
    void (*append)(DWIN *w, GRAPHIC_OBJECT_CORE *o);
    void (*insert_item)(DWIN *w, GRAPHIC_OBJECT_CORE *o, int i);
    // Pushes the window's picture area as clip region; the caller pops it
    // with pop_clip_region (default: pushes the empty region).
    void (*push_clip_region)(DWIN *w);
    // Draws every object of the list in list order (default: nothing).
    void (*draw_all_objects)(DWIN *w);
    // Unless the window has the frame focus, marks it to be redrawn in full
    // when it gets the focus; returns whether it has the focus (default: 0).
    int (*set_window_dirty)(DWIN *w);
};

extern DWIN_OBJECT_HOOKS dwin_object_hooks;

#endif
