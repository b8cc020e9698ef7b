// How the colour processor's images become display pixels: over the B image
// of the same display, or alone on black.
#include "imgchain/ColorMap.h"
#include "imgchain/ColorProcessor.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int kMapRows = 256;

// The box test is a range of raster positions: whole rows between the box's
// top and bottom rows count as inside.
struct RasterRange {
    long first;
    long last;
    bool contains(long i) const { return i >= first && i <= last; }
};

RasterRange rangeOf(const URect& box, int width)
{
    return {long(width) * box.top + box.left, long(width) * box.bottom + box.right};
}

std::uint32_t lookUp(const ColorMap& map, std::uint8_t x, std::uint8_t y)
{
    const int column = std::clamp((map.width() - 1) * int(x) / 255, 0, map.width() - 1);
    return map.data()[column + map.width() * int(y)];
}

// B up to 127 darkens the colour towards black, above it lightens towards white.
std::uint32_t shadeByEcho(std::uint32_t colour, int b)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int byte = int((colour >> shift) & 0xff);
        const int shaded = b <= 127 ? byte * b / 127 : byte + (255 - byte) * (b - 127) / 128;
        out |= std::uint32_t(shaded) << shift;
    }
    return out;
}
} // namespace

bool ColorProcessor::MergeToXRGBColor(const std::uint8_t* bImage, std::int32_t* destination,
                                      const std::int32_t* greyTable, const ColorMap& map,
                                      const std::uint8_t* mask) const
{
    const std::uint8_t* X = m_imageX.Ptr();
    const std::uint8_t* Y = m_imageY.Ptr();
    const std::uint8_t* Z = m_imageZ.Ptr();
    const std::uint8_t* T = m_imageT.Ptr();
    if (!bImage || !destination || !greyTable || map.height() != kMapRows || map.width() < 1 || !X || !Y || !Z ||
        !T)
        return false;
    const RasterRange box = rangeOf(m_colorBox, m_width);
    const int priority = m_filterParams.m_priority;
    const int minPower = m_filterParams.m_stickMethod;
    const int threshold = m_filterParams.m_threshold;
    const long count = long(m_width) * m_height;
    for (long i = 0; i < count; ++i) {
        const int b = bImage[i];
        const std::int32_t grey = greyTable[b];
        destination[i] = grey;
        if (!box.contains(i) || (mask && mask[i] == 0))
            continue;
        switch (m_dopplerMode) {
        case DOPPLER_POWER:
            if (b <= priority && X[i] > minPower)
                destination[i] = std::int32_t(lookUp(map, X[i], Y[i]));
            break;
        case DOPPLER_VELOCITY:
            if (b <= priority && T[i] > minPower && std::abs(Y[i] - 127) > threshold)
                destination[i] = std::int32_t(lookUp(map, X[i], Y[i]));
            break;
        case DOPPLER_TISSUE:
            if (Y[i] != 127)
                destination[i] = std::int32_t(shadeByEcho(lookUp(map, X[i], Y[i]), b));
            break;
        case DOPPLER_FLOW:
            destination[i] = std::int32_t((std::uint32_t(Z[i]) << 16) | (std::uint32_t((Z[i] + 5 * b) / 6) << 8) |
                                          std::uint32_t(b));
            break;
        }
    }
    return true;
}

bool ColorProcessor::GetXRGBColorOnly(std::int32_t* destination, const ColorMap& map,
                                      const std::uint8_t* mask) const
{
    const std::uint8_t* X = m_imageX.Ptr();
    const std::uint8_t* Y = m_imageY.Ptr();
    if (!destination || map.height() != kMapRows || map.width() < 1 || !X || !Y)
        return false;
    const RasterRange box = rangeOf(m_colorBox, m_width);
    const int threshold = m_filterParams.m_threshold;
    const long count = long(m_width) * m_height;
    for (long i = 0; i < count; ++i) {
        bool blank = !box.contains(i) || (mask && mask[i] == 0);
        if (!blank) {
            switch (m_dopplerMode) {
            case DOPPLER_POWER: blank = X[i] == 0; break;
            case DOPPLER_VELOCITY: blank = std::abs(Y[i] - 127) <= threshold; break;
            default: blank = Y[i] >= 126 && Y[i] <= 128; break;
            }
        }
        if (blank) {
            destination[i] = 0;
            continue;
        }
        const std::uint32_t c = lookUp(map, X[i], Y[i]);
        destination[i] = std::int32_t(m_dopplerMode >= DOPPLER_TISSUE ? c & 0x00ffffffu : c);
    }
    return true;
}
