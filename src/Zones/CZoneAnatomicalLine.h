#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "commonui/IPrecisionHandler.h"

#include <cstdint>

// The free line through the B image along which anatomical M mode samples
// its strip. The operator moves its centre, turns it and widens or narrows
// the sampled window; the zone draws the window as a dotted segment with
// two end marks and writes position, angle and window for the chain.
// Angles are thousandths of a degree on screen, from +x towards +y.
class CZoneAnatomicalLine : public CZoneOnDisplay, public IPrecisionHandler {
public:
    static constexpr std::uintptr_t kWriteTimer = 11;

    explicit CZoneAnatomicalLine(const ZoneInfo& info);
    ~CZoneAnatomicalLine() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    void MouseChangeVariableValueRelease(CPoint) override {}
    void WheelChangeVariableValue(int delta) override;
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool GetLockPosition(CPoint& point) override;

    void OnReleaseMouse() override;
    void GetAutoPoints(std::vector<POINT>& points) override;
    void SetLock(int method) override;

    bool SetPrecisionPoint(POINT point) override;
    POINT GetPrecisionPoint() override;

    static bool IsMostlyHorizontal(int angle) { return angle < 45001 || angle > 135000; }
    // Fits the window (plus delta microns) into the zone; false, nothing
    // changed, while frozen or without a pixel size.
    bool CheckUpdateWindowSize(int delta);
    void UpdateNow();
    void PlaceLine(CPoint point);

    CPoint GetCentre() const { return m_centre; }
    int GetAngle() const { return m_angle; }
    int GetSampleCount() const { return m_sampleCount; }
    int GetWindow() const { return m_window; }
    bool IsTurning() const { return m_turning; }

protected:
    void UpdateZone(bool force) override;
    void OnTimer(std::uintptr_t id) override;

private:
    void SetAngle(int angle);
    bool Frozen() const;
    // Microns per main-axis step along the line; 0 without a pixel size.
    double StepLength() const;
    void RestartWriteTimer();
    void DrawLine(CDC* dc, bool mask);
    // The two ends of a window of that many main-axis pixels either side.
    void Ends(double half, POINT& first, POINT& second) const;

    int m_flip = 0;
    int m_angle = 0;
    CPoint m_centre{0, 0};
    int m_sampleCount = 0;
    int m_window = 0;
    bool m_turning = false;
    std::uintptr_t m_writeTimer = 0;
    double m_cos = 1.0;
    double m_sin = 0.0;
    double m_slope = 0.0;
};
