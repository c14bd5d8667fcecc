// Runs a piece of a test in a child process without privileges, for the
// cases that permissions decide: CI runs as root, whom they never refuse.
#ifndef VELM_TESTS_UNPRIVILEGED_H
#define VELM_TESTS_UNPRIVILEGED_H

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// Runs fn in a child (as uid and gid 65534 when the test runs as root) and
// returns the text it returned; a child that did not end normally gives
// "child failed".
inline std::string run_unprivileged(const std::function<std::string(void)> &fn) {
    int p[2];
    if (pipe(p) != 0)
        return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        std::string r;
        if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            r = "could not drop privileges";
        else
            r = fn();
        ssize_t w = write(p[1], r.data(), r.size());
        (void)w;
        _exit(0);
    }
    close(p[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0)
        out.append(buf, n);
    close(p[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed";
    return out;
}

#endif
