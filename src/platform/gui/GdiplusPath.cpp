#include "platform/gui/GdiplusPath.h"

namespace Gdiplus {

void GraphicsPath::AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle)
{
    const QRectF box(x, y, width, height);
    // Qt counts angles anticlockwise on screen.
    if (!m_figureOpen) {
        m_path.arcMoveTo(box, -startAngle);
        m_figureOpen = true;
    }
    m_path.arcTo(box, -startAngle, -sweepAngle);
}

void GraphicsPath::CloseFigure()
{
    m_path.closeSubpath();
    m_figureOpen = false;
}

} // namespace Gdiplus
