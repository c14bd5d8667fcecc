// LISTBOX: rows, scrolling and clicks of the client-fed list.
#include "toolkit/listbox.h"

#include <cstdarg>

#include "raster/block.h"
#include "raster/box.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/picture_field.h"
#include "toolkit/slider.h"

namespace {
// Shows a window of rows onto options that the client supplies through callbacks. The only list
// state kept here is top, the index of the first row shown; the option count is asked for afresh
// whenever rows are painted, scrolled or clicked. Slider moves reach listbox_vlog_func, which
// works out a new top and repaints through refresh and paint_rows. Clicks reach click, which turns
// a pixel position into an option index and a column for the client. Painting and clicking both
// rely on rows starting 4 pixels below the top edge and on row_height being at least 1.
const int kSliderUnits = 1000;       // what the slider's client hears at its end
// The finer scale of the slider's own position: one slider unit is 1000 millionths.
const long kSliderMillionths = 1000000;
}  // namespace

// ---------------------------------------------------------------------------
// Column layout

LISTBOX::FIELD_DESC::FIELD_DESC(int n, ...) : count(n), bounds(nullptr) {
    // With no columns the bounds stay null, and find answers without reading them.
    if (count <= 0)
        return;
    bounds = new int[count];
    va_list ap;
    va_start(ap, n);
    for (int i = 0; i < count; i++)
        bounds[i] = va_arg(ap, int);
    va_end(ap);
}

LISTBOX::FIELD_DESC::~FIELD_DESC() { delete[] bounds; }

int LISTBOX::FIELD_DESC::find(int x) const {
    if (count <= 0)
        return count;
    // Bounds must ascend for this to work. With 50 and 120, a distance of 49 is column 0, 50 to
    // 119 is column 1, and 120 or more gives 2, the count.
    for (int i = 0; i < count; i++)
        if (bounds[i] > x)
            return i;
    return count;
}

// ---------------------------------------------------------------------------
// Construction

LISTBOX::LISTBOX(const char *name, int x, int y, int width, int height, LISTBOX_COUNT_FUNC count,
                 LISTBOX_TEXT_FUNC option_text, LISTBOX_IS_SELECTED_FUNC is_selected, LISTBOX_CLICK_FUNC selected,
                 LISTBOX_CLICK_FUNC double_click, TASK *recv, FIELD_DESC *cols)
    : CONTROL_FRAME(name, CT_LISTBOX), top(0), row_height(0), columns(cols), owner_drawn(0), count_cb(count),
      text_cb(option_text), is_selected_cb(is_selected), draw_cb(nullptr), selected_cb(selected),
      double_click_cb(double_click), receiver(recv), slider(nullptr), picture(nullptr), seen_position(0),
      listbox_valid_word(LISTBOX_VALID_WORD) {
    // Taken once, from the font in force now. Without a font it is 0, which build raises to 1.
    row_height = get_font() ? get_font()->get_height() : 0;
    build(x, y, width, height);
}

LISTBOX::LISTBOX(const char *name, int x, int y, int width, int height, LISTBOX_COUNT_FUNC count,
                 LISTBOX_TEXT_FUNC option_text, LISTBOX_CLICK_FUNC selected, LISTBOX_CLICK_FUNC double_click,
                 TASK *recv, FIELD_DESC *cols)
    : CONTROL_FRAME(name, CT_LISTBOX), top(0), row_height(0), columns(cols), owner_drawn(0), count_cb(count),
      text_cb(option_text), is_selected_cb(nullptr), draw_cb(nullptr), selected_cb(selected),
      double_click_cb(double_click), receiver(recv), slider(nullptr), picture(nullptr), seen_position(0),
      listbox_valid_word(LISTBOX_VALID_WORD) {
    row_height = get_font() ? get_font()->get_height() : 0;
    build(x, y, width, height);
}

LISTBOX::LISTBOX(const char *name, int x, int y, int width, int height, int rh, LISTBOX_COUNT_FUNC count,
                 LISTBOX_DRAW_FUNC draw_option, LISTBOX_CLICK_FUNC selected, LISTBOX_CLICK_FUNC double_click,
                 TASK *recv, FIELD_DESC *cols)
    : CONTROL_FRAME(name, CT_LISTBOX), top(0), row_height(rh), columns(cols), owner_drawn(1), count_cb(count),
      text_cb(nullptr), is_selected_cb(nullptr), draw_cb(draw_option), selected_cb(selected),
      double_click_cb(double_click), receiver(recv), slider(nullptr), picture(nullptr), seen_position(0),
      listbox_valid_word(LISTBOX_VALID_WORD) {
    build(x, y, width, height);
}

void LISTBOX::build(int x, int y, int width, int height) {
    // Must come first: the slider and the picture are placed from x1 to y2, which this sets.
    set_coord(x, y, x + width - 1, y + height - 1);
    set_colour_properties(get_default_colour());
    // Rows are counted and hit by dividing by the height: a client's row
    // height of 0 or less would divide by zero.
    if (row_height < 1) {
        X_REPORT("list box '%s': row height %d taken as 1\n", get_name(), row_height);
        row_height = 1;
    }

    int s = 0;
    get_db_val("listbox.slider_type", s);
    if (s < 0 || s > 2) {
        // The slider style table has three sizes of each orientation.
        X_REPORT("listbox.slider_type %d is outside 0 to 2\n", s);
        s = s < 0 ? 0 : 2;
    }
    top = 0;
    slider = new SLIDER("slider", SLIDER_FAR_EDGE | ((2 * s) % 256), x2, y1, y2 - y1 + 1,
                        task_func(&LISTBOX::listbox_vlog_func), this);
    slider->reset_resize_attributes();
    // Both x edges are tied to the list box's right edge, so a wider list box moves the slider
    // without stretching it, while its height follows the list box.
    slider->set_resize_attribute(make_resize_attribute(RA_X1, RA_REF_X2));
    slider->set_resize_attribute(make_resize_attribute(RA_Y1, RA_REF_Y1));
    slider->set_resize_attribute(make_resize_attribute(RA_X2, RA_REF_X2));
    slider->set_resize_attribute(make_resize_attribute(RA_Y2, RA_REF_Y2));

    // The slider is made before the picture because its width decides where the picture ends. With
    // x2 at 199 and a slider 16 wide, the picture ends at 178.
    int t = slider->get_slider_width();
    picture = new PICTURE_FIELD("picture", x1, y1, x2 - t - 5, y2, task_func(&LISTBOX::paint_rows), this);
    picture->reset_resize_attributes();
    picture->set_resize_attribute(make_resize_attribute(RA_X1, RA_REF_X1));
    picture->set_resize_attribute(make_resize_attribute(RA_Y1, RA_REF_Y1));
    picture->set_resize_attribute(make_resize_attribute(RA_X2, RA_REF_X2));
    picture->set_resize_attribute(make_resize_attribute(RA_Y2, RA_REF_Y2));

    append_control(slider);
    append_control(picture);
}

LISTBOX::~LISTBOX() {
    // The list box owns the column description, so it must come from new and must not be shared
    // between list boxes.
    delete columns;
    columns = nullptr;
    listbox_valid_word = LISTBOX_VALID_WORD + 1;
}

void LISTBOX::init_control_frame() {
    ZONE *rows = new ZONE();
    // Needs the picture and slider that build made. The region is copied from the picture's
    // coordinates at this moment.
    rows->set_region(picture->get_x1(), picture->get_y1(), picture->get_x2(), picture->get_y2());
    rows->set_context(this);
    rows->set_obj_left_button_pressed(task_func(&LISTBOX::listbox_option_selected));
    rows->set_obj_left_button_2click(task_func(&LISTBOX::listbox_option_2click));
    append_zone(rows);

    // The rest of the list box beside the slider belongs to the list box.
    ZONE *rest = new ZONE();
    rest->set_region(x1, y1, x2 - slider->get_slider_width(), y2);
    append_zone(rest);
}

// ---------------------------------------------------------------------------
// Rows

int LISTBOX::option_count() {
    if (!receiver || !count_cb)
        return 0;
    // A negative count from the client is treated as an empty list, so callers can subtract from
    // it freely.
    int n = (receiver->*count_cb)();
    return n < 0 ? 0 : n;
}

int LISTBOX::listbox_len() {
    // The height less 4 pixels above and 4 below, in whole rows: a list box 107 high has 99 usable
    // pixels, which is 6 rows of 16.
    int r = (y2 - y1 - 7) / row_height;
    return r < 0 ? 0 : r;
}

int LISTBOX::own_is_opt_selected_func(int) { return 0; }

void LISTBOX::fit_arrow_step(int n, int r) {
    if (!slider)
        return;
    // The span is the highest top that still fills the window. For 5000 options and 20 rows it is
    // 4980, giving an arrow step of 200 millionths. Up to a span of 1000 the step is one slider
    // unit. A span above a million would round to 0, so 1 is the least.
    long span = (long)n - r;
    if (span > kSliderUnits) {
        long s = kSliderMillionths / span;
        slider->set_arrow_step(s < 1 ? 1 : (int)s);
    } else {
        slider->set_arrow_step((int)(kSliderMillionths / kSliderUnits));
    }
}

void LISTBOX::refresh() {
    // Leaves top alone; only scrolling and reset change it.
    if (picture && picture->is_visible())
        paint_rows();
}

void LISTBOX::paint_rows() {
    int n = option_count();
    int r = listbox_len();
    // Repeated at each painting because the client's count may have changed since the last one.
    fit_arrow_step(n, r);
    // The picture's width less the 8 pixels left of the text, so that rows end exactly at the
    // picture's right edge.
    int w = (picture->get_x2() - picture->get_x1()) - 7;
    if (r <= 0 || w <= 0)
        return;
    int x = x1 + 8, y = y1 + 4, h = row_height;

    if (owner_drawn) {
        for (int i = 0; i < r; i++) {
            int ry = y + i * h;
            // Computed as long so that top + i cannot overflow an int.
            long idx = (long)top + i;
            if (idx < n && receiver && draw_cb)
                (receiver->*draw_cb)((int)idx, x, ry, x + w - 1, ry + h - 1, &colours);
            else
                draw_solid_box(x, ry, x + w - 1, ry + h - 1, colours[COLOUR_PROPERTIES::FACE]);
        }
        return;
    }

    FONT *f = get_font();
    if (!f)
        return;
    // No real state equals -1, so the first row sets up the colours. After that the table is
    // rebuilt only where the selection changes between neighbouring rows.
    int shown_state = -1;
    for (int i = 0; i < r; i++) {
        // A row past the end, or one whose client text is null, keeps the defaults below and is
        // still written at the full width w.
        long idx = (long)top + i;
        const char *text = "";
        int sel = 0;
        if (idx < n && receiver) {
            if (text_cb) {
                const char *t = (receiver->*text_cb)((int)idx);
                if (t)
                    text = t;
            }
            if (is_selected_cb)
                sel = (receiver->*is_selected_cb)((int)idx) ? 1 : 0;
        }
        if (sel != shown_state) {
            reset_xlat_colour_tbl();
            set_xlat_colour_tbl(0, colours[sel ? COLOUR_PROPERTIES::SEL_BG : COLOUR_PROPERTIES::TEXT_BG]);
            set_xlat_colour_tbl(15, colours[sel ? COLOUR_PROPERTIES::SEL_TEXT : COLOUR_PROPERTIES::TEXT]);
            shown_state = sel;
        }
        f->write_xlat_str_reset(x, y + i * h, w, text);
    }
}

void LISTBOX::reset() {
    top = 0;
    if (slider)
        slider->reset_slider();
    // Keeps the next arrow press recognisable: it is detected as a difference from this position.
    seen_position = 0;
    refresh();
}

// ---------------------------------------------------------------------------
// Scrolling

// The slider's step is rounded down, so a button dragged or paged onto the
// end of the rail stands a little short of the last millionth: it still
// means the end of the list.
bool LISTBOX::button_at_end() {
    return slider && slider->step() > 0 && slider->button_y2() >= slider->rail_y2();
}

void LISTBOX::listbox_vlog_func(int v) {
    int n = option_count();
    int r = listbox_len();
    fit_arrow_step(n, r);
    // Without a slider the position is rebuilt from the units passed in.
    int p = slider ? slider->get_position() : v * (int)(kSliderMillionths / kSliderUnits);
    long span = (long)n - r;
    long nt;
    // Everything fits in the window, so the list cannot scroll.
    if (span <= 0) {
        nt = 0;
    } else if (span <= kSliderUnits) {
        // Proportional and rounded down: 110 options in 10 rows give a span of 100, so v = 500
        // sets top to 50 and v = 1000 sets it to 100.
        long u = v < 0 ? 0 : (v > kSliderUnits ? kSliderUnits : v);
        nt = u * span / kSliderUnits;
    } else {
        // The slider has fewer units than the list has tops: the position
        // is read in millionths, and an arrow press (a move of exactly the
        // arrow step) steps one row, so that every option can be reached.
        int s = slider ? slider->get_arrow_step() : 1;
        // The two ends are tested before the arrow step, so reaching either one always lands on
        // the first or last top. The step test is needed because proportion alone would lose
        // presses: with a span of 4980 and a step of 200, position 200 works out as 0 and top
        // would not move.
        if (p <= 0)
            nt = 0;
        else if (p >= kSliderMillionths)
            nt = span;
        else if (p - seen_position == s)
            nt = (long)top + 1;
        else if (seen_position - p == s)
            nt = (long)top - 1;
        else if (button_at_end())
            nt = span;
        else
            nt = (long)p * span / kSliderMillionths;
        // Single steps drift from the proportional position, so the last top can be reached before
        // the slider's end; further presses then stay there.
        if (nt < 0)
            nt = 0;
        if (nt > span)
            nt = span;
    }
    // Recorded even when top does not change, or the next difference would span two moves.
    seen_position = p;
    // An unchanged top needs no repainting, which is common while dragging over a short list.
    if (nt != top) {
        top = (int)nt;
        refresh();
    }
}

// ---------------------------------------------------------------------------
// Clicks

void LISTBOX::click(MOUSE *current, LISTBOX_CLICK_FUNC f) {
    if (!current)
        return;
    int h = row_height;
    int clickable = (y2 - y1 - 8) / h;
    // Truncation toward zero: the pixel row just above row 0 counts as row 0.
    int row = (current->y - y1 - 4) / h;
    if (row < 0 || row >= clickable)
        return;
    // A click on an empty row below the last option is ignored. With top 10 and rows of 16, a
    // click 40 pixels below y1 is row (40 - 4) / 16 = 2, option 12.
    if ((long)top + row >= option_count())
        return;
    // Measured from the list box's left edge, not from where the text starts 8 pixels in. Without
    // a column description the column is 0.
    int column = columns ? columns->find(current->x - x1) : 0;
    if (receiver && f)
        (receiver->*f)(top + row, column);
}

void LISTBOX::listbox_option_selected(MOUSE *current, MOUSE *) { click(current, selected_cb); }

void LISTBOX::listbox_option_2click(MOUSE *current, MOUSE *) { click(current, double_click_cb); }

// ---------------------------------------------------------------------------
// Checking casts

LISTBOX *get_listbox_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(LISTBOX, c, get_listbox_valid_word, LISTBOX::LISTBOX_VALID_WORD, "invalid LISTBOX\n");
}

LISTBOX *get_listbox_control(void *p) {
    // The cast from void assumes that p was made from a CONTROL pointer; the valid word is read
    // only through that assumption.
    WIDGET_CHECKED_CAST(LISTBOX, static_cast<CONTROL *>(p), get_listbox_valid_word, LISTBOX::LISTBOX_VALID_WORD,
                        "invalid LISTBOX\n");
}
