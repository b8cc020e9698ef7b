#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "commonui/IPrecisionHandler.h"

#include <cstdint>

// The RF line over the B image: a dotted line down the image at "Line
// Position", or for line type 2 a wide V across its top quarter. Shown
// while "Line Visible" is set, when it also takes the mouse lock; the
// pointer, trackball or precision mouse move it sideways, and the position
// is written 100 ms after the last move.
class CZoneRFLine : public CZoneOnDisplay, public IPrecisionHandler {
public:
    static constexpr std::uintptr_t kCommitTimer = 1;

    explicit CZoneRFLine(const ZoneInfo& info);
    ~CZoneRFLine() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool GetLockPosition(CPoint& point) override;

    void GetAutoPoints(std::vector<POINT>& points) override;
    void SetLock(int method) override;

    bool SetPrecisionPoint(POINT point) override;
    POINT GetPrecisionPoint() override;

    // The sample of the line's handle: a quarter down the B image for the V,
    // three quarters down otherwise.
    int StartWindow() const;
    // Pulls the line into the B image; true when it moved.
    bool CheckRFImageRect(int previousBottom);
    void PlaceLine(CPoint point);

    int GetLinePosition() const { return m_linePosition; }
    int GetLineType() const { return m_lineType; }

protected:
    void UpdateZone(bool force) override;
    void OnTimer(std::uintptr_t id) override;

private:
    void DrawLine(CDC* dc, COLORREF colour);
    CRect HandleRect() const;

    int m_flip = 0;
    int m_linePosition = 0;
    int m_lineType = 0;
    std::uintptr_t m_commitTimer = 0;
    int m_lineDotSpacing = 2500;
    COLORREF m_lineColor = RGB(230, 230, 230);
};
