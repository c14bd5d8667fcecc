// COMBOBOX: the closed box, the drop-down list and the choice.
#include "toolkit/combobox.h"

#include <algorithm>
#include <cstdlib>

#include "raster/block.h"
#include "raster/clip.h"
#include "raster/box.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/icon.h"
#include "toolkit/picture_field.h"
#include "toolkit/text_field.h"
#include "toolkit/widget_images.h"

namespace {
const int kValueLength = 32;
const int kIconLeadIn = 75, kIconInterval = 10;
int max2(int a, int b) { return a > b ? a : b; }
}  // namespace

// Text form: value_textfield is created and picture stays null, which is how the other methods
// tell the two forms apart. The field and the button are permanent children, while the list box
// exists just between open_list and close_list.
COMBOBOX::COMBOBOX(const char *name, int ax1, int ay1, int ax2, int ay2, int sel, COMBOBOX_SELECTED_FUNC scb,
                   LISTBOX_COUNT_FUNC ccb, LISTBOX_TEXT_FUNC tcb, TASK *recv)
    : CONTROL_FRAME(name, CT_COMBOBOX), row_height(0), selected(sel), field_width(0), closed_height(0),
      list_width(0), list_height(0), value_textfield(nullptr), picture(nullptr), drop_down_icon(nullptr),
      listbox(nullptr), saved(nullptr), selected_cb(scb), count_cb(ccb), text_cb(tcb), draw_cb(nullptr),
      receiver(recv), combobox_valid_word(COMBOBOX_VALID_WORD) {
    // Set before build, which derives closed_height from it. Without a font the height is 0 and
    // the closed box falls back to the larger of 8 and the button height.
    row_height = get_font() ? get_font()->get_height() : 0;
    set_colour_properties(get_default_colour());
    build(ax1, ay1, ax2, ay2);
    // Runs after build because x1, y1, field_width and closed_height get their values there. The
    // text field takes a width and a height, unlike the picture field, which takes its far corner.
    value_textfield = new TEXT_FIELD("value_textfield", x1, y1, field_width, closed_height, kValueLength, "",
                                     task_func(&COMBOBOX::completed_func), task_func(&COMBOBOX::aborted_func), this);
    append_control(value_textfield);
    add_drop_down_icon(task_func(&COMBOBOX::drop_down_pressed_func));
}

// Image form: the client supplies the row height, text_cb stays null, and so get_opt and get_str
// return null.
COMBOBOX::COMBOBOX(const char *name, int ax1, int ay1, int ax2, int ay2, int sel, COMBOBOX_SELECTED_FUNC scb,
                   int rh, LISTBOX_COUNT_FUNC ccb, LISTBOX_DRAW_FUNC dcb, TASK *recv)
    : CONTROL_FRAME(name, CT_COMBOBOX), row_height(rh), selected(sel), field_width(0), closed_height(0),
      list_width(0), list_height(0), value_textfield(nullptr), picture(nullptr), drop_down_icon(nullptr),
      listbox(nullptr), saved(nullptr), selected_cb(scb), count_cb(ccb), text_cb(nullptr), draw_cb(dcb),
      receiver(recv), combobox_valid_word(COMBOBOX_VALID_WORD) {
    set_colour_properties(get_default_colour());
    build(ax1, ay1, ax2, ay2);
    picture = new PICTURE_FIELD("picture", x1, y1, x1 + field_width - 1, y1 + closed_height - 1,
                                task_func(&COMBOBOX::refresh_image_item), this);
    append_control(picture);
    add_drop_down_icon(task_func(&COMBOBOX::image_drop_down_pressed_func));
}

// Splits the given rectangle into the closed box and the list area below it. With ay1 = 10, ay2 =
// 109, row_height = 12 and a button no taller than 20, closed_height is 20 and list_height is 109
// - 30 + 1 = 80, so the list covers rows 30 to 109.
void COMBOBOX::build(int ax1, int ay1, int ax2, int ay2) {
    int bw = max2(blk_xlen(small_slider_up_button_up), blk_xlen(small_slider_up_button_down));
    int bh = max2(blk_ylen(small_slider_up_button_up), blk_ylen(small_slider_up_button_down));
    closed_height = max2(row_height + 8, bh);
    // The button's width comes off the field: with ax1 = 100, ax2 = 219 and bw = 16 the field is
    // 103 wide, columns 100 to 202, and the button starts at x2 - bw = 203.
    field_width = ax2 - ax1 - bw;
    list_width = ax2 - ax1 + 1;
    list_height = ay2 - (ay1 + closed_height) + 1;
    set_coord(ax1, ay1, ax2, ay1 + closed_height);
}

void COMBOBOX::add_drop_down_icon(TASK_MOUSE_FUNC pressed) {
    int bw = max2(blk_xlen(small_slider_up_button_up), blk_xlen(small_slider_up_button_down));
    drop_down_icon = new ICON("drop_down_icon", x2 - bw, y1, small_slider_down_button_up,
                              small_slider_down_button_down, pressed, task_func(&COMBOBOX::drop_down_released_func),
                              task_func(&COMBOBOX::drop_down_down_func), this, kIconLeadIn, kIconInterval);
    append_control(drop_down_icon);
}

COMBOBOX::~COMBOBOX() {
    // Takes the list down while the saved pixels and the coordinates are still available to put
    // the screen back.
    close_list();
    // The stored word stops matching COMBOBOX_VALID_WORD, the value the checked casts below are
    // given.
    combobox_valid_word = COMBOBOX_VALID_WORD + 1;
}

void COMBOBOX::init_control_frame() {
    ZONE *z = new ZONE();
    // Covers the field without the button, as frame_x2 ends at field_width - 1.
    z->set_region(frame_x1(), frame_y1(), frame_x2(), frame_y2());
    z->set_context(this);
    append_zone(z);
}

// ---------------------------------------------------------------------------
// The client

int COMBOBOX::get_cnt() {
    // A count of 0 makes selected_in_range false for every index, so a box without a client shows
    // no option.
    if (!receiver || !count_cb)
        return 0;
    return (receiver->*count_cb)();
}

char *COMBOBOX::get_opt(int i) {
    // The index goes to the client unchecked; keeping it in range is the caller's part.
    if (!receiver || !text_cb)
        return nullptr;
    return (receiver->*text_cb)(i);
}

void COMBOBOX::draw_opt(int i, int ax1, int ay1, int ax2, int ay2, COLOUR_PROPERTIES *c) {
    if (receiver && draw_cb)
        (receiver->*draw_cb)(i, ax1, ay1, ax2, ay2, c);
}

// Scripts pass any initial index: the client is asked only about options
// it has.
bool COMBOBOX::selected_in_range() { return selected >= 0 && selected < get_cnt(); }

char *COMBOBOX::get_str() {
    if (!value_textfield || !selected_in_range())
        return nullptr;
    return get_opt(selected);
}

// ---------------------------------------------------------------------------
// Drawing

void COMBOBOX::draw_control() {
    CONTROL_FRAME::draw_control();
    if (value_textfield)
        refresh_item();
    else
        refresh_image_item();
}

void COMBOBOX::refresh_item() {
    if (!value_textfield)
        return;
    char *text = get_str();
    // With no text, for example when selected is -1, the field keeps what it showed before. The
    // "%s" format keeps a percent sign in an option literal.
    if (text)
        value_textfield->write("%s", text);
}

void COMBOBOX::paint_selected_image() {
    if (!picture)
        return;
    if (selected_in_range())
        draw_opt(selected, picture->get_x1(), picture->get_y1(), picture->get_x2(), picture->get_y2(), &colours);
    else
        draw_solid_box(picture->get_x1(), picture->get_y1(), picture->get_x2(), picture->get_y2(),
                       colours[COLOUR_PROPERTIES::FACE]);
}

void COMBOBOX::refresh_image_item() { paint_selected_image(); }

// ---------------------------------------------------------------------------
// The drop-down list

void COMBOBOX::close_list() {
    if (!listbox)
        return;
    LISTBOX *l = listbox;
    // Cleared before the list is taken apart, so a nested call returns at once and is_open already
    // reports closed.
    listbox = nullptr;
    // Detached first, so that the frame does not keep a pointer to the deleted list.
    if (l->get_parent_control() == this)
        remove_control(l);
    delete l;
    if (saved) {
        if (is_visible()) {
            put_block(listbox_x1(), listbox_y1(), saved);
        } else {
            // A combo box that is no longer shown leaves its frame's area
            // to whoever took the frame off; the part of the list that
            // reached beyond the frame is put back here.
            const CONTROL *top = this;
            while (top->get_parent_control())
                top = top->get_parent_control();
            int lx1 = listbox_x1(), ly1 = listbox_y1(), lx2 = listbox_x2(), ly2 = listbox_y2();
            int fx1 = top->get_x1(), fy1 = top->get_y1(), fx2 = top->get_x2(), fy2 = top->get_y2();
            // Up to four strips of the list lie outside the top frame: above, below, left and
            // right, the last two limited to the frame's rows so no corner is done twice. For a
            // frame over (10, 0) to (200, 99) and a list over (20, 80) to (119, 139), just the
            // lower strip, rows 100 to 139, remains; the others come out inverted and are skipped.
            const int outside[4][4] = {{lx1, ly1, lx2, std::min(ly2, fy1 - 1)},
                                       {lx1, std::max(ly1, fy2 + 1), lx2, ly2},
                                       {lx1, std::max(ly1, fy1), std::min(lx2, fx1 - 1), std::min(ly2, fy2)},
                                       {std::max(lx1, fx2 + 1), std::max(ly1, fy1), lx2, std::min(ly2, fy2)}};
            for (const int *r : outside) {
                if (r[0] > r[2] || r[1] > r[3])
                    continue;
                // The whole block is put at its original place and the clip region lets one strip
                // through, so the block needs no cropping.
                push_clip_region(r[0], r[1], r[2], r[3]);
                put_block(lx1, ly1, saved);
                pop_clip_region();
            }
        }
        free(saved);
        saved = nullptr;
    }
}

void COMBOBOX::open_list(bool image) {
    // Must come before the fill below, or close_list would put back the blank area. The callers
    // open just when listbox is null, so no earlier saved block is overwritten.
    saved = get_block_regardless(listbox_x1(), listbox_y1(), listbox_x2(), listbox_y2());
    draw_solid_box(listbox_x1(), listbox_y1(), listbox_x2(), listbox_y2(), colours[COLOUR_PROPERTIES::FACE]);
    // Differences of inclusive edges, so one less than list_width and list_height.
    int w = x2 - x1, h = listbox_y2() - listbox_y1();
    // The list calls this box's own get_cnt, get_opt and draw_opt, which cope with a missing
    // receiver or callback before passing on to the client.
    if (image)
        listbox = new LISTBOX("listbox", listbox_x1(), listbox_y1(), w, h, row_height, task_rfunc(&COMBOBOX::get_cnt),
                              task_func(&COMBOBOX::draw_opt), task_func(&COMBOBOX::image_item_selected), nullptr,
                              this, nullptr);
    else
        listbox = new LISTBOX("listbox", listbox_x1(), listbox_y1(), w, h, task_rfunc(&COMBOBOX::get_cnt),
                              task_rfunc(&COMBOBOX::get_opt), task_func(&COMBOBOX::item_selected), nullptr, this,
                              nullptr);
    append_control(listbox);
    listbox->draw();
}

// Toggles the list. Being visible matters just for opening; an open list can be closed either way.
void COMBOBOX::drop_down_pressed_func(MOUSE *, MOUSE *) {
    if (listbox)
        close_list();
    else if (is_visible())
        open_list(false);
}

void COMBOBOX::image_drop_down_pressed_func(MOUSE *, MOUSE *) {
    if (listbox)
        close_list();
    else if (is_visible())
        open_list(true);
}

void COMBOBOX::drop_down_released_func(MOUSE *, MOUSE *) {}
void COMBOBOX::drop_down_down_func(MOUSE *, MOUSE *) {}

// The list stays open after a choice; the button or the destructor closes it. An option without
// text is still stored in selected, but the field is left alone and the client is not told.
void COMBOBOX::item_selected(int index, int) {
    selected = index;
    char *text = get_opt(index);
    if (!text)
        return;
    if (value_textfield)
        value_textfield->write("%s", text);
    if (receiver && selected_cb)
        (receiver->*selected_cb)(index);
}

// Unlike the text form, this tells the client of every choice, after the closed box has been
// repainted.
void COMBOBOX::image_item_selected(int index, int) {
    selected = index;
    paint_selected_image();
    if (receiver && selected_cb)
        (receiver->*selected_cb)(index);
}

// Typing in the text field changes neither selected nor the client's state.
void COMBOBOX::completed_func(char *) {}
void COMBOBOX::aborted_func() {}

COMBOBOX *get_combobox_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(COMBOBOX, c, get_combobox_valid_word, COMBOBOX::COMBOBOX_VALID_WORD, "invalid COMBOBOX\n");
}

// The pointer is taken as a CONTROL without adjustment, so it must point at the CONTROL part of
// the object.
COMBOBOX *get_combobox_control(void *p) {
    WIDGET_CHECKED_CAST(COMBOBOX, static_cast<CONTROL *>(p), get_combobox_valid_word, COMBOBOX::COMBOBOX_VALID_WORD,
                        "invalid COMBOBOX\n");
}
