#include "Presets/CModeVariableCollection.h"

#include "Presets/CPresetsApp.h"
#include "Presets/PresetFiles.h"
#include "Presets/SetupFolders.h"
#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <memory>

namespace {

const char* layoutVariableName(imagingMode mode)
{
    switch (static_cast<int>(mode)) {
    case 1:
    case 15:
    case 17:
        return "m-screenlayout";
    case 3:
    case 19:
        return "pw-screenlayout";
    case 4:
        return "triplex-screenlayout";
    case 6:
    case 9:
    case 10:
        return "bb-screenlayout";
    case 11:
        return "cw-screenlayout";
    case 14:
        return "triplex cw-screenlayout";
    default:
        return nullptr;
    }
}

std::string menuVariable(int menu, const char* what)
{
    return "menu " + std::to_string(menu + 1) + " " + what;
}

void removeAll(std::wstring& text, const std::wstring& part)
{
    for (std::size_t at; (at = text.find(part)) != std::wstring::npos;)
        text.erase(at, part.size());
}

// The arrangement stored in the profile, fitted to whether this console is
// a Stelvo one.
std::wstring fullscreenArrangement()
{
    const CPresetsApp& app = CPresetsApp::instance();
    const bool stelvo =
        app.GetProfileIntW(L"System\\HW Options", L"DebugStelvo", 0) != 0 || utilsOrvena::isTellunBuild();
    std::wstring arrangement = app.GetProfileStringW(L"Settings", L"FullscreenType").str();
    if (arrangement.empty())
        arrangement = app.GetProfileIntW(L"Settings", L"Fullscreen", 0) != 0 ? L"Normal Fullscreen"
                      : stelvo                                              ? L"Normal Stelvo"
                                                                            : L"Normal";
    if (!stelvo)
        removeAll(arrangement, L" Stelvo");
    else if (arrangement.find(L" Fullscreen") == std::wstring::npos &&
             arrangement.find(L" Stelvo") == std::wstring::npos)
        arrangement += L" Stelvo";
    return arrangement;
}

} // namespace

bool CModeVariableCollection::LoadGUI()
{
    m_bkgColor = static_cast<std::uint32_t>(sysutil::GetProfileIntW(L"Settings\\Display", L"BkgColor", 0));
    if (!LoadDefaultValues(SOURCE_GUI))
        return false;
    const CString guiB = CPresetsApp::instance().GetProfileStringW(L"Settings\\Display", L"GUI-B");
    if (!guiB.IsEmpty())
        LoadGUI(guiB);
    for (int mode : {1, 3, 6})
        LoadSubGUI(imagingMode(mode));

    // Only the listeners hear of these; the host reads the values itself.
    VariableChangeSet changed;
    SetFullscreen(fullscreenArrangement(), &changed);
    SetTheme(CPresetsApp::instance().GetProfileStringW(L"Settings", L"Theme").str(), &changed);
    return true;
}

bool CModeVariableCollection::LoadGUI(CString title)
{
    std::wstring path;
    if (!setupfolders::fileIn(kvzPath::UserGui, title.str(), path))
        return false;
    if (!presetfiles::fileExists(path) && !setupfolders::fileIn(kvzPath::Gui, title.str(), path))
        return false;
    if (!presetfiles::fileExists(path))
        return false;
    kvzXMLFile file;
    if (!file.open(path, false))
        return false;
    return LoadPresetValues(file.getRootElement(), PRESET_FACTORY);
}

bool CModeVariableCollection::LoadSubGUI(imagingMode mode)
{
    const std::wstring layout = GetScreenLayout(mode);
    return !layout.empty() && LoadGUI(CString(layout));
}

CVariable<std::wstring>* CModeVariableCollection::GetLayoutVariable(imagingMode mode) const
{
    const char* name = layoutVariableName(mode);
    return name ? FindStringVariable(name) : nullptr;
}

std::wstring CModeVariableCollection::GetScreenLayout(imagingMode mode)
{
    const CVariable<std::wstring>* layout = GetLayoutVariable(mode);
    return layout ? layout->GetValue() : std::wstring();
}

bool CModeVariableCollection::IncrementGUI()
{
    CVariable<std::wstring>* layout = GetLayoutVariable(m_modeId);
    if (!layout)
        return false;
    VariableChangeSet changed;
    if (!layout->Increment(true, changed))
        return false;
    LoadSubGUI(m_modeId);
    return true;
}

bool CModeVariableCollection::SaveGUI(CString title, int probeId, int, int appId)
{
    if (title.str() == L"<default>")
        return SaveDefaultValues(SOURCE_GUI);
    setupfolders::createFolder(kvzPath::UserGui);
    std::wstring path;
    if (!setupfolders::fileIn(kvzPath::UserGui, title.str(), path))
        return false;
    const bool master = IsMasterGUI(title);
    if (!utilsOrvena::CheckFileIsWritable(path.c_str()))
        return false;
    std::set<int> probeIds{probeId};
    if (master)
        return SaveMasterFile(SOURCE_GUI, CString(path), probeIds, appId);
    return SaveUserFile(SOURCE_GUI, CString(path), probeId, probeIds, appId);
}

CString CModeVariableCollection::FindMasterGUI()
{
    for (const presetfiles::FolderEntry& entry :
         presetfiles::filesWithExtension(setupfolders::folder(kvzPath::Gui), L".xml"))
        if (presetfiles::documentRoot(entry.path).GetAttributeInt(L"master", 0) != 0)
            return CString(setupfolders::title(entry.name));
    return CString();
}

bool CModeVariableCollection::IsMasterGUI(const CString& title)
{
    std::wstring path;
    return setupfolders::fileIn(kvzPath::Gui, title.str(), path) &&
           presetfiles::documentRoot(path).GetAttributeInt(L"master", 0) == 1;
}

std::wstring CModeVariableCollection::GetTheme()
{
    return GetStringVariable("gui theme", L"");
}

std::vector<std::wstring> CModeVariableCollection::GetThemes()
{
    std::vector<std::wstring> themes;
    if (const CVariable<std::wstring>* theme = FindStringVariable("gui theme")) {
        std::vector<RangeInfo> ranges;
        theme->SaveRanges(ranges);
        for (const RangeInfo& range : ranges)
            themes.push_back(range.m_start);
    }
    return themes;
}

bool CModeVariableCollection::SetTheme(const std::wstring& theme, VariableChangeSet* changed) const
{
    return SetVariable("gui theme", theme, changed, UPDATE_SEND);
}

std::wstring CModeVariableCollection::GetFullscreen()
{
    return GetStringVariable("fullscreen", L"");
}

bool CModeVariableCollection::SetFullscreen(const std::wstring& arrangement, VariableChangeSet* changed) const
{
    CVariable<std::wstring>* fullscreen = FindStringVariable("fullscreen");
    if (!fullscreen)
        return false;
    auto own = std::make_unique<VariableChangeSet>();
    const bool accepted = fullscreen->SetValue(arrangement, changed ? *changed : *own);
    utilsOrvena::SetFullscreen(fullscreen->GetValue().find(L"Fullscreen") != std::wstring::npos);
    if (!changed)
        UpdateVariables(std::move(own), UPDATE_SEND);
    return accepted;
}

void CModeVariableCollection::GetMenuInfo(int menu, std::uint32_t& colour, int& size, int& position)
{
    colour = 0;
    size = 0;
    position = 0;
    if (menu < 0 || menu > 3)
        return;
    position = GetIntVariable(menuVariable(menu, "position").c_str(), 0);
    colour = static_cast<std::uint32_t>(GetIntVariable(menuVariable(menu, "color").c_str(), 0));
    if (menu != 0 || m_systemMenu)
        size = GetIntVariable(menuVariable(menu, "size").c_str(), 0);
}

void CModeVariableCollection::SetMenuInfo(int menu, std::uint32_t colour, int size, int position)
{
    if (menu < 0 || menu > 3)
        return;
    VariableChangeSet changed;
    SetVariable(menuVariable(menu, "position").c_str(), position, &changed, UPDATE_SEND);
    SetVariable(menuVariable(menu, "color").c_str(), static_cast<int>(colour), &changed, UPDATE_SEND);
    SetVariable(menuVariable(menu, "size").c_str(), size, &changed, UPDATE_SEND);
}
