#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a cine data file as the auto-trace pages read it: nineteen
// little-endian header words (type, frame count, width, height, the rest 0),
// then the given 32-bit words of the frames.
inline std::string autoTraceFrameFile(std::int32_t type, std::int32_t frames, std::int32_t width, std::int32_t height,
                                      const std::vector<std::uint32_t>& words)
{
    std::string bytes;
    auto put = [&](std::uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(word >> shift & 0xFF));
    };
    const std::int32_t header[19] = {type, frames, width, height};
    for (std::int32_t word : header)
        put(static_cast<std::uint32_t>(word));
    for (std::uint32_t word : words)
        put(word);
    return bytes;
}

// Frames of grey pixels: frame k's pixel i holds (k * 50 + i) & 0xFF in its
// three colour bytes; extra words follow each frame's pixels.
inline std::vector<std::uint32_t> autoTraceGreyFrames(int frames, int width, int height, int extra = 0)
{
    std::vector<std::uint32_t> words;
    for (int k = 0; k < frames; ++k) {
        for (int i = 0; i < width * height; ++i) {
            const auto g = static_cast<std::uint32_t>((k * 50 + i) & 0xFF);
            words.push_back(g | g << 8 | g << 16);
        }
        words.insert(words.end(), static_cast<std::size_t>(extra), 0xEEEEEEEEu);
    }
    return words;
}
