// Failure reports, the error log and the debug file.
//
// Every report names the reporting function (as the compiler spells its
// full signature), the source line and the source file.  Use X_REPORT for a
// warning and X_FATAL for a report followed by xabort(1).
//
// A fault in a loop must not fill the disk: the same report from the same
// place (function, line, file and message) is written REPORT_REPEATS_WRITTEN
// times in a row and then held back; the next different report, the end of
// the running script text (flush_repeated_reports), a plain report (a
// script's print output, so the count stands where the row ended) or the
// end of the program writes one line "... repeated N times" with the
// number held back.
#ifndef VELM_SETTINGS_ERR_LOG_H
#define VELM_SETTINGS_ERR_LOG_H

#include <cstdio>
#include <string>

#define VELM_PRINTF(f, a) __attribute__((format(printf, f, a)))

extern FILE *err_log;
extern char *err_log_name;
extern FILE *debug_fp;

void x_report_error(const char *function, int line, const char *file, const char *format, ...) VELM_PRINTF(4, 5);
[[noreturn]] void xabort(int status);
void init_err_log(const char *name);
void report(const char *format, ...) VELM_PRINTF(1, 2);
void debug(const char *format, ...) VELM_PRINTF(1, 2);

constexpr int REPORT_REPEATS_WRITTEN = 10;
// Writes the count of a row of reports held back, if any, and ends the row.
void flush_repeated_reports();

// While one lives, the text of the first warning reported (without its
// header and final newline) is kept, so that a command that failed can
// tell the user why, as the error log does.  Captures nest: the innermost
// takes the reports.
class REPORT_CAPTURE {
  public:
    REPORT_CAPTURE();
    ~REPORT_CAPTURE();
    REPORT_CAPTURE(const REPORT_CAPTURE &) = delete;
    REPORT_CAPTURE &operator=(const REPORT_CAPTURE &) = delete;
    const std::string &first() const { return text; }

    // Reports made while one of these lives are no reason of a failure
    // (warnings a library gives and goes on); the capture passes them by.
    class ASIDE {
      public:
        ASIDE();
        ~ASIDE();
        ASIDE(const ASIDE &) = delete;
        ASIDE &operator=(const ASIDE &) = delete;
    };

  private:
    friend void x_report_error(const char *, int, const char *, const char *, ...);
    REPORT_CAPTURE *outer;
    std::string text;
};

#define X_REPORT(...) x_report_error(__PRETTY_FUNCTION__, __LINE__, __FILE__, __VA_ARGS__)
#define X_FATAL(...)                                                                                                   \
    do {                                                                                                               \
        x_report_error(__PRETTY_FUNCTION__, __LINE__, __FILE__, __VA_ARGS__);                                          \
        xabort(1);                                                                                                     \
    } while (0)

#endif
