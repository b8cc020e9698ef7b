#pragma once

#include "Measurements/TracedContour.h"

// Two free traces and how much smaller the smaller area is: contour 1 grows
// from its back end (caliper 0) and front end (caliper 1), contour 2 from
// calipers 2 and 3, which start at the centre of contour 1.
class CAreaReductionTraceTrace : public TracedContour<CMeasurement> {
public:
    CAreaReductionTraceTrace() = default;
    ~CAreaReductionTraceTrace() override = default;

    void Move(const UPoint& point) override;
    bool ManualFinish() override;
    void Draw(CDC* dc, bool mask) override;
    void Trigger() override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override;
    bool GoBack() override;
    void Reset() override;

    // Extends the trace and end of the active caliper; nothing without one.
    void AddTracePoint(const UPoint& point);
    // The centre of the trace's bounding box; (1003, 1003) for an empty one.
    static UPoint GetTraceCentre(const Trace& trace);

    const Trace& GetTrace(int contour) const { return m_traces[contour]; }

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.areared.TraceTrace"; }
    void FillActionList(const kvzXMLNode& element) const override;

private:
    Trace m_traces[2];
    bool m_traceDone[2] = {false, false};
};
