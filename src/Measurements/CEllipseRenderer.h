#pragma once

#include "Measurements/CRenderer.h"

class EllipseGeometry;

// An ellipse, or the half of it on the axis end's side, drawn in the
// frame of its measured axis.
class CEllipseRenderer : public CRenderer {
public:
    void SetGeometry(const EllipseGeometry* geometry) { m_geometry = geometry; }
    void SetHalf(bool half) { m_half = half; }

protected:
    void Paint(Gdiplus::Graphics& graphics, bool mask) override;
    // Turns the graphics into the axis frame; false when nothing is to be
    // drawn (no pen, no geometry, or an axis of no length).
    bool EnterAxisFrame(Gdiplus::Graphics& graphics, bool mask) const;

    const EllipseGeometry* m_geometry = nullptr;
    bool m_half = false;
};
