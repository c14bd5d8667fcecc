// Documents that try to end, crash or freeze the real program, each loaded
// through File > Load into a second drawing window under a private X server
// at depth 8 and 24: afterwards the program answers a Ctrl-T dump within a
// second, the drawing of the first window is still there, and "exit" ends
// it with status 0.  An endless "load" section ends at the time budget, or
// at once with a Ctrl-C pressed in the window.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "editor/session_x_support.h"
#include "editor/startup_support.h"
#include "support/run_program.h"

using namespace startup;
using namespace session_x;

namespace {

struct HOSTILE {
    const char *name;   // the file, typed into the selector
    // docwrite's arguments after the file, or none for a file copied from
    // the reader's seed corpus
    std::vector<std::string> write;
    const char *corpus;
    const char *report;   // what err_log must say, or none
};

const HOSTILE hostile[] = {
    // A code object that draws itself from its own "draw" section nests a
    // run per redraw: the nesting limit refuses the sixteenth.
    {"drawme.vlm", {"-o", "draw=@draw(me)"}, nullptr, "exec_param_stk_ptr overflow"},
    {"loop.vlm", {"-w", "load=@while 1 do\ndone"}, nullptr,
     "section 'load' of document 'loop.vlm' stopped: it ran longer than the time limit of 2 s"},
    {"abort.vlm", {"-w", "load=@abort()"}, nullptr, "section 'load' of document 'abort.vlm' terminated due to QEL abort()"},
    // A glue point of a group far out of any screen position.
    {"farglue.vlm", {}, "group_glue_point_far_out.vlm", nullptr},
};

// The first window's drawing: a rectangle and a slanted line in its left
// part, which the second window leaves in view.
const char *kGood = "!VELM 2.4 export\n\n"
                    "[rectangle 0.100000 0.100000 0.400000 0.300000\n\t[rectangle_property 12 1 0 ]\n]\n"
                    "[line 0.050000 0.500000 0.450000 0.900000\n\t[line_property 10 1 0\n\t\t[line_end 0 ]\n"
                    "\t\t[line_end 0 ]\n\t]\n\t[glue_point_id 0 ]\n\t[glue_point_id 0 ]\n]\n";

// Cases are numbered in the parameter above the depth.
std::string case_name(const ::testing::TestParamInfo<int> &i) {
    std::string n = hostile[i.param / 1000].name;
    return n.substr(0, n.find('.')) + "_depth" + std::to_string(i.param % 1000);
}

// The program with a budget of `limit` seconds for document text.
class Hostile : public Session {
  protected:
    void write_documents(const char *limit) {
        std::string ini = read_file(inst_.launch + "/velm.ini");
        size_t at = ini.find("document_time_limit = 5");
        ASSERT_NE(at, std::string::npos);
        ini.replace(at, std::string("document_time_limit = 5").size(), std::string("document_time_limit = ") + limit);
        write_file(inst_.launch + "/velm.ini", ini);
        write_file(inst_.work + "/good.vlm", kGood);
        for (const HOSTILE &h : hostile) {
            std::string out = inst_.work + "/" + h.name;
            if (h.corpus) {
                write_file(out, read_file(std::string(VELM_SOURCE_DIR "/tests/objects/corpus/") + h.corpus));
                continue;
            }
            std::vector<std::string> argv = {DOCWRITE_PATH, out};
            argv.insert(argv.end(), h.write.begin(), h.write.end());
            ProgramResult r = run_program(argv);
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }
    // The first window with a drawing loaded, the second moved right of it
    // by its title bar; the part of the first that stays in view.
    void two_windows() {
        Box pic = open_draw_window();
        file_command(pic.x1 + 60, pic.y1 + 30, FILE_LOAD, "good.vlm");
        ASSERT_FALSE(HasFatalFailure());
        first_ = {pic.x1, pic.y1, pic.x1 + shift_ - 43, pic.y2};
        Dump loaded = settled(base_, first_);
        ASSERT_GT(count_differing(base_, loaded, first_), 100) << "the first window shows its drawing";
        root_entry(0, true);
        ASSERT_FALSE(HasFatalFailure());
        shown_ = move_second_window_aside(shift_, first_);
        ASSERT_EQ(count_differing(loaded, shown_, first_), 0) << "the first window shows again as it was";
        second_ = {pic.x1 + shift_, pic.y1, pic.x2 + shift_, pic.y2};
    }
    // Waits for a line of err_log, at most timeout_ms.
    bool logged(const std::string &line, int timeout_ms) {
        for (int waited = 0; waited <= timeout_ms; waited += 50) {
            if (inst_.err_log().find(line) != std::string::npos)
                return true;
            in_.pause_ms(50);
        }
        return false;
    }
    // Ctrl-T answered within a second: the program is not busy.
    void answers_within_a_second() {
        auto t0 = std::chrono::steady_clock::now();
        in_.key(XK_t, true);
        Dump d = wait_for_dump(inst_.dump_name(dumps_++), 1000);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_TRUE(d.ok()) << "no Ctrl-T dump within a second\n" << inst_.err_log();
        EXPECT_LE(ms, 1000);
        last_ = std::chrono::steady_clock::now();
    }
    // The first window's drawing is still there, and "exit" ends the
    // program with status 0.
    void first_window_kept_and_exit() {
        Dump now = dump();
        EXPECT_EQ(count_differing(shown_, now, first_), 0) << "the first window's drawing changed";
        root_entry(4, true, true);
        ProgramResult r = prog_.stop(5000);
        EXPECT_FALSE(r.timed_out) << inst_.err_log();
        EXPECT_EQ(r.status, 0) << inst_.err_log();
    }

    const int shift_ = 340;
    Box first_{}, second_{};
    Dump shown_;
};

class HostileTable : public Hostile {
  protected:
    void SetUp() override {
        // The documents are written before the program starts, with a
        // budget of two seconds.
        write_documents("2");
        Session::SetUp();
    }
};

TEST_P(HostileTable, LoadedDocumentLeavesTheProgramAnsweringAndTheOtherWindowIntact) {
    const HOSTILE &h = hostile[case_of()];
    two_windows();
    ASSERT_FALSE(HasFatalFailure());
    auto t0 = std::chrono::steady_clock::now();
    file_command(second_.x1 + 60, second_.y1 + 30, FILE_LOAD, h.name);
    if (h.report) {
        EXPECT_TRUE(logged(h.report, 10000)) << inst_.err_log();
    }
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    if (std::string(h.name) == "loop.vlm") {
        EXPECT_GE(took, 1900) << "the text ran for its budget";
    }
    answers_within_a_second();
    first_window_kept_and_exit();
    // Nothing ended the program before exit did.
    EXPECT_EQ(inst_.err_log().find("runtime error"), std::string::npos) << inst_.err_log();
}

std::vector<int> table_params() {
    std::vector<int> p;
    for (int depth : {8, 24})
        for (int c = 0; c < (int)(sizeof hostile / sizeof hostile[0]); c++)
            p.push_back(c * 1000 + depth);
    return p;
}

INSTANTIATE_TEST_SUITE_P(Documents, HostileTable, ::testing::ValuesIn(table_params()), case_name);

// No budget: the endless "load" section runs until Ctrl-C is pressed in the
// window, which ends it at once with one report.
class HostileBreak : public Hostile {
  protected:
    void SetUp() override {
        write_documents("0");
        Session::SetUp();
    }
};

TEST_P(HostileBreak, CtrlCEndsAnEndlessLoadSection) {
    two_windows();
    ASSERT_FALSE(HasFatalFailure());
    file_command(second_.x1 + 60, second_.y1 + 30, FILE_LOAD, "loop.vlm");
    // Busy: a screen dump is not taken while the section runs.
    in_.pause_ms(1500);
    in_.key(XK_l, true);
    EXPECT_FALSE(wait_for_dump(inst_.dump_name(dumps_), 1000).ok()) << "the section did not run";
    std::string stopped = "section 'load' of document 'loop.vlm' stopped by Ctrl-C";
    EXPECT_EQ(inst_.err_log().find(stopped), std::string::npos);
    in_.key(XK_c, true);
    EXPECT_TRUE(wait_for_dump(inst_.dump_name(dumps_++), 1000).ok()) << "the dump asked for during the run";
    EXPECT_TRUE(logged(stopped, 1000)) << inst_.err_log();
    answers_within_a_second();
    first_window_kept_and_exit();
    std::string log = inst_.err_log();
    size_t first = log.find(stopped);
    EXPECT_EQ(log.find(stopped, first + 1), std::string::npos) << "one report\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Depths, HostileBreak, ::testing::Values(8, 24), depth_name);

}   // namespace
