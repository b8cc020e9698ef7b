#include "daq/BootstrapFirmware.h"

namespace daq {

// Built from resources/bootstrap-firmware.rec.
extern const unsigned char kBootstrapFirmwareRecords[];
extern const std::size_t kBootstrapFirmwareRecordsSize;

namespace {

constexpr size_t kRecordHead = 5;

std::vector<BootstrapRecord> readRecords()
{
    std::vector<BootstrapRecord> records;
    const unsigned char* p = kBootstrapFirmwareRecords;
    size_t left = kBootstrapFirmwareRecordsSize;
    while (left >= kRecordHead) {
        BootstrapRecord record;
        record.length = static_cast<uint16_t>(p[0] | (p[1] << 8));
        record.address = static_cast<uint16_t>(p[2] | (p[3] << 8));
        record.type = p[4];
        if (record.type != 0 || left - kRecordHead < record.length)
            break;
        record.data = p + kRecordHead;
        records.push_back(record);
        p += kRecordHead + record.length;
        left -= kRecordHead + record.length;
    }
    return records;
}

} // namespace

const std::vector<BootstrapRecord>& BootstrapFirmware::records()
{
    static const std::vector<BootstrapRecord> list = readRecords();
    return list;
}

size_t BootstrapFirmware::dataSize()
{
    size_t size = 0;
    for (const BootstrapRecord& record : records())
        size += record.length;
    return size;
}

} // namespace daq
