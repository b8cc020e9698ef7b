/*
 * Chooses, loads and saves the setups that hold the mode variables for a probe. Loading goes from
 * a name to a user, factory or master preset, then layers defaults, master and chosen preset
 * through LoadPreset(). That method also records the current name, probe, application and master
 * flag, which Save() later relies on, so a setup should be loaded before one is saved. Saving
 * builds a private reference collection and passes it to WriteSetupFile(), which creates the
 * document.
 */
#include "Presets/CModeVariableCollection.h"

#include "Presets/PresetFiles.h"
#include "Presets/ProbesMap.h"
#include "Presets/SetupFolders.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "variables/CProbeCollection.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr const char* kLogFile = "src/Presets/ModeVariableCollection";

// Builds the probe part of a setup's file name, which is why a slash becomes a space: a probe
// named "A/B" gives "A Bmm". An unknown probe gives just "mm".
std::wstring probeText(int probeId)
{
    const KvzProbe* probe = CProbeCollection::getInstance().FindProbe(probeId);
    std::wstring text = probe ? probe->getName() : std::wstring();
    std::replace(text.begin(), text.end(), L'/', L' ');
    return text + L"mm";
}

// Writes appId and name only on success, so a search can try file after file without leaving
// values from a rejected one. A null appId means the caller does not need the application.
bool qualifiesAsMaster(const std::wstring& path, int probeId, int* appId, CString& name)
{
    const CPreset preset(CString(path), CPreset::Any);
    if (!preset.isMaster() || !preset.supportsProbeID(probeId))
        return false;
    if (appId)
        *appId = preset.getApplicationId();
    name = preset.getLongName();
    return true;
}

bool startsWith(const std::wstring& text, const std::wstring& prefix)
{
    // A text shorter than the prefix compares as different, so no length check is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool researchOrDevelopment()
{
    return utilsOrvena::IsResearchModeActive() || utilsOrvena::DevMode;
}

} // namespace

CModeVariableCollection* CModeVariableCollection::s_instance = nullptr;

CModeVariableCollection::CModeVariableCollection(bool processWide) : m_processWide(processWide)
{
    // Private collections never register, so the temporary ones made while saving do not replace
    // the instance others obtain from getInstance().
    if (m_processWide)
        s_instance = this;
}

CModeVariableCollection::~CModeVariableCollection()
{
    // Clears the pointer only if it still refers to this object; a process-wide collection created
    // later stays registered.
    if (m_processWide && s_instance == this)
        s_instance = nullptr;
}

CModeVariableCollection* CModeVariableCollection::getInstance()
{
    return s_instance;
}

void CModeVariableCollection::WarnInvalidSetup(const char* messageId, const CPreset& preset,
                                               const CString& reason) const
{
    const CString title = GetStr("modevariables.loadsetuperrtitle");
    const CString message = GetStr(messageId, preset.getLongName().str(), reason.str());
    BalloonMessageService(kLogFile, __func__, __LINE__, true, BalloonMessageService::eWarning)(
        title.str().c_str(), L"%s", message.str().c_str());
}

// The user's setup is tried first, then the factory setup of the same name, then a master for the
// probe. Values are touched only after a preset and a known probe code have been found, so both
// early exits leave the loaded variables as they were.
bool CModeVariableCollection::LoadSetup(CString name, int probeId, int hwVersion)
{
    CPreset preset(name, CPreset::User);
    CString reason;
    if (!preset.isValid(probeId, hwVersion, reason)) {
        // A name with no user file is an ordinary case and falls through silently; the operator is
        // told only when the file exists but does not fit the probe or hardware.
        if (preset.exists())
            WarnInvalidSetup("modevariables.loadusersetuperrmsg", preset, reason);
        preset = CPreset(name, CPreset::Factory);
        if (!preset.exists()) {
            preset = CPreset(FindMasterSetup(probeId, nullptr), CPreset::Any);
            CString masterReason;
            if (preset.exists() && utilsOrvena::DevMode && !preset.isValid(probeId, hwVersion, masterReason))
                WarnInvalidSetup("modevariables.loadmastersetuperrmsg", preset, masterReason);
        }
    }
    if (!preset.exists())
        return false;

    // Tries the requested code first and then the preset's own codes in ascending order. With 12
    // requested and a preset listing 3 and 7, of which only 7 is known, 12 and 3 are logged and 7
    // is used. The load is given up when the list runs out.
    int code = probeId;
    const std::set<std::int32_t>& codes = preset.getProbeIDs();
    auto next = codes.begin();
    while (!CProbeCollection::getInstance().FindProbe(code)) {
        kvzLogger::kvzLogHelper(kLogFile, __func__, __LINE__, kvzLogger::LOG_WARN, 0)(
            L"Detected a transducer with a Probe Code of %d.  This transducer is unsupported.", code);
        if (next == codes.end())
            return false;
        code = *next++;
    }

    bool result = LoadDefaultValues(SOURCE_IMAGING);
    if (!preset.isMaster())
        result = LoadPreset(CPreset(FindMasterSetup(code, nullptr), CPreset::Any), code);
    if (result) {
        // Loaded after the master, so the recorded name, application and master flag end up
        // describing the chosen preset.
        LoadPreset(preset, code);
        // Versions other than 2, 3 and 4 leave the variable as the presets set it.
        const wchar_t* platform = hwVersion == 4 ? L"V4" : hwVersion == 3 ? L"V3" : hwVersion == 2 ? L"V2" : nullptr;
        if (platform)
            SetVariable("hw-platform", std::wstring(platform), nullptr, UPDATE_SEND);
    }
    return result;
}

// Opens the file only if the preset supports the probe and, for a research preset, if research or
// development mode is on. A refusal on those grounds is logged like a failed read but without a
// cause, because "why" is still empty.
bool CModeVariableCollection::LoadPreset(const CPreset& preset, int probeId)
{
    const CString path = preset.getPath(false);
    bool loaded = false;
    std::wstring why;
    if ((!preset.isResearch() || researchOrDevelopment()) && preset.supportsProbeID(probeId)) {
        kvzXMLFile file;
        const kvzXMLNode root = file.open(path.str(), false) ? file.getRootElement() : kvzXMLNode();
        why = file.openError();
        if (root.isValid()) {
            m_defaultSetup = preset.isFactory();
            m_masterSetup = preset.isMaster();
            m_appId = preset.getApplicationId();
            m_probeId = probeId;
            m_currentSetup = preset.getLongName();
            loaded = LoadPresetValues(root, preset.getPresetType());
        }
    }
    if (!loaded) {
        kvzLogger::kvzLogHelper(kLogFile, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Failed to load preset, %s, for probe %d%s%s.", path.str().c_str(), probeId, why.empty() ? L"" : L": ",
            why.c_str());
        return false;
    }
    kvzLogger::kvzLogHelper(kLogFile, __func__, __LINE__, kvzLogger::LOG_INFO, 0)(
        L"Loaded preset[%s] for probe[%d], app[%d]", m_currentSetup.str().c_str(), m_probeId, m_appId);
    // Only the operator's own loads are remembered; a private collection
    // (the preset migration's) loads setups the operator never chose.
    if (m_processWide) {
        // One entry per probe, for example LastUsedPreset_12. LoadSetup() may pass here twice with
        // the same code, first for the master and then for the chosen setup, whose name then
        // replaces the master's.
        const std::wstring entry = L"LastUsedPreset_" + std::to_wstring(probeId);
        sysutil::WriteProfileStringW(L"Settings", entry.c_str(), m_currentSetup.str().c_str());
    }
    return true;
}

// Searches in falling order of preference: the exact general file for this probe, other files
// starting with "GEN-General", then any setup in the folder. Each candidate must be a master that
// supports the probe. The result is the preset's long name, empty when nothing qualifies, and
// appId is then left untouched.
CString CModeVariableCollection::FindMasterSetup(int probeId, int* appId)
{
    const std::wstring imaging = setupfolders::folder(kvzPath::Imaging);
    const std::wstring exact = imaging + L"GEN-General (" + probeText(probeId) + L").xml";
    CString name;
    // When the exact file exists but does not qualify, the "GEN-General" pass is skipped and the
    // search goes straight to the whole folder.
    if (presetfiles::fileExists(exact)) {
        if (qualifiesAsMaster(exact, probeId, appId, name))
            return name;
    } else {
        for (const presetfiles::FolderEntry& entry : presetfiles::filesWithExtension(imaging, L".xml"))
            if (startsWith(entry.name, L"GEN-General") && qualifiesAsMaster(entry.path, probeId, appId, name))
                return name;
    }
    for (const presetfiles::FolderEntry& entry : presetfiles::filesWithExtension(imaging, L".xml"))
        if (qualifiesAsMaster(entry.path, probeId, appId, name))
            return name;
    return CString();
}

// An empty name means saving over the current setup. Only then can a master be written as a
// master; giving a name produces a user setup even when a master is loaded.
bool CModeVariableCollection::Save(const CString& name, int appId)
{
    setupfolders::createFolder(kvzPath::UserImaging);
    std::wstring path;
    if (!setupfolders::fileIn(kvzPath::UserImaging, (name.IsEmpty() ? m_currentSetup : name).str(), path))
        return false;
    if (!utilsOrvena::CheckFileIsWritable(path.c_str()))
        return false;
    SetupInfo old;
    if (presetfiles::fileExists(path))
        old.Load(path.c_str());
    // Probes already listed in the file being replaced are kept: 3 and 7 in the old file with
    // probe 12 active give 3, 7 and 12. Without an old file only the active probe is listed.
    std::set<int> probeIds(old.m_probes.begin(), old.m_probes.end());
    probeIds.insert(m_probeId);
    if (name.IsEmpty() && m_masterSetup)
        return SaveMasterFile(SOURCE_IMAGING, CString(path), probeIds, appId);
    return SaveUserFile(SOURCE_IMAGING, CString(path), m_probeId, probeIds, appId);
}

bool CModeVariableCollection::LoadReference(CModeVariableCollection& reference, ESource source)
{
    // The variable list is loaded before the defaults, and a failure there skips them.
    return reference.LoadVariablesList(source, false, nullptr) && reference.LoadDefaultValues(source);
}

// The reference is the defaults with the master's values loaded on top. The caller's probeIds set
// grows by the master's probes, so the user file lists those too.
bool CModeVariableCollection::SaveUserFile(ESource source, CString path, int probeId, std::set<int>& probeIds,
                                           int appId)
{
    CModeVariableCollection reference(false);
    if (!LoadReference(reference, source))
        return false;

    std::wstring masterPath;
    if (source == SOURCE_IMAGING) {
        const CString master = FindMasterSetup(probeId, nullptr);
        if (!master.IsEmpty())
            masterPath = setupfolders::folder(kvzPath::Imaging) + master.str() + L".xml";
    } else if (source == SOURCE_GUI) {
        const CString master = FindMasterGUI();
        if (!master.IsEmpty())
            masterPath = setupfolders::folder(kvzPath::Gui) + master.str() + L".xml";
    }
    kvzXMLFile masterFile;
    if (!masterPath.empty() && masterFile.open(masterPath, false) && masterFile.getRootElement().isValid()) {
        SetupInfo info;
        info.Load(masterFile.getRootElement());
        probeIds.insert(info.m_probes.begin(), info.m_probes.end());
        // Calls LoadPresetValues() directly, avoiding LoadPreset() with its probe and research
        // checks and its recorded setup details.
        reference.LoadPresetValues(masterFile.getRootElement(), info.GetType());
    } else if (source == SOURCE_IMAGING) {
        // An imaging setup needs a readable master as its reference; other sources go on with the
        // defaults alone.
        return false;
    }

    const bool written = WriteSetupFile(source, path, probeIds, appId, false, reference, !researchOrDevelopment());
    // Runs only after the file has been written. The source is the setup that was loaded last, so
    // the new preset takes over the assignment of the one it was derived from.
    if (written && source == SOURCE_IMAGING && !path.IsEmpty())
        PresetUtility::GetPresetsMap().DuplicateAssignment(CPreset(m_currentSetup, CPreset::Any),
                                                           CPreset(path, CPreset::Any));
    return written;
}

// The reference holds the defaults alone, with no other master loaded into it, and the probe list
// is written as given.
bool CModeVariableCollection::SaveMasterFile(ESource source, CString path, const std::set<int>& probeIds,
                                             int appId) const
{
    CModeVariableCollection reference(false);
    if (!LoadReference(reference, source))
        return false;
    return WriteSetupFile(source, path, probeIds, appId, true, reference, false);
}

bool CModeVariableCollection::WriteSetupFile(ESource source, const CString& path, const std::set<int>& probeIds,
                                             int appId, bool master, const CVariableCollection& reference,
                                             bool userValues) const
{
    kvzXMLFile document;
    if (!document.newDocument(L"preset", false))
        return false;
    kvzXMLNode root = document.getRootElement();
    SetupInfo setup;
    setup.m_probes.insert(probeIds.begin(), probeIds.end());
    // -1 stands for the application of the loaded setup: with 3 loaded, -1 writes 3 and 7 writes
    // 7.
    setup.m_app = appId == -1 ? m_appId : appId;
    setup.m_master = master ? 1 : 0;
    setup.m_factory = utilsOrvena::DevMode ? 1 : 0;
    setup.m_version = 2;
    setup.Store(root, -1);
    root.setAttribute(L"xmlns:xsi", L"http://www.w3.org/2001/XMLSchema-instance");
    root.setAttribute(L"xsi:noNamespaceSchemaLocation", L"../presets.xsd");
    // Marks only user setups saved in research mode; development mode suppresses the mark even
    // when research mode is on.
    if (!master && utilsOrvena::IsResearchModeActive() && !utilsOrvena::DevMode)
        root.setAttributeInt(L"research", 1);
    // A failed step leaves the old file as it was: the save replaces a file
    // whole or not at all.
    if (!SavePresetValues(root, source, &reference, userValues))
        return false;
    return document.save(path.str().c_str());
}

void CModeVariableCollection::Unload()
{
    // Resets the assignment alone; the variables and the current setup's name stay.
    m_activeAssignment = PresetUtility::PresetAssignment();
}

void CModeVariableCollection::dump(const std::wstring& folder) const
{
    std::wstring path = folder + L"/" + std::to_wstring(static_cast<long long>(std::time(nullptr))) + L"_preset.xml";
    std::replace(path.begin(), path.end(), L'\\', L'/');
    // Joining may double a slash when the folder already ends in one. Each round removes one
    // character, so longer runs shrink to a single slash as well.
    for (std::size_t twice; (twice = path.find(L"//")) != std::wstring::npos;)
        path.erase(twice, 1);
    // Written as a master file for the active probe alone, which needs no master setup to be found
    // on disk.
    SaveMasterFile(SOURCE_IMAGING, CString(path), {m_probeId}, m_appId);
}

// Removes the probe part and the leading group: "GEN-General (A Bmm)" gives "General". The
// parenthesis is cut first, so a dash inside it has no effect, and "Liver (A-Bmm)" gives "Liver".
// Only the first dash counts: "GEN-A-B" gives "A-B".
CString CModeVariableCollection::ShortSetupName(const CString& title)
{
    std::wstring text = title.str();
    const std::size_t paren = text.find(L'(');
    if (paren != std::wstring::npos && paren > 0 && text[paren - 1] == L' ')
        text = text.substr(0, paren - 1);
    else if (paren != std::wstring::npos)
        text = text.substr(0, paren);
    const std::size_t dash = text.find(L'-');
    return CString(dash == std::wstring::npos ? text : text.substr(dash + 1));
}
