// QEL against Lua 5.4 and Tcl 8.6 on the same small programs, as whole
// processes: qelrun, lua5.4 and tclsh8.6 each start, run the program and
// print its answer, as a user running a script would see it.
//
// Every program runs at two sizes (the per-step cost should not change
// with the size), five times in each language, interleaved; the table
// gives the median wall time and the median peak resident size of each,
// and QEL's time divided by Lua's and by Tcl's.  The answers of the three
// languages are compared before anything counts.  The empty program shows
// the start-up of each interpreter; it runs at least 100 times in each
// language (start-up is a few milliseconds, and one run in a loaded
// machine moves it by as much), and its medians are printed in
// milliseconds under the table.
//
//   script_bench_langs [runs] [filter]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One task written in three languages. The texts must print the same answer, and the name is both
// the table label and what the filter searches.
struct Program {
    std::string name;
    std::string qel, lua, tcl;
};

std::string num(long n) { return std::to_string(n); }

Program fib(int n) {
    // Plain double recursion, so the time is nearly all procedure calls. fib(31) makes about 6.9
    // times as many calls as fib(27), which is the ratio to expect if the cost per call is
    // constant.
    return {"fib(" + num(n) + ")",
            "proc fib\nif @0 < 2 then\nreturn @0\nendif\nreturn fib(@0 - 1) + fib(@0 - 2)\nendproc\nprintf(fib(" +
                num(n) + "))\n",
            "local function fib(n)\n if n < 2 then return n end\n return fib(n - 1) + fib(n - 2)\nend\n"
            "print(fib(" + num(n) + "))\n",
            "proc fib {n} {\n if {$n < 2} { return $n }\n return [expr {[fib [expr {$n - 1}]] + [fib [expr {$n - 2}]]}]\n}\n"
            "puts [fib " + num(n) + "]\n"};
}

Program loops(int outer, int inner) {
    // Lua's for includes its upper bound, hence outer - 1 and inner - 1. The Tcl text runs inside
    // a procedure, where variables are local and compiled access is fast.
    return {"loops " + num(outer) + "x" + num(inner),
            "s = 0\nfor i = 0 while i < " + num(outer) + " step i += 1 do\nfor j = 0 while j < " + num(inner) +
                " step j += 1 do\ns += (i * j) % 7\ndone\ndone\nprintf(s)\n",
            "local s = 0\nfor i = 0, " + num(outer - 1) + " do\n for j = 0, " + num(inner - 1) +
                " do\n  s = s + (i * j) % 7\n end\nend\nprint(s)\n",
            "proc main {} {\n set s 0\n for {set i 0} {$i < " + num(outer) + "} {incr i} {\n  for {set j 0} {$j < " +
                num(inner) + "} {incr j} {\n   incr s [expr {($i * $j) % 7}]\n  }\n }\n puts $s\n}\nmain\n"};
}

Program strings(int n) {
    // The whole string is printed, so the comparison covers every character; at n = 100000 that is
    // 200000 bytes through the pipe.
    return {"strings " + num(n),
            "s = ''\nfor i = 0 while i < " + num(n) + " step i += 1 do\ns += 'ab'\ndone\nprintf(s)\n",
            "local s = ''\nfor i = 1, " + num(n) + " do\n s = s .. 'ab'\nend\nprint(s)\n",
            "proc main {} {\n set s {}\n for {set i 0} {$i < " + num(n) + "} {incr i} {\n  append s ab\n }\n"
            " puts $s\n}\nmain\n"};
}

// The values stay below 1000 so that the sum fits QEL's 32-bit integers.
Program arrays(int n) {
    // For n = 1000000 one pass sums to 499,500,000 and four passes to 1,998,000,000, just below
    // the limit of 2,147,483,647. A larger n or a fifth pass would overflow.
    return {"arrays " + num(n),
            "a = array(" + num(n) + ")\nfor i = 0 while i < " + num(n) + " step i += 1 do\na[i] = i % 1000\ndone\n"
            "s = 0\nfor k = 0 while k < 4 step k += 1 do\nfor i = 0 while i < " + num(n) +
                " step i += 1 do\ns += a[i]\ndone\ndone\nprintf(s)\n",
            "local a = {}\nfor i = 0, " + num(n - 1) + " do\n a[i + 1] = i % 1000\nend\nlocal s = 0\n"
            "for k = 1, 4 do\n for i = 1, " + num(n) + " do\n  s = s + a[i]\n end\nend\nprint(s)\n",
            "proc main {} {\n set a {}\n for {set i 0} {$i < " + num(n) + "} {incr i} {\n  lappend a [expr {$i % 1000}]\n"
            " }\n set s 0\n for {set k 0} {$k < 4} {incr k} {\n  for {set i 0} {$i < " + num(n) +
                "} {incr i} {\n   incr s [lindex $a $i]\n  }\n }\n puts $s\n}\nmain\n"};
}

std::vector<Program> programs() {
    // main() recognises the name "empty" and gives that program its own run count and summary
    // line.
    return {{"empty", "", "", ""}, fib(27),          fib(31),           loops(1000, 1000), loops(10000, 1000),
            strings(20000),        strings(100000), arrays(250000),    arrays(1000000)};
}

std::string temp_file(const std::string &text, const char *suffix) {
    // A writable array, because mkstemp() replaces the X's in place. They must end the template,
    // so the suffix is added afterwards by renaming.
    char name[] = "/tmp/velm-bench-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return {};
    // A short write counts as failure too. The empty program writes 0 bytes of 0 and passes.
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        close(fd);
        return {};
    }
    close(fd);
    std::string path = std::string(name) + suffix;
    std::rename(name, path.c_str());
    return path;
}

struct Run {
    std::string out;
    double seconds = 0;
    long max_rss_kb = 0;
    bool ok = false;
};

// Runs a command to its end: what it printed, its wall time, its peak
// resident size.
Run run(const std::vector<std::string> &argv) {
    Run r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    timespec t0, t1;
    // The clock starts before fork() and stops after wait4(), so process creation and loading are
    // included.
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = fork();
    if (pid == 0) {
        // The child's standard output becomes the pipe; its standard error still goes where the
        // parent's does.
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only if execvp() fails. _exit() avoids flushing stdio buffers inherited from the
        // parent, and the non-zero status makes the run fail.
        _exit(127);
    }
    // The parent must close its own write end, or read() would never see the end of the output and
    // the loop below would hang.
    close(fds[1]);
    char buf[65536];
    ssize_t n;
    // Reads everything before waiting: a child with more output than the pipe holds would block,
    // and waiting first would deadlock.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage ru{};
    // wait4() returns the usage of this one child, so the peak size is not mixed with that of
    // earlier runs.
    wait4(pid, &status, 0, &ru);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    // The nanosecond part may be negative: from 1.9 s to 3.1 s it is 2 - 0.8 = 1.2.
    r.seconds = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) * 1e-9;
    r.max_rss_kb = ru.ru_maxrss;
    // Death by a signal fails as well as a non-zero exit status.
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Takes a copy, so the caller's order is kept. With an even count it picks the upper middle:
// element 50 of 100.
template <typename T> T median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? T() : v[v.size() / 2];
}

struct Figures {
    double seconds = 0;
    long rss_kb = 0;
};

// Measures nothing itself: it hands the median already taken to the library as the manual time of
// its single iteration.
void report_time(benchmark::State &state, double seconds) {
    for (auto _ : state)
        state.SetIterationTime(seconds);
}

}   // namespace

int main(int argc, char **argv) {
    // Text that is not a number becomes 0 here and is then raised to 1.
    int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const char *filter = argc > 2 ? argv[2] : nullptr;
    if (runs < 1)
        runs = 1;
    // Passing a count of 1 shows the library only the program name, so runs and filter are not
    // taken for its flags.
    int bench_argc = 1;
    benchmark::Initialize(&bench_argc, argv);
    const char *langs[3] = {"qel", "lua", "tcl"};
    int failures = 0;
    std::vector<std::string> names;
    // One list per language, in the order of langs. Entry i belongs to names[i], so both must be
    // appended together, and only for programs that succeeded.
    std::vector<Figures> table[3];
    int startup_runs = 0;
    for (const Program &p : programs()) {
        if (filter && p.name.find(filter) == std::string::npos)
            continue;
        const bool startup = p.name == "empty";
        const int program_runs = startup ? std::max(runs, 100) : runs;
        std::string files[3] = {temp_file(p.qel, ".qel"), temp_file(p.lua, ".lua"), temp_file(p.tcl, ".tcl")};
        std::vector<std::string> cmds[3] = {{QELRUN, files[0]}, {"lua5.4", files[1]}, {"tclsh8.6", files[2]}};
        std::vector<double> secs[3];
        std::vector<long> rss[3];
        std::string answers[3];
        bool failed = false;
        // The languages take turns within each round, so a change in machine load touches all
        // three. The break leaves only the inner loop; the test of failed ends the outer one.
        for (int k = 0; k < program_runs && !failed; ++k)
            for (int l = 0; l < 3; ++l) {
                Run r = run(cmds[l]);
                if (!r.ok) {
                    std::fprintf(stderr, "%s: %s failed\n", p.name.c_str(), langs[l]);
                    failed = true;
                    break;
                }
                if (k == 0)
                    answers[l] = r.out;
                secs[l].push_back(r.seconds);
                rss[l].push_back(r.max_rss_kb);
            }
        // Done before either continue below, so a failed program's files are removed too.
        for (const std::string &f : files)
            std::remove(f.c_str());
        if (!failed && (answers[0] != answers[1] || answers[0] != answers[2])) {
            std::fprintf(stderr, "%s: answers differ: QEL %.40s, Lua %.40s, Tcl %.40s\n", p.name.c_str(),
                         answers[0].c_str(), answers[1].c_str(), answers[2].c_str());
            failed = true;
        }
        if (failed) {
            ++failures;
            continue;
        }
        names.push_back(p.name);
        if (startup)
            startup_runs = program_runs;
        for (int l = 0; l < 3; ++l) {
            Figures f{median(secs[l]), median(rss[l])};
            table[l].push_back(f);
            benchmark::RegisterBenchmark((std::string(langs[l]) + "/" + p.name).c_str(), report_time, f.seconds)
                ->UseManualTime()
                ->Iterations(1);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nwhole process, median of %d runs (the empty program: see below)\n", runs);
    std::printf("%-20s %9s %9s %9s %8s %8s %9s %9s %9s %8s\n", "program", "QEL s", "Lua s", "Tcl s", "QEL/Lua",
                "QEL/Tcl", "QEL MB", "Lua MB", "Tcl MB", "mem/Lua");
    for (size_t i = 0; i < names.size(); ++i) {
        const Figures &q = table[0][i], &l = table[1][i], &t = table[2][i];
        // The sizes are in kilobytes, hence 1024 for megabytes. The cast keeps the memory ratio
        // from being an integer division, where 3000 / 2000 would give 1.
        std::printf("%-20s %9.3f %9.3f %9.3f %8.2f %8.2f %9.1f %9.1f %9.1f %8.2f\n", names[i].c_str(), q.seconds,
                    l.seconds, t.seconds, q.seconds / l.seconds, q.seconds / t.seconds, q.rss_kb / 1024.0,
                    l.rss_kb / 1024.0, t.rss_kb / 1024.0, static_cast<double>(q.rss_kb) / l.rss_kb);
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == "empty")
            std::printf("\nstart-up (empty program, median of %d runs): QEL %.2f ms, Lua %.2f ms, Tcl %.2f ms, "
                        "QEL/Lua %.2f\n",
                        startup_runs, table[0][i].seconds * 1e3, table[1][i].seconds * 1e3,
                        table[2][i].seconds * 1e3, table[0][i].seconds / table[1][i].seconds);
    benchmark::Shutdown();
    // One failed program is enough for exit status 1, although the others are still reported.
    return failures ? 1 : 0;
}
