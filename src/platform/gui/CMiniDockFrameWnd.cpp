#include "platform/gui/CMiniDockFrameWnd.h"

#include "platform/gui/DialogTemplate.h"

#include <QWidget>

CMiniDockFrameWnd::CMiniDockFrameWnd() = default;

CMiniDockFrameWnd::~CMiniDockFrameWnd() = default;

BOOL CMiniDockFrameWnd::Create(CWnd* parent, DWORD barStyle)
{
    m_dockSite = dynamic_cast<CFrameWnd*>(parent);
    // A window of its own on the screen, kept above the frame it belongs
    // to; the window system draws its caption and border.
    if (!CreateEx(WS_EX_TOOLWINDOW, L"KvzMiniDockFrame", nullptr, WS_POPUP | WS_CAPTION, CRect(0, 0, 40, 40),
                  nullptr, 0))
        return false;
    if (parent && parent->windowWidget())
        windowWidget()->setParent(parent->windowWidget()->window(), Qt::Tool);
    const DWORD align = (barStyle & CBRS_ORIENT_VERT) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP;
    if (!m_wndDockBar.Create(this, align, AFX_IDW_DOCKBAR_FLOAT))
        return false;
    return true;
}

CControlBar* CMiniDockFrameWnd::floatingBar() const
{
    for (CControlBar* bar : m_wndDockBar.GetBarList())
        if (bar)
            return bar;
    return nullptr;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL)
{
    if (m_inRecalcLayout || !GetSafeHwnd() || !m_wndDockBar.GetSafeHwnd())
        return;
    m_inRecalcLayout = true;
    CRect client;
    GetClientRect(&client);
    m_wndDockBar.SetLayoutRect(client);
    const bool horz = m_wndDockBar.IsHorizontal();
    const CSize size = m_wndDockBar.CalcFixedLayout(false, horz);
    // The bar overlaps the dock bar's borders on both sides.
    const CSize fit(size.cx - kControlBarOverlap, size.cy - kControlBarOverlap);
    m_wndDockBar.MoveWindow(0, 0, fit.cx, fit.cy);
    if (CControlBar* bar = floatingBar())
        SetWindowText(bar->GetWindowText());
    // The frame fits what its bar asks for.
    if (fit.cx > 0 && fit.cy > 0 && !(client.Size() == fit)) {
        const CRect place = GetWindowPlacementRect();
        MoveWindow(place.left, place.top, fit.cx, fit.cy);
    }
    m_inRecalcLayout = false;
}
