/*
 * Images told through onImage raise a running count under the mutex and wake whoever waits in
 * waitNewer. That count is never set back: a caller keeps an earlier value and compares, while
 * countFromNow clears only the extra words and timeFromNow only the times.
 */
#include "lumbo-image/session/ImageCount.h"

#include <algorithm>
#include <array>

namespace lumbo_image {

int ImageCount::waitNewer(int seen, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    m_arrived.wait_for(lock, limit, [&] { return m_images > seen; });
    return m_images;
}

int ImageCount::count()
{
    std::lock_guard lock(m_mutex);
    return m_images;
}

int ImageCount::lastCounter()
{
    std::lock_guard lock(m_mutex);
    return m_lastCounter;
}

int ImageCount::countFromNow()
{
    std::lock_guard lock(m_mutex);
    m_extras = 0;
    return m_images;
}

bool ImageCount::toldEvery(int count)
{
    const int kept = std::clamp(count, 0, 64);
    // Shifting a 64-bit value by 64 is undefined, so the full mask is written out. A count of 3
    // gives the mask 7 (bits 0 to 2); 0 gives an empty mask, met at once.
    const std::uint64_t every = kept == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kept) - 1;
    std::lock_guard lock(m_mutex);
    return (m_extras & every) == every;
}

void ImageCount::timeFromNow()
{
    std::lock_guard lock(m_mutex);
    m_times.clear();
}

double ImageCount::perSecond()
{
    std::lock_guard lock(m_mutex);
    return m_times.perSecond();
}

double ImageCount::secondsTimed()
{
    std::lock_guard lock(m_mutex);
    return m_times.seconds();
}

void ImageCount::arrived(int counter, int extra)
{
    const auto now = Clock::now();
    {
        std::lock_guard lock(m_mutex);
        ++m_images;
        m_lastCounter = counter;
        if (extra >= 0 && extra < 64)
            m_extras |= std::uint64_t{1} << extra;
        m_times.add(now);
    }
    m_arrived.notify_all();
}

ImageCount& imageCount(int display)
{
    static std::array<ImageCount, 8> counts;
    // A display outside 0 to 7 shares the count of the nearer end.
    return counts[static_cast<std::size_t>(std::clamp(display, 0, static_cast<int>(counts.size()) - 1))];
}

} // namespace lumbo_image
