#pragma once

#include <cstdint>
#include <vector>

// One frame of the console boards' link, as it was cut out of the bytes
// received: 0x18, sequence, command, length n, n data bytes, 0x68.
struct ConsolePacket {
    uint8_t command = 0;
    uint8_t sequence = 0;
    std::vector<uint8_t> data;
};
