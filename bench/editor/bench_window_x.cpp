// What the user waits for in the real program: velm on a private X server
// (depth 24 and 8), driven with XTest, watched with XDamage.  Each figure
// is the time from the XTest event to the last damage notification inside
// the region the interaction redraws, once that region has been quiet for
// a while; the median of at least ten steps is printed.
//
//   editor_bench_window_x [--gtest_filter=*depth24*]
//
// VELM_BENCH_PROGRAM=path runs another build of the program (the same
// settings files) for a before/after comparison; VELM_BENCH_DEBUG=1 loads
// twice and keeps a dump after each load in /tmp/winupd-load-N.png;
// VELM_BENCH_STARTUP_ONLY=1 stops after the start-up figures and
// VELM_BENCH_SKIP_100K=1 before the 100,000-object rows.  The documents are made
// here: 10,000 objects (2,000 each of lines, rectangles, circles, text
// boxes and curves over the 576 x 480 picture) and 100,000 (the same, ten
// times as many).  Beside the figures: start-up to the window mapped
// against xlogo, and a full 1024 x 768 refresh against a memcpy of the
// 32-bit image.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/mixed_document.h"
#include "editor/session_x_support.h"
#include "objects/glue_point_list.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/block.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "shapes/circle.h"
#include "shapes/curve.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/rectangle.h"
#include "shapes/textbox.h"
#include "shapes/vchar.h"
#include "toolkit/custom_menu.h"

namespace {

using namespace session_x;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0, Clock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void row(const char *what, int depth, const std::vector<double> &v) {
    double lo = v.empty() ? -1 : *std::min_element(v.begin(), v.end());
    double hi = v.empty() ? -1 : *std::max_element(v.begin(), v.end());
    printf("| %-44s | %2d | %8.2f ms | %8.2f - %8.2f | %zu |\n", what, depth, median(v), lo, hi, v.size());
    fflush(stdout);
}

// Places of some of the rectangles: the pick and drag targets, drawn last
// so that nothing covers them.
struct TARGET {
    int x, y;  // picture pixel of the rectangle's centre at the first view
};
const int kTargets = 12;
const int kTargetSize = 24;
TARGET target(int i) { return TARGET{60 + (i % 6) * 80 + kTargetSize / 2, 120 + (i / 6) * 200 + kTargetSize / 2}; }

// An empty spot of the picture, where a right press opens the window menu.
const int kMenuSpotX = 60, kMenuSpotY = 30;

// The document, written as the window saves it.
void make_document(const std::string &path, int objects) {
    static DWIN *window;
    if (!window) {
        mixed_document::init_program();
        window = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        window->draw();
        while (BACKGROUND_DRAW::root)
            BACKGROUND_DRAW::dispatch_root();
    }
    while (window->get_gph_obj()->get_len() > 0)
        window->get_gph_obj()->delete_item(window->get_gph_obj()->get_len() - 1);
    DDEV *d = window->get_ddev();
    d->x_origin = d->y_origin = 0;
    GPH_OBJ *g = window->get_gph_obj();
    unsigned seed = 4242;
    auto next = [&seed](int m) {
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 8) % (unsigned)m);
    };
    CIRCLE_PROPERTY cp;
    TEXTBOX_PROPERTY tp;
    tp.set_colour(11);
    tp.set_line_thickness(1);
    CURVE_PROPERTY up;
    // Document pixel (x, y) shows at picture pixel (x, y) in the first view.
    int ox = 0, oy = 0;
    auto doc = [d](int v) { return (float)v / (float)d->scale; };
    for (int i = 0; g->get_len() < objects - kTargets; i++) {
        int s = 12 + next(29);
        int px = next(576 - s) + 1, py = next(480 - s) + 1;
        // The corner where the window menu is opened stays empty.
        if (px < kMenuSpotX + 50 && py < kMenuSpotY + 30) {
            i--;
            continue;
        }
        int x = ox + px, y = oy + py;
        GRAPHIC_OBJECT_CORE *o = nullptr;
        switch (i % 5) {
        case 0: o = LINE_OBJECT::create_new_object(d, x, y, x + s, y + s / 2, 15); break;
        case 1: o = RECTANGLE_OBJECT::create_new_object(d, x, y, x + s, y + s, 14); break;
        case 2: o = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, d, x + s / 2, y + s / 2, s / 2, -1, &cp, 1, 0); break;
        case 3: o = new TEXTBOX_OBJECT("Textbox Object Valiation", d, 0, "Ab", x, y, x + s, y + s / 2, -1, &tp, 1, 0); break;
        case 4:
            // This constructor takes document units, not pixels.
            o = new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, d, doc(x), doc(y + s), doc(x + s / 3), doc(y),
                                 doc(x + 2 * s / 3), doc(y), doc(x + s), doc(y + s), &up, nullptr);
            break;
        }
        o->reregister_object();
        g->append(o);
    }
    for (int i = 0; i < kTargets; i++) {
        TARGET t = target(i);
        int x = ox + t.x - kTargetSize / 2, y = oy + t.y - kTargetSize / 2;
        GRAPHIC_OBJECT_CORE *o = RECTANGLE_OBJECT::create_new_object(d, x, y, x + kTargetSize, y + kTargetSize, 12);
        o->reregister_object();
        g->append(o);
    }
    window->write_document(path.c_str(), DATA_FILE_NATIVE);
}

// Damage notifications of the program's window on a connection of its own.
class DAMAGE_WATCH {
  public:
    DAMAGE_WATCH(const std::string &display, Window w) {
        d_ = XOpenDisplay(display.c_str());
        if (!d_)
            return;
        int err;
        if (!XDamageQueryExtension(d_, &event_base_, &err)) {
            XCloseDisplay(d_);
            d_ = nullptr;
            return;
        }
        damage_ = XDamageCreate(d_, w, XDamageReportRawRectangles);
        XSync(d_, False);
    }
    ~DAMAGE_WATCH() {
        if (d_) {
            XDamageDestroy(d_, damage_);
            XCloseDisplay(d_);
        }
    }
    bool ok() const { return d_ != nullptr; }

    // Runs act (which sends the XTest events) and returns the time from its
    // start to the last damage meeting the region, once quiet_ms went by
    // without any; -1 when nothing was damaged within first_ms.  The quiet
    // time counts from the first damage: a press that works for longer
    // than quiet_ms before it shows anything (a pick that gathers
    // thousands of touching objects) is still measured.
    double measure(const std::function<void()> &act, const Box &in, int quiet_ms = 250, int first_ms = 5000,
                   int limit_ms = 60000) {
        drain();
        Clock::time_point t0 = Clock::now(), last = t0;
        bool any = false;
        act();
        Clock::time_point since = Clock::now();
        for (;;) {
            while (XPending(d_)) {
                XEvent ev;
                XNextEvent(d_, &ev);
                if (ev.type != event_base_ + XDamageNotify)
                    continue;
                XDamageNotifyEvent *e = (XDamageNotifyEvent *)&ev;
                int x1 = e->area.x, y1 = e->area.y, x2 = x1 + e->area.width - 1, y2 = y1 + e->area.height - 1;
                if (getenv("VELM_BENCH_TRACE"))
                    fprintf(stderr, "  %.3f ms: %d,%d %dx%d\n", ms_since(t0, Clock::now()), x1, y1, e->area.width, e->area.height);
                if (x1 <= in.x2 && x2 >= in.x1 && y1 <= in.y2 && y2 >= in.y1) {
                    last = since = Clock::now();
                    any = true;
                }
            }
            Clock::time_point now = Clock::now();
            if ((any ? ms_since(since, now) >= quiet_ms : ms_since(since, now) >= first_ms) ||
                ms_since(t0, now) >= limit_ms)
                break;
            struct pollfd p = {ConnectionNumber(d_), POLLIN, 0};
            poll(&p, 1, 5);
        }
        return any ? ms_since(t0, last) : -1;
    }

  private:
    void drain() {
        XSync(d_, False);
        while (XPending(d_)) {
            XEvent ev;
            XNextEvent(d_, &ev);
        }
    }
    Display *d_ = nullptr;
    Damage damage_ = 0;
    int event_base_ = 0;
};

// Time from exec to the first top-level window mapped, of any program.
double time_to_map(const std::string &display, const std::vector<std::string> &argv, const std::string &dir) {
    Display *d = XOpenDisplay(display.c_str());
    if (!d)
        return -1;
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    fflush(nullptr);
    Clock::time_point t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        setenv("DISPLAY", display.c_str(), 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(127);
        std::vector<char *> a;
        for (const std::string &s : argv)
            a.push_back(const_cast<char *>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    double ms = -1;
    while (ms_since(t0, Clock::now()) < 10000) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == MapNotify && ms < 0)
                ms = ms_since(t0, Clock::now());
        }
        if (ms >= 0)
            break;
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 2);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(d);
    return ms;
}

class WindowBench : public Session {
  protected:
    void SetUp() override {
        // Another build of the program, when asked for.
        const char *p = getenv("VELM_BENCH_PROGRAM");
        if (p && *p) {
            startup::write_file(inst_.program(), startup::read_file(p));
            chmod(inst_.program().c_str(), 0755);
        }
        Session::SetUp();
    }
    int pic_x(int x) const { return picture().x1 + x; }
    int pic_y(int y) const { return picture().y1 + y; }

    // "File", "Load" and the name, then Return, timed.  The file selector
    // closes over the picture at once; the picture follows after the read,
    // so the quiet time must outlast reading the document.
    double load(const std::string &name, int quiet_ms = 400) {
        Box pic = picture();
        window_command(pic.x1 + kMenuSpotX, pic.y1 + kMenuSpotY, MENU_FILE, FILE_LOAD, FILE_ROWS);
        click_at(50 + fsel_["fname_txtfld_x"] + 40, 50 + fsel_["fname_txtfld_y"] + fsel_["fname_txtfld_ylen"] / 2);
        for (int i = 0; i < 40; i++)
            in_.key(XK_BackSpace);
        type(name);
        in_.pause_ms(300);
        double ms = watch_->measure([&] { in_.key(XK_Return); }, pic, quiet_ms, 30000);
        last_ = Clock::now();
        if (getenv("VELM_BENCH_DEBUG")) {
            dump();
            static int n;
            startup::write_file("/tmp/winupd-load-" + std::to_string(n++) + ".png",
                                startup::read_file(inst_.dump_name(dumps_ - 1)));
        }
        return ms;
    }
    // "Close" from the window menu, then "open draw window" again.
    void reopen_window() {
        Box pic = picture();
        Box m = open_window_menu(pic.x1 + kMenuSpotX, pic.y1 + kMenuSpotY);
        click_at(m.x1 + 10, row_y(m, MENU_CLOSE, WINDOW_MENU_ROWS));
        dump();
        open_draw_window();
    }
    // One press on a point, timed from the press; with `click` the release
    // follows at once and belongs to the step (a held slider arrow repeats).
    double click_timed(int x, int y, const Box &in, bool click = true) {
        wait_turn();
        in_.move(x, y);
        in_.pause_ms(150);
        double ms = watch_->measure(
            [&] {
                in_.press(1);
                if (click)
                    in_.release(1);
            },
            in);
        if (!click)
            in_.release(1);
        in_.pause_ms(100);
        last_ = Clock::now();
        return ms;
    }
    // Steps of the zoom slider, the arrows taken in turn so that every
    // step changes the view.
    std::vector<double> zoom_steps(int n) {
        int x = dw_["sslider_x1"] + 14;
        int ya = dw_["sslider_y1"] + 7, yb = dw_["sslider_y1"] + dw_["sslider_len"] - 8;
        std::vector<double> v;
        Box pic = picture();
        double first = click_timed(x, ya, pic);
        bool a_first = first >= 0;
        if (a_first)
            v.push_back(first);
        for (int i = 0; (int)v.size() < n && i < 3 * n; i++) {
            bool a = (i % 2 == 0) ? !a_first : a_first;
            double ms = click_timed(x, a ? ya : yb, pic);
            if (ms >= 0)
                v.push_back(ms);
        }
        // Back to the first view, whichever way it ended.
        if (v.size() % 2 == 1)
            click_timed(x, a_first ? yb : ya, pic);
        return v;
    }

    std::unique_ptr<DAMAGE_WATCH> watch_;
};

TEST_P(WindowBench, Interactions) {
    printf("| interaction | depth | median | range | steps |\n|---|---|---|---|---|\n");
    const int steps = 10;
    // Start-up to the window mapped, against xlogo.
    {
        std::vector<double> velm, xlogo;
        for (int i = 0; i < steps; i++) {
            velm.push_back(time_to_map(x_.display(), {inst_.program()}, inst_.work));
            xlogo.push_back(time_to_map(x_.display(), {"xlogo"}, inst_.work));
        }
        row("start-up to window mapped: velm", depth(), velm);
        row("start-up to window mapped: xlogo", depth(), xlogo);
    }
    if (getenv("VELM_BENCH_STARTUP_ONLY"))
        return;
    make_document(inst_.work + "/d10k.vlm", 10000);
    make_document(inst_.work + "/d100k.vlm", 100000);

    Box pic = open_draw_window();
    ASSERT_FALSE(pic.empty());
    watch_.reset(new DAMAGE_WATCH(x_.display(), in_.window()));
    ASSERT_TRUE(watch_->ok()) << "no XDamage";

    // Load adds to what the window holds: the later loads go into a new
    // window each, after the interactions on the first.
    std::vector<double> loads;
    loads.push_back(load("d10k.vlm"));

    row("10k: zoom step (slider arrow)", depth(), zoom_steps(steps));

    // Objects are where the first view shows ink: a press within a few
    // pixels of it picks one.
    std::vector<std::pair<int, int>> ink;
    std::vector<int> shown_ink;
    {
        Dump shown = dump();
        for (int y = pic.y1 + 100; y < pic.y2 - 20 && (int)ink.size() < 2 * steps; y += 47)
            for (int x = pic.x1 + 150; x < pic.x2 - 20 && (int)ink.size() < 2 * steps; x += 61)
                if (shown.at(x, y) != 0) {
                    ink.push_back({x, y});
                    shown_ink.push_back((int)shown.at(x, y));
                }
    }
    ASSERT_GE((int)ink.size(), steps);
    std::vector<double> picks;
    // What a pick redraws may lie outside the picture (the status line).
    Box whole{0, 0, in_.width() - 1, in_.height() - 1};
    for (int i = 0; i < steps; i++) {
        picks.push_back(click_timed(ink[i].first, ink[i].second, whole));
        if (getenv("VELM_BENCH_DEBUG"))
            printf("pick %d at %d,%d colour %d: %.2f ms\n", i, ink[i].first, ink[i].second,
                   shown_ink[i], picks.back());
    }
    row("10k: pick (click on an object, edit mode)", depth(), picks);

    // A drag of a picked object by a few pixels a step.
    {
        std::pair<int, int> t = ink[steps];
        click_timed(t.first, t.second, pic);
        wait_turn();
        in_.move(t.first, t.second);
        in_.pause_ms(150);
        in_.press(1);
        in_.pause_ms(400);
        std::vector<double> drags;
        for (int i = 1; i <= steps; i++) {
            int x = t.first + 4 * i, y = t.second + 2 * i;
            drags.push_back(watch_->measure([&] { in_.move(x, y); }, whole));
        }
        in_.release(1);
        in_.pause_ms(500);
        last_ = Clock::now();
        row("10k: drag step of one object", depth(), drags);
    }

    // Zoomed in one step, the horizontal scroll slider's arrows.
    {
        int zx = dw_["sslider_x1"] + 14;
        int ya = dw_["sslider_y1"] + 7, yb = dw_["sslider_y1"] + dw_["sslider_len"] - 8;
        bool in_a = click_timed(zx, ya, pic) >= 0;
        if (!in_a)
            click_timed(zx, yb, pic);
        int sy = dw_["xslider_y1"] + 14;
        int xa = dw_["xslider_x1"] + 7, xb = dw_["xslider_x1"] + dw_["xslider_len"] - 8;
        std::vector<double> scrolls;
        for (int i = 0; (int)scrolls.size() < steps && i < 3 * steps; i++) {
            double ms = click_timed(i % 2 ? xa : xb, sy, pic);
            if (ms >= 0)
                scrolls.push_back(ms);
        }
        row("10k: scroll step (slider arrow)", depth(), scrolls);
        click_timed(zx, in_a ? yb : ya, pic);
    }

    int load_steps = getenv("VELM_BENCH_DEBUG") ? 2 : steps;
    for (int i = 1; i < load_steps; i++) {
        reopen_window();
        loads.push_back(load("d10k.vlm"));
    }
    row("10k: Load + first full picture", depth(), loads);

    if (getenv("VELM_BENCH_SKIP_100K")) {
        watch_.reset();
        prog_.stop(200);
        return;
    }
    std::vector<double> big_loads;
    for (int i = 0; i < steps; i++) {
        reopen_window();
        big_loads.push_back(load("d100k.vlm", 3000));
    }
    row("100k: Load + first full picture", depth(), big_loads);
    row("100k: zoom step (slider arrow)", depth(), zoom_steps(steps));
    watch_.reset();
    prog_.stop(200);
}

INSTANTIATE_TEST_SUITE_P(Depths, WindowBench, ::testing::Values(24, 8), depth_name);

}  // namespace

// ---------------------------------------------------------------------------
// The full-window refresh: an exposure of the whole window (the server
// clears it, XClearArea with exposures) repaired by the program, timed to
// the program's last damage from the request and from the damage of the
// server's clear (when the exposure is sent), beside a put of a ready
// image of the same size at the server's depth (MIT-SHM where the server
// has it) into a pixmap, timed from the request to its damage, and a
// memcpy of the 32-bit image in memory.  The steps alternate, so that all
// see the same load.
//
//   editor_bench_window_x --gtest_filter='*RefreshBench*'

namespace {

// A ready image of the window's size put into a pixmap of a connection of
// its own.
class READY_PUT {
  public:
    READY_PUT(const std::string &display, int w, int h) : w_(w), h_(h) {
        d_ = XOpenDisplay(display.c_str());
        if (!d_)
            return;
        int scr = DefaultScreen(d_);
        int depth = DefaultDepth(d_, scr);
        Visual *v = DefaultVisual(d_, scr);
        pixmap_ = XCreatePixmap(d_, DefaultRootWindow(d_), unsigned(w), unsigned(h), unsigned(depth));
        gc_ = XCreateGC(d_, pixmap_, 0, nullptr);
        if (XShmQueryExtension(d_)) {
            img_ = XShmCreateImage(d_, v, unsigned(depth), ZPixmap, nullptr, &shm_, unsigned(w), unsigned(h));
            shm_.shmid = shmget(IPC_PRIVATE, size_t(img_->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
            shm_.shmaddr = img_->data = (char *)shmat(shm_.shmid, nullptr, 0);
            shm_.readOnly = False;
            XShmAttach(d_, &shm_);
            XSync(d_, False);
            shmctl(shm_.shmid, IPC_RMID, nullptr);
            use_shm_ = true;
        } else {
            img_ = XCreateImage(d_, v, unsigned(depth), ZPixmap, 0, nullptr, unsigned(w), unsigned(h), 32, 0);
            img_->data = (char *)malloc(size_t(img_->bytes_per_line) * size_t(h));
        }
        for (long i = 0; i < long(img_->bytes_per_line) * h; i++)
            img_->data[i] = char(i * 7);
        XSync(d_, False);
    }
    ~READY_PUT() {
        if (!d_)
            return;
        if (use_shm_) {
            XShmDetach(d_, &shm_);
            XSync(d_, False);
            shmdt(shm_.shmaddr);
            img_->data = nullptr;
        }
        XDestroyImage(img_);
        XFreeGC(d_, gc_);
        XFreePixmap(d_, pixmap_);
        XCloseDisplay(d_);
    }
    bool ok() const { return d_ != nullptr; }
    bool shm() const { return use_shm_; }
    int bits_per_pixel() const { return img_->bits_per_pixel; }
    Drawable drawable() const { return pixmap_; }
    void put() {
        if (use_shm_)
            XShmPutImage(d_, pixmap_, gc_, img_, 0, 0, 0, 0, unsigned(w_), unsigned(h_), False);
        else
            XPutImage(d_, pixmap_, gc_, img_, 0, 0, 0, 0, unsigned(w_), unsigned(h_));
        XFlush(d_);
    }

  private:
    Display *d_ = nullptr;
    int w_, h_;
    Pixmap pixmap_ = 0;
    GC gc_ = nullptr;
    XImage *img_ = nullptr;
    XShmSegmentInfo shm_;
    bool use_shm_ = false;
};

// Damage notifications of one drawable: the times of all of them after an
// act, until the drawable has been quiet for quiet_ms.
class DAMAGE_TIMES {
  public:
    DAMAGE_TIMES(const std::string &display, Drawable w) {
        d_ = XOpenDisplay(display.c_str());
        int err;
        if (d_ && !XDamageQueryExtension(d_, &event_base_, &err)) {
            XCloseDisplay(d_);
            d_ = nullptr;
        }
        if (!d_)
            return;
        damage_ = XDamageCreate(d_, w, XDamageReportRawRectangles);
        XSync(d_, False);
    }
    // The program's window may be gone by now, and its damage with it: the
    // server's refusal to destroy it again must not end the benchmark
    // before its X server is stopped.
    ~DAMAGE_TIMES() {
        if (d_) {
            XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
            XDamageDestroy(d_, damage_);
            XSync(d_, False);
            XSetErrorHandler(before);
            XCloseDisplay(d_);
        }
    }
    bool ok() const { return d_ != nullptr; }
    // Milliseconds from the start of act to each notification.
    std::vector<double> after(const std::function<void()> &act, int quiet_ms) {
        XSync(d_, False);
        while (XPending(d_)) {
            XEvent ev;
            XNextEvent(d_, &ev);
        }
        std::vector<double> times;
        Clock::time_point t0 = Clock::now(), since;
        act();
        since = Clock::now();
        while (ms_since(since, Clock::now()) < quiet_ms && ms_since(t0, Clock::now()) < 10000) {
            while (XPending(d_)) {
                XEvent ev;
                XNextEvent(d_, &ev);
                if (ev.type == event_base_ + XDamageNotify) {
                    since = Clock::now();
                    times.push_back(ms_since(t0, since));
                }
            }
            struct pollfd p = {ConnectionNumber(d_), POLLIN, 0};
            poll(&p, 1, 5);
        }
        return times;
    }

  private:
    Display *d_ = nullptr;
    Damage damage_ = 0;
    int event_base_ = 0;
};

// Keeps the copy from being optimised away.
void benchmark_keep(void *p) { asm volatile("" : : "g"(p) : "memory"); }

// The anchors of a refresh row, timed in the same rounds as the program: a
// put of a ready image of the window's size, to the last damage of its
// window, and a memcpy of the window's 32-bit pixels.
struct REFRESH_ANCHORS {
    std::vector<double> put, copied;
    std::vector<uint32_t> a, b;
    REFRESH_ANCHORS(int w, int h) : a(size_t(w) * size_t(h), 0x123456), b(a.size()) {}
    void round(DAMAGE_TIMES &anchor, READY_PUT &ready) {
        std::vector<double> t = anchor.after([&] { ready.put(); }, 150);
        if (!t.empty())
            put.push_back(t.back());
        Clock::time_point t0 = Clock::now();
        memcpy(b.data(), a.data(), a.size() * 4);
        benchmark_keep(b.data());
        copied.push_back(ms_since(t0, Clock::now()));
    }
    void rows(int depth, int w, int h, READY_PUT &ready) const {
        char what[80];
        snprintf(what, sizeof what, "%dx%d %d-bit image put (%s)", w, h, ready.bits_per_pixel(),
                 ready.shm() ? "MIT-SHM" : "XPutImage");
        row(what, depth, put);
        row("memcpy of the 32-bit image (memory)", depth, copied);
    }
};

class RefreshBench : public WindowBench {};

TEST_P(RefreshBench, FullWindow) {
    printf("| full-window refresh | depth | median | range | steps |\n|---|---|---|---|---|\n");
    const int steps = 20;
    int w = in_.width(), h = in_.height();
    Display *ctl = XOpenDisplay(x_.display().c_str());
    ASSERT_NE(ctl, nullptr);
    READY_PUT ready(x_.display(), w, h);
    ASSERT_TRUE(ready.ok());
    {
        // Both watches go before the program's window does.
        DAMAGE_TIMES program(x_.display(), in_.window());
        DAMAGE_TIMES anchor(x_.display(), ready.drawable());
        ASSERT_TRUE(program.ok() && anchor.ok()) << "no XDamage";
        wait_turn();
        // The server clears the window and sends the exposure at once: the
        // clear's own damage marks the moment the program is told.
        std::vector<double> exposed, repaired;
        REFRESH_ANCHORS anchors(w, h);
        for (int i = 0; i < steps; i++) {
            std::vector<double> t = program.after(
                [&] {
                    XClearArea(ctl, in_.window(), 0, 0, 0, 0, True);
                    XFlush(ctl);
                },
                150);
            if (t.size() >= 2) {
                exposed.push_back(t.back());
                repaired.push_back(t.back() - t.front());
            }
            anchors.round(anchor, ready);
        }
        char what[80];
        snprintf(what, sizeof what, "%dx%d exposure: from the request", w, h);
        row(what, depth(), exposed);
        snprintf(what, sizeof what, "%dx%d exposure: from the server's clear", w, h);
        row(what, depth(), repaired);
        anchors.rows(depth(), w, h, ready);
        printf("repair from the clear / put: %.2fx\n", median(repaired) / median(anchors.put));
    }
    XCloseDisplay(ctl);
    prog_.stop(200);
}

// A palette step: a step of the palette editor's red slider (a press on
// its rail, alternately above and below the knob) changes one palette
// entry.  Through a software palette (depth 24) the pixels of that entry
// are converted again and the part of the window that holds them is sent
// (every pixel of the window, were the entry everywhere).  Timed from the
// press to the last damage, beside the ready put and the memcpy in
// alternate steps.  At depth 8 the colour map changes in place and nothing
// is sent.
TEST_P(RefreshBench, PaletteEditorStep) {
    printf("| palette step | depth | median | range | steps |\n|---|---|---|---|---|\n");
    const int steps = 20;
    int w = in_.width(), h = in_.height();
    READY_PUT ready(x_.display(), w, h);
    ASSERT_TRUE(ready.ok());
    std::map<std::string, int> pw = startup::scope_values(startup::read_file(inst_.launch + "/velm.ini"), "palette_window");

    // A blank image ("Image", "New", a band dragged out), its menu opened
    // just outside its right edge, "paint image": the palette window opens;
    // its "edit palette" button adds the editor.
    Box pic = open_draw_window();
    const int ax = pic.x1 + 100, ay = pic.y1 + 80;
    window_command(pic.x1 + 40, pic.y1 + 20, 2, 0, 2);
    ASSERT_FALSE(HasFatalFailure());
    confirmed_drag({ax, ay}, {ax + 39, ay + 29});
    dump();
    // Edit mode, its corner dragged out to ten screen pixels a source
    // pixel, then the menu.
    window_command(pic.x1 + 40, pic.y1 + 20, MENU_OBJECT, OBJECT_EDIT, OBJECT_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    confirmed_drag({ax + 39, ay + 29}, {ax + 399, ay + 299});
    dump();
    const int mx = ax + 402, my = ay + 40;
    right_click_at(mx, my);
    dump();
    click_at(mx + 30, my + 35 + 21 * 4);
    dump();
    click_at(pw.at("x1") + pw.at("edit_palette_button_x") + pw.at("edit_palette_button_xlen") / 2,
             pw.at("y1") + pw.at("edit_palette_button_y") + pw.at("edit_palette_button_ylen") / 2);
    dump();
    if (getenv("VELM_BENCH_DEBUG"))
        for (int k = 0; k < dumps_; k++)
            startup::write_file("/tmp/palette-step-" + std::to_string(k) + ".png",
                                startup::read_file(inst_.dump_name(k)));
    // The window grew to the left by the editor's width; the red slider is
    // 256 pixels long, 10 right of and 10 below the editor's corner.
    const int sx = pw.at("x1") - pw.at("palette_editor_xlen") + pw.at("palette_editor_x1") + 10 + 13;
    const int sy = pw.at("y1") + pw.at("palette_editor_y1") + 10;

    // The floor of a press through X: the red gang box (14 x 14, 274 below
    // the slider's top) toggled, which repaints only itself.
    const int gx = sx - 13 + 7, gy = sy - 10 + 274 + 7;

    DAMAGE_TIMES program(x_.display(), in_.window());
    DAMAGE_TIMES anchor(x_.display(), ready.drawable());
    ASSERT_TRUE(program.ok() && anchor.ok()) << "no XDamage";
    std::vector<double> step, small;
    REFRESH_ANCHORS anchors(w, h);
    auto press_at = [&](int x, int y) {
        wait_turn();
        in_.move(x, y);
        in_.pause_ms(100);
        std::vector<double> t = program.after(
            [&] {
                in_.press(1);
                in_.release(1);
            },
            150);
        last_ = Clock::now();
        return t.empty() ? -1.0 : t.back();
    };
    for (int i = 0; i < steps; i++) {
        double ms = press_at(sx, sy + (i % 2 ? 40 : 216));
        if (ms >= 0)
            step.push_back(ms);
        anchors.round(anchor, ready);
        ms = press_at(gx, gy);
        if (ms >= 0)
            small.push_back(ms);
    }
    char what[80];
    snprintf(what, sizeof what, "palette editor step, %dx%d window", w, h);
    row(what, depth(), step);
    row("press on the gang box (14x14 repainted)", depth(), small);
    anchors.rows(depth(), w, h, ready);
    if (!step.empty())
        printf("palette step / put: %.2fx, / memcpy: %.2fx; step less the small press / put: %.2fx\n",
               median(step) / median(anchors.put), median(step) / median(anchors.copied),
               (median(step) - median(small)) / median(anchors.put));
    prog_.stop(200);
}

INSTANTIATE_TEST_SUITE_P(Depths, RefreshBench, ::testing::Values(24, 8), depth_name);

}  // namespace
