/*
 * Checks that window messages posted or sent from another thread are handled on the thread that
 * runs the Qt loop, that a timer delivers its id until killed, and that a window without a widget
 * still answers sends. PingWnd doubles the wParam it is sent, so a reply shows that its own
 * handler ran.
 */
#include "QtTestApp.h"

#include "platform/ThreadId.h"
#include "platform/Window.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GuiMessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr UINT kPing = WM_APP + 1;

class PingWnd : public CWnd {
public:
    std::atomic<int> handled{0};
    std::atomic<std::uint32_t> thread{0};
    std::vector<std::uintptr_t> timers;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kPing)
            return CWnd::WindowProc(message, wParam, lParam);
        thread = platform::CurrentThreadId();
        ++handled;
        return static_cast<LRESULT>(wParam * 2);
    }
    void OnTimer(std::uintptr_t id) override { timers.push_back(id); }
};

TEST(GuiMessagePumpTest, PostsAndSendsFromAnotherThreadRunOnTheGuiThread)
{
    qtTestApp();
    GuiMessagePump pump;
    PingWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 10, 10), nullptr, 0));
    const HWND handle = window.GetSafeHwnd();

    std::thread poster([handle] { platform::postMessage(handle, kPing, 1, 0); });
    poster.join();
    // Joining the poster shows only that the message was posted; the handler runs while this loop
    // turns.
    ASSERT_TRUE(runQtUntil([&] { return window.handled == 1; }));
    EXPECT_EQ(window.thread, platform::CurrentThreadId());

    std::atomic<bool> sent{false};
    LRESULT result = 0;
    std::thread sender([&] {
        sent = platform::sendMessage(handle, kPing, 21, 0, &result);
    });
    // The loop must turn before the join: the sender waits for a reply that this thread produces,
    // so joining first would leave both waiting.
    ASSERT_TRUE(runQtUntil([&] { return window.handled == 2; }));
    sender.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(result, 42);
}

TEST(GuiMessagePumpTest, TimerDeliversItsIdUntilKilled)
{
    qtTestApp();
    PingWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_EQ(window.SetTimer(17, 5), 17u);
    ASSERT_TRUE(runQtUntil([&] { return window.timers.size() >= 3; }));
    // The number of ticks varies from run to run, so the list is compared with one of its own
    // length holding 17 throughout.
    EXPECT_EQ(window.timers, std::vector<std::uintptr_t>(window.timers.size(), 17));
    EXPECT_TRUE(window.KillTimer(17));
    const auto count = window.timers.size();
    // The condition never holds, so the loop runs to its limit and gives a timer that was still
    // alive the chance to tick.
    runQtUntil([] { return false; }, 60);
    EXPECT_EQ(window.timers.size(), count);
    EXPECT_FALSE(window.KillTimer(17));
}

TEST(GuiMessagePumpTest, MessageOnlyWindowTakesSends)
{
    qtTestApp();
    PingWnd window;
    ASSERT_TRUE(window.CreateMessageOnly());
    EXPECT_EQ(window.widget(), nullptr);
    EXPECT_EQ(window.SendMessage(kPing, 4), 8);
}

} // namespace
