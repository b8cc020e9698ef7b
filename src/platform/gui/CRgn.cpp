/*
 * Turns device context paths, point lists and rectangles into sets of whole pixels held in one
 * QRegion. The makers replace the held region, and GetRects reads it back as rectangles. The two
 * counters hand their outlines to PolygonFill instead and touch no region.
 */
#include "platform/gui/CRgn.h"

#include "platform/gui/CDC.h"
#include "platform/gui/PolygonFill.h"

#include <QPolygon>

#include <algorithm>

BOOL CRgn::CreateFromPath(CDC* dc)
{
    m_region = QRegion();
    if (!dc)
        return false;
    // The even-odd rule works within one figure; the figures are then united, so one lying inside
    // another cuts no hole.
    for (const QPolygonF& figure : dc->path().toSubpathPolygons())
        m_region = m_region.united(QRegion(figure.toPolygon(), Qt::OddEvenFill));
    return !m_region.isEmpty();
}

std::int64_t CRgn::CountPathPixels(CDC* dc)
{
    if (!dc)
        return 0;
    PolygonFill fill;
    std::vector<POINT> points;
    for (const QPolygonF& figure : dc->path().toSubpathPolygons()) {
        points.clear();
        for (const QPoint& p : figure.toPolygon())
            points.push_back(POINT{p.x(), p.y()});
        fill.AddFigure(points.data(), static_cast<int>(points.size()));
    }
    return fill.CountPixels();
}

std::int64_t CRgn::CountPolygonPixels(const POINT* points, int count)
{
    PolygonFill fill;
    fill.AddFigure(points, count);
    return fill.CountPixels();
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count)
{
    // Cleared first, so a refused call leaves the region empty instead of keeping its old pixels.
    m_region = QRegion();
    if (!points || count < 3)
        return false;
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(points[i].x, points[i].y);
    m_region = QRegion(polygon, Qt::OddEvenFill);
    return !m_region.isEmpty();
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    // Corners (10, 8) and (2, 3) give x 2, y 3, width 8, height 5.
    const int x = std::min(left, right);
    const int y = std::min(top, bottom);
    m_region = QRegion(x, y, std::max(left, right) - x, std::max(top, bottom) - y);
    return true;
}

int CRgn::CombineRgn(const CRgn* first, const CRgn* second, int mode)
{
    if (!first || !second || mode != RGN_OR)
        return RGN_ERROR;
    m_region = first->m_region.united(second->m_region);
    if (m_region.isEmpty())
        return NULLREGION;
    return m_region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::vector<RECT> CRgn::GetRects() const
{
    std::vector<RECT> rects;
    // QRect's right() is left + width - 1, so the exclusive edges are worked out from the size.
    for (const QRect& r : m_region)
        rects.push_back(RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    return rects;
}
