// The same small programs in QEL, Lua 5.4 and Tcl 8.6, side by side.
//
// QEL runs in-process: each program is compiled once and its statement run
// per iteration, as a code object's section is.  Lua and Tcl run in their
// own interpreters (lua5.4, tclsh8.6), which time the program themselves
// over many runs, so their start-up is not counted; those figures are
// reported as manual times.  Every language gets its best of three rounds.  Every language's result is checked against
// the others' before anything is timed.  After the runs a table gives
// QEL's time divided by Lua's and by Tcl's for each program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "script/qel.h"
#include "script/qel_ini.h"
#include "settings/err_log.h"

namespace {

struct Program {
    const char *name;
    // QEL: leaves its answer in the variable "result".
    const char *qel;
    // Lua: a function prog() returning the answer.
    const char *lua;
    // Tcl: a proc prog returning the answer.
    const char *tcl;
};

const Program programs[] = {
    {"loop_sum",
     "result = 0\nfor i = 1 while i <= 10000 step i += 1 do\nresult += i\ndone\n",
     "function prog()\n local s = 0\n for i = 1, 10000 do s = s + i end\n return s\nend\n",
     "proc prog {} {\n set s 0\n for {set i 1} {$i <= 10000} {incr i} { incr s $i }\n return $s\n}\n"},
    {"fibonacci",
     "proc fib\nif @0 < 2 then\nreturn @0\nendif\nreturn fib(@0 - 1) + fib(@0 - 2)\nendproc\nresult = fib(18)\n",
     "local function fib(n)\n if n < 2 then return n end\n return fib(n - 1) + fib(n - 2)\nend\n"
     "function prog() return fib(18) end\n",
     "proc fib {n} {\n if {$n < 2} { return $n }\n return [expr {[fib [expr {$n - 1}]] + [fib [expr {$n - 2}]]}]\n}\n"
     "proc prog {} { return [fib 18] }\n"},
    {"string_build",
     "result = ''\nfor i = 0 while i < 2000 step i += 1 do\nresult = result + 'ab'\ndone\n",
     "function prog()\n local s = ''\n for i = 1, 2000 do s = s .. 'ab' end\n return s\nend\n",
     "proc prog {} {\n set s {}\n for {set i 0} {$i < 2000} {incr i} { append s ab }\n return $s\n}\n"},
    {"array_fill_sum",
     "a = array(2000)\nfor i = 0 while i < 2000 step i += 1 do\na[i] = i * 3\ndone\nresult = 0\n"
     "for i = 0 while i < 2000 step i += 1 do\nresult += a[i]\ndone\n",
     "function prog()\n local a = {}\n for i = 0, 1999 do a[i + 1] = i * 3 end\n local s = 0\n"
     " for i = 1, 2000 do s = s + a[i] end\n return s\nend\n",
     "proc prog {} {\n set a [lrepeat 2000 0]\n for {set i 0} {$i < 2000} {incr i} { lset a $i [expr {$i * 3}] }\n"
     " set s 0\n foreach v $a { incr s $v }\n return $s\n}\n"},
    {"struct_fields",
     "p = struct()\np.x = 0\np.y = 0\np.n = 0\nfor i = 0 while i < 3000 step i += 1 do\np.x += 2\np.y = p.x - i\np.n += 1\ndone\n"
     "result = p.x + p.y + p.n\n",
     "function prog()\n local p = {x = 0, y = 0, n = 0}\n for i = 0, 2999 do\n  p.x = p.x + 2\n  p.y = p.x - i\n"
     "  p.n = p.n + 1\n end\n return p.x + p.y + p.n\nend\n",
     "proc prog {} {\n array set p {x 0 y 0 n 0}\n for {set i 0} {$i < 3000} {incr i} {\n  incr p(x) 2\n"
     "  set p(y) [expr {$p(x) - $i}]\n  incr p(n)\n }\n return [expr {$p(x) + $p(y) + $p(n)}]\n}\n"},
    {"while_loop",
     "i = 0\nresult = 0\nwhile i < 10000 do\ni += 1\nif i % 3 == 0 then\ncontinue\nendif\nresult += 1\ndone\n",
     "function prog()\n local i, c = 0, 0\n while i < 10000 do\n  i = i + 1\n  if i % 3 ~= 0 then c = c + 1 end\n end\n"
     " return c\nend\n",
     "proc prog {} {\n set i 0\n set c 0\n while {$i < 10000} {\n  incr i\n  if {$i % 3 == 0} continue\n  incr c\n }\n"
     " return $c\n}\n"},
    {"nested_for",
     "result = 0\nfor i = 0 while i < 100 step i += 1 do\nfor j = 0 while j < 100 step j += 1 do\nresult += i * j\n"
     "done\ndone\n",
     "function prog()\n local s = 0\n for i = 0, 99 do for j = 0, 99 do s = s + i * j end end\n return s\nend\n",
     "proc prog {} {\n set s 0\n for {set i 0} {$i < 100} {incr i} {\n  for {set j 0} {$j < 100} {incr j} {"
     " incr s [expr {$i * $j}] }\n }\n return $s\n}\n"},
    {"procedure_calls",
     "proc add3\nreturn @0 + @1 + @2\nendproc\nresult = 0\nfor i = 0 while i < 3000 step i += 1 do\n"
     "result = add3(result, i, 1)\ndone\n",
     "local function add3(a, b, c) return a + b + c end\nfunction prog()\n local s = 0\n"
     " for i = 0, 2999 do s = add3(s, i, 1) end\n return s\nend\n",
     "proc add3 {a b c} { return [expr {$a + $b + $c}] }\nproc prog {} {\n set s 0\n"
     " for {set i 0} {$i < 3000} {incr i} { set s [add3 $s $i 1] }\n return $s\n}\n"},
};

// Runs a program and returns what it wrote to standard output.
std::string run_capture(const std::vector<std::string> &argv) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

std::string temp_script(const std::string &text, const char *suffix) {
    char name[] = "/tmp/velm-bench-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return {};
    close(fd);
    std::string path = std::string(name) + suffix;
    std::rename(name, path.c_str());
    FILE *fp = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), fp);
    std::fclose(fp);
    return path;
}

// One measurement of an outside interpreter: the program's answer and its
// time per run in seconds.
struct Outside {
    std::string answer;
    double seconds = 0;
};

// "<answer> <seconds>\n"
Outside parse_outside(const std::string &out) {
    Outside o;
    size_t sp = out.rfind(' ');
    if (sp != std::string::npos) {
        o.answer = out.substr(0, sp);
        o.seconds = std::atof(out.c_str() + sp + 1);
    }
    return o;
}

Outside measure_lua(const Program &p) {
    std::string text = std::string(p.lua) +
                       "local n = 1\nlocal t = 0\nrepeat\n n = n * 2\n local t0 = os.clock()\n"
                       " for k = 1, n do prog() end\n t = os.clock() - t0\nuntil t > 0.2\n"
                       "local best = t / n\nfor r = 1, 2 do\n local t0 = os.clock()\n for k = 1, n do prog() end\n"
                       " best = math.min(best, (os.clock() - t0) / n)\nend\n"
                       "io.write(tostring(prog()), ' ', string.format('%.12f', best), '\\n')\n";
    std::string path = temp_script(text, ".lua");
    std::string out = run_capture({"lua5.4", path});
    std::remove(path.c_str());
    return parse_outside(out);
}

Outside measure_tcl(const Program &p) {
    std::string text = std::string(p.tcl) +
                       "set n 1\nwhile 1 {\n set n [expr {$n * 2}]\n set us [lindex [time prog $n] 0]\n"
                       " if {$us * $n > 200000} break\n}\n"
                       "for {set r 0} {$r < 2} {incr r} {\n set u [lindex [time prog $n] 0]\n"
                       " if {$u < $us} { set us $u }\n}\nputs \"[prog] [expr {$us * 1e-6}]\"\n";
    std::string path = temp_script(text, ".tcl");
    std::string out = run_capture({"tclsh8.6", path});
    std::remove(path.c_str());
    return parse_outside(out);
}

std::string qel_answer(const Program &p) {
    std::unique_ptr<QEL::STATEMENT> s(QEL::compile_code(p.qel));
    if (!s || !QEL::execute_code(s.get()))
        return "<failed>";
    QEL::VALUE v = QEL::get_value("result");
    return v.type == QEL::INVALID_VALUE ? "<none>" : v.get_str();
}

void bench_qel(benchmark::State &state, const Program *p) {
    std::unique_ptr<QEL::STATEMENT> s(QEL::compile_code(p->qel));
    if (!s) {
        state.SkipWithError("does not compile");
        return;
    }
    for (auto _ : state)
        if (!QEL::execute_code(s.get())) {
            state.SkipWithError("script failed");
            break;
        }
}

void bench_outside(benchmark::State &state, double seconds) {
    for (auto _ : state)
        state.SetIterationTime(seconds);
}

// Collects the time per iteration of every run, for the ratio table.
class Collector : public benchmark::ConsoleReporter {
  public:
    // Best time of each benchmark over its repetitions.
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            if (r.error_occurred || r.iterations <= 0 || r.run_type != Run::RT_Iteration)
                continue;
            const std::string &n = r.run_name.function_name;
            double t = r.GetAdjustedRealTime();
            if (!ns.count(n) || t < ns[n])
                ns[n] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}   // namespace

int main(int argc, char **argv) {
    // Script reports (a procedure defined again by the next compile of its
    // program) are of no interest here.
    err_log = std::fopen("/dev/null", "w");
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> names;
    int mismatches = 0;
    for (const Program &p : programs) {
        Outside lua = measure_lua(p);
        Outside tcl = measure_tcl(p);
        std::string q = qel_answer(p);
        if (q != lua.answer || q != tcl.answer) {
            std::fprintf(stderr, "%s: answers differ: QEL %s, Lua %s, Tcl %s\n", p.name, q.c_str(),
                         lua.answer.c_str(), tcl.answer.c_str());
            ++mismatches;
        }
        names.push_back(p.name);
        benchmark::RegisterBenchmark((std::string("qel/") + p.name).c_str(), bench_qel, &p)->Repetitions(3);
        if (lua.seconds > 0)
            benchmark::RegisterBenchmark((std::string("lua/") + p.name).c_str(), bench_outside, lua.seconds)
                ->UseManualTime()
                ->Iterations(1);
        if (tcl.seconds > 0)
            benchmark::RegisterBenchmark((std::string("tcl/") + p.name).c_str(), bench_outside, tcl.seconds)
                ->UseManualTime()
                ->Iterations(1);
    }
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-18s %12s %12s %12s %10s %10s\n", "program", "QEL us", "Lua us", "Tcl us", "QEL/Lua", "QEL/Tcl");
    for (const std::string &n : names) {
        double q = reporter.ns["qel/" + n], l = reporter.ns["lua/" + n], t = reporter.ns["tcl/" + n];
        std::printf("%-18s %12.1f %12.1f %12.1f %10.2f %10.2f\n", n.c_str(), q / 1e3, l / 1e3, t / 1e3,
                    l > 0 ? q / l : 0.0, t > 0 ? q / t : 0.0);
    }
    benchmark::Shutdown();
    return mismatches ? 1 : 0;
}
