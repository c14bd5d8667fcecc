// CHECKBOX and CHECKBOX_FRAME.
#include "toolkit/checkbox.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "raster/block.h"
#include "settings/err_log.h"
#include "toolkit/button.h"

// Draws checkboxes from a pair of images and groups them in a frame that presents their marks as
// one number. A press goes from checkbox_pressed to the frame's update_checkbox_frame, which works
// out the new marks, lets set_internal_value switch the boxes that differ and reports the result
// to the log callback. The frame tracks marks by position, bit i for boxes[i], while callers see
// the boxes' truth values combined. A box with a receiver leaves its state to that client, and the
// frame takes its size from its children before their relative coordinates are set.
void fit_frame_to_children(CONTROL_FRAME *f) {
    int n = f->get_child_count();
    if (n == 0)
        return;
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    for (int i = 0; i < n; i++) {
        CONTROL *c = f->get_child(i);
        if (c->get_x1() < x1) x1 = c->get_x1();
        if (c->get_y1() < y1) y1 = c->get_y1();
        if (c->get_x2() > x2) x2 = c->get_x2();
        if (c->get_y2() > y2) y2 = c->get_y2();
    }
    f->set_coord(x1, y1, x2, y2);
    for (int i = 0; i < n; i++)
        f->get_child(i)->set_parent_relative_coord();
}

// ---------------------------------------------------------------------------
// CHECKBOX

CHECKBOX::CHECKBOX(const char *name, SCRN_BLK *up, SCRN_BLK *down, long t, int ex)
    : CONTROL(name, CT_CHECKBOX), id(-1), own_value(0), truth(t), exclusive(ex), up_image(up), down_image(down),
      frame(nullptr), receiver(nullptr), client_id(0), get_cb(nullptr), set_cb(nullptr),
      checkbox_valid_word(CHECKBOX_VALID_WORD) {}

CHECKBOX::CHECKBOX(const char *name, int x, int y, SCRN_BLK *up, SCRN_BLK *down, long t, int ex)
    : CHECKBOX(name, up, down, t, ex) {
    // The size comes from the up image alone; without one the box is a single pixel.
    set_coord(x, y, x + (up ? blk_xlen(up) : 1) - 1, y + (up ? blk_ylen(up) : 1) - 1);
}

CHECKBOX::CHECKBOX(const char *name, int x, int y, SCRN_BLK *up, SCRN_BLK *down, long t, int ex,
                   CHECKBOX_GET_FUNC get, CHECKBOX_SET_FUNC set, TASK *recv, int cid)
    : CHECKBOX(name, x, y, up, down, t, ex) {
    get_cb = get;
    set_cb = set;
    receiver = recv;
    client_id = cid;
}

CHECKBOX::~CHECKBOX() { checkbox_valid_word = CHECKBOX_VALID_WORD + 1; }

void CHECKBOX::put_image(int checked) {
    SCRN_BLK *img = checked ? down_image : up_image;
    // A box that is not on the screen paints nothing.
    if (img && is_visible())
        put_block(get_x1(), get_y1(), img);
}

// Asks the client for the state when there is one, so a change made behind the box's back shows at
// the next draw.
void CHECKBOX::draw_control() {
    SCRN_BLK *img = own_value ? down_image : up_image;
    if (receiver && get_cb)
        img = (receiver->*get_cb)(client_id) ? down_image : up_image;
    if (img)
        put_block(get_x1(), get_y1(), img);
}

void CHECKBOX::init_control() { zone->set_obj_left_button_pressed(task_func(&CHECKBOX::checkbox_pressed)); }

int CHECKBOX::get_value() {
    if (receiver && get_cb)
        return (receiver->*get_cb)(client_id);
    return own_value;
}

// Paints first, then stores. With a receiver own_value is left alone, and set_cb is called only if
// the client's value differs, so repeating a value repaints without notifying.
void CHECKBOX::set_value(int v) {
    put_image(v);
    if (!receiver) {
        own_value = v;
        return;
    }
    if (get_value() != v && set_cb)
        (receiver->*set_cb)(client_id, v);
}

void CHECKBOX::attach_checkbox_to_frame(CHECKBOX_FRAME *f, int new_id) {
    // An id can be given once, so a box cannot be moved to a second frame.
    if (id != -1)
        X_FATAL("invalid change to id\n");
    frame = f;
    id = new_id;
}

void CHECKBOX::checkbox_pressed(MOUSE *, MOUSE *) {
    // A box outside any frame has nobody to keep its state.
    if (!frame)
        return;
    if (exclusive) {
        // Pressing an exclusive box that is already on does nothing: it goes off only when another
        // box is chosen. Other boxes toggle.
        if (get_value())
            return;
        frame->update_checkbox_frame(id, 1);
    } else {
        frame->update_checkbox_frame(id, !get_value());
    }
}

CHECKBOX *get_checkbox_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(CHECKBOX, c, get_checkbox_valid_word, CHECKBOX::CHECKBOX_VALID_WORD, "invalid CHECKBOX\n");
}

CHECKBOX *get_checkbox_control(void *p) {
    WIDGET_CHECKED_CAST(CHECKBOX, static_cast<CONTROL *>(p), get_checkbox_valid_word, CHECKBOX::CHECKBOX_VALID_WORD,
                        "invalid CHECKBOX\n");
}

// ---------------------------------------------------------------------------
// CHECKBOX_FRAME

CHECKBOX_FRAME::CHECKBOX_FRAME(const char *name, CHECKBOX_LOG_FUNC log_cb, TASK *recv, CHECKBOX **list)
    : CONTROL_FRAME(name, CT_CHECKBOX_FRAME), internal_value(0), exclusive_mask(0), cnt(0), boxes(nullptr),
      receiver(recv), log(log_cb), checkbox_frame_valid_word(CHECKBOX_FRAME_VALID_WORD) {
    int n = 0;
    // The array must end with a null pointer, which is not counted; a null list makes an empty
    // frame.
    while (list && list[n])
        n++;
    build(list, n);
}

CHECKBOX_FRAME::CHECKBOX_FRAME(const char *name, CHECKBOX_LOG_FUNC log_cb, TASK *recv,
                               std::initializer_list<CHECKBOX *> list)
    : CONTROL_FRAME(name, CT_CHECKBOX_FRAME), internal_value(0), exclusive_mask(0), cnt(0), boxes(nullptr),
      receiver(recv), log(log_cb), checkbox_frame_valid_word(CHECKBOX_FRAME_VALID_WORD) {
    int n = 0;
    for (CHECKBOX *b : list) {
        // Stops at the first null as the array form does, but needs no terminator.
        if (!b)
            break;
        n++;
    }
    build(list.begin(), n);
}

// The position in the list becomes the box's id and its bit in both masks, so the order of the
// list matters. The limit is checked before anything is allocated.
void CHECKBOX_FRAME::build(CHECKBOX *const *list, int n) {
    if (n > MAX_CHECKBOXES)
        X_FATAL("too many checkboxes in checkbox frame\n");
    boxes = new CHECKBOX *[n > 0 ? n : 1];
    cnt = n;
    exclusive_mask = 0;
    for (int i = 0; i < n; i++) {
        boxes[i] = list[i];
        append_control(boxes[i]);
        boxes[i]->attach_checkbox_to_frame(this, i);
    }
    fit_frame_to_children(this);
}

CHECKBOX_FRAME::~CHECKBOX_FRAME() {
    // Frees only the array of pointers; the boxes themselves are not deleted here.
    delete[] boxes;
    boxes = nullptr;
    cnt = 0;
    checkbox_frame_valid_word = CHECKBOX_FRAME_VALID_WORD + 1;
}

const char *CHECKBOX_FRAME::get_control_text() {
    // One buffer serves all frames, so the text lasts until the next call. A value of 10 reads
    // "0x0000000A".
    static char buff[32];
    snprintf(buff, sizeof buff, "0x%08lX", (unsigned long)(get_value() & 0xffffffffL));
    return buff;
}

// Base 0 accepts decimal, octal and 0x text, so the output of get_control_text can be read back.
void CHECKBOX_FRAME::set_control_text(const char *text) { set_value(text ? strtol(text, nullptr, 0) : 0); }

void CHECKBOX_FRAME::draw_control() {
    CONTROL_FRAME::draw_control();
    // Both masks are rebuilt from the boxes, because clients may have changed their values since
    // the last update.
    internal_value = 0;
    exclusive_mask = 0;
    for (int i = 0; i < cnt; i++) {
        if (boxes[i]->get_value()) {
            internal_value |= 1 << i;
            boxes[i]->set_value(1);
            if (boxes[i]->is_exclusive())
                exclusive_mask |= 1 << i;
        } else {
            boxes[i]->set_value(0);
        }
    }
}

void CHECKBOX_FRAME::update_checkbox_frame(int id, int checked) {
    if (id < 0 || id >= cnt)
        X_FATAL("invalid checkbox id\n");
    int ex = boxes[id]->is_exclusive();
    // Choosing an exclusive box first clears every mark, exclusive or not. With box 0 on and box 1
    // pressed, the value goes from 1 to 0, then to 2.
    if (ex)
        set_internal_value(0);
    unsigned m = 1u << id;
    unsigned v = (unsigned)internal_value;
    // The XOR drops a marked exclusive box when an ordinary one is pressed: with value 1, mask 1
    // and box 1 pressed, (1 | 2) ^ 1 leaves 2.
    v = (checked ? (v | m) : (v & ~m)) ^ (unsigned)exclusive_mask;
    set_internal_value((long)(int)v);
    // Must follow set_internal_value, which zeroes the mask.
    if (ex)
        exclusive_mask |= (int)m;
    // Reports the combined truth values, not the position bits.
    call_task<long>(receiver, log, get_value());
}

void CHECKBOX_FRAME::set_internal_value(long a) {
    unsigned na = (unsigned)a;
    unsigned b = (unsigned)exclusive_mask & ~na;
    unsigned old = (unsigned)internal_value;
    internal_value = (int)na;
    exclusive_mask = 0;
    for (int i = cnt - 1; i >= 0; i--) {
        unsigned m = 1u << i;
        // Only boxes whose bit changed, or exclusive ones absent from the new value, are switched.
        // Going from 5 to 6 sets box 1, clears box 0 and leaves box 2 alone.
        if (((na ^ old) & m) || (b & m))
            boxes[i]->set_value((na & m) ? 1 : 0);
    }
}

long CHECKBOX_FRAME::get_value() {
    long v = 0;
    for (int i = 0; i < cnt; i++)
        if (boxes[i]->get_value())
            v |= boxes[i]->get_truth_value();
    return v;
}

// Matches boxes in list order, and each match uses up its bits. With truth values 1, 2 and 3, a
// value of 3 marks the first two and leaves nothing for the third; listed first, the 3 would take
// it all. A truth value of 0 matches any value. The log callback is not called.
void CHECKBOX_FRAME::set_value(long v) {
    unsigned marks = 0;
    for (int i = 0; i < cnt; i++) {
        long t = boxes[i]->get_truth_value();
        if ((t & v) == t) {
            v &= ~t;
            marks |= 1u << i;
        }
    }
    set_internal_value((long)(int)marks);
}

CHECKBOX_FRAME *get_checkbox_frame_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(CHECKBOX_FRAME, c, get_checkbox_frame_valid_word, CHECKBOX_FRAME::CHECKBOX_FRAME_VALID_WORD,
                        "invalid CHECKBOX_FRAME\n");
}

CHECKBOX_FRAME *get_checkbox_frame_control(void *p) {
    WIDGET_CHECKED_CAST(CHECKBOX_FRAME, static_cast<CONTROL *>(p), get_checkbox_frame_valid_word,
                        CHECKBOX_FRAME::CHECKBOX_FRAME_VALID_WORD, "invalid CHECKBOX_FRAME\n");
}
