#include "widgets/CCheckComboBox.h"

#include "platform/UserLocale.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CListBox.h"
#include "platform/gui/ComboDropList.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"

#include <algorithm>
#include <cwchar>
#include <stdexcept>

namespace {

// Only one check combo box's list is open at a time.
CCheckComboBox* g_checkComboOpen = nullptr;
// The next button release in the open list closes it.
bool g_checkComboLetUpThrough = false;

constexpr LPARAM kCheckComboRepeat = LPARAM(1) << 30;

CPoint checkComboPoint(LPARAM lParam)
{
    return CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
}

} // namespace

// The dropped list, taken over: clicks on check boxes toggle without
// closing, and the box never sees a selection in the list.
class CCheckComboBox::ListTakeover : public CWnd {
public:
    ListTakeover(CCheckComboBox* owner, ComboDropList* list) : m_owner(owner), m_list(list) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case LB_GETCURSEL:
            return -1;
        case WM_CHAR:
            if (wParam == VK_SPACE && !(lParam & kCheckComboRepeat)) {
                const int index = static_cast<int>(m_list->CallOwnProcedure(LB_GETCURSEL, 0, 0));
                Invalidate();
                if (g_checkComboOpen && index >= 0)
                    g_checkComboOpen->toggle(index);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            pressed(checkComboPoint(lParam));
            break;
        case WM_LBUTTONUP:
            if (!g_checkComboLetUpThrough)
                return 0;
            g_checkComboLetUpThrough = false;
            break;
        default:
            break;
        }
        return m_list->CallOwnProcedure(message, wParam, lParam);
    }

private:
    void pressed(CPoint point)
    {
        CRect client;
        GetClientRect(&client);
        if (!client.PtInRect(point))
            return;
        const int rowHeight = std::max(1, static_cast<int>(m_list->CallOwnProcedure(LB_GETITEMHEIGHT, 0, 0)));
        const int index = static_cast<int>(m_list->CallOwnProcedure(LB_GETTOPINDEX, 0, 0)) + point.y / rowHeight;
        CRect item;
        if (m_list->CallOwnProcedure(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) ==
                LB_ERR ||
            !item.PtInRect(point))
            return;
        Invalidate();
        if (CWnd* parent = m_owner->GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(m_owner->GetDlgCtrlID()), CBN_SELCHANGE),
                                reinterpret_cast<LPARAM>(m_owner->GetSafeHwnd()));
        CClientDC dc(this);
        if (m_owner->GetFont())
            dc.SelectObject(m_owner->GetFont());
        if (point.x >= item.left && point.x < item.left + checkStripWidth(dc))
            m_owner->toggle(index);
        else
            g_checkComboLetUpThrough = true;
    }

    CCheckComboBox* m_owner;
    ComboDropList* m_list;
};

CCheckComboBox::CCheckComboBox() = default;

CCheckComboBox::~CCheckComboBox()
{
    if (g_checkComboOpen == this)
        g_checkComboOpen = nullptr;
    if (m_takeover)
        m_takeover->UnsubclassWindow();
}

BOOL CCheckComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CComboBox::Create(style | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, rect, parent, id);
}

void CCheckComboBox::checkIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_checks.size()))
        throw std::invalid_argument("CCheckComboBox: no item " + std::to_string(index));
}

int CCheckComboBox::GetCheck(int index) const
{
    checkIndex(index);
    return m_checks[static_cast<std::size_t>(index)];
}

int CCheckComboBox::SetCheck(int index, int check)
{
    checkIndex(index);
    unsigned char& flag = m_checks[static_cast<std::size_t>(index)];
    const int previous = flag;
    const unsigned char wanted = check ? 1 : 0;
    if (flag != wanted) {
        flag = wanted;
        m_textValid = false;
        Invalidate();
    }
    return previous;
}

void CCheckComboBox::CheckAll(int check)
{
    for (int i = 0; i < static_cast<int>(m_checks.size()); ++i)
        SetCheck(i, check);
}

void CCheckComboBox::toggle(int index)
{
    if (index < 0 || index >= static_cast<int>(m_checks.size()))
        return;
    SetCheck(index, !GetCheck(index));
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(GetDlgCtrlID()), 0),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CCheckComboBox::RecalcText()
{
    if (m_textValid)
        return;
    std::wstring separator = UserLocale::GetListSeparator();
    if (separator.empty())
        separator = L";";
    while (!separator.empty() && separator.back() == L' ')
        separator.pop_back();
    separator += L' ';
    std::wstring text;
    for (int i = 0; i < static_cast<int>(m_checks.size()); ++i) {
        if (!m_checks[static_cast<std::size_t>(i)])
            continue;
        if (!text.empty())
            text += separator;
        text += GetLBText(i);
    }
    m_text = CString(text);
    m_textValid = true;
}

LRESULT CCheckComboBox::onGetText(WPARAM wParam, LPARAM lParam)
{
    RecalcText();
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    if (!buffer)
        return 0;
    if (wParam > 0) {
        // As lstrcpyn: at most wParam - 1 characters and the terminator.
        const std::size_t copied = std::min<std::size_t>(static_cast<std::size_t>(m_text.GetLength()), wParam - 1);
        std::wmemcpy(buffer, m_text.str().c_str(), copied);
        buffer[copied] = L'\0';
    }
    return m_text.GetLength();
}

int CCheckComboBox::checkStripWidth(CDC& dc)
{
    TEXTMETRIC metrics;
    dc.GetTextMetrics(&metrics);
    return metrics.tmHeight + metrics.tmExternalLeading + 6;
}

void CCheckComboBox::takeOverList(HWND list)
{
    if (m_listBox || !list || list == GetSafeHwnd())
        return;
    auto* own = dynamic_cast<ComboDropList*>(FromHandle(list));
    if (!own)
        return;
    auto takeover = std::make_unique<ListTakeover>(this, own);
    if (!takeover->SubclassWindow(list))
        return;
    m_listBox = list;
    m_takeover = std::move(takeover);
}

LRESULT CCheckComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const LRESULT index = CComboBox::WindowProc(message, wParam, lParam);
        if (index >= 0 && index <= static_cast<LRESULT>(m_checks.size())) {
            m_checks.insert(m_checks.begin() + index, 0);
            m_textValid = false;
        }
        return index;
    }
    case CB_DELETESTRING: {
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        const auto index = static_cast<std::size_t>(wParam);
        if (result != CB_ERR && index < m_checks.size()) {
            m_checks.erase(m_checks.begin() + static_cast<std::ptrdiff_t>(index));
            m_textValid = false;
        }
        return result;
    }
    case CB_RESETCONTENT:
        m_checks.clear();
        m_textValid = false;
        return CComboBox::WindowProc(message, wParam, lParam);
    case WM_GETTEXT:
        return onGetText(wParam, lParam);
    case WM_GETTEXTLENGTH:
        RecalcText();
        return m_text.GetLength();
    case WM_CTLCOLORLISTBOX:
        takeOverList(reinterpret_cast<HWND>(lParam));
        return CComboBox::WindowProc(message, wParam, lParam);
    case OCM_COMMAND:
        if (HIWORD(wParam) == CBN_DROPDOWN)
            g_checkComboOpen = this;
        return 0;
    default:
        return CComboBox::WindowProc(message, wParam, lParam);
    }
}

void CCheckComboBox::MeasureItem(MEASUREITEMSTRUCT* item)
{
    if (!item)
        return;
    CClientDC dc(this);
    if (GetFont())
        dc.SelectObject(GetFont());
    TEXTMETRIC metrics;
    dc.GetTextMetrics(&metrics);
    item->itemHeight = static_cast<UINT>(metrics.tmHeight + metrics.tmExternalLeading + 2);
    if (!m_itemHeightSet) {
        m_itemHeightSet = true;
        SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), static_cast<LPARAM>(item->itemHeight));
    }
}

void CCheckComboBox::DrawItem(DRAWITEMSTRUCT* item)
{
    if (!item || !item->pDC)
        return;
    CDC& dc = *item->pDC;
    if (GetFont())
        dc.SelectObject(GetFont());
    const int index = static_cast<int>(item->itemID);
    const bool enabled = IsWindowEnabled() != 0;
    CRect textArea = item->rcItem;
    std::wstring text;
    if (index < 0) {
        RecalcText();
        text = m_text.str();
    } else {
        text = GetLBText(index);
        const int strip = checkStripWidth(dc);
        CRect box(item->rcItem.left, item->rcItem.top + 1, item->rcItem.left + strip, item->rcItem.bottom - 1);
        // A square check box in the middle of the strip.
        const int side = std::max(6, std::min(box.Width(), box.Height()) - 4);
        CRect square(box.CenterPoint().x - side / 2, box.CenterPoint().y - side / 2, 0, 0);
        square.right = square.left + side;
        square.bottom = square.top + side;
        dc.FillSolidRect(box, GetSysColor(COLOR_WINDOW));
        const COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        const CBrush frame(ink);
        dc.FrameRect(square, &frame);
        if (index < static_cast<int>(m_checks.size()) && m_checks[static_cast<std::size_t>(index)]) {
            CRect mark = square;
            mark.DeflateRect(3, 3);
            dc.FillSolidRect(mark, ink);
        }
        textArea.left += strip;
    }
    COLORREF background = GetSysColor(COLOR_WINDOW);
    COLORREF foreground = GetSysColor(COLOR_WINDOWTEXT);
    if (item->itemState & ODS_SELECTED) {
        background = GetSysColor(COLOR_HIGHLIGHT);
        foreground = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (!enabled) {
        background = GetSysColor(COLOR_BTNFACE);
        foreground = GetSysColor(COLOR_GRAYTEXT);
    }
    dc.FillSolidRect(textArea, background);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(foreground);
    dc.DrawText(L" " + text, textArea, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    if ((item->itemState & ODS_FOCUS) && (item->itemState & ODS_SELECTED)) {
        const CBrush focus(foreground);
        dc.FrameRect(textArea, &focus);
    }
}

void CCheckComboBox::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    const bool repeat = (flags & (1u << 14)) != 0;
    if (character == VK_SPACE && !repeat && !GetDroppedState()) {
        if (GetCurSel() >= 0)
            toggle(GetCurSel());
        return;
    }
    CComboBox::OnChar(character, repeatCount, flags);
}

void CCheckComboBox::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    if (key == VK_SPACE)
        return;
    CComboBox::OnKeyDown(key, repeatCount, flags);
}

void CCheckComboBox::OnLButtonDown(UINT flags, CPoint point)
{
    if (!GetDroppedState() && GetCurSel() >= 0) {
        CClientDC dc(this);
        if (GetFont())
            dc.SelectObject(GetFont());
        CRect strip;
        GetClientRect(&strip);
        strip.right = checkStripWidth(dc);
        if (strip.PtInRect(point)) {
            if (GetFocus() != this)
                SetFocus();
            toggle(GetCurSel());
            return;
        }
    }
    CComboBox::OnLButtonDown(flags, point);
}
