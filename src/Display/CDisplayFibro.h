#pragma once

#include "Display/CDisplay.h"
#include "imgchain/ColorMap.h"
#include "imgchain/FibroProcessor.h"

#include <string>
#include <vector>

// The shear-wave display: each frame of repeated firings on one line goes
// to the shear-wave processor, whose strain image is shown through a
// velocity colour map under two lines of text: the stiffness in kilopascals,
// and a second estimate with the confidence of its fit, green when the fit
// is good and red when it is not.
class CDisplayFibro : public CDisplay {
public:
    // The two lines over the image and the second one's colour.
    struct Captions {
        std::wstring stiffness;
        std::wstring estimate;
        COLORREF estimateColour = 0;
    };
    static constexpr COLORREF kTextColour = 0xD2FFFF;
    static constexpr COLORREF kGoodFit = 0x4BFF4B;
    static constexpr COLORREF kPoorFit = 0x4B4BFF;

    CDisplayFibro() = default;
    ~CDisplayFibro() override = default;

    void Draw(CDC* dc) override;
    void Process() override;
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool Init() override;

    static Captions CaptionsOf(const double (&elasticity)[3]);

protected:
    void UpdateDisplay(bool force) override;

    FibroProcessor m_fibroProcessor;
    double m_elasticity[3] = {0, 0, 0};
    ColorMap m_colorMap;
};
