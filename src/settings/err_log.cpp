#include "settings/err_log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

FILE *err_log = nullptr;
char *err_log_name = nullptr;
FILE *debug_fp = nullptr;

static void vwrite(FILE *fp, const char *format, va_list ap) {
    vfprintf(fp, format, ap);
}

void x_report_error(const char *function, int line, const char *file, const char *format, ...) {
    FILE *fp = err_log ? err_log : stderr;
    fprintf(fp, "func '%s', line %d, file '%s' : ", function, line, file);
    va_list ap;
    va_start(ap, format);
    vwrite(fp, format, ap);
    va_end(ap);
    fflush(fp);
}

// Ends the process at once: nothing of the program runs after it (no
// destructors, no atexit handlers); the reports are already on disk.
void xabort(int status) {
    if (err_log)
        fflush(err_log);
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
    fprintf(err_log, "\n*** %s", ctime(&now));
    fflush(err_log);
}

void report(const char *format, ...) {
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
