// SLIDER: the toolkit's scroll bar.  A rail with a movable button and an
// arrow button at each end; paging by a press on the rail beside the
// button (with auto-repeat), centring by a double click on the rail, and
// dragging with the pointer held on the rail.  The client hears the
// position as 0 to 1000.
#ifndef VELM_TOOLKIT_SLIDER_H
#define VELM_TOOLKIT_SLIDER_H

#include "toolkit/control_frame.h"

class ICON;

// One row of the style table: orientation and the five pictures.
struct SLIDER_STYLE {
    int horizontal;  // 1 horizontal, 0 vertical
    SCRN_BLK **button;
    SCRN_BLK **min_up, **min_down;
    SCRN_BLK **max_up, **max_down;
};
const int SLIDER_STYLE_CNT = 6;
extern const SLIDER_STYLE slider_style_tbl[SLIDER_STYLE_CNT];

// Bit 8 of the slider type: place the slider by its far edge.
const int SLIDER_FAR_EDGE = 0x100;

class SLIDER : public CONTROL_FRAME {
  public:
    static const uint32_t SLIDER_VALID_WORD = 0x332614CA;
    static int leadin_timeout;    // 75 ticks to the first page repeat
    static int interval_timeout;  // 25 ticks between page repeats

    // The client is called as client(position) with position 0 to 1000.
    SLIDER(const char *name, int type, int x, int y, int length, TASK_FUNC<int> client, TASK *receiver);
    ~SLIDER() override;

    const char *get_control_text() override;
    void set_control_text(const char *text) override;
    void draw_control_prototype() override;
    void draw_control() override;
    void *get_derived_object() override { return this; }
    void init_control_frame() override;

    void set_slider(int v);
    void reset_slider();
    void scroll(long n);
    void slider_min_op();
    void slider_max_op();
    // How far (in millionths) the arrow buttons move the position; one
    // client unit (1000) unless a client whose unit is finer sets it.
    void set_arrow_step(int millionths);
    int get_arrow_step() const { return arrow_step; }
    int get_position() const { return position; }
    int is_vertical() const { return vertical; }

    int get_slider_width();
    int get_slider_len();
    int rail_x1();
    int rail_y1();
    int rail_x2();
    int rail_y2();
    int rail_len() { return (this->*rail_len_op)(); }
    int horizontal_rail_len();
    int vertical_rail_len();
    int button_x1();
    int button_y1();
    int button_x2();
    int button_y2();
    int get_button_len() const { return button_len; }
    int step();
    int travel() { return rail_len() - button_len; }
    ICON *get_min_icon() const { return min_icon; }
    ICON *get_max_icon() const { return max_icon; }
    ZONE *get_button_zone() const { return button_zone; }
    ZONE *get_minimum_zone() const { return minimum_zone; }
    ZONE *get_maximum_zone() const { return maximum_zone; }
    ZONE *get_rail_zone() const { return rail_zone; }

    // The triangle of the four-way button at an offset inside it: 0 up,
    // 1 down, 2 left, 3 right, -1 none.
    static int get_seg_id(int x, int y);

    // The two sliders a four-way button steps, and its state.
    class MULTI_BUTTON_SLIDER_CARRIER : public TASK {
      public:
        MULTI_BUTTON_SLIDER_CARRIER() = default;
        ~MULTI_BUTTON_SLIDER_CARRIER();
        MULTI_BUTTON_SLIDER_CARRIER(const MULTI_BUTTON_SLIDER_CARRIER &) = delete;
        MULTI_BUTTON_SLIDER_CARRIER &operator=(const MULTI_BUTTON_SLIDER_CARRIER &) = delete;

        SLIDER *horizontal = nullptr;
        SLIDER *vertical = nullptr;
        int x = 0, y = 0;
        ZONE_ARR *layer = nullptr;
        int shown = -1;  // triangle shown pressed, -1 none

        void multi_button_held(MOUSE *current, MOUSE *previous);
        void multi_button_released(MOUSE *current, MOUSE *previous);
        void show(int seg);
    };
    // Draws the 38 x 38 four-way button at (x, y) and pushes a zone layer of
    // its own that steps the sliders while a triangle is held.  The carrier
    // owns the layer (deleting the carrier removes it).
    static void create_multi_button_slider(int x, int y, MULTI_BUTTON_SLIDER_CARRIER *carrier, SLIDER *horizontal,
                                           SLIDER *vertical);

    // Zone handlers.
    void slider_button_pressed(MOUSE *current, MOUSE *previous);
    void slider_button_moved_while_down(MOUSE *current, MOUSE *previous);
    void slider_button_deactivated(MOUSE *current, MOUSE *previous);
    void slider_button_released(MOUSE *current, MOUSE *previous);
    void slider_minimum_pressed(MOUSE *current, MOUSE *previous);
    void slider_minimum_down(MOUSE *current, MOUSE *previous);
    void slider_minimum_released(MOUSE *current, MOUSE *previous);
    void slider_minimum_deactivated(MOUSE *current, MOUSE *previous);
    void slider_maximum_pressed(MOUSE *current, MOUSE *previous);
    void slider_maximum_down(MOUSE *current, MOUSE *previous);
    void slider_maximum_released(MOUSE *current, MOUSE *previous);
    void slider_maximum_deactivated(MOUSE *current, MOUSE *previous);
    void slider_rail_2click(MOUSE *current, MOUSE *previous);
    void min_icon_op(MOUSE *current, MOUSE *previous);
    void max_icon_op(MOUSE *current, MOUSE *previous);

    uint32_t get_slider_valid_word() const { return slider_valid_word; }

  private:
    void notify_client();
    void adjust_slider_button(int d);
    void erase_slider_button(int d);
    void micro_adjust_slider_button();
    void update_slider_cursor(long d);
    void move_offsets(int d);
    void place_zones();
    void put_button();
    int limit_drag(int d);
    int lead_for_position();
    void page_min();
    void page_max();
    // Paging while an end of the rail is held: the lead-in, then a page
    // every interval.
    void start_paging(ZONE *end_zone, TASK_MOUSE_FUNC down);
    bool paging_step_due();

    int vertical;
    int paging_countdown;
    int position;
    int rail_left, rail_top, rail_right, rail_bottom;
    int bx1, by1, bx2, by2;
    int *leading;
    int *trailing;
    int button_len;
    int (SLIDER::*rail_len_op)();
    SCRN_BLK *button_img, *min_up, *min_down, *max_up, *max_down;
    ICON *min_icon;
    ICON *max_icon;
    ZONE *rail_zone;
    ZONE *button_zone;
    ZONE *minimum_zone;
    ZONE *maximum_zone;
    TASK_FUNC<int> client;
    TASK *receiver;
    int notifying;
    int arrow_step;
    uint32_t slider_valid_word;

    static long page_clock;
};

SLIDER *get_slider_control(CONTROL *c);
SLIDER *get_slider_control(void *p);

#endif
