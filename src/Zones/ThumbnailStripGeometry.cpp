/*
 * Computes where the thumbnails and scroll arrows of the strip lie, from the client rectangle and
 * the arrow sizes. CalculateImageDimensions must run before GetImageRect, which relies on its
 * margin, thumbnail size and visible count; until then no thumbnail has a place. The arrow
 * rectangles need only the constructor's values.
 */
#include "Zones/ThumbnailStripGeometry.h"

ThumbnailStripGeometry::ThumbnailStripGeometry(const CRect& client, const Arrows& arrows)
    : m_client(client), m_arrows(arrows)
{
}

void ThumbnailStripGeometry::CalculateImageDimensions()
{
    const int w = m_client.Width();
    const int h = m_client.Height();
    // Returning here leaves the values of the last successful calculation, or the defaults, in
    // place.
    if (w <= 0 || h <= 0)
        return;
    int room = 0;
    int extent = 0;
    if (IsVertical()) {
        m_margin = w / 20;
        // Rounding down to a multiple of 9 keeps the 9:8 shape exact: a client width of 200 gives
        // margin 10, width 180 and height 160.
        const int width = (w - 2 * m_margin) / 9 * 9;
        m_thumbnail = CSize(width, width * 8 / 9);
        room = h - m_arrows.top.cy - m_arrows.bottom.cy;
        extent = m_thumbnail.cy;
    } else {
        m_margin = h / 20;
        // A multiple of 3 does the same for 4:3: a client height of 100 gives margin 5, height 90
        // and width 120.
        const int height = (h - 2 * m_margin) / 3 * 3;
        m_thumbnail = CSize(height * 4 / 3, height);
        room = w - m_arrows.left.cx - m_arrows.right.cx;
        extent = m_thumbnail.cx;
    }
    const int place = extent + 2 * m_margin;
    // For height 800, two arrows of 30 and the 180 x 160 thumbnail, room is 740 and place 180, so
    // 4 fit.
    m_visibleCount = room > 0 && place > 0 ? static_cast<std::size_t>(room / place) : 0;
}

CRect ThumbnailStripGeometry::GetImageRect(std::size_t index, std::size_t firstVisible) const
{
    // The number of files is not known here, so a place past the end of the list still gets a
    // rectangle. This test also keeps the subtraction below from wrapping.
    if (index < firstVisible || index >= firstVisible + m_visibleCount)
        return CRect(-1, -1, -1, -1);
    const bool vertical = IsVertical();
    const int b = (vertical ? m_arrows.top.cy : m_arrows.left.cx) + 3 * m_margin;
    const int extent = vertical ? m_thumbnail.cy : m_thumbnail.cx;
    const int length = vertical ? m_client.Height() : m_client.Width();
    // The thumbnails spread evenly with b left free at both ends. In the example above b is 60 and
    // the step (800 - 160 - 120) / 3 = 173.3, giving offsets 0, 173, 346 and 520. The step stays
    // fractional so that rounding does not add up; a single thumbnail would divide by zero and
    // takes the other branch.
    const double step = m_visibleCount < 2 ? double(2 * m_margin + extent)
                                           : double(length - extent - 2 * b) / double(m_visibleCount - 1);
    const int along = static_cast<int>(double(index - firstVisible) * step);
    const CPoint origin = vertical ? CPoint(m_client.left + m_margin, m_client.top + b + along)
                                   : CPoint(m_client.left + b + along, m_client.top + m_margin);
    return CRect(origin, m_thumbnail);
}

CRect ThumbnailStripGeometry::GetTopRect() const
{
    // Centred across the strip: a client width of 200 and an arrow width of 60 put it 70 from the
    // left edge.
    const int left = m_client.left + (m_client.Width() - m_arrows.top.cx) / 2;
    return CRect(CPoint(left, m_client.top), m_arrows.top);
}

CRect ThumbnailStripGeometry::GetBottomRect() const
{
    const int left = m_client.left + (m_client.Width() - m_arrows.top.cx) / 2;
    return CRect(CPoint(left, m_client.bottom - m_arrows.top.cy), m_arrows.top);
}

CRect ThumbnailStripGeometry::GetLeftRect() const
{
    const int top = m_client.top + (m_client.Height() - m_arrows.left.cy) / 2;
    return CRect(CPoint(m_client.left, top), m_arrows.left);
}

CRect ThumbnailStripGeometry::GetRightRect() const
{
    const int top = m_client.top + (m_client.Height() - m_arrows.left.cy) / 2;
    return CRect(CPoint(m_client.right - m_arrows.left.cx, top), m_arrows.left);
}

CRect ThumbnailStripGeometry::GetDelRect(const CRect& thumbnail)
{
    return CRect(thumbnail.right - 24, thumbnail.top + 4, thumbnail.right - 4, thumbnail.top + 24);
}
