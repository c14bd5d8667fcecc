// The event pump: reads at most one X event per turn into a MOUSE record
// and calls the handlers of the zone under the pointer.
#include "toolkit/event.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

#include "raster/dump.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "settings/ticks.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/zone.h"

TOOLKIT_HOOKS toolkit_hooks = {};

int button_timmer_reset = 30;

namespace {

// ---------------------------------------------------------------------------
// Pump state.

MOUSE last_mouse = {0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
int button_timer[3];
int snapshot_on;
int snapshot_timer;
int snapshot_interval;
long pump_ticks = -1;
long pump_turn = 0;
long (*tick_source)(long &) = get_ticks_since_last_call;

// Reader state (the X side).
int rd_left, rd_right, rd_middle;
int rd_x, rd_y;
int rd_control;
// The server's time of the latest press of each button, and of the one
// before it: presses that waited in the queue behind a long operation are
// a double click only when the user made them one.
unsigned long rd_press_time[3], rd_earlier_press_time[3];

// ---------------------------------------------------------------------------
// The key-sequence table.

struct KEY_SEQ {
    int code;
    int len;
    const char *seq;
};

KEY_SEQ ksl_tmpl[] = {
    {331, 0, "\x02"},    // Ctrl-B: cursor left
    {333, 0, "\x06"},    // Ctrl-F: cursor right
    {339, 0, "\x04"},    // Ctrl-D: delete
    {336, 0, "\x0e"},    // Ctrl-N: cursor down
    {328, 0, "\x10"},    // Ctrl-P: cursor up
    {327, 0, "\x01"},    // Ctrl-A: home
    {335, 0, "\x05"},    // Ctrl-E: end
    {329, 0, "\x1a"},    // Ctrl-Z: page up
    {329, 0, "\x1bz"},   // Escape z: page up
    {337, 0, "\x16"},    // Ctrl-V: page down
    {10, 0, "\x0d"},     // Return: new line
};
const int kSeqCnt = (int)(sizeof ksl_tmpl / sizeof ksl_tmpl[0]);
bool ksl_ready;
unsigned char typed[32];
int typed_cnt;

// The keyboard's own cursor and editing keys give the codes of the Ctrl
// sequences above: they have no text (Delete has 127, which a text field
// would insert).  The keypad forms count only while the key gives no text:
// with Num Lock on the same keys type digits and the decimal point.
struct CURSOR_KEY {
    KeySym key;
    KeySym keypad;
    int code;
};
const CURSOR_KEY cursor_keys[] = {
    {XK_Left, XK_KP_Left, 331},   {XK_Right, XK_KP_Right, 333}, {XK_Up, XK_KP_Up, 328},
    {XK_Down, XK_KP_Down, 336},   {XK_Home, XK_KP_Home, 327},   {XK_End, XK_KP_End, 335},
    {XK_Prior, XK_KP_Prior, 329}, {XK_Next, XK_KP_Next, 337},   {XK_Delete, XK_KP_Delete, 339},
};

// The code of a cursor or editing key, -1 for any other key; *keypad tells
// whether the key is one of the keypad forms.
int cursor_key_code(KeySym ks, bool *keypad) {
    for (const CURSOR_KEY &c : cursor_keys) {
        if (ks == c.key || ks == c.keypad) {
            *keypad = ks == c.keypad;
            return c.code;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// The default event source: the raster layer's X window.

const EVENT_SOURCE *source;

}  // namespace

namespace {
int x_queued() {
    Display *d = x11_get_display();
    if (!d)
        return 0;
    x11_flush();  // the window shows the frame buffer before input is read
    return XEventsQueued(d, QueuedAfterFlush);
}
void x_next(XEvent *ev) { XNextEvent(x11_get_display(), ev); }
void x_peek(XEvent *ev) { XPeekEvent(x11_get_display(), ev); }
KeySym x_keysym(XKeyEvent *ev) { return XLookupKeysym(ev, 0); }
int x_string(XKeyEvent *ev, char *buf, int len) { return XLookupString(ev, buf, len, nullptr, nullptr); }
void x_wait(int timeout_ms) {
    Display *d = x11_get_display();
    if (!d) {
        if (timeout_ms > 0)
            usleep((useconds_t)timeout_ms * 1000);
        return;
    }
    x11_flush();  // and before the program waits
    int fd = x11_get_connection_fd();
    if (fd < 0)
        fd = ConnectionNumber(d);
    struct pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, timeout_ms);
}
void x_refresh(int x1, int y1, int x2, int y2) {
    if (!x11_target_is_screen())
        return;
    x11_expose_screen(x1, y1, x2, y2);
}
void x_warp(int x, int y) {
    Display *d = x11_get_display();
    if (d) {
        XWarpPointer(d, None, x11_get_window(), 0, 0, 0, 0, x, y);
        XFlush(d);
    }
}

Bool is_break_key(Display *, XEvent *e, XPointer) {
    return e->type == KeyPress && (e->xkey.state & ControlMask) && XLookupKeysym(&e->xkey, 0) == XK_c;
}
int x_take_break_key() {
    Display *d = x11_get_display();
    XEvent ev;
    return d && XCheckIfEvent(d, &ev, is_break_key, nullptr) ? 1 : 0;
}

const EVENT_SOURCE x_source = {x_queued, x_next, x_peek, x_keysym, x_string, x_wait, x_refresh, x_warp,
                               x_take_break_key};

const EVENT_SOURCE &src() { return source ? *source : x_source; }

int tick_ms() {
    long t = sysconf(_SC_CLK_TCK);
    if (t <= 0)
        t = 100;
    int ms = (int)(1000 / t);
    return ms > 0 ? ms : 1;
}

// Waits for input on an idle turn.  Background drawing runs back to back;
// a held button (its idle callbacks repeat) or a running snapshot timer
// waits briefly; otherwise the wait lasts at most one tick.
void idle_wait() {
    if (toolkit_hooks.background_pending && toolkit_hooks.background_pending())
        return;
    if (rd_left || rd_right || rd_middle || snapshot_on) {
        src().wait(1);
        return;
    }
    src().wait(tick_ms());
}

}  // namespace

int idle_wait_bound_ms() { return tick_ms(); }

long get_pump_turn() { return pump_turn; }

int take_break_key() { return src().take_break_key ? src().take_break_key() : 0; }

const EVENT_SOURCE *set_event_source(const EVENT_SOURCE *s) {
    const EVENT_SOURCE *old = source;
    source = s;
    return old;
}

const EVENT_SOURCE *get_event_source() { return &src(); }

void set_pump_tick_source(long (*ticks)(long &previous)) {
    tick_source = ticks ? ticks : get_ticks_since_last_call;
    pump_ticks = -1;
}

// ---------------------------------------------------------------------------
// Keys.

void reset_key_lookup() {
    if (!ksl_ready) {
        for (int i = 0; i < kSeqCnt; i++)
            ksl_tmpl[i].len = (int)strlen(ksl_tmpl[i].seq);
        ksl_ready = true;
    }
    typed_cnt = 0;
}

int scan_key_lookup(int byte) {
    if (!ksl_ready)
        reset_key_lookup();
    if (typed_cnt >= (int)sizeof typed)
        return -1;
    typed[typed_cnt++] = (unsigned char)byte;
    for (int i = 0; i < kSeqCnt; i++)
        if (ksl_tmpl[i].len == typed_cnt && memcmp(ksl_tmpl[i].seq, typed, (size_t)typed_cnt) == 0)
            return ksl_tmpl[i].code;
    return -1;
}

int translate_key_text(const char *text, int len, int control_held) {
    if (len <= 0)
        return -1;
    int mask = control_held ? 31 : 255;
    reset_key_lookup();
    for (int i = 0; i < len; i++) {
        int code = scan_key_lookup((unsigned char)text[i] & mask);
        if (code != -1)
            return code;
    }
    return (unsigned char)text[0] & mask;
}

// ---------------------------------------------------------------------------
// Reading one event.

void OS_specific_read_mouse(MOUSE &m) {
    const EVENT_SOURCE &s = src();
    m.key = -1;
    if (s.queued() == 0) {
        idle_wait();
    } else {
        XEvent ev;
        s.next_event(&ev);
        switch (ev.type) {
        case KeyPress: {
            KeySym ks = s.lookup_keysym(&ev.xkey);
            if (ks == XK_Control_L || ks == XK_Control_R) {
                rd_control = 1;
                break;
            }
            if ((ks >= XK_Shift_L && ks <= XK_Hyper_R) || ks == XK_Mode_switch || ks == XK_Num_Lock)
                break;
            bool keypad = false;
            int cursor = cursor_key_code(ks, &keypad);
            if (cursor != -1 && !keypad) {
                m.key = cursor;
                break;
            }
            char buf[16];
            int n = s.lookup_string(&ev.xkey, buf, (int)sizeof buf);
            if (n > (int)sizeof buf)
                n = (int)sizeof buf;
            m.key = cursor != -1 && n <= 0 ? cursor : translate_key_text(buf, n, rd_control);
            break;
        }
        case KeyRelease: {
            KeySym ks = s.lookup_keysym(&ev.xkey);
            if (ks == XK_Control_L || ks == XK_Control_R)
                rd_control = 0;
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            int state = ev.type == ButtonPress ? 1 : 0;
            if (state && ev.xbutton.button >= 1 && ev.xbutton.button <= 3) {
                static const int slot[4] = {0, 0, 2, 1};  // left, middle, right as the pump counts them
                int b = slot[ev.xbutton.button];
                rd_earlier_press_time[b] = rd_press_time[b];
                rd_press_time[b] = ev.xbutton.time;
            }
            switch (ev.xbutton.button) {
            case 1: rd_left = state; break;
            case 2: rd_middle = state; break;
            case 3: rd_right = state; break;
            default: break;
            }
            break;
        }
        case MotionNotify: {
            rd_x = ev.xmotion.x;
            rd_y = ev.xmotion.y;
            // A run of motion is one turn, but it stops where the pointer
            // crosses into another zone: motion that piled up while a long
            // operation ran (a large load) still passes every zone it
            // crossed, so a menu's arrow the pointer went over still opens
            // the menu, and the press that follows finds it open.
            ZONE *here = ZONE::get_zone(rd_x, rd_y);
            while (s.queued() > 0) {
                XEvent next;
                s.peek_event(&next);
                if (next.type != MotionNotify || ZONE::get_zone(next.xmotion.x, next.xmotion.y) != here)
                    break;
                s.next_event(&next);
                rd_x = next.xmotion.x;
                rd_y = next.xmotion.y;
            }
            break;
        }
        case Expose: {
            // A series of exposures is repaired from the frame buffer.  The
            // rest of a series that is interrupted (or not yet arrived) is
            // repaired in later turns, event by event.
            for (;;) {
                XExposeEvent &e = ev.xexpose;
                if (e.width > 0 && e.height > 0)
                    s.refresh(e.x, e.y, e.x + e.width - 1, e.y + e.height - 1);
                if (e.count == 0)
                    break;
                if (s.queued() == 0)
                    break;
                XEvent next;
                s.peek_event(&next);
                if (next.type != Expose) {
                    X_REPORT("expose event expected\n");
                    break;
                }
                s.next_event(&ev);
            }
            break;
        }
        default: break;
        }
    }
    m.left = rd_left;
    m.right = rd_right;
    m.middle = rd_middle;
    m.x = rd_x;
    m.y = rd_y;
}

// ---------------------------------------------------------------------------
// One turn.

MOUSE *get_last_mouse() { return &last_mouse; }

void reset_event_pump() {
    last_mouse = MOUSE{0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int &t : button_timer)
        t = 0;
    snapshot_on = 0;
    snapshot_timer = 0;
    pump_ticks = -1;
    rd_left = rd_right = rd_middle = rd_x = rd_y = rd_control = 0;
    for (int b = 0; b < 3; b++)
        rd_press_time[b] = rd_earlier_press_time[b] = 0;
}

int get_button_timer(int button) { return (button >= 0 && button < 3) ? button_timer[button] : 0; }
int is_snapshot_on() { return snapshot_on; }
int get_reader_control_flag() { return rd_control; }

namespace {

// Calls one handler kind.  `rec` is the record whose zone receives the
// call (and the record a pointer handler draws or erases with).
void call(int kind, MOUSE *rec, MOUSE *current, MOUSE *previous) {
    ZONE *z = get_mouse_zone(rec);
    if (!z)
        return;
    bool no_kind = kind == ZE_DRAW_MOUSE_PTR || kind == ZE_ERASE_MOUSE_PTR || kind == ZE_ZONE_ACTIVATED ||
                   kind == ZE_ZONE_DEACTIVATED;
    z->active_func = no_kind ? ZE_NONE : kind;
    ZONE::set_current_event(kind, rec);
    ZONE::invoke_func(current, previous);
}

void dump_screen() {
    if (toolkit_hooks.dump_screen)
        toolkit_hooks.dump_screen();
    else
        print_screen();
}

void dump_focused_window() {
    if (toolkit_hooks.dump_focused_window)
        toolkit_hooks.dump_focused_window();
}

}  // namespace

MOUSE *ZONE::read_mouse() {
    ++pump_turn;
    purge_destroyed_zones();

    long t = tick_source(pump_ticks);
    if (t > 0) {
        for (int &bt : button_timer)
            bt = t >= bt ? 0 : bt - (int)t;
        snapshot_timer = t >= snapshot_timer ? 0 : snapshot_timer - (int)t;
    }

    MOUSE nm = last_mouse;
    MOUSE *prev = &last_mouse;
    OS_specific_read_mouse(nm);

    switch (nm.key) {
    case 12:  // Ctrl-L: the whole screen
        dump_screen();
        nm.key = -1;
        break;
    case 20:  // Ctrl-T: the focused drawing window
        dump_focused_window();
        nm.key = -1;
        break;
    case 21:  // Ctrl-U: periodic snapshots on or off
        if (snapshot_on) {
            snapshot_on = 0;
        } else if (!x_exist_db_val("misc.snapshot_interval")) {
            X_REPORT("could not find symbol '%s' in velm.ini\n", "misc.snapshot_interval");
        } else {
            int v = 0;
            get_db_val("misc.snapshot_interval", v);
            if (v > 0) {
                snapshot_interval = v;
                snapshot_on = 1;
            } else {
                // An interval of no time would write a dump every turn.
                X_REPORT("misc.snapshot_interval = %d, snapshots stay off\n", v);
            }
        }
        snapshot_timer = 0;
        nm.key = -1;
        break;
    default: break;
    }
    if (snapshot_on && snapshot_timer == 0) {
        snapshot_timer = snapshot_interval;
        dump_focused_window();
    }

    bool change = nm.left != prev->left || nm.right != prev->right || nm.middle != prev->middle ||
                  nm.x != prev->x || nm.y != prev->y || nm.key != -1;

    if (change) {
        if (get_mouse_zone(prev))
            call(ZE_ERASE_MOUSE_PTR, prev, prev, prev);
        ZONE *z = get_zone(nm.x, nm.y);
        ZONE *pz = get_mouse_zone(prev);
        if (z != pz) {
            if (pz)
                call(ZE_ZONE_DEACTIVATED, prev, &nm, prev);
            z = get_zone(nm.x, nm.y);
            set_mouse_zone(&nm, z);
            if (!z)
                goto done;
            if (z != pz)
                call(ZE_ZONE_ACTIVATED, &nm, &nm, prev);
        }
        if (!get_mouse_zone(&nm))
            goto done;

        {
            int *now[3] = {&nm.left, &nm.right, &nm.middle};
            int was[3] = {prev->left, prev->right, prev->middle};
            int *cnt[3] = {&nm.left_cnt, &nm.right_cnt, &nm.middle_cnt};
            int *px[3] = {&nm.left_x, &nm.right_x, &nm.middle_x};
            int *py[3] = {&nm.left_y, &nm.right_y, &nm.middle_y};
            static const int pressed[3] = {ZE_LEFT_BUTTON_PRESSED, ZE_RIGHT_BUTTON_PRESSED, ZE_MIDDLE_BUTTON_PRESSED};
            for (int b = 0; b < 3; b++) {
                int base = pressed[b];  // pressed, released, down, up, 2click, 3click
                if (!was[b] && *now[b]) {
                    bool running = button_timer[b] != 0;
                    // The server's times say whether the press came within
                    // the multi-click time of the one before it.
                    if (running && rd_press_time[b] && rd_earlier_press_time[b]) {
                        static const long per_second = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
                        unsigned long gap = rd_press_time[b] - rd_earlier_press_time[b];
                        if (gap > (unsigned long)button_timmer_reset * 1000UL / (unsigned long)per_second)
                            running = false;
                    }
                    button_timer[b] = button_timmer_reset;
                    if (running) {
                        if (*cnt[b] < 0x7fffffff)
                            (*cnt[b])++;
                        if (*cnt[b] == 2)
                            call(base + 4, &nm, &nm, prev);
                        else if (*cnt[b] == 3)
                            call(base + 5, &nm, &nm, prev);
                    } else {
                        *cnt[b] = 1;
                        *px[b] = nm.x;
                        *py[b] = nm.y;
                        call(base, &nm, &nm, prev);
                    }
                } else if (was[b] && !*now[b]) {
                    call(base + 1, &nm, &nm, prev);
                }
            }
            if (nm.x != prev->x || nm.y != prev->y) {
                call(nm.left ? ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN : ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_UP, &nm, &nm,
                     prev);
                call(nm.right ? ZE_MOUSE_MOVED_WHILE_RIGHT_BUTTON_DOWN : ZE_MOUSE_MOVED_WHILE_RIGHT_BUTTON_UP, &nm,
                     &nm, prev);
                call(nm.middle ? ZE_MOUSE_MOVED_WHILE_MIDDLE_BUTTON_DOWN : ZE_MOUSE_MOVED_WHILE_MIDDLE_BUTTON_UP, &nm,
                     &nm, prev);
                call(ZE_MOUSE_MOVED, &nm, &nm, prev);
            }
            if (nm.key != -1)
                call(ZE_CHAR_RECEIVED, &nm, &nm, prev);
            call(ZE_DRAW_MOUSE_PTR, &nm, &nm, prev);
        }
    } else {
        ZONE *z = get_zone(nm.x, nm.y);
        ZONE *pz = get_mouse_zone(prev);
        if (z != pz) {
            if (pz) {
                call(ZE_ERASE_MOUSE_PTR, prev, prev, prev);
                call(ZE_ZONE_DEACTIVATED, prev, &nm, prev);
            }
            z = get_zone(nm.x, nm.y);
            set_mouse_zone(&nm, z);
            if (z) {
                if (z != pz)
                    call(ZE_ZONE_ACTIVATED, &nm, &nm, prev);
                call(ZE_DRAW_MOUSE_PTR, &nm, &nm, prev);
            }
            if (z != pz)
                goto done;
        }
        if (!get_mouse_zone(&nm))
            goto done;
        {
            static const int down[3] = {ZE_LEFT_BUTTON_DOWN, ZE_RIGHT_BUTTON_DOWN, ZE_MIDDLE_BUTTON_DOWN};
            int held[3] = {nm.left, nm.right, nm.middle};
            bool erased = false;
            for (int b = 0; b < 3; b++) {
                int kind = held[b] ? down[b] : down[b] + 1;
                if (!ZONE::chk_if_defined(&nm, kind))
                    continue;
                if (!erased) {
                    call(ZE_ERASE_MOUSE_PTR, prev, prev, prev);
                    erased = true;
                }
                call(kind, &nm, &nm, prev);
            }
            if (erased)
                call(ZE_DRAW_MOUSE_PTR, &nm, &nm, prev);
        }
    }

done:
    last_mouse = nm;
    if (ZONE *z = get_mouse_zone(&last_mouse))
        z->set_mouse(&last_mouse);
    return &last_mouse;
}

void ZONE::set_mouse_coord(int x, int y) { src().warp(x, y); }
