// The document reader: documents (*.vlm), the configuration document and
// the record text of imports, in the export (plain) and native
// (compressed) forms.
//
// A record is "[" keyword parameters "]".  Record loaders (installed in the
// keyword table, objects/keywords.h) are called with the reader and take
// their parameters from the load stack:
//   - get_param_cnt() parameters are left; get_param_type(i) is "str" for
//     a word, else the keyword of the nested record;
//   - get_param_long/float/str(i) read parameter i (0 = first in the file)
//     without taking it; pop_param_long/float/str() and pop_param(keyword)
//     take the last one left (so loaders pop from the end backwards);
//   - a loader must take every parameter; one left over fails the read;
//   - texts returned by the str accessors and read_str() stay valid only
//     while the loader runs (copy what is kept); values taken with
//     pop_param(keyword) belong to the caller;
//   - a string parameter may also be a "!2" counted text (the writer uses
//     one for a text holding both quote characters);
//   - every error sets a sticky flag (param_error()); once it is set every
//     access returns 0 or null at once and the whole read fails.
// Pre-loaders read raw data straight from the input with read_long,
// read_float, read_str, read_hex_byte, read_text, read_vtext, read_image.
#ifndef VELM_OBJECTS_READ_OBJECT_LIST_H
#define VELM_OBJECTS_READ_OBJECT_LIST_H

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "objects/keywords.h"
#include "objects/object_core.h"

struct SCRN_BLK;
class COMMENT;
class INFLATE;
class INPUT_MACRO;
class PNG_READ;

// One entry of the load stack.
// A document's top level holds every object until the end of the read, so
// an entry is kept to 16 bytes and the stack is grown in place.
struct RES_LOAD_DESC {
    int type = -1;          // -1 an atom, else a keyword index
    void *value = nullptr;  // an atom's text (in the reader's text chunks) or a record's value
};

// Opens the input of a path: the import filter table installs a hook that
// runs an import command for the extensions it knows and sets *is_pipe
// (handled 1; null when the command could not be started, reported);
// null, or a hook returning null with *handled 0, opens the file directly.
// The window is the one the picture is read for (null without one).
typedef FILE *(*IMPORT_OPEN_HOOK)(const char *path, DWIN *window, int *is_pipe, int *handled);
extern IMPORT_OPEN_HOOK import_open_hook;
// Closes the output of an import command and waits for every stage of it;
// 0 when all of them succeeded, else -1 (reported, naming the command).
// Null: pclose.
typedef int (*IMPORT_CLOSE_HOOK)(FILE *);
extern IMPORT_CLOSE_HOOK import_close_hook;

// Input macros (the record text of a PNG import) belong to the import
// filters, which install these.  open_png turns a PNG file into a macro
// for the window (null on failure, reported); open_png_memory does the
// same for a picture in memory; next_char gives the macro's next
// character, -1 at the end.
struct INPUT_MACRO_HOOKS {
    INPUT_MACRO *(*open_png)(const char *path, DWIN *window) = nullptr;
    INPUT_MACRO *(*open_png_memory)(const unsigned char *data, size_t n, const char *name, DWIN *window) = nullptr;
    int (*next_char)(INPUT_MACRO *) = nullptr;
    void (*destroy)(INPUT_MACRO *) = nullptr;
};
extern INPUT_MACRO_HOOKS input_macro_hooks;

// The frame of the objects read for a window (the drawing window installs
// it).  A read without a window, or a window without a frame, lends its
// loaders a frame of scale 1 at origin 0, so that what objects compute
// from their frame while they are built stays defined.
extern DDEV *(*ddev_of_window)(DWIN *);

// State that lives for the length of one read (the ids a document defines
// for its own references) belongs to the subsystem that keeps it; it
// installs these.  end_read learns whether the read failed, so that
// nothing of a failed read is kept.  Reads may nest.
struct READ_SCOPE_HOOKS {
    void (*begin_read)(READ_OBJECT_LIST *) = nullptr;
    void (*end_read)(READ_OBJECT_LIST *, int failed) = nullptr;
};
extern READ_SCOPE_HOOKS read_scope_hooks;

class READ_OBJECT_LIST {
  public:
    READ_OBJECT_LIST(const char *path, DWIN *window);
    // Reads a document from memory (no import filters; a PNG picture goes
    // through input_macro_hooks.open_png_memory); used for tests and fuzzing.
    READ_OBJECT_LIST(const unsigned char *data, size_t n, const char *name, DWIN *window);
    ~READ_OBJECT_LIST();
    READ_OBJECT_LIST(const READ_OBJECT_LIST &) = delete;
    READ_OBJECT_LIST &operator=(const READ_OBJECT_LIST &) = delete;

    // The decompressed text of a native document is read this many bytes
    // at a time: each call into zlib makes that much, so that zlib copies
    // less into its own history of the stream per byte read.
    static const int window_size = 65536;

    // Reads the document at path; null when it cannot be opened or holds
    // an error (nothing of a failed read is kept).
    static OBJECT_LIST *read_object_list(const char *path, DWIN *window);
    static OBJECT_LIST *read_object_list(const unsigned char *data, size_t n, const char *name, DWIN *window);
    // The comment of the document opened last; the caller takes it (a
    // second call gives null, and a comment nobody took is deleted when
    // the next reader is made).
    static COMMENT *get_comment();

    // Reads all records; null on error.
    OBJECT_LIST *read_object_list();
    int has_file() const { return input_open; }

    DDEV *get_ddev() const { return ddev; }
    DWIN *get_dwin() const { return dwin; }
    int get_data_file_type() const { return mode; }
    int check_version(int major, int minor) const;
    int get_major_version() const { return major_version; }
    int get_minor_version() const { return minor_version; }
    int get_line() const { return line; }
    const char *get_path() const { return path; }

    int get_param_cnt() const { return stk_ptr - stk_frame; }
    // A word or a record of a known keyword is answered here; anything
    // else goes the long way, which reports it.
    const char *get_param_type(int i) {
        if (!error && i >= 0 && i < get_param_cnt()) {
            int type = stk[stk_frame + 1 + i].type;
            if (type == -1) return atom_type;
            if (type >= 0 && type < KW_COUNT) return load_desc_tbl[type].keyword;
        }
        return get_param_type_slow(i);
    }
    const char *get_param_type() { return get_param_type(get_param_cnt() - 1); }
    const char *get_param_type_slow(int i);
    long get_param_long(int i);
    double get_param_float(int i);
    char *get_param_str(int i);
    void *get_param(int i, const char *keyword);
    // Most whole numbers of a document are one digit (flags, kinds, ids)
    // or two (colours), so those are taken here; anything else goes the
    // long way.  Two digits starting with 0 are octal there.
    long pop_param_long() {
        if (!error && stk_ptr > stk_frame) {
            const RES_LOAD_DESC &e = stk[stk_ptr];
            const char *s = static_cast<const char *>(e.value);
            if (e.type == -1 && s) {
                unsigned d0 = (unsigned)(s[0] - '0');
                if (d0 <= 9 && !s[1]) {
                    stk_ptr--;
                    return d0;
                }
                unsigned d1 = d0 - 1 <= 8 ? (unsigned)(s[1] - '0') : 10;
                if (d1 <= 9 && !s[2]) {
                    stk_ptr--;
                    return 10 * d0 + d1;
                }
            }
        }
        return pop_param_long_slow();
    }
    long pop_param_long_slow();
    long pop_param_long_other() __attribute__((noinline));
    double pop_param_float();
    double pop_param_float_slow() __attribute__((noinline));
    char *pop_param_str();
    // The last parameter, when it is a record of the keyword (the table's
    // own text, as callers pass it), is taken here.
    void *pop_param(const char *keyword) {
        if (!error && stk_ptr > stk_frame) {
            RES_LOAD_DESC &e = stk[stk_ptr];
            if (e.type >= 0 && e.type < KW_COUNT && keyword && load_desc_tbl[e.type].keyword == keyword) {
                void *v = e.value;
                e.value = nullptr;  // the caller owns it now
                stk_ptr--;
                return v;
            }
        }
        return pop_param_slow(keyword);
    }
    void *pop_param_slow(const char *keyword);
    OBJECT_LIST *load_object_list(int first);
    int param_error() const { return error; }
    // A loader that finds a bad value fails the read; the second form also
    // reports the value, the place in the file added after the text
    // ("invalid x at line 3 of file a.vlm").  A read reports once.
    void set_param_error() { error = 1; }
    void set_param_error(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    // The dotted name of the open records ("line.line_property.line_end").
    const char *record_name();

    long read_long();
    double read_float();
    char *read_str();                  // the next word, valid until the next read
    // 0 to 255, -1 after an error.  Palettes are thousands of these, so
    // two digits already in the decompressed window are taken inline.
    int read_hex_byte() {
        if (!error) {
            int c = ch, p = window_pos, lines = 0;
            while ((c == ' ' || c == '\t' || c == '\n') && p < window_len) {
                c = window[p++];
                lines += c == '\n';
            }
            if (window_len - p >= 2) {
                int ha = hex_lookup[c + 1], hb = hex_lookup[window[p] + 1];
                if (ha >= 0 && hb >= 0) {
                    c = window[p + 1];
                    window_pos = p + 2;
                    line += lines + (c == '\n');
                    ch = c;
                    return 16 * ha + hb;
                }
            }
        }
        return read_hex_byte_slow();
    }
    int read_hex_byte_slow();
    // n bytes as n calls of read_hex_byte would read them, in one pass
    // over the window; 0, or -1 after an error (reported as there).
    int read_hex_bytes(unsigned char *out, int n);
    // The same into ints, each 0 to 255 (the components of a palette).
    int read_hex_bytes(int *out, int n);
    // n whole numbers as n calls of read_long would read them, each kept
    // to its low 8 bits (the pixels of a glyph); 0, or -1 after an error.
    // Plain decimals already in the decompressed window are taken inline.
    int read_long_bytes(unsigned char *out, long n);
    char *read_text(long n);           // new[]-allocated, null on error
    char *read_vtext();                // new[]-allocated, null on error
    SCRN_BLK *read_image(long w, long h);  // malloc-allocated, null on error

    INPUT_MACRO *get_input_macro() const { return input_macro; }
    // Hands the reader an input macro to read instead of the file (PNG
    // import); the reader deletes it.
    void set_input_macro(INPUT_MACRO *m);
    // The "!!" pre-loader pushes the values of an input macro's parameters
    // with these, as parameters of the enclosing record: an atom (its text
    // is copied) or the value of a record of the keyword, which the stack
    // owns from here on.
    void push_macro_atom(const char *text);
    void push_macro_value(int keyword, void *value);

    static int hex_lookup[257];  // indexed from -1
    static const char atom_type[];  // "str", what get_param_type gives for a word

    // Limits on sizes read from a file, checked before anything is built.
    static const int max_depth = 99;
    static const long max_text_len = 256L * 1024 * 1024;
    static const long max_image_pixels = 64L * 1024 * 1024;

  private:
    static COMMENT *comment;
    void open_common(const char *name, DWIN *window);
    void read_header();
    void look_for_comment();
    // The next character into ch (-1 at the end or after an error).  Most
    // come straight from the decompressed window, so that path is inline.
    int next_char() {
        if (window_pos < window_len && !error) {
            int c = window[window_pos++];
            line += c == '\n';
            ch = c;
            return c;
        }
        return next_char_refill();
    }
    int next_char_refill();
    int raw_file_char();
    int peek_file_byte();
    int read_word();
    int read_word_slow() __attribute__((noinline));
    int take_plain_words(bool take_keywords, int &keyword);
    int read_keyword_hex();
    template <typename T> int read_hex_run(T *out, int n);  // read_hex_bytes into either
    void read_object();
    void read_record(int kw, int start_line);
    int skip_to_line_end();
    void push(int type, void *value) {
        if (stk_ptr >= stk_cap - 1) grow_stack();
        RES_LOAD_DESC &e = stk[++stk_ptr];
        if (e.type >= 0 && e.value) discard_entry(e);  // a text that a loader read as a string and left here
        e.type = type;
        e.value = value;
    }
    void push_atom(const char *text, int n);
    // The word just read becomes the text of a new atom, where it lies.
    void push_word() {
        push(-1, word);
        take_word();
    }
    // The entries above to are gone; their values nobody took are freed.
    void cut_stack(int to) {
        if (stk_ptr > to) discard_above(to);
        stk_ptr = to;
    }
    void discard_above(int to);
    void discard_entry(RES_LOAD_DESC &e);
    int close_input();
    RES_LOAD_DESC *param_entry(int i, const char *) {
        if (i < 0 || i >= get_param_cnt()) return nullptr;
        return &stk[stk_frame + 1 + i];
    }
    void grow_stack();
    int require_number(const char *s, const char *kind);
    void fail(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    // fail for a text that does not name the place: " at line %d of file
    // %s" is added to it.
    void fail_here(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    void fail_here(const char *fmt, va_list ap) __attribute__((format(printf, 2, 0)));
    void end_read_scope();
    int scope_open = 0;

    DWIN *dwin = nullptr;
    DDEV *ddev = nullptr;
    int error = 0;
    int line = 1;
    int depth = 0;
    int func_id_stk[100] = {};
    char *word = nullptr;
    int word_len = 0;
    int word_cap = 0;
    int word_quoted = 0;
    char *path = nullptr;
    FILE *fp = nullptr;
    int is_pipe = 0;
    int input_open = 0;
    const unsigned char *mem = nullptr;  // in-memory input
    size_t mem_len = 0, mem_pos = 0;
    int mode = DATA_FILE_EXPORT;
    int major_version = -1;
    int minor_version = -1;
    INFLATE *inflate = nullptr;
    unsigned char *window = nullptr;  // window_size bytes, once the text is compressed
    int window_pos = 0;
    int window_len = 0;
    INPUT_MACRO *input_macro = nullptr;
    PNG_READ *png_read = nullptr;
    int ch = -1;
    int at_end = 0;
    int collecting = 0;          // keep consumed bytes for the decompressor
    unsigned char *collected = nullptr;
    int collected_len = 0;
    RES_LOAD_DESC *stk = nullptr;
    int stk_ptr = 0;
    int stk_frame = 0;
    int stk_cap = 0;
    char *name_buf = nullptr;
    // The atoms' texts lie one after another in chunks that never move.
    // The word being read is at the top (word, with word_cap bytes of room
    // left in the chunk), and an atom is made of it by moving the top past
    // it; a finished record gives its atoms' room back.
    struct TEXT_CHUNK {
        char *base;
        size_t size;
    };
    std::vector<TEXT_CHUNK> text_chunks;
    int text_chunk = 0;    // the chunk of the top
    size_t text_used = 0;  // bytes of it that atoms hold
    void text_room(long need);
    // The top goes back to a place taken before (the atoms above it are
    // gone); the word there is empty.
    void text_rewind(int chunk, size_t used) {
        text_chunk = chunk;
        text_used = used;
        word = text_chunks[chunk].base + used;
        word_cap = (int)(text_chunks[chunk].size - used);
        word_len = 0;
        if (word_cap < 32) text_room(32);
        word[0] = 0;
    }
    // The word read becomes an atom's text: the top moves past it.
    void take_word() {
        int n = word_len + 1;
        text_used += n;
        word += n;
        word_cap -= n;
        word_len = 0;
        if (word_cap < 32) text_room(32);
        word[0] = 0;
    }
};

// Raw-data pre-loaders and the comment loader of the reader itself.
void *load_scrn_blk(READ_OBJECT_LIST *r);
void *load_text(READ_OBJECT_LIST *r);
void *load_vtext(READ_OBJECT_LIST *r);
void *load_font(READ_OBJECT_LIST *r);

// Where a "font" record's font goes: the bitmap-font list installs this.
// It receives the name (new[]), the cell width, height and 256 glyphs
// (malloc'ed blocks in a new[] array) and takes ownership of all of them.
typedef void (*FONT_RECORD_SINK)(char *name, int width, int height, SCRN_BLK **glyphs);
extern FONT_RECORD_SINK font_record_sink;

// A pixel block as the file format and the raster layer lay it out:
// 16-bit width, 16-bit height, then the pixels row by row.
SCRN_BLK *make_record_block(int w, int h);
int record_block_width(const SCRN_BLK *b);
int record_block_height(const SCRN_BLK *b);
unsigned char *record_block_pixels(SCRN_BLK *b);

#endif
