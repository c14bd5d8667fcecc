// The document reader.
#include "objects/read_object_list.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <new>
#include <png.h>
#include <string>
#include <type_traits>
#include <vector>

#include "objects/glue_point_id.h"
#include "objects/object_list.h"
#include "objects/write_object_list.h"
#include "settings/err_log.h"

IMPORT_OPEN_HOOK import_open_hook = nullptr;
IMPORT_CLOSE_HOOK import_close_hook = nullptr;
DDEV *(*ddev_of_window)(DWIN *) = nullptr;
INPUT_MACRO_HOOKS input_macro_hooks;
READ_SCOPE_HOOKS read_scope_hooks;
FONT_RECORD_SINK font_record_sink = nullptr;
COMMENT *READ_OBJECT_LIST::comment = nullptr;
int READ_OBJECT_LIST::hex_lookup[257];

static const long max_word_len = 64L * 1024 * 1024;
// The text chunks: a small first one (most reads are short), then larger.
static const size_t first_text_chunk = 4096;
static const size_t text_chunk_size = 65536;
// Bytes past each chunk's end that hold nothing but may be read: numbers
// are read eight bytes at a time up to their text's end.
static const size_t text_slack = 16;

// The reader's trace lines cost a call each, several per record: they are
// formatted only while a debug file is open.
#define READ_TRACE(...)                        \
    do {                                       \
        if (debug_fp) debug(__VA_ARGS__);      \
    } while (0)

static char *copy_str(const char *s) {
    size_t n = strlen(s);
    char *c = new char[n + 1];
    memcpy(c, s, n + 1);
    return c;
}

static int hex_value(int c) { return READ_OBJECT_LIST::hex_lookup[c + 1]; }

// The characters that end an unquoted word: blanks and brackets.
static const struct WORD_ENDS {
    bool at[256] = {};
    constexpr WORD_ENDS() {
        at[int(' ')] = at[int('\t')] = at[int('\n')] = at[int('[')] = at[int(']')] = true;
    }
} word_ends;
static const bool *const ends_word = word_ends.at;

// The place of the first blank or bracket among the 16 bytes at s, 16
// when there is none: a word's end, 16 bytes at a time.
static inline int word_end_in_16(const unsigned char *s) {
#ifdef __SSE2__
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\t'))),
                                 _mm_cmpeq_epi8(x, _mm_set1_epi8('\n')));
    __m128i bracket = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('[')), _mm_cmpeq_epi8(x, _mm_set1_epi8(']')));
    return __builtin_ctz((unsigned)_mm_movemask_epi8(_mm_or_si128(blank, bracket)) | 0x10000u);
#else
    int i = 0;
    while (i < 16 && !ends_word[s[i]]) i++;
    return i;
#endif
}

// The blanks, indexed by a character or -1 (the end) plus one: one load
// in the loops that pass over them.
static const struct BLANKS {
    bool at[257] = {};
    constexpr BLANKS() { at[1 + ' '] = at[1 + '\t'] = at[1 + '\n'] = true; }
} blanks;
static inline bool is_blank(int c) { return blanks.at[c + 1]; }

// For a byte of the window (never the end): whether it is a blank, and
// the lines it ends, each one load where a stretch of words is taken.
static const struct WINDOW_BYTES {
    unsigned char blank[256] = {};
    unsigned char newline[256] = {};
    constexpr WINDOW_BYTES() {
        blank[int(' ')] = blank[int('\t')] = blank[int('\n')] = 1;
        newline[int('\n')] = 1;
    }
} window_bytes;

// Rows whose record is finished by a post-loader; the others (raw data,
// palettes and fonts, "!0") are handled by a pre-loader or none, and
// their parameters belong to the enclosing record.
static bool row_has_post_loader(int kw) {
    static_assert(KW_COUNT <= 64, "one bit a row");
    const uint64_t without = ((1ull << (KW_MACRO_PARAM + 1)) - 1) | 1ull << KW_USER_PALETTE |
                             1ull << KW_DEFAULT_USER_PALETTE | 1ull << KW_SYSTEM_PALETTE | 1ull << KW_FONT;
    return kw >= 0 && !(kw < 64 && (without >> kw & 1));
}


// ---------------------------------------------------------------- pixel blocks

// The layout of SCRN_BLK: 16-bit width, 16-bit height, then the pixels.
SCRN_BLK *make_record_block(int w, int h) {
    if (w < 0 || h < 0 || w > 0xffff || h > 0xffff) return nullptr;
    size_t n = 4 + (size_t)w * (size_t)h;
    unsigned char *b = static_cast<unsigned char *>(malloc(n));
    if (!b) X_FATAL("could not allocate %ld bytes for blk\n", (long)n);
    uint16_t ww = (uint16_t)w, hh = (uint16_t)h;
    memcpy(b, &ww, 2);
    memcpy(b + 2, &hh, 2);
    return reinterpret_cast<SCRN_BLK *>(b);
}

int record_block_width(const SCRN_BLK *b) {
    uint16_t w;
    memcpy(&w, b, 2);
    return w;
}

int record_block_height(const SCRN_BLK *b) {
    uint16_t h;
    memcpy(&h, reinterpret_cast<const unsigned char *>(b) + 2, 2);
    return h;
}

unsigned char *record_block_pixels(SCRN_BLK *b) { return reinterpret_cast<unsigned char *>(b) + 4; }

// ---------------------------------------------------------------- opening

READ_OBJECT_LIST::READ_OBJECT_LIST(const char *p, DWIN *window) {
    open_common(p, window);
    int handled = 0;
    if (import_open_hook) fp = import_open_hook(path, dwin, &is_pipe, &handled);
    if (!handled) {
        is_pipe = 0;
        fp = fopen(path, "rb");
    }
    if (!fp) {
        X_REPORT("error %d detected while trying to open file '%s' for reading\n", errno, path);
        return;
    }
    input_open = 1;
    read_header();
}

READ_OBJECT_LIST::READ_OBJECT_LIST(const unsigned char *data, size_t n, const char *name, DWIN *window) {
    open_common(name, window);
    mem = data;
    mem_len = n;
    input_open = 1;
    read_header();
}

void READ_OBJECT_LIST::open_common(const char *p, DWIN *window) {
    // The glue ids of the document translate afresh, and copies made while
    // it is read (the first records are read with the header) share them.
    GLUE_POINT_ID::begin_read();
    static bool hex_built = false;
    if (!hex_built) {
        for (int i = 0; i < 257; i++) hex_lookup[i] = -1;
        for (int c = '0'; c <= '9'; c++) hex_lookup[c + 1] = c - '0';
        for (int c = 'a'; c <= 'f'; c++) hex_lookup[c + 1] = c - 'a' + 10;
        for (int c = 'A'; c <= 'F'; c++) hex_lookup[c + 1] = c - 'A' + 10;
        hex_built = true;
    }
    // Lent to the loaders of a read without a window; set again for every
    // reader in case a loader changed it.
    static DDEV windowless_frame;
    dwin = window;
    ddev = nullptr;
    if (window && ddev_of_window) ddev = ddev_of_window(window);
    if (!ddev) {
        windowless_frame = DDEV();
        windowless_frame.scale = 1;
        ddev = &windowless_frame;
    }
    path = copy_str(p ? p : "");
    // A comment that nobody took belongs to no one any more.
    delete comment;
    comment = nullptr;
    text_chunks.push_back(TEXT_CHUNK{static_cast<char *>(calloc(1, first_text_chunk + text_slack)), first_text_chunk});
    if (!text_chunks[0].base) X_FATAL("could not allocate %ld bytes for symbol buffer\n", (long)first_text_chunk);
    text_rewind(0, 0);
    stk_cap = 128;
    stk = static_cast<RES_LOAD_DESC *>(malloc(sizeof(RES_LOAD_DESC) * stk_cap));
    if (!stk) X_FATAL("could not allocate %d load stack entries\n", stk_cap);
    for (int i = 0; i < stk_cap; i++) stk[i] = RES_LOAD_DESC();
    scope_open = 1;
    if (read_scope_hooks.begin_read) read_scope_hooks.begin_read(this);
}

void READ_OBJECT_LIST::read_header() {
    mode = DATA_FILE_EXPORT;
    next_char();
    if (!read_word() || word_quoted || strcmp(word, "!VELM") != 0) {
        // A PNG picture (read from its file, not from a command's output):
        // read the record text its import makes.
        bool png = word_len >= 4 && !word_quoted && !is_pipe &&
                   png_sig_cmp(reinterpret_cast<png_const_bytep>(word), 0, (size_t)(word_len < 8 ? word_len : 8)) == 0;
        if (png && input_macro_hooks.next_char && (mem ? input_macro_hooks.open_png_memory != nullptr
                                                       : input_macro_hooks.open_png != nullptr)) {
            if (fp && fclose(fp)) X_REPORT("error %d detected while trying to close file '%s'\n", errno, path);
            fp = nullptr;
            INPUT_MACRO *m = mem ? input_macro_hooks.open_png_memory(mem, mem_len, path, dwin)
                                 : input_macro_hooks.open_png(path, dwin);
            mem = nullptr;
            if (!m) {
                error = 1;
                return;
            }
            set_input_macro(m);
            at_end = 0;
            next_char();
            return;
        }
        fail_here("invalid VELM data file type\n");
        return;
    }
    // The version: digits, ".", digits, nothing else; 2.0 to 2.4.
    if (!read_word()) {
        fail_here("invalid VELM data file format version number\n");
        return;
    }
    const char *s = word;
    char *end;
    errno = 0;
    long maj = isdigit((unsigned char)*s) ? strtol(s, &end, 10) : -1;
    if (maj < 0 || errno || *end != '.') {
        fail_here("invalid VELM data file format version number\n");
        return;
    }
    s = end + 1;
    long min = isdigit((unsigned char)*s) ? strtol(s, &end, 10) : -1;
    if (min < 0 || errno || *end != 0 || maj != 2 || min > 4) {
        fail_here("invalid VELM data file format version number\n");
        return;
    }
    major_version = (int)maj;
    minor_version = (int)min;
    if (!read_word() || (strcmp(word, "export") != 0 && strcmp(word, "native") != 0)) {
        fail_here("format qualifier 'native' or 'export' expected\n");
        return;
    }
    int type = strcmp(word, "native") == 0 ? DATA_FILE_NATIVE : DATA_FILE_EXPORT;
    while (ch == ' ' || ch == '\t') next_char();
    if (ch != '\n') {
        fail("invalid char at end of line %d of file %s\n", line, path);
        return;
    }
    if (type == DATA_FILE_NATIVE) collecting = 1;
    next_char();
    if (type == DATA_FILE_EXPORT) {
        if (read_word()) {
            read_object();
            if (!error && stk_ptr == 1 && stk[1].type == KW_COMMENT) {
                comment = static_cast<COMMENT *>(stk[1].value);
                stk[1].value = nullptr;
                stk_ptr = 0;
            }
        }
        return;
    }
    look_for_comment();
}

void READ_OBJECT_LIST::look_for_comment() {
    // The body of a native file is compressed, but a comment before it is
    // plain text.  Keep what is consumed while looking, so that it can be
    // handed to the decompressor when there is no comment.
    while (!error && (ch == ' ' || ch == '\t' || ch == '\n')) next_char();
    if (!error && ch == '[') {
        next_char();
        while (!error && (ch == ' ' || ch == '\t' || ch == '\n')) next_char();
        if (!error && ch == 'c' && peek_file_byte() == 'o') {
            collecting = 0;
            word[0] = '[';
            word[1] = 0;
            word_len = 1;
            word_quoted = 0;
            read_object();
            if (error) return;
            if (stk_ptr == 1 && stk[1].type == KW_COMMENT) {
                comment = static_cast<COMMENT *>(stk[1].value);
                stk[1].value = nullptr;
                stk_ptr = 0;
            }
            collected_len = 0;
        }
    }
    if (error) return;
    collecting = 0;
    if (!window) window = static_cast<unsigned char *>(malloc(window_size));
    if (!window) X_FATAL("could not allocate %d bytes for buffer\n", window_size);
    if (mem)
        inflate = new INFLATE(mem + mem_pos, mem_len - mem_pos, collected_len, (const char *)collected);
    else
        inflate = new INFLATE(path, fp, collected_len, (const char *)collected);
    free(collected);
    collected = nullptr;
    collected_len = 0;
    if (inflate->get_error_code()) {
        fail_here("%s", inflate->get_error_text());
        return;
    }
    mode = DATA_FILE_NATIVE;
    at_end = 0;
    ch = '\n';
}

// The read's scope runs from the reader's making (an export document's
// first record is read there) to the end of its read, or to its end when
// the records were never read.
void READ_OBJECT_LIST::end_read_scope() {
    if (!scope_open) return;
    scope_open = 0;
    if (read_scope_hooks.end_read) read_scope_hooks.end_read(this, error);
}

READ_OBJECT_LIST::~READ_OBJECT_LIST() {
    GLUE_POINT_ID::end_read();
    if (scope_open) {
        error = 1;
        end_read_scope();
    }
    delete inflate;
    free(window);
    if (input_macro && input_macro_hooks.destroy) input_macro_hooks.destroy(input_macro);
    close_input();
    // A document's top level leaves thousands of entries, nearly all empty
    // or atoms: only a record's value is worth the call.
    for (int i = 0; i < stk_cap; i++)
        if (stk[i].type >= 0 && stk[i].value) discard_entry(stk[i]);
    free(stk);
    for (TEXT_CHUNK &t : text_chunks) free(t.base);
    free(collected);
    delete[] path;
    delete[] name_buf;
}

// Closes the file or the command's output; -1 when a command failed.
int READ_OBJECT_LIST::close_input() {
    if (!fp) return 0;
    FILE *f = fp;
    fp = nullptr;
    if (is_pipe) {
        if (import_close_hook) return import_close_hook(f);
        int st = pclose(f);
        return st == 0 ? 0 : -1;
    }
    if (fclose(f)) {
        X_REPORT("error %d detected while trying to close file '%s'\n", errno, path);
        return -1;
    }
    return 0;
}

void READ_OBJECT_LIST::push_macro_atom(const char *text) {
    if (error) return;
    push_atom(text, (int)strlen(text));
}

void READ_OBJECT_LIST::push_macro_value(int keyword, void *value) {
    if (error || keyword < 0 || keyword >= KW_COUNT) {
        discard_record_value(keyword, value);
        return;
    }
    push(keyword, value);
}

void READ_OBJECT_LIST::set_input_macro(INPUT_MACRO *m) {
    if (input_macro && input_macro_hooks.destroy) input_macro_hooks.destroy(input_macro);
    input_macro = m;
    mode = DATA_FILE_MACRO;
    // What is left of the decompressed window is no longer read.
    window_pos = window_len = 0;
    input_open = 1;
}

COMMENT *READ_OBJECT_LIST::get_comment() {
    COMMENT *c = comment;
    comment = nullptr;
    return c;
}

int READ_OBJECT_LIST::check_version(int major, int minor) const {
    if (major_version != major) return major_version < major ? -1 : 1;
    if (minor_version != minor) return minor_version < minor ? -1 : 1;
    return 0;
}

void READ_OBJECT_LIST::fail(const char *fmt, ...) {
    if (error) return;  // one report per failed read
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    x_report_error(__PRETTY_FUNCTION__, __LINE__, __FILE__, "%s", buf);
    error = 1;
}

// The line is the one of the character read last: the look-ahead may have
// counted the line break after it already.
void READ_OBJECT_LIST::fail_here(const char *fmt, va_list ap) {
    if (error) return;
    char buf[1024];
    vsnprintf(buf, sizeof buf, fmt, ap);
    size_t n = strlen(buf);
    if (n && buf[n - 1] == '\n') buf[--n] = 0;
    fail("%s at line %d of file %s\n", buf, line - (ch == '\n'), path);
}

void READ_OBJECT_LIST::fail_here(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fail_here(fmt, ap);
    va_end(ap);
}

void READ_OBJECT_LIST::set_param_error(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fail_here(fmt, ap);
    va_end(ap);
}

// ---------------------------------------------------------------- characters and words

int READ_OBJECT_LIST::raw_file_char() {
    if (mem) return mem_pos < mem_len ? mem[mem_pos++] : -1;
    if (!fp) return -1;
    return getc_unlocked(fp);  // the reader's file is its own
}

int READ_OBJECT_LIST::peek_file_byte() {
    if (mem) return mem_pos < mem_len ? mem[mem_pos] : -1;
    if (!fp) return -1;
    int c = getc(fp);
    if (c != EOF) ungetc(c, fp);
    return c;
}

int READ_OBJECT_LIST::next_char_refill() {
    if (error || at_end || !input_open) {
        at_end = 1;
        ch = -1;
        return ch;
    }
    int c;
    if (mode == DATA_FILE_NATIVE) {
        if (window_pos >= window_len) {
            int n = inflate ? inflate->copy(window_size, window) : -1;
            READ_TRACE("inflate->copy : inflate_len = %d\n", n);
            if (n < 0) fail_here("%s", inflate ? inflate->get_error_text() : "no compressed data\n");
            if (n <= 0) {
                at_end = 1;
                ch = -1;
                return ch;
            }
            window_len = n;
            window_pos = 0;
        }
        c = window[window_pos++];
    } else if (mode == DATA_FILE_MACRO) {
        c = input_macro && input_macro_hooks.next_char ? input_macro_hooks.next_char(input_macro) : -1;
    } else {
        c = raw_file_char();
        if (c >= 0 && collecting) {
            if (collected_len >= 4096) {
                fail_here("invalid compressed data\n");
                ch = -1;
                return ch;
            }
            if (!collected) collected = static_cast<unsigned char *>(malloc(4096));
            if (!collected) X_FATAL("could not allocate %d bytes for buffer\n", 4096);
            collected[collected_len++] = (unsigned char)c;
        }
    }
    if (c < 0) {
        at_end = 1;
        ch = -1;
        return ch;
    }
    if (c == '\n') line++;
    ch = c;
    return ch;
}

// Makes room for need bytes at the top (word_cap > need), keeping the
// word_len bytes of the word read so far.  A chunk that holds no atom
// grows in place, by half at least, so that a long word costs a few
// copies; otherwise the word moves on to the next chunk.
void READ_OBJECT_LIST::text_room(long need) {
    if (need < 32) need = 32;  // a short word is copied in 16 bytes at once
    if (need < word_cap) return;
    TEXT_CHUNK *t = &text_chunks[text_chunk];
    if (text_used == 0) {
        size_t n = (size_t)need + 32;
        if (n < t->size + t->size / 2) n = t->size + t->size / 2;
        char *b = static_cast<char *>(realloc(t->base, n + text_slack));
        if (!b) X_FATAL("could not allocate %ld bytes for symbol buffer\n", (long)n);
        memset(b + t->size, 0, n + text_slack - t->size);  // what is read past a text is never unset
        t->base = b;
        t->size = n;
    } else {
        size_t n = (size_t)need + 32 > text_chunk_size ? (size_t)need + 32 : text_chunk_size;
        if (text_chunk + 1 == (int)text_chunks.size()) text_chunks.push_back(TEXT_CHUNK{nullptr, 0});
        TEXT_CHUNK &next = text_chunks[text_chunk + 1];
        if (next.size < n) {
            // Nothing above the top is alive.
            free(next.base);
            next.base = static_cast<char *>(calloc(1, n + text_slack));
            if (!next.base) X_FATAL("could not allocate %ld bytes for symbol buffer\n", (long)n);
            next.size = n;
        }
        if (word_len) memcpy(next.base, word, word_len);
        text_chunk++;
        text_used = 0;
        t = &next;
    }
    word = t->base + text_used;
    word_cap = (int)(t->size - text_used);
}

// Reads the next word into `word`: 0 at the end of input, the bracket
// ('[' or ']') for an unquoted bracket, else 1.  Nearly every word lies
// whole in the decompressed window: that path calls nothing and is
// inlined where words are read (all in this file); the rest is
// read_word_slow.
inline __attribute__((always_inline)) int READ_OBJECT_LIST::read_word() {
    word_len = 0;
    word_quoted = 0;
    if (!error) {
        // Blanks inside the decompressed window are passed over inline, as
        // next_char would take them, line breaks counted.
        const unsigned char *w = window;
        const int len = window_len;
        int c = ch, p = window_pos, lines = 0;
        // Whether c is the window's character before p, with more after it.
        bool in_window;
        if (is_blank(c)) {
            const unsigned char *q = w + p, *const e = w + len;
            in_window = false;
            while (q < e) {
                c = *q++;
                if (c == '\n') {
                    lines++;
                } else if (!is_blank(c)) {
                    in_window = q < e;
                    break;
                }
            }
            p = (int)(q - w);
        } else {
            in_window = p > 0 && p < len && w[p - 1] == c;
        }
        // A bracket, or a plain word that ends inside the window (ch is the
        // window's character before window_pos there), is taken in one
        // piece, leaving the reader as the loops below would.
        if (in_window) {
            if (c == '[' || c == ']') {
                char *const top = word;
                top[0] = (char)c;
                top[1] = 0;
                word_len = 1;
                int e = w[p];
                window_pos = p + 1;
                line += lines + (e == '\n');
                ch = e;
                return c;
            }
            if (!ends_word[c] && c != '"' && c != '\'') {
                // Its end is looked for 16 bytes at a time inside the
                // window's array; bytes past the window's end are no part
                // of the input, so an end found there is none.
                int end = p, k = 16;
                while (end < len && window_size - end >= 16) {
                    k = word_end_in_16(w + end);
                    end += k;
                    if (k < 16) break;
                }
                int n = end - p + 1;
                // The word goes in copies of 16 bytes, which may take bytes
                // past it from the window's array and write past it into
                // the top's room (the top has room for 32 at least); a word
                // without room for that is left to read_word_slow.
                if (k < 16 && end < len && window_size - end >= 16 && n + 16 < word_cap) {
                    char *const top = word;
                    top[0] = (char)c;
                    for (int i = 0; i < n - 1; i += 16) memcpy(top + 1 + i, w + p + i, 16);
                    top[n] = 0;
                    word_len = n;
                    c = w[end];
                    window_pos = end + 1;
                    line += lines + (c == '\n');
                    ch = c;
                    return 1;
                }
            }
        }
        ch = c;
        window_pos = p;
        line += lines;
    }
    return read_word_slow();
}

// A record's parameters as read_word and push_word would take them, for
// the stretch of them the decompressed window holds: the plain words are
// pushed as atoms, and the bracket that ends the stretch is read as
// read_word reads it and returned ('[' or ']').  0 when the next word is
// anything else (quoted, past the window, the end): nothing of it is
// taken, and read_word takes it.  With take_keywords, a bracket that opens
// a nested native record is taken with its keyword (set in keyword).  The
// window's place, the line count and the tops of the stack and the text
// are kept in locals across the words and stored once, so a word costs its
// scan, its copy and its entry.
inline __attribute__((always_inline)) int READ_OBJECT_LIST::take_plain_words(bool take_keywords, int &keyword) {
    const unsigned char *const w = window;
    const int len = window_len;
    int p = window_pos, c = ch, lines = 0;
    // c must be the window's character before p, as read_word requires.
    if (error || (unsigned)(p - 1) >= (unsigned)len || w[p - 1] != c) return 0;
    char *top = word;
    int cap = word_cap;
    size_t used = text_used;
    int sp = stk_ptr;
    int got = 0;
    for (;;) {
        while (window_bytes.blank[c]) {
            if (p >= len) goto done;
            c = w[p++];
            lines += window_bytes.newline[c];
        }
        if (p >= len) goto done;
        if (c == '[' || c == ']') {
            top[0] = (char)c;
            top[1] = 0;
            word_len = 1;
            got = c;
            if (c == '[' && take_keywords && len - p >= 3) {
                int ha = hex_lookup[w[p] + 1], hb = hex_lookup[w[p + 1] + 1];
                int v = 16 * ha + hb;
                if ((ha | hb) >= 0 && v < KW_COUNT) {
                    keyword = v;
                    c = w[p + 2];
                    p += 3;
                    lines += window_bytes.newline[c];
                    goto done;
                }
            }
            c = w[p++];
            lines += window_bytes.newline[c];
            goto done;
        }
        if (c == '"' || c == '\'') goto done;
        {
            // A word of up to 15 bytes (nearly all are) is found and copied
            // with the 16 bytes from its first: its end must be in the
            // window, with room for all 16 at the top.
            int end, n;
            int k = window_size - p >= 15 ? word_end_in_16(w + p - 1) : 16;
            if (k < 16 && p - 1 + k < len && k + 16 < cap) {
                memcpy(top, w + p - 1, 16);
                n = k;
                end = p - 1 + k;
            } else {
                // As read_word: the end 16 bytes at a time inside the
                // window's array, the word copied 16 bytes at a time.
                end = p;
                k = 16;
                while (end < len && window_size - end >= 16) {
                    k = word_end_in_16(w + end);
                    end += k;
                    if (k < 16) break;
                }
                n = end - p + 1;
                if (!(k < 16 && end < len && window_size - end >= 16 && n + 16 < cap)) goto done;
                top[0] = (char)c;
                for (int i = 0; i < n - 1; i += 16) memcpy(top + 1 + i, w + p + i, 16);
            }
            top[n] = 0;
            if (sp >= stk_cap - 1) {
                stk_ptr = sp;
                grow_stack();
            }
            RES_LOAD_DESC &e = stk[++sp];
            if (e.type >= 0 && e.value) discard_entry(e);
            e.type = -1;
            e.value = top;
            top += n + 1;
            cap -= n + 1;
            used += (size_t)n + 1;
            c = w[end];
            p = end + 1;
            lines += window_bytes.newline[c];
            if (cap < 32) {
                // The next word needs the chunk's room made as take_word makes it.
                word = top;
                word_cap = cap;
                word_len = 0;
                text_used = used;
                text_room(32);
                top = word;
                cap = word_cap;
                used = text_used;
            }
            top[0] = 0;
        }
    }
done:
    if (!got) word_len = 0;
    word_quoted = 0;
    word = top;
    word_cap = cap;
    text_used = used;
    stk_ptr = sp;
    ch = c;
    window_pos = p;
    line += lines;
    return got;
}

// read_word for what the window does not hold whole: the end of the
// input, quoted words, words that run past the window.
int READ_OBJECT_LIST::read_word_slow() {
    word[0] = 0;
    while (ch == ' ' || ch == '\t' || ch == '\n') next_char();
    if (ch < 0 || error) return 0;
    if (ch == '[' || ch == ']') {
        int b = ch;
        word[0] = (char)b;
        word[1] = 0;
        word_len = 1;
        next_char();
        return b;
    }
    if (ch == '"' || ch == '\'') {
        int q = ch;
        word_quoted = 1;
        next_char();
        while (ch >= 0 && ch != q) {
            if (word_len >= max_word_len) {
                fail("word too long at line %d of file %s\n", line, path);
                return 0;
            }
            if (word_len + 1 >= word_cap) text_room(word_len + 1);
            word[word_len++] = (char)ch;
            next_char();
        }
        word[word_len] = 0;
        if (ch < 0) {
            // The file ends inside a quoted word: it was cut short.
            fail("error in file %s at line %d, unterminated string\n", path, line);
            return 0;
        }
        next_char();
        return 1;
    }
    while (ch >= 0 && ch != ' ' && ch != '\t' && ch != '\n' && ch != '[' && ch != ']') {
        if (word_len >= max_word_len) {
            fail("word too long at line %d of file %s\n", line, path);
            return 0;
        }
        if (word_len + 1 >= word_cap) text_room(word_len + 1);
        word[word_len++] = (char)ch;
        next_char();
    }
    word[word_len] = 0;
    return 1;
}

int READ_OBJECT_LIST::read_hex_byte_slow() {
    if (error) return -1;
    while (ch == ' ' || ch == '\t' || ch == '\n') next_char();
    int a = ch;
    next_char();
    int b = ch;
    int ha = hex_value(a), hb = hex_value(b);
    if (ha < 0 || hb < 0) {
        fail("invalid HEX byte at line %d of file %s\n", line, path);
        return -1;
    }
    next_char();
    return 16 * ha + hb;
}

namespace {

// Two characters as they lie in memory, read as one 16-bit word.
constexpr unsigned pair_index(unsigned a, unsigned b) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return a << 8 | b;
#else
    return a | b << 8;
#endif
}

constexpr int hex_digit(unsigned c) {
    return c >= '0' && c <= '9' ? int(c - '0') : c >= 'a' && c <= 'f' ? int(c - 'a' + 10)
                                             : c >= 'A' && c <= 'F' ? int(c - 'A' + 10) : -1;
}

// Every pair of characters, by pair_index: the byte its two hex digits
// give, or -1 when either is no hex digit (the digits hex_lookup knows).
struct HEX_PAIRS {
    int16_t at[65536] = {};
    constexpr HEX_PAIRS() {
        for (unsigned a = 0; a < 256; a++)
            for (unsigned b = 0; b < 256; b++) {
                int ha = hex_digit(a), hb = hex_digit(b);
                at[pair_index(a, b)] = int16_t(ha >= 0 && hb >= 0 ? 16 * ha + hb : -1);
            }
    }
};
constexpr HEX_PAIRS hex_pairs{};

}  // namespace

int READ_OBJECT_LIST::read_hex_bytes(unsigned char *out, int n) { return read_hex_run(out, n); }
int READ_OBJECT_LIST::read_hex_bytes(int *out, int n) { return read_hex_run(out, n); }

template <typename T> int READ_OBJECT_LIST::read_hex_run(T *out, int n) {
    int k = 0;
    // The tabs of the colour lines seen first, when 1 to 8: the lines after
    // it are looked at as one word each (tab_mask covers the tabs, and
    // tab_word holds them).
    int tabs = 0;
    uint64_t tab_mask = 0, tab_word = 0;
    while (k < n) {
        if (error) return -1;
        // ch is the window's character before window_pos whenever the
        // window holds what follows it; elsewhere nothing is taken here.
        // A pair is taken when its second digit and the character after
        // it are in the window; a blank when the character after it is.
        const unsigned char *w = window;
        const int len = window_len;
        int c = ch, p = window_pos, lines = 0;
        while (k < n) {
            // Lines of as many tabs as the first one, each with its six
            // digits and the character after them in the window: a word of
            // tabs and three pair lookups a line.  Whatever else is met is
            // left to the steps below.
            if (c == '\n' && tabs > 0) {
                const int step = tabs + 7;
                int m = (n - k) / 3;
                if (len - p < step) m = 0;
                else if ((len - p - step) / step + 1 < m) m = (len - p - step) / step + 1;
                const unsigned char *s = w + p, *end = s + long(m) * step;
                T *o = out + k;
                while (s < end) {
                    uint64_t head;
                    memcpy(&head, s, 8);  // within the window: step > 7
                    if ((head & tab_mask) != tab_word) break;
                    uint16_t i0, i1, i2;
                    memcpy(&i0, s + tabs, 2);
                    memcpy(&i1, s + tabs + 2, 2);
                    memcpy(&i2, s + tabs + 4, 2);
                    int v0 = hex_pairs.at[i0], v1 = hex_pairs.at[i1], v2 = hex_pairs.at[i2];
                    if ((v0 | v1 | v2) < 0) break;
                    o[0] = T(v0);
                    o[1] = T(v1);
                    o[2] = T(v2);
                    o += 3;
                    s += step;
                    if (s[-1] != '\n') break;
                }
                int taken = int(o - (out + k)) / 3;
                if (taken > 0) {
                    k += 3 * taken;
                    c = s[-1];
                    p = int(s - w);
                    lines += taken - (c != '\n');
                    continue;
                }
            }
            // A colour line as the writer lays it out: the line break
            // before it read, then the record's tabs, six digits and the
            // next blank.  The tabs and the three bytes go at once, as the
            // steps below would take them.
            if (c == '\n' && n - k >= 3) {
                int q = p;
                while (q < len && w[q] == '\t') q++;
                if (q > p && len - q >= 7) {
                    int h0 = hex_lookup[w[q] + 1], h1 = hex_lookup[w[q + 1] + 1], h2 = hex_lookup[w[q + 2] + 1],
                        h3 = hex_lookup[w[q + 3] + 1], h4 = hex_lookup[w[q + 4] + 1], h5 = hex_lookup[w[q + 5] + 1];
                    if ((h0 | h1 | h2 | h3 | h4 | h5) >= 0) {
                        out[k] = T(16 * h0 + h1);
                        out[k + 1] = T(16 * h2 + h3);
                        out[k + 2] = T(16 * h4 + h5);
                        k += 3;
                        if (!tabs && q - p <= 8) {
                            tabs = q - p;
                            unsigned char bytes[8] = {};
                            memset(bytes, 0xff, size_t(tabs));
                            memcpy(&tab_mask, bytes, 8);
                            memset(bytes, '\t', 8);
                            memcpy(&tab_word, bytes, 8);
                            tab_word &= tab_mask;
                        }
                        c = w[q + 6];
                        p = q + 7;
                        lines += c == '\n';
                        continue;
                    }
                }
            }
            if (is_blank(c)) {
                if (p >= len) break;
                c = w[p++];
                lines += c == '\n';
                continue;
            }
            int ha = hex_lookup[c + 1];
            if (ha < 0) break;
            // A colour's three bytes at once: their lookups do not wait on
            // one another.
            if (n - k >= 3 && len - p >= 6) {
                int h1 = hex_lookup[w[p] + 1], h2 = hex_lookup[w[p + 1] + 1], h3 = hex_lookup[w[p + 2] + 1],
                    h4 = hex_lookup[w[p + 3] + 1], h5 = hex_lookup[w[p + 4] + 1];
                if ((h1 | h2 | h3 | h4 | h5) >= 0) {
                    out[k] = T(16 * ha + h1);
                    out[k + 1] = T(16 * h2 + h3);
                    out[k + 2] = T(16 * h4 + h5);
                    k += 3;
                    c = w[p + 5];
                    p += 6;
                    lines += c == '\n';
                    continue;
                }
            }
            if (len - p < 2) break;
            int hb = hex_lookup[w[p] + 1];
            if (hb < 0) break;
            out[k++] = T(16 * ha + hb);
            c = w[p + 1];
            p += 2;
            lines += c == '\n';
        }
        ch = c;
        window_pos = p;
        line += lines;
        if (k < n) {
            int v = read_hex_byte_slow();
            if (v < 0) return -1;
            out[k++] = T(v);
        }
    }
    return 0;
}

int READ_OBJECT_LIST::read_long_bytes(unsigned char *out, long n) {
    long k = 0;
    while (k < n) {
        if (error) return -1;
        // As in read_hex_bytes: what the window holds is taken here, a
        // number only when the character that ends it is in the window too.
        // A lone 0 or up to nine digits without a leading 0, ended by a
        // blank or a bracket, is what parse_long takes as it stands;
        // anything else is left to read_long.
        const unsigned char *w = window;
        const int len = window_len;
        int c = ch, p = window_pos, lines = 0;
        while (k < n && p < len) {
            if (is_blank(c)) {
                c = w[p++];
                lines += c == '\n';
                continue;
            }
            unsigned v = (unsigned)(c - '0');
            if (v > 9) break;
            int e = w[p];
            if (ends_word[e]) {
                // One digit, the most of a glyph's pixels.
                out[k++] = (unsigned char)v;
                c = e;
                p++;
                lines += e == '\n';
                continue;
            }
            if (v == 0) break;
            unsigned d = (unsigned)(e - '0');
            if (d <= 9 && len - p >= 2 && ends_word[w[p + 1]]) {
                // Two digits (a colour index of a glyph).
                out[k++] = (unsigned char)(10 * v + d);
                c = w[p + 1];
                p += 2;
                lines += c == '\n';
                continue;
            }
            int q = p;
            for (unsigned d; q < len && q - p < 8 && (d = (unsigned)(w[q] - '0')) <= 9; q++) v = 10 * v + d;
            if (q >= len || !ends_word[w[q]]) break;
            out[k++] = (unsigned char)(v & 0xff);
            c = w[q];
            p = q + 1;
            lines += c == '\n';
        }
        ch = c;
        window_pos = p;
        line += lines;
        if (k < n) {
            long v = read_long();
            if (error) return -1;
            out[k++] = (unsigned char)(v & 0xff);
        }
    }
    return 0;
}

// A native record's keyword: the two digits that follow its bracket are
// nearly always in the window already, with no blank before them.
inline int READ_OBJECT_LIST::read_keyword_hex() {
    int p = window_pos;
    if (!error && !is_blank(ch) && window_len - p >= 2) {
        int ha = hex_lookup[ch + 1], hb = hex_lookup[window[p] + 1];
        if ((ha | hb) >= 0) {
            int c = window[p + 1];
            window_pos = p + 2;
            line += c == '\n';
            ch = c;
            return 16 * ha + hb;
        }
    }
    return read_hex_byte();
}

int READ_OBJECT_LIST::skip_to_line_end() {
    while (ch == ' ' || ch == '\t') next_char();
    if (ch != '\n') {
        fail("invalid char at end of line %d of file %s\n", line, path);
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------- the load stack

void READ_OBJECT_LIST::discard_entry(RES_LOAD_DESC &e) {
    if (e.type >= 0 && e.value) discard_record_value(e.type, e.value);
    e.value = nullptr;
}

void READ_OBJECT_LIST::grow_stack() {
    // Grow by 128 entries, or by half for a long stack (a document's top
    // level holds every object until the end of the read).
    int ncap = stk_cap + (stk_cap / 2 > 128 ? stk_cap / 2 : 128);
    // The entries are plain data: realloc moves a large stack by remapping
    // its pages, without the old and the new array both held.
    static_assert(std::is_trivially_copyable<RES_LOAD_DESC>::value, "entries move as bytes");
    RES_LOAD_DESC *n = static_cast<RES_LOAD_DESC *>(realloc(stk, sizeof(RES_LOAD_DESC) * (size_t)ncap));
    if (!n) X_FATAL("could not allocate %d load stack entries\n", ncap);
    for (int i = stk_cap; i < ncap; i++) n[i] = RES_LOAD_DESC();
    stk = n;
    stk_cap = ncap;
}

void READ_OBJECT_LIST::push_atom(const char *text, int n) {
    // The text may be the word at the top, which text_room may move.
    std::string t(text, (size_t)n);
    word_len = 0;
    text_room(n + 1);
    memcpy(word, t.data(), (size_t)n);
    word[n] = 0;
    word_len = n;
    push(-1, word);
    take_word();
}

void READ_OBJECT_LIST::discard_above(int to) {
    for (int i = to + 1; i <= stk_ptr; i++) {
        RES_LOAD_DESC &e = stk[i];
        if (e.type >= 0 && e.value)
            discard_entry(e);
        else
            e.value = nullptr;
    }
}

const char *READ_OBJECT_LIST::record_name() {
    std::string s;
    for (int d = 1; d <= depth && d < 100; d++) {
        int k = func_id_stk[d];
        if (k < 0 || k >= KW_COUNT) continue;
        if (!s.empty()) s += '.';
        s += load_desc_tbl[k].keyword;
    }
    delete[] name_buf;
    name_buf = copy_str(s.c_str());
    return name_buf;
}

// ---------------------------------------------------------------- records

OBJECT_LIST *READ_OBJECT_LIST::read_object_list() {
    while (!error && read_word()) read_object();
    // A command that failed may have written a document of what it got
    // before it failed: its status decides.
    if (!error && is_pipe && close_input() != 0) error = 1;
    end_read_scope();
    if (error) {
        cut_stack(0);
        return nullptr;
    }
    OBJECT_LIST *list = new OBJECT_LIST();
    int objects = 0;
    for (int i = 1; i <= stk_ptr; i++)
        if (stk[i].type >= 0 && stk[i].value && load_desc_tbl[stk[i].type].value_kind == RECORD_VALUE_OBJECT) objects++;
    if (objects > 16) list->extend(objects);  // one array for a large document
    for (int i = 1; i <= stk_ptr; i++) {
        RES_LOAD_DESC &e = stk[i];
        if (e.type >= 0 && e.value && load_desc_tbl[e.type].value_kind == RECORD_VALUE_OBJECT) {
            GRAPHIC_OBJECT_CORE *o = static_cast<GRAPHIC_OBJECT_CORE *>(e.value);
            e.value = nullptr;
            list->append(o);
        }
    }
    // Anything else at the top level (texts, palettes, ...) is no object
    // of the drawing.
    cut_stack(0);
    return list;
}

OBJECT_LIST *READ_OBJECT_LIST::read_object_list(const char *path, DWIN *window) {
    READ_OBJECT_LIST r(path, window);
    if (!r.has_file()) return nullptr;
    return r.read_object_list();
}

OBJECT_LIST *READ_OBJECT_LIST::read_object_list(const unsigned char *data, size_t n, const char *name,
                                                DWIN *window) {
    READ_OBJECT_LIST r(data, n, name, window);
    return r.read_object_list();
}

void READ_OBJECT_LIST::read_object() {
    if (error) return;
    if (depth >= max_depth) {
        // Deeper nesting than any document has: a damaged or hostile file.
        fail_here("func_id_stk overflow\n");
        return;
    }
    // The word just read ended at the look-ahead, which may have counted
    // the line break after it already.
    int start_line = line - (ch == '\n');
    READ_TRACE("entering read_object : load_stk_frame = %d, load_stk_ptr = %d\n", stk_ptr, stk_ptr);
    int kw = -1;
    if (word_quoted || word[0] != '[' || word[1] != 0) {
        fail("error in file %s at line %d, '[' expected, '%s' found\n", path, line, word);
    } else if (mode == DATA_FILE_NATIVE) {
        int v = read_keyword_hex();
        if (v >= KW_COUNT)
            fail("error in file %s at line %d, unknown symbol '0x%0X'\n", path, line, v);
        else if (v >= 0)
            kw = v;
    } else if (!read_word()) {
        fail("error in file %s at line %d, unexpected end of file\n", path, line);
    } else if ((kw = word_quoted ? -1 : find_keyword(word)) < 0) {
        fail("error in file %s at line %d, unknown symbol '%s'\n", path, line, word);
    }
    if (kw >= 0 && !error) {
        read_record(kw, start_line);
    } else {
        READ_TRACE("exiting read_object : load_stk_frame = %d, load_stk_ptr = %d\n", stk_ptr, stk_ptr);
    }
}

// The rest of a record whose keyword has been read; start_line is the
// line of its bracket.  The record's own words and nested records are
// read up to its closing bracket, and its loader makes its value.
void READ_OBJECT_LIST::read_record(int kw, int start_line) {
    depth++;
    int saved_frame = stk_frame;
    stk_frame = stk_ptr;
    int text_mark_chunk = text_chunk;
    size_t text_mark_used = text_used;
    const LOAD_DESC &row = load_desc_tbl[kw];
    const bool has_post_loader = row_has_post_loader(kw);
    func_id_stk[depth] = kw;
    if (row.pre_loader) {
        READ_TRACE("about to pre process '%s'\n", row.keyword);
        void *v = row.pre_loader(this);
        if (v != LOADER_NO_VALUE) {
            if (error) {
                discard_record_value(kw, v);
                v = nullptr;
            }
            push(kw, v);
        }
    } else if (kw != KW_PARAMS && !has_post_loader) {
        fail_here("no loader installed for record '%s'\n", record_name());
    }
    // Words after the counted contents of a raw-data, palette or font
    // record, and words of a "!0" that no enclosing record takes, are
    // no part of anything read: say so once per record.
    bool words_unused = kw != KW_PARAMS;
    if (!words_unused) {
        words_unused = true;
        for (int d = 1; d < depth; d++)
            if (func_id_stk[d] != KW_PARAMS) words_unused = false;
    }
    words_unused = words_unused && !has_post_loader;
    bool report_unused = words_unused;
    // A native record's keyword is taken with its bracket when its two
    // digits follow in the window and name a row, as read_keyword_hex
    // reads them, unless the record would nest too deep.
    const bool take_keywords = mode == DATA_FILE_NATIVE && depth < max_depth;
    int closed = 0;
    while (!error) {
        // The words the window holds are taken in one stretch, unless
        // the first of them is to be reported.
        int nested = -1;
        int got = report_unused ? 0 : take_plain_words(take_keywords, nested);
        if (!got && !error && (got = read_word()) == 1) {
            if (report_unused) {
                X_REPORT("file %s: words left over in '%s' opened at line %d, the first at line %d: '%.40s'\n", path,
                         record_name(), start_line, line - (ch == '\n'), word);
                report_unused = false;
            }
            push_word();
            continue;
        }
        if (nested >= 0) {
            READ_TRACE("entering read_object : load_stk_frame = %d, load_stk_ptr = %d\n", stk_ptr, stk_ptr);
            read_record(nested, line - (ch == '\n'));
        } else if (got == '[') {
            read_object();
        } else {
            closed = got == ']';
            break;
        }
    }
    if (!closed && !error) fail("error in file %s at line %d, unexpected end of file in '%s'\n", path, line, record_name());
    if (has_post_loader) {
        void *result = nullptr;
        if (!row.post_loader) {
            fail_here("no loader installed for record '%s'\n", record_name());
        } else if (error) {
            READ_TRACE("param error caught, '%s' not processed\n", row.keyword);
        } else {
            READ_TRACE("about to post process '%s'\n", row.keyword);
            result = row.post_loader(this);
            if (!error && stk_ptr > stk_frame) fail_here("'%s' has left unconsumed params on stack\n", record_name());
        }
        cut_stack(stk_frame);
        text_rewind(text_mark_chunk, text_mark_used);
        if (error) {
            discard_record_value(kw, result);
            result = nullptr;
        }
        push(kw, result);
    }
    READ_TRACE("exiting read_object : load_stk_frame = %d, load_stk_ptr = %d\n", stk_frame, stk_ptr);
    stk_frame = saved_frame;
    depth--;
}

// ---------------------------------------------------------------- parameters

const char READ_OBJECT_LIST::atom_type[] = "str";

const char *READ_OBJECT_LIST::get_param_type_slow(int i) {
    if (error) return nullptr;
    RES_LOAD_DESC *e = param_entry(i, nullptr);
    if (!e) {
        fail_here("'%s' trying to get type of unprovieded param %d\n", record_name(), i);
        return nullptr;
    }
    if (e->type == -1) return atom_type;
    if (e->type < 0 || e->type >= KW_COUNT) {
        fail_here("param %d of '%s', invalid type %d\n", i, record_name(), e->type);
        return nullptr;
    }
    return load_desc_tbl[e->type].keyword;
}

// The words a document holds are plain decimals that do not start with 0
// (which strtol would take as octal or hexadecimal), of up to 11 digits:
// their value in m, with no call.
static inline bool take_plain_decimal(const char *s, int64_t &m) {
    const char *p = s + (*s == '-' || *s == '+');
    if (!(*p >= '1' && *p <= '9')) return false;
    m = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9' && digits < 11; p++, digits++) m = m * 10 + (*p - '0');
    if (*p >= '0' && *p <= '9') return false;
    if (*s == '-') m = -m;
    return true;
}

// Parses a whole number as strtol with base 0 does; the text must begin
// with one, and it must fit in 32 bits (signed, or unsigned for masks).
static inline bool parse_long(const char *s, long &v) {
    if (!s) return false;
    int64_t m;
    const char *p = s + (*s == '-' || *s == '+');
    if (take_plain_decimal(s, m)) {
        v = long(m);
        return v >= (long)INT32_MIN && v <= (long)UINT32_MAX;
    } else if (*p == '0' && !(p[1] >= '0' && p[1] <= '9') && p[1] != 'x' && p[1] != 'X') {
        v = 0;
        return true;
    }
    char *end;
    errno = 0;
    v = strtol(s, &end, 0);
    if (end == s || errno == ERANGE) return false;
    return v >= (long)INT32_MIN && v <= (long)UINT32_MAX;
}

// Up to eight digits at p added to m (m = 10 m + digit for each,
// wrapping); how many there were.  Eight bytes from any place up to the
// end of the text are read: the text is an atom's or the word, which the
// text chunks leave room past (text_slack).
static inline int take_eight_digits(const char *p, uint64_t &m) {
    static const uint64_t tens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    uint64_t x;
    memcpy(&x, p, 8);
    // A digit's byte is 0 to 9 after the xor, and stays below 16 with 6
    // added; any other byte has a high bit either way.  Carries only run
    // from a byte to the ones after it, so the first that is no digit
    // is found right.
    uint64_t a = x ^ 0x3030303030303030ull;
    uint64_t not_digit = (a | (a + 0x0606060606060606ull)) & 0xF0F0F0F0F0F0F0F0ull;
    int n = not_digit ? __builtin_ctzll(not_digit) >> 3 : 8;
    if (n == 0) return 0;
    // The n digits to the top bytes, the first the highest, then summed
    // in pairs, fours and the eight.
    uint64_t v = a << (64 - 8 * n);
    v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
    v = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
    m = m * tens[n] + v;
    return n;
}

// The digits at p added to m, at most sixteen of them (more than fifteen
// are never used); where they stop.  Two steps and no loop, so that the
// constants stay in the code and no registers are saved for them.
static inline const char *take_digits(const char *p, uint64_t &m) {
    int n = take_eight_digits(p, m);
    p += n;
    if (n == 8) p += take_eight_digits(p, m);
    return p;
}

// The constants of the eight-digit steps below, read from memory: as
// immediates each takes a register of its own, and the registers saved
// for them cost more than the loads.
struct DIGIT_STEP_CONSTANTS {
    uint64_t zeros, sixes, highs, low_bytes, low_halves, fours;
};
static const DIGIT_STEP_CONSTANTS digit_step = {0x3030303030303030ull, 0x0606060606060606ull, 0xF0F0F0F0F0F0F0F0ull,
                                                0x00FF00FF00FF00FFull, 0x0000FFFF0000FFFFull, 42949672960001ull};

// The digits in the top bytes of a (each byte 0 to 9, the first the
// highest, zero bytes below them), summed in pairs, fours and the eight.
static inline uint64_t sum_top_digits(const DIGIT_STEP_CONSTANTS *k, uint64_t a) {
    a = (a * 2561) >> 8;
    a = ((a & k->low_bytes) * 6553601) >> 16;
    return ((a & k->low_halves) * k->fours) >> 32;
}

// A decimal as the writer prints them ("-1.570796", "0.083333336"): a
// whole part of at most 7 digits, a point, and digits that end the text,
// at most 15 digits in all, the fraction taken in two eight-byte steps
// with no loop.  False for anything else, which parse_double then reads
// as before.  The digits and the power of ten are the ones
// parse_short_decimal takes, so the value is the same one division.
__attribute__((always_inline)) static inline bool parse_printed_decimal(const char *s, double &v) {
    static const uint64_t scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    static const double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const DIGIT_STEP_CONSTANTS *k = &digit_step;
    asm("" : "+r"(k));  // keeps the constants in memory
    const char *p = s + (*s == '-' || *s == '+');
    uint64_t m = (unsigned)(*p - '0');
    long whole = 1;
    if (m > 9 || p[1] != '.') {
        // Most whole parts are one digit; any other is counted.
        m = 0;
        unsigned d;
        const char *first = p;
        for (; (d = (unsigned)(*p - '0')) <= 9; p++) m = m * 10 + d;
        whole = p - first;
        if (*p != '.' || whole > 7) return false;
    } else {
        p++;
    }
    p++;
    // Eight bytes from any place up to the end of the text are read, as in
    // take_eight_digits.
    uint64_t x;
    memcpy(&x, p, 8);
    uint64_t a = x ^ k->zeros;
    uint64_t not_digit = (a | (a + k->sixes)) & k->highs;
    int n;
    if (not_digit) {
        n = __builtin_ctzll(not_digit) >> 3;
        if ((x >> (8 * n)) & 0xFF) return false;  // the text goes on
        if (n)
            m = m * scale[n] + sum_top_digits(k, a << (64 - 8 * n));
        else if (!whole)
            return false;  // a point alone
    } else {
        // Eight fraction digits, so the text goes on past them.
        m = m * 100000000 + sum_top_digits(k, a);
        memcpy(&x, p + 8, 8);
        a = x ^ k->zeros;
        not_digit = (a | (a + k->sixes)) & k->highs;
        int more = not_digit ? __builtin_ctzll(not_digit) >> 3 : 8;
        if (more > 7 - whole || ((x >> (8 * more)) & 0xFF)) return false;
        if (more) m = m * scale[more] + sum_top_digits(k, a << (64 - 8 * more));
        n = 8 + more;
    }
    double q = (double)(int64_t)m / tens[n];
    v = *s == '-' ? -q : q;
    return true;
}

// A plain decimal ("-12.375") of at most 15 digits: its digits and its
// power of ten are exact doubles, so one division rounds as strtod does.
// Anything else (exponents, hexadecimal, more digits) is left to strtod.
static inline bool parse_short_decimal(const char *s, double &v) {
    static const double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *p = s;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    // The digits are counted from their places; more than 15 wrap the
    // unsigned sum, which is then not used.
    uint64_t m = 0;
    unsigned d;
    const char *first = p;
    for (; (d = (unsigned)(*p - '0')) <= 9; p++) m = m * 10 + d;
    long digits = p - first, fraction = 0;
    if (*p == '.') {
        const char *point = ++p;
        p = take_digits(p, m);
        fraction = p - point;
        digits += fraction;
    }
    if (digits == 0 || digits > 15) return false;
    // strtod would read on through an exponent, a hexadecimal number or
    // a second point: take only what ends here.
    // Most end at the text's NUL.
    if (*p && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X' || *p == 'p' || *p == 'P' || *p == '.')) return false;
    double x = (double)m / tens[fraction];
    v = negative ? -x : x;
    return true;
}

// strtod as the "C" locale reads numbers, whatever the program's locale.
static double strtod_c(const char *s, char **end) {
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c_locale ? strtod_l(s, end, c_locale) : strtod(s, end);
}

// Kept out of line so that the short path saves no registers for it.
__attribute__((noinline, cold)) static bool parse_long_decimal(const char *s, double &v) {
    char *end;
    v = strtod_c(s, &end);
    return end != s && std::isfinite(v);
}

static inline bool parse_double(const char *s, double &v) {
    if (!s) return false;
    if (parse_short_decimal(s, v)) return true;
    return parse_long_decimal(s, v);
}

long READ_OBJECT_LIST::get_param_long(int i) {
    if (error) return 0;
    RES_LOAD_DESC *e = param_entry(i, nullptr);
    long v;
    if (!e || e->type != -1 || !parse_long(static_cast<char *>(e->value), v)) {
        fail_here("integer value expected for parameter %d of '%s'\n", i, record_name());
        return 0;
    }
    return v;
}

double READ_OBJECT_LIST::get_param_float(int i) {
    if (error) return 0;
    RES_LOAD_DESC *e = param_entry(i, nullptr);
    double v;
    if (!e || e->type != -1 || !parse_double(static_cast<char *>(e->value), v)) {
        fail_here("floating point value expected for parameter %d of '%s'\n", i, record_name());
        return 0;
    }
    return v;
}

char *READ_OBJECT_LIST::get_param_str(int i) {
    if (error) return nullptr;
    RES_LOAD_DESC *e = param_entry(i, nullptr);
    // A counted text stands for a string that holds both quote characters.
    if (!e || (e->type != -1 && e->type != KW_TEXT) || !e->value) {
        fail_here("string value expected for parameter %d of '%s'\n", i, record_name());
        return nullptr;
    }
    return static_cast<char *>(e->value);
}

void *READ_OBJECT_LIST::get_param(int i, const char *keyword) {
    if (error) return nullptr;
    RES_LOAD_DESC *e = param_entry(i, nullptr);
    // Keywords are unique, so the entry's own keyword decides without a
    // search of the table.
    // The linker usually merges equal literals, so the pointers often
    // match without a comparison of the texts.
    bool match = e && keyword && e->type >= 0 && e->type < KW_COUNT &&
                 (load_desc_tbl[e->type].keyword == keyword || strcmp(load_desc_tbl[e->type].keyword, keyword) == 0);
    if (!match) {
        const char *found = !e ? "none" : e->type == -1 ? "str" : (e->type >= 0 && e->type < KW_COUNT) ? load_desc_tbl[e->type].keyword : "?";
        // A record of the wrong kind is damaged input: the read fails.
        fail_here("%s value expected for parameter %d of '%s', invalid type %s found\n", keyword ? keyword : "?", i,
             record_name(), found);
        return nullptr;
    }
    return e->value;
}

// The pops below take the last parameter left straight when it is what
// they want; anything else goes the long way, which reports it.
// More than one digit: a plain decimal of up to 10 digits in the 32-bit
// range is taken here, with no call, as parse_long takes it.
long READ_OBJECT_LIST::pop_param_long_slow() {
    if (!error && stk_ptr > stk_frame && stk[stk_ptr].type == -1 && stk[stk_ptr].value) {
        int64_t m;
        if (take_plain_decimal(static_cast<const char *>(stk[stk_ptr].value), m) && m >= INT32_MIN && m <= UINT32_MAX) {
            stk_ptr--;
            return long(m);
        }
    }
    return pop_param_long_other();
}

// Anything else, as before: another base, or a failure.
long READ_OBJECT_LIST::pop_param_long_other() {
    long v;
    if (!error && stk_ptr > stk_frame && stk[stk_ptr].type == -1 &&
        parse_long(static_cast<char *>(stk[stk_ptr].value), v)) {
        stk_ptr--;
        return v;
    }
    v = get_param_long(get_param_cnt() - 1);
    if (!error) stk_ptr--;
    return v;
}

double READ_OBJECT_LIST::pop_param_float() {
    if (!error && stk_ptr > stk_frame) {
        const RES_LOAD_DESC &e = stk[stk_ptr];
        double v;
        if (e.type == -1 && e.value && parse_printed_decimal(static_cast<char *>(e.value), v)) {
            stk_ptr--;
            return v;
        }
    }
    return pop_param_float_slow();
}

// Any other text, or a failure: kept out of line, so that the short path
// above saves no registers for it.
double READ_OBJECT_LIST::pop_param_float_slow() {
    double v;
    if (!error && stk_ptr > stk_frame && stk[stk_ptr].type == -1 &&
        parse_double(static_cast<char *>(stk[stk_ptr].value), v)) {
        stk_ptr--;
        return v;
    }
    v = get_param_float(get_param_cnt() - 1);
    if (!error) stk_ptr--;
    return v;
}

char *READ_OBJECT_LIST::pop_param_str() {
    char *v = get_param_str(get_param_cnt() - 1);
    if (!error) stk_ptr--;  // the text stays in the text chunks until the record ends
    return v;
}

void *READ_OBJECT_LIST::pop_param_slow(const char *keyword) {
    void *v = get_param(get_param_cnt() - 1, keyword);
    if (!error) {
        stk[stk_ptr].value = nullptr;  // the caller owns it now
        stk_ptr--;
    }
    return v;
}

OBJECT_LIST *READ_OBJECT_LIST::load_object_list(int first) {
    if (error) return nullptr;
    int n = get_param_cnt();
    if (first < 0) first = 0;
    for (int i = first; i < n; i++) {
        RES_LOAD_DESC *e = param_entry(i, nullptr);
        if (e->type < 0 || load_desc_tbl[e->type].value_kind != RECORD_VALUE_OBJECT) {
            fail_here("object expected for parameter %d of '%s'\n", i, record_name());
            return nullptr;
        }
    }
    OBJECT_LIST *list = new OBJECT_LIST();
    for (int i = first; i < n; i++) {
        RES_LOAD_DESC *e = param_entry(i, nullptr);
        if (e->value) list->append(static_cast<GRAPHIC_OBJECT_CORE *>(e->value));
        e->value = nullptr;
    }
    if (first < n) stk_ptr = stk_frame + first;
    return list;
}

// ---------------------------------------------------------------- direct reads

long READ_OBJECT_LIST::read_long() {
    if (error) return 0;
    long v;
    if (!read_word() || word_quoted || !parse_long(word, v)) {
        fail_here("integer value expected\n");
        return 0;
    }
    return v;
}

double READ_OBJECT_LIST::read_float() {
    if (error) return 0;
    double v;
    if (!read_word() || word_quoted || !parse_double(word, v)) {
        fail_here("floating point value expected\n");
        return 0;
    }
    return v;
}

char *READ_OBJECT_LIST::read_str() {
    if (error) return nullptr;
    if (!read_word()) {
        fail_here("string value expected\n");
        return nullptr;
    }
    return word;
}

char *READ_OBJECT_LIST::read_text(long n) {
    if (error) return nullptr;
    if (n < 0 || n > max_text_len) {
        fail("invalid text length %ld at line %d of file %s\n", n, line, path);
        return nullptr;
    }
    if (skip_to_line_end()) return nullptr;
    // Grow while reading, so that a damaged count cannot claim memory the
    // file does not back.
    std::vector<char> buf;
    buf.reserve(n < 65536 ? n + 1 : 65536);
    for (long k = 0; k < n; k++) {
        next_char();
        if (ch < 0) {
            if (!error) fail("error %d detected while trying to fill buffer from file '%s' at line %d\n", errno, path, line);
            return nullptr;
        }
        buf.push_back((char)ch);
    }
    next_char();
    char *t = new char[n + 1];
    if (n) memcpy(t, buf.data(), n);
    t[n] = 0;
    return t;
}

char *READ_OBJECT_LIST::read_vtext() {
    if (error) return nullptr;
    if (skip_to_line_end()) return nullptr;
    std::vector<char> buf;
    int ff = 0;
    for (;;) {
        next_char();
        if (ch < 0) {
            if (!error) fail("error %d detected while trying to fill buffer from file '%s' at line %d\n", errno, path, line);
            return nullptr;
        }
        if ((long)buf.size() >= max_text_len) {
            fail("text too long at line %d of file %s\n", line, path);
            return nullptr;
        }
        buf.push_back((char)ch);
        ff = ch == '\f' ? ff + 1 : 0;
        if (ff == 4) break;
    }
    next_char();
    size_t n = buf.size() - 4;
    char *t = new char[n + 1];
    if (n) memcpy(t, buf.data(), n);
    t[n] = 0;
    return t;
}

SCRN_BLK *READ_OBJECT_LIST::read_image(long w, long h) {
    if (error) return nullptr;
    if (mode == DATA_FILE_MACRO) {
        fail_here("this section of code is currently under review\n");
        return nullptr;
    }
    if (w < 0 || h < 0 || w > 0xffff || h > 0xffff || w * h > max_image_pixels) {
        fail("invalid image size %ld x %ld at line %d of file %s\n", w, h, line, path);
        return nullptr;
    }
    if (skip_to_line_end()) return nullptr;
    long n = w * h;
    std::vector<unsigned char> px;
    px.reserve(n < 65536 ? n : 65536);
    for (long k = 0; k < n; k++) {
        int v;
        if (mode == DATA_FILE_NATIVE && !error && window_pos < window_len) {
            // The pixels the window holds go at once, as next_char would
            // take them one by one.
            long take = window_len - window_pos;
            if (take > n - k) take = n - k;
            const unsigned char *from = window + window_pos;
            px.insert(px.end(), from, from + take);
            line += (int)std::count(from, from + take, '\n');
            ch = from[take - 1];
            window_pos += (int)take;
            k += take - 1;
            continue;
        }
        if (mode == DATA_FILE_NATIVE) {
            next_char();
            v = ch;
            if (v < 0) {
                if (!error) fail("error %d detected while trying to fill buffer from file '%s' at line %d\n", errno, path, line);
                return nullptr;
            }
        } else {
            v = read_hex_byte();
            if (v < 0) return nullptr;
        }
        px.push_back((unsigned char)v);
    }
    if (mode == DATA_FILE_NATIVE) next_char();
    SCRN_BLK *b = make_record_block((int)w, (int)h);
    if (n) memcpy(record_block_pixels(b), px.data(), n);
    return b;
}

// ---------------------------------------------------------------- raw-data loaders

void *load_scrn_blk(READ_OBJECT_LIST *r) {
    long w = r->read_long();
    long h = r->read_long();
    if (r->param_error()) return nullptr;
    return r->read_image(w, h);
}

void *load_text(READ_OBJECT_LIST *r) {
    long n = r->read_long();
    if (r->param_error()) return nullptr;
    return r->read_text(n);
}

void *load_vtext(READ_OBJECT_LIST *r) { return r->read_vtext(); }

void *load_font(READ_OBJECT_LIST *r) {
    if (r->get_data_file_type() == DATA_FILE_MACRO) {
        r->set_param_error("this section of code is currently under review\n");
        return LOADER_NO_VALUE;
    }
    char *s = r->read_str();
    if (r->param_error()) return LOADER_NO_VALUE;
    char *name = new char[strlen(s) + 1];
    strcpy(name, s);
    long g = r->read_long();
    long height = r->read_long();
    r->read_long();  // the gutter, not used
    SCRN_BLK **glyphs = new SCRN_BLK *[256]();
    long width = -1;
    bool bad = r->param_error();
    // Glyph cells are small; the limits keep a damaged record from claiming
    // memory that the file does not back.
    if (!bad && (g < 0 || g > 256 || height < 0 || height > 256)) {
        r->set_param_error("invalid font '%s': %ld glyphs of height %ld\n", name, g, height);
        bad = true;
    }
    std::vector<unsigned char> px;
    for (long k = 0; !bad && k < g; k++) {
        long idx = r->read_long();
        long w = r->read_long();
        if (r->param_error()) {
            bad = true;
            break;
        }
        if (idx < 0 || idx > 255 || w < 0 || w > 256) {
            r->set_param_error("invalid glyph %ld of width %ld in font '%s'\n", idx, w, name);
            bad = true;
            break;
        }
        px.assign((size_t)(w * height), 0);
        if (r->read_long_bytes(px.data(), w * height) < 0 || r->param_error()) {
            bad = true;
            break;
        }
        SCRN_BLK *b = make_record_block((int)w, (int)height);
        if (!px.empty()) memcpy(record_block_pixels(b), px.data(), px.size());
        free(glyphs[idx]);
        glyphs[idx] = b;
        width = w;
    }
    if (bad) {
        r->set_param_error();
        for (int i = 0; i < 256; i++) free(glyphs[i]);
        delete[] glyphs;
        delete[] name;
        return LOADER_NO_VALUE;
    }
    if (width < 0) width = height > 1 ? height / 2 : 1;  // no glyph at all
    for (int i = 0; i < 256; i++) {
        if (glyphs[i]) continue;
        glyphs[i] = make_record_block((int)width, (int)height);
        memset(record_block_pixels(glyphs[i]), 0, (size_t)width * height);
    }
    if (font_record_sink) {
        font_record_sink(name, (int)width, (int)height, glyphs);
    } else {
        for (int i = 0; i < 256; i++) free(glyphs[i]);
        delete[] glyphs;
        delete[] name;
    }
    return LOADER_NO_VALUE;
}
