#include "platform/CriticalSectionImpl.h"

#include "platform/OnOtherThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

bool takenByOtherThread(platform::CriticalSectionImpl& cs)
{
    return onOtherThread([&] {
        if (!cs.tryEnter())
            return false;
        cs.leave();
        return true;
    });
}

} // namespace

TEST(CriticalSectionReentryTest, OwnerEntersAgainAndOthersGetInAfterTheLastLeave)
{
    platform::CriticalSectionImpl cs;
    cs.enter();
    cs.enter();
    EXPECT_TRUE(cs.tryEnter()); // the owner, three deep
    EXPECT_FALSE(takenByOtherThread(cs));
    cs.leave();
    cs.leave();
    EXPECT_FALSE(takenByOtherThread(cs)); // still one deep
    cs.leave();
    EXPECT_TRUE(takenByOtherThread(cs));

    // After another thread held it, the first one takes it anew and is the
    // only owner again.
    EXPECT_TRUE(cs.tryEnter());
    EXPECT_FALSE(takenByOtherThread(cs));
    cs.leave();
    EXPECT_TRUE(takenByOtherThread(cs));
}

TEST(CriticalSectionReentryTest, AWaitingThreadEntersOnceTheOwnerLeaves)
{
    platform::CriticalSectionImpl cs;
    std::atomic<bool> waiting{false};
    std::atomic<bool> entered{false};
    cs.enter();
    std::thread other([&] {
        waiting = true;
        cs.enter();
        entered = true;
        cs.leave();
    });
    while (!waiting)
        std::this_thread::yield();
    EXPECT_FALSE(entered); // cannot be inside while this thread holds it
    cs.leave();
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_TRUE(takenByOtherThread(cs));
}

TEST(CriticalSectionReentryTest, ManyThreadsCountUnderIt)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    platform::CriticalSectionImpl cs;
    long count = 0;
    int inside = 0;
    bool overlapped = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                // Every other round enters by tryEnter first, and every
                // round enters again inside.
                if (i % 2 == 0 || !cs.tryEnter())
                    cs.enter();
                if (++inside != 1)
                    overlapped = true;
                cs.enter();
                ++count;
                cs.leave();
                --inside;
                cs.leave();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(count, long(kThreads) * kRounds);
    EXPECT_TRUE(takenByOtherThread(cs));
}
