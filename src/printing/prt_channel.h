// The output channel of a printed sheet: where its bytes go (a command
// reading a pipe, a file, the spooler, numbered files under the -p flag, or
// nowhere) and the buffered write loop the drivers call.
#ifndef VELM_PRINTING_PRT_CHANNEL_H
#define VELM_PRINTING_PRT_CHANNEL_H

#include <cstdio>
#include <string>
#include <sys/types.h>

#include "settings/err_log.h"

// 1 at start; the command-line flag "p" sets it to 0 (numbered files).
extern int print_dest_flag;
// The stream of the sheet being printed (pipe or file), null between
// sheets.
extern FILE *lpr;
// Passed as the path of a sheet that has no destination at all: the file
// drivers (which open their own file) and test surfaces.  Writes are
// dropped.
extern const char *const no_print_destination;

// A regular file written beside its final name and renamed over it only
// when everything was written and closed, so a failed print never leaves a
// partial file under the chosen name.  Paths that exist and are not
// regular files (devices, pipes) are written in place.
class PRINT_FILE {
  public:
    PRINT_FILE() = default;
    ~PRINT_FILE();  // discards an uncommitted file
    PRINT_FILE(const PRINT_FILE &) = delete;
    PRINT_FILE &operator=(const PRINT_FILE &) = delete;

    // The descriptor, or -1 with errno set.
    int open(const char *path);
    // Closes (the stream when one was made with fdopen, else the
    // descriptor) and renames into place; -1 with errno set when either
    // failed, the file then being removed.
    int commit(FILE *stream);
    // Closes and removes what was written.
    void discard(FILE *stream);
    int get_fd() const { return fd; }
    const std::string &get_target() const { return target; }

  private:
    int fd = -1;
    bool in_place = false;
    std::string target, temp;
};

class PRINTER_CHANNEL {
  public:
    PRINTER_CHANNEL();
    ~PRINTER_CHANNEL();
    PRINTER_CHANNEL(const PRINTER_CHANNEL &) = delete;
    PRINTER_CHANNEL &operator=(const PRINTER_CHANNEL &) = delete;

    // Opens the sheet's destination: a path beginning with "!" runs the
    // rest as a shell command (unless a file of that very name exists),
    // another path names a file, a null or empty path the spooler "lpr"
    // (or numbered files when print_dest_flag is 0).  0, or -1 reported.
    int open_destination(const char *path);
    // Ends the sheet: writes what is buffered, closes the stream, waits
    // for the command and checks its exit, or renames the file into place.
    // With abandon set (the sheet failed) a file is removed instead.
    // 0, or -1 reported.
    int close_destination(int abandon);

    int open_printer_channel();
    int close_printer_channel();
    int own_write(const void *data, int len);
    int own_write_str(const char *format, ...) VELM_PRINTF(2, 3);
    int own_write_via_OS(const void *data, int len);
    int own_write_direct(const void *data, int len);

    int has_failed() const { return failed; }
    // Marks the sheet failed without a report of its own (the caller
    // reported).
    void set_failed() { failed = 1; }
    const char *get_path() const { return path; }
    int get_descriptor() const { return descriptor; }
    // The private directory of the numbered files of this run (empty until
    // the first one is made).
    static const std::string &numbered_file_dir();

  private:
    int flush_buffer();
    int write_loop(const unsigned char *data, long len);
    void ignore_sigpipe();
    void restore_sigpipe();

    int file_counter = -1;
    int descriptor = -1;
    char path[128] = {};
    int channel_opened = 0;

    int failed = 0;
    int no_destination = 0;
    pid_t child = -1;  // the command or spooler reading the pipe
    std::string command;
    PRINT_FILE file;
    int sigpipe_saved = 0;
    void (*old_sigpipe)(int) = nullptr;
    unsigned char *buff = nullptr;  // one burst's worth, written when full
    int buff_len = 0;
};

#endif
