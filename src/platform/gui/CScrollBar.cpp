/*
 * Keeps a range, page and position, derives the arrow boxes and the thumb from them and the client
 * size, and turns mouse input into scroll codes. Painting and hit testing share the same rectangle
 * methods, so what is drawn is what is hit. A press sends a code or starts a drag, moves report
 * the dragged position, and the release ends both. The mouse handlers leave the stored position
 * alone: the OnReflectedVScroll override has to set it for the thumb to move.
 */
#include "platform/gui/CScrollBar.h"

#include "platform/gui/CPaintDC.h"
#include "platform/gui/SysColor.h"

#include <algorithm>

namespace {

constexpr int kScrollMinThumb = 8;

void drawScrollArrow(CDC& dc, const CRect& box, bool up, COLORREF color)
{
    // A small solid triangle in the middle of the box.
    const int cx = box.CenterPoint().x;
    const int cy = box.CenterPoint().y;
    for (int row = 0; row < 4; ++row) {
        // Row 0 is the one-pixel tip and each further row is two pixels wider, up to seven; both
        // directions fill the rows cy - 2 to cy + 1.
        const int y = up ? cy - 2 + row : cy + 1 - row;
        dc.FillSolidRect(CRect(cx - row, y, cx + row + 1, y + 1), color);
    }
}

} // namespace

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"ScrollBarControl", nullptr, style, rect, parent, id);
}

int CScrollBar::maxPosition() const
{
    const int page = static_cast<int>(m_info.nPage);
    // A page of 0 counts as 1. Range 0 to 99 with a page of 10 ends at 90; a page larger than the
    // range leaves nMin as the one position.
    return std::max(m_info.nMin, m_info.nMax - std::max(page, 1) + 1);
}

BOOL CScrollBar::SetScrollInfo(const SCROLLINFO* info, BOOL redraw)
{
    if (!info)
        return false;
    if (info->fMask & SIF_RANGE) {
        m_info.nMin = info->nMin;
        m_info.nMax = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        m_info.nPage = info->nPage;
    if (info->fMask & SIF_POS)
        m_info.nPos = info->nPos;
    // Done whatever the mask holds, since a smaller range or a larger page can leave the old
    // position past the end.
    m_info.nPos = std::clamp(m_info.nPos, m_info.nMin, maxPosition());
    if (redraw)
        Invalidate();
    return true;
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const
{
    if (!info)
        return false;
    *info = m_info;
    info->fMask = mask;
    return true;
}

int CScrollBar::SetScrollPos(int position, BOOL redraw)
{
    const int previous = m_info.nPos;
    m_info.nPos = std::clamp(position, m_info.nMin, maxPosition());
    if (redraw)
        Invalidate();
    return previous;
}

void CScrollBar::GetScrollRange(int* minimum, int* maximum) const
{
    if (minimum)
        *minimum = m_info.nMin;
    if (maximum)
        *maximum = m_info.nMax;
}

CRect CScrollBar::upArrowRect() const
{
    CRect client;
    GetClientRect(&client);
    // A square of the bar's width, or half the height on a short bar so that the boxes don't
    // overlap: 16 wide and 20 high gives 0 to 10 here and 10 to 20 below.
    return CRect(0, 0, client.right, std::min(client.right, client.bottom / 2));
}

CRect CScrollBar::downArrowRect() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(0, std::max(client.bottom - client.right, client.bottom / 2), client.right, client.bottom);
}

CRect CScrollBar::thumbRect() const
{
    const CRect up = upArrowRect();
    const CRect down = downArrowRect();
    const int track = down.top - up.bottom;
    const int span = m_info.nMax - m_info.nMin + 1;
    // With nothing to scroll the thumb is empty: OnPaint greys the arrows and a press on the track
    // sends no code.
    if (track <= 0 || span <= 0 || static_cast<int>(m_info.nPage) >= span)
        return CRect();
    const int height = std::max(kScrollMinThumb, track * static_cast<int>(m_info.nPage) / span);
    // At least 1, as it divides below even when there is a single position.
    const int range = std::max(maxPosition() - m_info.nMin, 1);
    // Track 100, range 0 to 99, page 20: the thumb is 20 high, and position 40 puts it 80 * 40 /
    // 80 = 40 below the up arrow.
    const int top = up.bottom + (track - height) * (m_info.nPos - m_info.nMin) / range;
    return CRect(0, top, up.right, top + height);
}

int CScrollBar::positionAt(int y) const
{
    const CRect up = upArrowRect();
    const CRect down = downArrowRect();
    // The reverse of thumbRect: y is the wanted top of the thumb, and free is the distance that
    // top can travel.
    const int free = down.top - up.bottom - thumbRect().Height();
    if (free <= 0)
        return m_info.nMin;
    const int range = maxPosition() - m_info.nMin;
    return std::clamp(m_info.nMin + (y - up.bottom) * range / free, m_info.nMin, maxPosition());
}

void CScrollBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_3DLIGHT));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF arrow = IsWindowEnabled() && !thumbRect().IsRectEmpty() ? GetSysColor(COLOR_BTNTEXT)
                                                                          : GetSysColor(COLOR_GRAYTEXT);
    for (const CRect& box : {upArrowRect(), downArrowRect()})
        dc.FillSolidRect(box, face);
    drawScrollArrow(dc, upArrowRect(), true, arrow);
    drawScrollArrow(dc, downArrowRect(), false, arrow);
    if (const CRect thumb = thumbRect(); !thumb.IsRectEmpty())
        dc.FillSolidRect(thumb, face);
}

void CScrollBar::OnLButtonDown(UINT, CPoint point)
{
    const CRect thumb = thumbRect();
    // Captured before any code goes out, so the release arrives even when the pointer has left the
    // bar.
    SetCapture();
    m_tracking = true;
    if (upArrowRect().PtInRect(point))
        OnReflectedVScroll(SB_LINEUP, 0);
    else if (downArrowRect().PtInRect(point))
        OnReflectedVScroll(SB_LINEDOWN, 0);
    else if (thumb.PtInRect(point)) {
        m_dragging = true;
        // Where the thumb was gripped; subtracted from each later y, it keeps the thumb from
        // jumping to the pointer.
        m_dragOffset = point.y - thumb.top;
    } else if (!thumb.IsRectEmpty())
        OnReflectedVScroll(point.y < thumb.top ? SB_PAGEUP : SB_PAGEDOWN, 0);
}

void CScrollBar::OnMouseMove(UINT, CPoint point)
{
    if (m_dragging)
        OnReflectedVScroll(SB_THUMBTRACK, static_cast<UINT>(positionAt(point.y - m_dragOffset)));
}

void CScrollBar::OnLButtonUp(UINT, CPoint point)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    // The drag flag is cleared before the call, so a mouse move handled during it tracks no more.
    if (std::exchange(m_dragging, false))
        OnReflectedVScroll(SB_THUMBPOSITION, static_cast<UINT>(positionAt(point.y - m_dragOffset)));
    if (GetCapture() == this)
        ReleaseCapture();
    OnReflectedVScroll(SB_ENDSCROLL, 0);
}
