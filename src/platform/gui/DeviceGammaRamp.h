#pragma once

#include <array>
#include <cstdint>
#include <memory>

// The screen's gamma ramp: 256 entries per channel, 0..65535.
struct GammaRamp {
    std::array<std::uint16_t, 256> red{};
    std::array<std::uint16_t, 256> green{};
    std::array<std::uint16_t, 256> blue{};
};

namespace platform {

// Where ramps go: the display's adapters, or a stand-in in tests.
class IGammaRampSink {
public:
    virtual ~IGammaRampSink() = default;
    virtual bool get(GammaRamp& ramp) = 0;
    virtual bool set(const GammaRamp& ramp) = 0;
};

namespace gamma {
// Replace the sink (tests); null restores the display's (XRandR on $DISPLAY).
void setSink(std::shared_ptr<IGammaRampSink> sink);
} // namespace gamma

} // namespace platform

// The ramp of the whole screen (every output); false when there is no
// display or it refuses.
bool GetDeviceGammaRamp(GammaRamp& ramp);
bool SetDeviceGammaRamp(const GammaRamp& ramp);
