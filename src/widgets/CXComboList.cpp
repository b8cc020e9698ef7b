/*
 * Runs a drop-down list whose rows and scroll bar are two child windows that report back to the
 * window holding them. Keys are caught in PreTranslateMessage before the list sees them, mouse
 * releases and scroll requests come in through listButtonReleased and scrollRequested, and what
 * concerns the owner goes out through notifyOwner. OnCreate makes the children at a provisional
 * size; the first Show gives them their real places, so the window must exist before Show is
 * called.
 */
#include "widgets/CXComboList.h"

#include "platform/gui/CDC.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "widgets/WidgetsMessages.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace {

constexpr std::uintptr_t kComboListTimer = 1;
constexpr unsigned kComboListTimerMs = 80;
constexpr int kComboListFrame = 4;
constexpr int kComboListFocusLossesToClose = 3;

// The rows: each entry's text, the selected one highlighted; a released
// button tells the drop-down window.
class ComboListRows : public CListBox {
public:
    explicit ComboListRows(CXComboList* owner) : m_owner(owner) {}

protected:
    void DrawItem(DRAWITEMSTRUCT* item) override
    {
        CDC& dc = *item->pDC;
        const bool selected = (item->itemState & ODS_SELECTED) != 0;
        // The highlight fills the whole row, so a change of selection needs no separate erasing of
        // the old colour.
        dc.FillSolidRect(item->rcItem, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        const COLORREF oldInk = dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        CFont* oldFont = dc.SelectObject(GetFont());
        CRect text = item->rcItem;
        text.left += 2;
        dc.DrawText(GetText(static_cast<int>(item->itemID)), text, DT_SINGLELINE | DT_VCENTER);
        dc.SelectObject(oldFont);
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldInk);
    }
    void OnLButtonUp(UINT flags, CPoint point) override
    {
        CListBox::OnLButtonUp(flags, point);
        // Told last, after the base class has finished with the click, because the owner handles
        // the message before this call returns.
        m_owner->listButtonReleased();
    }
    void OnLButtonDown(UINT flags, CPoint point) override
    {
        // Selects the row under the pointer at the press: with row 3 on top, rows 16 high and y =
        // 40, it is 3 + 40 / 16 = 5. A press below the last row leaves the selection alone, and a
        // height of 0 is kept out of the division.
        if (const int row = GetTopIndex() + (GetItemHeight(0) > 0 ? point.y / GetItemHeight(0) : 0); row < GetCount())
            SetCurSel(row);
        CListBox::OnLButtonDown(flags, point);
    }

private:
    CXComboList* m_owner;
};

class ComboListBar : public CScrollBar {
public:
    explicit ComboListBar(CXComboList* owner) : m_owner(owner) {}

protected:
    void OnReflectedVScroll(UINT code, UINT position) override { m_owner->scrollRequested(code, position); }

private:
    CXComboList* m_owner;
};

} // namespace

CXComboList::CXComboList(CWnd* owner)
    : m_pListBox(std::make_unique<ComboListRows>(this)), m_pScrollBar(std::make_unique<ComboListBar>(this)),
      m_pOwner(owner)
{
}

CXComboList::~CXComboList()
{
    // Done here and not left to the base destructor, while OnDestroy still resolves to this class
    // and the children still exist.
    DestroyWindow();
}

int CXComboList::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    m_pListBox->Create(WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, client, this, kListBoxId);
    m_pScrollBar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, client, this, kScrollBarId);
    CFont* font = GetParent() ? GetParent()->GetFont() : nullptr;
    m_pListBox->SetFont(font);
    m_pScrollBar->SetFont(font);
    return 0;
}

void CXComboList::OnDestroy()
{
    KillTimer(kComboListTimer);
    m_pListBox->DestroyWindow();
    CWnd::OnDestroy();
}

void CXComboList::notifyOwner(UINT message)
{
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->SendMessage(message);
}

void CXComboList::layOut(int scrollWidth)
{
    CRect window;
    GetWindowRect(&window);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&window);
    // At least 1, since it divides below; an empty list may give no usable height.
    const int rowHeight = std::max(m_pListBox->GetItemHeight(0), 1);
    const int rows = std::max((window.Height() - kComboListFrame) / rowHeight, 1);
    // A window 120 high with rows of 16 holds (120 - 4) / 16 = 7 rows and shrinks to 7 * 16 + 4 =
    // 116.
    const int height = rows * rowHeight + kComboListFrame;
    MoveWindow(window.left, window.top, window.Width(), height);
    const int width = window.Width();
    m_pListBox->MoveWindow(1, 1, width - scrollWidth - 2, height - 2);
    m_pScrollBar->MoveWindow(width - scrollWidth - 1, 1, scrollWidth, height - 2);
    const int selected = m_pListBox->GetCurSel();
    m_pListBox->SetTopIndex(std::max(selected - 1, 0));
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(m_pListBox->GetCount() - 1, 0);
    // With a page of 1 the thumb can reach nMax itself, so a scroll position is simply a row
    // index.
    info.nPage = 1;
    info.nPos = std::max(selected, 0);
    m_pScrollBar->SetScrollInfo(&info);
    SetTimer(kComboListTimer, kComboListTimerMs);
}

void CXComboList::Show(int scrollWidth)
{
    ShowWindow(SW_SHOW);
    if (std::exchange(m_bFirstShow, false))
        layOut(scrollWidth);
    m_pListBox->SetFocus();
}

void CXComboList::OnTimer(std::uintptr_t id)
{
    // The timer only ticks while the window is up.
    if (id != kComboListTimer)
        CWnd::OnTimer(id);
}

// Works out the row a key leads to without moving the list. PreTranslateMessage needs it early, to
// set the scroll bar before the list has handled the key.
int CXComboList::rowAfterKey(UINT key) const
{
    const int count = m_pListBox->GetCount();
    const int current = m_pListBox->GetCurSel();
    CRect client;
    m_pListBox->GetClientRect(&client);
    // One row less than fits, so a page step keeps a row in view: 114 pixels of 16 pixel rows give
    // 7 - 1 = 6, and Page Down from row 2 leads to row 8.
    const int page = std::max(client.Height() / std::max(m_pListBox->GetItemHeight(0), 1) - 1, 1);
    int row = current;
    switch (key) {
    case VK_UP:
        row = current - 1;
        break;
    case VK_DOWN:
        row = current + 1;
        break;
    case VK_PRIOR:
        row = current - page;
        break;
    case VK_NEXT:
        row = current + page;
        break;
    case VK_HOME:
        row = 0;
        break;
    case VK_END:
        row = count - 1;
        break;
    default: {
        // A letter: the first entry from the selection on that starts with it.
        const wchar_t letter = static_cast<wchar_t>(key);
        // The search includes the selected row and does not wrap round, so repeating a letter
        // stays on the same entry.
        for (int i = std::max(current, 0); i < count; ++i) {
            const std::wstring text = m_pListBox->GetText(i);
            if (!text.empty() && std::towupper(static_cast<wint_t>(text[0])) == static_cast<wint_t>(letter))
                return i;
        }
        return current;
    }
    }
    // The inner max keeps the upper bound from falling below 0 in an empty list, which std::clamp
    // does not allow.
    return std::clamp(row, 0, std::max(count - 1, 0));
}

BOOL CXComboList::PreTranslateMessage(MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN)
        return CWnd::PreTranslateMessage(msg);
    const UINT key = static_cast<UINT>(msg->wParam);
    if (key == VK_RETURN) {
        notifyOwner(WM_XCOMBOLIST_VK_RETURN);
        return true;
    }
    if (key == VK_ESCAPE) {
        notifyOwner(WM_XCOMBOLIST_VK_ESCAPE);
        return true;
    }
    const bool moving = key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_UP ||
                        key == VK_DOWN;
    const bool letter = key >= 'A' && key <= 'Z';
    if (!moving && !letter)
        return CWnd::PreTranslateMessage(msg);
    const int row = rowAfterKey(key);
    // The list moves itself by the moving keys; a letter moves it here.
    if (letter && row >= 0)
        m_pListBox->SetCurSel(row);
    // For a moving key this goes out before the list has acted on it, so the owner still finds the
    // old selection; for a letter the new one is already set.
    notifyOwner(WM_XCOMBOLIST_KEYDOWN);
    m_pScrollBar->SetScrollPos(row);
    // True swallows a letter, which has been dealt with here; false lets a moving key travel on to
    // the list.
    return letter;
}

void CXComboList::listButtonReleased()
{
    notifyOwner(WM_XCOMBOLIST_LBUTTONUP);
}

void CXComboList::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
    notifyOwner(WM_XCOMBOLIST_LBUTTONUP);
}

void CXComboList::OnLButtonUp(UINT flags, CPoint point)
{
    CWnd::OnLButtonUp(flags, point);
    notifyOwner(WM_XCOMBOLIST_LBUTTONUP);
}

// Scrolls the view without touching the selection. The bar only asks, so the new position has to
// be written back to it at the end.
void CXComboList::scrollRequested(UINT code, UINT position)
{
    int row = m_pListBox->GetTopIndex();
    CRect client;
    m_pListBox->GetClientRect(&client);
    const int page = std::max(client.Height() / std::max(m_pListBox->GetItemHeight(0), 1), 1);
    const int last = std::max(m_pListBox->GetCount() - 1, 0);
    switch (code) {
    case SB_LINEUP:
        row -= 1;
        break;
    case SB_LINEDOWN:
        row += 1;
        break;
    case SB_PAGEUP:
        row -= page;
        break;
    case SB_PAGEDOWN:
        row += page;
        break;
    case SB_TOP:
        row = 0;
        break;
    case SB_BOTTOM:
        row = last;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        row = static_cast<int>(position);
        break;
    default:
        return;
    }
    row = std::clamp(row, 0, last);
    m_pListBox->SetTopIndex(row);
    m_pScrollBar->SetScrollPos(row);
}

void CXComboList::OnKillFocus(CWnd* newWindow)
{
    CWnd::OnKillFocus(newWindow);
    // The count is not reset by regaining the focus: losses one and two pass quietly, and each
    // from the third on sends the message.
    if (++m_nFocusLosses >= kComboListFocusLossesToClose)
        notifyOwner(WM_XCOMBOLIST_VK_ESCAPE);
}
