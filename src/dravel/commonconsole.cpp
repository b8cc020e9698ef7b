#include "dravel/commonconsole.h"

#include "platform/CodePage.h"
#include "sysutil/kvzPath.h"

#include <system_error>

namespace dravel_console {

// The thread of a console ended from its own callback, until it is joined.
// Never destroyed: a program may end without another shutdown, and the
// thread, long finished, must not take the process down at exit.
std::thread& releasedThread()
{
    static auto* thread = new std::thread;
    return *thread;
}

} // namespace dravel_console

commonconsole::commonconsole() = default;

commonconsole::~commonconsole()
{
    // A console that did not stop its thread still must not leave it
    // running on freed memory.
    if (m_pollThread.joinable()) {
        m_stopRequested = true;
        if (onPollingThread())
            m_pollThread.detach();
        else
            m_pollThread.join();
    }
}

void commonconsole::setCallback(dravelEventCallback callback, void* user)
{
    const std::lock_guard<std::mutex> lock(m_callbackLock);
    m_callback = callback;
    m_callbackUser = user;
}

void commonconsole::setFirmwarePath(const std::string& path)
{
    m_firmwarePath = path;
    kvzPath::setPath(kvzPath::Firmware, platform::cp1252ToWide(path));
}

void commonconsole::emit(int kind, const void* data, int size, int value)
{
    dravelEventCallback callback = nullptr;
    void* user = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_callbackLock);
        callback = m_callback;
        user = m_callbackUser;
    }
    if (callback)
        callback(kind, data, size, value, user);
}

bool commonconsole::hasCallback()
{
    const std::lock_guard<std::mutex> lock(m_callbackLock);
    return m_callback != nullptr;
}

void commonconsole::pausePolling()
{
    if (m_pollingState == kStopped)
        return;
    m_commandLock.lock(-1);
    m_pollingState = kPaused;
}

void commonconsole::resumePolling()
{
    if (m_pollingState == kStopped)
        return;
    m_pollingState = kRunning;
    while (m_commandLock.unlock()) {
    }
}

bool commonconsole::startPolling()
{
    stopPolling();
    switch (getPollingState()) {
    case kPaused:
        resumePolling();
        return true;
    case kRunning:
        return true;
    default:
        break;
    }
    m_stopRequested = false;
    try {
        m_pollThread = std::thread(&commonconsole::threadProc, this);
    } catch (const std::system_error&) {
        return false;
    }
    m_pollingState = kRunning;
    return true;
}

void commonconsole::stopPolling()
{
    if (!m_pollThread.joinable())
        return;
    m_stopRequested = true;
    resumePolling();
    // From the callback the thread cannot wait for itself: the flag ends
    // its loop after the callback returns.
    if (onPollingThread())
        return;
    // The loop reads the drivers, which go right after: it must have ended.
    m_pollThread.join();
    m_pollingState = kStopped;
}

bool commonconsole::onPollingThread() const
{
    return m_pollThread.joinable() && m_pollThread.get_id() == std::this_thread::get_id();
}

void commonconsole::releaseFromPollingThread()
{
    m_stopRequested = true;
    m_releaseOnExit = true;
    joinReleased();
    dravel_console::releasedThread() = std::move(m_pollThread);
    m_pollingState = kStopped;
}

void commonconsole::joinReleased()
{
    std::thread& thread = dravel_console::releasedThread();
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

void commonconsole::threadProc(commonconsole* console)
{
    if (!console)
        return;
    console->pollLoop();
    if (console->m_releaseOnExit)
        delete console;
}
