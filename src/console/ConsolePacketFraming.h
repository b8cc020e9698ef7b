#pragma once

#include "console/ConsolePacket.h"

#include <boost/variant.hpp>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CCircularBuffer;

// The frame format of the console boards. A frame is n + 5 bytes: start byte,
// sequence, command, n, the data, end byte; no checksum, no escaping.
inline constexpr uint8_t kConsoleStartByte = 0x18;
inline constexpr uint8_t kConsoleEndByte = 0x68;
// The receiver looks at this many bytes at a time, so a frame must fit in
// them: at most 251 data bytes.
inline constexpr unsigned kConsoleScanWindow = 256;

// What one parsing step gives: code 0 (wait for more bytes), code 1 (a
// broken frame was skipped) or a frame.
using ConsoleParseOutcome = boost::variant<int, ConsolePacket>;

// The frame of a request; empty when more than 255 data bytes are given.
std::vector<uint8_t> BuildConsolePacket(uint8_t command, uint8_t sequence, const uint8_t* dataFirst,
                                        const uint8_t* dataLast, uint8_t startByte, uint8_t endByte);

// One parsing step over [first, last): where the next step starts (the
// bytes before it are used up) and its outcome. A start byte whose length
// cannot fit the scan window is taken for a broken frame (code 1), so that
// it cannot hold up the frames behind it.
std::pair<const uint8_t*, ConsoleParseOutcome> ParseConsolePacket(const uint8_t* first, const uint8_t* last,
                                                                  uint8_t startByte, uint8_t endByte);

// Runs one parsing step on the front of the received bytes and consumes
// the bytes that it used.
ConsoleParseOutcome ExtractConsolePacket(CCircularBuffer& received);
