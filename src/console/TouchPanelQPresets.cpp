/*
 * Lists the enabled presets for one pair of probe and application and loads the one pressed. The
 * handlers for application and probe changes store what they are told and run rebuild, which looks
 * the pair up in the presets map and makes the items afresh. Show feeds both handlers from the
 * current system state. A press uses the stored connector, so the last probe change decides where
 * the preset is loaded.
 */
#include "console/TouchPanelQPresets.h"

#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CPreset.h"
#include "Presets/ProbesMap.h"
#include "commonui/ButtonAction.h"
#include "commonui/LocalizedText.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "sysutil/KvzProbe.h"
#include "variables/CProbeCollection.h"
#include "widgets/CProbeSelector.h"

namespace {

constexpr int kWizardPresetsPanelType = 22;
constexpr int kWizardPresetStyle = 3;
constexpr COLORREF kQPresetsMessageColour = 0xFFEEEE;
constexpr UINT kQPresetsMessageFormat = 0x110;
constexpr ActionType kQPresetsLayoutActions = ActionType(6);
constexpr int kQPresetsOpenLayout = 0;

const TouchPanelRegistration g_wizardPresetsRegistration(kWizardPresetsPanelType,
                                                         &MakeTouchPage<CTouchPanelQPresets>);

} // namespace

CTouchPanelQPresets::CTouchPanelQPresets()
{
    m_knobGroupOverride = kRadioGroup;
    m_props.defaultButtonStyle = kWizardPresetStyle;
}

void CTouchPanelQPresets::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (!show)
        return;
    // Each of the two calls rebuilds the list; the first still works with the probe stored
    // earlier, and the second brings the list to its final state.
    AppSelectionChanged(m_params->modeVariables ? m_params->modeVariables->GetAppID() : -1, this);
    const CProbeSelector* selector = m_params->probeSelector;
    ProbeSelectionChanged(selector ? selector->getCurrentConnector() : -1, selector ? selector->getCurrentProbe() : -1,
                          this);
}

void CTouchPanelQPresets::AppSelectionChanged(int app, const void*)
{
    m_app = app;
    rebuild();
}

void CTouchPanelQPresets::ProbeSelectionChanged(int connector, int probeId, const void*)
{
    m_connector = connector;
    m_probe = probeId;
    rebuild();
}

void CTouchPanelQPresets::rebuild()
{
    const CProbeCollection* probes = m_params->probeCollection;
    // Until both are known the list stays as it was.
    if (!probes || (m_app == -1) != (m_probe == -1))
        return;
    // Reached with both values known or both -1. Application 6 with probe -1 has returned above
    // and kept the old buttons, while -1 for both goes on and clears them.
    DeleteItems();
    const KvzProbe* probe = probes->FindProbe(m_probe);
    if (!probe) {
        OnPageChange();
        return;
    }
    const CApplication application{static_cast<clinicalApps>(m_app)};
    PresetUtility::ProbesMap& map = PresetUtility::GetPresetsMap();
    const auto entry = map.find(probe);
    ButtonItemList items;
    if (entry != map.end()) {
        // The loaded setup is wrapped in a preset so that it can be compared with each listed one;
        // without mode variables a default preset takes its place.
        const CPreset current = m_params->modeVariables
                                    ? CPreset(m_params->modeVariables->GetCurrentSetup(), CPreset::Any)
                                    : CPreset();
        for (const auto& [assignment, presets] : entry->second) {
            if (static_cast<int>(assignment.getApplication().getId()) != m_app)
                continue;
            for (const PresetUtility::PresetAssignment& presetAssignment : presets) {
                // An assignment whose state is off stays in the map but gets no button.
                if (!presetAssignment.getState())
                    continue;
                const CPreset& preset = presetAssignment.getPreset();
                CString icon = CPreset::getPresetIconPath(preset.getShortName());
                // A preset without a picture of its own borrows the one of its application.
                if (icon.IsEmpty())
                    icon = application.getBitmapPath();
                ButtonAction action;
                action.name = preset.getLongName().str();
                // Push1 carries the application id and Push2 the probe id.
                action.Push1 = ActionInfo(ActionType(-1), -1, preset.getApplicationId(), L"");
                action.Push2 = ActionInfo(ActionType(-1), -1, m_probe, L"");
                auto item = std::make_unique<ButtonItem>(m_props.defaultButtonType, m_props.defaultButtonStyle,
                                                         preset.getShortName(), icon, action);
                item->check = preset == current;
                items.push_back(std::move(item));
            }
            // The first entry with the wanted application ends the search, so its presets alone
            // make up the list.
            break;
        }
    }
    // Taken before PaginateItems gets the list, so that the choice of message does not depend on
    // what that call leaves in it.
    const bool empty = items.empty();
    int rows = 0;
    int columns = 0;
    m_props.grid.GetGrid(rows, columns);
    PaginateItems(items, rows, columns);
    if (empty) {
        const wchar_t* appName = application.getName();
        // A margin of 5 at the sides and bottom and 35 at the top: a 400 by 300 page gives the
        // text 390 by 260.
        const CRect place(5, 35, m_windowRect.Width() - 5, m_windowRect.Height() - 5);
        m_texts.AddText(L"message",
                        GetStr("qtovix.wizard.nopresetsmsg", probe->getName().c_str(), appName ? appName : L""),
                        place, L"Arial", 12, kQPresetsMessageColour, kQPresetsMessageFormat);
    } else {
        m_texts.RemoveText(L"message");
    }
    OnPageChange();
    if (GetSafeHwnd())
        Invalidate();
}

LRESULT CTouchPanelQPresets::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    CProbeSelector* selector = m_params->probeSelector;
    // Without a selector nothing can be loaded, and the base handler's result is dropped for 0.
    if (!selector)
        return 0;
    const CTouchButton* pressed = buttonOf(reinterpret_cast<HWND>(lParam));
    // The button for saving a preset is told apart by its localized name and must not be taken for
    // a preset to load.
    if (!pressed || pressed->GetName() == GetStr("touchscreen.savepreset"))
        return result;
    // The probe and preset are selected first; the action that opens the layout is sent after
    // that.
    selector->SelectConnectedProbe(m_connector, pressed->GetName());
    m_actionSignal(ActionInfo(kQPresetsLayoutActions, kQPresetsOpenLayout, -1, L""));
    return result;
}
