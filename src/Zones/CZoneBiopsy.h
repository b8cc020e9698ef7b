#pragma once

#include "Zones/CZoneNeedleGuide.h"

// The needle guide of a biopsy bracket over the B image: one or two dashed
// lines along the bracket's path, a marker the operator moves along it and
// the distance to the marker in millimetres. The bracket's entry depth,
// angle, distance and width come from the probe description.
class CZoneBiopsy : public CZoneNeedleGuide {
public:
    explicit CZoneBiopsy(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;

    // The marker's point as last drawn, in client pixels.
    CPoint GetGuidePoint() const { return m_drawnPoint; }
    bool IsSingleLine() const { return m_singleLine != 0; }

protected:
    void UpdateZone(bool force) override;

    bool HasGuideGeometry() const override;
    int GuideWidth() const override;
    const char* NoGeometryKey() const override { return "balloon.nobiopsy.msg"; }
    void PlaceGuide(CPoint point) override;
    CPoint PathPoint() const override;
    bool MayDrag() const override { return ZoneActivated(); }
    int MirroredFlipBits() const override { return 3; }

private:
    void ReadSingleLine();
    UPoint Entry() const;
    void DrawGuide(CDC* dc, bool mask);
    void DrawSlantedGuide(CDC* dc, COLORREF colour, COLORREF text, const UPoint& entry, int spacing, int distance);

    CPoint m_drawnPoint{0, 0};
    int m_singleLine = 0;
};
