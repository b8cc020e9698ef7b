#pragma once

#include "Zones/CZoneNeedleGuide.h"

#include "platform/gui/CFont.h"

#include <string>
#include <utility>
#include <vector>

// The guide of an epidural needle bracket over the B image: a pair of
// dashed lines down the middle of the image, a depth scale in centimetre
// steps beside them, a marker at the depth the operator moves and that
// depth in millimetres. The depth offset and width come from the epidural
// section of the probe description.
class CZoneEpidural : public CZoneNeedleGuide {
public:
    explicit CZoneEpidural(const ZoneInfo& info);

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;

    // The scale's texts as last drawn, with the y at which each stands.
    const std::vector<std::pair<int, std::wstring>>& GetScaleTexts() const { return m_scaleTexts; }

protected:
    bool HasGuideGeometry() const override;
    int GuideWidth() const override;
    const char* NoGeometryKey() const override { return "balloon.noepidural.msg"; }
    void PlaceGuide(CPoint point) override;
    CPoint PathPoint() const override;
    bool MayDrag() const override { return IsLocked(); }
    int MirroredFlipBits() const override { return 2; }

private:
    UPoint Entry() const;
    void DrawGuide(CDC* dc, bool mask);

    CFont m_scaleFont;
    CFont m_labelFont;
    std::vector<std::pair<int, std::wstring>> m_scaleTexts;
};
