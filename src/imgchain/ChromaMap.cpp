#include "imgchain/ChromaMap.h"

#include <algorithm>
#include <array>

namespace {

struct Tint {
    int saturation;
    int hue;
};

Tint presetTint(int chroma)
{
    if (chroma == 1)
        return {30, 130};
    if (chroma == 2)
        return {60, 130};
    if (chroma >= 3 && chroma <= 13)
        return {60, 150 + 20 * (chroma - 3)};
    if (chroma >= 14 && chroma <= 16)
        return {60, 10 + 20 * (chroma - 14)};
    return {0, 0};
}

// One channel of the lightness-saturation model, hue h in degrees 0 .. 359.
int channel(int m1, int m2, int h)
{
    int v = m1;
    if (h < 60)
        v = (60 * m1 + (m2 - m1) * h) * 6 / 360;
    else if (h < 180)
        v = m2;
    else if (h < 240)
        v = (60 * m1 + (m2 - m1) * (240 - h)) * 6 / 360;
    return v & 0xff;
}

} // namespace

bool ChromaMap::Load(const std::uint8_t* greyLevels, std::int32_t* table, int chroma, int saturation, int hue)
{
    if (!greyLevels || !table)
        return false;
    const Tint tint = chroma != 0 ? presetTint(chroma) : Tint{std::max(saturation, 0), std::max(hue, 0)};
    const int S = tint.saturation;
    const int H = tint.hue;
    for (int i = 0; i < 256; ++i) {
        const int L = greyLevels[i];
        const int m2 = L >= 128 ? S + L - S * L / 255 : L * (S + 255) / 255;
        const int m1 = 2 * L - m2;
        const int red = channel(m1, m2, (H + 120) % 360);
        const int green = channel(m1, m2, (H + 240) % 360);
        const int blue = channel(m1, m2, H);
        table[i] = std::int32_t(red << 16 | green << 8 | blue);
    }
    return true;
}

bool ChromaMap::Load(std::int32_t* table, int chroma, int saturation, int hue)
{
    std::array<std::uint8_t, 256> ramp{};
    for (int i = 0; i < 256; ++i)
        ramp[std::size_t(i)] = std::uint8_t(i);
    return Load(ramp.data(), table, chroma, saturation, hue);
}
