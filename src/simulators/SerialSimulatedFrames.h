#pragma once

#include <cstdint>
#include <vector>

// The console boards' frame as the simulated boards read and write it:
// 0x18, sequence, command, n, n data bytes, 0x68.
struct SerialSimulatedFrame {
    uint8_t sequence = 0;
    uint8_t command = 0;
    std::vector<uint8_t> data;
};

// The bytes of one frame.
std::vector<uint8_t> serialSimulatedFrameBytes(uint8_t sequence, uint8_t command, const std::vector<uint8_t>& data);

// Cuts the whole frames off the front of the bytes received so far; bytes
// before a start byte and frames without their end byte are dropped, an
// incomplete frame stays for the next call.
std::vector<SerialSimulatedFrame> cutSerialSimulatedFrames(std::vector<uint8_t>& input);
