#pragma once

#include <array>
#include <vector>

// A double-precision model of the whole speckle filter, written from its
// formulas alone: ideal kernels (no Q15 quantisation), exact scale factors in
// place of the fixed-point shifts, and no intermediate rounding, truncation or
// saturation. The fixed-point filter must stay close to it.
namespace asrref {

using Settings = std::array<int, 22>;

std::vector<unsigned char> filter(const std::vector<unsigned char>& src, int width, int height,
                                  const Settings& s);

}  // namespace asrref
