#include "commonui/Repeater.h"

#include "sysutil/LogLineCapture.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kInterval = 100ms;
constexpr int kIntervalMs = 100;

// One call a repeater made: when it came and when its body returned, counted
// from the test's start, and with which count.
struct Call {
    Clock::duration came;
    Clock::duration returned;
    int count;
};

// The calls a repeater made.
struct Calls {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Call> seen;
    Clock::time_point start = Clock::now();

    void record(int count, const std::function<void()>& body = {})
    {
        const Clock::duration came = Clock::now() - start;
        if (body)
            body();
        const Clock::duration returned = Clock::now() - start;
        {
            std::lock_guard<std::mutex> guard(lock);
            seen.push_back({came, returned, count});
        }
        changed.notify_all();
    }
    std::function<void(int)> recorder()
    {
        return [this](int count) { record(count); };
    }
    // Whether n calls came.
    bool waitFor(std::size_t n)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, kvztest::kPatience, [&] { return seen.size() >= n; });
    }
    std::vector<Call> snapshot()
    {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    }
};

// The repeater's count of whole periods at a call that comes elapsed after its
// start: the number of the last period that had begun.
int periodsAt(Clock::duration elapsed)
{
    return static_cast<int>((elapsed + kInterval - Clock::duration(1)) / kInterval) - 1;
}

// Checks each count against the clock. The repeater counts from its own
// start, which lies between the test's start and one interval before the
// first call came; it reads the clock at least an interval after the previous
// call returned, and before the call comes. A call on time counts one period;
// a late one counts the periods it missed, and no call comes early. Where the
// machine keeps time the bounds meet, and they stay true on a loaded one.
void expectCountsFollowTheClock(const std::vector<Call>& seen)
{
    ASSERT_FALSE(seen.empty());
    const Clock::duration latestStart = seen.front().came - kInterval;
    int periods = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Call& call = seen[i];
        const Clock::duration earliest = i == 0 ? kInterval : seen[i - 1].returned + kInterval - latestStart;
        const int fewest = std::max(periods + 1, periodsAt(earliest));
        const int most = std::max(periods + 1, periodsAt(call.came));
        EXPECT_GE(call.count, fewest - periods) << "call " << i;
        EXPECT_LE(call.count, most - periods) << "call " << i;
        periods += call.count;
        EXPECT_GE(call.came, kInterval * periods) << "call " << i;
    }
}

} // namespace

TEST(Repeater, CallsOncePerIntervalWithOne)
{
    Calls calls;
    {
        Repeater repeater;
        calls.start = Clock::now();
        repeater.start(calls.recorder(), kIntervalMs);
        ASSERT_TRUE(calls.waitFor(3));
    }
    const auto seen = calls.snapshot();
    ASSERT_GE(seen.size(), 3u);
    expectCountsFollowTheClock(seen);
}

TEST(Repeater, LateCallCountsTheMissedPeriodsFromTheStart)
{
    Calls calls;
    std::atomic<int> call{0};
    {
        Repeater repeater;
        calls.start = Clock::now();
        repeater.start(
            [&](int count) {
                calls.record(count, [&] {
                    if (call++ == 0)
                        std::this_thread::sleep_for(kInterval * 5 / 2);
                });
            },
            kIntervalMs);
        ASSERT_TRUE(calls.waitFor(3));
    }
    const auto seen = calls.snapshot();
    ASSERT_GE(seen.size(), 3u);
    // The first call held the thread past two more periods.
    EXPECT_GE(seen[1].count, 2);
    expectCountsFollowTheClock(seen);
}

TEST(Repeater, SchedulesThatNeverCall)
{
    struct Case {
        const char* name;
        std::function<void(Repeater&, std::function<void(int)>)> schedule;
    };
    const std::vector<Case> cases = {
        {"interval 0", [](Repeater& r, std::function<void(int)> f) { r.start(f, 0); }},
        {"negative interval", [](Repeater& r, std::function<void(int)> f) { r.start(f, -5); }},
        {"stop right after start", [](Repeater& r, std::function<void(int)> f) { r.start(f, 20); r.stop(); }},
        {"once with delay 0", [](Repeater& r, std::function<void(int)> f) { r.once([f] { f(1); }, 0); }},
    };
    for (const Case& c : cases) {
        std::atomic<int> called{0};
        {
            Repeater repeater;
            c.schedule(repeater, [&](int) { ++called; });
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(called, 0) << c.name;
    }
}

TEST(Repeater, OnceCallsOnceAfterTheDelay)
{
    std::atomic<int> called{0};
    const Clock::time_point start = Clock::now();
    std::atomic<long long> after{0};
    {
        Repeater repeater;
        repeater.once(
            [&] {
                after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                ++called;
            },
            50);
        ASSERT_TRUE(kvztest::eventually([&] { return called > 0; }));
        // Time for a second call, which must not come.
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(called, 1);
    EXPECT_GE(after, 50);
}

TEST(Repeater, SecondStartReplacesTheFirst)
{
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    {
        Repeater repeater;
        repeater.start([&](int) { ++first; }, 40);
        repeater.start([&](int) { ++second; }, 40);
        ASSERT_TRUE(kvztest::eventually([&] { return second >= 2; }));
    }
    EXPECT_EQ(first, 0);
    EXPECT_GE(second, 2);
}

TEST(Repeater, ThrowingCallbackIsLoggedOnceAndEndsTheCalls)
{
    std::atomic<int> called{0};
    const auto lines = LogLineCapture::during([&] {
        Repeater repeater;
        repeater.start(
            [&](int) {
                ++called;
                throw std::runtime_error("tape jammed");
            },
            20);
        ASSERT_TRUE(kvztest::eventually([&] { return called > 0; }));
        // Time for the further calls that must not come.
        std::this_thread::sleep_for(100ms);
        // Accepted, never handled.
        repeater.start([&](int) { ++called; }, 20);
        std::this_thread::sleep_for(60ms);
    });
    EXPECT_EQ(called, 1);
    const auto logged = linesWith(lines, L"Repeater thread exception: tape jammed");
    EXPECT_EQ(logged.size(), 1u);
}

TEST(Repeater, DestructorJoinsAWaitingAndAMovedRepeater)
{
    std::atomic<int> called{0};
    {
        Repeater first;
        first.start([&](int) { ++called; }, 10000);
        Repeater moved(std::move(first));
        Repeater target;
        target = std::move(moved);
        target.stop();
    }
    EXPECT_EQ(called, 0);
}

TEST(Repeater, DestructorEndsARunningScheduleWhoseWaitHasExpired)
{
    // With a 1 ms period the destruction often meets a wait that has just
    // expired; the thread must still end. Each repeater has called before it
    // goes, so that every destruction meets a running schedule.
    std::atomic<int> called{0};
    for (int i = 0; i < 50; ++i) {
        Repeater repeater;
        const int before = called;
        repeater.start([&](int) { ++called; }, 1);
        ASSERT_TRUE(kvztest::eventually([&] { return called > before; })) << "repeater " << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 5));
    }
    EXPECT_GE(called, 50);
}
