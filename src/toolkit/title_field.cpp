// TITLE_FIELD.
#include "toolkit/title_field.h"

#include <cstring>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/screen.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/control_frame.h"

// Draws a title and lets the user drag the whole window by it. A left press on the field pushes a
// layer whose single zone covers the screen and sends movement and the left release back to the
// field; each movement shifts the top-level frame, and the release deletes the layer. drag_layer
// is non-null exactly while a drag runs, and press, release and destructor all go by it. The
// caller owns the returned layer.
ZONE_ARR *push_screen_drag_layer(TASK *receiver, TASK_MOUSE_FUNC moved, TASK_MOUSE_FUNC released) {
    ZONE_ARR *layer = new ZONE_ARR();
    ZONE *z = new ZONE();
    z->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    z->set_context(receiver);
    z->set_obj_mouse_moved(moved);
    z->set_obj_left_button_released(released);
    layer->push(z);
    ZONE_ARR::push_zone_layer(layer);
    return layer;
}

void move_top_frame_with_pointer(CONTROL *c, MOUSE *current, MOUSE *previous) {
    if (!current || !previous)
        return;
    CONTROL_FRAME *top = c->get_ultimate_parent_control();
    if (!top)
        return;
    int dx = current->x - previous->x, dy = current->y - previous->y;
    if (dx || dy)
        top->move(dx, dy);
}

// Runs inside a handler of the layer's own zone, which works because deleting a layer only queues
// its zones. The pointer is cleared through the reference so that the next press can start a drag.
void end_screen_drag(ZONE_ARR *&layer, CONTROL *c) {
    if (layer) {
        delete layer;
        layer = nullptr;
    }
    if (CONTROL_FRAME *top = c->get_ultimate_parent_control())
        top->release_image();
}

TITLE_FIELD::TITLE_FIELD(const char *name, int x, int y, int width, int height, const char *t)
    : CONTROL(name, CT_TITLE_FIELD), title(widget_strdup(t)), drag_layer(nullptr),
      title_valid_word(TITLE_FIELD_VALID_WORD) {
    set_colour_properties(get_default_colour());
    set_coord(x, y, x + width - 1, y + height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border(_3D_SINGLE, 2);
}

TITLE_FIELD::~TITLE_FIELD() {
    // If the field goes in mid-drag, the layer must go too, or its zone would keep calling a
    // deleted receiver.
    if (drag_layer) {
        delete drag_layer;
        drag_layer = nullptr;
    }
    delete[] title;
    title = nullptr;
    title_valid_word = TITLE_FIELD_VALID_WORD + 1;
}

void TITLE_FIELD::draw_control() {
    FONT *f = get_font();
    if (!f)
        return;
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, colours[4]);
    set_xlat_colour_tbl(15, colours[3]);
    int n = (int)strlen(title);
    // Taking each character as get_width() wide, five characters of 8 pixels in a field from 10 to
    // 109 start at 10 + (100 - 40) / 2 = 40. A wider title gives a negative offset and loses both
    // ends.
    int x = get_x1() + ((get_x2() - get_x1() + 1) - f->get_width() * n) / 2;
    int y = get_y1() + ((get_y2() - get_y1() + 1) - f->get_height()) / 2;
    // A title wider than its field is cut at the field's edges.
    if (push_clip_region(get_x1(), get_y1(), get_x2(), get_y2()))
        f->write_xlat_str_len(x, y, title, n);
    pop_clip_region();
}

void TITLE_FIELD::init_control() { zone->set_obj_left_button_pressed(task_func(&TITLE_FIELD::left_button_pressed)); }

void TITLE_FIELD::set_title(const char *t) {
    delete[] title;
    title = widget_strdup(t);
    if (is_visible())
        draw_uncovered(
            [](CONTROL *c, void *) {
                TITLE_FIELD *t = static_cast<TITLE_FIELD *>(c);
                // The old title goes first: a shorter one would leave its ends.
                draw_solid_box(t->get_x1() + 2, t->get_y1() + 2, t->get_x2() - 2, t->get_y2() - 2, t->colours[2]);
                t->draw();
            },
            nullptr);
}

void TITLE_FIELD::left_button_pressed(MOUSE *, MOUSE *) {
    // A second press during a drag would overwrite the only pointer to the first layer.
    if (drag_layer)
        return;
    drag_layer = push_screen_drag_layer(this, task_func(&TITLE_FIELD::mouse_moved),
                                        task_func(&TITLE_FIELD::left_button_released));
}

void TITLE_FIELD::mouse_moved(MOUSE *current, MOUSE *previous) { move_top_frame_with_pointer(this, current, previous); }

void TITLE_FIELD::left_button_released(MOUSE *, MOUSE *) { end_screen_drag(drag_layer, this); }

TITLE_FIELD *get_title_field_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(TITLE_FIELD, c, get_title_field_valid_word, TITLE_FIELD::TITLE_FIELD_VALID_WORD,
                        "invalid TITLE_FIELD\n");
}

TITLE_FIELD *get_title_field_control(void *p) {
    WIDGET_CHECKED_CAST(TITLE_FIELD, static_cast<CONTROL *>(p), get_title_field_valid_word,
                        TITLE_FIELD::TITLE_FIELD_VALID_WORD, "invalid TITLE_FIELD\n");
}
