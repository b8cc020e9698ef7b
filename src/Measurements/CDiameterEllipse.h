#pragma once

#include "Measurements/CBDiamReduction.h"

// An ellipse from two crossing diameters placed as for the diameter
// reduction: its shorter and longer axis, area and circumference.
class CDiameterEllipse : public CBDiamReduction {
public:
    CDiameterEllipse() = default;
    ~CDiameterEllipse() override = default;

    void GetItems(std::vector<CToolItem>& items) const override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.ellipse.diam"; }
};
