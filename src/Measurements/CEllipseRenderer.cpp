/*
 * Draws an ellipse, or half of one, along a measured axis of any direction. EnterAxisFrame rotates
 * the graphics about the axis start, after which Paint can work as if the axis were horizontal.
 * The transform stays set when Paint returns.
 */
#include "Measurements/CEllipseRenderer.h"

#include "Measurements/EllipseGeometry.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusMatrix.h"

std::optional<CEllipseRenderer::AxisFrame> CEllipseRenderer::EnterAxisFrame(Gdiplus::Graphics& graphics,
                                                                            bool mask) const
{
    // An axis of no length has no direction and no shape to show.
    if (!PassPen(mask) || !m_geometry || m_geometry->m_length == 0)
        return std::nullopt;
    const AxisFrame frame{static_cast<float>(m_geometry->m_axisStart.x),
                          static_cast<float>(m_geometry->m_axisStart.y), m_geometry->m_halfWidth,
                          m_geometry->m_width, m_geometry->m_length};
    Gdiplus::Matrix rotation;
    // Turning about the axis start keeps that point in place, so its untransformed coordinates
    // remain usable as the origin of the shape.
    rotation.RotateAt(m_geometry->m_angle, frame.x1, frame.y1);
    graphics.SetTransform(&rotation);
    return frame;
}

void CEllipseRenderer::Paint(Gdiplus::Graphics& graphics, bool mask)
{
    const auto frame = EnterAxisFrame(graphics, mask);
    if (!frame)
        return;
    const Gdiplus::Pen* pen = PassPen(mask);
    const auto [x1, y1, h, w, length] = *frame;
    // GDI+ measures angles clockwise from the x axis, so a sweep of 180 from -90 runs from the top
    // through the right to the bottom, which is the axis end's side when length is positive.
    if (!m_half)
        graphics.DrawEllipse(pen, x1, y1 - h, length, w);
    else if (length >= 0)
        graphics.DrawArc(pen, x1, y1 - h, length, w, -90.0f, 180.0f);
    else
        graphics.DrawArc(pen, x1 - 2 * h, y1 - h, -length, w, 90.0f, 180.0f);
}
