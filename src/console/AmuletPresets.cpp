#include "console/Amulet.h"
#include "console/AmuletShared.h"

#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/PresetLists.h"
#include "Presets/ProbesMap.h"
#include "console/CConsole.h"
#include "platform/gui/AppMainWindow.h"
#include "sysutil/KvzProbe.h"
#include "variables/CProbeCollection.h"
#include "widgets/CProbeSelector.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kSavePreset = 11001;
constexpr int kRestoreCurrent = 11002;
constexpr int kPreset = 11100;
constexpr int kApplication = 11200;
constexpr std::size_t kShownApplications = 8;
constexpr int kShownPresets = 8;
constexpr int kPresetSlots = 6;
constexpr WPARAM kSavePresetAction = 3;
constexpr WPARAM kRecallSetup = 1025;

} // namespace

bool CAmulet::EnterPresetsTab()
{
    CProbeSelector* selector = amulet::Host().probeSelector;
    const int active = amulet::Host().probe ? amulet::Host().probe->getId() : -1;
    if (selector && selector->getCurrentProbe() != active) {
        const int chosen = selector->getCurrentProbe();
        if (chosen == amulet::kNoProbe) {
            m_tab = m_previousTab;
            LoadParamsConfig(true, true, true);
        } else {
            m_setupName = selector->GetDefaultSetup(chosen).str();
            selector->setDesiredPreset(CString(m_setupName));
            amulet::PostToHost(kRecallSetup);
        }
        return false;
    }
    if (amulet::Host().modeVariables)
        m_application = amulet::Host().modeVariables->GetAppID();
    return true;
}

void CAmulet::LoadPresetsConfig()
{
    if (!IsOpen())
        return;
    m_bodyPage = 1;
    m_bodyPages.clear();
    const CString current = amulet::Host().modeVariables ? amulet::Host().modeVariables->GetCurrentSetup() : CString();
    const KvzProbe* probe = amulet::Host().probe && amulet::Host().probeCollection
                                ? amulet::Host().probeCollection->FindProbe(amulet::Host().probe->getId())
                                : nullptr;
    PresetUtility::ProbesMap& map = PresetUtility::GetPresetsMap();
    const auto found = probe ? map.find(probe) : map.end();
    int presets = 0;
    if (found != map.end()) {
        std::vector<std::pair<std::wstring, int>> applications;
        for (const auto& [assignment, list] : found->second) {
            const CApplication& app = assignment.getApplication();
            if (app.isAvailable() && PresetUtility::IsApplicationVisible(probe, static_cast<clinicalApps>(app.getId())))
                applications.emplace_back(app.getName(), app.getId());
        }
        std::sort(applications.begin(), applications.end());
        for (std::size_t i = 0; i < kShownApplications; ++i) {
            if (i < applications.size())
                AddButton(AmuletBodyButton, L"", applications[i].first, kApplication, applications[i].second,
                          applications[i].second == m_application);
            else
                AddButton(AmuletBodyButton, L"", L"");
        }
        for (const auto& [assignment, list] : found->second) {
            if (assignment.getApplication().getId() != m_application)
                continue;
            for (const PresetUtility::PresetAssignment& entry : list) {
                if (!entry.getState() || presets >= kShownPresets)
                    continue;
                const CPreset& preset = entry.getPreset();
                const std::wstring key = preset.getLongName().str();
                AddButton(AmuletBodyButton, key, preset.getShortName().str(), kPreset, presets, key == current.str(),
                          preset.isFactory() ? 128 : 130);
                ++presets;
            }
            break;
        }
    }
    for (; presets < kPresetSlots; ++presets)
        AddButton(AmuletBodyButton, L"", L"");
    AddButton(AmuletBodyButton, L"", L"Restore Current", kRestoreCurrent, -1, false, 1);
    AddButton(AmuletBodyButton, L"", L"Save Preset...", kSavePreset, -1, false, 1);
    GenerateBodyPages();
}

void CAmulet::OnPresetButtonPressed(int slot)
{
    AmuletBodyPage& page = m_bodyPages[static_cast<std::size_t>(m_bodyPage - 1)];
    AmuletButton& touched = page[static_cast<std::size_t>(slot)];
    switch (touched.id) {
    case kSavePreset:
        amulet::PostToHost(kSavePresetAction);
        break;
    case kPreset:
        m_setupName = touched.key;
        for (int k = 0; k < 16; ++k) {
            if (page[static_cast<std::size_t>(k)].selected) {
                page[static_cast<std::size_t>(k)].selected = false;
                SetByteVariable(static_cast<unsigned char>(4 + k), 1, 1);
            }
        }
        touched.selected = true;
        SetByteVariable(static_cast<unsigned char>(4 + slot), 3, 1);
        FlushBuffer(1, 1);
        m_subState = 0;
        SetSelModeID(GetTabMode(m_imagingMode, m_frozen));
        [[fallthrough]];
    case kRestoreCurrent:
        if (CProbeSelector* selector = amulet::Host().probeSelector)
            selector->setDesiredPreset(CString(m_setupName));
        amulet::PostToHost(kRecallSetup);
        break;
    case kApplication:
        m_application = touched.param;
        LoadParamsConfig(false, true, false);
        DisplayButtons(false, true);
        break;
    default:
        break;
    }
}
