/*
 * Reads the leading words that begin with '-' and turns their letters into global settings, debug
 * outputs and calls into the screen and printing code. Letters can share a word, as in "-ijv",
 * until one that takes a value uses up the rest of it. A bad letter, an unreadable number or an
 * output that cannot be opened ends the program with status 1. On return debug_tty is open, on
 * "/dev/null" if nothing else was asked for.
 */
#include "editor/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "raster/screen.h"
#include "settings/err_log.h"

char *name_of_exec_file = nullptr;
int launch_dir_len = 0;
int display_raw_mouse_status_flg = 0;

int dump_edit_object_list_flag = 0;
FILE *debug_tty = nullptr;
char *debug_tty_name = nullptr;
int allow_missing_init_control_frame = 0;

namespace {

[[noreturn]] void fail(const char *msg) {
    fputs(msg, stderr);
    exit(1);
}

// Reads a number with base detection; characters after it are ignored.
// No digit at all is an error.
long read_number(const char *text, const char *what) {
    char *end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose the base: "0x10" gives 16, "010" gives 8 and "10" gives 10.
    // end stays at text when no digit was read, which is the error case below.
    long v = strtol(text, &end, 0);
    if (end == text) {
        fprintf(stderr, "invalid number specified as %s\n", what);
        exit(1);
    }
    return v;
}

// The value of a flag: the rest of the word, one '=' right after the
// letter skipped.
const char *flag_value(const char *p) {
    // Both "-c3" and "-c=3" therefore yield "3".
    return *p == '=' ? p + 1 : p;
}

void open_debug_file(const char *word_rest) {
    printf("str = '%s'\n", word_rest);
    if (debug_fp)
        fail("log file descriptor 'debug_fp' is already alocated\n");
    debug_fp = fopen("debug", "w");
    if (!debug_fp) {
        fprintf(stderr, "error %d detected while trying to open log file 'debug' for writing\n", errno);
        exit(1);
    }
}

void open_debug_tty(const char *word_rest, const char *path) {
    printf("str = '%s'\n", word_rest);
    if (debug_tty)
        fail("log file descriptor 'debug_tty' is already alocated\n");
    debug_tty = fopen(path, "w");
    if (!debug_tty) {
        fprintf(stderr, "error %d detected while trying to open debug tty '%s' for writing\n", errno, path);
        exit(1);
    }
    // The name is a heap copy, so the old one can be freed here; free accepts the null it holds at
    // first.
    free(debug_tty_name);
    debug_tty_name = strdup(path);
}

} // namespace

void parse_command_line(int argc, char **argv) {
    name_of_exec_file = argc > 0 ? argv[0] : nullptr;
    // The first word without a leading '-' stops the parsing, and so does an empty word. A lone
    // "-" has no letters and is passed over.
    for (int w = 1; w < argc && argv[w][0] == '-'; ++w) {
        const char *p = argv[w] + 1;
        while (*p) {
            const char *letter = p;
            int c = tolower((unsigned char)*p++);
            switch (c) {
            case 'a':
            case 'o':
                break;
            case 'c':
                data_encoding_type = (int)read_number(flag_value(p), "data_encoding_type");
                // A flag with a value takes the rest of the word, so p is set to the empty string
                // to end the letter loop.
                p = "";
                break;
            case 'd':
                // "-d-/dev/tty1" opens that path as the debug terminal and uses up the word. A
                // plain "d" opens the file "debug", and the letters after it are still read as
                // flags.
                if (*p == '-') {
                    open_debug_tty(letter, p + 1);
                    p = "";
                } else {
                    open_debug_file(letter);
                }
                break;
            case 'h':
                read_number(flag_value(p), "char_hight");
                X_FATAL("this section of code is currently under review\n");
            case 'w':
                read_number(flag_value(p), "char_width");
                X_FATAL("this section of code is currently under review\n");
            case 'i':
                display_raw_mouse_status_flg = 1;
                break;
            case 'j':
                show_invalid_connections_flg = 1;
                break;
            case 'l':
                set_linear_screen_map(1);
                break;
            case 'm':
                set_show_line_page_map(1);
                break;
            case 'n':
                set_x11_display_name(flag_value(p));
                p = "";
                break;
            case 'p':
                print_dest_flag = 0;
                break;
            case 'u': {
                const char *v = flag_value(p);
                const char *comma = strchr(v, ',');
                if (comma)
                    read_number(comma + 1, "mouse type");
                p = "";
                break;
            }
            case 'v':
                dump_edit_object_list_flag = 1;
                break;
            case 'x':
                set_screen_line_buffer_width((int)read_number(flag_value(p), "screen line buffer width"));
                p = "";
                break;
            case 'z':
                allow_missing_init_control_frame = 1;
                break;
            default:
                // letter still points at the character as typed, while c has been made lower case.
                fprintf(stderr, "invalid flag '%c'\n", *letter);
                exit(1);
            }
        }
    }
    if (!debug_tty) {
        debug_tty = fopen("/dev/null", "w");
        if (!debug_tty) {
            fprintf(stderr, "error %d detected while trying to open debug tty '%s' for writing\n", errno, "/dev/null");
            exit(1);
        }
        debug_tty_name = strdup("/dev/null");
    }
}
