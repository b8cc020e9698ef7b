#pragma once

#include <cstdint>
#include <vector>

// An RF frame's samples as the bytes the processors take.
inline const std::uint8_t* bytes(const std::vector<std::int16_t>& rf)
{
    return reinterpret_cast<const std::uint8_t*>(rf.data());
}
