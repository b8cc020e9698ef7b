#include "Presets/PresetAssignment.h"

namespace PresetUtility {

PresetAssignment::PresetAssignment(const CPreset& preset, const std::vector<CEntity>& lookups) : m_preset(preset)
{
    m_state = true;
    load(lookups);
}

PresetAssignment::PresetAssignment(const CPreset& preset, const CEntity& source) : m_preset(preset)
{
    m_state = true;
    load(source);
}

PresetAssignment& PresetAssignment::operator=(const CEntity& source)
{
    Assignment::operator=(source);
    return *this;
}

PresetAssignment& PresetAssignment::operator=(const CPreset& preset)
{
    m_preset = preset;
    return *this;
}

} // namespace PresetUtility
