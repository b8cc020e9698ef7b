#pragma once

#include "platform/MessageQueue.h"
#include "platform/ThreadId.h"
#include "platform/Window.h"

#include <future>
#include <thread>

// A thread with one window and a running message loop, as a host program's
// window thread. The procedure runs on that thread; stop() ends the loop
// after the messages posted before it and joins the thread.
class WindowThread {
public:
    static constexpr UINT kStopMessage = WM_APP + 0x3fff;

    explicit WindowThread(platform::WindowProcedure procedure, platform::DiscardHandler discard = {})
    {
        std::promise<HWND> created;
        auto ready = created.get_future();
        m_thread = std::thread([this, &created, procedure = std::move(procedure), discard = std::move(discard)] {
            m_threadId = platform::CurrentThreadId();
            created.set_value(platform::createWindow(
                [procedure](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                    if (message != kStopMessage)
                        return procedure(window, message, wParam, lParam);
                    platform::postQuitMessage();
                    return 0;
                },
                discard));
            platform::runMessageLoop();
        });
        m_window = ready.get();
    }
    ~WindowThread() { stop(); }
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    void stop()
    {
        if (!m_thread.joinable())
            return;
        platform::postMessage(m_window, kStopMessage, 0, 0);
        m_thread.join();
    }

    HWND window() const { return m_window; }
    // Valid once the constructor has returned.
    std::uint32_t threadId() const { return m_threadId; }

private:
    std::thread m_thread;
    HWND m_window = nullptr;
    std::uint32_t m_threadId = platform::kNoThreadId;
};
