#pragma once

#include "Zones/CZone.h"

#include "commonui/IPrecisionHandler.h"
#include "platform/gui/GdiplusBitmap.h"

#include <memory>
#include <vector>

// The automated breast scanner's pictogram: the breast being scanned, left
// or right, with the scanner's wand over it turned to the motor position
// (8000 counts a full turn). The zone publishes the motor position and the
// two scan settings for the console, is shown and hidden by console
// commands, and offers the wand to the mouse lock and precision input.
class CZoneDizeMotor : public CZone, public IPrecisionHandler {
public:
    static constexpr int kCountsPerTurn = 8000;

    explicit CZoneDizeMotor(const ZoneInfo& info);
    ~CZoneDizeMotor() override;

    // The wand's angle in degrees, clockwise on the screen, at a motor position.
    static int MotorAngle(int position);

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    void MouseChangeVariableValueRelease(CPoint point) override;
    void WheelChangeVariableValue(int delta) override;
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool CanAutoLock() override;
    bool LockMouse(CPoint* where) override;
    bool GetLockPosition(CPoint& point) override;

    void OnReleaseMouse() override;
    void GetAutoPoints(std::vector<POINT>& points) override;
    void SetLock(int method) override;

    // Fine input: the wand's position on the screen.
    bool SetPrecisionPoint(POINT point) override;
    POINT GetPrecisionPoint() override;

    bool IsShown() const { return m_shown; }
    int GetSide() const { return m_side; }
    // In client coordinates.
    CPoint GetWandPosition() const { return m_wandPosition; }
    // The angle of the last drawing.
    int GetDrawnAngle() const { return m_drawnAngle; }

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;
    void PlaceProbe(CPoint point);

private:
    void DrawCommon(CDC* dc, COLORREF background);
    void Activate();
    CPoint WandOnScreen() const;

    std::unique_ptr<Gdiplus::Bitmap> m_breast;
    std::unique_ptr<Gdiplus::Bitmap> m_wand;
    bool m_shown = false;
    CPoint m_wandPosition{0, 0};
    // The first picture is the left breast's.
    int m_side = 1;
    int m_drawnAngle = 0;
};
