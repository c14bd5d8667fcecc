// Document text runs with a time budget and can be broken with Ctrl-C: past
// the budget or broken, the running text ends with one report naming the
// document and the section or procedure, and the next text runs.  The
// start-up script's own text runs without a limit, and abort() ends only
// the document text that calls it.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "script/code_object.h"
#include "script/code_section.h"
#include "script/document_text.h"
#include "settings/db.h"
#include "support/tempdir.h"
#include "test_statement_support.h"
#include "toolkit/event.h"
#include "toolkit/zone.h"

namespace {

// A clock that moves 100 ms each time it is read, and a break key pressed
// when the test says so.
long fake_now = 0;
long step_clock() { return fake_now += 100; }
int break_pressed = 0;
int break_poll() {
    int b = break_pressed;
    break_pressed = 0;
    return b;
}

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class DocumentText : public ::testing::Test {
  protected:
    void SetUp() override {
        // A budget that never ends a text fails the test instead of hanging it.
        alarm(120);
        install_code_objects();
        set_limit("5");
        QEL::set_document_text_clock(step_clock);
        QEL::set_document_text_break_poll(break_poll);
    }
    void TearDown() override {
        alarm(0);
        QEL::set_document_text_clock(nullptr);
        QEL::set_document_text_break_poll(nullptr);
    }
    // The settings file with the given limit line (none: no such key).
    void set_limit(const char *seconds) {
        std::string ini = "unrelated_key = 1\n";
        if (seconds)
            ini += std::string("{ qel\ndocument_time_limit = ") + seconds + "\n}\n";
        launch_.write("velm.ini", ini);
        free(launch_dir);
        launch_dir = strdup(launch_.path().c_str());
        free(full_path_buff);
        full_path_buff = strdup(launch_.file("velm.ini").c_str());
        reload_setup();
    }
    // Runs a text as the section "s" of a document "doc.vlm".
    RunResult run_document(const std::string &text) {
        X_CODE_SECTION_TABLE t;
        t.append("s", text.c_str());
        ReportCapture cap;
        QEL::DOCUMENT_TEXT_SCOPE scope("section", "s", "doc.vlm");
        int ok = t.execute_section("s");
        return RunResult{ok, cap.out(), cap.all()};
    }
    TempDir launch_;
};

const char *kEndless = "dt_n = 0\nwhile 1 do\ndt_n += 1\ndone\n";

TEST_F(DocumentText, AnEndlessLoopEndsPastTheBudgetWithOneReport) {
    struct CASE {
        const char *limit;     // the setting, or none
        long budget_ms;        // the budget it gives
    };
    const CASE cases[] = {{"5", 5000}, {nullptr, 5000}, {"0.5", 500}, {"30", 30000}, {"0.0001", 1}};
    for (const CASE &c : cases) {
        set_limit(c.limit);
        EXPECT_EQ(QEL::document_time_limit_ms(), c.budget_ms) << (c.limit ? c.limit : "absent");
        long start = fake_now;
        RunResult r = run_document(kEndless);
        EXPECT_EQ(r.ok, 0);
        long took = fake_now - start;
        EXPECT_GE(took, c.budget_ms);
        EXPECT_LE(took, c.budget_ms + 200) << "the clock is looked at often enough";
        EXPECT_EQ(count_of(r.all, "func '"), 1) << r.all;
        EXPECT_TRUE(contains(r.all, "section 's' of document 'doc.vlm' stopped: it ran longer than the time limit of"))
            << r.all;
        // The machine is back at rest and the next text runs.
        EXPECT_EQ(QEL::eval.level, 0);
        EXPECT_EQ(QEL::eval.run_depth, 0);
        RunResult next = run_document("? 'next'\n");
        EXPECT_EQ(next.ok, 1);
        EXPECT_TRUE(contains(next.out, "next")) << next.all;
    }
}

TEST_F(DocumentText, NoLimitForZeroNorForTheStartUpScriptsOwnText) {
    const char *counted = "dt_m = 0\nwhile dt_m < 300000 do\ndt_m += 1\ndone\n? dt_m\n";
    set_limit("0");
    EXPECT_EQ(QEL::document_time_limit_ms(), 0);
    long start = fake_now;
    RunResult r = run_document(counted);
    EXPECT_EQ(r.ok, 1) << r.all;
    EXPECT_TRUE(contains(r.out, "300000"));
    EXPECT_GT(fake_now - start, 5000) << "the run took longer than a budget would allow";

    set_limit("1");
    start = fake_now;
    r = run_qel(counted);
    EXPECT_EQ(r.ok, 1) << r.all;
    EXPECT_TRUE(contains(r.out, "300000"));
    EXPECT_EQ(r.all.find("func '"), std::string::npos) << r.all;
}

// A procedure defined by document text runs with the budget whoever calls
// it; its report names it and its document.
TEST_F(DocumentText, ADocumentsProcedureIsBoundWhoeverCallsIt) {
    set_limit("1");
    {
        QEL::DOCUMENT_TEXT_SCOPE scope("section", "load", "procs.vlm");
        ASSERT_EQ(run_qel("proc dt_spin\nwhile 1 do\ndone\nendproc\n").ok, 1);
    }
    RunResult r = run_qel("dt_spin()\n? 'after'\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_FALSE(contains(r.out, "after"));
    EXPECT_EQ(count_of(r.all, "func '"), 1) << r.all;
    EXPECT_TRUE(contains(r.all, "procedure 'dt_spin' of document 'procs.vlm' stopped")) << r.all;
    EXPECT_EQ(run_qel("? 'then'\n").ok, 1);
}

TEST_F(DocumentText, CtrlCBreaksTheTextAndWhatTheSameTurnStartsThen) {
    set_limit("0");
    fake_now += 1000;
    break_pressed = 1;
    RunResult r = run_document(kEndless);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(count_of(r.all, "func '"), 1) << r.all;
    EXPECT_TRUE(contains(r.all, "section 's' of document 'doc.vlm' stopped by Ctrl-C")) << r.all;
    // A second text of the same turn that runs a step ends too, without a
    // second report; one without a step still runs.
    r = run_document(kEndless);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.all.find("func '"), std::string::npos) << r.all;
    // The next turn of the pump runs texts again.
    ZONE::read_mouse();
    r = run_document("dt_k = 0\nwhile dt_k < 10 do\ndt_k += 1\ndone\n? dt_k\n");
    EXPECT_EQ(r.ok, 1) << r.all;
    EXPECT_TRUE(contains(r.out, "10"));
}

TEST_F(DocumentText, AbortEndsOnlyTheDocumentText) {
    RunResult r = run_document("? 'before'\nabort()\n? 'after'\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.out, "before"));
    EXPECT_FALSE(contains(r.out, "after"));
    EXPECT_TRUE(contains(r.all, "section 's' of document 'doc.vlm' terminated due to QEL abort()")) << r.all;
    EXPECT_EQ(run_document("? 'next'\n").ok, 1);
    // The start-up script's own abort() still ends the program.
    EXPECT_EXIT(QEL::execute_section("abort()\n"), ::testing::ExitedWithCode(1), "terminated due to QEL abort\\(\\)");
}

}   // namespace
