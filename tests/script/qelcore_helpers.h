// Test helpers for the QEL core: capture of the report channel, and
// compiling and running expression lines without the statement parser.
#ifndef VELM_TESTS_SCRIPT_QELCORE_HELPERS_H
#define VELM_TESTS_SCRIPT_QELCORE_HELPERS_H

#include <cstdio>
#include <string>
#include <unistd.h>

#include "script/qel.h"
#include "settings/err_log.h"

// Sends reports and script output to a temporary file while alive.
class LOG_CAPTURE {
  public:
    LOG_CAPTURE() : old(err_log), fp(tmpfile()) { err_log = fp; }
    ~LOG_CAPTURE() {
        err_log = old;
        fclose(fp);
    }
    std::string text() {
        fflush(fp);
        std::string s;
        rewind(fp);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
            s.append(buf, n);
        fseek(fp, 0, SEEK_END);
        return s;
    }
    void clear() {
        fflush(fp);
        if (ftruncate(fileno(fp), 0) == 0)
            rewind(fp);
    }
    bool has(const std::string &needle) { return text().find(needle) != std::string::npos; }

  private:
    FILE *old;
    FILE *fp;
};

// Compiles every line of a text as an expression; all lines but the last
// drop their value ("<<void>>"), so the last line's value is left on the
// stack.  Null when the compilation failed.
inline QEL::STATEMENT *compile_lines(const char *text, bool keep_last = true) {
    QEL::init();
    QEL::IFILE in(text);
    QEL::IFILE_SCOPE scope(&in);
    QEL::SCRIPT_GUARD guard;
    QEL::STATEMENT *all = new QEL::STATEMENT;
    try {
        QEL::TOKEN line[QEL::MAX_LINE_TOKENS];
        QEL::TOKEN out[QEL::MAX_LINE_TOKENS];
        bool pending_void = false;
        int n;
        while ((n = QEL::read_line(line)) > 0) {
            if (pending_void)
                all->append(QEL::tok_exec_void);
            int m = QEL::rev_pol(out, n, line);
            for (int i = 0; i < m; ++i)
                all->append(out[i]);
            pending_void = true;
        }
        if (pending_void && !keep_last)
            all->append(QEL::tok_exec_void);
    } catch (QEL::SCRIPT_ERROR &) {
        delete all;
        return nullptr;
    }
    return all;
}

struct RUN_RESULT {
    bool compiled = false;
    int ok = 0;
    QEL::VALUE value;   // the last line's value (invalid when none)
    bool has_value = false;
};

// Compiles and runs the lines; the stack is back at its level afterwards.
inline RUN_RESULT run_lines(const char *text) {
    RUN_RESULT r;
    int before = QEL::eval.level;
    QEL::STATEMENT *s = compile_lines(text);
    if (!s)
        return r;
    r.compiled = true;
    r.ok = s->execute();
    if (r.ok && QEL::eval.level > before) {
        QEL::TOKEN t = QEL::eval.pop_value();
        if (!t.is_error()) {
            r.value = t.value;
            r.has_value = true;
        }
    }
    QEL::eval.cut_to(before);
    delete s;
    return r;
}

#endif
