#include "Reporting/CColoredButton.h"

#include "Reporting/ReportColours.h"
#include "platform/gui/CDC.h"
#include "platform/gui/SysColor.h"

CColoredButton::CColoredButton(COLORREF colour) : m_colourBrush(colour), m_colour(colour) {}

void CColoredButton::DrawItem(DRAWITEMSTRUCT* item)
{
    if (!item || !item->pDC)
        return;
    CDC& dc = *item->pDC;
    CRect window;
    GetWindowRect(&window);
    ScreenToClient(&window);
    CRect frame(window);
    if (item->itemState & ODS_SELECTED)
        frame.OffsetRect(1, 1);
    // The face stays where it is; only the border and the text move.
    CBrush* oldBrush = dc.SelectObject(&m_colourBrush);
    dc.PatBlt(0, 0, window.Width(), window.Height(), PATCOPY);
    CPen pen(PS_SOLID, 2, GetSysColor(COLOR_BTNTEXT));
    CPen* oldPen = dc.SelectObject(&pen);
    dc.SelectObject(&m_hollowBrush);
    dc.Rectangle(frame);
    dc.SetTextColor(kReportTextColour);
    dc.SetBkColor(m_colour);
    dc.DrawText(GetWindowText(), frame, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void CColoredButton::OnDestroy()
{
    m_colourBrush = CBrush();
    CButton::OnDestroy();
}
