#include "ImageCount.h"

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

void ImageCount::arrived()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_images;
    }
    m_arrived.notify_all();
}

ImageCount& imageCount()
{
    static ImageCount count;
    return count;
}

} // namespace lumbo_image
