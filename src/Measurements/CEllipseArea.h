#pragma once

#include "Measurements/EllipseWidthTool.h"

// An ellipse over a measured axis (caliper 0 to caliper 1) whose half-width
// across the axis the operator sets after placing the axis.
class CEllipseArea : public EllipseWidthTool<CMeasurement> {
public:
    CEllipseArea();
    ~CEllipseArea() override = default;

    void Draw(CDC* dc, bool mask) override { DrawOutline(dc, mask); }
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;

    // The last pointer row of a relative width adjustment, -1 for none.
    static int s_lastWidthY;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.ellipse"; }
    int& LastWidthY() override { return s_lastWidthY; }
    CEllipseRenderer& Renderer() override { return m_renderer; }
    EllipseGeometry& Geometry() override { return m_geometry; }
    const EllipseGeometry& Geometry() const override { return m_geometry; }

private:
    EllipseGeometry m_geometry;
    CEllipseRenderer m_renderer;
};
