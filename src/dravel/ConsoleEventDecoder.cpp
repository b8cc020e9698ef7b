#include "dravel/ConsoleEventDecoder.h"

#include <utility>

namespace dravel_decoder {

constexpr std::uint8_t kEncoderCentre = 128;
constexpr std::uint8_t kEncoderLow = 50;
constexpr std::uint8_t kEncoderHigh = 200;
constexpr std::uint8_t kKeyDown = 64;
constexpr std::uint8_t kKeyRepeatBit = 0x40;
constexpr std::uint8_t kKeyCodeMask = 0x3F;

} // namespace dravel_decoder

ConsoleEventDecoder::ConsoleEventDecoder(Emit emit)
    : m_emit(std::move(emit))
{
    m_encoders.fill(dravel_decoder::kEncoderCentre);
}

bool ConsoleEventDecoder::Encoders(const std::uint8_t* block, int encoders)
{
    using namespace dravel_decoder;
    if (block[0] == m_lastEncoderCounter)
        return false;
    m_lastEncoderCounter = block[0];
    bool outOfRange = false;
    for (int i = 0; i < encoders && i < kMaxEncoders; ++i) {
        std::uint8_t& kept = m_encoders[static_cast<std::size_t>(i)];
        const std::uint8_t now = block[1 + i];
        if (now != kept) {
            const int encoder = i;
            m_emit(1, &encoder, 4, static_cast<int>(now) - static_cast<int>(kept));
            kept = now;
        }
    }
    for (int i = 0; i < encoders && i < kMaxEncoders; ++i) {
        const std::uint8_t kept = m_encoders[static_cast<std::size_t>(i)];
        outOfRange = outOfRange || kept < kEncoderLow || kept > kEncoderHigh;
    }
    if (outOfRange)
        m_encoders.fill(kEncoderCentre);
    return outOfRange;
}

ConsoleEventDecoder::KeyScan ConsoleEventDecoder::Keys(const std::uint8_t* block, std::size_t available,
                                                       bool wholeListOnly)
{
    using namespace dravel_decoder;
    KeyScan scan;
    if (available < 3)
        return scan;
    const std::size_t n = block[0];
    if (block[1] != m_lastKeySeq) {
        scan.fresh = true;
        if (wholeListOnly && (n == 0 || available < 1 + n))
            return scan;
        // The count comes from the board: only pairs inside the report are read.
        for (std::size_t k = 0; 2 * k < n && 2 * k + 2 < available; ++k) {
            m_lastKeySeq = block[1 + 2 * k];
            const std::uint8_t key = block[2 + 2 * k];
            const int code = key & kKeyCodeMask;
            m_emit(2, &code, 4, key >= kKeyDown ? 1 : 0);
            const bool last = 2 * k + 2 >= n || 2 * k + 4 >= available;
            if (last && (key & kKeyRepeatBit))
                m_lastKey = key;
        }
        return scan;
    }
    const std::uint8_t first = block[2];
    if ((first & kKeyRepeatBit) && first == m_lastKey)
        scan.heldKey = first;
    return scan;
}

void ConsoleEventDecoder::Touch(const std::uint8_t* position)
{
    if (position[1] == m_touchX && position[2] == m_touchY)
        return;
    m_touchX = position[1];
    m_touchY = position[2];
    const int pair[2] = {m_touchX, m_touchY};
    m_emit(3, pair, 2, position[0]);
}
