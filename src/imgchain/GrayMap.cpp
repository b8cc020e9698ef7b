#include "imgchain/GrayMap.h"

#include "imgchain/OptimizedFilters.h"

#include <algorithm>
#include <cmath>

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
double rampPosition(int i, int noise, int saturation)
{
    return double(i - noise) / double(saturation - noise);
}
} // namespace

void GrayMap::InitLog(int gamma, int saturationLevel, int noiseLevel)
{
    const int noise = noiseLevel;
    const int saturation = noise >= saturationLevel ? noise + 1 : saturationLevel;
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
    const int noise = noiseLevel;
    const int saturation = noise >= saturationLevel ? noise + 1 : saturationLevel;
    const double exponent = 1.0 / (gamma / 200.0 + 1.0);
    const auto ramp = [&](int i) {
        return truncatedLevel(std::pow(rampPosition(i, noise, saturation), exponent) * pivot);
    };
    const int last = ramp(saturation - 1);
    for (int i = 0; i < 256; ++i) {
        if (i < noise)
            m_map[i] = 0;
        else if (i < saturation)
            m_map[i] = ramp(i);
        else
            m_map[i] = static_cast<std::uint8_t>(std::min(last + (i - saturation), 255));
    }
}

bool GrayMap::Apply(std::uint8_t* data, int length) const
{
    if (!data || length <= 0)
        return false;
    OptimizedFilters::ApplyByteTable(data, length, m_map);
    return true;
}
