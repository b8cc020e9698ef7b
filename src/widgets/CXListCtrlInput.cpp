// The interactive half of the extended list: presses, releases, hover and
// keys on the cells, the in-place editor and the drop list, and heading
// check boxes acting on their column.
#include "widgets/CXListCtrl.h"

#include "commonui/IStateChangeConsumer.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/InputMessages.h"
#include "widgets/CXCombo.h"
#include "widgets/CXEdit.h"
#include "widgets/WidgetsMessages.h"

#include <algorithm>
#include <cstdint>

namespace {

// Timers 1 to 5 are all handled in OnTimer, which kills each before acting on it, so they work as
// one-shot delays.
constexpr std::uintptr_t kUnlockTimer = 1;
constexpr std::uintptr_t kComboEscapeTimer = 2;
constexpr std::uintptr_t kComboCompleteTimer = 3;
constexpr std::uintptr_t kComboCopyTimer = 4;
constexpr std::uintptr_t kRetiredTimer = 5;
constexpr unsigned kComboTimerElapse = 50;
constexpr UINT kComboListId = 100;

// Accepting destroys the editor, which then loses the focus and asks to be
// accepted again; one accept at a time, process-wide.
bool g_xlistAccepting = false;

// Takes the low word as a signed 16-bit value, because client coordinates may be negative: an
// lParam of 0x0010FFF6 gives -10 here and 16 from pointY.
int pointItem(LPARAM lParam)
{
    return static_cast<short>(lParam & 0xFFFF);
}

int pointY(LPARAM lParam)
{
    return static_cast<short>((lParam >> 16) & 0xFFFF);
}

} // namespace

// Signals only on a change of state, so openEditor and retireEditor can call it freely without the
// consumer hearing the same state twice.
void CXListCtrl::raiseTextEntry(bool on)
{
    if (!m_bTextEntrySignalling || m_bTextEntryRaised == on)
        return;
    m_bTextEntryRaised = on;
    ISystemStateConsumer::m_onStateChangeSignal(eSystemTextInput, on);
}

bool CXListCtrl::rowEnabled(int item) const
{
    return GetListItemData(item) && GetEnabled(item, -1);
}

void CXListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    pressCell(flags, point);
}

// Shared by single presses and WM_LBUTTONDBLCLK. It only marks a button or box as pressed; the
// click takes effect in releaseCell. Editors and drop lists open on the press itself. The order of
// the tests decides for a cell with several kinds: box, drop list, editor, then button.
void CXListCtrl::pressCell(UINT flags, CPoint point)
{
    LVHITTESTINFO hit;
    hit.pt = point;
    SubItemHitTest(&hit);
    m_lastClicked = {hit.iItem, hit.iSubItem};
    XLISTCTRLDATA* data = cell(hit.iItem, hit.iSubItem);
    if (hit.iItem < 0 || !data) {
        // A press outside the cells dismisses an open drop list without taking its selection,
        // after the timer's delay.
        if (m_pCombo)
            SetTimer(kComboEscapeTimer, kComboTimerElapse);
        CListCtrl::OnLButtonDown(flags, point);
        return;
    }
    // A disabled cell swallows the press: the base class never sees it, so the native selection
    // does not move to that row.
    if (!data->bEnabled)
        return;
    if (!m_bAllowUserInput || !data->bAllowUserInput) {
        CListCtrl::OnLButtonDown(flags, point);
        return;
    }
    const int item = hit.iItem;
    const int sub = hit.iSubItem;
    if (CXCheckbox* box = boxOf(*data)) {
        // The pressed mark goes on before the base class sees the press, because releaseCell acts
        // only on a marked control and may be reached through a reflected NM_CLICK as well as
        // through OnLButtonUp.
        box->SetPressed(true);
        UpdateSubItem(item, sub);
        CListCtrl::OnLButtonDown(flags, point);
    } else if (data->bCombo) {
        CListCtrl::OnLButtonDown(flags, point);
        openComboList(item, sub);
    } else if (data->bEdit) {
        // The base handler runs first, so that any focus it takes is taken before the new editor
        // asks for it.
        CListCtrl::OnLButtonDown(flags, point);
        openEditor(item, sub);
    } else if (data->pButton) {
        // The base class is left out here; the row gets selected on release, in OnXButtonClicked.
        data->pButton->SetPressed(true);
        UpdateSubItem(item, sub);
    } else {
        CListCtrl::OnLButtonDown(flags, point);
    }
}

void CXListCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    LVHITTESTINFO hit;
    hit.pt = point;
    SubItemHitTest(&hit);
    // Posted rather than sent, so an open editor is cancelled only after this release has been
    // dealt with.
    if (releaseCell(hit.iItem, hit.iSubItem))
        PostMessage(LVM_CANCELEDITLABEL);
    CListCtrl::OnLButtonUp(flags, point);
}

// Completes the press begun in pressCell and returns true if a pressed control was found. Both
// OnLButtonUp and the NM_CLICK branch of WindowProc call it; the pressed mark is cleared first, so
// a second call for the same click finds nothing to do and the click is reported once.
bool CXListCtrl::releaseCell(int item, int sub)
{
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data)
        return false;
    if (data->pButton && data->pButton->IsPressed()) {
        data->pButton->SetPressed(false);
        UpdateSubItem(item, sub);
        OnXButtonClicked(item, sub);
        return true;
    }
    if (data->pCheckbox && data->pCheckbox->IsPressed()) {
        data->pCheckbox->SetPressed(false);
        // Unchecked becomes checked and every other state becomes unchecked: 0 gives 1, while 1
        // and 2 give 0.
        data->pCheckbox->SetCheck(data->pCheckbox->GetCheck() == 0 ? 1 : 0);
        data->bModified = 1;
        m_bListModified = 1;
        // Sent once the new state is in place, so the receiver reads the result of the click.
        // After this only the indices are used, not data, because the receiver may alter the rows.
        SendRegisteredMessage(WM_XLISTCTRL_CHECKBOX_CLICKED, item, sub);
        headerBoxFollowsColumn(sub);
        UpdateSubItem(item, sub);
        return true;
    }
    if (data->pRadio && data->pRadio->IsPressed()) {
        data->pRadio->SetPressed(false);
        // Clicking a checked radio does nothing but redraw it unless m_bAllowDeselect is set; with
        // it set, 1 becomes 0. An unchecked one is checked either way.
        if (data->pRadio->GetCheck() != 1 || m_bAllowDeselect) {
            checkRadio(item, sub, data->pRadio->GetCheck() == 0 ? 1 : 0, true);
            data->bModified = 1;
            m_bListModified = 1;
            SendRegisteredMessage(WM_XLISTCTRL_RADIO_CLICKED, item, sub);
        }
        UpdateSubItem(item, sub);
        return true;
    }
    return false;
}

// Keeps the heading box in step after a single cell was toggled: with 5 rows, 5 checked cells give
// state 1 and 4 give state 0. A heading in state 2 is left alone.
void CXListCtrl::headerBoxFollowsColumn(int sub)
{
    if (GetHeaderCheckedState(sub) == 2)
        return;
    SetHeaderCheckedState(sub, CountCheckedItems(sub) == GetItemCount() ? 1 : 0);
}

void CXListCtrl::OnXButtonClicked(int item, int sub)
{
    // Tested again here because WM_XBUTTON_CLICKED reaches this method without passing through
    // pressCell.
    if (!GetEnabled(item, sub))
        return;
    SendRegisteredMessage(WM_XLISTCTRL_BUTTON_CLICKED, item, sub);
    SelectOnly(item);
    SetFocus();
}

// The hot controls are remembered as row and column, not as pointers, and looked up afresh, so a
// cell that has gone is simply skipped. Clearing the pressed mark too means that a press carried
// over to another button or box cell is dropped, and releasing there triggers nothing.
void CXListCtrl::resetHot()
{
    for (auto* hot : {&m_hotButton, &m_hotBox}) {
        XLISTCTRLDATA* data = cell(hot->first, hot->second);
        CXControl* control = nullptr;
        if (data)
            control = hot == &m_hotButton ? static_cast<CXControl*>(data->pButton.get()) : boxOf(*data);
        if (control) {
            control->SetHot(false);
            control->SetPressed(false);
            UpdateSubItem(hot->first, hot->second);
        }
        *hot = {-1, -1};
    }
}

void CXListCtrl::OnMouseMove(UINT flags, CPoint point)
{
    LVHITTESTINFO hit;
    hit.pt = point;
    SubItemHitTest(&hit);
    XLISTCTRLDATA* data = cell(hit.iItem, hit.iSubItem);
    if (!data) {
        resetHot();
        CListCtrl::OnMouseMove(flags, point);
        return;
    }
    if (data->bEnabled) {
        CRect cellRect;
        GetSubItemRect(hit.iItem, hit.iSubItem, LVIR_BOUNDS, cellRect);
        const std::pair<int, int> here{hit.iItem, hit.iSubItem};
        // A button is hot across the full width of its cell, while a check box or radio is hot
        // only inside its drawn box. The cell is redrawn only when the hot state flips, not on
        // each move.
        if (data->pButton) {
            const bool inside = point.x >= cellRect.left && point.x < cellRect.right;
            if (m_hotButton != here)
                resetHot();
            if (data->pButton->IsHot() != inside) {
                data->pButton->SetHot(inside);
                UpdateSubItem(hit.iItem, hit.iSubItem);
            }
            m_hotButton = here;
        } else if (CXCheckbox* box = boxOf(*data)) {
            const bool inside = boxRect(hit.iItem, hit.iSubItem, *data).PtInRect(point);
            if (m_hotBox != here)
                resetHot();
            if (box->IsHot() != inside) {
                box->SetHot(inside);
                UpdateSubItem(hit.iItem, hit.iSubItem);
            }
            m_hotBox = here;
        }
    }
    CListCtrl::OnMouseMove(flags, point);
}

BOOL CXListCtrl::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    // Scrolling would move the cell away from under the editor or drop list, so both are closed
    // first, keeping what was typed or chosen.
    if (m_pEdit)
        acceptEdit();
    if (m_pCombo)
        closeComboList(true, true);
    return CListCtrl::OnMouseWheel(flags, delta, point);
}

// Lets the base class move the selection, then corrects it if it landed on a disabled row by
// searching on in the direction of the key. With rows 2 and 3 disabled, Up from row 4 lands on 3,
// passes 2 and selects 1.
void CXListCtrl::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    const int before = GetNextItem(-1, LVNI_SELECTED);
    CListCtrl::OnKeyDown(key, repeatCount, flags);
    const int now = GetNextItem(-1, LVNI_SELECTED);
    if (now < 0 || rowEnabled(now))
        return;
    int found = -1;
    const int count = GetItemCount();
    if (key == VK_UP || key == VK_PRIOR) {
        for (int i = now - 1; i >= 0 && found < 0; --i)
            if (rowEnabled(i))
                found = i;
        for (int i = 1; i < count && found < 0; ++i)
            if (i != before && rowEnabled(i))
                found = i;
    } else if (key == VK_DOWN || key == VK_NEXT) {
        for (int i = now + 1; i < count && found < 0; ++i)
            if (rowEnabled(i))
                found = i;
        for (int i = count - 2; i >= 0 && found < 0; --i)
            if (i != before && rowEnabled(i))
                found = i;
    }
    // Keys other than the four above, or a search without result, put the selection back where it
    // was; if nothing was selected before, it stays as the base class left it.
    const int select = found >= 0 ? found : before;
    if (select < 0)
        return;
    SelectOnly(select);
    EnsureVisible(select, false);
}

// ---- in-place editor ----

void CXListCtrl::openEditor(int item, int sub)
{
    // The editor is 4 pixels narrower than its column, so a width of 5 is the least that leaves
    // anything to type in.
    if (GetColumnWidth(sub) < 5)
        return;
    if (!EnsureVisible(item, true))
        return;
    CRect row;
    // LVIR_BOUNDS spans the whole row, so the cell's left edge is found by adding the widths of
    // the columns before it.
    CListCtrl::GetItemRect(item, &row, LVIR_BOUNDS);
    CRect client;
    GetClientRect(&client);
    int left = row.left;
    for (int c = 0; c < sub; ++c)
        left += GetColumnWidth(c);
    // Scroll takes a relative distance: a cell starting at -30 scrolls back by 30. The row's
    // rectangle moves with it, so the left edge has to be worked out again.
    if (left < 0 || left > client.right) {
        Scroll(CSize(left, 0));
        CListCtrl::GetItemRect(item, &row, LVIR_BOUNDS);
        left = row.left;
        for (int c = 0; c < sub; ++c)
            left += GetColumnWidth(c);
    }
    // Inset by 2 pixels on each side and cut off at the client edge: a column 100 wide starting at
    // 50 gives an editor from 52 to 148.
    CRect rect(left + 2, row.top, std::min(left + 2 + GetColumnWidth(sub) - 4, client.right), row.bottom + 1);
    m_strInitialString = GetItemText(item, sub).c_str();
    // An Escape during the previous edit leaves this set, and acceptEdit would refuse the new
    // editor's text if it stayed so.
    m_bEditCancelled = false;
    m_pEdit.reset();
    const int format = GetColumnFormat(sub);
    DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE;
    if (format == LVCFMT_RIGHT)
        style |= ES_RIGHT;
    else if (format == LVCFMT_CENTER)
        style |= ES_CENTER;
    auto edit = std::make_unique<CXEdit>(this, m_strInitialString, m_crWindowText, m_crWindow,
                                         m_bTextEntrySignalling);
    if (!edit->Create(style, rect, this, CXEdit::kControlId))
        return;
    raiseTextEntry(true);
    std::wstring text = m_strInitialString.str();
    // A nonzero answer is the parent's veto. m_pEdit is still empty at this point, so the window
    // is destroyed here directly and the text-entry signal is taken back.
    if (notifyLabelEdit(LVN_BEGINLABELEDITW, item, sub, &text) != 0) {
        edit->DestroyWindow();
        raiseTextEntry(false);
        return;
    }
    m_editCell = {item, sub};
    m_pEdit = std::move(edit);
    m_pEdit->SetFocus();
}

// Tells the parent about the start or end of an edit and returns its answer. The notice points
// straight into the caller's string, so characters the parent overwrites change that string; a
// null text marks a cancelled edit.
LRESULT CXListCtrl::notifyLabelEdit(UINT code, int item, int sub, std::wstring* text)
{
    NMLVDISPINFOW notice;
    notice.item.mask = LVIF_TEXT;
    notice.item.iItem = item;
    notice.item.iSubItem = sub;
    if (text) {
        notice.item.pszText = text->data();
        notice.item.cchTextMax = static_cast<int>(text->size());
    }
    return NotifyParent(notice.hdr, code);
}

void CXListCtrl::FinishEditing()
{
    acceptEdit();
}

// Commits the open editor. Loss of focus, the mouse wheel and FinishEditing lead here, so it must
// tolerate having no editor or one that is already being closed or cancelled.
void CXListCtrl::acceptEdit()
{
    if (m_bEditCancelled || g_xlistAccepting || !m_pEdit || !m_pEdit->GetSafeHwnd())
        return;
    g_xlistAccepting = true;
    const auto [item, sub] = m_editCell;
    std::wstring text = m_pEdit->GetWindowText();
    // The answer is ignored, so the parent cannot refuse the text, but it can overwrite characters
    // in it before the text goes into the cell.
    notifyLabelEdit(LVN_ENDLABELEDITW, item, sub, &text);
    retireEditor();
    SetItemText(item, sub, text.c_str());
    if (text != m_strInitialString.str()) {
        SetModified(item, sub, true);
        m_bListModified = 1;
    }
    UpdateSubItem(item, sub);
    // Cleared before the final message, so that the receiver can open and accept another edit from
    // its handler. A return added between setting and clearing this flag would block all later
    // accepts.
    g_xlistAccepting = false;
    SendRegisteredMessage(WM_XLISTCTRL_EDIT_END, item, sub, true);
}

// Needs an open editor, which its callers check. m_pEdit is emptied before the window is
// destroyed, so a loss of focus reported during destruction finds nothing to accept.
void CXListCtrl::retireEditor()
{
    // The editor may be telling the list from inside its own handler; its
    // window goes now, the object once that handler has returned.
    std::unique_ptr<CXEdit> edit = std::move(m_pEdit);
    edit->DestroyWindow();
    m_retiredEditors.push_back(std::move(edit));
    SetTimer(kRetiredTimer, 0);
    raiseTextEntry(false);
}

void CXListCtrl::cancelEdit()
{
    // Clicks on button, check-box and radio cells end up here too; with no
    // editor open there is nothing to cancel and the last edited cell must
    // keep its colours.
    if (!m_pEdit)
        return;
    const auto [item, sub] = m_editCell;
    // No text is passed, to tell the parent of a cancel. The cell gets its initial text back, and
    // neither the modified marks nor WM_XLISTCTRL_EDIT_END follow.
    notifyLabelEdit(LVN_ENDLABELEDITW, item, sub, nullptr);
    retireEditor();
    SetItemText(item, sub, m_strInitialString);
    UpdateSubItem(item, sub);
}

// ---- drop list ----

void CXListCtrl::openComboList(int item, int sub)
{
    XLISTCTRLDATA* data = cell(item, sub);
    if (!data || !data->bEnabled || GetColumnWidth(sub) <= 4)
        return;
    // One drop list at a time: an earlier one closes and its selection is discarded.
    closeComboList(false, false);
    auto combo = std::make_unique<CXCombo>(this);
    if (m_nComboScrollBarWidth > 0)
        combo->SetDropScrollWidth(m_nComboScrollBarWidth);
    CRect rect;
    GetSubItemRect(item, sub, LVIR_BOUNDS, rect);
    rect.top -= 1;
    rect.left += 1;
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    // The list is a popup window, so it is placed in screen coordinates, not in those of this
    // control.
    ClientToScreen(&topLeft);
    ClientToScreen(&bottomRight);
    rect = CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    if (!combo->CreateEx(0, CAdvComboBox::kClassName, L"", WS_POPUP | WS_VISIBLE | CBS_DROPDOWNLIST, rect, this,
                         kComboListId))
        return;
    m_comboCell = {item, sub};
    m_rectComboList = rect;
    // Holds back painting while the list is filled. The lock outlives this method and is released
    // by the timer, which is started only if the lock was obtained.
    if (LockWindowUpdate())
        SetTimer(kUnlockTimer, kComboTimerElapse);
    // Empty strings in the cell's choices are skipped, so a blank entry appears only when
    // m_bAllowDeselect adds one; choosing it empties the cell.
    if (data->psa)
        for (int i = 0; i < data->psa->GetSize(); ++i)
            if (!data->psa->GetAt(i).IsEmpty())
                combo->AddString(data->psa->GetAt(i));
    if (m_bAllowDeselect)
        combo->AddString(L"");
    combo->SetMaxVisibleItems(data->nComboListHeight);
    std::wstring text = GetItemText(item, sub);
    // An initial selection in range is used once, as a check on the cell's text. With choices A
    // and B, a cell holding C is emptied; the index then becomes -1, so later openings leave the
    // text as it is.
    if (data->nInitialComboSel >= 0 && data->nInitialComboSel < combo->GetCount()) {
        if (combo->FindStringExact(-1, text.c_str()) < 0) {
            text.clear();
            CListCtrl::SetItemText(item, sub, L"");
        }
        data->nInitialComboSel = -1;
    }
    if (!text.empty())
        combo->SelectString(-1, text.c_str());
    m_pCombo = std::move(combo);
    m_pCombo->ShowDropDown(true);
    // Taken after the possible emptying above, since closeComboList compares the choice with it to
    // decide whether the cell was modified. The in-place editor uses the same field.
    m_strInitialString = text.c_str();
}

// With take, the selected entry is written to the cell; with notify as well, a changed text is
// marked modified and the parent is told, even if the same entry was chosen again. Notify has no
// effect without take.
void CXListCtrl::closeComboList(bool take, bool notify)
{
    if (!m_pCombo)
        return;
    const auto [item, sub] = m_comboCell;
    // Moved out first, so a nested call made while the message below is handled finds no open list
    // and returns.
    std::unique_ptr<CXCombo> combo = std::move(m_pCombo);
    const int selected = combo->GetCurSel();
    // The row may have been removed while the list was open, so the cell is looked up again.
    if (take && selected >= 0 && cell(item, sub)) {
        CString chosen;
        combo->GetLBText(selected, chosen);
        SetItemText(item, sub, chosen);
        if (notify) {
            if (chosen.str() != m_strInitialString.str()) {
                SetModified(item, sub, true);
                m_bListModified = 1;
            }
            SendRegisteredMessage(WM_XLISTCTRL_COMBO_SELECTION, item, sub);
        }
    }
    UpdateSubItem(item, sub);
    combo->SetOwner(nullptr);
    combo->DestroyWindow();
}

void CXListCtrl::OnTimer(std::uintptr_t id)
{
    // A window timer repeats until killed, so each case kills its own before doing work that may
    // send messages.
    switch (id) {
    case kUnlockTimer:
        KillTimer(id);
        UnlockWindowUpdate();
        return;
    case kComboEscapeTimer:
        KillTimer(id);
        closeComboList(false, false);
        return;
    case kComboCompleteTimer:
        KillTimer(id);
        closeComboList(true, true);
        return;
    case kRetiredTimer:
        KillTimer(id);
        m_retiredEditors.clear();
        return;
    case kComboCopyTimer:
        KillTimer(id);
        closeComboList(true, false);
        return;
    default:
        CListCtrl::OnTimer(id);
    }
}

// Drops an open list or editor without writing to the cell or notifying the parent. Used when the
// control is hidden or destroyed.
void CXListCtrl::Cleanup()
{
    if (m_pCombo) {
        std::unique_ptr<CXCombo> combo = std::move(m_pCombo);
        combo->SetOwner(nullptr);
        combo->DestroyWindow();
    }
    if (m_pEdit) {
        // Keeps a loss of focus during the editor's destruction from being taken as an accept.
        m_bEditCancelled = true;
        retireEditor();
    }
}

// ---- heading check boxes ----

void CXListCtrl::onHeaderCheckbox(int col)
{
    // Sent before anything changes, with row -1 standing for the heading. The state is read only
    // afterwards, so a change the receiver makes to it counts.
    SendRegisteredMessage(WM_XLISTCTRL_CHECKBOX_CLICKED, -1, col);
    const int state = GetHeaderCheckedState(col);
    if (state == 2)
        return;
    const int now = state == 1 ? 0 : 1;
    SetHeaderCheckedState(col, now);
    for (int i = 0; i < GetItemCount(); ++i) {
        XLISTCTRLDATA* data = cell(i, col);
        // Cells without a check box and boxes in state 2 keep their state.
        if (!data || !data->pCheckbox || data->pCheckbox->GetCheck() == 2)
            continue;
        data->pCheckbox->SetCheck(now);
        data->bModified = 1;
        m_bListModified = 1;
    }
    if (m_bListModified)
        Invalidate();
}

void CXListCtrl::OnDestroy()
{
    // Child windows go first, then the cell data, while the base class still has its rows to
    // count.
    Cleanup();
    for (int i = 0; i < GetItemCount(); ++i)
        freeCells(i);
    CListCtrl::OnDestroy();
}

LRESULT CXListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Message 0 goes straight to the base class, so it cannot match any of the identifiers
    // compared below.
    if (message == 0)
        return CListCtrl::WindowProc(message, wParam, lParam);
    if (message == WM_XEDIT_KILL_FOCUS) {
        acceptEdit();
        return 0;
    }
    if (message == WM_XEDIT_VK_ESCAPE) {
        // Set before cancelEdit, which notifies the parent and destroys the window; a loss of
        // focus along the way must not accept the text.
        if (m_pEdit)
            m_bEditCancelled = true;
        cancelEdit();
        return 0;
    }
    if (message == WM_XCOMBOLIST_COMPLETE) {
        // closeComboList destroys the drop list, so it runs from a timer and not while the list
        // may still be sending this message.
        SetTimer(kComboCompleteTimer, kComboTimerElapse);
        return 0;
    }
    if (message == WM_XCOMBOLIST_VK_ESCAPE) {
        // The drop list tells Escape on the key and again on its character;
        // both start the same one-shot timer.
        SetTimer(kComboEscapeTimer, kComboTimerElapse);
        return 0;
    }
    if (message == WM_XBUTTON_CLICKED) {
        OnXButtonClicked(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
        return 0;
    }
    if (message == WM_XHEADERCTRL_CHECKBOX_CLICKED) {
        onHeaderCheckbox(static_cast<int>(lParam));
        return 0;
    }
    switch (message) {
    case LVM_CANCELEDITLABEL:
        if (m_pEdit)
            m_bEditCancelled = true;
        cancelEdit();
        return 0;
    case LVM_GETEDITCONTROL:
        return m_pEdit ? reinterpret_cast<LRESULT>(m_pEdit->GetSafeHwnd()) : 0;
    case WM_SYSCOLORCHANGE:
        refreshColors();
        Invalidate();
        break;
    // The drop list is a popup of its own and would not disappear along with this control.
    case WM_SHOWWINDOW:
        if (!wParam)
            Cleanup();
        break;
    // The second press of a quick pair arrives as a double click; treating it as a plain press
    // lets fast clicking toggle a box each time.
    case WM_LBUTTONDBLCLK:
        pressCell(static_cast<UINT>(wParam), CPoint(pointItem(lParam), pointY(lParam)));
        return 0;
    case WM_RBUTTONDOWN: {
        LVHITTESTINFO hit;
        hit.pt = CPoint(pointItem(lParam), pointY(lParam));
        SubItemHitTest(&hit);
        if (const XLISTCTRLDATA* data = cell(hit.iItem, hit.iSubItem); data && !data->bEnabled)
            return 0;
        break;
    }
    case OCM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        // The list view may report a click this way instead of passing on the button release, so a
        // pressed control is completed here too.
        if (hdr && hdr->code == NM_CLICK) {
            const auto* click = reinterpret_cast<const NMLISTVIEW*>(lParam);
            if (releaseCell(click->iItem, click->iSubItem))
                PostMessage(LVM_CANCELEDITLABEL);
        }
        return 0;
    }
    default:
        break;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}
