// The text boxes' reach into the vector font.  Until the font is part of
// the program every text measures nothing and draws nothing, and the log
// says so once.
#include "shapes/textbox_font.h"

#include "shapes/kinds.h"

namespace {
void missing() {
    static bool noted = false;
    if (!noted) note_missing_hook("the vector font");
    noted = true;
}
}  // namespace

namespace textbox_font {
bool defined(int font) { return font >= 0 && font < 4; }
void calc_area(int, const char *, int *w, int *h) {
    missing();
    *w = *h = 0;
}
void write_str(int, int, int, const char *, int, int) { missing(); }
void write_str_update(int, int, int, const char *, const char *, int, int, int) { missing(); }
void gen_cursor_details(int, const char *, int, int *x, int *y, int *w, int *h) {
    missing();
    *x = *y = *w = *h = 0;
}
int width(int, int) { return 0; }
int height(int) { return 0; }
void pwrite_str(PRT_PARAM *, DDEV *, int, int, int, const char *, int, int) { missing(); }
}  // namespace textbox_font
