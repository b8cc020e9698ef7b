#include "foundation/HiResTimer.h"

#include "platform/CapturedStdout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A clock that the test moves by hand, in microseconds.
int64_t g_fakeMicros = 0;
int64_t fakeCounter()
{
    return g_fakeMicros;
}

HiResTimer timerWithSamples(std::initializer_list<int64_t> micros)
{
    HiResTimer t(&fakeCounter, 1000000);
    for (int64_t m : micros) {
        t.start();
        g_fakeMicros += m;
        t.end();
    }
    return t;
}

} // namespace

TEST(HiResTimerTest, NewTimerAnswersZero)
{
    const HiResTimer t;
    EXPECT_EQ(t.getCount(), 0u);
    EXPECT_EQ(t.getLastTime(), 0.0);
    EXPECT_EQ(t.getMinTime(), 0.0);
    EXPECT_EQ(t.getMaxTime(), 0.0);
    EXPECT_EQ(t.getTotalTime(), 0.0);
    EXPECT_EQ(t.getTime(0), 0.0);
    EXPECT_TRUE(std::isnan(t.getAvgTime()));
}

TEST(HiResTimerTest, EndMeasuresFromTheSameStart)
{
    HiResTimer t;
    t.start();
    const double first = t.end();
    const double second = t.end();
    EXPECT_EQ(t.getCount(), 2u);
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first);
    EXPECT_EQ(t.getTime(0), first);
    EXPECT_EQ(t.getLastTime(), second);

    HiResTimer fake(&fakeCounter, 1000000);
    fake.start();
    g_fakeMicros += 1500;
    EXPECT_DOUBLE_EQ(fake.end(), 1.5);
    g_fakeMicros += 500;
    EXPECT_DOUBLE_EQ(fake.end(), 2.0);
}

TEST(HiResTimerTest, Statistics)
{
    HiResTimer t = timerWithSamples({4000, 1000, 4000, 1000, 5000});
    EXPECT_EQ(t.getCount(), 5u);
    EXPECT_DOUBLE_EQ(t.getTotalTime(), 15.0);
    EXPECT_DOUBLE_EQ(t.getAvgTime(), 3.0);
    EXPECT_DOUBLE_EQ(t.getMinTime(), 1.0);
    EXPECT_DOUBLE_EQ(t.getMaxTime(), 5.0);
    EXPECT_DOUBLE_EQ(t.getLastTime(), 5.0);
    EXPECT_DOUBLE_EQ(t.getTime(2), 4.0);
    EXPECT_EQ(t.getTime(5), 0.0);

    HiResTimer copy = t;
    t.clear();
    EXPECT_EQ(t.getCount(), 0u);
    EXPECT_EQ(copy.getCount(), 5u);
}

TEST(HiResTimerTest, PrintInfoLine)
{
    HiResTimer t = timerWithSamples({1000, 2000, 3000});
    EXPECT_EQ(capturedStdout([&] { t.printInfo(); }),
              " total 6.000000(ms) ave 2.000000(ms) min 1.000000(ms) max 3.000000(ms) count 3 \n");
}
