#pragma once

#include "hwdriver/LineType.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class KvzProbe;

// The label the table dumps print for a line type; "Unknown" for others.
const char* lineTypeLabel(int type);

// One transmit event encoded as the packed block the beamformer reads: the
// pulse as bit patterns, then one delay value per transmit channel stored as
// bit planes of 32 slots. The layout follows the firmware revision (1 to 4).
class Shoot {
public:
    struct shootInfo {
        shootInfo();

        int32_t index = 0;
        double centreElement = 0.0;
        int32_t focusDistance = 0;
        int32_t steeringAngle = 0;
        int32_t halfApt = 0;
        int32_t vsound = 1540;
        int32_t txFreq = 0;
        std::string pulseShape;
        int32_t flatten = 0;
        std::array<uint8_t, 128> elementMask;
        std::vector<int32_t> customDelays;
        int32_t fNumber = 0;
    };

    static constexpr int kChannels = 128;

    Shoot(const KvzProbe* probe, LineType type);
    virtual ~Shoot() = default;
    Shoot(const Shoot&) = default;
    Shoot& operator=(const Shoot&) = default;

    // Both overwrite d.halfApt with the half aperture used.
    void create(uint32_t* buffer, int address, shootInfo& d, int revision);
    void createCW(uint32_t* buffer, int address, shootInfo& d, int revision);

    static int getSize(int revision);
    // The half aperture for an F-number (times 10) at a focus depth, 4 up to
    // the largest; the largest within 1 to 64 when the F-number is 0.
    static int calculateHalfApertureSize(int fNumber, int pitch, int focus, int largest);

    int getShootDuration() const { return m_shootDuration; }
    int getTimeTillCenterAperture() const { return m_timeTillCenterAperture; }
    LineType getType() const { return m_type; }
    const shootInfo& getShootInfo() const { return m_info; }
    // True when a delay did not fit its revision's field and was clamped.
    bool delayClamped() const { return m_delayClamped; }

private:
    using ChannelMap = std::array<int, kChannels>; // aperture element, -1 idle

    std::vector<int32_t> computeDelays(const shootInfo& d, double frac, int h, int flatten);
    ChannelMap pulsedChannelMap(const shootInfo& d, int c, int h) const;
    static ChannelMap plainChannelMap(int c, int h);
    int32_t fieldDelay(const std::vector<int32_t>& delays, int element, int bits);

    const KvzProbe* m_probe;
    int32_t m_shootDuration = 0;
    int32_t m_timeTillCenterAperture = 0;
    LineType m_type;
    shootInfo m_info;
    bool m_delayClamped = false;
};
