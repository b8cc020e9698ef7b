#pragma once

#include <array>
#include <cstdint>

// One colour stop of a multi-stop face: its place along the gradient and
// one ARGB colour per button state (the file holds the first four).
class RibbonItem {
public:
    RibbonItem() = default;

    bool operator==(const RibbonItem& other) const;
    bool operator!=(const RibbonItem& other) const { return !(*this == other); }

    float position = 0;
    std::array<std::uint32_t, 5> colors{};
};
