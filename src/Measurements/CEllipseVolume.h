#pragma once

#include "Measurements/CSphereVolume.h"
#include "Measurements/EllipseWidthTool.h"

// A spheroid about the measured axis: after the axis the operator sets the
// half-width across it, and the volume is b² × a × 4π/3.
class CEllipseVolume : public EllipseWidthTool<CSphereVolume> {
public:
    CEllipseVolume() = default;

    void Draw(CDC* dc, bool mask) override { DrawOutline(dc, mask); }

    // The last pointer row of a relative width adjustment, -1 for none.
    static int s_lastWidthY;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.ellipsevolume"; }
    int& LastWidthY() override { return s_lastWidthY; }
    CEllipseRenderer& Renderer() override { return m_renderer; }
    EllipseGeometry& Geometry() override { return m_outline; }
    const EllipseGeometry& Geometry() const override { return m_outline; }
    void OnWidthChanged() override { m_renderer.SetDepth(2 * m_outline.m_halfWidth); }
};
