#pragma once

#include "Zones/CZone.h"

#include "sysutil/UGainCurve.h"

#include <cstdint>
#include <vector>

// The effective time-gain compensation over the image depth, one point per
// pixel row: the eight control values, the general gain and the automatic
// curve. Shown after every change, hidden again after the time-out.
class CZoneTGC : public CZone {
public:
    static constexpr std::uintptr_t kHideTimer = 1;
    static constexpr COLORREF kDefaultLineColor = RGB(128, 128, 128);

    explicit CZoneTGC(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    bool HitTest(CPoint) override { return false; }
    bool HasPropertiesDlg() override { return true; }
    int ShowPropertiesDlg() override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    bool IsCurveVisible() const { return m_visible; }
    bool IsTimerRunning() const { return m_timerRunning; }
    int GetSelectedPoint() const { return m_selectedPoint; }
    const UGainCurve& GetGainCurve() const { return m_gainCurve; }
    // One x position per row in percent of the width.
    const std::vector<int>& GetPoints() const { return m_points; }

protected:
    void UpdateZone(bool force) override;
    void OnTimer(std::uintptr_t id) override;

private:
    void DrawCurve(CDC* dc, COLORREF color);
    void FillPoints(int rows, int generalGain);
    void RestartHideTimer();

    UGainCurve m_gainCurve{0};
    std::int32_t m_selectedPoint = 0;
    std::int32_t m_hideTimeout = 0;
    bool m_timerRunning = false;
    COLORREF m_lineColor = kDefaultLineColor;
    bool m_visible = false;
    std::vector<int> m_points;
};
