// The comment dialog of a drawing window.
#include "editor/comment_dialog.h"

#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/text_win.h"
#include "toolkit/title_field.h"

namespace {
// v starts at 0, so a key for which get_db_val stores nothing reads as 0.
int setting(const char *key) {
    int v = 0;
    get_db_val(key, v);
    return v;
}
} // namespace

COMMENT_DIALOG::COMMENT_DIALOG(const char *name, int x, int y, char *text, COMPLETED_FUNC cb, TASK *r)
    : CONTROL_FRAME(name, CT_COMMENT_DIALOG), completed(cb), receiver(r), textwin(nullptr), title(nullptr),
      ok_button(nullptr), valid_word(0) {
    // The default colour is pushed before the child controls are made and popped after the last of
    // them, so the two calls must stay a pair around the whole layout.
    push_default_colour();
    set_colour_properties(get_default_colour());
    int width = setting("comment.width"), height = setting("comment.height");
    // The corners are inclusive: x 100 with a width of 300 ends at 399.
    set_coord(x, y, x + width - 1, y + height - 1);
    set_border((_3D_TYPE_ENUM)96, 6);
    int x1 = get_x1(), y1 = get_y1();
    textwin = new TEXT_WIN("textwin", x1 + setting("comment.textwin_x"), y1 + setting("comment.textwin_y"),
                           setting("comment.textwin_xlen"), setting("comment.textwin_ylen"), 1024, text ? text : "");
    ok_button = new BUTTON("ok_button", x1 + setting("comment.ok_button_x"), y1 + setting("comment.ok_button_y"),
                           setting("comment.ok_button_xlen"), setting("comment.ok_button_ylen"), "OK",
                           task_func(&COMMENT_DIALOG::ok_completed_func), this);
    title = new TITLE_FIELD("title", x1 + setting("comment.title_x"), y1 + setting("comment.title_y"),
                            setting("comment.title_xlen"), setting("comment.title_ylen"), "Comment");
    append_control(title);
    append_control(textwin);
    append_control(ok_button);
    pop_default_colour();
    // Set last, so get_comment_dialog_control accepts only a dialog whose constructor has finished
    // this far.
    valid_word = VALID_WORD;
}

void COMMENT_DIALOG::ok_completed_func(MOUSE *, MOUSE *) {
    TASK *r = receiver;
    COMPLETED_FUNC f = completed;
    // The receiver is called while the text window still exists, since the string comes from it.
    // The dialog deletes itself afterwards, so it must have been made with new, and nothing may
    // touch it once this method returns.
    call_task<char *>(r, f, textwin->get_str());
    delete this;
}

COMMENT_DIALOG *get_comment_dialog_control(CONTROL *c) {
    if (!c || c->validate_control_object())
        X_FATAL("invalid CONTROL\n");
    // The cast rejects a control of another class, and the word check then rejects a dialog that
    // does not carry its mark.
    COMMENT_DIALOG *d = dynamic_cast<COMMENT_DIALOG *>(c);
    if (!d || d->get_valid_word() != COMMENT_DIALOG::VALID_WORD)
        X_FATAL("invalid COMMENT_DIALOG\n");
    return d;
}
// The pointer must have been a CONTROL pointer when it became void, because this cast does no
// adjustment for another base class.
COMMENT_DIALOG *get_comment_dialog_control(void *p) { return get_comment_dialog_control(static_cast<CONTROL *>(p)); }
