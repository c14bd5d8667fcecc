/*
 * Sets up a bordered control whose frame is drawn here and whose inside is left to the client's
 * task callback. A validity word, set on construction and changed on destruction, lets the look-up
 * functions at the end reject a pointer that is not a live field.
 */
#include "toolkit/picture_field.h"

#include "raster/box.h"
#include "settings/err_log.h"

PICTURE_FIELD::PICTURE_FIELD(const char *name, int x1, int y1, int x2, int y2, TASK_FUNC<> draw, TASK *receiver)
    : CONTROL(name, CT_PICTURE_FIELD), draw_func(draw), draw_receiver(receiver),
      picture_valid_word(PICTURE_FIELD_VALID_WORD) {
    set_colour_properties(get_default_colour());
    set_coord(x1, y1, x2, y2);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)6, 3);
}

PICTURE_FIELD::~PICTURE_FIELD() {
    picture_valid_word = PICTURE_FIELD_VALID_WORD + 1;
}

// The CONTROL:: getters give the outer rectangle; this class's own getters of the same names are
// already moved in by the border width.
void PICTURE_FIELD::pre_draw() {
    // Only the border: the client paints the inside.
    draw_3d_border(CONTROL::get_x1(), CONTROL::get_y1(), CONTROL::get_x2(), CONTROL::get_y2(), border_style,
                   border_width, colours[COLOUR_PROPERTIES::BORDER_TR], colours[COLOUR_PROPERTIES::BORDER_BL],
                   colours[COLOUR_PROPERTIES::FACE]);
}

void PICTURE_FIELD::draw_control() {
    call_task(draw_receiver, draw_func);
}

PICTURE_FIELD *get_picture_field_control(CONTROL *c) {
    // The validate functions return nonzero for a bad object, so a true result leads to the fatal
    // report.
    if (!c || c->validate_control_object())
        X_FATAL("invalid CONTROL\n");
    PICTURE_FIELD *p = dynamic_cast<PICTURE_FIELD *>(c);
    if (!p || p->validate_picture_field_object())
        X_FATAL("invalid PICTURE_FIELD\n");
    return p;
}

PICTURE_FIELD *get_picture_field_control(void *p) {
    return get_picture_field_control(static_cast<CONTROL *>(p));
}
