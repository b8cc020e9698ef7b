#include "console/FirmwareHexRecords.h"

#include "platform/HexDigit.h"

#include <algorithm>

namespace {

// The value of count hex digits at text; false when one is no hex digit.
bool firmwareHexValue(const char* text, int count, unsigned& value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = platform::hexDigitValue(static_cast<unsigned char>(text[i]));
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    return true;
}

} // namespace

FirmwareHexRecords::Result FirmwareHexRecords::Parse(const char* text, std::size_t length)
{
    m_records.clear();
    const char* end = text + length;
    const char* colon = std::find(text, end, ':');
    while (colon != end) {
        const char* record = colon + 1;
        const char* next = std::find(record, end, ':');
        const auto available = static_cast<std::size_t>(next - record);
        unsigned count = 0;
        unsigned address = 0;
        unsigned type = 0;
        if (available < 8 || !firmwareHexValue(record, 2, count) || !firmwareHexValue(record + 2, 4, address) ||
            !firmwareHexValue(record + 6, 2, type))
            return Result::Malformed;
        if (count > kMaxDataBytes)
            return Result::TooLong;
        if (available < 8 + 2 * static_cast<std::size_t>(count))
            return Result::Malformed;
        FirmwareHexRecord parsed;
        parsed.type = static_cast<uint8_t>(type);
        parsed.address = static_cast<uint16_t>(address);
        for (unsigned i = 0; i < count; ++i) {
            unsigned byte = 0;
            if (!firmwareHexValue(record + 8 + 2 * i, 2, byte))
                return Result::Malformed;
            parsed.data.push_back(static_cast<uint8_t>(byte));
        }
        m_records.push_back(std::move(parsed));
        colon = next;
    }
    return Result::Read;
}

unsigned FirmwareHexRecords::SegmentPage(const FirmwareHexRecord& record)
{
    unsigned page = 0;
    for (std::size_t i = 0; i < record.data.size() && i < 2; ++i)
        page |= record.data[i];
    return page;
}

std::vector<uint8_t> FirmwareHexRecords::FlashImage() const
{
    std::vector<uint8_t> image;
    unsigned page = 0;
    for (const FirmwareHexRecord& record : m_records) {
        if (record.type == FirmwareHexRecord::kSegment)
            page = SegmentPage(record);
        if (record.type != FirmwareHexRecord::kData)
            continue;
        const std::size_t address = (static_cast<std::size_t>(page) << 16) | record.address;
        if (address > image.size())
            image.resize(address, 0xFF);
        image.insert(image.end(), record.data.begin(), record.data.end());
    }
    return image;
}
