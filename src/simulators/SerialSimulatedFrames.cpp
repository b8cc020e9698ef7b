#include "simulators/SerialSimulatedFrames.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr uint8_t kSimFrameStart = 0x18;
constexpr uint8_t kSimFrameEnd = 0x68;

} // namespace

std::vector<uint8_t> serialSimulatedFrameBytes(uint8_t sequence, uint8_t command, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> frame{kSimFrameStart, sequence, command, static_cast<uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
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
