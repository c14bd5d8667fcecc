// PICTURE_FIELD: a bordered area whose inside its client paints through a
// callback.  It has no zone of its own; its owner lays zones over it.
#ifndef VELM_TOOLKIT_PICTURE_FIELD_H
#define VELM_TOOLKIT_PICTURE_FIELD_H

#include "toolkit/control.h"

class PICTURE_FIELD : public CONTROL {
  public:
    static const uint32_t PICTURE_FIELD_VALID_WORD = 0x332626CA;

    PICTURE_FIELD(const char *name, int x1, int y1, int x2, int y2, TASK_FUNC<> draw, TASK *receiver);
    ~PICTURE_FIELD() override;

    void pre_draw() override;
    void draw_control() override;
    void *get_derived_object() override { return this; }

    // The inside: the rectangle less the border width on each side.
    int get_x1() const { return CONTROL::get_x1() + border_width; }
    int get_y1() const { return CONTROL::get_y1() + border_width; }
    int get_x2() const { return CONTROL::get_x2() - border_width; }
    int get_y2() const { return CONTROL::get_y2() - border_width; }

    int validate_picture_field_object() const { return picture_valid_word != PICTURE_FIELD_VALID_WORD; }

  private:
    TASK_FUNC<> draw_func;
    TASK *draw_receiver;
    uint32_t picture_valid_word;
};

PICTURE_FIELD *get_picture_field_control(CONTROL *c);
PICTURE_FIELD *get_picture_field_control(void *p);

#endif
