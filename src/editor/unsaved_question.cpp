// The unsaved-change question of the drawing windows and of "exit".
#include "editor/unsaved_question.h"

#include <cstring>

#include "editor/dwin.h"
#include "editor/shell.h"
#include "raster/font.h"
#include "raster/screen.h"
#include "toolkit/button.h"
#include "toolkit/label_field.h"

UNSAVED_QUESTION *UNSAVED_QUESTION::exit_question = nullptr;

namespace {
const char kWindowText[] = "The drawing has changes that are not saved.";
const char kExitText[] = "A drawing has changes that are not saved.";
} // namespace

// The frame is sized from its text, with two characters of margin on either side. With an 8 by 13
// font the 43 characters of the window text give a width of 47 * 8 = 376 and a height of 39 + 23 +
// 26 = 88; the buttons are centred at a quarter and three quarters of the width.
UNSAVED_QUESTION::UNSAVED_QUESTION(DWIN *w)
    : CONTROL_FRAME("unsaved_question", CT_CONTROL_FRAME), owner(w), text(nullptr), discard(nullptr),
      cancel(nullptr) {
    FONT *f = default_font;
    int cw = f ? f->get_width() : 8, ch = f ? f->get_height() : 13;
    const char *line = w ? kWindowText : kExitText;
    int width = ((int)strlen(line) + 4) * cw;
    int button_w = 10 * cw, button_h = ch + 10;
    int height = 3 * ch + button_h + 2 * ch;
    // Over the middle of the window's picture, or of the screen.
    int cx = w ? (w->get_scrn_x1() + w->get_scrn_x2()) / 2 : get_screen_xlen() / 2;
    int cy = w ? (w->get_scrn_y1() + w->get_scrn_y2()) / 2 : get_screen_ylen() / 2;
    int x1 = cx - width / 2, y1 = cy - height / 2;
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    set_colour_properties(get_default_colour());
    set_coord(x1, y1, x1 + width - 1, y1 + height - 1);
    set_border((_3D_TYPE_ENUM)5, 3);
    text = new LABEL_FIELD("text", x1 + 2 * cw, y1 + ch, line, f);
    int by = y1 + 3 * ch;
    discard = new BUTTON("discard", x1 + width / 4 - button_w / 2, by, button_w, button_h, "Discard",
                         task_func(&UNSAVED_QUESTION::discard_pressed), this);
    cancel = new BUTTON("cancel", x1 + 3 * width / 4 - button_w / 2, by, button_w, button_h, "Cancel",
                        task_func(&UNSAVED_QUESTION::cancel_pressed), this);
    append_control(text);
    append_control(discard);
    append_control(cancel);
}

UNSAVED_QUESTION::~UNSAVED_QUESTION() {
    // Clearing the pointer here lets ask_before_exit build a new question, whichever way this one
    // was closed.
    if (exit_question == this)
        exit_question = nullptr;
}

// The owner is copied first because no member may be read after the delete. Its pointer to this
// question is cleared before that, so that discard_and_close does not find a deleted frame there.
void UNSAVED_QUESTION::discard_pressed(MOUSE *, MOUSE *) {
    DWIN *w = owner;
    if (w)
        w->question = nullptr;
    delete this;
    if (w)
        w->discard_and_close();
    else
        exit_flg = 1;
}

void UNSAVED_QUESTION::cancel_pressed(MOUSE *, MOUSE *) {
    if (owner)
        owner->question = nullptr;
    delete this;
}

void UNSAVED_QUESTION::ask_before_exit() {
    // A repeated "exit" brings the open question forward instead of stacking a second one.
    if (exit_question) {
        exit_question->set_frame_focus();
        return;
    }
    exit_question = new UNSAVED_QUESTION(nullptr);
    exit_question->draw();
}
