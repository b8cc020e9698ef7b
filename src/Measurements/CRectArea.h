/*
 * Declares the rectangle tool, which takes over the distance tool's caliper handling and replaces
 * its results and drawing.
 */
#pragma once

#include "Measurements/CBDistance.h"
#include "Measurements/CRectRenderer.h"
#include "Measurements/RectGeometry.h"

// An axis-aligned rectangle between two opposite corners, with the caliper
// cycle of the distance tool.
class CRectArea : public CBDistance {
public:
    CRectArea();
    ~CRectArea() override = default;

    void Move(const UPoint& point) override;
    void Draw(CDC* dc, bool mask) override;
    void GetItems(std::vector<CToolItem>& items) const override;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    using CMeasurement::GetDisplays;
    bool IsComplete() const override { return GetCaliperCount() >= 2; }

    // Both calculations read the stored corners, not the calipers, so CalcValue has to set the
    // corners first.
    CValue CalcRectArea() const;
    CValue CalcRectCircumference() const;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.rect"; }

private:
    // Declared before the renderer, which keeps a pointer to it, so it is destroyed after it.
    RectGeometry m_geometry;
    CRectRenderer m_renderer;
};
