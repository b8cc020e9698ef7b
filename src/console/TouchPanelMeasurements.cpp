#include "console/TouchPanelMeasurements.h"

#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementActionControl.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CPackage.h"
#include "Measurements/CPackageCollection.h"
#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "actions/IActionHandler.h"
#include "commonui/ButtonAction.h"
#include "commonui/GridInfo.h"
#include "console/ConsoleFactory.h"
#include "console/MeasurementDisplays.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "console/TouchPanelMmtControls.h"
#include "platform/WideFormat.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

constexpr int kMeasurementsPanelType = 8;
constexpr int kToggleMeasurements = 19;
constexpr int kSpectrumRange = 7;
constexpr int kPointsSpectrum = 23;
constexpr int kTraceSpectrum = 24;

const TouchPanelRegistration g_measurementsRegistration(kMeasurementsPanelType, &MakeTouchPage<CTouchPanelMeasurements>);

std::wstring upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towupper(c)); });
    return text;
}

// The tag the spectrum tools of the general package carry in their ids for
// the application of the loaded preset.
std::wstring applicationTag(const std::wstring& application)
{
    std::wstring tag = L"_" + application + L"_";
    if (upper(tag) == L"_GENERIC_")
        tag = L"_GENERAL_";
    tag.erase(std::remove(tag.begin(), tag.end(), L' '), tag.end());
    return upper(tag);
}

} // namespace

CTouchPanelMeasurements::CTouchPanelMeasurements()
{
    m_knobGroupOverride = kRadioGroup;
    m_slotCreateMmt.bind(this, &CTouchPanelMeasurements::OnCreateMeasurementTool);
    m_slotPackage.bind(this, &CTouchPanelMeasurements::OnChangeMmtPackage);
    m_slotActivateMmt.bind(this, &CTouchPanelMeasurements::OnToolChanged);
    m_slotDeactivateMmt.bind(this, &CTouchPanelMeasurements::OnToolChanged);
    m_slotDestroyMmt.bind(this, &CTouchPanelMeasurements::OnToolChanged);
    m_slotClearTools.bind(this, &CTouchPanelMeasurements::OnClearTools);
    m_slotFetus.bind(this, &CTouchPanelMeasurements::OnChangeFetus);
    m_slotAutoTraceMmt.bind(this, &CTouchPanelMeasurements::OnToolChanged);
}

void CTouchPanelMeasurements::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    CMeasurementCollection* collection = m_params->measurementCollection;
    if (!show || !collection)
        return;
    // The signals add a peer only once, so showing again connects nothing twice.
    collection->m_onCreateMeasurementTool.connect(&m_slotCreateMmt);
    collection->m_onClearTools.connect(&m_slotClearTools);
    collection->GetPackageCollection().m_onPackageSwitched.connect(&m_slotPackage);
    collection->m_onChangeFetus.connect(&m_slotFetus);
    const CAutoTraceMeasurementActionControl* control = CMeasurementActionControlFactory::getAutoTraceCtrl();
    if (control && control->isSupportAutoTraceFeature())
        followAutoTraces();
    BuildMeasurementButtons();
}

LRESULT CTouchPanelMeasurements::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    CMeasurementCollection* collection = m_params->measurementCollection;
    const CTouchButton* button = lParam ? buttonOf(reinterpret_cast<HWND>(lParam)) : nullptr;
    CMeasurementDescriptor* descriptor = button ? descriptorOf(*button) : nullptr;
    if (!descriptor || !collection)
        return result;
    CAutoTraceMeasurementActionControl* control = CMeasurementActionControlFactory::getAutoTraceCtrl();
    if (control && control->getAutoTraceMode() != 0)
        control->setCurrMmtInd(descriptor->getAutoTraceIndex(), true, true);
    else
        collection->CreateMmt(*descriptor);
    if (!m_params->systemVariables || !m_params->systemVariables->IsUserModeMeasurements())
        IActionHandler::HandleAction(ActionType(0), kToggleMeasurements, 0, 0);
    return result;
}

void CTouchPanelMeasurements::OnPageChange()
{
    CTouchPanel::OnPageChange();
    for (const ButtonPtr& button : m_buttons)
        UpdateButtonState(*button);
}

void CTouchPanelMeasurements::BuildMeasurementButtons()
{
    DeleteItems();
    m_descriptors.clear();
    const CPackage package = m_params->measurementCollection->GetPackageCollection().GetPackage();
    const std::set<EDisplayType> displays = MeasurementDisplaySet(*m_params);
    const bool general = package.IsGeneralPackage();
    std::wstring applicationName;
    std::wstring tag;
    if (general && m_params->modeVariables) {
        applicationName = CApplication(static_cast<clinicalApps>(m_params->modeVariables->GetAppID())).getName();
        tag = applicationTag(applicationName);
    }
    int rows = 0;
    int columns = 0;
    m_props.grid.GetGrid(rows, columns);
    int page = 0;
    int row = 0;
    int column = 0;
    const auto nextRow = [&] {
        column = 0;
        if (++row == rows) {
            row = 0;
            ++page;
        }
    };
    for (int i = 0; i < package.GetMmtCount(); ++i) {
        CMeasurementDescriptor* descriptor = package.GetMeasurement(i);
        if (!descriptor || !descriptor->supportsDisplay(displays, false) || !descriptor->isVisible())
            continue;
        const int type = static_cast<int>(descriptor->getType());
        if (general && !tag.empty() && (type == kSpectrumRange || type == kPointsSpectrum || type == kTraceSpectrum)) {
            const bool tagged = descriptor->getId().find(tag) != std::wstring::npos;
            if (!tagged && type != kPointsSpectrum)
                continue;
            const std::wstring suffix = L" (" + applicationName + L")";
            std::wstring name = descriptor->getName();
            if (const auto at = name.find(suffix); at != std::wstring::npos) {
                name.erase(at, suffix.size());
                descriptor->setName(name);
            }
        }
        if (column == columns)
            nextRow();
        if (descriptor->getNewRow() && column != 0)
            nextRow();
        if (!descriptor->getName().empty()) {
            ButtonAction action;
            action.Push1 = ActionInfo(ActionType(-1), 0, static_cast<int32_t>(m_descriptors.size()), L"");
            m_descriptors.push_back(descriptor);
            GridInfo cell;
            cell.row = row;
            cell.column = column;
            AddItem(page, cell, m_props.defaultButtonType, m_props.defaultButtonStyle, CString(), CString(), action);
        }
        ++column;
    }
    OnPageChange();
}

CMeasurementDescriptor* CTouchPanelMeasurements::descriptorOf(const CTouchButton& button) const
{
    const int index = button.GetPush1().actionParam;
    if (index < 0 || static_cast<std::size_t>(index) >= m_descriptors.size())
        return nullptr;
    return m_descriptors[static_cast<std::size_t>(index)];
}

void CTouchPanelMeasurements::UpdateButtonState(CTouchButton& button)
{
    const CMeasurementCollection* collection = m_params->measurementCollection;
    const CMeasurementDescriptor* descriptor = descriptorOf(button);
    if (!descriptor || !collection)
        return;
    const unsigned int count = collection->GetMmtCount(descriptor->getId(), descriptor->supportsAutoFollicleTrace());
    const CMeasurement* active = collection->GetActiveMmt();
    button.SetCheck(active && active->GetID() == descriptor->getId());
    button.SetWindowText(count > 0 ? platform::wformat(L"(%d) ", int(count)) + descriptor->getName()
                                   : descriptor->getName());
}

void CTouchPanelMeasurements::UpdateAllButtons(const CMeasurement* tool)
{
    if (!GetSafeHwnd() || !tool)
        return;
    for (const ButtonPtr& button : m_buttons)
        UpdateButtonState(*button);
}

void CTouchPanelMeasurements::OnCreateMeasurementTool(CMeasurement* tool)
{
    if (!tool)
        return;
    tool->m_activateSignal.connect(&m_slotActivateMmt);
    tool->m_deactivateSignal.connect(&m_slotDeactivateMmt);
    tool->m_destroySignal.connect(&m_slotDestroyMmt);
    UpdateAllButtons(tool);
}

void CTouchPanelMeasurements::OnChangeMmtPackage(const CPackage& package)
{
    CAutoTraceMeasurementActionControl* control = CMeasurementActionControlFactory::getAutoTraceCtrl();
    if (control && package.SupportsAutoTraceFollicle()) {
        followAutoTraces();
        control->reverseFindNextAvailableIndex();
    }
    const CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    if (overlay && overlay->FindPanel(CString(L"panelMmtControls"), nullptr))
        CTouchPanelMmtControls::UpdateAutoTracePanels();
    if (m_params->measurementCollection)
        BuildMeasurementButtons();
}

void CTouchPanelMeasurements::followAutoTraces()
{
    // The collection raises its tool-removal signal for every changed
    // automatic trace as well.
    if (CMeasurementCollection* collection = m_params->measurementCollection)
        collection->m_onRemoveMeasurementTool.connect(&m_slotAutoTraceMmt);
}

void CTouchPanelMeasurements::OnChangeFetus(int)
{
    if (m_params->measurementCollection)
        OnChangeMmtPackage(m_params->measurementCollection->GetPackageCollection().GetPackage());
}

void CTouchPanelMeasurements::OnClearTools(bool starting)
{
    CMeasurementCollection* collection = m_params->measurementCollection;
    if (starting || !collection)
        return;
    CPackageCollection& packages = collection->GetPackageCollection();
    if (!packages.GetPackage().AutoSelect())
        return;
    if (CMeasurementDescriptor* next = packages.GetNextMmtInActivePkg())
        collection->CreateMmt(*next);
}
