/*
 * Frames pass through a vector guarded by one mutex: push appends and pull takes the whole batch.
 * waitForOAFrame first looks through the queue, then lists a Waiter from its own stack. push marks
 * each listed Waiter that the new frame matches and wakes the sleepers.
 */
#include "optoacoustic/OAQueue.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(1);

} // namespace

OAQueue::~OAQueue() = default;

bool OAQueue::matches(const OAData& frame, int64_t id)
{
    return frame.info.frameId == id && (frame.info.flags & OA_IMAGE_COMBINED) != 0;
}

void OAQueue::push(OAData* frame)
{
    push(std::unique_ptr<OAData>(frame));
}

void OAQueue::push(std::unique_ptr<OAData> frame)
{
    if (!frame)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Comes before the move below, which leaves frame null.
        for (Waiter* waiter : m_waiters)
            waiter->seen = waiter->seen || matches(*frame, waiter->id);
        m_frames.push_back(std::move(frame));
    }
    m_pushed.notify_all();
}

std::vector<std::unique_ptr<OAData>> OAQueue::pull()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_frames, {});
}

void OAQueue::waitForOAFrame(int64_t id)
{
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    std::unique_lock<std::mutex> guard(m_lock);
    Waiter waiter{id};
    waiter.seen = std::any_of(m_frames.begin(), m_frames.end(),
                              [id](const std::unique_ptr<OAData>& frame) { return matches(*frame, id); });
    if (waiter.seen)
        return;
    m_waiters.push_back(&waiter);
    m_pushed.wait_until(guard, deadline, [&waiter] { return waiter.seen; });
    // wait_until returns with the lock held, on timeout too; the list must drop this pointer
    // before the stack object dies.
    std::erase(m_waiters, &waiter);
}
