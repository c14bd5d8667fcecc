// Raster core benchmarks: lines, solid and patterned boxes, block puts and
// a full-screen refresh, on a memory target and through the PseudoColor
// and TrueColor window back ends on a private Xvfb.  Side by side: random
// lines against a bare integer Bresenham loop writing as many pixels, and
// a full 1024 x 768 TrueColor refresh against a memcpy of the same 32-bit
// image and a put of a ready one.
#include <benchmark/benchmark.h>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/line.h"
#include "raster/screen.h"
#include "raster/xwin_x11.h"
#include "settings/db.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int W = 1024, H = 768;

struct LINE {
    int x1, y1, x2, y2;
};

const std::vector<LINE> &random_lines() {
    static std::vector<LINE> lines;
    if (lines.empty()) {
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> x(0, W - 1), y(0, H - 1);
        for (int i = 0; i < 4096; i++)
            lines.push_back(LINE{x(rng), y(rng), x(rng), y(rng)});
    }
    return lines;
}

long long line_pixels() {
    long long n = 0;
    for (const LINE &l : random_lines())
        n += std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1;
    return n;
}

// ---------------------------------------------------------------------------
// Targets.

std::vector<unsigned char> memory(size_t(W) * H);
SCREEN_MAP memory_map;

void use_memory_target() {
    if (!memory_map.alloc)
        memory_map = gen_screen_map(memory.data(), W, H);
    if (!screen_base)
        init_memory_screen(W, H);
    set_screen_map(memory_map);
    while (clip_stk_indx)
        pop_clip_region();
    clip_region = CLIP_RECT{0, 0, W - 1, H - 1};
}

struct XVFB {
    pid_t pid = -1;
    std::string name;
};
XVFB servers[2];

void stop_servers() {
    for (XVFB &s : servers)
        if (s.pid > 0) {
            kill(s.pid, SIGTERM);
            waitpid(s.pid, nullptr, 0);
            s.pid = -1;
        }
}

// A private Xvfb of the given depth, started once.
const char *server(int depth) {
    XVFB &s = servers[depth == 8 ? 0 : 1];
    if (s.pid > 0)
        return s.name.c_str();
    int fds[2];
    if (pipe(fds))
        return nullptr;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(fds[1]), scr = "1280x1024x" + std::to_string(depth);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", scr.c_str(), "-nolisten", "tcp",
               (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string num;
    struct pollfd p = {fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        num += c;
    close(fds[0]);
    if (num.empty())
        return nullptr;
    s.pid = pid;
    s.name = ":" + num;
    static bool registered;
    if (!registered) {
        atexit(stop_servers);
        registered = true;
    }
    return s.name.c_str();
}

int current_depth;

// The screen target through the back end of an Xvfb of this depth.
bool use_window(int depth) {
    static char ini_dir[] = "/tmp/velm_bench_XXXXXX";
    static bool ini_ready;
    if (!ini_ready) {
        if (!mkdtemp(ini_dir))
            return false;
        std::string path = std::string(ini_dir) + "/velm.ini";
        FILE *f = fopen(path.c_str(), "w");
        if (!f)
            return false;
        fprintf(f, "screen_xlen = %d\nscreen_ylen = %d\n{ vga\nscreen_mem_xlen = %d\nscreen_mem_ylen = %d\n"
                   "svga_bios_code = 0\n}\n",
                W, H, W, H);
        fclose(f);
        free(launch_dir);
        launch_dir = strdup(ini_dir);
        ini_ready = true;
    }
    if (current_depth != depth) {
        const char *name = server(depth);
        if (!name)
            return false;
        if (display)
            restore_video_mode();
        set_x11_display_name(name);
        init_screen();
        unsigned char rgb[256][3];
        for (int i = 0; i < 256; i++) {
            rgb[i][0] = (unsigned char)(i & 63);
            rgb[i][1] = (unsigned char)(i >> 2);
            rgb[i][2] = (unsigned char)((i * 5) & 63);
        }
        x11_store_colours(0, 256, rgb);
        current_depth = depth;
    }
    while (clip_stk_indx)
        pop_clip_region();
    reset_clip_region();
    XSync(display, False);
    return true;
}

// depth 0: memory; 8 / 24: the window.
bool use_target(benchmark::State &state, int depth) {
    if (depth == 0) {
        use_memory_target();
        return true;
    }
    if (!use_window(depth)) {
        state.SkipWithError("no Xvfb");
        return false;
    }
    return true;
}

// The window damage goes out first: until a flush only the frame buffer
// has changed.
void sync_window() {
    x11_flush();
    if (display)
        XSync(display, False);
}

// ---------------------------------------------------------------------------

void BM_BresenhamBaseline(benchmark::State &state) {
    use_memory_target();
    unsigned char *buf = memory.data();
    const std::vector<LINE> &lines = random_lines();
    for (auto _ : state) {
        for (const LINE &l : lines) {
            int x = l.x1, y = l.y1, dx = std::abs(l.x2 - l.x1), dy = -std::abs(l.y2 - l.y1);
            int sx = l.x1 < l.x2 ? 1 : -1, sy = l.y1 < l.y2 ? W : -W;
            int err = dx + dy;
            unsigned char *p = buf + y * W + x, *end = buf + l.y2 * W + l.x2;
            for (;;) {
                *p = 7;
                if (p == end)
                    break;
                int e2 = 2 * err;
                if (e2 >= dy) {
                    err += dy;
                    p += sx;
                }
                if (e2 <= dx) {
                    err += dx;
                    p += sy;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(double(line_pixels()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Lines(benchmark::State &state) {
    int depth = int(state.range(0));
    if (!use_target(state, depth))
        return;
    const std::vector<LINE> &lines = random_lines();
    for (auto _ : state) {
        for (const LINE &l : lines)
            draw_line(l.x1, l.y1, l.x2, l.y2, 7);
        sync_window();
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(double(line_pixels()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SolidBox(benchmark::State &state) {
    int depth = int(state.range(0));
    int colour = int(state.range(1));
    if (!use_target(state, depth))
        return;
    for (auto _ : state) {
        for (int i = 0; i < 16; i++)
            draw_solid_box(10 + i, 10 + i, 10 + i + 255, 10 + i + 255, colour);
        sync_window();
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(16.0 * 256 * 256, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PutBlock(benchmark::State &state) {
    int depth = int(state.range(0));
    if (!use_target(state, depth))
        return;
    SCRN_BLK *b = mak_scrn_blk(256, 256);
    for (int i = 0; i < 256 * 256; i++)
        blk_pixels(b)[i] = (unsigned char)i;
    for (auto _ : state) {
        for (int i = 0; i < 16; i++)
            put_block(20 + 40 * i, 30 + 20 * i, b);
        sync_window();
        benchmark::ClobberMemory();
    }
    free(b);
    state.counters["pixels/s"] = benchmark::Counter(16.0 * 256 * 256, benchmark::Counter::kIsIterationInvariantRate);
}

// changed 0: the frame buffer holds what the window was last sent (an
// exposure, a refresh of an unchanged picture); changed 1: every pixel
// differs from the last put (a whole new picture; the 768 KB copy that
// makes it is inside the figure).  bands: the threads the conversion is
// split between (0: the program's own choice, 1: the calling thread
// alone); the figure is wall time, and CPU time is that of all threads.
void BM_FullRefresh(benchmark::State &state) {
    int depth = int(state.range(0));
    if (!use_target(state, depth))
        return;
    x11_set_convert_parts(int(state.range(3)));
    std::vector<unsigned char> pictures[2];
    for (int k = 0; k < 2; k++) {
        pictures[k].resize(size_t(W) * H);
        for (int i = 0; i < W * H; i++)
            pictures[k][size_t(i)] = (unsigned char)(i * 7 + k);
    }
    memcpy(screen_base, pictures[0].data(), size_t(W) * H);
    x11_refresh_screen(0, 0, W - 1, H - 1);
    sync_window();
    bool sync = state.range(1) != 0;
    bool changed = state.range(2) != 0;
    int turn = 0;
    for (auto _ : state) {
        if (changed)
            memcpy(screen_base, pictures[++turn & 1].data(), size_t(W) * H);
        x11_refresh_screen(0, 0, W - 1, H - 1);
        if (sync)
            sync_window();
        else
            x11_flush();
    }
    sync_window();
    x11_set_convert_parts(0);
    state.counters["pixels/s"] = benchmark::Counter(double(W) * H, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(depth == 24 ? (x11_use_shm ? "TrueColor, MIT-SHM" : "TrueColor, XPutImage") : "PseudoColor");
}

// One palette entry changed: through a software palette every pixel of the
// window is converted again and sent (what a step of the palette editor's
// slider costs at depth 24).
void BM_PaletteRepaint(benchmark::State &state) {
    if (!use_target(state, 24))
        return;
    x11_set_convert_parts(int(state.range(0)));
    for (int i = 0; i < W * H; i++)
        screen_base[i] = (unsigned char)(i * 7);
    x11_refresh_screen(0, 0, W - 1, H - 1);
    sync_window();
    int turn = 0;
    for (auto _ : state) {
        x11_store_colour(77, turn & 63, (turn >> 1) & 63, 9);
        turn++;
        sync_window();
    }
    x11_set_convert_parts(0);
    state.counters["pixels/s"] = benchmark::Counter(double(W) * H, benchmark::Counter::kIsIterationInvariantRate);
}

// The put alone: the window's own 32-bit image of the whole window sent
// again as it is (the floor of a full refresh through X).
void BM_PutImage32(benchmark::State &state) {
    if (!use_target(state, 24))
        return;
    XImage *img = XCreateImage(display, x11_visual, unsigned(x11_depth), ZPixmap, 0, nullptr, W, H, 32, 0);
    img->data = (char *)calloc(size_t(img->bytes_per_line), H);
    XShmSegmentInfo shm;
    XImage *simg = nullptr;
    if (x11_use_shm) {
        simg = XShmCreateImage(display, x11_visual, unsigned(x11_depth), ZPixmap, nullptr, &shm, W, H);
        shm.shmid = shmget(IPC_PRIVATE, size_t(simg->bytes_per_line) * H, IPC_CREAT | 0600);
        shm.shmaddr = simg->data = (char *)shmat(shm.shmid, nullptr, 0);
        shm.readOnly = False;
        XShmAttach(display, &shm);
        XSync(display, False);
        shmctl(shm.shmid, IPC_RMID, nullptr);
    }
    bool sync = state.range(0) != 0;
    for (auto _ : state) {
        if (simg)
            XShmPutImage(display, window, graphics_context, simg, 0, 0, 0, 0, W, H, False);
        else
            XPutImage(display, window, graphics_context, img, 0, 0, 0, 0, W, H);
        if (sync)
            XSync(display, False);
        else
            XFlush(display);
    }
    XSync(display, False);
    if (simg) {
        XShmDetach(display, &shm);
        XSync(display, False);
        shmdt(shm.shmaddr);
        simg->data = nullptr;
        XDestroyImage(simg);
    }
    XDestroyImage(img);
    state.counters["pixels/s"] = benchmark::Counter(double(W) * H, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(x11_use_shm ? "MIT-SHM" : "XPutImage");
}

void BM_Memcpy32BitImage(benchmark::State &state) {
    std::vector<uint32_t> a(size_t(W) * H, 0x123456), b(size_t(W) * H);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(double(W) * H, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Memory target first, then the PseudoColor and TrueColor windows.
BENCHMARK(BM_BresenhamBaseline);
BENCHMARK(BM_Lines)->Arg(0)->ArgName("depth");
BENCHMARK(BM_SolidBox)->Args({0, 7})->Args({0, 256 + 3})->Args({0, 0x8000 | (256 + 3)})->ArgNames({"depth", "colour"});
BENCHMARK(BM_PutBlock)->Arg(0)->ArgName("depth");
BENCHMARK(BM_Memcpy32BitImage);
BENCHMARK(BM_Lines)->Arg(8)->ArgName("depth")->UseRealTime();
BENCHMARK(BM_SolidBox)->Args({8, 7})->Args({8, 256 + 3})->ArgNames({"depth", "colour"})->UseRealTime();
BENCHMARK(BM_PutBlock)->Arg(8)->ArgName("depth")->UseRealTime();
BENCHMARK(BM_FullRefresh)
    ->Args({8, 1, 0, 0})
    ->Args({8, 1, 1, 0})
    ->ArgNames({"depth", "sync", "changed", "bands"})
    ->UseRealTime();
BENCHMARK(BM_Lines)->Arg(24)->ArgName("depth")->UseRealTime();
BENCHMARK(BM_SolidBox)->Args({24, 7})->Args({24, 256 + 3})->Args({24, 0x8000 | 7})->ArgNames({"depth", "colour"})->UseRealTime();
BENCHMARK(BM_PutBlock)->Arg(24)->ArgName("depth")->UseRealTime();
// sync 1: until the server has copied the image; sync 0: the client's
// share (conversion and request).
BENCHMARK(BM_FullRefresh)
    ->Args({24, 1, 0, 0})
    ->Args({24, 0, 0, 0})
    ->Args({24, 1, 1, 1})
    ->Args({24, 1, 1, 0})
    ->Args({24, 0, 1, 1})
    ->Args({24, 0, 1, 0})
    ->ArgNames({"depth", "sync", "changed", "bands"})
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PaletteRepaint)->Arg(1)->Arg(0)->ArgName("bands")->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PutImage32)->Arg(1)->Arg(0)->ArgName("sync")->UseRealTime();
BENCHMARK(BM_Memcpy32BitImage)->Name("BM_Memcpy32BitImage/again");

BENCHMARK_MAIN();
