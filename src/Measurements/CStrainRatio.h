#pragma once

#include "Measurements/CElastoMeasurement.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/CRectRenderer.h"
#include "Measurements/RectGeometry.h"

// The strain ratio on an elastogram: two rectangles of two calipers each,
// and "SR", the masked mean of the image inside the second over the one
// inside the first.
class CStrainRatio : public CElastoMeasurement, public CMeasurement {
public:
    CStrainRatio();
    ~CStrainRatio() override = default;

    void Move(const UPoint& point) override;
    void Draw(CDC* dc, bool erase) override;
    void Trigger() override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override { return GetCaliperCount() >= 4; }

    // Sum and count of the image bytes inside the mask over the inclusive
    // rectangle between the two corners; pixels off the image count as outside.
    struct MaskedSum {
        std::uint32_t sum = 0;
        std::uint32_t count = 0;
    };
    static MaskedSum SumInside(const ElastoData& image, const std::uint8_t* mask, const UPoint& a, const UPoint& b);

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.strainratio"; }
    void FillActionList(const kvzXMLNode& element) const override;

private:
    RectGeometry m_rect1;
    RectGeometry m_rect2;
    CRectRenderer m_rectRenderer[2];
};
