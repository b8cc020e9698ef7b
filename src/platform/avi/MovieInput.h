#pragma once

#include "platform/avi/FfmpegHandles.h"

#include <string>

namespace platform::avi {

// The movie file at path (UTF-8) opened with its stream information read;
// null when FFmpeg cannot open it. Only the file itself is read: a playlist
// posing as a movie reaches neither the network nor other files' protocols.
FormatPtr openMovieInput(const std::string& path);

// An opened decoder of the best stream of that type, and its index; null
// (index -1) when the file has no such stream that FFmpeg decodes.
DecoderPtr openBestStreamDecoder(AVFormatContext* format, AVMediaType type, int& streamIndex);

} // namespace platform::avi
