// PALETTE_EDIT: sliders and gangs that edit one palette entry in place.
#include "toolkit/palette_edit.h"

#include "raster/font.h"
#include "raster/palette.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/checkbox.h"
#include "toolkit/slider.h"
#include "toolkit/widget_images.h"

// Turns slider positions into one palette entry and back. The components are kept in slider units,
// and the log of a colour slider stores its value, rewrites the entry through modify_palette() and
// repaints its label. The combined slider writes nothing itself: it adds its movement to the
// ganged components and sets their sliders, whose logs do the rest. select_colour_to_edit() loads
// another entry along the same path.
int PALETTE_EDIT::xlen = 0;
int PALETTE_EDIT::ylen = 0;

namespace {
const int kSliderType = 2;  // small, vertical
const int kSliderLen = 256;
const int kLabelY = 306;
const int kGangY = 274;
const int kColumnX[3] = {10, 45, 80};
const char kLabelLetter[3] = {'R', 'G', 'B'};

// Slider units (0 to 1000) and the palette's 6-bit components.
int to_component(int v) { return (v * 63 + 550) / 1000; }
// The division rounds down and to_component() adds 550 to make up for it, so a component survives
// the round trip: 32 becomes 507, and (507 * 63 + 550) / 1000 is 32 again.
int to_units(int c) { return c * 1000 / 63; }
}  // namespace

PALETTE_EDIT::PALETTE_EDIT(const char *name, int px, int py)
    : CONTROL_FRAME(name, CT_PALETTE_EDIT), x(px), y(py), red_slider(nullptr), green_slider(nullptr),
      blue_slider(nullptr), combined_slider(nullptr), checkbox_frame(nullptr), red(0), green(0), blue(0),
      combined_last(0), red_gang(1), green_gang(1), blue_gang(1), entry(15) {
    // The size is static, one for all frames, and is read again by each constructor.
    get_db_val("palette_edit.xlen", xlen);
    get_db_val("palette_edit.ylen", ylen);
    // The sliders, the boxes and the labels lie at fixed places: a smaller
    // frame would leave them outside.
    if (xlen < MIN_XLEN || ylen < MIN_YLEN) {
        X_REPORT("palette_edit.xlen, palette_edit.ylen %d x %d raised to at least %d x %d\n", xlen, ylen, MIN_XLEN,
                 MIN_YLEN);
        if (xlen < MIN_XLEN)
            xlen = MIN_XLEN;
        if (ylen < MIN_YLEN)
            ylen = MIN_YLEN;
    }
    // The corners are inclusive, so the frame covers xlen + 1 by ylen + 1 pixels.
    set_coord(x, y, x + xlen, y + ylen);
    set_colour_properties(get_default_colour());

    // The entry's own colour, so that the first move keeps the other two
    // components.
    PALETTE_ENTRY e = get_palette_entry(entry);
    red = to_units(e.red);
    green = to_units(e.green);
    blue = to_units(e.blue);

    red_slider = new SLIDER("red_slider", kSliderType, x + kColumnX[0], y + 10, kSliderLen,
                            task_func(&PALETTE_EDIT::slider_red_log), this);
    green_slider = new SLIDER("green_slider", kSliderType, x + kColumnX[1], y + 10, kSliderLen,
                              task_func(&PALETTE_EDIT::slider_green_log), this);
    blue_slider = new SLIDER("blue_slider", kSliderType, x + kColumnX[2], y + 10, kSliderLen,
                             task_func(&PALETTE_EDIT::slider_blue_log), this);
    combined_slider = new SLIDER("combined_slider", kSliderType, x + 120, y + 10, kSliderLen,
                                 task_func(&PALETTE_EDIT::slider_combined_log), this);

    CHECKBOX *r = new CHECKBOX("red_gang", x + kColumnX[0], y + kGangY, small_button_up, small_button_down, 1, 0,
                               checkbox_get_func(&PALETTE_EDIT::get_red_gang_enable),
                               static_cast<CHECKBOX_SET_FUNC>(&PALETTE_EDIT::set_red_gang_enable), this, 0);
    CHECKBOX *g = new CHECKBOX("green_gang", x + kColumnX[1], y + kGangY, small_button_up, small_button_down, 2, 0,
                               checkbox_get_func(&PALETTE_EDIT::get_green_gang_enable),
                               static_cast<CHECKBOX_SET_FUNC>(&PALETTE_EDIT::set_green_gang_enable), this, 1);
    CHECKBOX *b = new CHECKBOX("blue_gang", x + kColumnX[2], y + kGangY, small_button_up, small_button_down, 4, 0,
                               checkbox_get_func(&PALETTE_EDIT::get_blue_gang_enable),
                               static_cast<CHECKBOX_SET_FUNC>(&PALETTE_EDIT::set_blue_gang_enable), this, 2);
    // Only this group is appended to the frame below; the three boxes are reached through it.
    checkbox_frame = new CHECKBOX_FRAME("checkbox_frame",
                                        static_cast<CHECKBOX_LOG_FUNC>(&PALETTE_EDIT::checkbox_frame_log_func), this,
                                        r, g, b, nullptr);

    append_control(red_slider);
    append_control(green_slider);
    append_control(blue_slider);
    append_control(combined_slider);
    append_control(checkbox_frame);

    // Setting a slider runs its log, which writes all three components into the entry. They were
    // loaded above, so the entry gets its own colour back.
    red_slider->set_slider(red);
    green_slider->set_slider(green);
    blue_slider->set_slider(blue);
}

PALETTE_EDIT::~PALETTE_EDIT() {}

void PALETTE_EDIT::init_control_frame() {
    ZONE *z = new ZONE();
    z->set_region(x1, y1, x2, y2);
    append_zone(z);
}

void PALETTE_EDIT::draw_control() {
    CONTROL_FRAME::draw_control();
    // The labels are forced here because they belong to the frame's drawing, whatever is_visible()
    // says at this moment.
    for (int i = 0; i < 3; i++)
        draw_label(i, true);
}

void PALETTE_EDIT::draw_label(int which, bool with_frame) {
    // Drawn with the frame, and after that on every change while shown; a
    // frame that is not on the screen paints nothing.
    if (!with_frame && !is_visible())
        return;
    // The label shows palette units and not slider units: a red of 507 is written as "R32".
    int v = which == 0 ? red : (which == 1 ? green : blue);
    FONT *f = get_font() ? get_font() : default_font;
    if (f)
        f->write_str(x + kColumnX[which], y + kLabelY, "%c%2d", kLabelLetter[which], to_component(v));
}

void PALETTE_EDIT::modify_palette() {
    // The three components go out together, so the two that did not change must be up to date as
    // well.
    set_palette_entry(entry, to_component(red), to_component(green), to_component(blue));
}

void PALETTE_EDIT::slider_red_log(int v) {
    red = v;
    modify_palette();
    draw_label(0);
}

void PALETTE_EDIT::slider_green_log(int v) {
    green = v;
    modify_palette();
    draw_label(1);
}

void PALETTE_EDIT::slider_blue_log(int v) {
    blue = v;
    modify_palette();
    draw_label(2);
}

void PALETTE_EDIT::slider_combined_log(int v) {
    // The slider works by its movement, not its position: going from 400 to 450 adds 50 to each
    // ganged component and keeps their distances. A component stopped at the end loses its
    // distance: 980 is held at 1000, and moving back by 50 leaves 950.
    int d = v - combined_last;
    // Stored even with no gang on, so that a component ganged later does not jump by movement made
    // before.
    combined_last = v;
    if (red_gang)
        red += d;
    if (green_gang)
        green += d;
    if (blue_gang)
        blue += d;
    // set_slider keeps each within 0 to 1000 and its log stores what it
    // kept, writes the entry and the label.
    if (red_gang)
        red_slider->set_slider(red);
    if (green_gang)
        green_slider->set_slider(green);
    if (blue_gang)
        blue_slider->set_slider(blue);
}

void PALETTE_EDIT::select_colour_to_edit(int e) {
    // The entry must change before the sliders are set, because their logs write into it: with the
    // old number still there, the old entry would take the new colour.
    entry = e;
    PALETTE_ENTRY c = get_palette_entry(entry);
    // The three are loaded before the first set_slider, whose log already writes all of them.
    red = to_units(c.red);
    green = to_units(c.green);
    blue = to_units(c.blue);
    red_slider->set_slider(red);
    green_slider->set_slider(green);
    blue_slider->set_slider(blue);
}

int PALETTE_EDIT::get_red_gang_enable(int) { return red_gang; }
// A value other than 0 counts as on and is stored as 1.
void PALETTE_EDIT::set_red_gang_enable(int, int on) { red_gang = on ? 1 : 0; }
int PALETTE_EDIT::get_green_gang_enable(int) { return green_gang; }
void PALETTE_EDIT::set_green_gang_enable(int, int on) { green_gang = on ? 1 : 0; }
int PALETTE_EDIT::get_blue_gang_enable(int) { return blue_gang; }
void PALETTE_EDIT::set_blue_gang_enable(int, int on) { blue_gang = on ? 1 : 0; }
// Nothing is left to do here, since the setters above have already stored the state of the boxes.
void PALETTE_EDIT::checkbox_frame_log_func(long) {}
