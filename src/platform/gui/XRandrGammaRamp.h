#pragma once

#include "platform/gui/DeviceGammaRamp.h"

#include <string>

namespace platform {

// The gamma ramps of every CRTC of an X display through XRandR. A CRTC whose
// gamma table is not 256 entries long gets the ramp resampled to its size.
class XRandrGammaRamp : public IGammaRampSink {
public:
    // Empty: $DISPLAY.
    explicit XRandrGammaRamp(const std::string& display = std::string());
    bool get(GammaRamp& ramp) override;
    bool set(const GammaRamp& ramp) override;

    // Linear resampling of a 256-entry channel to `size` entries, and back.
    static void resample(const std::uint16_t* source, int sourceSize, std::uint16_t* target, int targetSize);

private:
    std::string m_display;
};

} // namespace platform
