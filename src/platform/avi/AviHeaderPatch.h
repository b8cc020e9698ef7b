#pragma once

#include <cstdint>
#include <string>

namespace platform::avi {

// FFmpeg's muxer reduces a stream's scale and rate to lowest terms and picks
// its own buffer size; readers that take the header as a video file
// interface writes it expect the values the stream was made with. Rewrites
// them in the first video stream header of a finished file.
bool patchStreamHeader(const std::string& path, uint32_t scale, uint32_t rate, uint32_t suggestedBufferSize);

} // namespace platform::avi
