#pragma once

#include "platform/CRect.h"

#include <cstdint>

// The layers of a composed cine frame, keys of the writer's layout.
enum CSE_TYPE : std::int32_t {
    CSE_FIRST_IMAGE = 0,
    CSE_SECOND_IMAGE = 1,
    CSE_OVERLAY = 2,
    CSE_FIFTH_IMAGE = 3,
    CSE_OVERLAY_REGION1 = 4,
    CSE_OVERLAY_REGION2 = 5,
};

// One layer's rectangle, laid out as a RECT.
struct ImageRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    ImageRect() = default;
    ImageRect(const CRect& rect) : left(rect.left), top(rect.top), right(rect.right), bottom(rect.bottom) {}

    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
};
