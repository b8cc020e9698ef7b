/*
 * Offers the current probe's applications as radio buttons and announces the chosen one through
 * the update signal. Show and OnCommand both rebuild the page through rebuild, with the active or
 * the pressed application checked, and emit the page's name, the application and the probe id. The
 * application id travels in each button's Push1 action, where OnCommand reads it back.
 */
#include "console/TouchPanelApps.h"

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

constexpr int kAppsPanelType = 5;

const TouchPanelRegistration g_appsRegistration(kAppsPanelType, &MakeTouchPage<CTouchPanelApps>);

} // namespace

CTouchPanelApps::CTouchPanelApps()
{
    m_props.defaultButtonType = kRadioButton;
    m_props.defaultButtonStyle = 7;
    m_knobGroupOverride = kRadioGroup;
}

void CTouchPanelApps::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (!show || !m_params->modeVariables)
        return;
    const int application = m_params->modeVariables->GetAppID();
    // With no probe the id is -1; a null lookup result makes rebuild leave the page empty.
    const int probeId = m_params->probe ? m_params->probe->getId() : -1;
    const KvzProbe* probe = m_params->probeCollection ? m_params->probeCollection->FindProbe(probeId) : nullptr;
    rebuild(probe, application);
    m_updateSignal(GetName(), application, probeId, this);
}

LRESULT CTouchPanelApps::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The base panel handles the command first, and its result is returned whatever happens here.
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    const auto sender = reinterpret_cast<HWND>(lParam);
    const KvzProbe* probe = m_params->probe;
    // Commands that do not come from a control carry no window handle and end here.
    if (!sender || !probe)
        return result;
    for (const ButtonPtr& button : m_buttons) {
        if (button->GetSafeHwnd() != sender)
            continue;
        // The id is read before rebuild deletes the items, and the loop ends right after rebuild
        // instead of going on over m_buttons.
        const int application = button->GetPush1().actionParam;
        m_updateSignal(GetName(), application, probe->getId(), this);
        rebuild(probe, application);
        break;
    }
    return result;
}

void CTouchPanelApps::rebuild(const KvzProbe* probe, int application)
{
    DeleteItems();
    // Keyed by name, so an application found in several assignments gets one button, and the
    // buttons are sorted by untranslated name: Cardiac, Abdomen, Cardiac gives Abdomen, then
    // Cardiac.
    std::map<std::wstring, int> applications;
    PresetUtility::ProbesMap& map = PresetUtility::GetPresetsMap();
    const auto found = probe ? map.find(probe) : map.end();
    if (found != map.end())
        for (const auto& [assignment, presets] : found->second) {
            const CApplication& app = assignment.getApplication();
            const auto id = static_cast<clinicalApps>(app.getId());
            // An application must be both available itself and visible for this probe.
            if (app.isAvailable() && PresetUtility::IsApplicationVisible(probe, id))
                applications[app.getName()] = app.getId();
        }
    ButtonItemList items;
    for (const auto& [name, id] : applications) {
        ButtonAction action;
        action.Push1 = ActionInfo(ActionType(-1), 0, id, L"");
        auto item = std::make_unique<ButtonItem>(kRadioButton, m_props.defaultButtonStyle,
                                                 TranslateStr(CString(name.c_str())), CString(), action);
        // No button is checked when the given application is not in the list.
        item->check = id == application;
        items.push_back(std::move(item));
    }
    PaginateOnGrid(items);
}
