#pragma once

#include "platform/CRect.h"
#include "platform/CSize.h"

#include <cstddef>

// The layout of the thumbnail strip in the zone's client rectangle: a
// vertical strip when it is narrower than high, else a horizontal one, with
// the scroll arrows at its two ends and the thumbnails between them.
class ThumbnailStripGeometry {
public:
    // The sizes of the arrow bitmaps of both strip directions.
    struct Arrows {
        CSize top;
        CSize bottom;
        CSize left;
        CSize right;
    };

    ThumbnailStripGeometry() = default;
    ThumbnailStripGeometry(const CRect& client, const Arrows& arrows);

    bool IsVertical() const { return m_client.Width() < m_client.Height(); }
    // Sets the margin, the thumbnail size and the visible count; nothing for
    // an empty client rectangle.
    void CalculateImageDimensions();
    int Margin() const { return m_margin; }
    CSize ThumbnailSize() const { return m_thumbnail; }
    std::size_t VisibleCount() const { return m_visibleCount; }

    // The rectangle of thumbnail index; (-1, -1, -1, -1) outside the visible range.
    CRect GetImageRect(std::size_t index, std::size_t firstVisible) const;
    CRect GetTopRect() const;
    CRect GetBottomRect() const;
    CRect GetLeftRect() const;
    CRect GetRightRect() const;
    // The arrows towards the start and the end of the list.
    CRect PreviousArrow() const { return IsVertical() ? GetTopRect() : GetLeftRect(); }
    CRect NextArrow() const { return IsVertical() ? GetBottomRect() : GetRightRect(); }
    // The 20 x 20 delete box in the top-right corner of a thumbnail.
    static CRect GetDelRect(const CRect& thumbnail);

private:
    CRect m_client;
    Arrows m_arrows;
    int m_margin = 10;
    CSize m_thumbnail;
    std::size_t m_visibleCount = 0;
};
