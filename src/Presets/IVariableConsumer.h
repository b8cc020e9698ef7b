#pragma once

namespace PresetUtility {
class PresetAssignment;
}

// A screen that shows what belongs to a preset beyond its values
// (annotations, pictograms, measurement packages) and must follow the
// operator's choice of preset.
class IVariableConsumer {
public:
    virtual ~IVariableConsumer() = default;
    virtual void OnChangePreset(const PresetUtility::PresetAssignment&) {}
};
