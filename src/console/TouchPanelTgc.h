#pragma once

#include "console/CTGCSelectButton.h"
#include "console/TouchPanel.h"
#include "platform/CRect.h"
#include "platform/WinGeometry.h"
#include "platform/gui/GdiplusPath.h"
#include "sysutil/UGainCurve.h"

#include <array>
#include <cstdint>
#include <vector>

// The page on which the operator shapes the user gain curve with a finger:
// eight control points from the top depth band (point 0) to the bottom one
// (point 7), each moved left for less gain and right for more, joined by a
// smooth curve. A strip of small buttons on the left offers the curves
// stored in tgc.xml; touching one applies it. Every release writes the curve
// to "User Gain Curve". The page hides 4 seconds after it was shown or last
// touched.
class CTouchPanelTgc : public CTouchPanel {
public:
    static constexpr std::uintptr_t kHideTimerId = 1;
    static constexpr unsigned kHideDelay = 4000;
    static constexpr int kPointCount = UGainCurve::kPointCount;
    static constexpr int kButtonsPerColumn = 5;

    CTouchPanelTgc();
    ~CTouchPanelTgc() override;

    int CreatePanel(const PanelInfo& info, CWnd* parent) override;
    void Show(int show, bool force, CBitmap* background, bool notify) override;
    void Draw(CDC* dc) override;

    const CRect& GetCurveRect() const { return m_curveRect; }
    const std::array<POINT, kPointCount>& GetPoints() const { return m_points; }
    const std::vector<UGainCurve>& GetStoredCurves() const { return m_storedCurves; }
    const std::vector<CTGCSelectButton>& GetCurveButtons() const { return m_curveButtons; }
    const CRect& GetStripRect() const { return m_stripRect; }
    int GetStripColumns() const { return m_stripColumns; }
    int GetSelectedButton() const { return m_selectedButton; }

protected:
    void GetVariables() override;
    int ModifyPanel(const PanelInfo& info) override;
    void OnTimer(std::uintptr_t id) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    void readStoredCurves();
    // The description widened for the button strip's further columns.
    PanelInfo widened(const PanelInfo& info) const;
    void layOut();
    void rebuildCurve();
    void applyCurve(const UGainCurve& curve);
    void dragPoint(int x, int y);
    UGainCurve currentCurve() const;

    Gdiplus::GraphicsPath m_outlinePath;
    Gdiplus::GraphicsPath m_curvePath;
    CRect m_curveRect{0, 0, 0, 0};
    std::array<POINT, kPointCount> m_points{};
    std::vector<CTGCSelectButton> m_curveButtons;
    std::vector<UGainCurve> m_storedCurves;
    // x, y, width, height kept as a rectangle.
    CRect m_stripRect{0, 0, 0, 0};
    int m_selectedButton = -1;
    int m_buttonWidth = 60;
    int m_buttonHeight = 60;
    int m_buttonGap = 10;
    int m_stripMarginX = 20;
    int m_stripMarginY = 30;
    float m_outlineWidth = 4.0f;
    float m_curveWidth = 5.0f;
    int m_stripColumns = 0;
    int m_frameMarginX = 5;
    bool m_dragging = false;
};
