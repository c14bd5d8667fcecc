// TEXT_WIN.
#include "toolkit/text_win.h"

#include <cstdio>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/control_frame.h"
#include "toolkit/text_field.h"

// Shared by all text windows: nonzero while a run of deletions is going on, so further deletions
// add to the same text. Once another key has set it to 0, the next deletion starts with an empty
// buffer.
int TEXT_WIN::delete_buff_valid_flag = 0;
// Set by Esc and used up by the next nonzero key. It is static, so the prefix also holds if that
// key goes to another text window.
int TEXT_WIN::esc_prefix = 0;

namespace {

// The run of deletions; it grows with the run, so Ctrl-Y brings back all
// of it.
std::string &delete_buff() {
    // Allocated on first use and never destroyed, so the string still exists while static objects
    // are torn down at exit.
    static std::string *b = new std::string();
    return *b;
}

// Word characters are fixed, whatever the locale says of letters.
bool is_word(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

}  // namespace

// n drops by one for each newline passed and keeps the shortfall. For "a\nb" and n = 2, one
// newline is found, end is returned and n is left at 1.
const char *skip_lines_plain(const char *p, const char *end, long &n) {
    for (; n > 0 && p < end; n--) {
        const char *nl = static_cast<const char *>(memchr(p, '\n', (size_t)(end - p)));
        if (!nl)
            return end;
        p = nl + 1;
    }
    return p;
}

const char *skip_lines(const char *p, const char *end, long &n) {
#ifdef __SSE2__
    // Whole blocks with fewer newlines than are left to skip are counted,
    // 64 bytes a step in four lanes, instead of being walked line by line;
    // the byte counters of a lane take at most 255 matches before they are
    // summed.
    const long block = 255 * 64;
    const __m128i nl = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    // A block must fit whole before end, since every load reads 16 bytes without a further check.
    // Shorter texts go straight to the plain walk.
    while (n > 0 && end - p >= block) {
        __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
        for (long i = 0; i < block; i += 64) {
            const __m128i *q = reinterpret_cast<const __m128i *>(p + i);
            // A matching byte compares as 0xFF, which is -1, so subtracting the result adds 1 to
            // that byte's counter. After 255 steps a counter can be at most 255 and has not
            // wrapped.
            a0 = _mm_sub_epi8(a0, _mm_cmpeq_epi8(_mm_loadu_si128(q), nl));
            a1 = _mm_sub_epi8(a1, _mm_cmpeq_epi8(_mm_loadu_si128(q + 1), nl));
            a2 = _mm_sub_epi8(a2, _mm_cmpeq_epi8(_mm_loadu_si128(q + 2), nl));
            a3 = _mm_sub_epi8(a3, _mm_cmpeq_epi8(_mm_loadu_si128(q + 3), nl));
        }
        // Summing against zero adds up the sixteen byte counters of a lane into two 64-bit halves;
        // the halves of all four lanes are then added together.
        __m128i sums = _mm_add_epi64(_mm_add_epi64(_mm_sad_epu8(a0, zero), _mm_sad_epu8(a1, zero)),
                                     _mm_add_epi64(_mm_sad_epu8(a2, zero), _mm_sad_epu8(a3, zero)));
        long count = _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        // With count equal to n the wanted newline is inside this block and the result must point
        // just behind it, so the block may not be skipped whole. It is left to the plain walk.
        if (count >= n)
            break;
        n -= count;
        p += block;
    }
#endif
    return skip_lines_plain(p, end, n);
}

const std::string &TEXT_WIN::get_delete_buff() { return delete_buff(); }

TEXT_WIN::TEXT_WIN(const char *name, int x, int y, int width, int height, int size_, const char *initial)
    : CONTROL(name, CT_TEXT_WIN), position(0), cursor_column(0), cursor_row(0), hscroll(0), vscroll(0),
      clip_left(0), clip_right(0), clip_top(0), clip_bottom(0), size(size_ < 0 ? 0 : size_), buff(nullptr),
      length(0), font_width(0), font_height(0), cache_len(0), win_rows(0), win_cols(0), win_cache(nullptr),
      text_win_valid_word(TEXT_WIN_VALID_WORD) {
    set_colour_properties(get_default_colour());
    set_coord(x, y, x + width - 1, y + height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)6, 3);
    // Keys can fill the text up to size characters, one more than the initial text may have, and
    // the terminating zero comes after them. With size 10 the initial text is cut to 9, typing can
    // reach 10, and the zero then sits at buff[10].
    buff = new (std::nothrow) char[(size_t)size + 2];
    if (!buff)
        X_FATAL("could not allocate %ld bytes for buff\n", (long)size + 2);
    memset(buff, 0, (size_t)size + 2);
    const char *t = initial ? initial : "";
    size_t n = strlen(t), max = size > 0 ? (size_t)size - 1 : 0;
    if (n > max)
        n = max;
    memcpy(buff, t, n);
    buff[n] = 0;
    length = (int)n;
}

TEXT_WIN::~TEXT_WIN() {
    // Comes before the buffers are freed, so that no key can be routed to a window whose text is
    // gone.
    take_back_text_routing(this);
    delete[] buff;
    buff = nullptr;
    delete[] win_cache;
    win_cache = nullptr;
    // The word no longer matches the one that get_text_win_control checks for.
    text_win_valid_word = TEXT_WIN_VALID_WORD + 1;
}

int TEXT_WIN::get_width() {
    FONT *f = get_font();
    // text_x1 to text_x2 inclusive is x2 - x1 - 15 pixels. A field 100 pixels wide has 84 of them,
    // which gives 10 columns of an 8-pixel font. Without a font the result is 0.
    return f && f->get_width() > 0 ? (x2 - x1 - 15) / f->get_width() : 0;
}

int TEXT_WIN::get_height() {
    FONT *f = get_font();
    return f && f->get_height() > 0 ? (y2 - y1 - 15) / f->get_height() : 0;
}

int TEXT_WIN::cols() {
    int w = get_width();
    return w > 0 ? w : 0;
}

int TEXT_WIN::rows() {
    int h = get_height();
    return h > 0 ? h : 0;
}

// ---------------------------------------------------------------------------
// Lines and motion

int TEXT_WIN::find_start_of_line(int p) {
    // Also covers a text that begins with a newline: cursor_up then asks for the line start of
    // position 0.
    if (p < 1)
        return p;
    // Just after the last newline before p (p itself may hold the newline
    // that ends its line).
    const void *nl = memrchr(buff, '\n', (size_t)p);
    return nl ? (int)(static_cast<const char *>(nl) - buff) + 1 : 0;
}

// Gives the index of the newline that ends the line, or length for the last line. p must not
// exceed length, or the byte count passed to memchr would wrap to a huge value.
int TEXT_WIN::find_end_of_line(int p) {
    const void *nl = memchr(buff + p, '\n', (size_t)(length - p));
    return nl ? (int)(static_cast<const char *>(nl) - buff) : length;
}

bool TEXT_WIN::on_first_line() { return find_start_of_line(position) == 0; }

// A text ending in a newline has an empty last line behind it: in "a\n" position 0 is not on the
// last line, but position 2 is.
bool TEXT_WIN::on_last_line() { return find_end_of_line(position) == length; }

// Every motion keeps two sums: cursor_column + hscroll is the column within the line, and
// cursor_row + vscroll is the line within the text. cursor_column may equal cols(), one past the
// last cell. With 10 columns the tenth step right reaches column 10, and the eleventh raises
// hscroll to 1.
void TEXT_WIN::cursor_right() {
    if (position >= length)
        return;
    if (buff[position] == '\n') {
        cursor_column = 0;
        hscroll = 0;
        if (cursor_row < rows() - 1)
            cursor_row++;
        else
            vscroll++;
    } else if (cursor_column < cols()) {
        cursor_column++;
    } else {
        hscroll++;
    }
    position++;
}

// The cursor goes to column c of its line: the window's column when it
// fits, else the last column with the scroll taking the rest.
void TEXT_WIN::place_column(int c) {
    int w = cols();
    // With 10 columns, c = 14 gives cursor_column 10 and hscroll 4.
    if (c > w) {
        cursor_column = w;
        hscroll = c - w;
    } else {
        cursor_column = c;
        hscroll = 0;
    }
}

void TEXT_WIN::cursor_left() {
    if (position <= 0)
        return;
    position--;
    if (buff[position] == '\n') {
        // position now stands on the newline of the line above, so its distance from the line
        // start is that line's length, and the cursor lands behind its last character.
        place_column(position - find_start_of_line(position));
        if (cursor_row > 0)
            cursor_row--;
        else if (vscroll > 0)
            vscroll--;
    } else if (cursor_column > 0) {
        cursor_column--;
    } else if (hscroll > 0) {
        hscroll--;
    }
}

void TEXT_WIN::cursor_up() {
    int start = find_start_of_line(position);
    if (start == 0)
        return;
    // start - 1 is the newline ending the line above, so prev is that line's start and len its
    // length without the newline.
    int prev = find_start_of_line(start - 1);
    int len = start - 1 - prev;
    // A shorter line pulls the cursor to its end, and the old column is not remembered. Going up
    // from column 5 through a line of 2 characters leaves column 2 on the lines above as well.
    if (len < cursor_column + hscroll)
        place_column(len);
    position = prev + cursor_column + hscroll;
    if (cursor_row > 0)
        cursor_row--;
    else if (vscroll > 0)
        vscroll--;
}

void TEXT_WIN::cursor_down() {
    int end = find_end_of_line(position);
    // There is no line below. Going on would put next past length, which find_end_of_line does not
    // allow.
    if (end >= length)
        return;
    int next = end + 1;
    int len = find_end_of_line(next) - next;
    if (len < cursor_column + hscroll)
        place_column(len);
    position = next + cursor_column + hscroll;
    if (cursor_row < rows() - 1)
        cursor_row++;
    else
        vscroll++;
}

void TEXT_WIN::cursor_home() {
    position = find_start_of_line(position);
    cursor_column = 0;
    hscroll = 0;
}

void TEXT_WIN::cursor_end() {
    int e = find_end_of_line(position);
    // Uses the old position to measure how far the cursor moves, so position may only change
    // afterwards.
    place_column(cursor_column + hscroll + (e - position));
    position = e;
}

int TEXT_WIN::find_start_of_next_word() {
    if (position >= length)
        return position;
    // Starting one further on makes the motion advance by at least one character. In "foo  bar"
    // from 0 it passes the rest of foo, then both blanks, and returns 5.
    int i = position + 1;
    while (i < length && is_word((unsigned char)buff[i]))
        i++;
    while (i < length && !is_word((unsigned char)buff[i]))
        i++;
    return i;
}

int TEXT_WIN::find_start_of_previous_word() {
    if (position < 1)
        return position;
    // Goes back over separators first, then over the word before them. In "foo bar" from 7 the
    // scan stops on the blank at 3.
    int i = position - 1;
    while (i > 0 && !is_word((unsigned char)buff[i]))
        i--;
    while (i > 0 && is_word((unsigned char)buff[i]))
        i--;
    // The scan can stop on a word character only at index 0, which is then the start itself.
    // Otherwise it stopped on a separator and the word begins one later: 4 in the example above.
    return is_word((unsigned char)buff[i]) ? i : i + 1;
}

// Goes by single steps so that row, column and both scrolls follow position across line ends. The
// target is found first because the search starts from position.
void TEXT_WIN::cursor_word_forward() {
    int target = find_start_of_next_word();
    while (position < target)
        cursor_right();
}

void TEXT_WIN::cursor_word_backward() {
    int target = find_start_of_previous_word();
    while (position > target)
        cursor_left();
}

// ---------------------------------------------------------------------------
// Editing

void TEXT_WIN::insert_char(int c) {
    // A full text ignores the character. Callers compare length before and after to know whether
    // the cursor should step over it.
    if (length >= size)
        return;
    // The extra byte carries the terminating zero along.
    memmove(buff + position + 1, buff + position, (size_t)(length - position + 1));
    buff[position] = (char)c;
    length++;
}

void TEXT_WIN::delete_chars(int n) {
    // Cut to what follows the cursor. Position and scroll stay as they are, and nothing is saved
    // here: gathering into the delete buffer is up to the caller, before this call.
    if (n > length - position)
        n = length - position;
    if (n <= 0)
        return;
    memmove(buff + position, buff + position + n, (size_t)(length - position - n + 1));
    length -= n;
}

// At the end of the text there is nothing to remove.
void TEXT_WIN::delete_char() { delete_chars(1); }

void TEXT_WIN::start_delete_run() {
    if (!delete_buff_valid_flag) {
        delete_buff().clear();
        delete_buff_valid_flag = 1;
    }
}

void TEXT_WIN::delete_word_forward() {
    start_delete_run();
    int n = find_start_of_next_word() - position;
    // Text removed ahead of the cursor follows what the run already holds, so it is appended; a
    // backward deletion goes in front. In "one two three" with the cursor at 4, deleting forward
    // and then backward gathers "one two ", in reading order.
    delete_buff().append(buff + position, (size_t)n);
    delete_chars(n);
}

void TEXT_WIN::delete_word_backward() {
    start_delete_run();
    int n = position - find_start_of_previous_word();
    // The cursor walks back while the text is still whole, because cursor_left reads the newlines
    // it crosses. It then stands where the removed text began.
    for (int i = 0; i < n; i++)
        cursor_left();
    delete_buff().insert(0, buff + position, (size_t)n);
    delete_chars(n);
}

void TEXT_WIN::delete_line() {
    start_delete_run();
    // Only the part from the cursor to the line end is deleted, and the newline is left. A second
    // press then finds the cursor on that newline and joins the next line on. At the end of the
    // text nothing is removed.
    if (buff[position] == '\n') {
        delete_buff().push_back('\n');
        delete_chars(1);
        return;
    }
    int n = find_end_of_line(position) - position;
    delete_buff().append(buff + position, (size_t)n);
    delete_chars(n);
}

void TEXT_WIN::undelete_text() {
    // All at once, as far as the text has room, with the cursor after it.
    const std::string &d = delete_buff();
    int n = (int)d.size();
    // When room is short, only the first part of the gathered text is inserted. The delete buffer
    // itself is unchanged, so the same text can be brought back again.
    if (n > size - length)
        n = size - length;
    if (n <= 0)
        return;
    memmove(buff + position + n, buff + position, (size_t)(length - position + 1));
    memcpy(buff + position, d.data(), (size_t)n);
    length += n;
    // The steps need the new text in place, since each newline in it moves the cursor down a row.
    for (int i = 0; i < n; i++)
        cursor_right();
}

void TEXT_WIN::write(const char *text) {
    int shown = is_visible();
    // The cursor is drawn by XOR, so drawing it again at the same place removes it. This must
    // happen before the position is reset.
    if (shown)
        text_win_cursor_toggle();
    position = cursor_column = cursor_row = hscroll = vscroll = 0;
    const char *t = text ? text : "";
    size_t n = strlen(t), max = size > 0 ? (size_t)size - 1 : 0;
    if (n > max)
        n = max;
    // memmove, because text may point into this window's own buffer, as handed out by get_str().
    memmove(buff, t, n);
    buff[n] = 0;
    length = (int)n;
    // Nothing is drawn for a window that is not on the screen.
    if (shown)
        refresh();
}

// ---------------------------------------------------------------------------
// Drawing

void TEXT_WIN::draw_control() {
    FONT *f = get_font();
    if (!f)
        return;
    font_width = f->get_width();
    font_height = f->get_height();
    // A client may have changed the text through get_str().
    length = (int)strnlen(buff, (size_t)size + 1);
    int w = cols(), h = rows();
    // Fits the cursor to a changed window or font size without changing its column in the line.
    // Shrinking from 10 to 6 columns with the cursor at 9 gives column 6 and hscroll raised by 3.
    // Growing from 6 to 10 with column 6 and hscroll 5 gives column 10 and hscroll 1.
    if (cursor_column > w) {
        hscroll += cursor_column - w;
        cursor_column = w;
    } else {
        int d = hscroll < w - cursor_column ? hscroll : w - cursor_column;
        hscroll -= d;
        cursor_column += d;
    }
    if (h > 0 && cursor_row > h - 1) {
        vscroll += cursor_row - (h - 1);
        cursor_row = h - 1;
    }
    win_cols = w;
    win_rows = h;
    long need = (long)w * h;
    // The cache only grows; a smaller window uses the front part of it.
    if (need > cache_len) {
        delete[] win_cache;
        win_cache = new (std::nothrow) char[(size_t)need];
        if (!win_cache)
            X_FATAL("could not allocate %d bytes for win_cache\n", (int)need);
        cache_len = (int)need;
    }
    // Zero stands for a cell whose screen content is not known, so the following refresh paints
    // every cell.
    if (win_cache)
        memset(win_cache, 0, (size_t)cache_len);
    refresh();
}

void TEXT_WIN::refresh() {
    // The cursor must be off the screen on entry, or its cell must be marked unknown in the cache.
    // An unchanged cell is not repainted, so a cursor still shown there would be removed by the
    // toggle instead of drawn.
    refresh_text_win_no_cursor();
    text_win_cursor_toggle();
}

void TEXT_WIN::write_char(int column, int line, int c) {
    if (column < clip_left || column > clip_right || line < clip_top || line > clip_bottom)
        return;
    long i = (long)(column - clip_left) + (long)(line - clip_top) * win_cols;
    if (i < 0 || i >= cache_len) {
        X_REPORT("outside win_cache\n");
        X_REPORT("win_xlen=%d, win_ylen=%d\n", win_cols, win_rows);
        X_REPORT("text_clip_left=%d, text_clip_right=%d\n", clip_left, clip_right);
        X_FATAL("text_clip_top=%d, text_clip_bottom=%d\n", clip_top, clip_bottom);
    }
    // The cell already shows this character. This holds only while whatever else draws over cells
    // also resets their cache entries.
    if (win_cache[i] == (char)c)
        return;
    get_font()->write_xlat_char(text_x1() + (column - clip_left) * font_width,
                                text_y1() + (line - clip_top) * font_height, (unsigned char)c);
    win_cache[i] = (char)c;
}

void TEXT_WIN::clear_to_end_of_line(int column, int line) {
    if (line < clip_top || line > clip_bottom || column > clip_right)
        return;
    // The blanks go through write_char, so cells that are already blank are not painted again.
    for (int c = column > clip_left ? column : clip_left; c <= clip_right; c++)
        write_char(c, line, ' ');
}

void TEXT_WIN::refresh_text_win_no_cursor() {
    // Before the first draw_control both counts are 0 and there is no cache to write to.
    if (!get_font() || win_cols <= 0 || win_rows <= 0)
        return;
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, colours[COLOUR_PROPERTIES::TEXT_BG]);
    set_xlat_colour_tbl(15, colours[COLOUR_PROPERTIES::TEXT]);
    clip_left = hscroll;
    clip_right = clip_left + win_cols - 1;
    clip_top = vscroll;
    clip_bottom = clip_top + win_rows - 1;

    if (!push_clip_region(x1, y1, x2, y2)) {
        // The region is popped on both paths, after a failed push too, here and in the other
        // drawing methods.
        pop_clip_region();
        return;
    }
    // Every changed cell goes to the window in one update.
    TEXT_UPDATE_BATCH batch;
    const char *p = buff, *end = buff + length;
    int line = 0;
    // Lines above the window are only counted.
    long left = clip_top;
    p = skip_lines(p, end, left);
    // left holds the newlines that were missing. With clip_top 5 and only 3 newlines in the text,
    // left is 2 and line is 3, so the whole window is blanked.
    line = clip_top - (int)left;
    if (line < clip_top) {
        // The text ends above the window.
        for (int l = clip_top; l <= clip_bottom; l++)
            clear_to_end_of_line(0, l);
    } else {
        for (; line <= clip_bottom; line++) {
            const char *nl = static_cast<const char *>(memchr(p, '\n', (size_t)(end - p)));
            const char *e = nl ? nl : end;
            long len = e - p;
            // Only the part of the line inside the window is painted. With columns 5 to 14 and a
            // line of 8 characters, 5 to 7 are written and the clearing starts at 8.
            long last = len - 1 < clip_right ? len - 1 : clip_right;
            for (long c = clip_left; c <= last; c++)
                write_char((int)c, line, (unsigned char)p[c]);
            clear_to_end_of_line(len > clip_right ? clip_right + 1 : (int)len, line);
            // This was the last line of the text, so the rows below it are blanked. After a final
            // newline p equals end, which gives one empty line before this.
            if (!nl) {
                for (int l = line + 1; l <= clip_bottom; l++)
                    clear_to_end_of_line(0, l);
                break;
            }
            p = nl + 1;
        }
    }
    pop_clip_region();
}

void TEXT_WIN::text_win_cursor_toggle() {
    FONT *f = get_font();
    int w = win_cols, h = win_rows;
    if (!f || cursor_column > w || cursor_row >= h || w <= 0)
        return;
    int fw = f->get_width(), fh = f->get_height();
    int top = text_y1() + cursor_row * fh, bottom = top + fh - 1;
    int cx = text_x1() + cursor_column * fw;
    if (push_clip_region(x1, y1, x2, y2)) {
        // Behind the last cell there is no cell to invert, so the cursor becomes a bar one pixel
        // wide at the right edge of the last column.
        if (cursor_column == w)
            xor_solid_box(cx - 1, top, cx - 1, bottom);
        else
            xor_solid_box(cx, top, cx + fw - 1, bottom);
    }
    pop_clip_region();
}

void TEXT_WIN::show_key_code(int key) {
    FONT *f = get_font();
    if (!f || text_x1() > text_x2() || cursor_row >= win_rows)
        return;
    int y = text_y1() + cursor_row * f->get_height();
    if (push_clip_region(text_x1(), y1, text_x2(), y2))
        f->write_str(text_x1() + cursor_column * f->get_width(), y, "0x%04X", key);
    pop_clip_region();
    // The cells under the code no longer show what the cache says: the next
    // refresh paints them again.
    for (int c = cursor_column; c < cursor_column + 6 && c < win_cols; c++) {
        long i = (long)c + (long)cursor_row * win_cols;
        if (i >= 0 && i < cache_len)
            win_cache[i] = 0;
    }
}

// ---------------------------------------------------------------------------
// Keys

void TEXT_WIN::write_char_to_text_win(int key) {
    // Ctrl-Space arrives as 0, which would end the text at the cursor.
    if (key <= 0)
        return;
    // After Esc these keys become editing commands; other keys keep their own meaning, so Esc and
    // then x inserts an x.
    if (esc_prefix) {
        switch (key) {
        case 8: key = KEY_DELETE_WORD_BACKWARD; break;
        case 'b': key = KEY_WORD_BACKWARD; break;
        case 'd': key = KEY_DELETE_WORD_FORWARD; break;
        case 'f': key = KEY_WORD_FORWARD; break;
        case 'k': key = KEY_DELETE_LINE; break;
        default: break;
        }
    } else if (key == 11) {
        key = KEY_DELETE_LINE;
    } else if (key == 25) {
        key = KEY_UNDELETE;
    }
    // Esc is among the exceptions because it introduces the word deletions: without it, Esc d
    // pressed twice would gather only the second word. Backspace and the delete key do end a run,
    // and what they remove is not gathered.
    if (key != 27 && key != KEY_DELETE_WORD_FORWARD && key != KEY_DELETE_WORD_BACKWARD && key != KEY_DELETE_LINE)
        delete_buff_valid_flag = 0;
    // Cleared before the switch, so that a second Esc in a row can set it again.
    esc_prefix = 0;

    int shown = is_visible();
    if (shown)
        text_win_cursor_toggle();
    // If neither text nor scroll changes, moving the cursor needs no repainting of cells, only the
    // two toggles.
    int old_h = hscroll, old_v = vscroll;
    bool edited = false;
    switch (key) {
    case KEY_HOME: cursor_home(); break;
    case KEY_UP:
        if (!on_first_line())
            cursor_up();
        break;
    case KEY_PAGE_UP:
        // The cursor moves two lines less than the window has rows: 18 lines in a window of 20.
        // With two rows or fewer it does not move.
        for (int i = 0; i < rows() - 2 && !on_first_line(); i++)
            cursor_up();
        break;
    case KEY_LEFT: cursor_left(); break;
    case KEY_RIGHT: cursor_right(); break;
    case KEY_END: cursor_end(); break;
    case KEY_DOWN:
        if (!on_last_line())
            cursor_down();
        break;
    case KEY_PAGE_DOWN:
        for (int i = 0; i < rows() - 2 && !on_last_line(); i++)
            cursor_down();
        break;
    case KEY_DELETE:
        delete_char();
        edited = true;
        break;
    case KEY_WORD_FORWARD: cursor_word_forward(); break;
    case KEY_WORD_BACKWARD: cursor_word_backward(); break;
    case KEY_DELETE_WORD_FORWARD:
        delete_word_forward();
        edited = true;
        break;
    case KEY_DELETE_WORD_BACKWARD:
        delete_word_backward();
        edited = true;
        break;
    case KEY_DELETE_LINE:
        delete_line();
        edited = true;
        break;
    case KEY_UNDELETE:
        undelete_text();
        edited = true;
        break;
    case 10:
    case 13: {
        int n = length;
        insert_char('\n');
        // An unchanged length means the text was full, and the cursor must then not step over a
        // character that was never inserted.
        if (length > n)
            cursor_right();
        edited = true;
        break;
    }
    case 27: esc_prefix = 1; break;
    case 8:
        if (position > 0) {
            // Stepping left first puts the cursor on the character to remove and sets row and
            // scroll while the newline, if it is one, is still there.
            cursor_left();
            delete_char();
        }
        edited = true;
        break;
    default:
        // A key code of 256 or more with no command here is only displayed; it could not be stored
        // as one character.
        if (key >= 256) {
            if (shown)
                show_key_code(key);
        } else if (cols() >= 1) {
            int n = length;
            insert_char(key);
            if (length > n)
                cursor_right();
            edited = true;
        }
        break;
    }
    // A hidden window still takes the edit, but draws nothing.
    if (!shown)
        return;
    if (edited || hscroll != old_h || vscroll != old_v)
        refresh_text_win_no_cursor();
    text_win_cursor_toggle();
}

void TEXT_WIN::init_control() { zone->set_obj_left_button_pressed(task_func(&TEXT_WIN::set_text_focus)); }

void TEXT_WIN::set_text_focus(MOUSE *, MOUSE *) {
    // The outermost frame hands out the focus; without one the click has no effect.
    if (CONTROL_FRAME *top = get_ultimate_parent_control())
        top->set_text_focus(this);
}

void TEXT_WIN::text_win_char_received(MOUSE *current, MOUSE *) {
    // `this` is the owner of the zone, not necessarily a text window.
    ZONE *z = ZONE::get_launch_zone();
    // The window comes from the zone's parameter, so nothing here may touch the members of `this`.
    if (!z || !current || !z->get_char_received_param())
        return;
    get_text_win_control(z->get_char_received_param())->write_char_to_text_win(current->key);
}

TEXT_WIN *get_text_win_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(TEXT_WIN, c, get_text_win_valid_word, TEXT_WIN::TEXT_WIN_VALID_WORD, "invalid TEXT_WIN\n");
}

TEXT_WIN *get_text_win_control(void *p) {
    // A void pointer carries no type, so p must hold the address of a CONTROL for the checks to
    // read the right fields.
    WIDGET_CHECKED_CAST(TEXT_WIN, static_cast<CONTROL *>(p), get_text_win_valid_word, TEXT_WIN::TEXT_WIN_VALID_WORD,
                        "invalid TEXT_WIN\n");
}
