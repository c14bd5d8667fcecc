// BUTTON.
#include "toolkit/button.h"

#include <cstring>

#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "settings/err_log.h"

// Implements a captioned push button that acts on the press. init_control hooks the zone's press
// and release to the two handlers, which flip pressed, redraw if visible and, on the press alone,
// call the receiver. The button owns its caption as a heap copy made by widget_strdup, which turns
// null into an empty text, so the drawing code can measure it without a null check.
char *widget_strdup(const char *s) {
    if (!s)
        s = "";
    size_t n = strlen(s);
    char *p = new char[n + 1];
    memcpy(p, s, n + 1);
    return p;
}

BUTTON::BUTTON(const char *name, int x, int y, int width, int height, const char *text, TASK_MOUSE_FUNC click_cb,
               TASK *recv)
    : CONTROL(name, CT_BUTTON), pressed(0), caption(widget_strdup(text)), click(click_cb), receiver(recv),
      button_valid_word(BUTTON_VALID_WORD) {
    set_colour_properties(get_default_colour());
    set_coord(x, y, x + width - 1, y + height - 1);
    set_border_required(BORDER_NEVER);
}

BUTTON::~BUTTON() {
    delete[] caption;
    caption = nullptr;
    button_valid_word = BUTTON_VALID_WORD + 1;
}

// Centres the caption: six characters of width 8 in a button 100 wide start (100 - 48) / 2 = 26
// pixels in. A caption wider than the button gives a negative offset, so both ends are cut alike.
int BUTTON::text_x1() {
    int n = (int)strlen(caption);
    int w = font ? font->get_width() : 0;
    return get_x1() + ((get_x2() - get_x1() + 1) - w * n) / 2;
}

int BUTTON::text_y1() {
    int h = font ? font->get_height() : 0;
    return get_y1() + ((get_y2() - get_y1() + 1) - h) / 2;
}

void BUTTON::draw_control() {
    draw_3d_box(get_x1(), get_y1(), get_x2(), get_y2(), pressed ? 21 : 5, 3, colours[1], colours[0], colours[2]);
    if (font) {
        // A caption wider than the button is cut at its edges.
        int p = pressed ? 1 : 0;
        if (push_clip_region(get_x1(), get_y1(), get_x2(), get_y2()))
            font->write_chisel_str(text_x1() - p, text_y1() + p, caption);
        pop_clip_region();
    }
}

void BUTTON::init_control() {
    zone->set_obj_left_button_pressed(task_func(&BUTTON::button_option_selected));
    zone->set_obj_left_button_released(task_func(&BUTTON::button_option_deselected));
}

// Without this a button that loses the focus while held would stay drawn as pressed.
void BUTTON::focus_lost() {
    if (pressed)
        button_option_deselected(nullptr, nullptr);
}

void BUTTON::set_text(const char *text) {
    // The old caption is freed before the copy is made, so text must not point into it.
    delete[] caption;
    caption = widget_strdup(text);
    if (is_visible())
        draw_control();
}

void BUTTON::set_pressed_status(int p) {
    if (p == pressed)
        return;
    pressed = p;
    if (is_visible())
        draw_control();
}

void BUTTON::button_option_selected(MOUSE *current, MOUSE *previous) {
    // Armed only while pressed, so that leaving the zone releases the button;
    // button_option_deselected puts the dummy back.
    if (zone)
        zone->set_obj_zone_deactivated(task_func(&BUTTON::button_option_deselected));
    pressed = 1;
    if (is_visible())
        draw_control();
    // The receiver may close the dialog that holds this button: nothing of
    // the button is touched after the call.
    call_task<MOUSE *, MOUSE *>(receiver, click, current, previous);
}

void BUTTON::button_option_deselected(MOUSE *, MOUSE *) {
    if (zone)
        zone->set_obj_zone_deactivated(task_dummy());
    pressed = 0;
    if (is_visible())
        draw_control();
}

BUTTON *get_button_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(BUTTON, c, get_button_valid_word, BUTTON::BUTTON_VALID_WORD, "invalid BUTTON\n");
}

BUTTON *get_button_control(void *p) {
    WIDGET_CHECKED_CAST(BUTTON, static_cast<CONTROL *>(p), get_button_valid_word, BUTTON::BUTTON_VALID_WORD,
                        "invalid BUTTON\n");
}
