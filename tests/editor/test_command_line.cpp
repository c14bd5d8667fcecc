// The command line of the real program: each bad flag gives its text on
// standard error and exit status 1 before anything else is touched.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "editor/command_line.h"
#include "raster/screen.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace {

const std::string velm = std::string(VELM_LAUNCH_DIR) + "/velm";

struct FlagCase {
    std::vector<std::string> args;
    std::string err;
};

} // namespace

TEST(CommandLine, BadFlagsFailWithTheirText) {
    const FlagCase cases[] = {
        {{"-q"}, "invalid flag 'q'\n"},
        {{"-ji%"}, "invalid flag '%'\n"},
        {{"-cz"}, "invalid number specified as data_encoding_type\n"},
        {{"-x"}, "invalid number specified as screen line buffer width\n"},
        {{"-x="}, "invalid number specified as screen line buffer width\n"},
        {{"-h"}, "invalid number specified as char_hight\n"},
        {{"-w=q"}, "invalid number specified as char_width\n"},
        {{"-umouse,x"}, "invalid number specified as mouse type\n"},
        {{"-", "-Q"}, "invalid flag 'Q'\n"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        std::vector<std::string> argv{velm};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ProgramOptions opt;
        opt.cwd = dir.path();
        opt.unset_env = {"DISPLAY"};
        ProgramResult r = run_program(argv, opt);
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        // Nothing was started: no error log yet.
        EXPECT_EQ(dir.read("err_log"), "");
    }
}

TEST(CommandLine, TwoDebugFlagsFailOnTheSecond) {
    TempDir dir;
    ProgramOptions opt;
    opt.cwd = dir.path();
    opt.unset_env = {"DISPLAY"};
    ProgramResult r = run_program({velm, "-dd"}, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "str = 'dd'\nstr = 'd'\n");
    EXPECT_EQ(r.err, "log file descriptor 'debug_fp' is already alocated\n");
}

TEST(CommandLine, UnderReviewFlagsStopAfterTheirNumber) {
    TempDir dir;
    ProgramOptions opt;
    opt.cwd = dir.path();
    opt.unset_env = {"DISPLAY"};
    ProgramResult r = run_program({velm, "-h=12"}, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(" : this section of code is currently under review\n"), std::string::npos);
}

TEST(CommandLine, WordsAfterTheFirstPlainWordAreNotFlags) {
    // "-q" after "file" is left to the settings symbol table; the run then
    // fails later (no display), not on the flag.
    TempDir dir;
    ProgramOptions opt;
    opt.cwd = dir.path();
    opt.unset_env = {"DISPLAY"};
    ProgramResult r = run_program({velm, "-ij", "file", "-q"}, opt);
    EXPECT_EQ(r.err.find("invalid flag"), std::string::npos);
    // Past the command line the run opens its error log (the date line
    // comes first) and then fails on the missing display with status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "XOpenDisplay failed\n");
    std::string log = dir.read("err_log");
    EXPECT_EQ(log.rfind("\n*** ", 0), 0u) << log;
}

// The accepted forms, parsed in this process: letters combine in one word,
// a value takes the rest of its word (one "=" after the letter skipped),
// numbers are read with base detection, and the first word without a dash
// ends the flags.
TEST(CommandLine, AcceptedFlagsSetTheirValues) {
    std::vector<std::string> words = {"velm", "-Ji", "-x=640", "-c0x1f", "-", "-lpN:7", "-ao", "-umouse,3",
                                      "file", "-m", "-z"};
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    parse_command_line((int)words.size(), argv.data());
    EXPECT_EQ(show_invalid_connections_flg, 1);
    EXPECT_EQ(display_raw_mouse_status_flg, 1);
    EXPECT_EQ(screen_line_buffer_width, 640);
    EXPECT_EQ(data_encoding_type, 0x1f);
    EXPECT_EQ(linear_screen_map, 1);
    EXPECT_EQ(print_dest_flag, 0);
    ASSERT_NE(x11_display_name, nullptr);
    EXPECT_STREQ(x11_display_name, ":7");
    EXPECT_EQ(name_of_exec_file, argv[0]);
    // After "file" nothing is a flag.
    EXPECT_EQ(show_line_page_map, 0);
    EXPECT_EQ(allow_missing_init_control_frame, 0);
    // No d- flag: the debug terminal is /dev/null.
    ASSERT_NE(debug_tty, nullptr);
    EXPECT_STREQ(debug_tty_name, "/dev/null");
}

TEST(CommandLine, OctalAndEqualsForms) {
    std::vector<std::string> words = {"velm", "-x0100", "-c=7"};
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    parse_command_line((int)words.size(), argv.data());
    EXPECT_EQ(screen_line_buffer_width, 64);
    EXPECT_EQ(data_encoding_type, 7);
}
