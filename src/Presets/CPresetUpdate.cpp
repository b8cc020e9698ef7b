#include "Presets/CPresetUpdate.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/PresetFiles.h"
#include "Presets/SetupFolders.h"
#include "foundation/kvzXMLFile.h"
#include "platform/CString.h"
#include "sysutil/SetupInfo.h"
#include "sysutil/VariableUtility.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"

#include <iterator>

namespace {

constexpr const char* kPresetUpdateLogFile = "src/Presets/CPresetUpdate";

// The names of the optimization values by the index the old presets stored.
// 5 to 7 and 13 to 15 were the frame rates of two different optimizations.
constexpr const wchar_t* kOptionNames[] = {
    L"Penetration", L"General",     L"Resolution",   L"Har-Res",      L"Har-Pen",     L"FrRate Med",   L"FrRate High",
    L"FrRate Max",  L"MapM 1",      L"MapM 2",       L"MapM 3",       L"Method Color", L"Method Power", L"FrRate Med",
    L"FrRate High", L"FrRate Max",  L"MapD 1",       L"MapD 2",       L"MapD 3",      L"Active B/C",   L"Active CW",
    L"Triplex",     L"Rgn All",     L"Rgn Hard",     L"Rgn Med",      L"Rgn Soft",    L"Method TDI",   L"Clarity Off",
    L"Clarity Low", L"Clarity Med", L"Clarity High", L"Map 1",        L"Map 2",       L"Map 3",        L"Map 4",
    L"Map 5",       L"Map 6",       L"Map 7",        L"Map 8",        L"Map 9",       L"32 Ch. Rev2",  L"32 Ch. Rev3",
    L"64 Ch. Rev3", L"Map 10",      L"Map 11",       L"Map 12",       L"Map 13",      L"Map 14",       L"Map 15",
    L"Map 16",      L"EPI",         L"Method Flow",  L"MapM 4",       L"MapM 5",      L"MapM 6",       L"MapM 7",
    L"MapM 8",      L"MapM 9",      L"MapM 10",      L"MapM 11",      L"MapM 12",     L"MapM 13",      L"MapM 14",
    L"MapM 15",     L"MapM 16"};
static_assert(std::size(kOptionNames) == 65);

// The folder to convert, with its separator; "" when there is none.
std::wstring folderToConvert(const std::wstring& folder)
{
    if (folder.empty())
        return setupfolders::folder(kvzPath::UserSettings);
    if (folder.back() == L'/' || folder.back() == L'\\')
        return folder;
    return folder + L'/';
}

} // namespace

CPresetUpdate::CPresetUpdate() : m_collection(std::make_unique<CModeVariableCollection>(false)) {}

CPresetUpdate::~CPresetUpdate() = default;

bool CPresetUpdate::UpdatePresets(int hwVersion, const std::wstring& folder)
{
    m_updated.clear();
    // Where the user's settings are the factory's, the operator has none of
    // his own to carry over.
    if (folder.empty() && setupfolders::folder(kvzPath::Settings) == setupfolders::folder(kvzPath::UserSettings))
        return true;
    const std::wstring target = folderToConvert(folder);
    const bool presets = ProcessPresets(hwVersion, target, nullptr);
    const bool hotkeys = ProcessHotkeys(target);
    return presets && hotkeys;
}

bool CPresetUpdate::ComparePresets(int hwVersion, const std::wstring& folder, const kvzXMLNode& output)
{
    m_updated.clear();
    return ProcessPresets(hwVersion, folderToConvert(folder), &output);
}

std::wstring CPresetUpdate::GetNewFileName(const std::wstring& path)
{
    std::wstring name = setupfolders::title(presetfiles::fileName(path));
    const std::size_t set = name.rfind(L".set");
    if (set != std::wstring::npos)
        name.erase(set, 4);
    return name;
}

std::vector<std::wstring> CPresetUpdate::GetPresetFiles(const std::wstring& folder)
{
    // The old presets came from a file system that matched names ignoring case.
    std::vector<std::wstring> files;
    for (const presetfiles::FolderEntry& entry : presetfiles::filesWithExtension(folder, L".xml")) {
        const std::wstring title = setupfolders::title(entry.name);
        if (title.size() > 4 && CString(title.substr(title.size() - 4)).CompareNoCase(L".set") == 0)
            files.push_back(entry.path);
    }
    return files;
}

bool CPresetUpdate::ProcessPresets(int hwVersion, const std::wstring& folder, const kvzXMLNode* output)
{
    const std::vector<std::wstring> files = GetPresetFiles(folder);
    if (files.empty())
        return true;
    if (!LoadVariableMap() || !m_collection->LoadVariablesList(SOURCE_IMAGING, false, nullptr))
        return false;
    bool all = true;
    for (const std::wstring& path : files)
        all = ProcessPreset(hwVersion, path, output) && all;
    return all;
}

bool CPresetUpdate::LoadVariableMap()
{
    m_variableMap.clear();
    {
        kvzXMLFile file;
        if (!file.open(kvzPath::getPath(kvzPath::PresetRoot, L"variables.map.xml"), false))
            return false;
        const kvzXMLNode variables = file.getRootElement().getChildByName(L"variables", false);
        if (!variables.isValid())
            return false;
        for (kvzXMLNode entry = variables.getFirstChild(); entry.isValid(); ++entry) {
            int number = 0;
            const std::string id = entry.getAttributeANSI(L"newID", "");
            if (entry.getAttributeInt(number, L"id") && !id.empty())
                m_variableMap.emplace(number, id);
        }
    }
    m_optionNames.clear();
    m_optimizationValues.clear();
    m_optimizationMembers.clear();
    return LoadOptimizations(SOURCE_IMAGING) && LoadOptimizations(SOURCE_MAP);
}

bool CPresetUpdate::LoadOptimizations(ESource source)
{
    LoadOptValueNames();
    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::PresetRoot, VariableUtility::SourceToString(source) + L".set.xml"),
                   false))
        return false;
    const kvzXMLNode optimizations = file.getRootElement().getChildByName(L"optimizations", false);
    if (!optimizations.isValid())
        return false;
    for (kvzXMLNode value = optimizations.getFirstChild(); value.isValid(); ++value) {
        const std::string id = value.getAttributeANSI(L"id", "");
        m_optimizationValues.emplace(id, value.getAttribute(L"value", L""));
        for (kvzXMLNode member = value.getFirstChild(); member.isValid(); ++member)
            m_optimizationMembers.emplace(member.getAttributeANSI(L"id", ""), id);
    }
    return true;
}

void CPresetUpdate::LoadOptValueNames()
{
    for (std::size_t index = 0; index < std::size(kOptionNames); ++index)
        m_optionNames.emplace(static_cast<std::int32_t>(index), kOptionNames[index]);
}

std::wstring CPresetUpdate::GetValidOptValue(const std::string& optimizationId, int index) const
{
    const auto name = m_optionNames.find(index);
    if (name == m_optionNames.end())
        return {};
    const auto [first, last] = m_optimizationValues.equal_range(optimizationId);
    for (auto value = first; value != last; ++value) {
        if (value->second == name->second)
            return name->second;
    }
    return {};
}

bool CPresetUpdate::ProcessPreset(int hwVersion, const std::wstring& path, const kvzXMLNode* output)
{
    kvzXMLFile file;
    if (!file.open(path, false))
        return false;
    const kvzXMLNode root = file.getRootElement();
    if (!root.isValid())
        return false;
    SetupInfo setup;
    setup.Load(root);
    const bool converting = output == nullptr;
    if (converting && setup.m_version == 1)
        return true;
    if (!CopyPreset(hwVersion, root, path, output))
        return false;
    if (converting) {
        // Marks the old file as done, so that a later run passes it over; a
        // stamp that cannot be written does not undo the conversion.
        setup.m_version = 1;
        setup.Store(root, -1);
        file.save(path.c_str());
    }
    m_updated.push_back(GetNewFileName(path));
    return true;
}

bool CPresetUpdate::CopyPreset(int hwVersion, const kvzXMLNode& root, const std::wstring& path,
                               const kvzXMLNode* output)
{
    SetupInfo setup;
    if (!setup.Load(root))
        return !root.getAttribute(L"parent", L"").empty();
    const int probeId = *setup.m_probes.begin();
    const std::wstring name = GetNewFileName(path);
    const bool master = setup.m_master != 0;

    // Every preset starts from variables of its own: values an earlier file
    // of the run set under an optimization must not reach this one.
    if (!m_collection->LoadVariablesList(SOURCE_IMAGING, false, nullptr))
        return false;
    kvzXMLNode preset;
    if (output) {
        if (!output->isValid())
            return false;
        preset = kvzXMLNode(*output).createElement(L"preset", nullptr);
        preset.setAttribute(L"file", path);
        if (!m_collection->LoadSetup(CString(name), probeId, hwVersion))
            return false;
    } else {
        // A master preset is saved as a user preset of the probe's master (a
        // master in the user folder never loads), but its values stand over
        // the defaults alone: the master's values are dropped again.
        if (!m_collection->LoadSetup(CModeVariableCollection::FindMasterSetup(probeId, nullptr), probeId,
                                     hwVersion))
            return false;
        if (master && !(m_collection->LoadVariablesList(SOURCE_IMAGING, false, nullptr) &&
                        m_collection->LoadDefaultValues(SOURCE_IMAGING)))
            return false;
    }

    const kvzXMLNode variables = root.getChildByName(L"variables", false);
    for (kvzXMLNode old = variables.getFirstChild(); old.isValid(); ++old) {
        const int number = old.getAttributeInt(L"id", -1);
        const auto mapped = m_variableMap.find(number);
        if (mapped == m_variableMap.end()) {
            kvzLogger::kvzLogHelper(kPresetUpdateLogFile, "CPresetUpdate::CopyPreset", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Found unknown variable with ID %d in user preset %s", number, path.c_str());
            continue;
        }
        const std::string& id = mapped->second;
        std::wstring value = old.getAttribute(L"value", L"");

        const auto member = m_optimizationMembers.lower_bound(id);
        if (member == m_optimizationMembers.end() || member->first != id) {
            if (!ConvertValue(id, value))
                continue;
            if (output)
                CompareValue(preset, number, id, value, nullptr, std::wstring());
            else
                m_collection->LoadVariableValue(id, value, std::string(), std::wstring());
            continue;
        }

        const std::string& optimizationId = member->second;
        const std::wstring option = GetValidOptValue(optimizationId, old.getAttributeInt(L"optid", -1));
        if (option.empty())
            continue;
        if (!output) {
            m_collection->LoadVariableValue(id, value, optimizationId, option);
            continue;
        }
        const std::wstring current = m_collection->GetVariableValue(optimizationId);
        if (m_collection->LoadVariableValue(optimizationId, option, std::string(), std::wstring())) {
            CompareValue(preset, number, id, value, optimizationId.c_str(), option);
            m_collection->LoadVariableValue(optimizationId, current, std::string(), std::wstring());
        }
    }

    // Named after the old file, a master preset too: the collection's
    // current setup is the probe's master.
    return output || m_collection->Save(CString(name), setup.m_app);
}

bool CPresetUpdate::ConvertValue(const std::string& id, std::wstring& value) const
{
    if (id == "mode id") {
        value = CModeVariableCollection::GetModeID(static_cast<imagingMode>(presetfiles::leadingInt(value)));
        return !value.empty();
    }
    if (m_optimizationValues.count(id))
        value = GetValidOptValue(id, presetfiles::leadingInt(value));
    return true;
}

void CPresetUpdate::CompareValue(kvzXMLNode& preset, int number, const std::string& id, const std::wstring& value,
                                 const char* optimizationId, const std::wstring& optimizationValue) const
{
    const std::wstring current = m_collection->GetVariableValue(id);
    if (current.empty() || current == value)
        return;
    kvzXMLNode difference = preset.createElement(L"difference", nullptr);
    difference.setAttributeInt(L"oldID", number);
    difference.setAttribute(L"newID", id);
    difference.setAttribute(L"oldValue", value);
    difference.setAttribute(L"newValue", current);
    if (optimizationId) {
        difference.setAttribute(L"optID", std::string(optimizationId));
        difference.setAttribute(L"optValue", optimizationValue);
    }
}
