#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "commonui/IPrecisionHandler.h"

// What the biopsy and the epidural guides share: switching the guide on and
// off by the probe's bracket geometry, widening the pair of lines, the
// marker point the operator drags, the mouse lock and precision input.
class CZoneNeedleGuide : public CZoneOnDisplay, public IPrecisionHandler {
public:
    static constexpr int kMaxWidthOffset = 50;
    static constexpr int kMinSpacing = 10;

    explicit CZoneNeedleGuide(const ZoneInfo& info);
    ~CZoneNeedleGuide() override;

    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    void MouseChangeVariableValue(CPoint point) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool GetLockPosition(CPoint& point) override;

    void GetAutoPoints(std::vector<POINT>& points) override;
    void SetLock(int method) override;

    bool SetPrecisionPoint(POINT point) override;
    POINT GetPrecisionPoint() override;

    bool IsGuideOn() const { return m_guideOn; }
    int GetWidthOffset() const { return m_widthOffset; }
    CPoint GetGuidePointClient() const { return m_guidePoint; }
    // The label drawn last, as it reads.
    const std::wstring& GetLabel() const { return m_label; }

protected:
    void UpdateZone(bool force) override;

    // Whether the current probe has the bracket's geometry; false without one.
    virtual bool HasGuideGeometry() const = 0;
    // The bracket's width from the probe description.
    virtual int GuideWidth() const = 0;
    virtual const char* NoGeometryKey() const = 0;
    // Limits the point to the guide's path and keeps it; nothing without a probe.
    virtual void PlaceGuide(CPoint point) = 0;
    // The point of the path at the guide point's depth, in client pixels.
    virtual CPoint PathPoint() const = 0;
    // Whether a drag moves the guide now.
    virtual bool MayDrag() const = 0;
    // The flip bits that mirror the guide point when they change.
    virtual int MirroredFlipBits() const = 0;

    // The pixel at which a needle enters the image at the depth (microns)
    // below element 0.
    UPoint EntryPoint(int depth, int deviationAngle, int extensionAngle) const;
    // The path's slope through the entry point (pixels of y a pixel of x) for
    // the guide angle (thousandths of a degree); infinite on a vertical path.
    double PathSlope(int angle) const;
    // The path point at the depth y of a path through entry at the angle.
    CPoint PathPointAt(const UPoint& entry, int angle, int y) const;
    // x between the entry point and the far client edge the path runs to.
    int LimitAlongX(int x, const UPoint& entry) const;
    // y between the entry point and the far client edge the path runs to.
    int LimitAlongY(int y, const UPoint& entry) const;
    // The pen of the dashed lines and of the marker in the colour.
    void DrawDashedLine(CDC* dc, const float* pattern, int count, COLORREF colour, CPoint from, CPoint to) const;
    void DrawMarkerStroke(CDC* dc, COLORREF colour, CPoint from, CPoint to) const;
    void DrawLabel(CDC* dc, COLORREF colour, int millimetres, CFont* font);

    bool m_guideOn = false;
    int m_flip = 0;
    int m_widthOffset = 0;
    CPoint m_guidePoint{-1, -1};
    std::wstring m_label;

private:
    void Toggle();
    void ClientToScreenPoint(POINT& point) const;
};
