// Real X input for tests: XTest events into a private server.
#include "support/xinput.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// A display that can't be opened leaves dpy_ null, which ok() reports and find_window answers with
// false. The other calls need an open display.
XInput::XInput(const std::string &display) { dpy_ = XOpenDisplay(display.c_str()); }

XInput::~XInput() {
    if (dpy_)
        XCloseDisplay(dpy_);
}

void XInput::pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Looks at the root's children every 50 ms and takes the viewable one with the largest area. It
// must succeed before the pointer and pixel calls, which use the offset and size stored here.
bool XInput::find_window(int timeout_ms) {
    if (!dpy_)
        return false;
    for (int waited = 0; waited <= timeout_ms; waited += 50) {
        Window root = DefaultRootWindow(dpy_), parent, *kids = nullptr;
        unsigned n = 0;
        Window best = 0;
        long best_area = 0;
        if (XQueryTree(dpy_, root, &root, &parent, &kids, &n)) {
            for (unsigned i = 0; i < n; i++) {
                XWindowAttributes a;
                if (XGetWindowAttributes(dpy_, kids[i], &a) && a.map_state == IsViewable &&
                    (long)a.width * a.height > best_area) {
                    best = kids[i];
                    best_area = (long)a.width * a.height;
                    w_ = a.width;
                    h_ = a.height;
                }
            }
            // The list of children belongs to the caller and is freed on each round.
            if (kids)
                XFree(kids);
        }
        if (best) {
            win_ = best;
            Window child;
            // Gives the window's corner in root coordinates, which move adds to its own. It is
            // read once, so after the window has moved or changed size find_window has to run
            // again.
            XTranslateCoordinates(dpy_, win_, root, 0, 0, &ox_, &oy_, &child);
            return true;
        }
        pause_ms(50);
    }
    return false;
}

void XInput::move(int x, int y) {
    // The place is remembered as the start of a later drag_to.
    px_ = x;
    py_ = y;
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), ox_ + x, oy_ + y, CurrentTime);
    XFlush(dpy_);
}

void XInput::press(int button) {
    XTestFakeButtonEvent(dpy_, (unsigned)button, True, CurrentTime);
    XFlush(dpy_);
}

void XInput::release(int button) {
    XTestFakeButtonEvent(dpy_, (unsigned)button, False, CurrentTime);
    XFlush(dpy_);
}

void XInput::click(int button) {
    press(button);
    release(button);
}

// Doesn't touch the buttons: the caller presses before and releases after. From x = 10 to 110 in 4
// steps the pointer visits 35, 60, 85 and 110; the last step lands exactly on the target even when
// the division leaves a remainder.
void XInput::drag_to(int x, int y, int steps) {
    // The start is copied because each move overwrites px_ and py_.
    int x0 = px_, y0 = py_;
    for (int i = 1; i <= steps; i++) {
        move(x0 + (x - x0) * i / steps, y0 + (y - y0) * i / steps);
        // The pause spreads the motion out, so the program can handle the steps one by one.
        pause_ms(15);
    }
}

// Sends the key code alone, without Shift, whatever level of the key the keysym stands on.
void XInput::key(KeySym ks, bool control) {
    KeyCode ctl = XKeysymToKeycode(dpy_, XK_Control_L);
    KeyCode code = XKeysymToKeycode(dpy_, ks);
    if (control)
        XTestFakeKeyEvent(dpy_, ctl, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(dpy_, ctl, False, CurrentTime);
    XFlush(dpy_);
}

// Pixel (x, y) is at index y * width + x. The result is empty when the server gives no image.
std::vector<unsigned long> XInput::window_pixels() {
    std::vector<unsigned long> px;
    XImage *img = XGetImage(dpy_, win_, 0, 0, (unsigned)w_, (unsigned)h_, AllPlanes, ZPixmap);
    if (!img)
        return px;
    px.reserve((size_t)w_ * h_);
    for (int y = 0; y < h_; y++)
        for (int x = 0; x < w_; x++)
            px.push_back(XGetPixel(img, x, y));
    XDestroyImage(img);
    return px;
}

void XInput::cover_and_uncover(int x, int y, int w, int h) {
    Window root = DefaultRootWindow(dpy_);
    Window cover = XCreateSimpleWindow(dpy_, root, ox_ + x, oy_ + y, (unsigned)w, (unsigned)h, 0, 0, 0);
    XSetWindowAttributes a;
    // Must be set before mapping, so that a window manager doesn't place or frame the cover.
    a.override_redirect = True;
    XChangeWindowAttributes(dpy_, cover, CWOverrideRedirect, &a);
    XMapRaised(dpy_, cover);
    // Waits until the server has handled the mapping, so the cover really is up before the pause
    // starts.
    XSync(dpy_, False);
    pause_ms(100);
    XDestroyWindow(dpy_, cover);
    XSync(dpy_, False);
}

// ---------------------------------------------------------------------------

XProgram::~XProgram() {
    if (started_)
        stop(2000);
}

bool XProgram::start(const std::vector<std::string> &argv, const std::string &display,
                     const std::vector<std::string> &env, const std::string &dir) {
    ProgramOptions opt;
    opt.cwd = dir;
    opt.env = env;
    // Added last, so it wins over a DISPLAY in env: the child sets the entries in order, each
    // replacing the one before.
    opt.env.push_back("DISPLAY=" + display);
    out_ = dir + "/stdout.txt";
    err_ = dir + "/stderr.txt";
    started_ = start_program(bp_, argv, opt, out_, err_);
    return started_;
}

// Reads the file from its beginning on each call, so taken_ can be an index into the result.
std::vector<std::string> XProgram::lines() {
    std::vector<std::string> v;
    std::ifstream in(out_);
    std::string line;
    while (std::getline(in, line))
        v.push_back(line);
    return v;
}

std::string XProgram::wait_for_line(const std::string &prefix, int timeout_ms) {
    for (int waited = 0; waited <= timeout_ms; waited += 20) {
        std::vector<std::string> v = lines();
        for (size_t i = taken_; i < v.size(); i++)
            if (v[i].compare(0, prefix.size(), prefix) == 0) {
                // Lines passed over before the match count as taken too: with 2 taken and a match
                // at index 5, the next search starts at 6. A time-out leaves taken_ as it was.
                taken_ = i + 1;
                return v[i];
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::string();
}

std::vector<std::string> XProgram::take_new_lines() {
    std::vector<std::string> v = lines();
    std::vector<std::string> out(v.begin() + (long)std::min(taken_, v.size()), v.end());
    taken_ = v.size();
    return out;
}

std::string XProgram::err_text() {
    std::ifstream in(err_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ProgramResult XProgram::stop(int timeout_ms) {
    // Cleared first, so the destructor doesn't stop the program again. No signal is sent at once:
    // the program has timeout_ms to exit by itself before wait kills it.
    started_ = false;
    return bp_.wait(timeout_ms);
}
