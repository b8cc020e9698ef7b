#pragma once

#include "platform/avi/AviCompressor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::avi {

// How the one video stream of a file is timed and sized: a frame lasts
// scale / rate seconds.
struct AviStreamInfo {
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t suggestedBufferSize = 0;
    int width = 0;
    int height = 0;
};

// An AVI file of one video stream, written in the order a video file
// interface takes it: open, create the stream, make it compressed when a
// compressor is wanted, set its format (the header is written then), write
// frames, close. Every frame is a key frame. Frames come as 32-bit bitmaps
// stored bottom-up, width × height × 4 bytes; raw streams keep them so in
// the file.
class AviWriter {
public:
    AviWriter();
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Creates or truncates the file.
    bool open(const std::string& path);
    bool createStream(const AviStreamInfo& info);
    // quality 0 (worst) to 10000 (best).
    bool makeCompressed(const AviCompressor& compressor, int quality);
    // Only 32 bits per pixel, at the stream's size.
    bool setFormat(int width, int height, uint16_t bitsPerPixel);
    bool hasStream() const;
    bool isWritable() const;

    // One frame at the given index; an index past the next one leaves empty
    // frames between. The bytes the file stored for it, or -1 on failure.
    int64_t write(int64_t position, const void* bitmap, std::size_t bytes);

    // Ends the file; true when everything was written. Also frees a
    // half-made stream.
    bool close();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace platform::avi
