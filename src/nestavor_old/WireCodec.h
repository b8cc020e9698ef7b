#pragma once

// Little-endian packing of the 32-bit integers and fixed text fields of the
// streaming protocol.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nestavorwire
{
void putInt32(std::uint8_t* at, std::int32_t value);
std::int32_t getInt32(const std::uint8_t* at);
// Copies the text cut to `width` bytes and pads with zero bytes.
void putText(std::uint8_t* at, std::size_t width, std::string_view text);
}
