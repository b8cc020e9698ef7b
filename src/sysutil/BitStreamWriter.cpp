/*
 * Collects fields in a 64-bit buffer and stores each full word; finish must follow the last
 * append.
 */
#include "sysutil/BitStreamWriter.h"

#include "sysutil/LittleEndian.h"

void BitStreamWriter::append(uint32_t value, unsigned width)
{
    const uint64_t mask = width >= 32 ? 0xFFFFFFFFull : (uint64_t{1} << width) - 1;
    // At most 31 bits wait here between calls, so adding 32 still fits.
    m_pending = (m_pending << width) | (value & mask);
    m_pendingBits += width;
    if (m_pendingBits >= 32) {
        m_pendingBits -= 32;
        store(static_cast<uint32_t>(m_pending >> m_pendingBits));
        m_pending &= (uint64_t{1} << m_pendingBits) - 1;
    }
}

uint64_t BitStreamWriter::finish()
{
    if (m_pendingBits > 0) {
        // Five leftover bits move up by 27, leaving zeros below.
        store(static_cast<uint32_t>(m_pending << (32 - m_pendingBits)));
        m_pending = 0;
        m_pendingBits = 0;
    }
    return m_words;
}

void BitStreamWriter::store(uint32_t word)
{
    if (m_out) {
        LittleEndian::write32(m_out + 4 * m_words, word);
    }
    ++m_words;
}
