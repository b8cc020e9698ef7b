/*
 * Starts acquisitions on a simulated box and watches how the background monitor detects full
 * memories, reports them and ends. onMonitor() records each callback in a Calls object under its
 * mutex, and the test thread waits on the condition variable. A single acquisition stops when the
 * boards in use are full, a free run goes on, and a stop or shutdown ends a waiting monitor
 * without a callback.
 */
#include "BoxBench.h"
#include "Eventually.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace daqtest {
namespace {

// What the monitor reported, and from where.
struct Calls {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int32_t> values;
    std::vector<ECallbackSources> sources;
    std::vector<std::thread::id> threads;
    std::vector<int32_t> runResults;
    // Read by the callback without the mutex, so it is changed only before a run or after the
    // expected callback has been recorded.
    bool runInside = false;

    bool waitFor(size_t n)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kvztest::kPatience, [&] { return values.size() >= n; });
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return values.size();
    }
};

void onMonitor(void* user, int32_t value, ECallbackSources source)
{
    auto* calls = static_cast<Calls*>(user);
    // The library is called before the lock is taken, so the mutex is not held during daqRun(). A
    // result of -1 means no restart was tried.
    const int32_t run = calls->runInside ? daqRun(0) : -1;
    std::lock_guard lock(calls->mutex);
    calls->values.push_back(value);
    calls->sources.push_back(source);
    calls->threads.push_back(std::this_thread::get_id());
    calls->runResults.push_back(run);
    calls->changed.notify_all();
}

class MonitorTest : public LibraryTest {
protected:
    void SetUp() override
    {
        startLibrary();
        daqSetCallback(&onMonitor, &calls, 0);
    }

    // A failed ASSERT here leaves only this helper, and the calling test goes on. Main register 1
    // is cleared so that a test can tell whether the run wrote it.
    void programAndRun(int32_t freeRun)
    {
        DaqSequenceParams sequence = defaultSequence();
        sequence.freeRun = freeRun;
        const DaqRaylineParams rayline = defaultRayline(masks);
        ASSERT_EQ(daqProgramSequence(&sequence, &rayline, 0), 1) << lastError();
        box->setMainRegister(1, 0);
        ASSERT_EQ(daqRun(0), 1) << lastError();
    }

    Calls calls;
    uint32_t masks[4] = {0xFF, 0, 0xFF00, 0};
};

TEST_F(MonitorTest, SingleAcquisitionEndsAndCallsBackOnTheMonitorThread)
{
    calls.runInside = true;
    programAndRun(0);
    ASSERT_TRUE(calls.waitFor(1));
    EXPECT_EQ(calls.values, std::vector<int32_t>{0});
    EXPECT_EQ(calls.sources, std::vector<ECallbackSources>{eCallbackMonitor});
    EXPECT_NE(calls.threads[0], std::this_thread::get_id());
    EXPECT_EQ(calls.runResults, std::vector<int32_t>{0});  // no restart from inside the callback
    EXPECT_EQ(daqIsRunning(0), 0);
    EXPECT_EQ(box->mainRegister(1), 3u);

    // The next run waits for the previous monitor and reuses it.
    const daq::DaqMonitor* monitor = slot().monitor.get();
    calls.runInside = false;
    ASSERT_EQ(daqRun(0), 1) << lastError();
    ASSERT_TRUE(calls.waitFor(2));
    EXPECT_EQ(slot().monitor.get(), monitor);
    EXPECT_EQ(calls.values, (std::vector<int32_t>{0, 0}));
}

TEST_F(MonitorTest, FreeRunReportsFullBoardsAndKeepsRunning)
{
    programAndRun(1);
    ASSERT_TRUE(calls.waitFor(1));
    EXPECT_EQ(calls.values, std::vector<int32_t>{1});
    // The monitor ends after its report while the acquisition continues, so the two states are
    // checked separately.
    slot().monitor->wait();
    EXPECT_EQ(daqIsRunning(0), 1);
    EXPECT_EQ(box->mainRegister(1), 0u);
    EXPECT_EQ(daqRun(0), 0);  // still running
    EXPECT_EQ(daqStop(0), 1);
}

TEST_F(MonitorTest, WaitsForTheBoardsInUseAndEndsOnStop)
{
    box->setAutoFill(false);
    programAndRun(0);
    // Boards 0 and 2 are in use; board 1 filling alone changes nothing.
    box->setStatusByte(35, 0x02);
    box->clearRecord();
    // Waiting for six transfers makes sure the monitor has looked at the status before the absence
    // of a callback is checked.
    ASSERT_TRUE(box->waitForTransfers(6, kvztest::kPatience));  // polled a few times
    EXPECT_EQ(calls.count(), 0u);
    EXPECT_TRUE(slot().monitor->isRunning());
    box->fillMemories();
    ASSERT_TRUE(calls.waitFor(1));

    // A stop ends a monitor that is still waiting, without a callback.
    ASSERT_EQ(daqRun(0), 1) << lastError();
    box->setStatusByte(35, 0x00);
    ASSERT_EQ(daqStop(0), 1);
    slot().monitor->wait();
    EXPECT_FALSE(slot().monitor->isRunning());
    EXPECT_EQ(calls.count(), 1u);
}

TEST_F(MonitorTest, ShutdownJoinsAMonitorThatStillWaits)
{
    box->setAutoFill(false);
    programAndRun(0);
    ASSERT_TRUE(slot().monitor->isRunning());
    // Replacing the kit has to end the monitor even though its boards will not fill; returning
    // from this call is part of the test.
    daq::DaqLibrary::instance().configure(std::make_shared<platform::UsbSimulatedKit>());
    EXPECT_EQ(calls.count(), 0u);
}

} // namespace
} // namespace daqtest
