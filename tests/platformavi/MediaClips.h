#pragma once

#include "platform/ChildOutput.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// Clips made by ffmpeg from its test sources: the test pattern, with a
// 440 Hz sine tone when asked, of a known length.
namespace mediaclips {

inline std::filesystem::path make(const std::filesystem::path& folder, const std::string& name, double seconds,
                                  int width = 64, int height = 48, bool withSound = true)
{
    const std::filesystem::path file = folder / name;
    const std::string length = std::to_string(seconds);
    std::vector<std::string> arguments{"-v", "error", "-y", "-f", "lavfi", "-i",
                                       "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height)
                                           + ":rate=25:duration=" + length};
    if (withSound)
        arguments.insert(arguments.end(),
                         {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + length,
                          "-c:a", "pcm_s16le"});
    arguments.insert(arguments.end(), {"-c:v", "mpeg4", "-q:v", "5", file.string()});
    platform::runForOutput("/usr/bin/ffmpeg", arguments, 1 << 20, std::chrono::seconds(60));
    return file;
}

// The container's duration in seconds as ffprobe reads it; -1 when it cannot.
inline double probedSeconds(const std::filesystem::path& file)
{
    const platform::ChildOutput probe = platform::runForOutput(
        "/usr/bin/ffprobe",
        {"-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", file.string()},
        1 << 16, std::chrono::seconds(30));
    try {
        return std::stod(probe.output);
    } catch (...) {
        return -1.0;
    }
}

} // namespace mediaclips
