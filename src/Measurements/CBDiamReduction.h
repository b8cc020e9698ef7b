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
    // Dot spacing of the diameter lines; 0 draws them solid.
    virtual int LineSpacing() const { return 0; }
    // False while the diameters cannot be measured; nothing is published then.
    virtual bool CanMeasure() const { return true; }

    // The first diameter, and with all four calipers the second; false with
    // fewer than two calipers.
    bool Diameters(CValue& first, CValue& second, bool& both) const;
    static bool NonZero(const CValue& value);
    // Withdraws the tool's results missing from the list, then publishes it.
    void Publish(Results& results);
};
