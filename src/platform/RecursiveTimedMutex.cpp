#include "platform/RecursiveTimedMutex.h"

#include "platform/ThreadBookkeeping.h"
#include "platform/ThreadId.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace platform {

struct RecursiveTimedMutex::State {
    mutable std::mutex mutex;
    std::condition_variable released;
    uint32_t owner = kNoThreadId;
    unsigned depth = 0;
    bool abandoned = false;

    void abandonBy(uint32_t thread)
    {
        {
            std::lock_guard lock(mutex);
            if (owner != thread)
                return;
            owner = kNoThreadId;
            depth = 0;
            abandoned = true;
        }
        released.notify_all();
    }
};

namespace {

// The mutexes a thread holds, so that they are freed when it ends.
class HeldByThisThread {
public:
    ~HeldByThisThread()
    {
        if (ThreadBookkeeping::Interrupted())
            return;
        const uint32_t self = CurrentThreadId();
        for (auto& weak : m_held) {
            if (auto state = weak.lock())
                state->abandonBy(self);
        }
    }

    void add(const std::shared_ptr<RecursiveTimedMutex::State>& state)
    {
        std::erase_if(m_held, [](const auto& w) { return w.expired(); });
        m_held.push_back(state);
    }

    void remove(const RecursiveTimedMutex::State* state)
    {
        std::erase_if(m_held, [state](const auto& w) {
            auto s = w.lock();
            return !s || s.get() == state;
        });
    }

private:
    std::vector<std::weak_ptr<RecursiveTimedMutex::State>> m_held;
};

HeldByThisThread& heldByThisThread()
{
    thread_local HeldByThisThread held;
    return held;
}

} // namespace

RecursiveTimedMutex::RecursiveTimedMutex()
    : m_state(std::make_shared<State>())
{
}

RecursiveTimedMutex::~RecursiveTimedMutex() = default;

bool RecursiveTimedMutex::lock(int milliseconds)
{
    const ThreadBookkeeping bookkeeping;
    const uint32_t self = CurrentThreadId();
    std::unique_lock lock(m_state->mutex);
    const auto available = [&] { return m_state->owner == kNoThreadId || m_state->owner == self; };
    if (milliseconds < 0) {
        m_state->released.wait(lock, available);
    } else if (!m_state->released.wait_for(lock, std::chrono::milliseconds(milliseconds), available)) {
        return false;
    }
    if (m_state->abandoned) {
        m_state->abandoned = false;
        return false;
    }
    if (m_state->depth++ == 0) {
        m_state->owner = self;
        lock.unlock();
        heldByThisThread().add(m_state);
    }
    return true;
}

bool RecursiveTimedMutex::unlock()
{
    const ThreadBookkeeping bookkeeping;
    const uint32_t self = CurrentThreadId();
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->owner != self || m_state->depth == 0)
            return false;
        if (--m_state->depth > 0)
            return true;
        m_state->owner = kNoThreadId;
    }
    m_state->released.notify_one();
    heldByThisThread().remove(m_state.get());
    return true;
}

uint32_t RecursiveTimedMutex::holder() const
{
    const ThreadBookkeeping bookkeeping;
    std::lock_guard lock(m_state->mutex);
    return m_state->owner;
}

} // namespace platform
