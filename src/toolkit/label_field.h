// LABEL_FIELD: a static text.
#ifndef VELM_TOOLKIT_LABEL_FIELD_H
#define VELM_TOOLKIT_LABEL_FIELD_H

#include "toolkit/control.h"

class LABEL_FIELD : public CONTROL {
  public:
    static const uint32_t LABEL_FIELD_VALID_WORD = 0x332627CA;

    // A null font keeps the control's font (default_font).
    LABEL_FIELD(const char *name, int x, int y, int width, int height, const char *text, FONT *font);
    // Sized to the text: font width x characters by font height.
    LABEL_FIELD(const char *name, int x, int y, const char *text, FONT *font);
    ~LABEL_FIELD() override;

    void draw_control() override;
    void *get_derived_object() override { return this; }

    const char *get_text() const { return text; }
    int get_width() const { return width; }
    int get_height() const { return height; }
    uint32_t get_label_field_valid_word() const { return label_valid_word; }

  private:
    int width;
    int height;
    char *text;
    uint32_t label_valid_word;
};

LABEL_FIELD *get_label_field_control(CONTROL *c);
LABEL_FIELD *get_label_field_control(void *p);

#endif
