#pragma once

#include "Measurements/CMeasurement.h"

// Two diameters from four calipers, 0-1 and 2-3: the larger "Out", the
// smaller "In" and the reduction "D-Red" as a formula over the two. The
// operator places the calipers in turn and then cycles through them.
class CBDiamReduction : public CMeasurement {
public:
    CBDiamReduction() = default;
    ~CBDiamReduction() override = default;

    void Move(const UPoint& point) override;
    void Draw(CDC* dc, bool mask) override;
    void Trigger() override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override;
    bool GoBack() override;

protected:
    static constexpr unsigned kCalipers = 4;

    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.bdiamred"; }

    // The distance between caliper first and the one after it.
    virtual CValue Diameter(unsigned first) const;
    // Dot spacing of the diameter lines in pixels; 0 leaves it to the pixel size.
    virtual int LineSpacing() const { return 0; }
    // False while the diameters cannot be measured; nothing is published then.
    virtual bool CanMeasure() const { return true; }

    // Appends the diameters as results: with all four calipers the smaller
    // under smallerName and the larger under largerName, with two or three
    // the first one under largerName. True when both diameters were there
    // and neither is zero, so that what derives from them can be computed.
    bool AddDiameters(Results& results, const wchar_t* smallerName, const wchar_t* largerName, CValue& smaller,
                      CValue& larger) const;
    // Withdraws the tool's results missing from the list, then publishes it.
    void Publish(Results& results);
};
