#pragma once

#include "Measurements/CEllipseRenderer.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/EllipseGeometry.h"

class CWnd;

// An ellipse over a measured axis (caliper 0 to caliper 1) whose half-width
// across the axis the operator sets after placing the axis. With relative
// pointing triggers cycle caliper 0, caliper 1, width; with direct pointing
// the two width handles can be grabbed.
class CEllipseArea : public CMeasurement {
public:
    CEllipseArea();
    ~CEllipseArea() override = default;

    void Move(const UPoint& point) override;
    void Draw(CDC* dc, bool mask) override;
    void Trigger() override;
    void Finish() override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override;
    double GetNearestCaliperDistance(const UPoint& point) const override;
    bool LockToNearestCaliper() override;
    void FillActionList(const kvzXMLNode& element) const override;

    void GetWidthHandles(UPoint& first, UPoint& second) const;
    void StartWidthMode();

    float GetHalfWidth() const { return m_geometry.m_halfWidth; }
    bool IsWidthMode() const { return m_widthMode; }

    // The last pointer row of a relative width adjustment, -1 for none.
    static int s_lastWidthY;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.ellipse"; }

private:
    CWnd* zone() const;

    EllipseGeometry m_geometry;
    CEllipseRenderer m_renderer;
    bool m_ellipseDone = false;
    bool m_widthMode = false;
};
