#include "Measurements/CEllipseRenderer.h"

#include "Measurements/EllipseGeometry.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/GdiplusMatrix.h"

bool CEllipseRenderer::EnterAxisFrame(Gdiplus::Graphics& graphics, bool mask) const
{
    // An axis of no length has no direction and no shape to show.
    if (!PassPen(mask) || !m_geometry || m_geometry->m_length == 0)
        return false;
    Gdiplus::Matrix rotation;
    rotation.RotateAt(m_geometry->m_angle, static_cast<float>(m_geometry->m_axisStart.x),
                      static_cast<float>(m_geometry->m_axisStart.y));
    graphics.SetTransform(&rotation);
    return true;
}

void CEllipseRenderer::Paint(Gdiplus::Graphics& graphics, bool mask)
{
    if (!EnterAxisFrame(graphics, mask))
        return;
    const Gdiplus::Pen* pen = PassPen(mask);
    const float x1 = static_cast<float>(m_geometry->m_axisStart.x);
    const float y1 = static_cast<float>(m_geometry->m_axisStart.y);
    const float h = m_geometry->m_halfWidth;
    const float w = m_geometry->m_width;
    const float length = m_geometry->m_length;
    if (!m_half)
        graphics.DrawEllipse(pen, x1, y1 - h, length, w);
    else if (length >= 0)
        graphics.DrawArc(pen, x1, y1 - h, length, w, -90.0f, 180.0f);
    else
        graphics.DrawArc(pen, x1 - 2 * h, y1 - h, -length, w, 90.0f, 180.0f);
}
