// An A4 sheet at 300 dpi of 2,000 seeded mixed objects spread over the
// whole view, which lies whole on the upright sheet: the PNG driver
// against Ghostscript (png256, -r300) rendering the PostScript driver's
// text of the same sheet, and Ghostscript's empty page as its start-up
// cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../tests/printing/print_test_util.h"
#include "printing/pngprt.h"
#include "printing/postscript.h"

// POSIX leaves this declaration to the program. It passes our own environment on to Ghostscript.
extern char **environ;

namespace {

const float A4_WIDTH = 8.27f, A4_LENGTH = 11.69f;
const int RES = 300;

// Every file made in the scratch directory must be listed: rmdir removes an empty directory only,
// so an unlisted file would leave it behind.
const char *const scratch_files[] = {"ours.png", "gs.png", "sheet.eps", "empty.eps"};
std::string scratch;

void remove_scratch() {
    for (const char *f : scratch_files) unlink((scratch + "/" + f).c_str());
    rmdir(scratch.c_str());
}

// A private directory for the files of the run, removed at exit.
std::string scratch_dir() {
    if (scratch.empty()) {
        char t[] = "/tmp/velm-bench-XXXXXX";
        if (!mkdtemp(t)) abort();
        scratch = t;
        // Registered after the global string was constructed, so the handler runs before that
        // string is destroyed and can still read it.
        atexit(remove_scratch);
    }
    return scratch;
}

SCRN_BLK *bench_image(std::mt19937 &rng) {
    // Sides run from 8 to 47 and pixel values from 1 to 62. The block comes from malloc and
    // belongs to the caller, so it must be released with free.
    int w = 8 + int(rng() % 40), h = 8 + int(rng() % 40);
    SCRN_BLK *b = (SCRN_BLK *)malloc(size_t(SCRN_BLK_HEADER + w * h));
    b->xlen = uint16_t(w);
    b->ylen = uint16_t(h);
    for (int i = 0; i < w * h; i++) blk_pixels(b)[i] = (unsigned char)(1 + rng() % 62);
    return b;
}

struct DRAWING {
    std::unique_ptr<OBJECT_LIST> list;
    std::vector<SCRN_BLK *> images;
    DRAWING() {
        set_test_system_palette();
        // The fixed seed gives the same drawing on each run, so timings can be compared.
        std::mt19937 rng(24);
        // Draws one of 10,000 evenly spaced values from lo to just under hi: for u(0.05, 1.2) a
        // remainder of 5000 gives 0.625.
        auto u = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 10000) / 10000.0f; };
        std::vector<PRINT_OP> ops;
        for (int i = 0; i < 2000; i++) {
            float x = u(0.05f, 1.2f), y = u(0.05f, 0.95f), d = u(0.01f, 0.15f);
            int colour = 1 + int(rng() % 62), thick = 1 + int(rng() % 3);
            // Seven equally likely kinds; remainder 6 falls to the default, an image, so about 286
            // of the 2,000.
            switch (rng() % 7) {
            case 0: ops.push_back(op_line(x, y, x + u(-0.2f, 0.2f), y + u(-0.2f, 0.2f), colour, thick)); break;
            case 1: ops.push_back(op_rectangle(x, y, x + d, y + d * 0.7f, colour, thick)); break;
            case 2: ops.push_back(op_circle(x, y, d, colour, thick)); break;
            case 3: ops.push_back(op_elipse(x, y, x + d, y + d * 0.5f, colour, thick)); break;
            case 4: ops.push_back(op_arc(x, y, x + d, y, x, y - d, colour, thick)); break;
            case 5:
                ops.push_back(op_curve(x, y, x + d, y - d, x + 2 * d, y + d, x + 3 * d, y, colour, thick));
                break;
            default:
                images.push_back(bench_image(rng));
                ops.push_back(op_image(x, y, x + d, y + d, images.back(), nullptr));
            }
        }
        list.reset(make_drawing(ops));
    }
    ~DRAWING() {
        for (SCRN_BLK *b : images) free(b);
    }
};

DRAWING &drawing() {
    static DRAWING d;
    return d;
}

std::string postscript_of(OBJECT_LIST *list, const std::string &name) {
    std::string path = scratch_dir() + "/" + name;
    RASTER_C8 *r = new RASTER_C8();
    print_sheet(new POSTSCRIPT_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, RES, 0, A4_WIDTH, A4_LENGTH, 1,
                                      path.c_str()),
                r, list);
    return path;
}

int run_ghostscript(const std::string &ps) {
    std::string out = "-sOutputFile=" + scratch_dir() + "/gs.png";
    // The page size in dots must match -r: 8.27 inches at 300 gives a width of 2481.
    std::string size = "-g" + std::to_string(int(A4_WIDTH * RES)) + "x" + std::to_string(int(A4_LENGTH * RES));
    std::vector<std::string> args = {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=png256",
                                     "-r" + std::to_string(RES), size, out, ps};
    std::vector<char *> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn; the list
    // has to end in a null pointer.
    for (auto &a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "gs", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and counts as -1, like a failed spawn, so callers
    // need only test for 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_PngDriverA4(benchmark::State &state) {
    DRAWING &d = drawing();
    std::string path = scratch_dir() + "/ours.png";
    for (auto _ : state) {
        RASTER_C8 *r = new RASTER_C8();
        int rc = print_sheet(new PNGPRT_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, RES, 0, A4_WIDTH, A4_LENGTH, 0,
                                               path.c_str()),
                             r, d.list.get());
        if (rc != 0) state.SkipWithError("the PNG sheet failed");
    }
}
BENCHMARK(BM_PngDriverA4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GhostscriptA4(benchmark::State &state) {
    // The PostScript is written before the loop, so only Ghostscript's run is timed.
    std::string ps = postscript_of(drawing().list.get(), "sheet.eps");
    for (auto _ : state)
        if (run_ghostscript(ps) != 0) state.SkipWithError("ghostscript failed");
}
// Wall time, because the work is done in a child process whose CPU time the benchmark's own clock
// does not see.
BENCHMARK(BM_GhostscriptA4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GhostscriptEmptyA4(benchmark::State &state) {
    std::unique_ptr<OBJECT_LIST> empty(new OBJECT_LIST());
    std::string ps = postscript_of(empty.get(), "empty.eps");
    for (auto _ : state)
        if (run_ghostscript(ps) != 0) state.SkipWithError("ghostscript failed");
}
BENCHMARK(BM_GhostscriptEmptyA4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
