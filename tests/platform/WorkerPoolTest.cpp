// Background work (thumbnail loading) runs on a small pool of idle-priority
// threads that is joined when its library unloads.

#include "platform/WorkerPool.h"
#include "platform/WorkerThread.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// A door jobs wait at until the test opens it.
class Gate {
public:
    // Blocks until open() has been called. The predicate is tested before waiting and after each
    // wake-up, so a late job passes straight through and a spurious wake-up lets none through
    // early.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        // Wakes all waiting jobs; m_open is not reset, so the gate stays open for jobs that start
        // later.
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Whether the calling thread runs at the smallest share of the processor.
bool runsAtIdle()
{
    // getpriority can return -1 as a valid nice value, so only errno, cleared beforehand, tells a
    // failure apart.
    errno = 0;
    // On Linux the nice value belongs to the single thread, so the thread id is asked for, not the
    // process id.
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return errno == 0 && nice == 19;
}

// Counts its runs and its destruction.
struct CountedJob {
    std::shared_ptr<std::atomic<int>> runs;
    std::shared_ptr<std::atomic<int>> gone;
    struct Tally {
        std::shared_ptr<std::atomic<int>> gone;
        ~Tally() { ++*gone; }
    };
    // Held by pointer so that a move empties the source, and the destruction is counted once per
    // job, however often it is moved. The initialiser reads gone, which must therefore be declared
    // before it.
    std::unique_ptr<Tally> tally{new Tally{gone}};
    void operator()() { ++*runs; }
};

} // namespace

TEST(WorkerPool, JobsRunAtIdlePriorityOnAtMostTheBoundOfThreads)
{
    // A bound of 0 stands for one thread per processor; hardware_concurrency() may return 0 when
    // it cannot tell, hence at least 1.
    EXPECT_EQ(platform::WorkerPool(0, platform::WorkerThread::kPriorityIdle).bound(),
              std::max(1u, std::thread::hardware_concurrency()));

    platform::WorkerPool pool(2, platform::WorkerThread::kPriorityIdle);
    Gate gate;
    std::atomic<int> running{0}, done{0}, idle{0};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(pool.submit([&] {
            ++running;
            idle += runsAtIdle();
            gate.wait();
            --running;
            ++done;
        }));
    ASSERT_TRUE(kvztest::eventually([&] { return running == 2; }));
    // Gives a third job time to start if the bound were not kept; the gate still holds the two
    // running ones.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(running, 2);
    EXPECT_EQ(pool.threadCount(), 2u);
    gate.open();
    ASSERT_TRUE(kvztest::eventually([&] { return done == 5; }));
    // A job raises done last, so idle is complete once done reaches 5.
    EXPECT_EQ(idle, 5);
    EXPECT_EQ(pool.threadCount(), 2u);
}

TEST(WorkerPool, ShutdownDropsQueuedJobsWaitsForTheRunningOneAndRefusesMore)
{
    platform::WorkerPool pool(1, platform::WorkerThread::kPriorityNormal);
    Gate gate;
    std::atomic<bool> started{false}, finished{false};
    ASSERT_TRUE(pool.submit([&] {
        started = true;
        gate.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finished = true;
    }));
    auto runs = std::make_shared<std::atomic<int>>(0);
    auto gone = std::make_shared<std::atomic<int>>(0);
    ASSERT_TRUE(pool.submit(CountedJob{runs, gone}));
    ASSERT_TRUE(pool.submit(CountedJob{runs, gone}));
    // The only thread must be inside the first job before the shutdown, or that job could be
    // dropped as a queued one.
    ASSERT_TRUE(kvztest::eventually([&] { return started.load(); }));

    std::atomic<bool> shutDown{false};
    // shutdown() blocks while the gate is shut, so it needs its own thread to leave the test free
    // to open the gate.
    std::thread closer([&] {
        pool.shutdown();
        shutDown = true;
    });
    // The queued jobs go at once, unrun; the running one is waited for.
    ASSERT_TRUE(kvztest::eventually([&] { return *gone == 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(shutDown);
    gate.open();
    closer.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(*runs, 0);

    EXPECT_FALSE(pool.submit(CountedJob{runs, gone}));
    // A refused job is destroyed too: the two dropped ones and this one make 3.
    EXPECT_EQ(*gone, 3);
    EXPECT_EQ(*runs, 0);
    EXPECT_FALSE(pool.submit(std::unique_ptr<platform::WorkerPool::Job>()));
}
