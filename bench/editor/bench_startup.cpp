// Start-up time of the real program: from exec to the first start-up
// window on the screen, with the shipped velm.ini, qel.ini and velm.cfg,
// on a private depth-8 X server.
//
// Each run forks and execs build/launch/velm in a fresh working directory
// holding velm.cfg and watches from a second X connection: the time to the
// program's window being mapped is reported as "map_ms", and the time until
// the window shows the first start-up window (one pixel of its face, read
// back from the server) is the measured time.  The program is then killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A point inside the first start-up window's face, from the shipped
// settings (x1 + 40, bottom - 60), and the face colour index.
const int kProbeX = 212 + 40, kProbeY = 120 + 480 - 1 - 60, kFace = 26;

pid_t start_velm(const std::string &display, const std::string &work) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(work.c_str()) != 0)
            _exit(127);
        setenv("DISPLAY", display.c_str(), 1);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        std::string prog = std::string(VELM_LAUNCH_DIR) + "/velm";
        execl(prog.c_str(), prog.c_str(), (char *)nullptr);
        _exit(127);
    }
    return pid;
}

// Waits for the next top-level window to be mapped; 0 on time-out.
Window wait_for_map(Display *d, int timeout_ms) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < end) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify)
                return e.xmap.window;
        }
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 1);
    }
    return 0;
}

bool pixel_is(Display *d, Window w, int x, int y, unsigned long value) {
    XImage *img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img)
        return false;
    bool same = XGetPixel(img, 0, 0) == value;
    XDestroyImage(img);
    return same;
}

int ignore_x_errors(Display *, XErrorEvent *) { return 0; }

void BM_StartupToFirstWindow(benchmark::State &state) {
    static XvfbServer x(8, 1280, 1024);
    if (!x.ok()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    char tmpl[] = "/tmp/velm_bench_startupXXXXXX";
    std::string work = mkdtemp(tmpl);
    {
        std::ofstream cfg(work + "/velm.cfg", std::ios::binary);
        cfg << read_file(std::string(VELM_SOURCE_DIR) + "/data/velm.cfg");
    }
    Display *d = XOpenDisplay(x.display().c_str());
    XSetErrorHandler(ignore_x_errors);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    double map_total = 0;
    int runs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        pid_t pid = start_velm(x.display(), work);
        Window w = wait_for_map(d, 5000);
        auto t_map = Clock::now();
        bool shown = false;
        while (w && !shown && Clock::now() - t0 < std::chrono::seconds(5))
            shown = pixel_is(d, w, kProbeX, kProbeY, kFace);
        auto t_shown = Clock::now();
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (!w || !shown) {
            state.SkipWithError("the first start-up window did not appear");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t_shown - t0).count());
        map_total += std::chrono::duration<double, std::milli>(t_map - t0).count();
        runs++;
        // Let the server forget the killed client's window.
        XSync(d, True);
    }
    if (runs)
        state.counters["map_ms"] = map_total / runs;
    XCloseDisplay(d);
    remove((work + "/velm.cfg").c_str());
    remove((work + "/err_log").c_str());
    rmdir(work.c_str());
}

} // namespace

BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
