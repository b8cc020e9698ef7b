#include "Panoramic/FrameMatcher.h"

#include "vectormath/CVectormath.h"

#include <cstring>
#include <limits>

FrameMatcher::FrameMatcher()
    : m_reference(static_cast<uint8_t*>(m_referenceBlock.Alloc(kBufferBytes, 0))),
      m_current(static_cast<uint8_t*>(m_currentBlock.Alloc(kBufferBytes, 0)))
{
}

void FrameMatcher::MeanAbsDiff(const uint8_t* reference, const uint8_t* current, int width, int r0, int r1,
                               const uint16_t* table, double* cost)
{
    constexpr uint16_t kOutside = 0xFFFF;
    unsigned samples = 0;
    const long first = long(width) * r0 / 2;
    const long end = long(width) * r1 / 2;
    for (long i = first; i < end && samples + 2 <= kBufferBytes; ++i) {
        // Two neighbouring pixels share one 32-bit word: the left one in the low half.
        uint32_t pair;
        std::memcpy(&pair, table + 2 * i, sizeof(pair));
        if (pair == 0xFFFFFFFFu)
            continue;
        const uint8_t* p = current + 2 * i;
        for (int half = 0; half < 2; ++half) {
            const uint16_t address = uint16_t(pair >> (16 * half));
            if (address == kOutside)
                continue;
            m_reference[samples] = reference[address];
            m_current[samples] = p[half];
            ++samples;
        }
    }
    const int m = int(samples & ~7u);
    // The low 32 bits of the sum, signed, as the SSE kernel's callers have always read it.
    const int sum = int(int32_t(uint32_t(CVectormath::SumAbsDiff(m_reference, m_current, m))));
    *cost = m == 0 ? std::numeric_limits<double>::quiet_NaN() : double(sum) / m;
}
