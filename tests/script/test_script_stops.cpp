// Document texts that used to end the program from inside a built-in (a
// fatal stop, a crash, an endless loop or an allocation beyond reason) now
// fail with a report, and the next text runs.  Each case runs in a child
// process, so a regression ends that child only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "raster/clip.h"
#include "raster/screen.h"
#include "script/qel.h"
#include "script/qel_frame.h"
#include "script/qel_ini.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/control_frame.h"

namespace {

const int W = 640, H = 480;

// Structures the cases build forms from: a frame with a context, a button
// that keeps a fraction of its frame, and the frame of a form that shows
// nothing more.
const char *kStructures =
    "ss_frame = unpack('{type=frame}{x=10}{y=10}{width=100}{height=80}{context={a=0}}')\n"
    "ss_button = unpack('{type=button}{control_name=b}{x=12}{y=12}{width=20}{height=10}')\n"
    "ss_middle = unpack('{type=button}{control_name=m}{x=12}{y=12}{width=20}{height=10}{left_follows=middle}')\n";

struct Stop {
    const char *what;      // what ended the program before
    const char *text;      // the document text
    const char *report;    // part of its report now
};

const Stop form_stops[] = {
    {"a form wider than a block: \"invalid block dimensions 100000 80\"",
     "form(unpack('{type=frame}{x=10}{y=10}{width=100000}{height=80}'))\n",
     "width of the frame is 100000, outside -65535 to 65535, so it is not built\n"},
    {"a form whose right edge passes the int limit: \"invalid block dimensions 4294966998 80\"",
     "form(unpack('{type=frame}{x=2147483600}{y=10}{width=300}{height=80}'))\n",
     "x of the frame is 2147483600, outside -65535 to 65535, so it is not built\n"},
    {"a form of a negative width near the int limit: \"invalid block dimensions 2147483649 80\"",
     "form(unpack('{type=frame}{x=10}{y=10}{width=-2147483647}{height=80}'))\n",
     "width of the frame is -2147483647, outside -65535 to 65535, so it is not built\n"},
    {"a form as wide as a block the other way round: \"invalid block dimensions 65537 80\"",
     "form(unpack('{type=frame}{x=10}{y=10}{width=-65535}{height=80}'))\n",
     "form 'qel_frame' is 65537 by 80 pixels, more than 65535, so it cannot be shown\n"},
    {"a text window of the int limit's size: \"could not allocate 1133394152 bytes for win_cache\"",
     "form(unpack('{type=frame}{x=0}{y=0}{width=300}{height=200}"
     "{control_list=[{type=textwin}{x=1}{y=1}{width=2147483647}{height=2147483647}]}'))\n",
     "width of the textwin is 2147483647, outside -65535 to 65535, so it is not built\n"},
    {"a spinner at the int limit: its corner overflowed",
     "form(unpack('{type=frame}{x=0}{y=0}{width=300}{height=200}"
     "{control_list=[{type=spinner}{x=2147483647}{y=1}{width=100}{height=20}{value=1}]}'))\n",
     "x of the spinner is 2147483647, outside -65535 to 65535, so it is not built\n"},
    {"a check box at the int limit: its corner overflowed",
     "build_control(unpack('{type=check_frame}{checkbox_list=[{x=2147483647}{y=1}{exclusive=0}]}'))\n",
     "x of the checkbox is 2147483647, outside -65535 to 65535, so it is not built\n"},
    {"a shadow border: \"_3D_SHADOW not defined\"",
     "form(unpack('{type=frame}{x=10}{y=10}{width=100}{height=80}{border_type=8}'))\n",
     "border type 0x8 of control 'qel_frame' asks for a shadow, which is not drawn, so the border is left as it "
     "was\n"},
    {"a border type that is no style: not a value of the style type",
     "form(unpack('{type=frame}{x=10}{y=10}{width=100}{height=80}{border_type=-1}'))\n",
     "border type -1 of control 'qel_frame' is no border style, so the border is left as it was\n"},
    {"a border of the int limit's width: the rings were drawn for ever",
     "form(unpack('{type=frame}{x=10}{y=10}{width=100}{height=80}{border_type=1}{border_width=2147483647}'))\n",
     "border_width of the frame is 2147483647, outside -65535 to 65535, so it is not built\n"},
    {"a fraction of a context of no width: \"trying to resize 'm' with invalid map point 4\"",
     "ss_frame.width = 0\nappend_control(form(ss_frame), build_control(ss_middle))\n",
     "the context of form 'qel_frame' has no width or no height, so 'm', which follows a fraction of it, cannot be "
     "placed in it\n"},
    {"a context corner at the int limit: the placement overflowed",
     "ss_f = form(ss_frame)\nget_form_context(ss_f).ix1 = -2147483647\n"
     "append_control(ss_f, build_control(ss_button))\n",
     "ix1 of the context of form 'qel_frame' is -2147483647, outside -65535 to 65535, so 'b' cannot be placed in "
     "it\n"},
    {"more controls than the zone handles hold: \"could not allocate zone handle, 1048575 zones exist\"",
     "for ss_i = 0 while 1 step ss_i += 1 do\nbuild_control(ss_button)\ndone\n",
     "50000 controls exist, so no more can be built\n"},
};

class ScriptStops : public ::testing::TestWithParam<Stop> {
  protected:
    static void SetUpTestSuite() {
        // The list box reads its settings from the shipped velm.ini.
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
        init_memory_screen(W, H);
        QEL::init();
    }
    void SetUp() override {
        while (clip_stk_indx > 0)
            pop_clip_region();
        reset_clip_region();
        ASSERT_EQ(QEL::execute_section(kStructures), 1);
    }
};

// In the child: the text, then the next one; every report goes to stderr.
// Exits 0 when the text failed, the next one ran and the machine and the
// toolkit's stacks are where they were.
[[noreturn]] void run_then_next(const char *text) {
    err_log = stderr;
    int clips = clip_stk_indx;
    QEL::execute_section(text);
    int next = QEL::execute_section("ss_next = 7\nss_next += 1\n");
    bool at_rest = QEL::eval.level == 0 && QEL::eval.proc_stk_frame_stk_ptr == 0 && QEL::eval.run_depth == 0;
    bool next_ran = next == 1 && QEL::get_value("ss_next").get_int() == 8;
    fflush(stderr);
    std::_Exit(next_ran && at_rest && clip_stk_indx == clips ? 0 : 2);
}

TEST_P(ScriptStops, ReportAndLetTheNextTextRun) {
    const Stop &s = GetParam();
    SCOPED_TRACE(s.what);
    EXPECT_EXIT(run_then_next(s.text), ::testing::ExitedWithCode(0), ::testing::HasSubstr(s.report));
}

INSTANTIATE_TEST_SUITE_P(Forms, ScriptStops, ::testing::ValuesIn(form_stops));

// A script that runs the program out of memory ended it with "could not
// allocate"; now the text ends with that report.  The child's address space
// is held to what it uses and 128 MB more, well below the 256 MB that the
// largest array takes.
TEST(ScriptStopsMemory, RunningOutOfMemoryEndsTheText) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer ends the program on any allocation it cannot make";
#endif
    QEL::init();
    struct CASE {
        const char *text, *report;
    } cases[] = {
        {"ss_a = array(16777216)\n", "could not allocate 16777216 array elements\n"},
        {"ss_s = 'x'\nwhile 1 do\nss_s = ss_s + ss_s\ndone\n", " bytes for string\n"},
        {"ss_s = 'x'\nwhile 1 do\nss_s += ss_s\ndone\n", " bytes for string\n"},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EXIT(
            {
                long pages = 0;
                if (FILE *f = fopen("/proc/self/statm", "r")) {
                    if (fscanf(f, "%ld", &pages) != 1)
                        pages = 0;
                    fclose(f);
                }
                rlimit r;
                r.rlim_cur = r.rlim_max = (rlim_t)pages * sysconf(_SC_PAGESIZE) + (128L << 20);
                setrlimit(RLIMIT_AS, &r);
                run_then_next(c.text);
            },
            ::testing::ExitedWithCode(0),
            ::testing::AllOf(::testing::HasSubstr("could not allocate "), ::testing::HasSubstr(c.report)));
    }
}

// A document's procedure whose text defines a procedure of its own name
// (as a table entry added with add_proc and read back does) stopped the
// program with "illegal attempt to assign statement to proc that already
// has statement"; now the text is the body, and the inner definition is
// dropped with the redefinition warning.
TEST(ScriptStopsProcedures, AProcedureTextThatDefinesItself) {
    QEL::init();
    EXPECT_EXIT(
        {
            err_log = stderr;
            QEL::PROC *p = QEL::build_proc("ss_self", "proc ss_self\nreturn 1\nendproc\nreturn 2\n");
            int ok = QEL::execute_section("ss_v = ss_self()\n");
            fflush(stderr);
            std::_Exit(p && ok == 1 && QEL::get_value("ss_v").get_int() == 2 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0),
        ::testing::HasSubstr("WARNING: proc 'ss_self' redefined, memory not reclaimed\n"));
}

}   // namespace
