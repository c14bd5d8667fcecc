// Micro-benchmarks of the QEL core: compiling expression lines and running
// compiled lists of the common operator families.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "script/qel.h"
#include "script/qel_ini.h"

namespace {

// Runs a compiled program once per iteration; its answer is the global
// "result", checked once so a broken program does not pass as fast.
void run_program(benchmark::State &state, const char *text, const char *expected) {
    // Compiles once, before the loop, so only execution is timed. A null result means the text did
    // not compile.
    std::unique_ptr<QEL::STATEMENT> s(QEL::compile_code(text));
    if (!s) {
        state.SkipWithError("did not compile");
        return;
    }
    for (auto _ : state) {
        // After SkipWithError() the loop must be left at once, hence the return.
        if (!QEL::execute_code(s.get())) {
            state.SkipWithError("run failed");
            return;
        }
    }
    // Read after the loop, so it checks the last run. Each program sets its variables afresh, so
    // repeated runs do not add up.
    std::string answer = QEL::get_value("result").get_str();
    if (answer != expected)
        state.SkipWithError(("wrong answer " + answer).c_str());
}

void BM_IntegerExpression(benchmark::State &state) {
    // 10 * 4 / 2 is 20, % 13 leaves 7; plus 7 << 2 = 28, minus 3 & 1 = 1, gives 34.
    run_program(state, "a = 7\nb = 3\nresult = (a + b) * (a - b) / 2 % 13 + (a << 2) - (b & 1)\n", "34");
}
BENCHMARK(BM_IntegerExpression);

void BM_FloatExpression(benchmark::State &state) {
    // 2.25 + 0.5 - 0.25 = 2.5.
    run_program(state, "x = 1.5\nresult = x * x + x / 3 - 0.25\n", "2.5");
}
BENCHMARK(BM_FloatExpression);

void BM_WhileLoop1000(benchmark::State &state) {
    run_program(state, "result = 0\ni = 0\nwhile i < 1000 do\nresult += i\ni += 1\ndone\n", "499500");
}
BENCHMARK(BM_WhileLoop1000);

void BM_StringAppend1000(benchmark::State &state) {
    // The answer is the counter at the end of the loop, by which time s has grown to 2000
    // characters.
    run_program(state, "s = ''\nfor i = 0 while i < 1000 step i += 1 do\ns += 'ab'\ndone\nresult = i\n", "1000");
}
BENCHMARK(BM_StringAppend1000);

void BM_StringCompare(benchmark::State &state) {
    // The sum is 3 only if all three comparisons give 1, so '12x' must count as equal to the
    // number 12.
    run_program(state, "u = 'alpha'\nv = 'beta'\nresult = (u < v) + (u == 'alpha') + ('12x' == 12)\n", "3");
}
BENCHMARK(BM_StringCompare);

void BM_ArrayElements1000(benchmark::State &state) {
    // One loop fills elements 0 to 999 and a second sums them, so one iteration makes 2000 element
    // accesses.
    run_program(state,
                "a = array(1000)\nfor i = 0 while i < 1000 step i += 1 do\na[i] = i\ndone\nresult = 0\n"
                "for i = 0 while i < 1000 step i += 1 do\nresult += a[i]\ndone\n",
                "499500");
}
BENCHMARK(BM_ArrayElements1000);

void BM_StructMembers1000(benchmark::State &state) {
    run_program(state,
                "p = struct()\np.x = 0\np.y = 0\nfor i = 0 while i < 1000 step i += 1 do\np.x += 1\np.y = p.x * 2\n"
                "done\nresult = p.y\n",
                "2000");
}
BENCHMARK(BM_StructMembers1000);

void BM_ProcedureCalls1000(benchmark::State &state) {
    run_program(state,
                "proc add2\nreturn @ 0 + @ 1\nendproc\nresult = 0\n"
                "for i = 0 while i < 1000 step i += 1 do\nresult = add2(result, 1)\ndone\n",
                "1000");
}
BENCHMARK(BM_ProcedureCalls1000);

void BM_CompileLine(benchmark::State &state) {
    // This benchmark calls the line reader directly and not through compile_code(), so it runs
    // init() itself.
    QEL::init();
    const char *text = "a[i, j] = f(x + 1, -y * 2) + p.q.r[3] - (b << 2) % 7\n";
    QEL::TOKEN line[QEL::MAX_LINE_TOKENS], out[QEL::MAX_LINE_TOKENS];
    for (auto _ : state) {
        // Reading uses the text up, so each iteration opens it anew. read_line() takes no file
        // argument; the scope object supplies it, and being declared second it is destroyed before
        // the file.
        QEL::IFILE in(text);
        QEL::IFILE_SCOPE scope(&in);
        int n = QEL::read_line(line);
        benchmark::DoNotOptimize(QEL::rev_pol(out, n, line));
    }
}
BENCHMARK(BM_CompileLine);

void BM_PackUnpack(benchmark::State &state) {
    QEL::STRUCTURE s;
    *s.get_member("name") = QEL::VALUE(QEL::STRING("box {1}"));
    *s.get_member("w") = QEL::VALUE(12);
    int n = 8;
    // One dimension of 8 elements, each given the same two-member structure.
    QEL::ARRAY a(1, &n);
    for (int i = 0; i < n; ++i)
        a.get_element(i)->store(QEL::VALUE(s));
    QEL::VALUE v(a);
    for (auto _ : state) {
        // pack() hands over a new[] buffer, which must be released with delete[] on each turn,
        // after unpack() has read it.
        char *text = QEL::pack(v);
        QEL::VALUE back = QEL::unpack(text);
        benchmark::DoNotOptimize(back.type);
        delete[] text;
    }
}
BENCHMARK(BM_PackUnpack);

}   // namespace
BENCHMARK_MAIN();
