// Scripts that run out of the machine's resources (the evaluation stack,
// the procedure frames, the run depth) end their whole text with one
// report, however they recurse; ordinary errors keep ending only the call
// they happen in; a flood of equal reports is written a bounded number of
// times.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <unistd.h>

#include "qelcore_helpers.h"
#include "script/qel.h"
#include "script/qel_ini.h"
#include "support/run_program.h"
#include "support/tempdir.h"

using namespace QEL;

namespace {

int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

int headers(const std::string &text) { return count_of(text, "func '"); }

bool is_unset(const char *name) { return get_value(name).get_value_type() == INVALID_VALUE; }

// A recursion that made the machine fail once per call would run for
// hours; the alarm turns that into a failed test instead of a hung one.
struct DEADLINE {
    explicit DEADLINE(unsigned seconds) { alarm(seconds); }
    ~DEADLINE() { alarm(0); }
};

// The machine is back where a fresh run finds it.
void expect_machine_at_rest() {
    EXPECT_EQ(eval.level, 0);
    EXPECT_EQ(eval.proc_stk_frame_stk_ptr, 0);
    EXPECT_EQ(eval.run_depth, 0);
    EXPECT_EQ(return_flag | break_flag | continue_flag, 0);
}

struct RUNAWAY {
    const char *what;
    const char *definitions;   // compiled and run first; must succeed
    const char *run;           // the text that runs out; rr_after is set after it
    const char *report;        // the one report expected
    const char *unset;         // a variable the text must not reach, or none
};

const RUNAWAY runaways[] = {
    {"two calls per level, arguments on the stack",
     "proc rr_f\nreturn rr_f(@0 - 1) + rr_f(@0 - 2)\nendproc\n", "printf(rr_f(24))\n",
     "evaluation stack overflow\n", nullptr},
    {"two calls per level without arguments", "proc rr_g\nrr_g()\nrr_g()\nendproc\n", "rr_g()\n",
     "proc stack overflow\n", nullptr},
    {"a text that runs itself twice", "rr_s = 'exec(rr_s) + exec(rr_s)'\n", "exec(rr_s)\n",
     "script nested too deeply\n", nullptr},
    {"two calls per level by name", "proc rr_h\nobey('rr_h')\nobey('rr_h')\nendproc\n", "rr_h()\n",
     "proc stack overflow\n", nullptr},
    {"a runaway inside exec inside a procedure ends the caller's procedure too",
     "proc rr_v\nreturn rr_v(@0 - 1) + rr_v(@0 - 2)\nendproc\n"
     "proc rr_w\nexec('rr_v(1)')\nrr_w_after = 1\nendproc\n",
     "rr_w()\n", "evaluation stack overflow\n",
     "rr_w_after"},
};

}   // namespace

TEST(ScriptResources, RunningOutEndsTheWholeTextWithOneReport) {
    init();
    for (const RUNAWAY &c : runaways) {
        SCOPED_TRACE(c.what);
        LOG_CAPTURE log;
        ASSERT_EQ(execute_section(c.definitions), 1) << log.text();
        log.clear();
        std::string text = std::string(c.run) + "rr_after = 1\n";
        {
            DEADLINE deadline(30);
            EXPECT_EQ(execute_section(text.c_str()), 0);
        }
        std::string out = log.text();
        EXPECT_EQ(headers(out), 1) << out.substr(0, 2000);
        EXPECT_EQ(count_of(out, c.report), 1) << out.substr(0, 2000);
        EXPECT_TRUE(is_unset("rr_after"));
        if (c.unset) {
            EXPECT_TRUE(is_unset(c.unset));
        }
        expect_machine_at_rest();
        // The next text runs in full.
        EXPECT_EQ(execute_section("rr_next = 1\nrr_next += 1\n"), 1);
        EXPECT_EQ(get_value("rr_next").get_int(), 2);
        execute_section("invalidate(rr_next)\n");
    }
}

// An ordinary error inside a procedure ends that call only: the caller
// goes on to its next call and its next line.
TEST(ScriptResources, AnOrdinaryErrorEndsOnlyTheCall) {
    init();
    LOG_CAPTURE log;
    ASSERT_EQ(execute_section("proc ro_bad\nro_calls += 1\nro_v = @ 5\nro_late = 1\nendproc\n"), 1);
    EXPECT_EQ(execute_section("ro_calls = 0\nro_x = ro_bad()\nro_y = ro_bad()\nro_done = 1\n"), 1);
    EXPECT_EQ(get_value("ro_calls").get_int(), 2);
    EXPECT_EQ(get_value("ro_done").get_int(), 1);
    EXPECT_TRUE(is_unset("ro_late"));
    EXPECT_EQ(count_of(log.text(), "invalid parameter 5 requested\n"), 2);
    expect_machine_at_rest();
}

// A C++ caller (a form's handler) that calls a runaway procedure gets the
// error token back, and the machine is at rest.
TEST(ScriptResources, ARunawayCalledFromOutsideAScript) {
    init();
    LOG_CAPTURE log;
    ASSERT_EQ(execute_section("proc ri_f\nreturn ri_f(@0 - 1) + ri_f(@0 - 2)\nendproc\n"), 1);
    TOKEN args[1] = {TOKEN(10)};
    TOKEN r;
    {
        DEADLINE deadline(30);
        r = eval.invoke_qel_proc(find_symbol("ri_f"), 1, args);
    }
    EXPECT_NE(r.get_tok_type(), VALUE_TOKEN);
    EXPECT_EQ(headers(log.text()), 1) << log.text().substr(0, 2000);
    expect_machine_at_rest();
}

// C++ code that a script called (a form refreshing a picture, say) calls a
// procedure that runs out: the procedure ends there, the C++ code finishes
// its work, and the script that called it ends once it is back, with one
// report.  Further calls the C++ code makes meanwhile do not run.
int cpp_calls_finished = 0, cpp_later_calls_ran = 0;
TOKEN cpp_caller(int, TOKEN *) {
    TOKEN args[1] = {TOKEN(10)};
    eval.invoke_qel_proc(find_symbol("rc_f"), 1, args);
    TOKEN none[1];
    eval.invoke_qel_proc(find_symbol("rc_mark"), 0, none);
    cpp_later_calls_ran += get_value("rc_marked").get_int();
    cpp_calls_finished++;
    return tok_void;
}

TEST(ScriptResources, ARunawayCalledBackFromCppEndsTheTextOnceCppIsDone) {
    init();
    static bool registered = false;
    if (!registered) {
        register_builtin("rc_cpp", cpp_caller, 0);
        registered = true;
    }
    LOG_CAPTURE log;
    ASSERT_EQ(execute_section("proc rc_f\nreturn rc_f(@0 - 1) + rc_f(@0 - 2)\nendproc\n"
                              "proc rc_mark\nrc_marked = 1\nendproc\nrc_marked = 0\n"),
              1);
    log.clear();
    for (const char *text : {"rc_cpp()\nrc_after = 1\n", "while 1 do\nrc_cpp()\ndone\n"}) {
        SCOPED_TRACE(text);
        cpp_calls_finished = cpp_later_calls_ran = 0;
        {
            DEADLINE deadline(30);
            EXPECT_EQ(execute_section(text), 0);
        }
        EXPECT_EQ(cpp_calls_finished, 1) << "the C++ caller finished its work, once";
        EXPECT_EQ(cpp_later_calls_ran, 0);
        EXPECT_TRUE(is_unset("rc_after"));
        EXPECT_EQ(headers(log.text()), 1) << log.text().substr(0, 2000);
        log.clear();
        expect_machine_at_rest();
        EXPECT_EQ(eval.abort_pending, 0);
        EXPECT_EQ(execute_section("rc_next = 2\n"), 1);
        EXPECT_EQ(get_value("rc_next").get_int(), 2);
    }
}

// 100,000 equal errors in one text: ten are written, and one line gives the
// count of the others when the text ends.  The next text starts afresh.
TEST(ScriptResources, AFloodOfEqualErrorsIsBounded) {
    init();
    LOG_CAPTURE log;
    ASSERT_EQ(execute_section("proc rf_bad\nreturn 1 + array(2)\nendproc\n"), 1);
    EXPECT_EQ(execute_section("for rf_i = 0 while rf_i < 100000 step rf_i += 1 do\nrf_bad()\ndone\n"), 1);
    EXPECT_EQ(get_value("rf_i").get_int(), 100000);
    std::string out = log.text();
    EXPECT_EQ(headers(out), REPORT_REPEATS_WRITTEN);
    EXPECT_EQ(count_of(out, "invalid value type combination\n"), REPORT_REPEATS_WRITTEN);
    EXPECT_EQ(count_of(out, "\n... repeated 99990 times\n"), 1) << out;
    EXPECT_EQ(out.substr(out.size() - 26), "\n... repeated 99990 times\n");
    log.clear();
    EXPECT_EQ(execute_section("rf_bad()\n"), 1);
    EXPECT_EQ(headers(log.text()), 1);
}

// The script runner: the recursion of two calls per level ends at once
// with one report and a failed status.
TEST(ScriptResources, RunnerEndsARunawayScript) {
    std::string runner = std::string(VELM_BINARY_DIR) + "/tools/qelrun/qelrun";
    if (access(runner.c_str(), X_OK) != 0)
        GTEST_SKIP() << "qelrun not built";
    TempDir dir;
    std::string prog = dir.file("runaway.qel");
    std::ofstream(prog) << "proc f\nreturn f(@0 - 1) + f(@0 - 2)\nendproc\nprintf(f(24))\n";
    ProgramOptions opt;
    opt.timeout_ms = 60000;
    ProgramResult r = run_program({runner, prog}, opt);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(headers(r.out), 1) << r.out.substr(0, 2000);
    EXPECT_EQ(count_of(r.out, "evaluation stack overflow\n"), 1);
}
