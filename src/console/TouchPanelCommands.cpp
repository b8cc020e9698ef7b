/*
 * Turns button presses, knob turns and the mouse wheel into actions sent on the panel's action
 * signal, and lets panels and buttons show, hide or refresh other panels. AssignGUIControl must
 * have made the connections before a panel's signals can reach the others; the receiving panel
 * then looks up the caller's name in m_guiControls to decide what to do. The update methods share
 * a caller-supplied set that keeps a panel from being read twice, and LayoutShown carries check
 * states across a hide and show.
 */
#include "console/TouchPanel.h"

#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "variables/CAssignedVariableCollection.h"

namespace {

// GUI control values.
enum : int {
    // OnGUIControl compares these numbers with EGUIControl values cast to int, so they must stay
    // equal to that enum's.
    kShow = 0,
    kHide = 1,
    kShowWhenChecked = 2,
    kShowWhenOpen = 3,
    kShowWhenClosed = 4,
    kHideWhenChecked = 5,
    kHideWhenClosed = 6,
    kHideWhenOpen = 7,
    kShowToggle = 8,
};

// Panel update values.
constexpr int kAppChanged = 0;
constexpr int kProbeChanged = 1;

// An action counts only when both parts are set: a type of -1 or a negative action number means
// there is nothing to send.
bool isValidAction(const ActionInfo& info)
{
    return info.actionType != ActionType(-1) && info.action >= 0;
}

} // namespace

void CTouchPanel::sendAction(const ActionInfo& info)
{
    m_actionSignal(info);
}

void CTouchPanel::hideUnderRedrawGuard()
{
    // The helper is a local so that it lives until Show has returned and spans the whole hide.
    CTouchOverlay::RedrawHelper redraw(CTouchOverlay::peekInstance());
    Show(0, false, nullptr, true);
}

// A button without a window has a null handle, so a null argument could match it. Callers must
// turn away a null window first, as OnCommand does.
CTouchButton* CTouchPanel::buttonOf(HWND window) const
{
    for (const auto& button : m_buttons)
        if (button->GetSafeHwnd() == window)
            return button.get();
    return nullptr;
}

// Returns true whenever the sender is one of these three buttons, even if the page cannot move, so
// the caller does not go on to treat it as an ordinary button.
bool CTouchPanel::pageOrCloseCommand(HWND sender)
{
    if (m_nextButton && sender == m_nextButton->GetSafeHwnd()) {
        if (m_currentPage + 1 < GetPageCount()) {
            // OnPageChanging runs while m_currentPage still names the old page, and OnPageChange
            // after it names the new one. Swapping the steps would show each of them the wrong
            // page.
            OnPageChanging();
            ++m_currentPage;
            OnPageChange();
        }
        return true;
    }
    if (m_previousButton && sender == m_previousButton->GetSafeHwnd()) {
        if (m_currentPage > 0) {
            OnPageChanging();
            --m_currentPage;
            OnPageChange();
        }
        return true;
    }
    if (m_closeButton && sender == m_closeButton->GetSafeHwnd()) {
        hideUnderRedrawGuard();
        return true;
    }
    return false;
}

// Clears the other checked buttons of the pressed button's group; a negative group means it
// belongs to none. Only a plain radio button is checked here, not a radio push button.
void CTouchPanel::selectInRadioGroup(CTouchButton& pressed)
{
    const int group = pressed.GetRadioGroup();
    if (group >= 0) {
        for (const auto& other : m_buttons) {
            if (other.get() == &pressed || other->GetRadioGroup() != group || !other->GetCheck())
                continue;
            // The signal goes out while the other button is still checked. Its 0 is the unchecked
            // state and its false the notify flag.
            other->GetGUIControlSignal()(other->GetName(), 0, false);
            other->SetCheck(false);
        }
    }
    if (pressed.GetType() == kRadioButton)
        pressed.SetCheck(true);
}

LRESULT CTouchPanel::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = 0;
    const auto sender = reinterpret_cast<HWND>(lParam);
    if (!sender || pageOrCloseCommand(sender))
        return result;
    CTouchButton* button = buttonOf(sender);
    if (!button)
        return result;
    const int type = button->GetType();
    if (type == kRadioButton || type == kRadioPushButton)
        selectInRadioGroup(*button);
    ActionInfo info;
    // For these types a non-zero wParam gives the direction, and a value other than the two tested
    // sends nothing. With wParam 0 the press falls through to the ordinary push below.
    if ((type == kPushDragButton || type == kRockerButton) && wParam != 0) {
        if (wParam == CRoundButton2::Increment) {
            button->GetIncrement(info);
            sendAction(info);
        } else if (wParam == CRoundButton2::Decrement) {
            button->GetDecrement(info);
            sendAction(info);
        }
    } else if (type != kRadioButton) {
        button->GetPush1(info);
        sendAction(info);
        button->GetPush2(info);
        // The second push action is optional and is sent only if valid, whereas the first is sent
        // without this test.
        if (isValidAction(info))
            sendAction(info);
    }
    // Closing comes last, after the actions have gone out. It also happens for a plain radio
    // button, which sends no action of its own.
    if (m_info.closeOnSelect)
        hideUnderRedrawGuard();
    return result;
}

// A knob drives the checked button whose radio group equals the knob's number. The first visible
// match takes the turn and ends the search.
void CTouchPanel::KnobChangeEvent(int knob, int up)
{
    if (!GetSafeHwnd() || !IsWindowVisible())
        return;
    for (const auto& button : m_buttons) {
        if (button->GetRadioGroup() != knob || !button->GetCheck() || !button->IsWindowVisible())
            continue;
        ActionInfo info;
        if (up)
            button->GetIncrement(info);
        else
            button->GetDecrement(info);
        sendAction(info);
        return;
    }
}

// Finds its target by the same match of knob number and radio group as KnobChangeEvent, but sends
// the button's first push action.
void CTouchPanel::KnobPushEvent(int knob)
{
    if (!GetSafeHwnd() || !IsWindowVisible())
        return;
    for (const auto& button : m_buttons) {
        if (button->GetRadioGroup() != knob || !button->GetCheck() || !button->IsWindowVisible())
            continue;
        ActionInfo info;
        button->GetPush1(info);
        sendAction(info);
    }
}

// The wheel acts on the radio button under the pointer, checked or not; a delta of 0 counts as a
// push. The base handler runs in every case.
BOOL CTouchPanel::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    for (const auto& button : m_buttons) {
        if (button->GetType() != kRadioButton || !button->GetSafeHwnd())
            continue;
        CRect place;
        // GetWindowRect gives screen coordinates, so point must be in screen coordinates too.
        button->GetWindowRect(&place);
        if (!place.PtInRect(point))
            continue;
        ActionInfo info;
        if (delta > 0)
            button->GetIncrement(info);
        else if (delta < 0)
            button->GetDecrement(info);
        else
            button->GetPush1(info);
        sendAction(info);
        break;
    }
    return ITouchWnd::OnMouseWheel(flags, delta, point);
}

// Tells a caller which of its signals this panel listens to. In a pair, -1 marks an unused half:
// the pairs (0, -1) and (-1, 1) together set both flags. An unknown name leaves both false.
void CTouchPanel::RegisterUpdates(const CString& callerName, bool& gui, bool& update) const
{
    gui = false;
    update = false;
    const auto found = m_guiControls.find(callerName);
    if (found == m_guiControls.end())
        return;
    for (const GUIControlPair& pair : found->second) {
        gui = gui || pair.first != EGUIControl(-1);
        update = update || pair.second != EPanelUpdate(-1);
    }
}

void CTouchPanel::AssignGUIControl(const PanelList& panels)
{
    for (const auto& panel : panels) {
        if (!panel)
            continue;
        bool gui = false;
        bool update = false;
        // Each panel is asked about this panel's name, so only those whose description mentions it
        // get connected.
        panel->RegisterUpdates(m_info.name, gui, update);
        if (gui)
            m_guiControlSignal.connect(&panel->m_guiControlSlot);
        if (update)
            m_updateSignal.connect(&panel->m_updateSlot);
    }
    for (const auto& button : m_buttons)
        button->AssignGUIControl(panels);
}

void CTouchPanel::OnGUIControl(const CString& callerName, int state, bool notify)
{
    const auto found = m_guiControls.find(callerName);
    if (found == m_guiControls.end())
        return;
    // A copy: a panel shown here may read its element again.
    const std::vector<GUIControlPair> pairs = found->second;
    for (const GUIControlPair& pair : pairs) {
        CTouchOverlay::RedrawHelper redraw(CTouchOverlay::peekInstance());
        // An unused half of -1 matches no case and ends in default.
        switch (static_cast<int>(pair.first)) {
        case kShow: Show(1, false, nullptr, true); break;
        case kHide: Show(0, false, nullptr, true); break;
        case kShowWhenChecked:
        case kShowWhenOpen:
            if (state != 0)
                Show(1, false, nullptr, true);
            break;
        case kShowWhenClosed:
            if (state == 0)
                Show(1, false, nullptr, true);
            break;
        case kHideWhenChecked:
        case kHideWhenOpen:
            if (state != 0)
                Show(0, false, nullptr, true);
            break;
        case kHideWhenClosed:
            // This case passes on the caller's notify flag where the others pass true. A signal
            // with state 0 and notify false, as selectInRadioGroup sends, therefore hides the
            // panel with notify false.
            if (state == 0)
                Show(0, false, nullptr, notify);
            break;
        // The state is ignored, and a panel without a window counts as hidden, so it is shown.
        case kShowToggle: Show(GetSafeHwnd() && IsWindowVisible() ? 0 : 1, false, nullptr, true); break;
        default: break;
        }
    }
}

void CTouchPanel::OnUpdatePanel(const CString& callerName, int index, int value, const void* data)
{
    const auto found = m_guiControls.find(callerName);
    if (found == m_guiControls.end())
        return;
    // Copied for the same reason as in OnGUIControl: the handlers called below might change the
    // map.
    const std::vector<GUIControlPair> pairs = found->second;
    for (const GUIControlPair& pair : pairs) {
        if (static_cast<int>(pair.second) == kAppChanged)
            AppSelectionChanged(index, data);
        else if (static_cast<int>(pair.second) == kProbeChanged)
            ProbeSelectionChanged(index, value, data);
    }
}

// The caller passes one set through a whole round of updates, so a panel reached by several routes
// reads its variables once. A panel without assignments is skipped and not recorded.
void CTouchPanel::UpdateAll(std::set<const CTouchPanel*>& updated)
{
    if (updated.count(this) != 0 || !m_assignments)
        return;
    GetVariables();
    updated.insert(this);
}

// Shares the set with UpdateAll, so a panel already refreshed in this round is not read again for
// another variable.
void CTouchPanel::UpdateIfAssigned(const CVariableBase* variable, std::set<const CTouchPanel*>& updated)
{
    if (updated.count(this) != 0 || !m_assignments || !m_assignments->IsVariableAssigned(variable))
        return;
    GetVariables();
    updated.insert(this);
}

// With shown 0 it stores the check state of each radio push button under its name; otherwise it
// puts the stored states back. Panels without static buttons are left alone.
void CTouchPanel::LayoutShown(int shown)
{
    if (!m_info.staticButtons)
        return;
    for (const auto& button : m_buttons) {
        if (button->GetType() != kRadioPushButton)
            continue;
        if (shown == 0) {
            m_buttonStates[button->GetName()] = button->GetCheck();
            continue;
        }
        const auto stored = m_buttonStates.find(button->GetName());
        // A button with no stored state, or already in it, sends no signal, so only real changes
        // reach the connected panels.
        if (stored == m_buttonStates.end() || stored->second == button->GetCheck())
            continue;
        button->SetCheck(stored->second);
        const int state = stored->second ? 1 : 0;
        // A button stored as checked but now unchecked is checked again and sends state 1 with
        // notify true; the opposite case sends 0 and false.
        button->GetGUIControlSignal()(button->GetName(), state, state != 0);
    }
}
