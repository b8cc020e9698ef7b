#pragma once

#include "platform/gui/GdiplusTypes.h"

#include <QPainterPath>

namespace Gdiplus {

class Pen;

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
    // A cardinal spline through the points: cubic pieces whose tangent at
    // each point is tension times the chord between its neighbours (the
    // one-sided chord at the two ends). Joined like a line; InvalidParameter
    // for fewer than two points.
    Status AddCurve(const PointF* points, int count, float tension = 0.5f);
    void CloseFigure();
    // A closed figure of its own; the ellipse by its bounding box.
    void AddEllipse(float x, float y, float width, float height);
    void AddRectangle(float x, float y, float width, float height);
    // Empty again, with the alternate fill mode.
    void Reset();
    // The smallest whole-pixel rectangle around the figures.
    void GetBounds(Rect* bounds) const;
    void SetFillMode(FillMode mode);
    // The path becomes the outline of what the pen draws along it: filling
    // the result paints the pen's stroke. flatness: the largest distance
    // of the curves' line pieces from the curves.
    Status Widen(const Pen* pen, float flatness = 0.25f);

    const QPainterPath& path() const { return m_path; }

private:
    QPainterPath m_path;
    bool m_figureOpen = false;
};

} // namespace Gdiplus
