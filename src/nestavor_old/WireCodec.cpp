#include "nestavor_old/WireCodec.h"

#include <algorithm>
#include <cstring>

namespace nestavorwire
{
void putInt32(std::uint8_t* at, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t getInt32(const std::uint8_t* at)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

void putText(std::uint8_t* at, std::size_t width, std::string_view text)
{
    const std::size_t n = std::min(width, text.size());
    std::memset(at, 0, width);
    std::memcpy(at, text.data(), n);
}
}
