/*
 * Fills a polygon through a GDI path, then draws its outline one edge at a time over the fill, so
 * that neighbouring edges can differ in colour.
 */
#include "Zones/ZoneFigure.h"

#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"

void DrawZoneFigure(CDC* dc, const std::vector<POINT>& corners, COLORREF fill, COLORREF evenEdge, COLORREF oddEdge)
{
    if (corners.empty())
        return;
    CBrush brush(fill);
    CBrush* previousBrush = dc->SelectObject(&brush);
    CPen none(PS_SOLID, 1, fill);
    CPen* previousPen = dc->SelectObject(&none);
    dc->BeginPath();
    dc->MoveTo(corners.front().x, corners.front().y);
    for (std::size_t i = 1; i < corners.size(); ++i)
        dc->LineTo(corners[i].x, corners[i].y);
    dc->CloseFigure();
    dc->EndPath();
    dc->FillPath();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        CPen edge(PS_SOLID, 1, i % 2 ? oddEdge : evenEdge);
        dc->SelectObject(&edge);
        const POINT& from = corners[i];
        // The modulo closes the outline: with 4 corners, edge 3 runs from corner 3 back to corner
        // 0.
        const POINT& to = corners[(i + 1) % corners.size()];
        dc->MoveTo(from.x, from.y);
        dc->LineTo(to.x, to.y);
        // Takes the edge pen out of the device context before it is destroyed at the end of this
        // pass.
        dc->SelectObject(&none);
    }
    dc->SelectObject(previousPen);
    dc->SelectObject(previousBrush);
}
