#pragma once

#include "console/ConsoleTiming.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GuiMessagePump.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/SerialPortNames.h"
#include "sysutil/sysutil.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How long a test waits for what it expects; a wait ends as soon as it comes.
inline constexpr int kConsolePatienceMs = 30000;

// The machine as a console test sees it: every COM port fails to open but
// those the test maps to its simulators, the profile lives in a scratch
// folder, and the board times run at a fiftieth of their length.
class ConsoleTestBench {
public:
    static constexpr int kHighestPort = 64;
    static constexpr double kTimeScale = 0.02;

    ConsoleTestBench()
    {
        for (int port = 0; port <= kHighestPort; ++port)
            SerialPortNames::SetDevicePath(port, "");
        platform::ProfileStore::setFolder(m_scratch.path() / "profile");
        ConsoleTiming::SetScale(kTimeScale);
    }
    ~ConsoleTestBench()
    {
        ConsoleTiming::SetScale(1.0);
        SerialPortNames::ResetDevicePaths();
        platform::ProfileStore::setFolder({});
    }
    ConsoleTestBench(const ConsoleTestBench&) = delete;
    ConsoleTestBench& operator=(const ConsoleTestBench&) = delete;

    static void mapPort(int port, const std::string& device) { SerialPortNames::SetDevicePath(port, device); }
    static void setProfile(const wchar_t* section, const wchar_t* name, int value)
    {
        sysutil::WriteProfileInt(section, name, value);
    }
    static int profile(const wchar_t* section, const wchar_t* name, int fallback)
    {
        return sysutil::GetProfileIntW(section, name, fallback);
    }
    const ScratchFolder& scratch() const { return m_scratch; }

private:
    ScratchFolder m_scratch;
};

// A window on the test's (GUI) thread that keeps the messages it gets.
class RecordingWindow : public CWnd {
public:
    struct Received {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    explicit RecordingWindow(bool asMainWindow = false)
        : m_main(asMainWindow)
    {
        CreateEx(0, nullptr, L"recorder", 0, CRect(0, 0, 64, 64), nullptr, 0);
        if (m_main)
            AfxSetMainWnd(this);
    }
    ~RecordingWindow() override
    {
        if (m_main)
            AfxSetMainWnd(nullptr);
        DestroyWindow();
    }

    std::vector<Received> received(UINT message) const
    {
        std::vector<Received> found;
        for (const Received& r : m_received)
            if (r.message == message)
                found.push_back(r);
        return found;
    }
    // Runs the GUI thread's events until count messages of the kind came.
    bool waitFor(UINT message, std::size_t count = 1, int timeoutMs = kConsolePatienceMs)
    {
        return runQtUntil([&] { return received(message).size() >= count; }, timeoutMs);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER)
            m_received.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    // Posts from other threads reach the windows of the test's thread while
    // Qt's loop runs.
    static bool startPump()
    {
        qtTestApp();
        static GuiMessagePump pump;
        return true;
    }

    bool m_started = startPump();
    bool m_main;
    std::vector<Received> m_received;
};

// Waits, checking the condition each millisecond, for what a simulator does
// on its own thread.
inline bool eventually(const std::function<bool()>& done, int timeoutMs = kConsolePatienceMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
