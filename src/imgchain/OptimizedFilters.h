#pragma once

#include <cstdint>

// Pixel loops of the image chain that run on every pixel of every frame.
class OptimizedFilters {
public:
    // Maps each image byte through a 256-entry table of 0x00RRGGBB pixels.
    // With a mask and a non-zero fill, pixels whose mask byte is 0 get the
    // fill instead. Always true.
    static bool ApplyChroma(const std::uint8_t* image, std::uint32_t* destination, const std::uint32_t* table,
                            int count, const std::uint8_t* mask, int fill);

    // Replaces each byte by its entry of a 256-entry byte table.
    static void ApplyByteTable(std::uint8_t* data, int count, const std::uint8_t* table);
};
