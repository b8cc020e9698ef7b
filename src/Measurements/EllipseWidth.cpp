/*
 * Computes the half-width of an ellipse from pointer input, the places of its width handles and
 * its circumference. FromPointer and Step are alternative ways to get the half-width, and both
 * hold it at the minimum. The caller owns the half-width and the last pointer row and passes them
 * in on each call.
 */
#include "Measurements/EllipseWidth.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"

#include <algorithm>
#include <cmath>

namespace EllipseWidth {

float FromPointer(const UPoint& a, const UPoint& b, const UPoint& point)
{
    const float px = static_cast<float>(point.x);
    const float py = static_cast<float>(point.y);
    const float x0 = static_cast<float>(a.x);
    const float y0 = static_cast<float>(a.y);
    float width = 0.0f;
    // Vertical and horizontal axes are taken apart because the slope or its normal would divide by
    // zero. Coincident ends take this first branch and give the horizontal distance.
    if (a.x == b.x) {
        width = std::fabs(px - x0);
    } else if (a.y == b.y) {
        width = std::fabs(py - y0);
    } else {
        // For an axis from (0, 0) to (10, 10) and a pointer at (0, 10), slope 1 and normal -1 meet
        // at (5, 5), a distance of about 7.07.
        const float slope = (static_cast<float>(b.y) - y0) / (static_cast<float>(b.x) - x0);
        const float normal = -1.0f / slope;
        if (slope != normal) {
            // The foot of the perpendicular: y0 + slope (x - x0) = py + normal (x - px).
            const float footX = (py - y0 + slope * x0 - normal * px) / (slope - normal);
            const float footY = y0 + slope * (footX - x0);
            width = std::sqrt((px - footX) * (px - footX) + (py - footY) * (py - footY));
        }
    }
    return std::max(width, kMinHalfWidth);
}

float Step(float halfWidth, int& lastY, const UPoint& point, CWnd* zone)
{
    // -1 means that no row is known yet, so the first call only records one. Later calls change
    // the width by 3 however far the pointer moved.
    if (lastY != -1) {
        if (point.y < lastY)
            halfWidth += kRelativeStep;
        else if (point.y > lastY)
            halfWidth -= kRelativeStep;
        halfWidth = std::max(halfWidth, kMinHalfWidth);
    }
    if (zone) {
        RECT client{};
        zone->GetClientRect(&client);
        const int width = client.right - client.left;
        const int height = client.bottom - client.top;
        POINT warped{point.x, point.y};
        // At the edge the pointer could move no further and the width would stop changing. With a
        // height of 600, row 20 goes to 560 and row 580 to 40, both outside the 30-pixel margins.
        if (point.y < 30)
            warped.y = height - 40;
        else if (point.y > height - 30)
            warped.y = 40;
        if (point.x < 30)
            warped.x = width - 40;
        else if (point.x > width - 30)
            warped.x = 40;
        if (warped.x != point.x || warped.y != point.y) {
            zone->ClientToScreen(&warped);
            platform::gui::setCursorPos(warped.x, warped.y);
        }
    }
    lastY = point.y;
    return halfWidth;
}

void Handles(const UPoint& a, const UPoint& b, float halfWidth, UPoint& first, UPoint& second)
{
    const float cx = (static_cast<float>(a.x) + static_cast<float>(b.x)) * 0.5f;
    const float cy = (static_cast<float>(a.y) + static_cast<float>(b.y)) * 0.5f;
    float dx = 0.0f;
    float dy = 0.0f;
    if (a.x == b.x) {
        dx = halfWidth;
    } else if (a.y == b.y) {
        dy = halfWidth;
    } else {
        // This is the direction of the axis normal. From (0, 0) to (30, 40) with half-width 10,
        // the handles lie (8, -6) either way from (15, 20).
        const double theta = std::atan2(static_cast<double>(a.x - b.x), static_cast<double>(b.y - a.y));
        dx = static_cast<float>(halfWidth * std::cos(theta));
        dy = static_cast<float>(halfWidth * std::sin(theta));
    }
    first = UPoint(static_cast<int>(cx + dx), static_cast<int>(cy + dy));
    second = UPoint(static_cast<int>(cx - dx), static_cast<int>(cy - dy));
}

double Circumference(double d1, double d2)
{
    const double r1 = (d1 * 0.5) * (d1 * 0.5);
    const double r2 = (d2 * 0.5) * (d2 * 0.5);
    const double a2 = std::max(r1, r2);
    const double b2 = std::min(r1, r2);
    // The square of one step of the minor coordinate, 1/500 of the smaller radius. The order of
    // the diameters does not matter.
    const double q = b2 * 4e-6;
    auto s = [](unsigned i) { return std::sqrt(1.0 - static_cast<double>(i * i) * 4e-6); };
    double sum = 0.0;
    for (unsigned i = 0; i <= 498; ++i) {
        const double step = s(i) - s(i + 1);
        sum += std::sqrt(step * step * a2 + q);
    }
    // The last chord ends at major coordinate 0, so s(500), whose root could round below zero, is
    // not evaluated.
    sum += std::sqrt(s(499) * s(499) * a2 + q);
    return 4.0 * sum;
}

} // namespace EllipseWidth
