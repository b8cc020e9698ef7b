/*
 * Parse splits the text at its colons into records held in file order, and FlashImage lays the
 * data records out in one block of bytes. The order matters twice: a segment record governs the
 * data records behind it, and later bytes overwrite earlier ones. Parse replaces the earlier
 * records, and FlashImage can be called repeatedly since it changes nothing.
 */
#include "console/FirmwareHexRecords.h"

#include "console/ConsoleLog.h"
#include "platform/HexDigit.h"

#include <algorithm>

namespace {

// The value of count hex digits at text; false when one is no hex digit.
bool firmwareHexValue(const char* text, int count, unsigned& value)
{
    // Digits come most significant first: "1A" gives 1, then 0x1A. On failure value holds the
    // digits read so far, so callers must test the result.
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
    // Text before the first colon is skipped, and text without a colon reads as no records.
    const char* colon = std::find(text, end, ':');
    while (colon != end) {
        const char* record = colon + 1;
        const char* next = std::find(record, end, ':');
        // Measured to the next colon, so that a short record cannot borrow digits from its
        // neighbour.
        const auto available = static_cast<std::size_t>(next - record);
        unsigned count = 0;
        unsigned address = 0;
        unsigned type = 0;
        if (available < 8 || !firmwareHexValue(record, 2, count) || !firmwareHexValue(record + 2, 4, address) ||
            !firmwareHexValue(record + 6, 2, type))
            return Result::Malformed;
        // Tested before the length, so a record that is both too long and cut short reports
        // TooLong.
        if (count > kMaxDataBytes)
            return Result::TooLong;
        // ":02001000ABCD" has count 2, address 0x0010 and type 0, and needs 8 + 4 characters.
        // Characters beyond that are ignored.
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
        // Added only once all its bytes are read, so a malformed record leaves no partial entry.
        m_records.push_back(std::move(parsed));
        colon = next;
    }
    return Result::Read;
}

// The data 01 00 and 00 01 both select page 1; a record without data selects page 0.
unsigned FirmwareHexRecords::SegmentPage(const FirmwareHexRecord& record)
{
    unsigned page = 0;
    for (std::size_t i = 0; i < record.data.size() && i < 2; ++i)
        page |= record.data[i];
    return page;
}

std::vector<uint8_t> FirmwareHexRecords::FlashImage(std::size_t flashSize) const
{
    // Points into m_records, which stay unchanged while the image is built.
    struct Placed {
        std::size_t address;
        const std::vector<uint8_t>* data;
    };
    std::vector<Placed> placed;
    std::size_t end = 0;
    unsigned page = 0;
    for (const FirmwareHexRecord& record : m_records) {
        if (record.type == FirmwareHexRecord::kSegment)
            page = SegmentPage(record);
        if (record.type != FirmwareHexRecord::kData)
            continue;
        // Page 1 with address 0x0010 gives 0x10010. The page starts at 0 and holds until the next
        // segment record.
        const std::size_t address = (static_cast<std::size_t>(page) << 16) | record.address;
        // A record ending exactly at flashSize fits. One left out does not raise end either, which
        // keeps the image within the flash.
        if (address + record.data.size() > flashSize) {
            CONSOLE_LOG(LOG_WARN)(L"Firmware record at %#x lies beyond the flash of %#x bytes; it is left out",
                                  static_cast<unsigned>(address), static_cast<unsigned>(flashSize));
            continue;
        }
        placed.push_back({address, &record.data});
        end = std::max(end, address + record.data.size());
    }
    std::vector<uint8_t> image(end, 0xFF);
    // Kept apart from the image, because 0xFF can also be a real data byte.
    std::vector<bool> written(end, false);
    for (const Placed& record : placed) {
        const auto first = written.begin() + static_cast<std::ptrdiff_t>(record.address);
        const auto last = first + static_cast<std::ptrdiff_t>(record.data->size());
        // Must be looked up before the fill below, or each record with data would seem to overlap
        // itself.
        if (std::find(first, last, true) != last)
            CONSOLE_LOG(LOG_WARN)(L"Firmware record at %#x overlaps an earlier one; the later record is kept",
                                  static_cast<unsigned>(record.address));
        std::fill(first, last, true);
        std::copy(record.data->begin(), record.data->end(), image.begin() + static_cast<std::ptrdiff_t>(record.address));
    }
    return image;
}
