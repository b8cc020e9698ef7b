#pragma once

#include <QPainterPath>

namespace Gdiplus {

enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };

// A path of lines and elliptic arcs; angles in degrees, clockwise from the
// positive x axis (y downwards), each arc given by its ellipse's bounding box.
class GraphicsPath {
public:
    explicit GraphicsPath(FillMode mode = FillModeAlternate);

    // Joins the arc to the current figure with a straight line.
    void AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
    // Joins the line to the current figure when it does not start at the
    // figure's last point.
    void AddLine(float x1, float y1, float x2, float y2);
    void CloseFigure();
    void SetFillMode(FillMode mode);

    const QPainterPath& path() const { return m_path; }

private:
    QPainterPath m_path;
    bool m_figureOpen = false;
};

} // namespace Gdiplus
