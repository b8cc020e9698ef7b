/*
 * Draws the outline of an ellipse and adds curves across and along its axis that make it look
 * solid.
 */
#include "Measurements/CEllipsoidRenderer.h"

#include "platform/gui/GdiplusGraphics.h"

#include <cmath>

void CEllipsoidRenderer::Paint(Gdiplus::Graphics& graphics, bool mask)
{
    const auto frame = EnterAxisFrame(graphics, mask);
    if (!frame)
        return;
    const Gdiplus::Pen* pen = PassPen(mask);
    const auto [x1, y1, h, w, length] = *frame;
    // The cap at half the length keeps the arc widths below positive: a depth of 200 on a length
    // of 60 gives 30, not 50.
    float d = m_depth * 0.25f;
    if (d > std::fabs(length) * 0.5f)
        d = std::fabs(length) * 0.5f;

    graphics.DrawEllipse(pen, x1, y1 - h, length, w);

    // The two quarter arcs have different heights but meet at m + d, half of d below the axis,
    // forming one curve from top to bottom.
    const float m = length * 0.5f - d * 0.5f + x1;
    graphics.DrawArc(pen, m, y1 - h, d, w + d, -90.0f, 90.0f);
    graphics.DrawArc(pen, m, y1 - h + d, d, w - d, 0.0f, 90.0f);

    const float top = y1 - d * 0.5f;
    // An arc's box needs its left edge and a positive width, so for a negative length the box
    // starts at x1 + length.
    if (length >= 0) {
        graphics.DrawArc(pen, x1 + d, top, length - d, d, 0.0f, 90.0f);
        graphics.DrawArc(pen, x1, top, length + d, d, 90.0f, 90.0f);
    } else {
        graphics.DrawArc(pen, x1 + length + d, top, -length - d, d, 0.0f, 90.0f);
        graphics.DrawArc(pen, x1 + length, top, d - length, d, 90.0f, 90.0f);
    }
}
