#pragma once

#include <memory>
#include <string>

namespace platform {

// One simple control of an ALSA mixer (such as "Master" or "PCM" of the
// "default" device): the playback volume with its bounds, and the playback
// switch as a mute. The device's configuration is read afresh for each
// element, so a sound server started after the process began is found.
// The object is used by the thread that made it.
class AlsaMixerElement {
public:
    AlsaMixerElement(const std::string& device, const std::string& element);
    ~AlsaMixerElement();
    AlsaMixerElement(const AlsaMixerElement&) = delete;
    AlsaMixerElement& operator=(const AlsaMixerElement&) = delete;

    // The device's mixer was opened (whether or not it has the element).
    bool mixerOpen() const;
    // The element exists and has a playback volume.
    bool hasVolume() const;
    // The volume's bounds as the mixer reports them; 0 without the volume.
    long minimum() const { return m_minimum; }
    long maximum() const { return m_maximum; }

    // The average of the channels; false without the volume or on failure.
    bool volume(long& value) const;
    // Every channel; false outside the bounds, without the volume or on failure.
    bool setVolume(long value);
    // Muted: a playback switch that is off. False without a switch.
    bool muted(bool& value) const;
    bool setMuted(bool value);

private:
    struct Handles;
    std::unique_ptr<Handles> m_handles;
    long m_minimum = 0;
    long m_maximum = 0;
};

} // namespace platform
