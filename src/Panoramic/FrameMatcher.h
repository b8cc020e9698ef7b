#pragma once

#include "sysutil/MemoryBlock.h"

#include <cstdint>

// Scores one candidate motion of the panoramic search: gathers the reference
// pixels that a motion table sends the current frame's pixels onto, and takes
// the mean absolute difference of the two sample sets.
class FrameMatcher {
public:
    static constexpr unsigned kBufferBytes = 100000;

    FrameMatcher();
    FrameMatcher(const FrameMatcher&) = delete;
    FrameMatcher& operator=(const FrameMatcher&) = delete;

    // Both buffers could be had.
    bool IsReady() const { return m_reference != nullptr && m_current != nullptr; }

    // reference and current are stored frames of width columns; the band is
    // rows r0 .. r1 - 1 of the current frame, and table holds one 16-bit
    // reference index (0xFFFF: outside) per current pixel, read in pairs.
    // cost is the mean over the samples rounded down to a multiple of 8: not a
    // number when fewer than 8 samples fall inside, so that such a candidate
    // never wins. Samples past the buffers' size are left out.
    void MeanAbsDiff(const uint8_t* reference, const uint8_t* current, int width, int r0, int r1,
                     const uint16_t* table, double* cost);

private:
    MemoryBlock m_referenceBlock;
    MemoryBlock m_currentBlock;
    uint8_t* m_reference;
    uint8_t* m_current;
};
