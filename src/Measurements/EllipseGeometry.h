#pragma once

#include "sysutil/UPoint.h"

// An ellipse by its measured axis and half of its other axis. The derived
// fields hold after Calculate.
class EllipseGeometry {
public:
    struct PointF {
        float x = 0;
        float y = 0;
    };

    void SetAxis(const UPoint& start, const UPoint& end);
    void SetWidth(float halfWidth) { m_halfWidth = halfWidth; }
    // The angle turns the axis clockwise on screen from +x, in [0, 180];
    // a negative length says the end lies the other way along that line.
    // Coincident ends give angle 0 and length 0.
    void Calculate();

    float m_halfWidth = 50.0f;
    float m_angle = 0;
    float m_width = 0;
    float m_length = 0;
    UPoint m_axisStart;
    UPoint m_axisEnd;
    PointF m_otherAxisStart;
    PointF m_otherAxisEnd;
};
