#include "widgets/CDropListBox.h"

#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/SysColor.h"
#include "widgets/CAdvComboBox.h"
#include "widgets/CDropScrollBar.h"
#include "widgets/DropMessages.h"
#include "widgets/FrameEdges.h"

#include <QPointer>
#include <QWidget>

namespace {

constexpr int kDropItemMargin = 14;
constexpr COLORREF kDropFocusFrame = RGB(255, 0, 0);

} // namespace

CDropListBox::CDropListBox(CAdvComboBox* combo, CDropScrollBar* scroll) : m_pCombo(combo), m_pScroll(scroll)
{
}

CDropListBox::~CDropListBox()
{
    freeEntries();
}

void CDropListBox::freeEntries()
{
    for (int index = 0; index < GetCount(); ++index) {
        delete reinterpret_cast<ComboItem*>(GetItemData(index));
        CListBox::SetItemData(index, 0);
    }
}

void CDropListBox::OnDestroy()
{
    freeEntries();
    CListBox::OnDestroy();
}

int CDropListBox::AddItem(const ComboItem& item)
{
    const int index = AddString(item.text.c_str());
    SetItemData(index, reinterpret_cast<std::uintptr_t>(new ComboItem(item)));
    return index;
}

const ComboItem* CDropListBox::entry(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return reinterpret_cast<const ComboItem*>(GetItemData(index));
}

int CDropListBox::SetCurSel(int target)
{
    const int current = GetCurSel();
    auto disabled = [this](int index) { return entry(index) && entry(index)->disabled; };
    int chosen = target;
    if (target != current && disabled(target)) {
        const int step = target < current ? -1 : 1;
        int walk = target;
        while (walk >= 0 && walk < GetCount() && disabled(walk))
            walk += step;
        // Off the end of the list: the target itself stays.
        if (walk >= 0 && walk < GetCount())
            chosen = walk;
    }
    if (disabled(chosen))
        return chosen;
    const int result = CListBox::SetCurSel(chosen);
    if (result == static_cast<int>(LB_ERR))
        return -1;
    moveScrollBar();
    return result;
}

void CDropListBox::moveScrollBar()
{
    m_nLastTop = GetTopIndex();
    if (m_pScroll && m_pScroll->GetSafeHwnd())
        m_pScroll->SetScrollPos(m_nLastTop);
}

void CDropListBox::SetTopIndex(int index, BOOL moveScrollBar)
{
    m_nLastTop = index;
    CListBox::SetTopIndex(index);
    if (moveScrollBar && m_pScroll && m_pScroll->GetSafeHwnd())
        m_pScroll->SetScrollPos(index);
}

int CDropListBox::GetVisibleCount() const
{
    CRect client;
    GetClientRect(&client);
    const int height = GetItemHeight(0);
    return height > 0 ? client.Height() / height : 0;
}

int CDropListBox::GetBottomIndex() const
{
    return GetTopIndex() + GetVisibleCount();
}

void CDropListBox::MeasureText(const wchar_t* text, int length, SIZE* size) const
{
    if (!size)
        return;
    CClientDC dc(const_cast<CDropListBox*>(this));
    CFont* font = m_pCombo ? m_pCombo->GetFont() : nullptr;
    dc.SelectObject(font);
    const std::wstring piece(text ? text : L"", text ? static_cast<size_t>(std::max(length, 0)) : 0);
    const CSize extent = dc.GetTextExtent(piece);
    *size = SIZE{extent.cx + ((m_acbStyle & ACBS_ITEMMARGIN) ? kDropItemMargin : 0), extent.cy};
}

int CDropListBox::OnCreate()
{
    if (CListBox::OnCreate() == -1)
        return -1;
    ShowWindow(SW_HIDE);
    ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    ShowWindow(SW_SHOW);
    BringWindowToTop();
    if (m_pCombo)
        SetFont(m_pCombo->GetFont(), false);
    return 0;
}

void CDropListBox::MeasureItem(MEASUREITEMSTRUCT* item)
{
    const auto* measured = reinterpret_cast<const ComboItem*>(item->itemData);
    if (!measured)
        return;
    SIZE size{};
    MeasureText(measured->text.c_str(), static_cast<int>(measured->text.size()), &size);
    item->itemHeight = static_cast<UINT>(2 * size.cy);
}

void CDropListBox::DrawItem(DRAWITEMSTRUCT* item)
{
    CDC& dc = *item->pDC;
    const ComboItem* drawn = reinterpret_cast<const ComboItem*>(item->itemData);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF oldText = dc.SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
    dc.FillSolidRect(item->rcItem, selected ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_WINDOW));
    if (item->itemState & ODS_FOCUS)
        drawFrameEdges(dc, item->rcItem, kDropFocusFrame, kDropFocusFrame);
    if (drawn) {
        CFont* font = m_pCombo ? m_pCombo->GetFont() : nullptr;
        CFont* oldFont = dc.SelectObject(font);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        dc.DrawText(drawn->text, item->rcItem, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        dc.SetBkMode(oldMode);
        dc.SelectObject(oldFont);
    }
    dc.SetTextColor(oldText);
}

int CDropListBox::rowAt(CPoint point) const
{
    const int height = GetItemHeight(0);
    if (height <= 0 || point.y < 0)
        return -1;
    const int row = GetTopIndex() + point.y / height;
    return row < GetCount() ? row : -1;
}

void CDropListBox::OnMouseMove(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const int row = rowAt(point);
    if (client.PtInRect(point) && row >= 0 && !entry(row)->disabled && row != GetCurSel())
        SetCurSel(row);
    if (GetTopIndex() != m_nLastTop)
        moveScrollBar();
    // Outside the list the drop-down window tracks the pointer again.
    if (!client.PtInRect(point) && GetCapture() == this) {
        ReleaseCapture();
        if (CWnd* owner = GetParent())
            owner->SendMessage(WM_DROP_TAKECAPTURE);
        return;
    }
    CListBox::OnMouseMove(flags, point);
}

void CDropListBox::releaseAt(CPoint point)
{
    const int row = rowAt(point);
    if (row >= 0 && entry(row)->disabled)
        return;
    const int selected = SetCurSel(row >= 0 ? row : GetCurSel());
    if (selected >= 0 && entry(selected) && entry(selected)->disabled)
        return;
    if (!m_pCombo)
        return;
    if (GetCurSel() >= 0)
        m_pCombo->PostMessage(WM_ACB_SELECT, static_cast<WPARAM>(GetCurSel()));
    if (GetCapture() == this)
        ReleaseCapture();
    m_pCombo->PostMessage(WM_ACB_CLOSEUP);
}

void CDropListBox::OnLButtonUp(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        if (GetCapture() == this)
            ReleaseCapture();
        if (CWnd* owner = GetParent())
            owner->SendMessage(WM_DROP_TAKECAPTURE);
        return;
    }
    releaseAt(point);
    CListBox::OnLButtonUp(flags, point);
}

LRESULT CDropListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (answerDropCapture(*this, message))
        return 0;
    return CListBox::WindowProc(message, wParam, lParam);
}
