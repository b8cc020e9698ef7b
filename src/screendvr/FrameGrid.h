#pragma once

#include <chrono>
#include <cstdint>

namespace kvz {

// The presentation time of the next frame of a recording: the slot of the
// grid (multiples of interval since the recording opened) that elapsed lies
// in, but at least one past the frame just encoded. A late tick therefore
// skips slots instead of catching up with a burst of frames, and the rate
// never drifts with the cost of encoding. interval must be positive.
int64_t nextFrameIndex(int64_t frameIndex, std::chrono::nanoseconds elapsed, std::chrono::nanoseconds interval);

} // namespace kvz
