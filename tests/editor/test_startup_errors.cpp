// Start-up failures of the real program: each stops with status 1 and its
// text, in the error log once that is open (standard error before), and
// what was written to standard output shows how far start-up came.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/startup_support.h"
#include "support/run_program.h"
#include "support/xvfb.h"

using namespace startup;

namespace {

// Replaces the first line of a file that starts with `prefix` (after
// leading blanks); an empty replacement removes the line.
void replace_line(const std::string &path, const std::string &prefix, const std::string &with) {
    std::istringstream in(read_file(path));
    std::string line, out;
    bool done = false;
    while (std::getline(in, line)) {
        size_t lead = line.find_first_not_of(" \t");
        if (!done && lead != std::string::npos && line.compare(lead, prefix.size(), prefix) == 0) {
            done = true;
            if (with.empty())
                continue;
            line = with;
        }
        out += line + "\n";
    }
    ASSERT_TRUE(done) << prefix << " not in " << path;
    write_file(path, out);
}

struct FailureCase {
    const char *name;
    std::function<void(Install &)> prepare;
    std::vector<std::string> args;
    bool display;
    std::string out;                 // standard output
    std::string err;                 // standard error
    std::vector<std::string> log;    // report texts in the error log, in order
};

const std::string kNewlines(25, '\n');

} // namespace

TEST(StartupErrors, EachFailureStopsWithItsText) {
    XvfbServer x(8);
    ASSERT_TRUE(x.ok());
    const FailureCase cases[] = {
        {"no display", [](Install &) {}, {}, false, "", "XOpenDisplay failed\n", {}},
        {"display flag naming no server", [](Install &) {}, {"-n:9876"}, true, "", "XOpenDisplay failed\n", {}},
        {"missing velm.cfg",
         [](Install &i) { remove((i.work + "/velm.cfg").c_str()); },
         {},
         true,
         "",
         "",
         {"error 2 detected while trying to open file 'velm.cfg' for reading\n", "could not find font 'system'\n"}},
        {"velm.cfg that is no document",
         [](Install &i) { write_file(i.work + "/velm.cfg", "these are not the fonts you are looking for\n"); },
         {},
         true,
         "",
         "",
         {"could not find font 'system'\n"}},
        {"default font that velm.cfg does not hold",
         [](Install &i) { replace_line(i.launch + "/velm.ini", "name = 'system'", "name = 'no_such_font'"); },
         {},
         true,
         "",
         "",
         {"could not find font 'no_such_font'\n"}},
        {"empty default font name",
         [](Install &i) { replace_line(i.launch + "/velm.ini", "name = 'system'", "name = ''"); },
         {},
         true,
         "",
         "",
         {"invalid font name\n"}},
        {"missing qel.ini",
         [](Install &i) { remove((i.launch + "/qel.ini").c_str()); },
         {},
         true,
         "",
         "",
         {"error 2 returned while trying to open file '", "/launch/qel.ini' for reading\n"}},
        // The start-up window reads its keys after the 25 newlines.
        {"missing start-up window key",
         [](Install &i) { replace_line(i.launch + "/velm.ini", "ok_height", ""); },
         {},
         true,
         kNewlines,
         "",
         {"could not find symbol 'init_velm.ok_height' in velm.ini\n"}},
        // What the flags printed comes before the newlines.
        {"debug flag, then a missing key",
         [](Install &i) { replace_line(i.launch + "/velm.ini", "ok_height", ""); },
         {"-d"},
         true,
         "str = 'd'\n" + kNewlines,
         "",
         {"could not find symbol 'init_velm.ok_height' in velm.ini\n"}},
        {"missing screen size key",
         [](Install &i) { replace_line(i.launch + "/velm.ini", "screen_ylen", ""); },
         {},
         true,
         "",
         "",
         {"could not find symbol 'screen_ylen' in velm.ini\n"}},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        Install inst;
        c.prepare(inst);
        std::vector<std::string> argv{inst.program()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ProgramOptions opt;
        opt.cwd = inst.work;
        opt.timeout_ms = 5000;
        if (c.display)
            opt.env = {"DISPLAY=" + x.display()};
        else
            opt.unset_env = {"DISPLAY"};
        ProgramResult r = run_program(argv, opt);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        std::string log = inst.err_log();
        EXPECT_EQ(log.rfind("\n*** ", 0), 0u) << "the run header comes first: " << log;
        size_t at = 0;
        for (const std::string &text : c.log) {
            size_t found = log.find(text, at);
            EXPECT_NE(found, std::string::npos) << "'" << text << "' in " << log;
            if (found != std::string::npos)
                at = found + text.size();
        }
        // The run stopped at the failure: the start-up script ran only when
        // it came after the failing step.
        bool script_ran = log.find("\"data_section defined\"") != std::string::npos;
        bool newlines_written = c.out.size() >= kNewlines.size() &&
                                c.out.compare(c.out.size() - kNewlines.size(), kNewlines.size(), kNewlines) == 0;
        EXPECT_EQ(script_ran, newlines_written || std::string(c.name) == "missing qel.ini") << log;
        EXPECT_FALSE(exists(inst.launch + "/scrn0000.png"));
        bool debug_flag = !c.args.empty() && c.args[0] == "-d";
        EXPECT_EQ(exists(inst.work + "/debug"), debug_flag) << "the debug file is made in the working directory";
    }
}
