// The bitmap-font selector and the root menu's use of it.
#include "toolkit/bit_mapped_font_selector.h"

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "toolkit/picture_field.h"
#include "toolkit/title_field.h"

namespace {

// Builds a dialog that lists the registered fonts, draws sample lines in the highlighted one and
// hands the choice to a receiver. The list box pulls its rows through get_opt_cnt and get_opt and
// reports a highlight to item_selected, which records the index, writes the message and redraws
// the sample. OK or an accepted row leads to completed_func and CANCEL to aborted_func; both
// delete the selector before calling the receiver. The index in selected is the shared state, and
// it is checked against the font list at each use.
const char SAMPLE_TEXT[] = "the quick brown fox jumps over the lazy dog";
const int SAMPLE_LINES = 10;

// The dialog's layout, read afresh from the settings for each selector. The fields have no initial
// values and are filled through the table in the constructor, so a new field needs a row there
// too.
struct KEYS {
    int width, height;
    int title_x, title_y, title_xlen, title_ylen;
    int msg_x, msg_y, msg_xlen, msg_ylen;
    int sample_x, sample_y, sample_xlen, sample_ylen;
    int ok_x, ok_y, ok_xlen, ok_ylen;
    int cancel_x, cancel_y, cancel_xlen, cancel_ylen;
    int list_x, list_y, list_xlen, list_ylen;

    KEYS() {
        const struct {
            const char *key;
            int *v;
        } keys[] = {
            {"font_sel.width", &width},
            {"font_sel.height", &height},
            {"font_sel.title_x", &title_x},
            {"font_sel.title_y", &title_y},
            {"font_sel.title_xlen", &title_xlen},
            {"font_sel.title_ylen", &title_ylen},
            {"font_sel.msg_x", &msg_x},
            {"font_sel.msg_y", &msg_y},
            {"font_sel.msg_xlen", &msg_xlen},
            {"font_sel.msg_ylen", &msg_ylen},
            {"font_sel.sample_x", &sample_x},
            {"font_sel.sample_y", &sample_y},
            {"font_sel.sample_xlen", &sample_xlen},
            {"font_sel.sample_ylen", &sample_ylen},
            {"font_sel.ok_button_x", &ok_x},
            {"font_sel.ok_button_y", &ok_y},
            {"font_sel.ok_button_xlen", &ok_xlen},
            {"font_sel.ok_button_ylen", &ok_ylen},
            {"font_sel.cancel_button_x", &cancel_x},
            {"font_sel.cancel_button_y", &cancel_y},
            {"font_sel.cancel_button_xlen", &cancel_xlen},
            {"font_sel.cancel_button_ylen", &cancel_ylen},
            {"font_sel.listbox_x1", &list_x},
            {"font_sel.listbox_y1", &list_y},
            {"font_sel.listbox_xlen", &list_xlen},
            {"font_sel.listbox_ylen", &list_ylen},
        };
        for (const auto &k : keys)
            get_db_val(k.key, *k.v);
    }
};

}  // namespace

BIT_MAPPED_FONT_SELECTOR::BIT_MAPPED_FONT_SELECTOR(const char *name, int x, int y, const char *title_text,
                                                   TASK_FUNC<FONT *> completed_cb, TASK_FUNC<> aborted_cb,
                                                   TASK *recv)
    : CONTROL_FRAME(name, CT_BIT_MAPPED_FONT_SELECTOR), selected(-1), sample_width(0), completed(completed_cb),
      aborted(aborted_cb), receiver(recv), selector_valid_word(BIT_MAPPED_FONT_SELECTOR_VALID_WORD) {
    KEYS k;
    // The 16 is the margin of 8 on each side that draw_sample leaves. With a sample_xlen of 400
    // the lines are 384 wide, the same as the inner rectangle.
    sample_width = k.sample_xlen - 16;
    // BUTTON's constructor reads the default colour, so the children are built between this push
    // and the pop at the end. An early return in between would leave the two unpaired.
    push_default_colour();
    set_colour_properties(get_default_colour());
    set_coord(x, y, x + k.width - 1, y + k.height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)5, 3);

    title = new TITLE_FIELD("title", x + k.title_x, y + k.title_y, k.title_xlen, k.title_ylen, title_text);
    message = new MESSAGE_FIELD("message", x + k.msg_x, y + k.msg_y, k.msg_xlen, k.msg_ylen);
    ok_button = new BUTTON("ok_button", x + k.ok_x, y + k.ok_y, k.ok_xlen, k.ok_ylen, "OK",
                           task_func(&BIT_MAPPED_FONT_SELECTOR::ok_completed_func), this);
    // The cast picks the two-argument handler, as aborted_func also has a form without arguments.
    cancel_button = new BUTTON("cancel_button", x + k.cancel_x, y + k.cancel_y, k.cancel_xlen, k.cancel_ylen,
                               "CANCEL",
                               task_func(static_cast<void (BIT_MAPPED_FONT_SELECTOR::*)(MOUSE *, MOUSE *)>(
                                   &BIT_MAPPED_FONT_SELECTOR::aborted_func)),
                               this);
    listbox = new LISTBOX("listbox", x + k.list_x, y + k.list_y, k.list_xlen, k.list_ylen,
                          task_rfunc(&BIT_MAPPED_FONT_SELECTOR::get_opt_cnt),
                          task_rfunc(&BIT_MAPPED_FONT_SELECTOR::get_opt),
                          task_func(&BIT_MAPPED_FONT_SELECTOR::item_selected),
                          task_func(&BIT_MAPPED_FONT_SELECTOR::item_selected_and_accepted), this, nullptr);
    // PICTURE_FIELD takes its two corners here, where the other children take a position and a
    // size, hence the - 1 for inclusive edges.
    picture = new PICTURE_FIELD("picture", x + k.sample_x, y + k.sample_y, x + k.sample_x + k.sample_xlen - 1,
                                y + k.sample_y + k.sample_ylen - 1, task_func(&BIT_MAPPED_FONT_SELECTOR::draw_sample),
                                this);
    append_control(title);
    append_control(message);
    append_control(ok_button);
    append_control(cancel_button);
    append_control(listbox);
    append_control(picture);
    pop_default_colour();
}

BIT_MAPPED_FONT_SELECTOR::~BIT_MAPPED_FONT_SELECTOR() {
    selector_valid_word = BIT_MAPPED_FONT_SELECTOR_VALID_WORD + 1;
}

// One zone covers the whole frame, border included.
void BIT_MAPPED_FONT_SELECTOR::init_control_frame() {
    ZONE *z = new ZONE();
    z->set_region(x1, y1, x2, y2);
    append_zone(z);
}

void BIT_MAPPED_FONT_SELECTOR::ok_completed_func(MOUSE *, MOUSE *) {
    completed_func();
}

// Ends the dialog with the current choice. An index of -1, or one outside the font list, is passed
// on as a null font.
void BIT_MAPPED_FONT_SELECTOR::completed_func() {
    FONT *f = selected >= 0 && selected < BIT_MAPPED_FONT_LIST::all_fonts.get_len()
                  ? BIT_MAPPED_FONT_LIST::all_fonts.get_font(selected)
                  : nullptr;
    // Copied to locals because the members are gone after delete this. The selector must therefore
    // be on the heap, and neither this method nor its callers may touch it afterwards.
    TASK_FUNC<FONT *> cb = completed;
    TASK *r = receiver;
    delete this;
    call_task<FONT *>(r, cb, f);
}

void BIT_MAPPED_FONT_SELECTOR::aborted_func(MOUSE *, MOUSE *) {
    aborted_func();
}

// Same order as completed_func: save the callback and receiver, delete, then call, so the receiver
// runs when the selector no longer exists.
void BIT_MAPPED_FONT_SELECTOR::aborted_func() {
    TASK_FUNC<> cb = aborted;
    TASK *r = receiver;
    delete this;
    call_task<>(r, cb);
}

void BIT_MAPPED_FONT_SELECTOR::item_selected(int index, int) {
    selected = index;
    const char *name = index >= 0 && index < BIT_MAPPED_FONT_LIST::all_fonts.get_len()
                           ? BIT_MAPPED_FONT_LIST::all_fonts.get_name(index)
                           : "<<NULL>>";
    message->write("font %d '%s'", index, name);
    // The sample is drawn at once only when the picture is on the screen; otherwise the picture
    // field's own drawing callback uses the new index later.
    if (picture->is_visible())
        draw_sample();
}

// Skips the sample redraw that item_selected does, since completed_func is about to delete the
// dialog. That call has to stay last.
void BIT_MAPPED_FONT_SELECTOR::item_selected_and_accepted(int index, int column) {
    selected = index;
    const char *name = index >= 0 && index < BIT_MAPPED_FONT_LIST::all_fonts.get_len()
                           ? BIT_MAPPED_FONT_LIST::all_fonts.get_name(index)
                           : "<<NULL>>";
    message->write("font %d '%s'", index, name);
    (void)column;
    completed_func();
}

int BIT_MAPPED_FONT_SELECTOR::get_opt_cnt() {
    return BIT_MAPPED_FONT_LIST::all_fonts.get_len();
}

char *BIT_MAPPED_FONT_SELECTOR::get_opt(int index) {
    if (index < 0 || index >= BIT_MAPPED_FONT_LIST::all_fonts.get_len())
        return nullptr;
    // The cast only fits the list box's callback type; the name must not be written through this
    // pointer.
    return const_cast<char *>(BIT_MAPPED_FONT_LIST::all_fonts.get_name(index));
}

// Runs both as the picture field's callback and directly from item_selected. Before a valid choice
// it shows default_font.
void BIT_MAPPED_FONT_SELECTOR::draw_sample() {
    FONT *f = selected >= 0 && selected < BIT_MAPPED_FONT_LIST::all_fonts.get_len()
                  ? BIT_MAPPED_FONT_LIST::all_fonts.get_font(selected)
                  : default_font;
    COLOUR_PROPERTIES &c = *picture->get_colour_properties();
    // Entries 0 and 15 are mapped to the picture's background and text colours for these strings.
    // The table is shared drawing state, so it is reset before use and again at the end to keep
    // the mapping from leaking into later text.
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, c[COLOUR_PROPERTIES::TEXT_BG]);
    set_xlat_colour_tbl(15, c[COLOUR_PROPERTIES::TEXT]);
    // The CONTROL:: prefix makes these calls use the base class versions, without virtual
    // dispatch.
    int ix1 = picture->CONTROL::get_x1() + 8, iy1 = picture->CONTROL::get_y1() + 4;
    int ix2 = picture->CONTROL::get_x2() - 8, iy2 = picture->CONTROL::get_y2() - 4;
    // Within whatever region is in force (the selector may lie partly
    // under another frame), the inner rectangle alone.
    if (push_clip_region(ix1, iy1, ix2, iy2)) {
        draw_solid_box(ix1, iy1, ix2, iy2, c[COLOUR_PROPERTIES::FACE]);
        // Stops after SAMPLE_LINES or at the first line whose top is below the rectangle. With iy1
        // = 100, iy2 = 200 and a height of 16, seven lines are written; the last starts at 196 and
        // the clip region cuts it.
        for (int i = 0; i < SAMPLE_LINES && iy1 + i * f->get_height() <= iy2; i++)
            f->write_xlat_str_reset(ix1, iy1 + i * f->get_height(), sample_width, SAMPLE_TEXT);
    }
    // Runs whatever push_clip_region returned, so it must stay outside the if.
    pop_clip_region();
    reset_xlat_colour_tbl();
}

BIT_MAPPED_FONT_SELECTOR *get_bit_mapped_font_selector_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(BIT_MAPPED_FONT_SELECTOR, c, get_bit_mapped_font_selector_valid_word,
                        BIT_MAPPED_FONT_SELECTOR::BIT_MAPPED_FONT_SELECTOR_VALID_WORD,
                        "invalid BIT_MAPPED_FONT_SELECTOR\n");
}

// The pointer must have come from a CONTROL pointer, because the cast from void cannot adjust the
// address or check the type; the checks follow in the other overload.
BIT_MAPPED_FONT_SELECTOR *get_bit_mapped_font_selector_control(void *p) {
    return get_bit_mapped_font_selector_control(static_cast<CONTROL *>(p));
}

// A null font leaves the default as it was. The selector calls one of the two callbacks, once, so
// each can free the receiver.
void BIT_MAPPED_FONT_SELECTOR_TEST::completed_func(FONT *font) {
    if (font)
        default_font = font;
    delete this;
}

void BIT_MAPPED_FONT_SELECTOR_TEST::aborted_func() {
    delete this;
}

void bit_mapped_font_selector_proc(void *) {
    // Both objects need the heap because each deletes itself. Neither pointer may be used after
    // the dialog has ended.
    BIT_MAPPED_FONT_SELECTOR_TEST *receiver = new BIT_MAPPED_FONT_SELECTOR_TEST();
    BIT_MAPPED_FONT_SELECTOR *s = new BIT_MAPPED_FONT_SELECTOR(
        "bit_mapped_font_selector", 50, 50, "Bit Mapped Font Selector",
        task_func(&BIT_MAPPED_FONT_SELECTOR_TEST::completed_func),
        task_func(&BIT_MAPPED_FONT_SELECTOR_TEST::aborted_func), receiver);
    s->draw();
}
