#include "console/Amulet.h"
#include "console/AmuletShared.h"

#include "Patient/PatientDlgControl.h"
#include "Presets/CModeVariableCollection.h"
#include "variables/CProbeCollection.h"
#include "actions/IActionHandler.h"
#include "console/CConsole.h"
#include "sysutil/KvzProbe.h"
#include "widgets/CProbeSelector.h"

namespace {

constexpr unsigned kProbeTimerMs = 1000;
constexpr int kPictNext = 62;
constexpr int kPictPrev = 63;
constexpr int kPictRotateCW = 241;
constexpr int kPictRotateCCW = 242;
constexpr int kPictHide = 61;
constexpr int kPatientCommit = 0;
constexpr int kPatientCancel = 2;

} // namespace

LRESULT CAmulet::OnReloadParams(WPARAM wParam, LPARAM)
{
    if (!IsOpen() || BufferHasData() || IsPatientDlgActive())
        return -1;
    if (wParam != 0)
        m_tab = m_previousTab;
    m_config = ConfigParams;
    LoadParamsConfig(true, true, true);
    return 0;
}

void CAmulet::LoadPictoConfig()
{
    if (!IsOpen())
        return;
    AddButton(AmuletHeaderButton, L"", L"Pictograms", -1, -1, false, 1, true);
    GenerateHeaderPages();
    AddButton(AmuletFixedButton, L"", L"Pictogram", -1, -1, true, 1);
    AddButton(AmuletFixedButton, L"", L"Rotate", -1, -1, true, 1);
    AddButton(AmuletFixedButton, L"", L"");
    AddButton(AmuletFixedButton, L"", L"Hide", kHideId, -1, false, 1);
    GenerateBodyPages();
    DisplayButtons(true, true);
}

bool CAmulet::OnPictoKnob(int knob, bool right)
{
    if (knob == 0)
        IActionHandler::HandleAction(amulet::kZoneActions, right ? kPictNext : kPictPrev, 0, 0);
    else if (knob == 1)
        IActionHandler::HandleAction(amulet::kZoneActions, right ? kPictRotateCW : kPictRotateCCW, 0, 0);
    return true;
}

void CAmulet::OnPicButtonPressed(int id)
{
    if (id != kHideId)
        return;
    IActionHandler::HandleAction(amulet::kZoneActions, kPictHide, 0, 0);
    OnReloadParams(0, 0);
}

void CAmulet::LoadPatientConfig()
{
    if (m_tab != TabExamManagement)
        SetSelModeID(TabExamManagement);
    AddButton(AmuletHeaderButton, L"", L"Exam Management", -1, -1, false, 1, true);
    GenerateHeaderPages();
    LoadParamsConfig(false, true, false);
    DisplayButtons(true, true);
}

void CAmulet::OnPtButtonPressed(int command)
{
    if (!IsPatientDlgActive() || command == -1)
        return;
    PatientDlgController(command);
    if (command == kPatientCommit || command == kPatientCancel) {
        m_tab = m_previousTab;
        LoadParamsConfig(true, true, true);
    }
}

void CAmulet::LoadProbesConfig()
{
    if (!IsOpen())
        return;
    const _orvenaParams& params = amulet::Host();
    if (params.probe)
        m_chosenProbe = params.probe->getId();
    m_probesShown.clear();
    const std::array<int, 3> probes = params.probeSelector ? params.probeSelector->getProbes(nullptr)
                                                           : std::array<int, 3>{amulet::kNoProbe, amulet::kNoProbe, amulet::kNoProbe};
    for (int connector = 0; connector < 3; ++connector) {
        const int id = probes[static_cast<std::size_t>(connector)];
        const KvzProbe* probe = params.probeCollection ? params.probeCollection->FindProbe(id) : nullptr;
        if (probe) {
            AddButton(AmuletHeaderButton, L"", probe->getName(), id, connector, params.probe && params.probe->getId() == id);
            m_probesShown.push_back(id);
        } else {
            AddButton(AmuletHeaderButton, L"", L"");
            m_probesShown.push_back(-1);
        }
    }
    SetTimer(amulet::kProbeTimer, kProbeTimerMs);
    GenerateHeaderPages();
    DisplayButtons(true, true);
}

bool CAmulet::ProbesChanged() const
{
    const CProbeSelector* selector = amulet::Host().probeSelector;
    if (!selector)
        return false;
    const std::array<int, 3> probes = selector->getProbes(nullptr);
    for (std::size_t i = 0; i < m_probesShown.size() && i < probes.size(); ++i)
        if (probes[i] != m_probesShown[i])
            return true;
    return false;
}

void CAmulet::OnPrbButtonPressed(int probeId, int connector)
{
    DisableLCD();
    if (probeId == -1)
        return;
    m_chosenProbe = probeId;
    CProbeSelector* selector = amulet::Host().probeSelector;
    CString setup = selector ? selector->GetDefaultSetup(probeId) : CString();
    if (setup.IsEmpty())
        setup = CModeVariableCollection::FindMasterSetup(probeId, nullptr);
    m_setupName = setup.str();
    m_probeChoicePending = true;
    if (selector)
        selector->SelectConnectedProbe(connector, setup);
    KillTimer(amulet::kProbeTimer);
    SetSelModeID(TabPresets);
    if (!m_frozen)
        m_config = ConfigParams;
}
