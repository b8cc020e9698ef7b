#pragma once

#include "Measurements/CEllipseRenderer.h"

// An ellipsoid: its outline with the front halves of the cross-section
// through the centre and of the equator, the depth giving the third axis.
class CEllipsoidRenderer : public CEllipseRenderer {
public:
    void SetDepth(float depth) { m_depth = depth; }

protected:
    void Paint(Gdiplus::Graphics& graphics, bool mask) override;

private:
    float m_depth = 0;
};
