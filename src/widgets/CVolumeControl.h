#pragma once

#include "platform/IVolumeControl.h"

#include <memory>

namespace platform {
class AlsaMixerElement;
}

// A volume of the sound card's mixer: the speakers' master line ("Master")
// or the wave output ("PCM") of the default device. Valid once the mixer
// opened, even when the line lacks the control; its bounds are then 0.
class CVolumeControl : public IVolumeControl {
public:
    explicit CVolumeControl(VolumeType type);
    ~CVolumeControl() override;

    bool isValid() const override;
    unsigned getVolume() const override;
    bool setVolume(unsigned volume) override;
    bool getMute() const override;
    bool setMute(bool mute) override;
    unsigned getMin() const override;
    unsigned getMax() const override;

private:
    std::unique_ptr<platform::AlsaMixerElement> m_mixer;
};
