// The zlib work of a large native document runs beside the reader and the
// writer on a second thread: the reader's windows are inflated ahead of it,
// the writer's stages compressed and written while it formats the next.
// Each call's result, each byte, each report and its line number must be
// what the plain calls in turn give; those are the reference here.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "doc_util.h"
#include "objects/object_list.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "support/tempdir.h"
#include "test_kinds.h"

namespace {

const int window = READ_OBJECT_LIST::window_size;
const std::string head = "!VELM 2.4 native\n";
const size_t plain = SIZE_MAX;  // ahead_from that keeps every read in turn

// A tuning knob set for a scope.
template <class T>
struct KNOB {
    T &knob;
    T saved;
    KNOB(T &k, T v) : knob(k), saved(k) { knob = v; }
    ~KNOB() { knob = saved; }
};

std::string zlib_stream(const std::string &body) {
    std::vector<unsigned char> z(compressBound(body.size()));
    uLongf n = z.size();
    compress2(z.data(), &n, reinterpret_cast<const Bytef *>(body.data()), body.size(), Z_DEFAULT_COMPRESSION);
    return std::string(reinterpret_cast<char *>(z.data()), n);
}

// The label of object i: twelve letters that compress to about half, so
// that a stream of many windows is made quickly; dense, sixty letters and
// digits that compress to about three quarters.
std::string label_of(int i, bool dense = false) {
    static const char symbols[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint32_t x = 2654435761u * (uint32_t)(i + 1);
    std::string s;
    for (int k = 0; k < (dense ? 60 : 12); k++) {
        x = x * 1103515245u + 12345u;
        s += symbols[(x >> 16) % (dense ? 62 : 26)];
    }
    return s;
}

// n records of the test kind, one a line after a blank first line.
std::string records(int n) {
    std::string body = "\n";
    for (int i = 0; i < n; i++) body += "[05 " + std::to_string(i) + " 2 3 4 '" + label_of(i) + "']\n";
    return body;
}

// Fails reads after its first `good` bytes, as a file whose disk fails.
struct FAILING_FILE {
    std::string data;
    size_t pos = 0, good = 0;
    static ssize_t read(void *c, char *buf, size_t size) {
        FAILING_FILE *f = static_cast<FAILING_FILE *>(c);
        if (f->pos >= f->good) {
            errno = EIO;
            return -1;
        }
        size_t n = std::min(size, std::min(f->good, f->data.size()) - f->pos);
        memcpy(buf, f->data.data() + f->pos, n);
        f->pos += n;
        return (ssize_t)n;
    }
    FILE *open() {
        cookie_io_functions_t io = {read, nullptr, nullptr, nullptr};
        return fopencookie(this, "r", io);
    }
};

// What one copy() call gave: its result, the bytes, and the error the
// object shows after it.
struct CALL {
    int result;
    std::string bytes;
    int code;
    std::string text;
};

// Every call of the reader's size until the result has been repeated
// twice after the first result <= 0; the first entry is the error of the
// object as made.
std::vector<CALL> calls(INFLATE *z) {
    std::vector<unsigned char> buf(window);
    std::vector<CALL> v{{0, "", z->get_error_code(), z->get_error_text()}};
    for (int after = 0; after < 3 && v.size() < 1000;) {
        int r = z->copy(window, buf.data());
        v.push_back({r, r > 0 ? std::string(buf.begin(), buf.begin() + r) : "", z->get_error_code(),
                     z->get_error_text()});
        after += r <= 0;
    }
    delete z;
    return v;
}

enum SOURCE { MEMORY, FILE_INPUT, FAILING };

std::vector<CALL> calls_of(const std::string &stream, SOURCE source, size_t ahead_from, const TempDir &dir,
                           size_t good = 0) {
    KNOB<size_t> knob(INFLATE::ahead_from, ahead_from);
    if (source == MEMORY) return calls(new INFLATE((const unsigned char *)stream.data(), stream.size(), 0, nullptr));
    FAILING_FILE failing{stream, 0, good};
    FILE *f;
    if (source == FILE_INPUT) {
        spill(dir.file("stream"), stream);
        f = fopen(dir.file("stream").c_str(), "rb");
    } else {
        f = failing.open();
    }
    EXPECT_NE(f, nullptr);
    std::vector<CALL> v = calls(new INFLATE("stream", f, 0, nullptr));
    fclose(f);
    return v;
}

void expect_same_calls(const std::vector<CALL> &plain_calls, const std::vector<CALL> &ahead, const std::string &what) {
    ASSERT_EQ(ahead.size(), plain_calls.size()) << what;
    for (size_t i = 0; i < ahead.size(); i++) {
        EXPECT_EQ(ahead[i].result, plain_calls[i].result) << what << ", call " << i;
        EXPECT_TRUE(ahead[i].bytes == plain_calls[i].bytes) << what << ", call " << i;
        EXPECT_EQ(ahead[i].code, plain_calls[i].code) << what << ", call " << i;
        EXPECT_EQ(ahead[i].text, plain_calls[i].text) << what << ", call " << i;
    }
}

class StreamWorker : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { TEST_OBJECT::install(); }
    TempDir dir;
};

// A stream of many windows, whole, cut anywhere, with a byte of its
// deflate data or of its checksum changed, or with bytes after it, from
// memory and from a file: inflated ahead, every call gives what the plain
// call gives, the errors and their texts included, and the result that
// ends the stream is repeated as the plain object repeats it.
TEST_F(StreamWorker, InflatingAheadGivesEveryCallThePlainCallGives) {
    const std::string body = records(20000);
    const std::string good = zlib_stream(body);
    ASSERT_GT(body.size(), 8u * window);
    struct CASE {
        std::string what, stream;
    };
    std::vector<CASE> cases{{"whole", good}, {"bytes after", good + "after the stream"}};
    std::vector<size_t> cuts{0, 1, 2, 3, 4, 10};
    for (int k = 1; k < 24; k++) cuts.push_back(good.size() * k / 24);
    for (size_t back = 1; back <= 6; back++) cuts.push_back(good.size() - back);
    for (size_t c : cuts) cases.push_back({"cut at " + std::to_string(c), good.substr(0, c)});
    for (int k = 0; k < 12; k++) {
        size_t at = 2 + (good.size() - 6) * k / 12;
        std::string s = good;
        s[at] = (char)(s[at] ^ 0x5a);
        cases.push_back({"byte " + std::to_string(at) + " changed", s});
    }
    for (size_t back = 1; back <= 4; back++) {
        std::string s = good;
        s[s.size() - back] ^= 1;
        cases.push_back({"checksum byte " + std::to_string(back) + " from the end changed", s});
    }
    int failed = 0;
    for (const CASE &c : cases)
        for (SOURCE source : {MEMORY, FILE_INPUT}) {
            std::string what = c.what + (source == MEMORY ? ", memory" : ", file");
            std::vector<CALL> reference = calls_of(c.stream, source, plain, dir);
            expect_same_calls(reference, calls_of(c.stream, source, 0, dir), what);
            failed += reference.back().result < 0;
            if (HasFailure()) return;
        }
    EXPECT_GT(failed, (int)cases.size());  // most of the damage is seen
    // The whole stream gives the records it was made of, and then the end.
    std::string got;
    std::vector<CALL> whole = calls_of(good, MEMORY, 0, dir);
    for (const CALL &c : whole) got += c.bytes;
    EXPECT_TRUE(got == body);
    EXPECT_EQ(whole.back().result, 0);
    EXPECT_EQ(whole.back().text, "");
}

// A file that fails to read at the start, inside a window or many windows
// in: the same results and the same report of the failed read.
TEST_F(StreamWorker, AFileThatCannotBeReadFailsAsInTurn) {
    const std::string good = zlib_stream(records(20000));
    for (size_t at : {(size_t)0, (size_t)1, (size_t)5000, (size_t)70000, good.size() / 2, good.size() - 2}) {
        std::vector<CALL> reference = calls_of(good, FAILING, plain, dir, at);
        ASSERT_EQ(reference.back().result, -1);
        ASSERT_EQ(reference.back().text, "error 5 detected while trying to fill buffer from file 'stream'\n");
        expect_same_calls(reference, calls_of(good, FAILING, 0, dir, at), "read fails at " + std::to_string(at));
    }
}

struct READ {
    std::vector<std::string> labels;  // {"FAILED"} for a failed read
    std::string log;
    bool operator==(const READ &o) const { return labels == o.labels && log == o.log; }
};

READ read_document(const std::string &path, size_t ahead_from) {
    KNOB<size_t> knob(INFLATE::ahead_from, ahead_from);
    flush_repeated_reports();  // so that a report equal to the last is written again
    LogCapture log;
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(path.c_str(), nullptr);
    delete READ_OBJECT_LIST::get_comment();
    READ r{{"FAILED"}, ""};
    if (l) {
        r.labels.clear();
        for (int i = 0; i < l->get_len(); i++) r.labels.push_back(static_cast<TEST_OBJECT *>(l->get(i))->label);
    }
    delete l;
    r.log = log.text();
    return r;
}

std::vector<std::string> native_corpus() {
    std::vector<std::string> v;
    const std::string dir = VELM_SOURCE_DIR "/tests/objects/corpus";
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string p = dir + "/" + e->d_name;
            if (e->d_name[0] != '.' && slurp(p).compare(0, 13, "!VELM 2.4 nat") == 0) v.push_back(p);
        }
        closedir(d);
    }
    return v;
}

// Documents read by the reader: every native document of the test corpus
// (comments, palettes and records this layer does not load among them)
// and a large one damaged in the ways a file is: the same objects, the
// same reports at the same lines, inflated ahead or in turn.
TEST_F(StreamWorker, DocumentsReadAheadAsInTurn) {
    std::vector<std::string> paths = native_corpus();
    ASSERT_GE(paths.size(), 20u);
    const std::string body = records(30000);
    const std::string good = zlib_stream(body);
    ASSERT_GE(good.size(), INFLATE::ahead_from);
    struct CASE {
        std::string name, stream;
    } cases[] = {
        {"whole.vlm", good},
        {"cut_early.vlm", good.substr(0, 3000)},
        {"cut_late.vlm", good.substr(0, good.size() * 7 / 8)},
        {"cut_in_checksum.vlm", good.substr(0, good.size() - 2)},
        {"changed.vlm", good.substr(0, good.size() / 3) + "\x5a\xa5" + good.substr(good.size() / 3 + 2)},
        {"bad_checksum.vlm", good.substr(0, good.size() - 1) + (char)(good.back() ^ 0x40)},
        // A record the reader fails early, while the worker is windows
        // ahead: the reader is gone long before the stream ends.
        {"bad_record.vlm", zlib_stream("\n[05 1 2 3 4 'a']\n[05 1 2 ]\n" + body)},
    };
    for (const CASE &c : cases) {
        spill(dir.file(c.name), head + c.stream);
        paths.push_back(dir.file(c.name));
    }
    for (const std::string &p : paths) {
        READ reference = read_document(p, plain);
        READ ahead = read_document(p, 0);
        EXPECT_TRUE(ahead == reference) << p << "\nin turn:\n" << reference.log << "ahead:\n" << ahead.log;
    }
    // The large ones are read ahead without the knob; hand-made answers.
    READ whole = read_document(dir.file("whole.vlm"), INFLATE::ahead_from);
    ASSERT_EQ(whole.labels.size(), 30000u);
    EXPECT_EQ(whole.labels[12345], label_of(12345));
    EXPECT_EQ(whole.log, "");
    READ bad = read_document(dir.file("bad_record.vlm"), INFLATE::ahead_from);
    EXPECT_EQ(bad.labels, std::vector<std::string>{"FAILED"});
    EXPECT_NE(bad.log.find(" at line 4 of file " + dir.file("bad_record.vlm")), std::string::npos) << bad.log;
}

// A document on a disk that fails under the reader.
FAILING_FILE *failing_document;
FILE *open_failing(const char *, DWIN *, int *is_pipe, int *handled) {
    *is_pipe = 0;
    *handled = 1;
    failing_document->pos = 0;
    return failing_document->open();
}

TEST_F(StreamWorker, ADocumentThatCannotBeReadReportsAsInTurn) {
    const std::string doc = head + zlib_stream(records(20000));
    for (size_t at : {head.size() + 1, (size_t)90000, doc.size() - 3}) {
        FAILING_FILE f{doc, 0, at};
        failing_document = &f;
        KNOB<IMPORT_OPEN_HOOK> hook(import_open_hook, open_failing);
        READ reference = read_document("disk.vlm", plain);
        EXPECT_NE(reference.log.find("error 5 detected while trying to fill buffer from file 'disk.vlm' at line"),
                  std::string::npos)
            << reference.log;
        READ ahead = read_document("disk.vlm", 0);
        EXPECT_TRUE(ahead == reference) << "read fails at " << at << "\n" << reference.log << ahead.log;
    }
}

// ---------------------------------------------------------------- writing

// Saves objects 0 .. n-1 of the test kind; the result of finish().
int save(const std::string &path, int n, WRITE_OBJECT_LIST::DEFLATE_WORKER_USE use, bool dense = false) {
    KNOB<WRITE_OBJECT_LIST::DEFLATE_WORKER_USE> knob(WRITE_OBJECT_LIST::deflate_worker_use, use);
    DDEV ddev;
    WRITE_OBJECT_LIST w(path.c_str(), DATA_FILE_NATIVE, nullptr);
    if (w.file_error()) return -1;
    for (int i = 0; i < n; i++) {
        TEST_OBJECT o(&ddev, nullptr, (float)i, 2.5f, -3, 4, label_of(i, dense));
        o.save_object(&w);
    }
    return w.finish();
}

const WRITE_OBJECT_LIST::DEFLATE_WORKER_USE uses[] = {WRITE_OBJECT_LIST::WORKER_FOR_LARGE,
                                                      WRITE_OBJECT_LIST::WORKER_ALWAYS};

// A document smaller than the stage, one about as large and one of many
// stages, compressed beside the writer: byte for byte the file of the
// writer alone, and it reads back as written.
TEST_F(StreamWorker, ASaveBesideTheWriterWritesTheSameBytes) {
    for (int n : {3, 2000, 2100, 30000}) {
        std::string reference = dir.file("plain.vlm");
        ASSERT_EQ(save(reference, n, WRITE_OBJECT_LIST::WORKER_NEVER), 0);
        for (auto use : uses) {
            std::string p = dir.file("worker.vlm");
            ASSERT_EQ(save(p, n, use), 0);
            EXPECT_TRUE(slurp(p) == slurp(reference)) << n << " objects, use " << use;
            READ back = read_document(p, plain);
            ASSERT_EQ(back.labels.size(), (size_t)n);
            EXPECT_EQ(back.labels[n - 1], label_of(n - 1));
            EXPECT_EQ(back.log, "");
        }
    }
}

// The file can grow no more than this while it lives (writes past it fail
// with EFBIG), as on a disk that is full.
struct FILE_SIZE_LIMIT {
    rlimit saved;
    void (*saved_handler)(int);
    explicit FILE_SIZE_LIMIT(rlim_t bytes) {
        saved_handler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit r = saved;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FILE_SIZE_LIMIT() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, saved_handler);
    }
};

int files_in(const std::string &path) {
    int n = 0;
    if (DIR *d = opendir(path.c_str())) {
        while (dirent *e = readdir(d)) n += strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
        closedir(d);
    }
    return n;
}

// A write that fails under the worker, early in the save, at its last
// stages or when it is finished: reported once from the writer's thread as
// the writer alone reports it, the save fails, and the old file is as it
// was.  The compressed bytes go to the file 64 KB at a time: a limit inside
// each of those writes, for a document of many stages and for one of three
// dense stages, whose one write falls in the compression of its last.
TEST_F(StreamWorker, AFailedWriteIsReportedOnceAndKeepsTheOldFile) {
    const std::string p = dir.file("doc.vlm");
    ASSERT_EQ(save(p, 10, WRITE_OBJECT_LIST::WORKER_NEVER), 0);
    const std::string old = slurp(p);
    const std::string report = "error 27 detected while trying to write to file '" + p + "'\n";
    struct DOC {
        int n;
        bool dense;
    } docs[] = {{30000, false}, {1800, true}};
    for (const DOC &d : docs) {
        ASSERT_EQ(save(dir.file("whole.vlm"), d.n, WRITE_OBJECT_LIST::WORKER_NEVER, d.dense), 0);
        const size_t whole = slurp(dir.file("whole.vlm")).size();
        unlink(dir.file("whole.vlm").c_str());
        std::vector<size_t> limits{whole - 100};
        for (size_t l = 1000; l < whole; l += 65536) limits.push_back(l);
        for (size_t limit : limits) {
            std::string reference;
            for (auto use : {WRITE_OBJECT_LIST::WORKER_NEVER, WRITE_OBJECT_LIST::WORKER_FOR_LARGE,
                             WRITE_OBJECT_LIST::WORKER_ALWAYS}) {
                flush_repeated_reports();
                LogCapture log;
                int rc;
                {
                    FILE_SIZE_LIMIT full(limit);
                    rc = save(p, d.n, use, d.dense);
                }
                std::string what = std::to_string(d.n) + " objects, limit " + std::to_string(limit) + ", use " +
                                   std::to_string(use);
                EXPECT_NE(rc, 0) << what;
                std::string text = log.text();
                size_t at = text.find(report);
                EXPECT_NE(at, std::string::npos) << what << "\n" << text;
                EXPECT_EQ(text.find(report, at + 1), std::string::npos) << what << ": reported twice\n" << text;
                if (use == WRITE_OBJECT_LIST::WORKER_NEVER)
                    reference = text;
                else
                    EXPECT_EQ(text, reference) << what;
                EXPECT_TRUE(slurp(p) == old) << what;
                EXPECT_EQ(files_in(dir.path()), 1) << what;  // no temporary file is left
                if (HasFailure()) return;
            }
        }
    }
}

}  // namespace
