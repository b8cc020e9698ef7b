#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace daq {

struct BootstrapRecord {
    uint16_t length = 0;
    uint16_t address = 0;
    uint8_t type = 0;
    const uint8_t* data = nullptr;
};

// The small controller program that writes memory at 0x2000 and above on
// the loader's behalf. It is carried as a data resource in record form:
// {length, address (both 16-bit, least significant byte first), type, data},
// the list ending with a record whose type is not 0.
class BootstrapFirmware {
public:
    static constexpr size_t kSize = 3456;

    // The data records, in order.
    static const std::vector<BootstrapRecord>& records();
    static size_t dataSize();
};

} // namespace daq
