/*
 * Runs a message loop that keeps a ProgressState and reports its changes to an observer. Callers
 * post messages; Run() takes them from the queue, Handle() changes the state under m_lock, and
 * Publish() passes a copy to the observer on the worker thread. While the timer is on, the loop
 * polls instead of blocking, so that it can also tick the bar. kEnd, WM_QUIT or a false
 * getMessage() ends it.
 */
#include "Panoramic/ProgressThread.h"

#include "platform/CString.h"
#include "platform/MessageQueue.h"
#include "platform/ThreadId.h"
#include "platform/ThreadMessage.h"

#include <chrono>
#include <future>
#include <thread>


CProgressThread::CProgressThread(Observer observer) : m_observer(std::move(observer))
{
    std::promise<uint32_t> started;
    auto ready = started.get_future();
    m_thread = std::make_unique<platform::WorkerThread>(
        [this, &started] {
            platform::MessageQueue::current();
            started.set_value(platform::CurrentThreadId());
            return Run();
        },
        platform::WorkerThread::kPriorityNormal);
    m_thread->resume();
    // Blocks until the worker has reported its id; Post() needs that id, and the lambda holds
    // started by reference.
    m_threadId = ready.get();
}

CProgressThread::~CProgressThread()
{
    Post(kEnd);
    // Run() uses the lock, the state and the observer through this, so the thread must end before
    // the members go.
    m_thread->join(-1);
}

bool CProgressThread::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::postThreadMessage(m_threadId, message, wParam, lParam,
                                       message == kSetText ? FreeText : platform::DiscardHandler{});
}

bool CProgressThread::PostText(const wchar_t* text)
{
    auto* copy = text ? new CString(text) : nullptr;
    if (Post(kSetText, WPARAM(copy)))
        return true;
    // After a failed post the copy still belongs to this method.
    delete copy;
    return false;
}

void CProgressThread::FreeText(const MSG& msg)
{
    delete reinterpret_cast<CString*>(msg.wParam);
}

bool CProgressThread::Join(int milliseconds)
{
    return m_thread->join(milliseconds);
}

ProgressState CProgressThread::State() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

unsigned CProgressThread::Run()
{
    using Clock = std::chrono::steady_clock;
    auto nextTick = Clock::now();
    for (;;) {
        MSG msg;
        bool timerOn;
        {
            std::lock_guard guard(m_lock);
            timerOn = m_state.timerOn;
        }
        if (!timerOn) {
            if (!platform::getMessage(msg))
                return 0;
        } else if (!platform::peekMessage(msg)) {
            // The running bar: the queue is looked at between ticks.
            if (Clock::now() >= nextTick) {
                // Counted from now, not from the due time that has passed, so a late loop makes
                // one tick and no burst.
                nextTick = Clock::now() + std::chrono::milliseconds(kTimerMilliseconds);
                {
                    std::lock_guard guard(m_lock);
                    // With high 100 and step 1, position 98 becomes 99, while 99 reaches 100 and
                    // is set to 1 within the same tick.
                    m_state.Tick();
                }
                Publish();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (msg.message == kStartTimer)
            nextTick = Clock::now() + std::chrono::milliseconds(kTimerMilliseconds);
        if (!Handle(msg))
            return 0;
    }
}

bool CProgressThread::Handle(const MSG& msg)
{
    if (msg.message == kEnd || msg.message == WM_QUIT)
        return false;
    {
        std::lock_guard guard(m_lock);
        switch (msg.message) {
        case kSetText: {
            std::unique_ptr<CString> text(reinterpret_cast<CString*>(msg.wParam));
            m_state.text = text ? std::wstring(static_cast<const wchar_t*>(*text)) : std::wstring();
            break;
        }
        case kStep:
            // For 0..100 with step 10, position 95 gives 105 and wraps to 0 + (105 - 100 - 1) = 4.
            m_state.StepIt();
            break;
        case kSetPosition:
            m_state.position = int(msg.wParam);
            break;
        case kSetRange:
            m_state.low = int(msg.wParam);
            m_state.high = int(msg.lParam);
            break;
        case kShow:
            m_state.topmost = m_state.shown = true;
            break;
        case kHide:
            m_state.topmost = m_state.shown = false;
            break;
        case kStartTimer:
            m_state.timerOn = true;
            break;
        case kStopTimer:
            m_state.timerOn = false;
            break;
        default:
            return true;
        }
    }
    // Called outside the lock's scope because State() takes m_lock again, and a std::mutex must
    // not be locked twice by one thread.
    Publish();
    return true;
}

void CProgressThread::Publish()
{
    if (m_observer)
        m_observer(State());
}
