#pragma once

#include "console/TouchPanel.h"

#include <array>

// The page that shows the image's grey map as a curve: input level 0 to 255
// from left to right against output level from bottom to top, recomputed
// whenever "Gamma", "Brightness", "Contrast" or "Map Center" changes. Its
// buttons are the layout's own.
class CTouchPanelMap : public CTouchPanel {
public:
    CTouchPanelMap() = default;
    ~CTouchPanelMap() override = default;

    void Draw(CDC* dc) override;

    const std::array<double, 256>& GetGreyMap() const { return m_greyMap; }
    // The side of the curve box on a page of that width.
    static int BoxSide(int width);

protected:
    void GetVariables() override;

private:
    // The map at a fractional input level, between its two entries.
    double levelAt(double position) const;

    std::array<double, 256> m_greyMap{};
};
