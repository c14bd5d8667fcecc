// Worker threads for the TrueColor back end's large conversions.
//
// A job is handed over by bumping a generation counter and waking the
// workers sleeping on it (a futex); a worker that has just finished keeps
// looking at the counter for a short while before it sleeps again, so that
// the puts of one flush, one after the other, do not pay a wake-up each.
// Nothing spins while the program is idle.
//
// Waking sleeping threads took 20-70 µs on the build machine, and one in
// ten times over half a millisecond (a virtual machine whose idle
// processors halt), longer than the whole conversion of a window.  So
// nobody waits for a worker to wake: the bands are taken one at a time
// from a shared counter, the caller takes them too, and a worker that
// arrives late finds fewer left, or none.  The counter carries the
// job's number, so a worker still waking from an earlier job takes nothing
// of the next.  A palette change announces the whole repaint that follows
// it: the workers are woken then and wait for it awake for a bounded while.
#include "raster/xwin_workers.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> live_threads{0};

// How long a worker looks for the next job before it sleeps (the next put
// of the same flush).  A spinning worker holds a processor the X server
// may want on a loaded machine, so it is short.
constexpr std::chrono::microseconds kWorkerSpin(50);
// How long the caller waits for a band a worker is converting before it
// sleeps (a band of a full window takes 30-40 µs).
constexpr std::chrono::microseconds kCallerSpin(500);
// The caller converts the first band alone; when the rest would take less
// than this at its pace (a repaint that changed little), waking workers
// costs more than it saves and the caller goes on alone.
constexpr std::chrono::microseconds kWorthHelp(300);
// How long workers woken ahead of a job look for it before they sleep.
constexpr std::chrono::microseconds kExpectSpin(500);

void futex_wait(std::atomic<uint32_t> &a, uint32_t was) {
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&a), FUTEX_WAIT_PRIVATE, was, nullptr, nullptr, 0);
}

void futex_wake_all(std::atomic<uint32_t> &a) {
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&a), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

}  // namespace

XWIN_WORKERS::~XWIN_WORKERS() {
    if (threads.empty())
        return;
    quit.store(true);
    generation.fetch_add(1);
    futex_wake_all(generation);
    for (std::thread &t : threads)
        t.join();
    live_threads.fetch_sub(int(threads.size()));
}

int xwin_worker_threads() { return live_threads.load(); }

// Workers take no signals: whatever the program does with them stays with
// its own thread.
void XWIN_WORKERS::start(int n) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    int made = 0;
    for (; made < n; made++) {
        try {
            threads.emplace_back(&XWIN_WORKERS::work, this, generation.load());
        } catch (const std::system_error &) {
            // Fewer workers, or none: the caller converts the rest itself.
            failed = true;
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    live_threads.fetch_add(made);
}

Clock::time_point XWIN_WORKERS::spin_until() const {
    Clock::time_point t = Clock::now() + kWorkerSpin;
    Clock::time_point expected{Clock::duration(awake_until.load(std::memory_order_relaxed))};
    return expected > t ? expected : t;
}

void XWIN_WORKERS::expect(int helpers) {
    if (helpers <= 0)
        return;
    if (helpers > workers() && !failed)
        start(helpers - workers());
    if (threads.empty())
        return;
    awake_until.store((Clock::now() + kExpectSpin).time_since_epoch().count(), std::memory_order_relaxed);
    // A generation without a job: the workers wake, find no band and wait
    // for the next one awake.
    generation.fetch_add(1);
    if (sleepers.load())
        futex_wake_all(generation);
}

int XWIN_WORKERS::claim(uint32_t id, int &bands) {
    uint64_t c = next.load(std::memory_order_acquire);
    for (;;) {
        bands = int((c >> 16) & 0xffff);
        int n = int(c & 0xffff);
        if (uint32_t(c >> 32) != id || n >= bands)
            return -1;
        // Taking a band makes the job's fields, written before it was
        // published, visible to this thread.
        if (next.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            return n;
    }
}

void XWIN_WORKERS::work(uint32_t seen) {
    for (;;) {
        uint32_t g = generation.load(std::memory_order_acquire);
        if (g == seen) {
            Clock::time_point until = spin_until();
            while ((g = generation.load(std::memory_order_acquire)) == seen) {
                if (Clock::now() < until) {
                    cpu_relax();
                    continue;
                }
                sleepers.fetch_add(1);
                futex_wait(generation, seen);
                sleepers.fetch_sub(1);
                until = spin_until();
            }
        }
        seen = g;
        if (quit.load())
            return;
        uint32_t id = uint32_t(next.load(std::memory_order_acquire) >> 32);
        int bands, b;
        while ((b = claim(id, bands)) >= 0) {
            job(ctx, b, bands);
            band_done[b].store(1);
            // The caller looks at the flags; the counter only wakes it.
            finished.fetch_add(1);
            if (caller_sleeps.load())
                futex_wake_all(finished);
        }
    }
}

void XWIN_WORKERS::run(int helpers, int bands, JOB j, DONE done, void *c, bool always) {
    bands = bands < 1 ? 1 : bands > kMaxBands ? kMaxBands : bands;
    if (helpers > workers() && !failed)
        start(helpers - workers());
    Clock::time_point t0 = Clock::now();
    // Workers told to expect this job are awake: they share it from the
    // first band.
    bool expected = helpers > 0 && !threads.empty() && bands > 1 &&
                    t0.time_since_epoch().count() < awake_until.load(std::memory_order_relaxed);
    int first = expected ? 0 : 1;
    if (!expected) {
        j(c, 0, bands);
        if (done)
            done(c, 0, 1);
        if (helpers <= 0 || threads.empty() || bands == 1 ||
            (!always && (Clock::now() - t0) * (bands - 1) < kWorthHelp)) {
            for (int b = 1; b < bands; b++) {
                j(c, b, bands);
                if (done)
                    done(c, b, b + 1);
            }
            return;
        }
    }
    awake_until.store(0, std::memory_order_relaxed);
    job = j;
    ctx = c;
    for (int b = 0; b < bands; b++)
        band_done[b].store(b < first, std::memory_order_relaxed);
    uint32_t id = ++job_id;
    next.store(uint64_t(id) << 32 | uint64_t(bands) << 16 | uint64_t(first), std::memory_order_release);
    generation.fetch_add(1);
    if (sleepers.load())
        futex_wake_all(generation);

    int reported = first;
    auto report = [&] {
        int r = reported;
        while (r < bands && band_done[r].load(std::memory_order_acquire))
            r++;
        if (r > reported && done)
            done(c, reported, r);
        reported = r;
    };
    int n, b;
    while ((b = claim(id, n)) >= 0) {
        j(c, b, bands);
        band_done[b].store(1, std::memory_order_release);
        report();
    }
    // The rest is being converted by workers already.
    Clock::time_point until = Clock::now() + kCallerSpin;
    report();
    while (reported < bands) {
        if (Clock::now() < until) {
            cpu_relax();
        } else {
            // A worker that finishes a band wakes the caller when it sees
            // it asleep; the futex sleeps only while `finished` holds what
            // was read, so a band finished in between is not missed.
            caller_sleeps.store(1);
            uint32_t v = finished.load();
            if (!band_done[reported].load())
                futex_wait(finished, v);
            caller_sleeps.store(0);
        }
        report();
    }
}
