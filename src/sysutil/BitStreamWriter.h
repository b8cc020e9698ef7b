#pragma once

#include <cstdint>

// Appends bit fields most significant bit first into 32-bit words, each
// stored little-endian; the last, partly filled word has its bits at the
// top. With a null output it only counts, so one pass sizes the stream and
// the next writes it.
class BitStreamWriter {
public:
    explicit BitStreamWriter(unsigned char* out) : m_out(out) {}

    // width 1 ... 32; value holds the field in its low bits.
    void append(uint32_t value, unsigned width);
    // Stores the partly filled word; the stream's words in all.
    uint64_t finish();

    static uint64_t wordsFor(uint64_t bits) { return (bits + 31) / 32; }

private:
    void store(uint32_t word);

    unsigned char* m_out;
    uint64_t m_pending = 0;
    unsigned m_pendingBits = 0;
    uint64_t m_words = 0;
};
