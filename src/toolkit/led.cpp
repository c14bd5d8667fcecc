// LED and LED_FRAME.
#include "toolkit/led.h"

#include <cstdio>
#include <cstdlib>

#include "raster/block.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"

// Shows lamps with an off and an on picture, and groups them so that one integer drives them
// together. The frame files its lamps in a table indexed by bit id, so slot i answers to bit i of
// the value. A new value is compared with the old one, and only lamps whose bit changed are told,
// each repainting itself if visible. The frame's control text is the same value in decimal.
LED::LED(const char *name, int id, int x, int y, SCRN_BLK *off, SCRN_BLK *on)
    : CONTROL(name, CT_LED), bit_id(id), value(0), off_image(off), on_image(on), led_valid_word(LED_VALID_WORD) {
    // The rectangle follows the off picture alone; without one the lamp is 1 by 1 pixel.
    set_coord(x, y, x + (off ? blk_xlen(off) : 1) - 1, y + (off ? blk_ylen(off) : 1) - 1);
}

LED::~LED() { led_valid_word = LED_VALID_WORD + 1; }

void LED::draw_control() {
    SCRN_BLK *img = value ? on_image : off_image;
    if (img)
        put_block(get_x1(), get_y1(), img);
}

void LED::set_value(int v) {
    // Stored even when nothing is painted, so a hidden lamp comes up in the right state at its
    // next draw_control.
    value = v;
    // A lamp that is not on the screen paints nothing.
    SCRN_BLK *img = v ? on_image : off_image;
    if (img && is_visible())
        put_block(get_x1(), get_y1(), img);
}

LED *get_led_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(LED, c, get_led_valid_word, LED::LED_VALID_WORD, "invalid LED\n");
}

LED *get_led_control(void *p) {
    WIDGET_CHECKED_CAST(LED, static_cast<CONTROL *>(p), get_led_valid_word, LED::LED_VALID_WORD, "invalid LED\n");
}

LED_FRAME::LED_FRAME(const char *name, LED **leds)
    : CONTROL_FRAME(name, CT_LED_FRAME), value(0), slot_cnt(0), slots(nullptr),
      led_frame_valid_word(LED_FRAME_VALID_WORD) {
    int n = 0;
    while (leds && leds[n])
        n++;
    if (n > MAX_LEDS)
        X_FATAL("too many leds in led frame\n");
    // Ids of 32 and more are passed over here so that a bad id cannot enlarge the table.
    int max_id = -1;
    for (int i = 0; i < n; i++)
        if (leds[i]->get_id() > max_id && leds[i]->get_id() < MAX_LEDS)
            max_id = leds[i]->get_id();
    // The table must reach the highest usable id: two lamps with ids 0 and 5 need 6 slots, not 2.
    // The trailing () below sets the slots to null, which the test for a taken id relies on.
    slot_cnt = n > max_id + 1 ? n : max_id + 1;
    slots = new LED *[slot_cnt > 0 ? slot_cnt : 1]();
    for (int i = 0; i < n; i++) {
        int id = leds[i]->get_id();
        // The value is a 32-bit set: other bit ids have no place in it.
        if (id < 0 || id >= MAX_LEDS) {
            X_REPORT("LED %d has invalid bit ID %d, LED not installed in LED_FRAME\n", i, id);
            continue;
        }
        if (slots[id]) {
            X_REPORT("LED %d has non unique bit ID %d, LED not installed in LED_FRAME\n", i, id);
            continue;
        }
        slots[id] = leds[i];
    }
    value = 0;
    // Lamps join the frame in bit order, whatever their order in the array.
    for (int i = 0; i < slot_cnt; i++)
        if (slots[i])
            append_control(slots[i]);
    fit_frame_to_children(this);
}

LED_FRAME::~LED_FRAME() {
    // Frees the table only; the lamps in it were handed to append_control.
    delete[] slots;
    slots = nullptr;
    slot_cnt = 0;
    led_frame_valid_word = LED_FRAME_VALID_WORD + 1;
}

const char *LED_FRAME::get_control_text() {
    // The buffer is static and shared by the LED frames, so a later call on any of them overwrites
    // an earlier result.
    static char buff[32];
    snprintf(buff, sizeof buff, "%ld", (long)value);
    return buff;
}

void LED_FRAME::set_control_text(const char *text) { set_value(text ? strtol(text, nullptr, 10) : 0); }

void LED_FRAME::draw_control() {
    CONTROL_FRAME::draw_control();
    for (int i = 0; i < slot_cnt; i++)
        if (slots[i])
            slots[i]->draw_control();
}

void LED_FRAME::set_value(long v) {
    for (int i = 0; i < slot_cnt; i++) {
        if (!slots[i])
            continue;
        unsigned long m = 1ul << i;
        // XOR leaves the changed bits: going from 5 (101) to 6 (110) switches lamp 0 off and lamp
        // 1 on and leaves lamp 2 alone.
        if (((unsigned long)v ^ (unsigned long)value) & m) {
            // The lamp shows its new picture itself while it is on the screen.
            slots[i]->set_value(((unsigned long)v & m) ? 1 : 0);
        }
    }
    // Replaced after the loop, which still needs the old value. Bits without a lamp are kept too.
    value = v;
}

LED_FRAME *get_led_frame_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(LED_FRAME, c, get_led_frame_valid_word, LED_FRAME::LED_FRAME_VALID_WORD,
                        "invalid LED_FRAME\n");
}

LED_FRAME *get_led_frame_control(void *p) {
    WIDGET_CHECKED_CAST(LED_FRAME, static_cast<CONTROL *>(p), get_led_frame_valid_word,
                        LED_FRAME::LED_FRAME_VALID_WORD, "invalid LED_FRAME\n");
}
