#pragma once

#include "console/ButtonEditPage.h"

// The fill page of two-colour gradients: angle in whole degrees, scale and
// focus, and the three shape flags.
class CButtonEditPageLinear : public CButtonEditPage {
public:
    void ReadStyle(const tButtonStyle& style) override;
    static constexpr UINT kTemplateId = 6004;
    static constexpr UINT kRotateId = 8058;
    static constexpr UINT kScaleId = 8060;
    static constexpr UINT kFocusId = 8062;
    static constexpr UINT kGammaId = 8063;
    static constexpr UINT kBellId = 8064;
    static constexpr UINT kTriangleId = 8065;

    CButtonEditPageLinear();

    int m_rotate = 90;
    float m_scale = 1.0f;
    float m_focus = 0;
    int m_gamma = 0;
    int m_bell = 0;
    int m_triangle = 1;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    bool IsValueControl(UINT id) const override { return id >= kRotateId && id <= kTriangleId; }
    bool WriteValue(UINT id, tButtonStyle& style) override;
};
