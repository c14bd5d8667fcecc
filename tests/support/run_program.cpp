/*
 * Runs programs in child processes, either to their end with the output caught through pipes, or
 * in the background with the output sent to files. Both ways fork, redirect the standard streams
 * in the child and hand over to exec_child; the parent keeps the pid and must reap it. For a
 * background program, start_program fills the BackgroundProgram, and wait or the destructor ends
 * its life.
 */
#include "support/run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// The monotonic clock keeps deadlines right when the system time is changed.
long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Runs in the forked child and never returns. A failed chdir ends it with 126 and a failed execv
// with 127, which the parent sees as ordinary exit statuses. argv[0] must be a path, since execv
// doesn't search PATH.
[[noreturn]] void exec_child(const std::vector<std::string> &argv, const ProgramOptions &opt) {
    if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) != 0)
        _exit(126);
    // Names are removed before others are set, so a name in both lists ends up set.
    for (const auto &name : opt.unset_env)
        unsetenv(name.c_str());
    for (const auto &kv : opt.env) {
        // Splitting at the first '=' lets the value contain more of them; an entry without one is
        // ignored.
        size_t eq = kv.find('=');
        if (eq != std::string::npos)
            setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
    }
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

int decode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

ProgramResult run_program(const std::vector<std::string> &argv, const ProgramOptions &opt) {
    ProgramResult r;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return r;
    pid_t pid = fork();
    if (pid < 0)
        return r;
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        close(out[1]);
        close(err[1]);
        exec_child(argv, opt);
    }
    // The parent has to drop its write ends, or the reads below would never see end of file.
    close(out[1]);
    close(err[1]);
    long deadline = now_ms() + opt.timeout_ms;
    // Both pipes are watched together: reading one to its end first could leave the child blocked
    // on the other once that is full.
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open_count = 2;
    while (open_count > 0) {
        long left = deadline - now_ms();
        if (left <= 0) {
            r.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        // A time-out or an interrupted poll goes back to the deadline check.
        if (poll(fds, 2, (int)left) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the finished pipe stays in the array without
                // waking it.
                fds[i].fd = -1;
                --open_count;
            } else {
                (i == 0 ? r.out : r.err).append(buf, n);
            }
        }
    }
    for (auto &f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child may have exited by itself just before the kill, so a time-out sets -1 whatever the
    // status says.
    r.status = r.timed_out ? -1 : decode(status);
    return r;
}

// True means that the fork succeeded. A program that could not be executed shows up later, as
// status 127 from wait.
bool start_program(BackgroundProgram &bp, const std::vector<std::string> &argv, const ProgramOptions &opt,
                   const std::string &out_file, const std::string &err_file) {
    bp.out_file = out_file;
    bp.err_file = err_file;
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        int o = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o >= 0)
            dup2(o, 1);
        if (e >= 0)
            dup2(e, 2);
        exec_child(argv, opt);
    }
    bp.pid = pid;
    return true;
}

ProgramResult BackgroundProgram::wait(int timeout_ms) {
    ProgramResult r;
    if (pid < 0)
        return r;
    long deadline = now_ms() + timeout_ms;
    int status = 0;
    for (;;) {
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            r.status = decode(status);
            break;
        }
        if (now_ms() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.timed_out = true;
            break;
        }
        usleep(10000);
    }
    // Marks the child as reaped, so the destructor leaves it alone and a second wait returns an
    // empty result.
    pid = -1;
    // The files are read after the child has ended, so they hold everything it wrote.
    r.out = slurp(out_file);
    r.err = slurp(err_file);
    return r;
}

BackgroundProgram::~BackgroundProgram() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status;
        waitpid(pid, &status, 0);
    }
}
