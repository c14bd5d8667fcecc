// The vector font as the text boxes and code objects use it: extents,
// writing, updating after a keystroke, the cursor cell and printing, each
// in pixels of the font's current size.
#ifndef VELM_SHAPES_TEXTBOX_FONT_H
#define VELM_SHAPES_TEXTBOX_FONT_H

struct DDEV;
class PRT_PARAM;

namespace textbox_font {
// Whether the font list holds the id.
bool defined(int font);
void calc_area(int font, const char *text, int *w, int *h);
void write_str(int font, int x, int y, const char *text, int colour, int thickness);
void write_str_update(int font, int x, int y, const char *new_text, const char *old_text, int colour,
                      int erase_colour, int thickness);
void gen_cursor_details(int font, const char *text, int position, int *x, int *y, int *w, int *h);
int width(int font, int c);
int height(int font);
void pwrite_str(PRT_PARAM *p, DDEV *d, int font, int x, int y, const char *text, int colour, int thickness);
}  // namespace textbox_font

#endif
