// A private Xvfb server for tests that need a real X display.
#ifndef VELM_TESTS_XVFB_H
#define VELM_TESTS_XVFB_H

#include <string>
#include <sys/types.h>

class XvfbServer {
  public:
    // Starts "Xvfb :N -screen 0 WxHxdepth" on a free display number.
    explicit XvfbServer(int depth = 24, int width = 1280, int height = 1024);
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    bool ok() const { return pid_ > 0 && !display_.empty(); }
    const std::string &display() const { return display_; }   // ":N"
    int depth() const { return depth_; }

  private:
    pid_t pid_ = -1;
    int depth_;
    std::string display_;
};

#endif
