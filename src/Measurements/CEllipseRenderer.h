#pragma once

#include "Measurements/CRenderer.h"

#include <optional>

class EllipseGeometry;

// An ellipse, or the half of it on the axis end's side, drawn in the
// frame of its measured axis.
class CEllipseRenderer : public CRenderer {
public:
    void SetGeometry(const EllipseGeometry* geometry) { m_geometry = geometry; }
    void SetHalf(bool half) { m_half = half; }

protected:
    void Paint(Gdiplus::Graphics& graphics, bool mask) override;
    // The measured axis in its own frame: start, half and full other axis,
    // signed length.
    struct AxisFrame {
        float x1, y1, h, w, length;
    };
    // Turns the graphics into the axis frame; none when nothing is to be
    // drawn (no pen, no geometry, or an axis of no length).
    std::optional<AxisFrame> EnterAxisFrame(Gdiplus::Graphics& graphics, bool mask) const;

    const EllipseGeometry* m_geometry = nullptr;
    bool m_half = false;
};
