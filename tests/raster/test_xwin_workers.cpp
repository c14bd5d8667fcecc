// The conversion workers of the TrueColor window: every band of a job is
// done once and reported in order, however many workers take part; a job
// announced ahead (a palette change) is shared from its first band, and an
// announcement for no helper, or that no job followed soon, counts for
// nothing.
#include <gtest/gtest.h>

#include "raster/xwin_workers.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct COUNTED_JOB {
    std::atomic<int> runs[XWIN_WORKERS::kMaxBands] = {};
    std::vector<std::pair<int, int>> reported;
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> by_others{0};
    static void job(void *ctx, int band, int) {
        COUNTED_JOB &j = *static_cast<COUNTED_JOB *>(ctx);
        j.runs[band].fetch_add(1);
        if (std::this_thread::get_id() != j.caller)
            j.by_others.fetch_add(1);
        // Long enough that sharing pays at the caller's pace.
        Clock::time_point until = Clock::now() + std::chrono::microseconds(60);
        while (Clock::now() < until) {
        }
    }
    static void done(void *ctx, int first, int last) {
        static_cast<COUNTED_JOB *>(ctx)->reported.emplace_back(first, last);
    }
};

TEST(XwinWorkers, EveryBandOnceReportedInOrder) {
    struct CASE {
        int helpers, bands;
        bool expect, always;
    };
    const CASE cases[] = {{0, 1, false, false}, {0, 9, false, false}, {1, 2, false, true},  {3, 1, true, false},
                          {3, 7, false, false}, {3, 7, true, false},  {2, 64, true, false}, {3, 64, false, true}};
    XWIN_WORKERS w;
    for (const CASE &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.helpers << " helpers, " << c.bands << " bands"
                                          << (c.expect ? ", announced" : "") << (c.always ? ", always" : ""));
        for (int round = 0; round < 3; round++) {
            COUNTED_JOB j;
            if (c.expect)
                w.expect(c.helpers);
            w.run(c.helpers, c.bands, COUNTED_JOB::job, COUNTED_JOB::done, &j, c.always);
            for (int b = 0; b < c.bands; b++)
                ASSERT_EQ(j.runs[b].load(), 1) << "band " << b;
            ASSERT_FALSE(j.reported.empty());
            int next = 0;
            for (auto [first, last] : j.reported) {
                EXPECT_EQ(first, next);
                EXPECT_GT(last, first);
                next = last;
            }
            EXPECT_EQ(next, c.bands);
            if (c.helpers == 0) {
                EXPECT_EQ(j.by_others.load(), 0);
            }
        }
    }
}

// Band 0 waits (at most a second) for band 1 to start: only a job shared from
// its first band lets that happen.
struct FIRST_BAND_JOB {
    std::atomic<bool> second_started{false};
    bool second_began_during_first = false;
    static void job(void *ctx, int band, int) {
        FIRST_BAND_JOB &j = *static_cast<FIRST_BAND_JOB *>(ctx);
        if (band == 1)
            j.second_started.store(true);
        if (band != 0)
            return;
        Clock::time_point until = Clock::now() + std::chrono::seconds(1);
        while (!j.second_started.load() && Clock::now() < until) {
        }
        j.second_began_during_first = j.second_started.load();
    }
};

TEST(XwinWorkers, AnnouncedJobIsSharedFromItsFirstBand) {
    XWIN_WORKERS w;
    w.expect(2);
    if (w.workers() == 0)
        GTEST_SKIP() << "no worker thread could be started";
    // The announcement lasts half a millisecond: a caller put off its
    // processor for longer between the announcement and the job (a loaded
    // machine) rightly converts the first band alone, so the job is
    // announced again a few times; a job never shared fails every time.
    bool shared_once = false;
    for (int attempt = 0; attempt < 5 && !shared_once; attempt++) {
        if (attempt > 0)
            w.expect(2);
        FIRST_BAND_JOB shared;
        w.run(2, 8, FIRST_BAND_JOB::job, nullptr, &shared);
        shared_once = shared.second_began_during_first;
    }
    EXPECT_TRUE(shared_once) << "the caller converted the first band alone";

    // Without an announcement the caller takes the first band alone.
    FIRST_BAND_JOB alone;
    w.run(2, 8, FIRST_BAND_JOB::job, nullptr, &alone);
    EXPECT_FALSE(alone.second_began_during_first);

    // An announcement for no helper (the caller converts alone) wakes none.
    w.expect(0);
    FIRST_BAND_JOB none;
    w.run(2, 8, FIRST_BAND_JOB::job, nullptr, &none);
    EXPECT_FALSE(none.second_began_during_first) << "an announcement for no helper counted";

    // An announcement not followed by a job runs out.
    w.expect(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FIRST_BAND_JOB late;
    w.run(2, 8, FIRST_BAND_JOB::job, nullptr, &late);
    EXPECT_FALSE(late.second_began_during_first) << "the announcement lasted 20 ms";
}

}  // namespace
