/*
 * Runs the page of measuring buttons and keeps it in step with the measurement collection. Presses
 * and knob turns are matched to a button by name and passed to the collection or its package list,
 * while signals connected in Show bring tool, package and fetus changes back to refresh the
 * buttons. The last application package seen is stored as a pair of numbers, which the generic
 * button needs to return from the general package. Package changes also decide which other panels
 * of the overlay are on screen.
 */
#include "console/TouchPanelMmtControls.h"

#include "Measurements/CAutoTraceMeasurementActionControl.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementActionControl.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CPackage.h"
#include "Measurements/CPackageCollection.h"
#include "Presets/CApplication.h"
#include "Zones/CZoneCollection.h"
#include "Zones/CZoneMeasurementOverlay.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "platform/WideFormat.h"

#include <set>
#include <variant>

namespace {

constexpr int kMmtControlsPanelType = 16;

const TouchPanelRegistration g_mmtControlsRegistration(kMmtControlsPanelType, &MakeTouchPage<CTouchPanelMmtControls>);

// The panels the auto-trace rule shows or hides, by panel type or by name.
using PanelKey = std::variant<int, const wchar_t*>;
struct PanelState {
    PanelKey panel;
    bool shown;
};

// The variant's alternative picks the FindPanel overload, by type number or by name. A panel that
// is not found is passed over.
void showPanel(CTouchOverlay& overlay, const PanelState& state)
{
    CTouchPanel* panel = std::holds_alternative<int>(state.panel)
        ? overlay.FindPanel(std::get<int>(state.panel), nullptr)
        : overlay.FindPanel(CString(std::get<const wchar_t*>(state.panel)), nullptr);
    if (panel)
        panel->Show(state.shown ? 1 : 0, false, nullptr, true);
}

} // namespace

CTouchPanelMmtControls::CTouchPanelMmtControls()
{
    m_slotCreateMmt.bind(this, &CTouchPanelMmtControls::OnCreateMeasurementTool);
    m_slotPackage.bind(this, &CTouchPanelMmtControls::OnChangeMmtPackage);
    m_slotActivateMmt.bind(this, &CTouchPanelMmtControls::OnActivateMmt);
    m_slotDeactivateMmt.bind(this, &CTouchPanelMmtControls::OnIgnoredTool);
    m_slotDestroyMmt.bind(this, &CTouchPanelMmtControls::OnIgnoredTool);
    m_slotClearTools.bind(this, &CTouchPanelMmtControls::OnClearTools);
    m_slotFetus.bind(this, &CTouchPanelMmtControls::OnChangeFetus);
}

void CTouchPanelMmtControls::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    CMeasurementCollection* collection = m_params->measurementCollection;
    if (!show || !collection)
        return;
    // The package may have been chosen before this page was connected, so the active one is read
    // here. It must be remembered before UpdateGenericButton below, which enables its button only
    // if a pair is stored.
    CPackageCollection& packages = collection->GetPackageCollection();
    const CPackage active = packages.GetPackage();
    if (!active.IsGeneralPackage())
        remember(active);
    // The signals add a peer only once, so showing again connects nothing twice.
    collection->m_onCreateMeasurementTool.connect(&m_slotCreateMmt);
    collection->m_onClearTools.connect(&m_slotClearTools);
    packages.m_onPackageSwitched.connect(&m_slotPackage);
    collection->m_onChangeFetus.connect(&m_slotFetus);
    UpdateFetusButton();
    UpdateGenericButton();
    UpdateAutoTracePanels();
}

LRESULT CTouchPanelMmtControls::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    CMeasurementCollection* collection = m_params->measurementCollection;
    if (!collection)
        return 0;
    const auto sender = reinterpret_cast<HWND>(lParam);
    for (const ButtonPtr& button : m_buttons) {
        if (!sender || button->GetSafeHwnd() != sender)
            continue;
        const CString& name = button->GetName();
        if (name == L"btnMethod") {
            ChangeMethod(1);
        } else if (name == L"btnFetus") {
            collection->NextFetus();
        } else if (name == L"btnGeneric") {
            // A toggle. With application 3 and package 12 active, the first press selects the
            // general application and package 0. The pair 3 and 12 stays remembered, because
            // OnChangeMmtPackage does not store general packages, so the next press returns to it.
            // While either value is -1 there is nowhere to return to.
            CPackageCollection& packages = collection->GetPackageCollection();
            if (!packages.GetPackage().IsGeneralPackage()) {
                packages.SetApp(CPackage::kGeneralApplication);
                packages.SwitchPackage(0);
            } else if (m_lastApp != -1 && m_lastPackage != -1) {
                packages.SetApp(m_lastApp);
                packages.SwitchPackage(m_lastPackage);
            }
        }
    }
    return result;
}

// A turn is taken only while the page is visible, and only by a button that is visible and
// checked. A zero in up means backwards: the previous method or the previous fetus.
void CTouchPanelMmtControls::KnobChangeEvent(int knob, int up)
{
    CTouchPanel::KnobChangeEvent(knob, up);
    CMeasurementCollection* collection = m_params->measurementCollection;
    if (!IsWindowVisible() || !collection)
        return;
    for (const ButtonPtr& button : m_buttons) {
        if (!button->IsWindowVisible() || !button->GetCheck())
            continue;
        const CString& name = button->GetName();
        if (button->GetRadioGroup() == knob && button->IsWindowEnabled() && name == L"btnMethod") {
            ChangeMethod(up);
        } else if (name == L"btnFetus") {
            if (up)
                collection->NextFetus();
            else
                collection->PreviousFetus();
        }
    }
}

void CTouchPanelMmtControls::ChangeMethod(int up)
{
    CZoneCollection* zones = m_params->zoneCollection;
    if (!zones || !m_params->measurementCollection)
        return;
    // Several overlay zones may have the same display type; the set keeps it once. The index
    // carries the search from one call to the next, and a null zone ends the loop.
    std::set<EDisplayType> displays;
    int index = 0;
    while (CZone* zone = zones->FindType(ZONE_MEASUREMENT_OVERLAY, &index))
        if (const auto* overlay = dynamic_cast<const CZoneMeasurementOverlay*>(zone))
            displays.insert(overlay->GetDisplayType());
    // The collection's second argument asks for the previous method.
    m_params->measurementCollection->ChangeActiveType(displays, up == 0);
}

void CTouchPanelMmtControls::UpdateAutoTracePanels()
{
    const CAutoTraceMeasurementActionControl* control = CMeasurementActionControlFactory::getAutoTraceCtrl();
    CTouchOverlay* overlay = CTouchOverlay::peekInstance();
    if (!control || !overlay)
        return;
    const bool active = control->ifAutoTraceModeActive();
    const bool supported = control->isSupportAutoTraceFeature();
    constexpr const wchar_t* kCine = L"panelCineControls";
    // With support, active tracing shows 25, 26 and 27 and hides 28, 29 and the cine panel;
    // inactive tracing shows 27, 29 and the cine panel and hides the rest. Without support only 29
    // and the cine panel are shown. Both lists name the same six panels, so none keeps a state
    // from the previous package.
    if (supported) {
        for (const PanelState& state : {PanelState{26, active}, {25, active}, {28, false}, {27, true}, {29, !active},
                                        {kCine, !active}})
            showPanel(*overlay, state);
    } else {
        for (const PanelState& state : {PanelState{26, false}, {25, false}, {27, false}, {29, true}, {kCine, true},
                                        {28, false}})
            showPanel(*overlay, state);
    }
    CTouchOverlay::RedrawHelper redraw(overlay);
}

void CTouchPanelMmtControls::UpdateFetusButton()
{
    CMeasurementCollection* collection = m_params->measurementCollection;
    if (!collection)
        return;
    const CApplication application(static_cast<clinicalApps>(collection->GetPackageCollection().GetApp()));
    const bool shown = collection->GetFetusCount() > 1 && application.isOb();
    for (const ButtonPtr& button : m_buttons) {
        if (button->GetName() != L"btnFetus")
            continue;
        // The caption is refreshed before the button appears, so it does not come up with an old
        // letter.
        if (shown)
            OnChangeFetus(collection->GetCurrentFetus());
        button->SetVisible(shown ? 1 : 0);
    }
}

// The button is usable only for the active tool, compared by ID, and only if its descriptor has at
// least two types, since with one there is nothing to change to. A null tool disables it.
void CTouchPanelMmtControls::UpdateMethodButton(const CMeasurement* tool)
{
    if (!GetSafeHwnd() || !m_params->measurementCollection)
        return;
    const CMeasurement* active = m_params->measurementCollection->GetActiveMmt();
    const bool enabled = tool && active && active->GetID() == tool->GetID() && tool->getDescriptor().getTypeSize() >= 2;
    for (const ButtonPtr& button : m_buttons)
        if (button->GetName() == L"btnMethod")
            button->SetEnabled(enabled ? 1 : 0);
}

void CTouchPanelMmtControls::UpdateGenericButton()
{
    const bool enabled = m_lastApp != -1 && m_lastPackage != -1;
    for (const ButtonPtr& button : m_buttons)
        if (button->GetName() == L"btnGeneric")
            button->SetEnabled(enabled ? 1 : 0);
}

// Callers must leave out general packages; storing one would make the generic button return to the
// package it is leaving.
void CTouchPanelMmtControls::remember(const CPackage& package)
{
    m_lastApp = package.GetApp();
    m_lastPackage = package.GetID();
}

// Every new tool is wired to the same page slots. A tool that is not yet the active one leaves the
// method button disabled here, and its activation signal runs the check again.
void CTouchPanelMmtControls::OnCreateMeasurementTool(CMeasurement* tool)
{
    if (!tool)
        return;
    tool->m_activateSignal.connect(&m_slotActivateMmt);
    tool->m_deactivateSignal.connect(&m_slotDeactivateMmt);
    tool->m_destroySignal.connect(&m_slotDestroyMmt);
    UpdateMethodButton(tool);
}

void CTouchPanelMmtControls::OnActivateMmt(CMeasurement* tool)
{
    UpdateMethodButton(tool);
}

// A general package changes neither the remembered pair nor the fetus button nor the panels. The
// pair is stored first because UpdateGenericButton reads it.
void CTouchPanelMmtControls::OnChangeMmtPackage(const CPackage& package)
{
    if (!package.IsGeneralPackage()) {
        remember(package);
        UpdateFetusButton();
        UpdateAutoTracePanels();
    }
    UpdateGenericButton();
}

void CTouchPanelMmtControls::OnChangeFetus(int)
{
    CMeasurementCollection* collection = m_params->measurementCollection;
    if (!collection)
        return;
    // The letter comes from the collection, not from the argument. With three fetuses and the
    // second current, index 1 gives B and 3 - 1 gives C, so the text is Fetus B/C.
    const CString text = CString(platform::wformat(L"Fetus %c/%c", wchar_t(L'A' + collection->GetCurrentFetus()),
                                          wchar_t(L'A' + collection->GetFetusCount() - 1)).c_str());
    for (const ButtonPtr& button : m_buttons)
        if (button->GetName() == L"btnFetus")
            button->SetWindowText(text.str());
}
