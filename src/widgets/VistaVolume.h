#pragma once

#include "platform/IVolumeControl.h"

#include <memory>

namespace platform {
class PulseSinkVolume;
}

// The master volume of the default playback endpoint (the sound server's
// default sink), on the scale 0 to 65535 for the endpoint's 0 to full.
class VistaVolume : public IVolumeControl {
public:
    VistaVolume();
    ~VistaVolume() override;

    bool isValid() const override;
    unsigned getVolume() const override;
    bool setVolume(unsigned volume) override;
    bool getMute() const override;
    bool setMute(bool mute) override;
    unsigned getMin() const override { return 0; }
    unsigned getMax() const override { return kMaxVolume; }

    static constexpr unsigned kMaxVolume = 65535;

private:
    // Null when the server could not be reached.
    std::unique_ptr<platform::PulseSinkVolume> m_endpoint;
};
