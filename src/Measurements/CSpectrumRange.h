#pragma once

#include "Measurements/DopplerTraceTool.h"

// Two vertical calipers mark a time range of the spectrum; the Doppler
// indices of the first heart cycle of the processor's envelope inside it.
class CSpectrumRange : public DopplerTraceTool {
public:
    CSpectrumRange();

    void Move(const UPoint& point) override;
    void Draw(CDC* dc, bool mask) override;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.spectrumrng"; }
    void FillActionList(const kvzXMLNode& element) const override;

private:
    // The caliper columns in ascending order, when both lie on the envelope.
    bool Range(int& first, int& last) const;
};
