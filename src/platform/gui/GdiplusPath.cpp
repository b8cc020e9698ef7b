#include "platform/gui/GdiplusPath.h"

#include "platform/gui/GdiplusTypes.h"

namespace Gdiplus {

GraphicsPath::GraphicsPath(FillMode mode)
{
    SetFillMode(mode);
}

void GraphicsPath::SetFillMode(FillMode mode)
{
    m_path.setFillRule(mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
}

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

void GraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    if (!m_figureOpen) {
        m_path.moveTo(x1, y1);
        m_figureOpen = true;
    } else if (m_path.currentPosition() != QPointF(x1, y1)) {
        m_path.lineTo(x1, y1);
    }
    m_path.lineTo(x2, y2);
}

void GraphicsPath::CloseFigure()
{
    m_path.closeSubpath();
    m_figureOpen = false;
}

void GraphicsPath::AddEllipse(float x, float y, float width, float height)
{
    m_path.addEllipse(QRectF(x, y, width, height));
    m_figureOpen = false;
}

void GraphicsPath::AddRectangle(float x, float y, float width, float height)
{
    m_path.addRect(QRectF(x, y, width, height));
    m_figureOpen = false;
}

void GraphicsPath::Reset()
{
    m_path = QPainterPath();
    m_figureOpen = false;
}

void GraphicsPath::GetBounds(Rect* bounds) const
{
    if (!bounds)
        return;
    const QRect box = m_path.boundingRect().toAlignedRect();
    *bounds = Rect{box.x(), box.y(), box.width(), box.height()};
}

} // namespace Gdiplus
