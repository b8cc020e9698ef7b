#pragma once

#include <cstdint>
#include <string_view>

namespace platform::avi {

// One video compressor that AVI files can be written with, known by its
// short name.
struct AviCompressor {
    const char* name;
    // The stream handler written into the file.
    uint32_t fourcc;
    // The FFmpeg encoder; null for raw bitmaps.
    const char* encoder;
};

// The compressor of that exact (case-sensitive) name; null for any name
// the registry lacks. "Uncompressed" stores raw 32-bit bitmaps, "XVID"
// MPEG-4 part 2 under the XVID tag.
const AviCompressor* findCompressor(std::string_view name);

constexpr uint32_t makeFourcc(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

} // namespace platform::avi
