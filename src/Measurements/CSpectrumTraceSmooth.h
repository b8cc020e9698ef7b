#pragma once

#include "Measurements/DopplerTraceTool.h"

// The velocity envelope of one heart cycle drawn freehand over the
// spectrum: a start caliper, then an end caliper that follows the pointer
// while its path is recorded as trace points. Columns from the baseline
// lead into the first and out of the last trace point.
class CSpectrumTraceSmooth : public DopplerTraceTool {
public:
    CSpectrumTraceSmooth();
    ~CSpectrumTraceSmooth() override = default;

    void Move(const UPoint& point) override;
    bool ManualFinish() override { return GetCalMoving() == 0 || GetCalMoving() == 1; }
    void Draw(CDC* dc, bool mask) override;
    void Trigger() override;
    void Finish() override;
    bool IsComplete() const override { return GetCaliperCount() >= 2; }
    bool GoBack() override;
    void Reset() override;

    const std::vector<UPoint>& GetTracePoints() const { return m_tracePoints; }
    const std::vector<UPoint>& GetLeadIn() const { return m_leadIn; }
    const std::vector<UPoint>& GetLeadOut() const { return m_leadOut; }

protected:
    static constexpr std::size_t kMaxTracePoints = 10000;
    // Closer than this in both directions, a movement adds no trace point.
    static constexpr int kMinSpacing = 5;

    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.spectrumcontinual"; }
    void FillActionList(const kvzXMLNode& element) const override;

private:
    void AddTracePoint(const UPoint& point);
    // Points every connector step along the column from the baseline row to the row.
    void BaselineColumn(int column, int row, std::vector<UPoint>& points) const;
    // Moving back left along the trace erases it; true when the move was one.
    bool EraseBackwards(const UPoint& point);
    void PutPointerOn(const UPoint& point) const;

    int32_t m_connectorStep = 5;
    std::vector<UPoint> m_tracePoints;
    std::vector<UPoint> m_leadIn;
    std::vector<UPoint> m_leadOut;
};
