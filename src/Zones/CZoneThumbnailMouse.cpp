/*
 * Turns mouse input into highlighting, scrolling, opening and deleting. MouseMove and MouseLeave
 * keep the highlight, which MouseChangeVariableValue requires before a click in the delete box
 * deletes. Arrows and wheel both go through Scroll, which moves one item and has the region
 * rebuilt.
 */
#include "Zones/CZoneThumbnail.h"

#include "actions/ActionState.h"
#include "actions/ActionStateInfo.h"
#include "commonui/MouseCapture.h"

#include <string>
#include <utility>

void CZoneThumbnail::SignalHover(bool over)
{
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(1)), over ? 1 : 0);
}

int CZoneThumbnail::HitThumbnail(CPoint point) const
{
    const std::size_t end = m_list.FirstVisible() + m_geometry.VisibleCount();
    for (std::size_t i = m_list.FirstVisible(); i < end && i < m_list.Items().size(); ++i)
        if (GetImageRect(i).PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

bool CZoneThumbnail::Scroll(int step)
{
    // At the end of the list nothing changes, and false tells the caller so.
    if (step < 0 ? !CanScrollBack() : !CanScrollForward())
        return false;
    m_list.SetFirstVisible(step < 0 ? m_list.FirstVisible() - 1 : m_list.FirstVisible() + 1);
    CreateVisibleImages();
    if (GetSafeHwnd())
        Invalidate();
    return true;
}

void CZoneThumbnail::MouseMove(CPoint point)
{
    const bool trackball = MouseCapture::GetInput() == eInputMouse;
    bool over = false;
    if (trackball) {
        // Goes over the whole list, so that items scrolled out of view lose their highlight too.
        for (std::size_t i = 0; i < m_list.Items().size(); ++i) {
            const bool hit = GetImageRect(i).PtInRect(point);
            m_list.Items()[i].highlighted = hit;
            over = over || hit;
        }
    }
    m_overPrevious = m_geometry.PreviousArrow().PtInRect(point);
    m_overNext = m_geometry.NextArrow().PtInRect(point);
    SignalHover(over);
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneThumbnail::MouseLeave()
{
    if (MouseCapture::GetInput() == eInputMouse) {
        bool cleared = false;
        // The exchange stands before the "or" so that it runs for each item; the other way round,
        // clearing would stop after the first.
        for (ThumbnailInfo& item : m_list.Items())
            cleared = std::exchange(item.highlighted, false) || cleared;
        if (cleared)
            SignalHover(false);
    }
    m_overPrevious = false;
    m_overNext = false;
}

void CZoneThumbnail::MouseChangeVariableValue(CPoint point)
{
    // A hit or a successful scroll clears the flag, so further calls do nothing until it is set
    // again.
    if (!m_tracking)
        return;
    const int hit = HitThumbnail(point);
    bool wasHighlighted = false;
    for (std::size_t i = 0; i < m_list.Items().size(); ++i) {
        ThumbnailInfo& item = m_list.Items()[i];
        // Read before it is overwritten: a first press in the delete box of an item not yet
        // highlighted only highlights it, the next one deletes.
        if (static_cast<int>(i) == hit)
            wasHighlighted = item.highlighted;
        item.highlighted = static_cast<int>(i) == hit;
    }
    if (hit >= 0) {
        m_tracking = false;
        if (ThumbnailStripGeometry::GetDelRect(GetImageRect(static_cast<std::size_t>(hit))).PtInRect(point)) {
            if (wasHighlighted)
                DoAction(0, 0);
        } else {
            // A copy, so the path stays valid whatever opening the item does to the list.
            const std::wstring path = m_list.Items()[static_cast<std::size_t>(hit)].path;
            OpenItem(path);
        }
        return;
    }
    // An arrow that cannot scroll leaves m_tracking set.
    if ((m_geometry.PreviousArrow().PtInRect(point) && Scroll(-1)) ||
        (m_geometry.NextArrow().PtInRect(point) && Scroll(1)))
        m_tracking = false;
}

void CZoneThumbnail::WheelChangeVariableValue(int delta)
{
    // A delta of 0 counts as a step back.
    Scroll(delta <= 0 ? -1 : 1);
}
