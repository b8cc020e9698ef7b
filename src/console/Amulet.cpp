#include "console/Amulet.h"
#include "console/AmuletShared.h"

#include "Presets/CModeVariableCollection.h"
#include "commonui/utilsOrvena.h"
#include "console/CConsole.h"

#include <chrono>
#include <thread>

namespace {

bool contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

} // namespace

const EnumInfo<CAmulet::TabMode> CAmulet::g_info[] = {
    {TabExamManagement, L"Exam Management"},
    {TabPresets, L"Presets"},
    {TabCine, L"Cine"},
    {TabParams, L"Params"},
    {TabPatientReview, L"Patient Review"},
    {Tab3D1, L"3D 1"},
    {Tab3D2, L"3D 2"},
    {Tab3DSculpt, L"3D Sculpt"},
    {Tab3DPresets, L"3D Presets"},
    {Tab3DAdvanced, L"3D Advanced"},
    {TabRVReport, L"RV Report"},
    {TabRVGraph, L"RV Graph"},
    {TabRVAnatomy, L"RV Anatomy"},
    {TabTRUS, L"TRUS"},
    {TabECG, L"ECG"},
    {TabCine2, L"Cine 2"},
    {TabEnd, nullptr},
};

CAmulet::CAmulet()
{
    FillStringEnumHelper(m_tabNames, g_info, TabEnd);
    m_slotCreateTool.bind(this, &CAmulet::OnCreateMeasurementTool);
    m_slotClearTools.bind(this, &CAmulet::OnClearMeasurementTools);
    m_slotPackage.bind(this, &CAmulet::OnChangeMmtPackage);
    m_slotApplication.bind(this, &CAmulet::OnChangeMmtApplication);
    m_slotFetus.bind(this, &CAmulet::OnChangeFetus);
    m_slotActivateTool.bind(this, &CAmulet::OnActivateMeasurementTool);
    m_slotDeactivateTool.bind(this, &CAmulet::OnDeactivateMeasurementTool);
    m_slotDestroyTool.bind(this, &CAmulet::OnDestroyMeasurementTool);
    SetImagingMode(0);
}

CAmulet::~CAmulet()
{
    if (IsOpen())
        CAmulet::ClosePort();
    DisconnectMeasurementSlots();
}

int CAmulet::OpenPort(int port, int flowControl, int startSuspended)
{
    const int opened = CAmuletControl::OpenPort(port, flowControl, startSuspended);
    if (!opened)
        return 0;
    ConnectMeasurementSlots();
    return opened;
}

void CAmulet::ClosePort()
{
    m_headerPages.clear();
    m_bodyPages.clear();
    RemoveParamSelection();
    CAmuletControl::ClosePort();
    DisconnectMeasurementSlots();
}

int CAmulet::GetTabMode(int imagingMode, bool frozen)
{
    switch (imagingMode) {
    case 1:
    case 15:
    case 17:
        return 2;
    case 2:
    case 9:
    case 12:
        return 3;
    case 3:
        return 5;
    case 4:
        return frozen ? 8 : 5;
    case 5:
        return 4;
    case 11:
    case 14:
        return 6;
    case 16:
    case 18:
        return 7;
    default:
        return 1;
    }
}

void CAmulet::SetImagingMode(int imagingMode)
{
    m_imagingMode = imagingMode;
    SetSelModeID(GetTabMode(imagingMode, m_frozen));
}

int CAmulet::SetSelModeID(int tab)
{
    m_previousTab = m_tab;
    m_tab = tab;
    return m_previousTab;
}

int CAmulet::LoadConfig(int config)
{
    if (!IsOpen())
        return 0;
    if (BufferHasData())
        ClearBuffer();
    if (config == m_config) {
        if (config == ConfigPatient)
            return 1;
        if (config == ConfigProbes || config == ConfigPictograms)
            return LoadConfig(ConfigParams), 1;
    }
    m_subState = 0;
    m_config = config;
    switch (config) {
    case ConfigStartUp:
    case ConfigShutDown:
        SetStringVariableNoLimit(8, L"Version: " + std::wstring(utilsOrvena::GetProductVersion()), 128);
        SetStringVariableNoLimit(18, config == ConfigStartUp ? L"Starting system..." : L"Exiting system...", 128);
        JumpToPage(kPageText, 0);
        m_currentPage = kPageText;
        FlushBuffer(1, 1);
        break;
    case ConfigProbes:
        if (amulet::Host().modeVariables)
            m_application = amulet::Host().modeVariables->GetAppID();
        LoadProbesConfig();
        break;
    case ConfigPatient:
        LoadPatientConfig();
        break;
    case ConfigPictograms:
        LoadPictoConfig();
        break;
    case ConfigAnnotations:
        LoadAnnotationConfig();
        break;
    case ConfigMeasurements:
        m_frozen = true;
        LoadMeasurementConfig(true, true, true);
        break;
    default:
        KillTimer(amulet::kProbeTimer);
        LoadParamsConfig(true, true, true);
        break;
    }
    return 1;
}


void CAmulet::OnImageFreeze(bool frozen)
{
    if (!IsOpen())
        return;
    SaveParamSelection();
    const int remembered = m_config;
    m_frozen = frozen;
    m_config = ConfigParams;
    if (frozen) {
        SetSelModeID(m_imagingMode == 5 ? TabParams : TabCine);
    } else {
        SetSelModeID(GetTabMode(m_imagingMode, false));
        if (remembered == ConfigProbes)
            SetSelModeID(TabPresets);
    }
    LoadConfig(ConfigParams);
}

bool CAmulet::OnKnob(int knob, bool right)
{
    if (!IsOpen())
        return false;
    if (m_config == ConfigMeasurements)
        return OnMmtKnob();
    if (m_config == ConfigPictograms)
        return OnPictoKnob(knob, right);
    if (m_config == ConfigParams && m_currentPage != 50)
        return m_tab == Tab3DPresets ? OnKnob3DButton(knob, right) : OnParamKnob(knob, right);
    return false;
}

void CAmulet::DisableLCD()
{
    if (!IsOpen() || !m_enabled)
        return;
    ClearBuffer();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SetByteVariable(20, 0, 1);
    JumpToPage(kPageDisabled, 0);
    FlushBuffer(1, 1);
    m_enabled = false;
}

void CAmulet::EnableLCD()
{
    if (!IsOpen() || m_enabled)
        return;
    if (m_tab == TabPresets && amulet::Host().modeVariables)
        m_application = amulet::Host().modeVariables->GetAppID();
    if (m_config == ConfigProbes && !m_probeChoicePending) {
        LoadConfig(ConfigParams);
    } else if (m_config != ConfigParams) {
        JumpToPage(m_currentPage, 0);
        FlushBuffer(1, 1);
    } else {
        LoadParamsConfig(true, true, true);
    }
    m_enabled = true;
}

LRESULT CAmulet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTouchMessage)
        return OnTouchScreen(static_cast<int>(wParam));
    if (message == kLoadMeasurements)
        return OnLoadMeasurements(wParam, lParam);
    if (message == WM_TIMER)
        OnTimer(static_cast<std::uintptr_t>(wParam));
    return CAmuletControl::WindowProc(message, wParam, lParam);
}

void CAmulet::OnTimer(std::uintptr_t id)
{
    if (id == amulet::kProbeTimer && m_config != ConfigProbes) {
        KillTimer(amulet::kProbeTimer);
    } else if (id == amulet::kProbeTimer && ProbesChanged()) {
        LoadProbesConfig();
    } else if (id == amulet::kBodyRefreshTimer) {
        KillTimer(amulet::kBodyRefreshTimer);
        DisplayButtons(false, true);
    }
}

int CAmulet::FlipPage(int page, int count, bool forward)
{
    if (forward)
        return page >= count ? 1 : page + 1;
    return page <= 1 ? count : page - 1;
}

LRESULT CAmulet::OnTouchScreen(int code)
{
    if (!IsOpen())
        return -1;
    const bool header = (code >= 0 && code <= 3) || code == kPageFlipHeader;
    const bool body = (code >= 4 && code <= 19) || code == kPageFlipBody;
    if (!header && !body)
        return 0;
    if (header ? m_headerPages.empty() : m_bodyPages.empty())
        return 0;
    const wchar_t* flipKey = header ? L"headerpage" : L"bodypage";
    AmuletButton touched;
    bool forward = false;
    if (code == kPageFlipHeader || code == kPageFlipBody) {
        touched.key = flipKey;
        forward = true;
    } else if (header) {
        touched = m_headerPages[m_headerPage - 1][code];
    } else {
        touched = m_bodyPages[m_bodyPage - 1][code - 4];
    }
    if (contains(touched.key, flipKey)) {
        if (header) {
            m_headerPage = FlipPage(m_headerPage, static_cast<int>(m_headerPages.size()), forward);
            DisplayButtons(true, true);
        } else {
            m_bodyPage = FlipPage(m_bodyPage, static_cast<int>(m_bodyPages.size()), forward);
            if (m_config == ConfigAnnotations)
                m_annotationBodyPage = m_bodyPage;
            DisplayButtons(false, true);
        }
        return 1;
    }
    if (header) {
        for (auto& page : m_headerPages)
            for (auto& button : page)
                button.selected = false;
        m_headerPages[m_headerPage - 1][code].selected = true;
        if (m_config == ConfigAnnotations)
            m_annotationTabLabel = touched.label;
        else if (m_config == ConfigMeasurements)
            m_measurementTabLabel = touched.label;
    } else {
        FlushBuffer(1, 1);
    }
    switch (m_config) {
    case ConfigParams:
        OnParButtonPressed(header ? 1 : 2, touched.key, touched.id, touched.param);
        break;
    case ConfigAnnotations:
        OnAnnButtonPressed(header ? 1 : 2, touched.id, touched.param);
        break;
    case ConfigMeasurements:
        OnMmtButtonPressed(header ? 1 : 2, touched.id, touched.param);
        break;
    case ConfigProbes:
        OnPrbButtonPressed(touched.id, touched.param);
        break;
    case ConfigPatient:
        if (const AmuletPageConfig* config = CurrentPageConfig(); config && touched.id >= 0 && touched.id < 16)
            OnPtButtonPressed(config->buttons[static_cast<std::size_t>(touched.id)].commandLeft);
        break;
    case ConfigPictograms:
        OnPicButtonPressed(touched.id);
        break;
    default:
        break;
    }
    return 0;
}

_paramSelection* CAmulet::GetParamSelection(int tab, bool frozen)
{
    for (auto& record : m_selections)
        if (record.tab == tab && record.frozen == frozen)
            return &record;
    return nullptr;
}

int CAmulet::AddParamSelection(int tab, bool frozen, const int* flags)
{
    if (!flags)
        return -1;
    int index = 0;
    for (auto& record : m_selections) {
        if (record.tab == tab && record.frozen == frozen) {
            std::copy(flags, flags + 16, record.selected.begin());
            return index;
        }
        ++index;
    }
    _paramSelection record;
    record.tab = tab;
    record.frozen = frozen;
    std::copy(flags, flags + 16, record.selected.begin());
    m_selections.push_back(record);
    return index;
}

void CAmulet::SaveParamSelection()
{
    if (m_tab == TabPresets || m_tab == Tab3DPresets || m_bodyPages.empty())
        return;
    int flags[16];
    const AmuletBodyPage& page = m_bodyPages[m_bodyPage - 1];
    for (int k = 0; k < 16; ++k)
        flags[k] = page[k].selected ? 1 : 0;
    AddParamSelection(m_tab, m_frozen, flags);
}

void CAmulet::RemoveParamSelection() { m_selections.clear(); }
