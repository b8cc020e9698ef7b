/*
 * Gathers a field piece by piece across word boundaries, moving the bit position along.
 */
#include "sysutil/BitStreamReader.h"

#include "sysutil/LittleEndian.h"

uint32_t BitStreamReader::word(uint64_t index) const
{
    return LittleEndian::read32(m_words + 4 * index);
}

bool BitStreamReader::take(unsigned width, uint32_t& value)
{
    // A refused request leaves both the position and value untouched.
    if (width == 0 || width > 32 || bitsLeft() < width)
        return false;
    uint64_t result = 0;
    unsigned remaining = width;
    while (remaining > 0) {
        const unsigned offset = static_cast<unsigned>(m_position % 32);
        const unsigned available = 32 - offset;
        const unsigned chunk = remaining < available ? remaining : available;
        // At offset 28 an 8-bit field takes the word's low 4 bits, then the next word's top 4.
        const uint64_t bits = (uint64_t{word(m_position / 32)} >> (available - chunk)) & ((uint64_t{1} << chunk) - 1);
        result = (result << chunk) | bits;
        m_position += chunk;
        remaining -= chunk;
    }
    value = static_cast<uint32_t>(result);
    return true;
}
