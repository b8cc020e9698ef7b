#include "BlockFrames.h"

#include <cstddef>
#include <vector>

namespace lumbo_image {

void BlockFrames::follow(const void* block, const void* next)
{
    std::lock_guard lock(m_mutex);
    m_block = static_cast<const char*>(block);
    m_next = static_cast<const char*>(next);
    m_frames = 0;
    m_held = 0;
    m_oldest = 0;
}

void BlockFrames::onFrame(void* user, void* data, int, unsigned)
{
    auto* counted = static_cast<BlockFrames*>(user);
    const auto* frame = static_cast<const char*>(data);
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(counted->m_mutex);
    if (counted->m_block && frame >= counted->m_block && (!counted->m_next || frame < counted->m_next)) {
        if (counted->m_held < kTimesKept) {
            counted->m_times[counted->m_held++] = now;
        } else {
            counted->m_times[counted->m_oldest] = now;
            counted->m_oldest = (counted->m_oldest + 1) % kTimesKept;
        }
        ++counted->m_frames;
    }
}

std::size_t BlockFrames::timesKept() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

BlockFrames::Time BlockFrames::timeAt(std::size_t k) const
{
    return m_times[(m_oldest + k) % kTimesKept];
}

double BlockFrames::framesPerSecond() const
{
    std::lock_guard lock(m_mutex);
    const std::size_t n = m_held;
    if (n < 2)
        return 0;
    // A frame is handed on no sooner than it was acquired, and on a busy
    // machine many come late in a batch: the acquisition's own pace is the
    // line below every (number, time) that the least late ones lie on, the
    // edge of their lower hull over the middle frame.
    const auto at = [&](std::size_t k) { return std::chrono::duration<double>(timeAt(k) - timeAt(0)).count(); };
    std::vector<std::size_t> hull;
    for (std::size_t k = 0; k < n; ++k) {
        while (hull.size() >= 2) {
            const std::size_t a = hull[hull.size() - 2], b = hull.back();
            // b lies on or above the line from a to k: not on the lower hull.
            const double cross = static_cast<double>(b - a) * (at(k) - at(a)) -
                                 (at(b) - at(a)) * static_cast<double>(k - a);
            if (cross > 0)
                break;
            hull.pop_back();
        }
        hull.push_back(k);
    }
    const std::size_t middle = (n - 1) / 2;
    for (std::size_t i = 1; i < hull.size(); ++i)
        if (hull[i] > middle || i + 1 == hull.size()) {
            const double secondsPerFrame = (at(hull[i]) - at(hull[i - 1])) / static_cast<double>(hull[i] - hull[i - 1]);
            return secondsPerFrame > 0 ? 1 / secondsPerFrame : 0;
        }
    return 0;
}

} // namespace lumbo_image
