/*
 * Builds a sorted list of application buttons from the presets map and keeps one of them checked
 * as the probe changes. Both the page's own show and probe changes from other pages run through
 * ProbeSelectionChanged; a probe id of -1 marks a call that names no probe. A named probe may
 * force a switch to another application, which is then announced through m_updateSignal, as is a
 * press. The application id travels in each button's Push1 parameter.
 */
#include "console/TouchPanelQApps.h"

#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/PresetLists.h"
#include "Presets/ProbesMap.h"
#include "commonui/ButtonAction.h"
#include "commonui/LocalizedText.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "sysutil/KvzProbe.h"
#include "variables/CProbeCollection.h"

#include <map>
#include <string>

namespace {

constexpr int kWizardAppsPanelType = 21;
constexpr int kWizardButtonStyle = 3;

const TouchPanelRegistration g_wizardAppsRegistration(kWizardAppsPanelType, &MakeTouchPage<CTouchPanelQApps>);

} // namespace

CTouchPanelQApps::CTouchPanelQApps()
{
    m_knobGroupOverride = kRadioGroup;
    m_props.defaultButtonStyle = kWizardButtonStyle;
}

void CTouchPanelQApps::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (show)
        ProbeSelectionChanged(-1, -1, this);
}

void CTouchPanelQApps::ProbeSelectionChanged(int, int probeId, const void* caller)
{
    const bool probeGiven = probeId != -1;
    int current = m_params->modeVariables ? m_params->modeVariables->GetAppID() : kFallbackApp;
    // With a probe named, the checked button outranks the mode variables, since the user may have
    // picked an application here that is not loaded yet. This has to be read before DeleteItems
    // below.
    if (probeGiven)
        for (const ButtonPtr& button : m_buttons)
            if (button->GetCheck())
                current = button->GetPush1().actionParam;
    if (!probeGiven && m_params->probe)
        probeId = m_params->probe->getId();

    // Ordinal, case-sensitive order; a name keeps its first application.
    std::map<std::wstring, int> candidates;
    for (const auto& [probe, applications] : PresetUtility::GetPresetsMap())
        for (const auto& [assignment, presets] : applications) {
            const CApplication& app = assignment.getApplication();
            if (PresetUtility::IsApplicationVisible(probe, app.getId()) && app.getName())
                candidates.emplace(app.getName(), static_cast<int>(app.getId()));
        }

    DeleteItems();
    const KvzProbe* selected = m_params->probeCollection ? m_params->probeCollection->FindProbe(probeId) : nullptr;
    ButtonItemList items;
    ButtonItem* first = nullptr;
    ButtonItem* firstCurrent = nullptr;
    ButtonItem* visibleCurrent = nullptr;
    ButtonItem* visibleOther = nullptr;
    for (const auto& [name, id] : candidates) {
        const CApplication app{static_cast<clinicalApps>(id)};
        ButtonAction action;
        action.Push1 = ActionInfo(ActionType(-1), -1, id, L"");
        auto item = std::make_unique<ButtonItem>(m_props.defaultButtonType, m_props.defaultButtonStyle,
                                                 CString(name.c_str()), app.getBitmapPath(), action);
        const bool visible = PresetUtility::IsApplicationVisible(selected, static_cast<clinicalApps>(id));
        item->gray = !visible;
        ButtonItem* made = item.get();
        // The two fallbacks first and visibleOther are filled just for a named probe. On the
        // page's own rebuild, an application that is not in the list therefore leaves nothing
        // checked.
        if (probeGiven && !first)
            first = made;
        if (id == current && !firstCurrent)
            firstCurrent = made;
        if (id == current && visible && !visibleCurrent)
            visibleCurrent = made;
        if (probeGiven && id != current && visible && !visibleOther)
            visibleOther = made;
        items.push_back(std::move(item));
    }
    int rows = 0;
    int columns = 0;
    m_props.grid.GetGrid(rows, columns);
    // The raw pointers collected above are used after this call, so the items must outlive the
    // pagination.
    PaginateItems(items, rows, columns);

    // Example: application 6 is current and a named probe shows 2 but not 6. visibleCurrent is
    // null, so 2 is checked. Without a named probe, 6 stays checked although greyed.
    ButtonItem* chosen = visibleCurrent ? visibleCurrent
                         : visibleOther ? visibleOther
                         : firstCurrent ? firstCurrent
                                        : first;
    if (chosen) {
        chosen->check = true;
        // The page's own rebuild stays silent; a change that came from elsewhere is answered with
        // the resulting application, even if it is the same as before.
        if (caller != this)
            m_updateSignal(GetName(), chosen->action.Push1.actionParam, -1, this);
    }
    OnPageChange();
}

LRESULT CTouchPanelQApps::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    const CTouchButton* pressed = buttonOf(reinterpret_cast<HWND>(lParam));
    // A press is announced just while a probe is in use; the sender may also be no button of this
    // page, which gives null.
    if (pressed && m_params->probe)
        m_updateSignal(GetName(), pressed->GetPush1().actionParam, -1, this);
    return result;
}
