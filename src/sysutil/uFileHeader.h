#pragma once

#include <cstdint>

// The frame data types are bit flags named with the data-type names; this
// library only carries them, so the enumerators stay with the names.
enum uData : std::uint32_t;

// The caller's header of a frame file: nineteen little-endian signed 32-bit
// words, 76 bytes on disk. Only the words named here are interpreted; the
// others travel as the caller gave them.
struct uFileHeader {
    static constexpr unsigned kWords = 19;
    static constexpr unsigned kBytes = kWords * 4;

    enum Word : unsigned {
        DataType = 0,     // uData value
        FrameCount = 1,   // frames that follow the header
        Lines = 2,        // lines per frame
        Samples = 3,      // samples per line
        BitsPerSample = 4,
        Extra = 18,       // colour RF kinds: line multiplier of a stored frame
    };

    int32_t word[kWords] = {};
};

static_assert(sizeof(uFileHeader) == uFileHeader::kBytes);
