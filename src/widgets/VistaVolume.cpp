#include "widgets/VistaVolume.h"

#include "platform/PulseSinkVolume.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

VistaVolume::VistaVolume() : m_endpoint(std::make_unique<platform::PulseSinkVolume>())
{
    if (!m_endpoint->isConnected())
        m_endpoint.reset();
}

VistaVolume::~VistaVolume() = default;

bool VistaVolume::isValid() const
{
    return m_endpoint != nullptr;
}

unsigned VistaVolume::getVolume() const
{
    std::uint32_t level = 0;
    if (!m_endpoint || !m_endpoint->volume(level))
        return 0;
    // The level scalar times the scale's top, truncated; the server may
    // stand above its full volume, which is the top of this scale.
    const double scalar = std::min(1.0, static_cast<double>(level) / platform::PulseSinkVolume::kNormal);
    return static_cast<unsigned>(scalar * kMaxVolume);
}

bool VistaVolume::setVolume(unsigned volume)
{
    if (!m_endpoint || volume > kMaxVolume)
        return false;
    const float scalar = static_cast<float>(volume) / static_cast<float>(kMaxVolume);
    return m_endpoint->setVolume(
        static_cast<std::uint32_t>(std::lround(scalar * static_cast<float>(platform::PulseSinkVolume::kNormal))));
}

bool VistaVolume::getMute() const
{
    bool muted = false;
    return m_endpoint && m_endpoint->muted(muted) && muted;
}

bool VistaVolume::setMute(bool mute)
{
    return m_endpoint && m_endpoint->setMuted(mute);
}
