#pragma once

#include "console/ButtonEditPage.h"

// The fill page of faces shaded towards a centre point: angle in whole
// degrees, scale, focus and the centre, and the two shape flags.
class CButtonEditPagePath : public CButtonEditPage {
public:
    void ReadStyle(const tButtonStyle& style) override;
    static constexpr UINT kTemplateId = 6006;
    static constexpr UINT kRotateId = 8068;
    static constexpr UINT kScaleId = 8070;
    static constexpr UINT kFocusId = 8072;
    static constexpr UINT kFocusXId = 8074;
    static constexpr UINT kFocusYId = 8076;
    static constexpr UINT kBellId = 8077;
    static constexpr UINT kTriangleId = 8078;

    CButtonEditPagePath();

    int m_rotate = 0;
    float m_scale = 1.0f;
    float m_focus = 1.0f;
    float m_focusX = 0.5f;
    float m_focusY = 0.5f;
    int m_bell = 0;
    int m_triangle = 1;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    bool IsValueControl(UINT id) const override { return id >= kRotateId && id <= kTriangleId; }
    bool WriteValue(UINT id, tButtonStyle& style) override;
};
