#include "platform/CWinThread.h"

#include "platform/MessageQueue.h"
#include "platform/Thread.h"
#include "platform/ThreadId.h"
#include "platform/ThreadMessage.h"

#include <condition_variable>
#include <mutex>

// Shared by the creator and the thread: the creator waits here until the
// thread's queue exists, the thread until it is resumed.
struct CWinThread::StartState {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool resumed = false;
    CWinThread* thread = nullptr;
};

CWinThread::CWinThread() = default;

CWinThread::~CWinThread() = default;

bool CWinThread::CreateThread(bool suspended)
{
    if (m_start)
        return false;
    m_start = std::make_shared<StartState>();
    m_start->thread = this;
    // The thread holds its own reference: the object may be gone before it ends.
    auto* state = new std::shared_ptr<StartState>(m_start);
    m_hThread = platform::startThread(&CWinThread::threadMain, state);
    if (m_hThread == platform::kInvalidThreadHandle) {
        delete state;
        m_start.reset();
        m_hThread = 0;
        return false;
    }
    {
        std::unique_lock lock(m_start->mutex);
        m_start->changed.wait(lock, [this] { return m_start->started; });
    }
    // Only now may the thread run (and, ending, delete this object).
    if (!suspended)
        ResumeThread();
    return true;
}

bool CWinThread::ResumeThread()
{
    // The thread may end and delete this object as soon as it is resumed.
    const std::shared_ptr<StartState> state = m_start;
    if (!state)
        return false;
    {
        std::lock_guard lock(state->mutex);
        if (state->resumed)
            return false;
        state->resumed = true;
    }
    state->changed.notify_all();
    return true;
}

bool CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_nThreadID && platform::postThreadMessage(m_nThreadID, message, wParam, lParam);
}

int CWinThread::Run()
{
    platform::runMessageLoop();
    return 0;
}

void CWinThread::threadMain(void* argument)
{
    std::shared_ptr<StartState> state = std::move(*static_cast<std::shared_ptr<StartState>*>(argument));
    delete static_cast<std::shared_ptr<StartState>*>(argument);
    CWinThread* self = state->thread;
    platform::MessageQueue::current();
    {
        std::unique_lock lock(state->mutex);
        self->m_nThreadID = platform::CurrentThreadId();
        state->started = true;
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->resumed; });
    }
    if (self->InitInstance())
        self->Run();
    self->ExitInstance();
    if (self->m_bAutoDelete)
        delete self;
}
