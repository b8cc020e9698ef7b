#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "commonui/IPrecisionHandler.h"
#include "commonui/IStateChangeConsumer.h"

#include <optional>
#include <string>

// A quick distance on the live image: "Live Calipers Toggle" puts two
// calipers over the image, the pointer moves the current one, and the
// zone draws a dashed line between them with the distance in millimetres
// in the lower-left corner. System state changes 4 and 10 switch it off.
class CZoneLiveCalipers : public CZoneOnDisplay, public IPrecisionHandler, public ISystemStateConsumer {
public:
    explicit CZoneLiveCalipers(const ZoneInfo& info);
    ~CZoneLiveCalipers() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    void MouseChangeVariableValue(CPoint point) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool GetLockPosition(CPoint& point) override;

    void GetAutoPoints(std::vector<POINT>& points) override;
    void SetLock(int method) override;
    bool HasBackgroundPoint() const override;

    bool SetPrecisionPoint(POINT point) override;
    POINT GetPrecisionPoint() override;

    void OnStateChange(ESystemStateChange code, bool on) override;

    void TurnOff();

    bool IsOn() const { return m_on; }
    int GetCurrent() const { return m_current; }
    // The caliper's point; none while unset.
    std::optional<CPoint> GetPoint(int index) const { return m_points[index]; }
    // The distance as drawn; empty unless both calipers are set.
    std::wstring DistanceText() const;

protected:
    void UpdateZone(bool force) override;

private:
    // The caliper's point, or for the current one while unset the zone's centre.
    CPoint PositionOf(int index) const;
    POINT ScreenPositionOf(int index) const;
    void DrawCalipers(CDC* dc, bool mask);
    void SignalState() const;
    bool CanTakeInput() const;

    bool m_on = false;
    int m_imageFlip = 0;
    std::optional<CPoint> m_points[2];
    int m_current = 0;
};
