// LED and LED_FRAME: two-picture lamps addressed by bit numbers and shown
// together as one bit set.
#ifndef VELM_TOOLKIT_LED_H
#define VELM_TOOLKIT_LED_H

#include "toolkit/control_frame.h"

class LED : public CONTROL {
  public:
    static const uint32_t LED_VALID_WORD = 0x332639CA;

    LED(const char *name, int bit_id, int x, int y, SCRN_BLK *off, SCRN_BLK *on);
    ~LED() override;

    void draw_control() override;
    void *get_derived_object() override { return this; }

    int get_value() const { return value; }
    void set_value(int v);
    int get_id() const { return bit_id; }

    uint32_t get_led_valid_word() const { return led_valid_word; }

  private:
    int bit_id;
    int value;
    SCRN_BLK *off_image;
    SCRN_BLK *on_image;
    uint32_t led_valid_word;
};

class LED_FRAME : public CONTROL_FRAME {
  public:
    static const uint32_t LED_FRAME_VALID_WORD = 0x33263ACA;
    static const int MAX_LEDS = 32;

    // The LEDs as a null-terminated array.  An LED whose bit id is taken, or
    // lies outside 0 to 31, is reported and left out (not owned).
    LED_FRAME(const char *name, LED **leds);
    ~LED_FRAME() override;

    const char *get_control_text() override;
    void set_control_text(const char *text) override;
    void draw_control() override;
    void *get_derived_object() override { return this; }
    void init_control_frame() override {}

    long get_value() const { return value; }
    void set_value(long v);
    int get_slot_cnt() const { return slot_cnt; }
    LED *get_slot(int i) const { return (i >= 0 && i < slot_cnt) ? slots[i] : nullptr; }

    uint32_t get_led_frame_valid_word() const { return led_frame_valid_word; }

  private:
    int value;
    int slot_cnt;
    LED **slots;
    uint32_t led_frame_valid_word;
};

LED *get_led_control(CONTROL *c);
LED *get_led_control(void *p);
LED_FRAME *get_led_frame_control(CONTROL *c);
LED_FRAME *get_led_frame_control(void *p);

#endif
