#pragma once

#include <cstdint>

// Takes bit fields most significant bit first out of little-endian 32-bit
// words, never reading past the stream's last whole word.
class BitStreamReader {
public:
    BitStreamReader(const unsigned char* words, uint64_t bytes) : m_words(words), m_wordCount(bytes / 4) {}

    uint64_t bitsLeft() const { return 32 * m_wordCount - m_position; }
    // width 1 ... 32; false when the stream has fewer bits left.
    bool take(unsigned width, uint32_t& value);

private:
    uint32_t word(uint64_t index) const;

    const unsigned char* m_words;
    uint64_t m_wordCount;
    uint64_t m_position = 0;
};
