#include "commonui/Repeater.h"

#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The calls a repeater made: when, and with which count.
struct Calls {
    std::mutex lock;
    std::vector<std::pair<Clock::duration, int>> seen;
    Clock::time_point start = Clock::now();

    std::function<void(int)> recorder()
    {
        return [this](int count) {
            std::lock_guard<std::mutex> guard(lock);
            seen.emplace_back(Clock::now() - start, count);
        };
    }
    std::vector<std::pair<Clock::duration, int>> snapshot()
    {
        std::lock_guard<std::mutex> guard(lock);
        return seen;
    }
};

// Long enough that a busy machine (the whole test suite at once) does not
// push a call into the next period.
constexpr auto kInterval = 100ms;
constexpr int kIntervalMs = 100;

} // namespace

TEST(Repeater, CallsOncePerIntervalWithOne)
{
    Calls calls;
    {
        Repeater repeater;
        calls.start = Clock::now();
        repeater.start(calls.recorder(), kIntervalMs);
        std::this_thread::sleep_for(kInterval * 3 + kInterval / 2);
    }
    const auto seen = calls.snapshot();
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].second, 1);
        EXPECT_GE(seen[i].first, kInterval * static_cast<int>(i + 1));
    }
}

TEST(Repeater, LateCallCountsTheMissedPeriodsFromTheStart)
{
    Calls calls;
    std::atomic<int> call{0};
    auto record = calls.recorder();
    {
        Repeater repeater;
        calls.start = Clock::now();
        repeater.start(
            [&](int count) {
                record(count);
                if (call++ == 0)
                    std::this_thread::sleep_for(kInterval * 5 / 2);
            },
            kIntervalMs);
        std::this_thread::sleep_for(kInterval * 7 + kInterval / 2);
    }
    const auto seen = calls.snapshot();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].second, 1);
    EXPECT_GE(seen[1].second, 2);
    EXPECT_LE(seen[1].second, 3);
    int sum = 0;
    for (const auto& [when, count] : seen)
        sum += count;
    // The counts follow the periods elapsed up to the last call.
    const int elapsed = static_cast<int>(seen.back().first / kInterval);
    EXPECT_GE(sum, elapsed - 1);
    EXPECT_LE(sum, elapsed);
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
        std::this_thread::sleep_for(250ms);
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
        std::this_thread::sleep_for(150ms);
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
        std::this_thread::sleep_for(120ms);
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
    // expired; the thread must still end.
    std::atomic<int> called{0};
    for (int i = 0; i < 50; ++i) {
        Repeater repeater;
        repeater.start([&](int) { ++called; }, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 5));
    }
    EXPECT_GT(called, 0);
}
