// A few threads that share a large conversion of the TrueColor back end
// with the thread that asked for it.
#ifndef VELM_RASTER_XWIN_WORKERS_H
#define VELM_RASTER_XWIN_WORKERS_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

class XWIN_WORKERS {
  public:
    // Band `band` of `bands`.
    using JOB = void (*)(void *ctx, int band, int bands);
    // Bands first .. last - 1 are done, and every band before them was
    // reported already.
    using DONE = void (*)(void *ctx, int first, int last);

    static constexpr int kMaxBands = 64;

    XWIN_WORKERS() = default;
    XWIN_WORKERS(const XWIN_WORKERS &) = delete;
    XWIN_WORKERS &operator=(const XWIN_WORKERS &) = delete;
    ~XWIN_WORKERS();

    // Runs job for every band 0 .. bands - 1 (at most kMaxBands) and
    // returns when all are done.  The caller converts band 0; when the rest
    // is worth it, it and up to `helpers` workers (started on the first
    // call that asks for them) take the other bands one at a time as they
    // come free; a worker that is slow to wake simply finds fewer left.
    // A job announced by expect() a moment before is shared from band 0.
    // `done` (may be null) is called on the calling thread, in band order,
    // as soon as the bands up to some point are finished.  With `always`
    // the workers take part however little there is to do.
    void run(int helpers, int bands, JOB job, DONE done, void *ctx, bool always = false);

    // A large job follows shortly (a palette change: the next flush
    // converts the whole window): up to `helpers` workers are woken now and
    // look for it for a while, so that it does not wait for them to wake.
    void expect(int helpers);

    // Workers running (0 before the first run that asked for them, or
    // where none could be started).
    int workers() const { return int(threads.size()); }

  private:
    void start(int n);
    void work(uint32_t seen);
    // Takes the next band of job `id` (of `bands`); -1 when none is left.
    int claim(uint32_t id, int &bands);
    std::chrono::steady_clock::time_point spin_until() const;

    std::vector<std::thread> threads;
    bool failed = false;
    uint32_t job_id = 0;
    // A new job is a new generation; idle workers sleep on it.
    std::atomic<uint32_t> generation{0};
    std::atomic<uint32_t> sleepers{0};
    // The job being run and its next band: id << 32 | bands << 16 | next.
    std::atomic<uint64_t> next{0};
    std::atomic<uint8_t> band_done[kMaxBands] = {};
    // Bands finished; the caller sleeps on it once it has waited a while.
    std::atomic<uint32_t> finished{0};
    std::atomic<uint32_t> caller_sleeps{0};
    std::atomic<bool> quit{false};
    // Until when (steady clock, ns) idle workers keep looking for a job
    // rather than sleep: set by expect().
    std::atomic<int64_t> awake_until{0};
    JOB job = nullptr;
    void *ctx = nullptr;
};

// Worker threads of all XWIN_WORKERS alive now.
int xwin_worker_threads();

#endif
