/*
 * Draws the trace points as one connected path, so the pen's joins and dashes run on across the
 * segments.
 */
#include "Measurements/CTraceRenderer.h"

#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusPath.h"

void CTraceRenderer::Paint(Gdiplus::Graphics& graphics, bool mask)
{
    const Gdiplus::Pen* pen = PassPen(mask);
    // The points are borrowed, so their owner must keep the vector alive until painting ends.
    if (!pen || !m_points || m_points->size() < 2)
        return;
    Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
    const std::vector<UPoint>& points = *m_points;
    for (std::size_t i = 1; i < points.size(); ++i)
        path.AddLine(static_cast<float>(points[i - 1].x), static_cast<float>(points[i - 1].y),
                     static_cast<float>(points[i].x), static_cast<float>(points[i].y));
    if (m_closed)
        path.CloseFigure();
    graphics.DrawPath(pen, &path);
}
