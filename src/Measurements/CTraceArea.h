#pragma once

#include "Measurements/CMeasurement.h"

#include <deque>

// A free-hand outline between two end calipers: the end the active caliper
// drags grows by the pointer positions at least the capture spacing apart;
// the list is measured as a closed polygon.
class CTraceArea : public CMeasurement {
public:
    explicit CTraceArea(bool solid);
    ~CTraceArea() override = default;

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
    void FillActionList(const kvzXMLNode& element) const override;

    void AddTracePoint(const UPoint& point, bool atBack);
    const std::deque<UPoint>& GetTracePoints() const { return m_tracePoints; }

    static constexpr std::size_t kMaxTracePoints = 10000;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override;

    // Micrometres between captured points: wider on coarse pixels.
    int CaptureSpacing() const;
    std::vector<UPoint> TracePolygon() const;
    virtual bool DrawsClosingLine() const { return true; }

    std::deque<UPoint> m_tracePoints;
};
