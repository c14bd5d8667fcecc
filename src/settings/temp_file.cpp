// Temporary files of writes in progress.
#include "settings/temp_file.h"

#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read by the signal handler: each slot is a whole path or empty.
char guarded[TEMP_FILE_GUARDS][TEMP_FILE_PATH_MAX];
volatile sig_atomic_t guard_count = 0;
const int guarded_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction saved_actions[3];

void remove_guarded_and_end(int sig) {
    for (int i = 0; i < TEMP_FILE_GUARDS; i++)
        if (guarded[i][0])
            unlink(guarded[i]);
    // The signal ends the program as it would have without the guard.
    signal(sig, SIG_DFL);
    raise(sig);
}

void block_guarded(sigset_t *old) {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : guarded_signals)
        sigaddset(&s, sig);
    sigprocmask(SIG_BLOCK, &s, old);
}

}   // namespace

void guard_temp_file(const char *path) {
    if (!path || strlen(path) >= TEMP_FILE_PATH_MAX)
        return;
    sigset_t old;
    block_guarded(&old);
    for (int i = 0; i < TEMP_FILE_GUARDS; i++)
        if (!guarded[i][0]) {
            strcpy(guarded[i], path);
            if (guard_count++ == 0) {
                struct sigaction a;
                memset(&a, 0, sizeof a);
                a.sa_handler = remove_guarded_and_end;
                sigemptyset(&a.sa_mask);
                for (int k = 0; k < 3; k++) {
                    struct sigaction prev;
                    sigaction(guarded_signals[k], nullptr, &prev);
                    saved_actions[k] = prev;
                    // A signal the program ignores stays ignored.
                    if (prev.sa_handler != SIG_IGN)
                        sigaction(guarded_signals[k], &a, nullptr);
                }
            }
            break;
        }
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void release_temp_file(const char *path) {
    if (!path)
        return;
    sigset_t old;
    block_guarded(&old);
    for (int i = 0; i < TEMP_FILE_GUARDS; i++)
        if (guarded[i][0] && strcmp(guarded[i], path) == 0) {
            guarded[i][0] = 0;
            if (--guard_count == 0)
                for (int k = 0; k < 3; k++)
                    sigaction(guarded_signals[k], &saved_actions[k], nullptr);
            break;
        }
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

namespace {

// Whether `then` lies more than `seconds` before `now`; any file time
// (far past or future) is compared without overflow.
bool older_than(const struct timespec &now, const struct timespec &then, int seconds) {
    int64_t ds;
    if (__builtin_sub_overflow((int64_t)now.tv_sec, (int64_t)then.tv_sec, &ds))
        return now.tv_sec > then.tv_sec;
    // The nanoseconds differ by less than a second either way.
    return ds > seconds || (ds == seconds && now.tv_nsec > then.tv_nsec);
}

} // namespace

int remove_stale_temp_files(const char *target, const char *infix, int max_age_seconds) {
    std::string t = target ? target : "", dir = ".", base = t;
    size_t slash = t.rfind('/');
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : t.substr(0, slash);
        base = t.substr(slash + 1);
    }
    if (base.empty())
        return 0;
    std::string prefix = "." + base + (infix ? infix : "");
    DIR *d = opendir(dir.c_str());
    if (!d)
        return 0;
    // The age to the nanosecond: time() follows a coarser clock, up to a
    // tick behind the one file times are set from, so a file a second past
    // the limit could read as just at it.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int removed = 0;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string p = dir + (dir == "/" ? "" : "/") + name;
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid())
            continue;
        if (older_than(now, st.st_mtim, max_age_seconds) && unlink(p.c_str()) == 0)
            removed++;
    }
    closedir(d);
    return removed;
}
