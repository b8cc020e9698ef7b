#pragma once

#include "Presets/CApplication.h"
#include "Presets/PresetGroups.h"
#include "sysutil/VariableTypes.h"

#include <string>
#include <vector>

class KvzProbe;

namespace PresetUtility {

class PresetAssignment;

using PresetType = ::PresetType;

// Full paths of the preset files, sorted, without duplicates; entries already
// in names are sorted in with them. User presets are left out for research
// lists and when the user settings are the factory settings.
void GetPresetFileNames(std::vector<std::wstring>& names, PresetType type);
// One preset per file, valid or not.
void GetPresets(CPresetGroup& presets);
// The first shown preset record of the probe (matched by name) in the
// application; null when there is none. Valid until the presets map changes.
PresetAssignment* GetFirstPreset(const KvzProbe* probe, clinicalApps application);
bool IsApplicationVisible(const KvzProbe* probe, clinicalApps application);
bool IsApplicationVisible(clinicalApps application);
// Whether the factory assignments mark the preset's attachment "na".
bool IsPresetNA(const CString& presetName, const CString& attachment);
// The short names of the applications that have one.
void GetApplicationsList(std::vector<std::wstring>& names);
// One pictogram per ".bmp" file of the Pictograms folder.
void LoadPictograms(CPictogramGroup& pictograms);

} // namespace PresetUtility
