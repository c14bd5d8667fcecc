// The application shell: start-up, the main loop and the small functions
// the root menu calls.
#ifndef VELM_EDITOR_SHELL_H
#define VELM_EDITOR_SHELL_H

#include "toolkit/task.h"

class COMMENT;
struct MOUSE;

extern int signal_flag;
extern int exit_flg;
extern COMMENT *velm_cfg_comment;
extern int default_property_delete_allowed;
extern TASK root_task;
// The bottom zone layer: one zone over the whole screen, so that every
// point of the screen has a zone.  It lives as long as the program.
class ZONE_ARR;
extern ZONE_ARR *root_zone_layer;

// One step of the first background drawing task; installed by the drawing
// window (null: no background work exists).
extern int (*background_draw_pending)();
extern void (*background_draw_dispatch)();

int velm_main(int argc, char **argv, char **envp);

// The work of one main-loop turn after the event pump returned the turn's
// record: a turn whose pointer position, button states or click counts
// differ from the previous record's keeps the record (and shows it on the
// bottom line with the raw-mouse flag); any other turn is idle and runs one
// background step.  Then the status line is refreshed.  Returns 1 for an
// idle turn.
int main_loop_turn(const MOUSE *m, MOUSE &previous);

void exit_proc(void *);
void refresh_screen(void *);
void update_status_line(const char *text);
// Sets default_font from the setting "default_font.name" at start-up.  Unlike
// the raster layer's select_default_font, which keeps the current font when
// the name is unknown, a missing name or font stops the program here: the
// start-up windows and the status line cannot be drawn without it.
void select_startup_default_font();
void init_root_zone_layer();

#endif
