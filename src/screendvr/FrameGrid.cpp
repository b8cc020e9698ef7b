#include "screendvr/FrameGrid.h"

namespace kvz {

int64_t nextFrameIndex(int64_t frameIndex, std::chrono::nanoseconds elapsed, std::chrono::nanoseconds interval)
{
    const int64_t slot = elapsed / interval;
    return slot > frameIndex ? slot : frameIndex + 1;
}

} // namespace kvz
