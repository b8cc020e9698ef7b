#include "widgets/CTabCtrlWithDisable.h"

#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/GdiplusBrush.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"

#include <QFontInfo>

namespace {

Gdiplus::Color opaqueSysColor(int index)
{
    const COLORREF colour = GetSysColor(index);
    return Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

bool keyHeld(int key)
{
    return GetAsyncKeyState(key) < 0;
}

} // namespace

BOOL CTabCtrlWithDisable::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!CWnd::SubclassDlgItem(id, parent))
        return false;
    ModifyStyle(0, TCS_OWNERDRAWFIXED);
    if (!IsTabEnabled(0))
        SetActiveTab(static_cast<UINT>(NextEnabledTab(0, true)));
    Invalidate();
    return true;
}

int CTabCtrlWithDisable::NextEnabledTab(int from, BOOL wrap)
{
    const int count = GetItemCount();
    // Each tab other than from is visited once, whatever from is.
    for (int step = 1, tab = from + 1; step <= count; ++step, ++tab) {
        if (tab >= count) {
            if (!wrap)
                return -1;
            tab = 0;
        }
        if (tab == from)
            return -1;
        if (IsTabEnabled(tab))
            return tab;
    }
    return -1;
}

int CTabCtrlWithDisable::PrevEnabledTab(int from, BOOL wrap)
{
    const int count = GetItemCount();
    for (int step = 1, tab = from - 1; step <= count; ++step, --tab) {
        if (tab < 0) {
            if (!wrap)
                return -1;
            tab = count - 1;
        }
        if (tab == from)
            return -1;
        if (IsTabEnabled(tab))
            return tab;
    }
    return -1;
}

LRESULT CTabCtrlWithDisable::notifyParent(UINT code)
{
    CWnd* parent = GetParent();
    if (!parent)
        return 0;
    NMHDR header{GetSafeHwnd(), GetDlgCtrlID(), code};
    return parent->SendMessage(WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&header));
}

BOOL CTabCtrlWithDisable::SetActiveTab(UINT tab)
{
    if (notifyParent(TCN_SELCHANGING) < 0)
        return false;
    SetCurSel(static_cast<int>(tab));
    notifyParent(TCN_SELCHANGE);
    return true;
}

BOOL CTabCtrlWithDisable::PreTranslateMessage(MSG* msg)
{
    if (msg && msg->hwnd == GetSafeHwnd() && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT)) {
        const int current = GetCurSel();
        const int tab = msg->wParam == VK_LEFT ? PrevEnabledTab(current, false) : NextEnabledTab(current, false);
        if (tab >= 0)
            SetActiveTab(static_cast<UINT>(tab));
        return true;
    }
    return CTabCtrl::PreTranslateMessage(msg);
}

BOOL CTabCtrlWithDisable::TranslatePropSheetMsg(MSG* msg)
{
    if (!msg || msg->message != WM_KEYDOWN || !keyHeld(static_cast<int>(VK_CONTROL)))
        return false;
    const WPARAM key = msg->wParam;
    if (key != VK_TAB && key != VK_PRIOR && key != VK_NEXT)
        return false;
    const bool backwards = key == VK_PRIOR || (key == VK_TAB && keyHeld(static_cast<int>(VK_SHIFT)));
    const int current = GetCurSel();
    const int tab = backwards ? PrevEnabledTab(current, true) : NextEnabledTab(current, true);
    if (tab >= 0)
        SetActiveTab(static_cast<UINT>(tab));
    return true;
}

void CTabCtrlWithDisable::OnSelChanging(NMHDR*, LRESULT* result)
{
    TCHITTESTINFO hit;
    const CPoint cursor = GetCursorClientPos();
    hit.pt = POINT{cursor.x, cursor.y};
    const int tab = HitTest(&hit);
    *result = tab >= 0 && !IsTabEnabled(tab) ? 1 : 0;
}

void CTabCtrlWithDisable::DrawItem(DRAWITEMSTRUCT* item)
{
    if (!item || !item->pDC)
        return;
    const int tab = static_cast<int>(item->itemID);
    // Tab texts are read at most 255 characters long.
    std::wstring text = GetItemText(tab).substr(0, 255);
    OnDrawText(*item->pDC, item->rcItem, text.c_str(), !IsTabEnabled(tab));
}

void CTabCtrlWithDisable::OnDrawText(CDC& dc, CRect rect, const wchar_t* text, BOOL disabled)
{
    Gdiplus::Graphics graphics(&dc);
    const QFontInfo info(dc.GetCurrentFont().font());
    const std::wstring family = info.family().toStdWString();
    const Gdiplus::Font font(family.c_str(), static_cast<float>(info.pointSizeF()));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const Gdiplus::SolidBrush face(opaqueSysColor(disabled ? COLOR_BTNHIGHLIGHT : COLOR_BTNTEXT));
    const Gdiplus::RectF whole(static_cast<float>(rect.left), static_cast<float>(rect.top),
                               static_cast<float>(rect.Width()), static_cast<float>(rect.Height()));
    graphics.DrawString(text, -1, &font, whole, &format, &face);
    if (!disabled)
        return;
    const Gdiplus::SolidBrush grey(opaqueSysColor(COLOR_GRAYTEXT));
    const Gdiplus::RectF shifted(whole.X + 1, whole.Y + 1, whole.Width - 2, whole.Height - 2);
    graphics.DrawString(text, -1, &font, shifted, &format, &grey);
}

LRESULT CTabCtrlWithDisable::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == OCM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return 1;
    }
    if (message == OCM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        LRESULT result = 0;
        if (header && header->code == TCN_SELCHANGING)
            OnSelChanging(header, &result);
        return result;
    }
    return CTabCtrl::WindowProc(message, wParam, lParam);
}
