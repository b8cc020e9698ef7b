#include "Strategy/SpeedOfSoundStrategy.h"

#include "Strategy/BModeFamily.h"

#include <utility>

namespace {
constexpr int kStandardVelocity = 1540;
}

void SpeedOfSoundStrategy::OnStateChange(ESystemStateChange code, bool)
{
    if (code == BModeFamily::kForgetRemembered)
        m_savedVelocity = 0;
}

void SpeedOfSoundStrategy::Update(VariableChangeSet& changed, bool)
{
    const imagingMode mode = BModeFamily::ModeOf(GetStringVariable("Mode", L""));
    const imagingMode previous = std::exchange(m_mode, mode);
    if (!BModeFamily::Contains(mode)) {
        UpdateVariable("SoundVelocity", kStandardVelocity, &changed);
        return;
    }
    if (mode == previous || m_savedVelocity < 1) {
        m_savedVelocity = GetIntVariable("SoundVelocity", kStandardVelocity, 0, nullptr, nullptr);
        return;
    }
    UpdateVariable("SoundVelocity", m_savedVelocity, &changed);
}
