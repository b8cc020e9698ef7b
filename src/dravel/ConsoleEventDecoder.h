#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

// What both consoles' polling loops keep from one report to the next, and
// the rules that turn a report's encoder counters, key list and the touch
// position into events: an event for each change only.
class ConsoleEventDecoder {
public:
    // kind, data, size, value, as the SDK's callback takes them.
    using Emit = std::function<void(int, const void*, int, int)>;
    static constexpr int kMaxEncoders = 11;

    // The outcome of a report's key list.
    struct KeyScan {
        bool fresh = false;  // new key events (also an empty list, or one left for later)
        int heldKey = -1;    // without news: the held key's byte, -1 when none
    };

    explicit ConsoleEventDecoder(Emit emit);

    // The encoder block: its report counter, then one counter per encoder.
    // True when a kept value left 50 .. 200: the caller resets the hardware
    // counters, and the kept values are back at 128.
    bool Encoders(const std::uint8_t* block, int encoders);
    // The key block: n, then n bytes of (counter, key) pairs, with available
    // bytes from n on. Pairs beyond available are not read. wholeListOnly
    // leaves a list that is empty or not all there for the next report.
    KeyScan Keys(const std::uint8_t* block, std::size_t available, bool wholeListOnly);
    // The touch position (status, x, y): an event when x or y changed.
    void Touch(const std::uint8_t* position);

private:
    Emit m_emit;
    std::uint8_t m_lastEncoderCounter = 0xFF;
    std::array<std::uint8_t, kMaxEncoders> m_encoders{};
    std::uint8_t m_lastKeySeq = 0xFF;
    std::uint8_t m_lastKey = 0xAA;
    std::uint8_t m_touchX = 0;
    std::uint8_t m_touchY = 0;
};
