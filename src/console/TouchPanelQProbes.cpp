/*
 * Shows what is plugged into each of three connectors and keeps one usable probe selected. The
 * buttons are made once in serialize, and AppSelectionChanged refills them in place; a show, a
 * timer tick and an application change from another page all end up there. m_followCurrent decides
 * whether the wanted selection comes from the system or from the checked button. Changes caused by
 * others are answered with a report, while the page's own refreshes stay silent unless a picked
 * probe has gone.
 */
#include "console/TouchPanelQProbes.h"

#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/PresetLists.h"
#include "commonui/ButtonAction.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/Grid.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/GuiMessages.h"
#include "sysutil/KvzProbe.h"
#include "variables/CProbeCollection.h"
#include "widgets/CProbeSelector.h"

#include <array>

namespace {

constexpr int kWizardProbesPanelType = 23;
constexpr int kQProbesDefaultStyle = 3;
constexpr int kQProbesDefaultType = 0;
constexpr int kQProbesUpperOffset = 40;
constexpr unsigned long kQProbesIconKey = 0xFFFFFF;
constexpr COLORREF kQProbesMessageColour = 0xFFEEEE;
constexpr UINT kQProbesMessageFormat = 0x10;

const TouchPanelRegistration g_wizardProbesRegistration(kWizardProbesPanelType, &MakeTouchPage<CTouchPanelQProbes>);

void clearWizardConnector(CTouchButton& button)
{
    // The empty caption doubles as the mark of a connector without a usable probe: the fallback
    // searches in AppSelectionChanged skip buttons that have none.
    button.SetWindowText(L"");
    button.SetIcon(CString(), CRoundButton2::IconNone, kQProbesIconKey);
    button.SetVisible(0);
    // A pulled probe must not stay the one wanted: plugged in again it
    // would take the selection back without anyone being told.
    button.SetCheck(false);
}

} // namespace

CTouchPanelQProbes::~CTouchPanelQProbes()
{
    if (m_timer && GetSafeHwnd())
        KillTimer(m_timer);
}

void CTouchPanelQProbes::serialize(CWnd* parent, const kvzXMLNode& element)
{
    CTouchPanel::serialize(parent, element);
    const kvzXMLNode buttons = element.getChildByName(L"Buttons", false);
    const int style = buttons.isValid() ? buttons.getAttributeInt(L"style", kQProbesDefaultStyle) : kQProbesDefaultStyle;
    const int type = buttons.isValid() ? buttons.getAttributeInt(L"type", kQProbesDefaultType) : kQProbesDefaultType;
    const int w = m_windowRect.Width();
    const int h = m_windowRect.Height();
    Grid grid;
    grid.SetGrid(kConnectors, 1);
    grid.SetUpperOffset(kQProbesUpperOffset);
    grid.SetRect(w, h);
    // The height keeps 70 pixels back, 40 of them for the upper offset: a 400 by 370 page gives
    // buttons of 350 by 100. The divisor 3 stands for the number of rows and has to change along
    // with kConnectors.
    grid.SetButtonSize(w - 50, (h - 70) / 3);
    for (int row = 0; row < kConnectors; ++row) {
        GridInfo cell;
        cell.row = row;
        cell.column = 0;
        ButtonPtr button(new CTouchButton);
        // The row is the control id, the index in m_buttons and the connector number at once.
        // Later code relies on this, so the order of the buttons must not change.
        button->Create(L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, grid.GetPosition(cell), this,
                       static_cast<UINT>(row));
        button->SetStyle(style);
        button->SetType(CRoundButton2::ButtonType(type));
        button->SetRadioGroup(kRadioGroup);
        button->SetVisible(1);
        m_buttons.push_back(std::move(button));
    }
}

void CTouchPanelQProbes::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (!show)
        return;
    Increment("Request Count", false, nullptr);
    // -1 with this page as caller turns following back on, so each show forgets an application
    // that another page had set.
    AppSelectionChanged(-1, this);
}

void CTouchPanelQProbes::AppSelectionChanged(int app, const void* caller)
{
    const bool own = caller == this;
    // The other two combinations leave the mode alone: a timer tick passes the stored application
    // with this page as caller, and a foreign -1 names no application.
    if (app == -1 && own)
        m_followCurrent = true;
    else if (app != -1 && !own)
        m_followCurrent = false;
    CModeVariableCollection* modes = m_params->modeVariables;
    // While following, the application passed in is replaced by the loaded one, so a tick also
    // picks up an application changed elsewhere.
    if (m_followCurrent && modes)
        app = modes->GetAppID();
    m_app = app;

    // The selection wanted: the system's while following it, else the last
    // checked button's.
    const CProbeSelector* selector = m_params->probeSelector;
    // The wanted selection has to be read before the loop below rewrites the checks and the stored
    // probe ids.
    int wantedConnector = -1;
    int wantedProbe = -1;
    if (m_followCurrent && selector) {
        wantedConnector = selector->getCurrentConnector();
        wantedProbe = selector->getCurrentProbe();
    } else {
        for (std::size_t i = 0; i < m_buttons.size(); ++i)
            if (m_buttons[i]->GetCheck()) {
                wantedConnector = static_cast<int>(i);
                wantedProbe = m_buttons[i]->GetPush1().actionParam;
            }
    }

    // One probe id per connector, with -1 throughout when there is no selector; the literal list
    // has to match kConnectors.
    const std::array<int, kConnectors> ids =
        selector ? selector->getProbes(nullptr) : std::array<int, kConnectors>{-1, -1, -1};
    const CProbeCollection* probes = m_params->probeCollection;
    int firstEligible = -1;
    int selected = -1;
    bool anyProbe = false;
    for (int i = 0; i < kConnectors && i < static_cast<int>(m_buttons.size()); ++i) {
        CTouchButton& button = *m_buttons[static_cast<std::size_t>(i)];
        const KvzProbe* probe = probes ? probes->FindProbe(ids[static_cast<std::size_t>(i)]) : nullptr;
        if (!probe || !utilsOrvena::IsProbeSupported(probe)) {
            clearWizardConnector(button);
            continue;
        }
        anyProbe = true;
        const bool visibleForApp = PresetUtility::IsApplicationVisible(probe, static_cast<clinicalApps>(m_app));
        // While following, a supported probe is never greyed, whatever its presets show for the
        // application.
        const bool eligible = m_followCurrent || visibleForApp;
        ButtonAction action;
        // Push1 keeps the probe id and Push2 the connector; the id is read back for the wanted
        // probe, for reports and on a press.
        action.Push1.actionParam = probe->getId();
        action.Push2.actionParam = i;
        button.SetAction(action);
        const CString name(probe->getName().c_str());
        button.SetName(CString(L"probe") + name);
        button.SetIcon(CString(probes->GetProbeIconPath(probe->getId()).c_str()),
                       static_cast<CRoundButton2::IconLocation>(button.GetButtonStyle()->iconLocation),
                       kQProbesIconKey);
        button.SetGray(!eligible);
        if (eligible && firstEligible < 0)
            firstEligible = i;
        const bool chosen = i == wantedConnector && eligible;
        button.SetCheck(chosen);
        if (chosen)
            selected = i;
        button.SetWindowText(name.str());
        button.SetVisible(1);
    }

    if (!anyProbe) {
        // Nothing usable is shown: an own refresh after the picked probe
        // went away says so too.
        const CApplication application(static_cast<clinicalApps>(m_app));
        const wchar_t* appName = application.getName();
        CRect place(5, 35, m_windowRect.Width() - 5, m_windowRect.Height() - 5);
        m_texts.AddText(L"message", GetStr("qtovix.wizard.appnotsupportedmsg", appName ? appName : L""), place,
                        L"Arial", 12, kQProbesMessageColour, kQProbesMessageFormat);
        // Another page always gets an answer. An own refresh reports the loss of a picked probe
        // once: clearing the connector removed its check, so the next tick finds wantedConnector
        // at -1.
        if (!own || (!m_followCurrent && wantedConnector >= 0))
            report(-1, -1, caller);
    } else {
        m_texts.RemoveText(L"message");
        // Example: another page sets an application that the wanted probe on connector 0 cannot
        // run but the one on connector 2 can. Connector 0 is greyed and unchecked, and 2 becomes
        // selected.
        if (selected < 0 && firstEligible >= 0) {
            selected = firstEligible;
        } else if (selected < 0) {
            // Nothing eligible: the wanted probe where it still is, else the
            // first probe shown.
            for (int i = 0; i < kConnectors && selected < 0; ++i) {
                const CTouchButton& button = *m_buttons[static_cast<std::size_t>(i)];
                if (wantedProbe != -1 && !button.GetWindowText().empty() &&
                    button.GetPush1().actionParam == wantedProbe)
                    selected = i;
            }
            for (int i = 0; i < kConnectors && selected < 0; ++i)
                if (!m_buttons[static_cast<std::size_t>(i)]->GetWindowText().empty())
                    selected = i;
        }
        // Needed for the fallbacks, which the loop above did not check; the button may be a greyed
        // one.
        if (selected >= 0)
            m_buttons[static_cast<std::size_t>(selected)]->SetCheck(true);
        // The page's own refresh tells nobody, unless the probe the user had
        // picked went away: the other pages must not go on with it.
        const bool pickedProbeGone = own && !m_followCurrent && wantedConnector >= 0 && selected != wantedConnector;
        if (!own || pickedProbeGone) {
            if (selected >= 0)
                report(selected, m_buttons[static_cast<std::size_t>(selected)]->GetPush1().actionParam, caller);
            else
                report(-1, -1, caller);
        }
    }
    restartTimer();
}

void CTouchPanelQProbes::report(int connector, int probeId, const void* caller)
{
    // The original caller is passed on instead of this page. A page that compares it with itself,
    // as CTouchPanelQApps does, then recognises the echo of its own change and does not announce
    // it again.
    m_updateSignal(GetName(), connector, probeId, caller ? caller : this);
}

void CTouchPanelQProbes::restartTimer()
{
    if (!GetSafeHwnd())
        return;
    // Each update starts the interval anew, so the next tick comes a full period after the latest
    // refresh, whoever caused it.
    if (m_timer)
        KillTimer(m_timer);
    m_timer = SetTimer(kRefreshTimerId, kRefreshMs);
}

LRESULT CTouchPanelQProbes::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kRefreshTimerId) {
        CWnd* parent = GetParent();
        if (IsPanelVisible() && parent && parent->IsWindowVisible()) {
            Increment("Request Count", false, nullptr);
            AppSelectionChanged(m_app, this);
        } else {
            // A tick that finds the page or its parent hidden ends the timer; the next show starts
            // it again through AppSelectionChanged. The zero keeps restartTimer and the destructor
            // from killing it twice.
            KillTimer(kRefreshTimerId);
            m_timer = 0;
        }
    }
    return CTouchPanel::WindowProc(message, wParam, lParam);
}

LRESULT CTouchPanelQProbes::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    if (!m_params->modeVariables)
        return 0;
    const auto sender = reinterpret_cast<HWND>(lParam);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        CTouchButton& button = *m_buttons[i];
        const bool pressed = sender && button.GetSafeHwnd() == sender;
        // The checks are set by hand for the whole group, because a later refresh may read the
        // wanted probe from them.
        button.SetCheck(pressed);
        if (pressed)
            m_updateSignal(GetName(), static_cast<int>(i), button.GetPush1().actionParam, this);
    }
    return result;
}
