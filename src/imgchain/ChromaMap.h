#pragma once

#include <cstdint>

// The 256-entry tables of 0x00RRGGBB pixels with which the displays tint
// grey images: each grey level is the lightness of a colour of the given
// hue and saturation (0 to 255), or of a preset chroma (1 to 16).
class ChromaMap {
public:
    ChromaMap() = delete;

    static bool Load(const std::uint8_t* greyLevels, std::int32_t* table, int chroma, int saturation, int hue);
    // The identity ramp 0 .. 255 as grey levels.
    static bool Load(std::int32_t* table, int chroma, int saturation, int hue);
};
