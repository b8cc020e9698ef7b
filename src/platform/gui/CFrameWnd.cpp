/*
 * Arranges dock bars along the sides of a frame window and moves control bars between those sides
 * and small floating frames. EnableDocking makes the dock bars; docking, dropping or floating a
 * bar then hands it to one of them, or to a floating frame's own, and lays out what changed.
 * RecalcLayout cuts each side's room off the client rectangle and keeps the rest for the view.
 * Delayed layouts and the timed command-update pass both arrive through WindowProc. The frame owns
 * its dock bars and floating frames, while m_listControlBars merely points at bars.
 */
#include "platform/gui/CFrameWnd.h"

#include "platform/gui/CControlBar.h"
#include "platform/gui/CDockBar.h"
#include "platform/gui/CMiniDockFrameWnd.h"

#include <QWidget>

#include <algorithm>

namespace {

// The frame's own posted request to lay itself out again.
constexpr UINT kFrameRecalcRequest = 0x0361;
constexpr std::uintptr_t kFrameCmdUiTimer = 0xE000;

struct FrameDockSide {
    DWORD align;
    UINT id;
};

// The order in which the sides take their room: top and bottom first, so
// they span the whole width.
constexpr FrameDockSide kFrameDockSides[] = {
    {CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
    {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
    {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
    {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT},
};

} // namespace

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // The floating frames and dock bars go before the frame's window; the
    // bars they hold are the program's.
    for (CControlBar* bar : std::vector<CControlBar*>(m_listControlBars))
        bar->m_pDockSite = nullptr;
    // The list also names the dock bars, so it is emptied before they are destroyed and is never
    // left with pointers to them.
    m_listControlBars.clear();
    m_floatingFrames.clear();
    m_dockBars.clear();
}

BOOL CFrameWnd::Create(const wchar_t* title, DWORD style, const RECT& rect, CWnd* parent)
{
    return CreateEx(0, L"KvzFrame", title, style | WS_CLIPCHILDREN, rect, parent, 0);
}

void CFrameWnd::EnableDocking(DWORD dockStyle)
{
    for (const FrameDockSide& side : kFrameDockSides) {
        // A side that already has its dock bar is skipped, so a second call with more bits adds
        // just the missing sides.
        if (!(dockStyle & side.align) || GetDockBar(side.id))
            continue;
        std::unique_ptr<CDockBar> bar = m_dockBarFactory ? m_dockBarFactory() : std::make_unique<CDockBar>();
        if (!bar->Create(this, side.align, side.id))
            continue;
        // The raw pointer is listed before ownership moves to m_dockBars; the move leaves the dock
        // bar at the same address, so the listed pointer stays good.
        AddControlBar(bar.get());
        m_dockBars.push_back(std::move(bar));
    }
    // One timer serves the whole frame, so it is started only when it is not running yet.
    if (GetSafeHwnd() && !TimerElapse(kFrameCmdUiTimer))
        SetTimer(kFrameCmdUiTimer, kCmdUiPeriod);
    RecalcLayout();
}

CDockBar* CFrameWnd::GetDockBar(UINT id) const
{
    for (const auto& bar : m_dockBars)
        if (bar->GetDlgCtrlID() == id)
            return bar.get();
    return nullptr;
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const
{
    for (CControlBar* bar : m_listControlBars)
        if (bar->GetDlgCtrlID() == id)
            return bar;
    return nullptr;
}

void CFrameWnd::AddControlBar(CControlBar* bar)
{
    // Null and bars already listed are ignored, which lets the docking and floating methods call
    // this each time without making duplicates.
    if (!bar || std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) != m_listControlBars.end())
        return;
    m_listControlBars.push_back(bar);
    bar->m_pDockSite = this;
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    std::erase(m_listControlBars, bar);
}

CDockBar* CFrameWnd::dockBarFor(const CControlBar* bar, UINT dockBarId) const
{
    // A given id is final: if that side has no dock bar the result is null, with no other side
    // tried. With id 0 the sides are tried in layout order, so a bar that accepts left and right
    // goes left, or right when there is no left dock bar. A bar with no enabled alignment accepts
    // any side.
    if (dockBarId)
        return GetDockBar(dockBarId);
    for (const FrameDockSide& side : kFrameDockSides)
        if ((bar->GetEnabledAlignment() & side.align) || !bar->GetEnabledAlignment())
            if (CDockBar* dock = GetDockBar(side.id))
                return dock;
    return nullptr;
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, const RECT* rect)
{
    if (!bar)
        return;
    CDockBar* dock = dockBarFor(bar, dockBarId);
    if (!dock)
        return;
    AddControlBar(bar);
    // Read before the dock call below, because that call gives the bar a new dock bar and the
    // frame it came from could no longer be found.
    CFrameWnd* formerFrame = bar->m_pDockBar ? dynamic_cast<CFrameWnd*>(bar->m_pDockBar->GetParent()) : nullptr;
    dock->DockControlBar(bar, rect);
    // The bar's alignment follows its side.
    bar->SetBarStyle((bar->GetBarStyle() & ~CBRS_ALIGN_ANY) | (dock->GetBarStyle() & CBRS_ALIGN_ANY));
    if (formerFrame && formerFrame != this) {
        // A floating frame left empty goes out of sight until it is used again.
        if (auto* floating = dynamic_cast<CMiniDockFrameWnd*>(formerFrame);
            floating && floating->GetFloatingDockBar().GetDockedVisibleCount() == 0)
            floating->ShowWindow(SW_HIDE);
    }
    RecalcLayout();
}

// Takes the first dock bar, in the order they were made, whose side the bar accepts and whose
// widened area holds the point. If none fits, the bar floats at that point.
void CFrameWnd::DropControlBar(CControlBar* bar, CPoint screen)
{
    for (const auto& dock : m_dockBars) {
        if (!(bar->GetEnabledAlignment() & dock->GetBarStyle() & CBRS_ALIGN_ANY))
            continue;
        CRect area;
        dock->GetWindowRect(&area);
        // An empty side still takes a bar let go close to it.
        area.InflateRect(8, 8);
        if (area.PtInRect(screen)) {
            CRect window;
            bar->GetWindowRect(&window);
            // A rectangle of the bar's present size with its top left corner at the drop point;
            // the dock bar picks the row from it.
            const CRect at(screen, window.Size());
            DockControlBar(bar, dock->GetDlgCtrlID(), &at);
            return;
        }
    }
    FloatControlBar(bar, screen);
}

// Reuses a floating frame only if it is hidden and shows no bars, otherwise makes one. A frame
// whose Create fails is destroyed here and null is returned, so only created frames enter
// m_floatingFrames.
CMiniDockFrameWnd* CFrameWnd::takeFloatingFrame()
{
    for (const auto& frame : m_floatingFrames)
        if (frame->GetFloatingDockBar().GetDockedVisibleCount() == 0 && !frame->IsWindowVisible())
            return frame.get();
    std::unique_ptr<CMiniDockFrameWnd> frame =
        m_floatingFrameFactory ? m_floatingFrameFactory() : std::make_unique<CMiniDockFrameWnd>();
    if (!frame->Create(this, CBRS_ALIGN_TOP))
        return nullptr;
    m_floatingFrames.push_back(std::move(frame));
    return m_floatingFrames.back().get();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint screen, DWORD style)
{
    if (!bar)
        return;
    AddControlBar(bar);
    // A bar that already floats keeps its frame and is just moved; any other bar needs a spare or
    // new one.
    CMiniDockFrameWnd* frame = bar->IsFloating() ? dynamic_cast<CMiniDockFrameWnd*>(bar->GetDockBar()->GetParent())
                                                 : takeFloatingFrame();
    if (!frame)
        return;
    // Must be worked out before the bar enters the floating dock bar, since afterwards it would
    // count as floating and the side it left would not be laid out again.
    const bool wasDocked = bar->GetDockBar() && !bar->IsFloating();
    frame->GetFloatingDockBar().SetBarStyle((frame->GetFloatingDockBar().GetBarStyle() & ~CBRS_ALIGN_ANY) |
                                            (style & CBRS_ALIGN_ANY));
    frame->GetFloatingDockBar().DockControlBar(bar);
    bar->SetBarStyle((bar->GetBarStyle() & ~CBRS_ALIGN_ANY) | (style & CBRS_ALIGN_ANY));
    // Laid out before its rectangle is read, so the move below keeps the size this layout leaves
    // and changes only the position.
    frame->RecalcLayout();
    const CRect place = frame->GetWindowPlacementRect();
    frame->MoveWindow(screen.x, screen.y, place.Width(), place.Height());
    if (bar->IsVisible())
        frame->ShowWindow(SW_SHOWNA);
    if (wasDocked)
        RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay)
{
    if (!bar)
        return;
    // The holder is the frame that must be laid out: the floating frame or main frame around the
    // bar's dock bar, or this frame for a bar that is not docked.
    CFrameWnd* holder = bar->GetDockBar() ? dynamic_cast<CFrameWnd*>(bar->GetDockBar()->GetParent()) : this;
    if (delay) {
        bar->DelayShow(show);
        if (holder)
            holder->DelayRecalcLayout();
    } else {
        // Drops an earlier delayed request, which would otherwise undo this immediate change
        // later.
        bar->m_pendingShow = CControlBar::PendingShow::None;
        bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
        if (holder)
            holder->RecalcLayout();
    }
    // A floating frame shows and hides with its bar.
    if (auto* floating = dynamic_cast<CMiniDockFrameWnd*>(holder); floating && floating != this)
        floating->ShowWindow(floating->GetFloatingDockBar().GetDockedVisibleCount() > 0 ? SW_SHOWNA : SW_HIDE);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Moving dock bars can lead back here through size handling; the flag makes such a nested call
    // return at once. Without a window there is no client area to share out.
    if (m_inRecalcLayout || !GetSafeHwnd())
        return;
    m_inRecalcLayout = true;
    m_recalcPending = false;
    CRect remaining;
    GetClientRect(&remaining);
    // Each side takes its room from what the earlier sides left. In an 800 by 600 client area, a
    // top bar 30 high and a left bar 50 wide put the left bar at y 30 to 600 and leave the view x
    // 50 to 800, y 30 to 600.
    for (const FrameDockSide& side : kFrameDockSides) {
        CDockBar* dock = GetDockBar(side.id);
        if (!dock)
            continue;
        const bool horz = (side.align & CBRS_ORIENT_HORZ) != 0;
        dock->SetLayoutRect(remaining);
        const CSize size = dock->CalcDynamicLayout(-1, LM_STRETCH | (horz ? LM_HORZ | LM_HORZDOCK : LM_VERTDOCK));
        CRect place = remaining;
        switch (side.align) {
        case CBRS_ALIGN_TOP:
            // The limit stops a dock bar from reaching past the room left: if it wants 30 and 20
            // remain, it gets 20 and the remaining height is 0, never negative. The other sides do
            // the same.
            place.bottom = std::min(remaining.bottom, remaining.top + size.cy);
            remaining.top = place.bottom;
            break;
        case CBRS_ALIGN_BOTTOM:
            place.top = std::max(remaining.top, remaining.bottom - size.cy);
            remaining.bottom = place.top;
            break;
        case CBRS_ALIGN_LEFT:
            place.right = std::min(remaining.right, remaining.left + size.cx);
            remaining.left = place.right;
            break;
        default:
            place.left = std::max(remaining.left, remaining.right - size.cx);
            remaining.right = place.left;
            break;
        }
        // A dock bar already in place is not moved, which spares needless window moves on each
        // layout.
        if (!(dock->GetWindowPlacementRect() == place))
            dock->MoveWindow(place.left, place.top, place.Width(), place.Height());
    }
    m_viewRect = remaining;
    m_inRecalcLayout = false;
}

void CFrameWnd::DelayRecalcLayout(BOOL)
{
    // Several requests before the message is handled share one posted message and so cost one
    // layout.
    if (m_recalcPending || !GetSafeHwnd())
        return;
    m_recalcPending = true;
    PostMessage(kFrameRecalcRequest);
}

void CFrameWnd::UpdateControlBars()
{
    // Works on a copy, because an update handler may add or remove bars and that would invalidate
    // a loop over the list itself.
    for (CControlBar* bar : std::vector<CControlBar*>(m_listControlBars))
        bar->OnUpdateCmdUI(this, false);
}

std::vector<CMiniDockFrameWnd*> CFrameWnd::GetFloatingFrames() const
{
    std::vector<CMiniDockFrameWnd*> frames;
    for (const auto& frame : m_floatingFrames)
        frames.push_back(frame.get());
    return frames;
}

void CFrameWnd::OnSize(UINT, int, int)
{
    RecalcLayout();
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kFrameRecalcRequest:
        // A direct RecalcLayout may have run since the message was posted; it clears the flag, and
        // the message then has nothing left to do.
        if (m_recalcPending)
            RecalcLayout();
        return 0;
    case WM_TIMER:
        if (wParam == kFrameCmdUiTimer) {
            UpdateControlBars();
            return 0;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
