/*
 * Switches among three probe connectors and finds a preset to suit the probe on the chosen one.
 * SelectConnectedProbe has getConnectorID pick and send the connector, takes the probe from
 * getProbes, settles the desired preset and posts a command to the main window. From then on
 * m_switchPending turns further selections away until resetDesiredPreset is called, while
 * m_lastSwitch keeps them a minimum time apart. The preset lookups fall back from the last used
 * preset to the application's default and then to the master setup.
 */
#include "widgets/CProbeSelector.h"

#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CPreset.h"
#include "Presets/CSystemVariableCollection.h"
#include "Presets/PresetLists.h"
#include "Presets/ProbesMap.h"
#include "actions/CProActionCollection.h"
#include "foundation/CEntity.h"
#include "platform/WideFormat.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "sysutil/KvzProbeFactory.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "variables/CProbeCollection.h"

#include <filesystem>
#include <string>
#include <utility>

namespace {

constexpr const char* kProbeSelectorFile = "widgets/CProbeSelector.cpp";
// Also the default for a variable without a value, so an unread connector counts as empty.
constexpr int kNoProbeOnConnector = 31;
constexpr int kSelectProbeConnectorAction = 1028;
constexpr unsigned kHostCommandMessage = 0x8002;
constexpr unsigned kProbeSwitchCommand = 1025;

// One clock for all selectors, built on first use; while it is empty, the system time applies.
CProbeSelector::Clock& probeSelectorClock()
{
    static CProbeSelector::Clock clock;
    return clock;
}

COleDateTime probeSelectorNow()
{
    const CProbeSelector::Clock& clock = probeSelectorClock();
    return clock ? clock() : COleDateTime::GetCurrentTime();
}

void probeSelectorLog(int line, const wchar_t* text)
{
    kvzLogger::kvzLogHelper(kProbeSelectorFile, "CProbeSelector::SelectConnectedProbe", line, kvzLogger::LOG_INFO,
                            0)(L"%s", text);
}

// Preset names inside setup names carry the probe name with blanks for slashes.
std::wstring probeSelectorPresetProbeName(std::wstring name)
{
    for (wchar_t& c : name)
        if (c == L'/')
            c = L' ';
    return name;
}

// Empty for an unknown id, which GetEquivalentSetup takes as no equivalent.
std::wstring probeSelectorProbeName(int id)
{
    const CProbeCollection& probes = CProbeCollection::getInstance();
    for (int i = 0; i < probes.GetSize(); ++i)
        if (const KvzProbe* probe = probes.GetAt(i); probe && probe->getId() == id)
            return probe->getName();
    return {};
}

// A stored name becomes a file name in the imaging folders: one that could
// leave them is not a preset name.
bool probeSelectorIsPlainName(const std::wstring& name)
{
    return name.find_first_of(L"/\\") == std::wstring::npos && name.find(L"..") == std::wstring::npos;
}

bool probeSelectorPresetExists(const CString& name)
{
    return !name.IsEmpty() && CPreset(name, CPreset::Any).exists();
}

} // namespace

void CProbeSelector::setClock(Clock clock)
{
    probeSelectorClock() = std::move(clock);
}

int CProbeSelector::HasMuxConnector() const
{
    // Without an entry in the profile the connector is taken to be there.
    return sysutil::GetProfileIntW(L"System\\Revisions", L"Mux", 1);
}

// Gives the probe id for each connector index, or -1 where there is no usable probe. raw receives
// the ids before that check, so an empty connector still shows as kNoProbeOnConnector there.
std::array<int, 3> CProbeSelector::getProbes(std::array<int, 3>* raw) const
{
    std::array<int, 3> ids{kNoProbeOnConnector, kNoProbeOnConnector, kNoProbeOnConnector};
    if (!HasMuxConnector()) {
        ids = {2, 5, 7};
    } else if (m_systemVariables) {
        // Indices 1 and 2 are hardware connectors 2 and 1.
        ids[0] = m_systemVariables->GetIntVariable("probe id 0", kNoProbeOnConnector);
        ids[2] = m_systemVariables->GetIntVariable("probe id 1", kNoProbeOnConnector);
        ids[1] = m_systemVariables->GetIntVariable("probe id 2", kNoProbeOnConnector);
    }
    if (raw)
        *raw = ids;
    const int muxVersion = m_systemVariables ? m_systemVariables->GetIntVariable("mux version", 0) : 0;
    for (int i = 0; i < 3; ++i) {
        const KvzProbe* probe =
            ids[i] == kNoProbeOnConnector ? nullptr : CProbeCollection::getInstance().FindProbe(ids[i]);
        // The temperature and angle sensor is wired only to the first
        // connector of the second mux version.
        if (!probe || (probe->supportsTempAngleSensor() && (i != 0 || muxVersion != 2)))
            ids[i] = -1;
    }
    return ids;
}

// Picks a connector, sends it to the hardware and returns its index, or -1 when there is none or
// the variable cannot be set. The value 99 asks for the next connector with a probe: for probes 5,
// -1, 7 and current 0, index 1 is skipped and 2 chosen; from 2 the search wraps to 0.
int CProbeSelector::getConnectorID(int connector, int current) const
{
    const std::array<int, 3> probes = getProbes(nullptr);
    const int count = 3;
    int choice = -1;
    if (connector == 99) {
        const int start = current >= 0 && current < count ? current : 0;
        choice = (start + 1) % count;
        // Stops on coming round to the start, so with no other probe the choice stays where it
        // was, even if that connector is empty.
        while (choice != start && probes[choice] < 0)
            choice = (choice + 1) % count;
    } else if (connector >= 0 && connector < count) {
        // Asking for an empty connector keeps the present one.
        choice = probes[connector] == -1 ? m_connector : connector;
    }
    if (choice < 0 || choice >= count || !m_systemVariables)
        return -1;
    // The same exchange of 1 and 2 as in getProbes; the two have to agree, or the probe id read
    // would belong to another connector than the one switched to.
    static constexpr int kHardwareConnector[3] = {0, 2, 1};
    return m_systemVariables->SetVariable("probe connector", kHardwareConnector[choice], nullptr,
                                          CVariableCollection::UPDATE_SEND)
               ? choice
               : -1;
}

void CProbeSelector::SelectConnectedProbe(int connector, const CString& preset)
{
    const ActionType application = static_cast<ActionType>(0);
    kvzLogger::logAction(CProActionCollection::MapActionType(application),
                         CProActionCollection::MapAction(application, kSelectProbeConnectorAction), 0, connector);
    probeSelectorLog(__LINE__, platform::wformat(L"Selecting probe connector[%d], preset[%s]. Current "
                                                 L"connector[%d], probe[%d]",
                                                 connector, preset.str().c_str(), m_connector, m_probe)
                                   .c_str());
    // The request is dropped, not queued.
    if (m_switchPending)
        return;
    const COleDateTime now = probeSelectorNow();
    if (m_lastSwitch.GetStatus() == COleDateTime::valid) {
        const int delay = sysutil::GetProfileIntW(L"Settings", L"SwitchProbeDelay", 4);
        // The difference is in days, so 86400 makes it seconds. With the default delay of 4, a
        // request after 3 seconds is refused and one after 4 goes through; a refused one does not
        // restart the delay.
        if ((now - m_lastSwitch) * 86400.0 < delay)
            return;
    }
    // Set before the outcome is known, so a selection that finds no connector holds off the next
    // one as well.
    m_switchPending = true;
    m_lastSwitch = now;
    m_connector = getConnectorID(connector, m_connector);
    // A failed selection has no connector, so it has no probe either.
    m_probe = m_connector >= 0 ? getProbes(nullptr)[static_cast<std::size_t>(m_connector)] : -1;
    if (!preset.IsEmpty()) {
        m_desiredPreset = preset;
    } else {
        const CModeVariableCollection* modes = CModeVariableCollection::getInstance();
        // The default is looked up with m_probe, so the probe has to be settled first.
        m_desiredPreset = GetDefaultSetup(m_probe, modes ? modes->GetAppID() : -1);
    }
    probeSelectorLog(__LINE__, platform::wformat(L"Selected connector[%d], probe[%d], preset[%s]", m_connector,
                                                 m_probe, m_desiredPreset.str().c_str())
                                   .c_str());
    sysutil::WriteProfileInt(L"Settings", L"LastSelectedProbed", m_probe);
    // Posted rather than sent: the main window acts on it from its message loop, when the members
    // above are already set.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(kHostCommandMessage, kProbeSwitchCommand, 0);
}

CString CProbeSelector::getDesiredPreset() const
{
    // Between switches there is no desired preset, and the current setup takes its place.
    if (!m_desiredPreset.IsEmpty())
        return m_desiredPreset;
    const CModeVariableCollection* modes = CModeVariableCollection::getInstance();
    return modes ? modes->GetCurrentSetup() : CString();
}

// Ends a switch: the next selection is let in again, subject to the delay since the last one.
void CProbeSelector::resetDesiredPreset()
{
    m_desiredPreset = CString();
    m_switchPending = false;
}

CString CProbeSelector::GetDefaultSetup(int probe) const
{
    const CProbeCollection& probes = CProbeCollection::getInstance();
    // No probe: the dummy probe stands in, or the first of the collection when the dummy is not in
    // it.
    if (probe == -1) {
        probe = KvzProbeFactory::getDummyProbeId();
        if (!probes.FindProbe(probe))
            probe = probes.GetFirstProbeID();
    }
    for (int i = 0; i < probes.GetSize(); ++i)
        if (const KvzProbe* entry = probes.GetAt(i); entry && entry->getId() == probe)
            return CModeVariableCollection::FindMasterSetup(probe, nullptr);
    return {};
}

CString CProbeSelector::StoredPresetOf(int probe) const
{
    const std::wstring key = platform::wformat(L"LastUsedPreset_%d", probe);
    const std::wstring name = sysutil::GetProfileStringW(L"Settings", key.c_str(), L"");
    return probeSelectorIsPlainName(name) ? CString(name) : CString();
}

// Tries the probe's last used preset, then the application's default for the probe, then the
// master setup, which does not depend on the application.
CString CProbeSelector::GetDefaultSetup(int probe, int application) const
{
    CString name = StoredPresetOf(probe);
    if (!name.IsEmpty()) {
        const CPreset stored(name, CPreset::Any);
        // The stored name is kept per probe, not per application, so it may belong to another
        // application or to a preset deleted since.
        if (stored.getApplicationId() == application && stored.exists())
            return name;
    }
    auto& applications = PresetUtility::GetApplicationsMap();
    const auto found = applications.find(static_cast<clinicalApps>(application));
    const KvzProbe* known = CProbeCollection::getInstance().FindProbe(probe);
    if (found != applications.end() && known && found->second.getSource().IsValid()) {
        const CEntity defaults = found->second.getSource().GetValueEntity(L"defaultPresets", false);
        if (defaults.IsValid()) {
            const std::wstring probeName = probeSelectorPresetProbeName(known->getName());
            const CEntity entry =
                defaults.GetValueEntity(platform::wformat(L"probe[@id='%i']", probe).c_str(), false);
            const std::wstring part = entry.IsValid() ? entry.GetAttribute(L"defaultPreset", L"") : L"General";
            // Short name ABD, part General and probe C5/60 make "ABD-General (C5 60mm)".
            name = platform::wformat(L"%s-%s (%smm)", CApplication(found->first).getShortname(), part.c_str(),
                                     probeName.c_str());
        } else if (const PresetUtility::PresetAssignment* first =
                       PresetUtility::GetFirstPreset(known, found->first)) {
            name = first->getName();
        }
    }
    // The name was composed or taken from a list, which does not prove that such a preset exists.
    return probeSelectorPresetExists(name) ? name : GetDefaultSetup(probe);
}

// Finds the current setup's counterpart for another probe by exchanging the probe name within the
// setup name: "ABD-General (C5 60mm)" becomes "ABD-General (L12 40mm)" for probe L12/40. Empty
// when the probe is the current one, a name is unknown or no such file exists.
CString CProbeSelector::GetEquivalentSetup(int probe) const
{
    if (probe == m_probe)
        return {};
    const std::wstring target = probeSelectorPresetProbeName(probeSelectorProbeName(probe));
    const std::wstring current = probeSelectorPresetProbeName(probeSelectorProbeName(m_probe));
    if (target.empty() || current.empty())
        return {};
    const CModeVariableCollection* modes = CModeVariableCollection::getInstance();
    CString setup = modes ? modes->GetCurrentSetup() : CString();
    // Without this test a setup that does not name the current probe would pass through Replace
    // unchanged and be returned as its own equivalent.
    if (setup.Find(current.c_str()) < 0)
        return {};
    setup.Replace(current.c_str(), target.c_str());
    const std::wstring file = setup.str() + L".xml";
    // A file in either folder is enough, as only the name is returned.
    for (const int folder : {static_cast<int>(kvzPath::UserImaging), static_cast<int>(kvzPath::Imaging)})
        if (std::filesystem::exists(std::filesystem::path(kvzPath::getPath(folder, L"") + file)))
            return setup;
    return {};
}
