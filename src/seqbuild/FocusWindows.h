#pragma once

#include <array>
#include <cstdint>

// The built-in apodization windows of a receive focus: 64 weights (0 to 255)
// by aperture position.
namespace FocusWindows {

using Weights = std::array<uint8_t, 64>;

// Type 0 and every type outside 1 to 15 weight every position 255; type 15
// switches every position off.
const Weights& weights(int type);

} // namespace FocusWindows
