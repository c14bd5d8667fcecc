// TEXT_FIELD, and the return of the keyboard routing when a text control
// goes away.
#include "toolkit/text_field.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "toolkit/button.h"
#include "toolkit/control_frame.h"

// Static, so one buffer serves every field. write formats into it and copies the result to the
// field's own buff; longer results are cut to fit.
char TEXT_FIELD::format_buff[TEXT_FIELD::FORMAT_BUFF_LEN];

namespace {

void take_back_from_layer(ZONE_ARR *layer, CONTROL *control) {
    if (!layer)
        return;
    for (int i = 0; i < layer->get_cnt(); i++) {
        ZONE *z = layer->get(i);
        if (!z || z->get_char_received_param() != static_cast<void *>(control))
            continue;
        // A zone with a context and no param gets the no-op handler. Any other keeps its handler
        // and loses just the parameter, which text_field_char_received takes as "no field" and
        // returns.
        if (z->get_context() && !z->get_param())
            z->set_obj_char_received(task_dummy(), nullptr);
        else
            z->set_char_received_param(nullptr);
    }
}

void take_back_from_frame(CONTROL_FRAME *f, CONTROL *control) {
    take_back_from_layer(f->get_zone_arr(), control);
    for (int i = 0; i < f->get_child_count(); i++) {
        CONTROL *c = f->get_child(i);
        // The type test is what makes the downcast valid. The control going away is itself
        // skipped.
        if (c && c != control && c->get_control_type() == CT_CONTROL_FRAME)
            take_back_from_frame(static_cast<CONTROL_FRAME *>(c), control);
    }
}

}  // namespace

void take_back_text_routing(CONTROL *control) {
    // The frame that holds the control, while it still does, and every
    // layer on the stack, for a control taken out of its frame before.
    if (CONTROL_FRAME *top = control->get_ultimate_parent_control())
        take_back_from_frame(top, control);
    // Layer positions run from 1 up to and including the count.
    for (int pos = 1; pos <= ZONE_ARR::get_zone_layer_cnt(); pos++)
        take_back_from_layer(ZONE_ARR::get_zone_layer(pos), control);
}

TEXT_FIELD::TEXT_FIELD(const char *name, int x, int y, int width, int height, int len, const char *initial,
                       TASK_FUNC<char *> completed_cb, TASK_FUNC<> aborted_cb, TASK *recv)
    : CONTROL(name, CT_TEXT_FIELD), cursor_column(0), scroll(0), receiver(recv), completed(completed_cb),
      aborted(aborted_cb), length(len < 0 ? 0 : len), buff(nullptr), text_field_valid_word(TEXT_FIELD_VALID_WORD) {
    set_colour_properties(get_default_colour());
    set_coord(x, y, x + width - 1, y + height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)6, 3);
    // Room for length typed characters, the terminator and one spare byte. The nothrow form
    // returns null, so the failure can be reported below.
    buff = new (std::nothrow) char[(size_t)length + 2];
    if (!buff)
        X_FATAL("could not allocate %ld bytes for buff\n", (long)length + 2);
    memset(buff, 0, (size_t)length + 2);
    copy_text(initial);
    // Needs the coordinates and the text to be in place, since it works from the field's width and
    // strlen(buff).
    cursor_end();
}

TEXT_FIELD::~TEXT_FIELD() {
    // Done before the memory goes, so that the zones reached no longer pass keys to this field.
    take_back_text_routing(this);
    delete[] buff;
    buff = nullptr;
    text_field_valid_word = TEXT_FIELD_VALID_WORD + 1;
}

// Text that is written (not typed) keeps one place free, so that a typed
// character still fits.
void TEXT_FIELD::copy_text(const char *text) {
    if (!text)
        text = "";
    size_t n = strlen(text);
    // With length 32 up to 31 characters are kept; with length 0 or 1 just the terminator is
    // stored.
    size_t max = length > 0 ? (size_t)length - 1 : 0;
    if (n > max)
        n = max;
    // memmove, because the text may be the field's own buff.
    memmove(buff, text, n);
    buff[n] = 0;
}

void TEXT_FIELD::write(const char *format, ...) {
    cursor_column = 0;
    scroll = 0;
    format_buff[0] = 0;
    // A null format empties the field.
    if (format) {
        va_list ap;
        va_start(ap, format);
        vsnprintf(format_buff, sizeof format_buff, format, ap);
        va_end(ap);
    }
    copy_text(format_buff);
    cursor_end();
    if (is_visible())
        draw_control();
}

void TEXT_FIELD::set_control_text(const char *text) {
    copy_text(text);
    // The cursor stays where it was unless the new text ends before it.
    clamp_cursor();
    if (is_visible())
        draw_control();
}

void TEXT_FIELD::clamp_cursor() {
    int n = (int)strlen(buff);
    if (cursor_column < 0)
        cursor_column = 0;
    if (scroll < 0)
        scroll = 0;
    // Column plus scroll is the cursor's index in the text and must not pass the terminator.
    // Column 3 with scroll 5 is index 8; if the new text has 6 characters, the cursor goes to its
    // end.
    if (cursor_column + scroll > n)
        cursor_end();
}

int TEXT_FIELD::field_len() {
    FONT *f = get_font();
    int w = f ? f->get_width() : 0;
    // With x2 - x1 = 95 and a font 8 wide this is (95 - 15) / 8 = 10 cells. A very narrow field
    // can give a negative count, which cells() turns into 0.
    return w > 0 ? (x2 - x1 - 15) / w : 0;
}

int TEXT_FIELD::cells() {
    int n = field_len();
    return n > 0 ? n : 0;
}

int TEXT_FIELD::text_line_top() {
    FONT *f = get_font();
    return text_y1() + (text_y2() - text_y1() - (f ? f->get_height() : 0) + 1) / 2;
}

// With 10 cells, 4 characters give column 4 and scroll 0, while 25 give column 9 and scroll 16.
// The sum is the text length in either case, and a cell is left free for the cursor.
void TEXT_FIELD::cursor_end() {
    int n = (int)strlen(buff), w = cells();
    if (n < w) {
        cursor_column = n;
        scroll = 0;
    } else if (w > 0) {
        cursor_column = w - 1;
        scroll = n + 1 - w;
    } else {
        // No cell to show: the position alone says where the cursor is.
        cursor_column = 0;
        scroll = n;
    }
}

void TEXT_FIELD::cursor_left() {
    if (cursor_column > 0)
        cursor_column--;
    else if (scroll > 0)
        scroll--;
}

void TEXT_FIELD::cursor_right() {
    if (get_position() >= (int)strlen(buff))
        return;
    // The column may reach cells(), one past the last cell, before the text starts to scroll.
    if (cursor_column < cells())
        cursor_column++;
    else
        scroll++;
}

void TEXT_FIELD::insert_char(int c) {
    int n = (int)strlen(buff);
    if (n >= length)
        return;
    int p = get_position();
    // Moves the tail with its terminator, n - p + 1 bytes: inserting at 2 in "abd" shifts "d" and
    // the zero.
    memmove(buff + p + 1, buff + p, (size_t)(n - p + 1));
    buff[p] = (char)c;
}

void TEXT_FIELD::delete_char() {
    int n = (int)strlen(buff), p = get_position();
    // At the end there is nothing to remove; moving the terminator would
    // bring back whatever lies beyond it.
    if (p >= n)
        return;
    memmove(buff + p, buff + p + 1, (size_t)(n - p));
}

// Fits column and scroll to the present width without changing their sum. With 10 cells, column 12
// and scroll 3 become 10 and 5; column 4 and scroll 3 become 7 and 0, which brings hidden text
// back into view.
void TEXT_FIELD::draw_control() {
    int w = cells();
    if (cursor_column > w) {
        scroll += cursor_column - w;
        cursor_column = w;
    } else {
        int d = scroll < w - cursor_column ? scroll : w - cursor_column;
        scroll -= d;
        cursor_column += d;
    }
    refresh();
}

// The text goes first, because the cursor is XORed onto whatever is there.
void TEXT_FIELD::refresh() {
    refresh_text_field_no_cursor();
    text_field_cursor_toggle();
}

void TEXT_FIELD::refresh_text_field_no_cursor() {
    FONT *f = get_font();
    if (!f)
        return;
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, colours[COLOUR_PROPERTIES::TEXT_BG]);
    set_xlat_colour_tbl(15, colours[COLOUR_PROPERTIES::TEXT]);
    // A field too small for its text area draws nothing outside itself.
    if (push_clip_region(x1, y1, x2, y2))
        f->write_xlat_str_reset(text_x1(), text_line_top(), text_x2() - text_x1() + 1, buff + scroll);
    pop_clip_region();
}

// XOR drawing: a second call at the same place removes the cursor, so callers must keep the calls
// paired and must not move the cursor in between. Past the last cell it is a bar one pixel wide on
// that cell's right edge.
void TEXT_FIELD::text_field_cursor_toggle() {
    FONT *f = get_font();
    if (!f || cursor_column > field_len())
        return;
    int w = f->get_width(), top = text_line_top(), bottom = top + f->get_height() - 1;
    int cx = text_x1() + w * cursor_column;
    if (push_clip_region(x1, y1, x2, y2)) {
        if (cursor_column == field_len())
            xor_solid_box(cx - 1, top, cx - 1, bottom);
        else
            xor_solid_box(cx, top, cx + w - 1, bottom);
    }
    pop_clip_region();
}

void TEXT_FIELD::show_key_code(int key) {
    FONT *f = get_font();
    // The clip rectangle takes its corners in any order: a field narrower
    // than its margins has no text area at all.
    if (!f || text_x1() > text_x2())
        return;
    if (push_clip_region(text_x1(), y1, text_x2(), y2))
        f->write_str(text_x1() + f->get_width() * cursor_column, text_line_top(), "0x%04X", key);
    pop_clip_region();
}

// Takes the cursor off the screen, applies the key, then redraws what changed and puts the cursor
// back. A hidden field is edited in the same way without drawing.
void TEXT_FIELD::write_char_to_text_field(int key) {
    // Ctrl-Space arrives as 0, which would end the text at the cursor.
    if (key <= 0)
        return;
    int shown = is_visible();
    int old_scroll = scroll;
    if (shown)
        text_field_cursor_toggle();
    bool edited = false;
    switch (key) {
    case KEY_LEFT: cursor_left(); break;
    case KEY_RIGHT: cursor_right(); break;
    case KEY_HOME:
        cursor_column = 0;
        scroll = 0;
        break;
    case KEY_END: cursor_end(); break;
    case KEY_DELETE:
        delete_char();
        edited = true;
        break;
    case KEY_PAGE_UP:
    case KEY_PAGE_DOWN: break;
    case 10:
    case 13:
        // The cursor is put back before the callback, and the function returns right after it. The
        // callback may redraw the field, as the spinner does through write, and a further toggle
        // would then erase the cursor.
        if (shown)
            text_field_cursor_toggle();
        call_task<char *>(receiver, completed, buff);
        return;
    case 27:
        if (shown)
            text_field_cursor_toggle();
        call_task<>(receiver, aborted);
        return;
    case 8:
        // Steps left, then deletes at the new place: "abc" with the cursor at 3 becomes "ab" with
        // it at 2.
        if (cells() >= 1 && get_position() > 0) {
            cursor_left();
            delete_char();
            edited = true;
        }
        break;
    default:
        if (key >= 256) {
            if (shown)
                show_key_code(key);
        } else if (cells() >= 1) {
            int n = (int)strlen(buff);
            insert_char(key);
            // insert_char refuses a character when the text is full, so the cursor advances only
            // if the text grew.
            if ((int)strlen(buff) > n)
                cursor_right();
            edited = true;
        }
        break;
    }
    if (!shown)
        return;
    // A move within the visible cells needs no redraw of the text, just the cursor.
    if (edited || scroll != old_scroll)
        refresh_text_field_no_cursor();
    text_field_cursor_toggle();
}

void TEXT_FIELD::init_control() { zone->set_obj_left_button_pressed(task_func(&TEXT_FIELD::set_text_focus)); }

void TEXT_FIELD::set_text_focus(MOUSE *, MOUSE *) {
    if (CONTROL_FRAME *top = get_ultimate_parent_control())
        top->set_text_focus(this);
}

void TEXT_FIELD::text_field_char_received(MOUSE *current, MOUSE *) {
    // `this` is the owner of the zone, not necessarily a text field.
    ZONE *z = ZONE::get_launch_zone();
    if (!z || !current || !z->get_char_received_param())
        return;
    // The parameter is a void pointer, so it goes through the checking cast before use.
    get_text_field_control(z->get_char_received_param())->write_char_to_text_field(current->key);
}

TEXT_FIELD *get_text_field_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(TEXT_FIELD, c, get_text_field_valid_word, TEXT_FIELD::TEXT_FIELD_VALID_WORD,
                        "invalid TEXT_FIELD\n");
}

TEXT_FIELD *get_text_field_control(void *p) {
    WIDGET_CHECKED_CAST(TEXT_FIELD, static_cast<CONTROL *>(p), get_text_field_valid_word,
                        TEXT_FIELD::TEXT_FIELD_VALID_WORD, "invalid TEXT_FIELD\n");
}
