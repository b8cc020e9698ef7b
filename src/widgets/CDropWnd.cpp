#include "widgets/CDropWnd.h"

#include "platform/gui/CPaintDC.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/SystemMetrics.h"
#include "widgets/CAdvComboBox.h"
#include "widgets/CDropListBox.h"
#include "widgets/CDropScrollBar.h"
#include "widgets/CUxThemeWrapper.h"
#include "widgets/DropMessages.h"
#include "widgets/FrameEdges.h"
#include "widgets/ThemedControlParts.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

constexpr UINT kDropScrollId = 100;
constexpr UINT kDropListId = 101;
constexpr int kDropResizeSlack = 100;

// The flat size grip: three diagonal ridges towards the bottom-right corner.
void drawSizeGrip(CDC& dc, const CRect& grip)
{
    dc.FillSolidRect(grip, GetSysColor(COLOR_BTNFACE));
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const int size = std::min(grip.Width(), grip.Height());
    for (int ridge = 0; ridge < 3; ++ridge) {
        const int start = size - 4 * (ridge + 1);
        for (int i = 0; start + i < size; ++i)
            dc.SetPixel(grip.left + start + i, grip.bottom - 1 - i, shadow);
    }
}

} // namespace

CDropWnd::CDropWnd(CAdvComboBox* combo, const std::vector<ComboItem>& items, DWORD acbStyle)
    : m_pCombo(combo), m_items(items), m_acbStyle(acbStyle)
{
}

CDropWnd::~CDropWnd()
{
    // The window's handlers need the derived object, so it goes first.
    CWnd::DestroyWindow();
}

int CDropWnd::scrollWidth() const
{
    return m_nScrollWidth > 0 ? m_nScrollWidth : GetSystemMetrics(SM_CXVSCROLL);
}

BOOL CDropWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                        const RECT& rect, CWnd* parent, UINT id)
{
    m_createRect = rect;
    return CWnd::CreateEx(exStyle, className, windowName, style, rect, parent, id);
}

int CDropWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    BringWindowToTop();
    ShowWindow(SW_SHOW);

    CRect rc;
    GetClientRect(&rc);
    const int sw = scrollWidth();
    const int sh = GetSystemMetrics(SM_CYVSCROLL);
    const int cx = m_createRect.Width();
    const int cy = m_createRect.Height();
    m_rcScroll = CRect(rc.right - sw, rc.top, rc.right, rc.bottom - sh);
    m_rcList = CRect(rc.left, rc.top, rc.left - sw + cx, rc.top + cy);
    m_pScroll = std::make_unique<CDropScrollBar>();
    m_pScroll->Create(WS_CHILD | SBS_VERT | SBS_RIGHTALIGN, m_rcScroll, this, kDropScrollId);
    m_pList = std::make_unique<CDropListBox>(m_pCombo, m_pScroll.get());
    m_pList->SetStyle(m_acbStyle);
    m_pList->Create(WS_CHILD | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, m_rcList, this, kDropListId);
    m_pList->ShowWindow(SW_SHOW);
    place();
    return 0;
}

void CDropWnd::place()
{
    CRect rc;
    GetClientRect(&rc);
    const int sh = GetSystemMetrics(SM_CYVSCROLL);
    const int h = std::max(rc.Height(), 1);
    const int n = static_cast<int>(m_items.size());
    const int m = m_pCombo ? m_pCombo->GetMaxVisibleItems() : -1;
    const int full = h * n + 2;
    CRect box;
    m_pCombo->GetWindowRect(&box);
    CRect parent;
    GetParent()->GetWindowRect(&parent);
    const int y = m_createRect.top;
    const int roomBelow = parent.bottom - y;
    const int roomAbove = box.top - parent.top;
    const int rowsBelow = roomBelow / h;
    const int rowsAbove = roomAbove / h;

    bool below = true;
    if (m != -1) {
        if (rowsBelow >= m)
            below = true;
        else if (rowsAbove >= m)
            below = false;
        else if (n < m && rowsBelow >= n)
            below = true;
        else if (n < m && rowsAbove >= n)
            below = false;
        else
            below = roomAbove <= roomBelow;
    }

    int top = y;
    int height = 0;
    const bool showAll = m == -1 || m > n;
    if (below) {
        height = showAll ? full : h * m + 2;
        if (top + height > parent.bottom)
            height = parent.bottom - top;
        else if (showAll)
            height = std::max(height, sh);
    } else if (showAll) {
        height = full;
        top = std::max(std::max(box.top - height, 0), static_cast<int>(parent.top));
        if (top + height > box.top)
            height = box.top - top;
    } else {
        top = std::max(std::max(box.top - h * m - 2, 0), static_cast<int>(parent.top));
        height = box.top - top;
    }

    int width = 0;
    for (const ComboItem& item : m_items) {
        SIZE size{};
        m_pList->MeasureText(item.text.c_str(), static_cast<int>(item.text.size()), &size);
        width = std::max(width, static_cast<int>(size.cx));
    }
    if (width < m_rcList.Width())
        width = m_createRect.Width();
    width = std::max(width, box.Width());
    if (width > m_rcList.Width() && width > box.Width())
        width += m_rcScroll.Width() + 8;

    int left = m_createRect.left;
    const CRect work = platform::gui::workAreaNearest(GetParent());
    if (left + width > work.right) {
        left = box.right - width;
        if (left < 0) {
            left = 0;
            width = box.right - m_createRect.left;
        }
    }
    m_nMaxWidth = width + kDropResizeSlack;
    m_nMaxHeight = height + kDropResizeSlack;

    POINT origin{left, top};
    GetParent()->ScreenToClient(&origin);
    if (origin.y < 0 && work.left > 0) {
        height += origin.y;
        origin.y = 0;
    }
    MoveWindow(origin.x, origin.y, width, height);
    ShowWindow(SW_SHOW);

    CRect client;
    GetClientRect(&client);
    m_rcGrip = CRect(client.right - scrollWidth(), client.bottom - sh, client.right, client.bottom);
    for (const ComboItem& item : m_items) {
        const int index = m_pList->AddItem(item);
        m_pList->SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), h);
    }
    m_pScroll->SetList(m_pList.get());
    m_pScroll->ShowWindow(SW_SHOW);
    SetCapture();
}

void CDropWnd::OnDestroy()
{
    if (GetCapture() == this || (m_pList && GetCapture() == m_pList.get()) ||
        (m_pScroll && GetCapture() == m_pScroll.get()))
        ReleaseCapture();
    if (m_pList)
        m_pList->DestroyWindow();
    m_rcGrip.SetRectEmpty();
    CWnd::OnDestroy();
}

void CDropWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (!m_pList || !m_pScroll)
        return;
    const int sw = scrollWidth();
    const int sh = GetSystemMetrics(SM_CYVSCROLL);
    m_rcList = CRect(0, 0, cx - sw, cy);
    m_rcList.DeflateRect(1, 1);
    m_rcScroll = CRect(cx - sw, 0, cx, cy - sh);
    m_rcScroll.DeflateRect(1, 1);
    m_pList->MoveWindow(m_rcList.left, m_rcList.top, m_rcList.Width(), m_rcList.Height());
    m_pScroll->MoveWindow(m_rcScroll.left, m_rcScroll.top, m_rcScroll.Width(), m_rcScroll.Height());
    m_rcGrip = CRect(cx - sw, cy - sh, cx, cy);
    m_rcGrip.DeflateRect(1, 1);
    SCROLLINFO info;
    info.fMask = SIF_PAGE;
    info.nPage = static_cast<UINT>(std::max(m_pList->GetBottomIndex() - m_pList->GetTopIndex(), 0));
    m_pScroll->SetScrollInfo(&info);
    Invalidate();
}

void CDropWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    if (!m_rcGrip.IsRectEmpty() &&
        !themed_parts::drawSizeGrip(CUxThemeWrapper::Instance(), GetSafeHwnd(), dc, m_rcGrip))
        drawSizeGrip(dc, m_rcGrip);
    drawFrameEdges(dc, client, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW));
}

void CDropWnd::resizeTo(CPoint point)
{
    CRect box;
    m_pCombo->GetWindowRect(&box);
    const int px = point.x + m_nGripOffsetX;
    const int py = point.y + m_nGripOffsetY;
    int width = px;
    if (px < box.Width())
        width = box.Width();
    else if (px > m_nMaxWidth)
        width = m_nMaxWidth;
    int height = py + 2;
    if (py < GetSystemMetrics(SM_CYVSCROLL))
        height = GetSystemMetrics(SM_CXVSCROLL) + 1;
    else if (py > m_nMaxHeight)
        height = m_nMaxHeight + 1;
    const QRect placed = widget()->geometry();
    MoveWindow(placed.x(), placed.y(), width, height);
}

void CDropWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bResizing) {
        resizeTo(point);
        return;
    }
    if (m_rcList.PtInRect(point) && m_pList) {
        SetPointerShape(IDC_ARROW);
        ReleaseCapture();
        m_pScroll->SendMessage(WM_DROP_RELEASECAPTURE);
        m_pList->SetFocus();
        m_pList->SendMessage(WM_DROP_TAKECAPTURE);
        return;
    }
    if (m_rcScroll.PtInRect(point) && m_pScroll) {
        SetPointerShape(IDC_ARROW);
        m_pScroll->SetFocus();
        ReleaseCapture();
        m_pList->SendMessage(WM_DROP_RELEASECAPTURE);
        m_pScroll->SendMessage(WM_DROP_TAKECAPTURE);
        return;
    }
    SetPointerShape(m_rcGrip.PtInRect(point) ? IDC_SIZENWSE : IDC_ARROW);
    SetCapture();
    CWnd::OnMouseMove(flags, point);
}

void CDropWnd::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_rcGrip.PtInRect(point)) {
        CRect client;
        GetClientRect(&client);
        m_bResizing = true;
        m_ptDown = point;
        m_nGripOffsetX = client.right - point.x;
        m_nGripOffsetY = client.bottom - point.y;
        return;
    }
    if ((point.x == 0 && point.y == 0) || m_rcGrip.IsRectEmpty() || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        ReleaseCapture();
        m_pCombo->PostMessage(WM_ACB_CLOSEUP);
    }
    // The box sees the press too, at the same point.
    QPointer<QWidget> alive(widget());
    m_pCombo->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    if (alive)
        CWnd::OnLButtonDown(flags, point);
}

void CDropWnd::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_bResizing) {
        m_bResizing = false;
        UnlockWindowUpdate();
        if (m_pList)
            m_pList->RedrawWindow();
    }
    if (GetSafeHwnd())
        CWnd::OnLButtonUp(flags, point);
}

LRESULT CDropWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A closed window waiting for its deletion takes nothing.
    if (answerDropCapture(*this, message, IsWindowVisible()))
        return 0;
    switch (message) {
    case WM_ACTIVATEAPP:
        CWnd::WindowProc(message, wParam, lParam);
        if (!wParam && m_pCombo && IsWindowVisible())
            m_pCombo->PostMessage(WM_ACB_CLOSEUP);
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
