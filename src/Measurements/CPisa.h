#pragma once

#include "Measurements/CBDistance.h"
#include "Measurements/CEllipseRenderer.h"
#include "Measurements/EllipseGeometry.h"

// Flow through an orifice from the hemispherical isovelocity shell: caliper 0
// on the orifice, caliper 1 on the aliasing boundary; "V" is the aliasing
// velocity of the colour scale and "Flow" = 6.28 r² V.
class CPisa : public CBDistance {
public:
    CPisa();
    ~CPisa() override = default;

    void Draw(CDC* dc, bool mask) override;
    void GetItems(std::vector<CToolItem>& items) const override;

    const EllipseGeometry& GetShell() const { return m_shell; }

protected:
    void CalcValue() override;

private:
    EllipseGeometry m_shell;
    CEllipseRenderer m_renderer;
};
