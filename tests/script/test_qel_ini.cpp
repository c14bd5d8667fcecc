// The start-up script and the entry points other parts of the editor use to
// compile and run script texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/qel.h"
#include "script/qel_ini.h"
#include "settings/db.h"
#include "support/tempdir.h"
#include "test_statement_support.h"

namespace {

// Each test gets a directory of its own, and the global launch_dir points into it while the test
// runs, so process_qel_ini() reads the qel.ini written there. TearDown puts the old pointer back
// before dir is destroyed with the fixture.
class StartUp : public ::testing::Test {
  protected:
    TempDir dir;
    char *saved = nullptr;
    // In the threadsafe style a death test starts the test program again and runs the test anew up
    // to that statement, so the child does its own set-up and its directory need not have the
    // parent's path.
    void SetUp() override {
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
        saved = launch_dir;
        launch_dir = const_cast<char *>(dir.path().c_str());
    }
    void TearDown() override { launch_dir = saved; }
    std::string run_ini() {
        ReportCapture cap;
        QEL::process_qel_ini();
        return cap.all();
    }
};

TEST_F(StartUp, PrintsTheBuiltInLineThenRunsTheScript) {
    // su_p reads the global su_a, so it returns 2 * 3 = 6; the later script calls the same
    // procedure and prints 6 + 1 = 7.
    dir.write("qel.ini", "su_a = 2\nproc su_p\nreturn su_a * 3\nendproc\n? su_p()");
    EXPECT_EQ(run_ini(), "\"data_section defined\"\n6\n");
    // What the start-up script defined is there for later scripts.
    EXPECT_EQ(run_qel("? su_p() + 1\n").out, "7\n");
}

TEST_F(StartUp, EmptyScriptGivesOnlyTheBuiltInLine) {
    dir.write("qel.ini", "");
    EXPECT_EQ(run_ini(), "\"data_section defined\"\n");
}

TEST_F(StartUp, RunFailureEndsOnlyTheScript) {
    // int() refuses the array only when the second line runs, so 'one' is out by then and 'two' is
    // not reached.
    dir.write("qel.ini", "? 'one'\nsu_bad = int(array(1))\n? 'two'\n");
    std::string all = run_ini();
    EXPECT_TRUE(contains(all, "\"one\"\n"));
    EXPECT_TRUE(contains(all, "invalid value type 4"));
    EXPECT_FALSE(contains(all, "\"two\""));
    EXPECT_EQ(run_qel("? 'goes on'\n").out, "\"goes on\"\n");
}

// A start-up script that cannot be found or compiled ends the program, as
// does not knowing where to look for it.
TEST_F(StartUp, FailuresBeforeTheScriptRunsEndTheProgram) {
    enum LAUNCH { OWN_DIR, NO_SUCH_DIR, UNKNOWN };
    // The order matters: a qel.ini once written stays in the directory, so the OWN_DIR case
    // without a script has to come before the one that writes it. The messages are regular
    // expressions, hence .* for a path that varies.
    const struct {
        LAUNCH launch;
        const char *script;   // written into the fixture's directory; none: no qel.ini
        const char *message;
    } cases[] = {
        {NO_SUCH_DIR, nullptr, "error 2 returned while trying to open file '/nonexistent-velm-dir/qel.ini' for reading"},
        {OWN_DIR, nullptr, "error 2 returned while trying to open file '.*/qel.ini' for reading"},
        {OWN_DIR, "? 'never'\nwhile 1 do\n", "syntax error: done missing from while statement"},
        {UNKNOWN, nullptr, "could not determin launch directory"},
    };
    for (const auto &c : cases) {
        if (c.script)
            dir.write("qel.ini", c.script);
        char *where = c.launch == OWN_DIR       ? launch_dir
                      : c.launch == NO_SUCH_DIR ? const_cast<char *>("/nonexistent-velm-dir")
                                                : nullptr;
        // Only the child carries out the block, so err_log and launch_dir keep their values in the
        // parent for the next case.
        EXPECT_EXIT(
            {
                err_log = nullptr;
                launch_dir = where;
                QEL::process_qel_ini();
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.message;
    }
}

TEST(ShippedStartUp, DeclaresTheConnectionArrays) {
    char *saved = launch_dir;
    // There is no fixture here, so launch_dir is put back by hand; an ASSERT before that point
    // could return early and leave it changed.
    launch_dir = const_cast<char *>(VELM_SOURCE_DIR "/data");
    {
        ReportCapture cap;
        QEL::process_qel_ini();
        EXPECT_EQ(cap.all(), "\"data_section defined\"\n");
    }
    launch_dir = saved;
    for (const char *name : {"connector_arr", "source_arr", "source_parent_arr", "target_arr", "target_parent_arr"}) {
        QEL::VALUE v = QEL::get_value(name);
        ASSERT_EQ(v.type, QEL::ARRAY_VALUE) << name;
        EXPECT_EQ(v.get_array().get_dim_cnt(), 1) << name;
        EXPECT_EQ(v.get_array().get_dim(0), 16) << name;
        // Index 15 is the last of the 16 elements, so this one shows that the integers reach to
        // the end of the array.
        EXPECT_EQ(v.get_array().get_element(15)->type, QEL::INT_VALUE) << name;
    }
    for (const char *name : {"me", "parent", "source", "target", "source_parent", "target_parent", "connection_cnt"})
        EXPECT_EQ(QEL::get_value(name).type, QEL::INT_VALUE) << name;
    // What a code object run does with them.
    RunResult r = run_qel("connection_cnt = 2\nsource_arr[1] = 65537\n? source_arr[1] + connection_cnt\n");
    // 65537 + 2 = 65539; the element holds a value that needs more than 16 bits.
    EXPECT_EQ(r.out, "65539\n") << r.all;
}

TEST(Sections, ExecuteSection) {
    EXPECT_EQ(QEL::execute_section(""), 1);
    EXPECT_EQ(QEL::execute_section(nullptr), 1);
    ReportCapture cap;
    EXPECT_EQ(QEL::execute_section("es_a = 1\n"), 1);
    // Counted once es_a exists, so the two runs below may add es_b and nothing else. es_a goes
    // from 1 to 2 to 3, and es_b ends as 3.
    int symbols = QEL::symbol_table.get_len();
    // Compiled afresh each time; names are global and created once.
    EXPECT_EQ(QEL::execute_section("es_a = es_a + 1\nes_b = es_a\n"), 1);
    EXPECT_EQ(QEL::execute_section("es_a = es_a + 1\nes_b = es_a\n"), 1);
    EXPECT_EQ(QEL::symbol_table.get_len(), symbols + 1);
    EXPECT_EQ(QEL::get_value("es_b").get_int(), 3);
    // Failures give 0, compile-time and run-time alike, and leave the
    // evaluation stack as it was.
    int level = QEL::eval.stack_level();
    // The 1 is an operand waiting on the stack when int() fails, so the level matches afterwards
    // only if the failure drops it.
    EXPECT_EQ(QEL::execute_section("es_c = 1 + int(array(2))\n"), 0);
    EXPECT_EQ(QEL::execute_section("if 1 then\n"), 0);
    EXPECT_EQ(QEL::eval.stack_level(), level);
}

TEST(Sections, StrayControlFlowDoesNotLeakIntoTheNextRun) {
    ReportCapture cap;
    EXPECT_EQ(QEL::execute_section("break\n"), 1);
    EXPECT_EQ(QEL::execute_section("continue\n"), 1);
    EXPECT_EQ(QEL::execute_section("return 4\n"), 1);
    // Two lines, so that a flag left set by break, continue or return shows even if it lets the
    // first line through.
    EXPECT_EQ(QEL::execute_section("? 'runs'\n? 'whole'\n"), 1);
    EXPECT_EQ(cap.out(), "\"runs\"\n\"whole\"\n");
}

TEST(Sections, CompileOnceRunMany) {
    ReportCapture cap;
    QEL::STATEMENT *s = QEL::compile_code("cr_n += 1\n");
    ASSERT_NE(s, nullptr);
    // The compiled statement looks up cr_n at each run, so this later assignment counts: 0 + 5 * 1
    // = 5.
    QEL::execute_section("cr_n = 0\n");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QEL::execute_code(s), 1);
    // execute_code() leaves the statement with the caller, who may run it again and has to delete
    // it.
    delete s;
    EXPECT_EQ(QEL::get_value("cr_n").get_int(), 5);
    EXPECT_EQ(QEL::compile_code("while 1 do\n"), nullptr);
    // A null statement is a failure here, whereas execute_section() takes null text as success.
    EXPECT_EQ(QEL::execute_code(nullptr), 0);
    // Compiling defines procedures even when nothing runs.
    delete QEL::compile_code("proc cr_p\nreturn 8\nendproc\n");
    EXPECT_EQ(run_qel("? cr_p()\n").out, "8\n");
}

TEST(Sections, GetValue) {
    ReportCapture cap;
    QEL::execute_section("gv_s = struct()\ngv_s.a = struct()\ngv_s.a.b = 'deep'\ngv_i = 4\n");
    EXPECT_STREQ(QEL::get_value("gv_s.a.b").get_str(), "deep");
    EXPECT_EQ(QEL::get_value("gv_i").get_int(), 4);
    EXPECT_EQ(QEL::get_value("gv_i.x").type, QEL::INVALID_VALUE);
    EXPECT_EQ(QEL::get_value("gv_nosuch").type, QEL::INVALID_VALUE);
    // Names are case-sensitive, so this does not find gv_i.
    EXPECT_EQ(QEL::get_value("GV_I").type, QEL::INVALID_VALUE);
    // Bad names are reported, not fatal.
    EXPECT_EQ(QEL::get_value("a.b.c.d.e.f.g.h.i.j.k").type, QEL::INVALID_VALUE);
    EXPECT_EQ(QEL::get_value(std::string(300, 'n').c_str()).type, QEL::INVALID_VALUE);
}

}   // namespace
