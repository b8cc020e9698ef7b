#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// What ffprobe and ffmpeg say of a video file written by a test. The paths
// are the tests' own scratch files.
namespace videoprobe {

inline std::string run(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string out;
    std::array<char, 65536> chunk{};
    size_t n = 0;
    while (pipe && (n = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) > 0)
        out.append(chunk.data(), n);
    return out;
}

// One stream entry of the first video stream ("width", "r_frame_rate",
// "nb_read_frames" ...), as ffprobe prints it.
inline std::string stream(const std::filesystem::path& file, const std::string& entry)
{
    std::string text = run("ffprobe -v error -count_frames -count_packets -select_streams v:0 -show_entries stream=" + entry +
                           " -of default=noprint_wrappers=1:nokey=1 '" + file.string() + "'");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The key-frame flags of every decoded frame, one character each.
inline std::string keyFrames(const std::filesystem::path& file)
{
    std::string text = run("ffprobe -v error -select_streams v:0 -show_entries frame=key_frame "
                           "-of default=noprint_wrappers=1:nokey=1 '" + file.string() + "'");
    std::string flags;
    for (char c : text)
        if (c == '0' || c == '1')
            flags += c;
    return flags;
}

// Every frame decoded to top-down 32-bit BGRA rows, back to back.
inline std::string decodedBgra(const std::filesystem::path& file)
{
    return run("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt bgra -");
}

} // namespace videoprobe
