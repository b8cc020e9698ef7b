// Dragging a sizing bar's edges.
#include "widgets/CSizingControlBar.h"

#include "platform/gui/CDockBar.h"
#include "platform/gui/CFrameWnd.h"

#include <algorithm>
#include <cstdlib>

namespace {

// True when the dragged edge is a vertical line that moves left and right, so that the x
// coordinate counts; otherwise y does.
bool sizingTrackAcross(LRESULT edge)
{
    return edge == HTLEFT || edge == HTRIGHT;
}

} // namespace

// Records the grab point and works out how far the edge may travel either way. OnTrackUpdateSize
// clamps to these limits, so they are fixed here from the sizes at the start of the drag.
void CSizingControlBar::StartTracking(LRESULT hitTest, CPoint screen)
{
    if (!m_pDockSite || !m_pDockBar)
        return;
    SetCapture();
    // Pending painting is finished first, so that it does not run over the tracker line once that
    // is shown.
    if (!m_bDragShowContent)
        m_pDockSite->UpdateWindow();
    m_htEdge = hitTest;
    m_bTracking = true;
    const bool horz = IsHorzDocked();
    const bool across = sizingTrackAcross(m_htEdge);
    m_nTrackPosOld = across ? screen.x : screen.y;
    CRect window, edge;
    GetWindowRect(&window);
    GetEdgeRect(window, m_htEdge, edge);
    // The distance between the pointer and the middle of the edge. Grabbed at 202 with the edge
    // centred on 200, it is 2, and trackerRect later draws the line at 228 for a pointer at 230.
    m_nTrackEdgeOfs = m_nTrackPosOld - (across ? edge.CenterPoint().x : edge.CenterPoint().y);
    int self = -1;
    const auto row = GetRowSizingBars(self);
    m_nTrackPosMin = m_nTrackPosMax = m_nTrackPosOld;
    if (!IsSideTracking()) {
        // The outer edge: never thinner than the row's thickest minimum,
        // never thicker than the room the frame has left.
        int minimum = horz ? m_szMinHorz.cy : m_szMinVert.cx;
        for (CSizingControlBar* bar : row)
            minimum = std::max(minimum, horz ? bar->m_szMinHorz.cy : bar->m_szMinVert.cx);
        const int excess = (horz ? m_szHorz.cy : m_szVert.cx) - minimum;
        const CRect view = m_pDockSite->GetViewRect();
        const int room = (horz ? view.Height() : view.Width()) - 2;
        const bool topOrLeft = m_htEdge == HTTOP || m_htEdge == HTLEFT;
        // Dragging a top or left edge towards smaller coordinates thickens the bar, so the limits
        // swap sides. For a bottom edge grabbed at 500 with a thickness of 120, a minimum of 80
        // and a room of 300, the range is 460 to 800.
        m_nTrackPosMin -= topOrLeft ? room : excess;
        m_nTrackPosMax += topOrLeft ? excess : room;
    } else {
        // Between bars: the bars on each side give up what they have above
        // their minimum.
        const bool before = m_htEdge == HTTOP || m_htEdge == HTLEFT;
        // The index of the first bar behind the edge. With spares of 30, 10 and 50 and the right
        // edge of the middle bar, split is 2, so the edge may go 40 back and 50 forward.
        const int split = before ? self : self + 1;
        for (int i = 0; i < static_cast<int>(row.size()); ++i) {
            const CSizingControlBar* bar = row[static_cast<std::size_t>(i)];
            const int spare = horz ? bar->m_szHorz.cx - bar->m_szMinHorz.cx : bar->m_szVert.cy - bar->m_szMinVert.cy;
            if (i < split)
                m_nTrackPosMin -= std::max(spare, 0);
            else
                m_nTrackPosMax += std::max(spare, 0);
        }
    }
    // Comes last, since the line is placed from the edge, position and offset set above.
    OnTrackInvertTracker();
}

// Ends the drag and requests the layout that puts the new sizes into effect. While only a line is
// dragged, OnTrackUpdateSize changes the stored sizes without laying out the bars.
void CSizingControlBar::StopTracking()
{
    OnTrackInvertTracker();
    m_bTracking = false;
    // The capture may already belong to another window, which must keep it.
    if (GetCapture() == this)
        ReleaseCapture();
    if (m_pDockSite)
        m_pDockSite->DelayRecalcLayout();
}

void CSizingControlBar::OnTrackUpdateSize(CPoint& screen)
{
    const bool across = sizingTrackAcross(m_htEdge);
    const int position = std::clamp(across ? screen.x : screen.y, m_nTrackPosMin, m_nTrackPosMax);
    int delta = position - m_nTrackPosOld;
    if (delta == 0)
        return;
    // The line is hidden before the position changes and shown again after the sizes are updated;
    // the calls toggle, so they must stay paired.
    OnTrackInvertTracker();
    // Becomes the base for the next move, so each delta is a step since the last update rather
    // than since the start of the drag.
    m_nTrackPosOld = position;
    const bool horz = IsHorzDocked();
    CSize size = horz ? m_szHorz : m_szVert;
    // A left or top edge grows the bar when it moves towards smaller coordinates, hence the minus:
    // a top edge moved by -10 adds 10 to cy.
    switch (m_htEdge) {
    case HTLEFT: size.cx -= delta; break;
    case HTTOP: size.cy -= delta; break;
    case HTRIGHT: size.cx += delta; break;
    case HTBOTTOM: size.cy += delta; break;
    default: break;
    }
    int self = -1;
    const auto row = GetRowSizingBars(self);
    if (!IsSideTracking()) {
        for (CSizingControlBar* bar : row)
            (horz ? bar->m_szHorz.cy : bar->m_szVert.cx) = horz ? size.cy : size.cx;
    } else if (self >= 0) {
        // The bar the edge moves away from grows; those in front of the edge
        // shrink, nearest first, each down to its minimum.
        int growing = self;
        // Pulling the edge into this bar makes the neighbour beyond it grow, and the shrinking
        // then runs the other way. For the right edge of bar 1 moved by -20, bar 2 grows by 20; if
        // bar 1 can spare 15, bar 0 gives the remaining 5.
        bool before = m_htEdge == HTTOP || m_htEdge == HTLEFT;
        if (before && delta > 0)
            --growing;
        if (!before && delta < 0)
            ++growing;
        if (growing != self)
            before = !before;
        const int count = static_cast<int>(row.size());
        if (growing >= 0 && growing < count) {
            delta = std::abs(delta);
            CSizingControlBar* grower = row[static_cast<std::size_t>(growing)];
            (horz ? grower->m_szHorz.cx : grower->m_szVert.cy) += delta;
            const int step = before ? -1 : 1;
            for (int i = growing + step; delta != 0 && i >= 0 && i < count; i += step) {
                CSizingControlBar* bar = row[static_cast<std::size_t>(i)];
                int& length = horz ? bar->m_szHorz.cx : bar->m_szVert.cy;
                // The lower bound of 0 covers a bar already below its minimum, which would
                // otherwise be lengthened here.
                const int give = std::max(0, std::min(delta, length - (horz ? bar->m_szMinHorz.cx : bar->m_szMinVert.cy)));
                length -= give;
                delta -= give;
            }
            // What the row could not give back the grower does not take.
            (horz ? grower->m_szHorz.cx : grower->m_szVert.cy) -= delta;
        }
    }
    OnTrackInvertTracker();
    if (m_bDragShowContent && m_pDockSite)
        m_pDockSite->RecalcLayout();
}

CRect CSizingControlBar::trackerRect() const
{
    CRect window, edge;
    GetWindowRect(&window);
    GetEdgeRect(window, m_htEdge, edge);
    const bool across = sizingTrackAcross(m_htEdge);
    if (!IsSideTracking() && m_pDockBar) {
        // The outer edge: a line across the whole dock bar.
        CRect dock;
        m_pDockBar->GetWindowRect(&dock);
        if (across) {
            edge.top = dock.top + 1;
            edge.bottom = dock.bottom - 1;
        } else {
            edge.left = dock.left + 1;
            edge.right = dock.right - 1;
        }
    }
    // The window may not have been laid out since the drag began, so the line is placed from the
    // tracked position instead of the window's present edge.
    const int centre = m_nTrackPosOld - m_nTrackEdgeOfs;
    if (across)
        edge.OffsetRect(centre - edge.CenterPoint().x, 0);
    else
        edge.OffsetRect(0, centre - edge.CenterPoint().y);
    return edge;
}

// Toggles the line: a shown tracker is hidden, and a hidden one is shown only while tracking. It
// does nothing when the contents follow the drag.
void CSizingControlBar::OnTrackInvertTracker()
{
    if (m_bDragShowContent || !m_pDockSite)
        return;
    if (m_tracker.IsShown())
        m_tracker.Hide();
    else if (m_bTracking)
        m_tracker.Show(m_pDockSite, trackerRect());
}
