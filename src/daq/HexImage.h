#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace daq {

// A run of the image written in one go, in file order.
struct HexSegment {
    uint32_t start = 0;
    uint32_t length = 0;
};

// The controller firmware of an Intel HEX file laid out in a 64 KB image.
class HexImage {
public:
    static constexpr size_t kImageSize = 0x10000;
    static constexpr size_t kMaxSegments = 4096;
    static constexpr uint32_t kMaxSegmentLength = 4096;
    static constexpr size_t kMaxLineLength = 255;

    // Obtains the image; false when memory is short.
    bool allocate();
    // Reads the file into an emptied image. Returns the number of data bytes read,
    // 0 on failure with its text in message. Nothing is stored for a record
    // that is refused, and every line is checked before the load sends a byte.
    uint32_t parse(const std::string& path, std::string& message);

    const std::vector<HexSegment>& segments() const { return segments_; }
    const uint8_t* data(const HexSegment& segment) const { return image_.data() + segment.start; }

private:
    enum class LineResult { Data, End, Skipped, Failed };
    LineResult parseLine(const std::string& line, uint32_t& bytesRead, std::string& message);
    bool store(uint32_t address, const std::vector<uint8_t>& bytes, std::string& message);

    std::vector<uint8_t> image_;
    std::vector<HexSegment> segments_;
};

} // namespace daq
