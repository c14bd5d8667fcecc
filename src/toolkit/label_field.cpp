// LABEL_FIELD.
#include "toolkit/label_field.h"

#include <cstring>

#include "raster/block.h"
#include "raster/font.h"
#include "settings/err_log.h"
#include "toolkit/button.h"

// Paints one owned string in the control's font and colours. The constructors fix the rectangle,
// either from given sizes or by measuring the text, and draw_control paints from its top left
// corner. The checked casts lead from a plain control pointer back to this type through the valid
// word, which the destructor changes so that it no longer matches.
LABEL_FIELD::LABEL_FIELD(const char *name, int x, int y, int w, int h, const char *t, FONT *f)
    : CONTROL(name, CT_LABEL_FIELD), width(w), height(h), text(widget_strdup(t)),
      label_valid_word(LABEL_FIELD_VALID_WORD) {
    if (f)
        set_font(f);
    set_colour_properties(get_default_colour());
    set_coord(x, y, x + width - 1, y + height - 1);
}

LABEL_FIELD::LABEL_FIELD(const char *name, int x, int y, const char *t, FONT *f)
    : CONTROL(name, CT_LABEL_FIELD), width(0), height(0), text(widget_strdup(t)),
      label_valid_word(LABEL_FIELD_VALID_WORD) {
    if (f)
        set_font(f);
    set_colour_properties(get_default_colour());
    FONT *lf = get_font();
    // The font has to be set before this point because it gives the size: 5 characters in a font 8
    // wide and 16 high make 40 by 16, so x2 becomes x + 39. Without a font both sizes are 0.
    width = lf ? lf->get_width() * (int)strlen(text) : 0;
    height = lf ? lf->get_height() : 0;
    set_coord(x, y, x + width - 1, y + height - 1);
}

LABEL_FIELD::~LABEL_FIELD() {
    delete[] text;
    text = nullptr;
    label_valid_word = LABEL_FIELD_VALID_WORD + 1;
}

void LABEL_FIELD::draw_control() {
    FONT *f = get_font();
    if (!f)
        return;
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, colours[4]);
    set_xlat_colour_tbl(15, colours[3]);
    // The text is drawn as it is, never as a format.
    f->write_xlat_str_len(get_x1(), get_y1(), text, (int)strlen(text));
}

LABEL_FIELD *get_label_field_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(LABEL_FIELD, c, get_label_field_valid_word, LABEL_FIELD::LABEL_FIELD_VALID_WORD,
                        "invalid LABEL_FIELD\n");
}

LABEL_FIELD *get_label_field_control(void *p) {
    WIDGET_CHECKED_CAST(LABEL_FIELD, static_cast<CONTROL *>(p), get_label_field_valid_word,
                        LABEL_FIELD::LABEL_FIELD_VALID_WORD, "invalid LABEL_FIELD\n");
}
