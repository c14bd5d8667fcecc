// Helpers for the settings tests: run settings text through the file
// processor, capture what the reports write, and run code that is expected
// to stop the program in a child process.
#ifndef VELM_TESTS_SETTINGS_UTIL_H
#define VELM_TESTS_SETTINGS_UTIL_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "settings/err_log.h"
#include "settings/parser.h"

// Sends every report to a temporary file for the life of the object.
class CapturedLog {
  public:
    CapturedLog() : saved_(err_log) {
        fp_ = tmpfile();
        err_log = fp_;
    }
    ~CapturedLog() {
        err_log = saved_;
        fclose(fp_);
    }
    std::string text() const {
        fflush(fp_);
        long end = ftell(fp_);
        std::string s(end, '\0');
        rewind(fp_);
        size_t got = fread(s.data(), 1, end, fp_);
        s.resize(got);
        fseek(fp_, 0, SEEK_END);
        return s;
    }
    bool has(const std::string &needle) const { return text().find(needle) != std::string::npos; }

  private:
    FILE *saved_;
    FILE *fp_;
};

// Processes settings text as if it were a file of the given name.
inline void run_settings(const std::string &text, const char *name = "test.ini") {
    std::string copy = text;
    FILE *fp = fmemopen(copy.data(), copy.size(), "r");
    PARSER::process_file(fp, name);
    fclose(fp);
}

// The value a top-level or dotted variable holds.
inline PARSER::VALUE settings_value(const char *name) {
    return PARSER::symbol_table.get_value(name);
}

// Compiles and runs one statement; its value.
inline PARSER::VALUE eval_line(const std::string &line) {
    std::string copy = line + "\n";
    FILE *fp = fmemopen(copy.data(), copy.size(), "r");
    const char *saved_name = PARSER::fname;
    int saved_cnt = PARSER::line_cnt;
    PARSER::fname = "expr";
    PARSER::line_cnt = 0;
    PARSER::lookahead = -2;
    PARSER::TOKEN tokens[PARSER::MAX_LINE_TOKENS + 2];
    PARSER::TOKEN list[PARSER::MAX_LINE_TOKENS + 1];
    int n = PARSER::read_line(fp, tokens);
    int m = PARSER::rev_pol(list, n, tokens);
    PARSER::VALUE v = PARSER::exec_rev_pol(m, list);
    fclose(fp);
    PARSER::fname = saved_name;
    PARSER::line_cnt = saved_cnt;
    return v;
}

// A value as "i:3", "f:3.5", "s:text" or "void".
inline std::string describe(const PARSER::VALUE &v) {
    char buf[64];
    switch (v.get_value_type()) {
    case PARSER::VALUE::INT_VALUE:
        snprintf(buf, sizeof buf, "i:%d", v.get_int());
        return buf;
    case PARSER::VALUE::FLOAT_VALUE:
        snprintf(buf, sizeof buf, "f:%g", v.get_float());
        return buf;
    case PARSER::VALUE::STR_VALUE:
        return std::string("s:") + v.get_str();
    }
    return "void";
}

struct ChildResult {
    bool exited = false;
    int status = -1;
    std::string log;
};

// Runs fn in a child process whose reports go to a fresh log file.
inline ChildResult run_in_child(const std::function<void()> &fn) {
    char path[] = "/tmp/velm-settings-log-XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    fflush(nullptr);
    ChildResult r;
    pid_t pid = fork();
    if (pid == 0) {
        err_log = fopen(path, "w");
        fn();
        fflush(err_log);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.exited = WIFEXITED(status);
    r.status = r.exited ? WEXITSTATUS(status) : -1;
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    r.log = ss.str();
    unlink(path);
    return r;
}

#endif
