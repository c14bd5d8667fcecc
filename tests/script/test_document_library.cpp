// Libraries and document text: a library lends scripts only its own
// functions, and text that came with a document loads libraries only from
// the document library directories, on "Reload DLLs" too; the start-up
// script's texts load any.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "script/code_section.h"
#include "script/library.h"
#include "settings/db.h"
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

bool exists(const std::string &p) { return access(p.c_str(), F_OK) == 0; }

// Runs a text as a section of a document's table.
RunResult run_document(const std::string &text) {
    X_CODE_SECTION_TABLE t;
    t.append("s", text.c_str());
    ReportCapture cap;
    int ok = t.execute_section("s");
    return RunResult{ok, cap.out(), cap.all()};
}

QEL::LIBRARY *loaded(const std::string &name) {
    for (QEL::LIBRARY *l = QEL::LIBRARY::root; l; l = l->next)
        if (name == l->name)
            return l;
    return nullptr;
}

std::string refused(const std::string &name) {
    return "library '" + name + "' is not in a document library directory";
}

// The process shares one list of libraries and one settings file, so the
// test is one story in steps.
TEST(DocumentLibrary, OwnFunctionsOnlyAndDocumentTextKeptToItsDirectories) {
    TempDir launch;
    launch.write("velm.ini", "unrelated_key = 1\n");
    launch_dir = strdup(launch.path().c_str());
    std::string qel_lib = launch.file("qel_lib"), outside = launch.file("outside");
    ASSERT_EQ(mkdir(qel_lib.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((qel_lib + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);

    // A library that links the C library does not lend scripts its
    // functions, though the loader would find them through it.
    ASSERT_EQ(run_qel("library '" + lib_a + "'\n").ok, 1);
    ASSERT_NE(loaded(lib_a), nullptr);
    EXPECT_NE(dlsym(loaded(lib_a)->handle, "system"), nullptr);
    EXPECT_EQ(QEL::LIBRARY::find_func("system"), nullptr);
    EXPECT_NE(QEL::LIBRARY::find_func("lib_sum"), nullptr);
    std::string touched = launch.file("f");
    RunResult r = run_qel("system('touch " + touched + "')\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_FALSE(exists(touched));

    // Where a document's library may lie (the default directory "qel_lib"
    // of the launch directory).
    for (const char *f : {"libdoc_in.so", "libdoc_path.so", "libdoc_norm.so", "libdoc_real.so", "sub/libdoc_deep.so"})
        copy_file(lib_b, qel_lib + "/" + f);
    for (const char *f : {"libdoc_out.so", "libdoc_dots.so", "libdoc_target.so", "libdoc_out2.so"})
        copy_file(lib_b, outside + "/" + f);
    ASSERT_EQ(symlink((outside + "/libdoc_target.so").c_str(), (qel_lib + "/libdoc_link.so").c_str()), 0);
    ASSERT_EQ(symlink((qel_lib + "/libdoc_real.so").c_str(), (outside + "/libdoc_alias.so").c_str()), 0);
    struct CASE {
        const char *what;
        std::string name;
        bool loads;
    } cases[] = {
        {"a bare name found in the directory", "libdoc_in.so", true},
        {"a path into the directory", qel_lib + "/libdoc_path.so", true},
        {"a path that resolves into the directory", qel_lib + "/sub/../libdoc_norm.so", true},
        {"a link from outside to a library inside", outside + "/libdoc_alias.so", true},
        {"a path outside", outside + "/libdoc_out.so", false},
        {"out of the directory through ..", qel_lib + "/../outside/libdoc_dots.so", false},
        {"a link inside pointing out", "libdoc_link.so", false},
        {"a subdirectory of the directory", qel_lib + "/sub/libdoc_deep.so", false},
        {"a name only the system path has", "libm.so.6", false},
        {"a bare name in no directory", "libdoc_missing.so", false},
    };
    for (const CASE &c : cases) {
        int before = QEL::LIBRARY::count();
        RunResult d = run_document("library '" + c.name + "'\n? 'after'\n");
        EXPECT_EQ(d.ok, c.loads ? 1 : 0) << c.what << "\n" << d.all;
        EXPECT_EQ(QEL::LIBRARY::find(c.name.c_str()), c.loads ? 1 : 0) << c.what;
        EXPECT_EQ(QEL::LIBRARY::count(), before + (c.loads ? 1 : 0)) << c.what;
        if (c.loads) {
            EXPECT_EQ(d.out, "\"after\"\n") << c.what;
        } else {
            EXPECT_EQ(d.out, "") << c.what;
            EXPECT_TRUE(contains(d.all, refused(c.name))) << c.what << "\n" << d.all;
        }
        EXPECT_EQ(run_document("? 'next'\n").out, "\"next\"\n") << c.what;
    }

    // What document text compiles or runs is document text too.
    std::string inc = launch.file("inc.qel");
    launch.write("inc.qel", "library '" + outside + "/libdoc_out2.so'\n");
    r = run_document("include '" + inc + "'\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, refused(outside + "/libdoc_out2.so"))) << r.all;
    r = run_document("exec(\"library '" + outside + "/libdoc_out2.so'\")\n? 'not reached'\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, refused(outside + "/libdoc_out2.so"))) << r.all;
    EXPECT_EQ(QEL::LIBRARY::find((outside + "/libdoc_out2.so").c_str()), 0);

    // The start-up script's texts keep their freedom.
    EXPECT_EQ(run_qel("include '" + inc + "'\nlibrary '" + outside + "/libdoc_out.so'\n").ok, 1);
    EXPECT_EQ(QEL::LIBRARY::find((outside + "/libdoc_out2.so").c_str()), 1);
    EXPECT_EQ(QEL::LIBRARY::find((outside + "/libdoc_out.so").c_str()), 1);

    // Reload: a document's library is found again by its rules.
    copy_file(lib_b, qel_lib + "/libdoc_swap.so");
    ASSERT_EQ(run_document("library 'libdoc_swap.so'\n").ok, 1);
    ASSERT_EQ(unlink((qel_lib + "/libdoc_swap.so").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/libdoc_target.so").c_str(), (qel_lib + "/libdoc_swap.so").c_str()), 0);
    {
        ReportCapture cap;
        EXPECT_EQ(QEL::LIBRARY::refresh(), 0);
        EXPECT_TRUE(contains(cap.all(), refused("libdoc_swap.so"))) << cap.all();
    }
    EXPECT_EQ(loaded("libdoc_swap.so")->handle, nullptr);
    EXPECT_NE(loaded(outside + "/libdoc_out.so")->handle, nullptr);   // the start-up script's reopens
    ASSERT_EQ(unlink((qel_lib + "/libdoc_swap.so").c_str()), 0);
    copy_file(lib_b, qel_lib + "/libdoc_swap.so");
    {
        ReportCapture cap;
        EXPECT_EQ(QEL::LIBRARY::refresh(), 1) << cap.all();
    }
    EXPECT_NE(loaded("libdoc_swap.so")->handle, nullptr);

    // The setting names the directories, relative to the launch directory
    // or absolute; "qel_lib" is then no longer one of them.
    std::string docs_b = outside + "/docs_b";
    ASSERT_EQ(mkdir(launch.file("docs_a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(docs_b.c_str(), 0755), 0);
    copy_file(lib_b, launch.file("docs_a/libdoc_a.so"));
    copy_file(lib_b, docs_b + "/libdoc_b.so");
    copy_file(lib_b, qel_lib + "/libdoc_old.so");
    launch.write("velm.ini", "unrelated_key = 1\n{ qel\ndocument_library_path = 'docs_a::" + docs_b + "'\n}\n");
    {
        ReportCapture cap;
        ASSERT_EQ(reload_setup(), 1) << cap.all();
    }
    EXPECT_EQ(run_document("library 'libdoc_a.so'\nlibrary 'libdoc_b.so'\n").ok, 1);
    r = run_document("library 'libdoc_old.so'\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, refused("libdoc_old.so"))) << r.all;
}

}   // namespace
