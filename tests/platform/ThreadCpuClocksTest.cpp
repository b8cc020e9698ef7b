#include "platform/ThreadCpuClocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include <pthread.h>
#include <time.h>

namespace {

double ownCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Spins until the thread has spent `seconds` of processor time.
double burn(double seconds)
{
    const double start = ownCpuSeconds();
    volatile double sink = 0;
    while (ownCpuSeconds() - start < seconds)
        for (int i = 0; i < 1000; ++i)
            sink = sink + i;
    return ownCpuSeconds();
}

double totalOf(const std::string& role)
{
    const auto totals = platform::ThreadCpuClocks::totals();
    const auto it = totals.find(role);
    return it == totals.end() ? 0.0 : it->second;
}

TEST(ThreadCpuClocksTest, ARolesSumHoldsItsRunningAndEndedThreads)
{
    const std::string role = "cpu-test-sum";
    EXPECT_EQ(totalOf(role), 0.0);
    double firstSpent = 0;
    std::thread first([&] {
        const platform::ThreadCpuClocks::Enrolment enrolment(role);
        firstSpent = burn(0.05);
    });
    first.join();
    // The ended thread's time stays, at least what it measured of itself.
    const double afterFirst = totalOf(role);
    EXPECT_GE(afterFirst, firstSpent);

    std::atomic<bool> burnt{false}, release{false};
    std::thread second([&] {
        const platform::ThreadCpuClocks::Enrolment enrolment(role);
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        EXPECT_EQ(std::string(name), role.substr(0, 15));
        burn(0.05);
        burnt = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!burnt)
        std::this_thread::yield();
    // A running thread is read from its own clock.
    EXPECT_GE(totalOf(role), afterFirst + 0.05);
    release = true;
    second.join();
    EXPECT_GE(totalOf(role), afterFirst + 0.05);
}

} // namespace
