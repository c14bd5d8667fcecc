/*
 * Writes failure reports to the error log, or to stderr while no log is open, and holds back long
 * rows of equal ones. x_report_error formats the message, offers it to the innermost capture, then
 * compares it with the shared row to decide between writing and counting. flush_repeated_reports
 * ends the row and prints its count; plain reports, xabort and normal exit all call it, so a
 * pending count is not lost. Captures form a linked list through their outer pointers, and a
 * shared counter suspends capturing.
 */
#include "settings/err_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

FILE *err_log = nullptr;
char *err_log_name = nullptr;
FILE *debug_fp = nullptr;

__attribute__((format(printf, 2, 0))) static void vwrite(FILE *fp, const char *format, va_list ap) {
    vfprintf(fp, format, ap);
}

namespace {

// The row of equal reports being written: where it comes from, its
// message, the stream it goes to, how often it was written and held back.
struct REPORT_ROW {
    std::string function;
    std::string file;
    int line = 0;
    std::string message;
    FILE *fp = nullptr;
    int written = 0;
    long held_back = 0;
};
REPORT_ROW row;

REPORT_CAPTURE *innermost_capture = nullptr;
// A counter and not a flag, so ASIDE objects can nest: with two alive it is 2, and capturing
// resumes when both are gone.
int captures_aside = 0;

__attribute__((format(printf, 1, 0))) std::string format_message(const char *format, va_list ap) {
    char small[512];
    va_list again;
    // The first vsnprintf uses up ap, so a second formatting pass needs its own copy of the
    // arguments.
    va_copy(again, ap);
    int n = vsnprintf(small, sizeof small, format, ap);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    // n leaves out the terminator, so 511 characters still fit in the 512 bytes, while 512 need
    // the second pass. That pass gets one extra byte for the terminator, which is cut off
    // afterwards.
    if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, n);
    } else {
        out.resize(static_cast<size_t>(n) + 1);
        vsnprintf(&out[0], out.size(), format, again);
        out.resize(n);
    }
    va_end(again);
    return out;
}

}   // namespace

void flush_repeated_reports() {
    // A row whose stream was replaced meanwhile (a new log) ends silently.
    FILE *fp = err_log ? err_log : stderr;
    if (row.held_back > 0 && row.fp == fp) {
        fprintf(fp, "... repeated %ld times\n", row.held_back);
        fflush(fp);
    }
    // The row ends even if nothing was held back, so an equal report that follows starts again
    // from a count of 1.
    row.written = 0;
    row.held_back = 0;
    row.function.clear();
    row.file.clear();
    row.message.clear();
    row.fp = nullptr;
}

void x_report_error(const char *function, int line, const char *file, const char *format, ...) {
    FILE *fp = err_log ? err_log : stderr;
    va_list ap;
    va_start(ap, format);
    std::string message = format_message(format, ap);
    va_end(ap);
    if (!function)
        function = "";
    if (!file)
        file = "";
    // Done before the repeat check, so a command still learns its reason when the log holds that
    // report back. A message of nothing but line ends leaves the text empty, and the next report
    // can fill it.
    if (innermost_capture && captures_aside == 0 && innermost_capture->text.empty()) {
        std::string &t = innermost_capture->text;
        t = message;
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
            t.pop_back();
    }
    if (row.fp == fp && row.written > 0 && row.line == line && row.function == function && row.file == file &&
        row.message == message) {
        // Of 13 equal reports in a row 10 are written and 3 are counted; the flush then prints
        // "... repeated 3 times".
        if (row.written >= REPORT_REPEATS_WRITTEN) {
            ++row.held_back;
            return;
        }
        ++row.written;
    } else {
        flush_repeated_reports();
        row.function = function;
        row.file = file;
        row.line = line;
        row.message = message;
        row.fp = fp;
        row.written = 1;
    }
    fprintf(fp, "func '%s', line %d, file '%s' : ", function, line, file);
    // Written as raw bytes because the message is already formatted and a '%' in it must not be
    // interpreted again.
    fwrite(message.data(), 1, message.size(), fp);
    fflush(fp);
}

// Ends the process at once: nothing of the program runs after it (no
// destructors, no atexit handlers); the reports are already on disk.
void xabort(int status) {
    flush_repeated_reports();
    if (err_log)
        fflush(err_log);
    // _exit does not flush stdio buffers, so the open streams are flushed by hand first.
    if (debug_fp)
        fflush(debug_fp);
    fflush(stderr);
    _exit(status);
}

void init_err_log(const char *name) {
    free(err_log_name);
    err_log_name = strdup(name);
    if (err_log)
        fclose(err_log);
    err_log = fopen(name, "a");
    if (!err_log) {
        fprintf(stderr, "error %d detected while trying to open `%s` as err_log file\n", errno, name);
        xabort(1);
    }
    time_t now = time(nullptr);
    // ctime's text ends in a newline of its own, so the format adds none at the end.
    fprintf(err_log, "\n*** %s", ctime(&now));
    fflush(err_log);
    static bool flush_at_exit = false;
    // Registered once, however often the log is reopened. Handlers run in reverse order of
    // registration, so when this is called after start-up the flush comes before row is destroyed.
    if (!flush_at_exit) {
        flush_at_exit = true;
        atexit(flush_repeated_reports);
    }
}

void report(const char *format, ...) {
    // Ends the pending row first, so its count appears ahead of this text in the log.
    flush_repeated_reports();
    FILE *fp = err_log ? err_log : stderr;
    va_list ap;
    va_start(ap, format);
    vwrite(fp, format, ap);
    va_end(ap);
    fflush(fp);
}

void debug(const char *format, ...) {
    if (!debug_fp)
        return;
    va_list ap;
    va_start(ap, format);
    vwrite(debug_fp, format, ap);
    va_end(ap);
    fflush(debug_fp);
}

REPORT_CAPTURE::REPORT_CAPTURE() : outer(innermost_capture) { innermost_capture = this; }

REPORT_CAPTURE::~REPORT_CAPTURE() {
    // Captures end in the order they began; one ended out of turn still
    // leaves the chain whole.
    if (innermost_capture == this) {
        innermost_capture = outer;
        return;
    }
    // Looks for the capture that points at this one and links it to the next outer one, so no
    // pointer to the destroyed object stays in the chain.
    for (REPORT_CAPTURE *c = innermost_capture; c; c = c->outer)
        if (c->outer == this) {
            c->outer = outer;
            return;
        }
}

REPORT_CAPTURE::ASIDE::ASIDE() { captures_aside++; }
REPORT_CAPTURE::ASIDE::~ASIDE() { captures_aside--; }
