// The defaults of the drawing window's services: no window is there.
#include "toolkit/dwin_object_hooks.h"

#include "raster/clip.h"
#include "settings/err_log.h"

namespace {

void no_window(const char *service) { X_REPORT("no drawing window installed '%s'\n", service); }

CONTROL_FRAME *no_frame(DWIN *) {
    no_window("frame");
    return nullptr;
}
int no_len(DWIN *) {
    no_window("get_len");
    return 0;
}
void no_swap(DWIN *, int, int) { no_window("swap"); }
GRAPHIC_OBJECT_CORE *no_extract(DWIN *, int) {
    no_window("extract");
    return nullptr;
}
void no_delete_item(DWIN *, int) { no_window("delete_item"); }
void no_append(DWIN *, GRAPHIC_OBJECT_CORE *) { no_window("append"); }
void no_insert_item(DWIN *, GRAPHIC_OBJECT_CORE *, int) { no_window("insert_item"); }
// The caller pops what it pushed: a rectangle off the screen keeps the
// stack even and lets nothing be drawn.
void no_push_clip_region(DWIN *) {
    no_window("push_clip_region");
    push_clip_region(-1, -1, -1, -1);
}
void no_draw_all_objects(DWIN *) { no_window("draw_all_objects"); }
int no_set_window_dirty(DWIN *) {
    no_window("set_window_dirty");
    return 0;
}

}  // namespace

DWIN_OBJECT_HOOKS dwin_object_hooks = {no_frame,       no_len,          no_swap,
                                       no_extract,     no_delete_item,  no_append,
                                       no_insert_item, no_push_clip_region, no_draw_all_objects,
                                       no_set_window_dirty};
