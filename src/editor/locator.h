// LOCATOR: the overview frame of the focused drawing window.  It shows the
// stretch the scroll sliders span, the visible view and cross hairs through
// the view centre; a press or a drag in it moves the view there.
#ifndef VELM_EDITOR_LOCATOR_H
#define VELM_EDITOR_LOCATOR_H

#include "toolkit/control_frame.h"

class DWIN;
class PICTURE_FIELD;

class LOCATOR : public CONTROL_FRAME {
  public:
    static const uint32_t LOCATOR_VALID_WORD = 0x3326331Au;

    // What is drawn, in pixels of the picture area (0 at its top left).
    struct STATE {
        int cross_x, cross_y;
        int view_x1, view_x2, view_y1, view_y2;
        int scroll_x1, scroll_y1, scroll_x2, scroll_y2;
        bool operator==(const STATE &o) const;
    };

    LOCATOR(const char *name, void *window, int x1, int y1, int x2, int y2);
    ~LOCATOR() override;

    void init_control_frame() override;
    void *get_derived_object() override { return this; }

    void attach(DWIN *w);
    void refresh();
    void force_refresh();
    STATE calc_locator_params() const;
    int cmp_locator_params(const STATE &a, const STATE &b) const { return a == b; }
    void draw_locator(const STATE &s, int cross, int view, int scroll);
    void draw_locator(const STATE &s) { draw_locator(s, 15, 15, 32); }
    void erase_locator(const STATE &s) { draw_locator(s, 0, 0, 0); }
    void clear_locator();

    int get_xbase() const;
    int get_ybase() const;
    int get_xlen() const;
    int get_ylen() const;
    const STATE &get_state() const { return state; }
    ZONE *get_locator_zone() const { return loc_zone; }

    // Zone handlers.
    void use_locator(MOUSE *current, MOUSE *previous);
    void locator_pressed(MOUSE *current, MOUSE *previous);
    void locator_released(MOUSE *current, MOUSE *previous);
    void locator_deactivated(MOUSE *current, MOUSE *previous);

    int validate_locator_object() const { return valid_word != LOCATOR_VALID_WORD; }

    // The drawing window shown.
    static DWIN *dwin;

  private:
    STATE state;
    ZONE *loc_zone;
    PICTURE_FIELD *picture_field;
    uint32_t valid_word;
};

LOCATOR *get_locator_control(CONTROL *c);
LOCATOR *get_locator_control(void *p);

#endif
