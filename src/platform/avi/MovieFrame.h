#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVFrame;

namespace platform::avi {

// A decoded picture: top-down rows of 32-bit 0xAARRGGBB words, every pixel
// opaque.
struct MovieFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
};

// The first picture of the movie file at path (UTF-8), scaled to exactly
// width × height, or at the movie's own size when both are 0. Empty when the
// file cannot be opened, holds no video stream that FFmpeg decodes, or the
// size is not between 1 and kMaxMovieFrameSide on each side.
MovieFrame firstMovieFrame(const std::string& path, int width, int height);

// A decoded picture converted and scaled to width × height; empty when the
// picture has no size or cannot be converted.
MovieFrame movieFrameOf(const AVFrame& picture, int width, int height);

inline constexpr int kMaxMovieFrameSide = 16384;

} // namespace platform::avi
