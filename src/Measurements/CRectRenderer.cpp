/*
 * Paints a rectangle's outline from two opposite corners, or nothing without a pen or geometry.
 */
#include "Measurements/CRectRenderer.h"

#include "Measurements/RectGeometry.h"
#include "platform/gui/GdiplusGraphics.h"

#include <algorithm>
#include <cmath>

void CRectRenderer::Paint(Gdiplus::Graphics& graphics, bool mask)
{
    const Gdiplus::Pen* pen = PassPen(mask);
    if (!pen || !m_geometry)
        return;
    const float x1 = static_cast<float>(m_geometry->m_first.x);
    const float y1 = static_cast<float>(m_geometry->m_first.y);
    const float x2 = static_cast<float>(m_geometry->m_second.x);
    const float y2 = static_cast<float>(m_geometry->m_second.y);
    // GDI+ needs the top left corner and positive sizes: (40,10) and (10,50) become (10,10), 30
    // wide and 40 high.
    graphics.DrawRectangle(pen, std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1));
}
