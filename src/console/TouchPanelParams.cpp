/*
 * Shows one set of mode buttons at a time and sends the pressed button's action out through
 * m_actionSignal. The sets are read from the Modes element under their names; layoutName derives
 * the wanted name from m_mode and m_frozen, and refresh swaps the sets. The state handlers call
 * refresh directly, or call Show, mostly with the answer of visibleByState, and Show refreshes
 * whenever the panel is to appear.
 */
#include "console/TouchPanelParams.h"

#include "Reporting/CReportOverlay.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "foundation/kvzXMLNode.h"
#include "studyreview/CStudyreviewWnd.h"

namespace {

constexpr int kParamsPanelType = 17;
constexpr const wchar_t* kPresetsTab = L"btnPresetsTab";
constexpr UserMode kImagingUserMode = UserMode(0);
constexpr UserMode kMeasurementsUserMode = UserMode(1);
constexpr UserMode kArrowsUserMode = UserMode(3);

const TouchPanelRegistration g_paramsRegistration(kParamsPanelType, &MakeTouchPage<CTouchPanelParams>);

bool isRadio(int type)
{
    return type == CTouchPanel::kRadioButton || type == CTouchPanel::kRadioPushButton;
}

} // namespace

// The sets hold plain pointers to buttons owned by m_buttons, so they are dropped here, before the
// base class destroys the buttons.
CTouchPanelParams::~CTouchPanelParams()
{
    m_modeButtons.clear();
}

void CTouchPanelParams::serialize(CWnd* parent, const kvzXMLNode& element)
{
    CTouchPanel::serialize(parent, element);
    const kvzXMLNode modes = element.getChildByName(L"Modes", false);
    if (modes.isValid())
        readModes(modes);
}

void CTouchPanelParams::readModes(const kvzXMLNode& modes)
{
    const int style = modes.getAttributeInt(L"style", 0);
    const auto type = static_cast<CRoundButton2::ButtonType>(modes.getAttributeInt(L"type", 0));
    for (kvzXMLNode set = modes.getFirstChild(); set.isValid(); ++set) {
        ButtonSet& buttons = m_modeButtons[CString(set.getAttribute(L"name", L"").c_str())];
        // The buttons of an earlier set of that name stay in the panel's list.
        buttons.clear();
        for (kvzXMLNode child = set.getFirstChild(); child.isValid(); ++child) {
            ButtonPtr button(new CTouchButton);
            button->serialize(child, type, style);
            button->CreateButton(m_props.grid.GetPosition(button->GetInfo().cell), this);
            button->SetRadioGroup(kKnobGroup);
            // The plain pointer stays valid after the move below and when the list grows, because
            // only the owning pointers move, not the buttons.
            buttons.push_back(button.get());
            m_buttons.push_back(std::move(button));
        }
    }
}

void CTouchPanelParams::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (show)
        refresh();
}

CString CTouchPanelParams::layoutName() const
{
    return CTouchOverlay::getInstance()->GetLayoutName(m_mode, m_frozen);
}

// All sets are first shrunk to nothing, so a layout name without a set leaves no mode button on
// screen.
void CTouchPanelParams::refresh()
{
    const CString name = layoutName();
    for (auto& [setName, buttons] : m_modeButtons)
        for (CTouchButton* button : buttons) {
            // A set off screen keeps no check: the knob follows the checked
            // button, and only the buttons on screen may take it.
            button->SetCheck(false);
            if (button->GetSafeHwnd())
                button->MoveWindow(0, 0, 0, 0, false);
        }
    const auto found = m_modeButtons.find(name);
    if (found == m_modeButtons.end())
        return;
    CTouchButton* chosen = nullptr;
    bool chosenIsPresetsTab = false;
    for (CTouchButton* button : found->second) {
        if (button->GetSafeHwnd()) {
            const CRect place = m_props.grid.GetPosition(button->GetInfo().cell);
            button->MoveWindow(place.left, place.top, place.Width(), place.Height(), false);
        }
        // The presets tab, when asked for, replaces even a default button found before it;
        // otherwise the first button with a default check wins.
        if (m_selectPresetsTab && !chosenIsPresetsTab && button->GetName() == CString(kPresetsTab)) {
            chosen = button;
            chosenIsPresetsTab = true;
        } else if (!chosen && button->GetDefaultCheck()) {
            chosen = button;
        }
    }
    if (!chosen || !m_params->modeVariables || !chosen->GetSafeHwnd())
        return;
    chosen->SetCheck(true);
    // SendMessage runs OnCommand before it returns, so a refresh acts like a press: the chosen
    // button's action is sent out each time.
    SendMessage(WM_COMMAND, 0, reinterpret_cast<LPARAM>(chosen->GetSafeHwnd()));
}

LRESULT CTouchPanelParams::OnCommand(WPARAM, LPARAM lParam)
{
    const LRESULT result = 0;
    const auto sender = reinterpret_cast<HWND>(lParam);
    // Only the set of the current layout is searched, so a button of another set sends nothing.
    const auto found = m_modeButtons.find(layoutName());
    if (!sender || found == m_modeButtons.end())
        return result;
    const ButtonSet& buttons = found->second;
    for (CTouchButton* button : buttons) {
        if (button->GetSafeHwnd() != sender)
            continue;
        if (isRadio(button->GetType())) {
            button->SetCheck(true);
            for (CTouchButton* other : buttons)
                if (other != button && other->GetRadioGroup() == button->GetRadioGroup())
                    other->SetCheck(false);
        }
        ActionInfo info;
        button->GetPush1(info);
        m_actionSignal(info);
        break;
    }
    return result;
}

bool CTouchPanelParams::blockedByReview() const
{
    // Only the console types listed can be blocked, and there the review window must be running
    // while the report is closing.
    switch (utilsOrvena::GetConsoleType()) {
    case eConsoleVelmora:
    case eConsoleWQZ:
    case eConsoleJXB:
    case eConsoleTellun: break;
    default: return false;
    }
    return m_params->reviewWnd && m_params->reviewWnd->IsGUIRunning() && m_params->reportOverlay &&
           m_params->reportOverlay->IsReportClosing();
}

bool CTouchPanelParams::visibleByState() const
{
    // Arrows mode shows the panel even when a review would block it in imaging mode. A busy
    // activity hides it in both.
    const bool byMode = (m_userMode == kImagingUserMode && !blockedByReview()) || m_userMode == kArrowsUserMode;
    return byMode && !(m_params->activity && m_params->activity->IsBusy());
}

void CTouchPanelParams::OnStateChange(imagingMode mode, bool)
{
    m_mode = mode;
    refresh();
}

void CTouchPanelParams::OnStateChange(UserMode mode, UserModeParam flag)
{
    if (flag != eUserModeEntered)
        return;
    m_userMode = mode;
    Show(visibleByState(), false, nullptr, true);
    // The panel has just been hidden, as visibleByState accepts only modes 0 and 3. The flag
    // therefore takes effect at the next refresh, which looks up the frozen layout.
    if (mode == kMeasurementsUserMode)
        m_frozen = true;
}

void CTouchPanelParams::OnStateChange(ESystemStateChange change, bool value)
{
    // Change 18 asks for the presets tab and change 4 uses the request up; the flag is cleared
    // only after refresh has read it. Change 7 stores the frozen state before Show, because the
    // layout name depends on it.
    switch (static_cast<int>(change)) {
    case 4:
        if (m_selectPresetsTab)
            refresh();
        m_selectPresetsTab = false;
        break;
    case 7:
        m_frozen = value;
        Show(visibleByState(), false, nullptr, true);
        break;
    case 8:
    case 12:
    case 13: Show(value ? 0 : visibleByState(), false, nullptr, true); break;
    case 9:
    case 10: refresh(); break;
    case 18: m_selectPresetsTab = true; break;
    default: break;
    }
}

void CTouchPanelParams::OnStateChange(EAppStateChange change, const StateChangeInfo& info)
{
    if (change < 1 || change > 4)
        return;
    // A phase other than opened or closed leaves the panel as it is.
    if (info.phase == StateChangeInfo::eOpened)
        Show(0, false, nullptr, true);
    else if (info.phase == StateChangeInfo::eClosed)
        Show(visibleByState(), false, nullptr, true);
}
