// Drives a program under a private X server with real input events
// (XTest) and reads back what it shows.
//
//   XvfbServer x(8);
//   XProgram p;  p.start({path}, x.display(), env);
//   p.wait_for_line("ready");
//   XInput in(x.display());  in.find_window();
//   in.move(100, 80);  in.click(1);
#ifndef VELM_TESTS_XINPUT_H
#define VELM_TESTS_XINPUT_H

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "support/run_program.h"

class XInput {
  public:
    explicit XInput(const std::string &display);
    ~XInput();
    XInput(const XInput &) = delete;
    XInput &operator=(const XInput &) = delete;

    bool ok() const { return dpy_ != nullptr; }
    Display *display() const { return dpy_; }

    // Waits for the program's mapped top-level window (the largest one).
    // The bounds of the waits are generous: a loaded machine (sanitizers,
    // many tests at once) may take seconds where an idle one takes
    // milliseconds, and a wait that succeeds ends at once.
    bool find_window(int timeout_ms = 20000);
    Window window() const { return win_; }
    int width() const { return w_; }
    int height() const { return h_; }

    // Pointer and buttons, in window coordinates; every call is flushed.
    void move(int x, int y);
    void press(int button);
    void release(int button);
    void click(int button);
    // Moves in `steps` equal steps from the current place to (x, y).
    void drag_to(int x, int y, int steps);
    // A key by keysym, with Control held around it when asked.
    void key(KeySym ks, bool control = false);
    void pause_ms(int ms);

    // The window's pixels (at depth 8 the pixel values are palette indices).
    std::vector<unsigned long> window_pixels();
    // Maps a window over the program's window and takes it away again, so
    // that the program gets exposure events.
    void cover_and_uncover(int x, int y, int w, int h);

  private:
    Display *dpy_ = nullptr;
    Window win_ = 0;
    int ox_ = 0, oy_ = 0, w_ = 0, h_ = 0;
    int px_ = 0, py_ = 0;
};

// A program running in the background on a display, whose standard output
// is read line by line.
class XProgram {
  public:
    ~XProgram();
    bool start(const std::vector<std::string> &argv, const std::string &display,
               const std::vector<std::string> &env, const std::string &dir);
    // Waits until a line beginning with `prefix` appears after the lines
    // already taken; returns it (empty on time-out).
    std::string wait_for_line(const std::string &prefix, int timeout_ms = 20000);
    // All lines written so far.
    std::vector<std::string> lines();
    // The lines after those taken by wait_for_line, and marks them taken.
    std::vector<std::string> take_new_lines();
    ProgramResult stop(int timeout_ms = 5000);
    bool running() const { return started_; }
    std::string err_text();

  private:
    BackgroundProgram bp_;
    bool started_ = false;
    size_t taken_ = 0;
    std::string out_, err_;
};

#endif
