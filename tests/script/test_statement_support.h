// Running QEL texts in tests and collecting what they write.
#ifndef VELM_TESTS_SCRIPT_STATEMENT_SUPPORT_H
#define VELM_TESTS_SCRIPT_STATEMENT_SUPPORT_H

#include <cstdio>
#include <string>

#include "script/qel.h"
#include "script/qel_ini.h"
#include "settings/err_log.h"

// Points the report channel at a temporary file while it lives.
class ReportCapture {
  public:
    ReportCapture() : saved_(err_log), file_(std::tmpfile()) { err_log = file_; }
    ~ReportCapture() {
        err_log = saved_;
        std::fclose(file_);
    }
    ReportCapture(const ReportCapture &) = delete;
    ReportCapture &operator=(const ReportCapture &) = delete;
    // Everything written so far.
    std::string all() const {
        std::fflush(file_);
        std::string s;
        long pos = std::ftell(file_);
        std::rewind(file_);
        int c;
        while ((c = std::fgetc(file_)) != EOF)
            s += static_cast<char>(c);
        std::fseek(file_, pos, SEEK_SET);
        return s;
    }
    // The script's own output: everything but the failure reports, which
    // are the lines that begin with the report header.
    std::string out() const {
        std::string s = all(), r;
        size_t i = 0;
        while (i < s.size()) {
            size_t e = s.find('\n', i);
            e = e == std::string::npos ? s.size() : e + 1;
            std::string line = s.substr(i, e - i);
            if (line.compare(0, 6, "func '") != 0)
                r += line;
            i = e;
        }
        return r;
    }

  private:
    FILE *saved_;
    FILE *file_;
};

struct RunResult {
    int ok;
    std::string out;   // script output without failure reports
    std::string all;   // with them
};

inline RunResult run_qel(const std::string &text) {
    ReportCapture cap;
    int ok = QEL::execute_section(text.c_str());
    return RunResult{ok, cap.out(), cap.all()};
}

inline bool contains(const std::string &s, const std::string &part) { return s.find(part) != std::string::npos; }

#endif
