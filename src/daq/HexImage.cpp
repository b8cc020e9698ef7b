#include "daq/HexImage.h"

#include "platform/HexDigit.h"

#include <cstdio>
#include <memory>
#include <new>

namespace daq {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool hexByte(const std::string& line, size_t at, uint8_t& value)
{
    if (at + 2 > line.size())
        return false;
    const int high = platform::hexDigitValue(static_cast<unsigned char>(line[at]));
    const int low = platform::hexDigitValue(static_cast<unsigned char>(line[at + 1]));
    if (high < 0 || low < 0)
        return false;
    value = static_cast<uint8_t>(high * 16 + low);
    return true;
}

// Reads one line without its end; false at the end of the file. A line
// longer than the limit is read to its end and flagged.
bool readLine(std::FILE* file, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() <= HexImage::kMaxLineLength)
            line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    tooLong = line.size() > HexImage::kMaxLineLength;
    return any;
}

} // namespace

bool HexImage::allocate()
{
    try {
        image_.assign(kImageSize, 0);
        segments_.clear();
        segments_.reserve(kMaxSegments);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

uint32_t HexImage::parse(const std::string& path, std::string& message)
{
    // Each file starts from an empty image: runs or bytes of an earlier
    // file, refused or not, must never be sent with this one.
    if (!allocate())
        return 0;
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "Can't open %s file.\nPlease make sure that the file exists in the specified location\n",
                      path.c_str());
        message = text;
        return 0;
    }
    uint32_t bytesRead = 0;
    std::string line;
    bool tooLong = false;
    while (readLine(file.get(), line, tooLong)) {
        if (tooLong) {
            message = "Error loading file: line too long\n";
            return 0;
        }
        switch (parseLine(line, bytesRead, message)) {
        case LineResult::End: return bytesRead;
        case LineResult::Failed: return 0;
        default: break;
        }
    }
    return 0;
}

HexImage::LineResult HexImage::parseLine(const std::string& line, uint32_t& bytesRead, std::string& message)
{
    if (line.empty() || line[0] != ':')
        return LineResult::Failed;
    // Some tools put a blank after the colon and between the fields.
    const bool spaced = line.size() > 1 && line[1] == ' ';
    const size_t countAt = spaced ? 2 : 1;
    const size_t addressAt = spaced ? 5 : 3;
    const size_t typeAt = spaced ? 10 : 7;
    const size_t dataAt = spaced ? 13 : 9;

    uint8_t count = 0, addressHigh = 0, addressLow = 0, type = 0, checksum = 0;
    if (!hexByte(line, countAt, count) || !hexByte(line, addressAt, addressHigh) ||
        !hexByte(line, addressAt + 2, addressLow) || !hexByte(line, typeAt, type)) {
        message = "Error loading file: malformed record\n";
        return LineResult::Failed;
    }
    std::vector<uint8_t> bytes(count);
    uint32_t sum = count + addressHigh + addressLow + type;
    for (size_t i = 0; i < count; ++i) {
        if (!hexByte(line, dataAt + 2 * i, bytes[i])) {
            message = "Error loading file: malformed record\n";
            return LineResult::Failed;
        }
        sum += bytes[i];
    }
    if (!hexByte(line, dataAt + 2 * size_t{count}, checksum) || ((sum + checksum) & 0xFF) != 0) {
        message = "Error loading file: checksum error\n";
        return LineResult::Failed;
    }
    if (type == 1)
        return LineResult::End;
    if (type != 0)
        return LineResult::Skipped;
    if (!store(static_cast<uint32_t>(addressHigh << 8 | addressLow), bytes, message))
        return LineResult::Failed;
    bytesRead += count;
    return LineResult::Data;
}

bool HexImage::store(uint32_t address, const std::vector<uint8_t>& bytes, std::string& message)
{
    const auto count = static_cast<uint32_t>(bytes.size());
    if (address + count > kImageSize) {
        message = "Error loading file: address out of range\n";
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), image_.begin() + address);
    if (!segments_.empty()) {
        HexSegment& last = segments_.back();
        if (last.start + last.length == address && last.length + count <= kMaxSegmentLength) {
            last.length += count;
            return true;
        }
    }
    if (segments_.size() == kMaxSegments) {
        message = "Error loading file: too many segments\n";
        return false;
    }
    segments_.push_back({address, count});
    return true;
}

} // namespace daq
