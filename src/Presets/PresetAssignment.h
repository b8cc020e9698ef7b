#pragma once

#include "Presets/Assignment.h"
#include "Presets/CPreset.h"

namespace PresetUtility {

// The record of a preset, keyed in the file by the preset's lookup name.
class PresetAssignment : public Assignment {
public:
    PresetAssignment() = default;
    PresetAssignment(const PresetAssignment& other) = default;
    PresetAssignment(const CPreset& preset, const std::vector<CEntity>& lookups);
    PresetAssignment(const CPreset& preset, const CEntity& source);

    PresetAssignment& operator=(const PresetAssignment& other) = default;
    PresetAssignment& operator=(const CEntity& source);
    PresetAssignment& operator=(const CPreset& preset);

    CString getTag() const override { return CString(L"preset"); }
    CString getName() const override { return m_preset.getLongName(); }
    CString getLookupName() const override { return m_preset.getLookupName(); }

    CPreset& getPreset() { return m_preset; }
    const CPreset& getPreset() const { return m_preset; }

private:
    CPreset m_preset;
};

} // namespace PresetUtility
