#include "simulators/SerialSimulatedFrames.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr uint8_t kSimFrameStart = 0x18;
constexpr uint8_t kSimFrameEnd = 0x68;

} // namespace

std::vector<uint8_t> serialSimulatedFrameBytes(uint8_t sequence, uint8_t command, const std::vector<uint8_t>& data)
{
    // Appended byte by byte: GCC 12 takes a range inserted behind the four
    // header bytes for a write past them (-Wstringop-overflow).
    std::vector<uint8_t> frame;
    frame.reserve(data.size() + 5);
    for (const uint8_t byte : {kSimFrameStart, sequence, command, static_cast<uint8_t>(data.size())})
        frame.push_back(byte);
    for (const uint8_t byte : data)
        frame.push_back(byte);
    frame.push_back(kSimFrameEnd);
    return frame;
}

std::vector<SerialSimulatedFrame> cutSerialSimulatedFrames(std::vector<uint8_t>& input)
{
    std::vector<SerialSimulatedFrame> frames;
    for (;;) {
        const auto start = std::find(input.begin(), input.end(), kSimFrameStart);
        input.erase(input.begin(), start);
        if (input.size() < 5 || input.size() < 5u + input[3])
            break;
        const std::size_t n = input[3];
        if (input[4 + n] == kSimFrameEnd) {
            frames.push_back({input[1], input[2],
                              std::vector<uint8_t>(input.begin() + 4, input.begin() + 4 + static_cast<std::ptrdiff_t>(n))});
            input.erase(input.begin(), input.begin() + 5 + static_cast<std::ptrdiff_t>(n));
        } else {
            input.erase(input.begin());
        }
    }
    return frames;
}
