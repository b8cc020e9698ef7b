/*
 * A frame handed to onFrame counts only when its address lies in the block last given to follow;
 * others are passed over. Changing the block, the count and the times under one mutex keeps a
 * frame of the old block out of the new count.
 */
#include "lumbo-image/session/BlockFrames.h"

namespace lumbo_image {

void BlockFrames::follow(const void* block, const void* next)
{
    std::lock_guard lock(m_mutex);
    m_block = static_cast<const char*>(block);
    m_next = static_cast<const char*>(next);
    m_frames = 0;
    m_times.clear();
}

void BlockFrames::onFrame(void* user, void* data, int, unsigned)
{
    auto* counted = static_cast<BlockFrames*>(user);
    const auto* frame = static_cast<const char*>(data);
    // Taken before the lock, so that waiting for it does not shift the frame's time.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(counted->m_mutex);
    if (counted->m_block && frame >= counted->m_block && (!counted->m_next || frame < counted->m_next)) {
        counted->m_times.add(now);
        ++counted->m_frames;
    }
}

std::size_t BlockFrames::timesKept() const
{
    std::lock_guard lock(m_mutex);
    return m_times.held();
}

double BlockFrames::framesPerSecond() const
{
    std::lock_guard lock(m_mutex);
    return m_times.perSecond();
}

} // namespace lumbo_image
