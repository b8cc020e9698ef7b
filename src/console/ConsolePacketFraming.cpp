#include "console/ConsolePacketFraming.h"

#include "sysutil/CCircularBuffer.h"

#include <algorithm>

std::vector<uint8_t> BuildConsolePacket(uint8_t command, uint8_t sequence, const uint8_t* dataFirst,
                                        const uint8_t* dataLast, uint8_t startByte, uint8_t endByte)
{
    const std::size_t n = dataFirst && dataLast > dataFirst ? static_cast<std::size_t>(dataLast - dataFirst) : 0;
    if (n > 255)
        return {};
    std::vector<uint8_t> frame;
    frame.reserve(n + 5);
    frame.push_back(startByte);
    frame.push_back(sequence);
    frame.push_back(command);
    frame.push_back(static_cast<uint8_t>(n));
    if (n > 0)
        frame.insert(frame.end(), dataFirst, dataLast);
    frame.push_back(endByte);
    return frame;
}

std::pair<const uint8_t*, ConsoleParseOutcome> ParseConsolePacket(const uint8_t* first, const uint8_t* last,
                                                                  uint8_t startByte, uint8_t endByte)
{
    const uint8_t* start = std::find(first, last, startByte);
    if (start == last)
        return {last, 0};
    if (last - start < 5)
        return {start, 0};
    const unsigned n = start[3];
    if (n + 5 > kConsoleScanWindow)
        return {start + 1, 1};
    if (static_cast<unsigned>(last - (start + 4)) <= n)
        return {start, 0};
    const uint8_t* end = start + 4 + n;
    if (*end != endByte)
        return {end, 1};
    ConsolePacket packet;
    packet.sequence = start[1];
    packet.command = start[2];
    packet.data.assign(start + 4, end);
    return {end + 1, std::move(packet)};
}

ConsoleParseOutcome ExtractConsolePacket(CCircularBuffer& received)
{
    const unsigned held = std::min(received.GetNumValidBytes(), kConsoleScanWindow);
    if (held == 0)
        return 0;
    uint8_t window[kConsoleScanWindow];
    if (!received.Read(window, held))
        return 0;
    auto [next, outcome] = ParseConsolePacket(window, window + held, kConsoleStartByte, kConsoleEndByte);
    const auto used = static_cast<unsigned>(next - window);
    if (used > 0)
        received.Consume(used);
    return std::move(outcome);
}
