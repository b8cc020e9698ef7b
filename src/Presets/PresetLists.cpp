/*
 * Answers questions about presets from two sources: folders and the factory assignments file on
 * disk, and the presets map held in memory. The list functions scan their folders on each call and
 * add to whatever the caller passes in. GetFirstPreset and both IsApplicationVisible overloads
 * only read the map, so ProbesMap::Load must have filled it before their answers mean anything.
 */
#include "Presets/PresetLists.h"

#include "Presets/PresetFiles.h"
#include "Presets/ProbesMap.h"
#include "foundation/CEntity.h"
#include "sysutil/kvzPath.h"

#include <algorithm>

namespace PresetUtility {

namespace {

void appendXmlFiles(std::vector<std::wstring>& names, int folder)
{
    for (const presetfiles::FolderEntry& entry : presetfiles::filesWithExtension(kvzPath::getPath(folder, L""), L".xml"))
        names.push_back(entry.path);
}

// The preset records of the probe's entry for the application; null when the
// probe or the application is missing or the application is hidden.
std::vector<PresetAssignment>* presetRecords(const KvzProbe* probe, clinicalApps application)
{
    // The searches below use find, because operator[] would add an empty entry for each probe or
    // application merely asked about.
    ProbesMap& map = GetPresetsMap();
    const auto probeEntry = map.find(probe);
    if (probeEntry == map.end())
        return nullptr;
    const auto appEntry = probeEntry->second.find(ApplicationAssignment(application));
    // The state is read from the key stored in the map, not from the one built for the search,
    // which carries only the application number.
    if (appEntry == probeEntry->second.end() || !appEntry->first.getState())
        return nullptr;
    return &appEntry->second;
}

// Accepts null so that the result of presetRecords can be passed straight in.
PresetAssignment* firstShown(std::vector<PresetAssignment>* records)
{
    if (!records)
        return nullptr;
    const auto it = std::find_if(records->begin(), records->end(),
                                 [](const PresetAssignment& record) { return record.getState(); });
    return it == records->end() ? nullptr : &*it;
}

} // namespace

void GetPresetFileNames(std::vector<std::wstring>& names, PresetType type)
{
    const bool withUser = type != PRESET_RESEARCH &&
                          kvzPath::getPath(kvzPath::Settings, L"") != kvzPath::getPath(kvzPath::UserSettings, L"");
    appendXmlFiles(names, kvzPath::Imaging);
    if (withUser)
        appendXmlFiles(names, kvzPath::UserImaging);
    std::sort(names.begin(), names.end());
    // unique only drops neighbours that are equal, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

void GetPresets(CPresetGroup& presets)
{
    std::vector<std::wstring> names;
    GetPresetFileNames(names, PRESET_FACTORY);
    for (const std::wstring& name : names)
        presets.add(CPreset(CString(name), CPreset::Any));
}

PresetAssignment* GetFirstPreset(const KvzProbe* probe, clinicalApps application)
{
    return firstShown(presetRecords(probe, application));
}

// An application whose records are all hidden counts as not visible, just like one with no
// records.
bool IsApplicationVisible(const KvzProbe* probe, clinicalApps application)
{
    return GetFirstPreset(probe, application) != nullptr;
}

bool IsApplicationVisible(clinicalApps application)
{
    for (const auto& [probe, applications] : GetPresetsMap())
        if (IsApplicationVisible(probe, application))
            return true;
    return false;
}

bool IsPresetNA(const CString& presetName, const CString& attachment)
{
    const std::wstring path = kvzPath::getPath(kvzPath::Settings, L"assignments.xml");
    // The preset name is quoted as a value in the query, while the attachment stands in it as the
    // name of a child element.
    const CEntity found = CEntity::QueryDoc(path.c_str(), L"preset[@name = %s]/%s",
                                            CEntity::QuoteStr(presetName.str()).c_str(), attachment.str().c_str());
    // A missing preset, attachment or attribute falls back to 0 and so reads as not marked.
    return found.GetAttributeInt(L"na", 0) != 0;
}

void GetApplicationsList(std::vector<std::wstring>& names)
{
    for (int number = firstClinicalApp; number <= lastClinicalApp; ++number) {
        const std::wstring shortname = CApplication(static_cast<clinicalApps>(number)).getShortname();
        if (!shortname.empty())
            names.push_back(shortname);
    }
}

void LoadPictograms(CPictogramGroup& pictograms)
{
    const std::wstring folder = kvzPath::getPath(kvzPath::Pictograms, L"");
    for (const presetfiles::FolderEntry& entry : presetfiles::filesWithExtension(folder, L".bmp"))
        pictograms.add(CPictogram(CString(entry.name)));
}

} // namespace PresetUtility
