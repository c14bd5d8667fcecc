// Libraries and document text: a library lends scripts only its own
// functions, and text that came with a document loads libraries only from
// the document library directories, on "Reload DLLs" too; the start-up
// script's texts load any.  A procedure that came with a document runs as
// document text whoever calls it.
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

// Who defined a procedure and who calls it decide whether its body may load
// a library from outside the document library directories: a document's
// procedure is kept to them when the start-up script's text (a menu
// handler, one of its procedures) calls it, and so is anything document
// text calls.
TEST(DocumentLibrary, ProceduresFromDocumentsRunAsDocumentText) {
    TempDir launch;
    launch.write("velm.ini", "unrelated_key = 1\n");
    launch_dir = strdup(launch.path().c_str());
    // A fresh directory is in no document library directory, whichever the
    // settings name.
    std::string outside = launch.file("outside");
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    const std::string body = "exec(\"library '\" + @ 0 + \"'\")\n";

    enum DEFINER { START_UP, PROC_TABLE_RECORD, DOCUMENT_PROC_STATEMENT, REDEFINED_BY_DOCUMENT };
    enum SHAPE { CALL_IN_TEXT, OBEY, FROM_THE_PROGRAM };
    struct CASE {
        const char *what;
        DEFINER definer;
        bool document_caller;
        bool loads;
    } cases[] = {
        {"the start-up script's procedure called by its text", START_UP, false, true},
        {"a document's table procedure called by trusted text", PROC_TABLE_RECORD, false, false},
        {"a document's proc statement called by trusted text", DOCUMENT_PROC_STATEMENT, false, false},
        {"a start-up procedure a document redefined", REDEFINED_BY_DOCUMENT, false, false},
        {"the start-up script's procedure called by document text", START_UP, true, false},
        {"a document's table procedure called by document text", PROC_TABLE_RECORD, true, false},
    };
    int n = 0;
    for (const CASE &c : cases)
        for (SHAPE shape : {CALL_IN_TEXT, OBEY, FROM_THE_PROGRAM}) {
            static const char *const shape_names[] = {"a call in the text", "obey", "a call from the program"};
            std::string at = std::string(c.what) + ", through " + shape_names[shape];
            std::string name = "dl_proc_" + std::to_string(n);
            std::string lib = outside + "/libproc_" + std::to_string(n) + ".so";
            ++n;
            copy_file(lib_b, lib);
            std::string proc_text = "proc " + name + "\n" + body + "endproc\n";
            X_CODE_SECTION_TABLE table;
            table.append(name.c_str(), body.c_str());
            switch (c.definer) {
            case START_UP:
                ASSERT_EQ(run_qel(proc_text).ok, 1) << at;
                break;
            case PROC_TABLE_RECORD:
                PROC_TABLE::define_procs(&table);
                break;
            case DOCUMENT_PROC_STATEMENT:
                ASSERT_EQ(run_document(proc_text).ok, 1) << at;
                break;
            case REDEFINED_BY_DOCUMENT:
                ASSERT_EQ(run_qel(proc_text).ok, 1) << at;
                PROC_TABLE::define_procs(&table);
                break;
            }
            QEL::PROC *p = QEL::get_proc(QEL::symbol_table.find_name(name.c_str()));
            ASSERT_NE(p, nullptr) << at;
            ASSERT_NE(p->statement, nullptr) << at;

            std::string report;
            if (shape == FROM_THE_PROGRAM) {
                ReportCapture cap;
                QEL::TOKEN args[1] = {QEL::TOKEN(lib.c_str())};
                if (c.document_caller) {
                    QEL::DOCUMENT_TEXT_SCOPE document_text;
                    QEL::eval.invoke_qel_proc(p, 1, args);
                } else {
                    QEL::eval.invoke_qel_proc(p, 1, args);
                }
                report = cap.all();
            } else {
                std::string call = shape == OBEY ? "obey('" + name + "', '" + lib + "')\n" : name + "('" + lib + "')\n";
                RunResult r = c.document_caller ? run_document(call) : run_qel(call);
                // A failed body fails only the call, not the text that made it.
                EXPECT_EQ(r.ok, 1) << at << "\n" << r.all;
                report = r.all;
            }
            EXPECT_EQ(QEL::LIBRARY::find(lib.c_str()), c.loads ? 1 : 0) << at << "\n" << report;
            if (!c.loads) {
                EXPECT_TRUE(contains(report, refused(lib))) << at << "\n" << report;
            }
            EXPECT_FALSE(QEL::in_document_text()) << at;
        }

    // A document's procedure whose body only works out an integer is
    // answered at once, and its call leaves trusted text trusted.
    X_CODE_SECTION_TABLE quick;
    quick.append("dl_quick", "return @ 0 * 3 + 1\n");
    PROC_TABLE::define_procs(&quick);
    std::string lib = outside + "/libproc_after_quick.so";
    copy_file(lib_b, lib);
    RunResult r = run_qel("? dl_quick(4)\nlibrary '" + lib + "'\n");
    EXPECT_EQ(r.ok, 1) << r.all;
    EXPECT_EQ(r.out, "13\n");
    EXPECT_EQ(QEL::LIBRARY::find(lib.c_str()), 1);
}

}   // namespace
