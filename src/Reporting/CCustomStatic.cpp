#include "Reporting/CCustomStatic.h"

#include "Reporting/ReportColours.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/InputMessages.h"

namespace {

constexpr COLORREF kStaticTipBackground = RGB(255, 255, 255);
constexpr int kStaticTipDelay = 500;
constexpr int kStaticTipShown = 60000;
constexpr int kStaticTipWidth = 300;

} // namespace

CCustomStatic::CCustomStatic(COLORREF background) : m_textColour(kReportTextColour), m_background(background) {}

BOOL CCustomStatic::Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    m_text = text ? text : L"";
    if (!CreateEx(0, nullptr, nullptr, style, rect, parent, id))
        return false;
    PreSubclassWindow();
    return true;
}

void CCustomStatic::PreSubclassWindow()
{
    ModifyStyle(0, SS_NOTIFY);
    CWnd::PreSubclassWindow();
}

int CCustomStatic::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    if (m_toolTip.Create(this, TTS_ALWAYSTIP)) {
        m_toolTip.SetTipBkColor(kStaticTipBackground);
        m_toolTip.SetDelayTime(TTDT_AUTOMATIC, kStaticTipDelay);
        m_toolTip.SetDelayTime(TTDT_AUTOPOP, kStaticTipShown);
        CRect client;
        GetClientRect(&client);
        m_toolTip.AddTool(this, m_text, &client, kToolId);
        m_toolTip.Activate(false);
        m_toolTip.SetMaxTipWidth(kStaticTipWidth);
    }
    return 0;
}

CString CCustomStatic::GetText() const
{
    return m_text;
}

void CCustomStatic::SetText(const wchar_t* text)
{
    m_text = text ? text : L"";
    Invalidate();
}

void CCustomStatic::SetTextColor(COLORREF colour)
{
    m_textColour = colour;
    Invalidate();
}

void CCustomStatic::SetToolTipText(const wchar_t* text)
{
    const bool any = text && *text;
    m_toolTip.Activate(any);
    m_toolTip.UpdateTipText(text ? text : L"", this, kToolId);
}

BOOL CCustomStatic::PreTranslateMessage(MSG* msg)
{
    m_toolTip.RelayEvent(msg);
    return CWnd::PreTranslateMessage(msg);
}

LRESULT CCustomStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The layer asks PreTranslateMessage for keys only; the pointer messages
    // reach the tool tip here.
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        const MSG msg{GetSafeHwnd(), message, wParam, lParam};
        m_toolTip.RelayEvent(&msg);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CCustomStatic::OnPaint()
{
    CPaintDC dc(this);
    CFont sized;
    CFont* oldFont = nullptr;
    if (m_pointSize != 0 && sized.CreatePointFont(m_pointSize, L"Arial"))
        oldFont = dc.SelectObject(&sized);
    else if (CFont* own = GetFont())
        oldFont = dc.SelectObject(own);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, m_background);
    dc.SetBkColor(m_background);
    dc.SetTextColor(m_textColour);
    const CSize extent = dc.GetTextExtent(m_text.str());
    UINT format = DT_LEFT;
    if (extent.cx <= client.Width())
        format = m_alignment == 1 ? DT_RIGHT : m_alignment == 2 ? DT_CENTER : DT_LEFT;
    dc.DrawText(m_text.str(), client, format | DT_VCENTER | DT_SINGLELINE);
    if (oldFont)
        dc.SelectObject(oldFont);
}
