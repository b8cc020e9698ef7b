#pragma once

#include "seqbuild/RaylineParameterSet.h"

// The count register bits of an entry from bit firstBit of group 1.
inline int groupOneBits(const RaylineParameterSet& set, int line, int firstBit, int count)
{
    const int bytes = set.m_bytesPerLine;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int p = set.groupBase(1) + firstBit + i;
        value |= static_cast<int>((set.m_buffer[line * bytes + bytes - 1 - p / 8] >> (p % 8)) & 1) << i;
    }
    return value;
}
