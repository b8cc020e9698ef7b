/*
 * Keeps a process-wide table from window handles to their procedure, owning thread and message
 * queue, and routes messages through it. Posting goes to the owner's queue; sending calls the
 * procedure directly on the owning thread and goes through the queue from any other. The registry
 * mutex protects the table but is not held while a procedure runs, so procedures may create,
 * destroy or message windows. Destroying a window and using its timers is restricted to the owning
 * thread.
 */
#include "platform/Window.h"

#include "platform/MessageQueue.h"
#include "platform/ThreadId.h"
#include "platform/TickCount.h"

#include <map>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Held by shared_ptr so that a lookup stays usable after the window leaves the table. The queue is
// weak, so a window does not keep its thread's queue alive.
struct WindowRecord {
    WindowProcedure procedure;
    DiscardHandler discard;
    std::weak_ptr<MessageQueue> queue;
    std::uint32_t threadId;
};

// Handles are numbers that are never reused, so a stale handle can only
// miss, never reach a newer window.
struct WindowRegistry {
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<WindowRecord>> windows;
    std::uintptr_t nextId = 1;
};

WindowRegistry& windowRegistry()
{
    static WindowRegistry instance;
    return instance;
}

std::shared_ptr<WindowRecord> findWindow(HWND window)
{
    WindowRegistry& r = windowRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(window);
    return it == r.windows.end() ? nullptr : it->second;
}

} // namespace

HWND createWindow(WindowProcedure procedure, DiscardHandler discard)
{
    // The calling thread becomes the owner for the window's whole life.
    auto queue = MessageQueue::current();
    auto record = std::make_shared<WindowRecord>(
        WindowRecord{std::move(procedure), std::move(discard), queue, queue->threadId()});
    WindowRegistry& r = windowRegistry();
    std::lock_guard lock(r.mutex);
    // The shift leaves the low four bits clear, and counting from 1 keeps the handle from being
    // null: the first is 0x10, the next 0x20.
    HWND handle = reinterpret_cast<HWND>(r.nextId++ << 4);
    r.windows.emplace(handle, std::move(record));
    return handle;
}

bool destroyWindow(HWND window)
{
    std::shared_ptr<WindowRecord> record;
    {
        WindowRegistry& r = windowRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.windows.find(window);
        if (it == r.windows.end() || it->second->threadId != CurrentThreadId())
            return false;
        // Moved out so that the record, with whatever its handlers captured, is destroyed after
        // the registry lock is released.
        record = std::move(it->second);
        r.windows.erase(it);
    }
    // The handle is already out of the table, so no later post can add a message behind this
    // clean-up.
    if (auto queue = record->queue.lock())
        queue->dropWindow(window);
    return true;
}

void destroyThreadWindows(std::uint32_t threadId)
{
    // Entries are collected under the lock and their queues cleaned after it, as in destroyWindow.
    std::vector<std::pair<HWND, std::shared_ptr<WindowRecord>>> gone;
    {
        WindowRegistry& r = windowRegistry();
        std::lock_guard lock(r.mutex);
        for (auto it = r.windows.begin(); it != r.windows.end();) {
            if (it->second->threadId != threadId) {
                ++it;
                continue;
            }
            gone.emplace_back(it->first, std::move(it->second));
            it = r.windows.erase(it);
        }
    }
    for (auto& [handle, record] : gone)
        if (auto queue = record->queue.lock())
            queue->dropWindow(handle);
}

namespace {

// The calling thread's queue when it owns the window.
std::shared_ptr<MessageQueue> ownQueue(HWND window)
{
    auto record = findWindow(window);
    if (!record || record->threadId != CurrentThreadId())
        return nullptr;
    return record->queue.lock();
}

} // namespace

std::uintptr_t setTimer(HWND window, std::uintptr_t id, unsigned elapse)
{
    // Fails with 0 for an unknown window, another thread's window or a queue that is gone.
    auto queue = ownQueue(window);
    if (!queue)
        return 0;
    queue->setTimer(window, id, elapse);
    return id;
}

bool killTimer(HWND window, std::uintptr_t id)
{
    auto queue = ownQueue(window);
    return queue && queue->killTimer(window, id);
}

bool isWindow(HWND window)
{
    return findWindow(window) != nullptr;
}

std::uint32_t windowThreadId(HWND window)
{
    auto record = findWindow(window);
    return record ? record->threadId : kNoThreadId;
}

bool postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The registry stays locked while the message is queued: a window
    // destroyed meanwhile has either not yet dropped its queue entries (and
    // will drop this one) or is no longer found here.
    WindowRegistry& r = windowRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(window);
    if (it == r.windows.end())
        return false;
    auto queue = it->second->queue.lock();
    return queue && queue->post(MSG{window, message, wParam, lParam}, it->second->discard);
}

bool sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto record = findWindow(window);
    if (!record)
        return false;
    const MSG msg{window, message, wParam, lParam, TickCount::Now()};
    LRESULT value = 0;
    bool handled = false;
    // The owning thread calls the procedure at once, without queueing. For another thread's
    // window, an expired queue leaves handled false.
    if (record->threadId == CurrentThreadId()) {
        handled = callWindowProcedure(msg, value);
    } else if (auto queue = record->queue.lock()) {
        handled = queue->send(msg, value);
    }
    // The caller's result is written only when the message was handled, and may be null.
    if (handled && result)
        *result = value;
    return handled;
}

namespace {

thread_local const MSG* t_currentMessage = nullptr;

// Makes msg the calling thread's current message while a procedure runs.
class CurrentMessageScope {
public:
    // Saving the outer pointer makes nested sends work: when the inner procedure returns or
    // throws, the outer message is current again. The pointer is valid only while its scope lives.
    explicit CurrentMessageScope(const MSG& msg) : m_outer(t_currentMessage) { t_currentMessage = &msg; }
    ~CurrentMessageScope() { t_currentMessage = m_outer; }
    CurrentMessageScope(const CurrentMessageScope&) = delete;
    CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;

private:
    const MSG* m_outer;
};

} // namespace

const MSG* currentMessage()
{
    return t_currentMessage;
}

bool removePostedMessage(HWND window, UINT message, MSG& msg)
{
    auto record = findWindow(window);
    auto queue = record ? record->queue.lock() : nullptr;
    return queue && queue->removePosted(window, message, msg);
}

bool callWindowProcedure(const MSG& msg, LRESULT& result)
{
    // This shared reference keeps the procedure alive even if it destroys its own window while
    // running.
    auto record = findWindow(msg.hwnd);
    if (!record || record->threadId != CurrentThreadId())
        return false;
    const CurrentMessageScope scope(msg);
    // A window without a procedure still counts as handled, with result 0.
    result = record->procedure ? record->procedure(msg.hwnd, msg.message, msg.wParam, msg.lParam) : 0;
    return true;
}

} // namespace platform
