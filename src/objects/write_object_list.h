// The document writer and the zlib streams of the native form.
//
// A document is written to a temporary file beside the target; finish()
// completes the compressed stream, closes the file and, only when every
// step succeeded, renames it over the target.  A failed save leaves the
// old file untouched.  Saving is:
//     WRITE_OBJECT_LIST w(path, type, comment);
//     if (!w.file_error()) { write_header(&w); ...records...; }
//     if (w.finish()) -> report "error writing to file '%s'"
#ifndef VELM_OBJECTS_WRITE_OBJECT_LIST_H
#define VELM_OBJECTS_WRITE_OBJECT_LIST_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <zlib.h>

#include "objects/keywords.h"

struct PALETTE_ENTRY;
struct SCRN_BLK;
class READ_OBJECT_LIST;
class WRITE_OBJECT_LIST;

// The document's comment: owned lines of text.
class COMMENT {
  public:
    COMMENT();
    explicit COMMENT(char **lines);  // a null-terminated list
    ~COMMENT();
    COMMENT(const COMMENT &) = delete;
    COMMENT &operator=(const COMMENT &) = delete;
    void append(const char *text);
    void set(int i, const char *text);
    const char *get(int i) const;
    int get_len() const { return len; }
    void save_object(WRITE_OBJECT_LIST *w);
    static void *load_object(READ_OBJECT_LIST *r);

  private:
    int len = 0;
    int capacity = 0;
    char **lines = nullptr;
};

class DEFLATE {
  public:
    DEFLATE(const char *path, FILE *file);
    ~DEFLATE();  // finishes the stream unless finish() ran
    DEFLATE(const DEFLATE &) = delete;
    DEFLATE &operator=(const DEFLATE &) = delete;
    int copy(int n, const void *data);
    int finish();  // completes the stream; the error code
    int get_error_code() const { return error_code; }
    // While copy() runs on a thread that may not report, the report of its
    // failure is kept, and report_held() makes it from the owner's thread
    // as it would have been made.
    void hold_reports(bool hold) { holding = hold; }
    void report_held();

  private:
    int flush_out();
    void report(const char *function, int line, const char *file, const char *fmt, ...)
        __attribute__((format(printf, 5, 6)));
    bool holding = false;
    struct HELD_REPORT {
        const char *function = nullptr;
        int line = 0;
        const char *file = nullptr;
        std::string text;
    } held;
    char *path;
    FILE *fp;
    int own_file = 0;
    int finished = 0;
    z_stream zs;
    int zs_open = 0;
    unsigned char *dst_buff = nullptr;
    int error_code = 0;
    // The checksum of the records given so far, written after the deflate
    // data as zlib would write it.
    uint32_t check = 1;
};

class INFLATE {
  public:
    // n primed bytes are the first input of the stream.  Reads from file,
    // or (file null, path null) from the memory buffer mem of mem_len.
    INFLATE(const char *path, FILE *file, int n, const char *primed);
    INFLATE(const unsigned char *mem, size_t mem_len, int n, const char *primed);
    ~INFLATE();
    INFLATE(const INFLATE &) = delete;
    INFLATE &operator=(const INFLATE &) = delete;
    // A large input (a file of known size or memory of at least
    // ahead_from bytes) is inflated on a worker thread a few calls ahead of
    // the caller, which must then ask the same n on every call; each call
    // gives what the plain one would.
    int copy(int n, void *buffer);
    int get_error_code() const;
    // What went wrong, for the reader to report with the place in the
    // document ("" while nothing did).
    const char *get_error_text() const;
    // The size of the compressed input from which it is inflated ahead (a
    // tuning knob: 0 inflates every input ahead, one of unknown size too).
    static size_t ahead_from;

  private:
    struct AHEAD;
    void init(int n, const char *primed);
    int copy_here(int n, void *buffer);
    int copy_ahead(int n, void *buffer);
    void run_ahead();
    AHEAD *ahead = nullptr;
    size_t input_size = SIZE_MAX;  // of a file or memory; SIZE_MAX for a pipe
    void set_error(int code, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
    int fill();
    int take_input(unsigned char *to, int n);
    int read_stream_header();
    int read_stream_trailer();
    int after_damage(unsigned char *out, int got, int n);
    char error_text[256] = "";
    char *path = nullptr;
    FILE *fp = nullptr;
    int own_file = 0;
    const unsigned char *mem = nullptr;
    size_t mem_len = 0, mem_pos = 0;
    z_stream zs;
    int zs_open = 0;
    unsigned char *src_buff = nullptr;
    unsigned char *dst_buff = nullptr;
    int dst_pos = 0;
    int dst_len = 0;
    int eof = 0;
    int ended = 0;
    int error_code = 0;
    // zlib inflates the deflate data only; the stream's header and its
    // checksum of the records are read and checked here.
    int header_read = 0;
    int short_trailer = 0;  // the input ended inside the checksum
    uint32_t check = 1;
};

class WRITE_OBJECT_LIST {
  public:
    WRITE_OBJECT_LIST(const char *path, DATA_FILE_TYPE type, COMMENT *comment);
    ~WRITE_OBJECT_LIST();  // finish() when not done yet
    WRITE_OBJECT_LIST(const WRITE_OBJECT_LIST &) = delete;
    WRITE_OBJECT_LIST &operator=(const WRITE_OBJECT_LIST &) = delete;

    void write_nl();
    void write_func_start(const char *keyword);
    void write_func_end(int blank);
    void write(int v);
    void write(long v);
    void write(float v);
    void write(double v);
    void write(const char *text);
    void write_triple(int a, int b, int c);
    // n colours as write_triple, each followed by write_nl.
    void write_colour_lines(const PALETTE_ENTRY *colours, int n);
    void write(int n, const char *data);
    void write_vtext(const char *text);
    void write(SCRN_BLK *blk);
    void xwrite(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void xwrite_str(const char *s);
    void xwrite_char(int c);
    void xwrite(int n, const void *data);

    // When the compressor and the file writes of a native save go to a
    // worker thread, while the records go on being formatted: never, once
    // the records have filled the stage (the default), or for every save
    // (a tuning knob for tests).
    enum DEFLATE_WORKER_USE { WORKER_NEVER, WORKER_FOR_LARGE, WORKER_ALWAYS };
    static DEFLATE_WORKER_USE deflate_worker_use;

    int get_data_file_type() const { return mode; }
    int file_error() const { return error; }
    // Completes the document and puts it in place; returns file_error().
    int finish();
    int get_depth() const { return depth; }

  private:
    void start_record(const char *keyword);
    void write_error();
    void fail() {
        error = 1;
        stage_room = 0;
    }
    int depth = 0;
    char *path = nullptr;       // the target
    char *tmp_path = nullptr;   // the temporary file beside it
    FILE *fp = nullptr;
    int error = 0;
    int mode = DATA_FILE_EXPORT;
    int finished = 0;
    DEFLATE *deflate = nullptr;
    // Everything written is gathered here and handed to the compressor
    // (or the file, for the export form) in large pieces.  The writers
    // format straight into it: room(n) is where n more bytes go, null once
    // nothing more can be written (an error, or the document finished).
    void flush_stage();
    char *room(int n) { return stage_len + n <= stage_room ? reinterpret_cast<char *>(stage) + stage_len : make_room(n); }
    char *make_room(int n);
    unsigned char *stage = nullptr;
    int stage_len = 0;
    int stage_room = 0;  // 0 while nothing can be written
    // The thread a large native save compresses on, null until a stage
    // goes to it.
    struct DEFLATE_WORKER;
    DEFLATE_WORKER *worker = nullptr;
    bool start_worker();
    void give_worker_stage();
    void stop_worker();
    // The colours write_colour_lines wrote last at each depth, and their
    // text: the images of a drawing mostly share a palette.
    struct KEPT_COLOURS;
    static const int kept_depths = 16;
    KEPT_COLOURS *kept_colours[kept_depths] = {};
};

// Writes the records every document begins with: the system and default
// user palettes, the categories and the global code sections.  The owners
// of those records install their writers; a null entry writes nothing.
struct DOCUMENT_HEADER_WRITERS {
    void (*save_system_palette)(WRITE_OBJECT_LIST *) = nullptr;
    void (*save_default_user_palette)(WRITE_OBJECT_LIST *) = nullptr;
    void (*save_all_catagories)(WRITE_OBJECT_LIST *) = nullptr;
    void (*save_global_code_sections)(WRITE_OBJECT_LIST *) = nullptr;
};
extern DOCUMENT_HEADER_WRITERS document_header_writers;
void write_header(WRITE_OBJECT_LIST *w);

// " %f" of v exactly as the C library writes it in the C locale; returns
// the length (buf must hold 400 bytes for every double).
int format_fixed6(char *buf, size_t size, double v);
// " %f" when that reads back as v, else the fewest more decimals that do.
int format_float(char *buf, size_t size, float v);
// The same text by the plain path, which format_float shortcuts for the
// values documents hold.
int format_float_general(char *buf, size_t size, float v);

#endif
