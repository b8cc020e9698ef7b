#include "platform/gui/CDockBar.h"

#include "platform/gui/CFrameWnd.h"
#include "platform/gui/DeferredWindowPos.h"

#include <algorithm>

CDockBar::~CDockBar()
{
    // The bars still docked here outlive it as windows of their own.
    for (CControlBar* bar : m_arrBars)
        if (bar && bar->m_pDockBar == this)
            bar->m_pDockBar = nullptr;
}

BOOL CDockBar::Create(CWnd* parent, DWORD style, UINT id)
{
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
    m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
    return CreateEx(0, L"KvzDockBar", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(),
                    parent, id);
}

int CDockBar::FindBar(const CControlBar* bar) const
{
    const auto it = std::find(m_arrBars.begin(), m_arrBars.end(), bar);
    return bar && it != m_arrBars.end() ? static_cast<int>(it - m_arrBars.begin()) : -1;
}

int CDockBar::GetDockedVisibleCount() const
{
    return static_cast<int>(std::count_if(m_arrBars.begin(), m_arrBars.end(),
                                          [](const CControlBar* bar) { return bar && bar->IsVisible(); }));
}

void CDockBar::DockControlBar(CControlBar* bar, const RECT* rect)
{
    if (!bar || bar == this)
        return;
    if (bar->m_pDockBar && bar->m_pDockBar != this)
        bar->m_pDockBar->RemoveControlBar(bar);
    RemoveControlBar(bar);
    const bool horz = IsHorizontal() || m_bFloating;
    // Where the bar goes: in client coordinates of this dock bar.
    std::size_t insertAt = m_arrBars.size();
    bool newRow = true;
    if (rect) {
        CRect wanted(*rect);
        ScreenToClient(&wanted);
        const int across = horz ? wanted.top : wanted.left;
        const int along = horz ? wanted.left : wanted.top;
        std::size_t rowStart = 1;
        for (std::size_t i = 1; i < m_arrBars.size(); ++i) {
            if (m_arrBars[i])
                continue;
            // The row m_arrBars[rowStart, i): its span across the side.
            int low = 0, high = 0;
            bool any = false;
            for (std::size_t j = rowStart; j < i; ++j) {
                CRect r = m_arrBars[j]->GetWindowPlacementRect();
                const int a = horz ? r.top : r.left;
                const int b = horz ? r.bottom : r.right;
                low = any ? std::min(low, a) : a;
                high = any ? std::max(high, b) : b;
                any = true;
            }
            if (any && across < low) {
                insertAt = rowStart;
                break;
            }
            if (any && across < high) {
                insertAt = i;
                for (std::size_t j = rowStart; j < i; ++j) {
                    CRect r = m_arrBars[j]->GetWindowPlacementRect();
                    if ((horz ? r.left : r.top) > along) {
                        insertAt = j;
                        break;
                    }
                }
                newRow = false;
                break;
            }
            rowStart = i + 1;
        }
    }
    if (newRow) {
        m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(insertAt), nullptr);
        m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(insertAt), bar);
        // The list keeps its leading null; a row added last keeps it too.
    } else {
        m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(insertAt), bar);
    }
    bar->m_pDockBar = this;
    bar->SetParent(this);
    if (rect) {
        // The bar keeps its size; the layout moves it into its row.
        CRect wanted(*rect);
        ScreenToClient(&wanted);
        const CRect place = bar->GetWindowPlacementRect();
        bar->MoveWindow(wanted.left, wanted.top, place.Width(), place.Height(), false);
    } else {
        // A new row of its own: the layout gives it its place.
        const CRect place = bar->GetWindowPlacementRect();
        bar->MoveWindow(-kControlBarOverlap, -kControlBarOverlap, place.Width(), place.Height(), false);
    }
    dropEmptyRows();
}

bool CDockBar::RemoveControlBar(CControlBar* bar)
{
    const int index = FindBar(bar);
    if (index < 0)
        return false;
    m_arrBars.erase(m_arrBars.begin() + index);
    if (bar->m_pDockBar == this)
        bar->m_pDockBar = nullptr;
    dropEmptyRows();
    return true;
}

void CDockBar::dropEmptyRows()
{
    if (m_arrBars.empty() || m_arrBars.front())
        m_arrBars.insert(m_arrBars.begin(), nullptr);
    for (std::size_t i = 1; i < m_arrBars.size();)
        if (!m_arrBars[i] && !m_arrBars[i - 1])
            m_arrBars.erase(m_arrBars.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    if (m_arrBars.back())
        m_arrBars.push_back(nullptr);
}

CSize CDockBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    CSize offered = m_rectLayout.Size();
    if (m_rectLayout.IsRectEmpty() && GetParent()) {
        CRect client;
        GetParent()->GetClientRect(&client);
        offered = client.Size();
    }
    const int length = horz ? offered.cx : offered.cy;
    DeferredWindowPos batch;
    CPoint at(-kControlBarOverlap, -kControlBarOverlap);
    int rowThickness = 0;
    int extent = 0;
    int alongExtent = 0;
    for (std::size_t i = 0; i < m_arrBars.size(); ++i) {
        CControlBar* bar = m_arrBars[i];
        if (!bar) {
            // The row ends; the next starts overlapping its far border.
            if (rowThickness > 0) {
                extent = std::max(extent, (horz ? at.y : at.x) + rowThickness);
                (horz ? at.y : at.x) += rowThickness - kControlBarOverlap;
                (horz ? at.x : at.y) = -kControlBarOverlap;
            }
            rowThickness = 0;
            continue;
        }
        if (!bar->IsVisible())
            continue;
        // A floating bar answers its floating size, a docked one its size
        // along this side.
        const DWORD mode = m_bFloating ? (LM_HORZ | LM_MRUWIDTH) : horz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK;
        const CSize size = (bar->GetBarStyle() & CBRS_SIZE_DYNAMIC) ? bar->CalcDynamicLayout(-1, mode)
                                                                     : bar->CalcFixedLayout(false, horz);
        // The bar may have broken its row while it measured itself.
        i = static_cast<std::size_t>(std::max(FindBar(bar), 0));
        if (i > 0 && !m_arrBars[i - 1] && (horz ? at.x : at.y) != -kControlBarOverlap) {
            extent = std::max(extent, (horz ? at.y : at.x) + rowThickness);
            (horz ? at.y : at.x) += rowThickness - kControlBarOverlap;
            (horz ? at.x : at.y) = -kControlBarOverlap;
            rowThickness = 0;
        }
        // A bar that would start past the row's end begins a new row.
        if (!m_bFloating && i > 0 && m_arrBars[i - 1] && (horz ? at.x : at.y) >= length - kControlBarOverlap) {
            m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(i), nullptr);
            extent = std::max(extent, (horz ? at.y : at.x) + rowThickness);
            (horz ? at.y : at.x) += rowThickness - kControlBarOverlap;
            (horz ? at.x : at.y) = -kControlBarOverlap;
            rowThickness = 0;
            ++i;
        }
        CRect place(at, size);
        const CRect current = bar->GetWindowPlacementRect();
        if (!m_bFloating) {
            // A bar keeps a place further along the row than its turn.
            const int pushed = horz ? current.left - place.left : current.top - place.top;
            if (pushed > 0)
                place.OffsetRect(horz ? pushed : 0, horz ? 0 : pushed);
            // ... but not beyond the row's end.
            const int far = horz ? place.right - length : place.bottom - length;
            if (far > 0) {
                const int back = std::min(far, horz ? place.left - at.x : place.top - at.y);
                place.OffsetRect(horz ? -back : 0, horz ? 0 : -back);
            }
        }
        if (!(place == current))
            batch.Defer(bar, place.left, place.top, place.Width(), place.Height());
        (horz ? at.x : at.y) = (horz ? place.right : place.bottom) - kControlBarOverlap;
        alongExtent = std::max(alongExtent, horz ? place.right : place.bottom);
        rowThickness = std::max(rowThickness, horz ? size.cy : size.cx);
    }
    extent = std::max(extent, (horz ? at.y : at.x) + rowThickness);
    batch.End();
    const int thickness = std::max(extent, 0);
    // A side of the frame spans its whole length; a floating dock bar
    // holds just its bars.
    const int along = stretch || !m_bFloating ? std::max(length, 0) : alongExtent;
    return horz ? CSize(along, thickness) : CSize(thickness, along);
}
