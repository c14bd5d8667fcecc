#include "settings/err_log.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(ErrLog, DebugWithoutFileWritesNothing) {
    ASSERT_EQ(debug_fp, nullptr);
    debug("nothing %d\n", 1);   // must not crash or create anything
}
