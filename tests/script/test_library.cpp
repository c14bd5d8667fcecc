// Script libraries: loading, look-up in load order, calls with arguments
// and results, and "Reload DLLs".
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "script/library.h"
#include "script/qel.h"
#include "support/tempdir.h"
#include "test_statement_support.h"

namespace {

const std::string lib_a = QEL_TESTLIB_A;
const std::string lib_b = QEL_TESTLIB_B;

void copy_file(const std::string &from, const std::string &to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// The tests share the one list of libraries of the process, so they run
// as steps of one story, in order.
class Library : public ::testing::Test {};

TEST_F(Library, LoadCallReloadStory) {
    // Without libraries a name without a built-in is a trap at run time.
    RunResult r = run_qel("? lib_hello(1)\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, "EVAL trap")) << r.all;
    EXPECT_EQ(QEL::LIBRARY::count(), 0);
    EXPECT_EQ(QEL::LIBRARY::find_func("lib_hello"), nullptr);

    // Loading reports the name; a second line with the same name does nothing.
    r = run_qel("library '" + lib_a + "'\nlibrary '" + lib_a + "'\nlibrary '" + lib_b + "' ignored tokens\n");
    EXPECT_EQ(r.ok, 1) << r.all;
    EXPECT_TRUE(contains(r.all, "library = '" + lib_a + "'\n"));
    EXPECT_EQ(QEL::LIBRARY::count(), 2);
    EXPECT_EQ(QEL::LIBRARY::find(lib_a.c_str()), 1);
    EXPECT_EQ(QEL::LIBRARY::find("testlib"), 0);

    // Calls: the first library in load order that defines a name wins;
    // a name only the second defines is found there.
    r = run_qel("? lib_hello()\n? lib_hello(1, 2, 3)\n? lib_only_b()\n? lib_sum(1, 2, 3)\n");
    EXPECT_EQ(r.ok, 1) << r.all;
    EXPECT_EQ(r.out, "\"hello from A 0\"\n\"hello from A 3\"\n2\n123\n");

    // A variable passed by name can be assigned by the library function.
    r = run_qel("lb_x = 1\nlib_set(lb_x)\n? lb_x\n? obey('lib_sum', 4, 5)\n");
    EXPECT_EQ(r.out, "99\n45\n") << r.all;

    // The error token fails the call and the text without a message.
    r = run_qel("lib_fail()\n? 'not reached'\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.all, "");

    // A name no library defines still compiles to <<exec>> and traps.
    r = run_qel("? lib_nowhere(1)\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, "EVAL trap"));

    // Reload: a call compiled before it reaches the reopened library.
    QEL::STATEMENT *compiled = QEL::compile_code("? lib_sum(7, 8)\n");
    ASSERT_NE(compiled, nullptr);
    int edition = QEL::global_dll_edition;
    {
        ReportCapture cap;
        EXPECT_EQ(QEL::LIBRARY::refresh(), 1);
        EXPECT_TRUE(contains(cap.all(), "closeing DLL " + lib_a + "\n"));
        EXPECT_TRUE(contains(cap.all(), "opening DLL " + lib_b + "\n"));
        EXPECT_EQ(QEL::execute_code(compiled), 1);
        EXPECT_EQ(cap.out(), "78\n");
    }
    EXPECT_EQ(QEL::global_dll_edition, edition + 1);
    EXPECT_EQ(QEL::LIBRARY::count(), 2);
    delete compiled;
}

TEST_F(Library, ReopenFailureIsReportedAndMended) {
    TempDir dir;
    std::string path = dir.file("lib_moved.so");
    copy_file(lib_b, path);
    RunResult r = run_qel("library '" + lib_a + "'\nlibrary '" + path + "'\n");
    ASSERT_EQ(r.ok, 1) << r.all;
    int before = QEL::LIBRARY::count();

    // The file goes away: reloading reports the loader's message, keeps the
    // editor running, and the library's functions are not found.
    std::remove(path.c_str());
    {
        ReportCapture cap;
        EXPECT_EQ(QEL::LIBRARY::refresh(), 0);
        EXPECT_TRUE(contains(cap.all(), "lib_moved.so")) << cap.all();
    }
    EXPECT_EQ(QEL::LIBRARY::count(), before);
    EXPECT_NE(QEL::LIBRARY::find_func("lib_hello"), nullptr);   // still in library A

    // Once the file is back, the next reload opens it again.
    copy_file(lib_b, path);
    {
        ReportCapture cap;
        EXPECT_EQ(QEL::LIBRARY::refresh(), 1);
    }
    EXPECT_EQ(run_qel("? lib_only_b()\n").out, "2\n");
}

TEST_F(Library, MissingLibraryFailsTheText) {
    RunResult r = run_qel("? 'before'\nlibrary '/no/such/lib_missing.so'\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(contains(r.all, "library = '/no/such/lib_missing.so'"));
    EXPECT_TRUE(contains(r.all, "/no/such/lib_missing.so: cannot open shared object file")) << r.all;
    EXPECT_EQ(QEL::LIBRARY::find("/no/such/lib_missing.so"), 0);
}

}   // namespace
