#pragma once

#include "platform/AutomationTypes.h"

#include <cstdint>

namespace NestavorCOM {

// The one data type a number stands for: a single known flag stays as it
// is, anything else (several flags included) is the screen.
std::uint32_t NormaliseDataType(int type);

// The array a frame of a data type fills: its element kind and its two
// dimensions, the first the fastest in memory.
struct FrameLayout {
    VARTYPE element;
    std::uint32_t first;
    std::uint32_t second;
};
FrameLayout FrameLayoutFor(std::uint32_t type, int width, int height);

// Whether an array of the layout holds no more than the largest frame the
// data connection carries: the host's descriptor sizes no array beyond that.
bool FrameArrayFits(const FrameLayout& layout);

} // namespace NestavorCOM
