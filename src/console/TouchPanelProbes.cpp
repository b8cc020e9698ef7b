/*
 * Shows the probe on each of three connectors as a radio button and selects the one pressed.
 * serialize creates the buttons in connector order, and refresh fills them from the probe selector
 * and the probe collection, then sets the timer for the next refresh. WindowProc keeps that cycle
 * going while the page is visible and lets it end once it is hidden. refresh stores the probe id
 * and connector in each button's actions, and OnCommand reads them back from there.
 */
#include "console/TouchPanelProbes.h"

#include "Presets/CModeVariableCollection.h"
#include "actions/ActionState.h"
#include "commonui/ButtonAction.h"
#include "commonui/IStateChangeConsumer.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/Grid.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "sysutil/KvzProbe.h"
#include "variables/CProbeCollection.h"
#include "widgets/CProbeSelector.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kProbesPanelType = 6;
constexpr int kConnectors = 3;
constexpr int kButtonStyle = 3;
constexpr int kUpperOffset = 40;
constexpr int kButtonWidth = 380;
constexpr int kButtonHeight = 120;
constexpr unsigned long kIconColorKey = 0xFFFFFF;
constexpr ESystemStateChange kProbeSelected = ESystemStateChange(18);
constexpr ActionStateType kCheckState = ActionStateType(1);

const TouchPanelRegistration g_probesRegistration(kProbesPanelType, &MakeTouchPage<CTouchPanelProbes>);

// Used for an empty connector and for an unsupported probe; the text key tells the two apart. The
// button is disabled, so it offers no selection until refresh finds a usable probe.
void showNoProbe(CTouchButton& button, const char* textKey)
{
    button.SetWindowText(GetStr(textKey).str());
    button.SetEnabled(0);
    button.SetIcon(CString(), CRoundButton2::IconNone, kIconColorKey);
}

} // namespace

CTouchPanelProbes::~CTouchPanelProbes()
{
    // A timer can be killed only through a live window, hence the second test.
    if (m_refreshTimer && GetSafeHwnd())
        KillTimer(m_refreshTimer);
}

void CTouchPanelProbes::serialize(CWnd* parent, const kvzXMLNode& element)
{
    CTouchPanel::serialize(parent, element);
    Grid grid;
    grid.SetGrid(kConnectors, 1);
    grid.SetRect(m_windowRect.Width(), m_windowRect.Height());
    grid.SetUpperOffset(kUpperOffset);
    grid.SetButtonSize(kButtonWidth, kButtonHeight);
    // The position in m_buttons matters: refresh takes index i as connector i, so the buttons must
    // be added in this order.
    for (int connector = 0; connector < kConnectors; ++connector) {
        GridInfo cell;
        cell.row = connector;
        cell.column = 0;
        ButtonPtr button(new CTouchButton);
        button->Create(L"", WS_CHILD | WS_VISIBLE, grid.GetPosition(cell), this, static_cast<UINT>(connector));
        button->SetStyle(kButtonStyle);
        button->SetType(CRoundButton2::ButtonType(kRadioButton));
        button->SetRadioGroup(kRadioGroup);
        m_buttons.push_back(std::move(button));
    }
}

// The caller's force value is ignored and true is passed on instead. The buttons are refreshed
// after the base class has done its part.
void CTouchPanelProbes::Show(int show, bool, CBitmap* background, bool notify)
{
    // The panel's picture is composed again on every call.
    CTouchPanel::Show(show, true, background, notify);
    if (show)
        refresh();
}

LRESULT CTouchPanelProbes::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW) {
        // Becoming visible refreshes at once and thereby starts the timer; both showing and hiding
        // are signalled as the check state, 1 or 0.
        const bool shown = wParam != 0;
        if (shown)
            refresh();
        ActionState::Signal(ActionStateInfo(L"Probe Selector", kCheckState), shown ? 1 : 0);
    } else if (message == WM_TIMER && wParam == kRefreshTimerId) {
        CWnd* parent = GetParent();
        // The parent is tested as well, and a tick that finds either of them hidden ends the
        // timer. Clearing m_refreshTimer records that none is running, until the next refresh sets
        // one.
        if (IsWindowVisible() && parent && parent->IsWindowVisible()) {
            refresh();
        } else {
            KillTimer(kRefreshTimerId);
            m_refreshTimer = 0;
        }
    }
    return CTouchPanel::WindowProc(message, wParam, lParam);
}

// Brings the three buttons up to date with the connectors and restarts the timer. It runs on show
// and on each timer tick, so a probe plugged in or removed appears without any action by the user.
void CTouchPanelProbes::refresh()
{
    Increment("Request Count", false, nullptr);
    // Without the selector and the collection no connector can be told: the
    // buttons are cleared rather than left showing an old probe.
    const CProbeSelector* selector = m_params->probeSelector;
    const CProbeCollection* probes = m_params->probeCollection;
    const std::size_t count = std::min<std::size_t>(kConnectors, m_buttons.size());
    // Without a selector each connector gets the id -1, so the loop below needs no separate case
    // for it.
    const std::array<int, kConnectors> ids =
        selector ? selector->getProbes(nullptr) : std::array<int, kConnectors>{-1, -1, -1};
    for (std::size_t i = 0; i < count; ++i) {
        CTouchButton& button = *m_buttons[i];
        const int connector = static_cast<int>(i);
        const KvzProbe* probe = probes ? probes->FindProbe(ids[i]) : nullptr;
        if (!probe) {
            showNoProbe(button, "touchscreen.panel.probes.unplugged");
        } else if (!utilsOrvena::IsProbeSupported(probe)) {
            showNoProbe(button, "touchscreen.panel.probes.unsupported");
        } else {
            ButtonAction action;
            // The two actions serve as storage for OnCommand: Push1 holds the probe id and Push2
            // the connector.
            action.Push1.actionParam = probe->getId();
            action.Push2.actionParam = connector;
            button.SetAction(action);
            const CString name(probe->getName().c_str());
            button.SetWindowText(name.str());
            button.SetName(CString(L"probe") + name);
            button.SetIcon(CString(probes->GetProbeIconPath(probe->getId()).c_str()),
                           static_cast<CRoundButton2::IconLocation>(button.GetButtonStyle()->iconLocation),
                           kIconColorKey);
            button.SetEnabled(1);
            button.SetCheck(selector->getCurrentConnector() == connector);
        }
    }
    if (!GetSafeHwnd())
        return;
    // The old timer is ended first, so the next tick comes a full period after this refresh,
    // whatever caused it.
    if (m_refreshTimer)
        KillTimer(m_refreshTimer);
    m_refreshTimer = SetTimer(kRefreshTimerId, kRefreshMs);
}

LRESULT CTouchPanelProbes::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CProbeSelector* selector = m_params->probeSelector;
    // The check comes before the base class call, so without a selector the press is not handled
    // at all.
    if (!selector)
        return 0;
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    const auto sender = reinterpret_cast<HWND>(lParam);
    for (const ButtonPtr& button : m_buttons) {
        // A missing sender must be skipped explicitly, since a button without a window would also
        // have a null handle and would match it.
        if (!sender || button->GetSafeHwnd() != sender)
            continue;
        const int probe = button->GetPush1().actionParam;
        const int connector = button->GetPush2().actionParam;
        // The selector is first asked for a setup equivalent on the new probe; if it has none, the
        // probe's default for the current application is used, with -1 standing for no
        // application.
        CString setup = selector->GetEquivalentSetup(probe);
        if (setup.IsEmpty()) {
            const int application = m_params->modeVariables ? m_params->modeVariables->GetAppID() : -1;
            setup = selector->GetDefaultSetup(probe, application);
        }
        selector->SelectConnectedProbe(connector, setup);
        // Sent after the selection, so that consumers that respond to it find the new probe
        // already selected.
        ISystemStateConsumer::m_onStateChangeSignal(kProbeSelected, false);
        break;
    }
    return result;
}
