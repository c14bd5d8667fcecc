// The event pump: one X event per turn turned into a MOUSE record and
// delivered to the zone under the pointer (ZONE::read_mouse in zone.h).
//
// The X side is reached through an event source so that the pump can be
// driven without a display; the default source reads the program's window.
#ifndef VELM_TOOLKIT_EVENT_H
#define VELM_TOOLKIT_EVENT_H

#include <X11/Xlib.h>

#include "toolkit/mouse.h"

// Takes at most one X event into the record (key code, button states and
// position from the reader state).
void OS_specific_read_mouse(MOUSE &m);

// The key-sequence table.
void reset_key_lookup();
int scan_key_lookup(int byte);

// Translates the text of one key press into a key code: each byte masked
// (to 5 bits while Control is held) is fed to the sequence table; the first
// code it returns wins, else the first masked byte; -1 for no text.
int translate_key_text(const char *text, int len, int control_held);

// Where events come from.
struct EVENT_SOURCE {
    // Number of queued events, after flushing the output (XEventsQueued
    // with QueuedAfterFlush).
    int (*queued)();
    void (*next_event)(XEvent *ev);
    void (*peek_event)(XEvent *ev);
    // XLookupKeysym(ev, 0).
    KeySym (*lookup_keysym)(XKeyEvent *ev);
    // XLookupString into buf (at most len bytes); returns the byte count.
    int (*lookup_string)(XKeyEvent *ev, char *buf, int len);
    // Waits until an event may be queued or timeout_ms passed (0: none).
    void (*wait)(int timeout_ms);
    // Copies a rectangle of the frame buffer into the window.
    void (*refresh)(int x1, int y1, int x2, int y2);
    // Moves the pointer to a window position.
    void (*warp)(int x, int y);
    // Takes a Ctrl-C key press out of the queue when one waits there (or
    // can be read without waiting), leaving every other event; 1 when it
    // did.  Null: no such key.
    int (*take_break_key)();
};

// Installs a source (null: the X window of the raster layer); returns the
// previous one.
const EVENT_SOURCE *set_event_source(const EVENT_SOURCE *src);
const EVENT_SOURCE *get_event_source();

// A running script's look for the break key (see take_break_key above).
int take_break_key();
// The turns of the pump so far (ZONE::read_mouse counts them).
long get_pump_turn();

// The pump's state, for the main loop and for tests.
MOUSE *get_last_mouse();
void reset_event_pump();          // start state: no zone, key -1, all else 0
int get_button_timer(int button);  // 0 left, 1 right, 2 middle (ticks)
extern int button_timmer_reset;    // the multi-click time, 30 ticks
int is_snapshot_on();
int get_reader_control_flag();

// The tick source of the pump (defaults to get_ticks_since_last_call);
// tests install their own clock.
void set_pump_tick_source(long (*ticks)(long &previous));

// How long an idle turn waits for input when nothing else is due, in ms.
int idle_wait_bound_ms();

#endif
