#pragma once

#include "platform/Message.h"

#include <cstdint>
#include <memory>

// A user-interface thread: InitInstance, then its own message loop over the
// thread's message queue until WM_QUIT, then ExitInstance. Windows made on
// it (message-only windows of the message layer) belong to it and get their
// messages and timers there. With m_bAutoDelete (the default) the object
// deletes itself when the thread ends, so the creator must not touch it
// after posting WM_QUIT; m_hThread stays valid for platform::joinThread.
class CWinThread {
public:
    CWinThread();
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Starts the thread with its queue ready for posts; a suspended thread
    // waits for ResumeThread before InitInstance. False when it could not
    // start (the object is then still the caller's).
    bool CreateThread(bool suspended);
    // False when the thread is not suspended.
    bool ResumeThread();
    bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Runs on the thread. False ends the thread at once (ExitInstance runs).
    virtual bool InitInstance() { return true; }
    // The message loop; its result is the thread's.
    virtual int Run();
    virtual int ExitInstance() { return 0; }

    std::uint32_t m_nThreadID = 0;
    unsigned long m_hThread = 0;
    bool m_bAutoDelete = true;

private:
    struct StartState;
    static void threadMain(void* argument);

    std::shared_ptr<StartState> m_start;
};

// Makes a thread object of that class (whose constructor may be protected
// when the class befriends this function) and starts it suspended; null
// when the thread could not start.
template <class Thread>
Thread* BeginSuspendedThread()
{
    auto* thread = new Thread;
    if (!thread->CreateThread(true)) {
        delete thread;
        return nullptr;
    }
    return thread;
}
