#include "settings/err_log.h"

#include <gtest/gtest.h>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/tempdir.h"

// A fatal report leaves the whole line in the log and ends with status 1;
// a second run appends below the first one's header.
TEST(ErrLog, FatalReportIsOnDiskAndStatusIsOne) {
    TempDir dir;
    std::string log = dir.file("err_log");
    for (int run = 0; run < 2; ++run) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            init_err_log(log.c_str());
            X_FATAL("could not find symbol '%s' in velm.ini\n", "a.b");
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
    std::string text = dir.read("err_log");
    ASSERT_EQ(text.rfind("\n*** ", 0), 0u);
    size_t second = text.find("\n*** ", 1);
    ASSERT_NE(second, std::string::npos);
    size_t msg = text.find("line ");
    EXPECT_LT(msg, second);
    EXPECT_NE(text.find(" : could not find symbol 'a.b' in velm.ini\n"), std::string::npos);
    EXPECT_NE(text.find("func '"), std::string::npos);
}

// Without a debug file the text goes nowhere: not into the error log, not to
// standard output or standard error, and no file appears.
TEST(ErrLog, DebugWithoutFileWritesNothing) {
    ASSERT_EQ(debug_fp, nullptr);
    TempDir dir;
    std::string log = dir.file("err_log");
    FILE *saved = err_log;
    err_log = fopen(log.c_str(), "w");
    ASSERT_NE(err_log, nullptr);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    debug("nothing %d\n", 1);
    fflush(nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> files;
    if (DIR *d = opendir(".")) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                files.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_EQ(chdir(cwd), 0);
    fclose(err_log);
    err_log = saved;
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(files, std::vector<std::string>{"err_log"});
    EXPECT_EQ(dir.read("err_log"), "");
    EXPECT_EQ(debug_fp, nullptr);
}

namespace {

std::string slurp(const std::string &path) {
    FILE *fp = fopen(path.c_str(), "r");
    if (!fp)
        return "";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        s.append(buf, n);
    fclose(fp);
    return s;
}

// Runs fn in a child whose standard error goes to stderr_path; its status.
int run_child_with_stderr(const std::string &stderr_path, void (*fn)(const std::string &), const std::string &arg) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        FILE *fp = fopen(stderr_path.c_str(), "w");
        dup2(fileno(fp), 2);
        err_log = nullptr;
        fn(arg);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void report_before_and_after_the_log(const std::string &log_path) {
    X_REPORT("before %d\n", 1);
    report("plain %s\n", "text");
    init_err_log(log_path.c_str());
    X_REPORT("after %d\n", 2);
    report("plain %s\n", "again");
}

void open_log_in_missing_dir(const std::string &log_path) {
    init_err_log(log_path.c_str());
}

} // namespace

// The same header goes to standard error before the log is open and into
// the log afterwards; the log starts with an empty line and the date line.
TEST(ErrLog, HeaderBeforeAndAfterTheLogIsOpen) {
    TempDir dir;
    std::string log = dir.file("err_log");
    ASSERT_EQ(run_child_with_stderr(dir.file("stderr"), report_before_and_after_the_log, log), 0);
    std::string err = dir.read("stderr");
    std::string text = dir.read("err_log");
    // the reporting function's full signature as the compiler writes it
    const std::string header_prefix = "func 'void {anonymous}::report_before_and_after_the_log(const std::string&)', line ";
    ASSERT_EQ(err.rfind(header_prefix, 0), 0u) << err;
    EXPECT_NE(err.find(", file '" VELM_SOURCE_DIR "/tests/settings/test_err_log.cpp' : before 1\nplain text\n"),
              std::string::npos)
        << err;
    // "\n*** " and the 24 characters of ctime with its own newline
    ASSERT_GE(text.size(), 30u);
    EXPECT_EQ(text.substr(0, 5), "\n*** ");
    EXPECT_EQ(text[29], '\n');
    EXPECT_EQ(text.substr(30, header_prefix.size()), header_prefix);
    EXPECT_NE(text.find(" : after 2\nplain again\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(" : before 1"), std::string::npos);
}

TEST(ErrLog, LogThatCannotBeOpenedStopsTheProgram) {
    TempDir dir;
    std::string log = dir.file("no/such/dir/err_log");
    EXPECT_EQ(run_child_with_stderr(dir.file("stderr"), open_log_in_missing_dir, log), 1);
    EXPECT_EQ(dir.read("stderr"), "error 2 detected while trying to open `" + log + "` as err_log file\n");
}

TEST(ErrLog, MessagesWithoutNewlineRunOnAndLongTextsAreWhole) {
    TempDir dir;
    std::string path = dir.file("log");
    FILE *saved = err_log;
    err_log = fopen(path.c_str(), "w");
    X_REPORT("no newline");
    X_REPORT("%s\n", "next");
    std::string big(20000, 'q');
    report("%s|%s\n", big.c_str(), "100% literal");   // outside text goes through %s
    fclose(err_log);
    err_log = saved;
    std::string text = slurp(path);
    EXPECT_NE(text.find(" : no newlinefunc '"), std::string::npos) << text;
    EXPECT_NE(text.find(big + "|100% literal\n"), std::string::npos);
}

TEST(ErrLog, DebugWritesOnlyToAnOpenDebugFile) {
    TempDir dir;
    std::string path = dir.file("debug");
    debug_fp = fopen(path.c_str(), "w");
    debug("page %d of %s\n", 1, "two");
    // flushed at once: readable before the file is closed
    EXPECT_EQ(slurp(path), "page 1 of two\n");
    fclose(debug_fp);
    debug_fp = nullptr;
    debug("gone\n");
    EXPECT_EQ(slurp(path), "page 1 of two\n");
}

namespace {

// Two fixed places to report from, so that a sequence can repeat "the same
// place" or move to another one.
void report_at_a(const char *text) { X_REPORT("%s\n", text); }
void report_at_b(const char *text) { X_REPORT("%s\n", text); }

struct STEP {
    char where;         // 'a', 'b': a report from there; 'p': a plain report; 'f': the script text ends
    const char *text;
    int times;
};

// The lines written, each report's header shortened to its place ("a: ").
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.rfind("func '", 0) == 0) {
            size_t body = line.find(" : ");
            char where = line.find("report_at_a") < body ? 'a' : line.find("report_at_b") < body ? 'b' : '?';
            line = std::string(1, where) + ": " + line.substr(body + 3);
        }
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> run_steps(const std::vector<STEP> &steps) {
    TempDir dir;
    std::string path = dir.file("log");
    FILE *saved = err_log;
    err_log = fopen(path.c_str(), "w");
    for (const STEP &s : steps)
        for (int i = 0; i < s.times; ++i) {
            if (s.where == 'a')
                report_at_a(s.text);
            else if (s.where == 'b')
                report_at_b(s.text);
            else if (s.where == 'p')
                report("%s\n", s.text);
            else
                flush_repeated_reports();
        }
    flush_repeated_reports();
    fclose(err_log);
    err_log = saved;
    return lines_of(slurp(path));
}

std::vector<std::string> repeat(int n, const std::string &line, std::vector<std::string> then = {}) {
    std::vector<std::string> v(n, line);
    v.insert(v.end(), then.begin(), then.end());
    return v;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// The same report from the same place is written ten times in a row; the
// count of the rest follows once, when the row ends.
TEST(ErrLog, EqualReportsInARowAreWrittenTenTimes) {
    struct CASE {
        const char *what;
        std::vector<STEP> steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"100,000 equal reports, then another",
         {{'a', "same", 100000}, {'b', "other", 1}},
         repeat(10, "a: same", {"... repeated 99990 times", "b: other"})},
        {"ten equal reports hold nothing back", {{'a', "same", 10}, {'b', "other", 1}},
         repeat(10, "a: same", {"b: other"})},
        {"the same text from two places alternating is no row",
         {{'a', "x", 1}, {'b', "x", 1}, {'a', "x", 1}, {'b', "x", 1}, {'a', "x", 1}, {'b', "x", 1},
          {'a', "x", 1}, {'b', "x", 1}, {'a', "x", 1}, {'b', "x", 1}, {'a', "x", 1}, {'b', "x", 1}},
         {"a: x", "b: x", "a: x", "b: x", "a: x", "b: x", "a: x", "b: x", "a: x", "b: x", "a: x", "b: x"}},
        {"another text from the same place ends the row", {{'a', "x", 12}, {'a', "y", 1}, {'a', "x", 1}},
         repeat(10, "a: x", {"... repeated 2 times", "a: y", "a: x"})},
        {"the end of a script text writes the count; the next row starts afresh",
         {{'a', "x", 15}, {'f', "", 1}, {'a', "x", 11}},
         repeat(10, "a: x", {"... repeated 5 times"}) + repeat(10, "a: x", {"... repeated 1 times"})},
        {"a plain report ends the row", {{'a', "x", 12}, {'p', "printed", 1}, {'a', "x", 1}},
         repeat(10, "a: x", {"... repeated 2 times", "printed", "a: x"})},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_steps(c.steps), c.expected);
    }
}

// A row whose log is replaced ends without a count in the new log; a
// fatal stop writes the count before the program ends.
TEST(ErrLog, RowsEndWithTheirLogAndAtAFatalStop) {
    TempDir dir;
    std::string first = dir.file("first"), second = dir.file("second");
    FILE *saved = err_log;
    err_log = fopen(first.c_str(), "w");
    for (int i = 0; i < 12; ++i)
        report_at_a("x");
    FILE *old = err_log;
    err_log = fopen(second.c_str(), "w");
    report_at_b("y");
    fclose(old);
    fclose(err_log);
    err_log = saved;
    EXPECT_EQ(lines_of(slurp(first)), repeat(10, "a: x"));
    EXPECT_EQ(lines_of(slurp(second)), std::vector<std::string>{"b: y"});

    std::string log = dir.file("err_log");
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        init_err_log(log.c_str());
        for (int i = 0; i < 13; ++i)
            report_at_a("x");
        xabort(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::vector<std::string> lines = lines_of(slurp(log));
    ASSERT_EQ(lines.size(), 13u);   // the empty line and the date line first
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              repeat(10, "a: x", {"... repeated 3 times"}));
}

// A capture keeps the first warning reported while it lives, as the log
// has it but without the header and the final newline; the innermost of
// nested captures takes the reports, and reports set aside pass it by.
TEST(ErrLog, ACaptureKeepsTheFirstReportMadeWhileItLives) {
    testing::internal::CaptureStderr();
    X_REPORT("before any capture\n");
    {
        REPORT_CAPTURE outer;
        {
            REPORT_CAPTURE::ASIDE aside;
            X_REPORT("a warning set aside\n");
        }
        EXPECT_EQ(outer.first(), "");
        {
            REPORT_CAPTURE inner;
            X_REPORT("invalid PNG file profile\n");
            X_REPORT("a later report\n");
            EXPECT_EQ(inner.first(), "invalid PNG file profile");
        }
        EXPECT_EQ(outer.first(), "") << "the inner capture took it";
        X_REPORT("error %d detected while trying to open file '%s' for reading\n", 2, "%s.vlm");
        X_REPORT("a later report\n");
        EXPECT_EQ(outer.first(), "error 2 detected while trying to open file '%s.vlm' for reading");
    }
    X_REPORT("after the capture\n");
    std::string log = testing::internal::GetCapturedStderr();
    for (const char *m : {"before any capture", "a warning set aside", "invalid PNG file profile", "after the capture"})
        EXPECT_NE(log.find(m), std::string::npos) << "the log still has " << m;
}
