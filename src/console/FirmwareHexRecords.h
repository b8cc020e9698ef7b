#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The records of a firmware image in Intel HEX text, as the console boards'
// loaders take them: a record begins at every ':' with two hex digits of
// data length, four of address, two of record type and the data bytes;
// check digits and line ends are not read.
struct FirmwareHexRecord {
    static constexpr uint8_t kData = 0x00;
    static constexpr uint8_t kEndOfFile = 0x01;
    static constexpr uint8_t kSegment = 0x02;

    uint8_t type = 0;
    uint16_t address = 0;
    std::vector<uint8_t> data;
};

class FirmwareHexRecords {
public:
    // The most data bytes a board takes in one record.
    static constexpr std::size_t kMaxDataBytes = 40;

    enum class Result {
        Read,
        TooLong,   // a record with more than kMaxDataBytes data bytes
        Malformed, // a record cut short or with a character that is no hex digit
    };

    // Reads every record of the text; on anything but Read the records
    // read so far are kept and the rest are not read.
    Result Parse(const char* text, std::size_t length);
    const std::vector<FirmwareHexRecord>& Records() const { return m_records; }

    // The flash image from address 0 to the end of the highest data record:
    // each record at its address, whatever the order of the records, and the
    // bytes no record names 0xFF. A segment record selects the 64 KB page of
    // the data records after it. Where records overlap the later one wins;
    // a record that does not fit below flashSize is left out. Both are logged.
    std::vector<uint8_t> FlashImage(std::size_t flashSize) const;

    // Bytes 0 and 1 of a segment record, ORed: the page that the boards select.
    static unsigned SegmentPage(const FirmwareHexRecord& record);

private:
    std::vector<FirmwareHexRecord> m_records;
};
