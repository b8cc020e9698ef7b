#pragma once

#include <array>
#include <cstdint>
#include <vector>

// One data reply of the fixture's WQZ techboard, which has two encoders: 15
// bytes.
struct DataReply {
    uint8_t encoderCounter = 0;
    std::array<uint8_t, 2> encoders{128, 128};
    uint8_t tgcCounter = 0;
    std::array<uint8_t, 8> tgc{};
    uint8_t keyBytes = 0;
    uint8_t sequence = 0;
    uint8_t key = 0;

    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out{encoderCounter, encoders[0], encoders[1], tgcCounter};
        out.insert(out.end(), tgc.begin(), tgc.end());
        out.insert(out.end(), {keyBytes, sequence, key});
        return out;
    }
};
