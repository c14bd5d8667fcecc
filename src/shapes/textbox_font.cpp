// The vector font in the terms the text boxes' drawing works in: out
// parameters, and widths and heights in whole pixels (the font keeps them
// in 22.10 fixed point).
#include "shapes/textbox_font.h"

#include "shapes/vchar.h"

namespace textbox_font {
bool defined(int font) { return font >= 0 && font < vchar_list.get_len(); }
void calc_area(int font, const char *text, int *w, int *h) {
    VCHAR_EXTENT e = VCHAR::calc_area(font, text);
    *w = e.width;
    *h = e.height;
}
void write_str(int font, int x, int y, const char *text, int colour, int thickness) {
    VCHAR::write_str(font, x, y, text, colour, thickness);
}
void write_str_update(int font, int x, int y, const char *new_text, const char *old_text, int colour,
                      int erase_colour, int thickness) {
    VCHAR::write_str_update(font, x, y, new_text, old_text, colour, erase_colour, thickness);
}
void gen_cursor_details(int font, const char *text, int position, int *x, int *y, int *w, int *h) {
    VCHAR_CURSOR c = VCHAR::gen_cursor_details(font, text, position);
    *x = c.x;
    *y = c.y;
    *w = c.width;
    *h = c.height;
}
int width(int font, int c) { return VCHAR::get_vchar_width(font, c) >> 10; }
int height(int font) { return VCHAR::get_vchar_height(font) >> 10; }
void pwrite_str(PRT_PARAM *p, DDEV *d, int font, int x, int y, const char *text, int colour, int thickness) {
    VCHAR::pwrite_str(p, d, font, x, y, text, colour, thickness);
}
}  // namespace textbox_font
