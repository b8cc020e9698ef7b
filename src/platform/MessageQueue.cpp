#include "platform/MessageQueue.h"

#include "platform/ThreadId.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <map>
#include <utility>

namespace platform {

namespace {

// Closes the thread's queue when the thread ends, so that nothing waits for
// a loop that will never run again.
struct QueueHolder {
    std::shared_ptr<MessageQueue> queue;
    ~QueueHolder()
    {
        if (queue)
            queue->close();
    }
};

// The open queues by thread id, for messages posted to a thread rather than
// to one of its windows.
struct QueueRegistry {
    std::mutex mutex;
    std::map<std::uint32_t, std::weak_ptr<MessageQueue>> queues;
};

// Kept past the end of main: threads that end later still leave it.
QueueRegistry& registry()
{
    static QueueRegistry* instance = new QueueRegistry;
    return *instance;
}

} // namespace

MessageQueue::MessageQueue(std::uint32_t threadId) : m_threadId(threadId) {}

MessageQueue::~MessageQueue()
{
    close();
}

std::shared_ptr<MessageQueue> MessageQueue::current()
{
    thread_local QueueHolder holder;
    if (!holder.queue) {
        holder.queue = std::make_shared<MessageQueue>(CurrentThreadId());
        std::lock_guard lock(registry().mutex);
        registry().queues[holder.queue->threadId()] = holder.queue;
    }
    return holder.queue;
}

std::shared_ptr<MessageQueue> MessageQueue::ofThread(std::uint32_t threadId)
{
    std::lock_guard lock(registry().mutex);
    auto it = registry().queues.find(threadId);
    return it == registry().queues.end() ? nullptr : it->second.lock();
}

bool MessageQueue::post(const MSG& msg, DiscardHandler discard)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_posted.push_back(Posted{msg, std::move(discard)});
        m_posted.back().msg.time = TickCount::Now();
    }
    m_wake.notify_all();
    callWakeHook();
    return true;
}

bool MessageQueue::send(const MSG& msg, LRESULT& result)
{
    auto sent = std::make_shared<Sent>();
    sent->msg = msg;
    sent->sender = current();
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_sent.push_back(sent);
    }
    m_wake.notify_all();
    callWakeHook();
    sent->sender->waitFor(sent);
    result = sent->result;
    return sent->handled;
}

void MessageQueue::waitFor(const std::shared_ptr<Sent>& sent)
{
    std::unique_lock lock(m_mutex);
    while (!sent->done) {
        if (!m_sent.empty()) {
            // Another thread sends to us while we wait: serve it, or two
            // threads sending to each other would wait for ever.
            lock.unlock();
            runSentMessages();
            lock.lock();
            continue;
        }
        m_wake.wait(lock);
    }
}

void MessageQueue::finish(const std::shared_ptr<Sent>& sent, bool handled, LRESULT result)
{
    MessageQueue& sender = *sent->sender;
    {
        std::lock_guard lock(sender.m_mutex);
        sent->handled = handled;
        sent->result = result;
        sent->done = true;
    }
    sender.m_wake.notify_all();
}

void MessageQueue::runSentMessages()
{
    for (;;) {
        std::shared_ptr<Sent> sent;
        {
            std::lock_guard lock(m_mutex);
            if (m_sent.empty())
                return;
            sent = std::move(m_sent.front());
            m_sent.pop_front();
        }
        LRESULT result = 0;
        const bool handled = callWindowProcedure(sent->msg, result);
        finish(sent, handled, result);
    }
}

bool MessageQueue::takePosted(MSG& msg)
{
    if (m_posted.empty())
        return false;
    msg = m_posted.front().msg;
    m_posted.pop_front();
    return true;
}

bool MessageQueue::takeDueTimer(MSG& msg)
{
    const auto now = std::chrono::steady_clock::now();
    auto due = std::min_element(m_timers.begin(), m_timers.end(),
                                [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (due == m_timers.end() || due->due > now)
        return false;
    msg = MSG{due->window, WM_TIMER, due->id, 0, TickCount::Now()};
    // A late loop gets one WM_TIMER, not one for every period it missed.
    due->due = now + due->period;
    return true;
}

bool MessageQueue::get(MSG& msg)
{
    for (;;) {
        runSentMessages();
        std::unique_lock lock(m_mutex);
        if (!m_sent.empty())
            continue;
        if (takePosted(msg)) {
            if (msg.message == WM_QUIT && !msg.hwnd)
                return false;
            return true;
        }
        if (m_quit) {
            m_quit = false;
            msg = MSG{nullptr, WM_QUIT, 0, 0};
            return false;
        }
        if (takeDueTimer(msg))
            return true;
        if (m_timers.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                           [](const Timer& a, const Timer& b) { return a.due < b.due; });
        m_wake.wait_until(lock, next->due);
    }
}

void MessageQueue::setTimer(HWND window, std::uintptr_t id, unsigned elapse)
{
    const std::chrono::milliseconds period(std::max(elapse, 1u));
    const auto due = std::chrono::steady_clock::now() + period;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_timers.begin(), m_timers.end(),
                               [&](const Timer& t) { return t.window == window && t.id == id; });
        if (it == m_timers.end())
            m_timers.push_back(Timer{window, id, period, due});
        else
            *it = Timer{window, id, period, due};
    }
    m_wake.notify_all();
}

bool MessageQueue::killTimer(HWND window, std::uintptr_t id)
{
    std::lock_guard lock(m_mutex);
    const auto before = m_timers.size();
    std::erase_if(m_timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    return m_timers.size() != before;
}

bool MessageQueue::peek(MSG& msg)
{
    runSentMessages();
    std::lock_guard lock(m_mutex);
    return takePosted(msg);
}

bool MessageQueue::removePosted(HWND window, UINT message, MSG& msg)
{
    std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_posted.begin(), m_posted.end(), [&](const Posted& posted) {
        return posted.msg.hwnd == window && posted.msg.message == message;
    });
    if (found == m_posted.end())
        return false;
    msg = found->msg;
    m_posted.erase(found);
    return true;
}

void MessageQueue::quit()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
}

void MessageQueue::setWakeHook(std::function<void()> hook)
{
    std::lock_guard lock(m_mutex);
    m_wakeHook = std::move(hook);
}

void MessageQueue::callWakeHook()
{
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        hook = m_wakeHook;
    }
    if (hook)
        hook();
}

void MessageQueue::dropWindow(HWND window)
{
    std::deque<Posted> posted;
    std::deque<std::shared_ptr<Sent>> sent;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_timers, [&](const Timer& t) { return t.window == window; });
        for (auto it = m_posted.begin(); it != m_posted.end();) {
            if (it->msg.hwnd != window) {
                ++it;
                continue;
            }
            posted.push_back(std::move(*it));
            it = m_posted.erase(it);
        }
        for (auto it = m_sent.begin(); it != m_sent.end();) {
            if ((*it)->msg.hwnd != window) {
                ++it;
                continue;
            }
            sent.push_back(std::move(*it));
            it = m_sent.erase(it);
        }
    }
    for (auto& p : posted)
        if (p.discard)
            p.discard(p.msg);
    for (auto& s : sent)
        finish(s, false, 0);
}

void MessageQueue::close()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
    }
    // Released outside the registry's lock: it may be the last owner of a queue.
    std::shared_ptr<MessageQueue> registered;
    {
        std::lock_guard lock(registry().mutex);
        auto it = registry().queues.find(m_threadId);
        if (it != registry().queues.end()) {
            registered = it->second.lock();
            if (!registered || registered.get() == this)
                registry().queues.erase(it);
        }
    }
    destroyThreadWindows(m_threadId);
    std::deque<Posted> posted;
    std::deque<std::shared_ptr<Sent>> sent;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        posted.swap(m_posted);
        sent.swap(m_sent);
    }
    for (auto& p : posted)
        if (p.discard)
            p.discard(p.msg);
    for (auto& s : sent)
        finish(s, false, 0);
}

bool getMessage(MSG& msg)
{
    return MessageQueue::current()->get(msg);
}

bool peekMessage(MSG& msg)
{
    return MessageQueue::current()->peek(msg);
}

LRESULT dispatchMessage(const MSG& msg)
{
    LRESULT result = 0;
    callWindowProcedure(msg, result);
    return result;
}

void postQuitMessage()
{
    MessageQueue::current()->quit();
}

void runMessageLoop()
{
    MSG msg;
    while (getMessage(msg))
        dispatchMessage(msg);
}

} // namespace platform
