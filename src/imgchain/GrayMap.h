#pragma once

#include <cstdint>

// The 256-entry map of the spectral Doppler displays: 0 below the noise
// level, a power curve up to the saturation level, full scale above it.
class GrayMap {
public:
    // All zero until an Init call.
    GrayMap() = default;
    GrayMap(const GrayMap&) = default;
    GrayMap& operator=(const GrayMap&) = default;
    virtual ~GrayMap() = default;

    // gamma in percent (100 is linear). A saturation at or below the noise
    // level becomes noise + 1.
    void InitLog(int gamma, int saturationLevel, int noiseLevel);
    // The ramp rises to at most pivot; above saturation the entries go on
    // from the ramp's last value in steps of 1 up to 255.
    void InitLogPivot(int gamma, int saturationLevel, int noiseLevel, int pivot);

    // Replaces every byte by its map entry; false, with nothing done, for a
    // null pointer or a length of 0 or less.
    bool Apply(std::uint8_t* data, int length) const;

    const std::uint8_t* GetMap() const { return m_map; }

private:
    std::uint8_t m_map[256]{};
};
