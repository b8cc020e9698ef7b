#pragma once

#include "Measurements/CMeasurement.h"

#include <deque>

// Two free traces and how much smaller the smaller area is: contour 1 grows
// from its back end (caliper 0) and front end (caliper 1), contour 2 from
// calipers 2 and 3, which start at the centre of contour 1.
class CAreaReductionTraceTrace : public CMeasurement {
public:
    using Trace = std::deque<UPoint>;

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
    CValue CalcTraceArea(const Trace& trace) const;
    CValue CalcTraceCircumference(const Trace& trace) const;
    // The centre of the trace's bounding box; (1003, 1003) for an empty one.
    static UPoint GetTraceCentre(const Trace& trace);

    const Trace& GetTrace(int contour) const { return m_traces[contour]; }

    static constexpr std::size_t kMaxTracePoints = 10000;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.areared.TraceTrace"; }
    void FillActionList(const kvzXMLNode& element) const override;

private:
    int spacing() const;
    void drawTrace(CDC* dc, const Trace& trace, bool mask);

    Trace m_traces[2];
    bool m_traceDone[2] = {false, false};
};
