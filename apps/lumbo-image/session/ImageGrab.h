// The images of the imaging SDK's displays, fetched through its plain
// functions alone, as 32-bit XRGB pictures or plain grey levels.
#pragma once

#include "lumbo/lumbo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumbo_image {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The brightness of a pixel: the largest of its three channels.
    int level(int x, int y) const
    {
        const std::uint32_t p = at(x, y);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r > g ? (r > b ? r : b) : (g > b ? g : b);
    }
};

bool isGrey(std::uint32_t xrgb);

// Which picture of a display: its own XRGB image, or colour merged over B.
enum class Picture { Display, ColourOverB };

// The display's current picture; empty when the display has none yet.
RgbImage grabRgb(int display, Picture picture = Picture::Display);

} // namespace lumbo_image
