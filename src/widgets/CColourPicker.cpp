#include "widgets/CColourPicker.h"

#include "commonui/LocalizedText.h"
#include "platform/gui/CDC.h"
#include "platform/gui/DrawItem.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/SystemMetrics.h"
#include "widgets/CColourPopup.h"
#include "widgets/FrameEdges.h"

#include <algorithm>

CColourPicker::CColourPicker()
    : m_bkColour(GetSysColor(COLOR_BTNFACE)), m_textColour(GetSysColor(COLOR_BTNTEXT)),
      m_defaultText(GetStr("widgets.colourpicker.autolabel")), m_customText(GetStr("widgets.colourpicker.morelabel"))
{
}

CColourPicker::~CColourPicker() = default;

COLORREF CColourPicker::GetColour() const
{
    return m_selectionMode == 1 ? m_textColour : m_bkColour;
}

void CColourPicker::SetColour(COLORREF colour)
{
    if (m_selectionMode == 1)
        SetTextColour(colour);
    else
        SetBkColour(colour);
}

void CColourPicker::SetBkColour(COLORREF colour)
{
    m_bkColour = colour;
    const int average = (GetRValue(colour) + GetGValue(colour) + GetBValue(colour)) / 3;
    m_textColour = average > 128 ? 0 : RGB(255, 255, 255);
    redraw();
}

void CColourPicker::SetTextColour(COLORREF colour)
{
    m_textColour = colour;
    redraw();
}

void CColourPicker::SetDefaultText(const wchar_t* text)
{
    m_defaultText = CString(text);
}

void CColourPicker::SetCustomText(const wchar_t* text)
{
    m_customText = CString(text);
}

CWnd* CColourPicker::GetPopupWindow() const
{
    return m_popup ? FromHandle(m_popup) : nullptr;
}

void CColourPicker::redraw()
{
    if (!GetSafeHwnd())
        return;
    Invalidate();
    UpdateWindow();
}

void CColourPicker::notifyParent(UINT message, COLORREF colour)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, colour, static_cast<LPARAM>(GetDlgCtrlID()));
}

void CColourPicker::PreSubclassWindow()
{
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
    SetWindowSize();
}

int CColourPicker::OnCreate()
{
    const int result = CButton::OnCreate();
    SetWindowSize();
    return result;
}

void CColourPicker::SetWindowSize()
{
    const int edge = GetSystemMetrics(SM_CXEDGE);
    // The scroll bar's thumb stands in for the arrow's minimum size.
    const int thumb = GetSystemMetrics(SM_CXHSCROLL);
    const int size = std::max({5 * edge, 10 * edge, thumb});
    CRect window;
    GetWindowRect(&window);
    CWnd* parent = GetParent();
    if (parent)
        parent->ScreenToClient(&window);
    const int width = std::max(window.Width(), 2 * (size + edge));
    const int height = size + 2 * edge;
    MoveWindow(window.left, window.top, width, height);
    m_arrowRect = CRect(width - size - edge, edge, width - edge, height - edge);
}

void CColourPicker::DrawItem(DRAWITEMSTRUCT* item)
{
    if (!item || !item->pDC)
        return;
    CDC& dc = *item->pDC;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    const bool pushed = (item->itemState & ODS_SELECTED) || m_popupActive;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const int edge = GetSystemMetrics(SM_CXEDGE);
    CRect rect(item->rcItem);

    // The drop-down arrow.
    dc.FillSolidRect(m_arrowRect, GetSysColor(COLOR_BTNFACE));
    if (pushed)
        drawFrameEdges(dc, m_arrowRect, shadow, light);
    else
        drawFrameEdges(dc, m_arrowRect, light, shadow);
    const CPoint centre = m_arrowRect.CenterPoint();
    const COLORREF arrow = GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    const int shift = pushed ? 1 : 0;
    for (int row = 0; row < 4; ++row)
        dc.FillSolidRect(CRect(centre.x - 3 + row + shift, centre.y - 2 + row + shift, centre.x + 4 - row + shift,
                               centre.y - 1 + row + shift),
                         arrow);

    drawFrameEdges(dc, rect, shadow, light);
    rect.DeflateRect(edge, edge);
    rect.right = std::max(rect.left, m_arrowRect.left - edge);
    const bool noColour = m_bkColour == kNoColour;
    dc.FillSolidRect(rect, disabled || noColour ? GetSysColor(COLOR_BTNFACE) : m_bkColour);

    const std::wstring text = GetWindowText();
    dc.SetBkMode(TRANSPARENT);
    if (disabled) {
        CRect raised = rect;
        raised.OffsetRect(1, 1);
        dc.SetTextColor(light);
        dc.DrawText(text, raised, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.SetTextColor(shadow);
    } else {
        dc.SetTextColor(m_textColour == kNoColour ? 0 : m_textColour);
    }
    dc.DrawText(text, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CColourPicker::OnClicked()
{
    m_popupActive = true;
    CRect window;
    GetWindowRect(&window);
    CColourPopup* popup =
        CColourPopup::Open(CPoint(window.left, window.bottom), GetColour(), this, m_defaultText, m_customText);
    m_popup = popup ? popup->GetSafeHwnd() : nullptr;
    redraw();
    notifyParent(WM_COLOURPICKER_DROPDOWN, GetColour());
}

LRESULT CColourPicker::OnSelChange(WPARAM colour, LPARAM)
{
    if (m_trackSelection)
        SetColour(static_cast<COLORREF>(colour));
    notifyParent(WM_COLOURPICKER_SELCHANGE, static_cast<COLORREF>(colour));
    return 1;
}

LRESULT CColourPicker::OnSelEndOK(WPARAM colour, LPARAM)
{
    m_popupActive = false;
    m_popup = nullptr;
    SetColour(static_cast<COLORREF>(colour));
    notifyParent(WM_COLOURPICKER_CLOSEUP, static_cast<COLORREF>(colour));
    notifyParent(WM_COLOURPICKER_SELCHANGE, static_cast<COLORREF>(colour));
    notifyParent(WM_COLOURPICKER_SELENDOK, static_cast<COLORREF>(colour));
    return 1;
}

LRESULT CColourPicker::OnSelEndCancel(WPARAM colour, LPARAM)
{
    m_popupActive = false;
    m_popup = nullptr;
    SetColour(static_cast<COLORREF>(colour));
    notifyParent(WM_COLOURPICKER_CLOSEUP, static_cast<COLORREF>(colour));
    notifyParent(WM_COLOURPICKER_SELENDCANCEL, static_cast<COLORREF>(colour));
    return 1;
}

LRESULT CColourPicker::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COLOURPICKER_SELCHANGE:
        return OnSelChange(wParam, lParam);
    case WM_COLOURPICKER_SELENDOK:
        return OnSelEndOK(wParam, lParam);
    case WM_COLOURPICKER_SELENDCANCEL:
        return OnSelEndCancel(wParam, lParam);
    default:
        return CButton::WindowProc(message, wParam, lParam);
    }
}

void CColourPicker::OnLButtonDown(UINT, CPoint)
{
    m_pressed = true;
    SetState(true);
    SetCapture();
}

void CColourPicker::OnLButtonUp(UINT, CPoint point)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (GetCapture() == this)
        ReleaseCapture();
    SetState(false);
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point))
        OnClicked();
}

void CColourPicker::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_SPACE || key == VK_RETURN)
        OnClicked();
}
