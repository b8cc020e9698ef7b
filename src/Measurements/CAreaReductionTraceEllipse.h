#pragma once

#include "Measurements/CAreaReductionEllipseEllipse.h"
#include "Measurements/TracedContour.h"

// An ellipse (calipers 0 and 1 with its half-width) and a free trace started
// at the ellipse's centre: caliper 2 sits on the trace's back end, caliper 3
// on its front end. The results and the ellipse handling are the family's.
class CAreaReductionTraceEllipse : public TracedContour<CAreaReductionEllipseEllipse> {
public:
    CAreaReductionTraceEllipse();
    ~CAreaReductionTraceEllipse() override = default;

    void Move(const UPoint& point) override;
    void Draw(CDC* dc, bool mask) override;
    void Trigger() override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override;
    bool GoBack() override;
    void Reset() override;

    bool IsTraceDone() const { return m_traceDone; }
    const Trace& GetTrace() const { return m_trace; }

    // Its own last pointer row of a relative width adjustment.
    static int s_lastWidthY;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.areared.EllipseTrace"; }
    void FillActionList(const kvzXMLNode& element) const override;

private:
    Trace m_trace;
    bool m_traceDone = false;
};
