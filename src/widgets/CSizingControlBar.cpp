/*
 * Runs the window side of a resizable dock bar: its margins, edges, mouse input and stored sizes.
 * WM_NCCALCSIZE works out which edges can be dragged, from the bar's position in its row and its
 * dock side, and keeps them as bits in m_dwSCBStyle. GetEdgeRect turns those bits into strips for
 * both hit testing and painting. A press on a strip starts tracking, which later mouse and capture
 * messages in WindowProc continue or end, whereas a press in the client area starts dragging the
 * whole bar.
 */
#include "widgets/CSizingControlBar.h"

#include "platform/WideFormat.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CDockBar.h"
#include "platform/gui/CFrameWnd.h"
#include "platform/gui/CWindowDC.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowClass.h"
#include "sysutil/sysutil.h"

#include <algorithm>

namespace {

constexpr const wchar_t* kSizingBarClass = L"KvzSizingControlBar";

void sizingBarRegisterClass()
{
    WNDCLASSW registered;
    // Every bar's Create comes through here; finding the class means that an earlier bar has
    // registered it.
    if (GetClassInfoW(nullptr, kSizingBarClass, &registered))
        return;
    WNDCLASSW windowClass;
    // Windows sends double-click messages only to classes with this style, and WindowProc needs
    // them to toggle docking.
    windowClass.style = CS_DBLCLKS;
    windowClass.hCursor = IDC_ARROW;
    // A system colour given as a class background is its index plus one, so that index 0 is not
    // mistaken for no brush.
    windowClass.hbrBackground = COLOR_BTNFACE + 1;
    windowClass.lpszClassName = kSizingBarClass;
    RegisterClassW(windowClass);
}

// A stored size, never below its minimum.
CSize sizingBarStoredSize(const std::wstring& section, const wchar_t* cx, const wchar_t* cy, CSize current,
                          CSize minimum)
{
    // The current size is the default, so a missing entry leaves it as it is. A stored width of 10
    // with a minimum of 33 loads as 33.
    const int width = sysutil::GetProfileIntW(section.c_str(), cx, current.cx);
    const int height = sysutil::GetProfileIntW(section.c_str(), cy, current.cy);
    return CSize(std::max(width, minimum.cx), std::max(height, minimum.cy));
}

// The bar's profile section; empty when the name would not fit the
// profile's 255 characters, which would otherwise cut it short and share
// it with another bar's.
std::wstring sizingBarSection(const wchar_t* profileName, UINT id)
{
    // Profile name "Main" and ID 300 give "Main-SCBar-300"; a null name gives "-SCBar-300".
    std::wstring section = platform::wformat(L"%s-SCBar-%d", profileName ? profileName : L"", static_cast<int>(id));
    constexpr std::size_t kLongestSection = 255;
    return section.size() > kLongestSection ? std::wstring() : section;
}

} // namespace

CSizingControlBar::CSizingControlBar() = default;

CSizingControlBar::~CSizingControlBar() = default;

BOOL CSizingControlBar::Create(const wchar_t* title, CWnd* parent, UINT id, DWORD style)
{
    // This mask and the one passed to CreateEx are complements, so each bit of style goes either
    // to the bar or to the window, not to both.
    m_dwStyle = style & 0x40FFFF;
    m_bDragShowContent = platform::gui::dragFullWindows();
    sizingBarRegisterClass();
    return CreateEx(0, kSizingBarClass, title, (style & 0xFFBF0000u) | WS_CLIPCHILDREN, CRect(), parent, id);
}

BOOL CSizingControlBar::Create(const wchar_t* title, CWnd* parent, CSize size, BOOL, UINT id, DWORD style)
{
    m_szHorz = m_szVert = m_szFloat = size;
    return Create(title, parent, id, style);
}

void CSizingControlBar::LoadState(const wchar_t* profileName)
{
    // The bar's window must exist by now, since its control ID is part of the section name. Bars
    // saved under one profile name are told apart by that ID alone.
    const std::wstring section = sizingBarSection(profileName, GetDlgCtrlID());
    if (section.empty())
        return;
    m_szHorz = sizingBarStoredSize(section, L"sizeHorzCX", L"sizeHorzCY", m_szHorz, m_szMinHorz);
    m_szVert = sizingBarStoredSize(section, L"sizeVertCX", L"sizeVertCY", m_szVert, m_szMinVert);
    m_szFloat = sizingBarStoredSize(section, L"sizeFloatCX", L"sizeFloatCY", m_szFloat, m_szMinFloat);
}

void CSizingControlBar::SaveState(const wchar_t* profileName)
{
    const std::wstring section = sizingBarSection(profileName, GetDlgCtrlID());
    if (section.empty())
        return;
    sysutil::WriteProfileInt(section.c_str(), L"sizeHorzCX", m_szHorz.cx);
    sysutil::WriteProfileInt(section.c_str(), L"sizeHorzCY", m_szHorz.cy);
    sysutil::WriteProfileInt(section.c_str(), L"sizeVertCX", m_szVert.cx);
    sysutil::WriteProfileInt(section.c_str(), L"sizeVertCY", m_szVert.cy);
    sysutil::WriteProfileInt(section.c_str(), L"sizeFloatCX", m_szFloat.cx);
    sysutil::WriteProfileInt(section.c_str(), L"sizeFloatCY", m_szFloat.cy);
}

void CSizingControlBar::GlobalLoadState(CFrameWnd* frame, const wchar_t* profileName)
{
    if (!frame)
        return;
    for (CControlBar* bar : frame->GetControlBars())
        if (auto* sizing = dynamic_cast<CSizingControlBar*>(bar))
            sizing->LoadState(profileName);
}

void CSizingControlBar::GlobalSaveState(CFrameWnd* frame, const wchar_t* profileName)
{
    if (!frame)
        return;
    for (CControlBar* bar : frame->GetControlBars())
        if (auto* sizing = dynamic_cast<CSizingControlBar*>(bar))
            sizing->SaveState(profileName);
}

// Everything outside the four docking sides counts as floating, including the initial ID of 0
// before the bar has a parent to read it from.
bool CSizingControlBar::IsFloating() const
{
    return !IsHorzDocked() && !IsVertDocked();
}

bool CSizingControlBar::IsHorzDocked() const
{
    return m_nDockBarID == AFX_IDW_DOCKBAR_TOP || m_nDockBarID == AFX_IDW_DOCKBAR_BOTTOM;
}

bool CSizingControlBar::IsVertDocked() const
{
    return m_nDockBarID == AFX_IDW_DOCKBAR_LEFT || m_nDockBarID == AFX_IDW_DOCKBAR_RIGHT;
}

// In a bar docked at the top, dragging HTRIGHT moves the border with a neighbour and is side
// tracking, while dragging HTBOTTOM changes the depth of the row and is not.
bool CSizingControlBar::IsSideTracking() const
{
    // The edges between bars of a row run across it.
    return IsHorzDocked() ? (m_htEdge == HTLEFT || m_htEdge == HTRIGHT)
                          : (m_htEdge == HTTOP || m_htEdge == HTBOTTOM);
}

LRESULT CSizingControlBar::GetEdgeHTCode(int edge)
{
    switch (edge) {
    case 0: return HTLEFT;
    case 1: return HTTOP;
    case 2: return HTRIGHT;
    case 3: return HTBOTTOM;
    default: return 0;
    }
}

// Cuts a strip m_cxEdge thick from one side of the window. Strips facing neighbours in the row are
// shortened at both ends, leaving the corners to the strips that run along the row. For a bar
// docked at the top, with shown edges and a window of (0,0)-(200,100), HTRIGHT gives
// (194,6)-(199,94) and HTBOTTOM gives (1,94)-(199,99). rcEdge is overwritten even when the result
// is false.
bool CSizingControlBar::GetEdgeRect(const CRect& rcWnd, LRESULT hitTest, CRect& rcEdge) const
{
    rcEdge = rcWnd;
    if (m_dwSCBStyle & SCBS_SHOWEDGES)
        rcEdge.DeflateRect(1, 1);
    const bool horz = IsHorzDocked();
    switch (hitTest) {
    case HTLEFT:
        if (!(m_dwSCBStyle & SCBS_EDGELEFT))
            return false;
        rcEdge.right = rcEdge.left + m_cxEdge;
        if (horz)
            rcEdge.DeflateRect(0, m_cxEdge);
        return true;
    case HTRIGHT:
        if (!(m_dwSCBStyle & SCBS_EDGERIGHT))
            return false;
        rcEdge.left = rcEdge.right - m_cxEdge;
        if (horz)
            rcEdge.DeflateRect(0, m_cxEdge);
        return true;
    case HTTOP:
        if (!(m_dwSCBStyle & SCBS_EDGETOP))
            return false;
        rcEdge.bottom = rcEdge.top + m_cxEdge;
        if (!horz)
            rcEdge.DeflateRect(m_cxEdge, 0);
        return true;
    case HTBOTTOM:
        if (!(m_dwSCBStyle & SCBS_EDGEBOTTOM))
            return false;
        rcEdge.top = rcEdge.bottom - m_cxEdge;
        if (!horz)
            rcEdge.DeflateRect(m_cxEdge, 0);
        return true;
    default:
        return false;
    }
}

LRESULT CSizingControlBar::OnNcHitTest(CPoint point)
{
    // Edges are resized here only while docked; a floating bar reports client area everywhere, so
    // a press on it leads to dragging.
    if (IsFloating())
        return HTCLIENT;
    CRect window;
    GetWindowRect(&window);
    for (int edge = 0; edge < 4; ++edge) {
        CRect rcEdge;
        if (GetEdgeRect(window, GetEdgeHTCode(edge), rcEdge) && rcEdge.PtInRect(point))
            return GetEdgeHTCode(edge);
    }
    return HTCLIENT;
}

// Narrows the window rectangle to the client area and adds the bit of the inner edge. The caller
// must have cleared the old edge bits and set those for neighbours first, because shown edges take
// room here. A 200 by 100 bar docked at the top with only its bottom edge shown goes from
// (0,0)-(200,100) to (5,5)-(195,95), then to (5,5)-(195,90).
void CSizingControlBar::NcCalcClient(RECT* rc, UINT dockBarId)
{
    CRect area(*rc);
    if (dockBarId == AFX_IDW_DOCKBAR_FLOAT || !dockBarId) {
        area.left += 3;
        area.top += 5;
        area.right -= 3;
        area.bottom -= 3;
    } else {
        area.DeflateRect(5, 5);
    }
    // The side facing the frame's centre can always be dragged.
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP: m_dwSCBStyle |= SCBS_EDGEBOTTOM; break;
    case AFX_IDW_DOCKBAR_BOTTOM: m_dwSCBStyle |= SCBS_EDGETOP; break;
    case AFX_IDW_DOCKBAR_LEFT: m_dwSCBStyle |= SCBS_EDGERIGHT; break;
    case AFX_IDW_DOCKBAR_RIGHT: m_dwSCBStyle |= SCBS_EDGELEFT; break;
    default: break;
    }
    if (m_dwSCBStyle & SCBS_SHOWEDGES) {
        area.left += (m_dwSCBStyle & SCBS_EDGELEFT) ? m_cxEdge : 0;
        area.top += (m_dwSCBStyle & SCBS_EDGETOP) ? m_cxEdge : 0;
        area.right -= (m_dwSCBStyle & SCBS_EDGERIGHT) ? m_cxEdge : 0;
        area.bottom -= (m_dwSCBStyle & SCBS_EDGEBOTTOM) ? m_cxEdge : 0;
    }
    *rc = area;
}

void CSizingControlBar::NcPaintGripper(CDC*, const CRect&) {}

void CSizingControlBar::PaintNonClient()
{
    CRect window;
    GetWindowRect(&window);
    POINT clientOrigin{0, 0};
    ClientToScreen(&clientOrigin);
    CRect client;
    GetClientRect(&client);
    // Moves the client rectangle into window coordinates, where the drawing happens: a window at
    // (100,100) whose client area starts at (105,105) on screen gives an offset of (5,5).
    client.OffsetRect(clientOrigin.x - window.left, clientOrigin.y - window.top);
    const CRect bar(0, 0, window.Width(), window.Height());
    if (bar.IsRectEmpty())
        return;
    CWindowDC dc(this);
    // Drawn whole off screen, then shown at once.
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, bar.Width(), bar.Height());
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(bar, GetSysColor(COLOR_BTNFACE));
    if (m_dwSCBStyle & SCBS_SHOWEDGES) {
        CRect screenBar = window;
        for (int edge = 0; edge < 4; ++edge) {
            CRect rcEdge;
            if (!GetEdgeRect(screenBar, GetEdgeHTCode(edge), rcEdge))
                continue;
            // GetEdgeRect worked on the screen rectangle, so the strip is shifted back to the
            // bitmap's origin at the window corner.
            rcEdge.OffsetRect(-window.left, -window.top);
            memory.Draw3dRect(rcEdge, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        }
    }
    NcPaintGripper(&memory, client);
    dc.BitBlt(0, 0, bar.Width(), bar.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is declared after the context and so destroyed before it; GDI does not delete a
    // bitmap that is still selected.
    memory.SelectObject(old);
}

void CSizingControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

LRESULT CSizingControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCALCSIZE: {
        if (GetParent())
            m_nDockBarID = GetParent()->GetDlgCtrlID();
        // The edge bits are rebuilt from nothing at each calculation, or a bar that moved would
        // keep edges from its former place.
        m_dwSCBStyle &= ~SCBS_EDGEALL;
        if (!IsFloating() && m_pDockBar) {
            int self = -1;
            // In a row of three, the middle bar gets an edge on both sides and the outer ones only
            // towards the middle. A bar alone in its row gets none here, and self stays -1 when
            // the bar is not found.
            const auto row = GetRowSizingBars(self);
            if (self > 0)
                m_dwSCBStyle |= IsHorzDocked() ? SCBS_EDGELEFT : SCBS_EDGETOP;
            if (self >= 0 && self < static_cast<int>(row.size()) - 1)
                m_dwSCBStyle |= IsHorzDocked() ? SCBS_EDGERIGHT : SCBS_EDGEBOTTOM;
        }
        // lParam points either to a RECT or to NCCALCSIZE_PARAMS, which begins with the window
        // rectangle, so the cast fits both forms of the message.
        NcCalcClient(reinterpret_cast<RECT*>(lParam), m_nDockBarID);
        return 0;
    }
    case WM_NCPAINT:
        PaintNonClient();
        return 0;
    case WM_NCLBUTTONDOWN:
        // The hit codes from HTLEFT to HTBOTTOMRIGHT are consecutive, so the range test admits
        // borders and corners only. The coordinates are signed, as a monitor left of or above the
        // primary one has negative positions.
        if (!m_bTracking && !IsFloating() && wParam >= static_cast<WPARAM>(HTLEFT) &&
            wParam <= static_cast<WPARAM>(HTBOTTOMRIGHT))
            StartTracking(static_cast<LRESULT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_LBUTTONDOWN:
        if (m_bTracking)
            return 0;
        // Pressed in the client area (or the gripper): the frame drags the bar.
        if (m_pDockBar && !IsDragging()) {
            POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(&screen);
            StartDrag(screen);
            return 0;
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (m_pDockBar && !m_bTracking) {
            ToggleDocking();
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (m_bTracking) {
            // Mouse moves arrive in client coordinates, but tracking began with a screen point, so
            // they are converted before use.
            POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(&screen);
            CPoint point(screen.x, screen.y);
            OnTrackUpdateSize(point);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
    // A right press ends tracking in the same way as releasing the left button.
    case WM_RBUTTONDOWN:
        if (m_bTracking) {
            StopTracking();
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        // lParam names the window gaining the capture. If it is another one, no button release may
        // reach this bar any more, so tracking has to end here.
        if (m_bTracking && reinterpret_cast<HWND>(lParam) != GetSafeHwnd())
            StopTracking();
        break;
    case WM_WINDOWPOSCHANGED: {
        if (GetParent())
            m_nDockBarID = GetParent()->GetDlgCtrlID();
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!IsFloating() && pos && (pos->flags & SWP_SHOWWINDOW))
            m_bKeepSize = true;
        break;
    }
    case WM_SIZE:
        if ((m_dwSCBStyle & SCBS_SIZECHILD) && !GetChildren().empty()) {
            // The first child made fills the client area.
            CWnd* child = GetChildren().back();
            child->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        }
        break;
    case WM_SETTINGCHANGE:
        m_bDragShowContent = platform::gui::dragFullWindows();
        break;
    // Default handling of a close request destroys the window; returning here keeps the bar alive.
    case WM_CLOSE:
        return 0;
    case WM_PAINT:
        // The client area is its children's.
        return 0;
    default:
        break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}
