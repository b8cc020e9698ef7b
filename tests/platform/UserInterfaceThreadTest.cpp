/*
 * Runs CWinThread subclasses that start suspended and checks their life cycle. Ticker's
 * InitInstance makes a window and a timer on the new thread, whose message loop then delivers the
 * ticks; the test thread follows them through atomics and ends the loop by posting WM_QUIT. In the
 * second case InitInstance fails, so there is no loop to end.
 */
#include "platform/CWinThread.h"
#include "platform/Thread.h"
#include "platform/ThreadId.h"
#include "platform/Window.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Ticks a timer of its own window three times, then stops it.
class Ticker : public CWinThread {
public:
    // The test keeps the Ticker on its stack and reads it after the join, so the thread must not
    // delete it.
    Ticker() { m_bAutoDelete = false; }

    bool InitInstance() override
    {
        initialised = true;
        m_window = platform::createWindow([this](HWND window, UINT message, WPARAM id, LPARAM) -> LRESULT {
            // The && chain counts only ticks of timer 7, and the third one kills the timer.
            if (message == WM_TIMER && id == 7 && ++ticks == 3)
                platform::killTimer(window, 7);
            return 0;
        });
        return platform::setTimer(m_window, 7, 20) == 7;
    }
    int ExitInstance() override
    {
        windowLeftAtExit = platform::isWindow(m_window);
        return 0;
    }

    std::atomic<bool> initialised{false};
    std::atomic<int> ticks{0};
    std::atomic<bool> windowLeftAtExit{false};

private:
    HWND m_window = nullptr;
};

TEST(UserInterfaceThreadTest, SuspendedUntilResumedThenTimersTickUntilKilledAndQuitEndsIt)
{
    Ticker thread;
    ASSERT_TRUE(thread.CreateThread(true));
    EXPECT_NE(platform::CurrentThreadId(), thread.m_nThreadID);
    std::this_thread::sleep_for(80ms);
    EXPECT_FALSE(thread.initialised);
    // Posts wait in the suspended thread's queue.
    EXPECT_TRUE(thread.PostThreadMessage(WM_APP + 5, 0, 0));

    ASSERT_TRUE(thread.ResumeThread());
    EXPECT_FALSE(thread.ResumeThread());
    const auto start = std::chrono::steady_clock::now();
    while (thread.ticks < 3 && std::chrono::steady_clock::now() - start < kvztest::kPatience)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(3, thread.ticks);
    // Three periods of 20 ms make 60 ms; start is read only after the resume, hence 5 ms of slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 55ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(3, thread.ticks);

    EXPECT_TRUE(thread.PostThreadMessage(WM_QUIT, 0, 0));
    ASSERT_TRUE(platform::joinThread(thread.m_hThread));
    EXPECT_TRUE(thread.windowLeftAtExit);
}

TEST(UserInterfaceThreadTest, FailedInitialisationEndsTheThreadAndItDeletesItself)
{
    struct Failing : CWinThread {
        bool InitInstance() override { return false; }
    };
    auto* thread = new Failing;
    ASSERT_TRUE(thread->CreateThread(true));
    // Copied before the resume, since the object may already be deleted once the thread runs.
    const unsigned long handle = thread->m_hThread;
    ASSERT_TRUE(thread->ResumeThread());
    // No quit needed: the thread ends and frees itself (ASan reports a leak otherwise).
    EXPECT_TRUE(platform::joinThread(handle));
}

} // namespace
