// MESSAGE_FIELD.
#include "toolkit/message_field.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "raster/block.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "toolkit/button.h"

// Holds one line of text per field and paints it centred in the field's own colours. write()
// formats into this buffer, which the fields share, and passes it to set_control_text(), which
// keeps a private copy and calls draw_control() when the field is visible. The buffer's content
// therefore matters only until that copy is made.
char MESSAGE_FIELD::format_buff[MESSAGE_FIELD::FORMAT_BUFF_LEN];

MESSAGE_FIELD::MESSAGE_FIELD(const char *name, int x, int y, int width, int height)
    : CONTROL(name, CT_MESSAGE_FIELD), capacity(0), text(nullptr), message_field_valid_word(MESSAGE_FIELD_VALID_WORD) {
    set_colour_properties(get_default_colour());
    set_coord(x, y, x + width - 1, y + height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)6, 3);
}

MESSAGE_FIELD::~MESSAGE_FIELD() {
    delete[] text;
    text = nullptr;
    message_field_valid_word = MESSAGE_FIELD_VALID_WORD + 1;
}

void MESSAGE_FIELD::set_control_text(const char *t) {
    if (!t)
        t = "";
    // The count includes the terminator. As capacity starts at 0, the first call allocates even
    // for an empty text, and text is not null afterwards.
    int n = (int)strlen(t) + 1;
    if (n > capacity) {
        // The old text may be the one being written (a field's own text).
        char *nt = new char[(size_t)n];
        memcpy(nt, t, (size_t)n);
        delete[] text;
        text = nt;
        capacity = n;
    } else {
        // The source may overlap the target, for instance the tail of the field's own text, so
        // memcpy would not do here.
        memmove(text, t, (size_t)n);
    }
    if (is_visible())
        draw_control();
}

void MESSAGE_FIELD::write(const char *format, ...) {
    format_buff[0] = 0;
    if (format) {
        va_list ap;
        va_start(ap, format);
        vsnprintf(format_buff, sizeof format_buff, format, ap);
        va_end(ap);
    }
    set_control_text(format_buff);
}

void MESSAGE_FIELD::draw_control() {
    FONT *f = get_font();
    if (!text || !*text || !f || f->get_width() <= 0)
        return;
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, colours[COLOUR_PROPERTIES::TEXT_BG]);
    set_xlat_colour_tbl(15, colours[COLOUR_PROPERTIES::TEXT]);
    // Only whole characters are given room: a field 100 pixels wide has 84 between its text
    // margins, which at a font width of 8 makes 10 characters, or 80 pixels.
    int n = (text_x2() - text_x1() + 1) / f->get_width();
    if (n <= 0)
        return;
    int y = text_y1() + (text_y2() - text_y1() - f->get_height() + 1) / 2;
    // A field lower than the font keeps its text inside.
    if (push_clip_region(x1, y1, x2, y2))
        f->write_xlat_str_reset(text_x1(), y, f->get_width() * n, text);
    pop_clip_region();
}

MESSAGE_FIELD *get_message_field_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(MESSAGE_FIELD, c, get_message_field_valid_word, MESSAGE_FIELD::MESSAGE_FIELD_VALID_WORD,
                        "invalid MESSAGE_FIELD\n");
}

MESSAGE_FIELD *get_message_field_control(void *p) {
    WIDGET_CHECKED_CAST(MESSAGE_FIELD, static_cast<CONTROL *>(p), get_message_field_valid_word,
                        MESSAGE_FIELD::MESSAGE_FIELD_VALID_WORD, "invalid MESSAGE_FIELD\n");
}
