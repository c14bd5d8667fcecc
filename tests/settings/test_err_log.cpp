#include "settings/err_log.h"

#include <gtest/gtest.h>
#include <cstring>
#include <dirent.h>
#include <string>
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
