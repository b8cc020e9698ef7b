#include "imgchain/GrayMap.h"

#include "imgchain/OptimizedFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Truncates into 0 .. 255. A gamma of 0 or below makes the exponent infinite
// or negative, so the curve may be infinite; it must never reach the integer
// conversion as such.
std::uint8_t truncatedLevel(double value)
{
    if (!(value > 0))
        return 0;
    return static_cast<std::uint8_t>(std::min(value, 255.0));
}

// Position of entry i on the ramp from noise (0) to saturation (1).
double rampPosition(std::int64_t i, std::int64_t noise, std::int64_t saturation)
{
    return double(i - noise) / double(saturation - noise);
}

// 64 bits, so that noise + 1 cannot overflow for any level handed in.
std::int64_t effectiveSaturation(int saturationLevel, int noiseLevel)
{
    return noiseLevel >= saturationLevel ? std::int64_t(noiseLevel) + 1 : saturationLevel;
}
} // namespace

void GrayMap::InitLog(int gamma, int saturationLevel, int noiseLevel)
{
    const std::int64_t noise = noiseLevel;
    const std::int64_t saturation = effectiveSaturation(saturationLevel, noiseLevel);
    const double exponent = 100.0 / gamma;
    for (int i = 0; i < 256; ++i) {
        if (i < noise)
            m_map[i] = 0;
        else if (i < saturation)
            m_map[i] = truncatedLevel(std::pow(rampPosition(i, noise, saturation), exponent) * 255);
        else
            m_map[i] = 255;
    }
}

void GrayMap::InitLogPivot(int gamma, int saturationLevel, int noiseLevel, int pivot)
{
    const std::int64_t noise = noiseLevel;
    const std::int64_t saturation = effectiveSaturation(saturationLevel, noiseLevel);
    const double exponent = 1.0 / (gamma / 200.0 + 1.0);
    const auto ramp = [&](std::int64_t i) {
        return truncatedLevel(std::pow(rampPosition(i, noise, saturation), exponent) * pivot);
    };
    const int last = ramp(saturation - 1);
    for (int i = 0; i < 256; ++i) {
        if (i < noise)
            m_map[i] = 0;
        else if (i < saturation)
            m_map[i] = ramp(i);
        else
            m_map[i] = static_cast<std::uint8_t>(std::min<std::int64_t>(last + (i - saturation), 255));
    }
}

bool GrayMap::Apply(std::uint8_t* data, int length) const
{
    if (!data || length <= 0)
        return false;
    OptimizedFilters::ApplyByteTable(data, length, m_map);
    return true;
}
