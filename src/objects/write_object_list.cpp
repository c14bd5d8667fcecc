// The document writer, the document comment and the zlib streams.
#include "objects/write_object_list.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <locale.h>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "objects/adler32.h"
#include "objects/read_object_list.h"
#include "raster/palette.h"
#include "settings/err_log.h"
#include "settings/temp_file.h"

DOCUMENT_HEADER_WRITERS document_header_writers;

static const int zbuf_size = 4096;
// The writer's stage, and the compressor's output between writes to the
// file.
static const int stage_size = 65536;
static const int deflate_out_size = 65536;
// The reader's compressed input is read from its file in pieces of this
// size (a document's records are a few hundred KB).
static const int inflate_in_size = 65536;

static char *copy_str(const char *s) {
    size_t n = strlen(s);
    char *c = new char[n + 1];
    memcpy(c, s, n + 1);
    return c;
}

// Formats in the C locale whatever the user's locale is, so that documents
// read back everywhere.
__attribute__((format(printf, 3, 0))) static int c_vsnprintf(char *buf, size_t n, const char *format, va_list ap) {
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    locale_t old = c_locale ? uselocale(c_locale) : (locale_t)0;
    int r = vsnprintf(buf, n, format, ap);
    if (c_locale) uselocale(old);
    return r;
}

// "%02X" of each byte, without the C library's formatting: a palette is
// 256 of these per image.  Made by the compiler, so that no use pays for a
// check that the table is made.
struct HEX_PAIRS {
    char text[512];
    constexpr HEX_PAIRS() : text() {
        const char digits[] = "0123456789ABCDEF";
        for (int i = 0; i < 256; i++) {
            text[2 * i] = digits[i >> 4];
            text[2 * i + 1] = digits[i & 0xf];
        }
    }
};
static constexpr HEX_PAIRS hex_pair_table;

static inline const char *hex_pair(int byte) { return hex_pair_table.text + 2 * (byte & 0xff); }

static void put_hex_bytes(char *buf, const int *v, int n) {
    for (int i = 0; i < n; i++) memcpy(buf + 2 * i, hex_pair(v[i]), 2);
}

// ---------------------------------------------------------------- COMMENT

COMMENT::COMMENT() {}

COMMENT::COMMENT(char **l) {
    if (!l) return;
    for (; *l; l++) append(*l);
}

COMMENT::~COMMENT() {
    for (int i = 0; i < len; i++) delete[] lines[i];
    delete[] lines;
}

void COMMENT::append(const char *text) {
    if (len == capacity) {
        int cap = capacity + 16;
        char **n = new (std::nothrow) char *[cap];
        if (!n) X_FATAL("could not allocate %d bytes for comment buffer\n", (int)(cap * sizeof(char *)));
        for (int i = 0; i < len; i++) n[i] = lines[i];
        delete[] lines;
        lines = n;
        capacity = cap;
    }
    lines[len++] = copy_str(text ? text : "");
}

void COMMENT::set(int i, const char *text) {
    if (i < 0 || i >= len) X_FATAL("invalid index\n");
    char *c = copy_str(text ? text : "");
    delete[] lines[i];
    lines[i] = c;
}

const char *COMMENT::get(int i) const {
    if (i < 0 || i >= len) X_FATAL("invalid index\n");
    return lines[i];
}

void COMMENT::save_object(WRITE_OBJECT_LIST *w) {
    w->write_func_start("comment");
    for (int i = 0; i < len; i++) w->write_vtext(lines[i]);
    w->write_func_end(0);
}

void *COMMENT::load_object(READ_OBJECT_LIST *r) {
    int n = r->get_param_cnt();
    char **texts = new char *[n > 0 ? n : 1];
    for (int i = n - 1; i >= 0; i--) {
        texts[i] = static_cast<char *>(r->pop_param("!3"));
        if (r->param_error()) {
            for (int j = i; j < n; j++) delete[] texts[j];
            delete[] texts;
            return nullptr;
        }
    }
    COMMENT *c = new COMMENT();
    for (int i = 0; i < n; i++) {
        c->append(texts[i]);
        delete[] texts[i];
    }
    delete[] texts;
    return c;
}

// ---------------------------------------------------------------- DEFLATE

DEFLATE::DEFLATE(const char *p, FILE *file) : path(copy_str(p ? p : "")), fp(file) {
    memset(&zs, 0, sizeof zs);
    if (!fp) {
        fp = fopen(path, "wb");
        if (!fp) {
            error_code = errno;
            X_REPORT("error %d detected while trying to open file '%s' for writing\n", error_code, path);
        } else {
            own_file = 1;
        }
    }
    dst_buff = static_cast<unsigned char *>(malloc(deflate_out_size));
    if (!dst_buff) X_FATAL("could not allocate %d bytes for dst_buff\n", deflate_out_size);
    if (!error_code) {
        // Raw deflate, with the stream's header and checksum written here
        // as deflateInit's own stream has them (the same bytes), so that
        // the checksum is summed by adler32_update.
        int rc = deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        if (rc != Z_OK) {
            X_REPORT("zlib deflateInit() returned error %d\n", rc);
            error_code = rc;
        } else {
            zs_open = 1;
            // A 32 KB window, method 8, the default level's flags (2), and
            // the check bits that make the pair a multiple of 31.
            unsigned header = (Z_DEFLATED + ((MAX_WBITS - 8) << 4)) << 8 | 2 << 6;
            header += 31 - header % 31;
            dst_buff[0] = (unsigned char)(header >> 8);
            dst_buff[1] = (unsigned char)header;
            zs.next_out = dst_buff + 2;
            zs.avail_out = deflate_out_size - 2;
        }
    }
}

#define DEFLATE_REPORT(...) report(__PRETTY_FUNCTION__, __LINE__, __FILE__, __VA_ARGS__)

void DEFLATE::report(const char *function, int line, const char *file, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string text(n > 0 ? (size_t)n : 0, '\0');
    va_start(ap, fmt);
    if (n > 0) vsnprintf(&text[0], text.size() + 1, fmt, ap);
    va_end(ap);
    if (!holding) {
        x_report_error(function, line, file, "%s", text.c_str());
        return;
    }
    if (held.function) return;  // the first failure stops the compressor
    held.function = function;
    held.line = line;
    held.file = file;
    held.text = text;
}

void DEFLATE::report_held() {
    if (!held.function) return;
    x_report_error(held.function, held.line, held.file, "%s", held.text.c_str());
    held = HELD_REPORT();
}

int DEFLATE::flush_out() {
    size_t n = deflate_out_size - zs.avail_out;
    if (n && fwrite(dst_buff, 1, n, fp) != n) {
        error_code = errno ? errno : EIO;
        DEFLATE_REPORT("error %d detected while trying to write to file '%s'\n", error_code, path);
        return -1;
    }
    zs.next_out = dst_buff;
    zs.avail_out = deflate_out_size;
    return 0;
}

int DEFLATE::copy(int n, const void *data) {
    if (error_code || finished || n < 0) return -1;
    zs.next_in = (Bytef *)data;
    zs.avail_in = (uInt)n;
    check = adler32_update(check, static_cast<const unsigned char *>(data), (size_t)n);
    while (zs.avail_in > 0) {
        if (zs.avail_out == 0 && flush_out()) return -1;
        int rc = deflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            DEFLATE_REPORT("zlib deflate() returned error %d\n", rc);
            error_code = rc;
            return -1;
        }
    }
    return n;
}

int DEFLATE::finish() {
    if (finished) return error_code;
    finished = 1;
    if (error_code || !zs_open) return error_code ? error_code : -1;
    zs.next_in = nullptr;
    zs.avail_in = 0;
    for (;;) {
        int rc = deflate(&zs, Z_FINISH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            X_REPORT("zlib deflate() returned error %d\n", rc);
            error_code = rc;
            break;
        }
        if (flush_out()) break;
        if (rc == Z_STREAM_END) {
            // The checksum, most significant byte first.
            unsigned char *t = zs.next_out;
            t[0] = (unsigned char)(check >> 24);
            t[1] = (unsigned char)(check >> 16);
            t[2] = (unsigned char)(check >> 8);
            t[3] = (unsigned char)check;
            zs.next_out += 4;
            zs.avail_out -= 4;
            flush_out();
            break;
        }
    }
    return error_code;
}

DEFLATE::~DEFLATE() {
    if (!finished) finish();
    if (zs_open) {
        int rc = deflateEnd(&zs);
        if (rc != Z_OK && !error_code) X_REPORT("zlib deflateEnd() returned error %d\n", rc);
    }
    free(dst_buff);
    if (own_file && fp && fclose(fp))
        X_REPORT("error %d detected while trying to close file '%s'\n", errno, path);
    delete[] path;
}

// ---------------------------------------------------------------- INFLATE

// 64 KB of a document's compressed records take about a millisecond to
// inflate, some twenty times what a thread costs to make and wake; a
// smaller document is read in turn.
size_t INFLATE::ahead_from = 64 * 1024;

// The worker of a large input and the windows it inflated ahead of the
// caller: each slot holds the result of one plain copy() call and the
// error it left, taken by the caller in the order made.  Slot made % slots
// is the worker's while made - taken < slots, every other one the
// caller's; both counters and stop are under the mutex, and every wake is
// sent under it.
struct INFLATE::AHEAD {
    static const int slots = 3;
    struct SLOT {
        unsigned char *data = nullptr;
        int len = 0;
        int code = 0;
        char text[sizeof INFLATE::error_text] = "";
    };
    SLOT slot[slots];
    int chunk = 0;  // the n of every call
    std::mutex m;
    std::condition_variable filled, freed;
    long made = 0, taken = 0;
    bool stop = false;
    std::thread worker;
    // The caller's side: the error as of the result taken last, and the
    // result repeated once the plain calls would give nothing more.
    int code = 0;
    char text[sizeof INFLATE::error_text] = "";
    bool over = false;
    int last = 0;
};

int INFLATE::get_error_code() const { return ahead ? ahead->code : error_code; }

const char *INFLATE::get_error_text() const { return ahead ? ahead->text : error_text; }

// Kept for the reader, which reports it with the line it reached.
void INFLATE::set_error(int code, const char *fmt, ...) {
    error_code = code ? code : Z_DATA_ERROR;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(error_text, sizeof error_text, fmt, ap);
    va_end(ap);
}

INFLATE::INFLATE(const char *p, FILE *file, int n, const char *primed) {
    path = copy_str(p ? p : "");
    fp = file;
    if (!fp) {
        fp = fopen(path, "rb");
        if (!fp) {
            set_error(errno, "error %d detected while trying to open file '%s' for reading\n", errno, path);
        } else {
            own_file = 1;
        }
    }
    struct stat st;
    if (fp && fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode)) input_size = (size_t)st.st_size;
    init(n, primed);
}

INFLATE::INFLATE(const unsigned char *m, size_t m_len, int n, const char *primed) {
    path = copy_str("memory");
    mem = m;
    mem_len = m_len;
    input_size = m_len;
    init(n, primed);
}

void INFLATE::init(int n, const char *primed) {
    memset(&zs, 0, sizeof zs);
    src_buff = static_cast<unsigned char *>(malloc(mem ? zbuf_size : inflate_in_size));
    if (!src_buff) X_FATAL("could not allocate %d bytes for src_buff\n", mem ? zbuf_size : inflate_in_size);
    dst_buff = static_cast<unsigned char *>(malloc(zbuf_size));
    if (!dst_buff) X_FATAL("could not allocate %d bytes for dst_buff\n", zbuf_size);
    if (n > zbuf_size || n < 0) {
        // Only damaged files lead here: fail the read, not the program.
        set_error(Z_DATA_ERROR, "cannot prime decompression buffer, too much data\n");
        return;
    }
    if (n) memcpy(src_buff, primed, n);
    zs.next_in = src_buff;
    zs.avail_in = n;
    if (error_code) return;
    // Raw deflate: the header and the checksum are ours to check, so that
    // the checksum is summed by adler32_update.
    int rc = inflateInit2(&zs, -MAX_WBITS);
    if (rc != Z_OK) {
        set_error(rc, "zlib inflateInit() returned error %d\n", rc);
        return;
    }
    zs_open = 1;
}

// More compressed input, once what there was is used up; -1 when the file
// could not be read.
int INFLATE::fill() {
    long r;
    const unsigned char *in = src_buff;
    if (mem) {
        // Memory input is inflated where it lies, a piece at a time as
        // from a file.
        size_t left = mem_len - mem_pos;
        r = (long)(left < (size_t)inflate_in_size ? left : (size_t)inflate_in_size);
        in = mem + mem_pos;
        mem_pos += r;
    } else if (fp) {
        r = (long)fread(src_buff, 1, inflate_in_size, fp);
        if (r <= 0 && ferror(fp)) {
            int e = errno ? errno : EIO;
            set_error(e, "error %d detected while trying to fill buffer from file '%s'\n", e, path);
            return -1;
        }
    } else {
        r = 0;
    }
    debug("fread %ld\n", r);
    if (r <= 0) {
        eof = 1;
    } else {
        zs.next_in = const_cast<unsigned char *>(in);
        zs.avail_in = (uInt)r;
    }
    return 0;
}

// Up to n bytes of the stream itself (not inflated); fewer only at the end
// of the input, -1 when the file could not be read.
int INFLATE::take_input(unsigned char *to, int n) {
    int got = 0;
    while (got < n) {
        if (zs.avail_in == 0) {
            if (eof) break;
            if (fill()) return -1;
            continue;
        }
        to[got++] = *zs.next_in++;
        zs.avail_in--;
    }
    return got;
}

// The two bytes before the deflate data, checked as zlib's inflate checks
// them and failed with what it returns: a wrong check, method or window
// size is a data error, a preset dictionary one the document cannot have.
// 0 when they are good.
int INFLATE::read_stream_header() {
    header_read = 1;
    unsigned char h[6];
    int got = take_input(h, 2);
    if (got < 0) return -1;
    if (got == 2 && (((unsigned)h[0] << 8 | h[1]) % 31 || (h[0] & 0x0f) != Z_DEFLATED || (h[0] >> 4) + 8 > MAX_WBITS)) {
        set_error(Z_DATA_ERROR, "zlib inflate() returned error %d\n", Z_DATA_ERROR);
        return -1;
    }
    if (got == 2 && (h[1] & 0x20)) {
        got = take_input(h + 2, 4);
        if (got < 0) return -1;
        if (got == 4) {
            set_error(Z_NEED_DICT, "zlib inflate() returned error %d\n", Z_NEED_DICT);
            return -1;
        }
        got = 0;
    }
    if (got < 2) {
        set_error(Z_BUF_ERROR, "compressed data is truncated\n");
        return -1;
    }
    return 0;
}

// The checksum after the deflate data, most significant byte first: 0 when
// it is the records', 1 when it is not (the error is set), 2 when the input
// ends inside it, -1 when the file could not be read.  What follows it is
// not read, as zlib leaves it.
int INFLATE::read_stream_trailer() {
    unsigned char t[4];
    int got = take_input(t, 4);
    if (got < 0) return -1;
    if (got < 4) return 2;
    uint32_t sum = (uint32_t)t[0] << 24 | (uint32_t)t[1] << 16 | (uint32_t)t[2] << 8 | t[3];
    if (sum != check) {
        set_error(Z_DATA_ERROR, "zlib inflate() returned error %d\n", Z_DATA_ERROR);
        return 1;
    }
    return 0;
}

// What came out before the damage is read first; the next call reports
// it.
int INFLATE::after_damage(unsigned char *out, int got, int n) {
    if (got > 0 || dst_len > 0) {
        int take = dst_len < n - got ? dst_len : n - got;
        if (take > 0) memcpy(out + got, dst_buff, take);
        return got + take;
    }
    return -1;
}

int INFLATE::copy(int n, void *buffer) {
    if (ahead) return copy_ahead(n, buffer);
    if ((ahead_from == 0 || (input_size != SIZE_MAX && input_size >= ahead_from)) && !error_code && !header_read) {
        // The first call of a large input starts the worker, which makes
        // this call's result too; without a thread the calls go in turn.
        ahead = new AHEAD;
        ahead->chunk = n;
        for (AHEAD::SLOT &s : ahead->slot) {
            s.data = static_cast<unsigned char *>(malloc(n > 0 ? (size_t)n : 1));
            if (!s.data) X_FATAL("could not allocate %d bytes for dst_buff\n", n);
        }
        try {
            ahead->worker = std::thread(&INFLATE::run_ahead, this);
        } catch (const std::system_error &) {
            for (AHEAD::SLOT &s : ahead->slot) free(s.data);
            delete ahead;
            ahead = nullptr;
            input_size = SIZE_MAX;
            return copy_here(n, buffer);
        }
        return copy_ahead(n, buffer);
    }
    return copy_here(n, buffer);
}

int INFLATE::copy_ahead(int n, void *buffer) {
    AHEAD &a = *ahead;
    if (a.over) return a.last;
    if (n != a.chunk) X_FATAL("inflating ahead in pieces of %d bytes, asked for %d\n", a.chunk, n);
    std::unique_lock<std::mutex> lock(a.m);
    a.filled.wait(lock, [&a] { return a.made > a.taken; });
    lock.unlock();
    AHEAD::SLOT &s = a.slot[a.taken % AHEAD::slots];
    if (s.len > 0) memcpy(buffer, s.data, (size_t)s.len);
    a.code = s.code;
    if (s.code) memcpy(a.text, s.text, sizeof a.text);
    int r = s.len;
    if (r <= 0) {
        // The worker has stopped after it: the plain calls repeat it.
        a.over = true;
        a.last = r;
    }
    lock.lock();
    a.taken++;
    a.freed.notify_one();
    return r;
}

// The plain calls, made ahead into the free slots until one gives nothing
// more (the end, or an error) or the caller is gone.
void INFLATE::run_ahead() {
    AHEAD &a = *ahead;
    for (;;) {
        AHEAD::SLOT *s;
        {
            std::unique_lock<std::mutex> lock(a.m);
            a.freed.wait(lock, [&a] { return a.stop || a.made - a.taken < AHEAD::slots; });
            if (a.stop) return;
            s = &a.slot[a.made % AHEAD::slots];
        }
        int len = copy_here(a.chunk, s->data);
        s->len = len;
        s->code = error_code;
        if (error_code) memcpy(s->text, error_text, sizeof s->text);
        {
            std::lock_guard<std::mutex> lock(a.m);
            a.made++;
            a.filled.notify_one();
        }
        if (len <= 0) return;
    }
}

int INFLATE::copy_here(int n, void *buffer) {
    if (error_code) {
        debug("INFLATE::copy  : error_code = %d\n", error_code);
        return -1;
    }
    if (!header_read && read_stream_header()) return -1;
    int got = 0;
    unsigned char *out = static_cast<unsigned char *>(buffer);
    for (;;) {
        int take = dst_len - dst_pos;
        if (take > n - got) take = n - got;
        if (take > 0) {
            memcpy(out + got, dst_buff + dst_pos, take);
            dst_pos += take;
            got += take;
        }
        if (got == n || ended) return got;
        dst_pos = dst_len = 0;
        if (short_trailer) {
            // As a truncated stream: once everything inflated is read.
            set_error(Z_BUF_ERROR, "compressed data is truncated\n");
            return got > 0 ? got : -1;
        }
        if (zs.avail_in == 0 && !eof && fill()) return -1;
        // A large request is inflated straight into the caller's buffer.
        bool direct = n - got >= zbuf_size;
        unsigned char *start = direct ? out + got : dst_buff;
        zs.next_out = start;
        zs.avail_out = direct ? (uInt)(n - got) : zbuf_size;
        uInt asked = zs.avail_out;
        int rc = inflate(&zs, Z_NO_FLUSH);
        debug("inflate returned %d\n", rc);
        int made = (int)(asked - zs.avail_out);
        check = adler32_update(check, start, (size_t)made);
        if (direct)
            got += made;
        else
            dst_len = made;
        if (rc == Z_STREAM_END) {
            int t = read_stream_trailer();
            if (t < 0) return -1;
            if (t == 1) return after_damage(out, got, n);
            if (t == 2)
                short_trailer = 1;
            else
                ended = 1;
        } else if (rc == Z_BUF_ERROR && zs.avail_in == 0 && eof && made == 0) {
            // The file ended inside the compressed data.
            set_error(Z_BUF_ERROR, "compressed data is truncated\n");
            return got > 0 ? got : -1;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            set_error(rc, "zlib inflate() returned error %d\n", rc);
            return after_damage(out, got, n);
        }
    }
}

INFLATE::~INFLATE() {
    if (ahead) {
        {
            std::lock_guard<std::mutex> lock(ahead->m);
            ahead->stop = true;
            ahead->freed.notify_one();
        }
        ahead->worker.join();
        for (AHEAD::SLOT &s : ahead->slot) free(s.data);
        delete ahead;
    }
    if (zs_open) {
        int rc = inflateEnd(&zs);
        if (rc != Z_OK && !error_code) X_REPORT("zlib inflateEnd() returned error %d\n", rc);
    }
    free(src_buff);
    free(dst_buff);
    if (own_file && fp) fclose(fp);
    delete[] path;
}

// ---------------------------------------------------------------- WRITE_OBJECT_LIST

struct WRITE_OBJECT_LIST::KEPT_COLOURS {
    static const int most = 256;
    PALETTE_ENTRY colours[most];
    char lines[most * (7 + kept_depths - 1)];
    int count = 0, len = 0;
};

WRITE_OBJECT_LIST::WRITE_OBJECT_LIST(const char *p, DATA_FILE_TYPE type, COMMENT *comment) {
    path = copy_str(p ? p : "");
    // Write beside the file the path names (through a symbolic link).
    std::string target = path;
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char *real = realpath(path, nullptr);
        if (real) {
            target = real;
            free(real);
            delete[] path;
            path = copy_str(target.c_str());
        }
    }
    std::string dir = ".", base = target;
    size_t slash = target.rfind('/');
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : target.substr(0, slash);
        base = target.substr(slash + 1);
    }
    // A file the user may not write stays as it is, as when it is opened
    // for writing in place.
    if (access(path, F_OK) == 0 && access(path, W_OK) != 0) {
        X_REPORT("error %d detected while trying to open file '%s' for writing\n", errno, path);
        fail();
        return;
    }
    std::string tmpl = dir + (dir == "/" ? "" : "/") + "." + base + ".tmpXXXXXX";
    tmp_path = copy_str(tmpl.c_str());
    int fd = base.empty() ? -1 : mkstemp(tmp_path);
    if (fd < 0) {
        int e = base.empty() ? EISDIR : errno;
        X_REPORT("error %d detected while trying to open file '%s' for writing\n", e, path);
        fail();
        delete[] tmp_path;
        tmp_path = nullptr;
        return;
    }
    guard_temp_file(tmp_path);
    // The new file gets the old one's permissions, or the usual ones.
    mode_t m;
    if (stat(path, &st) == 0) {
        m = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        m = 0666 & ~mask;
    }
    fchmod(fd, m);
    fp = fdopen(fd, "wb");
    if (!fp) {
        X_REPORT("error %d detected while trying to open file '%s' for writing\n", errno, path);
        close(fd);
        unlink(tmp_path);
        release_temp_file(tmp_path);
        fail();
        return;
    }
    stage = static_cast<unsigned char *>(malloc(stage_size));
    if (!stage) X_FATAL("could not allocate %d bytes for the output stage\n", stage_size);
    stage_room = stage_size;
    xwrite("!VELM %d.%d ", 2, 4);
    xwrite_str(type == DATA_FILE_NATIVE ? "native" : "export");
    if (comment) comment->save_object(this);
    xwrite_char('\n');
    // The first line is plain text, the records after it compressed.
    flush_stage();
    if (type == DATA_FILE_NATIVE && !error) {
        mode = DATA_FILE_NATIVE;
        deflate = new DEFLATE(path, fp);
        if (deflate->get_error_code()) fail();
    }
}

WRITE_OBJECT_LIST::~WRITE_OBJECT_LIST() {
    if (!finished) finish();
    delete[] path;
    delete[] tmp_path;
    free(stage);
    for (KEPT_COLOURS *k : kept_colours) delete k;
}

WRITE_OBJECT_LIST::DEFLATE_WORKER_USE WRITE_OBJECT_LIST::deflate_worker_use = WRITE_OBJECT_LIST::WORKER_FOR_LARGE;

// The worker of a native save: it gives each stage handed to it to the
// compressor as the writer would have, in order, while the writer fills
// another.  The writer formats far faster than zlib compresses, so a few
// stages wait their turn and the worker goes from one to the next without
// waiting for the writer to wake.  The queue, the free stages, failed and
// stop are under the mutex; the compressor and the file are the worker's
// from its start to its join.
struct WRITE_OBJECT_LIST::DEFLATE_WORKER {
    static const int stages = 4;  // with the one the writer fills
    unsigned char *all[stages] = {};
    std::mutex m;
    std::condition_variable given, taken;
    // The stages given and not yet compressed, oldest first, and their
    // lengths; and the ones compressed, for the writer to fill again.
    const unsigned char *queue[stages] = {};
    int queue_len[stages] = {};
    int first = 0, queued = 0;
    unsigned char *free_stages[stages] = {};
    int free_count = 0;
    bool failed = false;
    bool stop = false;
    std::thread thread;

    void run(DEFLATE *deflate) {
        for (;;) {
            const unsigned char *p;
            int n;
            {
                std::unique_lock<std::mutex> lock(m);
                given.wait(lock, [this] { return queued > 0 || stop; });
                if (!queued) return;
                p = queue[first];
                n = queue_len[first];
            }
            bool ok = deflate->copy(n, p) == n;
            std::lock_guard<std::mutex> lock(m);
            first = (first + 1) % stages;
            queued--;
            free_stages[free_count++] = const_cast<unsigned char *>(p);
            failed = !ok;
            taken.notify_one();
            if (!ok) return;
        }
    }
};

bool WRITE_OBJECT_LIST::start_worker() {
    worker = new DEFLATE_WORKER;
    worker->all[0] = stage;
    for (int i = 1; i < DEFLATE_WORKER::stages; i++) {
        worker->all[i] = static_cast<unsigned char *>(malloc(stage_size));
        if (!worker->all[i]) X_FATAL("could not allocate %d bytes for the output stage\n", stage_size);
        worker->free_stages[worker->free_count++] = worker->all[i];
    }
    deflate->hold_reports(true);
    try {
        worker->thread = std::thread(&DEFLATE_WORKER::run, worker, deflate);
    } catch (const std::system_error &) {
        deflate->hold_reports(false);
        for (int i = 1; i < DEFLATE_WORKER::stages; i++) free(worker->all[i]);
        delete worker;
        worker = nullptr;
        return false;
    }
    return true;
}

// Queues the stage for the worker and takes a free one to fill; a failure
// of the worker's is reported here, on the writer's thread, and fails the
// save.
void WRITE_OBJECT_LIST::give_worker_stage() {
    DEFLATE_WORKER &w = *worker;
    std::unique_lock<std::mutex> lock(w.m);
    w.taken.wait(lock, [&w] { return w.free_count > 0 || w.failed; });
    if (w.failed) {
        lock.unlock();
        deflate->report_held();
        fail();
        return;
    }
    w.queue[(w.first + w.queued) % DEFLATE_WORKER::stages] = stage;
    w.queue_len[(w.first + w.queued) % DEFLATE_WORKER::stages] = stage_len;
    w.queued++;
    stage = w.free_stages[--w.free_count];
    w.given.notify_one();
}

// Waits for the worker to compress what it was given and ends it; the
// compressor and the file are the writer's again.
void WRITE_OBJECT_LIST::stop_worker() {
    if (!worker) return;
    DEFLATE_WORKER &w = *worker;
    bool ok;
    {
        std::unique_lock<std::mutex> lock(w.m);
        w.taken.wait(lock, [&w] { return w.queued == 0 || w.failed; });
        ok = !w.failed;
        w.stop = true;
        w.given.notify_one();
    }
    w.thread.join();
    deflate->hold_reports(false);
    if (!ok && !error) {
        deflate->report_held();
        fail();
    }
    for (unsigned char *b : w.all)
        if (b != stage) free(b);
    delete worker;
    worker = nullptr;
}

void WRITE_OBJECT_LIST::flush_stage() {
    if (stage_len > 0 && !error) {
        if (deflate) {
            // A stage filled before the end is a document large enough to
            // gain from the worker.
            bool large = deflate_worker_use == WORKER_ALWAYS || (deflate_worker_use == WORKER_FOR_LARGE && !finished);
            if (worker || (large && start_worker()))
                give_worker_stage();
            else if (deflate->copy(stage_len, stage) != stage_len)
                fail();
        } else {
            errno = 0;
            if (fwrite(stage, 1, stage_len, fp) != (size_t)stage_len) write_error();
        }
    }
    stage_len = 0;
}

char *WRITE_OBJECT_LIST::make_room(int n) {
    if (!stage_room) return nullptr;
    flush_stage();
    return n <= stage_room ? reinterpret_cast<char *>(stage) : nullptr;
}

int WRITE_OBJECT_LIST::finish() {
    if (finished) return error;
    finished = 1;
    flush_stage();
    stage_room = 0;
    stop_worker();
    if (deflate) {
        if (!error && deflate->finish()) fail();
        delete deflate;
        deflate = nullptr;
    }
    if (fp) {
        if (fflush(fp) != 0 && !error) {
            X_REPORT("error %d detected while trying to write to file '%s'\n", errno, path);
            fail();
        }
        if (!error && fsync(fileno(fp)) != 0 && errno != EINVAL && errno != EROFS) {
            X_REPORT("error %d detected while trying to write to file '%s'\n", errno, path);
            fail();
        }
        if (fclose(fp) != 0 && !error) {
            X_REPORT("error %d detected while trying to close file '%s'\n", errno, path);
            fail();
        }
        fp = nullptr;
        if (!error && rename(tmp_path, path) != 0) {
            X_REPORT("error %d detected while trying to replace file '%s'\n", errno, path);
            fail();
        }
        if (error) unlink(tmp_path);
        release_temp_file(tmp_path);
        // Saves of this name that were killed before they finished left
        // their temporary files; one that is older than a minute belongs to
        // no save in progress.
        if (!error) remove_stale_temp_files(path, ".tmp", 60);
    }
    return error;
}

void WRITE_OBJECT_LIST::write_error() {
    if (!error) X_REPORT("error %d detected while trying to write to file '%s'\n", errno ? errno : EIO, path);
    fail();
}

void WRITE_OBJECT_LIST::xwrite(int n, const void *data) {
    if (n <= 0) return;
    if (char *p = room(n)) {
        memcpy(p, data, n);
        stage_len += n;
        return;
    }
    // More than the stage holds: it goes through in stage-sized pieces.
    const unsigned char *p = static_cast<const unsigned char *>(data);
    while (n > 0 && stage_room) {
        if (stage_len == stage_room) {
            flush_stage();
            continue;
        }
        int k = stage_room - stage_len < n ? stage_room - stage_len : n;
        memcpy(stage + stage_len, p, k);
        stage_len += k;
        p += k;
        n -= k;
    }
}

void WRITE_OBJECT_LIST::xwrite(const char *format, ...) {
    if (!stage_room) return;
    char buf[zbuf_size];
    va_list ap;
    va_start(ap, format);
    int n = c_vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0) return;
    if (n >= (int)sizeof buf) n = sizeof buf - 1;
    xwrite(n, buf);
}

void WRITE_OBJECT_LIST::xwrite_str(const char *s) {
    if (s) xwrite((int)strlen(s), s);
}

void WRITE_OBJECT_LIST::xwrite_char(int c) {
    if (char *p = room(1)) {
        *p = (char)c;
        stage_len++;
    }
}

static const char nl_tabs[] = "\n\t\t\t\t\t\t\t\t";

// A line break and d tabs at p, which has room for max(9, 1 + d) bytes: up
// to eight tabs go in one store, and the bytes past the line break's own
// are overwritten by what follows.
static inline void put_line_break(char *p, int d) {
    memcpy(p, nl_tabs, 9);
    for (int t = 9; t <= d; t++) p[t] = '\t';
}

void WRITE_OBJECT_LIST::write_nl() {
    int d = depth > 0 ? depth : 0;
    if (char *p = room(d < 8 ? 9 : 1 + d)) {
        put_line_break(p, d);
        stage_len += 1 + d;
    }
}

// The keyword index of a record kind, remembered by the text's address
// (the kinds pass their keywords as literals): a document has many records
// of few kinds.  A hit is checked against the table all the same.  An
// address whose slot is taken goes to one of the next few, so that two
// kinds that hash alike do not take turns at a search of the table.
static const int keyword_slots = 256, keyword_probes = 8;
static const char *seen_keyword[keyword_slots];
static int seen_index[keyword_slots];

static inline unsigned keyword_slot(const char *keyword) {
    return (unsigned)(((uint64_t)(uintptr_t)keyword * 0x9E3779B97F4A7C15ull) >> 56);
}

// The index remembered for the keyword, or -1.
static inline int remembered_keyword(const char *keyword) {
    unsigned first = keyword_slot(keyword);
    for (int j = 0; j < keyword_probes; j++) {
        unsigned slot = (first + j) & (keyword_slots - 1);
        const char *seen = seen_keyword[slot];
        if (seen == keyword) {
            const char *k = load_desc_tbl[seen_index[slot]].keyword;
            return k == keyword || strcmp(k, keyword) == 0 ? seen_index[slot] : -1;
        }
        if (!seen) return -1;
    }
    return -1;
}

// The keyword index from the table, remembered for next time.
static int look_up_keyword(const char *keyword) {
    unsigned first = keyword_slot(keyword);
    unsigned slot = first;
    for (int j = 0; j < keyword_probes; j++) {
        unsigned s = (first + j) & (keyword_slots - 1);
        // A free slot, or this address's own when the text there changed.
        if (!seen_keyword[s] || seen_keyword[s] == keyword) {
            slot = s;
            break;
        }
    }
    int i = find_keyword(keyword);
    if (i >= 0) {
        seen_keyword[slot] = keyword;
        seen_index[slot] = i;
    }
    return i;
}

void WRITE_OBJECT_LIST::write_func_start(const char *keyword) {
    int i;
    if (mode == DATA_FILE_NATIVE && depth < READ_OBJECT_LIST::max_depth && (i = remembered_keyword(keyword)) >= 0) {
        int d = depth > 0 ? depth : 0;
        // The line break, its tabs, the bracket and the index in one piece.
        if (char *p = room(d < 8 ? 16 : 4 + d)) {
            put_line_break(p, d);
            p[1 + d] = '[';
            memcpy(p + 2 + d, hex_pair(i), 2);
            stage_len += 4 + d;
        }
        depth++;
        return;
    }
    start_record(keyword);
}

// write_func_start for the export form, a keyword not seen yet and a
// record nested too deep.
void WRITE_OBJECT_LIST::start_record(const char *keyword) {
    if (mode == DATA_FILE_NATIVE) {
        int i = look_up_keyword(keyword);
        if (i < 0) X_FATAL("trying to write invalid symbol to VELM data file\n");
        write_nl();
        if (char *p = room(3)) {
            p[0] = '[';
            memcpy(p + 1, hex_pair(i), 2);
            stage_len += 3;
        }
    } else if (mode == DATA_FILE_EXPORT) {
        write_nl();
        xwrite_char('[');
        xwrite_str(keyword);
    } else {
        X_FATAL("invalid VELM data file type\n");
    }
    depth++;
    // A record nested deeper than the reader accepts would save a drawing
    // that never loads again: the save fails, and nothing staged after
    // that reaches the file.
    if (depth > READ_OBJECT_LIST::max_depth && !error) {
        X_REPORT("records nested deeper than %d cannot be read back: '%s' not written\n",
                 READ_OBJECT_LIST::max_depth, path);
        fail();
    }
}

void WRITE_OBJECT_LIST::write_func_end(int blank) {
    depth--;
    int d = depth > 0 ? depth : 0;
    if (blank) {
        if (char *p = room(2)) {
            memcpy(p, " ]", 2);
            stage_len += 2;
        }
    } else if (char *p = room(d < 8 ? 10 : 2 + d)) {
        // The line break, its tabs and the bracket in one piece.
        put_line_break(p, d);
        p[1 + d] = ']';
        stage_len += 2 + d;
    }
}

static const char decimal_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The last n decimal digits of u, leading zeros included, ending at end.
static void put_digits_before(char *end, uint64_t u, int n) {
    for (; n >= 2; n -= 2) {
        unsigned r = (unsigned)(u % 100);
        u /= 100;
        end -= 2;
        memcpy(end, decimal_pairs + 2 * r, 2);
    }
    if (n) end[-1] = (char)('0' + u % 10);
}

// The decimal digits of u; returns their count (at most 20).
static int put_unsigned(char *buf, uint64_t u) {
    if (u < 10) {
        buf[0] = (char)('0' + u);
        return 1;
    }
    if (u < 100) {
        memcpy(buf, decimal_pairs + 2 * u, 2);
        return 2;
    }
    int n = 3;
    for (uint64_t t = u / 1000; t; t /= 10) n++;
    put_digits_before(buf + n, u, n);
    return n;
}

// " %ld" without the C library's formatting (at most 22 bytes).
static int format_long(char *buf, long v) {
    unsigned long u = v < 0 ? 0UL - (unsigned long)v : (unsigned long)v;
    int k = 0;
    buf[k++] = ' ';
    if (v < 0) buf[k++] = '-';
    return k + put_unsigned(buf + k, u);
}

static const uint64_t powers_of_ten[] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL};

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The eight decimal digits of x below 10^8, leading zeros included, one a
// byte with the first digit in the lowest byte (not yet characters): the
// number is halved into four digits a lane, then two, then one, each lane
// divided by a multiplication exact for the values it holds.
static inline uint64_t eight_digits(uint32_t x) {
    uint64_t z = (x / 10000) | ((uint64_t)(x % 10000) << 32);
    uint64_t hundreds = ((z * 10486) >> 20) & 0x0000007F0000007FULL;
    z = hundreds | ((z - hundreds * 100) << 16);
    uint64_t tens = ((z * 103) >> 10) & 0x000F000F000F000FULL;
    return tens | ((z - tens * 10) << 8);
}

static const uint64_t ascii_zeros = 0x3030303030303030ULL;

// " %.*f" of q / 10^decimals for format_float_exact, whose ip is the whole
// part of the value it had: q / 10^decimals is ip or ip + 1, so no
// division by a power of ten that is not a constant is needed.  Stores up
// to 32 bytes; those past the length returned are not part of the text.
static int put_decimal_fast(char *buf, bool neg, uint64_t q, int decimals, uint64_t ip) {
    uint64_t one = powers_of_ten[decimals];
    uint64_t f = q - ip * one;
    if (f >= one) {
        ip++;
        f -= one;
    }
    int k = 0;
    buf[k++] = ' ';
    if (neg) buf[k++] = '-';
    if (ip < 10) {
        buf[k++] = (char)('0' + ip);
    } else if (ip < 100) {
        memcpy(buf + k, decimal_pairs + 2 * ip, 2);
        k += 2;
    } else if (ip < 100000000) {
        uint64_t w = eight_digits((uint32_t)ip);
        int zeros = __builtin_ctzll(w) / 8;
        w = (w + ascii_zeros) >> (8 * zeros);
        memcpy(buf + k, &w, 8);
        k += 8 - zeros;
    } else {
        k += put_unsigned(buf + k, ip);
    }
    buf[k++] = '.';
    int d = decimals;
    if (d == 17) {
        // Then q, and so f, is below 2^53 < 10^16.
        buf[k++] = '0';
        d = 16;
    }
    if (d == 6) {
        // The usual count, in three pairs.
        uint32_t x = (uint32_t)f;
        memcpy(buf + k, decimal_pairs + 2 * (x / 10000), 2);
        memcpy(buf + k + 2, decimal_pairs + 2 * (x / 100 % 100), 2);
        memcpy(buf + k + 4, decimal_pairs + 2 * (x % 100), 2);
    } else if (d <= 8) {
        uint64_t w = eight_digits((uint32_t)(f * powers_of_ten[8 - d])) + ascii_zeros;
        memcpy(buf + k, &w, 8);
    } else {
        uint64_t all = f * powers_of_ten[16 - d];
        uint64_t hi = eight_digits((uint32_t)(all / 100000000)) + ascii_zeros;
        uint64_t lo = eight_digits((uint32_t)(all % 100000000)) + ascii_zeros;
        memcpy(buf + k, &hi, 8);
        memcpy(buf + k + 8, &lo, 8);
    }
    return k + d;
}
#else
// " %.*f" of q / 10^decimals, decimals 1 to 17.
static int put_decimal(char *buf, bool neg, uint64_t q, int decimals) {
    uint64_t one = powers_of_ten[decimals];
    int k = 0;
    buf[k++] = ' ';
    if (neg) buf[k++] = '-';
    k += put_unsigned(buf + k, q / one);
    buf[k++] = '.';
    put_digits_before(buf + k + decimals, q % one, decimals);
    return k + decimals;
}

static int put_decimal_fast(char *buf, bool neg, uint64_t q, int decimals, uint64_t) {
    return put_decimal(buf, neg, q, decimals);
}
#endif

// format_float for the values documents hold, in 64-bit integers: a float
// is m * 2^e with m below 2^24, so v * 10^d = m * 5^d * 2^(e + d) with
// m * 5^d below 2^64 for every d up to 17.  False where this does not
// reach (very small or large values); the general path takes those.
static bool format_float_exact(char *buf, float v, int &len) {
    static const double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    uint32_t bits;
    memcpy(&bits, &v, sizeof bits);
    int biased = (int)((bits >> 23) & 0xff);
    if (biased == 0xff) return false;
    uint64_t m = bits & 0x7fffff;
    int e = -149;
    if (biased) {
        m |= 0x800000;
        e = biased - 150;
    }
    bool neg = bits >> 31;
    float magnitude = neg ? -v : v;
    uint64_t five = 15625;  // 5^6
    for (int d = 6; d <= 17; d++, five *= 5) {
        uint64_t n = m * five, q;  // below 2^63.5
        int k = e + d;
        if (k >= 0) {
            if (k > 53 || (n >> (53 - k)) != 0) return false;
            q = n << k;
        } else {
            int sh = -k;
            if (sh >= 64) return false;
            // n / 2^sh to the nearest, ties to even: half - 1 carries into
            // the quotient a rest above half, and the quotient's odd bit a
            // rest of exactly half.  No carry out: n + 2^62 < 2^64.
            q = (n + ((1ULL << (sh - 1)) - 1) + ((n >> sh) & 1)) >> sh;
        }
        if (q >> 53) return false;
        if ((float)((double)(int64_t)q / tens[d]) == magnitude) {
            // The whole part: q below 2^53 keeps it below 2^34.
            uint64_t ip = e >= 0 ? m << e : (-e < 64 ? m >> -e : 0);
            len = put_decimal_fast(buf, neg, q, d, ip);
            return true;
        }
    }
    return false;
}

// v * 10^decimals rounded to the nearest integer, ties to even, from the
// exact binary value; false when the value is not finite or too large for
// this (|v| >= 2^40).
static bool scaled_decimal(double v, int decimals, unsigned __int128 &q) {
    int e;
    double f = frexp(v, &e);  // v = f * 2^e, 0.5 <= |f| < 1
    if (!std::isfinite(v) || e > 40 || decimals < 0 || decimals > 17) return false;
    q = 0;
    if (v == 0) return true;
    uint64_t m = (uint64_t)ldexp(fabs(f), 53);  // exact: |v| = m * 2^(e - 53)
    int sh = 53 - e;                            // v * 10^d = m * 10^d / 2^sh, sh >= 13
    unsigned __int128 num = (unsigned __int128)m * powers_of_ten[decimals];
    if (sh < 127) {
        q = num >> sh;
        unsigned __int128 r = num - (q << sh), half = (unsigned __int128)1 << (sh - 1);
        if (r > half || (r == half && (q & 1))) q++;
    }
    return true;
}

// " %.*f" of q / 10^decimals.
static int put_fixed(char *buf, bool neg, unsigned __int128 q, int decimals) {
    unsigned __int128 one = 1;
    for (int i = 0; i < decimals; i++) one *= 10;
    unsigned long long ip = (unsigned long long)(q / one);
    unsigned __int128 fp = q % one;
    char tmp[24];
    int n = 0, k = 0;
    do {
        tmp[n++] = (char)('0' + ip % 10);
        ip /= 10;
    } while (ip);
    buf[k++] = ' ';
    if (neg) buf[k++] = '-';
    while (n) buf[k++] = tmp[--n];
    buf[k++] = '.';
    for (int d = decimals - 1; d >= 0; d--) {
        buf[k + d] = (char)('0' + (int)(fp % 10));
        fp /= 10;
    }
    return k + decimals;
}

int format_fixed6(char *buf, size_t size, double v) {
    // " %f" as the C library writes it in the C locale: the exact binary
    // value rounded to six decimals, ties to even.  Done in integers for
    // the values documents hold; anything else goes through snprintf.
    unsigned __int128 q;
    if (size >= 40 && scaled_decimal(v, 6, q)) return put_fixed(buf, std::signbit(v), q, 6);
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    locale_t old = c_locale ? uselocale(c_locale) : (locale_t)0;
    int n = snprintf(buf, size, " %f", v);
    if (c_locale) uselocale(old);
    return n < (int)size ? n : (int)size - 1;
}

int format_float(char *buf, size_t size, float v) {
    int len;
    if (size >= 48 && format_float_exact(buf, v, len)) return len;
    return format_float_general(buf, size, v);
}

int format_float_general(char *buf, size_t size, float v) {
    // Six decimals where they read back as the same float, as documents
    // have always held coordinates; otherwise the fewest more that do, so
    // that a drawing read back is the drawing that was saved, pixel for
    // pixel.  The reader takes the decimal as a double and rounds it to
    // the float, as done here.
    static const double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    unsigned __int128 q;
    if (size >= 48 && std::isfinite(v))
        for (int d = 6; d <= 17; d++) {
            if (!scaled_decimal(v, d, q)) break;
            if (q >> 53) break;  // past what one division gives exactly
            float back = (float)((double)(uint64_t)q / tens[d]);
            if (std::signbit(v)) back = -back;
            if (back == v) return put_fixed(buf, std::signbit(v), q, d);
        }
    return format_fixed6(buf, size, v);
}

void WRITE_OBJECT_LIST::write(int v) { write((long)v); }

void WRITE_OBJECT_LIST::write(long v) {
    char *p = room(24);
    if (!p) return;
    // Counts, flags and small indices are most of them.
    if ((unsigned long)v < 100) {
        p[0] = ' ';
        if (v < 10) {
            p[1] = (char)('0' + v);
            stage_len += 2;
        } else {
            memcpy(p + 1, decimal_pairs + 2 * v, 2);
            stage_len += 3;
        }
        return;
    }
    stage_len += format_long(p, v);
}

void WRITE_OBJECT_LIST::write(float v) {
    if (std::isnan(v)) v = 0;
    else if (std::isinf(v)) v = v > 0 ? FLT_MAX : -FLT_MAX;
    // Every float fits 64 bytes: " -" and 39 digits of FLT_MAX, the point
    // and six decimals, or the more decimals of a small value.
    if (char *p = room(64)) stage_len += format_float(p, 64, v);
}

void WRITE_OBJECT_LIST::write(double v) {
    // No reader takes "inf" or "nan": a value that overflowed in the
    // objects' float arithmetic (a far-out group turned, say) is written as
    // the float nearest to it, a NaN as 0.
    if (std::isnan(v)) v = 0;
    else if (std::isinf(v)) v = v > 0 ? FLT_MAX : -FLT_MAX;
    char buf[400];
    int n = format_fixed6(buf, sizeof buf, v);
    xwrite(n, buf);
}

void WRITE_OBJECT_LIST::write(const char *text) {
    if (!text) text = "";
    // A text is written between single quotes.  One that holds a single
    // quote goes between double quotes, and one that holds both as a
    // counted text, which the reader takes wherever a string is expected.
    int sq = strchr(text, '\'') != nullptr, dq = strchr(text, '"') != nullptr;
    if (sq && dq) {
        write((int)strlen(text), text);
        return;
    }
    char q = sq ? '"' : '\'';
    xwrite_char(' ');
    xwrite_char(q);
    xwrite_str(text);
    xwrite_char(q);
}

void WRITE_OBJECT_LIST::write_triple(int a, int b, int c) {
    int v[3] = {a & 0xff, b & 0xff, c & 0xff};
    if (char *p = room(6)) {
        put_hex_bytes(p, v, 3);
        stage_len += 6;
    }
}

void WRITE_OBJECT_LIST::write_colour_lines(const PALETTE_ENTRY *colours, int n) {
    // A line break and fifteen tabs: one store ends a line nested up to
    // fifteen deep.
    static const char line_end[17] = "\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    int d = depth > 0 ? depth : 0;
    int line = 7 + d;
    // The same colours at the same depth are the same text as last time.
    KEPT_COLOURS *kept = nullptr;
    if (n > 0 && n <= KEPT_COLOURS::most && d < kept_depths) {
        kept = kept_colours[d];
        if (kept && kept->count == n && memcmp(colours, kept->colours, n * sizeof *colours) == 0) {
            xwrite(kept->len, kept->lines);
            return;
        }
    }
    while (n > 0) {
        // The lines go in runs that take one piece of the stage each (one
        // run for colours that are kept).
        int run = (stage_size - 16) / line;
        if (run > n) run = n;
        if (run < 1) return;
        char *p = room(run * line + 16);
        if (!p) return;
        char *start = p;
        for (int i = 0; i < run; i++, p += line) {
            memcpy(p, hex_pair(colours[i].red), 2);
            memcpy(p + 2, hex_pair(colours[i].green), 2);
            memcpy(p + 4, hex_pair(colours[i].blue), 2);
            memcpy(p + 6, line_end, 16);
            for (int t = 16; t <= d; t++) p[6 + t] = '\t';
        }
        stage_len += run * line;
        if (d < kept_depths && run == n && n <= KEPT_COLOURS::most) {
            if (!kept) kept = kept_colours[d] = new KEPT_COLOURS;
            memcpy(kept->colours, colours, n * sizeof *colours);
            memcpy(kept->lines, start, run * line);
            kept->count = n;
            kept->len = run * line;
        }
        colours += run;
        n -= run;
    }
}

void WRITE_OBJECT_LIST::write(int n, const char *data) {
    if (n < 0) n = 0;
    write_func_start("!2");
    write((long)n);
    xwrite_char('\n');
    xwrite(n, data);
    if (n > 0 && data[n - 1] != '\n') xwrite_char('\n');
    depth--;
    xwrite_char(']');
}

void WRITE_OBJECT_LIST::write_vtext(const char *text) {
    if (!text) text = "";
    size_t n = strlen(text);
    write_func_start("!3");
    xwrite_char('\n');
    xwrite((int)n, text);
    if (n > 0 && text[n - 1] != '\n') xwrite_char('\n');
    xwrite_str("\f\f\f\f");
    xwrite_char('\n');
    depth--;
    xwrite_char(']');
}

void WRITE_OBJECT_LIST::write(SCRN_BLK *blk) {
    int w = blk ? record_block_width(blk) : 0, h = blk ? record_block_height(blk) : 0;
    long cnt = (long)w * h;
    write_func_start("!1");
    write((long)w);
    write((long)h);
    xwrite_char('\n');
    if (cnt > 0) {
        unsigned char *px = record_block_pixels(blk);
        if (mode == DATA_FILE_NATIVE) {
            for (long done = 0; done < cnt;) {
                long chunk = cnt - done > (1 << 20) ? (1 << 20) : cnt - done;
                xwrite((int)chunk, px + done);
                done += chunk;
            }
        } else {
            static const char hex[] = "0123456789ABCDEF";
            char line[65];
            for (long i = 0; i < cnt; i += 32) {
                int k = 0;
                for (long j = i; j < cnt && j < i + 32; j++) {
                    line[k++] = hex[px[j] >> 4];
                    line[k++] = hex[px[j] & 15];
                }
                xwrite(k, line);
                if (i + 32 <= cnt) xwrite_char('\n');
            }
        }
        if (cnt % 32) xwrite_char('\n');
    }
    write_func_end(0);
}

void write_header(WRITE_OBJECT_LIST *w) {
    if (document_header_writers.save_system_palette) document_header_writers.save_system_palette(w);
    if (document_header_writers.save_default_user_palette) document_header_writers.save_default_user_palette(w);
    if (document_header_writers.save_all_catagories) document_header_writers.save_all_catagories(w);
    if (document_header_writers.save_global_code_sections) document_header_writers.save_global_code_sections(w);
}
