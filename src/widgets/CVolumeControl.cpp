/*
 * Passes each volume and mute call to a mixer element, made in the constructor for one named line
 * of the default ALSA device.
 */
#include "widgets/CVolumeControl.h"

#include "platform/AlsaMixerElement.h"

CVolumeControl::CVolumeControl(VolumeType type)
    : m_mixer(std::make_unique<platform::AlsaMixerElement>("default", type == Wave ? "PCM" : "Master"))
{
}

CVolumeControl::~CVolumeControl() = default;

bool CVolumeControl::isValid() const
{
    return m_mixer->mixerOpen();
}

unsigned CVolumeControl::getVolume() const
{
    long value = 0;
    // A failed read and a level of zero or below both come back as 0, so a 0 alone doesn't tell
    // the caller that reading failed.
    return m_mixer->volume(value) && value > 0 ? static_cast<unsigned>(value) : 0u;
}

bool CVolumeControl::setVolume(unsigned volume)
{
    return m_mixer->setVolume(static_cast<long>(volume));
}

bool CVolumeControl::getMute() const
{
    bool muted = false;
    return m_mixer->muted(muted) && muted;
}

bool CVolumeControl::setMute(bool mute)
{
    return m_mixer->setMuted(mute);
}

unsigned CVolumeControl::getMin() const
{
    return m_mixer->minimum() > 0 ? static_cast<unsigned>(m_mixer->minimum()) : 0u;
}

unsigned CVolumeControl::getMax() const
{
    return m_mixer->maximum() > 0 ? static_cast<unsigned>(m_mixer->maximum()) : 0u;
}
