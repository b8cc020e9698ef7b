#pragma once

#include "Measurements/CAutoTrace.h"
#include "Measurements/CAutoTraceComputeEngineFollicle.h"

// The follicle measurement: a two-point distance by hand, or in automatic
// mode the outline that the follicle engine traces from the operator's seed
// with its long and short axes. The engine's fuzzy connectedness map is kept
// so that the operator can pick another of its thresholds (fine tuning)
// without the image being analysed again; an automatic trace can be turned
// into four calipers.
class CFollicle : public CAutoTrace {
public:
    CFollicle() = default;
    CFollicle(const CFollicle&) = default;
    ~CFollicle() override = default;

    void Move(const UPoint& point) override;
    unsigned int autoSelectMethod() const override;
    void SetAutoMode(bool on) override;
    void Convert2Manual() override;
    void SetFineTuneIndex(int index) override;
    int GetFineTuneMax() const override;
    bool isValid() const override;

    CAutoTraceComputeEngineFollicle::FuzzyConnectedMap GetFcMap() const { return m_fcMap; }

protected:
    const char* GetToolStringID() const override { return "mmt.name.follicle"; }
    void FillActionList(const kvzXMLNode& node) const override;
    void CalcBoundaryPts() override;

private:
    bool m_fineTuning = false;
    CAutoTraceComputeEngineFollicle::FuzzyConnectedMap m_fcMap;
};
