// SLIDER and the four-way button.
#include "toolkit/slider.h"

#include <cstdio>
#include <cstdlib>

#include "raster/block.h"
#include "raster/box.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/icon.h"
#include "toolkit/pointer.h"
#include "toolkit/widget_images.h"

// Implements a slider with a draggable button and an arrow at each end, and a four-way button that
// drives a vertical and a horizontal slider together. The value is position, from 0 to 1000000,
// and the client is told it as 0 to 1000. Arrows, set_slider() and scroll() change position first
// and let micro_adjust_slider_button() move the button to match. Dragging, paging and centring
// work the other way: they move the button by pixels and derive the change of position from that.
// Mouse input arrives through zones made in init_control_frame(), so the geometry code must cope
// with null zones before then.
const SLIDER_STYLE slider_style_tbl[SLIDER_STYLE_CNT] = {
    {0, &very_small_slider_button, &very_small_slider_up_button_up, &very_small_slider_up_button_down,
     &very_small_slider_down_button_up, &very_small_slider_down_button_down},
    {1, &very_small_slider_button, &very_small_slider_left_button_up, &very_small_slider_left_button_down,
     &very_small_slider_right_button_up, &very_small_slider_right_button_down},
    {0, &small_slider_button, &small_slider_up_button_up, &small_slider_up_button_down,
     &small_slider_down_button_up, &small_slider_down_button_down},
    {1, &small_slider_button, &small_slider_left_button_up, &small_slider_left_button_down,
     &small_slider_right_button_up, &small_slider_right_button_down},
    {0, &slider_button, &slider_up_button_up, &slider_up_button_down, &slider_down_button_up,
     &slider_down_button_down},
    {1, &slider_button, &slider_left_button_up, &slider_left_button_down, &slider_right_button_up,
     &slider_right_button_down},
};

// Shared by every slider, in ticks: the wait before the first repeated page and the wait between
// later ones. The countdown has to drop below zero, so 75 means that the first repeat comes on the
// 76th tick.
int SLIDER::leadin_timeout = 75;
int SLIDER::interval_timeout = 25;
// One clock serves all sliders, which is why start_paging() resets it at each press.
long SLIDER::page_clock = -1;

namespace {
const int kFace = 26;  // what an uncovered part of the rail is painted with
// A thousand position units make one client unit. The finer scale lets arrow steps add up even
// when a single one is too small to move the button by a pixel.
const long kMaxPosition = 1000000;
// An arrow steps once at the press and repeats only when held longer than
// a click lasts (ticks); then on every tick.
const int kArrowLeadIn = 25;

long clamp_position(long p) { return p < 0 ? 0 : (p > kMaxPosition ? kMaxPosition : p); }
int max3(int a, int b, int c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
}  // namespace

// The rail insets, button offsets and thickness are all worked out from the sizes of the style's
// images. leading and trailing point at bx or by members of this same object, so a
// member-by-member copy would still move the original's button.
SLIDER::SLIDER(const char *name, int type, int x, int y, int length, TASK_FUNC<int> client_cb, TASK *recv)
    : CONTROL_FRAME(name, CT_SLIDER), vertical(0), paging_countdown(0), position(0), rail_left(0), rail_top(0),
      rail_right(0), rail_bottom(0), bx1(0), by1(0), bx2(0), by2(0), leading(&bx1), trailing(&bx2), button_len(0),
      rail_len_op(&SLIDER::horizontal_rail_len), min_icon(nullptr), max_icon(nullptr), rail_zone(nullptr),
      button_zone(nullptr), minimum_zone(nullptr), maximum_zone(nullptr), client(client_cb), receiver(recv),
      notifying(0), arrow_step(1000), slider_valid_word(SLIDER_VALID_WORD) {
    int row = type & 0xff;
    if (row >= SLIDER_STYLE_CNT) {
        // Scripts can pass any type; an unknown style gets the smallest one
        // of the same orientation as the row's parity suggests.
        X_REPORT("invalid slider type %d\n", type);
        // In the table even rows are vertical and odd rows horizontal, so row 9 becomes row 1, the
        // very small horizontal style. New rows must keep that order.
        row &= 1;
    }
    const SLIDER_STYLE &st = slider_style_tbl[row];
    button_img = *st.button;
    min_up = *st.min_up;
    min_down = *st.min_down;
    max_up = *st.max_up;
    max_down = *st.max_down;
    if (st.horizontal) {
        vertical = 0;
        int h = max3(blk_ylen(button_img), blk_ylen(min_up), blk_ylen(max_up));
        if (type & SLIDER_FAR_EDGE)
            y -= h + 2;
        // The left and top insets count from the control's near corner; the right and bottom ones
        // are negative and count from its far corner, so the rail stretches with the control. With
        // arrows 16 wide and a control from x 0 to 199, the rail runs from 19 to 180, 162 pixels.
        rail_left = blk_xlen(min_up) + 3;
        rail_top = 3;
        rail_right = -(blk_xlen(max_up) + 3);
        rail_bottom = -3;
        set_coord(x, y, x + length - 1, y + h + 5);
        // Button offsets are relative to the rail's corner, not to the screen. The button starts
        // at the minimum end, centred across the slider.
        bx1 = 0;
        by1 = (h - blk_ylen(button_img)) / 2;
        bx2 = blk_xlen(button_img) - 1;
        by2 = by1 + blk_ylen(button_img) - 1;
        leading = &bx1;
        trailing = &bx2;
        button_len = blk_xlen(button_img);
        rail_len_op = &SLIDER::horizontal_rail_len;
    } else {
        vertical = 1;
        int h = max3(blk_xlen(button_img), blk_xlen(min_up), blk_xlen(max_up));
        // With this flag x names the right edge: for h 16 and x 100, x becomes 79 and the control
        // ends at 79 + 21 = 100. The shift must come before set_coord() and the icons, which use
        // the moved x.
        if (type & SLIDER_FAR_EDGE)
            x -= h + 5;
        rail_left = 3;
        rail_top = blk_ylen(min_up) + 3;
        rail_right = -3;
        rail_bottom = -(blk_ylen(max_up) + 3);
        set_coord(x, y, x + h + 5, y + length - 1);
        bx1 = (h - blk_xlen(button_img)) / 2;
        by1 = 0;
        bx2 = bx1 + blk_xlen(button_img) - 1;
        by2 = blk_ylen(button_img) - 1;
        leading = &by1;
        trailing = &by2;
        button_len = blk_ylen(button_img);
        rail_len_op = &SLIDER::vertical_rail_len;
    }
    set_colour_properties(get_default_colour());
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)6, 3);
    position = 0;

    min_icon = new ICON("min_button_icon", x + 3, y + 3, min_up, min_down, task_func(&SLIDER::min_icon_op),
                        task_dummy(), task_func(&SLIDER::min_icon_op), this, kArrowLeadIn, 0);
    if (vertical)
        max_icon = new ICON("max_button_icon", x + 3, y + length - blk_ylen(max_up) - 3, max_up, max_down,
                            task_func(&SLIDER::max_icon_op), task_dummy(), task_func(&SLIDER::max_icon_op), this,
                            kArrowLeadIn, 0);
    else
        max_icon = new ICON("max_button_icon", x + length - blk_xlen(max_up) - 3, y + 3, max_up, max_down,
                            task_func(&SLIDER::max_icon_op), task_dummy(), task_func(&SLIDER::max_icon_op), this,
                            kArrowLeadIn, 0);
    // The max arrow keeps its size and follows the slider's far edge.
    max_icon->reset_resize_attributes();
    if (vertical) {
        max_icon->set_resize_attribute(0);
        max_icon->set_resize_attribute(13);
        max_icon->set_resize_attribute(2);
        max_icon->set_resize_attribute(15);
    } else {
        max_icon->set_resize_attribute(8);
        max_icon->set_resize_attribute(5);
        max_icon->set_resize_attribute(10);
        max_icon->set_resize_attribute(7);
    }
    append_control(min_icon);
    append_control(max_icon);
}

// Spoils the valid word so that get_slider_control() no longer finds the expected value in a
// deleted slider.
SLIDER::~SLIDER() { slider_valid_word = SLIDER_VALID_WORD + 1; }

// ---------------------------------------------------------------------------
// Geometry

int SLIDER::rail_x1() { return get_x1() + rail_left; }
int SLIDER::rail_y1() { return get_y1() + rail_top; }
int SLIDER::rail_x2() { return get_x2() + rail_right; }
int SLIDER::rail_y2() { return get_y2() + rail_bottom; }
int SLIDER::horizontal_rail_len() { return rail_x2() - rail_x1() + 1; }
int SLIDER::vertical_rail_len() { return rail_y2() - rail_y1() + 1; }
int SLIDER::button_x1() { return rail_x1() + bx1; }
int SLIDER::button_y1() { return rail_y1() + by1; }
int SLIDER::button_x2() { return rail_x1() + bx2; }
int SLIDER::button_y2() { return rail_y1() + by2; }
// Position units per pixel of travel, rounded down: 300 pixels give 3333. Zero means that there is
// no usable travel, and lead_for_position() must test for it before dividing.
int SLIDER::step() {
    int t = travel();
    return t > 0 ? (int)(kMaxPosition / t) : 0;
}

// Goes by the shorter side, whatever the orientation; get_slider_len() likewise takes the longer
// one.
int SLIDER::get_slider_width() {
    int w = get_x2() - get_x1() + 1, h = get_y2() - get_y1() + 1;
    return w < h ? w : h;
}

int SLIDER::get_slider_len() {
    int w = get_x2() - get_x1() + 1, h = get_y2() - get_y1() + 1;
    return w > h ? w : h;
}

// The leading offset the position calls for, kept on the rail: the step is
// rounded down, so position / step can pass the travel on long rails.
int SLIDER::lead_for_position() {
    int s = step();
    if (s <= 0)
        return 0;
    // With a travel of 1500 the step is 666, and position 1000000 gives 1501, which the limit
    // below brings back to 1500.
    int lead = position / s;
    int t = travel();
    if (lead > t)
        lead = t;
    return lead < 0 ? 0 : lead;
}

// Limits a move along the rail so that the button stays on it.
int SLIDER::limit_drag(int d) {
    // On a rail of 162 pixels with the button at offsets 10 to 25, a move of -20 is cut to -10 and
    // a move of 200 to 161 - 25 = 136.
    if (*leading + d < 0)
        d = -*leading;
    if (*trailing + d > rail_len() - 1)
        d = rail_len() - 1 - *trailing;
    return d;
}

// Run after move_offsets(), since the regions come from the new offsets. Each paging zone keeps
// its outer end at the rail's end, so only the edge that meets the button is rewritten.
void SLIDER::place_zones() {
    if (button_zone)
        button_zone->set_region(button_x1(), button_y1(), button_x2(), button_y2());
    if (vertical) {
        if (minimum_zone)
            minimum_zone->y2 = button_y1();
        if (maximum_zone)
            maximum_zone->y1 = button_y2();
    } else {
        if (minimum_zone)
            minimum_zone->x2 = button_x1();
        if (maximum_zone)
            maximum_zone->x1 = button_x2();
    }
}

void SLIDER::put_button() { put_block(button_x1(), button_y1(), button_img); }

// Both ends move by the same amount, so the button keeps its length. Nothing is limited here:
// callers pass a distance that has already been kept on the rail.
void SLIDER::move_offsets(int d) {
    *leading += d;
    *trailing += d;
}

// ---------------------------------------------------------------------------
// Drawing

void SLIDER::draw_control_prototype() {
    CONTROL_FRAME::draw_control_prototype();
    put_button();
}

void SLIDER::draw_control() {
    CONTROL_FRAME::draw_control();
    // The rail may have changed length since the last draw, so the offsets are worked out again
    // from position. The value itself is unchanged, so the client is not called. The button is put
    // last, on top of the frame.
    int d = lead_for_position() - *leading;
    move_offsets(d);
    place_zones();
    put_button();
}

void SLIDER::init_control_frame() {
    // A drag starts with a press on the button, or when the pointer moves over it with the left
    // button already down. Either way slider_button_pressed() then swaps the handlers for the
    // length of the drag.
    button_zone = new ZONE();
    button_zone->set_region(button_x1(), button_y1(), button_x2(), button_y2());
    button_zone->set_context(this);
    button_zone->set_obj_left_button_pressed(task_func(&SLIDER::slider_button_pressed));
    button_zone->set_obj_mouse_moved_while_left_button_down(task_func(&SLIDER::slider_button_pressed));
    button_zone->set_obj_left_button_released(task_func(&SLIDER::slider_button_released));

    minimum_zone = new ZONE();
    if (vertical)
        minimum_zone->set_region(rail_x1(), rail_y1(), rail_x2(), button_y1());
    else
        minimum_zone->set_region(rail_x1(), rail_y1(), button_x1(), rail_y2());
    minimum_zone->set_context(this);
    minimum_zone->set_obj_left_button_pressed(task_func(&SLIDER::slider_minimum_pressed));
    minimum_zone->set_obj_left_button_released(task_func(&SLIDER::slider_minimum_released));
    minimum_zone->set_obj_zone_deactivated(task_func(&SLIDER::slider_minimum_deactivated));
    minimum_zone->set_obj_left_button_2click(task_func(&SLIDER::slider_rail_2click));

    maximum_zone = new ZONE();
    if (vertical)
        maximum_zone->set_region(rail_x1(), button_y2(), rail_x2(), rail_y2());
    else
        maximum_zone->set_region(button_x2(), rail_y1(), rail_x2(), rail_y2());
    maximum_zone->set_context(this);
    maximum_zone->set_obj_left_button_pressed(task_func(&SLIDER::slider_maximum_pressed));
    maximum_zone->set_obj_left_button_released(task_func(&SLIDER::slider_maximum_released));
    maximum_zone->set_obj_zone_deactivated(task_func(&SLIDER::slider_maximum_deactivated));
    maximum_zone->set_obj_left_button_2click(task_func(&SLIDER::slider_rail_2click));

    // Spans the same ground as the three zones above, but carries only the handlers for the
    // pointer's shape.
    rail_zone = new ZONE();
    rail_zone->set_region(rail_x1(), rail_y1(), rail_x2(), rail_y2());
    rail_zone->set_context(this);
    rail_zone->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
    rail_zone->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);

    append_zone(button_zone);
    append_zone(minimum_zone);
    append_zone(maximum_zone);
    append_zone(rail_zone);
}

// ---------------------------------------------------------------------------
// Position and the client

void SLIDER::notify_client() {
    // A client that sets this slider from its own callback comes back here. The nested call
    // returns at once: the new position and button stand, but the client is not called a second
    // time, which could recurse without end.
    if (notifying)
        return;
    notifying = 1;
    position = (int)clamp_position(position);
    // Position 449 is reported as 0, 450 as 1 and 999450 as 1000. This makes up for the rounding
    // in step(): a button moved over a travel of 300 pixels reaches only 300 * 3333 = 999900, yet
    // the client gets 1000.
    call_task<int>(receiver, client, (position + 550) / 1000);
    notifying = 0;
}

void SLIDER::update_slider_cursor(long d) { position = (int)clamp_position((long)position + d * step()); }

// Paints only the strip that a move by d will uncover, so it must run before move_offsets(), while
// the offsets still give the old place. For a button at 40 to 59, d = 5 clears 40 to 44 and d = -5
// clears 55 to 59.
void SLIDER::erase_slider_button(int d) {
    if (!is_visible())
        return;
    // A jump longer than the button uncovers the whole button and nothing more.
    int e = d < -button_len ? -button_len : (d > button_len ? button_len : d);
    if (e == 0)
        return;
    if (vertical) {
        if (e > 0)
            draw_solid_box(button_x1(), button_y1(), button_x2(), button_y1() + e - 1, kFace);
        else
            draw_solid_box(button_x1(), button_y2() + e + 1, button_x2(), button_y2(), kFace);
    } else {
        if (e > 0)
            draw_solid_box(button_x1(), button_y1(), button_x1() + e - 1, button_y2(), kFace);
        else
            draw_solid_box(button_x2() + e + 1, button_y1(), button_x2(), button_y2(), kFace);
    }
}

// The pixel-driven path, for paging and centring; d must already be limited to the rail. Zones and
// offsets change even while the slider is hidden, and only the painting is skipped. Position grows
// by d steps instead of being recomputed from the offset, so any fraction below a pixel is kept.
void SLIDER::adjust_slider_button(int d) {
    if (d == 0)
        return;
    erase_slider_button(d);
    move_offsets(d);
    place_zones();
    if (is_visible())
        put_button();
    update_slider_cursor(d);
    notify_client();
}

// The position-driven path: the caller has already set position. A change smaller than a pixel
// leaves the button where it is, but the client is still told.
void SLIDER::micro_adjust_slider_button() {
    if (step() > 0) {
        int d = lead_for_position() - *leading;
        if (d != 0) {
            erase_slider_button(d);
            move_offsets(d);
            place_zones();
            if (is_visible())
                put_button();
        }
    }
    notify_client();
}

// Takes client units and limits them to 0 to 1000. The client is called even when the value is the
// same as before.
void SLIDER::set_slider(int v) {
    if (v < 0)
        v = 0;
    if (v > 1000)
        v = 1000;
    position = v * 1000;
    micro_adjust_slider_button();
}

void SLIDER::reset_slider() {
    position = 0;
    micro_adjust_slider_button();
}

void SLIDER::scroll(long n) {
    long np;
    // Any n beyond 1000 either way reaches an end from wherever the slider stands, so it goes
    // there directly and n * 1000 cannot overflow.
    if (n > kMaxPosition / 1000 || n < -kMaxPosition / 1000)
        np = n > 0 ? kMaxPosition : 0;
    else
        np = clamp_position((long)position + n * 1000);
    // Unlike set_slider(), a scroll that changes nothing does not call the client.
    if (np == position)
        return;
    position = (int)np;
    micro_adjust_slider_button();
}

void SLIDER::set_arrow_step(int millionths) {
    // At least 1, since a step of zero would make the arrows do nothing. The initial 1000 moves
    // the client's value by one.
    arrow_step = millionths < 1 ? 1 : (millionths > kMaxPosition ? (int)kMaxPosition : millionths);
}

void SLIDER::slider_min_op() {
    // Already at the end: a held arrow stops calling the client. slider_max_op() does the same at
    // the other end.
    if (position <= 0)
        return;
    position -= arrow_step;
    if (position < 0)
        position = 0;
    micro_adjust_slider_button();
}

void SLIDER::slider_max_op() {
    if (position >= kMaxPosition)
        return;
    position += arrow_step;
    if (position > kMaxPosition)
        position = kMaxPosition;
    micro_adjust_slider_button();
}

void SLIDER::min_icon_op(MOUSE *, MOUSE *) { slider_min_op(); }
void SLIDER::max_icon_op(MOUSE *, MOUSE *) { slider_max_op(); }

const char *SLIDER::get_control_text() {
    // The buffer is shared by all sliders and overwritten by the next call, so callers must use or
    // copy the text at once. The value is cut, not rounded: position 1999 reads as 1.
    static char buff[32];
    snprintf(buff, sizeof buff, "%d", position / 1000);
    return buff;
}

// Null text, or text that does not start with a number, sets 0.
void SLIDER::set_control_text(const char *text) { set_slider(text ? (int)strtol(text, nullptr, 10) : 0); }

// ---------------------------------------------------------------------------
// Dragging

void SLIDER::slider_button_pressed(MOUSE *, MOUSE *) {
    if (!button_zone)
        return;
    // The zone grows to the whole rail so that it goes on receiving moves when the pointer gets
    // ahead of the button. slider_button_released() undoes all three changes.
    button_zone->set_region(rail_x1(), rail_y1(), rail_x2(), rail_y2());
    button_zone->set_obj_mouse_moved_while_left_button_down(task_func(&SLIDER::slider_button_moved_while_down));
    button_zone->set_obj_zone_deactivated(task_func(&SLIDER::slider_button_deactivated));
}

void SLIDER::slider_button_moved_while_down(MOUSE *current, MOUSE *previous) {
    if (!current || !previous)
        return;
    // Only movement along the slider's axis counts. A move that the rail's end cuts to zero
    // returns before any painting or client call.
    int d = vertical ? current->y - previous->y : current->x - previous->x;
    d = limit_drag(d);
    if (d == 0)
        return;
    erase_slider_button(d);
    move_offsets(d);
    // The button zone keeps covering the rail for the rest of the drag.
    if (vertical) {
        if (minimum_zone)
            minimum_zone->y2 = button_y1();
        if (maximum_zone)
            maximum_zone->y1 = button_y2();
    } else {
        if (minimum_zone)
            minimum_zone->x2 = button_x1();
        if (maximum_zone)
            maximum_zone->x1 = button_x2();
    }
    if (is_visible())
        put_button();
    update_slider_cursor(d);
    notify_client();
}

void SLIDER::slider_button_deactivated(MOUSE *current, MOUSE *) {
    if (!current || !button_zone)
        return;
    // While dragging, the button zone is the rail, so with a rail from x 19 to 180 a pointer at
    // 190 is put back to 180. Both the event's coordinates and the mouse's own are changed, so
    // that they agree.
    int x = current->x, y = current->y;
    int cx = x < button_zone->x1 ? button_zone->x1 : (x > button_zone->x2 ? button_zone->x2 : x);
    int cy = y < button_zone->y1 ? button_zone->y1 : (y > button_zone->y2 ? button_zone->y2 : y);
    if (cx != x || cy != y) {
        // The pointer stays on the rail for the whole drag.
        current->x = cx;
        current->y = cy;
        ZONE::set_mouse_coord(cx, cy);
    }
}

void SLIDER::slider_button_released(MOUSE *, MOUSE *) {
    if (!button_zone)
        return;
    // Shrinks the zone back to the button and arms it for the next drag. The deactivation handler
    // has to go too, or the pointer could not leave the button.
    button_zone->set_region(button_x1(), button_y1(), button_x2(), button_y2());
    button_zone->set_obj_mouse_moved_while_left_button_down(task_func(&SLIDER::slider_button_pressed));
    button_zone->set_obj_zone_deactivated(task_dummy());
}

// ---------------------------------------------------------------------------
// Paging and centring

void SLIDER::page_min() {
    // A page is one button length, or whatever is left before the end. With nothing left, nothing
    // moves and the client is not called.
    int d = *leading < button_len ? *leading : button_len;
    if (d > 0)
        adjust_slider_button(-d);
}

void SLIDER::page_max() {
    int room = rail_len() - 1 - *trailing;
    int d = room < button_len ? room : button_len;
    if (d > 0)
        adjust_slider_button(d);
}

void SLIDER::start_paging(ZONE *end_zone, TASK_MOUSE_FUNC down) {
    // Repeats depend on the down handler, which is installed only for as long as the press lasts.
    // The clock is restarted and read once with the result dropped, so that time before the press
    // does not count towards the lead-in.
    paging_countdown = leadin_timeout;
    page_clock = -1;
    widget_tick_source(page_clock);
    if (end_zone)
        end_zone->set_obj_left_button_down(down);
}

bool SLIDER::paging_step_due() {
    long t = widget_tick_source(page_clock);
    if (t <= 0)
        return false;
    // The elapsed time is capped so that it fits an int and the subtraction cannot overflow.
    paging_countdown -= (int)(t > 0x3fffffff ? 0x3fffffff : t);
    if (paging_countdown >= 0)
        return false;
    // The countdown starts afresh instead of carrying the excess over, so a long pause between
    // calls yields one page, not a burst.
    paging_countdown = interval_timeout;
    return true;
}

// Called on release and also on deactivation, so that paging does not go on after the pointer has
// left the zone.
static void stop_paging(ZONE *end_zone) {
    if (end_zone)
        end_zone->set_obj_left_button_down(task_dummy());
}

void SLIDER::slider_minimum_pressed(MOUSE *, MOUSE *) {
    start_paging(minimum_zone, task_func(&SLIDER::slider_minimum_down));
    page_min();
}

void SLIDER::slider_minimum_down(MOUSE *, MOUSE *) {
    if (paging_step_due())
        page_min();
}

void SLIDER::slider_minimum_released(MOUSE *, MOUSE *) { stop_paging(minimum_zone); }

void SLIDER::slider_minimum_deactivated(MOUSE *, MOUSE *) { stop_paging(minimum_zone); }

void SLIDER::slider_maximum_pressed(MOUSE *, MOUSE *) {
    start_paging(maximum_zone, task_func(&SLIDER::slider_maximum_down));
    page_max();
}

void SLIDER::slider_maximum_down(MOUSE *, MOUSE *) {
    if (paging_step_due())
        page_max();
}

void SLIDER::slider_maximum_released(MOUSE *, MOUSE *) { stop_paging(maximum_zone); }

void SLIDER::slider_maximum_deactivated(MOUSE *, MOUSE *) { stop_paging(maximum_zone); }

void SLIDER::slider_rail_2click(MOUSE *current, MOUSE *) {
    if (!current)
        return;
    int along = vertical ? current->y - rail_y1() : current->x - rail_x1();
    // The distance from the button's middle to the pointer. With the button at 40, 16 long, and a
    // click at 100, d is 100 - 48 = 52 and the button lands on 92 to 107. Near an end limit_drag()
    // shortens the move.
    int d = along - (*leading + button_len / 2);
    adjust_slider_button(limit_drag(d));
}

// ---------------------------------------------------------------------------
// The four-way button

int SLIDER::get_seg_id(int x, int y) {
    if (x < 0 || x > 35 || y < 0 || y > 35)
        return -1;
    // The two diagonals cut a 36 by 36 square into up 0, down 1, left 2 and right 3; the diagonals
    // themselves belong to up and down. In this upper half (17, 5) gives 0, (2, 10) gives 2 and
    // (30, 10) gives 3.
    if (y <= 17) {
        if (y <= x && x <= 35 - y)
            return 0;
        return x < y ? 2 : 3;
    }
    if (35 - y <= x && x <= y)
        return 1;
    return x < 35 - y ? 2 : 3;
}

// The carrier owns its zone layer but not the two sliders, which must outlive it.
SLIDER::MULTI_BUTTON_SLIDER_CARRIER::~MULTI_BUTTON_SLIDER_CARRIER() {
    if (layer) {
        delete layer;
        layer = nullptr;
    }
}

void SLIDER::MULTI_BUTTON_SLIDER_CARRIER::show(int seg) {
    // The held handler may run many times in one press, so the image is put only when the segment
    // changes. The value -1 stands for the neutral image.
    if (seg == shown)
        return;
    shown = seg;
    SCRN_BLK *img = multi_button;
    switch (seg) {
    case 0: img = multi_button_up; break;
    case 1: img = multi_button_down; break;
    case 2: img = multi_button_left; break;
    case 3: img = multi_button_right; break;
    default: break;
    }
    put_block(x, y, img);
}

void SLIDER::MULTI_BUTTON_SLIDER_CARRIER::multi_button_held(MOUSE *current, MOUSE *) {
    if (!current)
        return;
    // The extra 1 skips the image's first row and column, which therefore give -1 and press
    // nothing. Either slider may be null, and its directions then only change the image.
    int seg = get_seg_id(current->x - x - 1, current->y - y - 1);
    show(seg);
    switch (seg) {
    case 0: if (vertical) vertical->slider_min_op(); break;
    case 1: if (vertical) vertical->slider_max_op(); break;
    case 2: if (horizontal) horizontal->slider_min_op(); break;
    case 3: if (horizontal) horizontal->slider_max_op(); break;
    default: break;
    }
}

// Serves both release and leaving the zone, so the button does not stay drawn as pressed.
void SLIDER::MULTI_BUTTON_SLIDER_CARRIER::multi_button_released(MOUSE *, MOUSE *) { show(-1); }

void SLIDER::create_multi_button_slider(int x, int y, MULTI_BUTTON_SLIDER_CARRIER *carrier, SLIDER *horizontal,
                                        SLIDER *vertical) {
    // The carrier is filled in before its zone goes live, because the handlers read these fields.
    // A carrier can be used again: its former layer is deleted before the new one is made.
    carrier->horizontal = horizontal;
    carrier->vertical = vertical;
    carrier->x = x;
    carrier->y = y;
    carrier->shown = -1;
    put_block(x, y, multi_button);
    if (carrier->layer)
        delete carrier->layer;
    carrier->layer = new ZONE_ARR();
    ZONE *z = new ZONE();
    z->set_region(x, y, x + blk_xlen(multi_button) - 1, y + blk_ylen(multi_button) - 1);
    z->set_context(carrier);
    z->set_obj_left_button_down(task_func(&MULTI_BUTTON_SLIDER_CARRIER::multi_button_held));
    z->set_obj_left_button_released(task_func(&MULTI_BUTTON_SLIDER_CARRIER::multi_button_released));
    z->set_obj_zone_deactivated(task_func(&MULTI_BUTTON_SLIDER_CARRIER::multi_button_released));
    carrier->layer->push(z);
    ZONE_ARR::push_zone_layer(carrier->layer);
}

SLIDER *get_slider_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(SLIDER, c, get_slider_valid_word, SLIDER::SLIDER_VALID_WORD, "invalid SLIDER\n");
}

SLIDER *get_slider_control(void *p) {
    WIDGET_CHECKED_CAST(SLIDER, static_cast<CONTROL *>(p), get_slider_valid_word, SLIDER::SLIDER_VALID_WORD,
                        "invalid SLIDER\n");
}
