#pragma once

#include <QPainterPath>

namespace Gdiplus {

// A path of elliptic arcs; angles in degrees, clockwise from the positive x
// axis (y downwards), each arc given by its ellipse's bounding box.
class GraphicsPath {
public:
    // Joins the arc to the current figure with a straight line.
    void AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
    void CloseFigure();

    const QPainterPath& path() const { return m_path; }

private:
    QPainterPath m_path;
    bool m_figureOpen = false;
};

} // namespace Gdiplus
