// ICON.
#include "toolkit/icon.h"

#include "raster/block.h"
#include "settings/err_log.h"
#include "settings/ticks.h"
#include "toolkit/button.h"

// Runs a picture button from its zone's mouse handlers. init_control() installs the press and
// release handlers; icon_pressed() adds the held-down and deactivated ones, and release() replaces
// those two with dummies. In between, icon_down() takes elapsed ticks off countdown and calls
// held_cb when it runs out. A press ends either with a button release or with the zone's
// deactivation, and held keeps a later button release from ending it twice.
long (*widget_tick_source)(long &previous) = get_ticks_since_last_call;

ICON::ICON(const char *name, SCRN_BLK *up, SCRN_BLK *down, TASK_MOUSE_FUNC pressed, TASK_MOUSE_FUNC released,
           TASK_MOUSE_FUNC held_down, TASK *recv, int lead, int intv)
    : CONTROL(name, CT_ICON), repeat_clock(-1), countdown(0), lead_in(lead), interval(intv), repeats_left(0),
      up_image(up), down_image(down), pressed_cb(pressed), released_cb(released), held_cb(held_down),
      receiver(recv), held(0), icon_valid_word(ICON_VALID_WORD) {}

ICON::ICON(const char *name, int x, int y, SCRN_BLK *up, SCRN_BLK *down, TASK_MOUSE_FUNC pressed,
           TASK_MOUSE_FUNC released, TASK_MOUSE_FUNC held_down, TASK *recv, int lead, int intv)
    : ICON(name, up, down, pressed, released, held_down, recv, lead, intv) {
    // The corners are inclusive: an image 32 wide at x = 10 ends at 41. Without an up image the
    // icon is one pixel.
    set_coord(x, y, x + (up ? blk_xlen(up) : 1) - 1, y + (up ? blk_ylen(up) : 1) - 1);
}

ICON::~ICON() { icon_valid_word = ICON_VALID_WORD + 1; }

void ICON::draw_control() {
    if (up_image)
        put_block(get_x1(), get_y1(), up_image);
}

void ICON::init_control() {
    zone->set_obj_left_button_pressed(task_func(&ICON::icon_pressed));
    zone->set_obj_left_button_released(task_func(&ICON::icon_released));
}

void ICON::icon_pressed(MOUSE *current, MOUSE *previous) {
    if (zone) {
        zone->set_obj_left_button_down(task_func(&ICON::icon_down));
        zone->set_obj_zone_deactivated(task_func(&ICON::icon_deactivated));
    }
    held = 1;
    countdown = lead_in;
    repeats_left = TIMED_REPEATS;
    repeat_clock = -1;
    // Called for its effect on repeat_clock; the result is dropped, so the lead-in counts from the
    // press.
    widget_tick_source(repeat_clock);
    if (down_image && is_visible())
        put_block(get_x1(), get_y1(), down_image);
    call_task<MOUSE *, MOUSE *>(receiver, pressed_cb, current, previous);
}

void ICON::icon_down(MOUSE *current, MOUSE *previous) {
    // Once the timed repeats are used up, every call repeats without looking at the clock.
    if (repeats_left < 1) {
        call_task<MOUSE *, MOUSE *>(receiver, held_cb, current, previous);
        return;
    }
    long t = widget_tick_source(repeat_clock);
    if (t <= 0)
        return;
    long c = (long)countdown - t;
    // The overshoot carries over: countdown 3, 5 ticks and interval 10 give -2, then 8. A long
    // delay still makes one callback per call, and the bound keeps the remaining debt within an
    // int.
    if (c < 0) {
        c += interval;
        repeats_left--;
        countdown = c < -0x3fffffffL ? -0x3fffffff : (int)c;
        call_task<MOUSE *, MOUSE *>(receiver, held_cb, current, previous);
        return;
    }
    countdown = (int)c;
}

void ICON::release(MOUSE *current, MOUSE *previous) {
    if (zone) {
        zone->set_obj_left_button_down(task_dummy());
        zone->set_obj_zone_deactivated(task_dummy());
    }
    held = 0;
    if (up_image && is_visible())
        put_block(get_x1(), get_y1(), up_image);
    // Called last, when the handlers, held and the picture are already back at rest.
    call_task<MOUSE *, MOUSE *>(receiver, released_cb, current, previous);
}

void ICON::icon_released(MOUSE *current, MOUSE *previous) {
    // A release after the pointer left the icon finds it no longer held.
    if (held)
        release(current, previous);
}

void ICON::icon_deactivated(MOUSE *current, MOUSE *previous) { release(current, previous); }

ICON *get_icon_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(ICON, c, get_icon_valid_word, ICON::ICON_VALID_WORD, "invalid ICON\n");
}

ICON *get_icon_control(void *p) {
    WIDGET_CHECKED_CAST(ICON, static_cast<CONTROL *>(p), get_icon_valid_word, ICON::ICON_VALID_WORD,
                        "invalid ICON\n");
}
