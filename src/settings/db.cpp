/*
 * Finds the program's directory, reads velm.ini from it when a setting is first asked for, and
 * hands out typed values from the parser's symbol table. set_launch_dir has to run before the
 * first look-up, because the path is built once and full_path_buff then marks the file as loaded.
 * The typed getters go through look_up, which ends the program on a missing key, while
 * x_exist_db_val only tests for one. A reload runs the parser over the same table again and turns
 * its fatal errors into a return value.
 */
#include "settings/db.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "settings/err_log.h"
#include "settings/parser.h"

char *launch_dir = nullptr;
char *full_path_buff = nullptr;

namespace {

// Uses malloc because set_launch_dir releases the old launch_dir with free.
char *heap_copy(const std::string &s) {
    char *p = (char *)malloc(s.size() + 1);
    if (!p) {
        fprintf(stderr, "could not allocate %d bytes for launch_dir buff\n", (int)s.size() + 1);
        xabort(1);
    }
    memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

bool read_self_exe(std::string &path) {
    for (size_t size = 1024; size <= 1024 * 1024; size += 1024) {
        std::string buf(size, '\0');
        ssize_t n = readlink("/proc/self/exe", buf.data(), size);
        if (n < 0)
            return false;
        // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
        // may hold only part of it. A result of 1023 bytes in 1024 is accepted; 1024 bytes leads
        // to another try with 2048.
        if ((size_t)n < size) {
            buf.resize(n);
            path = buf;
            return path.find('/') != std::string::npos;
        }
    }
    return false;
}

std::string working_dir() {
    for (size_t size = 1024;; size += 1024) {
        std::string buf(size, '\0');
        // Returning through c_str() cuts the string at getcwd's terminator and drops the unused
        // zero bytes.
        if (getcwd(buf.data(), size))
            return buf.c_str();
        if (errno != ERANGE) {
            fprintf(stderr, "error %d detected while trying to get the working directory\n", errno);
            xabort(1);
        }
    }
}

void load_on_first_use() {
    if (full_path_buff)
        return;
    const char *dir = launch_dir ? launch_dir : ".";
    int size = (int)strlen(dir) + 1 + (int)strlen("velm.ini") + 1;
    // Set before the file is processed, so a look-up made during processing finds it and does not
    // start a second load.
    full_path_buff = new (std::nothrow) char[size];
    if (!full_path_buff) {
        fprintf(stderr, "could not allocate %d bytes for full_path_buff\n", size);
        xabort(1);
    }
    snprintf(full_path_buff, size, "%s/velm.ini", dir);
    PARSER::process_file(full_path_buff);
}

PARSER::VALUE look_up(const char *key) {
    load_on_first_use();
    PARSER::VALUE v = PARSER::symbol_table.get_value(key);
    if (v.get_value_type() == PARSER::VALUE::VOID_VALUE)
        X_FATAL("could not find symbol '%s' in velm.ini\n", key);
    return v;
}

} // namespace

void set_launch_dir(const char *argv0) {
    std::string path;
    if (!read_self_exe(path)) {
        const char *name = argv0 ? argv0 : "";
        path = name[0] == '/' ? std::string(name) : working_dir() + "/" + name;
    }
    // A slash is present on either route: read_self_exe insists on one and the fallback supplies
    // one. With working directory "/home" and argv0 "./velm" the path "/home/./velm" becomes
    // "/home/.".
    path.resize(path.rfind('/'));
    free(launch_dir);
    launch_dir = heap_copy(path);
}

void get_db_val(const char *key, int &val) {
    val = look_up(key).get_int();
}

void get_db_val(const char *key, long &val) {
    val = look_up(key).get_int();
}

void get_db_val(const char *key, double &val) {
    val = look_up(key).get_float();
}

void get_db_val(const char *key, char *&val) {
    PARSER::VALUE v = look_up(key);
    // The text may lie inside v or in the scratch area shared by number conversions, so it is
    // copied while v is alive.
    const char *text = v.get_str();
    size_t n = strlen(text) + 1;
    val = new (std::nothrow) char[n];
    if (!val)
        X_FATAL("could not allocate %d bytes for string\n", (int)n);
    memcpy(val, text, n);
}

int x_exist_db_val(const char *key) {
    load_on_first_use();
    return PARSER::symbol_table.get_value(key).get_value_type() != PARSER::VALUE::VOID_VALUE;
}

namespace {
int generation = 0;
}

int settings_generation() { return generation; }

int reload_setup() {
    // Counted before reading, so an abandoned reload also tells holders of kept values to look
    // them up again.
    ++generation;
    const char *path = full_path_buff ? full_path_buff : "velm.ini";
    // An abandoned reload leaves the scopes as they were before it.
    PARSER::SYMBOL_TABLE *scope = PARSER::symbol_table_variable;
    PARSER::SYMBOL_TABLE *stk[PARSER::MAX_SCOPES + 1];
    memcpy(stk, PARSER::symbol_table_stk, sizeof stk);
    int stk_ptr = PARSER::symbol_table_stk_ptr;
    int include_depth = PARSER::include_depth;
    int ok = 1;
    // While this is above zero, PARSER::stop throws ABORT instead of ending the program.
    ++PARSER::recoverable_depth;
    try {
        PARSER::process_file(path);
    } catch (const PARSER::ABORT &) {
        PARSER::symbol_table_variable = scope;
        memcpy(PARSER::symbol_table_stk, stk, sizeof stk);
        PARSER::symbol_table_stk_ptr = stk_ptr;
        PARSER::include_depth = include_depth;
        // Drops a character still held from the abandoned file, which would otherwise become the
        // first one of the next file read.
        PARSER::lookahead = -2;
        X_REPORT("reload of settings file '%s' stopped at the error above; the values read so far are kept\n", path);
        ok = 0;
    }
    --PARSER::recoverable_depth;
    return ok;
}

void load_setup(void *) {
    reload_setup();
}
