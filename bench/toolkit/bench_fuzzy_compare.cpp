// Costs of fitting names to templates, each beside fnmatch(3) on the same
// input: words with many "*" on long names, and an ordinary pattern on
// ordinary names.
#include <benchmark/benchmark.h>

#include <fnmatch.h>
#include <string>
#include <vector>

#include "toolkit/fuzzy_compare.h"

namespace {

const char *const WORDS[] = {"*a*a*a*a*a*b", "*a*a*a*a*a*a*a*b"};

// Names of the given length: all "a" (no b at all), or the b before a last
// "a" so that no try of the final "b" can end the name.
std::string long_name(int len, bool b_before_last) {
    std::string s(len, 'a');
    if (b_before_last)
        s[len - 2] = 'b';
    return s;
}

// Arguments: word index, name length, whether the b stands before the last a.
void BM_FuzzyLong(benchmark::State &state) {
    FUZZY_COMPARE fc(WORDS[state.range(0)], 0);
    std::string name = long_name((int)state.range(1), state.range(2) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(fc.compare(name.c_str()));
}

void BM_FnmatchLong(benchmark::State &state) {
    const char *word = WORDS[state.range(0)];
    std::string name = long_name((int)state.range(1), state.range(2) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(fnmatch(word, name.c_str(), 0));
}

void long_args(benchmark::internal::Benchmark *b) {
    for (int w = 0; w < 2; w++)
        for (int len : {1000, 10000})
            for (int bb = 0; bb < 2; bb++)
                b->Args({w, len, bb});
}
BENCHMARK(BM_FuzzyLong)->Apply(long_args);
BENCHMARK(BM_FnmatchLong)->Apply(long_args);

std::vector<std::string> ordinary_names() {
    static const char *const stems[] = {"holiday", "IMG_2041", "diagram-final", "a", "notes.backup", "logo"};
    static const char *const exts[] = {".png", ".vlm", ".txt", ".PNG", ".png.bak", ""};
    std::vector<std::string> v;
    for (const char *s : stems)
        for (const char *e : exts)
            v.push_back(std::string(s) + e);
    return v;
}

void BM_FuzzyPng(benchmark::State &state) {
    FUZZY_COMPARE fc("*.png", 0);
    std::vector<std::string> names = ordinary_names();
    for (auto _ : state)
        for (const std::string &n : names)
            benchmark::DoNotOptimize(fc.compare(n.c_str()));
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_FuzzyPng);

void BM_FnmatchPng(benchmark::State &state) {
    std::vector<std::string> names = ordinary_names();
    for (auto _ : state)
        for (const std::string &n : names)
            benchmark::DoNotOptimize(fnmatch("*.png", n.c_str(), 0));
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_FnmatchPng);

}  // namespace

BENCHMARK_MAIN();
