#include "Presets/CModeVariableCollection.h"

#include "Presets/PresetFiles.h"
#include "Presets/SetupFolders.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "platform/FileName.h"
#include "sysutil/kvzPath.h"

#include <filesystem>

namespace {

// File title to path; a user file shadows the master file of its title.
std::map<std::wstring, std::wstring> setupTitles()
{
    std::map<std::wstring, std::wstring> titles;
    for (int folder : {kvzPath::UserImaging, kvzPath::Imaging})
        for (const presetfiles::FolderEntry& entry :
             presetfiles::filesWithExtension(setupfolders::folder(folder), L".xml"))
            titles.emplace(setupfolders::title(entry.name), entry.path);
    return titles;
}

bool masterFolderFlag(const std::wstring& name, const wchar_t* flag)
{
    std::wstring path;
    return setupfolders::fileIn(kvzPath::Imaging, name, path) &&
           presetfiles::documentRoot(path).GetAttributeInt(flag, 0) == 1;
}

void addSetups(std::map<std::wstring, SetupInfo>& presets, int folder)
{
    for (const presetfiles::FolderEntry& entry :
         presetfiles::filesWithExtension(setupfolders::folder(folder), L".xml")) {
        SetupInfo info;
        if (info.Load(entry.path.c_str()))
            presets[entry.path] = info;
    }
}

bool existsIn(int folder, const std::wstring& name)
{
    std::wstring path;
    return setupfolders::fileIn(folder, name, path) && presetfiles::fileExists(path);
}

} // namespace

bool CModeVariableCollection::IsDefaultSetup(CString name)
{
    return masterFolderFlag(name.str(), L"factory");
}

bool CModeVariableCollection::IsMasterSetup(const CString& name)
{
    return masterFolderFlag(name.str(), L"master");
}

bool CModeVariableCollection::SetupExists(const std::wstring& name)
{
    return existsIn(kvzPath::UserImaging, name) || existsIn(kvzPath::Imaging, name);
}

bool CModeVariableCollection::RemoveSetup(const std::wstring& name)
{
    std::wstring path;
    if (!setupfolders::fileIn(kvzPath::UserImaging, name, path) || !presetfiles::fileExists(path))
        return false;
    presetfiles::makeWritable(path);
    std::error_code error;
    return std::filesystem::remove(platform::toPath(path), error);
}

bool CModeVariableCollection::ChangeSetupApp(CString name, int appId)
{
    std::wstring path;
    if (!setupfolders::fileIn(kvzPath::UserImaging, name.str(), path) || !presetfiles::fileExists(path) ||
        !utilsOrvena::CheckFileIsWritable(path.c_str()))
        return false;
    kvzXMLFile file;
    if (!file.open(path, false))
        return false;
    kvzXMLNode root = file.getRootElement();
    return root.isValid() && root.setAttributeInt(L"app", appId) && file.save(path.c_str());
}

bool CModeVariableCollection::GetSetupList(std::set<int>& probeIds, int appId, int third)
{
    const auto titles = setupTitles();
    std::set<int> kept;
    for (const auto& [title, path] : titles) {
        const CPreset preset(CString(path), CPreset::Any);
        for (int code : probeIds)
            if ((preset.getApplicationId() == appId && preset.supportsProbeID(code)) ||
                (code == -1 && appId == -1 && third == -1))
                kept.insert(code);
    }
    probeIds = kept;
    return !titles.empty();
}

bool CModeVariableCollection::GetSetupList(CStringArray& names, CStringArray& shortNames, int probeId, int appId,
                                           int third, bool translate)
{
    names.RemoveAll();
    shortNames.RemoveAll();
    bool opened = false;
    for (const auto& [title, path] : setupTitles()) {
        const CEntity root = presetfiles::documentRoot(path);
        if (!root.IsValid())
            continue;
        opened = true;
        const bool all = probeId == -1 && appId == -1 && third == -1;
        if (!all && (root.GetAttributeInt(L"probe", -1) != probeId || root.GetAttributeInt(L"app", -1) != appId))
            continue;
        const CString name = translate ? TranslateStr(CString(title)) : CString(title);
        names.Add(name);
        shortNames.Add(ShortSetupName(name));
    }
    return opened;
}

void CModeVariableCollection::GetPresets(std::map<std::wstring, SetupInfo>& presets,
                                         std::map<std::wstring, SetupInfo>& unused)
{
    presets.clear();
    unused.clear();
    addSetups(presets, kvzPath::Imaging);
    if (setupfolders::folder(kvzPath::UserSettings) != setupfolders::folder(kvzPath::Settings))
        addSetups(presets, kvzPath::UserImaging);
}
