/*
 * Opens a device's mixer, looks up one element by name and reads or sets its playback volume and
 * switch. The constructor does all the opening: m_handles is null if that failed, and its element
 * is null if nothing usable was found. Each later method checks both before touching ALSA. Handles
 * owns the ALSA objects and releases them in its destructor, also after an open that stopped
 * halfway.
 */
#include "platform/AlsaMixerElement.h"

#include "platform/AlsaReports.h"

#include <alsa/asoundlib.h>

namespace platform {

struct AlsaMixerElement::Handles {
    snd_config_t* config = nullptr;
    snd_hctl_t* hctl = nullptr;
    snd_mixer_t* mixer = nullptr;
    snd_mixer_elem_t* element = nullptr;

    ~Handles()
    {
        // The mixer closes the control it was attached to.
        if (mixer)
            snd_mixer_close(mixer);
        else if (hctl)
            snd_hctl_close(hctl);
        // Comes last, since the control was opened with this configuration.
        if (config)
            snd_config_delete(config);
    }

    bool open(const std::string& device)
    {
        // A private copy of the configuration: the global one is read once
        // per process and would miss a sound server that started later.
        snd_config_update_t* update = nullptr;
        if (snd_config_update_r(&config, &update, nullptr) < 0)
            return false;
        snd_config_update_free(update);
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open_lconf(&ctl, device.c_str(), 0, config) < 0)
            return false;
        // Once this succeeds the hctl owns ctl and closes it; on failure ctl still has to be
        // closed here.
        if (snd_hctl_open_ctl(&hctl, ctl) < 0) {
            snd_ctl_close(ctl);
            return false;
        }
        if (snd_mixer_open(&mixer, 0) < 0)
            return false;
        if (snd_mixer_attach_hctl(mixer, hctl) < 0) {
            // The control stays ours to close.
            snd_mixer_close(mixer);
            // Sends the destructor to its other branch, which closes hctl.
            mixer = nullptr;
            return false;
        }
        // Registering comes first, because loading builds the simple elements through the
        // registered class.
        return snd_mixer_selem_register(mixer, nullptr, nullptr) >= 0 && snd_mixer_load(mixer) >= 0;
    }

    void find(const std::string& name)
    {
        snd_mixer_selem_id_t* id = nullptr;
        if (snd_mixer_selem_id_malloc(&id) < 0)
            return;
        snd_mixer_selem_id_set_index(id, 0);
        snd_mixer_selem_id_set_name(id, name.c_str());
        // The result belongs to the mixer and is valid only while that is open; it is null when no
        // element has this name with index 0.
        element = snd_mixer_find_selem(mixer, id);
        snd_mixer_selem_id_free(id);
    }
};

AlsaMixerElement::AlsaMixerElement(const std::string& device, const std::string& element)
    : m_handles(std::make_unique<Handles>())
{
    silenceAlsaReports();
    if (!m_handles->open(device)) {
        m_handles.reset();
        return;
    }
    m_handles->find(element);
    snd_mixer_elem_t* found = m_handles->element;
    if (!found || !snd_mixer_selem_has_playback_volume(found)
        || snd_mixer_selem_get_playback_volume_range(found, &m_minimum, &m_maximum) < 0) {
        m_minimum = m_maximum = 0;
        // An element with a switch but no volume is kept, with both bounds 0, so that muting still
        // works.
        if (found && !snd_mixer_selem_has_playback_switch(found))
            m_handles->element = nullptr;
    }
}

AlsaMixerElement::~AlsaMixerElement() = default;

bool AlsaMixerElement::mixerOpen() const
{
    return m_handles != nullptr;
}

bool AlsaMixerElement::hasVolume() const
{
    return m_handles && m_handles->element && snd_mixer_selem_has_playback_volume(m_handles->element);
}

bool AlsaMixerElement::volume(long& value) const
{
    if (!hasVolume())
        return false;
    // Takes in changes made by other programs since the last call; without it the mixer would
    // answer from its cached values.
    snd_mixer_handle_events(m_handles->mixer);
    long sum = 0;
    int channels = 0;
    for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
        const auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
        long one = 0;
        // Channels the element lacks, or that fail to read, are left out of the average.
        if (!snd_mixer_selem_has_playback_channel(m_handles->element, id)
            || snd_mixer_selem_get_playback_volume(m_handles->element, id, &one) < 0)
            continue;
        sum += one;
        ++channels;
    }
    if (channels == 0)
        return false;
    // Integer division drops the fraction: channels at 40 and 51 give 45.
    value = sum / channels;
    return true;
}

bool AlsaMixerElement::setVolume(long value)
{
    // Refused rather than clamped, so a caller has to stay within minimum() and maximum().
    if (!hasVolume() || value < m_minimum || value > m_maximum)
        return false;
    return snd_mixer_selem_set_playback_volume_all(m_handles->element, value) >= 0;
}

bool AlsaMixerElement::muted(bool& value) const
{
    if (!m_handles || !m_handles->element || !snd_mixer_selem_has_playback_switch(m_handles->element))
        return false;
    snd_mixer_handle_events(m_handles->mixer);
    int on = 1;
    // Only this channel is read, which in ALSA is also the mono channel, whereas setMuted switches
    // all of them.
    if (snd_mixer_selem_get_playback_switch(m_handles->element, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
        return false;
    // The switch is 1 when sound passes, the reverse of muted.
    value = on == 0;
    return true;
}

bool AlsaMixerElement::setMuted(bool value)
{
    if (!m_handles || !m_handles->element || !snd_mixer_selem_has_playback_switch(m_handles->element))
        return false;
    return snd_mixer_selem_set_playback_switch_all(m_handles->element, value ? 0 : 1) >= 0;
}

} // namespace platform
