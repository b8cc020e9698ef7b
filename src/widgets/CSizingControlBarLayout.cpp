// How a sizing bar takes its share of its row's length.
#include "widgets/CSizingControlBar.h"

#include "platform/gui/CDockBar.h"
#include "platform/gui/CFrameWnd.h"
#include "platform/gui/DeferredWindowPos.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The length of a bar along its row and its thickness across it.
int& sizingBarLength(CSize& size, bool horz)
{
    // Returns a reference so that callers can assign through it as well as read; the CSize must
    // outlive the use.
    return horz ? size.cx : size.cy;
}

int& sizingBarThickness(CSize& size, bool horz)
{
    return horz ? size.cy : size.cx;
}

} // namespace

// A row is the run of non-null entries around this bar in the dock bar's list, where null marks a
// row break. In {null, A, B, null}, B gives first 1, last 2 and self 2. Without a dock bar, or
// when the bar is not in the list, the three results stay -1, so callers test self before using
// the others.
void CSizingControlBar::GetRowInfo(int& first, int& last, int& self) const
{
    first = last = self = -1;
    if (!m_pDockBar)
        return;
    const auto& bars = m_pDockBar->GetBarList();
    self = m_pDockBar->FindBar(this);
    if (self < 0)
        return;
    first = last = self;
    while (first > 0 && bars[static_cast<std::size_t>(first - 1)])
        --first;
    while (last + 1 < static_cast<int>(bars.size()) && bars[static_cast<std::size_t>(last + 1)])
        ++last;
}

std::vector<CSizingControlBar*> CSizingControlBar::GetRowSizingBars() const
{
    int self = -1;
    return GetRowSizingBars(self);
}

// Here self is an index into the returned vector, not into the dock bar's list, since hidden and
// non-sizing bars are left out. It stays -1 when this bar is itself hidden.
std::vector<CSizingControlBar*> CSizingControlBar::GetRowSizingBars(int& self) const
{
    std::vector<CSizingControlBar*> row;
    self = -1;
    int first = 0, last = 0, index = 0;
    GetRowInfo(first, last, index);
    if (index < 0)
        return row;
    const auto& bars = m_pDockBar->GetBarList();
    for (int i = first; i <= last; ++i) {
        auto* sizing = dynamic_cast<CSizingControlBar*>(bars[static_cast<std::size_t>(i)]);
        if (!sizing || !sizing->IsVisible())
            continue;
        if (sizing == this)
            self = static_cast<int>(row.size());
        row.push_back(sizing);
    }
    return row;
}

CSize CSizingControlBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    if (stretch)
        return horz ? CSize(32767, m_szHorz.cy) : CSize(m_szVert.cx, 32767);
    if (m_pDockBar) {
        int first = 0, last = 0, self = 0;
        GetRowInfo(first, last, self);
        if (self >= 0) {
            DeferredWindowPos batch;
            auto& bars = m_pDockBar->GetBarList();
            // Pending shows and hides are applied first, because the negotiation below counts only
            // visible bars.
            for (int i = first; i <= last; ++i)
                bars[static_cast<std::size_t>(i)]->ApplyDelayedShow(batch);
            batch.End();
        }
        CRect offered = m_pDockBar->GetLayoutRect();
        if (offered.IsRectEmpty() && m_pDockSite)
            m_pDockSite->GetClientRect(&offered);
        const int available = horz ? offered.Width() + 2 : offered.Height() - 2;
        if (m_bParentSizing && IsVisible() && !IsFloating()) {
            // Only the first visible sizing bar of a row negotiates, and it sets the sizes of the
            // others too. If each bar did so, the row would be shared out repeatedly within one
            // layout.
            const auto row = GetRowSizingBars();
            if (!row.empty() && row.front() == this && NegotiateSpace(available, horz != 0))
                AlignControlBars();
        }
    }
    // The request from CalcDynamicLayout counts for one pass; later calls return the stored size
    // until a new request arrives.
    m_bParentSizing = false;
    const CSize& size = horz ? m_szHorz : m_szVert;
    const CSize& minimum = horz ? m_szMinHorz : m_szMinVert;
    return CSize(std::max(size.cx, minimum.cx), std::max(size.cy, minimum.cy));
}

CSize CSizingControlBar::CalcDynamicLayout(int length, DWORD mode)
{
    if (mode & (LM_HORZDOCK | LM_VERTDOCK)) {
        // A length of -1 marks a layout in which the row's space is to be shared again. The flag
        // is set before the base call so that CalcFixedLayout can find it.
        if (length == -1)
            m_bParentSizing = true;
        return CControlBar::CalcDynamicLayout(length, mode);
    }
    // These modes ask for the current floating size. Other modes carry a new length for one side,
    // which is raised to the minimum: a length of 50 against a minimum width of 80 gives 80.
    if (mode & (LM_MRUWIDTH | LM_COMMIT))
        return m_szFloat;
    ((mode & LM_LENGTHY) ? m_szFloat.cy : m_szFloat.cx) = length;
    m_szFloat.cx = std::max(m_szFloat.cx, m_szMinFloat.cx);
    m_szFloat.cy = std::max(m_szFloat.cy, m_szMinFloat.cy);
    return m_szFloat;
}

// Fits the row into lengthTotal in two stages: it first breaks the row where the minimum lengths
// no longer fit, then spreads the remaining difference over the sizing bars. False means that this
// bar is not in the list or that the row was broken ahead of it, so the caller must not align.
bool CSizingControlBar::NegotiateSpace(int lengthTotal, bool horz)
{
    int first = 0, last = 0, self = 0;
    GetRowInfo(first, last, self);
    if (self < 0)
        return false;
    auto& bars = m_pDockBar->GetBarList();
    int available = lengthTotal;
    int actual = 0;
    // Neighbours share kControlBarOverlap pixels, so each bar adds its length less the overlap.
    // Starting from one overlap makes the sum the true extent: two minimums of 100 come to 200
    // less one overlap.
    int minimumSum = kControlBarOverlap;
    int widest = 0;
    for (int i = first; i <= last; ++i) {
        CControlBar* bar = bars[static_cast<std::size_t>(i)];
        if (!bar || !bar->IsVisible())
            continue;
        auto* sizing = dynamic_cast<CSizingControlBar*>(bar);
        int minimum = 0;
        if (sizing) {
            minimum = sizingBarLength(horz ? sizing->m_szMinHorz : sizing->m_szMinVert, horz) - kControlBarOverlap;
        } else {
            CRect window;
            bar->GetWindowRect(&window);
            minimum = (horz ? window.Width() : window.Height()) - kControlBarOverlap;
        }
        minimumSum += minimum;
        if (minimumSum > lengthTotal) {
            if (i < self) {
                // What stands before this bar already fills the row.
                bars.insert(bars.begin() + i + 1, nullptr);
                return false;
            }
            if (i == self) {
                // Alone it does not fit either: at its minimum, the dock bar
                // gives it a row of its own.
                sizingBarLength(horz ? m_szHorz : m_szVert, horz) =
                    sizingBarLength(horz ? m_szMinHorz : m_szMinVert, horz);
                return true;
            }
            // The bars up to here fit, so this one and those after it move to the next row.
            // Stopping before the sums below keeps actual and widest to the bars that stay.
            bars.insert(bars.begin() + i, nullptr);
            break;
        }
        if (sizing) {
            CSize& size = horz ? sizing->m_szHorz : sizing->m_szVert;
            actual += sizingBarLength(size, horz) - kControlBarOverlap;
            widest = std::max(widest, sizingBarThickness(size, horz));
        } else {
            // A bar that is not a sizing bar keeps its window length, so that length is taken off
            // what the others may share.
            available -= minimum;
        }
    }
    // Fetched after the loop, because a break inserted above shortens the row.
    const auto row = GetRowSizingBars();
    int delta = available - actual;
    if (row.size() == 1) {
        // A lone sizing bar takes the whole difference. The minimum check above ensures that this
        // does not push it below its minimum.
        if (delta != 0) {
            m_bKeepSize = false;
            sizingBarLength(horz ? m_szHorz : m_szVert, horz) += delta;
        }
        return true;
    }
    // Bars in one row share one thickness, that of the thickest.
    for (CSizingControlBar* bar : row)
        sizingBarThickness(horz ? bar->m_szHorz : bar->m_szVert, horz) = widest;
    // One pixel at a time, in turn; bars at their minimum give nothing and
    // a bar keeping its size is passed over until a pass changes nothing.
    bool clearedKeep = false;
    // A delta of 5 over two free bars goes 3 to the first and 2 to the second. When shrinking, a
    // bar that reaches its minimum drops out and the rest carry on.
    while (delta != 0) {
        const int before = delta;
        for (CSizingControlBar* bar : row) {
            CSize& size = horz ? bar->m_szHorz : bar->m_szVert;
            const int minimum = sizingBarLength(horz ? bar->m_szMinHorz : bar->m_szMinVert, horz);
            if ((delta < 0 && sizingBarLength(size, horz) <= minimum) || bar->m_bKeepSize)
                continue;
            const int step = delta < 0 ? -1 : 1;
            sizingBarLength(size, horz) += step;
            delta -= step;
            if (delta == 0)
                break;
        }
        // The first pass without progress releases the bars that were keeping their size and tries
        // again; a second one ends the loop, which would otherwise never finish with the bars at
        // their minimums. The flags are also cleared once delta reaches 0, so keeping a size lasts
        // for one negotiation.
        if (before == delta || delta == 0) {
            for (CSizingControlBar* bar : row)
                bar->m_bKeepSize = false;
            // Nothing moves even with every bar free: the row cannot give more.
            if (before == delta && std::exchange(clearedKeep, true))
                break;
        }
    }
    return true;
}

void CSizingControlBar::AlignControlBars()
{
    int first = 0, last = 0, self = 0;
    GetRowInfo(first, last, self);
    if (self < 0)
        return;
    const bool horz = IsHorzDocked();
    bool moved = false;
    // Starts one overlap outside the dock bar, so the first bar's border lies beyond its edge.
    // Each next bar begins one overlap before the previous one ends.
    int along = -kControlBarOverlap;
    const auto& bars = m_pDockBar->GetBarList();
    for (int i = first; i <= last; ++i) {
        CControlBar* bar = bars[static_cast<std::size_t>(i)];
        if (!bar || !bar->IsVisible())
            continue;
        CRect place = bar->GetWindowPlacementRect();
        if (auto* sizing = dynamic_cast<CSizingControlBar*>(bar))
            place = CRect(place.TopLeft(), horz ? sizing->m_szHorz : sizing->m_szVert);
        // Bars that already start at the right place are not moved, and without a move no new
        // layout is requested. This runs from within a layout, so an unconditional request would
        // bring on another one each time.
        if ((horz ? place.left : place.top) != along) {
            if (horz)
                place.OffsetRect(along - place.left, m_nDockBarID == AFX_IDW_DOCKBAR_TOP ? -kControlBarOverlap : 0);
            else
                place.OffsetRect(0, along - place.top);
            bar->MoveWindow(place.left, place.top, place.Width(), place.Height());
            moved = true;
        }
        along += (horz ? place.Width() : place.Height()) - kControlBarOverlap;
    }
    if (moved && m_pDockSite)
        m_pDockSite->DelayRecalcLayout();
}
