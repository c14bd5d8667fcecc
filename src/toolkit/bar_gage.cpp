// BAR_GAGE.
#include "toolkit/bar_gage.h"

#include <cstdlib>

#include "raster/box.h"
#include "settings/err_log.h"
#include "toolkit/button.h"

// Draws a bordered bar whose filled part follows a value, repainting just the strip that changed.
// set_val clamps and stores the value, tide_for turns it into a length in pixels, and
// show_tide_mark paints between the old and the new length, while draw_control paints the whole
// rail from the stored value. Both paths leave the length in tide_mark, because the next set_val
// takes its difference from there.
BAR_GAGE::BAR_GAGE(const char *name, int x, int y, int width, int height, int type, int above, int below)
    : CONTROL(name, CT_BAR_GAGE), gauge_type(type), above_colour(above), below_colour(below), value(0), tide_mark(0),
      bar_gage_valid_word(BAR_GAGE_VALID_WORD) {
    set_colour_properties(get_default_colour());
    colours[2] = 0;
    set_coord(x, y, x + width - 1, y + height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)6, 3);
}

BAR_GAGE::~BAR_GAGE() { bar_gage_valid_word = BAR_GAGE_VALID_WORD + 1; }

// The inset of 3 equals the border width set in the constructor, so the two must change together
// or the fill meets the border. With x = 10 and width = 100 the rail runs from 13 to 106, which is
// 94 pixels.
int BAR_GAGE::rail_x1() { return get_x1() + 3; }
int BAR_GAGE::rail_y1() { return get_y1() + 3; }
int BAR_GAGE::rail_x2() { return get_x2() - 3; }
int BAR_GAGE::rail_y2() { return get_y2() - 3; }
int BAR_GAGE::rail_len() { return gauge_type == HORIZONTAL ? rail_x2() - rail_x1() + 1 : rail_y2() - rail_y1() + 1; }
int BAR_GAGE::step() {
    int len = rail_len();
    return len < 1 ? 0 : 1000000 / len;
}

// The filled length for a value, never beyond the rail (1000000 / step can
// exceed the length by rounding).
int BAR_GAGE::tide_for(int v) {
    // A rail of 1500 has a step of 666, and the full 1000000 / 666 gives 1501, which is cut to
    // 1500 below.
    int s = step();
    if (s <= 0)
        return 0;
    int t = v / s;
    int len = rail_len();
    return t > len ? len : t;
}

void BAR_GAGE::pre_draw() {
    if (!is_init_complete())
        complete_control_init();
    draw_3d_border(get_x1(), get_y1(), get_x2(), get_y2(), border_style, border_width, colours[1], colours[0],
                   colours[2]);
}

// Paints the strip of the rail from `from` to `to` - 1 (offsets along the
// rail) across the whole rail.
void BAR_GAGE::show_tide_mark(int from, int to, int colour) {
    if (to <= from)
        return;
    if (gauge_type == HORIZONTAL)
        draw_solid_box(rail_x1() + from, rail_y1(), rail_x1() + to - 1, rail_y2(), colour);
    else
        draw_solid_box(rail_x1(), rail_y1() + from, rail_x2(), rail_y1() + to - 1, colour);
}

void BAR_GAGE::draw_control() {
    int len = rail_len();
    if (len < 1)
        return;
    tide_mark = tide_for(value);
    // Exactly tide_mark rows or columns in the filled colour, the rest in
    // the empty colour, and nothing outside the rail.
    show_tide_mark(0, tide_mark, below_colour);
    show_tide_mark(tide_mark, len, above_colour);
}

void BAR_GAGE::set_val(int v) {
    if (v < 0)
        v = 0;
    if (v > 1000)
        v = 1000;
    // Scaled to the 1000000 that step() divides: 500 becomes 500000, and on a rail of 94 the step
    // is 10638 and the fill 47.
    value = v * 1000;
    if (step() <= 0)
        return;
    int nt = tide_for(value);
    if (nt != tide_mark && is_visible()) {
        if (nt > tide_mark)
            show_tide_mark(tide_mark, nt, below_colour);
        else
            show_tide_mark(nt, tide_mark, above_colour);
    }
    // Stored even when the control is not visible and nothing was painted.
    tide_mark = nt;
}

void BAR_GAGE::set_control_text(const char *text) { set_val(text ? (int)strtol(text, nullptr, 10) : 0); }

BAR_GAGE *get_bar_gage_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(BAR_GAGE, c, get_bar_gage_valid_word, BAR_GAGE::BAR_GAGE_VALID_WORD, "invalid BAR_GAGE\n");
}

BAR_GAGE *get_bar_gage_control(void *p) {
    WIDGET_CHECKED_CAST(BAR_GAGE, static_cast<CONTROL *>(p), get_bar_gage_valid_word, BAR_GAGE::BAR_GAGE_VALID_WORD,
                        "invalid BAR_GAGE\n");
}
