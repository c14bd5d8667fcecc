/*
 * Keeps an Xvfb server running for as long as its object lives. The server chooses a free display
 * number and writes it to a pipe, from which the constructor builds display_. The destructor
 * terminates and reaps the server.
 */
#include "support/xvfb.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::XvfbServer(int depth, int width, int height) : depth_(depth) {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (pid == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        // The pipe's write end stays open across exec, so its number can be passed on.
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", (char *)nullptr);
        _exit(127);
    }
    // Without this, a server that dies early would not end the read below.
    close(fds[1]);
    pid_ = pid;
    std::string num;
    struct pollfd p = {fds[0], POLLIN, 0};
    for (;;) {
        int r = poll(&p, 1, 20000);
        if (r <= 0)
            break;
        char c;
        ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n')
            break;
        num += c;
    }
    close(fds[0]);
    // No number within 20 seconds, or an early exit, leaves display_ unset and pid_ at -1, so the
    // destructor does nothing.
    if (num.empty()) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return;
    }
    display_ = ":" + num;
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}
