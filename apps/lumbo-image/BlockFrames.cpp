#include "BlockFrames.h"

namespace lumbo_image {

void BlockFrames::follow(const void* block, const void* next)
{
    m_block = static_cast<const char*>(block);
    m_next = static_cast<const char*>(next);
    m_frames = 0;
}

void BlockFrames::onFrame(void* user, void* data, int, unsigned)
{
    auto* counted = static_cast<BlockFrames*>(user);
    const auto* frame = static_cast<const char*>(data);
    if (counted->m_block && frame >= counted->m_block && (!counted->m_next || frame < counted->m_next))
        ++counted->m_frames;
}

} // namespace lumbo_image
