#pragma once

#include "Measurements/CTraceArea.h"
#include "sysutil/ULine.h"

#include <vector>

// Volume by the method of discs: a trace from one base point (caliper 0)
// around to the other (caliper 1), then the apex caliper 2. The long axis
// runs from the base midpoint to the apex and is cut into twenty discs
// across it; S20 is the disc at the apex, S1 the one at the base.
class CSimpsonsTrace : public CTraceArea {
public:
    CSimpsonsTrace();
    ~CSimpsonsTrace() override = default;

    bool ManualFinish() override { return false; }
    void Draw(CDC* dc, bool mask) override;
    void Trigger() override;
    void GetItems(std::vector<CToolItem>& items) const override;
    bool IsComplete() const override;
    void FillActionList(const kvzXMLNode& element) const override;

    const std::vector<ULine>& GetDiscChords() const { return m_discChords; }
    const std::vector<double>& GetDiscDiameters() const { return m_discDiameters; }
    const UPoint& GetApex() const { return m_apex; }
    const UPoint& GetBase() const { return m_base; }

    static constexpr int kDiscs = 20;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.simpsonstrace"; }

    CValue CalcLength();
    void CalcDiscs();

private:
    // Where the infinite line through p and q meets the segment r-s, borders
    // included.
    static bool Crosses(const UPoint& p, const UPoint& q, const UPoint& r, const UPoint& s, UPoint& crossing);
    ULine DiscLine(int disc) const;

    UPoint m_apexDefault{0, 0};
    UPoint m_apex{0, 0};
    UPoint m_base{0, 0};
    std::vector<ULine> m_discChords;
    std::vector<double> m_discDiameters;
};
