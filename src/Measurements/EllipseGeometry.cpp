/*
 * Derives an ellipse's angle, signed length and other axis from two axis ends and a half-width;
 * Calculate has to run again after either input changes.
 */
#include "Measurements/EllipseGeometry.h"

#include "platform/gui/GdiplusMatrix.h"

#include <algorithm>
#include <cmath>

void EllipseGeometry::SetAxis(const UPoint& start, const UPoint& end)
{
    m_axisStart = start;
    m_axisEnd = end;
}

void EllipseGeometry::Calculate()
{
    const float x1 = static_cast<float>(m_axisStart.x);
    const float y1 = static_cast<float>(m_axisStart.y);
    const float x2 = static_cast<float>(m_axisEnd.x);
    const float y2 = static_cast<float>(m_axisEnd.y);
    m_width = 2 * m_halfWidth;
    m_length = std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
    const float c = x2 - x1;
    // The sign keeps the angle within half a turn: from (0, 0) to (0, -10) the length is -10 and
    // the angle 90.
    if (y1 > y2)
        m_length = -m_length;
    // Rounding can push the ratio just past 1, where acos would give NaN.
    m_angle = m_length == 0 ? 0.0f : static_cast<float>(std::acos(std::clamp(c / m_length, -1.0f, 1.0f)) / 0.017453292519943295);

    Gdiplus::Matrix rotation;
    rotation.RotateAt(m_angle, x1, y1);
    m_otherAxisStart = PointF{x1 + m_length / 2, y1 - m_halfWidth};
    m_otherAxisEnd = PointF{x1 + m_length / 2, y1 + m_halfWidth};
    rotation.TransformPoint(m_otherAxisStart.x, m_otherAxisStart.y);
    rotation.TransformPoint(m_otherAxisEnd.x, m_otherAxisEnd.y);
}
