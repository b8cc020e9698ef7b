#pragma once

#include <cstdint>

// Fixed-width little-endian fields of the files and streams this library
// reads and writes, whatever the host's byte order.
namespace LittleEndian {

inline uint16_t read16(const unsigned char* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

inline uint32_t read32(const unsigned char* at)
{
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

inline void write16(unsigned char* at, uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

inline void write32(unsigned char* at, uint32_t value)
{
    for (unsigned b = 0; b < 4; ++b)
        at[b] = static_cast<unsigned char>(value >> (8 * b));
}

} // namespace LittleEndian
