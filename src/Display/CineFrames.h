#pragma once

#include "sysutil/CineBlock.h"

// A cine block hands out a frame with no data or the id -1 where it has none.
inline constexpr CineBlock::Frame kNoFrame{nullptr, -1, 0};

inline bool holdsFrame(const CineBlock::Frame& frame)
{
    return frame.data && frame.id >= 0;
}
