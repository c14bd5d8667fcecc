// The text buffer and the tick counter.
#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <sys/times.h>
#include <unistd.h>

#include "settings/ticks.h"
#include "settings/xbuff.h"

TEST(Xbuff, GrowsInSteps) {
    XBUFF b;
    EXPECT_EQ(b.get_value(), nullptr);
    EXPECT_EQ(b.get_len(), 0);
    EXPECT_EQ(b.append("%s", "abc"), 3);
    EXPECT_STREQ(b.get_value(), "abc");
    std::string s300(300, 'x');
    EXPECT_EQ(b.append("%s", s300.c_str()), 303);
    EXPECT_EQ(std::string(b.get_value()), "abc" + s300);
    EXPECT_EQ(b.append("%d-%g", 42, 2.5), 303 + 6);
    EXPECT_EQ(std::string(b.get_value()).substr(303), "42-2.5");
    EXPECT_EQ(b.append("%s", ""), 309);
}

TEST(Xbuff, SizesFollowWholeStepsOf256) {
    XBUFF b;
    EXPECT_EQ(b.get_size(), 0);
    b.append("abc");
    EXPECT_EQ(b.get_size(), 256);
    b.append("%s", std::string(252, 'z').c_str());   // 255 characters and the terminator fit
    EXPECT_EQ(b.get_size(), 256);
    b.append("!");
    EXPECT_EQ(b.get_size(), 512);
    XBUFF c;
    c.append("abc");
    c.append("%s", std::string(300, 'x').c_str());
    EXPECT_EQ(c.get_size(), 512);
    // extending keeps the text
    c.extend(10);
    EXPECT_EQ(c.get_size(), 522);
    EXPECT_EQ(std::string(c.get_value()), "abc" + std::string(300, 'x'));
    XBUFF e;
    e.extend(16);
    EXPECT_STREQ(e.get_value(), "");
}

TEST(Xbuff, OneAppendLongerThanTheScratchAreaIsKeptWhole) {
    XBUFF b;
    std::string big(10000, 'y');
    EXPECT_EQ(b.append("<%s>", big.c_str()), 10002);
    EXPECT_EQ(std::string(b.get_value()), "<" + big + ">");
}

TEST(Ticks, FreshCounterStartsAtZeroAndCountsClockTicks) {
    long counter = -1;
    EXPECT_EQ(get_ticks_since_last_call(counter), 0);
    EXPECT_NE(counter, -1);
    EXPECT_GE(get_ticks_since_last_call(counter), 0);
    long per_second = sysconf(_SC_CLK_TCK);
    long other = -1;
    // The upper bound is the time that really passed (a loaded machine may
    // sleep much longer than asked), plus a tick for the rounding at each end.
    auto start = std::chrono::steady_clock::now();
    get_ticks_since_last_call(other);
    usleep(250000);
    long elapsed = get_ticks_since_last_call(other);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, per_second / 5);
    EXPECT_LE(elapsed, (long)(seconds * (double)per_second) + 2);
    // each caller's counter is its own
    EXPECT_GE(get_ticks_since_last_call(counter), elapsed);
}
