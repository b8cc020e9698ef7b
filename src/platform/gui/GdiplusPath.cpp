/*
 * Collects lines, arcs, curves and closed shapes in one QPainterPath. m_figureOpen decides whether
 * the next line, arc or curve joins the current figure or starts a new one; CloseFigure, the
 * closed shapes, Widen and Reset clear it.
 */
#include "platform/gui/GdiplusPath.h"

#include "platform/gui/GdiplusGraphics.h"

#include <QPainterPathStroker>

#include "platform/gui/GdiplusTypes.h"

#include <algorithm>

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
    // In an open figure arcTo first draws a line from the current point to the start of the arc.
    m_path.arcTo(box, -startAngle, -sweepAngle);
}

void GraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    if (!m_figureOpen) {
        m_path.moveTo(x1, y1);
        m_figureOpen = true;
    } else if (m_path.currentPosition() != QPointF(x1, y1)) {
        // Joins the open figure to the new start; when the points coincide, no empty segment is
        // added.
        m_path.lineTo(x1, y1);
    }
    m_path.lineTo(x2, y2);
}

Status GraphicsPath::AddCurve(const PointF* points, int count, float tension)
{
    if (!points || count < 2)
        return InvalidParameter;
    // Clamping the index repeats the end points, which gives the first and last segments the
    // neighbours they lack.
    const auto at = [&](int i) {
        const PointF& p = points[std::clamp(i, 0, count - 1)];
        return QPointF(p.X, p.Y);
    };
    const QPointF first = at(0);
    if (!m_figureOpen) {
        m_path.moveTo(first);
        m_figureOpen = true;
    } else if (m_path.currentPosition() != first) {
        m_path.lineTo(first);
    }
    // Each point's tangent is the tension times the distance between its neighbours, and a Bezier
    // control point lies a third of it away. For x values 0, 6, 12 and tension 0.5, reach is 1/6
    // and the first segment has controls at 1 and 4. Tension 0 gives straight lines.
    const qreal reach = tension / 3.0;
    for (int i = 0; i + 1 < count; ++i) {
        const QPointF from = at(i);
        const QPointF to = at(i + 1);
        m_path.cubicTo(from + reach * (to - at(i - 1)), to - reach * (at(i + 2) - from), to);
    }
    return Ok;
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

Status GraphicsPath::Widen(const Pen* pen, float flatness)
{
    if (!pen || flatness <= 0)
        return InvalidParameter;
    QPainterPathStroker stroker(pen->qtPen());
    stroker.setCurveThreshold(flatness);
    m_path = stroker.createStroke(m_path);
    // A stroke's outline can overlap itself, and odd-even filling would leave holes there. This
    // overrides the mode set earlier.
    m_path.setFillRule(Qt::WindingFill);
    m_figureOpen = false;
    return Ok;
}

void GraphicsPath::Reset()
{
    // The new path also falls back to Qt's odd-even fill rule.
    m_path = QPainterPath();
    m_figureOpen = false;
}

void GraphicsPath::GetBounds(Rect* bounds) const
{
    if (!bounds)
        return;
    // Rounds outwards to whole pixels: an extent from 0.4 to 9.2 becomes 0 to 10.
    const QRect box = m_path.boundingRect().toAlignedRect();
    *bounds = Rect{box.x(), box.y(), box.width(), box.height()};
}

} // namespace Gdiplus
